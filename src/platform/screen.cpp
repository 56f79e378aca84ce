/*
 * Holds the program's one 80 by 25 screen as cells and shows it on an attached Terminal. write()
 * places bytes at the window-relative cursor, wrapping and scrolling inside the current window,
 * then asks for a refresh that is held back to one per 40 ms; readKey always refreshes before it
 * waits. Every cell access goes through the rowAt_ row map, which full-width scrolls rotate.
 * Writes and key reads first check for a pending user break, which may end the program inside
 * them.
 */
#include "screen.h"

#include <time.h>

#include <algorithm>
#include <chrono>

#include "process.h"
#include "terminal.h"

namespace platform {

namespace {
// The coarse clock (a few milliseconds' resolution) is plenty for spacing
// refreshes 40 ms apart and costs far less: every write asks for it.
long long nowMs() {
  timespec t{};
#ifdef CLOCK_MONOTONIC_COARSE
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &t) == 0)
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
#endif
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

Screen::Screen() { reset(); }

Screen& screen() {
  static Screen instance;
  return instance;
}

void Screen::reset() {
  fg_ = 7;
  bg_ = 0;
  blink_ = false;
  cells_.fill(Cell{});
  for (int r = 0; r < kScreenRows; ++r)
    rowAt_[static_cast<std::size_t>(r)] = static_cast<uint8_t>(r);
  win_ = TextWindow{};
  curX_ = curY_ = 1;
  shape_ = CursorShape::Underline;
}

void Screen::setTextColor(int fg) {
  // Either bit 0x80 or bit 0x10 sets blink: 30 gives blink with foreground 14, and so does 142
  // (128 + 14).
  blink_ = (fg & 0x80) != 0 || (fg & 0x10) != 0;
  fg_ = static_cast<uint8_t>(fg & 0x0f);
}

void Screen::setTextBackground(int bg) { bg_ = static_cast<uint8_t>(bg & 0x07); }

uint8_t Screen::textAttr() const {
  // For example light cyan (11) on blue (1) with blink gives 0x80 | 0x10 | 0x0B = 0x9B.
  return static_cast<uint8_t>((blink_ ? 0x80 : 0) | (bg_ << 4) | fg_);
}

void Screen::setTextAttr(uint8_t attr) {
  fg_ = attr & 0x0f;
  bg_ = (attr >> 4) & 0x07;
  blink_ = (attr & 0x80) != 0;
}

Cell Screen::blank() const { return Cell{' ', fg_, bg_, blink_}; }

void Screen::setWindow(int left, int top, int right, int bottom) {
  // A rejected window leaves both the window and the cursor as they were; an accepted one sends
  // the cursor home.
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows || left > right ||
      top > bottom)
    return;
  win_ = TextWindow{left, top, right, bottom};
  curX_ = curY_ = 1;
}

void Screen::gotoXY(int col, int row) {
  if (col < 1 || row < 1 || col > win_.right - win_.left + 1 || row > win_.bottom - win_.top + 1)
    return;
  curX_ = col;
  curY_ = row;
}

void Screen::scrollWindowUp(int fromRow) {
  // Rows fromRow..bottom (screen coordinates) of the window move up by one.
  if (win_.left == 1 && win_.right == kScreenColumns) {
    // Whole rows: the top one's storage comes round as the new bottom row.
    const auto first = rowAt_.begin() + (fromRow - 1);
    // For fromRow 1 and bottom 25, entries 0..24 turn left by one: the stored row that was on top
    // becomes screen row 25 and is blanked below. Windows narrower than the screen must copy
    // cells, because a stored row also holds cells outside the window.
    std::rotate(first, first + 1, rowAt_.begin() + win_.bottom);
  } else {
    for (int r = fromRow; r < win_.bottom; ++r)
      for (int c = win_.left; c <= win_.right; ++c) cellRef(c, r) = cell(c, r + 1);
  }
  for (int c = win_.left; c <= win_.right; ++c) cellRef(c, win_.bottom) = blank();
}

