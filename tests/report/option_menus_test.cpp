/*
 * Tests the analysis option menus through a headless terminal. Each test queues keys, then runs a
 * menu until it returns or the queue runs dry, which throws HeadlessKeysExhausted while the menu
 * still waits. It then checks the screen rows, the shared settings and run state, and the written
 * config file. The fixture replaces the help-page and program-defaults hooks with recorders, so
 * tests can see which pages F1 asked for and how often program defaults ran. The two menu builders
 * fill AnalyticalDefaults the way an analysis does, for runAnalyticalDefaults to show.
 */
#include "report/option_menus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/program_hooks.h"
#include "headless_screen.h"
#include "platform/files.h"
#include "platform/headless_terminal.h"
#include "tui/file_prompts.h"
#include "tui/prompts.h"

namespace zk {
namespace {

using namespace platform::keys;

// A function-local static lets recordHelpPage, a plain function with no captures, reach the list;
// SetUp empties it before each test.
std::vector<int>& helpPages() {
  static std::vector<int> pages;
  return pages;
}
// Matches the helpPage hook; pages are appended in the order F1 asked for them, so tests compare
// the whole sequence.
void recordHelpPage(int page) { helpPages().push_back(page); }

// Global for the same reason as helpPages: the hook is a plain function pointer and cannot capture
// fixture state.
int programDefaultsCalls = 0;
void countProgramDefaults() { ++programDefaultsCalls; }

// Binary mode keeps the carriage returns, so config lines split on '\n' still end in '\r' as the
// save test expects.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class OptionMenus : public testing::HeadlessScreenTest {
 protected:
  // The base SetUp runs first. Then any input file name or open input file left by an earlier test
  // is dropped, and the recorders are installed.
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    inputFileName().clear();
    (void)inputFile().close();
    helpPages().clear();
    programDefaultsCalls = 0;
    programHooks().helpPage = recordHelpPage;
    programHooks().programDefaults = countProgramDefaults;
    // The config path points into a per-run temporary directory. The old file is removed so a save
    // writes a fresh 53-line file.
    dir_ = ::testing::TempDir() + "h4_option_menus/";
    std::filesystem::create_directories(dir_);
    runState().configPath = dir_ + "ZELK.CNF";
    std::filesystem::remove(runState().configPath);
  }
  void TearDown() override {
    // Hooks are cleared before the base TearDown, so no hook still points at this fixture's
    // recorders after the test.
    programHooks().helpPage = nullptr;
    programHooks().programDefaults = nullptr;
    HeadlessScreenTest::TearDown();
  }
  // The screen row holding `text`, or 0.
  static int rowWith(const std::string& text) {
    // Scans the 25 screen rows top to bottom and returns the first one containing the text.
    for (int r = 1; r <= 25; ++r)
      if (platform::screen().rowText(r).find(text) != std::string::npos) return r;
    return 0;
  }
  // True when the first character of `text` on the screen is highlighted
  // (menu background on menu text colour).
  static bool highlighted(const std::string& text) {
    const int r = rowWith(text);
    if (r == 0) return false;
    // find gives a 0-based offset, while cell takes 1-based columns, hence the +1.
    const int c = static_cast<int>(platform::screen().rowText(r).find(text)) + 1;
    // A highlighted entry is drawn with the menu background colour as its foreground, so only the
    // foreground is compared.
    return platform::screen().cell(c, r).fg == settings().menuBackgroundColor;
  }

  // The diversity analysis's menu, as its own Part gives it.
  AnalyticalDefaults diversityMenu() {
    AnalyticalDefaults d;
    // With top 10 the first item, O - Printed Output, lands on screen row 11.
    d.top = 10;
    d.left = 14;
    d.minWidth = 54;
    d.minHeight = 11;
    d.items = {
        {'T', "Transpose Data", [] { return yesNoText(settings().transposeData); },
         [] { settings().transposeData = !settings().transposeData; }, 13},
        {'L', "Log Base", [] { return std::string("Base 10"); }, [] {}, 68},
        {'I', "Diversity Index", [] { return std::string("Simpson"); }, [] {}, 69},
    };
    return d;
  }
  AnalyticalDefaults eigenMenu() {
    // Both items call the real choosers, so key sequences given to this menu pass into
    // chooseMinimumEigenvalue and enterTolerance.
    AnalyticalDefaults d;
    d.top = 10;
    d.left = 13;
    d.minWidth = 55;
    d.minHeight = 11;
    d.items = {
        {'E', "Minimum Eigenvalue", [] { return minEigenvalueText(settings().minEigenvalue); },
         chooseMinimumEigenvalue, 14},
        {'A', "Accuracy of Solution", [] { return accuracyText(settings().eigenTolerance); },
         enterTolerance, 15}};
    return d;
  }

