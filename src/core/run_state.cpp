/*
 * Holds the single run state and builds work-file paths in the configured work drive, or in the
 * data path when that is empty. joinPath adds a slash only when the directory lacks one.
 */
#include "core/run_state.h"

#include "core/settings.h"

namespace zk {

RunState& runState() {
  static RunState state;
  return state;
}

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string workDirectory() {
  const Settings& s = settings();
  return s.workDrive.empty() ? s.dataPath : s.workDrive;
}

std::string workFilePath(int i) { return joinPath(workDirectory(), runState().workFileNames[i]); }

}  // namespace zk
