// The whole road of principal coordinates analysis on the headless screen:
// keys in, the report file out, compared with golden reports.
#include "analyses/ordination/principal_coordinates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "analysis_run.h"
#include "platform/clock.h"
#include "store/big_array.h"
#include "tui/file_prompts.h"

namespace zk {
namespace {

using namespace zk::testing;

class PrincipalCoordinates : public AnalysisRunTest {
 protected:
  void SetUp() override {
    startAnalysis(analysis::PrincipalCoordinates, platform::DateTime{1990, 1, 1, 1, 9, 5, 3, 0},
                  "090503", "pco");
    settings().outputDestination = 1;  // File
    settings().recomputeDerived();
    // The tables are tested here; the scatterplots have tests of their own.
    settings().plotsPerAnalysis = 0;
  }
  // Runs the analysis on `file` with `menuKeys` before Run, the report
  // going to `report`; returns the report with the directory as @DIR@.
  std::string analyse(const std::string& file, const std::string& menuKeys,
                      const std::string& report, const std::string& afterRun = "") {
    type((dir / file).string() + "\r");
    type(menuKeys + "R\x1b" + (dir / report).string() + "\r" + afterRun + " ");
    runAnalysis(runPrincipalCoordinates);
    return replaceAll(readFile(dir / report), dir.string(), "@DIR@");
  }
  void copyFixture(const char* name) { fs::copy_file(fs::path(ZK_FIXTURE_DIR) / name, dir / name); }
};

TEST_F(PrincipalCoordinates, DistanceMatrixGivesTheGoldenReport) {
  copyFixture("PONDS_BC.ZKD");
  // MOOR lies closer to every pond than the triangle inequality allows in
  // a plane: its centred diagonal element is negative, so the trace check
  // warns (a key) before the coordinates.
  const std::string report = analyse("PONDS_BC.ZKD", "", "ponds.out", " ");
  expectGolden(report, "pco_ponds_distances.out");
  // Bray-Curtis distances are not Euclidean: the line after the table.
  EXPECT_NE(report.find("NEGATIVE EIGENVALUES SUM TO "), std::string::npos);
  EXPECT_TRUE(terminal.sawText("ANALYSIS FINISHED"));
  EXPECT_FALSE(inputFile().isOpen());
  EXPECT_EQ(workFilesLeft(), 0);
}

TEST_F(PrincipalCoordinates, FullSimilarityMatrixChosenInTheMenuGivesTheGoldenReport) {
  copyFixture("FIVE_SIM.ZKD");
  settings().matrixFormat = 4;
  // I F: the full layout; E K: Kaiser's rule; the centred matrix printed.
  const std::string report = analyse("FIVE_SIM.ZKD", "IFEK", "five.out");
  EXPECT_EQ(settings().matrixFormat, 5);
  expectGolden(report, "pco_five_similarities.out");
}

// 25 objects with city-block distances: the same report whether the two
// arrays live in memory or are paged through work files.
TEST_F(PrincipalCoordinates, WorkFilesGiveTheSameReportAsMemory) {
  std::mt19937_64 rng(77);
  std::uniform_real_distribution<double> u(0, 10);
  const int n = 25;
  std::vector<std::array<double, 3>> p(n);
  for (auto& point : p)
    for (double& x : point) x = std::round(u(rng) * 10) / 10;
  std::ostringstream file;
  file << "*  " << n << " DIS City-block distances\n";
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j <= i; ++j) {
      double d = 0;
      for (int k = 0; k < 3; ++k) d += std::fabs(p[i][k] - p[j][k]);
      file << d << (j == i ? "\n" : " ");
    }
  }
  writeFile(dir / "CITY.ZKD", file.str());
  settings().printData = false;
  settings().printSimilarityMatrix = false;
  const std::string inMemory = analyse("CITY.ZKD", "", "city.out");
  EXPECT_TRUE(fitsInMemory);
  ::setenv("ZELK_MEMORY", "17000", 1);
  terminal.snapshots.clear();
  const std::string paged = analyse("CITY.ZKD", "", "city.out", "Y");
  EXPECT_FALSE(fitsInMemory);
  EXPECT_EQ(paged, inMemory);
  EXPECT_EQ(workFilesLeft(), 0);
}

