// The whole road of correspondence analysis on the headless screen: keys
// in, the report file out, compared with golden reports.
#include "analyses/ordination/correspondence_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "analyses/ordination/correspondence_steps.h"
#include "analysis_run.h"
#include "headless_screen.h"
#include "platform/clock.h"
#include "store/big_array.h"
#include "store/work_space.h"
#include "tui/file_prompts.h"

namespace zk {
namespace {

using namespace zk::testing;

class CorrespondenceAnalysis : public AnalysisRunTest {
 protected:
  void SetUp() override {
    startAnalysis(analysis::Correspondence, platform::DateTime{1990, 1, 1, 1, 9, 5, 3, 0}, "090503",
                  "ca");
    settings().outputDestination = 1;  // File
    settings().recomputeDerived();
    // The tables are tested here; the scatterplots have tests of their own.
    settings().plotsPerAnalysis = 0;
  }
  std::string analyse(const std::string& file, const std::string& menuKeys,
                      const std::string& report, const std::string& afterRun = "") {
    const bool exists = fs::exists(dir / report);
    type((dir / file).string() + "\r");
    type(menuKeys + "R\x1b" + (dir / report).string() + "\r");
    if (exists) type("Y");
    type(afterRun + " ");
    runAnalysis(runCorrespondenceAnalysis);
    return replaceAll(readFile(dir / report), dir.string(), "@DIR@");
  }
  void copyFixture(const char* name) { fs::copy_file(fs::path(ZK_FIXTURE_DIR) / name, dir / name); }
};

// Each weighting chosen in the menu; the percentage columns run from 0 to
// 100, the common-species scores are the unit eigenvectors, and only the
// unweighted run lists canonical correlations.
TEST_F(CorrespondenceAnalysis, EachWeightingGivesItsGoldenReport) {
  copyFixture("MEADOW.ZKS");
  struct Case {
    const char* keys;
    int weighting;
    const char* golden;
  } cases[] = {
      {"WN", 1, "ca_meadow_none.out"},
      {"WP", 2, "ca_meadow_percentage.out"},
      {"WR", 3, "ca_meadow_rare.out"},
      {"WC", 4, "ca_meadow_common.out"},
  };
  // The four axes of non-zero eigenvalues: the two zero ones (six species,
  // five sites, the trivial axis removed) are left out.
  settings().minEigenvalue = 0.001;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    const std::string report = analyse("MEADOW.ZKS", c.keys, "meadow.out");
    EXPECT_EQ(settings().caWeighting, c.weighting);
    expectGolden(report, c.golden);
    EXPECT_EQ(report.find("CANONICAL CORRELATIONS") != std::string::npos, c.weighting == 1);
    EXPECT_EQ(report.find(" nan"), std::string::npos);
    EXPECT_EQ(report.find(" ******** "), std::string::npos);
    EXPECT_EQ(workFilesLeft(), 0);
  }
}

// Square roots of the transposed table, printed transformed and sorted by
// the first axis: the totals stay those of the data as read.
TEST_F(CorrespondenceAnalysis, TransformedTransposedAndSortedGivesTheGoldenReport) {
  copyFixture("MEADOW.ZKS");
  settings().caWeighting = 1;
  settings().printTransformedData = true;
  settings().printSortedData = true;
  settings().minEigenvalue = kEigenKaiser;
  const std::string report = analyse("MEADOW.ZKS", "FSTR", "meadow.out");
  expectGolden(report, "ca_meadow_sqrt_transposed_sorted.out");
  EXPECT_NE(report.find("RAW DATA SORTED BY 1ST AXIS SCORES"), std::string::npos);
}

TEST_F(CorrespondenceAnalysis, OnlyTheFirstZeroTotalIsReportedRowsBeforeColumns) {
  copyFixture("ZEROS.ZKS");
  settings().printData = false;
  const std::string report = analyse("ZEROS.ZKS", "", "zeros.out");
  EXPECT_TRUE(terminal.sawText(" **ERROR**  Row 4 (S4) has a total of 0."));
  EXPECT_TRUE(terminal.sawText("            Ordination cannot be computed."));
  EXPECT_FALSE(terminal.sawText("Column 1 (A)"));
  EXPECT_FALSE(terminal.sawText("CALCULATING EIGENVALUES"));
  EXPECT_TRUE(terminal.sawText("ANALYSIS FINISHED"));
  // The report has its header, the weighting line and the closing line only.
  EXPECT_NE(report.find("Scores adjusted to percentage\n"), std::string::npos);
  EXPECT_EQ(report.find("EIGENVALUE"), std::string::npos);
  EXPECT_NE(report.find("Analysis finished at - "), std::string::npos);
  EXPECT_EQ(workFilesLeft(), 0);
}

// Larger random tables: identical reports in memory and with work files,
// through every array plan of the analysis (sorted data included): 30
// species at 24 sites, and 120 species at 10 sites (the small side, the
// sites' cross products), with and without weighting.
TEST_F(CorrespondenceAnalysis, WorkFilesGiveTheSameReportAsMemory) {
  struct Case {
    int m, n;
    const char* memory;
  };
  for (const Case& c : {Case{30, 24, "30000"}, Case{120, 10, "60000"}}) {
    SCOPED_TRACE(::testing::Message() << c.m << " x " << c.n);
    ASSERT_EQ(takesSmallSide(c.m, c.n, false), c.m >= 100);
    std::mt19937_64 rng(99);
    std::uniform_int_distribution<int> u(0, 9);
    std::ostringstream file;
    file << "* " << c.m << " " << c.n << " Random counts\n";
    for (int i = 0; i < c.m; ++i) {
      for (int j = 0; j < c.n; ++j)
        file << (u(rng) + (i % c.n == j ? 1 : 0)) << (j + 1 < c.n ? " " : "\n");
    }
    writeFile(dir / "RANDOM.ZKS", file.str());
    settings().printData = false;
    settings().printSimilarityMatrix = c.m >= 100;  // summed a cell at a time
    settings().printSortedData = true;
    settings().minEigenvalue = 0.05;
    for (const char* weighting : {"", "WN"}) {
      SCOPED_TRACE(weighting);
      ::unsetenv("ZELK_MEMORY");
      const std::string inMemory = analyse("RANDOM.ZKS", weighting, "random.out");
      EXPECT_TRUE(fitsInMemory);
      ::setenv("ZELK_MEMORY", c.memory, 1);
      terminal.snapshots.clear();
      const std::string paged = analyse("RANDOM.ZKS", weighting, "random.out");
      EXPECT_FALSE(fitsInMemory);
      EXPECT_EQ(paged, inMemory);
      EXPECT_EQ(paged.find("****", paged.find("Random counts")), std::string::npos);
      EXPECT_EQ(workFilesLeft(), 0);
    }
  }
  ::unsetenv("ZELK_MEMORY");
}

class CorrespondenceMenus : public HeadlessScreenTest {};

TEST_F(CorrespondenceMenus, DefaultsMenuItemsAndWeightingMenu) {
  runState().currentAnalysis = analysis::Correspondence;
  AnalyticalDefaults& d = correspondenceDefaults();
  buildDefaultsMenu(d);
  const Menu& m = d.menu;
  ASSERT_EQ(m.itemCount, 10);
  const char* texts[] = {"O - Printed Output",
                         "F - Transform Data           Default: None",
                         "T - Transpose Data           Default: No",
                         "W - Weighting Strategy       Default: Percentage",
                         "E - Minimum Eigenvalue       Default: All",
                         "A - Accuracy of Solution     Default:  1.0E-06",
                         "P - Change Program Defaults",
                         "Q - Quit Analysis",
                         "R - Run Analysis",
                         "S - Save New Defaults"};
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(m.items[i].text, texts[i - 1]);
  EXPECT_EQ(m.items[6].row, 7);
  EXPECT_EQ(m.items[7].row, 9);
  EXPECT_EQ(m.items[10].row, 12);
  EXPECT_EQ(m.left, 14);
  EXPECT_EQ(m.minWidth, 54);
  EXPECT_EQ(m.minHeight, 13);

  // The weighting menu: the current weighting highlighted, a letter sets it,
  // Esc and F1 keep it.
  settings().caWeighting = 3;
  Menu w = weightingMenu();
  EXPECT_EQ(w.selected, 3);
  EXPECT_EQ(w.items[2].text, "P - Adjust to percentage ");
  EXPECT_EQ(w.top, 13);
  EXPECT_EQ(w.left, 29);
  EXPECT_FALSE(w.hasHelp);
  const int level = runState().menuLevel;
  terminal.type("C");
  chooseWeighting();
  EXPECT_EQ(settings().caWeighting, 4);
  EXPECT_EQ(runState().menuLevel, level);
  terminal.push(platform::keys::Esc);
  chooseWeighting();
  EXPECT_EQ(settings().caWeighting, 4);
  terminal.push(platform::keys::F1);
  chooseWeighting();
  EXPECT_EQ(settings().caWeighting, 4);
  EXPECT_EQ(terminal.pending(), 0u);
}

}  // namespace
}  // namespace zk
