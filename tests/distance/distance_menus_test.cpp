// The distance analysis's menus on the headless screen: the defaults menu as
// drawn, the two coefficient menus with their heading and starting item, the
// "M - MORE COEFFICIENTS" alternation and the help pages.
#include "analyses/distance/distance_menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program_hooks.h"
#include "headless_screen.h"
#include "platform/headless_terminal.h"
#include "recording_terminal.h"
#include "tui/file_prompts.h"

namespace zk {
namespace {

using namespace platform::keys;

std::vector<int>& helpPages() {
  static std::vector<int> pages;
  return pages;
}
void recordHelpPage(int page) { helpPages().push_back(page); }

class DistanceMenus : public testing::HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    platform::screen().attach(&rec);
    runState().currentAnalysis = analysis::Distances;
    helpPages().clear();
    programHooks().helpPage = recordHelpPage;
    distanceDefaults().menu.selected = 1;
  }
  void TearDown() override {
    programHooks().helpPage = nullptr;
    HeadlessScreenTest::TearDown();
  }
  void type(const std::string& text) { rec.type(text); }
  void keys(std::initializer_list<platform::Key> ks) {
    for (auto k : ks) rec.push(k);
  }
  // Rows first..last of the screen at wait `n`, from column `from` on.
  std::vector<std::string> rowsAt(size_t n, int first, int last, int from) const {
    std::vector<std::string> out;
    for (int r = first; r <= last; ++r) {
      const std::string& t = rec.snapshots.at(n).row(r);
      out.push_back(t.size() >= static_cast<size_t>(from) ? t.substr(static_cast<size_t>(from - 1))
                                                          : "");
    }
    return out;
  }
  // Columns 15..67 of a screen row (inside a coefficient menu's frame from
  // its items' column on), trailing blanks removed.
  static std::string inside(int r) {
    std::string t = cells(r, 15, 67);
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
  }
  // The item of `menu` drawn highlighted now.
  static std::string highlightedItem(const Menu& menu) {
    const BoxCorners b = menuBox(menu);
    for (int i = 1; i <= menu.itemCount; ++i) {
      const int col = b.left + menu.items[i].col, r = b.top + menu.items[i].row;
      if (platform::screen().cell(col, r).fg == settings().menuBackgroundColor)
        return menu.items[i].text;
    }
    return "";
  }

  testing::RecordingTerminal rec;
};

TEST_F(DistanceMenus, DefaultsMenuShowsTheCurrentValues) {
  settings().transform = 5;
  settings().transposeData = true;
  settings().matrixFormat = 6;
  settings().coefficient = 4;
  settings().recomputeDerived();
  type("Q");
  Report report;
  EXPECT_EQ(runAnalyticalDefaults(distanceDefaults(), report, {}), DefaultsChoice::Quit);
  // Frame at column 10 and row 9, items from column 13, one blank row
  // between the analysis's items and the last four, 12 rows inside.
  const std::vector<std::string> expected = {
      "\xD5[ 2: Analytical Defaults ]",
      "\xB3",
      "\xB3  O - Printed Output",
      "\xB3  F - Transform Data           Default: Log Ratio",
      "\xB3  T - Transpose Data           Default: Yes",
      "\xB3  M - Matrix Output            Default: None",
      "\xB3  C - Coefficient              Default: Cosine \xE9 Dist.",
      "\xB3",
      "\xB3  P - Change Program Defaults",
      "\xB3  Q - Quit Analysis",
      "\xB3  R - Run Analysis",
      "\xB3  S - Save New Defaults",
      "\xB3",
      "\xD4[ F1-Help ]",
  };
  const std::vector<std::string> got = rowsAt(0, 9, 22, 10);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(got[i].substr(0, expected[i].size()), expected[i]) << "row " << 9 + i;
  EXPECT_EQ(got[0].back(), '\xB8');  // the frame's right edge
}

TEST_F(DistanceMenus, DefaultsItemsOpenTheirMenusAndShowTheirHelp) {
  settings().coefficient = 1;
  settings().transform = 6;
  settings().matrixFormat = 4;
  settings().recomputeDerived();
  // F1 on F, T, M and C; then C opens Distances, where F chooses Canberra;
  // M opens the matrix formats, where N means no matrix output; F opens the
  // transformations, where S is the square root; T toggles; then Quit.
  keys({Down, F1, Down, F1, Down, F1, Down, F1});
  type("CFMNFSTQ");
  Report report;
  EXPECT_EQ(runAnalyticalDefaults(distanceDefaults(), report, {}), DefaultsChoice::Quit);
  EXPECT_EQ(helpPages(), (std::vector<int>{8, 13, 33, 34}));
  EXPECT_EQ(settings().coefficient, 6);
  EXPECT_EQ(settings().matrixFormat, 6);
  EXPECT_FALSE(settings().matrixOutput);
  EXPECT_EQ(settings().transform, 4);
  EXPECT_TRUE(settings().transformActive);
  EXPECT_TRUE(settings().transposeData);
  EXPECT_EQ(rec.pending(), 0u);
}

