// Program-wide run state: what the current operation may do, which analysis
// runs, the directories found at start, the work-file names and label tables.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace zk {

// Main-menu item codes, also the value of currentAnalysis while one runs.
namespace analysis {
inline constexpr int None = 0, PrincipalComponents = 1, PrincipalCoordinates = 2,
                     Correspondence = 3, Distances = 4, Cluster = 5, Diversity = 6,
                     ManipulateData = 7, ProgramDefaults = 8, Quit = 9, ChangeDirectory = 10;
}

struct RunState {
  bool proceed = true;                       // the current operation may go on
  int currentAnalysis = 0;                   // main-menu item being run, 0 at the main menu
  int menuLevel = 0;                         // nesting number shown in menu titles
  std::string startDir;                      // current directory at start, current again at exit
  std::string programDir;                    // where ZELK.CNF and ZELK.HLP live
  std::string configPath;                    // full name of ZELK.CNF
  std::string helpPath;                      // full name of ZELK.HLP
  std::array<std::string, 4> workFileNames;  // "090503a.tmp" ... "090503d.tmp"
  std::vector<std::string> rowLabels;        // 8 characters each
  std::vector<std::string> columnLabels;
  std::vector<std::string> axisLabels;  // "AXIS 1", "AXIS 2", ...
  std::string dataTitle;               // title line of the current data file as shown on the screen
  std::array<char, 83> plotSymbols{};  // symbols of the text plots
  // The raw data are to be read a second time for the table sorted by the
  // first ordination axis (set by the sorting, cleared as an analysis starts).
  bool sortedRereadPending = false;
};

RunState& runState();

// Directory of the work files: Settings.workDrive, or the data directory when empty.
std::string workDirectory();
// Full path of work file i (0..3).
std::string workFilePath(int i);
// Joins a directory and a file name with one "/".
std::string joinPath(const std::string& dir, const std::string& name);

}  // namespace zk
