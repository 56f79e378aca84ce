// The cluster analysis from main-menu item E on the headless screen: keys
// in, the report and tree files out, compared with golden files byte for byte.
#include "analyses/cluster/cluster_analysis.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "analyses/cluster/cluster_menus.h"
#include "analyses/cluster/random_order.h"
#include "analysis_run.h"
#include "platform/clock.h"
#include "platform/headless_terminal.h"
#include "store/big_array.h"
#include "tui/file_prompts.h"
#include "tui/io_check.h"

namespace zk {
namespace {

using namespace platform::keys;
using namespace zk::testing;

class ClusterAnalysis : public AnalysisRunTest {
 protected:
  void SetUp() override {
    startAnalysis(analysis::Cluster, platform::DateTime{1990, 3, 5, 1, 14, 25, 7, 30}, "090503",
                  "cluster");
    clusterDefaults().menu.selected = 1;
  }
  void fixture(const char* name) { fs::copy_file(fs::path(ZK_FIXTURE_DIR) / name, dir / name); }
  void run() {
    terminal.snapshots.clear();
    runAnalysis(runClusterAnalysis);
  }
  std::string report(const char* name) const {
    return replaceAll(readFile(dir / name), dir.string(), "@DIR@");
  }
};

TEST_F(ClusterAnalysis, MinimumVarianceWritesTheGoldenReportAndBothTreeFiles) {
  fixture("PLOTS.ZKD");
  settings().outputDestination = 1;
  settings().recomputeDerived();
  type((dir / "PLOTS").string() + "\r");
  type("MV");  // Minimum Variance from the method list
  type("D");   // tree order file on
  type("R");
  type("\r\r\r");  // the default report, tree description and tree order names
  type(" ");       // ANALYSIS FINISHED
  run();
  EXPECT_TRUE(runState().proceed);
  EXPECT_EQ(settings().clusterMethod, 5);
  EXPECT_FALSE(terminal.sawText("Is this a file of squared euclidean distances?"));
  EXPECT_TRUE(terminal.sawText("Tree description output file - " + (dir / "PLOTS.KLD").string()));
  EXPECT_TRUE(terminal.sawText("Tree order output file - " + (dir / "PLOTS.ORD").string()));
  EXPECT_TRUE(terminal.sawText("WRITING TREE DESCRIPTION TO FILE..."));
  EXPECT_TRUE(terminal.sawText("ANALYSIS FINISHED"));
  EXPECT_FALSE(terminal.sawText("SETTING UP TEMPORARY FILES..."));
  expectGolden(report("PLOTS.OT2"), "plots_minvar.OT2");
  EXPECT_EQ(readFile(dir / "PLOTS.KLD"), readFile(ZK_GOLDEN_DIR "/plots_minvar.KLD"));
  EXPECT_EQ(readFile(dir / "PLOTS.ORD"), readFile(ZK_GOLDEN_DIR "/plots_minvar.ORD"));
  EXPECT_FALSE(inputFile().isOpen());
}

TEST_F(ClusterAnalysis, AFullMatrixWithoutLabelsInMemoryAndPagedGivesOneReport) {
  fixture("TRANSECT.ZKD");
  // 12 objects: 4 pages of 11 x 11. 3000 bytes hold the clustering's own
  // 2652 but not the 3904 of the pages: the matrix is paged through work file 0.
  for (const char* memory : {"", "3000"}) {
    SCOPED_TRACE(memory);
    if (*memory) ::setenv("ZELK_MEMORY", memory, 1);
    fs::remove(dir / "TRANSECT.OT2");
    fs::remove(dir / "TRANSECT.KLD");
    settings().outputDestination = 1;
    settings().matrixFormat = 5;
    settings().clusterMethod = 7;  // farthest neighbour
    settings().recomputeDerived();
    type((dir / "TRANSECT").string() + "\rR\r\r ");
    run();
    EXPECT_EQ(terminal.sawText("SETTING UP TEMPORARY FILES..."), *memory != '\0');
    EXPECT_EQ(workFilesLeft(), 0);
    expectGolden(report("TRANSECT.OT2"), "transect_farthest.OT2");
    expectGolden(readFile(dir / "TRANSECT.KLD"), "transect_farthest.KLD");
  }
}

// 300 objects (225 pages of 21 x 21, 795600 bytes; the triangle 358800):
// in memory; from work file 0 with the triangle held in memory (700000);
// spilled with the triangle too big for the budget (200000, and 60000,
// where the spill file is rewritten many times). Distances of few values,
// so ties decide many fusions. One report and one tree file.
TEST_F(ClusterAnalysis, EveryWayOfHoldingTheMatrixGivesOneReport) {
  const int n = 300;
  {
    std::ofstream out(dir / "GRID.ZKD");
    out << "* " << n << " DIS Grid of three hundred cells\n";
    uint32_t state = 12345;
    std::vector<double> d(static_cast<std::size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) {
        state = state * 1664525u + 1013904223u;
        const double v = 0.25 * static_cast<double>(1 + (state >> 24) % 40);
        d[static_cast<std::size_t>(i) * n + j] = v;
        d[static_cast<std::size_t>(j) * n + i] = v;
      }
    }
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) out << (j ? " " : "") << d[static_cast<std::size_t>(i) * n + j];
      out << "\n";
    }
  }
  for (const int method : {1, 2, 6}) {
    std::string firstReport, firstTree;
    for (const char* memory : {"", "700000", "200000", "60000"}) {
      SCOPED_TRACE(::testing::Message() << "method " << method << ", memory '" << memory << "'");
      if (*memory) {
        ::setenv("ZELK_MEMORY", memory, 1);
      } else {
        ::unsetenv("ZELK_MEMORY");
      }
      fs::remove(dir / "GRID.OT2");
      fs::remove(dir / "GRID.KLD");
      settings().outputDestination = 1;
      settings().matrixFormat = 5;
      settings().clusterMethod = static_cast<uint8_t>(method);
      settings().recomputeDerived();
      type((dir / "GRID").string() + "\rR\r\r ");
      run();
      EXPECT_TRUE(terminal.sawText("ANALYSIS FINISHED"));
      EXPECT_EQ(terminal.sawText("SETTING UP TEMPORARY FILES..."), *memory != '\0');
      EXPECT_EQ(workFilesLeft(), 0);
      // Nothing but the data, the report and the tree file is left behind.
      int files = 0;
      for (const auto& entry : fs::directory_iterator(dir)) files += entry.is_regular_file();
      EXPECT_EQ(files, 3);
      const std::string text = report("GRID.OT2");
      const std::string tree = readFile(dir / "GRID.KLD");
      EXPECT_NE(text.find("\n299 "), std::string::npos);  // the last fusion's line
      if (firstReport.empty()) {
        firstReport = text;
        firstTree = tree;
      } else {
        EXPECT_EQ(text, firstReport);
        EXPECT_EQ(tree, firstTree);
      }
    }
  }
  ::unsetenv("ZELK_MEMORY");
}

