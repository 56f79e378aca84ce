/*
 * Drives programDefaultsMenu and its submenus on a headless screen. A RecordingTerminal supplies
 * queued keys, keeps a snapshot of the screen at each key read and counts bells, and the tests
 * check what was drawn and what ended up in settings(). The fixture gives each test a fresh
 * temporary directory to serve as current directory, data path and home of ZELK.CNF, and sends F1
 * help requests to a recorder through programHooks(). runMenu demands that every queued key is
 * used and that the menu level and window stack come back as they were. The last tests enter the
 * menu from the analytical defaults menu through the programDefaults hook.
 */
#include "shell/program_defaults.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/program_hooks.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "headless_screen.h"
#include "platform/system.h"
#include "recording_terminal.h"
#include "report/option_menus.h"
#include "tui/file_prompts.h"
#include "tui/menu.h"

namespace zk {
namespace {

using namespace platform::keys;

// Help pages asked for through the help hook, in order. The list is a function-local static so
// that the plain function recordHelpPage can append to it, and each test or case clears it first.
std::vector<int>& helpPages() {
  static std::vector<int> pages;
  return pages;
}
void recordHelpPage(int page) { helpPages().push_back(page); }

// Binary mode keeps the CR LF line ends of ZELK.CNF, which cnfLine splits on.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Line n (1-based) of a ZELK.CNF text.
std::string cnfLine(const std::string& text, int n) {
  // Each pass moves start to just past the next CR LF. For "a\r\nb\r\n" and n = 2, start becomes 1
  // + 2 = 3 and the result is "b".
  std::size_t start = 0;
  for (int i = 1; i < n; ++i) start = text.find("\r\n", start) + 2;
  return text.substr(start, text.find("\r\n", start) - start);
}

class ProgramDefaults : public testing::HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    // The recording terminal is attached before anything is drawn, so every screen the menu shows
    // at a key read is kept as a snapshot.
    platform::screen().attach(&rec);
    helpPages().clear();
    // F1 now only records the page number, so the tests see which page each item asks for without
    // a help screen being drawn.
    programHooks().helpPage = recordHelpPage;
    // mkdtemp replaces the X's in place, so tmpl then holds the name of the new directory.
    char tmpl[] = "/tmp/zk-defaults-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    oldDir_ = platform::currentDirectory();
    ASSERT_EQ(::chdir(tmpl), 0);
    // dir_ is read back from the platform after chdir, so later comparisons with
    // platform::currentDirectory() use the same spelling of the path.
    dir_ = platform::currentDirectory();
    // Saves and directory changes made by the menu land in the temporary directory only.
    runState().configPath = dir_ + "/ZELK.CNF";
    settings().dataPath = dir_;
    runState().currentAnalysis = analysis::ProgramDefaults;
  }
  void TearDown() override {
    // The hooks are process-wide, so they are cleared to keep one test's hooks from reaching the
    // next.
    programHooks().helpPage = nullptr;
    programHooks().programDefaults = nullptr;
    (void)::chdir(oldDir_.c_str());
    // Go back to the starting directory, then remove the temporary one with all its files; a
    // failure goes into ec instead of throwing.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    HeadlessScreenTest::TearDown();
  }
  void keys(std::initializer_list<platform::Key> ks) {
    for (auto k : ks) rec.push(k);
  }
  void type(const std::string& text) { rec.type(text); }
  // Runs the defaults menu on the queued keys; all of them must be used and
  // the menu level and window stack must be as before.
  void runMenu() {
    // Taken before the menu runs, so runMenu can check that the menu unwinds fully even after
    // submenus or errors.
    const int level = runState().menuLevel;
    const int depth = windowDepth();
    programDefaultsMenu();
    EXPECT_EQ(rec.pending(), 0u);
    EXPECT_EQ(runState().menuLevel, level);
    EXPECT_EQ(windowDepth(), depth);
  }
  // The last screen (at a key read) that showed `text`.
  const testing::Snapshot& lastWith(const std::string& text) const {
    // Searches from the newest snapshot, so it finds the latest screen that showed the text.
    for (auto it = rec.snapshots.rbegin(); it != rec.snapshots.rend(); ++it)
      if (it->contains(text)) return *it;
    // On a miss the test is marked failed, and the newest snapshot is still returned so the caller
    // can carry on.
    ADD_FAILURE() << "never on the screen: " << text;
    return rec.snapshots.back();
  }
  bool saw(const std::string& text) const { return rec.sawText(text); }

