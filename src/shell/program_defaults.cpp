/*
 * Runs the Program Defaults menus: the top menu dispatches to submenus for colours, paths,
 * extensions, output format and graphics, and to rereading or saving ZELK.CNF. Each submenu edits
 * fields of the shared settings() record in place and rebuilds its item texts from them on every
 * pass, so the "Default:" column shows current values. runDefaultsMenu supplies the
 * show-select-act loop most menus share; colourMenu keeps its own loop because its window stays up
 * while a colour list opens. A step that clears runState().proceed makes the menus return towards
 * the main menu.
 */
#include "shell/program_defaults.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

#include "core/run_state.h"
#include "core/settings.h"
#include "platform/screen.h"
#include "platform/system.h"
#include "report/option_menus.h"
#include "report/title_box.h"
#include "tui/colours.h"
#include "tui/file_prompts.h"
#include "tui/menu.h"
#include "tui/prompts.h"
#include "tui/settings_file.h"

namespace zk {

namespace {

// Help pages shared by the closing items of every defaults menu.
constexpr int kHelpSave = 4, kHelpQuit = 5;

constexpr int kPromptRow = 10;  // dialogues ask in a window from this row down
// An extension keeps at most this many characters, its leading dot included.
constexpr int kExtensionCapacity = 4;
// Longest printer-code text the line editor accepts.
constexpr int kPrinterCodeCapacity = 128;

// Indexed by colour number 0..15; a background list uses only the first 8.
constexpr std::array<const char*, 16> kColourNames = {
    "Black",    "Blue",         "Green",    "Cyan",      "Red",        "Magenta",
    "Brown",    "LightGray",    "DarkGray", "LightBlue", "LightGreen", "LightCyan",
    "LightRed", "LightMagenta", "Yellow",   "White"};

// Where a defaults menu stands and how many closing items (save, quit,
// re-read) follow its blank row.
struct MenuShape {
  const char* title;
  int top, left, minWidth, minHeight;
  // How many trailing items follow the blank row; passed to gapBeforeLast.
  int closingItems;
};

// Each closingItems count matches the tail of that menu's texts: defaults R, S, Q; colours Q, S;
// extensions Q; output format and graphics S, Q.
constexpr MenuShape kDefaultsShape{"Choose Default Option to Change", 10, 22, 40, 11, 3};
constexpr MenuShape kColourShape{"Choose Color Option to change", 10, 17, 50, 12, 2};
constexpr MenuShape kExtensionShape{"Choose File Extension Type to Change", 10, 20, 44, 10, 1};
constexpr MenuShape kOutputShape{"Choose Output Format Type to Change", 10, 14, 54, 13, 2};
constexpr MenuShape kGraphicsShape{"Choose Graphics Default to Change", 10, 18, 44, 12, 2};

// Rebuilds `m` from `texts`, keeping the item highlighted last (item 1 in a
// fresh menu).
void fillMenu(Menu& m, const MenuShape& shape, const std::vector<std::string>& texts) {
  // The old selection is read before the reset wipes it; clamping keeps it valid if the item count
  // shrank, e.g. 12 in a 9-item menu gives 9, and a value below 1 gives item 1. std::clamp needs
  // itemCount of at least 1, which every caller's texts give.
  const int selected = m.selected;
  m = Menu{};
  for (const std::string& t : texts) m.add(t);
  m.gapBeforeLast(shape.closingItems);
  m.menuTitle = shape.title;
  m.top = shape.top;
  m.left = shape.left;
  m.minWidth = shape.minWidth;
  m.minHeight = shape.minHeight;
  m.frameChars = kFrameMenu;
  m.hasHelp = true;
  m.selected = std::clamp(selected, 1, m.itemCount);
}

// The help page of item `item` from a menu's table (pages[0] is item 1).
void showItemHelp(const std::vector<int>& pages, int item) {
  // Items outside the table are ignored; example: item 3 shows pages[2].
  if (item >= 1 && item <= static_cast<int>(pages.size()))
    showHelpPageOf(pages[static_cast<std::size_t>(item - 1)]);
}

// The common loop of the defaults menus that remove their window at every
// choice: show (clearing from the frame down when `clear`), select; F1 shows
// the item's help page; Esc and `quitItem` leave; other items act and the
// menu comes back with fresh "Default: " texts. A step that clears `proceed`
// (an I/O error that returns to the main menu) leaves too.
void runDefaultsMenu(const MenuShape& shape, bool clear,
                     const std::function<std::vector<std::string>()>& texts,
                     const std::vector<int>& helpPages, int quitItem,
                     const std::function<void(int item)>& act) {
  MenuLevel level;
  Menu m;
  for (;;) {
    // texts() is called on every pass, so a value just changed shows at once.
    fillMenu(m, shape, texts());
    showMenu(m, clear);
    const int r = selectMenu(m, true);
    // A negative result is F1 on item -r; its help is shown and the menu redrawn.
    if (r < 0) {
      showItemHelp(helpPages, -r);
      continue;
    }
    if (r == 0 || r == quitItem) return;
    act(r);
    // Checked after each action because an I/O error inside it clears proceed to send the user
    // back to the main menu.
    if (!runState().proceed) return;
  }
}

// A dialogue in a window cleared from row 10 down, removed afterwards.
void inPromptWindow(const std::function<void()>& dialogue) {
  // Pushed and popped at the same row, so the window stack stays balanced around the dialogue.
  pushWindow(kPromptRow, true);
  dialogue();
  popWindow(kPromptRow);
}

// enterInteger on a 16-bit settings field.
void enterSettingsInteger(int16_t& field, int low, int high) {
  // Goes through an int for enterInteger; every caller's bounds lie within -32767..32767, so the
  // narrowing cast keeps the value.
  int value = field;
  enterInteger(value, low, high);
  field = static_cast<int16_t>(value);
}

// Writes `lines`, each after a line end, then enters `field` in low..high.
void askInteger(std::initializer_list<const char*> lines, int16_t& field, int low, int high) {
  auto& s = platform::screen();
  inPromptWindow([&] {
    for (const char* line : lines) {
      // The line end comes first, so the first text line starts below the cursor's row.
      s.write("\n");
      s.write(line);
    }
    enterSettingsInteger(field, low, high);
  });
}

// --- Colours -----------------------------------------------------------------

// The colour fields in the order of the colours menu (T E B X A F).
int16_t& colourField(int item) {
  Settings& st = settings();
  // Only items 1 to 6 reach here, since colourMenu handles 7 to 9 itself, so the default case is
  // item 6.
  switch (item) {
    case 1:
      return st.textColor;
    case 2:
      return st.errorColor;
    case 3:
      return st.backgroundColor;
    case 4:
      return st.menuTextColor;
    case 5:
      return st.menuBackgroundColor;
    default:
      return st.menuFrameColor;
  }
}
// B and A, the two background fields, which get the 8-colour list.
bool isBackgroundItem(int item) { return item == 3 || item == 5; }

// The colour list for `field`: 16 colours, or the 8 background colours.
// A chosen item i sets the field to i - 1; Esc keeps it.
void chooseColour(int16_t& field, bool background) {
  // Example: a field of 4 opens the list on item 5, "E - Red"; choosing item 2 stores 1, Blue. A
  // stored 12 in the background list opens on item 8.
  const int count = background ? 8 : 16;
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i)
    texts.push_back(std::string(1, static_cast<char>('A' + i)) + " - " + kColourNames[i]);
  Menu m = pickOneMenu({background ? 10 : 6, 33, 18, count + 2, 3, "", false}, texts);
  m.frameChars = kFrameColours;
  m.selected = std::clamp(field + 1, 1, count);
  const int r = pickOne(m);
  // Esc, or any result outside the list, leaves the field unchanged.
  if (r >= 1 && r <= count) field = static_cast<int16_t>(r - 1);
}

void resetBlackAndWhite() {
  Settings& st = settings();
  // By kColourNames: LightGray text on Black, with White error messages.
  st.textColor = 7;
  st.errorColor = 15;
  st.backgroundColor = 0;
  st.menuTextColor = 7;
  st.menuBackgroundColor = 0;
  st.menuFrameColor = 7;
}

// New base colours from the settings and the screen head in them.
void applyColours() {
  // The screen head is redrawn so its text takes the new colours at once.
  setBaseColours(settings().textColor, settings().backgroundColor);
  redrawScreenHead();
}

// --- Data and work-file directories ------------------------------------------

// The work-file directory prompt until an empty or unchanged answer, or a
// directory that exists and is writable and whose full name fits in 80
// characters.
void enterWorkDirectory() {
  auto& s = platform::screen();
  Settings& st = settings();
  for (;;) {
    // Editing starts from the current directory, so pressing Enter returns the same text and
    // leaves the setting unchanged.
    const std::string current = workDirectory();
    s.writeLine();
    s.write("Drive for storage of temporary work files is currently - " + current + "\n\n");
    s.write("Enter new drive specification => ");
    std::string answer = current;
    editLine(answer, kPathCapacity);
    if (answer.empty() || answer == current) return;
    // Expanded before the checks, so the length test applies to the expanded name.
    expandPath(answer);
    // ZELK.CNF keeps 80 characters of the directory: a longer one would be
    // cut short at the next start.
    if (answer.size() <= kPathCapacity && driveReady(answer)) {
      st.workDrive = answer;
      return;
    }
    toggleErrorColour();
    s.write("\n\n");
    beep();
    s.write("Invalid drive specification or no disk present, try again...\n\n");
    toggleErrorColour();
  }
}

// --- Printer codes -------------------------------------------------------------

// "Enter new control codes: " until the text is empty or valid.
void enterCodes(std::string& field) {
  auto& s = platform::screen();
  for (;;) {
    s.write("\nEnter new control codes: ");
    // Editing starts from the stored codes; an empty answer clears them, a valid one is stored in
    // the form checkPrinterCodes returns, and an invalid one repeats the prompt after naming the
    // bad code.
    std::string typed = field;
    editLine(typed, kPrinterCodeCapacity);
    std::string cleaned, bad;
    if (typed.empty() || checkPrinterCodes(typed, cleaned, bad)) {
      field = typed.empty() ? std::string() : cleaned;
      return;
    }
    s.writeLine();
    beep();
    toggleErrorColour();
    s.writeLine("Error in printer code, code \"" + bad + "\" is not valid");
    s.writeLine("  Codes must be within the range of 0-255");
    s.writeLine("  Try again");
    toggleErrorColour();
  }
}

std::string numberText(int value) { return std::to_string(value); }

// Re-reads ZELK.CNF and puts the program in the state it describes: the base
// colours and the data directory (the one the file names when it can be
// made current; else the current one stays and is shown).
void rereadSettings() {
  Settings& st = settings();
  // readSettings overwrites the settings in memory; if the named data directory cannot be made
  // current, dataPath is replaced by the directory actually in use.
  readSettings();
  (void)platform::changeDirectory(st.dataPath);
  st.dataPath = platform::currentDirectory();
  applyColours();
}

}  // namespace

