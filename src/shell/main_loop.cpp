/*
 * Runs the whole program. runZelkshar opens the curses terminal and installs the exit procedure
 * and help hooks. startUp then prepares directories, settings, the memory check and work-file
 * names, the title screen is shown, and mainLoopPass repeats without end. Control leaves only
 * through platform::halt, from shutDown on Quit or from a stop elsewhere, so the exit handler does
 * the final cleanup. The steps share state through runState(), settings() and programHooks(),
 * whose menu actions must be set before the loop dispatches to them.
 */
#include "shell/main_loop.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>

#include "core/batch_answers.h"
#include "core/program_hooks.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "core/work_files.h"
#include "platform/clock.h"
#include "platform/curses_terminal.h"
#include "platform/io_result.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/system.h"
#include "report/title_box.h"
#include "shell/exit_handler.h"
#include "tui/colours.h"
#include "tui/file_prompts.h"
#include "tui/help.h"
#include "tui/help_pages.h"
#include "tui/io_check.h"
#include "tui/settings_file.h"

namespace zk {

namespace {
// Bytes that must be free at start; the shortage message adds platform::programMemory() to this
// for the figure it asks for.
constexpr uint64_t kMinimumFreeMemory = 20900;

// ZELK in block letters, 6 rows of 7-column letters with 3 columns between.
constexpr const char* kBanner[6] = {
    "#######   #######   ##        ##   ##", "     ##   ##        ##        ##  ## ",
    "   ##     #####     ##        ####   ", "  ##      ##        ##        ####   ",
    " ##       ##        ##        ##  ## ", "#######   #######   #######   ##   ##",
};

}  // namespace

// The item number itself indexes menuActions; numbers outside 1..10 are ignored.
void setMenuAction(int item, MenuAction action) {
  if (item >= 1 && item <= 10) programHooks().menuActions[static_cast<std::size_t>(item)] = action;
}
void setMainHelpAction(HelpAction action) { programHooks().mainMenuHelp = action; }

void installHelp() {
  // Item 0 is the title screen's F1.
  setMainHelpAction([](int item) { item == 0 ? showGeneralInformation() : mainMenuHelp(item); });
  programHooks().helpPage = showHelpPage;
}

void buildMainMenu(Menu& m) {
  m = Menu{};
  for (const char* t :
       {"A - Principal Components Analysis", "B - Principal Coordinates Analysis",
        "C - Correspondence Analysis", "D - Distances and Similarities", "E - Cluster Analysis",
        "F - Diversity", "M - Manipulate Data", "P - Change Program Defaults", "Q - Quit ZELK ",
        "S - Change Drive or Subdirectory"})
    m.add(t);
  // The chosen item number becomes runState().currentAnalysis, so items A..M (1..7) match
  // titleBoxText's titles and P (8) gets the program name.
  m.gapBeforeLast(4);  // a blank row before the utilities
  m.menuTitle = "Choose analysis desired  - \x18\x19";
  m.top = 9;
  m.left = 22;
  m.minWidth = 40;
  m.minHeight = 13;
  m.frameChars = kFrameMenu;
  m.hasHelp = true;
  m.selected = 1;
}

Menu& mainMenu() {
  // Built on first call only; every pass reuses this record, so what selectMenu leaves in it
  // carries over.
  static Menu m = [] {
    Menu built;
    buildMainMenu(built);
    return built;
  }();
  return m;
}

void startUp() {
  RunState& run = runState();
  Settings& st = settings();
  auto& s = platform::screen();
  // Taken before any colour is set, so the exit handler can restore the terminal as it was found.
  rememberStartAttribute(s.textAttr());
  st.directVideo = true;
  st.checkSnow = false;

  // Program directory: ZELK, else the directory current at start.
  run.startDir = platform::currentDirectory();
  run.programDir = platform::getEnv("ZELK");
  if (run.programDir.empty()) run.programDir = run.startDir;
  st.dataPath = run.programDir;
  // A failed change goes to checkIo, which may stop the program; the directory is read back so
  // programDir holds the full current name rather than the text of ZELK.
  checkIo(platform::changeDirectory(run.programDir));
  run.programDir = platform::currentDirectory();
  st.dataPath = run.programDir;
  run.helpPath = findHelpFile(run.programDir, platform::executablePath());
  run.configPath = joinPath(run.programDir, "ZELK.CNF");

  // File handles: three at once must be available.
  int fds[3];
  bool handlesShort = false;
  // All three are opened before any is closed, so the test needs three free at once; only EMFILE
  // or ENFILE count as a shortage.
  for (int& fd : fds) {
    fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0 && (errno == EMFILE || errno == ENFILE)) handlesShort = true;
  }
  for (int fd : fds)
    if (fd >= 0) ::close(fd);
  if (handlesShort) {
    s.writeLine("Not enough file handles");
    s.writeLine("  Put \"FILES=20\" in your CONFIG.SYS file and reboot");
    platform::halt(0);
  }

