/*
 * Tests the transformations one element and one matrix at a time. transformValue and
 * inTransformDomain work on single values, transformMatrix runs a whole DenseMatrix with optional
 * progress callbacks, and closeLogRatioColumns is the first log-ratio pass on its own. For the
 * centred log-ratio, pass one closes each column (zeros replaced, then divided by the adjusted
 * total) and reports column numbers, and pass two centres the rows and reports row numbers. A stop
 * leaves a TransformStatus with error, row, column and value, and transformFaultLines turns it
 * into the two message lines shown to the user.
 */
#include "data/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data/matrix_access.h"

namespace zk {
namespace {

struct ValueCase {
  TransformKind kind;
  double x;
  double expected;
};

// The cases show that the logarithms are taken of x + 1: Log10 of 9 and 99 give 1 and 2, LogE of e
// - 1 gives 1, and Log2 of 7 gives 3, so 0 always maps to 0. None returns its input unchanged,
// even when negative.
TEST(TransformValue, LogarithmsAndSquareRoot) {
  const ValueCase cases[] = {
      {TransformKind::Log10, 0, 0},      {TransformKind::Log10, 9, 1},
      {TransformKind::Log10, 99, 2},     {TransformKind::LogE, 0, 0},
      {TransformKind::LogE, M_E - 1, 1}, {TransformKind::Log2, 1, 1},
      {TransformKind::Log2, 7, 3},       {TransformKind::SquareRoot, 6.25, 2.5},
      {TransformKind::SquareRoot, 0, 0}, {TransformKind::None, -4.5, -4.5},
  };
  for (const ValueCase& c : cases) {
    // The divisors are the rounded constants 2.302585093 and 0.6931471806,
    // so log base 10 of 9 is 1 only to about ten digits.
    EXPECT_NEAR(transformValue(c.kind, c.x, 1, {}), c.expected, 1e-9)
        << "kind " << static_cast<int>(c.kind) << " x " << c.x;
  }
}

// The logarithms need x above -1, so -1 itself is outside and -0.999999 inside. Square root and
// log-ratio need x of 0 or more, and -0.0 passes because it compares equal to 0. NaN fails every
// comparison and lands outside, while None accepts any value.
TEST(TransformDomain, BoundariesOfEachKind) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct DomainCase {
    TransformKind kind;
    double x;
    bool inside;
  } const cases[] = {
      {TransformKind::Log10, -1, false},
      {TransformKind::Log10, -0.999999, true},
      {TransformKind::LogE, -3, false},
      {TransformKind::Log2, -1, false},
      {TransformKind::SquareRoot, -1e-300, false},
      {TransformKind::SquareRoot, 0, true},
      {TransformKind::SquareRoot, -0.0, true},
      {TransformKind::CentredLogRatio, -2, false},
      {TransformKind::CentredLogRatio, 0, true},
      {TransformKind::Log10, nan, false},
      {TransformKind::None, -1e300, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(inTransformDomain(c.kind, c.x), c.inside)
        << "kind " << static_cast<int>(c.kind) << " x " << c.x;
  }
}

TEST(CentredLogRatio, ColumnZeroTwoEightClosesAndCentres) {
  DenseMatrix data(3, 1, {0, 2, 8});
  std::vector<int> columns, rows;
  // The first callback gets column numbers from pass one and the second gets row numbers from pass
  // two, so one column and three rows give {1} and {1, 2, 3}.
  const TransformStatus status =
      transformMatrix(data, 3, 1, TransformKind::CentredLogRatio,
                      {[&](int j) { columns.push_back(j); }, [&](int i) { rows.push_back(i); }});
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(columns, std::vector<int>{1});
  EXPECT_EQ(rows, (std::vector<int>{1, 2, 3}));
  // Total 10, one zero, replacement 0.01, adjusted total 10.01.
  const double closed[3] = {0.01 / 10.01, 2 / 10.01, 8 / 10.01};
  // These are the closed proportions spelled out to a few digits, as a check on the worked numbers
  // in the comment above.
  EXPECT_NEAR(closed[0], 0.000999, 1e-6);
  EXPECT_NEAR(closed[1], 0.1998, 1e-4);
  EXPECT_NEAR(closed[2], 0.7992, 1e-4);
  const double mean = (std::log(closed[0]) + std::log(closed[1]) + std::log(closed[2])) / 3;
  double sum = 0;
  for (int i = 1; i <= 3; ++i) {
    // Each result is the log of its closed value minus the mean log of the column, so the three
    // results must sum to zero.
    EXPECT_NEAR(data.get(i, 1), std::log(closed[i - 1]) - mean, 1e-12) << "row " << i;
    sum += data.get(i, 1);
  }
  EXPECT_NEAR(sum, 0, 1e-12);
}

TEST(CentredLogRatio, PassOneClosesEveryColumnToOne) {
  // Stored row after row, so column 1 is 1, 3, 0, 6 (one zero) and column 2 is 0, 0, 5, 5 (two
  // zeros). Both totals are 10 before the zeros are replaced.
  DenseMatrix data(4, 2, {1, 0, 3, 0, 0, 5, 6, 5});
  std::vector<double> meanLog;
  // nullptr stands in for the progress callback. meanLog gets one entry per column, the mean
  // natural log of its closed values.
  ASSERT_TRUE(closeLogRatioColumns(data, 4, 2, meanLog, nullptr).ok());
  ASSERT_EQ(meanLog.size(), 2u);
  for (int j = 1; j <= 2; ++j) {
    double total = 0, logs = 0;
    for (int i = 1; i <= 4; ++i) {
      EXPECT_GT(data.get(i, j), 0) << "zeros are replaced";
      total += data.get(i, j);
      logs += std::log(data.get(i, j));
    }
    EXPECT_NEAR(total, 1, 1e-15) << "column " << j;
    EXPECT_DOUBLE_EQ(meanLog[static_cast<size_t>(j - 1)], logs / 4);
  }
  // Column 2: total 10, two zeros become 0.01 each before closing.
  EXPECT_DOUBLE_EQ(data.get(1, 2), 0.01 / 10.02);
}

TEST(CentredLogRatio, AllZeroColumnStopsNamingTheColumn) {
  // Column 1 is 1, 3 (total 4), column 2 is 0, 0 (total 0) and column 3 is 4, 4. Pass one closes
  // column 1 to 0.25 and 0.75, stops at column 2, and never reaches column 3 or pass two.
  DenseMatrix data(2, 3, {1, 0, 4, 3, 0, 4});
  std::vector<int> columns;
  const TransformStatus status =
      transformMatrix(data, 2, 3, TransformKind::CentredLogRatio,
                      {[&](int j) { columns.push_back(j); }, [](int) { FAIL() << "no pass 2"; }});
  EXPECT_EQ(status.error, TransformError::ZeroColumnTotal);
  EXPECT_EQ(status.column, 2);
  EXPECT_EQ(columns, (std::vector<int>{1, 2}));
  EXPECT_DOUBLE_EQ(data.get(1, 1), 0.25) << "column 1 already closed stays closed";
  EXPECT_EQ(data.get(1, 3), 4) << "column 3 untouched";
  // The column number and the column label given are both named, and the row label is not used for
  // a zero total.
  EXPECT_EQ(transformFaultLines(status, TransformKind::CentredLogRatio, "R1", "SP2"),
            (std::vector<std::string>{" **ERROR**  Column 2 (SP2) has a total of 0.",
                                      "            Logratio transformation cannot be computed."}));
}

struct DomainStopCase {
  TransformKind kind;
  std::vector<double> values;  // 2 x 2, row after row
  int row, column;
  double value;
  const char* secondLine;
};

TEST(TransformMatrix, StopsAtTheFirstValueOutsideTheDomain) {
  // The stop positions show the scan order. Log10 and SquareRoot go row by row, so (1, 2) = -0.25
  // is found before (2, 1) = -9. The log-ratio goes column by column, so (2, 1) = -3 is found
  // before (1, 2) = -2.
  const DomainStopCase cases[] = {
      {TransformKind::Log10,
       {3, 5, -1, -7},
       2,
       1,
       -1,
       "            Log transformation needs values above -1."},
      {TransformKind::LogE,
       {-1.5, 0, 0, 0},
       1,
       1,
       -1.5,
       "            Log transformation needs values above -1."},
      {TransformKind::SquareRoot,
       {4, -0.25, -9, 1},
       1,
       2,
       -0.25,
       "            Square-root transformation needs values of 0 or more."},
      // The log-ratio checks in its first pass, column by column.
      {TransformKind::CentredLogRatio,
       {1, -2, -3, 4},
       2,
       1,
       -3,
       "            Logratio transformation needs values of 0 or more."},
  };
  for (const DomainStopCase& c : cases) {
    DenseMatrix data(2, 2, c.values);
    const TransformStatus status = transformMatrix(data, 2, 2, c.kind);
    EXPECT_EQ(status.error, TransformError::OutsideDomain);
    EXPECT_EQ(status.row, c.row);
    EXPECT_EQ(status.column, c.column);
    EXPECT_EQ(status.value, c.value);
    // The stop comes before the bad value is transformed, so no element is left as NaN.
    for (double v : data.values()) EXPECT_FALSE(std::isnan(v)) << "no NaN is stored";
    const std::vector<std::string> lines = transformFaultLines(status, c.kind, "ROWLAB", "COLLAB");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], c.secondLine);
  }
}

