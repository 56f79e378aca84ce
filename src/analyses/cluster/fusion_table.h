// The fusion table of the cluster analysis report: its three-line heading
// and one line per fusion, written through the report primitives (echoed on
// the screen when the destination includes it).
//
// Heading: a blank line, 48 spaces and "NUMBER OF OBJECTS", then
//   "NODE    GROUP 1    GROUP 2      SUM OF SQUARES   IN FUSED GROUP"  (Minimum Variance)
//   "NODE    GROUP 1    GROUP 2         SIMILARITY    IN FUSED GROUP"  (other, similarities)
//   "NODE    GROUP 1    GROUP 2      DISSIMILARITY    IN FUSED GROUP"  (other, distances)
// and a line end. A fusion line: the node number in 3 columns, 4 spaces, the
// two group labels right-aligned in 8 columns and a space each with 3 spaces
// between them, 5 spaces, the level in 11 columns with `decimals` decimals,
// 15 spaces and the size of the fused group in 2 columns.
#pragma once
#include <string>

#include "analyses/cluster/clustering.h"
#include "report/report.h"

namespace zk {

// The second heading line for the strategy and the similarity flag.
[[nodiscard]] std::string fusionTableColumns(FusionStrategy strategy, bool similarities);

void writeFusionTableHeading(Report& report, FusionStrategy strategy, bool similarities);
void writeFusionLine(Report& report, const Fusion& fusion, int decimals);

}  // namespace zk
