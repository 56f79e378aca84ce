/*
 * Sends every way the program ends through finish(): halt, haltWithFault, checkUserBreak, a second
 * break and a fault signal all run the exit procedure once, then the shutdown hook, then exit.
 * Interrupt, terminate and hang-up only set a pending flag that the program polls. A second break
 * before that flag is cleared ends the program, and setUserBreakEndsAtOnce makes the first break
 * do so. The flags are volatile sig_atomic_t because signal handlers write them.
 */
#include "process.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace platform {
namespace {

ExitProcedure gExitProcedure = nullptr;
ShutdownHook gShutdownHook = nullptr;
volatile std::sig_atomic_t gBreakPending = 0;
volatile std::sig_atomic_t gHalting = 0;
volatile std::sig_atomic_t gHungUp = 0;
volatile std::sig_atomic_t gBreakEndsAtOnce = 0;

// Only the low eight bits reach the exit status: 256 gives 0, and -1 gives 255.
[[noreturn]] void finish(int exitCode, const FaultLocation* fault) {
  if (gHalting) {  // a fault inside the exit procedure: leave at once
    if (gShutdownHook) gShutdownHook();
    _exit(exitCode & 0xff);
  }
  gHalting = 1;
  if (gExitProcedure) gExitProcedure(exitCode, fault);
  if (gShutdownHook) gShutdownHook();
  std::exit(exitCode & 0xff);
}

void onBreak(int sig) {
  if (sig == SIGHUP) gHungUp = 1;
  // Runs the exit procedure, then _exit, skipping the shutdown hook.
  if (gBreakEndsAtOnce && !gHalting) {
    gHalting = 1;
    if (gExitProcedure) gExitProcedure(255, nullptr);
    _exit(255);
  }
  if (gBreakPending && !gHalting) {
    // Second break while the first waits to be noticed: end now.
    finish(255, nullptr);
  }
  gBreakPending = 1;
}

// Splits the address into two 16-bit halves, so 0x12345678 gives {0x1234, 0x5678}; bits above 31
// are dropped.
FaultLocation locationOf(const void* address) {
  auto a = reinterpret_cast<uintptr_t>(address);
  return FaultLocation{static_cast<uint16_t>((a >> 16) & 0xffff),
                       static_cast<uint16_t>(a & 0xffff)};
}

void onFault(int sig, siginfo_t* info, void*) {
  int code = sig == SIGFPE ? (info && (info->si_code == FPE_INTDIV) ? 200 : 207) : 204;
  FaultLocation where = locationOf(info ? info->si_addr : nullptr);
  // Do not come back here if the exit procedure faults as well.
  std::signal(sig, SIG_DFL);
  finish(code, &where);
}

}  // namespace

void setExitProcedure(ExitProcedure procedure) { gExitProcedure = procedure; }
void setShutdownHook(ShutdownHook hook) { gShutdownHook = hook; }

void halt(int exitCode) { finish(exitCode, nullptr); }
void haltWithFault(int exitCode, FaultLocation fault) { finish(exitCode, &fault); }

void installSignalHandlers() {
  struct sigaction sa {};
  sa.sa_handler = onBreak;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);

  struct sigaction fa {};
  fa.sa_sigaction = onFault;
  // SA_NODEFER, together with the reset to SIG_DFL in onFault, means a fault raised inside the
  // exit procedure is delivered at once with the default action.
  fa.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&fa.sa_mask);
  sigaction(SIGSEGV, &fa, nullptr);
  sigaction(SIGBUS, &fa, nullptr);
  sigaction(SIGFPE, &fa, nullptr);
}

bool userBreakPending() { return gBreakPending != 0; }
void setUserBreakEndsAtOnce(bool atOnce) { gBreakEndsAtOnce = atOnce ? 1 : 0; }
void setUserBreakPending(bool pending) { gBreakPending = pending ? 1 : 0; }
bool halting() { return gHalting != 0; }
bool terminalHungUp() { return gHungUp != 0; }

void checkUserBreak() {
  if (gBreakPending && !gHalting) finish(255, nullptr);
}

}  // namespace platform
