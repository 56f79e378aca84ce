// The I/O state of the program and the table behind the I/O error reporter
// (checkIo, tui/io_check.h): for every numeric I/O result its message, what
// the program does about it and, when it stops, the exit code.
#pragma once
#include <string>

namespace zk {

enum class IoOutcome { Continue, ClearAndGoOn, ReturnToMenu, Stop };

struct IoState {
  int ioResultCode = 0;  // result of the last I/O operation handed to checkIo
  bool ioFailed = false;
};
IoState& ioState();

// The message checkIo shows for `code` (one line).
std::string ioMessage(int code);
// What checkIo does for `code`, and the exit code when it stops.
IoOutcome ioOutcome(int code);
int ioStopExitCode(int code);

// While the scatterplots show the graphics screen, checkIo and the exit
// handler switch back to text for their messages (programHooks().graphics);
// checkIo returns to graphics after a fault the user cleared.
// True when the graphics screen was shown and was switched back to text.
bool leaveGraphicsMode();
void returnToGraphicsMode();

}  // namespace zk
