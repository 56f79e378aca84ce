#include "analyses/ordination/correspondence_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analyses/ordination/eigen_analysis.h"
#include "analyses/ordination/projection.h"
#include "headless_screen.h"
#include "ordination_test_support.h"

namespace zk {
namespace {

using testing::SquareArray;
using Table = std::vector<std::vector<double>>;

// Species (rows) by sites (columns) with a clear gradient and no zero total.
const Table kMeadow = {
    {12, 6, 1, 0, 0},  //
    {5, 9, 4, 1, 0},   //
    {1, 4, 10, 5, 1},  //
    {0, 1, 5, 9, 6},   //
    {0, 0, 1, 4, 11},  //
    {3, 3, 2, 3, 2},   //
};

DataSet dataSetOf(const Table& t) {
  DataSet d;
  d.rows = static_cast<int>(t.size());
  d.columns = static_cast<int>(t[0].size());
  d.resetLabels(d.rows, d.columns);
  d.resetTotals(d.rows, d.columns);
  for (int i = 0; i < d.rows; ++i) d.rowLabels[i] = "SP" + std::to_string(i + 1);
  for (int j = 0; j < d.columns; ++j) d.columnLabels[j] = "SITE" + std::to_string(j + 1);
  for (int i = 0; i < d.rows; ++i)
    for (int j = 0; j < d.columns; ++j) {
      d.rowTotals[i] += t[i][j];
      d.columnTotals[j] += t[i][j];
      d.grandTotal += t[i][j];
    }
  return d;
}

// The whole computation up to the scores, on in-memory arrays.
class CaChain {
 public:
  explicit CaChain(const Table& t, int axesKept = 0)
      : table(t),
        data(dataSetOf(t)),
        side(std::max(data.rows, data.columns)),
        x(side),
        x0(side),
        xt(side),
        c(side),
        v(side),
        s(side) {
    const int m = data.rows, n = data.columns;
    for (int i = 1; i <= m; ++i)
      for (int j = 1; j <= n; ++j) {
        putElement(*x, i, j, t[i - 1][j - 1]);
        putElement(*x0, i, j, t[i - 1][j - 1]);
      }
    standardiseChiSquare(*x, *xt, data);
    projectOnAxes(*x, *xt, *c, m, m, n, {}, m);
    (void)eigenAnalysis(*c, *v, m, 1e-12, state);
    state.axesKept = axesKept > 0 ? axesKept : m;
  }
  double species(int i, int k) { return getElement(*v, i, state.sortOrder[k]); }
  double site(int j, int k) { return getElement(*s, j, state.sortOrder[k]); }

  Table table;
  DataSet data;
  int side;
  SquareArray x, x0, xt, c, v, s;
  OrdinationState state;
};

TEST(ChiSquareStandardisation, IsTheResidualOverRootOfExpectedAndFillsTheTranspose) {
  CaChain ca(kMeadow);
  // x was standardised before the cross products; redo it on fresh arrays.
  SquareArray x(6), xt(6);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 5; ++j) putElement(*x, i, j, kMeadow[i - 1][j - 1]);
  std::vector<int> rows;
  standardiseChiSquare(*x, *xt, ca.data, [&](int i) { rows.push_back(i); });
  const double g = ca.data.grandTotal;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 5; ++j) {
      const double rc = ca.data.rowTotals[i - 1] * ca.data.columnTotals[j - 1];
      const double expected = (kMeadow[i - 1][j - 1] - rc / g) / std::sqrt(rc);
      EXPECT_NEAR(getElement(*x, i, j), expected, 1e-15);
      EXPECT_EQ(getElement(*xt, j, i), getElement(*x, i, j));
    }
  EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  // The trivial solution is removed: the smallest eigenvalue is 0 and the
  // largest below 1 (squared canonical correlations).
  EXPECT_LT(ca.state.eigenvalues[1], 1.0);
  EXPECT_GT(ca.state.eigenvalues[1], 0.3);
  EXPECT_EQ(ca.state.eigenvalues[6], 0.0);
}

