#include "data/raw_data_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "data/data_reader.h"
#include "data/data_set.h"
#include "platform/files.h"
#include "reader_test_support.h"
#include "store/big_array.h"

namespace zk {
namespace {

namespace fs = std::filesystem;
using testing::ReaderTest;

// A table held in memory, row after row, as the row source of emitRawData.
struct Table {
  int rows = 0, columns = 0;
  std::vector<double> values;
  double at(int i, int j) const { return values[static_cast<size_t>((i - 1) * columns + (j - 1))]; }
  RawDataRowSource source() const {
    return [this](int i, std::span<double> out) {
      for (size_t j = 0; j < out.size(); ++j) out[j] = at(i, static_cast<int>(j) + 1);
    };
  }
};

std::string emit(DataSet& data, const Table& table, const DropFlags* dropped,
                 const RawDataLayout& layout) {
  std::string out;
  emitRawData(data, table.source(), dropped, layout, [&out](std::string_view bytes) {
    out += bytes;
    return true;
  });
  return out;
}

DataSet labelledSet(int rows, int columns, const std::string& title) {
  DataSet d;
  d.title = title;
  d.rows = rows;
  d.columns = columns;
  d.resetLabels(rows, columns);
  for (int j = 1; j <= columns; ++j)
    d.columnLabels[static_cast<size_t>(j - 1)] = "SP" + std::to_string(j);
  for (int i = 1; i <= rows; ++i)
    d.rowLabels[static_cast<size_t>(i - 1)] = "SITE" + std::to_string(i);
  return d;
}

TEST(RawDataValueText, WholeNumbersWithoutDecimalsOthersInTheDataFormat) {
  const RawDataLayout layout{80, 9, 3};
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "        0"},           {-0.0, "        0"},
      {3, "        3"},           {-2, "       -2"},
      {2.5, "    2.500"},         {5 + 1e-12, "        5"},
      {-7 - 5e-12, "       -7"},  {0.0004, "    0.000"},
      {-0.25, "   -0.250"},       {1e20, "100000000000000000000"},
      {123456.789, "123456.789"}, {1e-11, "    0.000"},  // the fraction is not below 1E-11
  };
  for (const auto& c : cases) EXPECT_EQ(rawDataValueText(c.value, layout), c.text) << c.value;
  EXPECT_EQ(rawDataValueText(2.5, RawDataLayout{80, 6, 1}), "   2.5");
}

TEST(EmitRawData, LabelledLayoutWithLineBreaksGeneratedLabelsAndDrops) {
  // Page width 40: four labels a line, 40 div 10 - 1 = 3 values a line. The
  // breaks go by the column numbers of the data set: dropping column 3 takes
  // its break away, so a row runs on to column 6.
  DataSet d = labelledSet(4, 7, "Moss samples 1989");
  d.columnLabels[5] = "        ";  // column 6 blank: written as COL6
  d.rowLabels[3] = "        ";     // row 4 blank: written as ROW4
  Table t{4, 7, {}};
  for (int k = 0; k < 28; ++k) t.values.push_back(k % 5 == 0 ? k + 0.5 : k);
  DropFlags drop;
  drop.reset(4, 7);
  drop.rows[1] = true;     // row 2
  drop.columns[2] = true;  // column 3: its line break goes with it
  const std::string text = emit(d, t, &drop, RawDataLayout{40, 9, 3});
  EXPECT_EQ(text,
            "*L 3 6 Moss samples 1989\n"
            "SP1 SP2 SP4 \n"
            "SP5 COL6 SP7 \n"
            "SITE1        0.500         1         3         4     5.500 \n"
            "        6 \n"
            "SITE3           14    15.500        17        18        19 \n"
            "   20.500 \n"
            "ROW4            21        22        24    25.500        26 \n"
            "       27 \n");
  // The generated names stay in the data set, as the editor shows them next.
  EXPECT_EQ(d.columnLabels[5], "COL6");
  EXPECT_EQ(d.rowLabels[3], "ROW4");
  EXPECT_TRUE(d.hasLabels);
}

