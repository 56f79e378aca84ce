/*
 * Builds and runs the framed letter menus. add, placeSaveQuit and gapBeforeLast lay out items on
 * 1-based rows, and menuBox derives the frame from those items. showMenu draws the frame and items
 * and leaves the menu's interior as the window; selectMenu runs the key loop and, with `pop`,
 * removes the window showMenu pushed. pickOne ties them together, showing the list again after
 * each F1 help call. Highlighting recomputes positions through menuBox, so items always line up
 * with the frame.
 */
#include "tui/menu.h"

#include <algorithm>

#include "core/run_state.h"
#include "core/settings.h"
#include "platform/screen.h"
#include "tui/colours.h"

namespace zk {

// Only changes the shared counter; pickOne holds one for its whole loop, so nested pickOne calls
// each add one.
MenuLevel::MenuLevel() { ++runState().menuLevel; }
MenuLevel::~MenuLevel() { --runState().menuLevel; }

void Menu::add(const std::string& text) {
  ++itemCount;
  // The count is raised first, so the first item goes to items[1] on row 2, item i on row i+1, all
  // at column 3; texts are cut to 65 characters.
  items[itemCount] = MenuItem{text.substr(0, 65), itemCount + 1, 3};
}

// The pair moves down only when the last two items begin exactly with "S - " and "Q - "; with
// fewer than two items nothing changes.
void Menu::placeSaveQuit() {
  if (itemCount < 2) return;
  if (items[itemCount - 1].text.rfind("S - ", 0) == 0 &&
      items[itemCount].text.rfind("Q - ", 0) == 0)
    gapBeforeLast(2);
}

// Starts at item 1 at the earliest, so a count above itemCount moves every item; e.g. 6 items with
// count 2 puts items 5 and 6 on rows 7 and 8, leaving row 6 blank.
void Menu::gapBeforeLast(int count) {
  for (int i = std::max(1, itemCount - count + 1); i <= itemCount; ++i)
    items[static_cast<std::size_t>(i)].row = i + 2;
}

Menu pickOneMenu(const PickOneLayout& layout, const std::vector<std::string>& texts) {
  Menu m;
  for (const std::string& t : texts) m.add(t);
  for (int i = 1; i <= m.itemCount; ++i) m.items[static_cast<std::size_t>(i)].col = layout.column;
  m.menuTitle = layout.title;
  m.top = layout.top;
  m.left = layout.left;
  m.minWidth = layout.minWidth;
  m.minHeight = layout.minHeight;
  m.frameChars = kFrameChoice;
  m.hasHelp = layout.help;
  return m;
}

int pickOne(Menu& menu, const std::function<void(int item)>& help) {
  MenuLevel level;
  // The list is drawn again on every pass because the help call may paint over it, and selectMenu
  // pops the window each time so showMenu can push it afresh.
  for (;;) {
    showMenu(menu, false);
    const int r = selectMenu(menu, true);
    if (r >= 0) return r;
    if (!help) return 0;
    help(-r);
  }
}

void drawBox(int left, int top, int right, int bottom, int frameColour, int textColour,
             int backColour, std::string title, const std::string& f, bool helpMark) {
  auto& s = platform::screen();
  s.fullWindow();
  s.gotoXY(left, top);
  // Eight columns stay free for the corners, brackets and some frame; a box narrower than that
  // gets no title.
  int maxTitle = (right - left) - 8;
  if (static_cast<int>(title.size()) > maxTitle) title.resize(std::max(0, maxTitle));
  s.setTextColor(frameColour);
  int n = 0;
  std::string out;
  if (!title.empty()) {
    s.write(f[0]);
    s.write("[ ");
    if (helpMark) {
      s.setTextColor(textColour);
      s.write(std::to_string(runState().menuLevel) + ": ");
    }
    s.write(title);
    s.setTextColor(frameColour);
    s.write(" ]");
    // n is the title's width beyond corner and brackets: title "Main" without the help mark puts
    // "[ Main ]" on left+1..left+8, so the fill below starts at left+n+5 = left+9; the help mark
    // counts 3 more.
    n = static_cast<int>(title.size()) + (helpMark ? 3 : 0);
  } else {
    s.write(f[0]);
    s.write(std::string(4, f[4]));
  }
  for (int c = left + n + 5; c <= right - 1; ++c) s.writeAt(c, top, std::string(1, f[4]));
  s.writeAt(right, top, std::string(1, f[1]));
  for (int r = top + 1; r <= bottom - 1; ++r) {
    s.writeAt(left, r, std::string(1, f[5]));
    s.writeAt(right, r, std::string(1, f[5]));
  }
  s.writeAt(left, bottom, std::string(1, f[2]));
  // Both the F1 mark and the plain frame take 11 columns after the corner, so the fill resumes at
  // left+12 either way.
  s.writeAt(left + 1, bottom, helpMark ? std::string("[ F1-Help ]") : std::string(11, f[4]));
  for (int c = left + 12; c <= right - 1; ++c) s.writeAt(c, bottom, std::string(1, f[4]));
  s.writeAt(right, bottom, std::string(1, f[3]));
  // Only a box with at least one inner row and column has its interior cleared in the background
  // colour.
  if (right - 1 >= left + 1 && bottom - 1 >= top + 1) {
    s.setWindow(left + 1, top + 1, right - 1, bottom - 1);
    s.setTextBackground(backColour);
    s.clearWindow();
  }
  s.setTextColor(textColour);
  s.fullWindow();
}

BoxCorners menuBox(const Menu& m) {
  int w = m.minWidth, h = m.minHeight;
  for (int i = 1; i <= m.itemCount; ++i) {
    w = std::max(w, m.items[i].col + static_cast<int>(m.items[i].text.size()) - 1);
    h = std::max(h, m.items[i].row);
  }
  // E.g. left 5, top 1, three 10-character items at column 3 on rows 2-4: w = 12 and h = 4, so
  // right = 16 and bottom = 5, giving corners (1, 0) and (16, 5) before clipping to the screen.
  int right = std::max(m.left + static_cast<int>(m.menuTitle.size()) - 1, m.left + w - 1);
  int bottom = std::max(m.top, m.top + h - 1) + 1;
  int left = std::max(0, m.left - 4);
  int top = std::max(0, m.top - 1);
  return BoxCorners{left, top, std::min(right, platform::kScreenColumns),
                    std::min(bottom, platform::kScreenRows)};
}

void showMenu(Menu& m, bool clear) {
  BoxCorners b = menuBox(m);
  const Settings& st = settings();
  pushWindow(m.top - 1, clear);
  hideCursor();
  drawBox(b.left, b.top, b.right, b.bottom, st.menuFrameColor, st.menuTextColor,
          st.menuBackgroundColor, m.menuTitle, m.frameChars, m.hasHelp);
  auto& s = platform::screen();
  setNormal(st.menuTextColor, st.menuBackgroundColor);
  for (int i = 1; i <= m.itemCount; ++i)
    s.writeAt(b.left + m.items[i].col, b.top + m.items[i].row, m.items[i].text);
  s.setWindow(b.left + 1, b.top + 1, b.right - 1, b.bottom - 1);
  if (m.selected >= 1 && m.selected <= m.itemCount) highlightItem(m, m.selected);
}

namespace {
void drawItem(const Menu& m, int i, bool reverse) {
  if (i < 1 || i > m.itemCount) return;
  const Settings& st = settings();
  auto& s = platform::screen();
  if (reverse)
    setReverse(st.menuTextColor, st.menuBackgroundColor);
  else
    setNormal(st.menuTextColor, st.menuBackgroundColor);
  // Item positions count from the frame corner; written directly so an item
  // that reaches the frame never scrolls the menu window.
  BoxCorners b = menuBox(m);
  s.writeAt(b.left + m.items[i].col, b.top + m.items[i].row, m.items[i].text);
  s.gotoXY(m.items[i].col, m.items[i].row);
  setNormal(st.menuTextColor, st.menuBackgroundColor);
}
}  // namespace

void highlightItem(const Menu& m, int i) { drawItem(m, i, true); }
void plainItem(const Menu& m, int i) { drawItem(m, i, false); }

int selectMenu(Menu& m, bool pop) {
  using namespace platform;
  int current = std::clamp(m.selected, 1, std::max(1, m.itemCount));
  int result = 0;
  for (;;) {
    Key k = readKey();
    if (k.ch >= 'a' && k.ch <= 'z') k.ch = static_cast<uint8_t>(k.ch - 'a' + 'A');
    click();
    int previous = current;
    bool moved = false, enter = false, esc = false, help = false;
    // Space and Esc are not extended keys but are handled here; an extended key not listed is
    // ignored without a beep.
    if (k.extended() || k == keys::Esc || k == keys::Space) {
      if (k == keys::Down || k == keys::Space) {
        current = current >= m.itemCount ? 1 : current + 1;
        moved = true;
      } else if (k == keys::Up) {
        current = current <= 1 ? m.itemCount : current - 1;
        moved = true;
      } else if (k == keys::Home || k == keys::PgUp) {
        current = 1;
        moved = true;
      } else if (k == keys::End || k == keys::PgDn) {
        current = m.itemCount;
        moved = true;
      } else if (k == keys::F1) {
        help = true;
      } else if (k == keys::Esc) {
        esc = true;
      }
    } else if (k == keys::Enter) {
      enter = true;
      moved = true;
    } else {
      int match = 0;
      // Every item is checked and the last one whose upper-cased first character matches wins,
      // choosing at once like Enter; an empty item text never matches.
      for (int i = 1; i <= m.itemCount; ++i) {
        uint8_t first = m.items[i].text.empty() ? 0 : static_cast<uint8_t>(m.items[i].text[0]);
        if (first >= 'a' && first <= 'z') first = static_cast<uint8_t>(first - 'a' + 'A');
        if (first == k.ch) match = i;
      }
      if (match) {
        current = match;
        enter = moved = true;
      } else {
        beep();
      }
    }
    if (moved) {
      plainItem(m, previous);
      highlightItem(m, current);
    }
    if (enter) {
      result = current;
      break;
    }
    if (esc) {
      result = 0;
      break;
    }
    if (help) {
      // The highlighted item comes back negated so callers can tell F1 from a choice; item 1 gives
      // -1.
      result = -current;
      break;
    }
  }
  m.selected = current;
  if (pop) popWindow(m.top - 1);
  normalCursor();
  return result;
}

}  // namespace zk
