/*
 * Applies the data-manipulation conversions in place through MatrixAccess, using 1-based rows and
 * columns and the totals handed in. dropZeroTotals and subtractDroppedRows prepare the DropFlags
 * and column totals. convertColumns then reads and writes whole columns, and convertRangeThrough
 * works element by element along rows. Each conversion leaves dropped rows and columns untouched,
 * as well as any column or row whose total is 0.
 */
#include "data/conversions.h"

#include <span>

namespace zk {

const char* conversionText(ConversionKind kind) {
  switch (kind) {
    case ConversionKind::None:
      return "No";
    case ConversionKind::Percentage:
      return "Percent";
    case ConversionKind::Proportion:
      return "Proportion";
    case ConversionKind::Binary:
      return "Binary";
    case ConversionKind::Octave:
      return "Octave";
    case ConversionKind::RangeThrough:
      return "Range Through";
  }
  return "No";
}

double octaveClass(double percent) {
  if (percent <= 0) return 0;
  if (percent < 0.5) return 1;
  int octave = 2;
  // Each bound reached raises the class, and the class stops at 9. For example, 3 percent passes
  // bounds 1 and 2 but not 4, so it gets class 4.
  for (double bound = 1; octave < 9 && percent >= bound; bound *= 2) ++octave;
  return octave;
}

double convertValue(ConversionKind kind, double x, double total) {
  switch (kind) {
    case ConversionKind::Percentage:
      return x / total * 100;
    case ConversionKind::Proportion:
      return x / total;
    case ConversionKind::Binary:
      // Any nonzero value, negative ones included, becomes 1, and a zero is returned as it stands.
      return x != 0 ? 1 : x;
    case ConversionKind::Octave:
      return octaveClass(x / total * 100);
    case ConversionKind::None:
    case ConversionKind::RangeThrough:
      break;
  }
  return x;
}

void convertColumns(MatrixAccess& data, ConversionKind kind, int rows, int columns,
                    const std::vector<double>& columnTotals, const DropFlags& dropped,
                    const std::function<void(int column)>& progress) {
  // The column buffer is allocated once and reused for every column.
  if (rows < 1) return;
  std::vector<double> column(static_cast<size_t>(rows));
  for (int j = 1; j <= columns; ++j) {
    if (dropped.columnDropped(j)) continue;
    // A column beyond the end of columnTotals counts as total 0, so it is skipped and never
    // divided by.
    const double total = static_cast<size_t>(j) <= columnTotals.size()
                             ? columnTotals[static_cast<size_t>(j - 1)]
                             : 0;
    if (total == 0) continue;
    if (progress) progress(j);
    data.getColumn(1, j, column);
    for (int i = 1; i <= rows; ++i) {
      if (dropped.rowDropped(i)) continue;
      double& x = column[static_cast<size_t>(i - 1)];
      x = convertValue(kind, x, total);
    }
    // Dropped rows were read into the buffer unchanged, so writing the whole column back leaves
    // them as they were.
    data.putColumn(1, j, column);
  }
}

void convertRangeThrough(MatrixAccess& data, int rows, int columns,
                         const std::vector<double>& rowTotals, const DropFlags& dropped,
                         const std::function<void(int row)>& progress) {
  for (int i = 1; i <= rows; ++i) {
    if (dropped.rowDropped(i)) continue;
    const double total =
        static_cast<size_t>(i) <= rowTotals.size() ? rowTotals[static_cast<size_t>(i - 1)] : 0;
    if (total == 0) continue;
    if (progress) progress(i);
    // Columns are numbered from 1, so a first of 0 means no positive element was found. For
    // example, the row 0,2,0,5,0 gives first 2 and last 4, so columns 2 to 4 become 1.
    int first = 0, last = 0;
    for (int j = 1; j <= columns; ++j) {
      // The test !(x > 0) also skips NaN elements.
      if (dropped.columnDropped(j) || !(data.get(i, j) > 0)) continue;
      if (first == 0) first = j;
      last = j;
    }
    if (first == 0) continue;
    for (int j = first; j <= last; ++j) data.put(i, j, 1);
  }
}

// Only the column totals are reduced here; the row totals are left unchanged.
void subtractDroppedRows(MatrixAccess& values, DataSet& data, const DropFlags& dropped) {
  for (int i = 1; i <= data.rows; ++i) {
    if (!dropped.rowDropped(i)) continue;
    for (int j = 1; j <= data.columns && static_cast<size_t>(j) <= data.columnTotals.size(); ++j)
      data.columnTotals[static_cast<size_t>(j - 1)] -= values.get(i, j);
  }
}

void dropZeroTotals(const DataSet& data, DropFlags& dropped) {
  // The flag vectors only grow, padded with false, so that the indexing below stays in range.
  if (dropped.rows.size() < static_cast<size_t>(data.rows))
    dropped.rows.resize(static_cast<size_t>(data.rows), false);
  if (dropped.columns.size() < static_cast<size_t>(data.columns))
    dropped.columns.resize(static_cast<size_t>(data.columns), false);
  for (int i = 1; i <= data.rows && static_cast<size_t>(i) <= data.rowTotals.size(); ++i)
    if (data.rowTotals[static_cast<size_t>(i - 1)] == 0)
      dropped.rows[static_cast<size_t>(i - 1)] = true;
  for (int j = 1; j <= data.columns && static_cast<size_t>(j) <= data.columnTotals.size(); ++j)
    if (data.columnTotals[static_cast<size_t>(j - 1)] == 0)
      dropped.columns[static_cast<size_t>(j - 1)] = true;
}

}  // namespace zk
