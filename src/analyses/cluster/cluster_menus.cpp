#include "analyses/cluster/cluster_menus.h"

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
  static AnalyticalDefaults defaults = makeClusterDefaults();
  return defaults;
}

Menu clusteringMethodMenu() {
  Menu m;
  for (const char* text :
       {"U - Unweighted Pair Group", "C - Unweighted Centroid", "W - Weighted Pair Group",
        "M - Weighted Centroid (Median)", "V - Minimum Variance", "N - Nearest Neighbor",
        "F - Farthest Neighbor"}) {
    m.add(text);
  }
  for (int i = 1; i <= m.itemCount; ++i) m.items[i].col = 4;
  m.menuTitle = "Choose Clustering Method";
  m.top = 13;
  m.left = 27;
  m.minHeight = 9;
  m.frameChars = kFrameChoice;
  m.hasHelp = true;
  m.selected = static_cast<int>(fusionStrategyFromCode(settings().clusterMethod));
  return m;
}

void chooseClusteringMethod() {
  MenuLevel level;
  Menu m = clusteringMethodMenu();
  for (;;) {
    showMenu(m, false);
    const int r = selectMenu(m, true);
    if (r < 0) {
      showHelpPageOf(kHelpMethodListBase - r);
      continue;
    }
    if (r >= 1 && r <= kFusionStrategies) settings().clusterMethod = static_cast<uint8_t>(r);
    return;
  }
}

void applyIncompatibilityRule(bool randomizeToggled) {
  Settings& st = settings();
  if (!(st.randomizeInputOrder && st.constrainedClustering)) return;
  const char* line1;
  const char* line2;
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
  pushWindow(10, true);
  beep();
  s.writeLine();
  toggleErrorColour();
  s.write("Incompatible options");
  toggleErrorColour();
  s.writeLine();
  s.writeLine();
  s.write(line1);
  s.writeLine();
  s.write(line2);
  pressAnyKey();
  popWindow(10);
}

}  // namespace zk