  if (fileExists(run.configPath)) readSettings();

  // A data directory from ZELK.CNF that cannot be made current falls back to the start directory;
  // one that can is stored by its full name.
  if (platform::changeDirectory(st.dataPath) != 0) {
    (void)platform::changeDirectory(run.startDir);
    st.dataPath = run.startDir;
  } else {
    st.dataPath = platform::currentDirectory();
  }

  setBaseColours(st.textColor, st.backgroundColor);
  run.currentAnalysis = 0;

  // Example: with programMemory() at 100000 bytes the message asks for (20900 + 100000) / 1024 =
  // 118k.
  const uint64_t freeBytes = platform::freeMemory();
  if (freeBytes < kMinimumFreeMemory) {
    toggleErrorColour();
    beep();
    char need[24], have[24];
    std::snprintf(
        need, sizeof need, "%3llu",
        static_cast<unsigned long long>((kMinimumFreeMemory + platform::programMemory()) / 1024));
    std::snprintf(have, sizeof have, "%3llu", static_cast<unsigned long long>(freeBytes / 1024));
    s.writeLine("Not enough memory available to allocate data structures.");
    s.writeLine();
    s.writeLine(std::string("At least ") + need +
                "k of memory must be available to run this program.");
    s.writeLine(std::string("This machine has only ") + have + "k available.");
    s.writeLine();
    s.writeLine("ABORTING...");
    // From the menus the program just stops; a run from the command line
    // has failed, and says why on standard error.
    if (batchMode()) {
      toggleErrorColour();
      platform::halt(1);
    }
    platform::halt(0);
  }

  // Symbols of the text plots: A-Z, a-z, then punctuation by code ranges.
  int k = 0;
  // 26 + 26 + 15 + 7 + 6 + 3 = 83 symbols are written, so plotSymbols needs room for at least 83.
  for (int c = 'A'; c <= 'Z'; ++c) run.plotSymbols[k++] = static_cast<char>(c);
  for (int c = 'a'; c <= 'z'; ++c) run.plotSymbols[k++] = static_cast<char>(c);
  for (auto [lo, hi] : {std::pair{33, 47}, {58, 64}, {91, 96}, {123, 125}})
    for (int c = lo; c <= hi; ++c) run.plotSymbols[k++] = static_cast<char>(c);

  // Work-file names no other file holds: prefix, process id, random part.
  for (int i = 0; i < 4; ++i)
    run.workFileNames[static_cast<std::size_t>(i)] =
        initialWorkFileName(static_cast<char>('a' + i));
  // Work files of runs that were killed before they could clean up.
  (void)removeStaleWorkFiles(workDirectory());

  run.rowLabels.clear();
  run.columnLabels.clear();
  run.axisLabels.clear();
}

void showTitleScreen() {
  auto& s = platform::screen();
  const Settings& st = settings();
  s.fullWindow();
  restoreBaseColours();
  s.clearWindow();
  hideCursor();
  const std::string shade(1, '\xB2');
  std::string full(platform::kScreenColumns, '\xB2');
  s.writeAt(1, 1, full);
  s.writeAt(1, 10, full);
  // The frame is rows 1 and 10 at full width plus columns 1-2 and 79-80 of rows 2 to 9; the
  // 37-column banner rows sit at column 22, rows 3 to 8.
  for (int r = 2; r <= 9; ++r) {
    s.writeAt(1, r, shade + shade);
    s.writeAt(79, r, shade + shade);
  }
  for (int r = 0; r < 6; ++r) {
    std::string line = kBanner[r];
    for (char& c : line) c = c == '#' ? '\xB2' : ' ';
    s.writeAt(22, r + 3, line);
  }
  s.writeAt(1, 24, "                   Press F1 for general program information");
  // Adding 128 makes this line blink until setBlink(false) after the key.
  s.setTextColor(st.textColor + 128);
  s.writeAt(1, 25, "                      PRESS ANY OTHER KEY TO CONTINUE...");
  platform::Key k = readKey();
  s.setBlink(false);
  restoreBaseColours();
  // F1 reaches help item 0, which installHelp routes to the general information pages.
  if (k == platform::keys::F1 && programHooks().mainMenuHelp) programHooks().mainMenuHelp(0);
}

