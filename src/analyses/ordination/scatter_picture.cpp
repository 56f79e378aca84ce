/*
 * Turns a scatterplot into the two pictures kept beside the report. keepScatterPictures derives
 * each file name from the report's output name with pictureName. It writes the screen's pixels as
 * a PNG through writeScreenPng, then draws the same plan as vectors through writePlanPicture.
 * There the file-local VectorScatterPen maps each ScatterPen call onto the picture's lines,
 * polylines, texts and marks. Each write yields an I/O result that becomes one report-only line.
 */
#include "analyses/ordination/scatter_picture.h"

#include <array>

#include "core/io_state.h"
#include "core/number_format.h"
#include "platform/picture_export.h"

namespace zk {

namespace {

using platform::HorizontalJustify;
using platform::Picture;
using platform::TextAnchor;
using platform::TextBaseline;
using platform::VerticalJustify;

// The part after the last '/', or the whole path when it has none, so report lines name the file
// without its directory.
std::string baseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Draws a plan on a vector page, one point per pixel.
class VectorScatterPen : public ScatterPen {
 public:
  // The page is screenX + 1 wide, as the picture created in writePlanPicture; with charHeight 8
  // the labels and titles are 10 points and the marks 4.
  VectorScatterPen(Picture& picture, const ScatterPlan& plan)
      : pic_(picture),
        pageWidth_(plan.screenX + 1),
        labelSize_(plan.charHeight * 1.25),
        titleSize_(plan.charHeight * 1.25),
        markSize_(plan.charHeight * 0.5) {}

  void line(const PlanLine& l) override { pic_.line(l.x1, l.y1, l.x2, l.y2); }

  // The five corners of the frame, the last equal to the first, become one polyline in page
  // coordinates.
  void path(const std::array<std::array<int, 2>, 5>& points) override {
    std::array<std::array<double, 2>, 5> p{};
    for (std::size_t i = 0; i < points.size(); ++i)
      p[i] = {double(points[i][0]), double(points[i][1])};
    pic_.polyline(p);
  }

  void text(const PlanText& t) override {
    const double size = t.role == PlanTextRole::AxisTitle ? titleSize_ : labelSize_;
    if (t.direction == platform::TextDirection::Horizontal) {
      pic_.text(t.x, t.y, t.text, size, anchorOf(t.h), baselineOf(t.v), 0);
      return;
    }
    // Reading upwards: the tops of the letters face left, the text's start
    // is at the bottom.
    const TextBaseline across = t.h == HorizontalJustify::Left    ? TextBaseline::Top
                                : t.h == HorizontalJustify::Right ? TextBaseline::Bottom
                                                                  : TextBaseline::Middle;
    const TextAnchor along = t.v == VerticalJustify::Top      ? TextAnchor::Right
                             : t.v == VerticalJustify::Bottom ? TextAnchor::Left
                                                              : TextAnchor::Centre;
    pic_.text(t.x, t.y, t.text, size, along, across, 90);
  }

  void mark(const PlanPoint& p) override {
    pic_.mark(p.x, p.y, markSize_, platform::MarkShape::Circle, true);
    // Blanks at both ends are trimmed; a label of only blanks ends empty, since the second erase
    // then starts at 0, and the point's symbol is shown instead.
    std::string label = p.label;
    label.erase(0, label.find_first_not_of(' '));
    label.erase(label.find_last_not_of(' ') + 1);
    if (label.empty()) label = std::string(1, p.symbol);
    // Right of the mark, or left of it where the label would run off the
    // page (a sans-serif letter is taken as at most 0.6 of the size wide).
    const double width = 0.6 * labelSize_ * static_cast<double>(label.size());
    // Example: labelSize 10 and label "ABC" need 18; with markSize 4, a point at x 630 on a 640
    // page gives 652 > 640, so the label goes left, anchored at its right end.
    if (p.x + markSize_ + width <= pageWidth_) {
      pic_.text(p.x + markSize_, p.y, label, labelSize_, TextAnchor::Left, TextBaseline::Middle, 0);
    } else {
      pic_.text(p.x - markSize_, p.y, label, labelSize_, TextAnchor::Right, TextBaseline::Middle,
                0);
    }
  }

