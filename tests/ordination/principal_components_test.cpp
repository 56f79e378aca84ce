// Principal components analysis on the headless screen, keys in and the
// report out: golden reports of the four centre/standardize combinations and
// of the sorted data, in memory and paged through work files (the same
// bytes), the menu, the edge cases of the analysis and its failures. Then a
// property test of the numerical chain on seeded random data.
#include "analyses/ordination/principal_components.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "analyses/ordination/eigen_analysis.h"
#include "analyses/ordination/ordination_state.h"
#include "analyses/ordination/principal_components_steps.h"
#include "analyses/ordination/projection.h"
#include "analysis_run.h"
#include "core/program_hooks.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "ordination_test_support.h"
#include "report/option_menus.h"
#include "store/big_array.h"
#include "store/work_space.h"
#include "tui/file_prompts.h"

namespace zk {
namespace {

using namespace platform::keys;
using namespace zk::testing;

class PrincipalComponentsRun : public AnalysisRunTest {
 protected:
  void SetUp() override {
    startAnalysis(analysis::PrincipalComponents, platform::DateTime{1990, 1, 1, 1, 9, 5, 3, 0},
                  "090503", "pca");
    settings().outputDestination = 1;  // File
    settings().recomputeDerived();
    // The tables are tested here; the scatterplots have tests of their own.
    settings().plotsPerAnalysis = 0;
    fs::copy_file(ZK_FIXTURE_DIR "/BOG.ZKS", dir / "BOG.ZKS");
    // The plot symbols of the PLOT column, as start-up makes them: A-Z, a-z, ...
    int k = 0;
    for (int c = 'A'; c <= 'Z'; ++c)
      runState().plotSymbols[static_cast<size_t>(k++)] = static_cast<char>(c);
    for (int c = 'a'; c <= 'z'; ++c)
      runState().plotSymbols[static_cast<size_t>(k++)] = static_cast<char>(c);
  }

