// The menus of data manipulation on the headless screen.
#include "analyses/manipulation/manipulation_menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "headless_screen.h"
#include "platform/screen.h"
#include "tui/colours.h"

namespace zk {
namespace {

using namespace platform::keys;
using testing::HeadlessScreenTest;

class ManipulationMenus : public HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    resetManipulationDefaults();
  }
};

TEST_F(ManipulationMenus, TheDataManipulationMenu) {
  AnalyticalDefaults& d = manipulationDefaults();
  buildDefaultsMenu(d);
  showMenu(d.menu, true);
  const std::vector<std::string> items = {
      "E - Enter/Edit Data",
      "F - Transform Data           Default: None",
      "T - Transpose Data           Default: No",
      "C - Convert Data             Default: No",
      "D - Drop Rows or Columns     Default: No",
      "Z - Drop 'Zero' elements     Default: No",
      "",
      "P - Change Program Defaults",
      "Q - Quit to Main Menu",
      "R - Run",
      "S - Save New Defaults",
  };
  // The menu at row 10, column 13: its frame from column 9 on row 9 with the
  // title and the level, a blank first row, items from row 11 in column 3 of
  // the frame.
  EXPECT_EQ(cells(9, 10, 33), "[ 1: Data Manipulation ]");
  for (size_t k = 0; k < items.size(); ++k) {
    const std::string r = platform::screen().rowText(11 + static_cast<int>(k));
    if (items[k].empty()) continue;
    EXPECT_EQ(r.substr(11, items[k].size()), items[k]) << "row " << 11 + k;
  }
  EXPECT_EQ(cells(23, 10, 20), "[ F1-Help ]");
  // F1 on E, F, T, C, D, Z shows pages 112 to 117.
  for (size_t k = 0; k < d.items.size(); ++k)
    EXPECT_EQ(d.items[k].helpPage, 112 + static_cast<int>(k));
  manipulationOptions().conversionKind = ConversionKind::RangeThrough;
  manipulationOptions().dropZeroElements = true;
  buildDefaultsMenu(d);
  EXPECT_EQ(d.menu.items[4].text, "C - Convert Data             Default: Range Through");
  EXPECT_EQ(d.menu.items[6].text, "Z - Drop 'Zero' elements     Default: Yes");
}

TEST_F(ManipulationMenus, ChooseConversionSetsTheKindAndEscapeKeepsIt) {
  Menu m = conversionMenu();
  EXPECT_EQ(m.menuTitle, "Choose Conversion");
  EXPECT_FALSE(m.hasHelp);
  EXPECT_EQ(m.itemCount, 6);
  EXPECT_EQ(m.items[5].text, "O - Octave Class Scale");
  EXPECT_EQ(m.selected, 1);
  type("O");
  chooseConversion();
  EXPECT_EQ(manipulationOptions().conversionKind, ConversionKind::Octave);
  EXPECT_EQ(conversionMenu().selected, 5);
  keys({Esc});
  chooseConversion();
  EXPECT_EQ(manipulationOptions().conversionKind, ConversionKind::Octave);
  type("N");
  chooseConversion();
  EXPECT_EQ(manipulationOptions().conversionKind, ConversionKind::None);
}

std::vector<std::string> labels(int n) {
  std::vector<std::string> v;
  for (int k = 1; k <= n; ++k) v.push_back("L" + std::to_string(k));
  return v;
}

// Keys on a list of 40 labels (three columns: 16, 16, 8).
TEST_F(ManipulationMenus, TheDropListMovesTogglesAndFinishes) {
  const auto names = labels(40);
  std::vector<bool> flags(40, false);
  keys({Space,              // L1
        Up, Space,          // wraps to the last, L40
        Right, Space,       // from L40 (row 8 of column 3) to row 8 of column 1: L8
        Left, Left, Space,  // L8 -> L40 -> L24
        PgDn, Space,        // bottom of column 2: L32
        Home, Down, Space,  // L2
        ch('x'),            // beeps
        Enter});
  EXPECT_FALSE(chooseDropped("Drop Rows", names, 40, flags));
  std::vector<int> set;
  for (int k = 1; k <= 40; ++k)
    if (flags[static_cast<size_t>(k - 1)]) set.push_back(k);
  EXPECT_EQ(set, (std::vector<int>{1, 2, 8, 24, 32, 40}));
  EXPECT_EQ(terminal.bells(), 1);
  // The frame from column 2 on row 6 with the hint above it from column 2;
  // labels in columns 9 apart from column 4, from row 8.
  EXPECT_NE(row(6).find("Drop Rows"), std::string::npos);
  EXPECT_EQ(row(5).substr(1), " Move w/ arrows, toggle w/ space, finish w/ RETURN, ESC to abort");
  EXPECT_EQ(cells(8, 4, 11), "L1      ");
  EXPECT_EQ(cells(8, 13, 15), "L17");
  EXPECT_EQ(cells(23, 13, 15), "L32");
  EXPECT_EQ(cells(15, 22, 24), "L40");
}

TEST_F(ManipulationMenus, FlaggedLabelsAreReversedAndTheCurrentOneBlinks) {
  const auto names = labels(3);
  std::vector<bool> flags = {false, true, false};
  keys({Down, Down, Esc});
  EXPECT_TRUE(chooseDropped("Drop Columns", names, 3, flags));
  const Settings& st = settings();
  const platform::Cell& l1 = platform::screen().cell(4, 8);
  const platform::Cell& l2 = platform::screen().cell(4, 9);
  const platform::Cell& l3 = platform::screen().cell(4, 10);
  // Normal: menu text on menu background; reversed: the two exchanged.
  EXPECT_EQ(l1.fg, st.menuTextColor);
  EXPECT_EQ(l1.bg, st.menuBackgroundColor);
  EXPECT_FALSE(l1.blink);
  EXPECT_EQ(l2.fg, st.menuBackgroundColor);
  EXPECT_EQ(l2.bg, st.menuTextColor & 7);
  EXPECT_FALSE(l2.blink);
  EXPECT_EQ(l3.fg, l2.fg);
  EXPECT_EQ(l3.bg, l2.bg);
  EXPECT_TRUE(l3.blink) << "the current label blinks";
}

// 130 labels: a first page of 128 finished with Enter, then a page of 2.
TEST_F(ManipulationMenus, ALongListIsShownPageByPage) {
  const auto names = labels(130);
  std::vector<bool> flags(130, false);
  keys({End, Space, Enter, Down, Space, Enter});
  EXPECT_FALSE(chooseDropped("Drop Rows", names, 130, flags));
  EXPECT_TRUE(flags[127]);  // L128, the last of page 1
  EXPECT_TRUE(flags[129]);  // L130, the second of page 2
  EXPECT_EQ(cells(8, 4, 7), "L129");
  EXPECT_EQ(cells(8, 13, 16), "    ");  // the rest of page 2 is empty
}

}  // namespace
}  // namespace zk
