/*
 * Tests the help system: which help page each menu item opens, the fixed-size record format of the
 * help file, the text source that file is built from, and how pages are found, read and drawn. The
 * rows of menuTable feed both page-mapping tests. The screen tests write a synthetic help file
 * into a scratch directory with writeHelpFile, and HelpScreen::SetUp points runState at it. Keys
 * are queued before each call under test, and the recording terminal keeps snapshots that at()
 * indexes, so each test queues exactly the keys the shown calls read. HelpScreen::TearDown clears
 * the help hooks so that one test's help connection does not reach the next.
 */
#include "tui/help.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/program_hooks.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "platform/process.h"
#include "report/option_menus.h"
#include "shell/main_loop.h"
#include "tui/help_format.h"
#include "tui/help_pages.h"
#include "tui_fixture.h"

namespace zk {
namespace {

using namespace platform::keys;
using testing::Snapshot;

// --- Which page belongs to which item ----------------------------------------

struct MenuPages {
  // Which menu the row describes; name only labels failure messages.
  HelpMenu menu;
  const char* name;
  std::vector<int> pages;  // item 1, 2, ...
};

// Every menu with help, item by item.
const std::vector<MenuPages>& menuTable() {
  // Built once on first call and returned by reference, so both mapping tests walk the same rows.
  // Each list's length is taken as the menu's item count, so an extra or missing entry also shifts
  // which item must answer 0.
  static const std::vector<MenuPages> table = {
      {HelpMenu::Main, "main menu", {19, 20, 21, 22, 23, 24, 25, 16, 26, 27}},
      {HelpMenu::PrincipalComponents,
       "principal components",
       {7, 8, 13, 28, 29, 14, 15, 16, 6, 9, 4}},
      {HelpMenu::PrincipalCoordinates, "principal coordinates", {7, 18, 14, 15, 16, 6, 9, 4}},
      {HelpMenu::Correspondence, "correspondence", {7, 8, 13, 32, 14, 15, 16, 6, 9, 4}},
      {HelpMenu::Distances, "distances", {7, 8, 13, 33, 34, 16, 6, 9, 4}},
      {HelpMenu::Coefficients, "coefficient lists", {36, 37, 38, 39, 40, 41, 42, 43, 44, 45,
                                                     46, 47, 48, 49, 50, 51, 52, 53, 54, 55}},
      {HelpMenu::Cluster, "cluster", {7, 18, 56, 57, 58, 59, 60, 16, 6, 9, 4}},
      {HelpMenu::ClusteringMethod, "clustering method list", {61, 62, 63, 64, 65, 66, 67}},
      {HelpMenu::Diversity, "diversity", {7, 13, 68, 69, 16, 6, 9, 4}},
      {HelpMenu::DiversityIndex, "diversity index list", {70, 71, 72}},
      {HelpMenu::DataManipulation,
       "data manipulation",
       {112, 113, 114, 115, 116, 117, 16, 6, 9, 4}},
      {HelpMenu::PrintoutOrdination, "printout PCA/CA", {10, 11, 30, 31, 17, 12, 5, 4}},
      {HelpMenu::PrintoutCoordinates, "printout PCO", {10, 107, 17, 12, 5, 4}},
      {HelpMenu::PrintoutDistances, "printout distances", {10, 11, 35, 12, 5, 4}},
      {HelpMenu::PrintoutOther, "printout others", {10, 12, 5, 4}},
      {HelpMenu::MinimumEigenvalueList, "minimum eigenvalue list", {108, 109, 110, 111}},
      {HelpMenu::ProgramDefaults, "defaults menu", {73, 74, 75, 76, 99, 77, 4, 5}},
      {HelpMenu::Colours, "colours menu", {78, 79, 80, 81, 82, 83, 84, 5, 4}},
      {HelpMenu::FileExtensions, "file extension menu", {85, 86, 87, 88, 89, 90, 5}},
      {HelpMenu::OutputFormat, "output format menu", {91, 92, 93, 94, 95, 96, 97, 98, 4, 5}},
      {HelpMenu::Graphics, "graphics menu", {100, 101, 102, 103, 104, 105, 106, 4, 5}},
  };
  return table;
}

TEST(HelpPages, EveryMenuItemHasItsPageAndNothingOutsideTheMenu) {
  for (const MenuPages& m : menuTable()) {
    // n is the item count, so item n + 1 is the first number past the end.
    const int n = static_cast<int>(m.pages.size());
    for (int item = 1; item <= n; ++item)
      EXPECT_EQ(helpPageOf(m.menu, item), m.pages[item - 1]) << m.name << " item " << item;
    // Page 0 means no help: item 0, a negative item and the item one past the end must all get it.
    EXPECT_EQ(helpPageOf(m.menu, 0), 0) << m.name;
    EXPECT_EQ(helpPageOf(m.menu, n + 1), 0) << m.name;
    EXPECT_EQ(helpPageOf(m.menu, -1), 0) << m.name;
  }
}

TEST(HelpPages, EveryContextPageBelongsToSomeItem) {
  // Gathers every page reachable from some item of some menu; a set drops the pages several menus
  // share, such as 4, 6 and 16.
  std::set<int> reached;
  for (const MenuPages& m : menuTable())
    for (int item = 1; item <= static_cast<int>(m.pages.size()); ++item)
      reached.insert(helpPageOf(m.menu, item));
  // Pages 1 to 3 are left out of this loop; the general-information test shows them in sequence
  // instead.
  for (int page = 4; page <= kHelpPageCount; ++page)
    EXPECT_TRUE(reached.count(page)) << "no item shows page " << page;
  // A std::set is ordered, so begin is the smallest page and rbegin the largest; together these
  // prove no item maps below 4 or past kHelpPageCount.
  EXPECT_EQ(*reached.begin(), 4);
  EXPECT_EQ(*reached.rbegin(), kHelpPageCount);
}

TEST(HelpPages, PrintoutMenuOfEachAnalysis) {
  // PCA and CA share one printout help menu, while Cluster, Diversity and data manipulation all
  // fall to PrintoutOther.
  EXPECT_EQ(printoutHelpMenu(analysis::PrincipalComponents), HelpMenu::PrintoutOrdination);
  EXPECT_EQ(printoutHelpMenu(analysis::Correspondence), HelpMenu::PrintoutOrdination);
  EXPECT_EQ(printoutHelpMenu(analysis::PrincipalCoordinates), HelpMenu::PrintoutCoordinates);
  EXPECT_EQ(printoutHelpMenu(analysis::Distances), HelpMenu::PrintoutDistances);
  for (int a : {analysis::Cluster, analysis::Diversity, analysis::ManipulateData})
    EXPECT_EQ(printoutHelpMenu(a), HelpMenu::PrintoutOther) << a;
}

// --- The file format and its text source --------------------------------------

TEST(HelpFormat, RecordHoldsThirteenLengthPrefixedLines) {
  // HelpPageLines holds thirteen lines, indexes 0 to 12; those not set stay empty.
  HelpPageLines lines;
  lines[0] = "First line";
  lines[12] = std::string(79, 'x');
  // Each line takes 80 bytes, a length byte then up to 79 characters, so 13 lines give 13 × 80 =
  // 1040 bytes.
  const std::string record = encodeHelpRecord(lines);
  ASSERT_EQ(record.size(), 1040u);
  // Length byte 10 for the ten characters of "First line", with the text from offset 1.
  EXPECT_EQ(record[0], 10);
  EXPECT_EQ(record.substr(1, 10), "First line");
  EXPECT_EQ(record[80], 0);  // line 2 is empty
  EXPECT_EQ(static_cast<unsigned char>(record[12 * 80]), 79);
  EXPECT_EQ(decodeHelpRecord(record), lines);

  // Bytes behind the text are ignored; a length above 79 reads as 79.
  std::string odd = record;
  odd[80] = 3;
  odd.replace(81, 5, "abcZZ");
  odd[160] = static_cast<char>(200);
  const HelpPageLines back = decodeHelpRecord(odd);
  EXPECT_EQ(back[1], "abc");
  EXPECT_EQ(back[2].size(), 79u);
}

TEST(HelpFormat, SourceFaultsAreRefusedWithFileAndLine) {
  struct Case {
    const char* what;
    std::string text;
    std::string error;  // empty: accepted
  };
  // 80 characters, one more than a line may hold.
  const std::string longLine(80, 'y');
  std::string fourteen = "=== page 1\n";
  for (int i = 0; i < 14; ++i) fourteen += "line\n";
  // Errors read "file:line: message". Faults in a page's size or emptiness point at its marker
  // line, a long line or bad character at its own line, and each marker must carry the next number
  // from 1 upward. Lines starting with # and blank lines outside pages are accepted, and
  // characters are reported by their unsigned byte value.
  const Case cases[] = {
      {"two pages, comments, trailing blanks dropped",
       "# note\n\n=== page 1: intro\nA\n\n=== page 2\n B\n\n\n", ""},
      {"CR LF line ends", "=== page 1\r\nA\r\n", ""},
      {"text before the first marker", "hello\n=== page 1\nA\n",
       "h.txt:1: text before the first page marker"},
      {"pages out of order", "=== page 1\nA\n=== page 3\nB\n",
       "h.txt:3: page marker \"=== page 3\", expected page 2"},
      {"marker without a number", "=== page one\nA\n",
       "h.txt:1: page marker \"=== page one\", expected page 1"},
      {"empty page", "=== page 1\n\n\n=== page 2\nB\n", "h.txt:1: page 1 has no text"},
      {"empty last page", "=== page 1\nA\n=== page 2\n", "h.txt:3: page 2 has no text"},
      {"line of 80 characters", "=== page 1\n" + longLine + "\n",
       "h.txt:2: line of 80 characters, at most 79"},
      {"14 lines", fourteen, "h.txt:1: page 1 has 14 lines, at most 13"},
      {"tab", "=== page 1\na\tb\n", "h.txt:2: character 9 is not printable ASCII"},
      {"non-ASCII", "=== page 1\nSor\xC3\xA9nsen\n",
       "h.txt:2: character 195 is not printable ASCII"},
      {"nothing at all", "# only a comment\n", "h.txt:1: no page marker"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto pages = parseHelpSource(c.text, "h.txt", error);
    EXPECT_EQ(error, c.error) << c.what;
    // A failed parse returns no pages at all, so a caller never gets a partial list together with
    // an error.
    EXPECT_EQ(pages.empty(), !c.error.empty()) << c.what;
  }
  std::string error;
  // Trailing blank lines of a page are dropped but leading blanks in a line are kept; markerLine
  // is 1-based, page 2's marker being the fourth line.
  const auto pages = parseHelpSource("=== page 1\nA\n\n=== page 2\n B\n\n", "h.txt", error);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].lines, std::vector<std::string>{"A"});
  EXPECT_EQ(pages[1].lines, std::vector<std::string>{" B"});
  EXPECT_EQ(pages[1].markerLine, 4);
}

std::string readWhole(const std::string& path) {
  // Binary mode passes CR LF ends to the parser unchanged; a file that cannot be opened yields an
  // empty string, which the next test asserts against.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(HelpSource, AllPagesFitTheFormatAndNoneIsEmpty) {
  const std::string text = readWhole(ZK_HELP_SOURCE);
  ASSERT_FALSE(text.empty()) << ZK_HELP_SOURCE;
  std::string error;
  // Parses the real help text named by ZK_HELP_SOURCE, reporting errors under that path.
  const auto pages = parseHelpSource(text, ZK_HELP_SOURCE, error);
  ASSERT_EQ(error, "");
  // The source must hold exactly kHelpPageCount pages, the same range the menu table must reach.
  ASSERT_EQ(static_cast<int>(pages.size()), kHelpPageCount);
  for (const HelpSourcePage& p : pages) {
    ASSERT_FALSE(p.lines.empty()) << "page " << p.number;
    EXPECT_LE(static_cast<int>(p.lines.size()), kHelpPageLines) << "page " << p.number;
    // A page may not open with a blank line, a rule stricter than the parser's, which only refuses
    // pages with no text.
    EXPECT_FALSE(p.lines.front().empty()) << "page " << p.number << " starts blank";
    for (const std::string& line : p.lines)
      EXPECT_LE(static_cast<int>(line.size()), kHelpLineLength) << "page " << p.number;
  }
  // The built file is exactly these pages, one record each.
  const std::string file = buildHelpFile(pages);
  // The built file is the records back to back with no header, so page p starts at (p − 1) ×
  // kHelpRecordBytes; page 23 starts 22 records in.
  ASSERT_EQ(file.size(), static_cast<std::size_t>(kHelpPageCount) * kHelpRecordBytes);
  const HelpPageLines page23 =
      decodeHelpRecord(std::string_view(file).substr(22 * kHelpRecordBytes, kHelpRecordBytes));
  // Page 23 is the page main-menu item 5 maps to in menuTable, and its first line names that item.
  EXPECT_EQ(page23[0], "E - CLUSTER ANALYSIS");
}

// --- Showing pages -----------------------------------------------------------

// A help file of `count` pages; line 1 of page p is "Page p", line 13 "end p".
std::string writeHelpFile(const testing::ScratchDir& dir, int count) {
  // markerLine is 0 because these pages are not parsed from text. Every page fills all 13 lines,
  // so both the first and the last row of the window can be checked.
  std::vector<HelpSourcePage> pages;
  for (int p = 1; p <= count; ++p)
    pages.push_back({p,
                     0,
                     {"Page " + std::to_string(p), "", "  second text line", "", "", "", "", "", "",
                      "", "", "", "end " + std::to_string(p)}});
  // Named ZELK.HLP, the path HelpScreen::SetUp has already stored in runState().helpPath.
  const std::string path = dir / "ZELK.HLP";
  // The temporary stream is flushed and closed at the end of this statement, before any test reads
  // the file.
  std::ofstream(path, std::ios::binary) << buildHelpFile(pages);
  return path;
}

class HelpScreen : public testing::TuiTest {
 protected:
  void SetUp() override {
    TuiTest::SetUp();
    // programDir only decides the directory the missing-file message names; helpPath points at the
    // scratch file each test writes or leaves absent.
    runState().programDir = dir.path();
    runState().helpPath = dir / "ZELK.HLP";
  }
  void TearDown() override {
    // Both hooks may be set by installHelp or a menu test; clearing them here keeps them out of
    // later tests.
    programHooks().helpPage = nullptr;
    setMainHelpAction(nullptr);
    TuiTest::TearDown();
  }
  testing::ScratchDir dir;
};

TEST_F(HelpScreen, PageStandsOnRowsElevenToTwentyThreeInTheErrorColour) {
  writeHelpFile(dir, 117);
  auto& s = platform::screen();
  // Row 9 lies above the help window and must survive both the page and its removal.
  s.writeAt(1, 9, "menu above the window");
  // One key for the "Press any key" prompt; rec.pending later shows it was used.
  type(" ");
  showHelpPage(23);
  // at(0) is the screen as it stood when that one key was read.
  const Snapshot& shown = at(0);
  EXPECT_EQ(shown.row(9), "menu above the window");
  // Row 10 stays blank between the menu and the page, whose 13 lines fill rows 11 to 23, with the
  // prompt on row 25.
  EXPECT_EQ(shown.row(10), "");
  EXPECT_EQ(shown.row(11), "Page 23");
  EXPECT_EQ(shown.row(13), "  second text line");
  EXPECT_EQ(shown.row(23), "end 23");
  EXPECT_EQ(shown.row(24), "");
  EXPECT_EQ(shown.row(25), "Press any key to continue...");
  EXPECT_EQ(rec.pending(), 0u);
  // Afterwards the window is gone and the screen below row 10 is clear.
  EXPECT_EQ(windowDepth(), 0);
  EXPECT_EQ(row(9), "menu above the window");
  for (int r = 10; r <= 25; ++r) EXPECT_EQ(row(r), "") << r;
  // Showing a page leaves proceed set.
  EXPECT_TRUE(runState().proceed);
}

TEST_F(HelpScreen, TextIsInTheErrorColourThePromptInTheTextColour) {
  writeHelpFile(dir, 5);
  // Three distinct colours for text, errors and whatever the screen last used, so each drawn part
  // can be told apart.
  settings().textColor = 15;
  settings().errorColor = 14;
  platform::screen().setTextColor(3);  // whatever a menu left behind
  // Reads the colours of the page's first cell and of the prompt cell at the moment the key is
  // awaited, the only time both are on screen.
  struct ColourAtKey : testing::RecordingTerminal {
    int pageColour = -1, promptColour = -1;
    platform::Key readKey() override {
      pageColour = platform::screen().cell(1, 11).fg;
      promptColour = platform::screen().cell(1, 25).fg;
      return RecordingTerminal::readKey();
    }
  } colours;
  // Attaching this terminal makes it the key source, so the space is queued on it rather than on
  // rec.
  platform::screen().attach(&colours);
  colours.type(" ");
  showHelpPage(2);
  EXPECT_EQ(colours.pageColour, 14);
  EXPECT_EQ(colours.promptColour, 15);
}

TEST_F(HelpScreen, ShortFileIsAReadErrorForCheckIo) {
  writeHelpFile(dir, 2);
  HelpPageLines lines;
  // Page 2 of a two-page file reads with result 0 and fills the lines.
  EXPECT_EQ(readHelpPage(dir / "ZELK.HLP", 2, lines), 0);
  EXPECT_EQ(lines[0], "Page 2");
  // Page 3 lies past the end and gives 100, the code that checkIo reports below as a read past end
  // of file; a file that does not exist gives 2.
  EXPECT_EQ(readHelpPage(dir / "ZELK.HLP", 3, lines), 100);
  EXPECT_EQ(readHelpPage(dir / "NONE.HLP", 1, lines), 2);
  // A file cut inside a record is short too.
  std::filesystem::resize_file(dir / "ZELK.HLP", 1040 + 500);
  EXPECT_EQ(readHelpPage(dir / "ZELK.HLP", 2, lines), 100);

  // Through showHelpPage: checkIo reports it and ends the program (code 1).
  writeHelpFile(dir, 2);
  // The block runs in a child process. Its shutdown hook prints every non-empty screen row to
  // stderr, so the anchored pattern proves the read-error message is the only text on screen at
  // exit.
  EXPECT_EXIT(
      {
        platform::setShutdownHook([] {
          for (int r = 1; r <= platform::kScreenRows; ++r)
            if (!row(r).empty()) std::fprintf(stderr, "%s\n", row(r).c_str());
        });
        showHelpPage(3);
      },
      ::testing::ExitedWithCode(1), "^Disk read error, attempt to read past end of file\n$");
}

TEST_F(HelpScreen, MissingFileIsReportedAndTheCallerGoesOn) {
  // No help file is written here, so helpPath names nothing, and programDir only sets the
  // directory the message shows.
  runState().programDir = "/opt/zelk";
  runState().proceed = true;
  type(" ");
  showHelpPage(23);
  const Snapshot& shown = at(0);
  EXPECT_EQ(shown.row(11), "Help file ZELK.HLP not found in directory /opt/zelk");
  EXPECT_EQ(shown.row(13),
            "  This file must be in the default directory when the program is invoked.");
  EXPECT_EQ(shown.row(15),
            "  You may also specify the directory in which the ZELK program files will be");
  EXPECT_EQ(shown.row(16), "    found by using the DOS SET command.  At the DOS prompt type:");
  EXPECT_EQ(shown.row(17), "       SET ZELK=x:\\directory");
  EXPECT_EQ(shown.row(18),
            "    where 'x:\\directory' is the directory containing the ZELK program files");
  EXPECT_EQ(shown.row(24), "Press any key to continue...");
  // The message rings the bell once and, unlike a short file, does not end the program.
  EXPECT_EQ(rec.bells(), 1);
  EXPECT_TRUE(runState().proceed);
  EXPECT_EQ(windowDepth(), 0);
}

// F1 on main-menu item E with the help connected as the program does it.
TEST_F(HelpScreen, MainMenuItemEShowsPage23AndKeepsTheItem) {
  writeHelpFile(dir, 117);
  // Connects F1 in the menus to the help pages the way the program does.
  installHelp();
  // Item 5 is E, which menuTable maps to page 23.
  mainMenu().selected = 5;
  keys({F1, Space});
  EXPECT_EQ(mainLoopPass(), -5);
  // at(1) is the screen at the space that closes the page; at(0) is the menu awaiting F1.
  EXPECT_EQ(at(1).row(11), "Page 23");
  EXPECT_EQ(mainMenu().selected, 5);
  EXPECT_TRUE(runState().proceed);
  // F1 on S (the last item) shows page 27.
  keys({End, F1, Space});
  EXPECT_EQ(mainLoopPass(), -10);
  EXPECT_EQ(at(-1).row(11), "Page 27");

  // An analysis's defaults menu: F1 twice on its own item 2, then Quit.
  AnalyticalDefaults d;
  // The pushed Transpose Data item carries help::TransposeData, which the test expects to open
  // page 13 when F1 is pressed on item 2.
  d.items.push_back(
      flagDefaultsItem('T', "Transpose Data", &Settings::transposeData, help::TransposeData));
  Report report;
  // Snapshots restart here: 0 at Down, 1 at the first F1, 2 at the first help's space, 3 at the
  // second F1 and 4 at the second help's space.
  rec.snapshots.clear();
  keys({Down, F1, Space, F1, Space, {'q', 0}});
  EXPECT_EQ(runAnalyticalDefaults(d, report, {}), DefaultsChoice::Quit);
  EXPECT_EQ(at(2).row(11), "Page 13");
  EXPECT_EQ(at(4).row(11), "Page 13") << "the same item after the help";
}

TEST_F(HelpScreen, MissingFileMessageOncePerPressInEveryMenu) {
  installHelp();
  // Counts snapshots whose row 11 opens with the missing-file message; each F1 adds one such
  // screen, the one taken at the space that closes it.
  auto messages = [&] {
    int n = 0;
    for (const Snapshot& s : rec.snapshots)
      if (s.row(11).rfind("Help file ZELK.HLP not found in directory ", 0) == 0) ++n;
    return n;
  };
  // Main menu: two presses, two messages, item E kept.
  mainMenu().selected = 5;
  keys({F1, Space});
  EXPECT_EQ(mainLoopPass(), -5);
  keys({F1, Space});
  EXPECT_EQ(mainLoopPass(), -5);
  EXPECT_EQ(messages(), 2);
  EXPECT_EQ(rec.bells(), 2);
  EXPECT_EQ(mainMenu().selected, 5);
  EXPECT_TRUE(runState().proceed);

  // An analysis's defaults menu (through the option menus' hook): F1 on
  // item 2, then Quit; the item stays highlighted and the menu goes on.
  AnalyticalDefaults d;
  d.items.push_back(
      flagDefaultsItem('T', "Transpose Data", &Settings::transposeData, help::TransposeData));
  Report report;
  rec.snapshots.clear();
  keys({Down, F1, Space, F1, Space, {'q', 0}});
  EXPECT_EQ(runAnalyticalDefaults(d, report, {}), DefaultsChoice::Quit);
  EXPECT_EQ(messages(), 2);
  // The menu's Q answer selects item 4 and returns Quit, even though F1 was pressed twice on item
  // 2.
  EXPECT_EQ(d.menu.selected, 4) << "Q chose item 4 after two helps on item 2";
  EXPECT_TRUE(runState().proceed);
}

TEST_F(HelpScreen, GeneralInformationShowsPagesOneToThreeBelowTheBanner) {
  writeHelpFile(dir, 117);
  auto& s = platform::screen();
  // Rows 1 to 10 hold a banner that the pages, drawn from row 11, must leave untouched.
  for (int r = 1; r <= 10; ++r) s.writeAt(1, r, "banner " + std::to_string(r));
  // One key per page; exactly three snapshots then show no further key was read.
  type("abc");
  showGeneralInformation();
  ASSERT_EQ(rec.snapshots.size(), 3u);
  for (int p = 1; p <= 3; ++p) {
    const Snapshot& shown = at(p - 1);
    EXPECT_EQ(shown.row(10), "banner 10");
    EXPECT_EQ(shown.row(11), "Page " + std::to_string(p));
    EXPECT_EQ(shown.row(23), "end " + std::to_string(p));
    EXPECT_EQ(shown.row(25), "Press any key to continue...");
  }
  EXPECT_TRUE(runState().proceed);
}

TEST_F(HelpScreen, HelpFileIsFoundInTheProgramDirectoryElseBesideTheProgram) {
  dir.dir("prog");
  dir.dir("build/resources");
  dir.dir("usr/bin");
  dir.dir("usr/share/zelkshar");
  const std::string exeInBuild = dir / "build/zelkshar";
  const std::string exeInstalled = dir / "usr/bin/zelkshar";
  // Nowhere: the name in the program directory (the message names it).
  EXPECT_EQ(findHelpFile(dir / "prog", exeInBuild), dir / "prog/ZELK.HLP");
  dir.file("build/resources/ZELK.HLP");
  dir.file("usr/share/zelkshar/ZELK.HLP");
  // An executable in a build tree finds the file in its resources directory, and one in usr/bin
  // finds it under usr/share/zelkshar.
  EXPECT_EQ(findHelpFile(dir / "prog", exeInBuild), dir / "build/resources/ZELK.HLP");
  EXPECT_EQ(findHelpFile(dir / "prog", exeInstalled), dir / "usr/share/zelkshar/ZELK.HLP");
  // An empty executable path leaves only the program directory, even though files exist beside
  // both executables.
  EXPECT_EQ(findHelpFile(dir / "prog", ""), dir / "prog/ZELK.HLP");
  dir.file("prog/ZELK.HLP");
  // A file in the program directory wins over the one beside the executable.
  EXPECT_EQ(findHelpFile(dir / "prog", exeInBuild), dir / "prog/ZELK.HLP");
}

}  // namespace
}  // namespace zk
