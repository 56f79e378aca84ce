// The whole road of the distance analysis on the headless screen: keys in,
// the report and the matrix file out.
#include "analyses/distance/distance_analysis.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analyses/distance/distance_menus.h"
#include "analysis_run.h"
#include "platform/clock.h"
#include "platform/headless_terminal.h"
#include "store/big_array.h"
#include "tui/file_prompts.h"

namespace zk {
namespace {

using namespace platform::keys;
using namespace zk::testing;

// Four objects described by three rows; S3 is all zeros.
constexpr const char* kZeroColumn =
    "*L 3 4 Zero column\n"
    "S1 S2 S3 S4\n"
    "A 1 2 0 3\n"
    "B 0 1 0 1\n"
    "C 2 2 0 0\n";

class DistanceAnalysis : public AnalysisRunTest {
 protected:
  void SetUp() override {
    startAnalysis(analysis::Distances, platform::DateTime{1990, 3, 5, 1, 13, 0, 7, 0}, "101010",
                  "distance");
    settings().outputDestination = 1;  // File
    settings().recomputeDerived();
    distanceDefaults().menu.selected = 1;
  }
  void run() { runAnalysis(runDistanceAnalysis); }
  // The part of `text` from the line holding `from` on (empty when absent).
  static std::string from(const std::string& text, const std::string& start) {
    const std::size_t at = text.find(start);
    return at == std::string::npos ? std::string() : text.substr(at);
  }
};

TEST_F(DistanceAnalysis, AZeroObjectUnderCosineIsStarredNotedAndLeftOutOfTheFile) {
  writeFile(dir / "ZERO.ZKS", kZeroColumn);
  settings().coefficient = 4;
  settings().printData = false;
  settings().recomputeDerived();
  type((dir / "ZERO").string() + "\r");
  type("R\r\r ");  // run; the default report and matrix names; ANALYSIS FINISHED
  run();
  EXPECT_TRUE(terminal.sawText("Enter matrix output filename: " + (dir / "ZERO.ZKD").string()));
  EXPECT_TRUE(terminal.sawText("Matrix output file - " + (dir / "ZERO.ZKD").string()));
  EXPECT_TRUE(terminal.sawText("ANALYSIS FINISHED"));

  // p(1, 2) = 6 / sqrt(45), p(1, 4) = 3 / sqrt(50), p(2, 4) = 7 / sqrt(90);
  // each distance is sqrt(2 - 2p); every cell of S3 is not computable.
  const std::string report = readFile(dir / "ZERO.OUT");
  EXPECT_EQ(from(report, "COSINE THETA"),
            "COSINE THETA (NORMALIZED EUCLIDEAN) DISTANCES \n"
            "\n"
            "               S1       S2       S3       S4 \n"
            "\n"
            "S1              0    0.460 ********    1.073 \n"
            "S2          0.460        0 ********    0.724 \n"
            "S3       ******** ******** ******** ******** \n"
            "S4          1.073    0.724 ********        0 \n"
            "\n"
            "\n"
            "\n"
            "\"******\" indicates results could not be calculated.\n"
            "\n"
            "Analysis finished at -  1:00:07pm\n"
            "\f\n");
  EXPECT_EQ(readFile(dir / "ZERO.ZKD"),
            "*L 3 DIS Zero column - COSINE\n"
            "S1 S2 S4 \n"
            "    0.000 \n"
            "    0.460     0.000 \n"
            "\n"
            "    1.073     0.724     0.000 \n");
  EXPECT_FALSE(inputFile().isOpen());
  EXPECT_EQ(workFilesLeft(), 0);
}

TEST_F(DistanceAnalysis, AConstantObjectUnderPearsonKeepsItsDiagonalOnlyInTheReport) {
  writeFile(dir / "ZERO.ZKS", kZeroColumn);
  settings().coefficient = 11;
  settings().matrixFormat = 5;
  settings().printData = false;
  settings().recomputeDerived();
  type((dir / "ZERO").string() + "\rR\r\r ");
  run();
  const std::string report = readFile(dir / "ZERO.OUT");
  EXPECT_NE(report.find("S3       ******** ********        1 ******** \n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("\"******\" indicates results could not be calculated."),
            std::string::npos);
  // r(S1, S2) = 1 / sqrt(4 / 3), r(S1, S4) = -1 / sqrt(84 / 9), r(S2, S4) =
  // (1 / 3) / sqrt(28 / 9); S3's row is an empty line.
  EXPECT_EQ(readFile(dir / "ZERO.ZKD"),
            "*L 3 SIM Zero column - PEARS  \n"
            "S1 S2 S4 \n"
            "    1.000     0.866    -0.327 \n"
            "    0.866     1.000     0.189 \n"
            "\n"
            "   -0.327     0.189     1.000 \n");
}

TEST_F(DistanceAnalysis, NoMatrixOutputAsksNoNameAndWritesNoFile) {
  writeFile(dir / "ZERO.ZKS", kZeroColumn);
  settings().coefficient = 5;
  settings().recomputeDerived();
  // M in the defaults menu, N for no matrix output; run; the report name.
  type((dir / "ZERO").string() + "\rMNR\r ");
  run();
  EXPECT_EQ(settings().matrixFormat, 6);
  EXPECT_FALSE(terminal.sawText("Enter matrix output filename"));
  EXPECT_FALSE(fs::exists(dir / "ZERO.ZKD"));
  const std::string report = readFile(dir / "ZERO.OUT");
  EXPECT_NE(report.find("RAW DATA \n"), std::string::npos);
  EXPECT_NE(report.find("MANHATTAN DISTANCES \n"), std::string::npos);
  // |1 - 2| + |0 - 1| + |2 - 2| = 2 between S1 and S2.
  EXPECT_NE(report.find("S1              0        2        3        5 \n"), std::string::npos)
      << report;
}

TEST_F(DistanceAnalysis, GowerReportsItsRowClassesBeforeTheMatrix) {
  writeFile(dir / "MIX.ZKS",
            "*L 4 3 Mixed descriptors\n"
            "P Q R\n"
            "b_wing 1 0 1\n"
            "M_COLOUR 2 2 3\n"
            "m_shape 1 2 1\n"
            "LENGTH 3.5 1.5 2.5\n");
  settings().coefficient = 14;
  settings().matrixFormat = 2;
  settings().printData = false;
  settings().recomputeDerived();
  type((dir / "MIX").string() + "\rR\r\r ");
  run();
  const std::string report = readFile(dir / "MIX.OUT");
  // P-Q: binary 1/0 counts, no match; colour equal 1; shape no; length 1 - 2/2 = 0.
  // P-R: binary 1 of 1; colour no; shape 1; length 1 - 1/2: (1 + 0 + 1 + 0.5) / 4.
  // Q-R: binary 0/1 counts, no match; colour no; shape no; length 0.5: 0.5 / 4.
  EXPECT_EQ(from(report, "\n1 variables"),
            "\n1 variables treated as binary.\n"
            "2 variables treated as multistate.\n"
            "1 variables treated as quantitative.\n"
            "\n"
            "\n"
            "GOWER GENERAL SIMILARITY COEFFICIENT \n"
            "\n"
            "                P        Q        R \n"
            "\n"
            "P               1    0.250    0.625 \n"
            "Q           0.250        1    0.125 \n"
            "R           0.625    0.125        1 \n"
            "\n"
            "\n"
            "Analysis finished at -  1:00:07pm\n"
            "\f\n");
  EXPECT_EQ(readFile(dir / "MIX.ZKD"),
            "*L 3 SIM Mixed descriptors - GOWER \n"
            "P Q R \n"
            "    0.250 \n"
            "    0.625     0.125 \n");
}

// A run that fails leaves the matrix file of an earlier run as it was.
TEST_F(DistanceAnalysis, AReadOrTransformFailureKeepsTheOldMatrixFileAndFinishes) {
  const struct {
    const char* file;
    uint8_t transform;
    const char* message;
  } cases[] = {
      {"*L 2 2 Bad number\nX Y\nA 1 2\nB 1,5 3\n", 6, "Error in numeric format"},
      {kZeroColumn, 5, " **ERROR**  Column 3 (S3) has a total of 0."},
      {"* 2 2 Below minus one\n1 2 -1 3\n", 1,
       " **ERROR**  Row 2 (ROW2), column 1 (COL1) holds -1."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    fs::remove(dir / "DATA.OUT");
    writeFile(dir / "DATA.ZKD", "* 1 DIS old matrix\n0\n");
    terminal.snapshots.clear();
    writeFile(dir / "DATA.ZKS", c.file);
    settings().transform = c.transform;
    settings().recomputeDerived();
    type((dir / "DATA").string() + "\rR\r\r\r");  // the last: overwrite DATA.ZKD
    if (c.transform == 6) type(" ");              // the reader waits after its message
    type(" ");
    run();
    EXPECT_TRUE(terminal.sawText(c.message));
    EXPECT_TRUE(terminal.sawText("ANALYSIS FINISHED"));
    EXPECT_EQ(readFile(dir / "DATA.ZKD"), "* 1 DIS old matrix\n0\n");
    int entries = 0;  // no temporary left beside it
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 3);  // DATA.ZKS, DATA.ZKD, DATA.OUT
    const std::string report = readFile(dir / "DATA.OUT");
    EXPECT_EQ(report.find("DISTANCES"), std::string::npos);
    EXPECT_NE(report.find("Analysis finished at -  1:00:07pm"), std::string::npos);
    EXPECT_FALSE(inputFile().isOpen());
    EXPECT_EQ(workFilesLeft(), 0);
  }
}

TEST_F(DistanceAnalysis, TheReportFileCannotAlsoBeTheMatrixFile) {
  writeFile(dir / "ZERO.ZKS", kZeroColumn);
  type((dir / "ZERO").string() + "\rR\r");
  keys({Esc});
  type((dir / "ZERO.OUT").string() + "\rY");  // "overwrite?" of the report just made
  keys({Esc});
  type((dir / "OTHER.ZKD").string() + "\r ");
  run();
  EXPECT_TRUE(
      terminal.sawText("Matrix output filename must be different from report filename; try again"));
  const std::string report = readFile(dir / "ZERO.OUT");
  EXPECT_EQ(report.rfind("*********************\n", 0), 0u) << "the report is whole";
  EXPECT_NE(report.find("EUCLIDEAN DISTANCES \n"), std::string::npos);
  EXPECT_EQ(readFile(dir / "OTHER.ZKD").rfind("*L 4 DIS Zero column - EUCLID\n", 0), 0u);
}

TEST_F(DistanceAnalysis, QuitAndEscapesEndWithoutFinishing) {
  writeFile(dir / "ZERO.ZKS", kZeroColumn);
  // Quit in the defaults menu: the input file is closed, nothing is written.
  type((dir / "ZERO").string() + "\rQ");
  run();
  EXPECT_FALSE(inputFile().isOpen());
  // Escape leaves the same way; the menu opened on its first item again.
  type((dir / "ZERO").string() + "\r");
  keys({Esc});
  run();
  EXPECT_FALSE(inputFile().isOpen());
  EXPECT_EQ(distanceDefaults().menu.selected, 1);
  // Escape at the matrix output prompt: the run ends; the report holds its header only.
  type((dir / "ZERO").string() + "\rR\r");
  keys({Esc});
  type("\r");
  run();
  EXPECT_FALSE(runState().proceed);
  EXPECT_FALSE(inputFile().isOpen());
  EXPECT_FALSE(fs::exists(dir / "ZERO.ZKD"));
  EXPECT_EQ(readFile(dir / "ZERO.OUT").find("Analysis finished"), std::string::npos);
  EXPECT_FALSE(terminal.sawText("ANALYSIS FINISHED"));
}

// The same run in memory and paged through work files: the same report and
// the same matrix file, and no work file left behind.
TEST_F(DistanceAnalysis, PagedRunGivesTheBytesOfTheRunInMemory) {
  const unsigned seed = 1989;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const int rows = 30, columns = 40;
  std::string text = "* " + std::to_string(rows) + " " + std::to_string(columns) + " Random\n";
  for (int i = 0; i < rows * columns; ++i)
    text += std::to_string(random() % 4 == 0 ? 0 : random() % 100) + (i % 10 == 9 ? "\n" : " ");
  writeFile(dir / "RANDOM.ZKS", text);

  for (uint8_t kind : {uint8_t{1}, uint8_t{12}, uint8_t{16}}) {
    std::string reports[2], matrices[2];
    for (int paged = 0; paged <= 1; ++paged) {
      SCOPED_TRACE("kind " + std::to_string(kind) + (paged ? " paged" : " in memory"));
      if (paged)
        ::setenv("ZELK_MEMORY", "20000", 1);
      else
        ::unsetenv("ZELK_MEMORY");
      fs::remove(dir / "RANDOM.OUT");
      fs::remove(dir / "RANDOM.ZKD");
      terminal.snapshots.clear();
      settings().coefficient = kind;
      settings().matrixFormat = 3;
      settings().transform = kind == 1 ? 4 : 6;  // square roots first
      settings().recomputeDerived();
      type((dir / "RANDOM").string() + "\rR\r\r ");
      run();
      EXPECT_EQ(fitsInMemory, paged == 0);
      EXPECT_EQ(terminal.sawText("SETTING UP TEMPORARY FILES..."), paged == 1);
      EXPECT_EQ(workFilesLeft(), 0);
      EXPECT_TRUE(terminal.sawText("CALCULATING - Column  40"));
      EXPECT_EQ(terminal.sawText("RANKING DATA - Column  40"), kind == 12);
      reports[paged] = readFile(dir / "RANDOM.OUT");
      matrices[paged] = readFile(dir / "RANDOM.ZKD");
    }
    EXPECT_TRUE(reports[0] == reports[1]) << "kind " << int{kind};
    EXPECT_TRUE(matrices[0] == matrices[1]) << "kind " << int{kind};
    EXPECT_EQ(matrices[0].rfind("*L 40 ", 0), 0u);
  }
}

}  // namespace
}  // namespace zk
