#include "plotter/drawing.h"

#include "platform/graphics_screen.h"
#include "plotter/console.h"
#include "plotter/device.h"
#include "plotter/layout.h"
#include "plotter/raster.h"

namespace klados {

void drawLabels(PlotTree& tree, const PlotParameters& p, const StrokeFont& font,
                DeviceDriver& device) {
  if (p.secondPen) device.selectPen(2);
  for (NodeLabel* label : tree.labels) {
    font.drawText(label->text, label->anchorX, label->anchorY, tree.extent.labelHeight,
                  p.labelAngle, device);
  }
  if (p.secondPen) device.selectPen(1);
}

DrawingBackend::DrawingBackend(platform::GraphicsScreen& screen) : screen_(screen) {}

void DrawingBackend::computeLayout(PlotTree& tree, const PlotParameters& p) {
  fontNumber_ = p.font;
  klados::computeLayout(tree, p);
}

int DrawingBackend::loadFont(std::istream& file, Console& console) {
  const FontLoadResult result = font_.load(file);
  if (result.ioResult != 0) {
    console.ioError(result.ioResult, "FONT" + std::to_string(fontNumber_), result.line,
                    result.token);
    return kStopRun;
  }
  console.line(fontSizeMessage(result.required));
  if (result.tooLarge()) {
    console.line(" ERROR: Font needs more than " + std::to_string(kFontTableSize) + " integers");
    return kStopRun;
  }
  if (font_.empty()) console.line(" WARNING: Font defines no characters; labels are left out");
  fontLoaded_ = true;
  return 0;
}

void DrawingBackend::fitToPage(PlotTree& tree, PlotParameters& p) {
  klados::fitToPage(tree, p, fontLoaded_ ? &font_ : nullptr);
}

int DrawingBackend::drawTree(PlotTree& tree, const PlotParameters& p, std::ostream* destination,
                             Console& console) {
  DeviceRoutes routes;
  routes.destination = destination;
  routes.console = &console;
  routes.printer = &printer_;
  routes.screen = &screen_;
  routes.board = &board_;
  routes.postScript = &postScript_;
  DeviceDriver device(p, tree.extent, routes);
  if (const int rc = device.startDevice(); rc != 0) return rc;
  const StrokeFont* font = fontLoaded_ && tree.hasLabels ? &font_ : nullptr;
  if (p.printerSelected) {
    RasterPrinter raster(p, [&device](std::string_view bytes) { device.sendToPrinter(bytes); });
    raster.printRaster(tree, font, &console);
  } else {
    drawBranches(tree, p.drawing, device);
    if (font != nullptr) drawLabels(tree, p, *font, device);
  }
  device.endDevice();
  if (p.printerSelected && p.printerService) (void)printer_.close();
  if (board_.failed()) {
    console.line(" ERROR: Cannot write the graphics board's commands to \"" + board_.fileName() +
                 "\"");
    return kStopRun;
  }
  if (destination != nullptr) destination->flush();
  return device.ioResult();
}

}  // namespace klados
