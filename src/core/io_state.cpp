/*
 * Maps numeric I/O result codes to a message, an outcome and a stop exit code through one lookup
 * table. It also holds the shared I/O state and switches the graphics screen to text around error
 * messages. A code missing from the table gets a generic message, Stop and exit code 1; code 0
 * alone means Continue.
 */
#include "core/io_state.h"

#include <cstdio>

#include "core/program_hooks.h"

namespace zk {

namespace {
struct IoEntry {
  int code;
  const char* message;
  IoOutcome outcome;
  int exitCode;
};
// Short aliases keep each table row on one line.
constexpr IoOutcome S = IoOutcome::Stop, M = IoOutcome::ReturnToMenu, C = IoOutcome::ClearAndGoOn;
constexpr IoEntry kIoTable[] = {
    {2, "File not found", S, 1},
    {3, "Path not found", S, 1},
    {4, "Not enough file handles; put \"FILES=20\" in CONFIG.SYS and reboot.", S, 0},
    {5, "File access denied, file may be read-only", M, 0},
    {6, "Invalid file handle", S, 1},
    {12, "Invalid file access code", S, 1},
    {15, "Invalid drive number", S, 1},
    {16, "Cannot remove current directory", S, 1},
    {17, "Cannot rename across drives", S, 1},
    {100, "Disk read error, attempt to read past end of file", S, 1},
    {101, "Disk write error, disk may be full", S, 0},
    {102, "File not assigned", S, 1},
    {103, "File not open", S, 1},
    {104, "File not open for input", S, 1},
    {105, "File not open for output", S, 1},
    {106, "Error in numeric format; check data file", M, 0},
    {150, "Cannot write to disk, disk is write protected", M, 0},
    {151, "Unknown unit, invalid drive number", S, 1},
    {152, "Disk drive is not ready, make sure disk is in drive with door closed", M, 0},
    {153, "Unknown command", S, 1},
    {154, "CRC error in data, disk may be damaged", M, 0},
    {155, "Bad drive request structure length", S, 1},
    {156, "Disk seek error", M, 0},
    {157, "Unknown media type, disk format not recognized", M, 0},
    {158, "Sector not found", M, 0},
    {159, "Printer out of paper", C, 0},
    {160, "Device write fault (probably printer)", C, 0},
    {161, "Device read fault", S, 1},
    {162, "Hardware failure", S, 1},
};

// A linear search where the first row with the code wins. It returns null for a code not in the
// table.
const IoEntry* find(int code) {
  for (const IoEntry& e : kIoTable)
    if (e.code == code) return &e;
  return nullptr;
}
}  // namespace

IoState& ioState() {
  static IoState s;
  return s;
}

std::string ioMessage(int code) {
  if (const IoEntry* e = find(code)) return e->message;
  char buf[32];
  // "%3d" pads to at least three characters, so code 7 reads "Unknown I/O error:    7".
  std::snprintf(buf, sizeof buf, "%3d", code);
  return std::string("Unknown I/O error:  ") + buf;
}

IoOutcome ioOutcome(int code) {
  // Code 0 has no table row, so it is tested first; otherwise it would fall through to Stop.
  if (code == 0) return IoOutcome::Continue;
  const IoEntry* e = find(code);
  return e ? e->outcome : IoOutcome::Stop;
}

int ioStopExitCode(int code) {
  const IoEntry* e = find(code);
  return e ? e->exitCode : 1;
}

ProgramHooks& programHooks() {
  static ProgramHooks hooks;
  return hooks;
}

bool leaveGraphicsMode() {
  const GraphicsModeSwitch& g = programHooks().graphics;
  // Returns false when the hook is unset or no graphics screen is shown, so the caller knows not
  // to switch back afterwards. An unset toText still reports true.
  if (!g.active || !g.active()) return false;
  if (g.toText) g.toText();
  return true;
}

void returnToGraphicsMode() {
  const GraphicsModeSwitch& g = programHooks().graphics;
  // With no hook set, nothing happens.
  if (g.toGraphics) g.toGraphics();
}

}  // namespace zk
