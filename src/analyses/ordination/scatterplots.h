// The scatterplots of an ordination: the rows of a table of scores plotted
// against each pair of the first A axes, on the graphics screen (with a dump
// to a dot-matrix printer and, when the report goes to a file, a PNG and an
// SVG picture beside it) or as character plots in the report.
//
// One call:
//  1. A: Settings.plotsPerAnalysis, at most K' (AxesKept, or 2 when AxesKept
//     is 1); a negative setting asks "How many axes do you want plotted? "
//     for 0..K' (default 2). A = 0 returns at once; A = 1 plots 2 axes.
//  2. The whole screen is cleared. Graphic mode when
//     Settings.graphicScatterplots is set and the graphics screen opens;
//     otherwise (after "Graphics error: " and the reason, "Text mode will be
//     used instead", which also clears the setting) text mode.
//  3. The print flag: always in text mode; in graphic mode when
//     Settings.epsonGraphics is set and the report goes to the printer.
//  4. Plots (1,2), (1,3), ..., (1,A), (2,3), ..., (A-1,A). Before plots
//     1, 1 + plotsPerPage, ... a form feed goes to the report stream when the
//     print flag is on. Plot axis a reads table column report.sortOrder(a);
//     a character plot is followed by two empty report-only lines.
//  5. The graphics screen is closed. With breakPageAfter and the print flag a
//     form feed follows; in graphic mode also the printer's reset and start
//     codes. The screen is cleared and the title box drawn again.
// The series stops early when `proceed` is cleared (a report write failed).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics_screen.h"
#include "platform/printer.h"
#include "report/report.h"
#include "store/big_array.h"

namespace zk {

// The devices a series uses. Unset members mean the program's own: the
// graphics screen opened in a window, reportPrinter(). Tests give an
// offscreen raster and a printer of their own.
struct ScatterDevices {
  platform::GraphicsScreen* screen = nullptr;
  // Opens `screen` in `mode`; false with the reason in `why`.
  std::function<bool(platform::GraphicsScreen& screen, platform::GraphicsMode mode,
                     std::string* why)>
      open;
  platform::Printer* printer = nullptr;
};

// Draws all plots of one table: n points, point k (1..n) in table row k
// with label labels[k - 1] (blank when missing); axis a in table column
// report.sortOrder(a) (cells outside the table read as 0). Returns when the
// user has seen or printed the last plot.
void drawScatterplots(BigArray& table, const std::vector<std::string>& labels, int n, int axesKept,
                      bool breakPageAfter, Report& report);
void drawScatterplots(BigArray& table, const std::vector<std::string>& labels, int n, int axesKept,
                      bool breakPageAfter, Report& report, const ScatterDevices& devices);

// True while the scatterplots show the graphics screen.
[[nodiscard]] bool graphicsActive();

// The pairs of axes of a series of A axes, in plotting order.
[[nodiscard]] std::vector<std::pair<int, int>> scatterplotPairs(int axes);

}  // namespace zk
