/*
 * Tests the blocked matrix products used for projection: projectOnAxes, which forms A times B only
 * for the first g axes in sort order, and crossProducts, which forms X X'. It also tests the
 * packed kernels beneath them. Every check demands bit-for-bit equality with a plain triple loop
 * that adds products in ascending j. Some shapes page the arrays through work files, and some runs
 * use several threads that must give the bytes of one thread. Operands are 0-based nested vectors
 * copied into 1-based SquareArrays.
 */
#include "analyses/ordination/projection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

#include "analyses/ordination/block_product.h"
#include "ordination_test_support.h"
#include "platform/parallel.h"

namespace zk {
namespace {

using testing::SquareArray;

// d x f times f x e by the plain triple loop, j ascending.
std::vector<std::vector<double>> plainProduct(const std::vector<std::vector<double>>& a,
                                              const std::vector<std::vector<double>>& b) {
  // a is d x f and b is f x e. b[0] is read for e, so f must be at least 1.
  const size_t d = a.size(), f = b.size(), e = b[0].size();
  std::vector<std::vector<double>> c(d, std::vector<double>(e, 0.0));
  for (size_t i = 0; i < d; ++i)
    for (size_t k = 0; k < e; ++k) {
      double s = 0;
      // A separate multiply and add in ascending j is the order whose exact bits every blocked
      // path must reproduce.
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

// Copies into the 1-based array at (r+1, c+1); cells outside m keep whatever they held.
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
  // The seed depends on the shape, so each instantiation gets its own values.
  std::mt19937_64 rng(testing::testSeed() + static_cast<uint64_t>(s.d * 100 + s.f));
  const auto a = randomMatrix(static_cast<size_t>(s.d), static_cast<size_t>(s.f), rng);
  const auto b = randomMatrix(static_cast<size_t>(s.f), static_cast<size_t>(s.e), rng);
  // The arrays are square, with side equal to the largest dimension, so A (d x f), B (f x e) and C
  // (d x e) all fit.
  const int side = std::max({s.d, s.e, s.f});
  SquareArray A(side, s.slots, "pa"), B(side, s.slots, "pb"), C(side, s.slots, "pc");
  load(*A, a);
  load(*B, b);
  std::vector<int> rows;
  // An empty order means the identity order, and g = e asks for every axis. The callback records
  // each finished row.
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
  // order[0] is unused, so the first two axes are columns 4 and 2. Only those columns are
  // computed; the 99s elsewhere in each row are overwritten with 0.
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
  // e = 1, so axis 2 has no column. C(i,1) is 3 x 0.5 = 1.5 and -2 x 0.5 = -1, and C(1,2) keeps
  // its 42.
  projectOnAxes(*A, *B, *C, 2, 1, 1, std::vector<int>{0, 1}, 2);
  EXPECT_EQ(getElement(*C, 1, 1), 1.5);
  EXPECT_EQ(getElement(*C, 2, 1), -1.0);
  EXPECT_EQ(getElement(*C, 1, 2), 42.0) << "column 2 is beyond e and untouched";
}

// Awkward values: products that are -0, that cancel, that are tiny or huge,
// so that any change of the summing order or a fused multiply-add shows.
std::vector<std::vector<double>> awkwardMatrix(size_t rows, size_t cols, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(-1, 1);
  std::uniform_int_distribution<int> kind(0, 9), exponent(-30, 30);
  std::vector<std::vector<double>> m(rows, std::vector<double>(cols));
  for (auto& row : m)
    for (double& x : row) switch (kind(rng)) {
        case 0:
          x = -0.0;
          break;
        case 1:
          x = 1e15 * u(rng);
          break;
        case 2:
          x = std::ldexp(u(rng), exponent(rng));
          break;
        case 3:
          x = 1.0 / 3.0;
          break;
        default:
          x = u(rng);
      }
  return m;
}

// Every kernel of this machine, on packed operands of every edge shape and
// depths across a depth slice, gives the bits of the plain loop.
TEST(BlockProduct, EveryKernelSumsEachCellInOrder) {
  std::mt19937_64 rng(testing::testSeed() + 21);
  for (const blocked::Kernel& k : blocked::availableKernels()) {
    SCOPED_TRACE(k.name);
    // The shapes are a single cell, exactly one mr x nr tile, shapes that cut across tile edges
    // with depth 600, and a depth of exactly one depth slice.
    for (const auto& [rows, cols, f] : {std::tuple{1, 1, 1}, std::tuple{k.mr, k.nr, 7},
                                        std::tuple{k.mr * 2 + 1, k.nr * 3 - 1, 600},
                                        std::tuple{3, 2 * k.nr + 5, blocked::kDepthSlice}}) {
      const auto a = awkwardMatrix(static_cast<size_t>(rows), static_cast<size_t>(f), rng);
      const auto b = awkwardMatrix(static_cast<size_t>(f), static_cast<size_t>(cols), rng);
      // Panel counts round up; for example rows = 2mr + 1 gives rp = 3, with the unused rows of
      // the last panel left as zero.
      const int rp = (rows + k.mr - 1) / k.mr, cp = (cols + k.nr - 1) / k.nr;
      std::vector<double> ap(static_cast<size_t>(rp * k.mr * f)),
          bp(static_cast<size_t>(cp * k.nr * f)), acc(static_cast<size_t>(rp * cp * k.mr * k.nr));
      // Row panel r/mr holds f groups of mr values, one group per depth j. With mr = 4, f = 7, r =
      // 5 and j = 2, the index is (1*7 + 2)*4 + 1 = 37.
      for (int r = 0; r < rows; ++r)
        for (int j = 0; j < f; ++j)
          ap[static_cast<size_t>(((r / k.mr) * f + j) * k.mr + r % k.mr)] =
              a[static_cast<size_t>(r)][static_cast<size_t>(j)];
      // B is packed the same way by columns, in panels of nr.
      for (int j = 0; j < f; ++j)
        for (int c = 0; c < cols; ++c)
          bp[static_cast<size_t>(((c / k.nr) * f + j) * k.nr + c % k.nr)] =
              b[static_cast<size_t>(j)][static_cast<size_t>(c)];
      // The predicate accepts every tile, so every accumulator is computed.
      blocked::multiplyPacked(k, ap.data(), rp, bp.data(), cp, f, acc.data(),
                              [](int, int) { return true; });
      const auto want = plainProduct(a, b);
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
          // Tile (p,q) occupies block p*cp + q of size mr*nr, row-major inside the tile.
          const double got = acc[static_cast<size_t>(((r / k.mr) * cp + c / k.nr) * k.mr * k.nr +
                                                     (r % k.mr) * k.nr + c % k.nr)];
          const double expected = want[static_cast<size_t>(r)][static_cast<size_t>(c)];
          // The signbit is compared first because -0 and +0 compare equal under ASSERT_EQ.
          ASSERT_EQ(std::signbit(got), std::signbit(expected)) << r << "," << c;
          ASSERT_EQ(got, expected) << rows << "x" << cols << "x" << f << " at " << r << "," << c;
        }
    }
  }
}

// Packed operands of one block product, with the accumulators set to a
// pattern that tiles left alone keep.
struct PackedProduct {
  int rp, cp;
  std::vector<double> ap, bp, acc;
};

PackedProduct packedProduct(const blocked::Kernel& k, int rows, int cols, int f,
                            std::mt19937_64& rng) {
  PackedProduct pp;
  pp.rp = (rows + k.mr - 1) / k.mr;
  pp.cp = (cols + k.nr - 1) / k.nr;
  const auto a = awkwardMatrix(static_cast<size_t>(pp.rp * k.mr), static_cast<size_t>(f), rng);
  const auto b = awkwardMatrix(static_cast<size_t>(f), static_cast<size_t>(pp.cp * k.nr), rng);
  // The layout does not matter here: any values in the packed arrays.
  for (const auto& row : a) pp.ap.insert(pp.ap.end(), row.begin(), row.end());
  for (const auto& row : b) pp.bp.insert(pp.bp.end(), row.begin(), row.end());
  // The pattern uses only multiples of 0.25 in [0, 1.5].
  for (int t = 0; t < pp.rp * pp.cp * k.mr * k.nr; ++t) pp.acc.push_back(0.25 * (t % 7));
  return pp;
}

// Products large enough to be shared out among threads: 2 and 3 threads
// give every accumulator (summed or left alone) the bytes of 1 thread.
TEST(BlockProduct, ThreadsGiveTheBytesOfOneThread) {
  std::mt19937_64 rng(testing::testSeed() + 33);
  for (const blocked::Kernel& k : blocked::availableKernels()) {
    SCOPED_TRACE(k.name);
    for (const bool triangle : {false, true}) {
      const int f = 1400;
      const PackedProduct pp = packedProduct(k, 67, 150, f, rng);
      // The work must reach three times kParallelFrom so that it is really shared out among
      // threads.
      ASSERT_GE(static_cast<double>(pp.rp * k.mr) * pp.cp * k.nr * f, 3 * blocked::kParallelFrom);
      // In triangle mode tile (p,q) is computed only if its first column q*nr is at most its last
      // row p*mr + mr - 1. With mr = 4 and nr = 8, tile (0,0) is computed and tile (0,1) is not,
      // since 8 > 3.
      const auto wanted = [&](int p, int q) {
        return !triangle || q * k.nr <= p * k.mr + k.mr - 1;
      };
      std::vector<std::vector<double>> results;
      for (int threads : {1, 2, 3}) {
        platform::setThreadCount(threads);
        std::vector<double> acc = pp.acc;
        blocked::multiplyPacked(k, pp.ap.data(), pp.rp, pp.bp.data(), pp.cp, f, acc.data(), wanted);
        results.push_back(std::move(acc));
      }
      // Sets the thread count back to 0 so that later tests do not inherit the last count used.
      platform::setThreadCount(0);
      // Makes sure the product changed something, so that equal bytes do not come from untouched
      // accumulators.
      EXPECT_NE(results[0], pp.acc);
      for (size_t t = 1; t < results.size(); ++t)
        ASSERT_EQ(
            std::memcmp(results[t].data(), results[0].data(), results[0].size() * sizeof(double)),
            0)
            << t + 1 << " threads, triangle " << triangle;
    }
  }
}

// The whole cross-product matrix of 150 objects through the analysis's
// function: 1 and 3 threads give the same bytes in every cell.
TEST(CrossProducts, ThreadsGiveTheBytesOfOneThread) {
  std::mt19937_64 rng(testing::testSeed() + 34);
  const int d = 150, f = 700;
  const auto x = awkwardMatrix(static_cast<size_t>(d), static_cast<size_t>(f), rng);
  std::vector<std::vector<double>> cells;
  for (int threads : {1, 3}) {
    platform::setThreadCount(threads);
    // Side f = 700 is at least d, so both X (d x f) and C (d x d) fit.
    SquareArray X(f), C(f);
    load(*X, x);
    crossProducts(*X, *C, d, f, {}, kDefaultProductBytes);
    std::vector<double> all;
    for (int i = 1; i <= d; ++i)
      for (int k = 1; k <= d; ++k) all.push_back(getElement(*C, i, k));
    cells.push_back(std::move(all));
  }
  platform::setThreadCount(0);
  ASSERT_EQ(std::memcmp(cells[1].data(), cells[0].data(), cells[0].size() * sizeof(double)), 0);
}

struct BlockedShape {
  int d, e, f, g;
  int64_t workBytes;  // small values force several panels of B
  int slots;
};

class BlockedProjectionTest : public ::testing::TestWithParam<BlockedShape> {};

// Blocks of rows and panels of columns across their edges, in memory and
// paged, with the axes in a shuffled order: every computed cell has the
// plain loop's bits, every other cell of a row is 0.
TEST_P(BlockedProjectionTest, SameBitsAsThePlainLoop) {
  const BlockedShape s = GetParam();
  std::mt19937_64 rng(testing::testSeed() + static_cast<uint64_t>(s.d * 7 + s.e));
  const auto a = awkwardMatrix(static_cast<size_t>(s.d), static_cast<size_t>(s.f), rng);
  const auto b = awkwardMatrix(static_cast<size_t>(s.f), static_cast<size_t>(s.e), rng);
  // order[0] is unused; axes 1 to e are put in a shuffled order.
  std::vector<int> order(static_cast<size_t>(s.e) + 1, 0);
  for (int k = 1; k <= s.e; ++k) order[static_cast<size_t>(k)] = k;
  std::shuffle(order.begin() + 1, order.end(), rng);
  const int side = std::max({s.d, s.e, s.f});
  SquareArray A(side, s.slots, "ba"), B(side, s.slots, "bb"), C(side, s.slots, "bc");
  load(*A, a);
  load(*B, b);
  for (int i = 1; i <= s.d; ++i)
    for (int k = 1; k <= s.e; ++k) putElement(*C, i, k, 99.0);
  projectOnAxes(*A, *B, *C, s.d, s.e, s.f, order, s.g, {}, s.workBytes);
  const auto want = plainProduct(a, b);
  std::vector<bool> computed(static_cast<size_t>(s.e) + 1, false);
  // The first min(g, e) axes in order mark their columns as computed.
  for (int k = 1; k <= std::min(s.g, s.e); ++k)
    computed[static_cast<size_t>(order[static_cast<size_t>(k)])] = true;
  for (int i = 1; i <= s.d; ++i)
    for (int k = 1; k <= s.e; ++k) {
      const double got = getElement(*C, i, k);
      if (computed[static_cast<size_t>(k)])
        ASSERT_EQ(got, want[static_cast<size_t>(i - 1)][static_cast<size_t>(k - 1)])
            << i << "," << k;
      else
        ASSERT_EQ(got, 0.0) << i << "," << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, BlockedProjectionTest,
    ::testing::Values(BlockedShape{70, 37, 300, 37, kDefaultProductBytes, 0},
                      BlockedShape{130, 41, 20, 9, kDefaultProductBytes, 0},
                      BlockedShape{70, 37, 300, 30, 70 * 300 * 8, 0},  // panels of a tile's width
                      BlockedShape{45, 45, 50, 45, 1, 4}));            // paged, smallest panels

class CrossProductsTest : public ::testing::TestWithParam<BlockedShape> {};

// X X' by the half-product gives the bits of projectOnAxes(X, X') and of the
// plain loop in both triangles, whatever the panels.
TEST_P(CrossProductsTest, BothTrianglesHaveThePlainLoopsBits) {
  const BlockedShape s = GetParam();
  std::mt19937_64 rng(testing::testSeed() + static_cast<uint64_t>(s.d * 13 + s.f));
  const auto x = awkwardMatrix(static_cast<size_t>(s.d), static_cast<size_t>(s.f), rng);
  std::vector<std::vector<double>> xt(static_cast<size_t>(s.f),
                                      std::vector<double>(static_cast<size_t>(s.d)));
  for (size_t i = 0; i < x.size(); ++i)
    for (size_t j = 0; j < x[i].size(); ++j) xt[j][i] = x[i][j];
  const int side = std::max(s.d, s.f);
  SquareArray X(side, s.slots, "cx"), C(side, s.slots, "cc");
  load(*X, x);
  std::vector<int> rows;
  crossProducts(
      *X, *C, s.d, s.f, [&](int i) { rows.push_back(i); }, s.workBytes);
  const auto want = plainProduct(x, xt);
  for (int i = 1; i <= s.d; ++i)
    for (int k = 1; k <= s.d; ++k)
      ASSERT_EQ(getElement(*C, i, k), want[static_cast<size_t>(i - 1)][static_cast<size_t>(k - 1)])
          << i << "," << k;
  // The row order of the callback is checked only with the default work size.
  if (s.workBytes == kDefaultProductBytes) {
    ASSERT_EQ(static_cast<int>(rows.size()), s.d);
    for (int i = 1; i <= s.d; ++i) EXPECT_EQ(rows[static_cast<size_t>(i - 1)], i);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, CrossProductsTest,
                         ::testing::Values(BlockedShape{1, 1, 1, 1, kDefaultProductBytes, 0},
                                           BlockedShape{150, 150, 70, 150, kDefaultProductBytes, 0},
                                           BlockedShape{61, 61, 333, 61, 40000, 0},
                                           BlockedShape{40, 40, 30, 40, 1, 3}));

TEST(CrossProducts, NoObjectsGiveZeros) {
  SquareArray X(3), C(3);
  putElement(*C, 2, 3, 5.0);
  // With f = 0 every cross product is an empty sum, so all of C becomes 0, including the 5 put at
  // (2,3).
  crossProducts(*X, *C, 3, 0);
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(getElement(*C, i, k), 0.0);
}

}  // namespace
}  // namespace zk
