/*
 * Turns menu codes into strategies, gives each strategy its menu name and report heading, and
 * hands the Lance-Williams coefficients of a fusion to the matching rule in fusion_strategy.h. The
 * texts come from one table read by position, so its rows must stay in enum order. Codes from
 * settings enter through fusionStrategyFromCode, which yields only the seven strategies.
 */
#include "analyses/cluster/fusion_strategy.h"

#include <array>

namespace zk {

namespace {

struct StrategyTexts {
  std::string_view name;
  std::string_view heading;
};

// Row i - 1 holds the texts of the strategy numbered i, e.g. row 4 is Minimum Variance (5).
constexpr std::array<StrategyTexts, kFusionStrategies> kTexts = {{
    {"Unweighted Pair Group", "UNWEIGHTED PAIR GROUP AVERAGE METHOD"},
    {"Unweighted Centroid", "UNWEIGHTED CENTROID METHOD"},
    {"Weighted Pair Group", "WEIGHTED PAIR GROUP AVERAGE METHOD"},
    {"Weighted Centroid (Median)", "WEIGHTED CENTROID (MEDIAN) METHOD"},
    {"Minimum Variance", "MINIMUM VARIANCE METHOD"},
    {"Nearest Neighbor", "NEAREST NEIGHBOR METHOD"},
    {"Farthest Neighbor", "FARTHEST NEIGHBOR METHOD"},
}};

// The enum starts at 1, hence the minus one; strategy must be one of the seven enumerators.
const StrategyTexts& textsOf(FusionStrategy strategy) {
  return kTexts[static_cast<std::size_t>(strategy) - 1];
}

}  // namespace

// Code 5 gives MinimumVariance; 0, negative codes and 8 all give UnweightedPairGroup.
FusionStrategy fusionStrategyFromCode(int code) {
  if (code < 1 || code > kFusionStrategies) return FusionStrategy::UnweightedPairGroup;
  return static_cast<FusionStrategy>(code);
}

std::string_view fusionStrategyName(FusionStrategy strategy) { return textsOf(strategy).name; }

std::string_view fusionStrategyHeading(FusionStrategy strategy) {
  return textsOf(strategy).heading;
}

LanceWilliams fusionCoefficients(FusionStrategy strategy, const FusionSizes& sizes, double nK,
                                 bool similarities) {
  switch (strategy) {
    case FusionStrategy::UnweightedPairGroup:
      return fusion_rule::UnweightedPairGroup::coefficients(sizes, nK, similarities);
    case FusionStrategy::UnweightedCentroid:
      return fusion_rule::UnweightedCentroid::coefficients(sizes, nK, similarities);
    case FusionStrategy::WeightedPairGroup:
      return fusion_rule::WeightedPairGroup::coefficients(sizes, nK, similarities);
    case FusionStrategy::WeightedCentroid:
      return fusion_rule::WeightedCentroid::coefficients(sizes, nK, similarities);
    case FusionStrategy::MinimumVariance:
      return fusion_rule::MinimumVariance::coefficients(sizes, nK, similarities);
    case FusionStrategy::NearestNeighbor:
      return fusion_rule::NearestNeighbor::coefficients(sizes, nK, similarities);
    case FusionStrategy::FarthestNeighbor:
      return fusion_rule::FarthestNeighbor::coefficients(sizes, nK, similarities);
  }
  // Reached only when strategy holds none of the enumerators; the fusion is then computed as
  // Unweighted Pair Group.
  return fusion_rule::UnweightedPairGroup::coefficients(sizes, nK, similarities);
}

}  // namespace zk
