// transformData, the driver side of the transformations: the status line
// and its progress, the record in the report, the stop with a message, and
// the second copy of correspondence analysis.
#include "data/transform_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "headless_screen.h"
#include "report/report.h"
#include "store/big_array.h"
#include "store/work_space.h"

namespace zk {
namespace {

// A data set of `rows` x `columns` with labels R1.. and C1.., and an array
// in memory holding `values` row after row.
struct Data {
  // Labels R1.. and C1.. let the error messages name a place. values is row-major, so for 3 x 2
  // {0, 1, 2, 1, 8, 2} column 1 holds 0, 2, 8.
  Data(int rows, int columns, const std::vector<double>& values) {
    set.rows = rows;
    set.columns = columns;
    for (int i = 1; i <= rows; ++i) set.rowLabels.push_back("R" + std::to_string(i));
    for (int j = 1; j <= columns; ++j) set.columnLabels.push_back("C" + std::to_string(j));
    array = makeArray(rows, columns, values);
  }
  // Static so that a test can build a second array with the same values. fitsInMemory is set
  // before the geometry is computed so that the big array is created in memory.
  static BigArrayHandle makeArray(int rows, int columns, const std::vector<double>& values) {
    fitsInMemory = true;
    const PageGeometry g = computePageGeometry(rows, columns, false);
    BigArrayHandle a;
    createBigArray(a, "unused.tmp", g.pageSide, g.pageSide, g.pagesDown, g.pagesAcross, kRealSize,
                   int64_t{1} << 24);
    for (int i = 1; i <= rows; ++i)
      for (int j = 1; j <= columns; ++j)
        putElement(a, i, j, values[static_cast<size_t>((i - 1) * columns + j - 1)]);
    return a;
  }
  // Reads through getElement, so the test sees what transformData stored in the big array.
  double at(int i, int j) const { return getElement(array, i, j); }

  DataSet set;
  BigArrayHandle array;
};

class TransformData : public testing::HeadlessScreenTest {
 protected:
  // proceed starts true because a stop clears it. The report writes into out so its text can be
  // compared exactly.
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    runState().proceed = true;
    runState().currentAnalysis = analysis::Distances;
    report.open(makeStringSink(out));
  }
  // recomputeDerived runs after both settings fields are written, so it sees the new kind and
  // print flag.
  void use(TransformKind kind, bool print = false) {
    settings().transform = static_cast<uint8_t>(kind);
    settings().printTransformedData = print;
    settings().recomputeDerived();
  }
  // The screen row starting with `start` (trailing blanks removed), or "".
  static std::string rowStarting(const std::string& start) {
    // Only screen rows 1 to 25 are searched. rfind with position 0 is a prefix test, and the first
    // matching row wins.
    for (int r = 1; r <= 25; ++r)
      if (row(r).rfind(start, 0) == 0) return row(r);
    return "";
  }