  std::string dir_;
};

TEST(OptionTexts, ValueTextsOfTheSharedSettings) {
  // Settings are reset first because some texts read the shared settings.
  settings() = Settings{};
  EXPECT_EQ(destinationText(1), "File");
  EXPECT_EQ(destinationText(4), "Printer & Screen");
  EXPECT_EQ(transformText(5), "Log Ratio");
  EXPECT_EQ(transformText(4), "Square-Root");
  EXPECT_EQ(matrixFormatText(3), "Upper Half, Diag.");
  EXPECT_EQ(matrixFormatText(6), "None");
  // The three negative codes name the rules; any other value prints as a report cell of width 9
  // with 3 decimals, so 0.5 gives "    0.500".
  EXPECT_EQ(minEigenvalueText(-99997), "All");
  EXPECT_EQ(minEigenvalueText(-99999), "Kaiser's Rule");
  EXPECT_EQ(minEigenvalueText(-99998), "Jolliffe's Rule");
  EXPECT_EQ(minEigenvalueText(0.5), "    0.500");
  EXPECT_EQ(accuracyText(1.0E-6), " 1.0E-06");
  // Destination 5 is Screen Only; the item text pads the label so that "Default:" lines up with
  // the other items.
  settings().outputDestination = 5;
  EXPECT_EQ(destinationItemText(), "Output Destination             Default: Screen Only");
  EXPECT_EQ(defaultsItemText('T', "Transpose Data", "Yes"),
            "T - Transpose Data           Default: Yes");
}

TEST(OptionTexts, DefaultOutputNameByAnalysis) {
  // Analyses 1 and 6 get .OUT and analyses 2 and 5 get .OT2. The extension replaces everything
  // from the first dot of the file name, so "a.b.c" becomes "a.OUT". A name with no dot just gets
  // the extension appended.
  settings() = Settings{};
  struct Case {
    int analysis;
    const char* input;
    const char* output;
  } cases[] = {
      {1, "/data/DUNE.ZKS", "/data/DUNE.OUT"},
      {2, "/data/DUNE.ZKD", "/data/DUNE.OT2"},
      {5, "/data/DUNE.ZKD", "/data/DUNE.OT2"},
      {6, "/data/a.b.c", "/data/a.OUT"},
      {6, "/home/ann/v1.2/dune", "/home/ann/v1.2/dune.OUT"},  // a dot in a directory stays
  };
  for (const Case& c : cases) {
    // Set on every pass, because the suffix depends on the current analysis.
    runState().currentAnalysis = c.analysis;
    EXPECT_EQ(defaultOutputName(c.input), c.output) << c.input;
  }
}

TEST_F(OptionMenus, PrintoutItemsDependOnTheAnalysis) {
  // Analyses 1 and 3 show eight items, 2 and 4 show six, 5 and 6 show four. In every case Quit and
  // Save are the last two.
  const std::pair<int, std::size_t> counts[] = {{1, 8}, {3, 8}, {2, 6}, {4, 6}, {5, 4}, {6, 4}};
  for (auto [analysis, count] : counts)
    EXPECT_EQ(printoutItemTexts(analysis).size(), count) << "analysis " << analysis;
  const auto pca = printoutItemTexts(1);
  EXPECT_EQ(pca[0], "D - Print Data                     Default: Yes");
  EXPECT_EQ(pca[3], "R - Print Sorted Data              Default: No");
  EXPECT_EQ(pca[5], "O - Output Destination             Default: File & Screen");
  EXPECT_EQ(pca[6], "Q - Quit Menu");
  EXPECT_EQ(pca[7], "S - Save New Defaults");
  EXPECT_EQ(printoutItemTexts(2)[1], "M - Print Centered Matrix          Default: Yes");
  EXPECT_EQ(printoutItemTexts(4)[2], "M - Print Results Matrix           Default: Yes");
  const auto cluster = printoutItemTexts(5);
  // In cluster analysis Output Destination follows Print Data directly, so the analysis-specific
  // print items are missing.
  EXPECT_EQ(cluster[1].substr(0, 4), "O - ");
}

