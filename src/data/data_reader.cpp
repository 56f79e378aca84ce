#include "data/data_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>

#include "core/run_state.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "platform/memory.h"
#include "platform/number_grammar.h"
#include "platform/screen.h"
#include "report/report.h"
#include "report/table_printer.h"
#include "report/title_box.h"
#include "store/big_array.h"
#include "store/work_space.h"
#include "tui/colours.h"
#include "tui/file_prompts.h"
#include "tui/io_check.h"
#include "tui/prompts.h"

namespace zk {

namespace {

// Number tokens are collected up to this length; longer ones are not numbers.
// The first line shown when a file has no header.
constexpr size_t kFirstLineShown = 80;

bool isLineEnd(uint8_t c) { return c == '\r' || c == '\n'; }

// Reads the input file straight out of its buffer: the bytes handed out are
// given back to the file (InputFile::take) when the scanner is released or
// destroyed, so the file's position is always exact between scanners. At
// the end of the data a read error of the file goes to checkIo.
class Scanner {
 public:
  explicit Scanner(platform::InputFile& file) : file_(file) {}
  ~Scanner() { release(); }
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  // Gives the bytes taken so far back to the file; needed before the file
  // is rewound or closed while the scanner lives.
  void release() {
    file_.take(static_cast<size_t>(p_ - begin_));
    begin_ = p_ = end_ = nullptr;
  }

  // The next byte, or -1 at the end of the file.
  int get() {
    if (p_ == end_ && !refill()) return -1;
    return *p_++;
  }

  // Passes over characters of code 32 or below; false at the end of the file.
  bool skipBlanks() {
    for (;;) {
      const uint8_t* p = p_;
      while (p < end_ && *p <= ' ') ++p;
      p_ = p;
      if (p < end_) return true;
      if (!refill()) return false;
    }
  }

  // Collects the token that starts here (after skipBlanks): characters above
  // 32 until a space (taken), a line end (left) or the end of the file;
  // other characters of code 32 or below are passed over. Keeps the first
  // `capacity` characters in `out` and returns how many the token had.
  size_t collectToken(char* out, size_t capacity) {
    size_t n = 0;
    for (;;) {
      const uint8_t* p = p_;
      const uint8_t* const end = end_;
      while (p < end) {
        const uint8_t c = *p;
        if (c > ' ') {
          if (n < capacity) out[n] = static_cast<char>(c);
          ++n;
          ++p;
        } else if (c == ' ') {
          p_ = p + 1;
          return n;
        } else if (isLineEnd(c)) {
          p_ = p;
          return n;
        } else {
          ++p;
        }
      }
      p_ = p;
      if (!refill()) return n;
    }
  }

  // The characters up to the line end (not taken), the first `keep` kept.
  std::string restOfLine(size_t keep) {
    std::string text;
    for (;;) {
      const uint8_t* p = p_;
      while (p < end_ && !isLineEnd(*p)) {
        if (text.size() < keep) text.push_back(static_cast<char>(*p));
        ++p;
      }
      p_ = p;
      if (p < end_ || !refill()) return text;
    }
  }

  // Passes the rest of the line and its line end (CR LF, LF or CR).
  void skipLine() {
    for (;;) {
      const uint8_t* p = p_;
      while (p < end_ && !isLineEnd(*p)) ++p;
      p_ = p;
      if (p < end_) break;
      if (!refill()) return;
    }
    const uint8_t c = *p_++;
    if (c == '\r' && (p_ < end_ || refill()) && *p_ == '\n') ++p_;
  }

 private:
  bool refill() {
    file_.take(static_cast<size_t>(p_ - begin_));
    const std::string_view bytes = file_.buffered();
    begin_ = p_ = reinterpret_cast<const uint8_t*>(bytes.data());
    end_ = p_ + bytes.size();
    if (!bytes.empty()) return true;
    if (file_.result() != 0) checkIo(file_.takeResult());
    return false;
  }

