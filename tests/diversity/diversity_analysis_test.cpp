// The whole road of the diversity analysis on the headless screen: keys in,
// the report file out, compared with the golden report byte for byte.
#include "analyses/diversity/diversity_analysis.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "analyses/diversity/diversity_menus.h"
#include "analysis_run.h"
#include "data/data_reader.h"
#include "data/data_set.h"
#include "platform/clock.h"
#include "platform/headless_terminal.h"
#include "store/big_array.h"
#include "tui/file_prompts.h"
#include "tui/io_check.h"

namespace zk {
namespace {

using namespace platform::keys;
using namespace zk::testing;

class DiversityAnalysis : public AnalysisRunTest {
 protected:
  void SetUp() override {
    startAnalysis(analysis::Diversity, platform::DateTime{1990, 1, 1, 1, 9, 5, 3, 0}, "090503",
                  "diversity");
    diversityDefaults().menu.selected = 1;
  }
  void run() { runAnalysis(runDiversityAnalysis); }
};

TEST_F(DiversityAnalysis, ShannonInBaseEToAFileMatchesTheGoldenReport) {
  fs::copy_file(ZK_FIXTURE_DIR "/MEADOW.ZKS", dir / "MEADOW.ZKS");
  for (const char* memory : {"", "21000"}) {  // in memory, then paged through a work file
    SCOPED_TRACE(memory);
    settings().diversityIndex = 1;
    settings().logBase = 1;
    settings().outputDestination = 3;
    settings().recomputeDerived();
    if (*memory) ::setenv("ZELK_MEMORY", memory, 1);
    terminal.snapshots.clear();
    type((dir / "MEADOW").string() + "\r");  // the default extension .ZKS is added
    type("IHLE");                            // Shannon, base e
    type("OOFQ");                            // printed output: destination File
    type("R\x1b");                           // run; the default output name is cleared
    type((dir / "meadow_report.out").string() + "\r");
    if (*memory) type("Y");  // the second run overwrites the first report
    type(" ");               // ANALYSIS FINISHED, press any key
    run();
    EXPECT_TRUE(runState().proceed);
    EXPECT_TRUE(terminal.sawText("ANALYSIS FINISHED"));
    EXPECT_EQ(terminal.sawText("SETTING UP TEMPORARY FILES..."), *memory != '\0')
        << "work files are used exactly when the memory is small";
    EXPECT_FALSE(fitsInMemory == (*memory != '\0'));
    EXPECT_EQ(workFilesLeft(), 0);
    const std::string report =
        replaceAll(readFile((dir / "meadow_report.out").string()), dir.string(), "@DIR@");
    expectGolden(report, "meadow_shannon_e.out");
    EXPECT_FALSE(inputFile().isOpen());
  }
}

// ZELK_FIXED_CLOCK, the test aid the end-to-end runs fix the report's date
// and time with, is read by the clock alone; a malformed value is ignored.
TEST(FixedClockVariable, StopsTheClockAtAValidMoment) {
  platform::setFixedClock(std::nullopt);
  ::setenv("ZELK_FIXED_CLOCK", "1990-03-05 13:00:07", 1);
  platform::DateTime d = platform::now();
  EXPECT_EQ(d.year, 1990);
  EXPECT_EQ(d.month, 3);
  EXPECT_EQ(d.day, 5);
  EXPECT_EQ(d.dayOfWeek, 1);  // a Monday
  EXPECT_EQ(d.hour, 13);
  EXPECT_EQ(d.minute, 0);
  EXPECT_EQ(d.second, 7);
  EXPECT_EQ(d.hundredths, 0);
  for (const char* bad : {"1990-02-30 10:00:00", "1990-01-01", "1990-01-01 24:00:00",
                          "1990-01-01 09:05:03x", "yesterday"}) {
    ::setenv("ZELK_FIXED_CLOCK", bad, 1);
    EXPECT_NE(platform::now().year, 1990) << bad;
  }
  ::unsetenv("ZELK_FIXED_CLOCK");
  EXPECT_NE(platform::now().year, 1990);
}

// A small labelled file: a zero sample, a sample of one individual, one of a
// single species and two ordinary ones.
constexpr const char* kSmallFile =
    "*L 4 5 Five small samples\n"
    "EMPTY ONE SINGLE MIXED EVEN\n"
    "Carex   0 1 0 3 2\n"
    "Juncus  0 0 7 2 2\n"
    "Luzula  0 0 0 1.5 2\n"
    "Typha   0 0 0 0 2\n";

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Runs with other indices, bases, transposition and destinations, each
// compared with its golden report.
TEST_F(DiversityAnalysis, EachIndexAndBaseGivesItsGoldenReport) {
  struct Case {
    const char* golden;
    uint8_t index, base;
    bool transpose, printData;
    std::string keys;  // at the defaults menu, up to and including Run
  };
  writeFile(dir / "SMALL.ZKS", kSmallFile);
  const Case cases[] = {
      {"small_simpson_10.out", 1, 1, false, true, "R"},
      // Brillouin in base 2 chosen in the menus, Print Data switched off.
      {"small_brillouin_2.out", 1, 1, false, true, "IBLWODQR"},
      // Transposed: the samples become the four rows of the file.
      {"small_shannon_10_transposed.out", 2, 1, false, true, "TR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    settings().diversityIndex = c.index;
    settings().logBase = c.base;
    settings().transposeData = c.transpose;
    settings().printData = c.printData;
    settings().outputDestination = 1;
    settings().recomputeDerived();
    fs::remove(dir / "SMALL.OUT");
    type((dir / "SMALL.ZKS").string() + "\r");
    type(c.keys);
    type("\r");  // the default output name, SMALL.OUT
    type(" ");
    run();
    expectGolden(replaceAll(readFile((dir / "SMALL.OUT").string()), dir.string(), "@DIR@"),
                 c.golden);
  }
}

TEST_F(DiversityAnalysis, QuitAndEscapeLeaveWithoutAReport) {
  writeFile(dir / "SMALL.ZKS", kSmallFile);
  // Esc at the file prompt cancels at once.
  keys({Esc});
  type("\r");
  run();
  EXPECT_FALSE(runState().proceed);
  // Quit in the defaults menu closes the input file; nothing is written.
  type((dir / "SMALL").string() + "\rQ");
  run();
  EXPECT_FALSE(inputFile().isOpen());
  // Run, then an empty output name: the defaults menu comes back; Esc leaves.
  settings().outputDestination = 1;
  type((dir / "SMALL").string() + "\rR");
  keys({Esc});
  type("\r");
  keys({Esc});
  run();
  EXPECT_TRUE(runState().proceed);
  EXPECT_FALSE(inputFile().isOpen());
  EXPECT_FALSE(fs::exists(dir / "SMALL.OUT"));
  EXPECT_FALSE(terminal.sawText("ANALYSIS FINISHED"));
  // The menu was left on Quit; the next run opens it on its first item.
  type((dir / "SMALL").string() + "\r");
  keys({Esc});
  run();
  EXPECT_EQ(diversityDefaults().menu.selected, 1);
}

TEST_F(DiversityAnalysis, AHeaderErrorEndsTheRunBeforeTheMenu) {
  writeFile(dir / "BAD.ZKS", "*L 4 x Bad header\n1 2 3\n");
  type((dir / "BAD.ZKS").string() + "\r");
  type(" ");  // press any key after the error block
  run();
  EXPECT_FALSE(runState().proceed);
  EXPECT_TRUE(terminal.sawText("Error found in data file header"));
  EXPECT_FALSE(terminal.sawText("Analytical Defaults"));
  EXPECT_FALSE(inputFile().isOpen());
}

TEST_F(DiversityAnalysis, AWorkDirectoryThatIsNotReadyEndsTheRunAndClosesTheReport) {
  fs::copy_file(ZK_FIXTURE_DIR "/MEADOW.ZKS", dir / "MEADOW.ZKS");
  ::setenv("ZELK_MEMORY", "21000", 1);  // 24 pages do not fit: work files are needed
  settings().workDrive = (dir / "missing").string();
  settings().outputDestination = 1;
  type((dir / "MEADOW").string() + "\rR\r");
  keys({Esc});  // at "Press ESC to return to main menu."
  run();
  EXPECT_FALSE(runState().proceed);
  EXPECT_TRUE(terminal.sawText("You must have a disk in drive"));
  EXPECT_FALSE(terminal.sawText("ANALYSIS FINISHED"));
  EXPECT_FALSE(inputFile().isOpen());
  const std::string report = readFile((dir / "MEADOW.OUT").string());
  EXPECT_NE(report.find("File of 40 rows x 60 columns"), std::string::npos);
  EXPECT_EQ(report.find("DIVERSITY INDEX\n"), std::string::npos);
}

TEST_F(DiversityAnalysis, BadDataSkipTheTableButFinishAndRemoveTheWorkFile) {
  // 30 x 30 values without labels: 9 pages of 11 x 11, more than a budget of
  // 8000 bytes holds, so the small budget pages them through a work file.
  std::string values;
  for (int i = 1; i <= 900; ++i) values += std::to_string(i % 7) + (i % 30 ? " " : "\n");
  std::string badNumber = values;
  badNumber.replace(badNumber.find(" 3 ", 1000), 3, " 4,5 ");
  const std::string shortFile = values.substr(0, values.size() - 20);
  struct Case {
    const char* name;
    std::string body;
    const char* message;
  };
  const Case cases[] = {
      {"format", badNumber, "Error in numeric format"},
      {"short", shortFile, "Not enough data points in file."},
  };
  for (const char* memory : {"", "8000"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " memory " + memory);
      if (*memory) ::setenv("ZELK_MEMORY", memory, 1);
      writeFile(dir / "DATA.ZKS", "* 30 30 Bad data\n" + c.body);
      fs::remove(dir / "DATA.OUT");
      settings().outputDestination = 1;
      settings().recomputeDerived();
      terminal.snapshots.clear();
      type((dir / "DATA.ZKS").string() + "\rR\r");
      type("  ");  // the error's key, then ANALYSIS FINISHED
      run();
      EXPECT_TRUE(terminal.sawText(c.message));
      EXPECT_TRUE(terminal.sawText("ANALYSIS FINISHED"));
      EXPECT_EQ(terminal.sawText("SETTING UP TEMPORARY FILES..."), *memory != '\0');
      EXPECT_EQ(workFilesLeft(), 0);
      EXPECT_FALSE(inputFile().isOpen());
      const std::string report = readFile((dir / "DATA.OUT").string());
      EXPECT_NE(report.find("File of 30 rows x 30 columns"), std::string::npos);
      EXPECT_EQ(report.find("DIVERSITY INDEX\n"), std::string::npos);
    }
  }
}

// The sample files of examples/ read as the README walks through them.
TEST_F(DiversityAnalysis, ExampleFilesReadAsTheReadmeShows) {
  for (const char* name : {"POND.ZKS", "BIRDS.ZKS", "PONDDIST.ZKD"})
    fs::copy_file(fs::path(ZK_EXAMPLES_DIR) / name, dir / name);
  settings().outputDestination = 1;
  settings().recomputeDerived();
  type((dir / "POND").string() + "\rIHLER\r ");
  run();
  const std::string pond = readFile((dir / "POND.OUT").string());
  EXPECT_NE(pond.find("Sample         Index   Evenness  Number of species\n"
                      "    MILL         1.816      0.873          8\n"
                      "  CHURCH         1.364      0.847          5\n"
                      "   HEATH         1.036      0.747          4\n"
                      "    FARM         1.417      0.881          5\n"
                      "    WOOD         1.631      0.910          6\n"),
            std::string::npos)
      << pond;

  type((dir / "BIRDS").string() + "\rR\r ");
  run();
  const std::string birds = readFile((dir / "BIRDS.OUT").string());
  EXPECT_NE(birds.find("File of 6 rows x 4 columns"), std::string::npos);
  EXPECT_NE(birds.find("\nROW6            4        6        8        2 \n"), std::string::npos)
      << birds;
  EXPECT_NE(birds.find("\n    COL4 "), std::string::npos);

  // The matrix file, read as principal coordinates and cluster analysis read it.
  runState().currentAnalysis = analysis::PrincipalCoordinates;
  type((dir / "PONDDIST.ZKD").string() + "\r");
  openInputFile();
  ASSERT_TRUE(runState().proceed);
  DataSet data;
  parseDataHeader(data);
  ASSERT_TRUE(runState().proceed);
  EXPECT_EQ(data.objects, 5);
  EXPECT_FALSE(data.holdsSimilarities);
  EXPECT_EQ(data.title, "Pond invertebrates, spring survey - EUCLID");
  BigArrayHandle matrix;
  fitsInMemory = true;
  createBigArray(matrix, (dir / "m.tmp").string(), 11, 11, 1, 1, kRealSize, 1 << 20);
  Report report;
  std::string printed;
  report.open(makeStringSink(printed));
  settings().matrixFormat = 4;  // lower half with diagonal, the default
  readMatrixData(data, *matrix, report);
  ASSERT_TRUE(runState().proceed);
  EXPECT_EQ(data.columnLabels[4], "WOOD");
  EXPECT_DOUBLE_EQ(getElement(matrix, 2, 1), 33.764);
  EXPECT_DOUBLE_EQ(getElement(matrix, 1, 2), 33.764);
  EXPECT_DOUBLE_EQ(getElement(matrix, 5, 4), 32.512);
  EXPECT_EQ(getElement(matrix, 3, 3), 0.0);
}

// 2000 species x 1000 samples: through the paged store with a small budget
// (4608 pages of 21 x 21, 137 of them in memory) the report is the one made
// in memory.
TEST_F(DiversityAnalysis, ALargeFilePagedThroughAWorkFileGivesTheSameReport) {
  const unsigned seed = 1000;
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> count(0, 40);
  std::string text = "* 2000 1000 Large abundance table\n";
  text.reserve(6000000);
  for (int r = 1; r <= 2000; ++r) {
    for (int c = 1; c <= 1000; ++c) {
      const int n = count(gen);
      text += std::to_string(n < 24 ? 0 : n - 23);
      text += c % 25 ? ' ' : '\n';
    }
  }
  writeFile(dir / "LARGE.ZKS", text);
  settings().printData = false;
  settings().diversityIndex = 3;  // Brillouin: the heaviest of the three
  settings().outputDestination = 1;
  settings().recomputeDerived();
  std::string reports[2];
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE("seed " + std::to_string(seed) + (pass ? ", paged" : ", in memory"));
    if (pass == 1) ::setenv("ZELK_MEMORY", "512K", 1);
    terminal.snapshots.clear();
    type((dir / "LARGE.ZKS").string() + "\rR\x1b");
    type((dir / (pass ? "PAGED.OUT" : "MEMORY.OUT")).string() + "\r ");
    run();
    EXPECT_EQ(terminal.sawText("SETTING UP TEMPORARY FILES..."), pass == 1);
    EXPECT_EQ(fitsInMemory, pass == 0);
    EXPECT_EQ(workFilesLeft(), 0);
    reports[pass] = readFile((dir / (pass ? "PAGED.OUT" : "MEMORY.OUT")).string());
    reports[pass] = replaceAll(reports[pass], "PAGED.OUT", "MEMORY.OUT");
  }
  EXPECT_NE(reports[0].find("\n COL1000 "), std::string::npos);
  EXPECT_EQ(reports[0].find("cannot be calculated"), std::string::npos);
  EXPECT_TRUE(reports[0] == reports[1]) << "the paged report differs from the one in memory";
}

}  // namespace
}  // namespace zk
