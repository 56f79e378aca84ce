/*
 * Checks the I/O error handling and the exit handler. Table tests map each result code to an
 * outcome, an exit code for stops and a message, and map run-time exit codes to their own texts;
 * screen tests run checkIo on a headless screen with typed keys and read the rows, colours, bells
 * and run state it leaves. The exit-handler tests end in a child process under EXPECT_EXIT, where
 * a shutdown hook writes the screen, the state of the work files and the current directory to
 * stderr, so one regular expression checks message, cleanup and return to the start directory
 * together.
 */
#include "tui/io_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>

#include "core/program_hooks.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "core/work_files.h"
#include "headless_screen.h"
#include "platform/process.h"
#include "platform/system.h"
#include "shell/exit_handler.h"

namespace zk {
namespace {

using IoCheck = testing::HeadlessScreenTest;

TEST(IoTable, OutcomeMessageAndExitCodeByCode) {
  using O = IoOutcome;
  // exitCode is checked only for Stop outcomes and message only where it is non-null, so code 0
  // checks just its outcome.
  struct Case {
    int code;
    O outcome;
    int exitCode;  // when it stops
    const char* message;
  };
  // Codes missing from the table, such as 7, 99 and 1234, stop with exit code 1 and carry the code
  // in their message; of the stops, only 4 and 101 exit with 0.
  const Case cases[] = {
      {0, O::Continue, 0, nullptr},
      {2, O::Stop, 1, "File not found"},
      {3, O::Stop, 1, "Path not found"},
      {4, O::Stop, 0, "Not enough file handles; put \"FILES=20\" in CONFIG.SYS and reboot."},
      {5, O::ReturnToMenu, 0, "File access denied, file may be read-only"},
      {6, O::Stop, 1, "Invalid file handle"},
      {12, O::Stop, 1, "Invalid file access code"},
      {15, O::Stop, 1, "Invalid drive number"},
      {16, O::Stop, 1, "Cannot remove current directory"},
      {17, O::Stop, 1, "Cannot rename across drives"},
      {100, O::Stop, 1, "Disk read error, attempt to read past end of file"},
      {101, O::Stop, 0, "Disk write error, disk may be full"},
      {102, O::Stop, 1, "File not assigned"},
      {103, O::Stop, 1, "File not open"},
      {104, O::Stop, 1, "File not open for input"},
      {105, O::Stop, 1, "File not open for output"},
      {106, O::ReturnToMenu, 0, "Error in numeric format; check data file"},
      {150, O::ReturnToMenu, 0, "Cannot write to disk, disk is write protected"},
      {151, O::Stop, 1, "Unknown unit, invalid drive number"},
      {152, O::ReturnToMenu, 0,
       "Disk drive is not ready, make sure disk is in drive with door closed"},
      {153, O::Stop, 1, "Unknown command"},
      {154, O::ReturnToMenu, 0, "CRC error in data, disk may be damaged"},
      {155, O::Stop, 1, "Bad drive request structure length"},
      {156, O::ReturnToMenu, 0, "Disk seek error"},
      {157, O::ReturnToMenu, 0, "Unknown media type, disk format not recognized"},
      {158, O::ReturnToMenu, 0, "Sector not found"},
      {159, O::ClearAndGoOn, 0, "Printer out of paper"},
      {160, O::ClearAndGoOn, 0, "Device write fault (probably printer)"},
      {161, O::Stop, 1, "Device read fault"},
      {162, O::Stop, 1, "Hardware failure"},
      {7, O::Stop, 1, "Unknown I/O error:    7"},
      {99, O::Stop, 1, "Unknown I/O error:   99"},
      {1234, O::Stop, 1, "Unknown I/O error:  1234"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ioOutcome(c.code), c.outcome) << c.code;
    if (c.outcome == O::Stop) {
      EXPECT_EQ(ioStopExitCode(c.code), c.exitCode) << c.code;
    }
    if (c.message) {
      EXPECT_EQ(ioMessage(c.code), c.message) << c.code;
    }
  }
}

// exitMessage has its own wording for some codes the I/O table also has (4 without the final
// period, 106, 160) and calls codes it lacks unknown run-time errors; hexWord pads to four
// upper-case hex digits, so 0x00af becomes 00AF.
TEST(ExitTable, TextsThatDifferFromTheIoTableAndHexWords) {
  EXPECT_EQ(exitMessage(4), "Not enough file handles; put \"FILES=20\" in CONFIG.SYS and reboot");
  EXPECT_EQ(exitMessage(106), "Invalid numeric format");
  EXPECT_EQ(exitMessage(160), "Device write fault");
  EXPECT_EQ(exitMessage(203), "Heap overflow error");
  EXPECT_EQ(exitMessage(209), "Overlay file read error; make sure you haven't changed disk");
  EXPECT_EQ(exitMessage(1), "Unknown run-time error, code 1");
  EXPECT_EQ(exitMessage(250), "Unknown run-time error, code 250");
  EXPECT_EQ(hexWord(0), "0000");
  EXPECT_EQ(hexWord(0x00af), "00AF");
  EXPECT_EQ(hexWord(0xBEEF), "BEEF");
}

TEST_F(IoCheck, ReturnToMainMenuClearsProceed) {
  auto& s = platform::screen();
  // With the window's top at row 5, the message lands on row 7 and the prompt on row 11.
  s.setWindow(1, 5, 80, 25);
  runState().proceed = true;
  // The typed space answers the prompt; pending() of 0 below shows checkIo read exactly that one
  // key.
  type(" ");
  // 106 returns to the menu: proceed is cleared, the code and the failure flag are kept, and one
  // bell sounds.
  checkIo(106);
  EXPECT_FALSE(runState().proceed);
  EXPECT_EQ(ioState().ioResultCode, 106);
  EXPECT_TRUE(ioState().ioFailed);
  EXPECT_EQ(terminal.bells(), 1);
  EXPECT_EQ(row(7), "Error in numeric format; check data file");
  // cell takes column then row: only the message is in the error colour, and the menu line is back
  // in the text colour.
  EXPECT_EQ(s.cell(1, 7).fg, settings().errorColor);
  EXPECT_EQ(row(8), "");
  EXPECT_EQ(row(9), "Returning to main menu...");
  EXPECT_EQ(s.cell(1, 9).fg, settings().textColor);
  EXPECT_EQ(row(11), "Press any key to continue...");
  EXPECT_EQ(terminal.pending(), 0u);
}

TEST_F(IoCheck, PrinterFaultIsClearedAndTheWorkGoesOn) {
  // Static so the capture-free lambdas can reach them; the hooks are emptied right after checkIo
  // so later tests never call into them.
  static int toText = 0, toGraphics = 0;
  programHooks().graphics = {[] { return true; }, [] { ++toText; }, [] { ++toGraphics; }};
  runState().proceed = true;
  type(" ");
  checkIo(159);
  programHooks().graphics = {};
  // 159 clears and goes on, so proceed stays set; no window is set here, so the text starts near
  // the top of the screen.
  EXPECT_TRUE(runState().proceed);
  EXPECT_EQ(row(3), "Printer out of paper");
  EXPECT_EQ(row(5), "Please attempt to clear error");
  EXPECT_EQ(row(7), "Press any key to continue...");
  EXPECT_EQ(toText, 1);
  EXPECT_EQ(toGraphics, 1) << "back to the plot after the key";
}

TEST_F(IoCheck, SuccessIsSilent) {
  // A stale code left from before shows that success overwrites it with 0.
  ioState().ioResultCode = 5;
  checkIo(0);
  EXPECT_EQ(ioState().ioResultCode, 0);
  EXPECT_FALSE(ioState().ioFailed);
  EXPECT_EQ(row(1), "");
  EXPECT_EQ(terminal.bells(), 0);
}

// Ends in a child process: the exit handler runs, then the shutdown hook
// prints the screen (rows with text, trailing blanks removed) to stderr,
// followed by whether the work files are gone and which directory is current.
class ExitHandler : public testing::HeadlessScreenTest {
 protected:
  // Each test gets a fresh directory from mkdtemp that serves as both start directory and work
  // drive, with four work-file names for it.
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    char tmpl[] = "/tmp/zk-exit-XXXXXX";
    work = ::mkdtemp(tmpl);
    runState().startDir = work;
    settings().workDrive = work;
    for (int i = 0; i < 4; ++i)
      runState().workFileNames[i] = "090503" + std::string(1, "abcd"[i]) + ".tmp";
  }
  // Removes the directory together with whatever the child left in it.
  void TearDown() override {
    std::filesystem::remove_all(work);
    HeadlessScreenTest::TearDown();
  }
  // In the child: makes the work files, leaves the start directory, installs
  // the handler with the screen dump.
  static void prepareChild() {
    // Only three of the four named files are made, each noted with its device and inode; the
    // fourth, never created, must still count as gone.
    for (int i = 0; i < 3; ++i) {
      std::ofstream(workFilePath(i)) << "work";
      struct stat st {};
      if (::stat(workFilePath(i).c_str(), &st) == 0)
        noteWorkFileCreated(workFilePath(i), st.st_dev, st.st_ino);
    }
    (void)::chdir("/");
    installExitHandler();
    // Only rows with text are written, without trailing blanks, so the patterns below can anchor
    // at ^ on the first message line.
    platform::setShutdownHook([] {
      for (int r = 1; r <= platform::kScreenRows; ++r)
        if (!row(r).empty()) std::fprintf(stderr, "%s\n", row(r).c_str());
      bool gone = true;
      for (int i = 0; i < 4; ++i) gone = gone && ::access(workFilePath(i).c_str(), F_OK) != 0;
      std::fprintf(stderr, "<work files %s>\n<cwd %s>\n", gone ? "gone" : "left",
                   platform::currentDirectory().c_str());
    });
  }
  std::string work;
};

// Regular-expression text: the parentheses are escaped so they match literally.
constexpr const char* kContactLines =
    "Please copy down the above message exactly and contact the program author\n"
    "  with details of the circumstances under which the error occured.\n"
    "These details should include the type of computer you are using, the amount\n"
    "  of free memory \\(use the DOS CHKDSK command\\), names of any memory resident\n"
    "  programs you are using, and a copy of the data matrix you were analyzing at\n"
    "  the time of the error.\n";

TEST_F(ExitHandler, FileNotFoundStopsWithCodeOne) {
  // The child changed to the root, so this line expects the handler to be back in the temporary
  // start directory.
  const std::string tail = std::string("<work files gone>\n<cwd ") + work + ">";
  // Code 2 stops with exit code 1: the message, then the contact lines, then the cleanup lines.
  EXPECT_EXIT(
      {
        prepareChild();
        checkIo(2);
      },
      ::testing::ExitedWithCode(1), std::string("^File not found\n") + kContactLines + tail);
}

// 101 through checkIo exits with 0 and prints no contact lines, unlike the halt with 101 below.
TEST_F(ExitHandler, DiskFullFromCheckIoEndsQuietlyWithCodeZero) {
  EXPECT_EXIT(
      {
        prepareChild();
        checkIo(101);
      },
      ::testing::ExitedWithCode(0), "^Disk write error, disk may be full\n<work files gone>");
}

// A halt with 101 keeps 101 as the exit code and puts ERROR - before the exit-table text.
TEST_F(ExitHandler, ExitCode101NamesTheError) {
  EXPECT_EXIT(
      {
        prepareChild();
        platform::halt(101);
      },
      ::testing::ExitedWithCode(101),
      std::string("^ERROR - Disk write error, disk may be full\n") + kContactLines +
          "<work files gone>");
}

// The fault location is printed as two hexWord values, 0x12ab and 0x00f0 giving 12AB:00F0, and
// code 203 prints lines about free memory instead of the contact lines.
TEST_F(ExitHandler, HeapOverflowShowsTheLocationAndTheMemoryLines) {
  EXPECT_EXIT(
      {
        prepareChild();
        platform::haltWithFault(203, {0x12ab, 0x00f0});
      },
      ::testing::ExitedWithCode(203),
      "^Execution halted at address 12AB:00F0 of program ZELK, Ver. 2.0a\n"
      "ERROR - Heap overflow error\n"
      "There is not enough free memory to run this procedure.  You need to either\n"
      "  add more memory to your machine or reduce the overhead of memory usage\n"
      "  by removing memory resident programs from memory.\n"
      "<work files gone>");
}

// Calling the installed new-handler directly ends the child like a halt with 203; this pattern has
// no ^, so the line may appear anywhere in the output.
TEST_F(ExitHandler, ExhaustedMemoryIsAHeapOverflow) {
  EXPECT_EXIT(
      {
        prepareChild();
        std::get_new_handler()();
      },
      ::testing::ExitedWithCode(203), "ERROR - Heap overflow error\n");
}

// The signal alone does not end the run; the exit comes at the next key read, with code 255, and
// the prompt's trailing space is dropped in the dump, so the line ends at the colon.
TEST_F(ExitHandler, CtrlCIsAUserBreak) {
  const std::string tail = std::string("<work files gone>\n<cwd ") + work + ">";
  EXPECT_EXIT(
      {
        prepareChild();
        platform::screen().gotoXY(1, 10);
        platform::screen().write("Enter name of input data file (? for directory): ");
        std::raise(SIGINT);
        (void)platform::screen().readKey();  // the break is noticed here
      },
      ::testing::ExitedWithCode(255),
      "^Enter name of input data file \\(\\? for directory\\):\n"
      "User break; Ctrl-Break or Ctrl-C key combination pressed\n" +
          tail);
}

// A normal quit leaves the screen empty, so the first stderr line is the hook's own.
TEST_F(ExitHandler, NormalQuitPrintsNothing) {
  EXPECT_EXIT(
      {
        prepareChild();
        platform::halt(0);
      },
      ::testing::ExitedWithCode(0), "^<work files gone>");
}

}  // namespace
}  // namespace zk
