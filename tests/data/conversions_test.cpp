#include "data/conversions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/data_set.h"
#include "data/matrix_access.h"

namespace zk {
namespace {

// Column sums of a dense matrix, as the reader's totals.
std::vector<double> columnSums(const DenseMatrix& m) {
  std::vector<double> t(static_cast<size_t>(m.columns()), 0.0);
  for (int i = 0; i < m.rows(); ++i)
    for (int j = 0; j < m.columns(); ++j)
      t[static_cast<size_t>(j)] += m.values()[static_cast<size_t>(i * m.columns() + j)];
  return t;
}

std::vector<double> rowSums(const DenseMatrix& m) {
  std::vector<double> t(static_cast<size_t>(m.rows()), 0.0);
  for (int i = 0; i < m.rows(); ++i)
    for (int j = 0; j < m.columns(); ++j)
      t[static_cast<size_t>(i)] += m.values()[static_cast<size_t>(i * m.columns() + j)];
  return t;
}

DropFlags noDrops(int rows, int columns) {
  DropFlags d;
  d.reset(rows, columns);
  return d;
}

TEST(OctaveClass, EachBoundBelongsToTheHigherClass) {
  const struct {
    double percent;
    double octave;
  } cases[] = {{-5, 0},   {0, 0},    {0.3, 1},  {0.4999, 1}, {0.5, 2}, {0.99, 2},
               {1, 3},    {1.99, 3}, {2, 4},    {4, 5},      {8, 6},   {16, 7},
               {31.9, 7}, {32, 8},   {63.9, 8}, {64, 9},     {100, 9}};
  for (const auto& c : cases) EXPECT_EQ(octaveClass(c.percent), c.octave) << c.percent;
}

// A column 2, 3, 5 (total 10) under each column conversion, and a second
// column 0, 0.4, -2 (total -1.6) for binary.
TEST(ConvertColumns, PercentageProportionBinaryAndOctaveOfAColumn) {
  const struct {
    ConversionKind kind;
    std::vector<double> first;   // column 1 after conversion
    std::vector<double> second;  // column 2
  } cases[] = {
      {ConversionKind::Percentage, {20, 30, 50}, {-0.0, 0.4 / -1.6 * 100, -2 / -1.6 * 100}},
      {ConversionKind::Proportion, {0.2, 0.3, 0.5}, {-0.0, 0.4 / -1.6, -2 / -1.6}},
      {ConversionKind::Binary, {1, 1, 1}, {0, 1, 1}},
      {ConversionKind::Octave, {7, 7, 8}, {0, 0, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(conversionText(c.kind));
    DenseMatrix m(3, 2, {2, 0, 3, 0.4, 5, -2});
    convertColumns(m, c.kind, 3, 2, columnSums(m), noDrops(3, 2));
    for (int i = 1; i <= 3; ++i) {
      EXPECT_DOUBLE_EQ(m.get(i, 1), c.first[static_cast<size_t>(i - 1)]) << "row " << i;
      EXPECT_DOUBLE_EQ(m.get(i, 2), c.second[static_cast<size_t>(i - 1)]) << "row " << i;
    }
  }
}

TEST(ConvertColumns, ColumnsTotallingZeroAndDroppedRowsAndColumnsAreLeftAlone) {
  // Column 1 totals 0 (2 and -2); column 2 is dropped; row 3 is dropped and
  // its value left out of column 3's total by the caller.
  for (ConversionKind kind : {ConversionKind::Percentage, ConversionKind::Proportion,
                              ConversionKind::Binary, ConversionKind::Octave}) {
    SCOPED_TRACE(conversionText(kind));
    DenseMatrix m(3, 3, {2, 7, 1, -2, 7, 3, 0, 7, 6});
    DataSet d;
    d.rows = 3;
    d.columns = 3;
    d.columnTotals = columnSums(m);
    DropFlags drop = noDrops(3, 3);
    drop.columns[1] = true;
    drop.rows[2] = true;
    subtractDroppedRows(m, d, drop);
    EXPECT_EQ(d.columnTotals, (std::vector<double>{0, 14, 4}));
    std::vector<int> shown;
    convertColumns(m, kind, 3, 3, d.columnTotals, drop, [&shown](int j) { shown.push_back(j); });
    EXPECT_EQ(shown, std::vector<int>{3});
    EXPECT_EQ(m.get(1, 1), 2);
    EXPECT_EQ(m.get(2, 1), -2);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(m.get(i, 2), 7);
    EXPECT_EQ(m.get(3, 3), 6);  // the dropped row keeps its value
    const double expected[] = {0, 25, 0.25, 1, 7};
    EXPECT_EQ(m.get(1, 3), expected[static_cast<int>(kind) - 1]);
  }
}

TEST(ConvertRangeThrough, FillsFromTheFirstToTheLastPresence) {
  const struct {
    const char* name;
    std::vector<double> row;
    std::vector<int> droppedColumns;
    std::vector<double> expected;
  } cases[] = {
      {"a gap", {0, 3, 0, 0, 1, 0}, {}, {0, 1, 1, 1, 1, 0}},
      {"one presence", {0, 0, 5, 0}, {}, {0, 0, 1, 0}},
      // A dropped column inside the span is filled too; a dropped column at
      // the edge does not start the span.
      {"dropped inside", {0, 2, 0, 0, 4}, {3}, {0, 1, 1, 1, 1}},
      {"dropped edge", {7, 0, 0, 2, 0}, {1}, {7, 0, 0, 1, 0}},
      // Negative values do not count as presences but are inside the span.
      {"negative", {-1, 2, -3, 2, -1}, {}, {-1, 1, 1, 1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.row.size());
    DenseMatrix m(1, n, c.row);
    DropFlags drop = noDrops(1, n);
    for (int j : c.droppedColumns) drop.columns[static_cast<size_t>(j - 1)] = true;
    convertRangeThrough(m, 1, n, rowSums(m), drop);
    EXPECT_EQ(m.values(), c.expected);
  }
}

TEST(ConvertRangeThrough, RowsTotallingZeroAndDroppedRowsAreLeftAlone) {
  DenseMatrix m(3, 4, {0, 2, 0, 2, 1, -1, 0, 0, 3, 0, 0, 3});
  DropFlags drop = noDrops(3, 4);
  drop.rows[2] = true;
  std::vector<int> shown;
  convertRangeThrough(m, 3, 4, rowSums(m), drop, [&shown](int i) { shown.push_back(i); });
  EXPECT_EQ(shown, std::vector<int>{1});
  EXPECT_EQ(m.values(), (std::vector<double>{0, 1, 1, 1, 1, -1, 0, 0, 3, 0, 0, 3}));
}

TEST(DropZeroTotals, FlagsEmptyRowsAndColumnsAndKeepsEarlierFlags) {
  DataSet d;
  d.rows = 4;
  d.columns = 3;
  d.rowTotals = {5, 0, 3, 1};
  d.columnTotals = {0, 9, 0};
  DropFlags drop = noDrops(4, 3);
  drop.rows[3] = true;  // row 4 chosen by the user
  dropZeroTotals(d, drop);
  EXPECT_EQ(drop.rows, (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(drop.columns, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(drop.rowsKept(4), 2);
  EXPECT_EQ(drop.columnsKept(3), 1);
  // Flags past the tables count as kept (a data set that grew).
  EXPECT_FALSE(drop.rowDropped(9));
  EXPECT_FALSE(drop.columnDropped(0));
}

}  // namespace
}  // namespace zk