TEST(TransformMatrix, DomainMessageNamesRowColumnAndValue) {
  // Square root scans (1, 1), (1, 2), (2, 1) and then stops at (2, 2) = -1.5, so the element
  // before it already holds sqrt 3.
  DenseMatrix data(2, 2, {1, 2, 3, -1.5});
  const TransformStatus status = transformMatrix(data, 2, 2, TransformKind::SquareRoot);
  EXPECT_EQ(transformFaultLines(status, TransformKind::SquareRoot, "R2", "SP2")[0],
            " **ERROR**  Row 2 (R2), column 2 (SP2) holds -1.5.");
  EXPECT_EQ(data.get(2, 1), std::sqrt(3.0)) << "elements before it are transformed";
  // A default-constructed status has no error and gives no lines.
  EXPECT_TRUE(transformFaultLines({}, TransformKind::SquareRoot, "", "").empty());
}

TEST(TransformTexts, StatusAndTitleOfEachKind) {
  // All logarithm kinds share one status text. The log-ratio text carries "Pass 1, ", and
  // transformData rewrites it for the second pass.
  EXPECT_EQ(transformStatusText(TransformKind::Log2), "LOG TRANSFORMING DATA - ");
  EXPECT_EQ(transformStatusText(TransformKind::SquareRoot), "SQUARE-ROOT TRANSFORMING DATA - ");
  EXPECT_EQ(transformStatusText(TransformKind::CentredLogRatio),
            "LOGRATIO TRANSFORMING DATA - Pass 1, ");
  EXPECT_EQ(transformTitle(TransformKind::Log10), "DATA LOG(10) TRANSFORMED");
  EXPECT_EQ(transformTitle(TransformKind::LogE), "DATA LOG(e) TRANSFORMED");
  EXPECT_EQ(transformTitle(TransformKind::Log2), "DATA LOG(2) TRANSFORMED");
  EXPECT_EQ(transformTitle(TransformKind::SquareRoot), "DATA SQUARE-ROOT TRANSFORMED");
  EXPECT_EQ(transformTitle(TransformKind::CentredLogRatio), "DATA CENTERED-LOGRATIO TRANSFORMED");
}

}  // namespace
}  // namespace zk
