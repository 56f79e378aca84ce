/*
 * Lays a matrix out as column blocks that fit the page width and writes every cell through the
 * report's echoing primitives. columnBlocks splits the columns by usable width. printMatrix goes
 * through the blocks and, inside each, the rows, turning printed positions into array indices
 * through the report's sortOrder and columnSortOrder when the options ask for it. dataTable and
 * resultsTable take the column width and decimals from the shared settings.
 */
#include "report/table_printer.h"

#include <algorithm>

#include "core/run_state.h"
#include "core/settings.h"

namespace zk {

namespace {
std::string labelAt(const std::vector<std::string>& labels, int index) {
  // An index out of range gives an empty label, which printMatrix pads with blanks.
  return index >= 1 && index <= static_cast<int>(labels.size()) ? labels[index - 1] : std::string();
}
}  // namespace

std::vector<ColumnBlock> columnBlocks(int columns, int usableWidth, int columnWidth) {
  // A column wider than the page still gets a block of its own.
  const int perBlock = std::max(1, columnWidth > 0 ? usableWidth / columnWidth : 1);
  std::vector<ColumnBlock> blocks;
  for (int first = 1; first <= columns; first += perBlock)
    blocks.push_back({first, std::min(first + perBlock - 1, columns)});
  return blocks;
}

char plotSymbolOfRow(int j) {
  const auto& symbols = runState().plotSymbols;
  const int n = static_cast<int>(symbols.size());
  // The double modulo keeps the index in range even for j of zero or less. With n symbols, row n +
  // 1 uses the first symbol again.
  return symbols[((j - 1) % n + n) % n];
}

TableOptions dataTable(std::string title) {
  const Settings& st = settings();
  return TableOptions{std::move(title), st.dataColumnWidth, st.dataDecimals};
}

TableOptions resultsTable(std::string title) {
  const Settings& st = settings();
  return TableOptions{std::move(title), st.resultsColumnWidth, st.resultsDecimals};
}

void printMatrix(Report& report, const std::vector<std::string>& columnLabels,
                 const std::vector<std::string>& rowLabels, const MatrixElement& element,
                 int columns, int rows, const TableOptions& options) {
  const Settings& st = settings();
  const bool sorted = options.sorted, axisOrder = options.axisOrder, plot = options.plot;
  const std::string& title = options.title;
  const int width = options.width, decimals = options.decimals;
  // User labels turn off the PLOT column even when the options ask for it, and then the usable
  // width is reduced by 10 instead of 15.
  const bool plotColumn = plot && !st.userLabels;
  reportBlankLine(report);
  reportLine(report, title);
  reportNewLine(report);
  const int usable = st.pageWidth - (plotColumn ? 15 : 10);
  for (const ColumnBlock& block : columnBlocks(columns, usable, width)) {
    // The 9 leading spaces equal the 8-character row label plus its space, so the column labels
    // line up over their numbers.
    reportText(report, std::string(9, ' '));
    if (plotColumn) reportText(report, "PLOT");
    for (int i = block.first; i <= block.last; ++i)
      reportField(report, labelAt(columnLabels, sorted ? report.columnSortOrder(i) : i), width);
    reportBlankLine(report);
    for (int j = 1; j <= rows; ++j) {
      const int row = sorted ? report.sortOrder(j) : j;
      // Longer labels are cut to 8 characters and shorter ones padded, so every row's numbers
      // start at the same column.
      std::string label = labelAt(rowLabels, row).substr(0, 8);
      label.resize(8, ' ');
      reportText(report, label + " ");
      // The symbol follows the printed position j, not the array row chosen by sortOrder.
      if (plotColumn) reportText(report, std::string("  ") + plotSymbolOfRow(j) + " ");
      for (int i = block.first; i <= block.last; ++i) {
        const int column =
            sorted ? report.columnSortOrder(i) : (axisOrder ? report.sortOrder(i) : i);
        reportNumber(report, element(row, column), width, decimals);
      }
      reportNewLine(report);
    }
    reportNewLine(report);
  }
}

}  // namespace zk
