/*
 * Writes the fusion table heading, with the level column's title chosen by strategy and similarity
 * flag, and formats each Fusion as one fixed-width line through the report primitives.
 */
#include "analyses/cluster/fusion_table.h"

#include "core/number_format.h"

namespace zk {

std::string fusionTableColumns(FusionStrategy strategy, bool similarities) {
  // Tested before the similarity flag, so Minimum Variance shows sum of squares even on
  // similarities.
  if (strategy == FusionStrategy::MinimumVariance) {
    return "NODE    GROUP 1    GROUP 2      SUM OF SQUARES   IN FUSED GROUP";
  }
  if (similarities) return "NODE    GROUP 1    GROUP 2         SIMILARITY    IN FUSED GROUP";
  return "NODE    GROUP 1    GROUP 2      DISSIMILARITY    IN FUSED GROUP";
}

void writeFusionTableHeading(Report& report, FusionStrategy strategy, bool similarities) {
  reportBlankLine(report);
  reportLine(report, std::string(48, ' ') + "NUMBER OF OBJECTS");
  reportLine(report, fusionTableColumns(strategy, similarities));
  reportNewLine(report);
}

void writeFusionLine(Report& report, const Fusion& fusion, int decimals) {
  reportText(report, formatReal(fusion.node, 3, 0) + "    ");
  reportField(report, fusion.labelA, 9);
  reportText(report, "   ");
  reportField(report, fusion.labelB, 9);
  // The group size is formatted like the node number, as a real with no decimals.
  reportLine(report, "     " + formatReal(fusion.level, 11, decimals) + std::string(15, ' ') +
                         formatReal(fusion.size, 2, 0));
}

}  // namespace zk
