/*
 * Keeps the shared screen state: the base colours and a stack of saved text windows, both in one
 * function-local static reached through stack(). The colour, cursor and key helpers are thin
 * wrappers over platform::screen(). In batch mode toggleErrorColour also captures what is written
 * in the error colour and turns it into trimmed message lines.
 */
#include "tui/colours.h"

#include <vector>

#include "core/batch_answers.h"
#include "core/settings.h"
#include "platform/screen.h"

namespace zk {

namespace {
struct WindowStack {
  // The base colours until setBaseColours is called.
  int baseFg = 15, baseBg = 1;
  std::vector<platform::TextWindow> saved;
};
WindowStack& stack() {
  static WindowStack s;
  return s;
}
}  // namespace

void setBaseColours(int fg, int bg) {
  stack().baseFg = fg;
  stack().baseBg = bg;
  restoreBaseColours();
}

void restoreBaseColours() {
  auto& s = platform::screen();
  s.setTextColor(stack().baseFg);
  s.setTextBackground(stack().baseBg);
}

void toggleErrorColour() {
  auto& s = platform::screen();
  const Settings& st = settings();
  // Any foreground other than textColor switches back to textColor, so a pair of calls starting
  // from textColor brackets an error message.
  if (s.textColor() == st.textColor)
    s.setTextColor(st.errorColor);
  else
    s.setTextColor(st.textColor);
  if (!batchMode()) return;
  // Without a terminal the error messages are kept for standard error.
  static std::string message;
  // Switching to the error colour starts echoing screen output into message; switching back stops
  // the echo and splits what was caught.
  if (s.textColor() == st.errorColor) {
    message.clear();
    s.setEcho(&message);
    return;
  }
  s.setEcho(nullptr);
  std::string line;
  // The appended newline flushes the last line. Newline, carriage return and bell end a line;
  // blank lines are dropped and outer spaces trimmed: "  X not found; try again  " becomes "X not
  // found; try again".
  for (char c : message + '\n') {
    if (c != '\n' && c != '\r' && c != 7) {
      line += c;
      continue;
    }
    const auto first = line.find_first_not_of(' ');
    if (first != std::string::npos)
      batchAnswers().messages.push_back(line.substr(first, line.find_last_not_of(' ') - first + 1));
    line.clear();
  }
}

void setNormal(int fg, int bg) {
  platform::screen().setTextColor(fg);
  platform::screen().setTextBackground(bg);
}

void setReverse(int fg, int bg) {
  platform::screen().setTextColor(bg);
  platform::screen().setTextBackground(fg);
}

void pushWindow(int row, bool clear) {
  auto& s = platform::screen();
  stack().saved.push_back(s.window());
  if (clear) {
    s.setWindow(1, row, platform::kScreenColumns, platform::kScreenRows);
    s.clearWindow();
  }
}

void popWindow(int row) {
  auto& s = platform::screen();
  s.setWindow(1, row, platform::kScreenColumns, platform::kScreenRows);
  restoreBaseColours();
  s.clearWindow();
  // With nothing saved, popping falls back to the full screen.
  if (stack().saved.empty()) {
    s.fullWindow();
    return;
  }
  platform::TextWindow w = stack().saved.back();
  stack().saved.pop_back();
  s.setWindow(w.left, w.top, w.right, w.bottom);
}

int windowDepth() { return static_cast<int>(stack().saved.size()); }

void hideCursor() { platform::screen().setCursorShape(platform::CursorShape::Hidden); }
void normalCursor() { platform::screen().setCursorShape(platform::CursorShape::Underline); }
void insertCursor() { platform::screen().setCursorShape(platform::CursorShape::HalfBlock); }

platform::Key readKey() { return platform::screen().readKey(); }
void click() {}
void beep() { platform::screen().bell(); }

}  // namespace zk