// --- Texts ---------------------------------------------------------------------

std::string colourName(int colour) {
  // Colour numbers outside 0..15 give an empty name.
  return colour >= 0 && colour < 16 ? kColourNames[static_cast<std::size_t>(colour)] : "";
}

std::vector<std::string> colourItemTexts() {
  const Settings& st = settings();
  // Item order must match colourField and colourMenu's numbers: 7 reset, 8 quit, 9 save.
  return {"T - Text Color              Default: " + colourName(st.textColor),
          "E - Error Message Color     Default: " + colourName(st.errorColor),
          "B - Background Color        Default: " + colourName(st.backgroundColor),
          "X - Menu Text Color         Default: " + colourName(st.menuTextColor),
          "A - Menu Background Color   Default: " + colourName(st.menuBackgroundColor),
          "F - Menu Frame Color        Default: " + colourName(st.menuFrameColor),
          "R - Reset Black and White",
          "Q - Quit, Return to Configure Menu",
          "S - Save Defaults to File ZELK.CNF"};
}

std::vector<std::string> extensionItemTexts() {
  const Settings& st = settings();
  // Order must match the fields array in extensionMenu, where item n edits fields[n - 1].
  return {"R - Raw Data Input          Default: " + st.rawDataExt,
          "P - PCO & Cluster Input     Default: " + st.matrixInputExt,
          "E - Regular Output          Default: " + st.outputExt,
          "C - PCO & Cluster Output    Default: " + st.matrixOutputExt,
          "D - Tree Description        Default: " + st.treeDescriptionExt,
          "O - Tree Order              Default: " + st.treeOrderExt,
          "Q - Quit, Return to Configure Menu"};
}