  testing::RecordingTerminal rec;
  std::string dir_, oldDir_;
};

TEST_F(ProgramDefaults, DefaultsMenuStandsWhereItBelongsAndQuitReturns) {
  // "Q" alone leaves at once, so snapshot 0 is the menu as first drawn.
  type("Q");
  runMenu();
  const testing::Snapshot& s = rec.snapshots.at(0);
  // The top frame row, starting in column 18, carries the menu title with the menu level 2.
  EXPECT_EQ(s.row(9), std::string(17, ' ') + "\xD5[ 2: Choose Default Option to Change ]" +
                          std::string(4, '\xCD') + "\xB8");
  const char* items[] = {"C - Screen Colors",
                         "P - Data File And Work File Path",
                         "E - Data File Extension",
                         "O - Output Format",
                         "G - Graphics Options",
                         "",
                         "R - Reread Configuration File ZELK.CNF",
                         "S - Save Defaults to File ZELK.CNF",
                         "Q - Quit, Return to Previous Menu"};
  // The nine entries fill rows 11 to 19. The empty sixth entry must be a framed blank row 42
  // columns wide, and the other rows are compared only over their expected prefix.
  for (int i = 0; i < 9; ++i) {
    const std::string expected = std::string(items[i]).empty()
                                     ? std::string(17, ' ') + "\xB3" + std::string(42, ' ') + "\xB3"
                                     : std::string(17, ' ') + "\xB3  " + items[i];
    EXPECT_EQ(s.row(11 + i).substr(0, expected.size()), expected) << items[i];
  }
  EXPECT_EQ(s.row(21), std::string(17, ' ') + "\xD4[ F1-Help ]" + std::string(31, '\xCD') + "\xBE");
}

// Each case presses F1 and then Down once per expected page, so every item's help is asked for in
// menu order. Esc then leaves the submenu and the defaults menu.
TEST_F(ProgramDefaults, F1ShowsTheHelpPageOfEveryItemOfEveryMenu) {
  struct Case {
    const char* menu;
    std::string enter;  // keys from the defaults menu into the menu
    std::vector<int> pages;
  };
  // The defaults list has eight pages, one for each lettered entry of the menu; the blank row has
  // none.
  const Case cases[] = {
      {"defaults", "", {73, 74, 75, 76, 99, 77, 4, 5}},
      {"colours", "C", {78, 79, 80, 81, 82, 83, 84, 5, 4}},
      {"extensions", "E", {85, 86, 87, 88, 89, 90, 5}},
      {"output format", "O", {91, 92, 93, 94, 95, 96, 97, 98, 4, 5}},
      {"graphics", "G", {100, 101, 102, 103, 104, 105, 106, 4, 5}},
  };
  for (const Case& c : cases) {
    helpPages().clear();
    rec.clear();
    type(c.enter);
    for (std::size_t i = 0; i < c.pages.size(); ++i) keys({F1, Down});
    keys({Esc});
    if (!c.enter.empty()) keys({Esc});
    runMenu();
    EXPECT_EQ(helpPages(), c.pages) << c.menu;
  }
}

