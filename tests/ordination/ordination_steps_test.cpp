/*
 * Checks three ordination steps against a headless screen. The progress line is rewritten after
 * the status text on row 4, the eigenanalysis stores its descending axis order in both the state
 * and the report, and the projection picks the columns of B by the report's axis order.
 */
#include "analyses/ordination/ordination_steps.h"

#include <gtest/gtest.h>

#include <string>

#include "core/settings.h"
#include "headless_screen.h"
#include "ordination_test_support.h"
#include "platform/screen.h"

namespace zk {
namespace {

class OrdinationSteps : public testing::HeadlessScreenTest {};

TEST_F(OrdinationSteps, ProgressIsRewrittenBehindTheStatusText) {
  showStatus("CALCULATING EIGENVALUES - ");
  ProgressLine line;
  line.show("Pass 1, Row 100");
  line.show("Pass 2, Row   5");
  // The second progress text replaces the first instead of being appended after it.
  EXPECT_EQ(row(4), "CALCULATING EIGENVALUES - Pass 2, Row   5");
  line.clear();
  EXPECT_EQ(row(4), "CALCULATING EIGENVALUES -");
  // A one-digit number is padded with spaces to the width of a four-digit one.
  EXPECT_EQ(rowProgressText("Pass 2, Row", 7), "Pass 2, Row   7");
  EXPECT_EQ(rowProgressText("Column", 1234), "Column 1234");
}

TEST_F(OrdinationSteps, EigenanalysisSetsTheStateAndTheReportsAxisOrder) {
  settings().eigenTolerance = 1.0E-6;
  testing::SquareArray a(3), v(3);
  a.load(testing::diagonal({1, 4, 2}));
  Report report;
  std::string out;
  report.open(makeStringSink(out));
  showStatus("CALCULATING EIGENVALUES - ");
  OrdinationState st;
  const EigenRunStats stats = runEigenAnalysis(*a, *v, 3, report, st);
  EXPECT_EQ(stats.sweeps, 2) << "one at the tolerance, one at the rounding level";
  // Eigenvalues 1, 4, 2 sort descending to positions 2, 3, 1; the state keeps an unused slot 0 in
  // front, while the report's map does not.
  EXPECT_EQ(st.sortOrder, (std::vector<int>{0, 2, 3, 1}));
  EXPECT_EQ(report.sortOrder.map, (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(row(4), "CALCULATING EIGENVALUES - Pass 2, Row   3");
  EXPECT_TRUE(out.empty()) << "the eigenanalysis writes nothing to the report";
}

TEST_F(OrdinationSteps, ProjectionTakesAxesFromTheReportsRowOrder) {
  testing::SquareArray a(2), b(2), c(2);
  // A = [1 2; 3 4], B = [1 0; 0 10].
  putElement(*a, 1, 1, 1);
  putElement(*a, 1, 2, 2);
  putElement(*a, 2, 1, 3);
  putElement(*a, 2, 2, 4);
  putElement(*b, 1, 1, 1);
  putElement(*b, 2, 2, 10);
  Report report;
  showStatus("CALCULATING SIMILARITY MATRIX - ");
  // Each product element is a row of A times a column of B, for example C(1,2) = 1·0 + 2·10 = 20
  // and C(2,2) = 3·0 + 4·10 = 40.
  projectOnAxes(report, *a, *b, *c, 2, 2, 2, "Pass 2, Row", 2);  // identity: the full product
  EXPECT_EQ(getElement(*c, 1, 1), 1);
  EXPECT_EQ(getElement(*c, 1, 2), 20);
  EXPECT_EQ(getElement(*c, 2, 1), 3);
  EXPECT_EQ(getElement(*c, 2, 2), 40);
  EXPECT_EQ(row(4), "CALCULATING SIMILARITY MATRIX - Pass 2, Row   2");

  report.sortOrder.map = {2, 1};
  putElement(*c, 1, 1, -7);
  // Only column 2 is computed, and the -7 put in column 1 must read back as 0.
  projectOnAxes(report, *a, *b, *c, 2, 2, 2, "Column", 1);  // axis 1 is column 2
  EXPECT_EQ(getElement(*c, 1, 2), 20);
  EXPECT_EQ(getElement(*c, 1, 1), 0);
}

}  // namespace
}  // namespace zk
