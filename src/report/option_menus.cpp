/*
 * Builds the option menus the analyses share on top of the tui menu calls, writing each choice
 * straight into settings() and reading runState() for the current analysis and the proceed flag.
 * The result of selectMenu drives every loop: 0 is Escape, a positive value is the chosen item,
 * and a negative value is F1 on item -r. The printout and defaults menus are rebuilt from the
 * current settings on every pass and keep their highlighted item across rebuilds. openReportFor
 * picks a sink for the chosen destination and writes the header, and runAnalyticalDefaults ties
 * the defaults menu, the batch answers and the report opening together.
 */
#include "report/option_menus.h"

#include <algorithm>
#include <array>
#include <memory>

#include "core/batch_answers.h"
#include "core/number_format.h"
#include "core/program_hooks.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "tui/colours.h"
#include "tui/file_prompts.h"
#include "tui/io_check.h"
#include "tui/prompts.h"
#include "tui/settings_file.h"

namespace zk {

namespace {

// Help pages of the items every defaults menu has.
constexpr int kHelpPrintedOutput = 7, kHelpProgramDefaults = 16, kHelpQuit = 6, kHelpRun = 9,
              kHelpSave = 4, kHelpQuitMenu = 5;
// Help pages of the minimum eigenvalue list, items 1..4.
constexpr int kHelpMinEigenvalueFirst = 108;

// One row of the printout menu. flag points into Settings, so toggling it changes the setting
// itself.
struct PrintoutItem {
  std::string label;  // with its letter, up to "Default: "
  bool* flag;         // nullptr: the destination item
  int helpPage;
};

// The list order is the menu order: choosePrintoutOptions maps menu item r to items[r - 1], and Q
// and S come after these rows. For principal coordinates the rows are D M G O, so Q is item 5 and
// S is item 6.
std::vector<PrintoutItem> printoutItems(int analysis) {
  Settings& s = settings();
  // The data row is first in every list and the destination row is last.
  const PrintoutItem data{"D - Print Data                     Default: ", &s.printData, 10};
  const PrintoutItem out{"O - ", nullptr, 12};
  switch (analysis) {
    case analysis::PrincipalComponents:
    case analysis::Correspondence:
      return {data,
              {"T - Print Transformed Data         Default: ", &s.printTransformedData, 11},
              {"M - Print Similarity Matrix        Default: ", &s.printSimilarityMatrix, 30},
              {"R - Print Sorted Data              Default: ", &s.printSortedData, 31},
              {"G - Graph Results                  Default: ", &s.graphResults, 17},
              out};
    case analysis::PrincipalCoordinates:
      return {data,
              {"M - Print Centered Matrix          Default: ", &s.printSimilarityMatrix, 107},
              {"G - Graph Results                  Default: ", &s.graphResults, 17},
              out};
    case analysis::Distances:
      return {data,
              {"T - Print Transformed Data         Default: ", &s.printTransformedData, 11},
              {"M - Print Results Matrix           Default: ", &s.printResultsMatrix, 35},
              out};
    default:
      return {data, out};
  }
}

// Only an open input file is closed, and a failed close goes through checkIo's messages.
void closeInputFile() {
  if (inputFile().isOpen()) checkIo(inputFile().close());
}

}  // namespace

void showHelpPageOf(int page) {
  // Page 0 or a negative page, or a missing hook, shows nothing.
  if (page > 0 && programHooks().helpPage) programHooks().helpPage(page);
}

std::string destinationText(int d) {
  static constexpr std::array<const char*, 5> kTexts = {"File", "Printer", "File & Screen",
                                                        "Printer & Screen", "Screen Only"};
  // Any value outside 1..5 gives an empty string, for example 0.
  return d >= 1 && d <= 5 ? kTexts[d - 1] : "";
}

std::string transformText(int t) {
  static constexpr std::array<const char*, 6> kTexts = {"Log Base 10", "Log Base e", "Log Base 2",
                                                        "Square-Root", "Log Ratio",  "None"};
  return t >= 1 && t <= 6 ? kTexts[t - 1] : "";
}

std::string matrixFormatText(int f) {
  static constexpr std::array<const char*, 6> kTexts = {
      "Upper Half", "Lower Half", "Upper Half, Diag.", "Lower Half, Diag.", "Full Matrix", "None"};
  return f >= 1 && f <= 6 ? kTexts[f - 1] : "";
}

std::string minEigenvalueText(double v) {
  // The three rules are found by exact comparison with their constants; any other value is shown
  // as a number.
  if (v == kEigenAll) return "All";
  if (v == kEigenKaiser) return "Kaiser's Rule";
  if (v == kEigenJolliffe) return "Jolliffe's Rule";
  return formatReal(v, settings().resultsColumnWidth, settings().resultsDecimals);
}

std::string accuracyText(double tolerance) { return formatReal(tolerance, 8, -1); }

std::string destinationItemText() {
  return "Output Destination             Default: " + destinationText(settings().outputDestination);
}

std::string defaultsItemText(char letter, const std::string& label, const std::string& value,
                             int labelWidth) {
  std::string padded = label;
  // A label longer than labelWidth is not cut, so its "Default: " moves to the right.
  if (static_cast<int>(padded.size()) < labelWidth) padded.resize(labelWidth, ' ');
  return std::string(1, letter) + " - " + padded + "Default: " + value;
}

void chooseOutputDestination() {
  Settings& st = settings();
  Menu m = pickOneMenu(
      {11, 31, 20, 7, 3, "", false},
      {"F - File", "P - Printer", "I - File & Screen", "R - Printer & Screen", "S - Screen Only"});
  // The clamp makes a stored value outside 1..5 still highlight a real item: 0 highlights File and
  // 9 highlights Screen Only.
  m.selected = std::clamp<int>(st.outputDestination, 1, 5);
  const int r = pickOne(m);
  // Escape (0) or any other result outside 1..5 keeps the stored destination.
  if (r >= 1 && r <= 5) st.outputDestination = static_cast<uint8_t>(r);
  // screenOutput is recomputed after every pick, even an unchanged one. It is true for File &
  // Screen, Printer & Screen and Screen Only.
  st.screenOutput = st.outputDestination != static_cast<uint8_t>(OutputDestination::File) &&
                    st.outputDestination != static_cast<uint8_t>(OutputDestination::Printer);
}

std::vector<std::string> printoutItemTexts(int analysis) {
  std::vector<std::string> texts;
  for (const PrintoutItem& item : printoutItems(analysis))
    texts.push_back(item.flag ? item.label + yesNoText(*item.flag)
                              : item.label + destinationItemText());
  texts.push_back("Q - Quit Menu");
  texts.push_back("S - Save New Defaults");
  return texts;
}

void choosePrintoutOptions() {
  MenuLevel level;
  // Item 1 is highlighted on entry; the item acted on stays highlighted
  // while the menu is rebuilt.
  Menu m;
  for (;;) {
    const int analysis = runState().currentAnalysis;
    const std::vector<PrintoutItem> items = printoutItems(analysis);
    const std::vector<std::string> texts = printoutItemTexts(analysis);
    const int selected = m.selected;
    m = Menu{};
    for (const std::string& t : texts) m.add(t);
    const int n = m.itemCount;
    m.gapBeforeLast(2);  // Quit and Save after a blank row
    m.menuTitle = "Choose Printout Options";
    m.top = 10;
    m.left = 14;
    m.minWidth = 55;
    m.minHeight = n + 3;
    m.frameChars = kFrameMenu;
    m.hasHelp = true;
    // The remembered item is clamped to the new item count, so it stays valid when the analysis
    // changed the number of rows, and a new Menu starts at item 1 or above.
    m.selected = std::clamp(selected, 1, n);

    showMenu(m, false);
    const int r = selectMenu(m, false);
    // Q and S are always the last two items. With the eight items of principal components, quit is
    // 7 and save is 8.
    const int quit = n - 1, save = n;
    if (r == 0 || r == quit) {
      popWindow(m.top - 1);
      return;
    }
    if (r < 0) {
      // For example, r = -3 is F1 on item 3 and shows items[2].helpPage.
      const int item = -r;
      showHelpPageOf(item == quit   ? kHelpQuitMenu
                     : item == save ? kHelpSave
                                    : items[item - 1].helpPage);
    } else if (r == save) {
      saveSettings();
      if (!runState().proceed) {
        // "Returning to main menu...": the callers go back to the main loop.
        popWindow(m.top - 1);
        return;
      }
    } else if (items[r - 1].flag) {
      *items[r - 1].flag = !*items[r - 1].flag;
    } else {
      // Only the destination row has no flag, so this opens the destination pick-one menu.
      chooseOutputDestination();
    }
    // The window is closed after each action, and the next pass rebuilds the texts from the
    // changed settings.
    popWindow(m.top - 1);
  }
}

void chooseMatrixFormat() {
  Settings& st = settings();
  // Only distance analysis has the sixth item, "No Matrix Output".
  const bool distances = runState().currentAnalysis == analysis::Distances;
  std::vector<std::string> texts = {"U - Upper Half Matrix, No Diagonal",
                                    "L - Lower Half Matrix, No Diagonal",
                                    "P - Upper Half Matrix, With Diagonal",
                                    "O - Lower Half Matrix, With Diagonal", "F - Full Matrix"};
  if (distances) texts.push_back("N - No Matrix Output");
  const int count = static_cast<int>(texts.size());
  Menu m = pickOneMenu({13, 23, 40, count + 2, 4, "", false}, texts);
  // Outside distance analysis, a stored format of 6 exceeds count 5 and highlights item 1. The 6
  // stays stored unless the user picks another format.
  m.selected = st.matrixFormat >= 1 && st.matrixFormat <= count ? st.matrixFormat : 1;
  const int r = pickOne(m);
  if (r >= 1 && r <= count) st.matrixFormat = static_cast<uint8_t>(r);
  // matrixOutput is recomputed on every call, whether or not the format changed.
  st.matrixOutput = st.matrixFormat != static_cast<uint8_t>(MatrixFormat::None);
}

void chooseMinimumEigenvalue() {
  Settings& st = settings();
  MenuLevel level;
  Menu m;
  for (const char* t :
       {"A - All", "K - Kaiser's Rule", "J - Jolliffe's Rule", "E - Enter A Number"})
    m.add(t);
  // Menu items are numbered from 1 here, and every item is placed in column 4.
  for (int i = 1; i <= m.itemCount; ++i) m.items[i].col = 4;
  m.menuTitle = "Choose Minimum Eigenvalue";
  m.top = 14;
  m.left = 30;
  m.minWidth = 25;
  m.minHeight = 6;
  m.frameChars = kFrameChoice;
  m.hasHelp = true;
  // Any value other than the three rule constants highlights "Enter A Number".
  m.selected = st.minEigenvalue == kEigenAll        ? 1
               : st.minEigenvalue == kEigenKaiser   ? 2
               : st.minEigenvalue == kEigenJolliffe ? 3
                                                    : 4;
  for (;;) {
    showMenu(m, false);
    const int r = selectMenu(m, true);
    if (r < 0) {
      // Items 1..4 map to pages 108..111. For r = -1 the page is 108 - 1 + 1 = 108, and for r = -4
      // it is 111.
      showHelpPageOf(kHelpMinEigenvalueFirst - 1 - r);
      continue;
    }
    switch (r) {
      case 1:
        st.minEigenvalue = kEigenAll;
        break;
      case 2:
        st.minEigenvalue = kEigenKaiser;
        break;
      case 3:
        st.minEigenvalue = kEigenJolliffe;
        break;
      case 4: {
        auto& s = platform::screen();
        pushWindow(10, true);
        s.writeLine();
        s.write("Enter new minimum eigenvalue");
        double value = 0;
        enterReal(value, false);
        st.minEigenvalue = value;
        popWindow(10);
        break;
      }
      default:
        break;  // Escape keeps the setting
    }
    // Every result other than F1 ends the menu after one pass; only help shows the menu again.
    return;
  }
}

void chooseTransformation() {
  Settings& st = settings();
  Menu m = pickOneMenu({14, 28, 28, 8, 5, "", false},
                       {"T - Log Base 10", "E - Log Base e", "W - Log Base 2", "S - Square-Root",
                        "R - Centered Logratio", "N - No Transformation"});
  // A stored transform outside 1..6 is clamped for the highlight only; Escape leaves it unchanged.
  m.selected = std::clamp<int>(st.transform, 1, 6);
  const int r = pickOne(m);
  if (r >= 1 && r <= 6) st.transform = static_cast<uint8_t>(r);
  // transformActive is false only for "No Transformation".
  st.transformActive = st.transform != static_cast<uint8_t>(TransformKind::None);
}

std::string defaultOutputName(const std::string& inputName) {
  // The stem ends at the first "." of the file's own name: a "." in a
  // directory name (/home/ann/v1.2/DUNE.ZKS) must not cut the path short.
  const std::string stem = platform::fileStem(inputName);
  // Principal coordinates and cluster analysis read matrices and use matrixOutputExt. For example,
  // DUNE.ZKS in another analysis gives "DUNE" + outputExt.
  const int a = runState().currentAnalysis;
  const bool matrixInput = a == analysis::PrincipalCoordinates || a == analysis::Cluster;
  return stem + (matrixInput ? settings().matrixOutputExt : settings().outputExt);
}

ReportOpening openReportFor(Report& report, const ReportHeaderFacts& facts) {
  auto& s = platform::screen();
  auto& run = runState();
  s.write("\n\n\n\n");
  switch (static_cast<OutputDestination>(settings().outputDestination)) {
    case OutputDestination::File:
    case OutputDestination::FileAndScreen: {
      std::string name = defaultOutputName(inputFileName());
      // The opened file is moved into the file sink below, which then owns it, and the report
      // keeps the name.
      auto file = std::make_unique<platform::OutputFile>();
      openOutputFile(*file, name, "Enter output filename: ", "Output file - ");
      // An empty name is the user giving up; otherwise creating the file failed.
      if (!run.proceed) return name.empty() ? ReportOpening::GaveUp : ReportOpening::IoError;
      report.open(makeFileSink(std::move(file)), name);
      break;
    }
    case OutputDestination::Printer:
    case OutputDestination::PrinterAndScreen:
      // Both printer destinations share the one static printer returned by reportPrinter.
      report.open(makePrinterSink(reportPrinter()));
      break;
    case OutputDestination::ScreenOnly:
    default:
      // Screen Only and any unknown destination use a sink that discards the bytes. The screen
      // text comes from Report::echo, which writes when screenOutput is set.
      report.open(makeNullSink());
      break;
  }
  // The header goes out only after a sink is installed. Writing it can clear proceed, which is the
  // printer-prompt case handled below.
  writeReportHeader(report, facts);
  if (!run.proceed) {
    // Escape at the printer prompt: nothing was written.
    report.closeQuietly();
    return ReportOpening::GaveUp;
  }
  return ReportOpening::Opened;
}

// The outcome is dropped; callers of this form read runState().proceed instead.
void openReport(Report& report, const ReportHeaderFacts& facts) {
  (void)openReportFor(report, facts);
}

void buildDefaultsMenu(AnalyticalDefaults& d) {
  // The highlighted item is read before the menu is reset, so the last choice stays highlighted
  // after the rebuild.
  const int selected = d.menu.selected;
  Menu& m = d.menu;
  m = Menu{};
  if (d.printedOutputItem) m.add("O - Printed Output");
  for (const DefaultsItem& item : d.items) {
    // An item with a value function shows "Default: " and the value padded by defaultsItemText; an
    // item without one shows only its letter and label.
    m.add(item.value ? defaultsItemText(item.letter, item.label, item.value())
                     : std::string(1, item.letter) + " - " + item.label);
  }
  m.add("P - Change Program Defaults");
  m.add(d.quitText);
  m.add(d.runText);
  m.add("S - Save New Defaults");
  // The last four items (P, quit, run and S) follow a blank row.
  m.gapBeforeLast(4);
  m.menuTitle = d.title;
  m.top = d.top;
  m.left = d.left;
  m.minWidth = d.minWidth;
  m.minHeight = d.minHeight;
  m.frameChars = kFrameMenu;
  m.hasHelp = true;
  m.selected = std::clamp(selected, 1, m.itemCount);
}

DefaultsChoice runAnalyticalDefaults(AnalyticalDefaults& d, Report& report,
                                     const ReportHeaderFacts& facts) {
  MenuLevel level;
  auto& run = runState();
  if (batchMode()) {
    // Without a terminal the options of the command line take the place of
    // the keys, then the analysis runs; giving up at the report ends it.
    if (++batchAnswers().defaultsReached == 1) {
      if (batchAnswers().chooseOptions) batchAnswers().chooseOptions();
      // The options set Settings fields directly, so the derived flags are brought up to date
      // before the analysis checks or runs.
      settings().recomputeDerived();
      if (d.beforeRun && !d.beforeRun()) {
        closeInputFile();
        if (d.onQuit) d.onQuit();
        return DefaultsChoice::Quit;
      }
      // With no keys to go back to the menu, a report that does not open (GaveUp or IoError) falls
      // through to Quit.
      if (!d.runOpensReport || openReportFor(report, facts) == ReportOpening::Opened)
        return DefaultsChoice::Run;
    }
    closeInputFile();
    if (d.onQuit) d.onQuit();
    return DefaultsChoice::Quit;
  }
  for (;;) {
    buildDefaultsMenu(d);
    Menu& m = d.menu;
    const int n = m.itemCount;
    // The analysis's own items start at item 2 when "O - Printed Output" is shown, and at item 1
    // otherwise.
    const int first = d.printedOutputItem ? 2 : 1;  // the analysis's own items
    // The last four positions are fixed. With the printed-output item and three own items, n is 8:
    // P is 5, quit is 6, run is 7, save is 8, and the own items are 2..4.
    const int programDefaults = n - 3, quit = n - 2, runItem = n - 1, save = n;
    // Maps a menu number to d.items; with first = 2, menu item 2 is items[0].
    auto ownItem = [&](int i) -> DefaultsItem& { return d.items[i - first]; };

    showMenu(m, true);
    const int r = selectMenu(m, false);
    // The three results that may leave close the window here; all other results close it at the
    // end of the pass.
    if (r == 0 || r == quit || r == runItem) popWindow(m.top - 1);

    // beforeRun is called only for Run, through the short-circuit, and a false result ends the
    // analysis just as Quit does.
    if (r == 0 || r == quit || (r == runItem && d.beforeRun && !d.beforeRun())) {
      closeInputFile();
      if (d.onQuit) d.onQuit();
      return DefaultsChoice::Quit;
    }
    if (r == runItem) {
      if (!d.runOpensReport) return DefaultsChoice::Run;
      const ReportOpening opening = openReportFor(report, facts);
      if (opening == ReportOpening::Opened) return DefaultsChoice::Run;
      if (opening == ReportOpening::GaveUp) {
        // GaveUp left proceed false, and it is set true again so that the next pass's check below
        // does not end the analysis.
        run.proceed = true;  // back to the menu
        continue;
      }
      // checkIo said "Returning to main menu...": the analysis ends.
      closeInputFile();
      return DefaultsChoice::Quit;
    }

    bool leave = false;
    if (r < 0) {
      const int item = -r;
      int page = 0;
      // F1 results are mapped to pages: the fixed items have their own pages, an item before first
      // is the printed-output item, and the rest take the item's helpPage.
      if (item == programDefaults)
        page = kHelpProgramDefaults;
      else if (item == quit)
        page = kHelpQuit;
      else if (item == runItem)
        page = kHelpRun;
      else if (item == save)
        page = kHelpSave;
      else if (item < first)
        page = kHelpPrintedOutput;
      else
        page = ownItem(item).helpPage;
      showHelpPageOf(page);
    } else if (r == programDefaults) {
      if (programHooks().programDefaults) programHooks().programDefaults();
    } else if (r == save) {
      saveSettings();
    } else if (r < first) {
      // Only the printed-output item lies before first.
      choosePrintoutOptions();
    } else {
      DefaultsItem& item = ownItem(r);
      if (item.action) item.action();
      // An item marked leavesMenu returns Run after its action without opening the report, even
      // when runOpensReport is set.
      leave = item.leavesMenu;
    }
    popWindow(m.top - 1);
    // This check runs after every action, including saving and the program defaults.
    if (!run.proceed) {
      // An action's file dialogue (saving ZELK.CNF, say) ended with
      // "Returning to main menu...": the analysis ends here.
      closeInputFile();
      if (d.onQuit) d.onQuit();
      return DefaultsChoice::Quit;
    }
    if (leave) return DefaultsChoice::Run;
  }
}

DefaultsItem flagDefaultsItem(char letter, const char* label, bool Settings::*flag, int helpPage,
                              void (*afterToggle)()) {
  // The lambdas capture the member pointer and use settings() on every call, so the text and the
  // toggle always act on the current Settings.
  return DefaultsItem{letter,
                      label,
                      [flag] { return yesNoText(settings().*flag); },
                      [flag, afterToggle] {
                        settings().*flag = !(settings().*flag);
                        // afterToggle runs after the flag has changed, and only when it is given.
                        if (afterToggle) afterToggle();
                      },
                      helpPage,
                      false};
}

}  // namespace zk
