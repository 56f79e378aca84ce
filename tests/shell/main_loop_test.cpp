/*
 * Checks the main menu on a headless screen: where buildMainMenu's box and items are drawn and in
 * which colours, how selectMenu answers each key, and what a main-loop pass does on Esc, F1 and
 * quit. Keys are queued before each call and pending() of 0 confirms every one was used; a queue
 * that runs dry throws, which leaves the screen as it stood while waiting.
 */
#include "shell/main_loop.h"

#include <gtest/gtest.h>

#include "core/run_state.h"
#include "headless_screen.h"
#include "platform/process.h"
#include "platform/system.h"

namespace zk {
namespace {

class MainMenu : public testing::HeadlessScreenTest {};

TEST_F(MainMenu, FrameAndItemsStandWhereTheyBelong) {
  Menu m;
  buildMainMenu(m);
  // The box spans columns 18..61 and rows 8..22, so the frame rows below begin after 17 spaces.
  BoxCorners b = menuBox(m);
  EXPECT_EQ(b.left, 18);
  EXPECT_EQ(b.right, 61);
  EXPECT_EQ(b.top, 8);
  EXPECT_EQ(b.bottom, 22);
  showMenu(m, true);
  EXPECT_EQ(row(8), std::string(17, ' ') + "\xD5[ 1: Choose analysis desired  - \x18\x19 ]" +
                        std::string(6, '\xCD') + "\xB8");
  // cells(row, from, to) reads a column range; item text starts at column 21, inside the frame.
  EXPECT_EQ(cells(10, 18, 61), "\xB3  A - Principal Components Analysis       \xB3");
  EXPECT_EQ(cells(15, 21, 33), "F - Diversity");
  EXPECT_EQ(cells(16, 19, 60), std::string(42, ' '));  // blank row before the utilities
  EXPECT_EQ(cells(17, 21, 39), "M - Manipulate Data");
  EXPECT_EQ(cells(20, 21, 52), "S - Change Drive or Subdirectory");
  EXPECT_EQ(row(22), std::string(17, ' ') + "\xD4[ F1-Help ]" + std::string(31, '\xCD') + "\xBE");
  // Item 1 highlighted: menu background on menu text colour.
  EXPECT_EQ(platform::screen().cell(21, 10).bg, 7);  // white as a background is light grey
  // cell takes column then row: row 10 is item 1, highlighted, and row 11 is item 2 with
  // foreground 15.
  EXPECT_EQ(platform::screen().cell(21, 10).fg, 1);
  EXPECT_EQ(platform::screen().cell(21, 11).fg, 15);
}

TEST_F(MainMenu, KeysMoveWrapChooseAndAskForHelp) {
  Menu m;
  buildMainMenu(m);
  // Each case sets the starting item, redraws, queues its keys and checks the value returned and
  // the item left selected.
  struct Case {
    const char* what;
    int startAt;
    std::vector<platform::Key> keys;
    int result;
    int selectedAfter;
  };
  using namespace platform::keys;
  // The menu has ten items: F1 returns the highlighted item negated (-3 for item 3), Esc returns 0
  // and keeps the moved selection, and a letter returns its item without Enter.
  const Case cases[] = {
      {"down wraps to the first", 10, {Down, Enter}, 1, 1},
      {"up wraps to the last", 1, {Up, Enter}, 10, 10},
      {"space moves like down", 2, {Space, Enter}, 3, 3},
      {"home and end", 5, {End, Home, Enter}, 1, 1},
      {"page down is the last", 3, {PgDn, Enter}, 10, 10},
      {"a letter chooses at once", 1, {ch('q')}, 9, 9},
      {"upper-case letter too", 1, {ch('E')}, 5, 5},
      {"unknown letter beeps and stays", 2, {ch('z'), Enter}, 2, 2},
      {"F1 asks for help on the highlighted item", 1, {Down, Down, F1}, -3, 3},
      {"Esc returns 0 and keeps the selection", 4, {Down, Esc}, 0, 5},
  };
  for (const Case& c : cases) {
    m.selected = c.startAt;
    showMenu(m, true);
    for (auto k : c.keys) terminal.push(k);
    int bellsBefore = terminal.bells();
    EXPECT_EQ(selectMenu(m, true), c.result) << c.what;
    EXPECT_EQ(m.selected, c.selectedAfter) << c.what;
    EXPECT_EQ(terminal.pending(), 0u) << c.what;
    // Only the case whose description mentions a beep checks the bell count.
    if (std::string(c.what).find("beeps") != std::string::npos) {
      EXPECT_EQ(terminal.bells(), bellsBefore + 1) << c.what;
    }
  }
}

TEST_F(MainMenu, LastOfSeveralItemsWithTheSameLetterWins) {
  Menu m;
  m.add("A - first");
  m.add("B - other");
  m.add("A - second");
  // top and left place the box so showMenu can draw it.
  m.top = 5;
  m.left = 10;
  showMenu(m, true);
  type("a");
  // 'a' matches items 1 and 3, and item 3 is returned.
  EXPECT_EQ(selectMenu(m, true), 3);
}

TEST_F(MainMenu, BoxTitleIsCutToLeaveEightFrameColumns) {
  // Box from column 1 to 20: 20 - 1 - 8 = 11 title characters, and 18 frame characters between the
  // bottom corners.
  drawBox(1, 1, 20, 5, 15, 15, 1, "A TITLE MUCH TOO LONG FOR THE BOX", kFrameMenu, false);
  // right - left - 8 = 11 characters of title.
  EXPECT_EQ(row(1), "\xD5[ A TITLE MUC ]\xCD\xCD\xCD\xB8");
  EXPECT_EQ(row(5), "\xD4" + std::string(18, '\xCD') + "\xBE");
  // With kFrameChoice and an empty title the whole top row, all 20 columns, is one repeated
  // character.
  drawBox(1, 1, 20, 5, 15, 15, 1, "", kFrameChoice, false);
  EXPECT_EQ(row(1), std::string(20, '\xB2'));
}

TEST_F(MainMenu, ToggleErrorColourBracketsAMessage) {
  auto& s = platform::screen();
  s.setTextColor(settings().textColor);
  toggleErrorColour();
  EXPECT_EQ(s.textColor(), settings().errorColor);
  toggleErrorColour();
  EXPECT_EQ(s.textColor(), settings().textColor);
  // From any colour but the error colour the call sets the text colour, so a pair of calls
  // restores the colour only when started from the text colour.
  s.setTextColor(3);  // neither colour: the first call sets the text colour
  toggleErrorColour();
  EXPECT_EQ(s.textColor(), settings().textColor);
}

TEST_F(MainMenu, EscRedrawsTheMenuAndKeepsTheItem) {
  // Start directory and data path are set before a pass; the data path appears on row 25 below.
  runState().startDir = platform::currentDirectory();
  settings().dataPath = "/tmp";
  mainMenu().selected = 5;
  type("\x1b");
  // Esc makes the pass return 0 and F1 returns the selected item negated, -5; neither moves the
  // selection.
  EXPECT_EQ(mainLoopPass(), 0);
  EXPECT_EQ(mainMenu().selected, 5);
  terminal.push(platform::keys::F1);
  EXPECT_EQ(mainLoopPass(), -5);
  EXPECT_EQ(mainMenu().selected, 5);
  // The menu as it waits for a key: item E still highlighted, the path line below.
  EXPECT_THROW(mainLoopPass(), platform::HeadlessKeysExhausted);
  EXPECT_EQ(row(25), "Active drive\\path - /tmp");
  EXPECT_EQ(cells(14, 21, 40), "E - Cluster Analysis");
  EXPECT_EQ(platform::screen().cell(21, 14).bg, 7);
}

TEST_F(MainMenu, QuitWipesTheScreenAndSaysGoodbye) {
  runState().startDir = platform::currentDirectory();
  EXPECT_EXIT(
      {
        platform::setShutdownHook([] {
          // Rows 1 to 4 are printed in brackets, so the escaped pattern expects rows 1, 3 and 4
          // empty and the goodbye on row 2.
          for (int r = 1; r <= 4; ++r) std::fprintf(stderr, "[%s]\n", row(r).c_str());
        });
        type("q");
        mainLoopPass();
      },
      ::testing::ExitedWithCode(0), "\\[\\]\n\\[Exiting ZELK...\\]\n\\[\\]\n\\[\\]");
}

}  // namespace
}  // namespace zk
