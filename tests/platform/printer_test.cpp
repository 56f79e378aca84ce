/*
 * Checks that platform::Printer sends bytes to the destination named by an environment variable,
 * and falls back to a default name when the variable is unset. A leading "|" turns the destination
 * into a shell command fed through a pipe. SetUp makes a per-process scratch directory and clears
 * the variable, and TearDown clears it again and deletes the directory, so no test's setting
 * reaches the next. Each test checks what write and close return against io::Ok or
 * io::DeviceWriteFault, and where a file results, its exact bytes.
 */
#include "platform/printer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/io_result.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so a NUL or escape byte written by the printer comes back
// unchanged for comparison.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running at the same time from sharing one
    // directory.
    dir_ = fs::temp_directory_path() / ("zk_printer_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // A value left in the environment that runs the tests would otherwise redirect every Printer
    // built here.
    unsetenv("ZK_TEST_PRINTER");
  }
  void TearDown() override {
    unsetenv("ZK_TEST_PRINTER");
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(PrinterTest, FileDestinationIsAppendedTo) {
  const fs::path file = dir_ / "out.prn";
  setenv("ZK_TEST_PRINTER", file.c_str(), 1);
  {
    Printer p("ZK_TEST_PRINTER", "UNUSED.PRN");
    EXPECT_EQ(p.destination(), file.string());
    EXPECT_TRUE(p.ready());
    // The length 4 is given because the embedded NUL would end a plain literal there, and the
    // literal is split so the hex escape cannot take "A" as a further hex digit.
    EXPECT_EQ(p.write(std::string("\x1b"
                                  "A\0B",
                                  4)),
              io::Ok);
    EXPECT_EQ(p.close(), io::Ok);
  }
  // The 8 bytes expected below hold both writes, so opening the same file a second time appends
  // rather than truncating.
  Printer again("ZK_TEST_PRINTER", "UNUSED.PRN");
  EXPECT_EQ(again.write("more"), io::Ok);
  again.close();
  EXPECT_EQ(slurp(file), std::string("\x1b"
                                     "A\0Bmore",
                                     8));
}

TEST_F(PrinterTest, UnsetVariableMeansTheDefaultFileInTheCurrentDirectory) {
  const fs::path start = fs::current_path();
  fs::current_path(dir_);
  {
    Printer p("ZK_TEST_PRINTER", "KLADOS.PRN");
    EXPECT_EQ(p.destination(), "KLADOS.PRN");
    EXPECT_EQ(p.write("x"), io::Ok);
  }
  // The first Printer was only destroyed, never closed, yet its "x" must be in the file.
  fs::current_path(start);
  EXPECT_EQ(slurp(dir_ / "KLADOS.PRN"), "x");
}

TEST_F(PrinterTest, CommandDestinationReceivesTheBytes) {
  const fs::path file = dir_ / "piped";
  // The path is single-quoted for the shell that runs the command after the "|".
  setenv("ZK_TEST_PRINTER", ("|cat > '" + file.string() + "'").c_str(), 1);
  Printer p("ZK_TEST_PRINTER", "UNUSED.PRN");
  EXPECT_EQ(p.write("line 1\n"), io::Ok);
  EXPECT_EQ(p.write("line 2\n"), io::Ok);
  EXPECT_EQ(p.close(), io::Ok);
  EXPECT_EQ(slurp(file), "line 1\nline 2\n");
}

TEST_F(PrinterTest, UnopenableDestinationIsNotReadyAndWritesFault) {
  // None of these directories exist, so the file cannot be opened.
  setenv("ZK_TEST_PRINTER", (dir_ / "no" / "such" / "dir" / "x.prn").c_str(), 1);
  Printer p("ZK_TEST_PRINTER", "UNUSED.PRN");
  EXPECT_FALSE(p.ready());
  EXPECT_EQ(p.write("x"), io::DeviceWriteFault);
}

TEST_F(PrinterTest, CommandThatStopsReadingGivesAWriteFaultNotACrash) {
  // `true` exits without reading its input, so further writes go into a pipe with no reader; the
  // test passes only if that comes back as a result code instead of ending the test process.
  setenv("ZK_TEST_PRINTER", "|true", 1);
  Printer p("ZK_TEST_PRINTER", "UNUSED.PRN");
  // Blocks of 1 MiB, up to 8 of them, are far more than a pipe buffer holds, so some write has to
  // reach the closed pipe.
  const std::string block(1 << 20, 'x');
  int rc = io::Ok;
  for (int i = 0; i < 8 && rc == io::Ok; ++i) rc = p.write(block);
  EXPECT_EQ(rc, io::DeviceWriteFault);
}

TEST_F(PrinterTest, ACommandThatFailsIsAWriteFaultAtClose) {
  // The command reads all of its input and then exits with status 1, so the writes succeed and the
  // failure can only show when close collects the exit status.
  setenv("ZK_TEST_PRINTER", "|cat > /dev/null; exit 1", 1);
  Printer failing("ZK_TEST_PRINTER", "UNUSED.PRN");
  EXPECT_EQ(failing.write("report\n"), io::Ok);
  EXPECT_EQ(failing.close(), io::DeviceWriteFault);
  // The same command without "exit 1" closes with Ok, which ties the fault above to the exit
  // status alone.
  setenv("ZK_TEST_PRINTER", "|cat > /dev/null", 1);
  Printer working("ZK_TEST_PRINTER", "UNUSED.PRN");
  EXPECT_EQ(working.write("report\n"), io::Ok);
  EXPECT_EQ(working.close(), io::Ok);
}

TEST_F(PrinterTest, AFullDeviceIsAWriteFault) {
  setenv("ZK_TEST_PRINTER", "/dev/full", 1);
  Printer p("ZK_TEST_PRINTER", "UNUSED.PRN");
  // Every write to /dev/full fails for lack of space, and the fault is expected from write itself
  // rather than from a later close.
  EXPECT_EQ(p.write("report\n"), io::DeviceWriteFault);
}

}  // namespace
}  // namespace platform
