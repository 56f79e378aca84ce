/*
 * Sends each tree of a run either into a picture file or through a DeviceDriver. drawTree chooses
 * the route: picture destinations go to drawPicture, while any other destination gets a
 * DeviceDriver wired to this backend's printer, screen, board and PostScript document, and then
 * either the raster printout or the branches, scale bar and labels. drawPicture reuses an open PDF
 * by adding a page; otherwise it finishes the previous file and creates a new one. Labels are
 * drawn only after loadFont has succeeded, and endRun finishes or abandons a picture still open at
 * the end of the run.
 */
#include "plotter/drawing.h"

#include "platform/graphics_screen.h"
#include "plotter/console.h"
#include "plotter/device.h"
#include "plotter/layout.h"
#include "plotter/raster.h"

namespace klados {

namespace {

// The PostScript device's drawing made into a picture: the same points (y
// turned so it grows downwards on the page), the same line widths, ends and
// joins for the two pens.
class PicturePen : public Pen {
 public:
  PicturePen(platform::Picture& picture, const PlotParameters& p, const TreeExtent& extent)
      : picture_(picture), p_(p), extent_(extent) {
    picture_.setColour({0, 0, 0});
    style(extent_.lineWidth1, p_.drawing == 'R');
  }
  void movePen(bool down, double x, double y) override {
    // Device y is scaled by the unit ratio and flipped against kPictureHeight, so device y = 0
    // lands on the picture's bottom edge.
    y = kPictureHeight - y * p_.unitRatio;
    if (down) {
      // A draw that follows a move starts a new subpath at the last position; consecutive draws
      // extend the same path, so the join style applies between them.
      if (!open_) picture_.moveTo(lastX_, lastY_);
      picture_.lineTo(x, y);
      open_ = true;
    } else {
      // A pen-up move strokes whatever path is open; the position below is still updated.
      finish();
    }
    lastX_ = x;
    lastY_ = y;
  }
  void selectPen(int pen) override {
    // The open path is stroked before the style changes, so what was drawn so far keeps the
    // previous pen's width, cap and join.
    finish();
    if (pen == 2) {
      style(extent_.lineWidth2, false);
    } else {
      style(extent_.lineWidth1 * 3 / 4, p_.drawing == 'R');
    }
  }
  void finish() {
    if (open_) picture_.stroke();
    open_ = false;
  }

 private:
  void style(double width, bool rectangular) {
    picture_.setLineWidth(width);
    picture_.setLineCap(rectangular ? platform::LineCap::Square : platform::LineCap::Round);
    picture_.setLineJoin(rectangular ? platform::LineJoin::Miter : platform::LineJoin::Round);
  }

  platform::Picture& picture_;
  const PlotParameters& p_;
  const TreeExtent& extent_;
  // Starts at the picture point of device (0, 0), so a first draw without a preceding move starts
  // from the origin.
  double lastX_ = 0, lastY_ = kPictureHeight;
  bool open_ = false;
};

}  // namespace

void drawLabels(PlotTree& tree, const PlotParameters& p, const StrokeFont& font, Pen& device) {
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

int DrawingBackend::drawPicture(PlotTree& tree, const PlotParameters& p,
                                const Destination& destination, Console& console) {
  if (p.waitBeforePlot) {
    console.line("**** HIT ENTER (RETURN) TO BEGIN PLOTTING ***");
    (void)console.readLine();
  }
  // Only a PDF already open at the same path gets a new page; any other open picture is finished
  // first, and a failure there ends the call before a new file is created.
  const bool samePdf = picture_.isOpen() && picture_.path() == destination.picturePath &&
                       picture_.format() == platform::PictureFormat::Pdf;
  if (samePdf) {
    picture_.newPage();
  } else {
    if (picture_.isOpen()) {
      if (const int rc = picture_.finish(); rc != 0) return rc;
    }
    if (const int rc = picture_.create(destination.picturePath, kPictureWidth, kPictureHeight);
        rc != 0) {
      return rc;
    }
  }
  const StrokeFont* font = fontLoaded_ ? &font_ : nullptr;
  PicturePen pen(picture_, p, tree.extent);
  drawBranches(tree, p.drawing, pen);
  drawScaleBar(tree, font, pen);
  if (font != nullptr && tree.hasLabels) drawLabels(tree, p, *font, pen);
  // Strokes the last path, which is still open if the drawing ended with the pen down.
  pen.finish();
  // SVG and PNG hold one tree each: the file is complete now.
  if (picture_.format() != platform::PictureFormat::Pdf) return picture_.finish();
  return 0;
}

int DrawingBackend::endRun(bool keep) {
  if (!picture_.isOpen()) return 0;
  if (!keep) {
    picture_.abandon();
    return 0;
  }
  return picture_.finish();
}

int DrawingBackend::drawTree(PlotTree& tree, const PlotParameters& p, const Destination& target,
                             Console& console) {
  if (target.isPicture()) return drawPicture(tree, p, target, console);
  std::ostream* destination = target.stream;
  DeviceRoutes routes;
  routes.destination = destination;
  routes.console = &console;
  routes.printer = &printer_;
  routes.screen = &screen_;
  routes.board = &board_;
  routes.postScript = &postScript_;
  if (p.printerSelected) {
    // A page of more dots than any printer has would run for ever.
    if (const std::string refusal = rasterPageRefusal(p); !refusal.empty()) {
      console.line(refusal);
      return kStopRun;
    }
  }
  DeviceDriver device(p, tree.extent, routes);
  // A failed start returns before anything is drawn, and endDevice is not called.
  if (const int rc = device.startDevice(); rc != 0) return rc;
  const StrokeFont* font = fontLoaded_ ? &font_ : nullptr;
  if (p.printerSelected) {
    // Raster bytes go through the driver's sendToPrinter, so printer write failures are recorded
    // there and later reported by ioResult().
    RasterPrinter raster(p, [&device](std::string_view bytes) { device.sendToPrinter(bytes); });
    raster.printRaster(tree, font, &console);
  } else {
    drawBranches(tree, p.drawing, device);
    drawScaleBar(tree, font, device);
    if (font != nullptr && tree.hasLabels) drawLabels(tree, p, *font, device);
  }
  // Reached in both branches, so the printer's end codes or the device's end step always follow a
  // successful start.
  device.endDevice();
  // The printer's write results and, for a command, its exit status.
  int printerResult = 0;
  if (p.printerSelected && p.printerService) printerResult = printer_.close();
  // A board write failure is checked first and ends the run, ahead of any I/O result from the
  // driver or the printer's close status.
  if (board_.failed()) {
    console.line(" ERROR: Cannot write the graphics board's commands to \"" + board_.fileName() +
                 "\"");
    return kStopRun;
  }
  if (destination != nullptr) destination->flush();
  // The driver's I/O error wins over the printer's close result; the close result is returned only
  // when every write succeeded.
  if (const int rc = device.ioResult(); rc != 0) return rc;
  return printerResult;
}

}  // namespace klados
