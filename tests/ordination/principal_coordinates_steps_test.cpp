/*
 * Checks each principal coordinates step against an independent computation. It tests
 * double-centring of a distance or similarity matrix, in memory and paged, against a long-double
 * reference. It tests scaling of kept eigenvector columns by the root of each eigenvalue's
 * magnitude, and the line reporting negative eigenvalues. An end-to-end test then runs the eigen
 * analysis and requires the coordinates to rebuild Euclidean distances. Each test loads a 1-based
 * SquareArray, runs one step on it in place and reads the result back.
 */
#include "analyses/ordination/principal_coordinates_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "analyses/ordination/eigen_analysis.h"
#include "ordination_test_support.h"

namespace zk {
namespace {

using testing::Dense;
using testing::SquareArray;

// -0.5 d^2 (distances) or s as it is, double-centred with long double sums:
// an independent form of B = J A J.
Dense referenceCentred(const Dense& d, bool similarities) {
  const int n = d.n;
  Dense a(n), b(n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) a(i, j) = similarities ? d(i, j) : -0.5 * d(i, j) * d(i, j);
  // Index 0 is unused so that row[i] and column[j] match the 1-based loops. The sums are in long
  // double so the reference is more precise than the double code it checks.
  std::vector<long double> row(static_cast<size_t>(n) + 1, 0), column(row);
  long double grand = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      row[i] += a(i, j);
      column[j] += a(i, j);
      grand += a(i, j);
    }
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      b(i, j) = static_cast<double>(a(i, j) - row[i] / n - column[j] / n + grand / (1.0L * n * n));
  return b;
}

// Gives a full symmetric matrix with a zero diagonal. points[0] sets the dimension, so points must
// not be empty.
Dense euclideanDistances(const std::vector<std::vector<double>>& points) {
  const int n = static_cast<int>(points.size());
  Dense d(n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      double s = 0;
      for (size_t k = 0; k < points[0].size(); ++k) {
        const double e = points[i - 1][k] - points[j - 1][k];
        s += e * e;
      }
      d(i, j) = std::sqrt(s);
    }
  return d;
}

// The caller's seeded generator makes every run reproducible; coordinates are uniform in [-5, 5).
std::vector<std::vector<double>> randomPoints(int n, int dims, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(-5, 5);
  std::vector<std::vector<double>> p(static_cast<size_t>(n), std::vector<double>(dims));
  for (auto& point : p)
    for (double& x : point) x = u(rng);
  return p;
}

// The name is turned into the test-name suffix by the lambda given to INSTANTIATE_TEST_SUITE_P.
struct CentringCase {
  const char* name;
  bool similarities;
  int slots;  // 0: in memory; else paged through a work file
};

class CentringTest : public ::testing::TestWithParam<CentringCase> {};

TEST_P(CentringTest, GivesTheDoubleCentredMatrixWithZeroMargins) {
  const CentringCase c = GetParam();
  std::mt19937_64 rng(testing::testSeed() + 7);
  const int n = 23;  // over two 11-row pages
  Dense d = euclideanDistances(randomPoints(n, 4, rng));
  // Turns distances into similarities in (0, 1] that fall as distance grows; the diagonal becomes
  // exactly 1.
  if (c.similarities)
    for (double& x : d.v) x = 1.0 / (1.0 + x);
  SquareArray a(n, c.slots, "cm");
  a.load(d);
  std::vector<std::pair<int, int>> calls;
  centreSimilarityMatrix(*a, n, c.similarities,
                         [&](int pass, int row) { calls.emplace_back(pass, row); });
  const Dense b = a.read(n);
  const Dense expected = referenceCentred(d, c.similarities);
  for (int i = 1; i <= n; ++i) {
    double rowSum = 0;
    for (int j = 1; j <= n; ++j) {
      // The tolerance grows with the size of the expected entry, so it acts as a relative bound
      // for large entries and an absolute one near zero.
      EXPECT_NEAR(b(i, j), expected(i, j), 1e-12 * (1 + std::fabs(expected(i, j))))
          << i << "," << j;
      EXPECT_NEAR(b(i, j), b(j, i), 1e-12 * (1 + std::fabs(b(i, j))));
      rowSum += b(i, j);
    }
    // Double-centring leaves every row summing to zero, up to rounding over 23 terms.
    EXPECT_NEAR(rowSum, 0, 1e-10);
  }
  // The callback fires once per row in each of two passes, pass 1 before pass 2. That gives 2n
  // calls, with calls[n] the first call of pass 2.
  ASSERT_EQ(calls.size(), 2u * n);
  EXPECT_EQ(calls.front(), std::make_pair(1, 1));
  EXPECT_EQ(calls[n], std::make_pair(2, 1));
  EXPECT_EQ(calls.back(), std::make_pair(2, n));
}

INSTANTIATE_TEST_SUITE_P(Kinds, CentringTest,
                         ::testing::Values(CentringCase{"distances", false, 0},
                                           CentringCase{"similarities", true, 0},
                                           CentringCase{"distances_paged", false, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CentringTest, SmallMatrixByHand) {
  // Distances 0 3 / 3 0: A = 0 -4.5 / -4.5 0, row and column means -2.25,
  // grand mean -2.25: B = 2.25 -2.25 / -2.25 2.25.
  SquareArray a(2);
  a.load(Dense{[] {
    Dense d(2);
    d(1, 2) = d(2, 1) = 3;
    return d;
  }()});
  centreSimilarityMatrix(*a, 2, false);
  const Dense b = a.read(2);
  // Exact equality holds because 2.25 and 1.5 are exact binary fractions and the arithmetic on
  // them is exact.
  EXPECT_EQ(b(1, 1), 2.25);
  EXPECT_EQ(b(1, 2), -2.25);
  EXPECT_EQ(b(2, 2), 2.25);
  // The same numbers as similarities are taken as they are.
  a.load(Dense{[] {
    Dense d(2);
    d(1, 2) = d(2, 1) = 3;
    return d;
  }()});
  centreSimilarityMatrix(*a, 2, true);
  // As similarities, A = 0 3 / 3 0 with every mean 1.5: B(1,1) = 0 - 1.5 - 1.5 + 1.5 = -1.5 and
  // B(1,2) = 3 - 1.5 - 1.5 + 1.5 = 1.5.
  EXPECT_EQ(getElement(*a, 1, 1), -1.5);
  EXPECT_EQ(getElement(*a, 1, 2), 1.5);
}

// Index 0 of both vectors is a placeholder, so axis k reads eigenvalues[k] and sortOrder[k].
OrdinationState stateWith(std::vector<double> values, std::vector<int> order, int kept) {
  OrdinationState s;
  s.eigenvalues = std::move(values);
  s.sortOrder = std::move(order);
  s.axesKept = kept;
  return s;
}

TEST(ScalePrincipalCoordinatesTest, ScalesKeptAxesByRootOfMagnitudeAndZeroesAxesWithoutVariance) {
  // Axis k lives in column sortOrder[k]: 4 -> column 3, 0 -> column 1,
  // -9 -> column 2, 1 -> column 4 (not kept).
  const OrdinationState state = stateWith({0, 4, 0, -9, 1}, {0, 3, 1, 2, 4}, 3);
  SquareArray v(4);
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 4; ++c) putElement(*v, r, c, r + 10 * c);
  std::vector<int> rows;
  // The callback records each row as it is scaled.
  scalePrincipalCoordinates(*v, 4, state, [&](int a) { rows.push_back(a); });
  for (int r = 1; r <= 4; ++r) {
    EXPECT_EQ(getElement(*v, r, 3), 2.0 * (r + 30));  // sqrt 4
    EXPECT_EQ(getElement(*v, r, 1), 0.0);             // eigenvalue 0: no variance
    EXPECT_EQ(getElement(*v, r, 2), 3.0 * (r + 20));  // sqrt |-9|
    EXPECT_EQ(getElement(*v, r, 4), r + 40.0);        // not kept
  }
  EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 4}));
}

