/*
 * Turns the current analysis number into a title, draws it centred in a three-line frame across
 * the top of the screen, then leaves rows 5 down as the cleared working window, with a subtitle
 * for analyses 0 and 8.
 */
#include "report/title_box.h"

#include "core/run_state.h"
#include "platform/screen.h"
#include "tui/colours.h"

namespace zk {

std::string titleBoxText(int analysis) {
  switch (analysis) {
    case 0:
    case 8:
      return "Z E L K";
    case 1:
      return "PRINCIPAL COMPONENTS ANALYSIS ";
    case 2:
      return "PRINCIPAL COORDINATES ANALYSIS";
    case 3:
      return "CORRESPONDENCE ANALYSIS";
    case 4:
      return "DISTANCES & SIMILARITIES";
    case 5:
      return "CLUSTER ANALYSIS";
    case 6:
      return "DIVERSITY INDICES ";
    case 7:
      return "DATA MANIPULATION";
    default:
      return "";
  }
}

void showTitleBox() {
  auto& s = platform::screen();
  const int analysis = runState().currentAnalysis;
  const std::string title = titleBoxText(analysis);
  const int len = static_cast<int>(title.size());
  s.fullWindow();
  restoreBaseColours();
  s.clearWindow();
  s.writeAt(1, 1, "\xD5" + std::string(77, '\xCD') + "\xB8");
  // Both paddings sum to 73 - len, so the title row matches the 79-column frame: for "CLUSTER
  // ANALYSIS" (16 characters) a = 28 and b = 29, and 2 + 28 + 1 + 16 + 1 + 29 + 2 = 79.
  int a = (73 - len) / 2, b = (74 - len) / 2;
  s.writeAt(1, 2,
            "\xB3 " + std::string(a > 0 ? a : 0, '\xB0') + " " + title + " " +
                std::string(b > 0 ? b : 0, '\xB0') + " \xB3");
  s.writeAt(1, 3, "\xD4" + std::string(77, '\xCD') + "\xBE");
  s.setWindow(1, 5, platform::kScreenColumns, platform::kScreenRows);
  s.clearWindow();
  if (analysis == 0 || analysis == 8) {
    s.writeLine(std::string(22, ' ') + "Multivariate Statistics for Ecologists");
  }
}

}  // namespace zk
