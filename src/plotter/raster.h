// The raster printout on a dot-matrix printer: the tree is drawn band by band
// (P pin rows at a time, from the top of the paper down) into a buffer of
// B byte rows by D columns, and each band is sent in the printer type's
// graphics command, up to its last non-empty column.
//
// Rows are counted in dots (Y units) from the bottom of the paper, columns
// from 1 at the left. Every band walks all branches and all labels again;
// lines that cannot touch the band and characters outside it are skipped.
// Memory: one band (at most 4 x 1350 bytes).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plotter/parameters.h"
#include "plotter/pen.h"
#include "plotter/tree.h"

namespace klados {

class Console;
class StrokeFont;

// The largest raster page printed, in dots each way.
inline constexpr double kMaxRasterDots = 100000;
// Empty when the raster page of `p` (dots per line across, YS x YU rows
// down) is within kMaxRasterDots each way; otherwise the message that
// refuses it.
[[nodiscard]] std::string rasterPageRefusal(const PlotParameters& p);

class RasterPrinter : public Pen {
 public:
  using Sender = std::function<void(std::string_view)>;
  // `send` is the printer route (DeviceDriver::sendToPrinter).
  RasterPrinter(const PlotParameters& p, Sender send);

  // The whole printout of one tree (between the printer's start and end
  // codes): " writing N lines..." and every fifth band number on `console`.
  void printRaster(const PlotTree& tree, const StrokeFont* font, Console* console);

  // One band, for the printout and for tests.
  // Clears the buffer for the band whose top row is `topRow`, sets it empty
  // and puts the last point at (D / 2, 0).
  void startBand(int topRow);
  // The raster counterpart of a device's movePen (rasterLine).
  void movePen(bool down, double x, double y) override;
  void setDot(int column, int row);
  // Sends the band in the printer's command and the line feed.
  void outputBand();
  // Labels of the tree drawn into the current band, each from its anchor
  // (the stored anchors do not change), characters outside the band only
  // advancing the origin.
  void drawLabels(const PlotTree& tree, const StrokeFont& font, double topX, double bottomX);

  bool bandEmpty() const { return empty_; }
  int topRow() const { return top_; }
  int bottomRow() const { return top_ - pins_ + 1; }
  // buffer[row][column], both from 1.
  uint8_t byteAt(int row, int column) const;

 private:
  const PlotParameters& p_;
  Sender send_;
  int dots_, pins_, bytes_;
  std::vector<uint8_t> buffer_;  // bytes_ rows of dots_ columns
  int top_ = 0;
  bool empty_ = true;
  double lastX_ = 0, lastY_ = 0;  // y in Y units
};

}  // namespace klados
