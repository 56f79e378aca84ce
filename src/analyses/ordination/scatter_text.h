// The character plot of one scatterplot, written into the report.
//
// The grid has H lines by W columns (55 x 110 wide, else 22 x 70). With
// sx = W / (maxX - minX) and sy = H / (maxY - minY), point k goes to column
// round((x - (minX - 1/sx)) sx) and grid row round((y - (minY - 1/sy)) sy),
// both clamped into the grid; display line k shows grid row H + 1 - k.
// A cell shows the symbol of its one point, the count 2..9 of the points
// that share it, or "*" for ten or more (counted, so a label that begins
// with a digit or "*" does not pass for a count).
//
// Each display line starts with a 7-character margin: maxY on line 1,
// "AXIS" on line 3, b on line 4, minY on line H, "0" on the zero line
// (H - round(|minY sy|) when minY < 0), blanks otherwise, each ended by "|".
// A blank cell shows "-" on the zero line, "|" in the zero column
// (round(|minX sx|) when minX < 0), else a blank. Under the grid: a row of
// dashes, minX and maxX with "0" under the zero column (when it is beyond
// column 3 and inside the grid), and W blanks, " AXIS " and a, which the
// caller ends.
#pragma once
#include <string>
#include <vector>

#include "analyses/ordination/scatter_backend.h"
#include "analyses/ordination/scatter_plan.h"
#include "report/report.h"

namespace zk {

inline constexpr int kTextPlotLines = 22, kTextPlotColumns = 70;
inline constexpr int kWideTextPlotLines = 55, kWideTextPlotColumns = 110;

// The lines of the plot of axis a (x) against axis b (y): H grid lines, the
// dash line, the number line and the axis line (H + 3 texts, none with a
// line end).
[[nodiscard]] std::vector<std::string> textPlotLines(const std::vector<ScatterPoint>& points, int a,
                                                     int b, bool wide);

// Writes the plot through the report (echoed on the screen while
// Settings.screenOutput is set): the screen is cleared first, and after a
// plot of the normal size "Press any key to continue..." is written at the
// start of the screen line and a key awaited. The last line is left without
// its line end.
void writeTextPlot(Report& report, const std::vector<ScatterPoint>& points, int a, int b);

// The character plots as a back-end.
class TextScatterBackend : public ScatterBackend {
 public:
  explicit TextScatterBackend(Report& report) : report_(report) {}
  void drawPlot(const std::vector<ScatterPoint>& points, int a, int b) override {
    writeTextPlot(report_, points, a, b);
  }

 private:
  Report& report_;
};

}  // namespace zk
