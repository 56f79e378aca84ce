#include "tui/prompts.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "core/number_format.h"
#include "core/settings.h"
#include "platform/keys.h"
#include "platform/number_grammar.h"
#include "platform/screen.h"
#include "tui/colours.h"

namespace zk {

namespace {

using platform::Key;
namespace sc = platform::scan;

bool isWordChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr const char* kHelpLines[] = {
    "You may edit this string using the arrow keys and the HOME and END keys to",
    "  move about in the string, the DEL and backspace keys to delete characters,",
    "  and the ESC key to clear the whole line.  Any characters you type will be",
    "  inserted at the cursor.  Pressing the INS key will toggle between insert",
    "  and overwrite modes.",
};
constexpr int kHelpRows = 8;  // rows the help needs below the input line

// One run of the line editor. Positions are 1-based as the user sees them:
// 1 is the first character, length + 1 is behind the text.
class LineEditor {
 public:
  LineEditor(std::string& text, int capacity, int x, int y, bool recall)
      : text_(text), capacity_(capacity), x_(x), y_(y), recall_(recall) {}

  void run() {
    auto& s = platform::screen();
    insertCursor();
    toggleErrorColour();
    pos_ = length() + 1;
    for (;;) {
      draw();
      Key k = readKey();
      if (k == platform::keys::Enter) break;
      act(k);
    }
    if (helpShown_) {
      const int height = windowHeight();
      for (int r = y_ + 2; r <= std::min(y_ + 1 + kHelpRows, height); ++r) {
        s.gotoXY(1, r);
        s.clearToEol();
      }
      s.gotoXY(x_, y_);
    }
    toggleErrorColour();
    s.write('\n');
    normalCursor();
  }

 private:
  int length() const { return static_cast<int>(text_.size()); }
  char at(int p) const { return text_[p - 1]; }
  static int windowHeight() {
    platform::TextWindow w = platform::screen().window();
    return w.bottom - w.top + 1;
  }

  // The text and blanks from column x up to screen column 79; a longer text
  // scrolls so that the cursor stays in that field.
  void draw() {
    auto& s = platform::screen();
    platform::TextWindow w = s.window();
    const int screenX = w.left + x_ - 1;
    const int lastCol = std::min(w.right, platform::kScreenColumns - 1);
    const int width = std::max(lastCol - screenX + 1, 1);
    if (length() + 1 <= width) offset_ = 0;
    if (pos_ - 1 < offset_) offset_ = pos_ - 1;
    if (pos_ - 1 >= offset_ + width) offset_ = pos_ - width;
    std::string shown = text_.substr(std::min<std::size_t>(offset_, text_.size()), width);
    shown.resize(width, ' ');
    s.writeAt(screenX, w.top + y_ - 1, shown);
    s.gotoXY(x_ + pos_ - 1 - offset_, y_);
  }

  void act(Key k) {
    if (k.extended()) {
      switch (k.scan) {
        case sc::Home:
          pos_ = 1;
          break;
        case sc::End:
          pos_ = length() + 1;
          break;
        case sc::Left:
          if (pos_ > 1) --pos_;
          break;
        case sc::Right:
          if (pos_ <= length()) ++pos_;
          break;
        case sc::Del:
          if (pos_ <= length()) text_.erase(pos_ - 1, 1);
          break;
        case sc::Ins:
          insert_ = !insert_;
          if (insert_)
            insertCursor();
          else
            normalCursor();
          break;
        case sc::CtrlLeft:
          wordLeft();
          break;
        case sc::CtrlRight:
          wordRight();
          break;
        case sc::F3:
          text_ = lastInputStem().substr(0, std::max(capacity_, 0));
          pos_ = length() + 1;
          break;
        case sc::F1:
          showHelp();
          break;
        default:
          break;
      }
      return;
    }
    if (k.ch == 8) {
      if (pos_ > 1) {
        text_.erase(pos_ - 2, 1);
        --pos_;
      }
    } else if (k.ch == 27) {
      text_.clear();
      pos_ = 1;
    } else if (k.ch >= 32 && k.ch <= 126) {
      if (length() >= capacity_) return;
      const char c = static_cast<char>(k.ch);
      if (insert_ || pos_ > length())
        text_.insert(text_.begin() + (pos_ - 1), c);
      else
        text_[pos_ - 1] = c;
      ++pos_;
    }
  }

  // To the first character of the word at or before the cursor.
  void wordLeft() {
    if (pos_ <= 1) return;
    do --pos_;
    while (pos_ > 1 && !isWordChar(at(pos_)));
    if (pos_ > 1)
      while (pos_ > 1 && isWordChar(at(pos_))) --pos_;
    if (pos_ != 1) ++pos_;
  }

  // To the first character of the next word, or behind the text.
  void wordRight() {
    if (pos_ > length()) return;
    do ++pos_;
    while (pos_ < length() + 1 && isWordChar(at(pos_)));
    if (pos_ < length())
      while (pos_ < length() + 1 && !isWordChar(at(pos_))) ++pos_;
  }

  void showHelp() {
    auto& s = platform::screen();
    const int height = windowHeight();
    // Make room below the input line: the window's lines move up.
    if (y_ + kHelpRows > height) {
      const int up = std::min(y_ + kHelpRows - height, y_ - 1);
      for (int i = 0; i < up; ++i) {
        s.gotoXY(1, 1);
        s.deleteLine();
      }
      y_ -= up;
    }
    auto line = [&](int r, const char* text) {
      if (r > height) return;
      s.gotoXY(1, r);
      s.clearToEol();
      s.write(text);
    };
    line(y_ + 1, "");
    line(y_ + 2, text_.empty()
                     ? "You are being prompted to enter a string of characters or numbers.  "
                     : "This string is the default answer to this prompt.");
    int r = y_ + 3;
    for (const char* h : kHelpLines) line(r++, h);
    if (recall_) line(r++, "Pressing the F3 key will recall the previously entered filename.");
    helpShown_ = true;
  }

