// Everything ZELKSHAR remembers between two operations, put back as it is at
// program start: the settings, the run state, the I/O state, the ordination
// results, the file prompts' state and the remembered input stem, the
// memory-or-disk decision and the menus' remembered choices. The program's
// hooks (programHooks) are wiring, not state, and stay as they are.
#pragma once

namespace zk {

void resetProgramState();

}  // namespace zk
