// The conversions of data manipulation, applied in place to the data array
// before a new data file is written: percentages, proportions, presence/
// absence and octave classes of each column's total, and range-through along
// the rows; and the choice of rows and columns to leave out.
//
// Every conversion skips the rows and columns flagged in the DropFlags and
// the columns (rows, for range-through) whose total is 0; the totals are
// those handed in (the totals as read, reduced by the dropped rows), not
// sums of the array as it stands.
#pragma once
#include <functional>
#include <vector>

#include "data/data_set.h"
#include "data/matrix_access.h"

namespace zk {

// The conversion of one run: 1 none, 2 percentage, 3 proportion, 4 binary,
// 5 octave class scale, 6 range-through.
enum class ConversionKind { None = 1, Percentage, Proportion, Binary, Octave, RangeThrough };

// "No", "Percent", "Proportion", "Binary", "Octave", "Range Through".
[[nodiscard]] const char* conversionText(ConversionKind kind);

// The octave class of a percentage p: 0 when p <= 0, 1 when p < 0.5, then 2
// from 0.5, 3 from 1, 4 from 2, ... 9 from 64 (each bound in the higher class).
[[nodiscard]] double octaveClass(double percent);

// One element x of a column totalling `total` (not 0) under kinds 2 to 5:
// x / total * 100, x / total, 1 for x != 0 (0 stays 0), octaveClass(x / total * 100).
// Other kinds leave x as it is.
[[nodiscard]] double convertValue(ConversionKind kind, double x, double total);

// Kinds 2 to 5 over the `rows` x `columns` elements of `data`: every column j
// not dropped whose columnTotals[j - 1] is not 0 has each element of a row not
// dropped replaced by convertValue. `progress` (may be empty) is called with j
// before column j is converted. Cost: one column read and write per column.
void convertColumns(MatrixAccess& data, ConversionKind kind, int rows, int columns,
                    const std::vector<double>& columnTotals, const DropFlags& dropped,
                    const std::function<void(int column)>& progress = {});

// Range-through: in every row i not dropped whose rowTotals[i - 1] is not 0,
// the first and the last column not dropped whose element is above 0 are
// found, and every element from the one to the other (dropped columns in
// between included) becomes 1; the elements outside that span keep their
// values. `progress` (may be empty) is called with i before row i.
void convertRangeThrough(MatrixAccess& data, int rows, int columns,
                         const std::vector<double>& rowTotals, const DropFlags& dropped,
                         const std::function<void(int row)>& progress = {});

// Takes the values of every dropped row out of the column totals of `data`
// (the conversions then work on the totals of the rows kept).
void subtractDroppedRows(MatrixAccess& values, DataSet& data, const DropFlags& dropped);

// Flags every row whose row total is 0 and every column whose column total
// is 0 (rows and columns already flagged stay flagged).
void dropZeroTotals(const DataSet& data, DropFlags& dropped);

}  // namespace zk
