// The data set of one analysis run: what the header line of a data file says
// (title, dimensions, labels present, similarities or distances), the row and
// column labels, the running totals of a raw data file and the title of the
// printed data table. The values themselves live in a BigArray owned by the
// analysis; data_reader.h fills both.
//
// Rows and columns are numbered from 1: rowLabels[i - 1] is the label of
// row i. After a transposed read the fields describe the data as stored
// (rows and columns exchanged).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zk {

inline constexpr int kMaxTitleLength = 79;     // characters of a data file title
inline constexpr int kMaxLabelLength = 8;      // characters of a row or column label
inline constexpr int kMaxTokenLength = 20;     // characters of a token kept by the reader
inline constexpr int kMaxDataCount = 1000000;  // rows, columns and objects of a data file
// The spreadsheet editor's maxima typed for a new or growing table (a table
// read from a file may already be larger: the editor then takes its size).
inline constexpr int kMaxEditorCount = 32767;

struct DataSet {
  std::string title;  // at most 79 characters, without leading or trailing spaces
  int rows = 0;       // 1..kMaxDataCount once a header has been read
  int columns = 0;
  int objects = 0;                 // matrix files: the number of objects (= rows = columns)
  bool hasLabels = false;          // the file carries labels
  bool holdsSimilarities = false;  // matrix files: "SIM" (true) or "DIS" (false)

  std::vector<std::string> rowLabels;  // at most 8 characters each; " " before reading
  std::vector<std::string> columnLabels;
  std::vector<double> rowTotals;  // raw data only
  std::vector<double> columnTotals;
  double grandTotal = 0;

  std::string tableTitle;  // "RAW DATA " or "TRANSPOSED RAW DATA "

  // `rows` row labels and `columns` column labels, each a single space.
  void resetLabels(int rowCount, int columnCount);
  // `rows` and `columns` totals and the grand total, all 0.
  void resetTotals(int rowCount, int columnCount);
};

// The rows and columns the user left out of a data set: a dropped row or
// column takes no part in the conversions and is not written to a new data
// file. Numbered from 1 like the data; a number outside the tables counts as
// kept, so a data set that grew after the flags were made (the data editor)
// needs no new flags.
struct DropFlags {
  std::vector<bool> rows;  // rows[i - 1]: row i is dropped
  std::vector<bool> columns;

  // `rowCount` and `columnCount` flags, all cleared.
  void reset(int rowCount, int columnCount);
  [[nodiscard]] bool rowDropped(int i) const {
    return i >= 1 && static_cast<size_t>(i) <= rows.size() && rows[static_cast<size_t>(i - 1)];
  }
  [[nodiscard]] bool columnDropped(int j) const {
    return j >= 1 && static_cast<size_t>(j) <= columns.size() &&
           columns[static_cast<size_t>(j - 1)];
  }
  // Rows (columns) of 1..count not dropped.
  [[nodiscard]] int rowsKept(int count) const;
  [[nodiscard]] int columnsKept(int count) const;
};

// The first 8 characters of a token, as a label.
std::string labelOf(std::string_view token);
// A generated label: the prefix and the number without leading spaces
// ("ROW" 12 -> "ROW12"; "COL", "OBJ").
std::string numberedLabel(std::string_view prefix, int number);

}  // namespace zk
