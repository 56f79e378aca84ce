/*
 * Checks how axes are chosen and how the eigenvalue table is printed. States come either from
 * stateOf, which builds sorted eigenvalues with a chosen trace, or from eigenAnalysis run on a
 * small matrix. axisThreshold turns a rule into a threshold, axesToKeep counts the axes at or
 * above it, and traceMatchesEigenvalues compares the eigenvalue sum with the trace. The fixture
 * prints through printEigenvalueTable into a string, taking the correlation flag from the shared
 * runState and settings, so each test sets those before printing; printing also stores the axis
 * count in the state.
 */
#include "analyses/ordination/eigenvalue_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analyses/ordination/eigen_analysis.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "headless_screen.h"
#include "ordination_test_support.h"

namespace zk {
namespace {

// Slot 0 is a placeholder so both lists are indexed from 1. sortOrder[k] = k, so the values must
// be given in descending order, as the analysis leaves them. The trace is set separately, which
// lets a test make it disagree with the sum.
OrdinationState stateOf(std::vector<double> values, double trace) {
  OrdinationState st;
  st.eigenvalues = {0};
  st.eigenvalues.insert(st.eigenvalues.end(), values.begin(), values.end());
  st.sortOrder.assign(st.eigenvalues.size(), 0);
  for (size_t k = 1; k < st.sortOrder.size(); ++k) st.sortOrder[k] = static_cast<int>(k);
  st.inputTrace = trace;
  return st;
}

// Compared byte for byte, trailing spaces included.
const std::string kHeading =
    "\n\n"
    "                           PERCENT     CUMULATIVE\n"
    "AXIS     EIGENVALUE        OF TOTAL      PERCENT  \n"
    "----     ----------        --------    ----------\n";

// Expected after the table whenever the trace check fails.
const std::string kWarning =
    "\n"
    "WARNING - Total of eigenvalues not equal to trace of input matrix\n"
    "\n"
    "The sum of the diagonal elements of the input matrix should equal\n"
    "  the sum of the eigenvalues, but they do not in this analysis.  This may\n"
    "  be due to rounding-off errors causing a degeneration of the eigenanalysis.\n"
    "  This is turn may be caused by very small values in the raw or transformed\n"
    "  data matrix.  Results are suspect.\n";

TEST(AxisRule, ThresholdsOfTheRules) {
  const OrdinationState st = stateOf({3, 1, 0.5, -0.5}, 5);  // T = 5, mean 1.25
  struct Case {
    double rule;
    bool standardized;
    double threshold;
  } cases[] = {
      {kEigenKaiser, true, 1.0},   {kEigenKaiser, false, 1.25},
      {kEigenJolliffe, true, 0.7}, {kEigenJolliffe, false, 0.7 * 1.25},
      {kEigenAll, true, -99997},   {0.3, false, 0.3},
      {-2.0, true, -2.0},
  };
  // Kaiser gives 1 for standardized data and otherwise the mean eigenvalue, trace / n = 5 / 4 =
  // 1.25. Jolliffe gives 0.7 of either. All gives -99997, and any other value is its own
  // threshold.
  for (const Case& c : cases)
    EXPECT_EQ(axisThreshold(st, c.rule, c.standardized), c.threshold)
        << c.rule << " " << c.standardized;
}

TEST(AxisRule, AxesKeptAreThoseAtOrAboveTheThresholdButAtLeastTwo) {
  const OrdinationState st = stateOf({3, 1, 0.5, -0.5}, 5);
  struct Case {
    double threshold;
    int kept;
  } cases[] = {{-99997, 4}, {-0.5, 4}, {0.5, 3}, {1.0, 2}, {1.25, 2}, {3.0, 2}, {10, 2}};
  // Eigenvalues at or above the threshold count, but never fewer than 2. With 0.5 the axes 3, 1
  // and 0.5 give 3; with 1.25 only 3 qualifies, and the count is raised to 2.
  for (const Case& c : cases) EXPECT_EQ(axesToKeep(st, c.threshold), c.kept) << c.threshold;
  // "All" leaves out only eigenvalues below -99997.
  EXPECT_EQ(axesToKeep(stateOf({5, 4, -1E6}, 0), kEigenAll), 2);
  // -1E6 lies below -99997, so three of the four are kept.
  EXPECT_EQ(axesToKeep(stateOf({5, 4, 3, -1E6}, 0), kEigenAll), 3);
}

TEST(AxisRule, TraceCheckComparesTheSignedSumInPrintedForm) {
  // Both sides are rounded to four decimals: 4.00004 becomes 4.0000, the same as 3 + 1, while
  // 4.00006 becomes 4.0001. A NaN never matches.
  EXPECT_TRUE(traceMatchesEigenvalues(stateOf({3, 1}, 4.00004)));   // both 4.0000
  EXPECT_FALSE(traceMatchesEigenvalues(stateOf({3, 1}, 4.00006)));  // 4.0001
  EXPECT_FALSE(traceMatchesEigenvalues(stateOf({2, 1, -1}, 4)));    // signed sum 2
  EXPECT_FALSE(traceMatchesEigenvalues(stateOf({2, std::nan("")}, std::nan(""))));
  // Eigenvalues near 1E14 have no true fourth decimal: a difference within
  // the rounding (2 * eps * 1.5E14 = 0.067) passes, a larger one does not.
  EXPECT_TRUE(traceMatchesEigenvalues(stateOf({1E14, 5E13}, 1.5E14 + 0.0625)));
  EXPECT_FALSE(traceMatchesEigenvalues(stateOf({1E14, 5E13}, 1.5E14 + 0.125)));
}

class EigenvalueTable : public testing::HeadlessScreenTest {
 protected:
  // st is passed by non-const reference because printing writes st.axesKept.
  std::string print(OrdinationState& st) {
    std::string out;
    Report r;
    r.open(makeStringSink(out));
    // As a driver passes it: a correlation matrix only in principal
    // components of standardized data.
    const bool correlation =
        runState().currentAnalysis == analysis::PrincipalComponents && settings().standardizeData;
    printEigenvalueTable(r, st, correlation);
    r.closeQuietly();
    return out;
  }
};

TEST_F(EigenvalueTable, KaiserForStandardizedComponentsListsKLines) {
  runState().currentAnalysis = analysis::PrincipalComponents;
  settings().standardizeData = true;
  settings().minEigenvalue = kEigenKaiser;
  OrdinationState st = stateOf({3, 1.5, 1.1, 0.4}, 6);
  // Percentages are of the trace 6, so 1.1 / 6 prints as 18.33. Threshold 1 keeps three lines.
  EXPECT_EQ(print(st), kHeading +
                           "  1              3              50           50 \n"
                           "  2          1.500              25           75 \n"
                           "  3          1.100           18.33        93.33 \n");
  EXPECT_EQ(st.axesKept, 3);

  // The same rule elsewhere takes the mean eigenvalue (1.5) as its threshold.
  runState().currentAnalysis = analysis::PrincipalCoordinates;
  // Only the axis count is checked here. Principal coordinates takes the mean, 6 / 4 = 1.5, so
  // just 3 and 1.5 pass.
  print(st);
  EXPECT_EQ(st.axesKept, 2);
  runState().currentAnalysis = analysis::PrincipalComponents;
  settings().standardizeData = false;
  // Unstandardized components are not a correlation matrix, so the mean rule applies again.
  print(st);
  EXPECT_EQ(st.axesKept, 2);
}

TEST_F(EigenvalueTable, AllKeepsEveryAxisAndTinyValuesPrintAsZero) {
  settings().minEigenvalue = kEigenAll;
  testing::SquareArray a(4), v(4);
  a.load(testing::diagonal({1.0, 1.0E-16, 2.5, 0.5}));  // within rounding of 2.5
  OrdinationState st;
  (void)eigenAnalysis(*a, *v, 4, 1.0E-6, st);
  EXPECT_EQ(print(st), kHeading +
                           "  1          2.500           62.50        62.50 \n"
                           "  2              1              25        87.50 \n"
                           "  3          0.500           12.50          100 \n"
                           "  4              0               0          100 \n");
  EXPECT_EQ(st.axesKept, 4);
}

TEST_F(EigenvalueTable, ARuleKeepingOneAxisStillGivesTwo) {
  settings().minEigenvalue = 2.0;
  OrdinationState st = stateOf({3, 1.5, 1.1, 0.4}, 6);
  // Only 3 meets threshold 2; the minimum of two axes adds the line for 1.5.
  EXPECT_EQ(print(st), kHeading +
                           "  1              3              50           50 \n"
                           "  2          1.500              25           75 \n");
  EXPECT_EQ(st.axesKept, 2);
}

TEST_F(EigenvalueTable, OneAxisMatrixShowsTheOneAxisThatExists) {
  OrdinationState st = stateOf({5}, 5);
  EXPECT_EQ(print(st), kHeading + "  1              5             100          100 \n");
  // The count stays at the minimum of 2 even though the table can show only the one axis.
  EXPECT_EQ(st.axesKept, 2);
}

TEST_F(EigenvalueTable, ZeroTotalPrintsPercentagesAsNotComputable) {
  // With a total of 0, each percentage column is filled with asterisks.
  OrdinationState st = stateOf({0, 0}, 0);
  EXPECT_EQ(print(st), kHeading +
                           "  1              0      **********      ******* \n"
                           "  2              0      **********      ******* \n");
}

TEST_F(EigenvalueTable, NegativeEigenvalueCountsByItsSizeAndTheTraceCheckWarns) {
  // Negative diagonal elements, as the centring of a non-Euclidean distance
  // matrix gives: the trace is the sum of absolute values (4), the
  // eigenvalues sum to 2.
  testing::SquareArray a(3), v(3);
  a.load(testing::diagonal({2, -1, 1}));
  OrdinationState st;
  (void)eigenAnalysis(*a, *v, 3, 1.0E-6, st);
  type("x");  // the key the warning waits for
  // The -1 takes 1 / 4 = 25 percent by its size, while the signed sum 2 differs from the trace 4,
  // so the warning follows the table.
  EXPECT_EQ(print(st), kHeading +
                           "  1              2              50           50 \n"
                           "  2              1              25           75 \n"
                           "  3             -1              25          100 \n" +
                           kWarning);
  // The warning's pause consumed the key typed above.
  EXPECT_EQ(terminal.pending(), 0u);
  bool prompt = false;
  // The prompt may be on any of the 25 screen rows.
  for (int r = 1; r <= 25; ++r) prompt = prompt || row(r) == "Press any key to continue...";
  EXPECT_TRUE(prompt);
}

// A small correlation matrix through the eigenanalysis and the table, for
// "All" and for Kaiser's rule of standardized principal components.
TEST_F(EigenvalueTable, CorrelationMatrixMatchesTheGoldenFile) {
  const double r[4][4] = {{1.000, 0.620, -0.310, 0.450},
                          {0.620, 1.000, -0.180, 0.550},
                          {-0.310, -0.180, 1.000, -0.270},
                          {0.450, 0.550, -0.270, 1.000}};
  testing::Dense m(4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) m(i, j) = r[i - 1][j - 1];
  runState().currentAnalysis = analysis::PrincipalComponents;
  settings().standardizeData = true;
  std::string out;
  // Both tables go into one string, All first, so the golden file holds the two in that order.
  for (double rule : {kEigenAll, kEigenKaiser}) {
    settings().minEigenvalue = rule;
    testing::SquareArray a(4), v(4);
    a.load(m);
    OrdinationState st;
    (void)eigenAnalysis(*a, *v, 4, 1.0E-6, st);
    out += print(st);
  }
  const std::string golden = std::string(ZK_GOLDEN_DIR) + "/eigenvalue_table.out";
  // With the variable set, the golden file is rewritten from this output before being read back,
  // so the comparison below then matches by construction.
  if (std::getenv("ZK_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << out;
  std::ifstream in(golden, std::ios::binary);
  std::ostringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(out, expected.str());
}

}  // namespace
}  // namespace zk
