/*
 * Checks the diversity analysis menus on a headless screen. It covers the layout and current
 * values of the analytical-defaults menu, where the log-base and index pick menus sit and what
 * they highlight, how keys typed into each pick menu change or keep a setting, and the defaults
 * loop that ends on Q or Esc. Keys are queued on the headless terminal before the call that reads
 * them. The fixture sends help requests to a recorded list of page numbers, so a test can check
 * which pages F1 asked for.
 */
#include "analyses/diversity/diversity_menus.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/program_hooks.h"
#include "headless_screen.h"
#include "platform/headless_terminal.h"
#include "tui/colours.h"

namespace zk {
namespace {

using namespace platform::keys;

// A function-local static gives recordHelpPage, a plain function pointer with no captured state,
// somewhere to record pages. It is cleared in SetUp and before each case.
std::vector<int>& helpPages() {
  static std::vector<int> pages;
  return pages;
}
void recordHelpPage(int page) { helpPages().push_back(page); }

class DiversityMenus : public testing::HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    helpPages().clear();
    // The hook is removed again in TearDown, so later tests do not record into this list.
    programHooks().helpPage = recordHelpPage;
    // The defaults menu is shared state that remembers the item used last (see the final test).
    // Resetting it to 1 makes the first item the highlighted one at start.
    diversityDefaults().menu.selected = 1;
  }
  void TearDown() override {
    programHooks().helpPage = nullptr;
    HeadlessScreenTest::TearDown();
  }
  // The character at column c, row r.
  static char at(int c, int r) { return platform::screen().rowText(r)[c - 1]; }
  // A cell counts as highlighted when its foreground takes the menu background colour.
  static bool highlighted(int c, int r) {
    return platform::screen().cell(c, r).fg == settings().menuBackgroundColor;
  }
};

TEST_F(DiversityMenus, DefaultsMenuShowsTheCurrentValuesInItsGeometry) {
  // These codes must show as Yes, "Base e" (logBase 2) and "Brillouin" (diversityIndex 3) in the
  // item texts below.
  settings().transposeData = true;
  settings().logBase = 2;
  settings().diversityIndex = 3;
  AnalyticalDefaults& d = diversityDefaults();
  buildDefaultsMenu(d);
  showMenu(d.menu, true);
  const BoxCorners b = menuBox(d.menu);
  EXPECT_EQ(d.menu.top, 10);
  EXPECT_EQ(d.menu.left, 14);
  // The box spans 54 columns from column 14 and 11 rows from row 10; the
  // frame lies 4 columns further left and one row higher.
  EXPECT_EQ(b.left, 10);
  EXPECT_EQ(b.top, 9);
  EXPECT_EQ(b.right, 14 + 54 - 1);
  EXPECT_EQ(b.bottom, 10 + 11);
  ASSERT_EQ(d.menu.itemCount, 8);
  const char* texts[] = {"O - Printed Output",
                         "T - Transpose Data           Default: Yes",
                         "L - Log Base                 Default: Base e",
                         "I - Diversity Index          Default: Brillouin",
                         "P - Change Program Defaults",
                         "Q - Quit Analysis",
                         "R - Run Analysis",
                         "S - Save New Defaults"};
  // Rows are counted from the frame's top. Row 6 is skipped, which separates the four setting
  // items from the four action items.
  const int rows[] = {2, 3, 4, 5, 7, 8, 9, 10};
  for (int i = 0; i < 8; ++i) {
    // Menu items are numbered from 1, so item i + 1 holds texts[i].
    EXPECT_EQ(d.menu.items[i + 1].text, texts[i]);
    EXPECT_EQ(d.menu.items[i + 1].row, rows[i]);
    EXPECT_EQ(d.menu.items[i + 1].col, 3);
    EXPECT_EQ(cells(b.top + rows[i], b.left + 3,
                    b.left + 2 + static_cast<int>(std::string(texts[i]).size())),
              texts[i]);
  }
  EXPECT_NE(row(b.top).find("Analytical Defaults"), std::string::npos);
  EXPECT_NE(row(b.bottom).find("[ F1-Help ]"), std::string::npos);
  EXPECT_TRUE(highlighted(b.left + 3, b.top + 2)) << "the first item is highlighted at start";
  // Searching from index b.left, the column just inside the left frame, the first non-blank
  // character is at index b.right - 1, the right frame itself. So nothing is drawn inside the box
  // on that row.
  EXPECT_EQ(row(b.top + 6).find_first_not_of(" ", b.left), static_cast<std::size_t>(b.right - 1))
      << "an empty row between the two groups";
}

