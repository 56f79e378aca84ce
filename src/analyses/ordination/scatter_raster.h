// The graphic scatterplot on the graphics screen and its dump to an
// Epson-compatible dot-matrix printer.
//
// Dump bytes, for a screen of largest coordinates X and Y and density d
// (taken modulo 7; 0 and 5 become 4):
//   ESC "3" 24                       line spacing 24/216 inch
//   for band = 0 .. Y div 8:
//     ESC "L"  (d = 1) or ESC "*" d  the graphics mode
//     (X + 1) mod 256, (X + 1) div 256   the column count, low byte first
//     one byte per column x = 0 .. X: bit 128 is row band*8, ... bit 1 is
//       row band*8 + 7; a bit is set for any pixel not in the background
//       colour (rows below the screen are blank)
//     10                             line feed
//   ESC "2"                          back to 1/6-inch line spacing
#pragma once
#include <functional>
#include <string>

#include "analyses/ordination/scatter_backend.h"
#include "analyses/ordination/scatter_plan.h"
#include "platform/graphics_screen.h"
#include "platform/printer.h"

namespace zk {

// Draws plans on a graphics screen in its drawing colour.
class RasterScatterPen : public ScatterPen {
 public:
  RasterScatterPen(platform::GraphicsScreen& screen, const ScatterPlan& plan);
  void line(const PlanLine& line) override;
  void path(const std::array<std::array<int, 2>, 5>& points) override;
  void text(const PlanText& text) override;
  void mark(const PlanPoint& point) override;

 private:
  platform::GraphicsScreen& screen_;
  platform::TextFont font_;
  int magnification_;
};

// Clears the screen and draws the plan on it.
void drawPlanOnScreen(const ScatterPlan& plan, platform::GraphicsScreen& screen);

// The dump density the screen calls for: 1 when Y <= 200, 5 when X <= 640,
// otherwise 6.
[[nodiscard]] int dumpDensity(const platform::GraphicsScreen& screen);

// The printer bytes of the whole screen at density d.
[[nodiscard]] std::string epsonDumpBytes(const platform::GraphicsScreen& screen, int density);

// Dumps the whole screen to the printer at the screen's density. A printer
// that is not ready gets a bell and nothing; a printer that fails during the
// dump gets a bell and the dump stops. Returns true when every byte went out.
bool dumpScreenToPrinter(const platform::GraphicsScreen& screen, platform::Printer& printer);

// Graphic plots as a back-end. Each plot is drawn on the screen and shown;
// `keep` (when set) is called with the plan and the drawn screen, for the
// pictures kept beside the report. With `printFlag` the screen is dumped to
// the printer at once and the next plot follows; otherwise a key is awaited,
// in the graphics window or on the terminal: "P" or "p" dumps the screen and
// waits again, any other key goes on.
class GraphicScatterBackend : public ScatterBackend {
 public:
  using Keeper = std::function<void(const ScatterPlan&, const platform::GraphicsScreen&)>;
  GraphicScatterBackend(platform::GraphicsScreen& screen, platform::Printer& printer,
                        bool printFlag, Keeper keep = {});
  void drawPlot(const std::vector<ScatterPoint>& points, int a, int b) override;

 private:
  platform::GraphicsScreen& screen_;
  platform::Printer& printer_;
  bool printFlag_;
  Keeper keep_;
};

// The next key for a graphic plot: from the graphics window or the terminal,
// whichever comes first. Without a window: a key queued on the graphics
// screen, else the terminal's.
platform::Key waitForPlotKey(platform::GraphicsScreen& screen);

}  // namespace zk
