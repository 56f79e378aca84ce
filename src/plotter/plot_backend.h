// The drawing steps the main flow calls for each tree: layout, font,
// fitting and the device. The flow only sequences them and reports; the
// steps themselves live with the layout, font and device code.
#pragma once
#include <istream>
#include <ostream>
#include <string>

#include "plotter/parameters.h"
#include "plotter/tree.h"

namespace klados {

class Console;

// Where one tree is drawn: the destination stream (null when the device has
// none, like the processor board), or a picture file.
struct Destination {
  std::ostream* stream = nullptr;
  // A .pdf, .svg or .png destination: the file this tree goes to. The
  // PostScript device's drawing is made into it on a page of kPicturePage
  // points; a PDF takes one page per tree.
  std::string picturePath;
  bool isPicture() const { return !picturePath.empty(); }
};

// The picture page: the PostScript device's paper, 8.5 x 11 inches in points.
inline constexpr double kPictureWidth = 612;
inline constexpr double kPictureHeight = 792;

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
  // selected, else branches, scale bar and labels) and ends the device, or
  // draws it into the picture. Returns 0, an I/O result of the destination,
  // or kStopRun.
  [[nodiscard]] virtual int drawTree(PlotTree& tree, const PlotParameters& p,
                                     const Destination& destination, Console& console) = 0;
  // The run ends: a picture still open is finished (keep) or abandoned.
  // Returns 0 or the I/O result of finishing it.
  [[nodiscard]] virtual int endRun(bool keep) {
    (void)keep;
    return 0;
  }
};

// Draws nothing: the flow's stand-in while no device is wired.
class NullBackend : public PlotBackend {
 public:
  void computeLayout(PlotTree&, const PlotParameters&) override {}
  int loadFont(std::istream&, Console&) override { return 0; }
  void fitToPage(PlotTree&, PlotParameters&) override {}
  int drawTree(PlotTree&, const PlotParameters&, const Destination&, Console&) override {
    return 0;
  }
};

}  // namespace klados
