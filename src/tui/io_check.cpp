/*
 * Reports the result of each file operation: checkIo records it in ioState and, for a nonzero
 * result, beeps, shows ioMessage in the error colour and acts as ioOutcome chooses for that code.
 * deleteFile hands unlink's result to checkIo.
 */
#include "tui/io_check.h"

#include <unistd.h>

#include <cerrno>

#include "core/run_state.h"
#include "core/settings.h"
#include "platform/io_result.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "tui/colours.h"
#include "tui/prompts.h"

namespace zk {

void checkIo(int ioResult) {
  IoState& st = ioState();
  // Recorded even for 0, so ioState always holds the latest result.
  st.ioResultCode = ioResult;
  st.ioFailed = ioResult != 0;
  if (ioResult == 0) return;
  RunState& run = runState();
  // Only the ClearAndGoOn path goes back to graphics afterwards.
  const bool wasGraphics = leaveGraphicsMode();
  auto& s = platform::screen();
  const Settings& set = settings();
  beep();
  s.write("\n\n");
  s.setTextColor(set.errorColor);
  s.writeLine(ioMessage(ioResult));
  s.setTextColor(set.textColor);
  s.writeLine();
  switch (ioOutcome(ioResult)) {
    case IoOutcome::ClearAndGoOn:
      s.writeLine("Please attempt to clear error");
      pressAnyKey();
      if (wasGraphics) returnToGraphicsMode();
      return;
    case IoOutcome::ReturnToMenu:
      s.writeLine("Returning to main menu...");
      pressAnyKey();
      run.proceed = false;
      return;
    case IoOutcome::Continue:
      return;
    case IoOutcome::Stop:
      break;
  }
  // Only Stop gets here; halt ends the program with the exit code chosen for the result.
  platform::halt(ioStopExitCode(ioResult));
}

void deleteFile(const std::string& name) {
  // errno becomes the program's numeric I/O result.
  int r = ::unlink(name.c_str()) == 0 ? 0 : platform::ioResultFromErrno(errno);
  checkIo(r);
}

}  // namespace zk
