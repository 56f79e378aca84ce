// The labelled table printer every matrix of a report goes through.
//
// A table is printed in blocks of columns that fit the page: the usable
// width is Settings.pageWidth - 10 (- 15 with the PLOT column) and a block
// holds usable width div column width columns, at least one. Each block has
// a header line of right-aligned column labels, a blank line, one line per
// row (row label in 8 characters, optional plot symbol, the numbers by the
// report cell rule) and a closing line end. Cost: one element read per cell.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "report/report.h"

namespace zk {

// Element (row, column) of the printed array, both counted from 1. Reading a
// paged array may do I/O; its errors go through checkIo as usual.
using MatrixElement = std::function<double(int row, int column)>;

struct ColumnBlock {
  int first;  // 1-based, inclusive
  int last;
};

// The blocks of `columns` columns for a usable width and a column width.
std::vector<ColumnBlock> columnBlocks(int columns, int usableWidth, int columnWidth);

// The plot symbol of row j (1-based): symbol (j - 1) mod 83 of the run state.
char plotSymbolOfRow(int j);

// How one table is printed: its title, the column width and decimals of the
// numbers, and three flags:
//  - sorted: rows in report.sortOrder and columns in report.columnSortOrder,
//    labels and values alike;
//  - axisOrder (without sorted): value column i is column sortOrder(i) of
//    the array while the labels stay in printed order (tables of axes);
//  - plot: a PLOT column with the rows' plot symbols, unless
//    Settings.userLabels is set.
struct TableOptions {
  std::string title;
  int width = 9;
  int decimals = 3;
  bool sorted = false;
  bool axisOrder = false;
  bool plot = false;
};
// A table of data values (Settings.dataColumnWidth and dataDecimals) or of
// results (Settings.resultsColumnWidth and resultsDecimals), flags off.
[[nodiscard]] TableOptions dataTable(std::string title);
[[nodiscard]] TableOptions resultsTable(std::string title);

// Prints `rows` x `columns` elements as a labelled table as `options` say;
// labels are columnLabels[i - 1] and rowLabels[j - 1] (missing: blanks).
void printMatrix(Report& report, const std::vector<std::string>& columnLabels,
                 const std::vector<std::string>& rowLabels, const MatrixElement& element,
                 int columns, int rows, const TableOptions& options);

}  // namespace zk
