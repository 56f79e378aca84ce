#include "analyses/ordination/eigen_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "ordination_test_support.h"
#include "platform/parallel.h"

namespace zk {
namespace {

using testing::Dense;
using testing::SquareArray;

constexpr double kEps = std::numeric_limits<double>::epsilon();

struct Solved {
  OrdinationState state;
  EigenRunStats stats;
  Dense a;  // A after the analysis
  Dense v;  // the eigenvectors, column by column
};

Solved solve(const Dense& m, double tolerance = 1.0E-6,
             EigenStorage storage = EigenStorage::WorkingCopy, int slots = 0,
             std::vector<std::pair<int, int>>* progress = nullptr,
             EigenMethod method = EigenMethod::Auto) {
  SquareArray a(m.n, slots, "a");
  SquareArray v(m.n, slots, "v");
  a.load(m);
  // V starts as anything: the analysis sets it to the identity.
  for (int r = 1; r <= m.n; ++r)
    for (int c = 1; c <= m.n; ++c) putElement(*v, r, c, 7.0);
  Solved s;
  EigenProgress report;
  if (progress) report = [progress](int pass, int row) { progress->push_back({pass, row}); };
  s.stats = eigenAnalysis(*a, *v, m.n, tolerance, s.state, report, storage, method);
  s.a = a.read(m.n);
  s.v = v.read(m.n);
  return s;
}

// Largest |A v - lambda v| over the eigenpairs, and largest |V^T V - I|.
struct Quality {
  double residual = 0;
  double orthogonality = 0;
};

Quality quality(const Dense& m, const Solved& s) {
  Quality q;
  const int n = m.n;
  for (int k = 1; k <= n; ++k) {
    const int c = s.state.sortOrder[k];
    const double lambda = s.a(c, c);  // before zeroing of tiny values
    long double norm = 0;
    for (int r = 1; r <= n; ++r) {
      long double av = 0;
      for (int j = 1; j <= n; ++j) av += static_cast<long double>(m(r, j)) * s.v(j, c);
      const long double d = av - static_cast<long double>(lambda) * s.v(r, c);
      norm += d * d;
    }
    q.residual = std::max(q.residual, static_cast<double>(std::sqrt(norm)));
    for (int l = 1; l <= n; ++l) {
      long double dot = 0;
      for (int r = 1; r <= n; ++r) dot += static_cast<long double>(s.v(r, c)) * s.v(r, l);
      q.orthogonality = std::max(q.orthogonality, static_cast<double>(std::fabs(dot - (c == l))));
    }
  }
  return q;
}

double frobenius(const Dense& m) {
  long double s = 0;
  for (double x : m.v) s += static_cast<long double>(x) * x;
  return static_cast<double>(std::sqrt(s));
}

// What a run may leave: every off-diagonal element below eps * sqrt(S)
// (sqrt(S) <= |A|) once the sweeps at the tolerance are done, so by Weyl's
// theorem each eigenvalue is within n * eps * |A| and each residual within
// sqrt(n) * eps * |A|, plus rounding of the order of n eps |A|: whatever the
// tolerance, the result is as exact as the rounding allows.
double eigenvalueBound(const Dense& m) { return 9 * m.n * kEps * frobenius(m); }
double residualBound(const Dense& m) {
  return (std::sqrt(static_cast<double>(m.n)) + 8 * m.n) * kEps * frobenius(m);
}

void expectDescending(const OrdinationState& st) {
  for (size_t k = 2; k < st.eigenvalues.size(); ++k)
    EXPECT_GE(st.eigenvalues[k - 1], st.eigenvalues[k]) << "at " << k;
}

void expectPermutation(const OrdinationState& st, int n) {
  std::vector<int> seen(st.sortOrder.begin() + 1, st.sortOrder.end());
  std::sort(seen.begin(), seen.end());
  for (int k = 1; k <= n; ++k) EXPECT_EQ(seen[static_cast<size_t>(k - 1)], k);
}

bool sameBits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

// --- Special matrices --------------------------------------------------------

TEST(EigenAnalysis, DiagonalMatrixNeedsNoRotation) {
  const Dense m = testing::diagonal({2.5, -1.0, 7.0, 0.5});
  for (EigenStorage storage : {EigenStorage::WorkingCopy, EigenStorage::Paged}) {
    const Solved s = solve(m, 1.0E-6, storage);
    EXPECT_EQ(s.stats.rotations, 0);
    EXPECT_EQ(s.stats.sweeps, 2) << "one at the tolerance, one at the rounding level";
    EXPECT_EQ(s.state.eigenvalues, (std::vector<double>{0, 7.0, 2.5, 0.5, -1.0}));
    EXPECT_EQ(s.state.sortOrder, (std::vector<int>{0, 3, 1, 4, 2}));
    EXPECT_EQ(s.state.inputTrace, 11.0);
    EXPECT_EQ(s.v.v, testing::diagonal({1, 1, 1, 1}).v) << "V is the identity";
    EXPECT_EQ(s.a.v, m.v) << "nothing rotated, nothing changed";
  }
}

TEST(EigenAnalysis, EqualEigenvaluesKeepTheOrderOfTheAscendingSortReversed) {
  // The quicksort leaves the indices 4 2 1 3 for 1 2 3 3; read backwards the
  // first 3 is the one from row 3, unlike a stable sort.
  const Solved s = solve(testing::diagonal({3, 2, 3, 1}));
  EXPECT_EQ(s.state.eigenvalues, (std::vector<double>{0, 3, 3, 2, 1}));
  EXPECT_EQ(s.state.sortOrder, (std::vector<int>{0, 3, 1, 2, 4}));
  // Four equal values: 2 1 4 3.
  const Solved id = solve(testing::diagonal({1, 1, 1, 1}));
  EXPECT_EQ(id.state.sortOrder, (std::vector<int>{0, 2, 1, 4, 3}));
  EXPECT_EQ(id.stats.rotations, 0);
}

TEST(EigenAnalysis, ZeroMatrixRotatesNothingAndGivesZeros) {
  const Solved s = solve(Dense(5));
  EXPECT_EQ(s.stats.rotations, 0);
  EXPECT_EQ(s.stats.sweeps, 2);
  EXPECT_TRUE(s.stats.converged());
  for (size_t k = 1; k <= 5; ++k) {
    EXPECT_EQ(s.state.eigenvalues[k], 0.0);
    EXPECT_FALSE(std::signbit(s.state.eigenvalues[k]));
  }
  EXPECT_EQ(s.v.v, testing::diagonal({1, 1, 1, 1, 1}).v);
  EXPECT_EQ(s.state.inputTrace, 0.0);
}

TEST(EigenAnalysis, ZeroDiagonalWithOffDiagonalElementsIsStillSolved) {
  // S = 0 at the first sweep; pairs with a non-zero element are rotated
  // (by 45 degrees) instead of being taken for converged.
  Dense swap(2);
  swap(1, 2) = swap(2, 1) = 1;
  const Solved s = solve(swap, 1.0E-11);
  EXPECT_EQ(s.stats.rotations, 1);
  EXPECT_NEAR(s.state.eigenvalues[1], 1.0, 4 * kEps);
  EXPECT_NEAR(s.state.eigenvalues[2], -1.0, 4 * kEps);
  EXPECT_LT(quality(swap, s).residual, 4 * kEps);

  // A double-centred matrix with a zero diagonal (rows sum to 0), as a
  // similarity matrix can give principal coordinates analysis.
  Dense b(4);
  const double upper[4][4] = {{0, 1, -1, 0}, {0, 0, 0, -1}, {0, 0, 0, 1}, {0, 0, 0, 0}};
  for (int r = 1; r <= 4; ++r)
    for (int c = r + 1; c <= 4; ++c) b(r, c) = b(c, r) = upper[r - 1][c - 1];
  const Solved t = solve(b, 1.0E-11);
  const auto ref = testing::referenceEigenvalues(b);
  for (int k = 1; k <= 4; ++k)
    EXPECT_NEAR(t.state.eigenvalues[static_cast<size_t>(k)], static_cast<double>(ref[4 - k]),
                eigenvalueBound(b));
  EXPECT_LT(quality(b, t).residual, residualBound(b));
  EXPECT_LT(quality(b, t).orthogonality, 32 * kEps);
}

TEST(EigenAnalysis, OneByOneMatrix) {
  std::vector<std::pair<int, int>> progress;
  const Solved s =
      solve(testing::diagonal({-4.25}), 1.0E-6, EigenStorage::WorkingCopy, 0, &progress);
  EXPECT_EQ(s.state.eigenvalues, (std::vector<double>{0, -4.25}));
  EXPECT_EQ(s.state.sortOrder, (std::vector<int>{0, 1}));
  EXPECT_EQ(s.v(1, 1), 1.0);
  EXPECT_EQ(s.stats.rotations, 0);
  EXPECT_TRUE(progress.empty()) << "no row 2 to report";
}

TEST(EigenAnalysis, EigenvaluesWithinRoundingOfTheLargestBecomeExactlyZero) {
  // n = 5: zero is anything within 5 eps of the sum of the magnitudes (here
  // about the largest), on every scale; a genuine small eigenvalue of a small
  // matrix is kept.
  for (double scale : {1.0, 1E-20, 1E+12, -1E-6}) {
    SCOPED_TRACE(scale);
    const double e = 5 * kEps;
    const Solved s = solve(
        testing::diagonal({1.0 * scale, e * scale, -e * scale, 1.01 * e * scale, -2 * e * scale}));
    std::vector<double> expected = {0, 1.0 * scale, 1.01 * e * scale, 0, 0, -2 * e * scale};
    if (scale < 0) expected = {0, -2 * e * scale, 0, 0, 1.01 * e * scale, 1.0 * scale};
    EXPECT_EQ(s.state.eigenvalues, expected);
  }
  const Solved small = solve(testing::diagonal({3E-13, 2E-13, 1E-30}));
  EXPECT_EQ(small.state.eigenvalues, (std::vector<double>{0, 3E-13, 2E-13, 0}));
  EXPECT_EQ(small.state.inputTrace, 3E-13 + 2E-13 + 1E-30);
}

TEST(EigenAnalysis, RepeatedEigenvaluesOfADenseMatrix) {
  std::mt19937_64 rng(testing::testSeed() + 1);
  const std::vector<double> values = {5, 5, 5, 2, 2, -1, 0.5, 0.5};
  const Dense m = testing::withEigenvalues(values, rng);
  const Solved s = solve(m, 1.0E-11);
  const std::vector<double> expected = {0, 5, 5, 5, 2, 2, 0.5, 0.5, -1};
  for (size_t k = 1; k < expected.size(); ++k)
    EXPECT_NEAR(s.state.eigenvalues[k], expected[k], eigenvalueBound(m)) << k;
  const Quality q = quality(m, s);
  EXPECT_LT(q.residual, residualBound(m));
  EXPECT_LT(q.orthogonality, 8 * 8 * kEps);
  expectPermutation(s.state, 8);
}

TEST(EigenAnalysis, BadlyScaledDiagonalWithCoupling) {
  // Diagonal from 1E-6 to 1E6 with couplings of 1E-3 of the smaller end.
  const int n = 12;
  Dense m(n);
  for (int i = 1; i <= n; ++i) m(i, i) = std::pow(10.0, i - 7);
  for (int i = 1; i < n; ++i) m(i, i + 1) = m(i + 1, i) = 1E-3 * std::min(m(i, i), m(i + 1, i + 1));
  const Solved s = solve(m, 1.0E-11);
  expectDescending(s.state);
  const Quality q = quality(m, s);
  EXPECT_LT(q.residual, residualBound(m));
  EXPECT_LT(q.orthogonality, n * 4 * kEps);
  const auto ref = testing::referenceEigenvalues(m);
  for (int k = 1; k <= n; ++k)
    EXPECT_NEAR(s.state.eigenvalues[static_cast<size_t>(k)], static_cast<double>(ref[n - k]),
                eigenvalueBound(m));
}

TEST(EigenAnalysis, HugeAndMinuteMatricesStillConverge) {
  // Squares of these overflow or underflow; the threshold is taken on the
  // scaled diagonal then, and the result scales with the input.
  std::mt19937_64 rng(testing::testSeed() + 2);
  const Dense unit = testing::randomSymmetric(10, 1.0, rng);
  const Solved base = solve(unit, 1.0E-11);
  for (double scale : {0x1p-600, 0x1p+600}) {
    Dense m = unit;
    for (double& x : m.v) x *= scale;
    const Solved s = solve(m, 1.0E-11);
    EXPECT_TRUE(s.stats.converged()) << scale;
    // The diagonal left in A, before tiny values are set to 0.
    for (size_t k = 1; k <= 10; ++k) {
      const int c = s.state.sortOrder[k], cb = base.state.sortOrder[k];
      EXPECT_NEAR(s.a(c, c) / scale, base.a(cb, cb), 1E-13) << scale << " " << k;
    }
  }
}

TEST(EigenAnalysis, NonFiniteInputEndsInsteadOfRotatingForEver) {
  for (double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    for (bool onDiagonal : {false, true}) {
      Dense m = testing::diagonal({1, 2, 3});
      if (onDiagonal)
        m(2, 2) = bad;
      else
        m(1, 3) = m(3, 1) = bad;
      const Solved s = solve(m);
      EXPECT_EQ(s.stats.failure, EigenFailure::NotFiniteInput) << bad << " " << onDiagonal;
      EXPECT_EQ(s.stats.sweeps, 0) << "refused before any sweep";
    }
  }
}

// --- Accuracy on every scale -------------------------------------------------

struct ScaleCase {
  int n;
  double scale;
};

class ScaleTest : public ::testing::TestWithParam<ScaleCase> {};

// The threshold is relative to the matrix, so matrices that differ only in
// their units are rotated alike and are equally accurate; and every
// tolerance carries the result to the rounding level, so the tolerance
// changes no printed digit.
TEST_P(ScaleTest, AgreesWithTheReferenceOnEveryScale) {
  const ScaleCase c = GetParam();
  std::mt19937_64 rng(testing::testSeed() + static_cast<uint64_t>(c.n));
  const Dense m = testing::randomSymmetric(c.n, c.scale, rng);
  const auto ref = testing::referenceEigenvalues(m);
  for (double tolerance : {1.0E-6, 1.0E-11, 1.0E-2}) {
    SCOPED_TRACE(::testing::Message()
                 << "n " << c.n << " scale " << c.scale << " tolerance " << tolerance);
    const Solved s = solve(m, tolerance);
    double worst = 0;
    for (int k = 1; k <= c.n; ++k) {
      const double got = s.state.eigenvalues[static_cast<size_t>(k)];
      worst =
          std::max(worst, std::fabs(got - static_cast<double>(ref[static_cast<size_t>(c.n - k)])));
    }
    const Quality q = quality(m, s);
    EXPECT_LT(worst, eigenvalueBound(m)) << "eigenvalues";
    EXPECT_LT(q.residual, residualBound(m)) << "A v - lambda v";
    EXPECT_LT(q.orthogonality, c.n * 8 * kEps);
    expectDescending(s.state);
    expectPermutation(s.state, c.n);
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaleTest,
                         ::testing::Values(ScaleCase{50, 1E-3}, ScaleCase{50, 1},
                                           ScaleCase{50, 1E3}, ScaleCase{200, 1E-3},
                                           ScaleCase{200, 1}, ScaleCase{200, 1E3}));

TEST(EigenAnalysis, ScalingTheInputByAPowerOfTwoScalesTheResultExactly) {
  // The same rotations happen at every scale: the test of units independence.
  std::mt19937_64 rng(testing::testSeed() + 3);
  const Dense m = testing::randomSymmetric(30, 1.0, rng);
  const Solved base = solve(m);
  for (double scale : {0x1p-20, 0x1p+20}) {
    Dense scaled = m;
    for (double& x : scaled.v) x *= scale;
    const Solved s = solve(scaled);
    EXPECT_EQ(s.stats.rotations, base.stats.rotations);
    EXPECT_EQ(s.state.sortOrder, base.state.sortOrder);
    for (size_t i = 0; i < m.v.size(); ++i) EXPECT_EQ(s.a.v[i], base.a.v[i] * scale);
    EXPECT_EQ(s.v.v, base.v.v);
  }
}

// --- The tridiagonal method --------------------------------------------------

Solved solveBy(EigenMethod method, const Dense& m) {
  return solve(m, 1.0E-6, EigenStorage::WorkingCopy, 0, nullptr, method);
}

// The tridiagonal method against the Jacobi method (both carried to the
// rounding level) on the matrices that trouble eigensolvers: repeated and
// clustered eigenvalues, rank deficiency, a graded diagonal, the smallest
// orders, zero and diagonal matrices. Each must give the same eigenvalues
// to within the rounding bound, unit orthogonal vectors with small
// residuals, and the same vector (up to its sign) for every eigenvalue well
// apart from the others.
TEST(TridiagonalMethod, AgreesWithTheJacobiMethod) {
  std::mt19937_64 rng(testing::testSeed() + 11);
  struct Case {
    const char* name;
    Dense m;
  };
  std::vector<double> clustered;
  for (int i = 0; i < 40; ++i) clustered.push_back(i < 20 ? 1.0 + 1E-9 * i : 3.0 - 0.01 * i);
  std::vector<double> rankDeficient(30, 0.0);
  for (int i = 0; i < 6; ++i) rankDeficient[static_cast<size_t>(i)] = 10.0 - i;
  Dense graded(12);
  for (int i = 1; i <= 12; ++i) graded(i, i) = std::pow(10.0, i - 7);
  for (int i = 1; i < 12; ++i)
    graded(i, i + 1) = graded(i + 1, i) = 1E-3 * std::min(graded(i, i), graded(i + 1, i + 1));
  std::vector<Case> cases = {
      {"n = 1", testing::diagonal({-4.25})},
      {"n = 2", testing::randomSymmetric(2, 1.0, rng)},
      {"n = 3", testing::randomSymmetric(3, 1.0, rng)},
      {"zero matrix", Dense(5)},
      {"diagonal", testing::diagonal({2.5, -1.0, 7.0, 0.5})},
      {"repeated", testing::withEigenvalues({5, 5, 5, 2, 2, -1, 0.5, 0.5}, rng)},
      {"clustered", testing::withEigenvalues(clustered, rng)},
      {"rank 6 of 30", testing::withEigenvalues(rankDeficient, rng)},
      {"graded", graded},
      {"random 120", testing::randomSymmetric(120, 3.0, rng)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = c.m.n;
    const Solved t = solveBy(EigenMethod::Tridiagonal, c.m);
    const Solved j = solveBy(EigenMethod::Jacobi, c.m);
    EXPECT_TRUE(t.stats.tridiagonal);
    EXPECT_FALSE(j.stats.tridiagonal);
    ASSERT_TRUE(t.stats.converged());
    const double bound = eigenvalueBound(c.m) + 1E-300;
    for (int k = 1; k <= n; ++k)
      EXPECT_NEAR(t.state.eigenvalues[static_cast<size_t>(k)],
                  j.state.eigenvalues[static_cast<size_t>(k)], bound)
          << k;
    const Quality q = quality(c.m, t);
    EXPECT_LE(q.residual, residualBound(c.m) + 1E-300);
    EXPECT_LT(q.orthogonality, n * 8 * kEps);
    expectDescending(t.state);
    expectPermutation(t.state, n);
    EXPECT_EQ(t.state.inputTrace, j.state.inputTrace);
    // Every A(i, j) off the diagonal is 0; the diagonal holds the eigenvalues.
    for (int r = 1; r <= n; ++r)
      for (int col = 1; col <= n; ++col) {
        if (r != col) {
          EXPECT_EQ(t.a(r, col), 0.0);
        }
      }
    // The vectors of eigenvalues apart from their neighbours by more than a
    // millionth of the norm are the same up to the sign.
    const double gapFloor = 1E-6 * (frobenius(c.m) + 1E-300);
    for (int k = 1; k <= n; ++k) {
      const double value = t.state.eigenvalues[static_cast<size_t>(k)];
      double gap = std::numeric_limits<double>::infinity();
      for (int l = 1; l <= n; ++l)
        if (l != k)
          gap = std::min(gap, std::fabs(value - t.state.eigenvalues[static_cast<size_t>(l)]));
      if (gap < gapFloor) continue;
      const int ct = t.state.sortOrder[static_cast<size_t>(k)];
      const int cj = j.state.sortOrder[static_cast<size_t>(k)];
      double dot = 0;
      for (int r = 1; r <= n; ++r) dot += t.v(r, ct) * j.v(r, cj);
      const double sign = dot < 0 ? -1.0 : 1.0;
      for (int r = 1; r <= n; ++r)
        EXPECT_NEAR(t.v(r, ct), sign * j.v(r, cj), 1E-9) << "axis " << k << " row " << r;
    }
  }
}

// The same bits for every thread count (400 rows: seven bands of the
// eigenvectors among the threads), and exactly scaled results for inputs
// scaled by powers of two, even where their squares overflow or underflow.
TEST(TridiagonalMethod, SameBitsForEveryThreadCountAndExactScaling) {
  std::mt19937_64 rng(testing::testSeed() + 12);
  const Dense m = testing::randomSymmetric(400, 10.0, rng);
  platform::setThreadCount(1);
  const Solved one = solveBy(EigenMethod::Tridiagonal, m);
  platform::setThreadCount(2);
  const Solved two = solveBy(EigenMethod::Tridiagonal, m);
  platform::setThreadCount(0);
  EXPECT_EQ(one.state.eigenvalues, two.state.eigenvalues);
  EXPECT_EQ(one.state.sortOrder, two.state.sortOrder);
  bool same = true;
  for (size_t i = 0; i < m.v.size(); ++i) same = same && sameBits(one.v.v[i], two.v.v[i]);
  EXPECT_TRUE(same) << "eigenvectors";

  const Dense unit = testing::randomSymmetric(30, 1.0, rng);
  const Solved base = solveBy(EigenMethod::Tridiagonal, unit);
  for (double scale : {0x1p-600, 0x1p-20, 0x1p+20, 0x1p+600}) {
    SCOPED_TRACE(scale);
    Dense scaled = unit;
    for (double& x : scaled.v) x *= scale;
    const Solved s = solveBy(EigenMethod::Tridiagonal, scaled);
    EXPECT_EQ(s.state.sortOrder, base.state.sortOrder);
    for (size_t k = 1; k <= 30; ++k)
      EXPECT_EQ(s.state.eigenvalues[k], base.state.eigenvalues[k] * scale);
    EXPECT_EQ(s.v.v, base.v.v);
  }
}

// Paged through work files, the tridiagonal method streams the matrix through
// a scratch file and gives the bits of the run in memory, whatever the
// memory (all rows streamed, some resident, all resident) and the threads;
// the input need not be quite symmetric (the centring of principal
// coordinates leaves it so).
TEST(TridiagonalMethod, PagedRunsGiveTheBitsOfTheRunInMemory) {
  std::mt19937_64 rng(testing::testSeed() + 14);
  Dense m = testing::randomSymmetric(130, 10.0, rng);
  for (int r = 2; r <= 130; ++r) m(r, 1) = m(r, 1) * (1 + kEps);
  const Solved inMemory = solveBy(EigenMethod::Tridiagonal, m);
  for (int threads : {1, 2})
    for (int slots : {4, 60, 400}) {
      SCOPED_TRACE(::testing::Message() << "slots " << slots << " threads " << threads);
      platform::setThreadCount(threads);
      const Solved paged =
          solve(m, 1.0E-6, EigenStorage::Paged, slots, nullptr, EigenMethod::Tridiagonal);
      platform::setThreadCount(0);
      EXPECT_TRUE(paged.stats.tridiagonal);
      EXPECT_FALSE(paged.stats.workingCopy);
      EXPECT_EQ(paged.state.eigenvalues, inMemory.state.eigenvalues);
      EXPECT_EQ(paged.state.sortOrder, inMemory.state.sortOrder);
      bool same = true;
      for (size_t i = 0; i < m.v.size(); ++i)
        same = same && sameBits(paged.v.v[i], inMemory.v.v[i]) &&
               sameBits(paged.a.v[i], inMemory.a.v[i]);
      EXPECT_TRUE(same);
    }
}

// The method follows the order and the storage: the Jacobi method below
// kTridiagonalFrom rows and for arrays in memory rotated through their pages.
TEST(TridiagonalMethod, ChosenForWorkingCopiesFromItsOrderOn) {
  std::mt19937_64 rng(testing::testSeed() + 13);
  const Dense small = testing::randomSymmetric(kTridiagonalFrom - 1, 1.0, rng);
  const Dense large = testing::randomSymmetric(kTridiagonalFrom, 1.0, rng);
  EXPECT_FALSE(solve(small).stats.tridiagonal);
  EXPECT_TRUE(solve(large).stats.tridiagonal);
  EXPECT_FALSE(solve(large, 1.0E-6, EigenStorage::Paged).stats.tridiagonal);
  EXPECT_FALSE(solve(large, 1.0E-6, EigenStorage::Paged, 0, nullptr, EigenMethod::Tridiagonal)
                   .stats.tridiagonal);
  EXPECT_TRUE(solve(large, 1.0E-6, EigenStorage::Paged, 30).stats.tridiagonal)
      << "paged through work files";
  // The stages in order: the reduction, the basis, the QL iterations.
  std::vector<std::pair<int, int>> progress;
  (void)solve(large, 1.0E-6, EigenStorage::WorkingCopy, 0, &progress);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), (std::pair<int, int>{1, 1}));
  EXPECT_EQ(progress.back().first, 3);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end(),
                             [](auto x, auto y) { return x.first < y.first; }));
}