// Without weighting the species and site scores are the usual pair of
// correspondence analysis: each set is the weighted average of the other
// divided by the canonical correlation, and the species scores have unit
// variance weighted by the row totals.
TEST(SpeciesAndSiteScores, NoWeightingSatisfiesBothTransitionFormulas) {
  CaChain ca(kMeadow);
  const int m = 6, n = 5;
  computeSpeciesScores(*ca.v, ca.data, ca.state, CaWeighting::None);
  computeSiteScores(*ca.x0, *ca.v, *ca.s, ca.data, ca.state, CaWeighting::None);
  for (int k = 1; k <= 4; ++k) {  // the four non-trivial axes
    const double root = std::sqrt(ca.state.eigenvalues[k]);
    double variance = 0;
    for (int i = 1; i <= m; ++i) {
      double t = 0;
      for (int j = 1; j <= n; ++j) t += kMeadow[i - 1][j - 1] * ca.site(j, k);
      EXPECT_NEAR(ca.species(i, k), t / (root * ca.data.rowTotals[i - 1]), 1e-9) << i << " " << k;
      variance += ca.data.rowTotals[i - 1] * ca.species(i, k) * ca.species(i, k);
    }
    EXPECT_NEAR(variance / ca.data.grandTotal, 1.0, 1e-12);
    double siteMean = 0;
    for (int j = 1; j <= n; ++j) siteMean += ca.data.columnTotals[j - 1] * ca.site(j, k);
    EXPECT_NEAR(siteMean, 0, 1e-9);
  }
}

TEST(SpeciesAndSiteScores, CommonSpeciesLeavesTheUnitEigenvectorsAndRareDividesByTotals) {
  CaChain common(kMeadow), rare(kMeadow, 3);
  const std::vector<double> before = common.v.read(6).v;
  const std::vector<double> rareBefore = rare.v.read(6).v;
  std::vector<int> rows;
  EXPECT_TRUE(computeSpeciesScores(*common.v, common.data, common.state, CaWeighting::CommonSpecies,
                                   [&](int a) { rows.push_back(a); })
                  .empty());
  EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  // Six species at five sites: four axes with variance, whose scores are the
  // unit eigenvectors as they were; axes 5 and 6 (eigenvalue 0) are zero.
  for (int k = 1; k <= 6; ++k) {
    const int c = common.state.sortOrder[k];
    double norm = 0;
    for (int i = 1; i <= 6; ++i) {
      norm += common.species(i, k) * common.species(i, k);
      if (k <= 4) {
        EXPECT_EQ(common.species(i, k), before[static_cast<size_t>((i - 1) * 6 + c - 1)]);
      }
    }
    EXPECT_NEAR(norm, k <= 4 ? 1.0 : 0.0, 1e-12) << k;
  }

  computeSpeciesScores(*rare.v, rare.data, rare.state, CaWeighting::RareSpecies);
  const double g = rare.data.grandTotal;
  for (int i = 1; i <= 6; ++i)
    for (int k = 1; k <= 6; ++k) {
      const int c = rare.state.sortOrder[k];
      const double u = rareBefore[static_cast<size_t>((i - 1) * 6 + (c - 1))];
      // Kept axes (3) are weighted, the others are left alone.
      EXPECT_EQ(rare.species(i, k), k <= 3 ? u * g / rare.data.rowTotals[i - 1] : u);
    }
}