TEST_F(DistanceMenus, DistancesMenuLayout) {
  settings().coefficient = 7;
  Menu m = distancesMenu();
  showCoefficientMenu(m, false);
  // Corner at column 15, row 10: frame at column 11, row 9; items at column 15.
  EXPECT_EQ(cells(9, 11, 27), "\xB2[ 1: Distances ]");
  const char* entries[] = {"A - Euclidean Distance",
                           "B - Squared Euclidean Distance",
                           "C - Standardized Euclidean Distance",
                           "D - Cosine \xE9 (Normalized Euclid.) Distance",
                           "E - Manhatten Distance",
                           "F - Canberra Distance",
                           "G - Chord Distance",
                           "H - Chi-Squared Distance",
                           "I - Average Distance",
                           "J - Mean Character Difference"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(inside(11 + i), entries[i]) << i;
  EXPECT_EQ(inside(21), "");
  EXPECT_EQ(inside(22), "M - MORE COEFFICIENTS");
  EXPECT_EQ(cells(24, 11, 22), "\xB2[ F1-Help ]");
  EXPECT_EQ(highlightedItem(m), "G - Chord Distance");
  // At least 54 wide from the corner column 15: the right frame at column 68.
  EXPECT_EQ(cells(15, 68, 68), "\xB2");
}

TEST_F(DistanceMenus, SimilaritiesMenuLayoutWithTheBinaryHeading) {
  settings().coefficient = 16;
  Menu m = similaritiesMenu();
  showCoefficientMenu(m, true);
  EXPECT_EQ(cells(9, 11, 30), "\xB2[ 1: Similarities ]");
  const std::vector<std::string> expected = {
      "A - Pearson Product Moment Coefficient",
      "B - Spearman Rank Order Coefficient",
      "C - Percent Similarity",
      "D - Gower General Similarity Coefficient",
      "",
      "    BINARY COEFFICIENTS",
      "E - Sorensen's Coefficient (=Dice's Coefficient)",
      "F - Jaccard's Coefficient",
      "G - Simple Matching Coefficient",
      "H - Yule Coefficient",
      "",
      "M - MORE COEFFICIENTS",
  };
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(inside(11 + static_cast<int>(i)), expected[i]) << "menu row " << i + 2;
  EXPECT_EQ(highlightedItem(m), "F - Jaccard's Coefficient");
}

TEST_F(DistanceMenus, TheOtherMenuStartsOnMoreCoefficients) {
  settings().coefficient = 12;
  EXPECT_EQ(distancesMenu().selected, 11);
  EXPECT_EQ(similaritiesMenu().selected, 2);
  settings().coefficient = 10;
  EXPECT_EQ(distancesMenu().selected, 10);
  EXPECT_EQ(similaritiesMenu().selected, 9);
}

TEST_F(DistanceMenus, ChoosingSetsTheCoefficientEscapeKeepsIt) {
  const struct {
    int start;
    const char* keys;
    int result;
    const char* firstMenu;
  } cases[] = {
      {3, "E", 5, "Distances"},           // Manhattan
      {3, "MB", 12, "Distances"},         // over to Spearman
      {14, "MMH", 18, "Similarities"},    // there and back: Yule
      {14, "MJ", 10, "Similarities"},     // Mean character difference
      {3, "MMMM\x1b", 3, "Distances"},    // several switches, then Escape
      {17, "M\x1b", 17, "Similarities"},  // Escape in the other menu
      {0, "A", 1, "Distances"},           // a setting out of range counts as Euclidean
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    rec.snapshots.clear();
    settings().coefficient = static_cast<uint8_t>(c.start);
    type(c.keys);
    chooseCoefficient();
    EXPECT_EQ(settings().coefficient, c.result);
    EXPECT_EQ(rec.pending(), 0u);
    const std::string title = rec.snapshots.at(0).row(9);
    EXPECT_NE(title.find(c.firstMenu), std::string::npos) << title;
    EXPECT_EQ(windowDepth(), 0) << "every menu window is removed";
  }
  EXPECT_EQ(currentCoefficient(), CoefficientKind::Euclidean);
}

TEST_F(DistanceMenus, HelpPagesOfTheCoefficientLists) {
  settings().coefficient = 4;
  // Distances: F1 on D (page 39) and on M (46); M to Similarities, which
  // starts on its M (55); Home for A (47), End Up for H (54); Escape.
  keys({F1, End, F1});
  type("M");
  keys({F1, Home, F1, End, Up, F1, Esc});
  chooseCoefficient();
  EXPECT_EQ(helpPages(), (std::vector<int>{39, 46, 55, 47, 54}));
  EXPECT_EQ(settings().coefficient, 4);
  EXPECT_EQ(rec.pending(), 0u);
  // The menu comes back after each page with the same item highlighted.
  EXPECT_NE(rec.snapshots.at(1).row(9).find("Distances"), std::string::npos);
}

}  // namespace
}  // namespace zk
