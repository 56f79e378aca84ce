/*
 * Edits one line of text in place at a window position, for prompts. editText builds a LineEditor
 * and runs its key loop: each key goes to act, which changes the text or the 1-based cursor
 * position, and draw repaints the field, scrolling it so the cursor stays visible. Enter, or
 * Escape when escapeEnds is set, ends the loop; then any help rows F1 wrote are cleared, the
 * prompt colour is toggled back and the normal cursor returns. lastInputStem holds the one
 * program-wide text that F3 recalls.
 */
#include "tui/line_editor.h"

#include <algorithm>

#include "platform/keys.h"
#include "platform/screen.h"
#include "tui/colours.h"

namespace zk {

namespace {

using platform::Key;
namespace sc = platform::scan;

// Only ASCII letters and digits count, so '.', '/' or '\\' part words for Ctrl+Left and
// Ctrl+Right.
bool isWordChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr const char* kHelpLines[] = {
    "You may edit this string using the arrow keys and the HOME and END keys to",
    "  move about in the string, the DEL and backspace keys to delete characters,",
    "  and the ESC key to clear the whole line.  Any characters you type will be",
    "  inserted at the cursor.  Pressing the INS key will toggle between insert",
    "  and overwrite modes.",
};
// A blank row, the intro row, five help rows and the optional F3 row: rows y + 1 to y + 8.
constexpr int kHelpRows = 8;  // rows the help needs below the input line

// One run of the line editor. Positions are 1-based as the user sees them:
// 1 is the first character, length + 1 is behind the text.
class LineEditor {
 public:
  LineEditor(std::string& text, const LineEditorOptions& options)
      : text_(text),
        capacity_(options.capacity),
        x_(options.x),
        y_(options.y),
        rightEdge_(options.rightEdge),
        help_(options.helpKey),
        recall_(options.recallKey),
        recallInHelp_(options.recallInHelp),
        escapeEnds_(options.escapeEnds),
        promptStyle_(options.promptStyle) {}

  LineEnd run() {
    auto& s = platform::screen();
    insertCursor();
    if (promptStyle_) toggleErrorColour();
    // The cursor starts behind the text, so typing adds to the default answer; insert mode is on,
    // shown by the insert cursor.
    pos_ = length() + 1;
    LineEnd end = LineEnd::Enter;
    for (;;) {
      draw();
      Key k = readKey();
      if (k == platform::keys::Enter) break;
      // Without escapeEnds_, Escape goes on to act, which clears the line instead.
      if (escapeEnds_ && !k.extended() && k.ch == 27) {
        end = LineEnd::Escape;
        break;
      }
      act(k);
    }
    if (helpShown_) {
      const int height = windowHeight();
      // Clears the rows below the input line that help may have used, stopping at the window's
      // bottom; y_ already reflects any scroll made by showHelp.
      for (int r = y_ + 2; r <= std::min(y_ + 1 + kHelpRows, height); ++r) {
        s.gotoXY(1, r);
        s.clearToEol();
      }
      s.gotoXY(x_, y_);
    }
    if (promptStyle_) {
      toggleErrorColour();
      s.write('\n');
    }
    normalCursor();
    return end;
  }

 private:
  int length() const { return static_cast<int>(text_.size()); }
  char at(int p) const { return text_[p - 1]; }
  static int windowHeight() {
    platform::TextWindow w = platform::screen().window();
    return w.bottom - w.top + 1;
  }

  // The text and blanks from column x up to the right edge; a longer text
  // scrolls so that the cursor stays in that field.
  void draw() {
    auto& s = platform::screen();
    platform::TextWindow w = s.window();
    // The field runs from column x to the window's right edge or rightEdge_, whichever is less,
    // and is at least one column wide.
    const int screenX = w.left + x_ - 1;
    const int lastCol = std::min(w.right, rightEdge_);
    const int width = std::max(lastCol - screenX + 1, 1);
    if (length() + 1 <= width) offset_ = 0;
    if (pos_ - 1 < offset_) offset_ = pos_ - 1;
    // offset_ counts the characters hidden on the left. Width 10, 15 characters, cursor at 16:
    // offset becomes 6, characters 7..15 show with a blank behind, and the cursor stands in the
    // field's last column.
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
          if (!recall_) break;
          // The recalled text is cut to capacity; max with 0 keeps a negative capacity from
          // becoming a huge unsigned count.
          text_ = lastInputStem().substr(0, std::max(capacity_, 0));
          pos_ = length() + 1;
          break;
        case sc::F1:
          if (help_) showHelp();
          break;
        default:
          break;
      }
      return;
    }
    // Backspace deletes the character left of the cursor; at position 1 nothing happens.
    if (k.ch == 8) {
      if (pos_ > 1) {
        text_.erase(pos_ - 2, 1);
        --pos_;
      }
    } else if (k.ch == 27) {
      text_.clear();
      pos_ = 1;
    } else if (k.ch >= 32 && k.ch <= 126) {
      // Once the text holds capacity characters, every printable key is ignored, in overwrite mode
      // too.
      if (length() >= capacity_) return;
      const char c = static_cast<char>(k.ch);
      // At the end of the text, overwrite mode appends as insert does.
      if (insert_ || pos_ > length())
        text_.insert(text_.begin() + (pos_ - 1), c);
      else
        text_[pos_ - 1] = c;
      ++pos_;
    }
  }

  // To the first character of the word at or before the cursor.
  void wordLeft() {
    // With "ab cd" and the cursor on 'd' (5): the step back lands on 'c' (4), the loop walks to
    // the blank (3), and the final step returns to 4.
    if (pos_ <= 1) return;
    do --pos_;
    while (pos_ > 1 && !isWordChar(at(pos_)));
    if (pos_ > 1)
      while (pos_ > 1 && isWordChar(at(pos_))) --pos_;
    if (pos_ != 1) ++pos_;
  }

  // To the first character of the next word, or behind the text.
  void wordRight() {
    // With "ab cd" at 1: the first loop stops on the blank (3), the second on 'c' (4).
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
      // Deleting the window's top row moves every row up one, the input line too; the count stops
      // at y_ - 1 so the input line stays in the window. Height 10, y 6: four rows go, y becomes 2
      // and help fills rows 3..10.
      const int up = std::min(y_ + kHelpRows - height, y_ - 1);
      for (int i = 0; i < up; ++i) {
        s.gotoXY(1, 1);
        s.deleteLine();
      }
      y_ -= up;
    }
    auto line = [&](int r, const char* text) {
      // Rows below the window are skipped when it is too short even after scrolling.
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
    if (recallInHelp_)
      line(r++, "Pressing the F3 key will recall the previously entered filename.");
    helpShown_ = true;
  }

  std::string& text_;
  int capacity_;
  int x_, y_;
  int rightEdge_;
  bool help_, recall_, recallInHelp_, escapeEnds_, promptStyle_;
  int pos_ = 1;
  int offset_ = 0;
  bool insert_ = true;
  bool helpShown_ = false;
};

}  // namespace

// A function-local static, so the text is shared by every editor and kept between calls.
std::string& lastInputStem() {
  static std::string stem;
  return stem;
}

LineEnd editText(std::string& text, const LineEditorOptions& options) {
  return LineEditor(text, options).run();
}

}  // namespace zk
