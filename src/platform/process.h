// Program end, user break and fatal faults.
// One exit procedure (installed by the program) runs once on every end:
// normal quit, a stop from deep code (halt), a user break (Ctrl-C, exit code
// 255), a termination signal, or a caught fatal fault (with its location).
#pragma once
#include <cstdint>
#include <optional>

namespace platform {

struct FaultLocation {
  uint16_t high = 0;  // shown as the segment-like part
  uint16_t low = 0;   // shown as the offset-like part
};

// Runs on program end with the exit code; `fault` is set for fatal run-time
// errors. It must not call halt itself.
using ExitProcedure = void (*)(int exitCode, const FaultLocation* fault);

void setExitProcedure(ExitProcedure procedure);

// Ends the program: runs the exit procedure, then the terminal shutdown
// hook, then exits with `exitCode`. Never returns.
[[noreturn]] void halt(int exitCode);
// A fatal run-time error (codes 200..209) at `fault`.
[[noreturn]] void haltWithFault(int exitCode, FaultLocation fault);

// Called after the exit procedure to give the terminal back (set by the
// terminal backend); always runs, also when no exit procedure is set.
using ShutdownHook = void (*)();
void setShutdownHook(ShutdownHook hook);

// SIGINT becomes a pending user break, SIGTERM/SIGHUP too; a second one while
// the first is still pending ends the program at once. SIGSEGV, SIGBUS and
// SIGFPE become fatal run-time errors (216-like faults are reported as 204,
// division by zero as 200).
void installSignalHandlers();
bool userBreakPending();
// For programs without a terminal screen to restore (the plotter): when
// set, the first SIGINT, SIGTERM or SIGHUP ends the program at once with
// code 255, from the signal handler: the exit procedure runs there and must
// use only async-signal-safe calls; the program then leaves with _exit.
void setUserBreakEndsAtOnce(bool atOnce);
// Ends the program with code 255 when a user break is pending.
void checkUserBreak();
// For tests: raise or clear the pending flag.
void setUserBreakPending(bool pending);

// True after SIGHUP: the terminal is gone, nothing more is written to it.
bool terminalHungUp();

// For tests in child processes: true once halt has begun.
bool halting();

}  // namespace platform
