/*
 * Lists the regular files matching a pattern, or the sub-directories of a directory, page by page
 * in a framed box, and lets the user pick one with the cursor keys. browseDirectory collects the
 * qualifying names, then drives an unnamed Browser that owns the box geometry and draws names
 * column by column. Paging happens before selection, so only the page left on screen can be
 * picked. Browser::select passes each movement key to browserMove, a pure function over 1-based
 * indices, and redraws the old and new name; the list area stays the screen window until close
 * restores the full screen.
 */
#include "tui/browser.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/settings.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/system.h"
#include "tui/colours.h"
#include "tui/menu.h"

namespace zk {

namespace {

using platform::Key;
namespace sc = platform::scan;

// Each column takes 18 screen columns; names are cut to 17 characters so one blank always
// separates neighbouring columns.
constexpr int kColumnStep = 18;
constexpr int kShownLength = kColumnStep - 1;
// Caps a page even when the box could hold more names.
constexpr int kMaxPageNames = 84;

// Directories are kept only when their name matches "*.*", so namePattern plays no part for them;
// files must be regular files matching namePattern.
bool qualifies(const platform::DirectoryEntry& e, const std::string& namePattern, BrowseKind kind) {
  if (kind == BrowseKind::Directories)
    return e.directory && platform::matchesPattern("*.*", e.name);
  return e.regularFile && platform::matchesPattern(namePattern, e.name);
}

// The browser's screen: list window, hint row and the names of one page.
class Browser {
 public:
  // The list's last row (y2) is left for the free-space line, so rows is y2 - y1. Example: the box
  // 12,13-68,23 gives 10 rows and 56 / 18 = 3 columns, a page of 30 names; 4,7-76,23 gives 16 rows
  // by 4 columns, 64 names.
  Browser(int x1, int y1, int x2, int y2) : x1_(x1), y1_(y1), x2_(x2), y2_(y2) {
    rows_ = std::max(y2 - y1, 1);
    columns_ = std::max((x2 - x1) / kColumnStep, 1);
    pageSize_ = std::min(rows_ * columns_, kMaxPageNames);
  }

  int pageSize() const { return pageSize_; }
  int rows() const { return rows_; }

  // Draws the box, clears everything inside it including the hint row above the list, then narrows
  // the window to the list area so clearList clears only the names.
  void frame(const std::string& title) {
    auto& s = platform::screen();
    const Settings& st = settings();
    drawBox(x1_ - 2, y1_ - 2, x2_ + 1, y2_ + 1, st.menuFrameColor, st.menuTextColor,
            st.menuBackgroundColor, title, kFrameChoice, false);
    setNormal(st.menuTextColor, st.menuBackgroundColor);
    s.setWindow(x1_ - 1, y1_ - 1, x2_, y2_);
    s.clearWindow();
    s.setWindow(x1_, y1_, x2_, y2_);
  }

  void clearList() {
    const Settings& st = settings();
    setNormal(st.menuTextColor, st.menuBackgroundColor);
    platform::screen().clearWindow();
  }

  // Name k (1-based) of the page at its place, plain or highlighted.
  void show(const std::vector<std::string>& names, int k, bool highlighted) {
    auto& s = platform::screen();
    const Settings& st = settings();
    if (highlighted)
      setReverse(st.menuTextColor, st.menuBackgroundColor);
    else
      setNormal(st.menuTextColor, st.menuBackgroundColor);
    // Names run down a column first: with 10 rows, name 13 lands in column 1, row 2, drawn at x1 +
    // 20, y1 + 2.
    const int col = (k - 1) / rows_, row = (k - 1) % rows_;
    s.writeAt(x1_ + 2 + col * kColumnStep, y1_ + row, names[k - 1].substr(0, kShownLength));
    // Reset so later writes do not inherit the reverse colours.
    setNormal(st.menuTextColor, st.menuBackgroundColor);
  }

  // A text on the row above the list, in the error colour.
  void hint(const std::string& text) {
    const Settings& st = settings();
    setNormal(st.errorColor, st.menuBackgroundColor);
    platform::screen().writeAt(x1_, y1_ - 1, text);
    setNormal(st.menuTextColor, st.menuBackgroundColor);
  }

  void freeSpaceLine(const std::string& dir) {
    auto space = platform::freeSpace(dir);
    char buf[48];
    // An unknown free space prints as 0; %8llu right-aligns the figure in at least 8 characters.
    std::snprintf(buf, sizeof buf, "%8llu", static_cast<unsigned long long>(space.value_or(0)));
    platform::screen().writeAt(x1_, y2_, std::string(" Bytes Free - ") + buf);
  }

  // The box area cleared in the base colours; the whole screen the window.
  void close() {
    auto& s = platform::screen();
    restoreBaseColours();
    // Clears the whole box, frame included, which lies outside the list window.
    s.setWindow(x1_ - 2, y1_ - 2, x2_ + 1, y2_ + 1);
    s.clearWindow();
    s.fullWindow();
  }

