#include "analyses/diversity/diversity_menus.h"

#include <algorithm>

#include "analyses/diversity/diversity_indices.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "tui/menu.h"
#include "tui/prompts.h"

namespace zk {

namespace {

// Adds 1 to the menu level shown in titles while a menu is open.
Menu pickOneMenu(const std::string& title, int top, int left, int width, int height, int column,
                 std::initializer_list<const char*> texts, bool help) {
  Menu m;
  for (const char* t : texts) m.add(t);
  for (int i = 1; i <= m.itemCount; ++i) m.items[i].col = column;
  m.menuTitle = title;
  m.top = top;
  m.left = left;
  m.minWidth = width;
  m.minHeight = height;
  m.frameChars = kFrameChoice;
  m.hasHelp = help;
  return m;
}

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
  static AnalyticalDefaults defaults = makeDiversityDefaults();
  return defaults;
}

Menu logBaseMenu() {
  Menu m = pickOneMenu("", 14, 29, 27, 5, 7,
                       {"T - Log Base 10", "E - Log Base e", "W - Log Base 2"}, false);
  m.selected = static_cast<int>(logBaseOf(settings().logBase));
  return m;
}

Menu diversityIndexMenu() {
  Menu m = pickOneMenu("Choose Index", 14, 30, 25, 5, 8,
                       {"S - Simpson", "H - Shannon", "B - Brillouin"}, true);
  m.selected = static_cast<int>(diversityIndexOf(settings().diversityIndex));
  return m;
}

void chooseLogBase() {
  MenuLevel level;
  Menu m = logBaseMenu();
  showMenu(m, false);
  const int r = selectMenu(m, true);
  if (r >= 1 && r <= 3) settings().logBase = static_cast<uint8_t>(r);
}

void chooseDiversityIndex() {
  MenuLevel level;
  Menu m = diversityIndexMenu();
  for (;;) {
    showMenu(m, false);
    const int r = selectMenu(m, true);
    if (r < 0) {
      showHelpPageOf(kHelpIndexListBase - r);
      continue;
    }
    if (r >= 1 && r <= 3) settings().diversityIndex = static_cast<uint8_t>(r);
    return;
  }
}

}  // namespace zk