TEST_F(ClusterAnalysis, ConstrainedSimilaritiesInUpperHalfGiveTheirGoldenReport) {
  fixture("DUNES.ZKD");
  settings().outputDestination = 3;  // file and screen
  settings().matrixFormat = 1;       // upper half without diagonal
  settings().printData = false;
  settings().recomputeDerived();
  type((dir / "DUNES").string() + "\r");
  type("C");  // constrained clustering on
  type("T");  // no tree description file
  type("D");  // but a tree order file
  type("R\r\r ");
  run();
  EXPECT_TRUE(terminal.sawText("WRITING TREE DESCRIPTION TO FILE..."));
  EXPECT_FALSE(fs::exists(dir / "DUNES.KLD"));
  expectGolden(report("DUNES.OT2"), "dunes_constrained.OT2");
  expectGolden(readFile(dir / "DUNES.ORD"), "dunes_constrained.ORD");
  // The fusion table was echoed on the screen.
  EXPECT_TRUE(terminal.sawText("NODE    GROUP 1    GROUP 2         SIMILARITY    IN FUSED GROUP"));
}

// Percent similarities: the leaves stand at 100, so no branch length of the
// tree file is negative and the plotter draws it as it is.
TEST_F(ClusterAnalysis, PercentSimilarityTreeHasNoNegativeBranches) {
  fixture("DUNES.ZKD");
  settings().outputDestination = 5;  // screen only
  settings().matrixFormat = 1;       // upper half without diagonal
  settings().printData = false;
  settings().recomputeDerived();
  type((dir / "DUNES").string() + "\r");
  type("R\r ");  // run, the default tree description name, ANALYSIS FINISHED
  run();
  EXPECT_TRUE(terminal.sawText("ANALYSIS FINISHED"));
  const std::string tree = readFile(dir / "DUNES.KLD");
  EXPECT_EQ(tree.find('-'), std::string::npos) << tree;
  expectGolden(tree, "dunes_upgma.KLD");
}