// --- The two storages and the plain procedure --------------------------------

// The procedure written out plainly, element by element through the paged
// array, in the order of its description: the yardstick for both storages.
void plainJacobi(BigArray& a, BigArray& v, int n, double tol) {
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) putElement(v, r, c, r == c ? 1.0 : 0.0);
  bool fine = false;
  for (;;) {
    double S = 0;
    for (int i = 1; i <= n; ++i) S = S + getElement(a, i, i) * getElement(a, i, i);
    bool converged = true;
    for (int p = 2; p <= n; ++p) {
      for (int q = 1; q <= p - 1; ++q) {
        const double aqp = getElement(a, q, p);
        if (std::fabs(aqp) < (fine ? kEps : tol) * std::sqrt(S) || aqp == 0) continue;
        converged = false;
        const double aqq = getElement(a, q, q), app = getElement(a, p, p);
        const double theta = 0.5 * (aqq - app) / aqp;
        const double w = std::fabs(theta) + std::sqrt(theta * theta + 1);
        const double t = theta < 0 ? 1 / w : -1 / w;
        const double c = 1 / std::sqrt(t * t + 1), s = t * c;
        for (int r = 1; r <= n; ++r) {
          if (r != q && r != p) {
            const double g = getElement(a, r, q), h = getElement(a, r, p);
            putElement(a, p, r, g * s + h * c);
            putElement(a, r, p, g * s + h * c);
            putElement(a, q, r, g * c - h * s);
            putElement(a, r, q, g * c - h * s);
          }
          const double gv = getElement(v, r, q), hv = getElement(v, r, p);
          putElement(v, r, p, gv * s + hv * c);
          putElement(v, r, q, gv * c - hv * s);
        }
        const double c2 = c * c, s2 = s * s, cs = s * c;
        putElement(a, q, q, aqq * c2 + app * s2 - 2 * aqp * cs);
        putElement(a, p, p, aqq * s2 + app * c2 + 2 * aqp * cs);
        putElement(a, q, p, aqp * (c2 - s2) + (aqq - app) * cs);
        putElement(a, p, q, aqp * (c2 - s2) + (aqq - app) * cs);
      }
    }
    if (converged && fine) break;
    // Then on at the rounding level until a sweep rotates nothing there.
    if (converged) fine = true;
  }
}

