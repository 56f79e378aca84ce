// The menus of the diversity analysis: its "Analytical Defaults" menu (the
// common loop of the option menus with three items of its own), the log base
// menu and the index menu. Choices change Settings at once.
#pragma once
#include "report/option_menus.h"
#include "tui/menu.h"

namespace zk {

// ZELK.HLP pages of the diversity menus.
inline constexpr int kHelpTransposeData = 13;
inline constexpr int kHelpLogBase = 68;
inline constexpr int kHelpDiversityIndex = 69;
// The index list: item n shows page 69 + n.
inline constexpr int kHelpIndexListBase = 69;

// The analysis's defaults menu, kept for the whole program run so that the
// item chosen last stays highlighted. Titled "Analytical Defaults", at
// column 14, row 10, 54 x 11: "O - Printed Output", then
//   "T - Transpose Data           Default: " Yes/No   (toggles),
//   "L - Log Base                 Default: " Base 10/Base e/Base 2 (log base menu),
//   "I - Diversity Index          Default: " Simpson/Shannon/Brillouin (index menu),
// and after a blank row P, Q, R, S of the common shape.
AnalyticalDefaults& diversityDefaults();
// The menu record as at program start (tests, program state reset).
void resetDiversityDefaults();

// Untitled pick-one window at column 29, row 14, 27 x 5, items at column 7:
// "T - Log Base 10", "E - Log Base e", "W - Log Base 2". The current base is
// highlighted; a choice sets Settings.logBase (1, 2, 3); Esc or F1 keep it.
void chooseLogBase();

// "Choose Index" at column 30, row 14, 25 x 5, items at column 8:
// "S - Simpson", "H - Shannon", "B - Brillouin", help mark on. The current
// index is highlighted; a choice sets Settings.diversityIndex (1, 2, 3); F1
// shows the item's help page and the menu again; Esc keeps the index.
void chooseDiversityIndex();

// The two pick-one menus as drawn (the current setting highlighted).
[[nodiscard]] Menu logBaseMenu();
[[nodiscard]] Menu diversityIndexMenu();

}  // namespace zk