  std::string& text_;
  int capacity_;
  int x_, y_;
  bool recall_;
  int pos_ = 1;
  int offset_ = 0;
  bool insert_ = true;
  bool helpShown_ = false;
};

}  // namespace

std::string& lastInputStem() {
  static std::string stem;
  return stem;
}

void editLine(std::string& text, int capacity, int x, int y, bool recallAllowed) {
  LineEditor(text, capacity, x, y, recallAllowed).run();
}

void editLine(std::string& text, int capacity, bool recallAllowed) {
  auto& s = platform::screen();
  editLine(text, capacity, s.whereX(), s.whereY(), recallAllowed);
}

void askYesNo(bool& answer) {
  auto& s = platform::screen();
  const Settings& st = settings();
  const char letter = answer ? 'Y' : 'N';
  const int x = s.whereX(), y = s.whereY();
  const uint8_t attr = s.textAttr();
  char key = 0;
  for (;;) {
    s.gotoXY(x, y);
    setReverse(st.textColor, st.backgroundColor);
    s.writeAt(s.window().left + x - 1, s.window().top + y - 1, std::string(1, letter));
    s.setTextAttr(attr);
    s.gotoXY(x, y);
    Key k = readKey();
    key = k.extended() ? 0 : upper(static_cast<char>(k.ch));
    if (key == 'Y' || key == 'N' || key == 13) break;
    beep();
  }
  answer = key == 'Y' || (key == 13 && letter == 'Y');
  s.write(key == 13 ? letter : key);
  s.write('\n');
}

std::string yesNoText(bool flag) { return flag ? "Yes" : "No"; }

void pressAnyKey() {
  auto& s = platform::screen();
  s.writeLine();
  s.write("Press any key to continue...");
  (void)readKey();
}

void enterInteger(int& value, int low, int high) {
  auto& s = platform::screen();
  std::string text = std::to_string(value);
  s.writeLine();
  for (;;) {
    s.write("   => ");
    editLine(text, kIntegerCapacity);
    removeSpaces(text);
    if (text.empty()) return;
    int number = 0;
    if (parseInteger(text, number) && number >= low && number <= high) {
      value = number;
      return;
    }
    beep();
    // The editor left the cursor on the line below the answer.
    const int answerRow = s.whereY() - 1;
    s.clearToEol();
    s.write("Enter only a number between " + std::to_string(low) + " and " + std::to_string(high));
    s.gotoXY(1, answerRow);
    s.clearToEol();
  }
}

void enterReal(double& value, bool compact) {
  auto& s = platform::screen();
  const Settings& st = settings();
  const std::string shown = compact ? formatReal(value, 7, -1)
                                    : formatReal(value, st.resultsColumnWidth, st.resultsDecimals);
  std::string text = shown.substr(0, kRealCapacity);
  for (;;) {
    s.writeLine();
    s.write("   => ");
    editLine(text, kRealCapacity);
    // The default left as it stands keeps the value exactly (its text may be rounded).
    if (text == shown) return;
    removeSpaces(text);
    if (text.empty()) return;
    double number = 0;
    if (parseReal(text, number)) {
      value = number;
      return;
    }
    beep();
    s.writeLine();
    toggleErrorColour();
    s.writeLine("Error in numeric format. ");
    toggleErrorColour();
    s.writeLine("  Enter value either in fixed point format (i.e. 0.000001) or floating");
    s.writeLine("  point format (i.e. 1.0E-6).  Use only the following characters: + - 0-9 . E");
    s.writeLine();
    s.writeLine("Try again...");
  }
}

void enterTolerance() {
  auto& s = platform::screen();
  double& tolerance = settings().eigenTolerance;
  pushWindow(10, true);
  s.writeLine();
  s.write("Tolerance of eigenanalysis solution is currently - " + formatReal(tolerance, 7, -1));
  s.write("\n\n");
  s.write("Enter new tolerance (RETURN to retain current value)");
  enterReal(tolerance, true);
  if (tolerance < kMinimumTolerance) {
    beep();
    s.writeLine();
    s.writeLine("Requested tolerance is lower than the numerical accuracy of the computer ");
    s.writeLine("  Tolerance is being set to " + formatReal(kMinimumTolerance, 7, -1));
    tolerance = kMinimumTolerance;
    pressAnyKey();
  }
  popWindow(10);
}

void removeSpaces(std::string& text) { std::erase(text, ' '); }

std::string textBefore(std::string_view text, std::string_view separator) {
  std::size_t k = text.find(separator);
  return std::string(k == std::string_view::npos ? text : text.substr(0, k));
}

std::string textAfter(std::string_view text, std::string_view separator) {
  std::size_t k = text.find(separator);
  if (k == std::string_view::npos) return {};
  return std::string(text.substr(k + separator.size()));
}

bool parseInteger(std::string_view text, int& value) {
  long long v = 0;
  if (!platform::parseWholeNumber(text, v, INT_MIN, INT_MAX)) return false;
  value = static_cast<int>(v);
  return true;
}

bool parseReal(std::string_view text, double& value) { return platform::parseDecimal(text, value); }

}  // namespace zk
