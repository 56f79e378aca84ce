// The seven fusion strategies of the cluster analysis and their
// Lance-Williams updates.
//
// When clusters A and B fuse into AB, the value between AB and any other
// cluster K is computed from the old values and the group sizes:
//
//   new = alphaA * d(A,K) + alphaB * d(B,K) + beta * d(A,B) + gamma * |d(A,K) - d(B,K)|
//
// evaluated in exactly that order (products first, then the sums from left to
// right), with every coefficient computed in floating point from the sizes
// nA, nB, nAB = nA + nB and nK:
//
//   strategy                     alphaA           alphaB           beta               gamma
//   1 Unweighted Pair Group      nA/nAB           nB/nAB           0                  0
//   2 Unweighted Centroid        nA/nAB           nB/nAB           -(nA nB)/(nAB nAB) 0
//   3 Weighted Pair Group        0.5              0.5              0                  0
//   4 Weighted Centroid (Median) 0.5              0.5              -0.25              0
//   5 Minimum Variance           (nK+nA)/(nK+nAB) (nK+nB)/(nK+nAB) -nK/(nK+nAB)       0
//   6 Nearest Neighbor           0.5              0.5              0                  -0.5 (+0.5 *)
//   7 Farthest Neighbor          0.5              0.5              0                  +0.5 (-0.5 *)
//   (*) on similarities, where the nearest neighbour has the larger value.
//
// The zero terms are evaluated too, so every strategy gives the bits of the
// formula as written (the nearest and farthest neighbour rules are therefore
// not always bit-identical to taking the smaller or larger value).
// Reference: G. N. Lance and W. T. Williams, "A general theory of
// classificatory sorting strategies", Computer Journal 9 (1967) 373-380.
#pragma once
#include <cmath>
#include <cstdint>
#include <string_view>

namespace zk {

// Settings.clusterMethod, numbered in menu order.
enum class FusionStrategy : uint8_t {
  UnweightedPairGroup = 1,
  UnweightedCentroid,
  WeightedPairGroup,
  WeightedCentroid,
  MinimumVariance,
  NearestNeighbor,
  FarthestNeighbor,
};
inline constexpr int kFusionStrategies = 7;

// The strategy of a Settings.clusterMethod code; codes outside 1..7 give
// Unweighted Pair Group (the default).
[[nodiscard]] FusionStrategy fusionStrategyFromCode(int code);

// "Unweighted Pair Group", ..., "Farthest Neighbor" (menu and defaults item).
[[nodiscard]] std::string_view fusionStrategyName(FusionStrategy strategy);
// "UNWEIGHTED PAIR GROUP AVERAGE METHOD", ... (report heading).
[[nodiscard]] std::string_view fusionStrategyHeading(FusionStrategy strategy);

// The group sizes of one fusion, as reals.
struct FusionSizes {
  double nA = 1, nB = 1, nAB = 2;
};

struct LanceWilliams {
  double alphaA = 0, alphaB = 0, beta = 0, gamma = 0;
};

// The update formula, in the order written above.
inline double lanceWilliamsUpdate(const LanceWilliams& c, double dAK, double dBK, double dAB) {
  return c.alphaA * dAK + c.alphaB * dBK + c.beta * dAB + c.gamma * std::fabs(dAK - dBK);
}

// One small rule per strategy: its coefficients for a fusion of the given
// sizes, seen from a cluster of nK objects. `kDependsOnK` tells whether nK
// enters (only Minimum Variance), so the others are computed once per fusion.
namespace fusion_rule {

struct UnweightedPairGroup {
  static constexpr bool kDependsOnK = false;
  static LanceWilliams coefficients(const FusionSizes& s, double /*nK*/, bool /*similarities*/) {
    return {s.nA / s.nAB, s.nB / s.nAB, 0.0, 0.0};
  }
};

struct UnweightedCentroid {
  static constexpr bool kDependsOnK = false;
  static LanceWilliams coefficients(const FusionSizes& s, double /*nK*/, bool /*similarities*/) {
    return {s.nA / s.nAB, s.nB / s.nAB, -(s.nA * s.nB) / (s.nAB * s.nAB), 0.0};
  }
};

struct WeightedPairGroup {
  static constexpr bool kDependsOnK = false;
  static LanceWilliams coefficients(const FusionSizes&, double, bool) {
    return {0.5, 0.5, 0.0, 0.0};
  }
};

struct WeightedCentroid {
  static constexpr bool kDependsOnK = false;
  static LanceWilliams coefficients(const FusionSizes&, double, bool) {
    return {0.5, 0.5, -0.25, 0.0};
  }
};

struct MinimumVariance {
  static constexpr bool kDependsOnK = true;
  static LanceWilliams coefficients(const FusionSizes& s, double nK, bool /*similarities*/) {
    return {(nK + s.nA) / (nK + s.nAB), (nK + s.nB) / (nK + s.nAB), -nK / (nK + s.nAB), 0.0};
  }
};

struct NearestNeighbor {
  static constexpr bool kDependsOnK = false;
  static LanceWilliams coefficients(const FusionSizes&, double, bool similarities) {
    return {0.5, 0.5, 0.0, similarities ? 0.5 : -0.5};
  }
};

struct FarthestNeighbor {
  static constexpr bool kDependsOnK = false;
  static LanceWilliams coefficients(const FusionSizes&, double, bool similarities) {
    return {0.5, 0.5, 0.0, similarities ? -0.5 : 0.5};
  }
};

}  // namespace fusion_rule

// The coefficients of `strategy` (a switch over the rules above).
[[nodiscard]] LanceWilliams fusionCoefficients(FusionStrategy strategy, const FusionSizes& sizes,
                                               double nK, bool similarities);

}  // namespace zk