// Letters choose colours by position in the list, A for 0 up to P for 15, so B is 1, E is 4, G is
// 6, H is 7 and O is 14. When a choice would equal the colour it is drawn on, the text takes the
// bright form 8 higher: blue 1 on blue becomes 9, 6 becomes 14, and 7 becomes 15.
TEST_F(ProgramDefaults, ChosenColoursNeverLeaveTextInvisible) {
  struct Case {
    const char* what;
    std::function<void(Settings&)> before;
    std::string keys;  // in the colours menu
    std::function<bool(const Settings&)> check;
  };
  const Case cases[] = {
      {"blue text on blue gives light blue", [](Settings&) {}, "TB",
       [](const Settings& s) { return s.textColor == 9 && s.backgroundColor == 1; }},
      {"blue menu text on blue gives light blue", [](Settings&) {}, "XB",
       [](const Settings& s) { return s.menuTextColor == 9; }},
      {"a background like the text brightens the text", [](Settings& s) { s.textColor = 6; }, "BG",
       [](const Settings& s) { return s.backgroundColor == 6 && s.textColor == 14; }},
      {"a menu background like the menu text brightens it",
       [](Settings& s) { s.menuTextColor = 7; }, "AH",
       [](const Settings& s) { return s.menuBackgroundColor == 7 && s.menuTextColor == 15; }},
      {"yellow text", [](Settings&) {}, "TO", [](const Settings& s) { return s.textColor == 14; }},
      {"frame colour", [](Settings&) {}, "FE",
       [](const Settings& s) { return s.menuFrameColor == 4; }},
      {"escape keeps the colour", [](Settings&) {}, "T\x1b",
       [](const Settings& s) { return s.textColor == 15; }},
  };
  for (const Case& c : cases) {
    // Every case starts from default settings, with the data path kept in the temporary directory.
    settings() = Settings{};
    settings().dataPath = dir_;
    c.before(settings());
    rec.clear();
    // "C" enters the colours menu, and "QQ" leaves it and then the defaults menu.
    type("C" + c.keys + "QQ");
    runMenu();
    EXPECT_TRUE(c.check(settings())) << c.what;
    // The base colours follow at once: the screen head is drawn in them.
    EXPECT_EQ(platform::screen().cell(1, 1).fg, settings().textColor) << c.what;
    EXPECT_EQ(platform::screen().cell(1, 1).bg, settings().backgroundColor) << c.what;
  }
  // LightBlue, colour 9, appears in the colours menu after the first case.
  EXPECT_TRUE(saw("T - Text Color              Default: LightBlue"));
}

TEST_F(ProgramDefaults, ColourListsShowSixteenOrEightColoursOpenOnTheCurrentOne) {
  settings().textColor = 14;       // Yellow
  settings().backgroundColor = 4;  // Red
  // Enter takes the highlighted colour: each list opened on the current one.
  type("CT\rB\rQQ");
  runMenu();
  EXPECT_EQ(settings().textColor, 14);
  EXPECT_EQ(settings().backgroundColor, 4);
  const testing::Snapshot& text = rec.snapshots.at(2);             // the list of 16
  // The sixteen-colour list spans rows 5 to 24 from column 29.
  EXPECT_EQ(text.row(5).substr(28, 18), std::string(18, '\xB0'));  // frame from column 29
  EXPECT_EQ(text.row(7).substr(28, 12), "\xB0  A - Black");
  EXPECT_EQ(text.row(22).substr(31, 9), "P - White");
  EXPECT_EQ(text.row(24).substr(28, 18), std::string(18, '\xB0'));
  const testing::Snapshot& back = rec.snapshots.at(4);  // the 8 background colours
  // The background list spans rows 9 to 20 and stops at H, its eighth colour.
  EXPECT_EQ(back.row(9).substr(28, 18), std::string(18, '\xB0'));
  EXPECT_EQ(back.row(11).substr(28, 12), "\xB0  A - Black");
  EXPECT_EQ(back.row(18).substr(31, 13), "H - LightGray");
  EXPECT_FALSE(back.contains("I - DarkGray"));
  EXPECT_EQ(back.row(20).substr(28, 18), std::string(18, '\xB0'));
}

