// Correspondence analysis (main-menu C): a species-by-site abundance table
// is standardised by the chi-square rule, the species-by-species cross
// products are analysed, and species and site scores follow under one of
// four weighting strategies.
#pragma once
#include "report/option_menus.h"
#include "tui/menu.h"

namespace zk {

// ZELK.HLP pages of the analysis's own menu items.
inline constexpr int kHelpCaTransform = 8;
inline constexpr int kHelpCaTranspose = 13;
inline constexpr int kHelpCaWeighting = 32;
inline constexpr int kHelpCaMinEigenvalue = 14;
inline constexpr int kHelpCaAccuracy = 15;

// "Analytical Defaults" at row 10, column 14, 54 x 13: "O - Printed Output",
//   "F - Transform Data           Default: " + transformation,
//   "T - Transpose Data           Default: " Yes/No,
//   "W - Weighting Strategy       Default: " + weighting (weighting menu),
//   "E - Minimum Eigenvalue       Default: " + rule,
//   "A - Accuracy of Solution     Default: " + tolerance,
// then P, Q, R, S after a blank row. Kept for the whole program run.
AnalyticalDefaults& correspondenceDefaults();
// The menu record as at program start.
void resetCorrespondenceDefaults();

// The untitled pick-one window at row 13, column 29, 30 x 6, items at
// column 3: "N - No weighting", "P - Adjust to percentage ", "R - Weight rare
// species", "C - Weight common species"; the current weighting highlighted.
[[nodiscard]] Menu weightingMenu();
// Shows it one level deeper; a choice sets Settings.caWeighting (1..4), Esc
// or F1 leave it unchanged.
void chooseWeighting();

// The whole analysis from the input file prompt to "ANALYSIS FINISHED";
// returns to the main menu in every case.
void runCorrespondenceAnalysis();

}  // namespace zk
