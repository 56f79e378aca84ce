// The 80 x 25 text screen: cells of one code page 437 byte with foreground
// 0..15, background 0..7 and blink; a current text window in which output is
// clipped, wrapped and scrolled; a cursor relative to that window.
// All screen output of ZELKSHAR goes through the one Screen (see screen()).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "keys.h"

namespace platform {

class Terminal;

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

struct Cell {
  uint8_t ch = ' ';
  uint8_t fg = 7;  // 0..15
  uint8_t bg = 0;  // 0..7
  bool blink = false;
  friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape { Hidden, Underline, HalfBlock };

struct TextWindow {
  int left = 1, top = 1, right = kScreenColumns, bottom = kScreenRows;  // screen coordinates
  friend bool operator==(const TextWindow&, const TextWindow&) = default;
};

class Screen {
 public:
  Screen();

  // Backend. Without one, output only changes the cells and reading a key
  // ends the program with the user-break code (nothing to read from).
  void attach(Terminal* terminal) { terminal_ = terminal; }
  Terminal* terminal() const { return terminal_; }

  // Attributes. Colour numbers are the 16 text-mode colours; a foreground of
  // 16..31 or +128 sets blink, backgrounds use the low three bits.
  void setTextColor(int fg);
  void setTextBackground(int bg);
  void setBlink(bool on) { blink_ = on; }
  int textColor() const { return fg_; }  // 0..15
  int textBackground() const { return bg_; }
  bool blink() const { return blink_; }
  // Foreground to high intensity (colour | 8).
  void highVideo() { fg_ |= 8; }
  // The attribute byte of a text screen: blink<<7 | bg<<4 | fg.
  uint8_t textAttr() const;
  void setTextAttr(uint8_t attr);

  // Window, screen coordinates, 1-based and inclusive; invalid corners are ignored.
  void setWindow(int left, int top, int right, int bottom);
  void fullWindow() { setWindow(1, 1, kScreenColumns, kScreenRows); }
  TextWindow window() const { return win_; }

  // Cursor, relative to the window (1-based).
  void gotoXY(int col, int row);
  int whereX() const { return curX_; }
  int whereY() const { return curY_; }
  // Cursor row on the whole screen.
  int cursorScreenRow() const { return win_.top + curY_ - 1; }
  int cursorScreenCol() const { return win_.left + curX_ - 1; }
  void setCursorShape(CursorShape shape) { shape_ = shape; }
  CursorShape cursorShape() const { return shape_; }

  // Output in the window. Text wraps at the window's right edge and scrolls
  // the window at its bottom. '\r' returns to column 1; '\n' starts the next
  // line (column 1); 7 sounds the bell; 8 moves back one column.
  void write(std::string_view text);
  void write(char c) { write(std::string_view(&c, 1)); }
  void writeLine(std::string_view text = {});
  void clearWindow();  // blanks in the current background, cursor to (1, 1)
  void clearToEol();   // from the cursor to the window's right edge
  void insertLine();   // at the cursor row; lines below move down
  void deleteLine();   // at the cursor row; lines below move up

  // While set, the text written by write() is also appended to `sink` (the
  // messages of a run without a terminal); writeAt is not.
  void setEcho(std::string* sink) { echo_ = sink; }

  // Direct cell output in screen coordinates, clipped at the screen edge,
  // no wrap, no scroll, cursor and window untouched; current attributes.
  void writeAt(int col, int row, std::string_view text);

  const Cell& cell(int col, int row) const { return cells_[index(col, row)]; }
  Cell& cellRef(int col, int row) { return cells_[index(col, row)]; }
  // Text of a screen row (80 characters, code page 437), for tests and the last screen.
  std::string rowText(int row) const;

  // Keyboard and device.
  void refresh();      // shows the cells now
  void refreshSoon();  // shows them if some time has passed since the last refresh
  Key readKey();       // refreshes, then waits for a key
  bool keyPressed();
  void bell();

  // Clears every cell, resets attributes (light grey on black), window and cursor.
  void reset();

 private:
  void lineFeed();
  void scrollWindowUp(int fromRow);
  Cell blank() const;
  std::size_t index(int col, int row) const {
    return static_cast<std::size_t>(rowAt_[static_cast<std::size_t>(row - 1)]) * kScreenColumns +
           static_cast<std::size_t>(col - 1);
  }

  std::array<Cell, kScreenColumns * kScreenRows> cells_{};
  // The stored row of each screen row: a window as wide as the screen
  // scrolls by turning these, not by moving every cell (a long printout
  // echoed to the screen scrolls once a line).
  std::array<uint8_t, kScreenRows> rowAt_{};
  TextWindow win_{};
  int curX_ = 1, curY_ = 1;
  uint8_t fg_ = 7, bg_ = 0;
  bool blink_ = false;
  CursorShape shape_ = CursorShape::Underline;
  Terminal* terminal_ = nullptr;
  std::string* echo_ = nullptr;
  long long lastRefreshMs_ = 0;
};

// The program's one text screen.
Screen& screen();

}  // namespace platform