TEST(ScalePrincipalCoordinatesTest, MoreAxesKeptThanObjectsTouchesOnlyExistingAxes) {
  const OrdinationState state = stateWith({0, 4}, {0, 1}, 2);  // n = 1, axesKept 2
  SquareArray v(2);
  putElement(*v, 1, 1, 1);
  putElement(*v, 1, 2, 5);
  scalePrincipalCoordinates(*v, 1, state);
  // With n = 1 only axis 1 exists: column 1 is scaled by sqrt 4, giving 2, and column 2 keeps its
  // 5 although axesKept is 2.
  EXPECT_EQ(getElement(*v, 1, 1), 2);
  EXPECT_EQ(getElement(*v, 1, 2), 5);
}

TEST(NegativeEigenvalueLineTest, Cases) {
  struct Case {
    std::vector<double> values;
    const char* line;
  };
  // The first value of each case fills the unused index 0. With no negatives the line is empty.
  // Positives 6 + 4 = 10 and negatives -2 give 20%. With no positive eigenvalue the percentage
  // field is filled with asterisks.
  const Case cases[] = {
      {{0, 5, 3, 0}, ""},
      {{0, 6, 4, -0.5, -1.5}, "NEGATIVE EIGENVALUES SUM TO -2.000 (20.00% OF THE POSITIVE SUM)"},
      {{0, 0, -0.25}, "NEGATIVE EIGENVALUES SUM TO -0.250 (******% OF THE POSITIVE SUM)"},
  };
  for (const Case& c : cases) {
    OrdinationState s;
    s.eigenvalues = c.values;
    EXPECT_EQ(negativeEigenvalueLine(s), c.line);
  }
}