TEST(EigenAnalysis, BothStoragesMatchThePlainProcedureBitForBit) {
  std::mt19937_64 rng(testing::testSeed() + 4);
  for (int n : {2, 3, 23, 40, 75}) {
    Dense m = testing::randomSymmetric(n, 10.0, rng);
    // Not quite symmetric, as the centring of principal coordinates leaves
    // it: both triangles are read where the procedure reads them.
    for (int r = 2; r <= n; ++r) m(r, 1) = m(r, 1) * (1 + kEps);
    if (n == 75) {
      // Rows 30..45 hardly coupled (never rotated themselves), with two
      // different copies of their tiny elements.
      for (int r = 30; r <= 45; ++r)
        for (int c = 1; c <= n; ++c)
          if (c != r) {
            m(r, c) = 1E-20 * (r + c);
            m(c, r) = -1E-20 * (r - c);
          }
    }
    SquareArray ra(n), rv(n);
    ra.load(m);
    plainJacobi(*ra, *rv, n, 1.0E-6);
    const Dense refA = ra.read(n), refV = rv.read(n);
    // Paged with work files: with 4 slots of 11 x 11 pages every row of A is
    // streamed through the scratch file; with 30 and 45 some rows stay in
    // memory and the others come in windows of 4 and 8 rows (V in bands of 8
    // and 16).
    for (auto [storage, slots] :
         {std::pair{EigenStorage::WorkingCopy, 0}, std::pair{EigenStorage::Paged, 0},
          std::pair{EigenStorage::Paged, 4}, std::pair{EigenStorage::Paged, 30},
          std::pair{EigenStorage::Paged, 45}}) {
      const Solved s = solve(m, 1.0E-6, storage, slots);
      bool same = true;
      for (size_t i = 0; i < m.v.size(); ++i)
        same = same && sameBits(s.a.v[i], refA.v[i]) && sameBits(s.v.v[i], refV.v[i]);
      EXPECT_TRUE(same) << "n " << n << " storage " << static_cast<int>(storage) << " slots "
                        << slots;
    }
  }
}

