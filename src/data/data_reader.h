// The reader of the two data file kinds: raw data files (a table of numbers,
// rows by columns, optionally labelled) and similarity/distance matrix files.
//
// File layout. The first line is the header: "*", a label designator ("L" or
// "l": labels present; any other character, normally a space: none), two
// tokens (raw data: rows and columns; matrix: objects and "SIM" or "DIS"),
// and the rest of the line as the title. Then, for raw data, the column
// labels (when labelled) and the rows; a labelled row is its label and one
// number per column, and whatever follows its last number on that line is
// ignored; unlabelled numbers form one free stream. A matrix file has one
// label per object (when labelled) and then the values in the order of
// Settings.matrixFormat (matrixFormatRows/matrixFormatColumns).
//
// Tokens. Characters of code 32 or below are skipped before a token; a token
// is the run of characters above 32 that follows, ended by a space, a line
// end (CR or LF) or the end of the file. Other characters of code 32 or below
// inside a token (a tab, say) are passed over without ending it: 1 2 tab 3 4
// is the token 1234. readToken keeps 20 characters of a token; labels keep 8.
//
// Numbers. An optional sign; digits, optionally followed by a point and more
// digits, or a point followed by digits; optionally E or e, an optional sign
// and at least one digit. The whole token must be used. Values are converted
// exactly (correctly rounded, independent of the locale); a value too large
// for a double is a format error, one too small becomes 0. Body numbers are
// taken whole even when longer than 20 characters (cutting a long number
// would silently change its value); a number token over 256 characters is a
// format error.
//
// All of this reads the program's input file (inputFile(), opened by
// openInputFile) through its buffer, without a call per character. Every
// failure is reported on the screen in the program's words and clears
// runState().proceed; I/O errors of the file go to checkIo.
#pragma once
#include <string>
#include <string_view>

#include "core/settings.h"
#include "data/data_set.h"

namespace zk {

class BigArray;
class Report;

// The header line of the input file into `data` (title, hasLabels, rows,
// columns, objects, holdsSimilarities). Matrix files for principal
// coordinates and cluster analysis (currentAnalysis 2 and 5), raw data files
// otherwise. With creatingNew() set nothing is read: rows = columns = 0,
// hasLabels = true. Without a header ("*" first) the user is shown the first
// line and asked whether to go on and for the counts.
// Success: proceed stays true, the title and the dimensions are shown, and
// the file stands just behind the header's title (the token reader skips
// the line end). Failure (a bad count, a count below 1, a wrong type
// designator, a No or an escape in the fallback): the program's error block,
// proceed false and the input file closed; a wrong designator also closes
// `report` when it is open.
void parseDataHeader(DataSet& data, Report* report = nullptr);

// The first steps of every analysis: the title box, the input file prompt
// (openInputFile) and the header (parseDataHeader). False, with `proceed`
// cleared, when the user cancelled or the file or its header is bad.
[[nodiscard]] bool openAnalysisData(DataSet& data);

// The next token of the input file, at most 20 characters (further ones are
// read and dropped). Empty only at the end of the file or when proceed has
// been cleared by an I/O error.
[[nodiscard]] std::string readToken();

// Before every body value and row label: true when another token follows.
// At the end of the file: a beep, "Not enough data points in file." in
// reverse video, proceed false, the input file and `report` (when open)
// closed, and a key is waited for; returns false.
[[nodiscard]] bool requireMoreData(Report* report = nullptr);

// The raw data file's header read again, for a second reading of the data
// (the table sorted by the first ordination axis): the input file is
// rewound and, when it starts with a header, its labels designator, counts
// and title are taken as parseDataHeader takes them, silently; the file then
// stands behind the header. A file without a header (its counts were asked
// for) is read again from the top with `fileRows` x `fileColumns`, the
// dimensions as in the file that the first reading used. Failure (a read
// error, counts that are no longer valid): as parseDataHeader, proceed false.
void rereadDataHeader(DataSet& data, int fileRows, int fileColumns);

// The body of a raw data file into `target` at (row, column), both from 1
// (at (column, row) when Settings.transposeData is set); each value is also
// stored in `secondCopy` when given. Fills the labels (read, or ROW1..,
// COL1.. when the file has none), rowTotals, columnTotals and grandTotal of
// the places where the values were stored, tableTitle, and exchanges rows
// and columns when transposing. Shows "Row i" while reading and then
// "R rows and C columns read" (", matrix transposed") at the cursor position
// where it started. A token that is not a number ends with "Error in numeric
// format", the token quoted, and checkIo(106) (proceed false; the input file
// and report stay open); a file that ends early ends through requireMoreData.
// `target` (and `secondCopy`) must cover rows x columns after transposition.
// Cost: one pass over the file, one putElement per value (two with a copy).
void readRawData(DataSet& data, BigArray& target, BigArray* secondCopy = nullptr,
                 Report* report = nullptr);

// The labels and values of a matrix file into the square `target`: labels
// read, or OBJ1, OBJ2, ... (row labels the same as column labels); the
// values in the order of Settings.matrixFormat, each stored at (i, j) and
// (j, i); elements the format does not give (the diagonal of formats 1 and
// 2, everything for 6) are never written. Shows "Row i" and then
// "n x n matrix read."; then, when Settings.printData is set, prints the
// whole matrix as "INPUT MATRIX" in the results width and decimals. Errors
// as readRawData.
void readMatrixData(DataSet& data, BigArray& target, Report& report);

// The number grammar of data files: true and the value when the whole of
// `text` is a number (see above), false otherwise.
[[nodiscard]] bool parseDataNumber(std::string_view text, double& value);
// A whole number of a header: an optional sign and digits within the 16-bit
// signed range; the whole text used.
[[nodiscard]] bool parseHeaderCount(std::string_view text, int& value);

// The rows a matrix file of `n` objects gives values for in `format`, and
// the columns of row i: format 1 rows 1..n-1 with columns i+1..n; 2 rows
// 2..n, columns 1..i-1; 3 rows 1..n, columns i..n; 4 rows 1..n, columns
// 1..i; 5 rows and columns 1..n; 6 (and any other code) nothing (first > last).
struct IndexRange {
  int first;
  int last;
};
[[nodiscard]] IndexRange matrixFormatRows(int format, int n);
[[nodiscard]] IndexRange matrixFormatColumns(int format, int n, int row);

}  // namespace zk
