// The option menus the analyses share: the common "Analytical Defaults"
// loop (each analysis fills in its own items), the output destination, the
// printout options of the running analysis, the matrix format, the minimum
// eigenvalue and the transformation pick-one menus, the value texts shown
// after "Default: ", and openReport, which opens the Report for the chosen
// destination once the user runs the analysis.
//
// Every menu changes Settings at once (the derived flags are kept current);
// only a Save item writes them to ZELK.CNF. Each menu adds 1 to
// runState().menuLevel while it is open.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "report/report.h"
#include "report/report_header.h"
#include "tui/menu.h"

namespace zk {

// Shows help page `page` of ZELK.HLP through programHooks().helpPage
// (nothing when none is set, or for page 0).
void showHelpPageOf(int page);

// --- Value texts -----------------------------------------------------------

// "File", "Printer", "File & Screen", "Printer & Screen", "Screen Only".
std::string destinationText(int destination);
// "Log Base 10", "Log Base e", "Log Base 2", "Square-Root", "Log Ratio", "None".
std::string transformText(int transform);
// "Upper Half", "Lower Half", "Upper Half, Diag.", "Lower Half, Diag.",
// "Full Matrix", "None".
std::string matrixFormatText(int format);
// "All", "Kaiser's Rule", "Jolliffe's Rule", or the number in the results
// column width and decimals (formatReal).
std::string minEigenvalueText(double minEigenvalue);
// The tolerance in scientific notation of width 8 (" 1.0E-06").
std::string accuracyText(double tolerance);
// "Output Destination             Default: " + destinationText.
std::string destinationItemText();
// "X - " + label padded to `labelWidth` + "Default: " + value.
std::string defaultsItemText(char letter, const std::string& label, const std::string& value,
                             int labelWidth = 25);

// --- Pick-one and option menus ---------------------------------------------

// Destination menu (F, P, I, R, S); sets outputDestination and screenOutput.
// Escape (or F1, the menu has no help) keeps the destination.
void chooseOutputDestination();
// The printout options of runState().currentAnalysis:
//   principal components, correspondence: D T M R G O Q S (8 items);
//   principal coordinates: D M("Centered") G O Q S;  distances: D T M("Results") O Q S;
//   the others: D O Q S.
// Flags toggle, O opens the destination menu, S saves, Q or Escape leaves,
// F1 shows the item's help page; the menu is rebuilt after every action.
void choosePrintoutOptions();
// The printout items of an analysis (texts as shown now), for tests and help.
std::vector<std::string> printoutItemTexts(int analysis);
// Matrix layouts U L P O F, plus "N - No Matrix Output" in distance
// analysis; outside it a format of 6 highlights item 1. Sets matrixFormat
// and matrixOutput; Escape keeps the format.
void chooseMatrixFormat();
// All, Kaiser's rule, Jolliffe's rule or a number typed after "Enter new
// minimum eigenvalue" (starting from 0). F1 shows help and the menu again.
void chooseMinimumEigenvalue();
// T E W S R N; sets transform and transformActive; Escape keeps it.
void chooseTransformation();

// --- Opening the report ------------------------------------------------------

// Four line ends on the screen; for File and File & Screen the output file
// dialogue ("Enter output filename: ", default: the input file's name up to
// the first "." of its base name + Settings.outputExt, or matrixOutputExt in
// principal coordinates and cluster analysis); Printer destinations write
// to reportPrinter(), Screen Only to a null sink. Then writeReportHeader.
// Leaves `proceed` false (and the report closed) when the user gave up at
// the file prompt or the printer prompt.
void openReport(Report& report, const ReportHeaderFacts& facts);
// openReport telling how it went: Opened; GaveUp (Escape or an empty name at
// the file prompt, Escape at the printer prompt; `proceed` is false and the
// caller may show its menu again); IoError (checkIo said "Returning to main
// menu...": the analysis ends).
enum class ReportOpening { Opened, GaveUp, IoError };
[[nodiscard]] ReportOpening openReportFor(Report& report, const ReportHeaderFacts& facts);
// The default output file name for an input file name.
std::string defaultOutputName(const std::string& inputName);

// --- The "Analytical Defaults" loop ----------------------------------------

// One item of an analysis's own between the first item and the last four.
struct DefaultsItem {
  char letter = ' ';
  std::string label;                   // "Transpose Data"
  std::function<std::string()> value;  // the text after "Default: "; empty: no "Default: "
  std::function<void()> action;        // toggle a flag, open a pick-one menu, ...
  int helpPage = 0;                    // ZELK.HLP page of this item
  bool leavesMenu = false;             // the item runs the analysis after its action
};

// An item that toggles a Settings flag, shown as "Yes"/"No"; `afterToggle`
// (may be null) runs after each toggle.
DefaultsItem flagDefaultsItem(char letter, const char* label, bool Settings::*flag, int helpPage,
                              void (*afterToggle)() = nullptr);

// The menu of one analysis. The record lives as long as the analysis driver
// (or the program), so the item chosen last stays highlighted.
struct AnalyticalDefaults {
  // Position and least size of the menu (Menu fields).
  int top = 10, left = 14, minWidth = 54, minHeight = 11;
  std::string title = "Analytical Defaults";
  // "O - Printed Output" as the first item (the data manipulation menu has none).
  bool printedOutputItem = true;
  std::vector<DefaultsItem> items;
  std::string quitText = "Q - Quit Analysis";
  std::string runText = "R - Run Analysis";
  // Run opens the report (openReport); without it Run just leaves.
  bool runOpensReport = true;
  // Extra work for a quit (after the input file was closed), e.g. restoring
  // settings the analysis changed for its run.
  std::function<void()> onQuit;
  // What the analysis checks when Run is chosen, before the report opens,
  // showing its own message when the run cannot go on; false ends the
  // analysis (as Quit does) with no report file made.
  std::function<bool()> beforeRun;
  Menu menu;  // built by the loop; menu.selected is the remembered item
};

enum class DefaultsChoice { Run, Quit };

// The common loop: build the item texts from the current settings, show
// the menu, select. F1 shows the item's help page; Escape or Quit closes the
// input data file and returns Quit; a flag item toggles, a choice item opens
// its menu, P opens the program defaults, S saves; the menu is rebuilt after
// every action. Run leaves the loop and opens the report (`facts` go to its
// header); when the user gives up there, `proceed` is set true again and
// the menu comes back. Returns Run with the report open and `proceed` true.
[[nodiscard]] DefaultsChoice runAnalyticalDefaults(AnalyticalDefaults& defaults, Report& report,
                                                   const ReportHeaderFacts& facts);
// Fills defaults.menu from the items and the current settings (the loop
// calls it before every showing).
void buildDefaultsMenu(AnalyticalDefaults& defaults);

}  // namespace zk
