// The similarity or distance matrix file the distance analysis writes, for
// principal coordinates and cluster analysis to read back with the same
// Settings.matrixFormat.
//
// Layout, byte by byte (W, D: Settings.resultsColumnWidth and
// resultsDecimals; n: the objects not left out; a "left out" object is one
// flagged in the NotComputableFlags):
//   "*L " n " " ("SIM " | "DIS ") <first 68 characters of the title><tag> LF
//       e.g. "*L 12 DIS Pond survey - EUCLID"; the tag is the kind's file tag;
//   the labels of the objects not left out, each followed by a blank, with a
//       line end after the label of object c when c >= L (L = 8, 16, 24, ...,
//       counting every object), and a line end after the last label (so N = 8
//       gives an empty line after the labels);
//   the values row by row in the layout of the format:
//       1 upper half   rows 1..N-1, entries i+1..N, after each row LF and i*W blanks
//       2 lower half   rows 2..N,   entries 1..i-1, after each row LF
//       3 upper, diag. rows 1..N,   entries i..N,   after each row LF and i*W blanks
//       4 lower, diag. rows 1..N,   entries 1..i,   after each row LF
//       5 full         rows 1..N,   entries 1..N,   after each row LF
//       6 none         nothing
//   each entry in fixed notation with D decimals, right-aligned in W
//   characters (wider when needed), and one blank. Entries in the row or the
//   column of a left-out object are not written at all, but its row still
//   ends with its line end (and indentation). The blanks after the last row
//   of an upper-half layout end the file.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analyses/distance/coefficients.h"

namespace platform {
class OutputFile;
}

namespace zk {

// Element (i, j) of the result matrix, both from 1.
using MatrixFileElement = std::function<double(int i, int j)>;

struct MatrixFileContent {
  int objects = 0;                                   // N
  const std::vector<std::string>* labels = nullptr;  // labels[c - 1] of object c (missing: blank)
  std::string_view title;                            // the data set's title
  CoefficientKind kind = CoefficientKind::Euclidean;
  const NotComputableFlags* flags = nullptr;  // nullptr: nothing left out
  MatrixFileElement element;
};

// Hands the bytes of the file in order to `write`, a line at a time (the
// header, the labels, then each row with its line end and indentation);
// stops when `write` returns false. `format` 1..6, `width` W, `decimals` D.
void emitMatrixFile(const MatrixFileContent& content, int format, int width, int decimals,
                    const std::function<bool(std::string_view)>& write);

// The analysis's writer: the status "WRITING MATRIX TO DISK...", then the
// file in Settings.matrixFormat, resultsColumnWidth and resultsDecimals
// into the open `file`, every write followed by checkIo; it stops when a
// write error clears `proceed`. The file stays open (finishAnalysis closes
// it). Cost: one element read and one number conversion per entry written.
void writeMatrixFile(platform::OutputFile& file, const MatrixFileContent& content);

}  // namespace zk
