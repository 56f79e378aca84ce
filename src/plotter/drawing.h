// The drawing steps of the main flow wired to the layout, the stroke font and
// the devices: the plotter's real PlotBackend.
#pragma once
#include <memory>

#include "platform/picture_export.h"
#include "platform/printer.h"
#include "plotter/board.h"
#include "plotter/device.h"
#include "plotter/font.h"
#include "plotter/plot_backend.h"

namespace platform {
class GraphicsScreen;
}

namespace klados {

class DeviceDriver;

// Draws every label line of the tree, in the order of the tree's label table,
// from its anchor with the fitted label height and the label angle; the
// anchors end at the end of their labels. With "PE" Y the labels are drawn
// with pen 2 and pen 1 is selected again afterwards.
void drawLabels(PlotTree& tree, const PlotParameters& p, const StrokeFont& font, Pen& device);

class DrawingBackend : public PlotBackend {
 public:
  // `screen` is the graphics screen of device 4 (normally
  // platform::graphicsScreen()); the printer is $KLADOS_PRINTER or
  // KLADOS.PRN, the processor board writes to $KLADOS_BOARD or KLADOS.BRD.
  explicit DrawingBackend(platform::GraphicsScreen& screen);

  void computeLayout(PlotTree& tree, const PlotParameters& p) override;
  // Shows the size line; an input error in the font is reported here with
  // the font file's name, line and text, and ends the run.
  [[nodiscard]] int loadFont(std::istream& file, Console& console) override;
  void fitToPage(PlotTree& tree, PlotParameters& p) override;
  [[nodiscard]] int drawTree(PlotTree& tree, const PlotParameters& p,
                             const Destination& destination, Console& console) override;
  [[nodiscard]] int endRun(bool keep) override;

  const StrokeFont& font() const { return font_; }

 private:
  platform::GraphicsScreen& screen_;
  platform::Printer printer_{"KLADOS_PRINTER", "KLADOS.PRN"};
  ProcessorBoard board_ = ProcessorBoard::toFile();
  PostScriptDocument postScript_;  // the PostScript pages of this run's destination
  platform::Picture picture_;      // a PDF stays open for the run's later trees

  [[nodiscard]] int drawPicture(PlotTree& tree, const PlotParameters& p,
                                const Destination& destination, Console& console);
  StrokeFont font_;
  bool fontLoaded_ = false;
  int fontNumber_ = 1;
};

}  // namespace klados