TEST(EigenAnalysis, EveryThreadCountGivesTheSameBits) {
  std::mt19937_64 rng(testing::testSeed() + 5);
  // 150 rows: three bands of the eigenvectors in memory, several pieces of
  // a band when streamed.
  const Dense m = testing::randomSymmetric(150, 10.0, rng);
  for (auto [storage, slots] :
       {std::pair{EigenStorage::WorkingCopy, 0}, std::pair{EigenStorage::Paged, 400}}) {
    platform::setThreadCount(1);
    const Solved one = solve(m, 1.0E-6, storage, slots, nullptr, EigenMethod::Jacobi);
    platform::setThreadCount(3);
    const Solved three = solve(m, 1.0E-6, storage, slots, nullptr, EigenMethod::Jacobi);
    platform::setThreadCount(0);
    bool same = true;
    for (size_t i = 0; i < m.v.size(); ++i)
      same = same && sameBits(one.a.v[i], three.a.v[i]) && sameBits(one.v.v[i], three.v.v[i]);
    EXPECT_TRUE(same) << "storage " << static_cast<int>(storage);
  }
}

TEST(EigenAnalysis, ProgressReportsEveryRowOfEverySweep) {
  std::mt19937_64 rng(testing::testSeed() + 5);
  const Dense m = testing::randomSymmetric(6, 1.0, rng);
  std::vector<std::pair<int, int>> progress;
  const Solved s = solve(m, 1.0E-6, EigenStorage::WorkingCopy, 0, &progress);
  ASSERT_GT(s.stats.sweeps, 2);
  std::vector<std::pair<int, int>> expected;
  for (int pass = 1; pass <= s.stats.sweeps; ++pass)
    for (int row = 2; row <= 6; ++row) expected.push_back({pass, row});
  EXPECT_EQ(progress, expected);
  EXPECT_TRUE(s.stats.converged());
}