TEST(SpeciesAndSiteScores, PercentageColumnsRunFromExactlyZeroToExactlyHundred) {
  CaChain ca(kMeadow, 3);
  computeSpeciesScores(*ca.v, ca.data, ca.state, CaWeighting::Percentage);
  computeSiteScores(*ca.x0, *ca.v, *ca.s, ca.data, ca.state, CaWeighting::Percentage);
  // Every species column with variance (axes 1 to 4, kept or not) ...
  for (int k = 1; k <= 4; ++k) {
    double lo = 1e9, hi = -1e9;
    for (int i = 1; i <= 6; ++i) {
      lo = std::min(lo, ca.species(i, k));
      hi = std::max(hi, ca.species(i, k));
    }
    EXPECT_EQ(lo, 0.0) << k;
    EXPECT_EQ(hi, 100.0) << k;
  }
  // ... and every kept site column.
  for (int k = 1; k <= 3; ++k) {
    double lo = 1e9, hi = -1e9;
    for (int j = 1; j <= 5; ++j) {
      lo = std::min(lo, ca.site(j, k));
      hi = std::max(hi, ca.site(j, k));
    }
    EXPECT_EQ(lo, 0.0) << k;
    EXPECT_EQ(hi, 100.0) << k;
  }
  for (int j = 1; j <= 5; ++j) EXPECT_EQ(ca.site(j, 4), 0.0);  // not kept: never written
  // Axes 5 and 6 have no variance: zero, not noise stretched over 0..100.
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(ca.species(i, 5), 0.0);
    EXPECT_EQ(ca.species(i, 6), 0.0);
  }
}

TEST(SpeciesAndSiteScores, PercentageOfAnAllEqualColumnGivesZeroAndIsNoted) {
  // A column proportional to the root of the row totals divides to a
  // constant: no range to stretch to 0..100.
  CaChain ca(kMeadow, 2);
  const int c1 = ca.state.sortOrder[1], c5 = ca.state.sortOrder[5];
  for (int i = 1; i <= 6; ++i) {
    putElement(*ca.v, i, c1, 0.5 * std::sqrt(ca.data.rowTotals[i - 1]));
    putElement(*ca.v, i, c5, 2.0 * std::sqrt(ca.data.rowTotals[i - 1]));
  }
  // Only the kept axis 1 is reported; axis 5 is zeroed too.
  EXPECT_EQ(computeSpeciesScores(*ca.v, ca.data, ca.state, CaWeighting::Percentage),
            std::vector<int>{1});
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(ca.species(i, 1), 0.0);
    EXPECT_EQ(ca.species(i, 5), 0.0);
  }
  // Site scores from all-zero species scores are all 0 as well.
  EXPECT_EQ(computeSiteScores(*ca.x0, *ca.v, *ca.s, ca.data, ca.state, CaWeighting::Percentage),
            std::vector<int>{1});
  for (int j = 1; j <= 5; ++j) EXPECT_EQ(ca.site(j, 1), 0.0);
  EXPECT_EQ(equalScoresNote({1}), "Scores on axis 1 are all equal and are printed as 0.");
  EXPECT_EQ(equalScoresNote({2, 3}), "Scores on axes 2, 3 are all equal and are printed as 0.");
  EXPECT_EQ(equalScoresNote({}), "");
}

TEST(SpeciesAndSiteScores, AxesWithoutVarianceGetZeroScoresInEveryWeighting) {
  // Six species at five sites: axes 5 and 6 have eigenvalue exactly 0 (the
  // rounding noise the eigenanalysis leaves there counts as 0).
  for (CaWeighting w : {CaWeighting::None, CaWeighting::Percentage, CaWeighting::RareSpecies,
                        CaWeighting::CommonSpecies}) {
    SCOPED_TRACE(static_cast<int>(w));
    CaChain ca(kMeadow);
    ASSERT_GT(ca.state.eigenvalues[4], 0.0);
    ASSERT_EQ(ca.state.eigenvalues[5], 0.0);
    ASSERT_EQ(ca.state.eigenvalues[6], 0.0);
    EXPECT_TRUE(computeSpeciesScores(*ca.v, ca.data, ca.state, w).empty()) << "no note for them";
    EXPECT_TRUE(computeSiteScores(*ca.x0, *ca.v, *ca.s, ca.data, ca.state, w).empty());
    for (int k = 5; k <= 6; ++k) {
      for (int i = 1; i <= 6; ++i) EXPECT_EQ(ca.species(i, k), 0.0) << i << " " << k;
      for (int j = 1; j <= 5; ++j) EXPECT_EQ(ca.site(j, k), 0.0) << j << " " << k;
    }
  }
}