  // Runs the selection on the page; returns the picked index or 0 for Esc.
  int select(const std::vector<std::string>& names) {
    // names must not be empty: name 1 is highlighted before any key is read.
    const int n = static_cast<int>(names.size());
    int current = 1;
    show(names, current, true);
    for (;;) {
      Key k = readKey();
      click();
      if (k == platform::keys::Enter) return current;
      if (k == platform::keys::Esc) return 0;
      const bool moves =
          k.extended() &&
          (k.scan == sc::Down || k.scan == sc::Up || k.scan == sc::Right || k.scan == sc::Left ||
           k.scan == sc::Home || k.scan == sc::End || k.scan == sc::PgUp || k.scan == sc::PgDn);
      // Any other key only beeps; the highlight stays where it is.
      if (!moves) {
        beep();
        continue;
      }
      int next = browserMove(current, k, rows_, n);
      // The old name is redrawn plain before the new one is highlighted, so only one name is
      // highlighted at a time.
      show(names, current, false);
      current = next;
      show(names, current, true);
    }
  }

 private:
  int x1_, y1_, x2_, y2_;
  int rows_ = 1, columns_ = 1, pageSize_ = 1;
};

}  // namespace

int browserMove(int current, Key key, int rows, int count) {
  // A non-extended key, an empty list or no rows leaves the selection unchanged.
  if (count < 1 || rows < 1 || !key.extended()) return current;
  // First index of the current column: with 10 rows, name 13 gives 11.
  const int columnStart = (current - 1) / rows * rows + 1;
  switch (key.scan) {
    case sc::Down:
      return current >= count ? 1 : current + 1;
    case sc::Up:
      return current <= 1 ? count : current - 1;
    case sc::Right: {
      // Past the last name it wraps to the same row of the first column: rows 10, count 25,
      // current 23 gives 3; current 20 (row 0 by modulo) gives 10.
      if (current + rows <= count) return current + rows;
      int row = current % rows;
      return row == 0 ? rows : row;
    }
    case sc::Left: {
      // From the first column it jumps right by whole columns while they still reach this row:
      // rows 10, count 25, current 3 gives 3 + 22 / 10 * 10 = 23; current 7 gives 17, since 27 is
      // past the end.
      if (current > rows) return current - rows;
      // Rightmost column holding a name in this row.
      return current + (count - current) / rows * rows;
    }
    case sc::Home:
      return 1;
    case sc::End:
      return count;
    case sc::PgUp:
      return columnStart;
    case sc::PgDn:
      // Clamped so a short last column ends at its last name: rows 10, count 25, current 23 gives
      // 25.
      return std::min(columnStart + rows - 1, count);
    default:
      return current;
  }
}

void browseDirectory(int x1, int y1, int x2, int y2, std::string& pattern, bool& cancelled,
                     BrowseKind kind) {
  const Settings& st = settings();
  hideCursor();
  // A pattern may name its directory: data/*.ZKS lists data.
  const bool hasDir = pattern.find('/') != std::string::npos;
  const std::string namePattern = platform::baseName(pattern);
  const std::string listDir = hasDir ? platform::fullPathName(platform::directoryPart(pattern))
                                     : platform::currentDirectory();
  // Without a directory part the title shows the settings' data path, while the names come from
  // the current directory.
  const std::string shownDir = hasDir ? listDir : st.dataPath;

  Browser b(x1, y1, x2, y2);
  b.frame((kind == BrowseKind::Directories ? "Sub-directories of " : "Files in ") + shownDir);

  std::vector<platform::DirectoryEntry> entries;
  (void)platform::listDirectory(listDir, entries);  // an unreadable directory lists nothing
  std::vector<std::string> found;
  for (const auto& e : entries)
    if (qualifies(e, namePattern, kind)) found.push_back(e.name);

  // Pages: a full page with more names behind it offers the next page.
  std::vector<std::string> page;
  std::size_t next = 0;
  for (;;) {
    page.clear();
    // Each name is drawn as it joins the page, at its place on the page.
    while (next < found.size() && static_cast<int>(page.size()) < b.pageSize()) {
      page.push_back(found[next++]);
      b.show(page, static_cast<int>(page.size()), false);
    }
    // Once every name is on a page, that page becomes the selection page without a prompt; paging
    // never returns to earlier pages.
    if (next >= found.size()) break;
    b.hint(" Hit any key to see more, RETURN to select");
    Key k = readKey();
    // 46 blanks overwrite the hint.
    b.hint(std::string(46, ' '));
    // Enter keeps this page for selection; any other key clears it and fills the next page.
    if (k == platform::keys::Enter) break;
    b.clearList();
  }

  // Stays true on Esc and when nothing qualifies; pattern changes only on a pick.
  cancelled = true;
  if (!page.empty()) {
    b.hint(" Move w/ arrows, select w/ RETURN, ESC to quit");
    b.freeSpaceLine(listDir);
    int picked = b.select(page);
    if (picked > 0) {
      // The picked name replaces the whole pattern, without its directory part.
      pattern = page[picked - 1];
      cancelled = false;
    }
  } else {
    beep();
    b.hint(kind == BrowseKind::Directories ? " No sub-directories in this directory"
                                           : " No files in this directory");
    // Written one row below the list's top, under the hint.
    platform::screen().writeAt(x1, y1 + 1, "Press any key to continue...");
    (void)readKey();
  }
  b.close();
  normalCursor();
}

}  // namespace zk
