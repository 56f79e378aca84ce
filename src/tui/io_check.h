// The I/O error reporter: every file or directory operation hands its
// numeric result here at once. A result of 0 returns quietly; otherwise the
// message of the code is shown and, by the code, the user clears the fault
// and the work goes on, the current analysis returns to the main menu
// (proceed := false), or the program stops with exit code 0 or 1.
#pragma once
#include <string>

#include "core/io_state.h"

namespace zk {

// Records `ioResult` and acts on it. Returns unless the program stops.
void checkIo(int ioResult);

// Deletes the named file and hands the result to checkIo.
void deleteFile(const std::string& name);

}  // namespace zk
