/*
 * Computes, without drawing, where every part of a scatterplot goes, and replays that layout
 * through any ScatterPen. planScatterplot measures the font on a graphics screen of its own and
 * takes the ranges from xRange and yRange. From these it derives the frame, the plotting area and
 * the scales, then places the ticks, zero lines and points. drawPlan issues the pen calls in a
 * fixed order, so raster and vector back-ends draw the same plan.
 */
#include "analyses/ordination/scatter_plan.h"

#include <cmath>

#include "core/number_format.h"
#include "report/table_printer.h"

namespace zk {

namespace {

using platform::HorizontalJustify;
using platform::TextDirection;
using platform::VerticalJustify;

int roundToInt(double v) { return static_cast<int>(std::lround(v)); }

template <typename Coordinate>
AxisRange rangeOf(const std::vector<ScatterPoint>& points, Coordinate coordinate) {
  AxisRange r;
  // With no points, min and max stay 0, and the next step widens them to -0.5..0.5.
  if (!points.empty()) {
    r.min = r.max = coordinate(points.front());
    for (const ScatterPoint& p : points) {
      const double v = coordinate(p);
      if (v < r.min) r.min = v;
      if (v > r.max) r.max = v;
    }
  }
  // A single value 3 becomes 2.5..3.5, keeping max - min at 1 so sx and sy never divide by zero.
  if (r.max == r.min) {
    const double centre = r.min;
    r.min = centre - 0.5;
    r.max = centre + 0.5;
  }
  return r;
}

}  // namespace

AxisRange xRange(const std::vector<ScatterPoint>& points) {
  return rangeOf(points, [](const ScatterPoint& p) { return p.x; });
}

AxisRange yRange(const std::vector<ScatterPoint>& points) {
  return rangeOf(points, [](const ScatterPoint& p) { return p.y; });
}

char pointSymbol(int k, const std::string& label, bool userLabels) {
  // front() needs a non-empty string, so an empty user label gives a blank.
  if (userLabels) return label.empty() ? ' ' : label.front();
  return plotSymbolOfRow(k);
}

ScatterPlan planScatterplot(const std::vector<ScatterPoint>& points, int a, int b, int screenX,
                            int screenY) {
  ScatterPlan p;
  p.axisA = a;
  p.axisB = b;
  p.screenX = screenX;
  p.screenY = screenY;
  // Screens with Y <= 200 use the small stroke font enlarged 4 times; taller ones keep the plan's
  // defaults, the 8 x 8 bitmap font at 1.
  if (screenY <= 200) {
    p.font = platform::TextFont::SmallStroke;
    p.magnification = 4;
  }
  // The screen's own text metrics, so the plan matches what the raster draws.
  platform::GraphicsScreen metrics;
  metrics.setTextStyle(p.font, TextDirection::Horizontal, p.magnification);
  auto width = [&](const char* t) { return metrics.textWidth(t); };
  auto height = [&](const char* t) { return metrics.textHeight(t); };
  p.charWidth = width("A");
  p.charHeight = height("A");
  const int tw = p.charWidth, th = p.charHeight;

  p.rangeX = xRange(points);
  p.rangeY = yRange(points);
  const double minX = p.rangeX.min, maxX = p.rangeX.max;
  const double minY = p.rangeY.min, maxY = p.rangeY.max;

  p.top = screenY / 20;
  p.right = screenX - screenX / 40;
  p.left = width(" -0.00 ") + height("Axis");
  p.bottom = screenY - (2 * height("-0.00") + height("Axis"));
  p.il = p.left + tw;
  p.ir = p.right - tw;
  p.it = p.top + th;
  p.ib = p.bottom - th;
  p.iw = p.ir - p.il;
  p.ih = p.ib - p.it;
  p.sx = p.iw / (maxX - minX);
  p.sy = p.ih / (maxY - minY);

  p.titleX = PlanText{p.left + (p.right - p.left) / 2, screenY - height("Axis") / 2,
                      "Axis " + formatInteger(a),      HorizontalJustify::Center,
                      VerticalJustify::Center,         TextDirection::Horizontal,
                      PlanTextRole::AxisTitle};
  p.titleY =
      PlanText{height("Axis"),          p.top + (p.bottom - p.top) / 2, "Axis " + formatInteger(b),
               HorizontalJustify::Left, VerticalJustify::Center,        TextDirection::Vertical,
               PlanTextRole::AxisTitle};

  p.frame = {{{p.left, p.top},
              {p.left, p.bottom},
              {p.right, p.bottom},
              {p.right, p.top},
              {p.left, p.top}}};

  // A zero line outside the frame (all values on one side of 0 beyond the
  // margin) would be drawn across the labels or off the screen: left out.
  if (minX < 0) {
    // Example: minX -2, maxX 2 and iw 400 give sx 100, so the line lies 200 pixels right of il,
    // midway across the area.
    const int x = p.il + roundToInt(std::fabs(minX * p.sx));
    if (x <= p.right) p.zeroX = PlanLine{x, p.top, x, p.bottom};
  }
  if (minY < 0) {
    const int y = p.ib - roundToInt(std::fabs(minY * p.sy));
    if (y >= p.top) p.zeroY = PlanLine{p.left, y, p.right, y};
  }

  // Positions step by the rounded width and labels by the exact one. With iw 400 the step is
  // 36.36, so ticks fall at il + 36 t and the last at il + 396, while ir is il + 400. Its label is
  // still exactly maxX, since (stepX / iw) t is t / 11.
  const double stepX = p.iw / 11.0;
  for (int t = 0; t <= 11; ++t) {
    const int x = p.il + roundToInt(stepX) * t;
    PlanTick tick;
    tick.mark = PlanLine{x, p.bottom, x, p.bottom + th / 2};
    tick.value = minX + t * (stepX / p.iw) * (maxX - minX);
    tick.label = PlanText{x, p.bottom + (4 * height("-0.00")) / 3, formatReal(tick.value, 5, 2)};
    p.ticksX.push_back(tick);
  }
  const double stepY = p.ih / 9.0;
  for (int t = 0; t <= 9; ++t) {
    const int y = p.ib - roundToInt(stepY) * t;
    PlanTick tick;
    tick.mark = PlanLine{p.left, y, p.left - tw / 2, y};
    tick.value = minY + t * (stepY / p.ih) * (maxY - minY);
    tick.label = PlanText{p.left - (width("-0.00") / 4) * 3, y, formatReal(tick.value, 5, 2)};
    p.ticksY.push_back(tick);
  }

  p.points.reserve(points.size());
  for (const ScatterPoint& q : points) {
    PlanPoint pt;
    // Subtracting minX - 1/sx adds one pixel: x = minX gives px 1 and x = maxX gives iw + 1.
    // Likewise y = minY gives py ih - 1, and y = maxY gives -1, one pixel above the area.
    pt.px = roundToInt((q.x - (minX - 1 / p.sx)) * p.sx);
    pt.py = p.ih - roundToInt((q.y - (minY - 1 / p.sy)) * p.sy);
    pt.x = p.il + pt.px;
    pt.y = p.it + pt.py;
    pt.symbol = q.symbol;
    pt.label = q.label;
    p.points.push_back(std::move(pt));
  }
  return p;
}

// Titles come first and points last, so on the raster the marks are drawn over the lines and
// labels.
void drawPlan(const ScatterPlan& plan, ScatterPen& pen) {
  pen.text(plan.titleX);
  pen.text(plan.titleY);
  pen.path(plan.frame);
  if (plan.zeroX) pen.line(*plan.zeroX);
  if (plan.zeroY) pen.line(*plan.zeroY);
  for (const PlanTick& t : plan.ticksX) {
    pen.line(t.mark);
    pen.text(t.label);
  }
  for (const PlanTick& t : plan.ticksY) {
    pen.line(t.mark);
    pen.text(t.label);
  }
  for (const PlanPoint& pt : plan.points) pen.mark(pt);
}

}  // namespace zk
