/*
 * Sizes the label, total and drop-flag tables of a data set, and builds labels from tokens and
 * numbers. Every sizing turns a negative count into 0, so an unread or failed header gives empty
 * tables instead of a cast to a huge size.
 */
#include "data/data_set.h"

namespace zk {

void DataSet::resetLabels(int rowCount, int columnCount) {
  rowLabels.assign(static_cast<size_t>(rowCount > 0 ? rowCount : 0), " ");
  columnLabels.assign(static_cast<size_t>(columnCount > 0 ? columnCount : 0), " ");
}

void DataSet::resetTotals(int rowCount, int columnCount) {
  rowTotals.assign(static_cast<size_t>(rowCount > 0 ? rowCount : 0), 0.0);
  columnTotals.assign(static_cast<size_t>(columnCount > 0 ? columnCount : 0), 0.0);
  grandTotal = 0;
}

void DropFlags::reset(int rowCount, int columnCount) {
  rows.assign(static_cast<size_t>(rowCount > 0 ? rowCount : 0), false);
  columns.assign(static_cast<size_t>(columnCount > 0 ? columnCount : 0), false);
}

int DropFlags::rowsKept(int count) const {
  int kept = 0;
  // rowDropped treats any number beyond the flag vector as kept, so rowsKept(count) is count when
  // no flags were made.
  for (int i = 1; i <= count; ++i)
    if (!rowDropped(i)) ++kept;
  return kept;
}

int DropFlags::columnsKept(int count) const {
  int kept = 0;
  for (int j = 1; j <= count; ++j)
    if (!columnDropped(j)) ++kept;
  return kept;
}

std::string labelOf(std::string_view token) {
  return std::string(token.substr(0, kMaxLabelLength));
}

std::string numberedLabel(std::string_view prefix, int number) {
  return std::string(prefix) + std::to_string(number);
}

}  // namespace zk
