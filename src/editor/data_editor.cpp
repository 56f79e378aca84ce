#include "editor/data_editor.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/io_state.h"
#include "core/number_format.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "data/data_set.h"
#include "data/raw_data_writer.h"
#include "editor/safe_save.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "store/big_array.h"
#include "tui/colours.h"
#include "tui/file_prompts.h"
#include "tui/line_editor.h"
#include "tui/prompts.h"

namespace zk {

namespace {

using platform::Key;
namespace sc = platform::scan;

constexpr int kGridRows = 23;
constexpr int kGridColumns = 8;
constexpr int kCellWidth = 9;
constexpr int kLineWidth = kGridColumns * kCellWidth;  // one cached grid row
constexpr int kKeyRow = 25;
constexpr int kEntryCapacity = 128;  // characters of a typed value or label
constexpr int kEntryRightEdge = 39;  // last screen column of the entry text
constexpr int kMessageColumn = 41;   // where the entry line's messages stand
constexpr int kForce = -100;         // an origin that forces a rebuild or redraw

constexpr std::string_view kKeyLine =
    "F1:Help  F2:EditCell  F3:RowLab  F4:ColLab  F9:Save  F10:Save & Quit  ESC:Quit";
constexpr std::string_view kBlankLabel = "        ";

constexpr const char* kHelpLines[] = {
    "Data Editor Help Screen",
    "",
    "Cursor Movements:",
    "  Arrow Keys     - move cursor one cell in appropriate direction",
    "  PgUp,PgDn      - move up or down data matrix one screenful at a time",
    "  Ctrl-Right Arrow,",
    "  Ctrl-Left Arrow",
    "  Tab,Shift-Tab  - move right or left in data matrix one screenful at a time",
    "  Home           - move to upper left corner of data matrix",
    "  End            - followed by arrow key, move to end of row or column",
    "",
    "Data Entry:  Column and row labels must first be entered by typing the label, ",
    "  followed by a right or down arrow to indicate column or row labels.  The ",
    "  label is then entered in the column or row which contains the cursor.  Labels",
    "  beginning with numbers must be preceeded by a single quote.  Data values ",
    "  are entered by typing numbers followed by arrow keys or Enter.",
    "",
    "Data Editing: Place cursor on data value or in row or column containing the",
    "  label, then press F2 for data editing, F3 or F4 for label editing.  ",
    "",
    "Data Format: Number of decimal places is controlled by the default data decimal",
    "  places value, which can be changed in the Output Format Menu (type P-O-E from",
    "  main or analytical menus",
};

bool isArrow(Key k) {
  return k.extended() &&
         (k.scan == sc::Up || k.scan == sc::Down || k.scan == sc::Left || k.scan == sc::Right);
}

// A label holds nothing but blanks (or nothing at all): it is missing.
bool isBlankLabel(std::string_view label) {
  return label.find_first_not_of(' ') == std::string_view::npos;
}

// A typed entry is a value when it begins like a number.
bool beginsLikeNumber(std::string_view text) {
  if (text.empty()) return true;
  const char c = text.front();
  return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

std::string fitted(std::string_view text, int width, bool right) {
  std::string t(text.substr(0, static_cast<std::size_t>(width)));
  const std::size_t pad = static_cast<std::size_t>(width) - t.size();
  if (right)
    t.insert(0, pad, ' ');
  else
    t.append(pad, ' ');
  return t;
}

class DataEditor {
 public:
  DataEditor(DataSet& data, BigArray& values, int maxRows, int maxColumns)
      : data_(data),
        values_(values),
        // Data rows and columns are numbered from 1 in the array.
        maxRows_(std::clamp(maxRows, 0, std::min(values.rows() - 1, kMaxDataCount))),
        maxColumns_(std::clamp(maxColumns, 0, std::min(values.columns() - 1, kMaxDataCount))) {
    // One label place per row and column up to the maxima, and one more for
    // the open row and column right behind them.
    const auto rowPlaces = static_cast<std::size_t>(std::max(maxRows_, data_.rows) + 1);
    const auto columnPlaces = static_cast<std::size_t>(std::max(maxColumns_, data_.columns) + 1);
    if (data_.rowLabels.size() < rowPlaces) data_.rowLabels.resize(rowPlaces, blankLabel());
    if (data_.columnLabels.size() < columnPlaces)
      data_.columnLabels.resize(columnPlaces, blankLabel());
  }

  void run() {
    auto& s = platform::screen();
    RunState& run = runState();
    quit_ = false;
    flush_ = true;
    for (std::string& line : cache_) line.assign(kLineWidth, ' ');
    topRow_ = leftCol_ = cursorRow_ = cursorCol_ = 1;
    prevRow_ = prevCol_ = 0;
    cacheTop_ = cacheLeft_ = drawnTop_ = drawnLeft_ = kForce;
    hideCursor();
    s.fullWindow();
    normalColours();
    s.clearWindow();
    while (!quit_ && run.proceed) step();
    data_.rowLabels.resize(static_cast<std::size_t>(std::max(data_.rows, 0)));
    data_.columnLabels.resize(static_cast<std::size_t>(std::max(data_.columns, 0)));
    if (run.proceed) normalCursor();
  }

 private:
  static std::string blankLabel() { return std::string(kBlankLabel); }

  // --- Positions -----------------------------------------------------------

  int dataRow() const { return topRow_ + cursorRow_ - 1; }
  int dataCol() const { return leftCol_ + cursorCol_ - 1; }
  // One row below and one column right of the data are open for new labels.
  bool atEntryPosition() const {
    return dataRow() <= data_.rows + 1 && dataCol() <= data_.columns + 1;
  }
  bool insideData(int row, int col) const {
    return row >= 1 && row <= data_.rows && col >= 1 && col <= data_.columns;
  }

  std::string& rowLabel(int row) { return data_.rowLabels[static_cast<std::size_t>(row - 1)]; }
  std::string& columnLabel(int col) {
    return data_.columnLabels[static_cast<std::size_t>(col - 1)];
  }
  // The label shown at a place: blank outside the data.
  std::string shownRowLabel(int row) const {
    if (row > data_.rows || static_cast<std::size_t>(row) > data_.rowLabels.size()) return {};
    return data_.rowLabels[static_cast<std::size_t>(row - 1)];
  }
  std::string shownColumnLabel(int col) const {
    if (col > data_.columns || static_cast<std::size_t>(col) > data_.columnLabels.size()) return {};
    return data_.columnLabels[static_cast<std::size_t>(col - 1)];
  }

  double value(int row, int col) {
    return insideData(row, col) ? getElement(values_, row, col) : 0.0;
  }

  // --- Colours ---------------------------------------------------------------

  static void normalColours() {
    const Settings& set = settings();
    setNormal(set.textColor, set.backgroundColor);
    platform::screen().setBlink(false);
  }
  static void reverseColours() {
    const Settings& set = settings();
    setReverse(set.textColor, set.backgroundColor);
    platform::screen().setBlink(false);
  }

  // --- Cell texts and the cache --------------------------------------------

  // The value in 9 characters with the data decimals; 9 blanks outside the
  // data. A longer number text shows its first 9 characters.
  std::string cellText(int row, int col) {
    if (!insideData(row, col)) return std::string(kCellWidth, ' ');
    std::string t = formatReal(getElement(values_, row, col), kCellWidth, settings().dataDecimals);
    t.resize(kCellWidth, ' ');
    return t;
  }

  void formatCacheRow(int gridRow) {
    std::string& line = cache_[static_cast<std::size_t>(gridRow - 1)];
    for (int j = 1; j <= kGridColumns; ++j)
      line.replace(static_cast<std::size_t>((j - 1) * kCellWidth), kCellWidth,
                   cellText(topRow_ + gridRow - 1, leftCol_ + j - 1));
  }

  void formatCacheCell(int gridRow, int gridCol) {
    cache_[static_cast<std::size_t>(gridRow - 1)].replace(
        static_cast<std::size_t>((gridCol - 1) * kCellWidth), kCellWidth,
        cellText(topRow_ + gridRow - 1, leftCol_ + gridCol - 1));
  }

  std::string_view cachedCell(int gridRow, int gridCol) const {
    return std::string_view(cache_[static_cast<std::size_t>(gridRow - 1)])
        .substr(static_cast<std::size_t>((gridCol - 1) * kCellWidth), kCellWidth);
  }

  // Brings the cache to the current view; a move by one row or one column
  // formats only the cells that came into view.
  void updateCache() {
    const bool rowsMoved = topRow_ != cacheTop_;
    const bool colsMoved = leftCol_ != cacheLeft_;
    if (!rowsMoved && !colsMoved) return;
    if (rowsMoved && !colsMoved && cacheTop_ != kForce && std::abs(topRow_ - cacheTop_) == 1) {
      if (topRow_ > cacheTop_) {
        std::rotate(cache_.begin(), cache_.begin() + 1, cache_.end());
        formatCacheRow(kGridRows);
      } else {
        std::rotate(cache_.rbegin(), cache_.rbegin() + 1, cache_.rend());
        formatCacheRow(1);
      }
    } else if (colsMoved && !rowsMoved && cacheLeft_ != kForce &&
               std::abs(leftCol_ - cacheLeft_) == 1) {
      const bool right = leftCol_ > cacheLeft_;
      for (int i = 1; i <= kGridRows; ++i) {
        std::string& line = cache_[static_cast<std::size_t>(i - 1)];
        if (right) {
          line.erase(0, kCellWidth);
          line.append(kCellWidth, ' ');
        } else {
          line.erase(kLineWidth - kCellWidth);
          line.insert(0, kCellWidth, ' ');
        }
        formatCacheCell(i, right ? kGridColumns : 1);
      }
    } else {
      for (int i = 1; i <= kGridRows; ++i) formatCacheRow(i);
    }
    cacheTop_ = topRow_;
    cacheLeft_ = leftCol_;
  }

  // Forces the whole grid to be formatted and drawn again.
  void invalidate() { cacheTop_ = cacheLeft_ = drawnTop_ = drawnLeft_ = kForce; }

  // --- Drawing -------------------------------------------------------------

  void drawRowLabel(int gridRow, bool reverse) {
    if (reverse)
      reverseColours();
    else
      normalColours();
    platform::screen().writeAt(1, gridRow + 1,
                               fitted(shownRowLabel(topRow_ + gridRow - 1), 8, false));
    normalColours();
  }

  void drawColumnLabel(int gridCol, bool reverse) {
    if (reverse)
      reverseColours();
    else
      normalColours();
    platform::screen().writeAt(gridCol * kCellWidth, 1,
                               " " + fitted(shownColumnLabel(leftCol_ + gridCol - 1), 8, true));
    normalColours();
  }

  void drawCell(int gridRow, int gridCol, bool reverse) {
    if (reverse)
      reverseColours();
    else
      normalColours();
    platform::screen().writeAt(gridCol * kCellWidth, gridRow + 1, cachedCell(gridRow, gridCol));
    normalColours();
  }

  void drawCursor() {
    drawCell(cursorRow_, cursorCol_, true);
    drawRowLabel(cursorRow_, false);
    drawColumnLabel(cursorCol_, false);
    prevRow_ = cursorRow_;
    prevCol_ = cursorCol_;
  }

  void updateScreen() {
    updateCache();
    auto& s = platform::screen();
    if (topRow_ != drawnTop_ || leftCol_ != drawnLeft_) {
      normalColours();
      s.writeAt(1, 1, std::string(8, ' '));
      for (int j = 1; j <= kGridColumns; ++j) drawColumnLabel(j, true);
      for (int i = 1; i <= kGridRows; ++i) {
        drawRowLabel(i, true);
        s.writeAt(kCellWidth, i + 1, cache_[static_cast<std::size_t>(i - 1)]);
      }
      drawCursor();
      drawnTop_ = topRow_;
      drawnLeft_ = leftCol_;
      return;
    }
    if (prevRow_ == cursorRow_ && prevCol_ == cursorCol_) return;
    if (prevRow_ != 0) {
      if (prevRow_ != cursorRow_) drawRowLabel(prevRow_, true);
      if (prevCol_ != cursorCol_) drawColumnLabel(prevCol_, true);
      drawCell(prevRow_, prevCol_, false);
    }
    drawCursor();
  }

  void writeKeyLine() {
    auto& s = platform::screen();
    normalColours();
    s.writeAt(1, kKeyRow, std::string(platform::kScreenColumns, ' '));
    s.writeAt(1, kKeyRow, kKeyLine);
  }

  // Clears row 25 and writes `text` at its start; the cursor stands behind it.
  static void startKeyRow(std::string_view text) {
    auto& s = platform::screen();
    s.writeAt(1, kKeyRow, std::string(platform::kScreenColumns, ' '));
    s.writeAt(1, kKeyRow, text);
    s.gotoXY(static_cast<int>(text.size()) + 1, kKeyRow);
  }

  // A message of the entry line at column 41 (in the entry line's colour).
  static void entryMessage(std::string_view text, bool blink) {
    auto& s = platform::screen();
    s.writeAt(kMessageColumn, kKeyRow,
              std::string(platform::kScreenColumns - kMessageColumn + 1, ' '));
    s.setBlink(blink);
    s.writeAt(kMessageColumn, kKeyRow, text);
    s.setBlink(false);
  }

  // --- The editor step -----------------------------------------------------

  Key nextKey() {
    if (pending_) {
      const Key k = *pending_;
      pending_.reset();
      return k;
    }
    auto& s = platform::screen();
    // Keys held down do not pile up while the screen is redrawn.
    if (flush_)
      while (s.keyPressed()) (void)readKey();
    flush_ = true;
    return readKey();
  }

  void step() {
    updateScreen();
    writeKeyLine();
    act(nextKey());
  }

  void act(Key k) {
    if (!k.extended()) {
      if (k.ch == 27)
        askAbandon();
      else if (k.ch == 9)
        tabRight();
      else if (k.ch >= 32 && k.ch <= 126 && atEntryPosition())
        inputLine(static_cast<char>(k.ch));
      return;
    }
    switch (k.scan) {
      case sc::CtrlRight:
        tabRight();
        break;
      case sc::ShiftTab:
      case sc::CtrlLeft:
        leftCol_ = leftCol_ < 9 ? 1 : leftCol_ - 8;
        break;
      case sc::Up:
        if (cursorRow_ >= 2)
          --cursorRow_;
        else if (topRow_ >= 2)
          --topRow_;
        break;
      case sc::Left:
        if (cursorCol_ >= 2)
          --cursorCol_;
        else if (leftCol_ >= 2)
          --leftCol_;
        break;
      case sc::Down:
        if (dataRow() <= data_.rows) {
          if (cursorRow_ + 1 <= kGridRows)
            ++cursorRow_;
          else
            ++topRow_;
        }
        break;
      case sc::Right:
        if (dataCol() <= data_.columns) {
          if (cursorCol_ + 1 <= kGridColumns)
            ++cursorCol_;
          else
            ++leftCol_;
        }
        break;
      case sc::PgUp:
        topRow_ = topRow_ < 24 ? 1 : topRow_ - kGridRows;
        break;
      case sc::PgDn:
        if (topRow_ + kGridRows <= maxRows_) topRow_ += kGridRows;
        break;
      case sc::Home:
        topRow_ = leftCol_ = cursorRow_ = cursorCol_ = 1;
        break;
      case sc::End:
        endMove();
        break;
      case sc::F1:
        helpScreen();
        break;
      case sc::F2:
        if (atEntryPosition()) editLine(EditKind::Value);
        break;
      case sc::F3:
        if (atEntryPosition()) editLine(EditKind::RowLabel);
        break;
      case sc::F4:
        if (atEntryPosition()) editLine(EditKind::ColumnLabel);
        break;
      case sc::F9:
        (void)save();
        break;
      case sc::F10:
        if (save() && runState().proceed) quit_ = true;
        break;
      default:
        break;
    }
  }

  void tabRight() {
    if (leftCol_ + 8 <= maxColumns_) leftCol_ += 8;
  }

  void askAbandon() {
    auto& s = platform::screen();
    normalColours();
    startKeyRow("Abandon editing session? ");
    const int x = s.whereX();
    reverseColours();
    s.writeAt(x, kKeyRow, "Y");
    normalColours();
    const Key k = readKey();
    if (k == platform::keys::Enter || k.ch == 'Y' || k.ch == 'y') quit_ = true;
  }

  void endMove() {
    auto& s = platform::screen();
    reverseColours();
    s.setBlink(true);
    s.writeAt(1, 1, "END");
    normalColours();
    const Key k = readKey();
    s.writeAt(1, 1, "   ");
    if (!k.extended()) return;
    switch (k.scan) {
      case sc::Left:
        leftCol_ = cursorCol_ = 1;
        break;
      case sc::Right:
        leftCol_ = std::max(1, data_.columns - 7);
        cursorCol_ = std::max(1, std::min(data_.columns, kGridColumns));
        break;
      case sc::Down:
        topRow_ = std::max(1, data_.rows - 22);
        cursorRow_ = std::max(1, std::min(data_.rows, kGridRows));
        break;
      case sc::Up:
        topRow_ = cursorRow_ = 1;
        break;
      default:
        break;
    }
  }

  void helpScreen() {
    auto& s = platform::screen();
    normalColours();
    s.clearWindow();
    toggleErrorColour();
    int r = 1;
    for (const char* line : kHelpLines) s.writeAt(1, r++, line);
    toggleErrorColour();
    s.gotoXY(1, r - 1);
    pressAnyKey();
    normalColours();
    s.clearWindow();
    invalidate();
  }

  // --- Entries ---------------------------------------------------------------

  // Stores a converted value in the cursor's cell and refreshes its text.
  void storeValue(double v) {
    putElement(values_, dataRow(), dataCol(), v);
    formatCacheCell(cursorRow_, cursorCol_);
  }

  // Checks a value entry; shows why it cannot be stored. True when `v` holds it.
  bool convertValue(const std::string& text, double& v) {
    if (!insideData(dataRow(), dataCol())) {
      entryMessage("Enter labels first, then data.", true);
      return false;
    }
    if (!parseReal(text, v)) {
      beep();
      entryMessage("Error in numeric format. ", false);
      return false;
    }
    return true;
  }

  // The label of the cursor's row becomes `label`; the rows grow by one when
  // it names the open row below the data.
  void setRowLabel(const std::string& label) {
    const int row = dataRow();
    rowLabel(row) = label.empty() ? blankLabel() : label.substr(0, kMaxLabelLength);
    if (row <= data_.rows || isBlankLabel(rowLabel(row))) return;
    if (data_.rows >= maxRows_) {
      rowLabel(row) = blankLabel();
      return;
    }
    data_.rows = row;
    for (int j = 1; j <= data_.columns; ++j) putElement(values_, row, j, 0.0);
    invalidate();
  }

  void setColumnLabel(const std::string& label) {
    const int col = dataCol();
    columnLabel(col) = label.empty() ? blankLabel() : label.substr(0, kMaxLabelLength);
    if (col <= data_.columns || isBlankLabel(columnLabel(col))) return;
    if (data_.columns >= maxColumns_) {
      columnLabel(col) = blankLabel();
      return;
    }
    data_.columns = col;
    for (int i = 1; i <= data_.rows; ++i) putElement(values_, i, col, 0.0);
    invalidate();
  }

  // After an entry line: normal colours, no cursor, the cursor cell again.
  void closeEntryLine() {
    toggleErrorColour();
    hideCursor();
    if (drawnTop_ == topRow_ && drawnLeft_ == leftCol_) drawCursor();
  }

  // Types the text of the INPUT line (always inserting at its end) until
  // Enter, Esc or an arrow; returns that key.
  Key typeEntry(std::string& text) {
    auto& s = platform::screen();
    constexpr int x0 = 8;  // behind "INPUT> "
    constexpr int width = kEntryRightEdge - x0 + 1;
    for (;;) {
      // The end of a long text stays in view, with the cursor behind it.
      const std::size_t shown = std::min<std::size_t>(text.size(), width - 1);
      s.writeAt(x0, kKeyRow,
                fitted(std::string_view(text).substr(text.size() - shown), width, false));
      s.gotoXY(x0 + static_cast<int>(shown), kKeyRow);
      const Key k = readKey();
      if (k == platform::keys::Enter || k == platform::keys::Esc || isArrow(k)) return k;
      if (k == platform::keys::Backspace) {
        if (!text.empty()) text.pop_back();
      } else if (!k.extended() && k.ch >= 32 && k.ch <= 126) {
        if (static_cast<int>(text.size()) < kEntryCapacity) text += static_cast<char>(k.ch);
      }
    }
  }

  // A new value or label, started by the typed character `first`. A label
  // is ended by an arrow: Left or Right names the cursor's column, Up or
  // Down its row. A value is ended by Enter or an arrow. An ending arrow
  // then moves the cursor.
  void inputLine(char first) {
    insertCursor();
    toggleErrorColour();
    startKeyRow("INPUT> ");
    std::string text(1, first);
    std::optional<Key> arrow;
    std::string label;
    bool isLabel = false;
    for (;;) {
      const Key end = typeEntry(text);
      if (end == platform::keys::Esc) break;
      std::string entry = text;
      removeSpaces(entry);
      isLabel = !beginsLikeNumber(entry);
      if (isLabel) {
        if (!isArrow(end)) {
          entryMessage("Use arrow keys to enter labels.", true);
          continue;
        }
        if (entry.front() == '\'' || entry.front() == '"') entry.erase(0, 1);
        label = entry;
        arrow = end;
        break;
      }
      double v = 0;
      if (!convertValue(entry, v)) continue;
      storeValue(v);
      if (isArrow(end)) arrow = end;
      break;
    }
    if (arrow) {
      if (isLabel) {
        if (arrow->scan == sc::Left || arrow->scan == sc::Right)
          setColumnLabel(label);
        else
          setRowLabel(label);
      }
      pending_ = arrow;
      flush_ = false;
    }
    closeEntryLine();
  }

  enum class EditKind { Value, RowLabel, ColumnLabel };

  // F2, F3, F4: the value, the row label or the column label of the cursor
  // on the EDIT line, with the line editor's keys.
  void editLine(EditKind kind) {
    std::string text;
    if (kind == EditKind::Value)
      text = formatReal(value(dataRow(), dataCol()), kCellWidth, settings().dataDecimals);
    else if (kind == EditKind::RowLabel)
      text = rowLabel(dataRow());
    else
      text = columnLabel(dataCol());
    removeSpaces(text);
    toggleErrorColour();
    startKeyRow("EDIT> ");
    LineEditorOptions o;
    o.capacity = kEntryCapacity;
    o.x = 7;
    o.y = kKeyRow;
    o.rightEdge = kEntryRightEdge;
    o.helpKey = false;
    o.recallKey = false;
    o.escapeEnds = true;
    o.promptStyle = false;
    for (;;) {
      if (editText(text, o) == LineEnd::Escape) break;
      removeSpaces(text);
      if (kind == EditKind::RowLabel) {
        setRowLabel(text);
        break;
      }
      if (kind == EditKind::ColumnLabel) {
        setColumnLabel(text);
        break;
      }
      double v = 0;
      if (!convertValue(text, v)) continue;
      storeValue(v);
      break;
    }
    closeEntryLine();
  }

  // --- Saving ----------------------------------------------------------------

  // F9 and F10: the data set over the data file, the old file kept as the
  // backup. A failed save leaves the old file as it was, says so and goes
  // back to editing, so nothing typed is lost. True when saved.
  bool save() {
    auto& s = platform::screen();
    normalColours();
    startKeyRow("Saving file - ");
    const int x0 = s.whereX();
    const std::string& name = inputFileName();
    const SaveOutcome out = saveWithBackup(name, [&](platform::OutputFile& file) {
      int first = 0;
      emitRawData(
          data_, [this](int i, std::span<double> row) { getRow(values_, i, 1, row); }, nullptr,
          rawDataLayoutFromSettings(),
          [&](std::string_view bytes) {
            first = file.write(bytes);
            return first == 0;
          },
          [&](int i) {
            std::string number = formatInteger(i);
            if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
            s.writeAt(x0, kKeyRow, "Row " + number);
          });
      return first;
    });
    if (out.ok()) {
      invalidate();  // blank labels were named COL1..., ROW1... as they were written
      return true;
    }
    reportSaveFailure(name, out);
    return false;
  }

  void reportSaveFailure(const std::string& name, const SaveOutcome& out) {
    auto& s = platform::screen();
    IoState& io = ioState();
    io.ioResultCode = out.ioResult;
    io.ioFailed = true;
    beep();
    normalColours();
    s.clearWindow();
    s.gotoXY(1, 10);
    toggleErrorColour();
    s.writeLine(ioMessage(out.ioResult));
    toggleErrorColour();
    s.writeLine();
    if (platform::isRegularFile(name))
      s.writeLine("The file was not saved; " + name + " is unchanged.");
    else
      s.writeLine("The file was not saved.");
    s.writeLine("Your data are still in the editor: save again, or press ESC to abandon them.");
    pressAnyKey();
    normalColours();
    s.clearWindow();
    invalidate();
  }

  DataSet& data_;
  BigArray& values_;
  int maxRows_, maxColumns_;

  int topRow_ = 1, leftCol_ = 1;       // data row and column of the first grid row and column
  int cursorRow_ = 1, cursorCol_ = 1;  // 1..23, 1..8
  int prevRow_ = 0, prevCol_ = 0;      // cursor drawn last, 0 when none
  std::array<std::string, kGridRows> cache_;
  int cacheTop_ = kForce, cacheLeft_ = kForce;  // view the cache was built for
  int drawnTop_ = kForce, drawnLeft_ = kForce;  // view last drawn
  bool quit_ = false;
  std::optional<Key> pending_;  // the arrow that ended an entry
  bool flush_ = true;           // discard keys typed ahead before the next read
};

}  // namespace

void runDataEditor(DataSet& data, BigArray& values, int maxRows, int maxColumns) {
  DataEditor(data, values, maxRows, maxColumns).run();
}

}  // namespace zk
