/*
 * Maps a menu and a 1-based item number to a page of ZELK.HLP, giving 0 when the item has none.
 * Each case of helpPageOf either lists the pages of the menu's items in order (pick) or, where a
 * menu's items have consecutive pages, gives the first page and the count (run). Shared pages use
 * the names of the help namespace. menuHelp shows the page found through showHelpPage, and
 * printoutHelpMenu chooses which printout table an analysis uses.
 */
#include "tui/help_pages.h"

#include <initializer_list>

#include "core/run_state.h"
#include "tui/help.h"

namespace zk {

namespace {

using namespace help;

// Item n (from 1) of a menu → page.
using PageList = std::initializer_list<int>;

// Item n takes the nth listed page; items outside 1..size give 0. With {7, 8, 13}, item 3 gives 13
// and item 4 gives 0.
int pick(PageList pages, int item) {
  if (item < 1 || item > static_cast<int>(pages.size())) return 0;
  return pages.begin()[item - 1];
}

// Items 1..count → first, first + 1, ...
int run(int first, int count, int item) {
  // For example run(61, 7, 3) gives 63 and run(61, 7, 8) gives 0.
  return item >= 1 && item <= count ? first + item - 1 : 0;
}

}  // namespace

int helpPageOf(HelpMenu menu, int item) {
  switch (menu) {
    case HelpMenu::Main:
      return pick({19, 20, 21, 22, 23, 24, 25, ProgramDefaults, 26, 27}, item);
    case HelpMenu::PrincipalComponents:
      return pick({PrintedOutput, TransformData, TransposeData, 28, 29, MinimumEigenvalue, Accuracy,
                   ProgramDefaults, QuitAnalysis, Run, SaveDefaults},
                  item);
    case HelpMenu::PrincipalCoordinates:
      return pick({PrintedOutput, MatrixInput, MinimumEigenvalue, Accuracy, ProgramDefaults,
                   QuitAnalysis, Run, SaveDefaults},
                  item);
    case HelpMenu::Correspondence:
      return pick({PrintedOutput, TransformData, TransposeData, 32, MinimumEigenvalue, Accuracy,
                   ProgramDefaults, QuitAnalysis, Run, SaveDefaults},
                  item);
    case HelpMenu::Distances:
      return pick({PrintedOutput, TransformData, TransposeData, 33, 34, ProgramDefaults,
                   QuitAnalysis, Run, SaveDefaults},
                  item);
    case HelpMenu::Coefficients:
      // CoefficientBase is 35, so items 1..20 show pages 36..55; the cluster table goes on with
      // 56..60 and the clustering methods with 61..67.
      return run(CoefficientBase + 1, 20, item);
    case HelpMenu::Cluster:
      return pick({PrintedOutput, MatrixInput, 56, 57, 58, 59, 60, ProgramDefaults, QuitAnalysis,
                   Run, SaveDefaults},
                  item);
    case HelpMenu::ClusteringMethod:
      return run(61, 7, item);
    case HelpMenu::Diversity:
      return pick(
          {PrintedOutput, TransposeData, 68, 69, ProgramDefaults, QuitAnalysis, Run, SaveDefaults},
          item);
    case HelpMenu::DiversityIndex:
      return run(70, 3, item);
    case HelpMenu::DataManipulation:
      return pick({112, 113, 114, 115, 116, 117, ProgramDefaults, QuitAnalysis, Run, SaveDefaults},
                  item);
    case HelpMenu::PrintoutOrdination:
      return pick({PrintData, PrintTransformed, 30, 31, GraphResults, OutputDestination,
                   QuitToPrevious, SaveDefaults},
                  item);
    case HelpMenu::PrintoutCoordinates:
      return pick({PrintData, 107, GraphResults, OutputDestination, QuitToPrevious, SaveDefaults},
                  item);
    case HelpMenu::PrintoutDistances:
      return pick(
          {PrintData, PrintTransformed, 35, OutputDestination, QuitToPrevious, SaveDefaults}, item);
    case HelpMenu::PrintoutOther:
      return pick({PrintData, OutputDestination, QuitToPrevious, SaveDefaults}, item);
    case HelpMenu::MinimumEigenvalueList:
      return run(108, 4, item);
    case HelpMenu::ProgramDefaults:
      return pick({73, 74, 75, 76, 99, 77, SaveDefaults, QuitToPrevious}, item);
    case HelpMenu::Colours:
      return pick({78, 79, 80, 81, 82, 83, 84, QuitToPrevious, SaveDefaults}, item);
    case HelpMenu::FileExtensions:
      return pick({85, 86, 87, 88, 89, 90, QuitToPrevious}, item);
    case HelpMenu::OutputFormat:
      return pick({91, 92, 93, 94, 95, 96, 97, 98, SaveDefaults, QuitToPrevious}, item);
    case HelpMenu::Graphics:
      return pick({100, 101, 102, 103, 104, 105, 106, SaveDefaults, QuitToPrevious}, item);
  }
  // Reached only by a HelpMenu value that is none of the enumerators, since the switch has a case
  // for every one.
  return 0;
}

void menuHelp(HelpMenu menu, int item) {
  // A page of 0 shows nothing, so F1 on an item outside the table stays silent.
  if (const int page = helpPageOf(menu, item); page > 0) showHelpPage(page);
}

void mainMenuHelp(int item) { menuHelp(HelpMenu::Main, item); }

// Principal components and correspondence share one printout table; any analysis not named here,
// including unknown numbers, gets PrintoutOther.
HelpMenu printoutHelpMenu(int analysis) {
  switch (analysis) {
    case analysis::PrincipalComponents:
    case analysis::Correspondence:
      return HelpMenu::PrintoutOrdination;
    case analysis::PrincipalCoordinates:
      return HelpMenu::PrintoutCoordinates;
    case analysis::Distances:
      return HelpMenu::PrintoutDistances;
    default:
      return HelpMenu::PrintoutOther;
  }
}

}  // namespace zk