TEST(BadTotals, FirstZeroRowBeforeColumnsThenNegativeTotals) {
  struct Case {
    Table table;
    const char* text;  // "" when the table can be analysed
  };
  const Case cases[] = {
      {{{1, 2}, {3, 4}}, ""},
      {{{1, 0}, {0, 0}, {0, 0}}, " **ERROR**  Row 2 (SP2) has a total of 0."},
      {{{0, 1, 0}, {0, 2, 0}}, " **ERROR**  Column 1 (SITE1) has a total of 0."},
      // A zero row wins over an earlier zero column.
      {{{0, 1}, {0, 0}}, " **ERROR**  Row 2 (SP2) has a total of 0."},
      // Zero totals come before negative ones.
      {{{-1, 2}, {1, -2}}, " **ERROR**  Column 1 (SITE1) has a total of 0."},
      {{{1, 2}, {-3, 1}}, " **ERROR**  Row 2 (SP2) has a negative total."},
  };
  for (const Case& c : cases) {
    const DataSet d = dataSetOf(c.table);
    const BadTotal bad = findBadTotal(d);
    EXPECT_EQ(bad.index == 0 ? std::string() : badTotalText(bad, d), c.text);
  }
}

TEST(Weighting, TextsAndCodes) {
  EXPECT_EQ(caWeightingOf(1), CaWeighting::None);
  EXPECT_EQ(caWeightingOf(4), CaWeighting::CommonSpecies);
  EXPECT_EQ(caWeightingOf(0), CaWeighting::Percentage);
  EXPECT_EQ(caWeightingOf(9), CaWeighting::Percentage);
  const char* names[] = {"None", "Percentage", "Rare Species", "Common Species"};
  const char* lines[] = {"No adjustment of scores", "Scores adjusted to percentage",
                         "Rare species weighted", "Common species weighted"};
  for (int w = 1; w <= 4; ++w) {
    EXPECT_EQ(caWeightingText(caWeightingOf(w)), names[w - 1]);
    EXPECT_EQ(caWeightingReportLine(caWeightingOf(w)), lines[w - 1]);
  }
}

class CanonicalCorrelations : public testing::HeadlessScreenTest {
 protected:
  std::string print(const std::vector<double>& values, int kept) {
    OrdinationState st;
    st.eigenvalues = {0};
    st.eigenvalues.insert(st.eigenvalues.end(), values.begin(), values.end());
    st.axesKept = kept;
    std::string out;
    Report r;
    r.open(makeStringSink(out));
    writeCanonicalCorrelations(r, st);
    r.closeQuietly();
    return out;
  }
};

TEST_F(CanonicalCorrelations, PositiveEigenvaluesOnlyAndAtMostTheKeptAxes) {
  const std::string head = "\nCANONICAL CORRELATIONS BETWEEN SPECIES & SITE SCORES \n\n";
  EXPECT_EQ(print({0.64, 0.25, 0.01, 0}, 4),
            head + "AXIS  1:  0.800\nAXIS  2:  0.500\nAXIS  3:  0.100\n\n");
  EXPECT_EQ(print({0.64, 0.25, 0.01, 0}, 2), head + "AXIS  1:  0.800\nAXIS  2:  0.500\n\n");
  // The list stops at the first eigenvalue that is not positive.
  EXPECT_EQ(print({0.64, 0, 0.25}, 3), head + "AXIS  1:  0.800\n\n");
  EXPECT_EQ(print({0, 0}, 2), head + "\n");
  // More axes kept than exist (one species).
  EXPECT_EQ(print({0.81}, 2), head + "AXIS  1:  0.900\n\n");
}

}  // namespace
}  // namespace zk