TEST(EmitRawData, WithoutColumnLabelsNoLabelsAreWritten) {
  DataSet d;
  d.rows = 2;
  d.columns = 9;
  d.resetLabels(2, 9);  // every label a single blank
  Table t{2, 9, {}};
  for (int k = 1; k <= 18; ++k) t.values.push_back(k);
  const std::string text = emit(d, t, nullptr, RawDataLayout{80, 9, 3});
  // 80 div 10 = 8 values a line; the header keeps its blank before the empty title.
  EXPECT_EQ(text,
            "* 2 9 \n"
            "        1         2         3         4         5         6         7         8 \n"
            "        9 \n"
            "       10        11        12        13        14        15        16        17 \n"
            "       18 \n");
  EXPECT_FALSE(d.hasLabels);
}

TEST(EmitRawData, StopsWhenAWriteFails) {
  DataSet d = labelledSet(3, 2, "T");
  Table t{3, 2, {1, 2, 3, 4, 5, 6}};
  int pieces = 0;
  int rowsShown = 0;
  emitRawData(
      d, t.source(), nullptr, RawDataLayout{}, [&pieces](std::string_view) { return ++pieces < 3; },
      [&rowsShown](int) { ++rowsShown; });
  EXPECT_EQ(pieces, 3);     // header, labels, row 1: then the write failed
  EXPECT_EQ(rowsShown, 1);  // row 2 never started
}

// --- Round trips through the reader -------------------------------------------

class RawDataRoundTrip : public ReaderTest {
 protected:
  void TearDown() override {
    fs::remove(path_);
    ReaderTest::TearDown();
  }

  // Writes `data` and `table` with writeRawData to a file, reads it back.
  void writeAndRead(DataSet& data, const Table& table, const DropFlags* dropped, DataSet& back,
                    BigArrayHandle& backValues) {
    BigArrayHandle values = makeArray(table.rows, table.columns);
    for (int i = 1; i <= table.rows; ++i)
      for (int j = 1; j <= table.columns; ++j) putElement(values, i, j, table.at(i, j));
    platform::OutputFile file;
    ASSERT_EQ(file.create(path_), 0);
    writeRawData(file, data, *values, dropped);
    ASSERT_TRUE(runState().proceed);
    ASSERT_EQ(file.close(), 0);

    ASSERT_EQ(inputFile().open(path_), 0);
    parseDataHeader(back);
    ASSERT_TRUE(runState().proceed) << readBack();
    backValues = makeArray(back.rows, back.columns);
    zk::readRawData(back, *backValues);
    ASSERT_TRUE(runState().proceed) << readBack();
  }
  std::string readBack() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string path_ = ::testing::TempDir() + "raw_writer_" + std::to_string(::getpid()) + ".zks";
};

TEST_F(RawDataRoundTrip, WritingShowsTheRowsAndTheFileReadsBackAsWritten) {
  DataSet d = labelledSet(3, 2, "A title");
  Table t{3, 2, {1, 2, 3, 4.25, 5, -6}};
  DataSet back;
  BigArrayHandle v;
  platform::screen().gotoXY(10, 5);
  writeAndRead(d, t, nullptr, back, v);
  EXPECT_EQ(back.title, "A title");
  EXPECT_EQ(back.rows, 3);
  EXPECT_EQ(back.columns, 2);
  EXPECT_EQ(back.columnLabels, (std::vector<std::string>{"SP1", "SP2"}));
  EXPECT_EQ(back.rowLabels, (std::vector<std::string>{"SITE1", "SITE2", "SITE3"}));
  EXPECT_EQ(getElement(v, 2, 2), 4.25);
  EXPECT_EQ(getElement(v, 3, 2), -6);
  EXPECT_EQ(back.columnTotals, (std::vector<double>{9, 0.25}));
  // The progress note of the last row stayed where writing began.
  bool sawRow = false;
  for (int r = 1; r <= 25; ++r)
    if (platform::screen().rowText(r).find("Row   3") != std::string::npos) sawRow = true;
  EXPECT_TRUE(sawRow);
}

