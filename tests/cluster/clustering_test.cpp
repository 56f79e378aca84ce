/*
 * Checks the clustering engine in two ways. The broad tests build seeded random matrices, run them
 * through clusterObjects (via fastCluster) and through plainCluster, and require the same fusions
 * in the same order, across every strategy code, distances and similarities, input, random and
 * constrained order, and each way of holding the matrix: contiguous, paged in memory, paged
 * through a work file, and spilled under several budgets. The narrow tests use small hand-built
 * matrices whose expected levels can be worked by hand: ties, constrained neighbours, Minimum
 * Variance halving, centroid reversals, stopping, tree links, label cutting and the choice of
 * holding. Each random test prints its starting seed and increments it once per matrix, so a
 * failing case can be rerun by setting ZK_CLUSTER_SEED.
 */
#include "analyses/cluster/clustering.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "analyses/cluster/random_order.h"
#include "cluster_test_support.h"

namespace zk {
namespace {

using cluster_test::FastResult;
using cluster_test::FusionRecord;
using cluster_test::Holding;
using cluster_test::Matrix;
using cluster_test::matrixFromUpper;

// Fields not set here keep their defaults; fastCluster sets holding and memoryBudget itself. The
// plain procedure reads the seed only when randomize is on and constrained is off.
ClusterOptions options(FusionStrategy s, bool sim, bool randomize = false, bool constrained = false,
                       uint32_t seed = 0) {
  ClusterOptions o;
  o.strategy = s;
  o.similarities = sim;
  o.randomizeInputOrder = randomize;
  o.constrained = constrained;
  o.seed = seed;
  return o;
}

// Object i is labelled with the letter i - 1 places after 'A', so expected records read "A", "B",
// "C".
std::vector<std::string> abc(int n) {
  std::vector<std::string> labels;
  for (int i = 0; i < n; ++i) labels.push_back(std::string(1, static_cast<char>('A' + i)));
  return labels;
}

// Levels in report order, so a whole run can be compared with one vector equality.
std::vector<double> levels(const FastResult& r) {
  std::vector<double> out;
  for (const auto& f : r.fusions) out.push_back(f.level);
  return out;
}

// The seed of the random comparisons: ZK_CLUSTER_SEED when set, else fixed.
uint32_t baseSeed() {
  // strtoul reads base 10 and returns 0 when no digits convert, and the cast keeps the low 32
  // bits.
  const char* s = std::getenv("ZK_CLUSTER_SEED");
  return s != nullptr ? static_cast<uint32_t>(std::strtoul(s, nullptr, 10)) : 20240611u;
}

// ---- The fast engine against the plain procedure ----

struct Variant {
  // The sweep's list never sets both flags; plainCluster ignores randomize when constrained is
  // set.
  bool randomize;
  bool constrained;
  const char* name;
};

// plainCluster takes the matrix by value, so both runs start from the same m. The outcome must be
// NoPairQualifies exactly when the plain procedure ran out of pairs, and a complete tree is
// required only when it did not.
void expectSameFusions(const Matrix& m, const ClusterOptions& o, Holding holding,
                       int64_t memoryBudget = 0) {
  const auto labels = cluster_test::objectLabels(m.n);
  const auto plain = cluster_test::plainCluster(m, labels, o);
  const FastResult fast = cluster_test::fastCluster(m, labels, o, holding, memoryBudget);
  // Checking the count first keeps fast.fusions[i] in range; each ASSERT returns from this helper
  // at the first mismatch and reports a 1-based fusion number.
  ASSERT_EQ(fast.fusions.size(), plain.fusions.size());
  for (std::size_t i = 0; i < plain.fusions.size(); ++i) {
    ASSERT_EQ(fast.fusions[i], plain.fusions[i]) << "fusion " << i + 1;
  }
  EXPECT_EQ(fast.outcome,
            plain.stoppedWithoutPair ? ClusterOutcome::NoPairQualifies : ClusterOutcome::Complete);
  if (!plain.stoppedWithoutPair) {
    EXPECT_TRUE(fast.tree.complete());
  }
}

TEST(FastClustering, AgreesWithThePlainProcedureFusionByFusion) {
  const uint32_t seed0 = baseSeed();
  std::printf("clustering comparison seed %u (set ZK_CLUSTER_SEED to repeat another)\n", seed0);
  const std::vector<Variant> variants = {
      {false, false, "input order"}, {true, false, "random order"}, {false, true, "constrained"}};
  // The sizes run from a single pair up to 130. The largest crosses n >= 100, where ArrayHolder
  // switches from 11 to 21 elements per page side, and 12 and 40 already span several 11-wide
  // pages.
  const std::vector<int> sizes = {2, 3, 4, 7, 12, 40, 130};
  uint32_t seed = seed0;
  for (int code = 1; code <= kFusionStrategies; ++code) {
    for (const bool sim : {false, true}) {
      for (const Variant& v : variants) {
        for (const bool fewValues : {true, false}) {
          for (const int n : sizes) {
            // The seed is incremented before every matrix, so each combination gets its own
            // matrix. The option seed below is that seed times 2654435761, which wraps modulo
            // 2^32.
            ++seed;
            const Matrix m = cluster_test::randomMatrix(n, seed, fewValues, sim);
            const ClusterOptions o = options(static_cast<FusionStrategy>(code), sim, v.randomize,
                                             v.constrained, seed * 2654435761u);
            SCOPED_TRACE(testing::Message()
                         << "strategy " << code << (sim ? " similarities" : " distances") << ", "
                         << v.name << (fewValues ? ", planted ties" : ", continuous")
                         << ", n = " << n << ", matrix seed " << seed);
            expectSameFusions(m, o, Holding::Contiguous);
            if (n <= 40) expectSameFusions(m, o, Holding::PagedInMemory);
            // A fatal failure inside expectSameFusions only leaves that helper, so the sweep
            // checks for it here and stops at the first mismatching case.
            if (HasFatalFailure()) return;
          }
        }
      }
    }
  }
}

// At n = 60 the holder uses 11-wide pages, 60 / 11 + 1 = 6 per side, so 36 pages pass through only
// 4 resident slots.
TEST(FastClustering, PagedThroughAWorkFileAgreesToo) {
  const uint32_t seed0 = baseSeed() + 7777;
  std::printf("paged comparison seed %u\n", seed0);
  uint32_t seed = seed0;
  for (int code = 1; code <= kFusionStrategies; ++code) {
    for (const bool randomize : {false, true}) {
      ++seed;
      // Even strategy codes run on similarities and odd ones on distances; codes above 3 get the
      // tied whole-number values.
      const bool sim = code % 2 == 0;
      const Matrix m = cluster_test::randomMatrix(60, seed, code > 3, sim);
      SCOPED_TRACE(testing::Message() << "strategy " << code << ", randomize " << randomize
                                      << ", matrix seed " << seed);
      expectSameFusions(m, options(static_cast<FusionStrategy>(code), sim, randomize, false, seed),
                        Holding::PagedOnDisk);
      expectSameFusions(m, options(static_cast<FusionStrategy>(code), sim, false, true),
                        Holding::PagedOnDisk);
    }
  }
}

// Through the spill file with budgets from none at all (every fusion
// rewrites the file, the triangle only for the last pair) to most of the
// triangle: the file rewritten when the overlays outgrow their half or half
// the positions are gone, and the switch to memory at every point of a run.
TEST(FastClustering, SpilledAgreesWhateverTheBudget) {
  const uint32_t seed0 = baseSeed() + 9191;
  std::printf("spilled comparison seed %u\n", seed0);
  uint32_t seed = seed0;
  const int n = 70;
  // The triangle is n(n - 1) / 2 doubles, so 70 * 69 / 2 * 8 = 19320 bytes.
  const int64_t triangle = contiguousMatrixBytes(n);
  for (int code = 1; code <= kFusionStrategies; ++code) {
    for (const bool sim : {false, true}) {
      for (const bool randomize : {false, true}) {
        ++seed;
        // The seed's low bit alternates between tied and continuous values.
        const bool fewValues = (seed & 1) != 0;
        const Matrix m = cluster_test::randomMatrix(n, seed, fewValues, sim);
        const ClusterOptions o =
            options(static_cast<FusionStrategy>(code), sim, randomize, false, seed * 40503u);
        // For n = 70 the budgets are 0, 1680, 2415, 9660 and 19319 bytes. The largest is one byte
        // short of the whole triangle, so none of them holds the full triangle in memory.
        for (const int64_t budget :
             {int64_t{0}, int64_t{8} * n * 3, triangle / 8, triangle / 2, triangle - 1}) {
          SCOPED_TRACE(testing::Message()
                       << "strategy " << code << (sim ? " similarities" : " distances")
                       << (randomize ? ", random order" : ", input order")
                       << (fewValues ? ", planted ties" : ", continuous") << ", budget " << budget
                       << ", matrix seed " << seed);
          expectSameFusions(m, o, Holding::Spilled, budget);
          if (HasFatalFailure()) return;
        }
      }
    }
  }
  // The smallest matrices, wholly through the file.
  for (const int small : {2, 3, 5}) {
    // n = 2, 3 and 5 with a zero budget. Only distances with ties are used here, and every matrix
    // is run under UnweightedCentroid.
    const Matrix m =
        cluster_test::randomMatrix(small, seed0 + static_cast<uint32_t>(small), true, false);
    SCOPED_TRACE(testing::Message() << "n = " << small);
    expectSameFusions(m, options(FusionStrategy::UnweightedCentroid, false), Holding::Spilled, 0);
  }
  // Constrained runs go through the paged array instead, with the same result.
  const Matrix m = cluster_test::randomMatrix(60, seed0, true, false);
  // A constrained run asked to spill, with no budget at all, must still match the plain
  // constrained procedure.
  expectSameFusions(m, options(FusionStrategy::UnweightedPairGroup, false, false, true),
                    Holding::Spilled, 0);
}

// Values the search never takes (at the mark, not-a-number) stop a spilled
// run where they stop the others, and a reporter's stop is honoured.
TEST(FastClustering, SpilledStopsWhereTheOthersStop) {
  // Row and column 1 are set to 1.0e30, the distance mark, so object 1 never qualifies: the plain
  // procedure's strict comparison cannot beat its starting value of 1.0e30. The NaN pair compares
  // false everywhere, and any update that combines with it gives NaN, so both runs must stop after
  // the same fusion.
  Matrix m = cluster_test::randomMatrix(80, baseSeed() + 31, false, false);
  for (int j = 2; j <= 80; ++j) {
    m.set(1, j, 1.0e30);
    m.set(j, 1, 1.0e30);
  }
  m.set(5, 9, std::numeric_limits<double>::quiet_NaN());
  m.set(9, 5, std::numeric_limits<double>::quiet_NaN());
  const ClusterOptions o = options(FusionStrategy::FarthestNeighbor, false);
  expectSameFusions(m, o, Holding::Spilled, 0);
  // The same stop, now with a quarter of the triangle's bytes as the budget.
  expectSameFusions(m, o, Holding::Spilled, contiguousMatrixBytes(80) / 4);
}

TEST(FastClustering, ShedAbsorbedClustersWithoutChangingAFusion) {
  // 260 objects: the triangle is compacted at 130, 65 and 32 clusters left.
  const uint32_t seed0 = baseSeed() + 4444;
  std::printf("compaction comparison seed %u\n", seed0);
  uint32_t seed = seed0;
  for (int code = 1; code <= kFusionStrategies; ++code) {
    for (const bool sim : {false, true}) {
      for (const bool randomize : {false, true}) {
        ++seed;
        // 260 objects with tied whole-number values, held contiguously, under every strategy in
        // both orders.
        const Matrix m = cluster_test::randomMatrix(260, seed, true, sim);
        SCOPED_TRACE(testing::Message() << "strategy " << code << ", similarities " << sim
                                        << ", randomize " << randomize << ", matrix seed " << seed);
        expectSameFusions(m,
                          options(static_cast<FusionStrategy>(code), sim, randomize, false, seed),
                          Holding::Contiguous);
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST(FastClustering, AllTiedValuesFuseInScanOrder) {
  // Every value equal: each search takes the first pair in scan order.
  for (const bool sim : {false, true}) {
    const int n = 9;
    Matrix m = cluster_test::makeMatrix(n);
    for (int i = 1; i <= n; ++i)
      for (int j = i + 1; j <= n; ++j) m.set(i, j, 3.0);
    for (int code = 1; code <= kFusionStrategies; ++code) {
      SCOPED_TRACE(code);
      // The first call uses the input order and the second a shuffled order with seed 99. In both,
      // the strict comparison keeps the first equal pair met.
      expectSameFusions(m, options(static_cast<FusionStrategy>(code), sim), Holding::Contiguous);
      expectSameFusions(m, options(static_cast<FusionStrategy>(code), sim, true, false, 99),
                        Holding::Contiguous);
    }
  }
}

// ---- The procedure's own cases ----

TEST(Clustering, TieGoesToTheFirstPairInScanOrder) {
  // D(1,2) = 1, D(1,3) = 1, D(2,3) = 2.
  const Matrix m = matrixFromUpper(3, {1, 1, 2});
  // D(1,2) and D(1,3) tie at 1, and the strict comparison keeps (1,2), met first. UPGMA then gives
  // 0.5 * 1 + 0.5 * 2 = 1.5 from the new group to C.
  const FastResult r =
      cluster_test::fastCluster(m, abc(3), options(FusionStrategy::UnweightedPairGroup, false));
  ASSERT_EQ(r.fusions.size(), 2u);
  EXPECT_EQ(r.fusions[0], (FusionRecord{1, 1, 2, 2, 1.0, "A", "B"}));
  EXPECT_EQ(r.fusions[1], (FusionRecord{2, 1, 3, 3, 1.5, "NODE 1", "C"}));
}

TEST(Clustering, RandomOrderPutsTheFirstShuffledMemberInGroupOne) {
  // All distances tie, so the first fusion is order(1) with order(2).
  const int n = 6;
  Matrix m = cluster_test::makeMatrix(n);
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) m.set(i, j, 1.0);
  for (const uint32_t seed : {1u, 12345u, 0xDEADBEEFu}) {
    std::vector<int> order = {1, 2, 3, 4, 5, 6};
    // The same generator and shuffle the engine is expected to use. order here is 0-based, so
    // order[0] and order[1] are the first two objects in the shuffled order.
    RandomGenerator g(seed);
    shuffleInputOrder(order, g);
    const FastResult r = cluster_test::fastCluster(
        m, abc(n), options(FusionStrategy::NearestNeighbor, false, true, false, seed));
    ASSERT_FALSE(r.fusions.empty());
    EXPECT_EQ(r.fusions[0].a, order[0]) << "seed " << seed;
    EXPECT_EQ(r.fusions[0].b, order[1]) << "seed " << seed;
  }
}

TEST(Clustering, ConstrainedFusesOnlyNeighboursInInputOrder) {
  // Objects 1 and 4 are by far the closest, but never neighbours.
  Matrix m = matrixFromUpper(5, {5, 6, 0.1, 7,  //
                                 4, 8, 9,       //
                                 3, 10,         //
                                 2});
  // The neighbour values are D(1,2) = 5, D(2,3) = 4, D(3,4) = 3 and D(4,5) = 2, so D and E fuse
  // first at 2. The loop then requires every later fusion to join a slot with the next one still
  // alive, with everything between them already absorbed.
  const FastResult r = cluster_test::fastCluster(
      m, abc(5), options(FusionStrategy::UnweightedPairGroup, false, false, true));
  ASSERT_EQ(r.fusions.size(), 4u);
  std::vector<bool> absorbed(6, false);
  for (const auto& f : r.fusions) {
    ASSERT_LT(f.a, f.b);
    for (int j = f.a + 1; j < f.b; ++j) EXPECT_TRUE(absorbed[static_cast<std::size_t>(j)]) << f;
    absorbed[static_cast<std::size_t>(f.b)] = true;
  }
  EXPECT_EQ(r.fusions[0], (FusionRecord{1, 4, 5, 2, 2.0, "D", "E"}));
}

TEST(Clustering, ConstrainedMinimumVarianceHalvesTheAdjacentValuesToo) {
  // Squared distances 8 and 2 between neighbours; the first fusion is at 1,
  // and each later one compares halved values with halved values.
  Matrix m = matrixFromUpper(4, {8, 20, 30, 2, 12, 6});
  // The plain procedure halves {8, 20, 30, 2, 12, 6} to {4, 10, 15, 1, 6, 3}, so the neighbour
  // values are 4, 1 and 3 and B + C fuse at 1.
  const FastResult r = cluster_test::fastCluster(
      m, abc(4), options(FusionStrategy::MinimumVariance, false, false, true));
  ASSERT_EQ(r.fusions.size(), 3u);
  EXPECT_EQ(r.fusions[0], (FusionRecord{1, 2, 3, 2, 1.0, "B", "C"}));
  // D(3,4)/2 = 3 is now the closest neighbour pair: C's slot went to NODE 1 (slot 2).
  EXPECT_EQ(r.fusions[1].a, 2);
  // In the plain trace, the Minimum Variance update with nK = 1 gives D(2,1) = 2/3 * 4 + 2/3 * 10
  // - 1/3 * 1 = 9 and D(2,4) = 2/3 * 6 + 2/3 * 3 - 1/3 = 17/3. Slot 4 is now slot 2's next living
  // neighbour, and 17/3 is below 9.
  EXPECT_EQ(r.fusions[1].b, 4);
}

TEST(Clustering, MinimumVarianceReportsHalfTheSquaredDistance) {
  const Matrix m = matrixFromUpper(2, {8});
  for (const bool constrained : {false, true}) {
    const FastResult r = cluster_test::fastCluster(
        m, abc(2), options(FusionStrategy::MinimumVariance, false, false, constrained));
    // The single squared distance 8 is reported as 4, whether or not the run is constrained.
    EXPECT_EQ(levels(r), std::vector<double>{4.0});
  }
}

TEST(Clustering, CentroidStrategiesCanReverse) {
  // D(1,2) = 1, D(1,3) = D(2,3) = 1.1: the centroid of 1 and 2 lies at
  // 0.5 * 1.1 + 0.5 * 1.1 - 0.25 * 1 = 0.85 from 3, below the first level.
  const Matrix m = matrixFromUpper(3, {1, 1.1, 1.1});
  for (const auto s : {FusionStrategy::UnweightedCentroid, FusionStrategy::WeightedCentroid}) {
    // Both centroid codes must give 0.85. The tree must still be complete even though the second
    // level lies below the first.
    const FastResult r = cluster_test::fastCluster(m, abc(3), options(s, false));
    ASSERT_EQ(r.fusions.size(), 2u);
    EXPECT_DOUBLE_EQ(r.fusions[1].level, 0.85);
    EXPECT_LT(r.fusions[1].level, r.fusions[0].level);
    EXPECT_TRUE(r.tree.complete());
  }
}

TEST(Clustering, NearestNeighbourOnSimilaritiesKeepsTheLargerValue) {
  // s(1,2) = 0.9, s(1,3) = 0.5, s(2,3) = 0.2.
  const Matrix m = matrixFromUpper(3, {0.9, 0.5, 0.2}, 1.0);
  // The largest similarity, 0.9, fuses first. The nearest-neighbour update then gives 0.5 * 0.5 +
  // 0.5 * 0.2 + 0.5 * 0.3 = 0.5, and the farthest-neighbour update gives 0.35 - 0.15 = 0.2.
  const FastResult r =
      cluster_test::fastCluster(m, abc(3), options(FusionStrategy::NearestNeighbor, true));
  ASSERT_EQ(r.fusions.size(), 2u);
  EXPECT_EQ(r.fusions[0].level, 0.9);
  EXPECT_DOUBLE_EQ(r.fusions[1].level, 0.5);
  const FastResult far =
      cluster_test::fastCluster(m, abc(3), options(FusionStrategy::FarthestNeighbor, true));
  EXPECT_DOUBLE_EQ(far.fusions[1].level, 0.2);
}

TEST(Clustering, PercentSimilaritiesBelowMinusOneStillFuse) {
  // Objects 1 and 2 are identical (100 %), 3 shares nothing with them: the
  // centroid updates put the fused group at 0.5 * 0 + 0.5 * 0 - 0.25 * 100
  // = -25 from object 3, which must still fuse to complete the tree.
  const Matrix m = matrixFromUpper(3, {100, 0, 0}, 100);
  for (const auto s : {FusionStrategy::UnweightedCentroid, FusionStrategy::WeightedCentroid}) {
    // The similarity mark is -1.0e30, so a level of -25 stays a candidate and the run must
    // complete.
    const FastResult r = cluster_test::fastCluster(m, abc(3), options(s, true));
    EXPECT_EQ(r.outcome, ClusterOutcome::Complete);
    EXPECT_EQ(levels(r), (std::vector<double>{100.0, -25.0}));
    EXPECT_TRUE(r.tree.complete());
  }
  // A larger percent matrix through many negative levels agrees with the plain procedure.
  const Matrix big = cluster_test::randomMatrix(50, 4242, true, true);
  for (const auto s : {FusionStrategy::UnweightedCentroid, FusionStrategy::WeightedCentroid}) {
    // The outcome is checked on a run of its own, and expectSameFusions then repeats the run to
    // compare fusion by fusion.
    const FastResult r =
        cluster_test::fastCluster(big, cluster_test::objectLabels(50), options(s, true));
    EXPECT_EQ(r.outcome, ClusterOutcome::Complete);
    expectSameFusions(big, options(s, true), Holding::Contiguous);
  }
}

TEST(Clustering, NoQualifyingPairStopsTheRun) {
  // Values at or beyond the mark, and not-a-number, never qualify.
  const double nan = std::nan("");
  struct Case {
    const char* name;
    bool sim;
    std::vector<double> upper;
    std::size_t fusions;
  };
  // 2e30 lies beyond the distance mark and -2e30 beyond the similarity mark, so after the first
  // pair at 1 or 0.5 the averaged value stays out of reach. The cases with every value at the
  // mark, or every value NaN, fuse nothing.
  const std::vector<Case> cases = {
      {"distances at 2E30", false, {1, 2e30, 2e30}, 1},
      {"distances at the mark", false, {1e30, 1e30, 1e30}, 0},
      {"similarities at -2E30", true, {0.5, -2e30, -2e30}, 1},
      {"not a number", false, {nan, nan, nan}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Matrix m = matrixFromUpper(3, c.upper);
    // Each case runs contiguous and paged in memory.
    for (const auto holding : {Holding::Contiguous, Holding::PagedInMemory}) {
      const FastResult r = cluster_test::fastCluster(
          m, abc(3), options(FusionStrategy::UnweightedPairGroup, c.sim), holding);
      EXPECT_EQ(r.outcome, ClusterOutcome::NoPairQualifies);
      EXPECT_EQ(r.fusions.size(), c.fusions);
      EXPECT_FALSE(r.tree.complete());
    }
  }
}

TEST(Clustering, OneObjectIsASingleLeaf) {
  const Matrix m = cluster_test::makeMatrix(1);
  for (const bool sim : {false, true}) {
    // The 1 x 1 matrix has a zero diagonal in both runs, yet the leaf's expected height is 1.0 for
    // similarities, so that height does not come from the matrix.
    const FastResult r =
        cluster_test::fastCluster(m, {"ALONE"}, options(FusionStrategy::MinimumVariance, sim));
    EXPECT_EQ(r.outcome, ClusterOutcome::Complete);
    EXPECT_TRUE(r.fusions.empty());
    ASSERT_NE(r.tree.root(), nullptr);
    EXPECT_TRUE(r.tree.root()->isLeaf());
    EXPECT_EQ(r.tree.root()->label, "ALONE");
    EXPECT_EQ(r.tree.root()->height, sim ? 1.0 : 0.0);
    EXPECT_TRUE(r.tree.complete());
  }
}

TEST(Clustering, ReporterCanStopTheRun) {
  const Matrix m = cluster_test::randomMatrix(10, 5, false, false);
  // The holder keeps the array in memory. The reporter returns true for its first two reports and
  // false for the third, so the run stops after three fusions, and the third is still in the tree.
  cluster_test::ArrayHolder holder(m, true);
  ClusterTree tree;
  int seen = 0;
  const auto labels = cluster_test::objectLabels(10);
  const auto outcome = clusterObjects(holder.array(), 10, labels,
                                      options(FusionStrategy::UnweightedPairGroup, false), tree,
                                      [&](const Fusion&) { return ++seen < 3; });
  EXPECT_EQ(outcome, ClusterOutcome::Stopped);
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(tree.fusions(), 3);
}

TEST(Clustering, TreeNodesFollowTheFusions) {
  // Here D(1,2) = 1, D(1,3) = 4, D(1,4) = 6, D(2,3) = 5, D(2,4) = 7 and D(3,4) = 2. Farthest
  // neighbour keeps the maxima, 5 and 7, after the first fusion, and max(5, 7) = 7 after the
  // second.
  const Matrix m = matrixFromUpper(4, {1, 4, 6, 5, 7, 2});
  const FastResult r =
      cluster_test::fastCluster(m, abc(4), options(FusionStrategy::FarthestNeighbor, false));
  const ClusterTree& t = r.tree;
  ASSERT_TRUE(t.complete());
  // 1+2 at 1, 3+4 at 2, then the two groups at max(4, 6, 5, 7) = 7.
  EXPECT_EQ(t.fusion(1).left, &t.leaf(1));
  EXPECT_EQ(t.fusion(1).right, &t.leaf(2));
  EXPECT_EQ(t.fusion(2).left, &t.leaf(3));
  EXPECT_EQ(t.fusion(3).left, &t.fusion(1));
  EXPECT_EQ(t.fusion(3).right, &t.fusion(2));
  EXPECT_EQ(t.fusion(3).height, 7.0);
  EXPECT_EQ(t.root(), &t.fusion(3));
  EXPECT_EQ(t.fusion(3).label, "NODE 3");
  EXPECT_EQ(t.fusion(3).objectNumber, 0);
  EXPECT_EQ(t.leaf(4).objectNumber, 4);
  EXPECT_EQ(r.fusions[2].labelA, "NODE 1");
  EXPECT_EQ(r.fusions[2].labelB, "NODE 2");
}

TEST(Clustering, NodeLabelsAreCutToEightCharacters) {
  // "NODE " plus the number, cut to 8 characters, so "NODE 1000" becomes "NODE 100".
  EXPECT_EQ(fusionNodeLabel(1), "NODE 1");
  EXPECT_EQ(fusionNodeLabel(999), "NODE 999");
  EXPECT_EQ(fusionNodeLabel(1000), "NODE 100");
  EXPECT_EQ(fusionNodeLabel(12345), "NODE 123");
  // In a run: node 1000 carries the label of node 100.
  const int n = 1002;
  // Distances j - i under nearest neighbour make a chain. Every step ties at 1 and row 1 comes
  // first in the scan, so fusion k joins the group in slot 1 with object k + 1. fusions[1000] is
  // fusion 1001, and its side A carries node 1000's cut label.
  Matrix m = cluster_test::makeMatrix(n);
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) m.set(i, j, j - i);
  const FastResult r = cluster_test::fastCluster(m, cluster_test::objectLabels(n),
                                                 options(FusionStrategy::NearestNeighbor, false));
  ASSERT_TRUE(r.tree.complete());
  EXPECT_EQ(r.tree.fusion(1000).label, "NODE 100");
  EXPECT_EQ(r.tree.fusion(100).label, "NODE 100");
  EXPECT_EQ(r.fusions[1000].labelA, "NODE 100");  // node 1001 meets node 1000's group
}

TEST(Clustering, LongObjectLabelsAreCutInTheTree) {
  // Object labels are cut to 8 characters in the tree.
  const Matrix m = matrixFromUpper(2, {1});
  const FastResult r = cluster_test::fastCluster(
      m, {"ABCDEFGHIJ", "B"}, options(FusionStrategy::UnweightedPairGroup, false));
  EXPECT_EQ(r.tree.leaf(1).label, "ABCDEFGH");
}

TEST(Clustering, HoldingChoice) {
  // n(n - 1) / 2 doubles of 8 bytes, which is zero for a single object and 15,992,000 bytes for
  // 2000. With true, a 1 KB budget gives Paged; with false, a 4 MiB budget gives Spilled, and 1
  // GiB gives Contiguous in both cases.
  EXPECT_EQ(contiguousMatrixBytes(1), 0);
  EXPECT_EQ(contiguousMatrixBytes(2000), int64_t{2000} * 1999 / 2 * 8);
  EXPECT_EQ(chooseMatrixHolding(2000, true, int64_t{1} << 30), MatrixHolding::Contiguous);
  EXPECT_EQ(chooseMatrixHolding(2000, true, 1000), MatrixHolding::Paged);
  // A paged array: the triangle in memory when it fits the budget, else spilled.
  EXPECT_EQ(chooseMatrixHolding(2000, false, int64_t{1} << 30), MatrixHolding::Contiguous);
  EXPECT_EQ(chooseMatrixHolding(2000, false, int64_t{4} << 20), MatrixHolding::Spilled);
}

}  // namespace
}  // namespace zk