 private:
  static TextAnchor anchorOf(HorizontalJustify h) {
    return h == HorizontalJustify::Left    ? TextAnchor::Left
           : h == HorizontalJustify::Right ? TextAnchor::Right
                                           : TextAnchor::Centre;
  }
  static TextBaseline baselineOf(VerticalJustify v) {
    return v == VerticalJustify::Top      ? TextBaseline::Top
           : v == VerticalJustify::Bottom ? TextBaseline::Bottom
                                          : TextBaseline::Middle;
  }

  Picture& pic_;
  double pageWidth_;
  double labelSize_, titleSize_, markSize_;
};

}  // namespace

std::string pictureName(const std::string& reportName, int a, int b, std::string_view extension,
                        int series) {
  // The extension begins at the last "." of the file's own name, unless that
  // is its first character (".out" is a name, not an extension).
  const std::size_t slash = reportName.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = reportName.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > nameStart;
  // Examples: "POND.OUT" gives the stem "POND"; in "dir.x/name" the dot comes before the name, so
  // the whole path is the stem and the result is "dir.x/name-1-2.png"; series 2 of "POND.OUT"
  // gives "POND_2-1-2.png".
  std::string stem = hasExtension ? reportName.substr(0, dot) : reportName;
  if (series > 1) stem += "_" + formatInteger(series);
  return stem + "-" + formatInteger(a) + "-" + formatInteger(b) + std::string(extension);
}

int writePlanPicture(const ScatterPlan& plan, const std::string& path) {
  Picture pic;
  // A picture that cannot be created returns its result at once, without finish.
  if (const int rc = pic.create(path, plan.screenX + 1, plan.screenY + 1); rc != 0) return rc;
  pic.setColour({0, 0, 0});
  pic.setLineWidth(0.75);
  VectorScatterPen pen(pic, plan);
  // All drawing goes through drawPlan, so the vector picture holds the screen's elements in the
  // screen's order.
  drawPlan(plan, pen);
  return pic.finish();
}

int writeScreenPng(const platform::GraphicsScreen& screen, const std::string& path) {
  std::array<platform::Rgb, 16> palette{};
  const auto& colours = platform::graphicsPalette();
  // Each entry is split by shifts into red from bits 16..23, green from 8..15 and blue from 0..7,
  // and each cast keeps the low byte: 0x00AA55 gives {0, 0xAA, 0x55}.
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = {static_cast<uint8_t>(colours[i] >> 16), static_cast<uint8_t>(colours[i] >> 8),
                  static_cast<uint8_t>(colours[i])};
  }
  return platform::writeIndexedPng(path, screen.width(), screen.height(), screen.pixels(), palette);
}

void keepScatterPictures(Report& report, const ScatterPlan& plan,
                         const platform::GraphicsScreen& screen, int series) {
  const std::string what = "Scatterplot of axis " + formatInteger(plan.axisA) + " against axis " +
                           formatInteger(plan.axisB);
  // Each result becomes its own line, so a PNG that fails still lets the SVG be attempted and
  // reported.
  auto note = [&](const std::string& path, int rc) {
    if (rc == 0) {
      reportOnlyLine(report, what + " written to " + baseName(path));
    } else {
      reportOnlyLine(report, what + " not written to " + baseName(path) + ": " + ioMessage(rc));
    }
  };
  const std::string& name = report.outputFileName();
  const std::string png = pictureName(name, plan.axisA, plan.axisB, ".png", series);
  note(png, writeScreenPng(screen, png));
  const std::string svg = pictureName(name, plan.axisA, plan.axisB, ".svg", series);
  note(svg, writePlanPicture(plan, svg));
}

}  // namespace zk