TEST_F(ProgramDefaults, ResetBlackAndWhiteAndTheScreenHeadInsideAnAnalysis) {
  // Inside an analysis, the screen head is drawn with the analysis name, the input file and the
  // data title.
  runState().currentAnalysis = analysis::Distances;
  inputFileName() = "/data/PONDS.ZKS";
  runState().dataTitle = "Pond survey 1989";
  // "R" in the colours menu resets the six colours to the values checked below.
  type("CRQQ");
  runMenu();
  const Settings& s = settings();
  EXPECT_EQ(s.textColor, 7);
  EXPECT_EQ(s.errorColor, 15);
  EXPECT_EQ(s.backgroundColor, 0);
  EXPECT_EQ(s.menuTextColor, 7);
  EXPECT_EQ(s.menuBackgroundColor, 0);
  EXPECT_EQ(s.menuFrameColor, 7);
  // Only screens after the reset show LightGray, so this is the redrawn colours menu over the new
  // head.
  const testing::Snapshot& after = lastWith("Default: LightGray");
  EXPECT_NE(after.row(2).find("DISTANCES & SIMILARITIES"), std::string::npos);
  EXPECT_EQ(after.row(5), "Input File - /data/PONDS.ZKS");
  EXPECT_EQ(after.row(6), "");
  EXPECT_EQ(after.row(7), "Pond survey 1989");
  EXPECT_EQ(platform::screen().cell(1, 5).fg, 7);
  EXPECT_EQ(platform::screen().cell(1, 5).bg, 0);
}

TEST_F(ProgramDefaults, ExtensionsGetTheirDotAreCutAndUpperCased) {
  // A dot is put in front if there is none, the name is cut to three characters after the dot and
  // upper-cased: "ABCD" gives ".ABC". An empty name stays empty.
  EXPECT_EQ(normaliseExtension("zks"), ".ZKS");
  EXPECT_EQ(normaliseExtension("ABCD"), ".ABC");
  EXPECT_EQ(normaliseExtension(".txt"), ".TXT");
  EXPECT_EQ(normaliseExtension(""), "");

  // The literal is split after each "\x1b" because a hex escape would otherwise swallow the hex
  // digits that follow, such as the A of "ABCD".
  type(
      "ER\x1bzks\rP\x1b"
      "ABCD\rE\x1b\rO\x1bord2\rQQ");
  runMenu();
  const Settings& s = settings();
  EXPECT_EQ(s.rawDataExt, ".ZKS");
  EXPECT_EQ(s.matrixInputExt, ".ABC");
  EXPECT_EQ(s.outputExt, ".OUT");  // an empty answer keeps it
  // "ord2" is cut to three letters after the dot.
  EXPECT_EQ(s.treeOrderExt, ".ORD");
  EXPECT_TRUE(saw("Enter new default extension => "));
  EXPECT_TRUE(saw("P - PCO & Cluster Input     Default: .ABC"));
  EXPECT_TRUE(saw("Q - Quit, Return to Configure Menu"));
}