int mainLoopPass() {
  RunState& run = runState();
  auto& s = platform::screen();
  // proceed is restored each pass after an I/O error cleared it; analysis 0 makes the title box
  // show the program name and subtitle.
  run.proceed = true;
  run.currentAnalysis = 0;
  showTitleBox();
  Menu& m = mainMenu();
  showMenu(m, true);
  {
    // Row 25 lies outside the menu's window, so window and cursor are saved around the status line
    // for selectMenu.
    platform::TextWindow w = s.window();
    int x = s.whereX(), y = s.whereY();
    restoreBaseColours();
    std::string line = "Active drive\\path - " + settings().dataPath;
    s.writeAt(1, 25, line);
    s.setWindow(w.left, w.top, w.right, w.bottom);
    s.gotoXY(x, y);
  }
  int r = selectMenu(m, false);
  // Quit keeps the menu window because the curtain wipe clears the whole screen.
  if (r != analysis::Quit) popWindow(m.top - 1);
  // F1 on item -r ends the pass without dispatch; the next pass redraws the menu.
  if (r < 0) {
    if (programHooks().mainMenuHelp) programHooks().mainMenuHelp(-r);
    return r;
  }
  run.currentAnalysis = r;
  if (r == analysis::Quit) shutDown();
  // Change Directory gets rows 11 down cleared for its dialogue before its action runs.
  if (r == analysis::ChangeDirectory) {
    s.setWindow(1, 11, platform::kScreenColumns, platform::kScreenRows);
    s.clearWindow();
  }
  if (r >= 1 && r <= 10) {
    // An item with no action set returns straight to the menu.
    if (const MenuAction action = programHooks().menuActions[static_cast<std::size_t>(r)]) action();
  }
  return r;
}

void shutDown() {
  auto& s = platform::screen();
  restoreBaseColours();
  // The curtain: rows 1-7 roll up, rows 8-25 roll down, until the screen is empty.
  for (int i = 0; i < 25; ++i) {
    // Each step deletes the first line of the rows 1-7 window and inserts a blank at the top of
    // the rows 8-25 window; colours are set each step so every blank takes them, and 25 steps
    // replace all 25 rows.
    s.setTextColor(7);
    s.setTextBackground(0);
    s.setWindow(1, 1, platform::kScreenColumns, 7);
    s.gotoXY(1, 1);
    s.deleteLine();
    s.setWindow(1, 8, platform::kScreenColumns, platform::kScreenRows);
    s.gotoXY(1, 1);
    s.insertLine();
    s.refresh();
    platform::delay(8);
  }
  s.fullWindow();
  s.gotoXY(1, 1);
  s.highVideo();
  s.clearWindow();
  s.writeLine();
  s.writeLine("Exiting ZELK...");
  // halt(0) then runs the exit handler, which changes to the start directory again.
  checkIo(platform::changeDirectory(runState().startDir));
  platform::halt(0);
}

int runZelkshar() {
  // Set before the terminal opens, so curses uses the user's character set.
  std::setlocale(LC_ALL, "");
  std::string why;
  auto terminal = platform::CursesTerminal::open(&why);
  // The only path that returns; stderr is used because there is no screen yet.
  if (!terminal) {
    std::fprintf(stderr, "zelkshar: cannot start the screen: %s\n", why.c_str());
    return 1;
  }
  platform::screen().attach(terminal.get());
  // The exit handler comes before startUp so a halt during start-up still cleans up; help comes
  // before the title screen's F1 needs it.
  installExitHandler();
  installHelp();
  startUp();
  showTitleScreen();
  runState().menuLevel = 1;
  for (;;) (void)mainLoopPass();
}

}  // namespace zk