  // One run of BOG.ZKS: `menuKeys` at the defaults menu before Run, the
  // default report name BOG.OUT, a key after "ANALYSIS FINISHED". `memory`
  // non-empty pages the arrays through work files. Returns the report.
  std::string runBog(const std::string& menuKeys, const char* memory = "") {
    return runFile("BOG", menuKeys, memory);
  }
  std::string runFile(const std::string& name, const std::string& menuKeys,
                      const char* memory = "") {
    if (*memory)
      ::setenv("ZELK_MEMORY", memory, 1);
    else
      ::unsetenv("ZELK_MEMORY");
    fs::remove(dir / (name + ".OUT"));
    terminal.snapshots.clear();
    type((dir / name).string() + "\r" + menuKeys + "R\r ");
    runAnalysis(runPrincipalComponents);
    EXPECT_TRUE(terminal.sawText("ANALYSIS FINISHED"));
    EXPECT_EQ(fitsInMemory, *memory == '\0') << "work files exactly when memory is short";
    EXPECT_EQ(workFilesLeft(), 0);
    EXPECT_FALSE(inputFile().isOpen());
    return replaceAll(readFile((dir / (name + ".OUT")).string()), dir.string(), "@DIR@");
  }
};

// Work files: 2 x 3 pages of X and 3 x 3 pages of C and S need 24 pages, more
// than these figures hold. With 20000 bytes the eigenanalysis runs through
// the pages, with 23000 its working copy fits the arrays' budget.
constexpr const char* kMemories[] = {"", "20000", "23000"};

TEST_F(PrincipalComponentsRun, FourKindsOfCrossProductsGiveTheirGoldenReports) {
  struct Case {
    const char* golden;
    bool center, standardize;
  };
  const Case cases[] = {
      {"bog_centered_covariance.out", true, false},
      {"bog_centered_correlation.out", true, true},
      {"bog_uncentered_covariance.out", false, false},
      {"bog_uncentered_correlation.out", false, true},
  };
  for (const Case& c : cases) {
    for (const char* memory : kMemories) {
      SCOPED_TRACE(std::string(c.golden) + " memory " + memory);
      settings().centerData = c.center;
      settings().standardizeData = c.standardize;
      settings().minEigenvalue = kEigenKaiser;
      expectGolden(runBog("", memory), c.golden);
      const OrdinationState& state = ordinationState();
      if (c.center && c.standardize) {
        // A correlation matrix: the eigenvalues sum to M, Kaiser keeps those >= 1.
        const double sum =
            std::accumulate(state.eigenvalues.begin() + 1, state.eigenvalues.end(), 0.0);
        EXPECT_NEAR(sum, 12.0, 1e-9);
        int atLeastOne = 0;
        for (int k = 1; k <= 12; ++k)
          atLeastOne += state.eigenvalues[static_cast<size_t>(k)] >= 1.0;
        EXPECT_EQ(state.axesKept, std::max(atLeastOne, 2));
      }
    }
  }
}

// From 100 variables on, more variables than objects take the small side,
// the objects' cross products (here 110 variables at 9 objects, centred:
// rank 8): the same report in memory and paged through work files, the
// eigenvalues of the variables' matrix with its zero axes, tables without a
// field of asterisks, and the sorted data after them. (The numbers
// themselves are checked against LAPACK in the reference test.)
TEST_F(PrincipalComponentsRun, ManyMoreVariablesThanObjectsTakeTheSmallSide) {
  std::string file = "*L 110 9 Wide table\nO1 O2 O3 O4 O5 O6 O7 O8 O9\n";
  for (int i = 1; i <= 110; ++i) {
    file += "V" + std::to_string(i);
    for (int j = 1; j <= 9; ++j) file += " " + std::to_string((i * 7 + j * j * 3 + i * j) % 23);
    file += "\n";
  }
  writeFile(dir / "WIDE.ZKS", file);
  ASSERT_TRUE(takesSmallSide(110, 9, false));
  settings().printSortedData = true;
  settings().minEigenvalue = kEigenKaiser;
  std::string first;
  for (const char* memory : {"", "60000", "50000"}) {
    SCOPED_TRACE(memory);
    const std::string report = runFile("WIDE", "", memory);
    if (first.empty()) first = report;
    EXPECT_EQ(report, first) << "the same report in memory and paged";
    EXPECT_EQ(report.find("****", report.find("RAW DATA")), std::string::npos)
        << "no field of asterisks";
  }
  const OrdinationState& state = ordinationState();
  ASSERT_EQ(state.order(), 110);
  for (int k = 1; k <= 8; ++k) EXPECT_GT(state.eigenvalues[static_cast<size_t>(k)], 0) << k;
  for (int k = 9; k <= 110; ++k) EXPECT_EQ(state.eigenvalues[static_cast<size_t>(k)], 0) << k;
  EXPECT_NE(first.find("RAW DATA SORTED BY 1ST P.C. SCORES & LOADINGS "), std::string::npos);
}

// Sorted data with a transformation: the data are printed as read, then
// transformed (title only), and last as read again, untransformed, rows and
// columns in the order of the first component.
TEST_F(PrincipalComponentsRun, SortedRawDataAreReadAgainUntransformed) {
  settings().printSortedData = true;
  settings().standardizeData = false;
  for (const char* memory : kMemories) {
    SCOPED_TRACE(memory);
    settings().transform = 6;
    settings().recomputeDerived();
    const std::string report = runBog("FSD", memory);  // square roots, standardize on
    expectGolden(report, "bog_sorted.out");
    settings().standardizeData = false;
    EXPECT_EQ(report.find("RAW DATA \n"), report.rfind("RAW DATA \n")) << "printed once as read";
  }
}

std::vector<int>& helpPages() {
  static std::vector<int> pages;
  return pages;
}

// The menu's place and items, F1 on each of them, toggles shown at once,
// Esc as Quit.
TEST_F(PrincipalComponentsRun, TheDefaultsMenuItemsTheirPlacesAndHelpPages) {
  settings().minEigenvalue = kEigenJolliffe;
  AnalyticalDefaults& d = principalComponentsDefaults();
  buildDefaultsMenu(d);
  EXPECT_EQ(d.menu.top, 10);
  EXPECT_EQ(d.menu.left, 13);
  EXPECT_EQ(d.menu.minWidth, 55);
  EXPECT_EQ(d.menu.minHeight, 14);
  EXPECT_EQ(d.menu.menuTitle, "Analytical Defaults");
  EXPECT_TRUE(d.menu.hasHelp);
  const char* texts[] = {"O - Printed Output",
                         "F - Transform Data           Default: None",
                         "T - Transpose Data           Default: No",
                         "C - Center Data              Default: Yes",
                         "D - Standardize Data         Default: No",
                         "E - Minimum Eigenvalue       Default: Jolliffe's Rule",
                         "A - Accuracy of Solution     Default:  1.0E-06",
                         "P - Change Program Defaults",
                         "Q - Quit Analysis",
                         "R - Run Analysis",
                         "S - Save New Defaults"};
  const int rows[] = {2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13};
  ASSERT_EQ(d.menu.itemCount, 11);
  for (int i = 1; i <= 11; ++i) {
    EXPECT_EQ(d.menu.items[i].text, texts[i - 1]);
    EXPECT_EQ(d.menu.items[i].row, rows[i - 1]);
    EXPECT_EQ(d.menu.items[i].col, 3);
  }

  helpPages().clear();
  programHooks().helpPage = [](int page) { helpPages().push_back(page); };
  type((dir / "BOG").string() + "\r");
  for (int i = 1; i <= 11; ++i) keys({F1, Down});
  type("CT");
  keys({Esc});
  runAnalysis(runPrincipalComponents);
  programHooks().helpPage = nullptr;
  EXPECT_EQ(helpPages(), (std::vector<int>{7, 8, 13, 28, 29, 14, 15, 16, 6, 9, 4}));
  EXPECT_TRUE(terminal.sawText("C - Center Data              Default: No"));
  EXPECT_TRUE(terminal.sawText("T - Transpose Data           Default: Yes"));
  EXPECT_FALSE(settings().centerData);
  EXPECT_TRUE(settings().transposeData);
  EXPECT_FALSE(inputFile().isOpen()) << "Esc quits and closes the input file";
  EXPECT_FALSE(fs::exists(dir / "BOG.OUT"));
  EXPECT_FALSE(terminal.sawText("ANALYSIS FINISHED"));
}

// Small tables at the edges of the analysis: each finishes, writes no NaN
// and keeps the axes the rules say.
TEST_F(PrincipalComponentsRun, EdgeCasesFinishWithoutNaN) {
  struct Case {
    const char* name;
    const char* file;
    bool center, standardize;
    int axesKept;
    const char* expected;  // a line the report must hold
  };
  const Case cases[] = {
      // One object: d = sqrt(0) = 0, every adjusted value and C are 0.
      {"one object", "*L 3 1 One object\nONLY\nA 1\nB 2\nC 4\n", true, false, 3,
       "ONLY       A        0        0        0"},
      // Five variables, three objects: all five axes kept, three normalised.
      {"axes beyond N", "*L 5 3 Few objects\nX Y Z\nA 1 2 4\nB 2 1 0\nC 5 5 6\nD 0 1 0\nE 3 3 1\n",
       true, false, 5, "PRINCIPAL COMPONENT SCORES "},
      // A constant variable under standardization: a zero row and column.
      {"constant variable", "*L 3 4 Constant\nP Q R S\nA 1 2 3 5\nB 7 7 7 7\nC 2 0 1 1\n", true,
       true, 3, "B               0        0        0"},
      // Centre off, standardize on: values not centred, divided by the spread.
      {"uncentred standardized", "*L 2 3 Two\nP Q R\nA 1 2 3\nB 2 2 5\n", false, true, 2,
       "UNCENTERED CORRELATION MATRIX "},
      // One variable: two axes are kept, one exists.
      {"one variable", "*L 1 3 One variable\nP Q R\nA 1 2 6\n", true, true, 2, "AXIS 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir / "EDGE.ZKS", c.file);
    fs::remove(dir / "EDGE.OUT");
    settings().centerData = c.center;
    settings().standardizeData = c.standardize;
    settings().minEigenvalue = kEigenAll;
    terminal.snapshots.clear();
    type((dir / "EDGE").string() + "\rR\r ");
    runAnalysis(runPrincipalComponents);
    EXPECT_TRUE(terminal.sawText("ANALYSIS FINISHED"));
    const std::string report = readFile((dir / "EDGE.OUT").string());
    for (const char* bad : {" nan", "-nan", " inf", "-inf", "NaN"})
      EXPECT_EQ(report.find(bad), std::string::npos) << bad << "\n" << report;
    EXPECT_NE(report.find(c.expected), std::string::npos) << report;
    EXPECT_NE(report.find("EIGENVECTORS (COMPONENT LOADINGS)"), std::string::npos);
    EXPECT_EQ(ordinationState().axesKept, c.axesKept);
  }
  // One variable: the tables have its one axis only, no column of another.
  const std::string report = readFile((dir / "EDGE.OUT").string());
  EXPECT_EQ(report.find("AXIS 2"), std::string::npos) << report;
}

// A bad number, or a log-ratio that cannot be computed, skips from the cross
// products to the end: the arrays go, the work files too, and the run
// finishes with its closing lines.
TEST_F(PrincipalComponentsRun, BadDataSkipToTheEnd) {
  std::string bad = readFile(dir / "BOG.ZKS");
  std::string negative = bad;
  bad.replace(bad.find("26.1"), 4, "26,1");
  writeFile(dir / "BAD.ZKS", bad);
  negative.replace(negative.find("26.1"), 4, "-2.1");
  writeFile(dir / "NEGATIVE.ZKS", negative);
  for (const char* memory : kMemories) {
    SCOPED_TRACE(memory);
    if (*memory) ::setenv("ZELK_MEMORY", memory, 1);
    // The bad number: its message waits for a key.
    terminal.snapshots.clear();
    fs::remove(dir / "BAD.OUT");
    type((dir / "BAD").string() + "\rR\r  ");
    runAnalysis(runPrincipalComponents);
    EXPECT_TRUE(terminal.sawText("Error in numeric format"));
    EXPECT_TRUE(terminal.sawText("ANALYSIS FINISHED"));
    EXPECT_EQ(workFilesLeft(), 0);
    const std::string report = readFile((dir / "BAD.OUT").string());
    EXPECT_EQ(report.find("MATRIX"), std::string::npos);
    EXPECT_EQ(report.find("EIGENVECTORS"), std::string::npos);
    // A negative value: the centred log-ratio cannot be computed.
    settings().transform = 5;
    settings().recomputeDerived();
    const std::string logRatio = runFile("NEGATIVE", "", memory);
    EXPECT_TRUE(terminal.sawText("**ERROR**")) << terminal.snapshots.back().text();
    settings().transform = 6;
    settings().recomputeDerived();
    EXPECT_EQ(logRatio.find("MATRIX"), std::string::npos);
    EXPECT_EQ(logRatio.find("EIGENVECTORS"), std::string::npos);
    ::unsetenv("ZELK_MEMORY");
  }
}

// Values near 1E200 overflow in the cross products, in every form of them:
// the run says so on the screen and at the end of the report, where the
// tables would have been, instead of printing asterisks as a result.
TEST_F(PrincipalComponentsRun, OverflowInTheCrossProductsEndsTheRunWithItsMessage) {
  writeFile(dir / "HUGE.ZKS",
            "*L 3 4 Huge values\nP Q R S\nA 1E200 2E200 3E200 5E200\n"
            "B 7E200 1E200 2E200 1E199\nC 2 0 1 1\n");
  const std::string message = " **ERROR**  Overflow in the cross products (values too large).";
  for (const bool center : {true, false})
    for (const bool standardize : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "centre " << center << " standardize " << standardize);
      settings().centerData = center;
      settings().standardizeData = standardize;
      const std::string report = runFile("HUGE", "");
      EXPECT_TRUE(terminal.sawText(message));
      EXPECT_TRUE(terminal.sawText("Ordination cannot be computed."));
      EXPECT_FALSE(runState().proceed);
      const size_t at = report.find(message);
      ASSERT_NE(at, std::string::npos) << report;
      EXPECT_EQ(report.find("MATRIX"), std::string::npos) << "no table of the cross products";
      EXPECT_EQ(report.find("EIGENVALUE"), std::string::npos);
      EXPECT_EQ(report.find("LOADINGS"), std::string::npos);
      EXPECT_NE(
          report.find("            Ordination cannot be computed.\n\nAnalysis finished at", at),
          std::string::npos)
          << report;
    }
}

// A file without a header: its counts are asked for, and the sorted table
// reads it again with them.
TEST_F(PrincipalComponentsRun, AFileWithoutHeaderIsReadAgainWithTheCountsGiven) {
  std::string body = readFile(dir / "BOG.ZKS");
  body.erase(0, body.find('\n') + 1);
  writeFile(dir / "PLAIN.ZKS", body);
  settings().printSortedData = true;
  settings().minEigenvalue = kEigenKaiser;
  type((dir / "PLAIN").string() + "\rYY12\r22\rR\r ");
  runAnalysis(runPrincipalComponents);
  EXPECT_TRUE(terminal.sawText("ANALYSIS FINISHED"));
  const std::string plain = readFile((dir / "PLAIN.OUT").string());
  const std::string withHeader = runBog("");
  const auto sorted = [](const std::string& r) {
    const size_t at = r.find("RAW DATA SORTED BY 1ST P.C. SCORES & LOADINGS ");
    return at == std::string::npos ? std::string() : r.substr(at, r.find("ANALYSIS FINISHED") - at);
  };
  EXPECT_FALSE(sorted(plain).empty()) << plain;
  EXPECT_EQ(sorted(plain), sorted(withHeader));
}

// ---------------------------------------------------------------------------
// The numerical chain on seeded random tables: the loadings are orthonormal
// and the scores are the adjusted data times the loadings, the adjusted data
// computed here independently in long double.

TEST(PrincipalComponentsProperty, LoadingsOrthonormalAndScoresAreDataTimesLoadings) {
  std::mt19937_64 rng(testSeed() + 77);
  for (int trial = 0; trial < 8; ++trial) {
    const int m = 2 + static_cast<int>(rng() % 14), n = 2 + static_cast<int>(rng() % 30);
    const bool center = trial % 2 == 0, standardize = trial % 4 < 2;
    SCOPED_TRACE("M " + std::to_string(m) + " N " + std::to_string(n) + " center " +
                 std::to_string(center) + " standardize " + std::to_string(standardize));
    std::normal_distribution<double> z(5, 2);
    std::vector<std::vector<double>> raw(static_cast<size_t>(m),
                                         std::vector<double>(static_cast<size_t>(n)));
    for (auto& row : raw)
      for (double& x : row) x = z(rng);
    const int side = std::max(m, n);
    SquareArray X(side), Xt(side), C(side), V(side), S(side);
    for (int i = 1; i <= m; ++i)
      for (int j = 1; j <= n; ++j)
        putElement(*X, i, j, raw[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)]);
    adjustVariables(*X, *Xt, m, n, center, standardize);
    crossProducts(*X, *C, m, n);
    OrdinationState state;
    (void)eigenAnalysis(*C, *V, m, 1.0E-10, state);
    std::vector<int> columns(state.sortOrder.begin() + 1, state.sortOrder.end());
    normalizeLoadings(*V, m, std::vector<int>(columns.begin(), columns.begin() + std::min(m, n)));
    projectOnAxes(*Xt, *V, *S, n, m, m, state.sortOrder, m);

    for (int a = 0; a < m; ++a)
      for (int b = 0; b < m; ++b) {
        long double dot = 0;
        for (int r = 1; r <= m; ++r)
          dot += static_cast<long double>(getElement(*V, r, columns[static_cast<size_t>(a)])) *
                 getElement(*V, r, columns[static_cast<size_t>(b)]);
        EXPECT_NEAR(static_cast<double>(dot), a == b ? 1.0 : 0.0, 1e-9) << a << "," << b;
      }
    std::vector<std::vector<long double>> adjusted(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
      const auto& x = raw[static_cast<size_t>(i)];
      long double mean = 0, ss = 0;
      for (double v : x) mean += v;
      mean /= n;
      for (double v : x) ss += (v - mean) * (v - mean);
      const long double d =
          standardize ? std::sqrt(ss) : std::sqrt(static_cast<long double>(n - 1));
      for (double v : x) adjusted[static_cast<size_t>(i)].push_back((v - (center ? mean : 0)) / d);
    }
    for (int j = 1; j <= n; ++j)
      for (const int c : columns) {
        long double score = 0;
        for (int i = 1; i <= m; ++i)
          score += adjusted[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)] *
                   getElement(*V, i, c);
        EXPECT_NEAR(getElement(*S, j, c), static_cast<double>(score), 1e-9) << j << "," << c;
      }
  }
}

}  // namespace
}  // namespace zk