  platform::InputFile& file_;
  const uint8_t* begin_ = nullptr;  // first byte of the file's buffer not yet given back
  const uint8_t* p_ = nullptr;
  const uint8_t* end_ = nullptr;
};

// A token of at most 20 characters; empty at the end of the file or once
// proceed has been cleared.
std::string nextToken(Scanner& in) {
  if (!runState().proceed || !in.skipBlanks()) return {};
  char buffer[kMaxTokenLength];
  const size_t n = in.collectToken(buffer, kMaxTokenLength);
  return std::string(buffer, std::min<size_t>(n, kMaxTokenLength));
}

bool isMatrixKind(int analysis) {
  return analysis == analysis::PrincipalCoordinates || analysis == analysis::Cluster;
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Text from a file for the screen: control characters would move the cursor
// or sound the bell there, so they are shown as blanks.
std::string screenText(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<uint8_t>(c) < ' ') c = ' ';
  return out;
}

std::string trimSpaces(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

void closeInput() { checkIo(inputFile().close()); }

void closeReport(Report* report) {
  if (report && report->isOpen()) report->close();
}

void headerError(std::initializer_list<std::string> specific) {
  auto& s = platform::screen();
  beep();
  s.write("\n");
  toggleErrorColour();
  s.writeLine("Error found in data file header");
  toggleErrorColour();
  s.writeLine();
  for (const std::string& line : specific) s.writeLine(line);
  s.writeLine();
  s.writeLine("Check to make sure you have entered the correct file name and");
  s.writeLine("  that the file header is in the correct format.");
  s.writeLine();
  pressAnyKey();
  closeInput();
  runState().proceed = false;
}

void designatorError(std::string_view token, Report* report) {
  auto& s = platform::screen();
  beep();
  s.write("\n");
  toggleErrorColour();
  s.writeLine("Error found in data file header");
  toggleErrorColour();
  s.writeLine("Similarity type designator unrecognized.");
  s.writeLine(quoted(token) + " appeared where \"DIS\" or \"SIM\" was expected");
  s.writeLine();
  s.writeLine("Type designator should be either DIS for distance matrices");
  s.writeLine("  or SIM for similarity matrices, with a space between");
  s.writeLine("  the number of objects and the similarity type");
  s.writeLine();
  s.writeLine("  Check data file.");
  pressAnyKey();
  closeInput();
  closeReport(report);
  runState().proceed = false;
}

// The header's counts, checked in the order of the file: conversion first
// (the program's own texts), then the lower bound of 1.
void rawCountError(const std::string& rowsToken, bool rowsOk, int rows,
                   const std::string& columnsToken, bool columnsOk, int columns) {
  if (!rowsOk && !columnsOk) {
    headerError({"The non-numeric values " + quoted(rowsToken) + " and " + quoted(columnsToken) +
                 " were read for the number of rows & columns"});
  } else if (!rowsOk) {
    headerError(
        {"The non-numeric value " + quoted(rowsToken) + " was read for the number of rows"});
  } else if (!columnsOk) {
    headerError(
        {"The non-numeric value " + quoted(columnsToken) + " was read for the number of columns"});
  } else if (rows < 1 && columns < 1) {
    headerError({"The values " + quoted(rowsToken) + " and " + quoted(columnsToken) +
                     " were read for the number of rows & columns",
                 "  The numbers of rows and columns must be at least 1."});
  } else if (rows < 1) {
    headerError({"The value " + quoted(rowsToken) + " was read for the number of rows",
                 "  The numbers of rows and columns must be at least 1."});
  } else {
    headerError({"The value " + quoted(columnsToken) + " was read for the number of columns",
                 "  The numbers of rows and columns must be at least 1."});
  }
}

// The file has no header: show its first line and ask for what the header
// would have said. The whole file is then body.
void headerFallback(DataSet& data, bool matrix) {
  RunState& run = runState();
  auto& s = platform::screen();
  beep();
  s.write("\n");
  toggleErrorColour();
  s.writeLine("Data file header not found.");
  toggleErrorColour();
  s.writeLine("The following is the first line of the file:");
  checkIo(inputFile().rewind());
  if (!run.proceed) return;
  std::string firstLine;
  {
    Scanner in(inputFile());
    firstLine = in.restOfLine(kFirstLineShown);
  }
  if (!run.proceed) return;
  s.writeLine();
  s.writeLine(screenText(firstLine));
  s.writeLine();
  s.write("Is this the file you wish to analyze? ");
  bool goOn = true;
  askYesNo(goOn);
  if (!goOn) {
    closeInput();
    run.proceed = false;
    return;
  }
  checkIo(inputFile().rewind());
  if (!run.proceed) return;
  s.writeLine("Please provide the following information:");
  s.write("Are data labels included in the data file? ");
  bool labels = true;
  askYesNo(labels);
  data.hasLabels = labels;
  auto askCount = [&](const char* question, int& count) {
    s.write(question);
    count = 0;
    enterInteger(count, 1, kMaxDataCount);
    if (count != 0) return true;
    closeInput();
    run.proceed = false;
    return false;
  };
  if (matrix) {
    int n = 0;
    if (!askCount("Enter the number of objects to be analyzed ", n)) return;
    data.objects = data.rows = data.columns = n;
    s.writeLine();
    s.write("Are the input data similarity measures (answer N for distances)? ");
    bool similarities = true;
    askYesNo(similarities);
    data.holdsSimilarities = similarities;
  } else {
    int rows = 0, columns = 0;
    if (!askCount("Enter the number of rows ", rows)) return;
    if (!askCount("Enter the number of columns ", columns)) return;
    data.rows = rows;
    data.columns = columns;
  }
}

// The body's numeric format error: the token quoted, then checkIo with the
// numeric-format code, which waits for a key and returns to the main menu.
void numericFormatError(std::string_view token, bool wholeBlockInErrorColour) {
  auto& s = platform::screen();
  if (wholeBlockInErrorColour) {
    toggleErrorColour();
    s.write("\n");
    beep();
    s.writeLine("Error in numeric format");
    s.writeLine(quoted(token) + " was read when a numeral was expected");
    toggleErrorColour();
  } else {
    toggleErrorColour();
    s.write("\n");
    beep();
    s.writeLine("Error in numeric format");
    toggleErrorColour();
    s.writeLine(quoted(token) + " was read when a numeral was expected");
  }
  s.writeLine();
  checkIo(platform::io::BadNumber);
  runState().proceed = false;
}

void notEnoughData(Report* report) {
  auto& s = platform::screen();
  const Settings& set = settings();
  beep();
  s.write("\n");
  setReverse(set.textColor, set.backgroundColor);
  s.write("Not enough data points in file.");
  setNormal(set.textColor, set.backgroundColor);
  s.writeLine();
  runState().proceed = false;
  closeInput();
  closeReport(report);
  pressAnyKey();
}

// requireMoreData on an open scanner.
bool moreData(Scanner& in, Report* report) {
  if (!runState().proceed) return false;
  if (in.skipBlanks()) return true;
  if (!runState().proceed) return false;  // a read error, already reported
  in.release();
  notEnoughData(report);
  return false;
}

// The next body token as a number: like every token it keeps its first 20
// characters (the rest is read and dropped). On failure the error is shown
// and false returned.
bool nextNumber(Scanner& in, double& value, bool matrix) {
  char buffer[kMaxTokenLength];
  const size_t n = in.collectToken(buffer, kMaxTokenLength);
  const std::string_view token(buffer, std::min<size_t>(n, kMaxTokenLength));
  if (parseDataNumber(token, value)) return true;
  numericFormatError(token, matrix);
  return false;
}

}  // namespace

bool parseDataNumber(std::string_view text, double& value) {
  return platform::parseDecimal(text, value);
}

bool parseHeaderCount(std::string_view text, int& value) {
  long long v = 0;
  if (!platform::parseWholeNumber(text, v, INT32_MIN, INT32_MAX)) return false;
  value = static_cast<int>(v);
  return true;
}

IndexRange matrixFormatRows(int format, int n) {
  switch (format) {
    case 1:
      return {1, n - 1};
    case 2:
      return {2, n};
    case 3:
    case 4:
    case 5:
      return {1, n};
    default:
      return {1, 0};
  }
}

IndexRange matrixFormatColumns(int format, int n, int row) {
  switch (format) {
    case 1:
      return {row + 1, n};
    case 2:
      return {1, row - 1};
    case 3:
      return {row, n};
    case 4:
      return {1, row};
    case 5:
      return {1, n};
    default:
      return {1, 0};
  }
}

std::string readToken() {
  Scanner in(inputFile());
  return nextToken(in);
}

bool requireMoreData(Report* report) {
  Scanner in(inputFile());
  return moreData(in, report);
}

namespace {

// The rows and columns of a raw data header into `data`; a bad or too small
// count gets the program's message (proceed false).
bool takeRawCounts(DataSet& data, const std::string& first, const std::string& second) {
  int rows = 0, columns = 0;
  const bool rowsOk = parseHeaderCount(first, rows);
  const bool columnsOk = parseHeaderCount(second, columns);
  if (!rowsOk || !columnsOk || rows < 1 || columns < 1) {
    rawCountError(first, rowsOk, rows, second, columnsOk, columns);
    return false;
  }
  if (rows > kMaxDataCount || columns > kMaxDataCount) {
    const bool rowsOver = rows > kMaxDataCount;
    headerError({"The value " + quoted(rowsOver ? first : second) + " was read for the number of " +
                     (rowsOver ? "rows" : "columns"),
                 "  The numbers of rows and columns must be at most " +
                     std::to_string(kMaxDataCount) + "."});
    return false;
  }
  data.rows = rows;
  data.columns = columns;
  return true;
}

}  // namespace

void parseDataHeader(DataSet& data, Report* report) {
  RunState& run = runState();
  data.title.clear();
  run.dataTitle.clear();
  if (creatingNew()) {
    data.rows = data.columns = 0;
    data.hasLabels = true;
    return;
  }
  const bool matrix = isMatrixKind(run.currentAnalysis);
  std::string first, second, title;
  {
    Scanner in(inputFile());
    if (in.get() != '*') {
      in.release();
      if (run.proceed) headerFallback(data, matrix);
      return;
    }
    const int designator = in.get();
    data.hasLabels = designator == 'L' || designator == 'l';
    first = nextToken(in);
    second = nextToken(in);
    if (run.proceed) title = in.restOfLine(kMaxTitleLength);
  }
  if (!run.proceed) {  // a read error, reported by checkIo
    closeInput();
    return;
  }
  data.title = trimSpaces(title);
  run.dataTitle = screenText(data.title);

  if (matrix) {
    int n = 0;
    if (!parseHeaderCount(first, n)) {
      headerError(
          {"The non-numeric value " + quoted(first) + " was read for the number of objects"});
      return;
    }
    if (n < 1) {
      headerError({"The value " + quoted(first) + " was read for the number of objects",
                   "  The number of objects must be at least 1."});
      return;
    }
    if (n > kMaxDataCount) {
      headerError(
          {"The value " + quoted(first) + " was read for the number of objects",
           "  The number of objects must be at most " + std::to_string(kMaxDataCount) + "."});
      return;
    }
    const std::string type = upperCase(second);
    if (type != "SIM" && type != "DIS") {
      designatorError(second, report);
      return;
    }
    data.objects = data.rows = data.columns = n;
    data.holdsSimilarities = type == "SIM";
  } else if (!takeRawCounts(data, first, second)) {
    return;
  }
  auto& s = platform::screen();
  s.writeLine(screenText(data.title));
  s.writeLine(std::to_string(data.rows) + " rows x " + std::to_string(data.columns) + " columns");
  s.writeLine();
}

void rereadDataHeader(DataSet& data, int fileRows, int fileColumns) {
  RunState& run = runState();
  if (!run.proceed) return;
  checkIo(inputFile().rewind());
  if (!run.proceed) return;
  std::string first, second, title;
  {
    Scanner in(inputFile());
    if (in.get() != '*') {
      // No header line (the counts were asked for): the data start at the top.
      in.release();
      checkIo(inputFile().rewind());
      data.rows = fileRows;
      data.columns = fileColumns;
      return;
    }
    const int designator = in.get();
    data.hasLabels = designator == 'L' || designator == 'l';
    first = nextToken(in);
    second = nextToken(in);
    if (run.proceed) title = in.restOfLine(kMaxTitleLength);
  }
  if (!run.proceed) {
    closeInput();
    return;
  }
  data.title = trimSpaces(title);
  (void)takeRawCounts(data, first, second);
}

void readRawData(DataSet& data, BigArray& target, BigArray* secondCopy, Report* report) {
  RunState& run = runState();
  if (!run.proceed) return;
  const bool transpose = settings().transposeData;
  const int rows = data.rows, columns = data.columns;  // as in the file
  const int storedRows = transpose ? columns : rows;
  const int storedColumns = transpose ? rows : columns;
  data.resetTotals(storedRows, storedColumns);
  data.resetLabels(storedRows, storedColumns);

  auto& s = platform::screen();
  const int x0 = s.whereX(), y0 = s.whereY();
  {
    Scanner in(inputFile());
    if (data.hasLabels) {
      std::vector<std::string>& labels = transpose ? data.rowLabels : data.columnLabels;
      for (int j = 1; j <= columns; ++j) {
        const std::string token = nextToken(in);
        if (!run.proceed) return;
        if (!token.empty()) labels[j - 1] = labelOf(token);
      }
    }
    std::vector<std::string>& rowNames = transpose ? data.columnLabels : data.rowLabels;
    for (int i = 1; i <= rows; ++i) {
      s.gotoXY(x0, y0);
      s.write("Row " + std::to_string(i));
      if (data.hasLabels) {
        if (!moreData(in, report)) return;
        rowNames[i - 1] = labelOf(nextToken(in));
        if (!run.proceed) return;
      }
      for (int j = 1; j <= columns; ++j) {
        double value = 0;
        if (!moreData(in, report) || !nextNumber(in, value, false)) return;
        const int r = transpose ? j : i;
        const int c = transpose ? i : j;
        putElement(target, r, c, value);
        if (secondCopy) putElement(*secondCopy, r, c, value);
        data.rowTotals[r - 1] += value;
        data.columnTotals[c - 1] += value;
        data.grandTotal += value;
      }
      if (data.hasLabels) in.skipLine();
    }
  }

  s.gotoXY(x0, y0);
  s.write(std::to_string(rows) + " rows and " + std::to_string(columns) + " columns read");
  if (transpose) {
    s.write(", matrix transposed");
    std::swap(data.rows, data.columns);
    data.tableTitle = "TRANSPOSED RAW DATA ";
  } else {
    data.tableTitle = "RAW DATA ";
  }
  if (!data.hasLabels) {
    for (int i = 1; i <= data.rows; ++i) data.rowLabels[i - 1] = numberedLabel("ROW", i);
    for (int j = 1; j <= data.columns; ++j) data.columnLabels[j - 1] = numberedLabel("COL", j);
  }
}

void readMatrixData(DataSet& data, BigArray& target, Report& report) {
  RunState& run = runState();
  if (!run.proceed) return;
  const int n = data.objects;
  data.rows = data.columns = n;
  data.resetLabels(n, n);
  auto& s = platform::screen();
  const int format = settings().matrixFormat;
  {
    Scanner in(inputFile());
    if (data.hasLabels) {
      for (int j = 1; j <= n; ++j) {
        const std::string token = nextToken(in);
        if (!run.proceed) return;
        if (!token.empty()) data.columnLabels[j - 1] = labelOf(token);
      }
    } else {
      for (int j = 1; j <= n; ++j) data.columnLabels[j - 1] = numberedLabel("OBJ", j);
    }
    data.rowLabels = data.columnLabels;

    const int x0 = s.whereX();
    const IndexRange rows = matrixFormatRows(format, n);
    for (int i = rows.first; i <= rows.last; ++i) {
      s.gotoXY(x0, s.whereY());
      s.write("Row " + std::to_string(i));
      const IndexRange columns = matrixFormatColumns(format, n, i);
      for (int j = columns.first; j <= columns.last; ++j) {
        double value = 0;
        if (!moreData(in, &report) || !nextNumber(in, value, true)) return;
        putElement(target, i, j, value);
        putElement(target, j, i, value);
      }
    }
    s.gotoXY(x0, s.whereY());
  }
  s.write(std::to_string(n) + " x " + std::to_string(n) + " matrix read.");

  const Settings& set = settings();
  if (set.printData) {
    printMatrix(
        report, data.columnLabels, data.columnLabels,
        [&target](int r, int c) { return getElement(target, r, c); }, n, n,
        resultsTable("INPUT MATRIX"));
  }
}

bool openAnalysisData(DataSet& data) {
  showTitleBox();
  openInputFile();
  if (!runState().proceed) return false;
  parseDataHeader(data);
  if (!runState().proceed) return false;
  // A header (or the counts typed for a file without one) asking for more
  // than the matrix store holds is refused now, before the defaults menu
  // opens a report or anything else is made. Either orientation will do
  // here: the transposition is chosen in the menu, and the work-space set-up
  // checks the one chosen.
  const int analysisCode = runState().currentAnalysis;
  const CapacityCheck capacity =
      checkCapacity(analysisCode, data.rows, data.columns, data.objects,
                    platform::largestFreeBlock(), workLocationFreeSpace());
  if (capacity.fits) return true;
  const std::string asked =
      isMatrixKind(analysisCode)
          ? std::to_string(data.objects) + " objects"
          : std::to_string(data.rows) + " rows x " + std::to_string(data.columns) + " columns";
  // Lines within the screen's 80 columns whatever the counts.
  if (!capacity.limits.fits) {
    headerError({"The header asks for " + asked + ",",
                 "  more than an analysis can hold: it would need",
                 "  " + storeLimitLine(capacity.limits)});
  } else {
    headerError({"The header asks for " + asked + ",",
                 "  more than an analysis can hold: it would need",
                 "  " + std::to_string(capacity.need) + " bytes, more than the memory and the disk",
                 "  for temporary storage of matrices can give."});
  }
  return false;
}

}  // namespace zk
