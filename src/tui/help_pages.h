// Which help page of ZELK.HLP belongs to which menu item.
//
// Pages 1-3 are the general information of the title screen; pages 4-117
// are the help of the menu items. Every menu with "[ F1-Help ]" shows, for
// F1 on its item n, the page helpPageOf(menu, n): through menuHelp(menu, n)
// directly, or by handing the page to showHelpPage (tui/help.h). An item
// outside a menu's table has no page (0) and F1 on it shows nothing.
#pragma once

namespace zk {

namespace help {
// Pages several menus share.
inline constexpr int GeneralFirst = 1, GeneralLast = 3;
inline constexpr int SaveDefaults = 4;        // "S - Save New Defaults", "S - Save Defaults to ..."
inline constexpr int QuitToPrevious = 5;      // "Q - Quit, Return to ...", "Q - Quit Menu"
inline constexpr int QuitAnalysis = 6;        // "Q - Quit Analysis", "Q - Quit to Main Menu"
inline constexpr int PrintedOutput = 7;       // "O - Printed Output"
inline constexpr int TransformData = 8;       // "F - Transform Data"
inline constexpr int Run = 9;                 // "R - Run Analysis", "R - Run"
inline constexpr int PrintData = 10;          // printout "D - Print Data"
inline constexpr int PrintTransformed = 11;   // printout "T - Print Transformed Data"
inline constexpr int OutputDestination = 12;  // printout "O - Output Destination ..."
inline constexpr int TransposeData = 13;      // "T - Transpose Data"
inline constexpr int MinimumEigenvalue = 14;  // "E - Minimum Eigenvalue"
inline constexpr int Accuracy = 15;           // "A - Accuracy of Solution"
inline constexpr int ProgramDefaults = 16;    // "P - Change Program Defaults"
inline constexpr int GraphResults = 17;       // printout "G - Graph Results"
inline constexpr int MatrixInput = 18;        // "I - Matrix Input"
// Coefficient menus of the distance analysis: the caller's number n (1-11 in
// "Distances", 12-20 in "Similarities") shows page CoefficientBase + n.
inline constexpr int CoefficientBase = 35;
inline constexpr int LastPage = 117;
}  // namespace help

// The menus that show help, each with its own item numbering.
enum class HelpMenu {
  Main,                   // main menu, items 1-10 (A ... S)
  PrincipalComponents,    // "Analytical Defaults", 11 items
  PrincipalCoordinates,   // 8 items
  Correspondence,         // 10 items
  Distances,              // 9 items
  Coefficients,           // the number n of the coefficient menus (1-20)
  Cluster,                // 11 items
  ClusteringMethod,       // "Choose Clustering Method", 7 items
  Diversity,              // 8 items
  DiversityIndex,         // "Choose Index", 3 items
  DataManipulation,       // "Data Manipulation", 10 items
  PrintoutOrdination,     // printout options of principal components and correspondence, 8
  PrintoutCoordinates,    // printout options of principal coordinates, 6
  PrintoutDistances,      // printout options of distances and similarities, 6
  PrintoutOther,          // printout options of the other analyses, 4
  MinimumEigenvalueList,  // "Choose Minimum Eigenvalue", 4 items
  ProgramDefaults,        // "Choose Default Option to Change", 8 items
  Colours,                // "Choose Color Option to change", 9 items
  FileExtensions,         // "Choose File Extension Type to Change", 7 items
  OutputFormat,           // "Choose Output Format Type to Change", 10 items
  Graphics,               // "Choose Graphics Default to Change", 9 items
};

// The page of item `item` of `menu`; 0 when the item has none.
int helpPageOf(HelpMenu menu, int item);
// Shows that page (nothing when there is none).
void menuHelp(HelpMenu menu, int item);
// F1 on main-menu item `item`.
void mainMenuHelp(int item);
// The printout options menu of main-menu item `analysis` (1-10).
HelpMenu printoutHelpMenu(int analysis);

}  // namespace zk
