#include "analyses/ordination/projection.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ordination_test_support.h"

namespace zk {
namespace {

using testing::SquareArray;

// d x f times f x e by the plain triple loop, j ascending.
std::vector<std::vector<double>> plainProduct(const std::vector<std::vector<double>>& a,
                                              const std::vector<std::vector<double>>& b) {
  const size_t d = a.size(), f = b.size(), e = b[0].size();
  std::vector<std::vector<double>> c(d, std::vector<double>(e, 0.0));
  for (size_t i = 0; i < d; ++i)
    for (size_t k = 0; k < e; ++k) {
      double s = 0;
      for (size_t j = 0; j < f; ++j) s = s + b[j][k] * a[i][j];
      c[i][k] = s;
    }
  return c;
}

std::vector<std::vector<double>> randomMatrix(size_t rows, size_t cols, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(-3, 3);
  std::vector<std::vector<double>> m(rows, std::vector<double>(cols));
  for (auto& row : m)
    for (double& x : row) x = u(rng);
  return m;
}

void load(BigArray& array, const std::vector<std::vector<double>>& m) {
  for (size_t r = 0; r < m.size(); ++r)
    for (size_t c = 0; c < m[r].size(); ++c)
      putElement(array, static_cast<int>(r + 1), static_cast<int>(c + 1), m[r][c]);
}

struct Shape {
  int d, e, f;
  int slots;  // 0: in memory; else paged through a work file
};

class ProjectionTest : public ::testing::TestWithParam<Shape> {};

TEST_P(ProjectionTest, IdentityOrderGivesThePlainMatrixProduct) {
  const Shape s = GetParam();
  std::mt19937_64 rng(testing::testSeed() + static_cast<uint64_t>(s.d * 100 + s.f));
  const auto a = randomMatrix(static_cast<size_t>(s.d), static_cast<size_t>(s.f), rng);
  const auto b = randomMatrix(static_cast<size_t>(s.f), static_cast<size_t>(s.e), rng);
  const int side = std::max({s.d, s.e, s.f});
  SquareArray A(side, s.slots, "pa"), B(side, s.slots, "pb"), C(side, s.slots, "pc");
  load(*A, a);
  load(*B, b);
  std::vector<int> rows;
  projectOnAxes(*A, *B, *C, s.d, s.e, s.f, {}, s.e, [&](int i) { rows.push_back(i); });
  const auto expected = plainProduct(a, b);
  for (int i = 1; i <= s.d; ++i)
    for (int k = 1; k <= s.e; ++k)
      EXPECT_EQ(getElement(*C, i, k),
                expected[static_cast<size_t>(i - 1)][static_cast<size_t>(k - 1)])
          << i << "," << k;
  ASSERT_EQ(static_cast<int>(rows.size()), s.d);
  for (int i = 1; i <= s.d; ++i) EXPECT_EQ(rows[static_cast<size_t>(i - 1)], i);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ProjectionTest,
                         ::testing::Values(Shape{1, 1, 1, 0}, Shape{5, 5, 9, 0}, Shape{7, 3, 12, 0},
                                           Shape{30, 30, 45, 0}, Shape{30, 25, 40, 3}));

TEST(Projection, OnlyTheFirstGAxesInSortOrderAreComputed) {
  std::mt19937_64 rng(testing::testSeed() + 11);
  const auto a = randomMatrix(4, 6, rng);
  const auto b = randomMatrix(6, 5, rng);
  SquareArray A(6), B(6), C(6);
  load(*A, a);
  load(*B, b);
  for (int i = 1; i <= 4; ++i)
    for (int k = 1; k <= 5; ++k) putElement(*C, i, k, 99.0);
  const std::vector<int> order = {0, 4, 2, 5, 1, 3};
  projectOnAxes(*A, *B, *C, 4, 5, 6, order, 2);
  const auto full = plainProduct(a, b);
  for (int i = 1; i <= 4; ++i) {
    const auto& want = full[static_cast<size_t>(i - 1)];
    EXPECT_EQ(getElement(*C, i, 4), want[3]);
    EXPECT_EQ(getElement(*C, i, 2), want[1]);
    for (int k : {1, 3, 5}) EXPECT_EQ(getElement(*C, i, k), 0.0) << "not computed, written as 0";
  }
}

TEST(Projection, AxesBeyondTheColumnsThatExistAreLeftOut) {
  // One variable, two axes kept: only axis 1 exists.
  SquareArray A(2), B(2), C(2);
  putElement(*A, 1, 1, 3.0);
  putElement(*A, 2, 1, -2.0);
  putElement(*B, 1, 1, 0.5);
  putElement(*C, 1, 2, 42.0);
  projectOnAxes(*A, *B, *C, 2, 1, 1, std::vector<int>{0, 1}, 2);
  EXPECT_EQ(getElement(*C, 1, 1), 1.5);
  EXPECT_EQ(getElement(*C, 2, 1), -1.0);
  EXPECT_EQ(getElement(*C, 1, 2), 42.0) << "column 2 is beyond e and untouched";
}

}  // namespace
}  // namespace zk
