// Prompts and the line editor: every typed answer of the program.
#pragma once
#include <string>

namespace zk {

// Writes a line end and "Press any key to continue...", then waits for one key.
void pressAnyKey();

}  // namespace zk