TEST(EigenAnalysis, ProgressText) {
  EXPECT_EQ(eigenProgressText(1, 2), "Pass 1, Row   2");
  EXPECT_EQ(eigenProgressText(12, 45), "Pass 12, Row  45");
  EXPECT_EQ(eigenProgressText(3, 1000), "Pass 3, Row 1000");
}

TEST(EigenAnalysis, EmptyMatrixLeavesEmptyLists) {
  SquareArray a(1), v(1);
  OrdinationState st;
  st.inputTrace = 5;
  const EigenRunStats stats = eigenAnalysis(*a, *v, 0, 1.0E-6, st);
  EXPECT_EQ(stats.rotations, 0);
  EXPECT_EQ(st.order(), 0);
  EXPECT_EQ(st.inputTrace, 0);
}

TEST(EigenStorageChoice, WorkingCopyOnlyForArraysInMemoryWithRoomToSpare) {
  struct Case {
    int n;
    bool inMemory;
    uint64_t free;
    bool copy;
  } cases[] = {
      {1000, true, 32'000'000, true},    // 16 MB copy in 32 MB free
      {1000, true, 31'999'999, false},   // just short
      {1000, false, 1ull << 40, false},  // arrays paged: the copy would not fit either
      {0, true, 1ull << 40, false},     {32767, true, 1ull << 36, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(chooseEigenStorage(c.n, c.inMemory, c.free), c.copy) << c.n << " " << c.free;
}

}  // namespace
}  // namespace zk