// Each refused value must ring exactly one bell and show the bounds message. The accepted value
// lands in the field named by the member pointer.
TEST_F(ProgramDefaults, OutputFormatEntriesKeepTheirBounds) {
  struct Case {
    char letter;
    std::vector<std::string> refused;
    std::string accepted;
    int16_t Settings::*field;
    int expected;
    std::string bounds;
    std::string prompt;
  };
  const Case cases[] = {
      {'P',
       {"39", "32768"},
       "132",
       &Settings::pageWidth,
       132,
       "Enter only a number between 40 and 32767",
       "Enter new page or screen width."},
      {'C',
       {"0", "101"},
       "100",
       &Settings::resultsColumnWidth,
       100,
       "Enter only a number between 1 and 100",
       "  (Width less than 8 may cause truncation"},
      {'D',
       {"-1", "12"},
       "11",
       &Settings::resultsDecimals,
       11,
       "Enter only a number between 0 and 11",
       "Enter new decimal place format."},
      {'O',
       {"0", "101"},
       "1",
       &Settings::dataColumnWidth,
       1,
       "Enter only a number between 1 and 100",
       "Enter new data output column width."},
      {'E',
       {"12"},
       "0",
       &Settings::dataDecimals,
       0,
       "Enter only a number between 0 and 11",
       "Enter new decimal place format."},
  };
  for (const Case& c : cases) {
    rec.clear();
    rec.snapshots.clear();
    const int bells = rec.bells();
    // "O" enters the output format menu and the letter opens that entry's prompt. Each answer is
    // sent as Esc, the text, and Enter.
    type(std::string("O") + c.letter);
    for (const std::string& v : c.refused) type("\x1b" + v + "\r");
    type("\x1b" + c.accepted + "\rQQ");
    runMenu();
    EXPECT_EQ(settings().*c.field, c.expected) << c.letter;
    EXPECT_EQ(rec.bells() - bells, static_cast<int>(c.refused.size())) << c.letter;
    EXPECT_TRUE(saw(c.bounds)) << c.letter;
    EXPECT_TRUE(saw(c.prompt)) << c.letter;
  }
  EXPECT_TRUE(saw("P - Page Width             Default: 132"));
  // Screen output method and snow check toggle and show their texts.
  rec.snapshots.clear();
  // "M" and "V" each toggle their setting once, from direct video to BIOS output and from snow
  // check off to on.
  type("OMVQQ");
  runMenu();
  EXPECT_FALSE(settings().directVideo);
  EXPECT_TRUE(settings().checkSnow);
  EXPECT_TRUE(saw("M - Screen Output Method   Default: BIOS Output (Slow)"));
  EXPECT_TRUE(saw("V - Check for Video \"Snow\" Default: On"));
}

TEST_F(ProgramDefaults, PrinterCodesAreCheckedAndCleaned) {
  struct Case {
    const char* typed;
    bool valid;
    const char* result;  // cleaned text, or the bad number
  };
  // checkPrinterCodes keeps what follows the first backslash with all blanks removed and a
  // trailing backslash dropped. A number above 255, a non-number, or an empty code between two
  // backslashes makes it fail and puts that code in bad.
  const Case cases[] = {
      {"27 69", true, "27 69"},  // no backslash: kept as typed
      {"\\27\\300", false, "300"},
      {"bold\\27\\69", true, "\\27\\69"},
      {"\\27\\69\\", true, "\\27\\69"},
      {" \\ 27 \\ 6 9 ", true, "\\27\\69"},
      {"\\15\\27\\83\\0\\27\\65\\6", true, "\\15\\27\\83\\0\\27\\65\\6"},
      {"\\256", false, "256"},
      {"\\27\\x", false, "x"},
      {"\\27\\\\69", false, ""},
      {"\\", true, ""},
  };
  for (const Case& c : cases) {
    // Both outputs start as "unchanged", and only the one the result selects is checked.
    std::string cleaned = "unchanged", bad = "unchanged";
    EXPECT_EQ(checkPrinterCodes(c.typed, cleaned, bad), c.valid) << c.typed;
    EXPECT_EQ(c.valid ? cleaned : bad, c.result) << c.typed;
  }

  // Reset codes are set beforehand so that the empty answer visibly clears them.
  settings().printerResetCodes = "\\27\\64";
  const int bells = rec.bells();
  // "OR" asks for the start codes: "\27\300" is refused with a bell, then "bold\27\69" is accepted
  // and cleaned. Esc and Enter at the reset-code prompt give the empty answer.
  type(
      "OR\x1b\\27\\300\r\x1b"
      "bold\\27\\69\r\x1b\rQQ");
  runMenu();
  EXPECT_EQ(settings().printerStartCodes, "\\27\\69");
  EXPECT_EQ(settings().printerResetCodes, "");  // an empty answer: no codes
  EXPECT_EQ(rec.bells() - bells, 1);
  const testing::Snapshot& refused = lastWith("Error in printer code");
  const int r = refused.rowOf("Error in printer code");
  EXPECT_EQ(refused.row(r), "Error in printer code, code \"300\" is not valid");
  EXPECT_EQ(refused.row(r + 1), "  Codes must be within the range of 0-255");
  EXPECT_EQ(refused.row(r + 2), "  Try again");
  EXPECT_TRUE(
      saw("    \\15\\27\\83\\0\\27\\65\\6 - tiny print (compressed, superscript, & 12 "
          "lines/inch)"));
  EXPECT_TRUE(saw("  (\\27\\64 for Epson Printer):"));
}

