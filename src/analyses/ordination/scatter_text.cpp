/*
 * Lays a scatterplot out as text lines and writes them through the report. textPlotLines scales
 * the points onto a grid of counted cells, then builds each display line from a margin label and
 * the cell characters, followed by three lines of x-axis labelling. writeTextPlot takes the size
 * from Settings, sends the lines to the report and, on the screen, pauses after plots of the
 * normal size. TextScatterBackend passes its report and each plot's points to writeTextPlot.
 */
#include "analyses/ordination/scatter_text.h"

#include <algorithm>
#include <cmath>

#include "core/number_format.h"
#include "core/settings.h"
#include "platform/screen.h"
#include "tui/colours.h"

namespace zk {

namespace {
// std::lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int roundToInt(double v) { return static_cast<int>(std::lround(v)); }
}  // namespace

std::vector<std::string> textPlotLines(const std::vector<ScatterPoint>& points, int a, int b,
                                       bool wide) {
  const int H = wide ? kWideTextPlotLines : kTextPlotLines;
  const int W = wide ? kWideTextPlotColumns : kTextPlotColumns;
  const AxisRange rx = xRange(points), ry = yRange(points);
  const double sx = W / (rx.max - rx.min);
  const double sy = H / (ry.max - ry.min);
  // With minY >= 0 (or minX >= 0) the value is 0, which no display line k (1..H) or column (1..W)
  // matches, so no zero axis is drawn.
  const int zeroCol = rx.min < 0 ? roundToInt(std::fabs(rx.min * sx)) : 0;
  const int zeroLine = ry.min < 0 ? H - roundToInt(std::fabs(ry.min * sy)) : 0;

  // cells[row][column], grid rows 1..H from the bottom, columns 1..W.
  struct Cell {
    int count = 0;
    char symbol = ' ';
  };
  std::vector<std::vector<Cell>> cells(H + 1, std::vector<Cell>(W + 1));
  for (const ScatterPoint& p : points) {
    // The expression equals round((x - minX) sx + 1): with W = 70, minX = -2 and maxX = 5, sx =
    // 10, so x = -2 lands in column 1 and x = 5 gives 71, clamped to 70.
    const int cx = std::clamp(roundToInt((p.x - (rx.min - 1 / sx)) * sx), 1, W);
    const int cy = std::clamp(roundToInt((p.y - (ry.min - 1 / sy)) * sy), 1, H);
    Cell& c = cells[cy][cx];
    // Only the first point in a cell sets its symbol; later points only raise the count.
    if (++c.count == 1) c.symbol = p.symbol;
  }

  std::vector<std::string> lines;
  lines.reserve(H + 3);
  for (int k = 1; k <= H; ++k) {
    std::string line;
    if (k == 1) {
      line = formatReal(ry.max, 6, 2) + "|";
    } else if (k == 3) {
      line = "AXIS  |";
    } else if (k == 4) {
      line = formatReal(b, 3, 0) + "   |";
    } else if (k == H) {
      line = formatReal(ry.min, 6, 2) + "|";
    } else if (k == zeroLine) {
      line = "     0|";
    } else {
      line = "      |";
    }
    const std::vector<Cell>& row = cells[H + 1 - k];
    for (int col = 1; col <= W; ++col) {
      const Cell& c = row[col];
      // Points win over the axes, and on the zero line the dash wins over the zero-column bar
      // where they cross.
      if (c.count == 1) {
        line += c.symbol;
      } else if (c.count >= 10) {
        line += '*';
      } else if (c.count >= 2) {
        line += static_cast<char>('0' + c.count);
      } else if (k == zeroLine) {
        line += '-';
      } else if (col == zeroCol) {
        line += '|';
      } else {
        line += ' ';
      }
    }
    lines.push_back(std::move(line));
  }
  lines.push_back("       -" + std::string(W, '-'));
  std::string under(W - 7, ' ');
  // The bounds keep the index inside `under`: zeroCol 4 writes under[0], and zeroCol W - 4 writes
  // under[W - 8], its last character.
  if (zeroCol > 3 && zeroCol - 3 <= W - 7) under[zeroCol - 4] = '0';
  lines.push_back(reportNumberText(rx.min, 10, 2) + under + reportNumberText(rx.max, 6, 2));
  lines.push_back(std::string(W, ' ') + " AXIS " + formatInteger(a));
  return lines;
}

void writeTextPlot(Report& report, const std::vector<ScatterPoint>& points, int a, int b) {
  const Settings& st = settings();
  auto& s = platform::screen();
  const std::vector<std::string> lines = textPlotLines(points, a, b, st.wideTextPlots);
  if (st.screenOutput) s.clearWindow();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    reportText(report, lines[i]);
    if (i + 1 < lines.size()) reportNewLine(report);
  }
  if (st.screenOutput && !st.wideTextPlots) {
    s.gotoXY(1, s.whereY());
    s.write("Press any key to continue...");
    (void)readKey();
  }
}

}  // namespace zk