// PCoA of Euclidean distances between random points: the coordinates on
// the axes with positive eigenvalues reproduce every inter-point distance,
// and no eigenvalue is negative beyond rounding.
TEST(PrincipalCoordinatesPropertyTest, EuclideanDistancesAreReproduced) {
  for (int trial = 0; trial < 6; ++trial) {
    std::mt19937_64 rng(testing::testSeed() + 100 + static_cast<uint64_t>(trial));
    // Trials cover n = 5, 10, ..., 30 and dimensions 1 to 4; odd trials page both arrays with 4
    // slots.
    const int n = 5 + trial * 5, dims = 1 + trial % 4;
    const Dense d = euclideanDistances(randomPoints(n, dims, rng));
    SquareArray a(n, trial % 2 == 1 ? 4 : 0, "pa"), v(n, trial % 2 == 1 ? 4 : 0, "pv");
    a.load(d);
    centreSimilarityMatrix(*a, n, false);
    OrdinationState state;
    (void)eigenAnalysis(*a, *v, n, 1e-10, state);
    // Keeping all n axes makes every eigenvector column scaled.
    state.axesKept = n;
    scalePrincipalCoordinates(*v, n, state);
    double largest = 0;
    for (int k = 1; k <= n; ++k) largest = std::max(largest, std::fabs(state.eigenvalues[k]));
    // Euclidean distances give a positive semidefinite centred matrix, so any negative eigenvalue
    // must be rounding, judged relative to the largest magnitude.
    for (int k = 1; k <= n; ++k) EXPECT_GT(state.eigenvalues[k], -1e-9 * largest) << k;
    for (int i = 1; i <= n; ++i)
      for (int j = i + 1; j <= n; ++j) {
        double s = 0;
        for (int k = 1; k <= n; ++k) {
          // Axes with near-zero or negative eigenvalues carry no distance. Summing squared
          // differences over the rest rebuilds the squared distance between i and j.
          if (state.eigenvalues[k] <= 1e-9 * largest) continue;
          const int c = state.sortOrder[k];
          const double e = getElement(*v, i, c) - getElement(*v, j, c);
          s += e * e;
        }
        EXPECT_NEAR(std::sqrt(s), d(i, j), 1e-8 * (1 + d(i, j)))
            << "trial " << trial << " pair " << i << "," << j;
      }
  }
}

}  // namespace
}  // namespace zk