TEST_F(DiversityMenus, LogBaseAndIndexMenusSitWhereTheyBelong) {
  settings().logBase = 3;
  // logBase 3 makes item 3, "W - Log Base 2", the selected one. The menu opens on the current
  // setting.
  Menu base = logBaseMenu();
  EXPECT_EQ(base.menuTitle, "");
  EXPECT_FALSE(base.hasHelp);
  EXPECT_EQ(base.selected, 3);
  showMenu(base, false);
  BoxCorners b = menuBox(base);
  // Like the defaults menu, the frame lies 4 columns left of the menu's left edge and one row
  // above its top.
  EXPECT_EQ(b.left, 29 - 4);
  EXPECT_EQ(b.top, 14 - 1);
  EXPECT_EQ(b.right, 29 + 27 - 1);
  EXPECT_EQ(b.bottom, 14 + 5);
  EXPECT_EQ(cells(b.top + 2, b.left + 7, b.left + 21), "T - Log Base 10");
  EXPECT_EQ(cells(b.top + 4, b.left + 7, b.left + 20), "W - Log Base 2");
  EXPECT_TRUE(highlighted(b.left + 7, b.top + 4));
  // The window is popped by its frame's top row before the index menu is drawn.
  popWindow(base.top - 1);

  // Code 2 is Shannon, so the highlight sits on its row, top + 3.
  settings().diversityIndex = 2;
  Menu index = diversityIndexMenu();
  EXPECT_EQ(index.menuTitle, "Choose Index");
  EXPECT_TRUE(index.hasHelp);
  showMenu(index, false);
  b = menuBox(index);
  EXPECT_EQ(b.left, 30 - 4);
  EXPECT_EQ(b.top, 14 - 1);
  EXPECT_EQ(b.right, 30 + 25 - 1);
  EXPECT_EQ(b.bottom, 14 + 5);
  EXPECT_EQ(cells(b.top + 2, b.left + 8, b.left + 18), "S - Simpson");
  EXPECT_EQ(cells(b.top + 3, b.left + 8, b.left + 18), "H - Shannon");
  EXPECT_EQ(cells(b.top + 4, b.left + 8, b.left + 20), "B - Brillouin");
  EXPECT_TRUE(highlighted(b.left + 8, b.top + 3));
  EXPECT_NE(row(b.top).find("Choose Index"), std::string::npos);
}

TEST_F(DiversityMenus, PickOneMenusSetOrKeepTheSetting) {
  struct Case {
    void (*choose)();
    std::vector<platform::Key> keys;
    // A pointer to a member lets one table drive both the logBase and diversityIndex settings.
    uint8_t Settings::*field;
    uint8_t before, after;
    std::vector<int> help;
  };
  // Letters pick an item in either case ('e', 'W', 'h', 'B'). Down moves from the current setting
  // before Enter takes it. Esc keeps the old value.
  const Case cases[] = {
      {chooseLogBase, {{'e', 0}}, &Settings::logBase, 1, 2, {}},
      {chooseLogBase, {{'W', 0}}, &Settings::logBase, 1, 3, {}},
      {chooseLogBase, {Down, Enter}, &Settings::logBase, 2, 3, {}},
      {chooseLogBase, {Esc}, &Settings::logBase, 2, 2, {}},
      {chooseLogBase, {F1}, &Settings::logBase, 3, 3, {}},  // no help: F1 leaves it
      {chooseDiversityIndex, {{'h', 0}}, &Settings::diversityIndex, 1, 2, {}},
      {chooseDiversityIndex, {{'B', 0}}, &Settings::diversityIndex, 1, 3, {}},
      {chooseDiversityIndex, {Esc}, &Settings::diversityIndex, 3, 3, {}},
      // F1 shows the highlighted item's page (69 + n) and the menu again.
      {chooseDiversityIndex, {F1, Up, F1, {'s', 0}}, &Settings::diversityIndex, 2, 1, {71, 70}},
  };
  for (const Case& c : cases) {
    helpPages().clear();
    settings().*c.field = c.before;
    for (platform::Key k : c.keys) terminal.push(k);
    c.choose();
    EXPECT_EQ(settings().*c.field, c.after);
    EXPECT_EQ(helpPages(), c.help);
    // No queued key may be left over to leak into the next case. Each pick menu must also leave
    // the menu level at 1.
    EXPECT_EQ(terminal.pending(), 0u);
    EXPECT_EQ(runState().menuLevel, 1);
  }
}

TEST_F(DiversityMenus, DefaultsLoopChangesTheSettingsAndQuits) {
  settings().outputDestination = 5;
  settings().screenOutput = true;
  // T toggles, L then E picks base e, I then B picks Brillouin, F1 on the
  // highlighted Diversity Index item shows its page, Q quits.
  type("T");
  type("LE");
  type("IB");
  terminal.push(F1);
  type("Q");
  Report report;
  // Each letter pair opens a pick menu and answers it. So the loop only returns after Q, with the
  // report still closed.
  EXPECT_EQ(runAnalyticalDefaults(diversityDefaults(), report, ReportHeaderFacts{}),
            DefaultsChoice::Quit);
  EXPECT_TRUE(settings().transposeData);
  EXPECT_EQ(settings().logBase, 2);
  EXPECT_EQ(settings().diversityIndex, 3);
  EXPECT_EQ(helpPages(), std::vector<int>{kHelpDiversityIndex});
  EXPECT_FALSE(report.isOpen());
  // Escape quits as well, and the item used last stays highlighted.
  terminal.push(Esc);
  EXPECT_EQ(runAnalyticalDefaults(diversityDefaults(), report, ReportHeaderFacts{}),
            DefaultsChoice::Quit);
  // Item 6 is "Q - Quit Analysis", the item the earlier Q used. Esc leaves the selection there.
  EXPECT_EQ(diversityDefaults().menu.selected, 6);
}

}  // namespace
}  // namespace zk
