/*
 * Draws scatterplot plans on the graphics screen, dumps that screen to a dot-matrix printer, and
 * runs the show-and-wait cycle of a graphic plot. GraphicScatterBackend plans the plot for the
 * screen's size and draws it through RasterScatterPen via drawPlanOnScreen. It then hands the plan
 * and screen to the keeper, and either dumps at once or waits on waitForPlotKey. bandBytes builds
 * the dump band by band, either whole in memory or sent piece by piece.
 */
#include "analyses/ordination/scatter_raster.h"

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/screen.h"
#include "tui/colours.h"

namespace zk {

using platform::GraphicsScreen;

RasterScatterPen::RasterScatterPen(GraphicsScreen& screen, const ScatterPlan& plan)
    : screen_(screen), font_(plan.font), magnification_(plan.magnification) {}

void RasterScatterPen::line(const PlanLine& l) { screen_.line(l.x1, l.y1, l.x2, l.y2); }

void RasterScatterPen::path(const std::array<std::array<int, 2>, 5>& points) {
  screen_.moveTo(points[0][0], points[0][1]);
  for (std::size_t i = 1; i < points.size(); ++i) screen_.lineTo(points[i][0], points[i][1]);
}

void RasterScatterPen::text(const PlanText& t) {
  // Style and justification are set on every call, because the texts differ in direction and
  // justification.
  screen_.setTextStyle(font_, t.direction, magnification_);
  screen_.setTextJustify(t.h, t.v);
  screen_.outTextXY(t.x, t.y, t.text);
}

void RasterScatterPen::mark(const PlanPoint& p) {
  // The symbols are placed in the plotting area's own coordinates, without
  // clipping, so a point on the margin is still drawn whole.
  screen_.setViewport(p.x - p.px, p.y - p.py, screen_.maxX(), screen_.maxY(), false);
  screen_.setTextStyle(font_, platform::TextDirection::Horizontal, magnification_);
  screen_.setTextJustify(platform::HorizontalJustify::Center, platform::VerticalJustify::Center);
  screen_.outTextXY(p.px, p.py, std::string(1, p.symbol));
  screen_.fullViewport();
}

void drawPlanOnScreen(const ScatterPlan& plan, GraphicsScreen& screen) {
  screen.fullViewport();
  screen.clear();
  RasterScatterPen pen(screen, plan);
  drawPlan(plan, pen);
}

int dumpDensity(const GraphicsScreen& screen) {
  if (screen.maxY() <= 200) return 1;
  if (screen.maxX() <= 640) return 5;
  return 6;
}

namespace {

constexpr char kEsc = 27;

// The bytes of one band of 8 pixel rows from `firstRow`.
std::string bandBytes(const GraphicsScreen& screen, int firstRow, int density) {
  const int columns = screen.maxX() + 1;
  std::string out;
  out.reserve(static_cast<std::size_t>(columns) + 6);
  if (density == 1) {
    out += kEsc;
    out += 'L';
  } else {
    out += kEsc;
    out += '*';
    out += static_cast<char>(density);
  }
  // Example: 640 columns give 128, then 2.
  out += static_cast<char>(columns % 256);
  out += static_cast<char>(columns / 256);
  const std::vector<uint8_t>& pixels = screen.pixels();
  const int width = screen.width(), height = screen.height();
  const int background = screen.background();
  for (int x = 0; x < columns; ++x) {
    unsigned bits = 0;
    for (int r = 0; r < 8; ++r) {
      // Row firstRow + 3 sets bit 16. Rows past the screen's height stay 0, as in the last band
      // when Y + 1 is not a multiple of 8.
      const int y = firstRow + r;
      if (y < height && x < width && pixels[static_cast<std::size_t>(y) * width + x] != background)
        bits |= 128u >> r;
    }
    out += static_cast<char>(bits);
  }
  out += '\n';
  return out;
}

int normalDensity(int density) {
  int d = density % 7;
  if (d < 0) d += 7;
  // Examples: 12 gives 5, then 4; -3 gives 4 after adding 7; 7 gives 0, then 4. So the 5 from
  // dumpDensity is sent as 4.
  if (d == 0 || d == 5) d = 4;
  return d;
}

}  // namespace

std::string epsonDumpBytes(const GraphicsScreen& screen, int density) {
  const int d = normalDensity(density);
  std::string out = {kEsc, '3', 24};
  for (int band = 0; band <= screen.maxY() / 8; ++band) out += bandBytes(screen, band * 8, d);
  out += kEsc;
  out += '2';
  return out;
}

bool dumpScreenToPrinter(const GraphicsScreen& screen, platform::Printer& printer) {
  if (!printer.ready()) {
    beep();
    return false;
  }
  const int d = normalDensity(dumpDensity(screen));
  auto send = [&](const std::string& bytes) {
    if (printer.write(bytes) == 0) return true;
    beep();
    return false;
  };
  // Sent in pieces so that a failing write stops the dump at that point, unlike epsonDumpBytes,
  // which builds every byte first.
  if (!send(std::string{kEsc, '3', 24})) return false;
  for (int band = 0; band <= screen.maxY() / 8; ++band)
    if (!send(bandBytes(screen, band * 8, d))) return false;
  return send(std::string{kEsc, '2'});
}

GraphicScatterBackend::GraphicScatterBackend(GraphicsScreen& screen, platform::Printer& printer,
                                             bool printFlag, Keeper keep)
    : screen_(screen), printer_(printer), printFlag_(printFlag), keep_(std::move(keep)) {}

void GraphicScatterBackend::drawPlot(const std::vector<ScatterPoint>& points, int a, int b) {
  const ScatterPlan plan = planScatterplot(points, a, b, screen_.maxX(), screen_.maxY());
  drawPlanOnScreen(plan, screen_);
  screen_.update();
  // The keeper runs before any print or wait, so the pictures are written whatever key follows.
  if (keep_) keep_(plan, screen_);
  if (printFlag_) {
    (void)dumpScreenToPrinter(screen_, printer_);
    return;
  }
  for (;;) {
    const platform::Key k = waitForPlotKey(screen_);
    if (k.ch != 'P' && k.ch != 'p') return;
    (void)dumpScreenToPrinter(screen_, printer_);
  }
}

platform::Key waitForPlotKey(GraphicsScreen& screen) {
  auto& terminal = platform::screen();
  // Without a window nothing is polled: a key queued on the screen is taken, else the terminal
  // read waits.
  if (!screen.hasWindow()) return screen.keyPressed() ? screen.readKey() : readKey();
  screen.update();
  terminal.refresh();
  for (;;) {
    if (screen.keyPressed()) return screen.readKey();
    // If the window closes during the wait, the terminal read takes over.
    if (!screen.hasWindow()) return readKey();
    if (terminal.keyPressed()) return readKey();
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
}

}  // namespace zk