TEST_F(OptionMenus, PrintoutMenuTogglesSavesAndLeaves) {
  runState().currentAnalysis = analysis::PrincipalComponents;
  // Each letter acts on its item at once: d and r flip their flags, and s writes the config and
  // leaves the highlight on Save.
  type("drs");  // Print Data off, Print Sorted Data on, save
  keys({F1, Esc});
  choosePrintoutOptions();
  // An empty queue shows that Esc closed the menu without the test running out of keys.
  EXPECT_EQ(terminal.pending(), 0u);
  EXPECT_FALSE(settings().printData);
  EXPECT_TRUE(settings().printSortedData);
  // S wrote ZELK.CNF with the new values: line 36 is printData, 39 printSortedData.
  std::istringstream cnf(readFile(runState().configPath));
  std::vector<std::string> lines;
  for (std::string l; std::getline(cnf, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 53u);
  EXPECT_EQ(lines[35], "F\r");
  EXPECT_EQ(lines[38], "T\r");
  // F1 on the save item (highlighted after S) shows its page.
  EXPECT_EQ(helpPages(), std::vector<int>{4});
  EXPECT_EQ(runState().menuLevel, 1);
}

TEST_F(OptionMenus, PrintoutMenuOfClusterAnalysisHasFourItems) {
  runState().currentAnalysis = analysis::Cluster;
  // Each F1 records the page of the highlighted item, and Down moves on. The four pages 10, 12, 5
  // and 4 belong to D, O, Q and S.
  keys({F1, Down, F1, Down, F1, Down, F1});
  // The menu still waits for a key when the queue is empty, which the headless terminal reports by
  // throwing.
  EXPECT_THROW(choosePrintoutOptions(), platform::HeadlessKeysExhausted);
  EXPECT_EQ(helpPages(), (std::vector<int>{10, 12, 5, 4}));
  EXPECT_NE(rowWith("[ 2: Choose Printout Options ]"), 0);
  const int d = rowWith("D - Print Data");
  EXPECT_EQ(rowWith("O - Output Destination"), d + 1);
  EXPECT_EQ(rowWith("Q - Quit Menu"), d + 3);  // after a blank row
  EXPECT_EQ(rowWith("S - Save New Defaults"), d + 4);
  EXPECT_EQ(rowWith("T - Print"), 0);
}

TEST_F(OptionMenus, OutputDestinationMenuSetsTheScreenFlag) {
  struct Case {
    platform::Key key;
    int destination;
    bool screen;
  } cases[] = {
      {ch('p'), 2, false}, {ch('S'), 5, true}, {ch('f'), 1, false},
      {ch('r'), 4, true},  {Esc, 4, true},     {F1, 4, true},
  };
  // The cases run in order on shared settings. Esc and F1 leave destination 4 and its screen flag
  // from the preceding r case in place.
  for (const Case& c : cases) {
    terminal.push(c.key);
    // Each call reads exactly one key: letters in either case choose, while Esc and F1 return
    // without a change.
    chooseOutputDestination();
    EXPECT_EQ(settings().outputDestination, c.destination);
    EXPECT_EQ(settings().screenOutput, c.screen);
  }
  EXPECT_EQ(terminal.pending(), 0u);
}

TEST_F(OptionMenus, NoMatrixOutputOnlyInDistanceAnalysis) {
  runState().currentAnalysis = analysis::Distances;
  // N is only offered in the distance analysis; it sets format 6 and clears the derived
  // matrixOutput flag.
  type("n");
  chooseMatrixFormat();
  EXPECT_EQ(settings().matrixFormat, 6);
  EXPECT_FALSE(settings().matrixOutput);

  // Principal coordinates: five layouts, the first highlighted, 6 kept on Escape.
  runState().currentAnalysis = analysis::PrincipalCoordinates;
  // No keys are queued, so the menu draws and then throws. The test can still inspect the screen,
  // where the highlight starts on the first layout although the format is 6.
  EXPECT_THROW(chooseMatrixFormat(), platform::HeadlessKeysExhausted);
  EXPECT_EQ(rowWith("N - No Matrix Output"), 0);
  EXPECT_NE(rowWith("F - Full Matrix"), 0);
  EXPECT_TRUE(highlighted("U - Upper Half Matrix, No Diagonal"));
  EXPECT_FALSE(highlighted("F - Full Matrix"));
  while (windowDepth() > 0) popWindow(25);
  type("\x1b");
  chooseMatrixFormat();
  EXPECT_EQ(settings().matrixFormat, 6);
  type("o");
  chooseMatrixFormat();
  // O picks layout 4, and matrixOutput turns back on because the format is no longer 6.
  EXPECT_EQ(settings().matrixFormat, 4);
  EXPECT_TRUE(settings().matrixOutput);
}

TEST_F(OptionMenus, TransformationMenuKeepsTheDerivedFlag) {
  type("r");
  // R picks transform 5 and sets transformActive; Esc then keeps 5, and N (6) clears the flag.
  chooseTransformation();
  EXPECT_EQ(settings().transform, 5);
  EXPECT_TRUE(settings().transformActive);
  type("\x1b");
  chooseTransformation();
  EXPECT_EQ(settings().transform, 5);
  type("N");
  chooseTransformation();
  EXPECT_EQ(settings().transform, 6);
  EXPECT_FALSE(settings().transformActive);
}

TEST_F(OptionMenus, MinimumEigenvalueCodesAndTypedNumbers) {
  struct Case {
    std::vector<platform::Key> keys;
    double value;
  } cases[] = {
      {{ch('k')}, -99999}, {{ch('J')}, -99998},
      {{ch('a')}, -99997}, {{ch('e'), Esc, ch('1'), ch('.'), ch('5'), Enter}, 1.5},
      {{Esc}, 1.5},        {{F1, Esc}, 1.5},
  };
  for (const Case& c : cases) {
    for (auto k : c.keys) terminal.push(k);
    chooseMinimumEigenvalue();
    EXPECT_EQ(settings().minEigenvalue, c.value);
    EXPECT_EQ(terminal.pending(), 0u);
  }
  // Only the F1 case records a page, and it is the page of the E item.
  EXPECT_EQ(helpPages(), std::vector<int>{111});  // F1 on "E - Enter A Number"
}

TEST_F(OptionMenus, EnteringTheKaiserCodeShowsKaisersRule) {
  AnalyticalDefaults d = eigenMenu();
  Report report;
  // The first e selects the eigenvalue item and the second chooses entry of a number. The queued
  // Esc goes to the number prompt before the typed code.
  keys({ch('e'), ch('e'), Esc});
  type("-99999\r");
  EXPECT_THROW((void)runAnalyticalDefaults(d, report, {}), platform::HeadlessKeysExhausted);
  // A typed number equal to the Kaiser code is stored as that code and is then shown as Kaiser's
  // Rule, not as a number.
  EXPECT_EQ(settings().minEigenvalue, kEigenKaiser);
  EXPECT_NE(rowWith("E - Minimum Eigenvalue       Default: Kaiser's Rule"), 0);
  EXPECT_NE(rowWith("A - Accuracy of Solution     Default:  1.0E-06"), 0);
}

TEST_F(OptionMenus, DefaultsMenuHasTheCommonShape) {
  AnalyticalDefaults d = diversityMenu();
  Report report;
  // With no keys queued the menu draws and throws, so the layout can be read from the screen.
  EXPECT_THROW((void)runAnalyticalDefaults(d, report, {}), platform::HeadlessKeysExhausted);
  EXPECT_NE(rowWith("[ 2: Analytical Defaults ]"), 0);
  EXPECT_EQ(rowWith("O - Printed Output"), 11);
  EXPECT_EQ(rowWith("T - Transpose Data           Default: No"), 12);
  EXPECT_EQ(rowWith("L - Log Base                 Default: Base 10"), 13);
  EXPECT_EQ(rowWith("I - Diversity Index          Default: Simpson"), 14);
  // Program defaults, Quit, Run and Save follow the analysis items after one blank row.
  EXPECT_EQ(rowWith("P - Change Program Defaults"), 16);  // after a blank row
  EXPECT_EQ(rowWith("Q - Quit Analysis"), 17);
  EXPECT_EQ(rowWith("R - Run Analysis"), 18);
  EXPECT_EQ(rowWith("S - Save New Defaults"), 19);
  EXPECT_TRUE(highlighted("O - Printed Output"));
  // Zero-based offset 12, which is column 13, holds the item letter followed by a blank.
  EXPECT_EQ(platform::screen().rowText(11).substr(12, 2), "O ");
}

TEST_F(OptionMenus, DefaultsMenuHelpTogglesAndQuit) {
  AnalyticalDefaults d = diversityMenu();
  Report report;
  // Eight F1/Down pairs visit all eight items in order and record their help pages.
  for (int i = 0; i < 8; ++i) keys({F1, Down});
  // T flips Transpose Data, P calls the program-defaults hook once and returns to the menu, and Q
  // quits.
  type("tpq");
  EXPECT_EQ(runAnalyticalDefaults(d, report, {}), DefaultsChoice::Quit);
  EXPECT_EQ(helpPages(), (std::vector<int>{7, 13, 68, 69, 16, 6, 9, 4}));
  EXPECT_TRUE(settings().transposeData);
  EXPECT_EQ(programDefaultsCalls, 1);
  EXPECT_EQ(runState().menuLevel, 1);
  EXPECT_EQ(windowDepth(), 0);
  EXPECT_EQ(d.menu.selected, 6);  // remembered for the next showing
  // Escape quits too and closes the input file.
  const std::string input = dir_ + "IN.ZKS";
  // An open input file is needed here because Escape is expected to close it.
  std::ofstream(input) << "x\n";
  ASSERT_EQ(inputFile().open(input), 0);
  type("\x1b");
  EXPECT_EQ(runAnalyticalDefaults(d, report, {}), DefaultsChoice::Quit);
  EXPECT_FALSE(inputFile().isOpen());
}

TEST_F(OptionMenus, EscapeAtTheOutputPromptBringsTheMenuBack) {
  settings().outputDestination = 1;
  // recomputeDerived brings the derived flags, such as screenOutput, in line with the new
  // destination.
  settings().recomputeDerived();
  runState().currentAnalysis = analysis::Diversity;
  inputFileName() = dir_ + "DUNE.ZKS";
  AnalyticalDefaults d = diversityMenu();
  Report report;
  // R runs the analysis and, with destination File, prompts for an output name that is suggested
  // from the input name.
  type("r");
  // An empty name brings the menu back instead of opening a report; q then quits, and proceed is
  // left true.
  keys({Esc, Enter});  // empty the suggested name and give it
  type("q");
  EXPECT_EQ(runAnalyticalDefaults(d, report, {}), DefaultsChoice::Quit);
  EXPECT_EQ(terminal.pending(), 0u);
  EXPECT_TRUE(runState().proceed);
  EXPECT_FALSE(report.isOpen());
}

TEST_F(OptionMenus, RunOpensTheReportForTheDestination) {
  runState().currentAnalysis = analysis::Diversity;
  inputFileName() = dir_ + "DUNE.ZKS";
  std::filesystem::remove(dir_ + "DUNE.OUT");
  // Destination 3 both writes a file and echoes to the screen, so the name prompt appears and the
  // opened file is announced on screen.
  settings().outputDestination = 3;  // File & Screen
  settings().recomputeDerived();
  AnalyticalDefaults d = diversityMenu();
  Report report;
  type("r\r");  // accept the suggested DUNE.OUT
  // The header facts are the title and the row and column counts that appear in the header line
  // "File of 20 rows x 30".
  EXPECT_EQ(runAnalyticalDefaults(d, report, ReportHeaderFacts{"Dune", 20, 30}),
            DefaultsChoice::Run);
  ASSERT_TRUE(report.isOpen());
  EXPECT_EQ(report.outputFileName(), dir_ + "DUNE.OUT");
  EXPECT_NE(rowWith("Output file - " + dir_ + "DUNE.OUT"), 0);
  report.close();
  const std::string text = readFile(dir_ + "DUNE.OUT");
  EXPECT_EQ(text.substr(0, 22), "*********************\n");
  EXPECT_NE(text.find("Input file name  - " + dir_ + "DUNE.ZKS\n"), std::string::npos);
  EXPECT_NE(text.find("Output file name - " + dir_ + "DUNE.OUT\n"), std::string::npos);
  EXPECT_NE(text.find("DIVERSITY INDICES\n=================\n\nDune\n\nFile of 20 rows x 30"),
            std::string::npos);

  // Screen Only: a null sink, the header goes nowhere, nothing is asked.
  settings().outputDestination = 5;
  settings().recomputeDerived();
  type("r");
  EXPECT_EQ(runAnalyticalDefaults(d, report, {}), DefaultsChoice::Run);
  EXPECT_TRUE(report.isOpen());
  EXPECT_EQ(terminal.pending(), 0u);
  report.close();
}

}  // namespace
}  // namespace zk
