#include "editor/data_editor.h"

namespace zk {

// Placeholder until the editor itself lands: nothing is edited or saved.
void runDataEditor(DataSet& /*data*/, BigArray& /*values*/, int /*maxRows*/, int /*maxColumns*/) {}

}  // namespace zk