TEST_F(PrincipalCoordinates, MenuShowsItsItemsAndNoneWhenTheLayoutWasLeftSo) {
  settings().matrixFormat = 6;  // left so by the distance analysis
  AnalyticalDefaults& d = principalCoordinatesDefaults();
  buildDefaultsMenu(d);
  const Menu& m = d.menu;
  ASSERT_EQ(m.itemCount, 8);
  EXPECT_EQ(m.items[1].text, "O - Printed Output");
  EXPECT_EQ(m.items[2].text, "I - Matrix Input             Default: None");
  EXPECT_EQ(m.items[3].text, "E - Minimum Eigenvalue       Default: All");
  EXPECT_EQ(m.items[4].text, "A - Accuracy of Solution     Default:  1.0E-06");
  EXPECT_EQ(m.items[5].text, "P - Change Program Defaults");
  EXPECT_EQ(m.items[8].text, "S - Save New Defaults");
  EXPECT_EQ(m.items[4].row, 5);
  EXPECT_EQ(m.items[5].row, 7);
  EXPECT_EQ(m.items[8].row, 10);
  EXPECT_EQ(m.top, 10);
  EXPECT_EQ(m.left, 13);
  EXPECT_EQ(m.minWidth, 55);
  EXPECT_EQ(m.minHeight, 11);
}

// A lower half with diagonal of n objects, all distances 1; `last`
// replaces the final value.
std::string lowerHalf(int n, const std::string& designator, const std::string& last = "0") {
  std::string text = "*  " + std::to_string(n) + " " + designator + " Lower half\n";
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j < i; ++j) text += "1 ";
    text += (i == n ? last : "0") + "\n";
  }
  return text;
}

// Bad files end in the reader's words; nothing is left behind, in memory
// or with work files.
TEST_F(PrincipalCoordinates, BadMatrixFilesEndInTheReadersWordsWithNothingLeftBehind) {
  struct Case {
    const char* name;
    std::string text;
    std::string menuKeys;
    bool stopsAtHeader;
    const char* message;
  };
  const Case cases[] = {
      {"wrong designator", lowerHalf(25, "XYZ"), "", true, "XYZ"},
      // Lower half read as the full matrix: the file ends early.
      {"layout", lowerHalf(25, "DIS"), "IF", false, "Not enough data points in file."},
      {"number", lowerHalf(25, "DIS", "0O"), "", false, "Error in numeric format"},
  };
  for (const char* memory : {"", "17000"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (*memory ? " paged" : ""));
      settings().matrixFormat = 4;
      if (*memory) ::setenv("ZELK_MEMORY", memory, 1);
      writeFile(dir / "BAD.ZKD", c.text);
      terminal.snapshots.clear();
      type((dir / "BAD.ZKD").string() + "\r");
      if (c.stopsAtHeader) {
        type(" ");
      } else {
        const bool exists = fs::exists(dir / "bad.out");
        type(c.menuKeys + "R\x1b" + (dir / "bad.out").string() + "\r");
        if (exists) type("Y");
        type(" ");  // the reader's message
        type(" ");  // ANALYSIS FINISHED
      }
      runAnalysis(runPrincipalCoordinates);
      EXPECT_TRUE(terminal.sawText(c.message));
      EXPECT_EQ(terminal.sawText("ANALYSIS FINISHED"), !c.stopsAtHeader);
      EXPECT_FALSE(terminal.sawText("CENTERING SIMILARITY MATRIX"));
      if (!c.stopsAtHeader) {
        EXPECT_EQ(fitsInMemory, *memory == '\0');
      }
      EXPECT_FALSE(inputFile().isOpen());
      EXPECT_EQ(workFilesLeft(), 0);
      ::unsetenv("ZELK_MEMORY");
    }
  }
}

}  // namespace
}  // namespace zk
