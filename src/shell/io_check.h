// The I/O error reporter: every file or directory operation hands its
// numeric result here at once. A result of 0 returns quietly; otherwise the
// message of the code is shown and, by the code, the user clears the fault
// and the work goes on, the current analysis returns to the main menu
// (proceed := false), or the program stops with exit code 0 or 1.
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

// Records `ioResult` and acts on it. Returns unless the program stops.
void checkIo(int ioResult);

// Deletes the named file and hands the result to checkIo.
void deleteFile(const std::string& name);

// While the scatterplots show the graphics screen (graphicsActive), checkIo
// and the exit handler switch back to text for their messages; checkIo
// returns to graphics after a fault the user cleared. Set by the owner of
// the graphics screen; unset parts are skipped.
struct GraphicsModeSwitch {
  bool (*active)() = nullptr;
  void (*toText)() = nullptr;
  void (*toGraphics)() = nullptr;
};
void setGraphicsModeSwitch(const GraphicsModeSwitch& modeSwitch);
// True when the graphics screen is shown and was switched back to text.
bool leaveGraphicsMode();
void returnToGraphicsMode();

}  // namespace zk