  std::string out;
  Report report;
};

TEST_F(TransformData, LogRatioShowsBothPassesAndRecordsItsTitle) {
  // Column 1 is 0, 2, 8: total 10, one zero replaced by 0.01, closed by 10.01.
  Data d(3, 2, {0, 1, 2, 1, 8, 2});
  use(TransformKind::CentredLogRatio);
  // No second copy is given, because the analysis here is Distances.
  transformData(report, *d.array, nullptr, d.set);
  ASSERT_TRUE(runState().proceed);

  // "Pass 1, " became "Pass 2," and the rest of the line was cleared.
  EXPECT_EQ(rowStarting("LOGRATIO"), "LOGRATIO TRANSFORMING DATA - Pass 2, Row 3");
  const double closed[] = {0.01 / 10.01, 2 / 10.01, 8 / 10.01};
  // The mean of the natural logs of the closed column. Each result is its own log minus this mean.
  const double mean = (std::log(closed[0]) + std::log(closed[1]) + std::log(closed[2])) / 3;
  for (int i = 1; i <= 3; ++i)
    EXPECT_NEAR(d.at(i, 1), std::log(closed[i - 1]) - mean, 1e-12) << "row " << i;
  EXPECT_NEAR(d.at(1, 1) + d.at(2, 1) + d.at(3, 1), 0, 1e-12);
  // With printing off, the report gets only the title line.
  EXPECT_EQ(out, "DATA CENTERED-LOGRATIO TRANSFORMED\n");
}

TEST_F(TransformData, PrintedTransformedDataIsATableUnderTheTitle) {
  Data d(2, 2, {0, 9, 3, 0});
  use(TransformKind::Log10, true);
  transformData(report, *d.array, nullptr, d.set);
  ASSERT_TRUE(runState().proceed);
  // Without the log-ratio there is no Pass part, and the row count ends at the last row, 2.
  EXPECT_EQ(rowStarting("LOG"), "LOG TRANSFORMING DATA - Row 2");
  // log10(9 + 1) with the rounded ln 10 is not quite 1: it prints with decimals.
  EXPECT_EQ(out,
            "\n\nDATA LOG(10) TRANSFORMED\n\n"
            "               C1       C2 \n\n"
            "R1              0    1.000 \n"
            "R2          0.602        0 \n"
            "\n");
}

TEST_F(TransformData, TitleLineByKindAndNothingInDataManipulation) {
  const struct {
    TransformKind kind;
    int analysis;
    const char* status;
    const char* report;
  } cases[] = {
      {TransformKind::Log10, analysis::Distances, "LOG TRANSFORMING DATA - Row 1",
       "DATA LOG(10) TRANSFORMED\n"},
      {TransformKind::LogE, analysis::PrincipalComponents, "LOG TRANSFORMING DATA - Row 1",
       "DATA LOG(e) TRANSFORMED\n"},
      {TransformKind::Log2, analysis::Correspondence, "LOG TRANSFORMING DATA - Row 1",
       "DATA LOG(2) TRANSFORMED\n"},
      {TransformKind::SquareRoot, analysis::Distances, "SQUARE-ROOT TRANSFORMING DATA - Row 1",
       "DATA SQUARE-ROOT TRANSFORMED\n"},
      {TransformKind::SquareRoot, analysis::ManipulateData, "SQUARE-ROOT TRANSFORMING DATA - Row 1",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    platform::screen().clearWindow();
    out.clear();
    runState().currentAnalysis = c.analysis;
    // A 1 x 2 set, so every status line ends at Row 1. The value 4 stays inside every domain.
    Data d(1, 2, {4, 0});
    use(c.kind);
    transformData(report, *d.array, nullptr, d.set);
    EXPECT_TRUE(runState().proceed);
    // The first three characters, "LOG" or "SQU", find the status row. A stale row cannot match
    // because the window was cleared above.
    EXPECT_EQ(rowStarting(std::string(c.status).substr(0, 3)), c.status);
    EXPECT_EQ(out, c.report);
  }
}

// Each case faults before element (2, 2) is visited. The log-ratio total case stops at column 2 in
// pass one, and the domain cases stop at (2, 1), so (2, 2) keeps its original 0 or 5.
TEST_F(TransformData, StopsWithAMessageNamingThePlace) {
  const struct {
    TransformKind kind;
    std::vector<double> values;  // 2 x 2
    const char* first;
    const char* second;
    double untouched;  // element (2, 2), which is never reached
  } cases[] = {
      {TransformKind::CentredLogRatio,
       {1, 0, 2, 0},
       " **ERROR**  Column 2 (C2) has a total of 0.",
       "            Logratio transformation cannot be computed.",
       0},
      {TransformKind::Log10,
       {1, 2, -1, 5},
       " **ERROR**  Row 2 (R2), column 1 (C1) holds -1.",
       "            Log transformation needs values above -1.",
       5},
      {TransformKind::SquareRoot,
       {1, 2, -0.25, 5},
       " **ERROR**  Row 2 (R2), column 1 (C1) holds -0.25.",
       "            Square-root transformation needs values of 0 or more.",
       5},
      {TransformKind::CentredLogRatio,
       {1, 2, -3, 5},
       " **ERROR**  Row 2 (R2), column 1 (C1) holds -3.",
       "            Logratio transformation needs values of 0 or more.",
       5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    platform::screen().clearWindow();
    out.clear();
    // Reset for each case, because the previous case cleared proceed.
    runState().proceed = true;
    Data d(2, 2, c.values);
    use(c.kind);
    transformData(report, *d.array, nullptr, d.set);
    EXPECT_FALSE(runState().proceed);
    const std::string first = rowStarting(" **ERROR**");
    EXPECT_EQ(first, c.first);
    int r = 1;
    while (r < 25 && row(r) != first) ++r;
    EXPECT_EQ(row(r + 1), c.second);
    // In the error colour.
    EXPECT_EQ(platform::screen().cell(2, r).fg, settings().errorColor);
    EXPECT_EQ(d.at(2, 2), c.untouched);
    EXPECT_EQ(out, "") << "nothing goes to the report";
  }
}

TEST_F(TransformData, CorrespondenceAnalysisTransformsTheSecondCopyAlike) {
  const std::vector<double> values = {0, 3, 2, 1, 8, 6};
  // Correspondence analysis must leave the second copy equal to the transformed first copy.
  // Principal components must leave it holding the original values.
  for (int a : {analysis::Correspondence, analysis::PrincipalComponents}) {
    for (TransformKind kind : {TransformKind::CentredLogRatio, TransformKind::SquareRoot}) {
      SCOPED_TRACE("analysis " + std::to_string(a) + " kind " +
                   std::to_string(static_cast<int>(kind)));
      runState().currentAnalysis = a;
      Data d(3, 2, values);
      BigArrayHandle second = Data::makeArray(3, 2, values);
      use(kind);
      transformData(report, *d.array, second.get(), d.set);
      ASSERT_TRUE(runState().proceed);
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 2; ++j) {
          const double expected = a == analysis::Correspondence
                                      ? d.at(i, j)
                                      : values[static_cast<size_t>((i - 1) * 2 + j - 1)];
          EXPECT_EQ(getElement(second, i, j), expected) << i << ", " << j;
        }
    }
  }
}

}  // namespace
}  // namespace zk
