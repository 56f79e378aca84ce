// Principal coordinates analysis (main-menu B): a similarity or distance
// matrix file is double-centred, its eigenvectors are extracted and scaled
// by the square roots of their eigenvalues into the coordinates of the
// objects.
#pragma once
#include "report/option_menus.h"

namespace zk {

// ZELK.HLP pages of the analysis's own menu items.
inline constexpr int kHelpPcoMatrixInput = 18;
inline constexpr int kHelpPcoMinEigenvalue = 14;
inline constexpr int kHelpPcoAccuracy = 15;

// "Analytical Defaults" at row 10, column 13, 55 x 11: "O - Printed Output",
//   "I - Matrix Input             Default: " + layout (chooseMatrixFormat),
//   "E - Minimum Eigenvalue       Default: " + rule (chooseMinimumEigenvalue),
//   "A - Accuracy of Solution     Default: " + tolerance (enterTolerance),
// then P, Q, R, S after a blank row. Kept for the whole program run.
AnalyticalDefaults& principalCoordinatesDefaults();
// The menu record as at program start.
void resetPrincipalCoordinatesDefaults();

// The whole analysis from the input file prompt to "ANALYSIS FINISHED";
// returns to the main menu in every case.
void runPrincipalCoordinates();

}  // namespace zk
