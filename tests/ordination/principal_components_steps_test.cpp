#include "analyses/ordination/principal_components_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "ordination_test_support.h"

namespace zk {
namespace {

using testing::SquareArray;

struct AdjustCase {
  const char* name;
  std::vector<double> x;
  bool center, standardize;
  double mean, divisor;
  std::vector<double> adjusted;
};

// Pass 1 on one variable: the divisor by the standardize flag, the mean by
// the centre flag, and the cases whose divisor is 0.
TEST(AdjustVariable, MeanDivisorAndValues) {
  const double s5 = std::sqrt(5.0), s2 = std::sqrt(2.0);
  const std::vector<AdjustCase> cases = {
      // x = 1 2 3 4 5: T1 = 15, T2 = 55, SS about the mean 10, N - 1 = 4.
      {"centred, standardized",
       {1, 2, 3, 4, 5},
       true,
       true,
       3,
       std::sqrt(10.0),
       {-2 / std::sqrt(10.0), -1 / std::sqrt(10.0), 0, 1 / std::sqrt(10.0), 2 / std::sqrt(10.0)}},
      {"centred", {1, 2, 3, 4, 5}, true, false, 3, 2, {-1, -0.5, 0, 0.5, 1}},
      // Not centred: the spread is still about the mean.
      {"uncentred, standardized",
       {1, 2, 3, 4, 5},
       false,
       true,
       0,
       std::sqrt(10.0),
       {1 / std::sqrt(10.0), 2 / std::sqrt(10.0), 3 / std::sqrt(10.0), 4 / std::sqrt(10.0),
        5 / std::sqrt(10.0)}},
      {"uncentred", {2, -4}, false, false, 0, 1, {2, -4}},
      {"constant, standardized", {7, 7, 7}, true, true, 7, 0, {0, 0, 0}},
      {"constant, uncentred and standardized", {7, 7, 7}, false, true, 0, 0, {0, 0, 0}},
      {"one object", {4}, true, false, 4, 0, {0}},
      {"one object, uncentred", {4}, false, false, 0, 0, {0}},
      {"two objects", {1, 3}, true, false, 2, 1, {-1, 1}},
      {"sqrt divisors", {0, 0, 0, 0, 0, 5}, false, false, 0, s5, {0, 0, 0, 0, 0, 5 / s5}},
      {"sqrt of 2", {1, 3}, true, true, 2, s2, {-1 / s2, 1 / s2}},
  };
  for (const AdjustCase& c : cases) {
    std::vector<double> x = c.x;
    const VariableAdjustment got = adjustVariable(x, c.center, c.standardize);
    EXPECT_EQ(got.mean, c.mean) << c.name;
    EXPECT_DOUBLE_EQ(got.divisor, c.divisor) << c.name;
    ASSERT_EQ(x.size(), c.adjusted.size());
    for (size_t j = 0; j < x.size(); ++j) {
      EXPECT_DOUBLE_EQ(x[j], c.adjusted[j]) << c.name << " value " << j;
      EXPECT_FALSE(std::isnan(x[j])) << c.name;
    }
  }
}

// Pass 1 over the arrays: X adjusted in place and Xt its exact transpose;
// the cross products of a standardized, centred table then are correlations
// (unit diagonal), and a constant variable gives a zero row and column.
TEST(AdjustVariables, FillsXandItsTransposeForCorrelations) {
  const int m = 4, n = 6;
  std::mt19937_64 rng(testing::testSeed() + 5);
  std::normal_distribution<double> z(10, 3);
  SquareArray X(n), Xt(n), C(n);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) putElement(*X, i, j, i == 3 ? 2.5 : z(rng));
  std::vector<int> rows;
  adjustVariables(*X, *Xt, m, n, true, true, [&](int i) { rows.push_back(i); });
  EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 4}));
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) ASSERT_EQ(getElement(*Xt, j, i), getElement(*X, i, j));
  crossProducts(*X, *C, m, n);
  for (int i = 1; i <= m; ++i)
    for (int k = 1; k <= m; ++k) {
      const double c = getElement(*C, i, k);
      if (i == 3 || k == 3)
        EXPECT_EQ(c, 0.0) << i << "," << k;
      else if (i == k)
        EXPECT_NEAR(c, 1.0, 1e-14);
      else
        EXPECT_LE(std::fabs(c), 1.0 + 1e-14);
    }
}

TEST(CrossProductTitle, FourTitles) {
  EXPECT_EQ(crossProductTitle(true, true), "CENTERED CORRELATION MATRIX ");
  EXPECT_EQ(crossProductTitle(true, false), "CENTERED COVARIANCE MATRIX ");
  EXPECT_EQ(crossProductTitle(false, true), "UNCENTERED CORRELATION MATRIX ");
  EXPECT_EQ(crossProductTitle(false, false), "UNCENTERED COVARIANCE MATRIX ");
}

// The loop as written, element by element: every s summed afresh over the
// column, rows above a already scaled.
void literalNormalization(BigArray& v, int m, const std::vector<int>& columns) {
  for (int a = 1; a <= m; ++a)
    for (const int c : columns) {
      double s = 0;
      for (int r = 1; r <= m; ++r) s = s + getElement(v, r, c) * getElement(v, r, c);
      putElement(v, a, c, getElement(v, a, c) * std::sqrt(1.0 / s));
    }
}

struct LoadingsCase {
  int m;
  std::vector<int> columns;
  int64_t workBytes;
  int slots;
};

// Columns far from unit length (so that every row changes the next s), in
// panels or whole, in memory or paged: the literal loop's bits; the columns
// not listed are untouched.
TEST(NormalizeLoadings, SameBitsAsTheLiteralLoop) {
  const std::vector<LoadingsCase> cases = {{1, {1}, kDefaultProductBytes, 0},
                                           {5, {3, 1}, kDefaultProductBytes, 0},
                                           {40, {7, 2, 40, 13, 5}, kDefaultProductBytes, 0},
                                           {40, {7, 2, 40, 13, 5}, 40 * 8 * 2, 0},
                                           {30, {30, 1, 2}, 1, 3}};
  std::mt19937_64 rng(testing::testSeed() + 9);
  std::uniform_real_distribution<double> u(-2, 2);
  for (const LoadingsCase& c : cases) {
    SquareArray V(c.m, c.slots, "lv"), W(c.m);
    for (int r = 1; r <= c.m; ++r)
      for (int k = 1; k <= c.m; ++k) {
        const double x = u(rng);
        putElement(*V, r, k, x);
        putElement(*W, r, k, x);
      }
    std::vector<int> rows;
    normalizeLoadings(
        *V, c.m, c.columns, [&](int a) { rows.push_back(a); }, c.workBytes);
    literalNormalization(*W, c.m, c.columns);
    for (int r = 1; r <= c.m; ++r)
      for (int k = 1; k <= c.m; ++k)
        ASSERT_EQ(getElement(*V, r, k), getElement(*W, r, k)) << r << "," << k;
    if (c.workBytes == kDefaultProductBytes) {
      ASSERT_EQ(static_cast<int>(rows.size()), c.m);
      EXPECT_EQ(rows.back(), c.m);
    }
  }
}

}  // namespace
}  // namespace zk
