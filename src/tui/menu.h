// Framed boxes and the letter menu every menu of the program is built from.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zk {

// Frame character sets: top-left, top-right, bottom-left, bottom-right, horizontal, vertical.
inline constexpr const char* kFrameMenu = "\xD5\xB8\xD4\xBE\xCD\xB3";     // main, defaults, options
inline constexpr const char* kFrameChoice = "\xB2\xB2\xB2\xB2\xB2\xB2";   // pick-one lists, browser
inline constexpr const char* kFrameColours = "\xB0\xB0\xB0\xB0\xB0\xB0";  // the colour list

struct MenuItem {
  std::string text;  // <= 65; the first character is the hot letter
  int row = 0;       // row inside the menu (1 = below the top frame line)
  int col = 3;       // column inside the frame (1 = the frame's column)
};

struct Menu {
  int itemCount = 0;      // 1..16
  std::string menuTitle;  // <= 40
  int top = 1;            // screen row of the first line; the frame is one row higher
  int left = 5;           // the frame lies 4 columns further left
  int minWidth = 0;
  int minHeight = 0;
  int selected = 1;                  // the highlighted item, kept between uses
  std::array<MenuItem, 17> items{};  // 1-based
  std::string frameChars = kFrameMenu;
  bool hasHelp = false;

  // Adds item n+1 with the usual placement: items on rows 2.. (item i on
  // row i+1); call placeSaveQuit() after the last to move a trailing save and
  // quit pair below one blank row.
  void add(const std::string& text);
  void placeSaveQuit();
  // The last `count` items move one row down, below a blank row (the
  // utilities of the main menu, the closing items of the defaults menus).
  void gapBeforeLast(int count);
};

// Where a pick-one list stands: the position and least size of the menu, the
// column of its items, its title, and whether F1 shows help pages.
struct PickOneLayout {
  int top = 1;
  int left = 5;
  int minWidth = 0;
  int minHeight = 0;
  int column = 3;
  std::string title;
  bool help = false;
};
// A pick-one list of `texts` (one item each, rows 2..) in the choice frame.
[[nodiscard]] Menu pickOneMenu(const PickOneLayout& layout, const std::vector<std::string>& texts);

// A menu owner's nesting: adds 1 to RunState.menuLevel (shown in menu titles
// with the help mark) for its own lifetime.
struct MenuLevel {
  MenuLevel();
  ~MenuLevel();
  MenuLevel(const MenuLevel&) = delete;
  MenuLevel& operator=(const MenuLevel&) = delete;
};

// Menu nesting level shown in titles with the help mark (RunState.menuLevel).
void drawBox(int left, int top, int right, int bottom, int frameColour, int textColour,
             int backColour, std::string title, const std::string& frameChars, bool helpMark);

// Draws the menu (with `clear`, the rows from the frame down are cleared first)
// and highlights the selected item. The menu's window is left pushed.
void showMenu(Menu& menu, bool clear);
// Key loop: returns the chosen item, 0 for Esc, minus the highlighted item
// for F1. With `pop` the menu's window is removed before returning.
[[nodiscard]] int selectMenu(Menu& menu, bool pop);
// A pick-one list one menu level deeper: shows `menu` and returns the chosen
// item, 0 for Esc. F1 calls `help` with the highlighted item and shows the
// list again; without `help` F1 leaves like Esc.
[[nodiscard]] int pickOne(Menu& menu, const std::function<void(int item)>& help = {});
void highlightItem(const Menu& menu, int i);
void plainItem(const Menu& menu, int i);

// Frame corners of the box showMenu draws for `menu` (screen coordinates).
struct BoxCorners {
  int left, top, right, bottom;
};
BoxCorners menuBox(const Menu& menu);

}  // namespace zk
