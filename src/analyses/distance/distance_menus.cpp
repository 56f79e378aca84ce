/*
 * Builds the distance analysis's defaults menu and its two coefficient menus, and runs the choice
 * of a coefficient. coefficientMenu fills a pick-one menu with the entries of a range of
 * coefficient kinds plus "M", moves each entry to its row and highlights the current setting;
 * distancesMenu and similaritiesMenu only pass their ranges and rows. chooseCoefficient rebuilds
 * one or the other menu each time "M" switches between them and writes Settings.coefficient
 * directly. distanceDefaults keeps one record from its first call, which resetDistanceDefaults
 * replaces.
 */
#include "analyses/distance/distance_menus.h"

#include <string>

#include "core/run_state.h"
#include "core/settings.h"
#include "platform/screen.h"
#include "tui/colours.h"
#include "tui/prompts.h"

namespace zk {

namespace {

// ZELK.HLP pages of the analysis's own items and of the coefficient lists.
constexpr int kHelpTransformData = 8, kHelpTransposeData = 13, kHelpMatrixOutput = 33,
              kHelpCoefficient = 34, kHelpCoefficientListBase = 35;

// Kinds 1..10 are distances and the rest up to kCoefficientKinds are similarities; the same
// boundary picks the opening menu and the offset stored by chooseCoefficient.
constexpr int kDistanceKinds = 10;
constexpr int kMoreRow = 13;
constexpr const char* kMoreCoefficients = "M - MORE COEFFICIENTS";

// Adds 1 to the menu level shown in titles while a menu is open.
// The entries of kinds first..last on the rows given, then "M" on row 13.
Menu coefficientMenu(const char* title, int first, int last, const int* rows) {
  std::vector<std::string> texts;
  for (int kind = first; kind <= last; ++kind)
    texts.emplace_back(coefficientTexts(static_cast<CoefficientKind>(kind)).menuEntry);
  texts.emplace_back(kMoreCoefficients);
  Menu m = pickOneMenu({10, 15, 54, 14, 4, title, true}, texts);
  // Menu items count from 1 while rows counts from 0; the Similarities rows skip 6 and 7, where
  // showCoefficientMenu writes its heading.
  for (int kind = first; kind <= last; ++kind) m.items[kind - first + 1].row = rows[kind - first];
  m.items[m.itemCount].row = kMoreRow;
  const int current = settings().coefficient;
  // With coefficient 12 the Similarities menu highlights entry 12 - 11 + 1 = 2; with coefficient 3
  // it highlights the "M" entry instead.
  m.selected = current >= first && current <= last ? current - first + 1 : m.itemCount;
  return m;
}

AnalyticalDefaults makeDistanceDefaults() {
  AnalyticalDefaults d;
  d.top = 10;
  d.left = 14;
  d.minWidth = 54;
  d.minHeight = 12;
  d.items.push_back(DefaultsItem{'F', "Transform Data",
                                 [] { return transformText(settings().transform); },
                                 chooseTransformation, kHelpTransformData, false});
  d.items.push_back(
      flagDefaultsItem('T', "Transpose Data", &Settings::transposeData, kHelpTransposeData));
  d.items.push_back(DefaultsItem{'M', "Matrix Output",
                                 [] { return matrixFormatText(settings().matrixFormat); },
                                 chooseMatrixFormat, kHelpMatrixOutput, false});
  d.items.push_back(
      DefaultsItem{'C', "Coefficient",
                   [] { return std::string(coefficientTexts(currentCoefficient()).defaultsName); },
                   chooseCoefficient, kHelpCoefficient, false});
  return d;
}

}  // namespace

// Any stored value outside 1..kCoefficientKinds, 0 included, reads as Euclidean, so menus and
// reports always get a valid kind.
CoefficientKind currentCoefficient() {
  const int c = settings().coefficient;
  return c >= 1 && c <= kCoefficientKinds ? static_cast<CoefficientKind>(c)
                                          : CoefficientKind::Euclidean;
}

AnalyticalDefaults& distanceDefaults() {
  // Built on the first call and then only changed by the menu loop, so the item chosen last stays
  // highlighted from one run to the next.
  static AnalyticalDefaults defaults = makeDistanceDefaults();
  return defaults;
}

void resetDistanceDefaults() { distanceDefaults() = makeDistanceDefaults(); }

Menu distancesMenu() {
  static constexpr int kRows[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  return coefficientMenu("Distances", 1, kDistanceKinds, kRows);
}

Menu similaritiesMenu() {
  static constexpr int kRows[] = {2, 3, 4, 5, 8, 9, 10, 11};
  return coefficientMenu("Similarities", kDistanceKinds + 1, kCoefficientKinds, kRows);
}

void showCoefficientMenu(Menu& menu, bool similarities) {
  showMenu(menu, false);
  // The heading is drawn after the menu, in the menu colours, so showing the menu again redraws it
  // too.
  if (!similarities) return;
  const Settings& st = settings();
  const BoxCorners box = menuBox(menu);
  setNormal(st.menuTextColor, st.menuBackgroundColor);
  platform::screen().writeAt(box.left + 8, box.top + 7, "BINARY COEFFICIENTS");
}

void chooseCoefficient() {
  MenuLevel level;
  bool similarities = settings().coefficient > kDistanceKinds;
  for (;;) {
    Menu m = similarities ? similaritiesMenu() : distancesMenu();
    for (;;) {
      showCoefficientMenu(m, similarities);
      const int r = selectMenu(m, true);
      if (r < 0) {
        // A negative r asks for help on entry -r: F1 on entry 3 of Similarities gives 35 + 3 + 11
        // = page 49.
        showHelpPageOf(kHelpCoefficientListBase - r + (similarities ? 11 : 0));
        continue;
      }
      // Escape: Settings.coefficient keeps its old value.
      if (r == 0) return;
      if (r == m.itemCount) break;  // "M": the other menu
      // Similarities entries are stored 10 higher, so entry E (5) there stores 15.
      settings().coefficient = static_cast<uint8_t>(r + (similarities ? kDistanceKinds : 0));
      return;
    }
    // Only "M" reaches here; the outer loop then builds the other menu with its own highlight.
    similarities = !similarities;
  }
}

}  // namespace zk