TEST_F(ProgramDefaults, GraphicsOptionsToggleAndAskWithinBounds) {
  // "A" takes -5 as plots per analysis. "P", "L", "W", "M" and "E" each toggle one option. "G"
  // refuses 0 for plots per page and then takes 4; the split literals keep the hex escapes from
  // swallowing "0" and "4".
  type(
      "GA\x1b-5\rPLWMEG\x1b"
      "0\r\x1b"
      "4\rQQ");
  runMenu();
  const Settings& s = settings();
  // The negative answer is stored as typed, and the menu shows it as "Ask".
  EXPECT_EQ(s.plotsPerAnalysis, -5);
  EXPECT_FALSE(s.graphicScatterplots);
  EXPECT_TRUE(s.userLabels);
  EXPECT_TRUE(s.wideTextPlots);
  EXPECT_TRUE(s.graphics400Line);
  EXPECT_TRUE(s.epsonGraphics);
  EXPECT_EQ(s.plotsPerPage, 4);
  EXPECT_TRUE(saw("Enter only a number between 1 and 32767"));
  const testing::Snapshot& menu = lastWith("Choose Graphics Default to Change");
  for (const char* line :
       {"P - Scatterplot Type       Default: Text", "W - Wide Text Plots        Default: Yes",
        "G - Plots Per Page         Default: 4", "L - Data Labels Type       Default: User Labels",
        "M - 400 Line Graphics Mode Default: Yes", "A - Plots Per Analysis     Default: Ask",
        "E - Print graphics, Epson  Default: Yes", "Q - Quit, Return to Output Format Menu"})
    EXPECT_TRUE(menu.contains(line)) << line;
  EXPECT_TRUE(saw("Enter new number of scatterplots per analysis (-1 to ask every time)."));
}

TEST_F(ProgramDefaults, DataAndWorkFileDirectories) {
  std::filesystem::create_directories(dir_ + "/sub");
  std::filesystem::create_directories(dir_ + "/work");
  // Esc and Enter keep both; the work files follow the data directory.
  type("P\x1b\r\x1b\rQ");
  runMenu();
  EXPECT_EQ(settings().dataPath, dir_);
  // An empty work drive is what makes the work-file prompt show the data directory.
  EXPECT_EQ(settings().workDrive, "");
  EXPECT_TRUE(saw("Default data file drive\\path is currently - " + dir_));
  EXPECT_TRUE(saw("Drive for storage of temporary work files is currently - " + dir_));

  // A new data directory; a missing work directory is refused, then one is set.
  rec.snapshots.clear();
  const int bells = rec.bells();
  // The relative answer "sub" is taken against the current directory and stored as a full path,
  // which also becomes the current directory. "nowhere" does not exist, so it is refused with a
  // bell before the absolute work directory is given.
  type(
      "P\x1bsub\r\x1b"
      "nowhere\r\x1b" +
      dir_ + "/work\rQ");
  runMenu();
  EXPECT_EQ(settings().dataPath, dir_ + "/sub");
  EXPECT_EQ(platform::currentDirectory(), dir_ + "/sub");
  EXPECT_EQ(settings().workDrive, dir_ + "/work");
  EXPECT_EQ(rec.bells() - bells, 1);
  EXPECT_TRUE(saw("New data file drive\\path - " + dir_ + "/sub"));
  EXPECT_TRUE(saw("Invalid drive specification or no disk present, try again..."));

  // A directory whose full name would not fit in ZELK.CNF is refused too.
  const std::string deep = dir_ + "/" + std::string(40, 'd') + "/" + std::string(40, 'e');
  std::filesystem::create_directories(deep);
  // The data prompt is kept. The deep directory is refused at the work-file prompt with a second
  // bell, then Esc and Enter keep the work directory. No "Q" is queued here, so these keys and the
  // ones on the next line run in one menu session.
  type("P\x1b\r\x1b" + deep + "\r\x1b\r");
  // Esc then Enter at the work-file prompt keeps the directory set before.
  type("P\x1b\r\x1b\rQ");
  runMenu();
  EXPECT_EQ(settings().workDrive, dir_ + "/work");
  EXPECT_EQ(rec.bells() - bells, 2);
}