void Screen::lineFeed() {
  // On the window's last row the cursor stays where it is and the whole window scrolls from its
  // top row.
  if (win_.top + curY_ - 1 >= win_.bottom)
    scrollWindowUp(win_.top);
  else
    ++curY_;
}

void Screen::write(std::string_view text) {
  // Progress counters and report echoes come through here, so a user break
  // is seen within a fraction of a second wherever the program is.
  checkUserBreak();
  if (echo_) echo_->append(text);
  const int width = win_.right - win_.left + 1;
  for (char ch : text) {
    auto c = static_cast<uint8_t>(ch);
    switch (c) {
      case '\r':
        curX_ = 1;
        continue;
      case '\n':
        curX_ = 1;
        lineFeed();
        continue;
      case 7:
        bell();
        continue;
      case 8:
        if (curX_ > 1) --curX_;
        continue;
      default:
        break;
    }
    // Any other byte, other control codes included, is stored as a glyph.
    cellRef(win_.left + curX_ - 1, win_.top + curY_ - 1) = Cell{c, fg_, bg_, blink_};
    // The wrap happens as soon as the last column is filled: 80 characters on the bottom row of a
    // full-width window scroll it once, even if nothing follows.
    if (++curX_ > width) {
      curX_ = 1;
      lineFeed();
    }
  }
  refreshSoon();
}

void Screen::writeLine(std::string_view text) {
  write(text);
  write('\n');
}

void Screen::clearWindow() {
  for (int r = win_.top; r <= win_.bottom; ++r)
    for (int c = win_.left; c <= win_.right; ++c) cellRef(c, r) = blank();
  curX_ = curY_ = 1;
}

void Screen::clearToEol() {
  int r = win_.top + curY_ - 1;
  for (int c = win_.left + curX_ - 1; c <= win_.right; ++c) cellRef(c, r) = blank();
}

void Screen::insertLine() {
  int row = win_.top + curY_ - 1;
  for (int r = win_.bottom; r > row; --r)
    for (int c = win_.left; c <= win_.right; ++c) cellRef(c, r) = cell(c, r - 1);
  for (int c = win_.left; c <= win_.right; ++c) cellRef(c, row) = blank();
}

void Screen::deleteLine() { scrollWindowUp(win_.top + curY_ - 1); }

void Screen::writeAt(int col, int row, std::string_view text) {
  // Each character is clipped on its own, so "abc" at column -1 still shows its 'c' in column 1;
  // nothing is echoed or refreshed here.
  checkUserBreak();
  if (row < 1 || row > kScreenRows) return;
  for (char ch : text) {
    if (col >= 1 && col <= kScreenColumns)
      cellRef(col, row) = Cell{static_cast<uint8_t>(ch), fg_, bg_, blink_};
    ++col;
  }
}

std::string Screen::rowText(int row) const {
  std::string s(kScreenColumns, ' ');
  for (int c = 1; c <= kScreenColumns; ++c) s[c - 1] = static_cast<char>(cell(c, row).ch);
  return s;
}

void Screen::refresh() {
  if (terminal_) terminal_->present(*this);
  lastRefreshMs_ = nowMs();
}

void Screen::refreshSoon() {
  if (!terminal_) return;
  long long now = nowMs();
  // Between refreshes the cells change silently; they appear at the first write or key poll 40 ms
  // or more after the last refresh, or at refresh().
  if (now - lastRefreshMs_ >= 40) refresh();
}

Key Screen::readKey() {
  checkUserBreak();
  if (!terminal_) halt(255);
  refresh();
  Key k = terminal_->readKey();
  // A break can arrive while the wait for the key is going on.
  checkUserBreak();
  return k;
}

bool Screen::keyPressed() {
  checkUserBreak();
  if (!terminal_) return false;
  refreshSoon();
  return terminal_->keyPressed();
}

void Screen::bell() {
  if (terminal_) terminal_->bell();
}

}  // namespace platform
