// The drawing steps the main flow calls for each tree: layout, font,
// fitting and the device. The flow only sequences them and reports; the
// steps themselves live with the layout, font and device code.
#pragma once
#include <istream>
#include <ostream>

#include "plotter/parameters.h"
#include "plotter/tree.h"

namespace klados {

class Console;

// Result of a step that can fail: 0, an I/O result (platform::io) that the
// flow reports with the file or destination name, or kStopRun.
inline constexpr int kStopRun = -1;  // the run ends; the step has shown its message (if any)

class PlotBackend {
 public:
  virtual ~PlotBackend() = default;

  // Depths and unit positions of a freshly read tree (between the calculation
  // phase texts). May add label nodes through tree.newNode().
  virtual void computeLayout(PlotTree& tree, const PlotParameters& p) = 0;
  // Loads the stroke font from the open font file (once per run); shows the
  // font's size line. Returns 0 or an I/O result.
  [[nodiscard]] virtual int loadFont(std::istream& file, Console& console) = 0;
  // Places the labels and fits the tree to the page in device units. Called
  // after p.restoreLabelSize(); may reduce p.fitLabelHeight/fitSpacing.
  virtual void fitToPage(PlotTree& tree, PlotParameters& p) = 0;
  // Starts the device, draws the tree (raster printout when a printer is
  // selected, else branches and labels) and ends the device. `destination`
  // is the output stream, null when the device has none (processor board).
  // Returns 0, an I/O result of the destination, or kStopRun.
  [[nodiscard]] virtual int drawTree(PlotTree& tree, const PlotParameters& p,
                                     std::ostream* destination, Console& console) = 0;
};

// Draws nothing: the flow's stand-in while no device is wired.
class NullBackend : public PlotBackend {
 public:
  void computeLayout(PlotTree&, const PlotParameters&) override {}
  int loadFont(std::istream&, Console&) override { return 0; }
  void fitToPage(PlotTree&, PlotParameters&) override {}
  int drawTree(PlotTree&, const PlotParameters&, std::ostream*, Console&) override { return 0; }
};

}  // namespace klados