// Seeded random tables: random sizes, page widths, column widths and
// decimals, with and without labels, with rows and columns dropped. What is
// read back is the table without the dropped rows and columns, each value as
// its written text says (within half a unit of the last decimal of the
// original; whole numbers and values on the decimal grid exactly).
TEST_F(RawDataRoundTrip, SeededRandomTablesReadBackAsWritten) {
  std::mt19937 rng(20240611);
  auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    Settings& st = settings();
    st.pageWidth = static_cast<int16_t>(uniform(40, 132));
    st.dataColumnWidth = static_cast<int16_t>(uniform(6, 14));
    st.dataDecimals = static_cast<int16_t>(uniform(0, 4));
    const int rows = uniform(1, 30), columns = uniform(1, 40);
    const bool labelled = trial % 3 != 0;
    DataSet d = labelledSet(rows, columns, trial % 4 == 0 ? "" : "Trial " + std::to_string(trial));
    if (!labelled) d.resetLabels(rows, columns);
    Table t{rows, columns, {}};
    const double unit = std::pow(10.0, -st.dataDecimals);
    for (int k = 0; k < rows * columns; ++k) {
      switch (uniform(0, 4)) {
        case 0:
          t.values.push_back(0);
          break;
        case 1:
          t.values.push_back(uniform(-100000, 100000));
          break;
        case 2:
          t.values.push_back(uniform(-99999, 99999) / std::pow(10.0, st.dataDecimals));
          break;
        default:
          t.values.push_back(std::uniform_real_distribution<double>(-500, 500)(rng));
          break;
      }
    }
    DropFlags drop;
    drop.reset(rows, columns);
    for (int i = 2; i <= rows; ++i) drop.rows[static_cast<size_t>(i - 1)] = uniform(0, 4) == 0;
    for (int j = 2; j <= columns; ++j)
      drop.columns[static_cast<size_t>(j - 1)] = uniform(0, 4) == 0;
    const DataSet before = d;

    DataSet back;
    BigArrayHandle v;
    writeAndRead(d, t, &drop, back, v);
    if (HasFatalFailure()) return;
    ASSERT_EQ(back.rows, drop.rowsKept(rows));
    ASSERT_EQ(back.columns, drop.columnsKept(columns));
    EXPECT_EQ(back.title, before.title);
    int bi = 0;
    for (int i = 1; i <= rows; ++i) {
      if (drop.rowDropped(i)) continue;
      ++bi;
      EXPECT_EQ(
          back.rowLabels[static_cast<size_t>(bi - 1)],
          labelled ? before.rowLabels[static_cast<size_t>(i - 1)] : "ROW" + std::to_string(bi));
      int bj = 0;
      for (int j = 1; j <= columns; ++j) {
        if (drop.columnDropped(j)) continue;
        ++bj;
        if (bi == 1) {
          EXPECT_EQ(back.columnLabels[static_cast<size_t>(bj - 1)],
                    labelled ? before.columnLabels[static_cast<size_t>(j - 1)]
                             : "COL" + std::to_string(bj));
        }
        const double x = t.at(i, j);
        const double y = getElement(v, bi, bj);
        double written = 0;
        std::string text = rawDataValueText(x, rawDataLayoutFromSettings());
        text.erase(0, text.find_first_not_of(' '));
        ASSERT_TRUE(parseDataNumber(text, written)) << text;
        EXPECT_EQ(y, written) << "row " << i << " column " << j;
        EXPECT_LE(std::fabs(y - x), unit / 2 * (1 + 1e-9)) << "row " << i << " column " << j;
        if (x == std::trunc(x)) {
          EXPECT_EQ(y, x);
        }
      }
    }
  }
}

}  // namespace
}  // namespace zk
