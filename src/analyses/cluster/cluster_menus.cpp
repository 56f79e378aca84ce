/*
 * Builds the cluster analysis's Analytical Defaults record once and keeps it for the whole program
 * run, runs the clustering method list, and keeps Randomize Input Order and Constrained Clustering
 * from being on together. The A and C items hand each toggle to applyIncompatibilityRule, which
 * switches the other option off and explains why in a dialogue drawn over the menu.
 */
#include "analyses/cluster/cluster_menus.h"

#include <algorithm>

#include "analyses/cluster/fusion_strategy.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "platform/screen.h"
#include "tui/colours.h"
#include "tui/prompts.h"

namespace zk {

namespace {

// Adds 1 to the menu level shown in titles while a menu is open.
AnalyticalDefaults makeClusterDefaults() {
  AnalyticalDefaults d;
  d.top = 10;
  d.left = 9;
  d.minWidth = 66;
  d.minHeight = 14;
  d.runOpensReport = false;
  d.items.push_back(DefaultsItem{'I', "Matrix Input",
                                 [] { return matrixFormatText(settings().matrixFormat); },
                                 chooseMatrixFormat, kHelpMatrixInput, false});
  d.items.push_back(DefaultsItem{
      'M', "Clustering Method",
      [] {
        return std::string(fusionStrategyName(fusionStrategyFromCode(settings().clusterMethod)));
      },
      chooseClusteringMethod, kHelpClusteringMethod, false});
  d.items.push_back(flagDefaultsItem('T', "Tree Description File", &Settings::treeDescriptionFile,
                                     kHelpTreeDescriptionFile));
  d.items.push_back(
      flagDefaultsItem('D', "Tree Order File", &Settings::treeOrderFile, kHelpTreeOrderFile));
  // The A item passes true and the C item false, so the rule knows which option was just toggled
  // and switches off the other one.
  d.items.push_back(flagDefaultsItem('A', "Randomize Input Order", &Settings::randomizeInputOrder,
                                     kHelpRandomizeInputOrder,
                                     [] { applyIncompatibilityRule(true); }));
  d.items.push_back(flagDefaultsItem('C', "Constrained Clustering",
                                     &Settings::constrainedClustering, kHelpConstrainedClustering,
                                     [] { applyIncompatibilityRule(false); }));
  return d;
}

}  // namespace

AnalyticalDefaults& clusterDefaults() {
  // A function-local static: built on the first call and kept, with the item chosen last, for the
  // rest of the program run.
  static AnalyticalDefaults defaults = makeClusterDefaults();
  return defaults;
}

// Assigns a fresh record to the static, so references returned earlier by clusterDefaults stay
// valid.
void resetClusterDefaults() { clusterDefaults() = makeClusterDefaults(); }

Menu clusteringMethodMenu() {
  Menu m = pickOneMenu({13, 27, 0, 9, 4, "Choose Clustering Method", true},
                       {"U - Unweighted Pair Group", "C - Unweighted Centroid",
                        "W - Weighted Pair Group", "M - Weighted Centroid (Median)",
                        "V - Minimum Variance", "N - Nearest Neighbor", "F - Farthest Neighbor"});
  m.selected = static_cast<int>(fusionStrategyFromCode(settings().clusterMethod));
  return m;
}

void chooseClusteringMethod() {
  Menu m = clusteringMethodMenu();
  // F1 shows help page kHelpMethodListBase plus the item; item 5 (V - Minimum Variance) gives page
  // 65.
  const int r = pickOne(m, [](int item) { showHelpPageOf(kHelpMethodListBase + item); });
  // Any other result, such as the one for Esc, leaves the stored method as it was.
  if (r >= 1 && r <= kFusionStrategies) settings().clusterMethod = static_cast<uint8_t>(r);
}

void applyIncompatibilityRule(bool randomizeToggled) {
  Settings& st = settings();
  // Nothing is shown unless both options are now on, so switching either option off never reaches
  // the message.
  if (!(st.randomizeInputOrder && st.constrainedClustering)) return;
  const char* line1;
  const char* line2;
  // The option just toggled stays on; the other one is the one switched off.
  if (randomizeToggled) {
    line1 = "Randomize option cannot be used with constrained clustering option set";
    line2 = "  Constrained option is being turned off";
    st.constrainedClustering = false;
  } else {
    line1 = "Constrained clustering cannot be performed with the randomize option set";
    line2 = "  Randomize option is being turned off";
    st.randomizeInputOrder = false;
  }
  auto& s = platform::screen();
  // The message takes the menu's place, its frame included (the menu is
  // drawn again afterwards), so nothing of the menu is left hanging above it.
  const int top = std::max(1, clusterDefaults().menu.top - 1);
  pushWindow(top, true);
  beep();
  s.writeLine();
  // The two toggles put only "Incompatible options" in the error colour.
  toggleErrorColour();
  s.write("Incompatible options");
  toggleErrorColour();
  s.writeLine();
  s.writeLine();
  s.write(line1);
  s.writeLine();
  s.write(line2);
  pressAnyKey();
  // The same top row as pushWindow, so the area under the dialogue is restored before the menu is
  // drawn again.
  popWindow(top);
}

}  // namespace zk
