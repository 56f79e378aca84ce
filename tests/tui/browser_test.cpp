/*
 * Tests the name browser in two layers: browserMove, the pure cursor arithmetic of a column-major
 * table, checked against a table of cases; then browseDirectory on a real scratch directory,
 * driven by queued keys. Each browser test reads back what it picked through the pattern string
 * and the cancelled flag, and checks the drawn box through the screens recorded at each key read.
 * at(0) is the first key read, when the list is fully drawn and nothing has moved yet.
 */
#include "tui/browser.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/settings.h"
#include "tui_fixture.h"

namespace zk {
namespace {

using namespace platform::keys;
using testing::ScratchDir;
using testing::Snapshot;

TEST(BrowserMove, KeysInATableOfThreeColumns) {
  // 25 names, 10 rows per column: columns hold 1-10, 11-20, 21-25.
  struct Case {
    const char* what;
    int from;
    platform::Key key;
    int to;
  };
  // A position p sits in column (p-1)/10 at row (p-1)%10. For example, 16 is column 1, row 5:
  // Right would give 26, which is past 25, so the expected result wraps to row 5 of the first
  // column, 6. From 7, Left finds that column 2 has no row 6 (27 > 25), so it lands on 17.
  const Case cases[] = {
      {"down", 4, Down, 5},
      {"down wraps after the last", 25, Down, 1},
      {"up", 4, Up, 3},
      {"up wraps before the first", 1, Up, 25},
      {"right: same row, next column", 5, Right, 15},
      {"right into a short column", 15, Right, 25},
      {"right past the last name wraps to the first column", 16, Right, 6},
      {"right on the last column wraps, same row", 25, Right, 5},
      {"right on a full last row", 20, Right, 10},
      {"left: same row, previous column", 17, Left, 7},
      {"left from the first column to the rightmost with that row", 3, Left, 23},
      {"left from a row the last column lacks", 7, Left, 17},
      {"home", 17, Home, 1},
      {"end", 3, End, 25},
      {"pgup: first of the column", 14, PgUp, 11},
      {"pgup on the first of a column stays", 11, PgUp, 11},
      {"pgdn: last of the column", 14, PgDn, 20},
      {"pgdn in a short column", 22, PgDn, 25},
      {"pgdn on the last of a column stays", 20, PgDn, 20},
      {"other keys do not move", 8, F2, 8},
  };
  for (const Case& c : cases) EXPECT_EQ(browserMove(c.from, c.key, 10, 25), c.to) << c.what;
  // One column of three names: left and right stay put.
  EXPECT_EQ(browserMove(2, Right, 10, 3), 2);
  EXPECT_EQ(browserMove(2, Left, 10, 3), 2);
}

class Browser : public testing::TuiTest {
 protected:
  // Data-file layout: list area 4..76 x 7..23, 4 columns of 16 rows.
  bool browseFiles(std::string& pattern) {
    bool cancelled = false;
    browseDirectory(4, 7, 76, 23, pattern, cancelled, BrowseKind::Files);
    EXPECT_EQ(rec.pending(), 0u);
    return !cancelled;
  }
  ScratchDir dir;
};

TEST_F(Browser, FilesMatchThePatternIgnoringCaseInColumns) {
  settings().dataPath = dir.path();
  for (int i = 1; i <= 20; ++i) {
    char name[16];
    // Odd numbers get an upper-case extension and even numbers a lower-case one, so listing all 20
    // shows that matching ignores case.
    std::snprintf(name, sizeof name, "F%02d.%s", i, i % 2 ? "ZKS" : "zks");
    dir.file(name);
  }
  // None of the next three entries may be listed: a different extension, a name starting with a
  // dot, and a directory that matches the pattern.
  dir.file("OTHER.ZKD");
  dir.file(".HIDDEN.ZKS");
  dir.dir("DIR.ZKS");
  std::string pattern = "*.ZKS";
  keys({Right, Down, Enter});  // F17 -> F18
  ASSERT_TRUE(browseFiles(pattern));
  EXPECT_EQ(pattern, "F18.zks");
  const Snapshot& shown = at(0);
  // The title sits on row 5, two rows above the list top of 7. The frame sits in column 2, two
  // columns left of x = 4.
  EXPECT_EQ(shown.row(5).substr(0, 15 + dir.path().size()), " \xB2[ Files in " + dir.path() + " ]");
  EXPECT_EQ(shown.row(5).back(), '\xB2');
  EXPECT_EQ(shown.row(6),
            " \xB2  Move w/ arrows, select w/ RETURN, ESC to quit" + std::string(27, ' ') + "\xB2");
  // Names start at index 5 and the columns are 18 characters apart, so F17, the 17th name, opens
  // the second column at index 23 because each column holds 16 rows (7..22).
  EXPECT_EQ(shown.row(7), " \xB2   F01.ZKS           F17.ZKS" + std::string(46, ' ') + "\xB2");
  EXPECT_EQ(shown.row(22), " \xB2   F16.zks" + std::string(64, ' ') + "\xB2");
  EXPECT_EQ(shown.row(23).substr(0, 17), " \xB2  Bytes Free - ");
  EXPECT_EQ(shown.row(24), " " + std::string(76, '\xB2'));
  // The box is cleared afterwards and the whole screen is the window.
  for (int r = 5; r <= 24; ++r) EXPECT_EQ(row(r), "") << r;
  EXPECT_EQ(platform::screen().window(), platform::TextWindow{});
  EXPECT_EQ(platform::screen().cursorShape(), platform::CursorShape::Underline);
}

TEST_F(Browser, HighlightMovesWithTheCurrentName) {
  dir.file("A.ZKS");
  dir.file("B.ZKS");
  // Records the first letters of A (screen column 6, row 7) and B (row 8) before each key is
  // handed over, so the highlight can be checked between keys.
  struct Peek : testing::RecordingTerminal {
    std::vector<std::pair<platform::Cell, platform::Cell>> cells;  // A and B at each key
    platform::Key readKey() override {
      cells.push_back({platform::screen().cell(6, 7), platform::screen().cell(6, 8)});
      return RecordingTerminal::readKey();
    }
  } peek;
  platform::screen().attach(&peek);
  peek.push(Down);
  peek.push(Enter);
  std::string pattern = "*.ZKS";
  bool cancelled = true;
  browseDirectory(4, 7, 76, 23, pattern, cancelled, BrowseKind::Files);
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(pattern, "B.ZKS");
  const Settings& st = settings();
  ASSERT_EQ(peek.cells.size(), 2u);
  // At the first read A is current and drawn with its colours swapped. After Down, the swap moves
  // to B.
  EXPECT_EQ(peek.cells[0].first.fg, st.menuBackgroundColor);  // A reversed
  EXPECT_EQ(peek.cells[0].second.fg, st.menuTextColor);
  EXPECT_EQ(peek.cells[1].first.fg, st.menuTextColor);
  EXPECT_EQ(peek.cells[1].second.fg, st.menuBackgroundColor);  // B reversed
}

TEST_F(Browser, PagesOfMoreNamesThanFit) {
  // 64 names fit on a page of the data-file layout; 70 make two pages.
  for (int i = 1; i <= 70; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "N%02d.ZKS", i);
    dir.file(name);
  }
  std::string pattern = "*.zks";
  keys({ch(' '), Enter});  // next page, then pick its first name
  ASSERT_TRUE(browseFiles(pattern));
  EXPECT_EQ(pattern, "N65.ZKS") << "names of earlier pages can no longer be picked";
  EXPECT_EQ(at(0).row(6).substr(0, 45), " \xB2  Hit any key to see more, RETURN to select");
  // Four columns of 16 rows make 64 names a page. N64 ends the fourth column, at index 5 + 3·18 =
  // 59 on the bottom row 22.
  EXPECT_EQ(at(0).row(22).substr(59, 7), "N64.ZKS");
  EXPECT_EQ(at(1).row(7).substr(0, 10), " \xB2   N65.Z");
  // N70 is the sixth name of page two, so it lies on row 7 + 5 = 12.
  EXPECT_EQ(at(1).row(12), " \xB2   N70.ZKS" + std::string(64, ' ') + "\xB2");
  EXPECT_EQ(at(1).row(13), " \xB2" + std::string(74, ' ') + "\xB2") << "the old page is gone";

