#include "tui/colours.h"

#include <vector>

#include "core/settings.h"
#include "platform/screen.h"

namespace zk {

namespace {
struct WindowStack {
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
  if (s.textColor() == st.textColor)
    s.setTextColor(st.errorColor);
  else
    s.setTextColor(st.textColor);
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
