// The one exit procedure: runs once at every end of ZELKSHAR (normal quit, a
// stop decided by checkIo, a fatal run-time error, a user break). It reports
// the cause in the program's words, restores the screen attribute of the
// start, closes report files, deletes the work files and makes the start
// directory current again.
#pragma once
#include <cstdint>
#include <string>

#include "platform/process.h"

namespace zk {

// Installs exitHandler as the program's exit procedure and the signal handlers.
void installExitHandler();

// The exit procedure (called by platform::halt).
void exitHandler(int exitCode, const platform::FaultLocation* fault);

// The message after "ERROR - " for an exit code.
std::string exitMessage(int exitCode);
// Four upper-case hexadecimal digits, most significant first.
std::string hexWord(uint16_t value);

// Screen attribute in effect at start (restored at exit).
void rememberStartAttribute(uint8_t attr);

}  // namespace zk
