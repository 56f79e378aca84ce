// The writer of raw data files: the data set and its values in the layout
// every raw-data analysis reads back (data_reader.h). Data manipulation and
// the data editor write their new files through it.
//
// Layout, byte by byte (P: page width, W: data column width, D: data
// decimals; rows and columns the user dropped are neither counted nor
// written; line ends are LF):
//   "*L " (labelled) or "* ", the rows kept, " ", the columns kept, " ", the
//       title, LF. The file is labelled when column label 1 holds anything
//       but blanks.
//   Labelled: each column label kept and one blank, a line end after the
//       label of every column whose number is a multiple of P div 9, and a
//       line end after the last. A blank column label is written (and kept
//       in the data set) as "COL" and the column number.
//   Each row kept on a new line: labelled, the row label filled with blanks
//       to 8 characters and one blank (a blank row label becomes "ROW" and
//       the row number); then each value kept and one blank. A value whose
//       fractional part is below 1E-11 in magnitude is written as its whole
//       part right-aligned in W; any other in fixed notation with D decimals
//       in W (a field grows when the text is longer). A line end follows the
//       value of every column whose number is a multiple of k, where
//       k = P div (W + 1), one less when labelled, at least 1; and another
//       after the last value of the row.
// Column and row numbers in these rules are those of the data set, dropped
// ones included: a dropped column whose number is a multiple of k takes its
// line break with it.
#pragma once
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "data/data_set.h"

namespace platform {
class OutputFile;
}

namespace zk {

class BigArray;

// The numbers of the layout.
struct RawDataLayout {
  int pageWidth = 80;   // P
  int columnWidth = 9;  // W
  int decimals = 3;     // D
};
// Settings.pageWidth, dataColumnWidth and dataDecimals.
[[nodiscard]] RawDataLayout rawDataLayoutFromSettings();

// The text of one value in the layout's W and D (without the blank after it).
[[nodiscard]] std::string rawDataValueText(double value, const RawDataLayout& layout);

// Fills `out` with the values of data row `row`, columns 1..out.size().
using RawDataRowSource = std::function<void(int row, std::span<double> out)>;

// Hands the bytes of the file in order to `write`: the header line, the
// label block, then one piece per row kept; stops as soon as `write` returns
// false. `progress` (may be empty) is called with the row number before each
// row kept is written. `dropped` may be nullptr (nothing dropped). Sets
// data.hasLabels and gives blank labels their generated names as described
// above. No screen, no settings.
void emitRawData(DataSet& data, const RawDataRowSource& row, const DropFlags* dropped,
                 const RawDataLayout& layout, const std::function<bool(std::string_view)>& write,
                 const std::function<void(int row)>& progress = {});

// The program's writer: `data` with its values (data.rows x data.columns of
// `values`, from 1) into `file`, already created and open, in the layout of
// Settings. Shows "Row " and the row number in 3 characters at the cursor
// position where writing began, for each row kept. Every write goes through
// checkIo; writing stops when an error cleared `proceed`. The file stays
// open: the caller closes it (and decides what becomes of it).
// Cost: one row copy from the array and one number text per value written.
void writeRawData(platform::OutputFile& file, DataSet& data, BigArray& values,
                  const DropFlags* dropped = nullptr);

}  // namespace zk
