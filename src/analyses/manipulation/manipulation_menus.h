// The menus of data manipulation: its "Data Manipulation" menu (the common
// loop of the option menus with six items of its own), the conversion menu
// and the toggle list that picks the rows or columns to drop.
#pragma once
#include <string>
#include <vector>

#include "data/conversions.h"
#include "platform/keys.h"
#include "report/option_menus.h"
#include "tui/menu.h"

namespace zk {

// The options of data manipulation. The conversion is kept from run to run
// (not saved in ZELK.CNF); the other fields are cleared at the start of each run.
struct ManipulationOptions {
  ConversionKind conversionKind = ConversionKind::None;
  bool dropRowsOrColumns = false;
  bool dropZeroElements = false;
  bool editing = false;  // "E - Enter/Edit Data" was chosen
};
ManipulationOptions& manipulationOptions();

// "Data Manipulation" at column 13, row 10, 55 x 13, help mark on:
//   "E - Enter/Edit Data" (sets editing and leaves the menu to run),
//   "F - Transform Data           Default: " transformation (chooseTransformation),
//   "T - Transpose Data           Default: " Yes/No (toggles),
//   "C - Convert Data             Default: " No/Percent/.../Range Through (chooseConversion),
//   "D - Drop Rows or Columns     Default: " Yes/No (toggles),
//   "Z - Drop 'Zero' elements     Default: " Yes/No (toggles),
// and after a blank row "P - Change Program Defaults", "Q - Quit to Main
// Menu", "R - Run", "S - Save New Defaults". F1 shows pages 112-117, 16, 6, 9, 4.
AnalyticalDefaults& manipulationDefaults();
// The menu record and the options as at program start (tests, program state reset).
void resetManipulationDefaults();

// "Choose Conversion" at column 27, row 11, 8 high, items at column 4:
// "N - No Conversion", "P - Percentage", "R - Proportion", "B - Binary",
// "O - Octave Class Scale", "T - Range Through"; no help mark. The current
// kind is highlighted; a choice becomes conversionKind; Esc keeps it.
void chooseConversion();
[[nodiscard]] Menu conversionMenu();

// The toggle list of "Drop Rows" and "Drop Columns": the first `count`
// labels in a framed window titled `title` whose inside is screen columns
// 3-79 and rows 7-23 (menu colours), under the hint " Move w/ arrows, toggle
// w/ space, finish w/ RETURN, ESC to abort" in the error colour on row 5.
// Labels stand in columns 9 characters wide, 16 to a column, 8 columns to a
// page, top to bottom then left to right; a longer list is shown page by
// page, each finished with Enter. The current label is shown reversed and
// blinking, flagged labels reversed. Space toggles flags[k - 1] of the
// current label k; the arrows, Home, End, PgUp and PgDn move as in the
// directory browser (within the page); Enter finishes the page; other keys
// beep. Returns true when the user aborted with Esc (flags then as toggled
// so far). `flags` must hold at least `count` entries.
[[nodiscard]] bool chooseDropped(const std::string& title, const std::vector<std::string>& labels,
                                 int count, std::vector<bool>& flags);

}  // namespace zk