std::vector<std::string> outputFormatItemTexts() {
  const Settings& st = settings();
  // Order matches the cases of outputFormatMenu, with 9 saving and 10 quitting.
  return {"P - Page Width             Default: " + numberText(st.pageWidth),
          "C - Results Column Width   Default: " + numberText(st.resultsColumnWidth),
          "D - Results Decimal Places Default: " + numberText(st.resultsDecimals),
          "O - Data Column Width      Default: " + numberText(st.dataColumnWidth),
          "E - Data Decimal Places    Default: " + numberText(st.dataDecimals),
          "R - Printer Codes",
          std::string("M - Screen Output Method   Default: ") +
              (st.directVideo ? "Direct Output (Fast)" : "BIOS Output (Slow)"),
          std::string("V - Check for Video \"Snow\" Default: ") + (st.checkSnow ? "On" : "Off"),
          "S - Save Defaults to File ZELK.CNF",
          "Q - Quit, Return to Configure Menu"};
}

std::vector<std::string> graphicsItemTexts() {
  const Settings& st = settings();
  // A negative plots-per-analysis value reads "Ask"; order matches graphicsMenu's cases, quit
  // being item 9.
  return {std::string("P - Scatterplot Type       Default: ") +
              (st.graphicScatterplots ? "Graphic" : "Text"),
          "W - Wide Text Plots        Default: " + yesNoText(st.wideTextPlots),
          "G - Plots Per Page         Default: " + numberText(st.plotsPerPage),
          std::string("L - Data Labels Type       Default: ") +
              (st.userLabels ? "User Labels" : "Sequential"),
          "M - 400 Line Graphics Mode Default: " + yesNoText(st.graphics400Line),
          "A - Plots Per Analysis     Default: " +
              (st.plotsPerAnalysis < 0 ? std::string("Ask") : numberText(st.plotsPerAnalysis)),
          "E - Print graphics, Epson  Default: " + yesNoText(st.epsonGraphics),
          "S - Save Defaults to File ZELK.CNF",
          "Q - Quit, Return to Output Format Menu"};
}

