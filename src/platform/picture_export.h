// Pictures for papers: vector pages written as PDF, SVG or PNG, and 16-colour
// rasters written as PNG.
//
// A Picture is a page measured in points (1/72 inch) with its origin at the
// top left corner, x to the right and y downwards. The format follows the
// file's extension: ".pdf", ".svg" or ".png" in any case. PDF and PNG are
// drawn with cairo; SVG is written as SVG 1.1 text so that text stays text
// (<text> elements a reader can search and edit), as it does in PDF. A PNG
// page is rendered at `Picture::Options::dotsPerInch` on a white ground; PDF
// and SVG pages have no ground.
//
// Nothing is written to the named file until finish(): the picture goes to a
// temporary file in the same directory, which finish() renames over the name
// when everything was written. A picture that fails, or is abandoned or
// destroyed unfinished, removes its temporary file and leaves any existing
// file of that name as it was. A program ended by a signal calls
// discardUnfinishedPictures() from its exit procedure.
//
// Results are numeric I/O results (io_result.h): 0 = done. Drawing calls
// never fail on their own; a failure is kept and reported by finish().
//
// Typical use:
//   Picture pic;
//   if (int rc = pic.create("plot.pdf", 612, 792); rc != 0) ...;
//   pic.setColour({0, 0, 0});
//   pic.setLineWidth(0.5);
//   pic.moveTo(72, 72); pic.lineTo(540, 72); pic.stroke();
//   pic.mark(100, 100, 4, MarkShape::Circle, true);
//   pic.text(306, 40, "Axis 1", 10, TextAnchor::Centre, TextBaseline::Middle);
//   int rc = pic.finish();
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

enum class PictureFormat { Pdf, Svg, Png };

// The format a file name asks for by its extension, in any case; nothing for
// other names.
std::optional<PictureFormat> pictureFormatFor(std::string_view path);

// A colour as red, green and blue from 0 to 255.
struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
enum class MarkShape { Circle, Square };
// Where the text's anchor point lies along the text (before rotation).
enum class TextAnchor { Left, Centre, Right };
// Where the anchor point lies across the text: on the baseline, at the top
// of capitals, halfway between them, or at the bottom of descenders.
enum class TextBaseline { Baseline, Top, Middle, Bottom };

class Picture {
 public:
  struct Options {
    double dotsPerInch = 300;  // PNG only: pixels per inch of the page
  };

  Picture();
  ~Picture();  // abandons an unfinished picture
  Picture(Picture&&) noexcept;
  Picture& operator=(Picture&&) noexcept;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  // Starts a picture of width x height points for `path`, whose extension
  // chooses the format. I/O result: 0; 3 missing directory; 5 no permission
  // (or a directory of that name); 12 a name without .pdf/.svg/.png or a
  // page size that is not positive and finite. Abandons a picture already open.
  [[nodiscard]] int create(const std::string& path, double widthPoints, double heightPoints,
                           const Options& options);
  [[nodiscard]] int create(const std::string& path, double widthPoints, double heightPoints) {
    return create(path, widthPoints, heightPoints, Options{});
  }
  bool isOpen() const;
  PictureFormat format() const;
  const std::string& path() const;  // the name given to create()

  // Drawing state for what follows: colour (black at start), line width in
  // points (1 at start), line ends and joins (butt and miter at start).
  void setColour(Rgb colour);
  void setLineWidth(double points);
  void setLineCap(LineCap cap);
  void setLineJoin(LineJoin join);

  // Paths: moveTo starts a subpath, lineTo extends it; stroke() draws the
  // path with the current colour, width, cap and join and starts a new one.
  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void stroke();
  // A straight line on its own (a path of its own, stroked).
  void line(double x0, double y0, double x1, double y1);
  // The points joined in order, stroked (nothing for fewer than two).
  void polyline(std::span<const std::array<double, 2>> points);

  // A point mark centred on (x, y), `size` points across: filled with the
  // colour, or open (outlined with the current line width).
  void mark(double x, double y, double size, MarkShape shape, bool filled);

  // Text of `size` points (a sans-serif face) whose anchor lies on (x, y),
  // turned by `angleDegrees` counter-clockwise about that point. Bytes above
  // 127 are taken as ISO 8859-1.
  void text(double x, double y, std::string_view text, double size, TextAnchor anchor,
            TextBaseline baseline, double angleDegrees = 0);

  // PDF only: ends the page and starts another of the same size. False (and
  // nothing changes) for SVG and PNG, which hold one page.
  bool newPage();

  // Writes everything out and puts the file in place. I/O result (101 disk
  // full, 5 no permission, 162 anything else); after a failure nothing is
  // left of the picture. The picture is closed in every case.
  [[nodiscard]] int finish();
  // Closes without writing the file; the temporary file is removed.
  void abandon();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Writes a raster of width x height pixels, one palette index (0..15) per
// byte, row by row from the top, as a PNG of those pixels in the palette's
// colours. Indices above 15 take their low four bits. Same temporary-file
// rule and I/O results as Picture::finish() (12 when the sizes do not match).
[[nodiscard]] int writeIndexedPng(const std::string& path, int width, int height,
                                  std::span<const uint8_t> pixels,
                                  const std::array<Rgb, 16>& palette);

// Removes the temporary files of every picture not yet finished. Safe to
// call from a signal handler's exit procedure (uses only unlink).
void discardUnfinishedPictures();

}  // namespace platform
