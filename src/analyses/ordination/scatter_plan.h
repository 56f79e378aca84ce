// The layout of one graphic scatterplot, computed without drawing: the
// ranges and scales, the frame, the zero lines, the twelve ticks along x and
// the ten along y with their labels, the axis titles and the position and
// symbol of every point. Back-ends draw the plan through a ScatterPen (the
// graphics raster, the vector picture), so all of them show the same plot.
//
// Coordinates are pixels of a screen whose largest coordinates are X and Y
// (x to the right, y downwards). Texts use the small stroke font at
// magnification 4 when Y <= 200, otherwise the 8 x 8 bitmap font at
// magnification 1; their sizes come from the graphics screen's own metrics,
// so the plan and the raster agree to the pixel.
//
// Layout, with tw and th the width and height of "A":
//   frame     left = width(" -0.00 ") + height("Axis"), top = Y div 20,
//             right = X - X div 40, bottom = Y - (2 height("-0.00") + height("Axis"));
//   area      il = left + tw, ir = right - tw, it = top + th, ib = bottom - th,
//             iw = ir - il, ih = ib - it; sx = iw / (maxX - minX), sy likewise;
//   points    px = round((x - (minX - 1/sx)) sx), py = ih - round((y - (minY - 1/sy)) sy)
//             relative to (il, it);
//   x ticks   t = 0..11 at il + round(iw / 11) t (the rounded step), labelled
//             minX + t (step / iw)(maxX - minX) (the exact step), formatReal 5.2;
//   y ticks   t = 0..9 at ib - round(ih / 9) t, labelled likewise;
//   zero      a vertical line at il + round(|minX sx|) when minX < 0, a
//             horizontal one at ib - round(|minY sy|) when minY < 0, each
//             only where it falls inside the frame.
// Rounding is to the nearest integer, halves away from zero.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics_screen.h"

namespace zk {

// One point of a plot: its two coordinates, the symbol that marks it and
// the label it stands for (kept for pictures that can show it).
struct ScatterPoint {
  double x = 0, y = 0;
  char symbol = ' ';
  std::string label;
};

// The extremes of one coordinate over the points. A coordinate whose values
// are all equal (or a plot without points, taken as 0) gets a range of 1
// centred on the value, so the points sit in the middle and no scale divides
// by zero.
struct AxisRange {
  double min = 0, max = 0;
};
[[nodiscard]] AxisRange xRange(const std::vector<ScatterPoint>& points);
[[nodiscard]] AxisRange yRange(const std::vector<ScatterPoint>& points);

// The symbol of point k (1-based): the first character of its label with
// user labels (a blank for an empty label), else plot symbol (k - 1) mod 83
// of the run state.
[[nodiscard]] char pointSymbol(int k, const std::string& label, bool userLabels);

enum class PlanTextRole { AxisTitle, TickLabel };

struct PlanText {
  int x = 0, y = 0;  // the anchor, placed by the justification
  std::string text;
  platform::HorizontalJustify h = platform::HorizontalJustify::Center;
  platform::VerticalJustify v = platform::VerticalJustify::Center;
  platform::TextDirection direction = platform::TextDirection::Horizontal;
  PlanTextRole role = PlanTextRole::TickLabel;
};

struct PlanLine {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct PlanTick {
  PlanLine mark;
  double value = 0;  // the value the label shows
  PlanText label;
};

struct PlanPoint {
  int px = 0, py = 0;  // in the plotting area (origin at (il, it))
  int x = 0, y = 0;    // on the screen: (il + px, it + py)
  char symbol = ' ';
  std::string label;
};

struct ScatterPlan {
  int axisA = 1, axisB = 2;      // the axes along x and y
  int screenX = 0, screenY = 0;  // the screen's largest coordinates X and Y
  platform::TextFont font = platform::TextFont::Bitmap8x8;
  int magnification = 1;
  int charWidth = 0, charHeight = 0;  // tw and th: the size of "A"

  AxisRange rangeX, rangeY;
  double sx = 0, sy = 0;  // pixels per unit

  int left = 0, top = 0, right = 0, bottom = 0;  // the frame
  int il = 0, ir = 0, it = 0, ib = 0;            // the plotting area
  int iw = 0, ih = 0;

  PlanText titleX, titleY;                    // "Axis a" below, "Axis b" upwards at the left
  std::array<std::array<int, 2>, 5> frame{};  // the frame's path, back to its start
  std::optional<PlanLine> zeroX;              // the vertical line at x = 0
  std::optional<PlanLine> zeroY;              // the horizontal line at y = 0
  std::vector<PlanTick> ticksX;               // 12, from the left
  std::vector<PlanTick> ticksY;               // 10, from the bottom
  std::vector<PlanPoint> points;              // in the order given
};

// The plan of axis a (x) against axis b (y) on a screen of largest
// coordinates screenX and screenY.
[[nodiscard]] ScatterPlan planScatterplot(const std::vector<ScatterPoint>& points, int a, int b,
                                          int screenX, int screenY);

// What a plan is drawn with. Coordinates are screen pixels as in the plan.
class ScatterPen {
 public:
  virtual ~ScatterPen() = default;
  // A straight line, both ends included.
  virtual void line(const PlanLine& line) = 0;
  // A connected path through the points (the frame).
  virtual void path(const std::array<std::array<int, 2>, 5>& points) = 0;
  virtual void text(const PlanText& text) = 0;
  // A point's symbol centred at its screen position.
  virtual void mark(const PlanPoint& point) = 0;
};

// Draws the plan in the order the screen shows it: the titles, the frame,
// the zero lines, the x ticks, the y ticks, then the points.
void drawPlan(const ScatterPlan& plan, ScatterPen& pen);

}  // namespace zk
