// What draws the plots of one scatterplot series: the graphics screen (with
// its printer dump and kept pictures) or the character plot in the report.
// drawScatterplots picks one, reads the points of each pair of axes and
// hands them over; the back-end draws and waits as its medium needs.
#pragma once
#include <vector>

#include "analyses/ordination/scatter_plan.h"

namespace zk {

class ScatterBackend {
 public:
  virtual ~ScatterBackend() = default;
  // The plot of axis a (x) against axis b (y); returns when the user has
  // seen or printed it.
  virtual void drawPlot(const std::vector<ScatterPoint>& points, int a, int b) = 0;
};

}  // namespace zk
