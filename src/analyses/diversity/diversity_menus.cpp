/*
 * Builds the diversity analysis's defaults menu and keeps it in a function-local static, so the
 * record, and with it the item last chosen, lasts for the whole program run until
 * resetDiversityDefaults rebuilds it. The log base and index items open pick-one menus whose
 * highlighted item comes from the current Settings. A pick of 1 to 3 is written back into Settings
 * at once.
 */
#include "analyses/diversity/diversity_menus.h"

#include <algorithm>

#include "analyses/diversity/diversity_indices.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "tui/menu.h"
#include "tui/prompts.h"

namespace zk {

namespace {

AnalyticalDefaults makeDiversityDefaults() {
  AnalyticalDefaults d;  // "Analytical Defaults" at column 14, row 10, 54 x 11
  d.items.push_back(
      flagDefaultsItem('T', "Transpose Data", &Settings::transposeData, kHelpTransposeData));
  d.items.push_back(DefaultsItem{'L', "Log Base",
                                 [] { return logBaseText(logBaseOf(settings().logBase)); },
                                 chooseLogBase, kHelpLogBase, false});
  d.items.push_back(
      DefaultsItem{'I', "Diversity Index",
                   [] { return diversityIndexText(diversityIndexOf(settings().diversityIndex)); },
                   chooseDiversityIndex, kHelpDiversityIndex, false});
  return d;
}

}  // namespace

AnalyticalDefaults& diversityDefaults() {
  // Built on the first call only; later calls return the same record, so changes the menu loop
  // makes to it persist.
  static AnalyticalDefaults defaults = makeDiversityDefaults();
  return defaults;
}

void resetDiversityDefaults() { diversityDefaults() = makeDiversityDefaults(); }

Menu logBaseMenu() {
  Menu m = pickOneMenu({14, 29, 27, 5, 7, "", false},
                       {"T - Log Base 10", "E - Log Base e", "W - Log Base 2"});
  // The enum's numeric value is used directly as the highlighted item number, so the enum's order
  // must match the item list's order.
  m.selected = static_cast<int>(logBaseOf(settings().logBase));
  return m;
}

Menu diversityIndexMenu() {
  Menu m = pickOneMenu({14, 30, 25, 5, 8, "Choose Index", true},
                       {"S - Simpson", "H - Shannon", "B - Brillouin"});
  m.selected = static_cast<int>(diversityIndexOf(settings().diversityIndex));
  return m;
}

void chooseLogBase() {
  Menu m = logBaseMenu();
  const int r = pickOne(m);
  // Any result outside 1 to 3 leaves the setting as it was.
  if (r >= 1 && r <= 3) settings().logBase = static_cast<uint8_t>(r);
}

void chooseDiversityIndex() {
  Menu m = diversityIndexMenu();
  // The callback receives the item number, so item 2 shows help page 69 + 2 = 71.
  const int r = pickOne(m, [](int item) { showHelpPageOf(kHelpIndexListBase + item); });
  if (r >= 1 && r <= 3) settings().diversityIndex = static_cast<uint8_t>(r);
}

}  // namespace zk