TEST_F(ProgramDefaults, SaveWritesAndRereadReadsTheConfigurationFile) {
  // C, T and O set text colour 14. "S" saves from inside the colours menu, then "Q" leaves it, and
  // "S" saves again from the defaults menu.
  type("CTOSQS");  // yellow text, save in the colours menu, quit, save again
  type("Q");
  runMenu();
  const std::string saved = readFile(runState().configPath);
  EXPECT_EQ(cnfLine(saved, 7), "14");

  // A changed file: red background, a data directory of its own.
  std::filesystem::create_directories(dir_ + "/data");
  // Every other field keeps its default, so the reread also brings text colour 15 back.
  Settings other;
  other.dataPath = dir_ + "/data";
  other.backgroundColor = 4;
  other.pageWidth = 132;
  {
    std::ofstream out(runState().configPath, std::ios::binary);
    writeSettingsTo(out, other);
  }
  // "R" rereads the file: the settings, the current directory and the screen colours all follow
  // it.
  type("RQ");
  runMenu();
  EXPECT_EQ(settings().backgroundColor, 4);
  EXPECT_EQ(settings().textColor, 15);
  EXPECT_EQ(settings().pageWidth, 132);
  EXPECT_EQ(settings().dataPath, dir_ + "/data");
  EXPECT_EQ(platform::currentDirectory(), dir_ + "/data");
  EXPECT_EQ(platform::screen().cell(1, 1).bg, 4);
}

TEST_F(ProgramDefaults, FromAnAnalysisMenuAndBackToIt) {
  // With this hook set, the analysis menu's "P" opens the defaults menu one level deeper.
  programHooks().programDefaults = programDefaultsMenu;
  runState().currentAnalysis = analysis::Distances;
  AnalyticalDefaults d;
  Report report;
  type("P");  // the analysis menu's "P - Change Program Defaults"
  type("Q");  // back to the analysis menu
  type("Q");  // and out of the analysis
  EXPECT_EQ(runAnalyticalDefaults(d, report, {}), DefaultsChoice::Quit);
  EXPECT_EQ(rec.pending(), 0u);
  // The three snapshots are the analysis menu, the defaults menu at level 3, and the analysis menu
  // again with the defaults window gone.
  ASSERT_EQ(rec.snapshots.size(), 3u);
  EXPECT_TRUE(rec.snapshots[1].contains("[ 3: Choose Default Option to Change ]"));
  EXPECT_TRUE(rec.snapshots[2].contains("[ 2: Analytical Defaults ]"));
  EXPECT_FALSE(rec.snapshots[2].contains("Choose Default Option to Change"));
}

TEST_F(ProgramDefaults, AFailedSaveReturnsToTheMainMenuFromAnAnalysis) {
  programHooks().programDefaults = programDefaultsMenu;
  runState().currentAnalysis = analysis::Distances;
  // A directory at the configuration path makes the save fail.
  std::filesystem::create_directories(runState().configPath);  // not writable as a file
  AnalyticalDefaults d;
  Report report;
  type("PS");
  // The failed save prints "Returning to main menu..." and waits for a key; the space answers it.
  type(" ");  // "Press any key to continue..." after "Returning to main menu..."
  EXPECT_EQ(runAnalyticalDefaults(d, report, {}), DefaultsChoice::Quit);
  EXPECT_EQ(rec.pending(), 0u);
  // proceed is false after the failed save, while the analytical defaults menu returns Quit.
  EXPECT_FALSE(runState().proceed);
  EXPECT_TRUE(saw("Returning to main menu..."));
}

}  // namespace
}  // namespace zk
