// Pictures of a graphic scatterplot that users keep beside the report: the
// screen as seen, as a PNG of its 16 colours, and the same plan drawn as
// vectors in an SVG (black lines on no ground, with real text for the tick
// labels, the axis titles and the point labels, and one round mark per
// point), both through the program's one picture export.
//
// Names: the report's name without its extension, "-", axis a, "-", axis b
// and ".png" or ".svg" ("POND.OUT" gives "POND-1-2.png" for axes 1 and 2),
// in the report's directory. An ordination that plots two tables (loadings
// and scores) writes a second series into the same report: its pictures
// carry "_2" after the stem ("POND_2-1-2.png"), a third "_3", and so on. The SVG page is (X + 1) x
// (Y + 1) points, one point per screen pixel, so its coordinates are the plan's.
#pragma once
#include <string>
#include <string_view>

#include "analyses/ordination/scatter_plan.h"
#include "platform/graphics_screen.h"
#include "report/report.h"

namespace zk {

// The picture name of the plot of axes a and b for the report `reportName`.
[[nodiscard]] std::string pictureName(const std::string& reportName, int a, int b,
                                      std::string_view extension, int series = 1);

// The plan as a vector picture (the format by the name's extension). I/O result.
[[nodiscard]] int writePlanPicture(const ScatterPlan& plan, const std::string& path);
// The screen's pixels as a PNG in the screen's colours. I/O result.
[[nodiscard]] int writeScreenPng(const platform::GraphicsScreen& screen, const std::string& path);

// Writes both pictures of the plot next to the report's file and names each
// in a report-only line ("Scatterplot of axis 1 against axis 2 written to
// POND-1-2.png"). A picture that cannot be written is named with the reason
// instead; the analysis goes on either way.
void keepScatterPictures(Report& report, const ScatterPlan& plan,
                         const platform::GraphicsScreen& screen, int series = 1);

}  // namespace zk
