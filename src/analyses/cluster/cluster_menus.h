// The menus of the cluster analysis: its "Analytical Defaults" (66 x 14 at
// column 9, row 10), the clustering method list, and the rule that keeps
// Randomize Input Order and Constrained Clustering from being on together.
#pragma once
#include "report/option_menus.h"
#include "tui/menu.h"

namespace zk {

// Help pages of the analysis's own items and of the method list (item n: 60 + n).
inline constexpr int kHelpMatrixInput = 18;
inline constexpr int kHelpClusteringMethod = 56;
inline constexpr int kHelpTreeDescriptionFile = 57;
inline constexpr int kHelpTreeOrderFile = 58;
inline constexpr int kHelpRandomizeInputOrder = 59;
inline constexpr int kHelpConstrainedClustering = 60;
inline constexpr int kHelpMethodListBase = 60;

// The defaults record, kept for the whole program run (it remembers the item
// chosen last): O, then
//   "I - Matrix Input             Default: " + matrix format name
//   "M - Clustering Method        Default: " + method name
//   "T - Tree Description File    Default: " + Yes/No
//   "D - Tree Order File          Default: " + Yes/No
//   "A - Randomize Input Order    Default: " + Yes/No
//   "C - Constrained Clustering   Default: " + Yes/No
// and P, Q, R, S. Run leaves without opening the report: the analysis has
// its own steps before that.
AnalyticalDefaults& clusterDefaults();
// The menu record as at program start (tests, program state reset).
void resetClusterDefaults();

// "Choose Clustering Method" at column 27, row 13, 9 rows high, items in
// column 4: U C W M V N F (codes 1..7), the current method highlighted.
[[nodiscard]] Menu clusteringMethodMenu();
// Runs the method list: a choice sets Settings.clusterMethod, Esc keeps it,
// F1 shows the item's help page and the list again.
void chooseClusteringMethod();

// After a toggle of A (`randomizeToggled`) or C: when both options are now
// on, the other one is switched off and the user is told why (beep,
// "Incompatible options", the two lines of the option turned off, "Press
// any key to continue..."), in a dialogue window from row 10. Switching an
// option off never shows anything.
void applyIncompatibilityRule(bool randomizeToggled);

}  // namespace zk
