#include "shell/exit_handler.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <new>

#include "core/run_state.h"
#include "core/settings.h"
#include "core/work_files.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/system.h"
#include "report/date_time_text.h"
#include "report/report.h"
#include "tui/colours.h"
#include "tui/io_check.h"

namespace zk {

namespace {
uint8_t gStartAttr = 0x07;

struct ExitEntry {
  int code;
  const char* message;
};
constexpr ExitEntry kExitTable[] = {
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Not enough file handles; put \"FILES=20\" in CONFIG.SYS and reboot"},
    {5, "File access denied, file may be read-only"},
    {6, "Invalid file handle"},
    {12, "Invalid file access code"},
    {15, "Invalid drive number"},
    {16, "Cannot remove current directory"},
    {17, "Cannot rename across drives"},
    {100, "Disk read error, attempt to read past end of file"},
    {101, "Disk write error, disk may be full"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    {150, "Cannot write to disk, disk is write protected"},
    {151, "Unknown unit, invalid drive number"},
    {152, "Disk drive is not ready, make sure disk is in drive with door closed"},
    {153, "Unknown command"},
    {154, "CRC error in data, disk may be damaged"},
    {155, "Bad drive request structure length"},
    {156, "Disk seek error"},
    {157, "Unknown media type, disk format not recognized"},
    {158, "Sector not found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
    {200, "Division by zero"},
    {201, "Range check error"},
    {202, "Stack overflow error"},
    {203, "Heap overflow error"},
    {204, "Invalid pointer operation"},
    {205, "Floating point overflow"},
    {206, "Floating point underflow"},
    {207, "Invalid floating point operation"},
    {208, "Overlay manager not installed; file may be corrupted"},
    {209, "Overlay file read error; make sure you haven't changed disk"},
};
}  // namespace

std::string exitMessage(int exitCode) {
  for (const ExitEntry& e : kExitTable)
    if (e.code == exitCode) return e.message;
  return "Unknown run-time error, code " + std::to_string(exitCode);
}

std::string hexWord(uint16_t value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(value));
  return buf;
}

void rememberStartAttribute(uint8_t attr) { gStartAttr = attr; }

void installExitHandler() {
  platform::setExitProcedure(exitHandler);
  platform::installSignalHandlers();
  // Running out of memory for real is the heap overflow run-time error.
  std::set_new_handler([] { platform::halt(203); });
}

void exitHandler(int exitCode, const platform::FaultLocation* fault) {
  auto& s = platform::screen();
  // A stop's message goes below everything on the screen (not over a menu
  // the cursor happens to stand in), so that the screen left in the shell
  // ends with it and the shell's prompt starts on a line of its own.
  int row = s.cursorScreenRow();
  if (exitCode != 0) {
    int last = platform::kScreenRows;
    while (last > 1 && s.rowText(last).find_first_not_of(' ') == std::string::npos) --last;
    row = std::max(row, last);
  }
  auto toRow = [&] {
    s.fullWindow();
    s.gotoXY(1, row);
  };
  const Settings& st = settings();
  (void)leaveGraphicsMode();
  if (fault) {
    toRow();
    s.setTextColor(st.errorColor);
    s.write("\n\n");
    s.writeLine("Execution halted at address " + hexWord(fault->high) + ":" + hexWord(fault->low) +
                " of program ZELK, Ver. 2.0a");
  }
  s.writeLine();
  if (exitCode == 255) {
    toRow();
    s.setTextColor(st.errorColor);
    s.write("\n\n");
    s.writeLine("User break; Ctrl-Break or Ctrl-C key combination pressed");
    s.writeLine();
    s.setTextColor(st.textColor);
  } else if (exitCode != 0) {
    if (!fault) toRow();
    if (exitCode > 1) {
      s.writeLine();
      s.writeLine("ERROR - " + exitMessage(exitCode));
      s.writeLine();
    }
    if (exitCode == 203) {
      s.writeLine("There is not enough free memory to run this procedure.  You need to either");
      s.writeLine("  add more memory to your machine or reduce the overhead of memory usage");
      s.writeLine("  by removing memory resident programs from memory.");
    } else {
      s.writeLine("Please copy down the above message exactly and contact the program author");
      s.writeLine("  with details of the circumstances under which the error occured.");
      s.writeLine();
      s.writeLine("These details should include the type of computer you are using, the amount");
      s.writeLine("  of free memory (use the DOS CHKDSK command), names of any memory resident ");
      s.writeLine("  programs you are using, and a copy of the data matrix you were analyzing at");
      s.writeLine("  the time of the error.");
    }
    s.writeLine();
    s.writeLine();
  }
  normalCursor();
  s.setTextAttr(gStartAttr);
  // A report still open belongs to an analysis the program stopped in.
  closeOpenReports("Analysis interrupted at - " + currentTimeText());
  // Matrix, tree and data files half-written by a stopped run go; the files
  // they were to replace stay as they were.
  platform::removePendingTemporaries();
  // Work files are removed quietly here: a failure cannot be reported any more.
  // Only the files this run created: a file of the user's that happens to
  // have a work file's name stays.
  removeWorkFilesOfThisRun();
  if (!runState().startDir.empty()) (void)platform::changeDirectory(runState().startDir);
  s.refresh();
}

}  // namespace zk
