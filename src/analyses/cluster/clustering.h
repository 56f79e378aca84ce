// Agglomerative clustering of n objects from a matrix of similarities or
// distances by n - 1 pairwise fusions under one of seven Lance-Williams
// strategies (fusion_strategy.h), optionally in a random scan order or
// constrained to neighbours in input order.
//
// The procedure, whose results this module reproduces exactly:
//   * Objects are scanned in an order order(1..n): the input order, or the
//     exchange shuffle of random_order.h.
//   * findClosestPair: over scan positions p < q of unabsorbed clusters, the
//     pair (order(p), order(q)) with the largest similarity or the smallest
//     distance; only a strictly better value replaces the best, so among equal
//     values the first pair in scan order wins (smallest p, then smallest q).
//     The group order follows: cluster A = order(p) is group 1 and survives,
//     B = order(q) is group 2 and is absorbed.
//   * Constrained: only a cluster and the next unabsorbed cluster after it in
//     input order may fuse; adjacent(i) is the value from i to that cluster
//     and the first best adjacent(i) wins ties.
//   * updateAfterFusion: for every unabsorbed cluster K the Lance-Williams
//     update gives the value between the fused group and K; every value of B
//     becomes absorbedMark (1E30 for distances, -1E30 for similarities).
//   * Minimum Variance first halves the whole matrix, so its fusion levels are
//     increases of the within-group sum of squares on squared Euclidean input.
//
// The search starts from absorbedMark, so every pair of unabsorbed clusters
// with a value on the near side of it qualifies (similarities on any scale,
// percentages included, and however far the centroid updates drive them
// below zero). Absorbed values never do. Only values at or beyond the mark
// (|value| >= 1E30) or not-a-number can leave a search without a pair; the
// run then stops with ClusterOutcome::NoPairQualifies rather than fuse
// meaningless values.
//
// How it is fast. A plain search scans the whole triangle for every fusion,
// O(n^3). Here each scan position p keeps its best partner: the first q > p
// with the best value of row p, which is exactly the pair the plain scan
// would take from that row. The closest pair is then the first p with the
// best partner value, O(n) per fusion. A fusion changes only the values of A
// (row and column) and of B (now absorbed), so only row A, and the rows whose
// best partner was A or B and got worse, are scanned again; a row whose value
// to A improved takes A as its partner at once. The fusions, their order and
// their levels are those of the plain procedure, ties included; the update is
// the same formula on the same values, so the levels agree bit for bit.
// When the matrix may be held in memory (MatrixHolding::Contiguous) it is
// copied once, in scan order, into a contiguous upper triangle, which sheds
// the rows and columns of absorbed clusters each time half of them are gone.
// The copy is made in one pass over the big array, column by column in
// object order, so a paged array is read once in page order.
// Cost: n (n - 1) / 2 reals for the triangle; time O(n^2) per fusion at
// worst, close to O(n^2) for the whole run in practice.
//
// When the triangle is larger than the memory budget (MatrixHolding::Spilled)
// the matrix is copied, again in one pass, into a private spill file beside
// the work file: row p holds the values of position p with every position,
// so a cluster's values are one sequential run. A fusion reads rows A and B
// in whole and keeps the new row A in memory (an overlay, stamped with the
// fusion's number); the value of a pair is that of the more recently
// rewritten of its two rows, else the file's, and absorbed clusters read as
// the mark. Overlays that outgrow the budget are shed into the file: each
// in place of its row, and all their values once more by position after the
// rows (a delta), so that a row read later finds its values to them in one
// short run. After 16 deltas, or when half the positions are absorbed, the
// file is rewritten in one sequential pass with everything applied and
// absorbed positions dropped. As soon as the triangle of the clusters left
// fits in the budget it is built from the file and the run goes on in
// memory. The values are the same reals moved about, so fusions, ties and
// levels are those of the other holdings.
// Constrained clustering, which reads single values here and there, keeps
// working through the paged big array (MatrixHolding::Paged) instead.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "analyses/cluster/cluster_tree.h"
#include "analyses/cluster/fusion_strategy.h"
#include "store/big_array.h"

namespace zk {

inline constexpr double kAbsorbedDistance = 1.0e30;
inline constexpr double kAbsorbedSimilarity = -1.0e30;
// The value of every element of an absorbed cluster's row and column.
[[nodiscard]] inline double absorbedMark(bool similarities) {
  return similarities ? kAbsorbedSimilarity : kAbsorbedDistance;
}

// Where the working matrix lives during the run.
enum class MatrixHolding {
  Contiguous,  // copied into a contiguous triangle in memory (the big array is left unchanged)
  Paged,       // the big array itself, modified in place
  Spilled,     // a private row file with overlays in memory, then contiguous when it fits
};

// Bytes the Contiguous holding takes for n objects (the triangle).
[[nodiscard]] int64_t contiguousMatrixBytes(int n);
// Contiguous when the triangle fits in `memoryLeft` bytes (what is left beside
// the array when it is in memory, the work space's budget when it is paged);
// else Paged when the array is in memory, Spilled when it is not.
[[nodiscard]] MatrixHolding chooseMatrixHolding(int n, bool arrayInMemory, int64_t memoryLeft);

struct ClusterOptions {
  FusionStrategy strategy = FusionStrategy::UnweightedPairGroup;
  bool similarities = false;         // larger values are closer
  bool randomizeInputOrder = false;  // shuffle the scan order with `seed`
  bool constrained = false;          // neighbours in input order only; wins over randomize
  uint32_t seed = 0;                 // the generator's seed (randomSeedFromTime)
  MatrixHolding holding = MatrixHolding::Contiguous;
  // Spilled: the bytes the run may hold in memory (overlays, then the
  // triangle). The spill file goes in the directory of the array's work file.
  int64_t memoryBudget = 0;
  // Called once the matrix has been read into memory or the spill file
  // (Contiguous, Spilled), after which the run never looks at it again: the
  // caller may release it and its work file.
  std::function<void()> matrixRead;
};

// One fusion as the fusion table shows it.
struct Fusion {
  int node = 0;             // k, 1..n - 1
  int clusterA = 0;         // the surviving cluster (object number of its slot), group 1
  int clusterB = 0;         // the absorbed cluster, group 2
  double level = 0;         // the fusion level (the chosen similarity or distance)
  int size = 0;             // objects in the fused group
  std::string_view labelA;  // working labels before the fusion: an object's label or "NODE j"
  std::string_view labelB;
};

// Receives each fusion after its node has been made, before the matrix is
// updated. Returning false stops the run (ClusterOutcome::Stopped).
using FusionReporter = std::function<bool(const Fusion&)>;

enum class ClusterOutcome {
  Complete,         // n - 1 fusions; the tree is whole
  NoPairQualifies,  // a search found no pair (values at or beyond the mark, or NaN)
  Stopped,          // the reporter asked to stop
};

// Clusters objects 1..n of `matrix` (n x n, symmetric, rows and columns from
// 1; only off-diagonal elements are read). `labels` holds the n object
// labels in input order. Builds the leaves and one fusion node per fusion in
// `tree` and hands every fusion to `report`. With MatrixHolding::Paged the
// matrix is modified in place and is of no use afterwards; the other
// holdings leave it unchanged. Spilled falls back to Paged when the spill
// file cannot be made (no room, no directory) and for constrained runs. n = 1 gives a
// single leaf and no fusion; n = 0 an empty tree.
[[nodiscard]] ClusterOutcome clusterObjects(BigArray& matrix, int n,
                                            std::span<const std::string> labels,
                                            const ClusterOptions& options, ClusterTree& tree,
                                            const FusionReporter& report);

}  // namespace zk