// --- Pieces ----------------------------------------------------------------------

void keepTextVisible() {
  Settings& st = settings();
  // Example: text 1 on background 1 becomes text 9. Backgrounds picked from the 8-colour list are
  // 0..7, so the raised colour stays within 0..15.
  if (st.textColor == st.backgroundColor) st.textColor = static_cast<int16_t>(st.textColor + 8);
  if (st.menuTextColor == st.menuBackgroundColor)
    st.menuTextColor = static_cast<int16_t>(st.menuTextColor + 8);
}

std::string normaliseExtension(std::string answer) {
  // Example: "dat" becomes ".dat", and "txt1" becomes ".txt1" cut to ".txt", each then passed
  // through upperCase; empty text returns unchanged.
  if (answer.empty()) return answer;
  if (answer[0] != '.') answer.insert(0, 1, '.');
  if (answer.size() > kExtensionCapacity) answer.resize(kExtensionCapacity);
  return upperCase(answer);
}

bool checkPrinterCodes(const std::string& typed, std::string& cleaned, std::string& badCode) {
  const std::size_t first = typed.find('\\');
  // Text with no backslash is accepted as the codes unchanged.
  if (first == std::string::npos) {
    cleaned = typed;
    return true;
  }
  // Anything before the first backslash is dropped; after removeSpaces one trailing backslash
  // goes, so "\27\64\" leaves "27\64".
  std::string rest = typed.substr(first + 1);
  removeSpaces(rest);
  if (!rest.empty() && rest.back() == '\\') rest.pop_back();
  if (rest.empty()) {
    cleaned.clear();
    return true;
  }
  // Every number between two backslashes, and the last one, is a code.
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = rest.find('\\', start);
    const std::string number =
        rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    int value = 0;
    // Each number must parse and lie in 0..255; the first that fails goes back in badCode, as
    // "300" for "\27\300".
    if (!parseInteger(number, value) || value < 0 || value > 255) {
      badCode = number;
      return false;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Numbers rejoined with a leading backslash, e.g. "\27\64".
  cleaned = "\\" + rest;
  return true;
}

// --- Screen head -----------------------------------------------------------------

void redrawScreenHead() {
  auto& s = platform::screen();
  // showTitleBox resets the window to rows 5 down, so the caller's window is saved and restored
  // around it.
  const platform::TextWindow w = s.window();
  showTitleBox();
  // Only analyses get the input file and data title lines; the defaults screen has none.
  if (runState().currentAnalysis != analysis::ProgramDefaults) {
    s.writeLine("Input File - " + inputFileName());
    s.writeLine();
    s.writeLine(runState().dataTitle);
  }
  s.setWindow(w.left, w.top, w.right, w.bottom);
}

// --- The menus -------------------------------------------------------------------

void programDefaultsMenu() {
  // Items 1 to 8 in order; item 8 quits, so the switch never sees it, and the help table holds one
  // page per item.
  static const std::vector<std::string> kTexts = {"C - Screen Colors",
                                                  "P - Data File And Work File Path",
                                                  "E - Data File Extension",
                                                  "O - Output Format",
                                                  "G - Graphics Options",
                                                  "R - Reread Configuration File ZELK.CNF",
                                                  "S - Save Defaults to File ZELK.CNF",
                                                  "Q - Quit, Return to Previous Menu"};
  runDefaultsMenu(
      kDefaultsShape, true, [] { return kTexts; }, {73, 74, 75, 76, 99, 77, kHelpSave, kHelpQuit},
      8,
      [](int item) {
        switch (item) {
          case 1:
            colourMenu();
            break;
          case 2:
            pathSettings();
            break;
          case 3:
            extensionMenu();
            break;
          case 4:
            outputFormatMenu();
            break;
          case 5:
            graphicsMenu();
            break;
          case 6:
            // Rereading can change the data directory and the colours at once.
            rereadSettings();
            break;
          case 7:
            saveSettings();
            break;
          default:
            break;
        }
      });
}

void colourMenu() {
  // Help pages in item order, ending with quit (8) and save (9).
  static const std::vector<int> kHelp = {78, 79, 80, 81, 82, 83, 84, kHelpQuit, kHelpSave};
  constexpr int kReset = 7, kQuit = 8, kSave = 9;
  MenuLevel level;
  Menu m;
  for (;;) {
    fillMenu(m, kColourShape, colourItemTexts());
    showMenu(m, false);
    const int r = selectMenu(m, false);
    // The window is removed on leaving, help and save; after a colour change it is removed below,
    // once the new colours are applied, so the next pass redraws it in them.
    if (r <= 0 || r == kQuit || r == kSave) popWindow(m.top - 1);
    if (r == 0 || r == kQuit) return;
    if (r < 0) {
      showItemHelp(kHelp, -r);
      continue;
    }
    // Save stays in the menu unless the I/O step cleared proceed; the head is redrawn as the
    // window is gone.
    if (r == kSave) {
      saveSettings();
      if (!runState().proceed) return;
      applyColours();
      continue;
    }
    // T ... R: the colour list opens over the menu.
    if (r == kReset) {
      resetBlackAndWhite();
    } else {
      // keepTextVisible runs after each single choice, so a text colour made equal to its
      // background is raised by 8 at once.
      chooseColour(colourField(r), isBackgroundItem(r));
      keepTextVisible();
    }
    applyColours();
    popWindow(m.top - 1);
  }
}

void pathSettings() {
  auto& s = platform::screen();
  Settings& st = settings();
  inPromptWindow([&] {
    s.writeLine();
    // enterDrivePath edits dataPath in place; the result is echoed before the work-directory
    // prompt.
    s.write("Default data file drive\\path is currently - " + st.dataPath + "\n\n");
    enterDrivePath(st.dataPath);
    s.writeLine();
    s.write("New data file drive\\path - " + st.dataPath + "\n\n");
    enterWorkDirectory();
  });
}

void extensionMenu() {
  // Quit is item 7, so act sees only items 1 to 6 and fields[item - 1] stays in range.
  runDefaultsMenu(kExtensionShape, false, extensionItemTexts, {85, 86, 87, 88, 89, 90, kHelpQuit},
                  7, [](int item) {
                    Settings& st = settings();
                    std::string* const fields[] = {&st.rawDataExt,         &st.matrixInputExt,
                                                   &st.outputExt,          &st.matrixOutputExt,
                                                   &st.treeDescriptionExt, &st.treeOrderExt};
                    std::string& field = *fields[item - 1];
                    inPromptWindow([&] {
                      auto& s = platform::screen();
                      s.writeLine();
                      s.write("Enter new default extension => ");
                      std::string answer = field;
                      editLine(answer, kExtensionCapacity);
                      // An empty answer keeps the old extension; editing is capped at
                      // kExtensionCapacity characters.
                      if (!answer.empty()) field = normaliseExtension(answer);
                    });
                  });
}

void outputFormatMenu() {
  // Quit is item 10; each integer item is held to its askInteger range, e.g. decimals 0 to 11.
  runDefaultsMenu(
      kOutputShape, true, outputFormatItemTexts,
      {91, 92, 93, 94, 95, 96, 97, 98, kHelpSave, kHelpQuit}, 10, [](int item) {
        Settings& st = settings();
        switch (item) {
          case 1:
            askInteger({"Enter new page or screen width.",
                        "  (80 for regular printer & screen output; 130 for wide carriage",
                        "  printers & compressed printer mode"},
                       st.pageWidth, 40, 32767);
            break;
          case 2:
            askInteger({"Enter new output column width.",
                        "  (Width less than 8 may cause truncation of data labels."},
                       st.resultsColumnWidth, 1, 100);
            break;
          case 3:
            askInteger({"Enter new decimal place format."}, st.resultsDecimals, 0, 11);
            break;
          case 4:
            askInteger({"Enter new data output column width."}, st.dataColumnWidth, 1, 100);
            break;
          case 5:
            askInteger({"Enter new decimal place format."}, st.dataDecimals, 0, 11);
            break;
          case 6:
            printerCodes();
            break;
          case 7:
            // Toggles ask nothing; the new value shows in the item text on the next pass.
            st.directVideo = !st.directVideo;
            break;
          case 8:
            st.checkSnow = !st.checkSnow;
            break;
          case 9:
            saveSettings();
            break;
          default:
            break;
        }
      });
}

void printerCodes() {
  auto& s = platform::screen();
  Settings& st = settings();
  inPromptWindow([&] {
    s.writeLine();
    for (const char* line :
         {"Enter  control codes to be sent to printer at start of each analysis.",
          "  Codes must be entered as decimal (base 10) numbers, preceeded by slashes",
          "  Examples (for Epson Printer):", "    \\15 - compressed print (15 char/inch)",
          "    \\27\\69 - bold print",
          "    \\15\\27\\83\\0\\27\\65\\6 - tiny print (compressed, superscript, & 12 lines/inch)",
          "    \\27\\67\\70 - A4 paper (70 lines per page)"})
      s.writeLine(line);
    // Start and reset codes are entered one after the other in the same window, each repeating
    // until valid or empty.
    enterCodes(st.printerStartCodes);
    s.writeLine();
    s.writeLine("Enter  control codes to reset printer at end of each analysis.");
    s.writeLine("  (\\27\\64 for Epson Printer):");
    enterCodes(st.printerResetCodes);
  });
}

void graphicsMenu() {
  // Quit is item 9.
  runDefaultsMenu(
      kGraphicsShape, false, graphicsItemTexts,
      {100, 101, 102, 103, 104, 105, 106, kHelpSave, kHelpQuit}, 9, [](int item) {
        Settings& st = settings();
        switch (item) {
          case 1:
            st.graphicScatterplots = !st.graphicScatterplots;
            break;
          case 2:
            st.wideTextPlots = !st.wideTextPlots;
            break;
          case 3:
            askInteger({"Enter new number of scatterplots per page."}, st.plotsPerPage, 1, 32767);
            break;
          case 4:
            st.userLabels = !st.userLabels;
            break;
          case 5:
            st.graphics400Line = !st.graphics400Line;
            break;
          case 6:
            // The range admits negatives so -1 can mean asking every time; graphicsItemTexts shows
            // any negative as "Ask".
            askInteger({"Enter new number of scatterplots per analysis (-1 to ask every "
                        "time)."},
                       st.plotsPerAnalysis, -32767, 32767);
            break;
          case 7:
            st.epsonGraphics = !st.epsonGraphics;
            break;
          case 8:
            saveSettings();
            break;
          default:
            break;
        }
      });
}

}  // namespace zk
