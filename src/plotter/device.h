// The plot devices: one driver turns startDevice / movePen / selectPen /
// endDevice into the command language of the device chosen with "PL", or,
// with a printer selected ("PR"), sends the printer's start and end codes
// around the raster printout (raster.h).
//
// Devices: 0 incremental plotter (step codes), 1 storage-tube terminal,
// 2 HP-GL, 3 pen plotter with "D "/"U " commands, 4 graphics screen,
// 6 graphics processor board (board.h), 7 ReGIS terminal, 8 PostScript,
// 9 no output. Points arrive in device units along X; every operation that
// takes a point first scales y by YU / XU. Rounding is to the nearest
// integer, halves away from zero. Stream output ends its lines with CR LF.
//
// Device 0 carries a remainder in one code character per axis, so a single
// move must stay below 4080 units along each axis: a longer move is sent as
// several equal moves with the same pen state.
//
// PostScript (device 8) is written as a document: the first page is preceded
// by a "%!PS-Adobe-3.0" header with the bounding box of what is drawn, each
// page by "%%Page: n n". A page is kept in memory until endDevice, when its
// box is known; with several trees in one stream the header's box is widened
// to the union of the pages whenever the stream can seek back to it. The
// coordinates of a point are always separated by a blank.
//
// A driver lives for one tree: its state starts afresh with startDevice.
#pragma once
#include <ostream>
#include <string>
#include <string_view>

#include "plotter/parameters.h"
#include "plotter/pen.h"
#include "plotter/tree.h"

namespace platform {
class GraphicsScreen;
class Printer;
}  // namespace platform

namespace klados {

class Console;
class ProcessorBoard;

// The PostScript document in one destination stream, across the trees of a
// run: how many pages it has, where the header's box lines are and the union
// of the pages' boxes (points: left, bottom, right, top).
struct PostScriptDocument {
  int pages = 0;
  std::streamoff boxAt = -1;  // offset of the "%%BoundingBox" line; -1: cannot seek back
  double box[4] = {0, 0, 0, 0};
};

// Where a driver's output goes. Only the routes its device needs are used.
struct DeviceRoutes {
  std::ostream* destination = nullptr;         // the destination stream (may be null)
  Console* console = nullptr;                  // "ST" wait, graphics errors, raster progress
  platform::Printer* printer = nullptr;        // printer output with "BI" Y
  platform::GraphicsScreen* screen = nullptr;  // device 4
  ProcessorBoard* board = nullptr;             // device 6
  PostScriptDocument* postScript = nullptr;    // device 8 (null: each tree a document of its own)
};

class DeviceDriver : public Pen {
 public:
  DeviceDriver(const PlotParameters& p, const TreeExtent& extent, DeviceRoutes routes);

  // The "ST" wait, then the printer's start codes or the device's start.
  // Returns 0, or kStopRun when the graphics screen cannot be opened
  // ("Graphics error - " and the reason shown).
  [[nodiscard]] int startDevice();
  void movePen(bool down, double x, double y) override;
  // Pen 1 (branches) or 2 (labels); devices without pens ignore it.
  void selectPen(int pen) override;
  // The printer's end codes or the device's end step (device 4 waits for a
  // key and returns to text mode).
  void endDevice();
  // Raw printer bytes: through the printer with "BI" Y, else into the
  // destination stream as they are. After a failed printer write nothing
  // more is sent; ioResult() reports it.
  void sendToPrinter(std::string_view bytes);

  // 0, or the I/O result of the first failed printer write or of a failed
  // write to the destination stream.
  [[nodiscard]] int ioResult() const;

 private:
  void write(std::string_view text);
  void writeLine(std::string_view text);  // text and CR LF
  void incrementalMove(bool down, long long x, long long y);
  void capAndJoin();
  // Device 8: widens the page's box by a drawn line with ink `margin` around
  // it, and writes out the page.
  void postScriptLine(double x0, double y0, double x1, double y1, double margin);
  void writePostScriptPage();

  const PlotParameters& p_;
  const TreeExtent& extent_;
  DeviceRoutes routes_;
  int printerFault_ = 0;  // the first failed printer write
  // Per-tree device state.
  long long lastX_ = 0, lastY_ = 0;  // devices 0, 4, 7: last (rounded / screen) position
  int lastHiX_ = -1, lastLoX_ = -1, lastHiY_ = -1, lastLoY_ = -1;  // device 1
  int counter_ = 0;  // device 1 points, device 7 draws
  bool screenOpenedHere_ = false;
  // Device 8: the page held until endDevice, its box, the last point, the
  // line width in force and the largest margin a line end or join needs.
  bool holdingPage_ = false;
  std::string page_;
  double pageBox_[4] = {0, 0, 0, 0};
  bool pageInked_ = false;
  double psX_ = 0, psY_ = 0;
  double lineWidth_ = 0;
  double margin_ = 0;
  bool mitred_ = false;             // joins are mitred (rectangular style, pen 1)
  bool joinable_ = false;           // the last pen move drew: the next draw joins it
  double lastDx_ = 0, lastDy_ = 0;  // the last line, from its end back to its start
  PostScriptDocument ownDocument_;
};

// Rounding of device coordinates: nearest integer, halves away from zero.
long long roundHalfAway(double v);

}  // namespace klados
