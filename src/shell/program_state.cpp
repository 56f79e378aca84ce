/*
 * Puts every piece of state that outlives one operation back to its start-up value: fresh settings
 * with derived values recomputed, new run, I/O and ordination states, a closed input file, cleared
 * prompt answers, and each analysis's own defaults reset.
 */
#include "shell/program_state.h"

#include "analyses/cluster/cluster_menus.h"
#include "analyses/distance/distance_menus.h"
#include "analyses/diversity/diversity_menus.h"
#include "analyses/manipulation/manipulation_menus.h"
#include "analyses/ordination/correspondence_analysis.h"
#include "analyses/ordination/ordination_state.h"
#include "analyses/ordination/principal_components.h"
#include "analyses/ordination/principal_coordinates.h"
#include "core/io_state.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "shell/main_loop.h"
#include "store/big_array.h"
#include "tui/file_prompts.h"
#include "tui/prompts.h"

namespace zk {

void resetProgramState() {
  settings() = Settings{};
  settings().recomputeDerived();
  runState() = RunState{};
  ioState() = IoState{};
  ordinationState() = OrdinationState{};
  (void)inputFile().close();
  filePrompts().inputFileName.clear();
  filePrompts().creatingNew = false;
  filePrompts().overwriteAnswer = true;
  lastInputStem().clear();
  // With this false, the next createBigArray gives its array a work file on disk instead of one
  // slot per page in memory.
  fitsInMemory = false;
  mainMenu().selected = 1;
  resetPrincipalComponentsDefaults();
  resetPrincipalCoordinatesDefaults();
  resetCorrespondenceDefaults();
  resetDiversityDefaults();
  resetDistanceDefaults();
  resetClusterDefaults();
  resetManipulationDefaults();
}

}  // namespace zk