TEST_F(ClusterAnalysis, NoTreeFileMeansNoWritingMessage) {
  fixture("DUNES.ZKD");
  settings().outputDestination = 5;  // screen only
  settings().matrixFormat = 1;
  settings().treeDescriptionFile = false;
  settings().recomputeDerived();
  type((dir / "DUNES").string() + "\rR ");
  run();
  EXPECT_TRUE(terminal.sawText("ANALYSIS FINISHED"));
  EXPECT_FALSE(terminal.sawText("WRITING TREE DESCRIPTION TO FILE..."));
  EXPECT_FALSE(terminal.sawText("Enter tree"));
}

TEST_F(ClusterAnalysis, RandomOrderIsNamedInTheReportAndSeededByTheClock) {
  fixture("TRANSECT.ZKD");
  settings().outputDestination = 1;
  settings().matrixFormat = 5;
  settings().randomizeInputOrder = true;
  settings().treeDescriptionFile = false;
  settings().printData = false;
  settings().recomputeDerived();
  type((dir / "TRANSECT").string() + "\rR\r ");
  run();
  const std::string text = report("TRANSECT.OT2");
  EXPECT_NE(text.find("UNWEIGHTED PAIR GROUP AVERAGE METHOD\nDATA IN RANDOM INPUT ORDER\n"),
            std::string::npos);
  // Objects 1 and 4 and objects 8 and 9 tie as the closest pairs (distance
  // 1): the first in the order the clock's seed shuffles to fuses first,
  // its earlier member as group 1.
  std::vector<int> order(12);
  for (int i = 0; i < 12; ++i) order[static_cast<std::size_t>(i)] = i + 1;
  RandomGenerator g(randomSeedFromTime(platform::now()));
  shuffleInputOrder(order, g);
  const auto pos = [&](int object) {
    return std::find(order.begin(), order.end(), object) - order.begin();
  };
  const auto scanKey = [&](int a, int b) {
    return std::pair(std::min(pos(a), pos(b)), std::max(pos(a), pos(b)));
  };
  const auto [a, b] = scanKey(1, 4) < scanKey(8, 9) ? std::pair(1, 4) : std::pair(8, 9);
  const int first = pos(a) < pos(b) ? a : b, second = first == a ? b : a;
  EXPECT_NE(text.find("  1    " + fieldText("OBJ" + std::to_string(first), 9) + "   " +
                      fieldText("OBJ" + std::to_string(second), 9) + "     " + "      1.000"),
            std::string::npos)
      << text;
}

