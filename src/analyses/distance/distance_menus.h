// The menus of the distance analysis: its "Analytical Defaults" menu (the
// common loop of the option menus with four items of its own) and the two
// coefficient menus, "Distances" and "Similarities", between which
// "M - MORE COEFFICIENTS" switches. Choices change Settings at once.
#pragma once
#include "analyses/distance/coefficients.h"
#include "report/option_menus.h"
#include "tui/menu.h"

namespace zk {

// The kind held in Settings.coefficient (a value outside 1..18 counts as
// Euclidean).
[[nodiscard]] CoefficientKind currentCoefficient();

// The analysis's defaults menu, kept for the whole program run so that the
// item chosen last stays highlighted. "Analytical Defaults" at column 14,
// row 10, at least 54 x 12: "O - Printed Output", then
//   "F - Transform Data           Default: " + transformation (its menu),
//   "T - Transpose Data           Default: " + Yes/No (toggles),
//   "M - Matrix Output            Default: " + matrix format (its menu, with
//                                              "N - No Matrix Output"),
//   "C - Coefficient              Default: " + the kind's name (chooseCoefficient),
// and after a blank row P, Q, R, S of the common shape. F1 shows pages 7, 8,
// 13, 33, 34, 16, 6, 9, 4.
AnalyticalDefaults& distanceDefaults();
// The menu record as at program start (tests, program state reset).
void resetDistanceDefaults();

// "Distances" (kinds 1..10 as entries A..J on rows 2..11) or "Similarities"
// (kinds 11..14 as A..D on rows 2..5, the heading "BINARY COEFFICIENTS" at
// column 8 of row 7, kinds 15..18 as E..H on rows 8..11), each with
// "M - MORE COEFFICIENTS" on row 13; corner at column 15, row 10, at least
// 54 x 14, items at column 4, help mark on. Highlighted: the current kind
// when it belongs to the menu, else the "M" entry.
[[nodiscard]] Menu distancesMenu();
[[nodiscard]] Menu similaritiesMenu();
// Shows a coefficient menu built by the functions above (with the heading
// of the similarities).
void showCoefficientMenu(Menu& menu, bool similarities);

// Opens "Distances" when Settings.coefficient is 1..10, else "Similarities".
// An entry sets Settings.coefficient (entry number, plus 10 in the
// Similarities menu) and returns; "M" closes the menu and opens the other
// one, until a coefficient is chosen or Escape leaves the setting as it
// was. F1 shows help page 35 + n, n being the entry number (1..11) in the
// Distances menu and 11 + the entry number (12..20) in the Similarities
// menu, and shows the menu again.
void chooseCoefficient();

}  // namespace zk