  // Enter at the prompt keeps the first page to choose from.
  pattern = "*.zks";
  rec.snapshots.clear();
  // Enter here answers the "more" prompt and stays on page one, so End reaches N64, that page's
  // last name, not N70.
  keys({Enter, End, Enter});
  ASSERT_TRUE(browseFiles(pattern));
  EXPECT_EQ(pattern, "N64.ZKS");
}

TEST_F(Browser, EmptyListingSaysSoAndCancels) {
  dir.file("A.TXT");
  std::string pattern = "*.ZKS";
  // 'x' only dismisses the "press any key" notice, and the browser then reports itself cancelled.
  keys({ch('x')});
  const int bells = rec.bells();
  EXPECT_FALSE(browseFiles(pattern));
  EXPECT_EQ(rec.bells() - bells, 1);
  EXPECT_EQ(at(0).row(6).substr(0, 30), " \xB2  No files in this directory");
  EXPECT_EQ(at(0).row(8).substr(0, 31), " \xB2 Press any key to continue...");
}

TEST_F(Browser, DirectoryWithoutSubDirectoriesStillListsDotAndDotDot) {
  dir.file("A.ZKS");
  dir.dir(".hidden");
  std::string pattern = "*.*";
  bool cancelled = true;
  keys({End, Enter});
  // Directory listing with its list area at 12..68 x 13..23, so the frame falls at index 9 (column
  // 10).
  browseDirectory(12, 13, 68, 23, pattern, cancelled, BrowseKind::Directories);
  EXPECT_FALSE(cancelled);
  // The list is ".", "..", and nothing more: the hidden directory and the file are left out, so
  // End stops on "..".
  EXPECT_EQ(pattern, "..");
  EXPECT_EQ(at(0).row(13).substr(9, 5), "\xB2   .");
  EXPECT_EQ(at(0).row(14).substr(9, 6), "\xB2   ..");
  EXPECT_EQ(at(0).row(15), std::string(9, ' ') + "\xB2" + std::string(58, ' ') + "\xB2");
}

TEST_F(Browser, OtherKeysBeepAndLongNamesAreShortened) {
  dir.file("a-very-long-file-name-indeed.zks");
  std::string pattern = "*.zks";
  // 'x' and F3 are not browser keys, so each rings the bell once, and then Enter picks the only
  // name.
  keys({ch('x'), F3, Enter});
  const int bells = rec.bells();
  ASSERT_TRUE(browseFiles(pattern));
  EXPECT_EQ(rec.bells() - bells, 2);
  EXPECT_EQ(pattern, "a-very-long-file-name-indeed.zks") << "the whole name comes back";
  // The 32-character name is cut to its first 17 characters in its 18-wide column, with blanks
  // after it.
  EXPECT_EQ(at(0).row(7).substr(0, 22), " \xB2   a-very-long-file-");
  EXPECT_EQ(at(0).row(7).substr(22, 3), "   ");
}

}  // namespace
}  // namespace zk