TEST_F(ClusterAnalysis, ValuesBeyondTheMarkStopTheClusteringWithAMessage) {
  std::ofstream(dir / "FAR.ZKD", std::ios::binary)
      << "*L 3 DIS Far apart\nA B C\n0\n1 0\n2E30 3E30 0\n";
  settings().outputDestination = 1;
  settings().recomputeDerived();
  type((dir / "FAR").string() + "\rR\r\r ");
  run();
  const std::string text = report("FAR.OT2");
  EXPECT_NE(text.find("  1           A           B            1.000                2\n\n\n"
                      "Clustering stopped after 1 fusions: no pair of clusters left has a value\n"
                      "  below 1.0E30 in size that can be fused. No tree file was written.\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(readFile(dir / "FAR.KLD"), "");
  EXPECT_TRUE(terminal.sawText("ANALYSIS FINISHED"));
}

TEST_F(ClusterAnalysis, OneObjectGivesAnEmptyTableAndASingleLeafTree) {
  std::ofstream(dir / "ONE.ZKD", std::ios::binary) << "*L 1 DIS A lone plot\nONLY\n0\n";
  settings().outputDestination = 1;
  settings().treeOrderFile = true;
  settings().recomputeDerived();
  type((dir / "ONE").string() + "\rR\r\r\r ");
  run();
  EXPECT_TRUE(terminal.sawText("ANALYSIS FINISHED"));
  const std::string text = report("ONE.OT2");
  EXPECT_NE(text.find("IN FUSED GROUP\n\n\nAnalysis finished at"), std::string::npos) << text;
  EXPECT_EQ(readFile(dir / "ONE.KLD"), "ONLY;");
  EXPECT_EQ(readFile(dir / "ONE.ORD"), "    ONLY 1\n");
}

TEST_F(ClusterAnalysis, AnUntaggedFileIsQuestionedBeforeMinimumVariance) {
  std::string text = readFile(fs::path(ZK_FIXTURE_DIR) / "PLOTS.ZKD");
  text.replace(text.find("- SEUCLID"), 9, "-SEUCLID");
  std::ofstream(dir / "UNTAGGED.ZKD", std::ios::binary) << text;
  settings().clusterMethod = 5;
  settings().outputDestination = 5;
  settings().treeDescriptionFile = false;
  settings().recomputeDerived();
  // No: "Press any key to continue..." and the analysis ends, nothing opened.
  type((dir / "UNTAGGED").string() + "\rRN ");
  run();
  EXPECT_TRUE(
      terminal.sawText("Minimum variance clustering must use Squared Euclidean distance as input"));
  EXPECT_TRUE(terminal.sawText("  Is this a file of squared euclidean distances? "));
  EXPECT_FALSE(terminal.sawText("ANALYSIS FINISHED"));
  EXPECT_FALSE(inputFile().isOpen());
  // Yes (the default, Enter) goes on.
  type((dir / "UNTAGGED").string() + "\rR\r ");
  run();
  EXPECT_TRUE(terminal.sawText("ANALYSIS FINISHED"));
}

TEST_F(ClusterAnalysis, SquaredEuclideanTag) {
  struct Case {
    const char* title;
    bool tagged;
  };
  for (const Case& c :
       {Case{"Plots - SEUCLID", true}, Case{"- SEUCLID", true}, Case{"Plots -SEUCLID", false},
        Case{"Plots - SEUCLID ", false}, Case{"Plots - EUCLID", false},
        Case{"Plots - seuclid", false}, Case{"", false}}) {
    EXPECT_EQ(isSquaredEuclideanTitle(c.title), c.tagged) << '"' << c.title << '"';
  }
}

TEST_F(ClusterAnalysis, TreeFileDefaultNames) {
  EXPECT_EQ(treeFileDefaultName("/data/SOILS.ZKD", ".KLD"), "/data/SOILS.KLD");
  EXPECT_EQ(treeFileDefaultName("/data/SOILS", ".ORD"), "/data/SOILS.ORD");
  EXPECT_EQ(treeFileDefaultName("/data/SOILS.A.ZKD", ".KLD"), "/data/SOILS.KLD");
  // A "." in a directory name does not cut the path.
  EXPECT_EQ(treeFileDefaultName("/home/ann/v1.2/DUNE.ZKD", ".KLD"), "/home/ann/v1.2/DUNE.KLD");
  EXPECT_EQ(treeFileDefaultName("/home/ann/v1.2/DUNE", ".KLD"), "/home/ann/v1.2/DUNE.KLD");
}

TEST_F(ClusterAnalysis, RandomizeAndConstrainedExcludeEachOther) {
  Settings& st = settings();
  applyIncompatibilityRule(true);  // neither on: nothing shown
  st.randomizeInputOrder = true;
  applyIncompatibilityRule(true);
  EXPECT_TRUE(terminal.snapshots.empty());

  st.constrainedClustering = true;
  type(" ");
  applyIncompatibilityRule(true);  // A switched on while C was on: C goes off
  EXPECT_TRUE(st.randomizeInputOrder);
  EXPECT_FALSE(st.constrainedClustering);
  ASSERT_EQ(terminal.snapshots.size(), 1u);
  const testing::Snapshot& shown = terminal.snapshots[0];
  EXPECT_GT(shown.rowOf("Incompatible options"), 0);
  const int line1 =
      shown.rowOf("Randomize option cannot be used with constrained clustering option set");
  ASSERT_GT(line1, 0);
  EXPECT_EQ(shown.rowOf("  Constrained option is being turned off"), line1 + 1);
  EXPECT_EQ(shown.rowOf("Press any key to continue..."), line1 + 2);

  st.constrainedClustering = true;
  type(" ");
  applyIncompatibilityRule(false);  // C switched on while A was on: A goes off
  EXPECT_FALSE(st.randomizeInputOrder);
  EXPECT_TRUE(st.constrainedClustering);
  EXPECT_NE(terminal.snapshots[1].text().find(
                "Constrained clustering cannot be performed with the randomize option set"),
            std::string::npos);
  EXPECT_NE(terminal.snapshots[1].text().find("  Randomize option is being turned off"),
            std::string::npos);
  EXPECT_EQ(terminal.pending(), 0u);
}

TEST_F(ClusterAnalysis, TogglingInTheMenuAppliesTheRule) {
  fixture("DUNES.ZKD");
  settings().matrixFormat = 1;
  type((dir / "DUNES").string() + "\r");
  type("A");   // randomize on
  type("C ");  // constrained on: randomize goes off, a key
  type("C");   // constrained off again: nothing shown
  type("Q");
  run();
  EXPECT_TRUE(terminal.sawText("  Randomize option is being turned off"));
  EXPECT_FALSE(settings().randomizeInputOrder);
  EXPECT_FALSE(settings().constrainedClustering);
  EXPECT_TRUE(terminal.sawText("A - Randomize Input Order    Default: No"));
  EXPECT_TRUE(terminal.sawText("C - Constrained Clustering   Default: No"));
  EXPECT_TRUE(terminal.sawText("M - Clustering Method        Default: Unweighted Pair Group"));
  EXPECT_TRUE(terminal.sawText("I - Matrix Input             Default: Upper Half"));
  EXPECT_TRUE(terminal.sawText("T - Tree Description File    Default: Yes"));
  EXPECT_TRUE(terminal.sawText("D - Tree Order File          Default: No"));
  EXPECT_FALSE(inputFile().isOpen());
}

TEST_F(ClusterAnalysis, MatrixInputNoneAsksForTheLayoutBeforeTheOutputFile) {
  fixture("DUNES.ZKD");
  settings().matrixFormat = 6;
  settings().outputDestination = 5;
  settings().printData = false;
  settings().treeDescriptionFile = false;
  settings().recomputeDerived();
  type((dir / "DUNES").string() + "\r");
  type("R");
  keys({Esc});  // Esc at the layout menu: the defaults menu again
  type("RU ");  // Run, "U - Upper Half Matrix, No Diagonal", then the finish key
  run();
  EXPECT_TRUE(terminal.sawText("U - Upper Half Matrix, No Diagonal"));
  EXPECT_FALSE(terminal.sawText("N - No Matrix Output"));
  EXPECT_EQ(settings().matrixFormat, 1);
  EXPECT_TRUE(terminal.sawText("6 x 6 matrix read."));
  EXPECT_TRUE(terminal.sawText("ANALYSIS FINISHED"));
}

TEST_F(ClusterAnalysis, MethodListSetsTheMethodAndEscKeepsIt) {
  Menu m = clusteringMethodMenu();
  EXPECT_EQ(m.itemCount, 7);
  EXPECT_EQ(m.items[4].text, "M - Weighted Centroid (Median)");
  EXPECT_EQ(m.selected, 1);
  type("N");
  chooseClusteringMethod();
  EXPECT_EQ(settings().clusterMethod, 6);
  EXPECT_EQ(clusteringMethodMenu().selected, 6);
  keys({Esc});
  chooseClusteringMethod();
  EXPECT_EQ(settings().clusterMethod, 6);
}

TEST_F(ClusterAnalysis, TooLittleMemoryIsReportedAndClosesTheFiles) {
  fixture("PLOTS.ZKD");
  ::setenv("ZELK_MEMORY", "1000", 1);
  settings().outputDestination = 1;
  settings().recomputeDerived();
  type((dir / "PLOTS").string() + "\rR\r\r ");
  run();
  EXPECT_TRUE(terminal.sawText("Not enough memory available to cluster this data set."));
  // 8 objects: 60 x 8 + 8 x 1 page + 2 x (968 + 12) = 2448 bytes.
  EXPECT_TRUE(terminal.sawText("At least    2448 bytes of memory must be available to cluster"));
  EXPECT_TRUE(terminal.sawText("  these data, while this machine has only    1000 bytes free."));
  EXPECT_FALSE(terminal.sawText("ANALYSIS FINISHED"));
  EXPECT_FALSE(inputFile().isOpen());
  EXPECT_TRUE(fs::exists(dir / "PLOTS.OT2"));
  EXPECT_EQ(readFile(dir / "PLOTS.KLD"), "");
}

TEST_F(ClusterAnalysis, MemoryPlan) {
  const ClusterMemoryPlan big = planClusterMemory(2000, uint64_t{1} << 34);
  EXPECT_EQ(big.geometry.pageSide, 21);
  EXPECT_EQ(big.pages, 96 * 96);
  EXPECT_EQ(big.arrayBytes, int64_t{3536} * 9216);
  EXPECT_EQ(big.need, 60 * 2000 + 8 * 9216 + 2 * (3528 + 12));
  EXPECT_TRUE(big.fitsInMemory);
  EXPECT_TRUE(big.enough);
  EXPECT_EQ(big.holding, MatrixHolding::Contiguous);
  // The array fits but the triangle beside it does not: the array is used in place.
  const ClusterMemoryPlan tight = planClusterMemory(2000, uint64_t{3536} * 9216 + 300000);
  EXPECT_TRUE(tight.fitsInMemory);
  EXPECT_EQ(tight.holding, MatrixHolding::Paged);
  // Paged: the 16 MB triangle fits the array's budget, so it is held in
  // memory; at 4M it is spilled.
  const ClusterMemoryPlan paged = planClusterMemory(2000, 16 << 20);
  EXPECT_FALSE(paged.fitsInMemory);
  EXPECT_TRUE(paged.enough);
  EXPECT_EQ(paged.holding, MatrixHolding::Contiguous);
  EXPECT_EQ(planClusterMemory(2000, 4 << 20).holding, MatrixHolding::Spilled);
  const ClusterMemoryPlan small = planClusterMemory(99, 1 << 20);
  EXPECT_EQ(small.geometry.pageSide, 11);
  EXPECT_EQ(small.pages, 100);
}

}  // namespace
}  // namespace zk
