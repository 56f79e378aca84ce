/*
 * Writes vector pictures as PDF, PNG or SVG, and 16-colour rasters as PNG, always into a
 * TemporaryFile beside the target that commit() renames over it only when no write failed. Picture
 * keeps its state in Impl. PDF and PNG pages are drawn on a cairo surface whose bytes flow through
 * writeToTemporary. SVG pages collect elements as text in Impl::svg and are written, with a
 * header, only in finish(). Each setter stores the drawing state in Impl and, for cairo, applies
 * it at once, while SVG reads it when an element is emitted. Temporary names are also kept in
 * fixed static slots, which discardUnfinishedPictures reads at exit.
 */
#include "platform/picture_export.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "platform/files.h"
#include "platform/io_result.h"

namespace platform {

// Only the last path component is examined, so "a.pdf/x" gives nothing. "Plot.PDF" gives Pdf, and
// "dir/.pdf" has a four-character name and gives nothing.
std::optional<PictureFormat> pictureFormatFor(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.size() <= 4) return std::nullopt;  // ".pdf" alone names no picture
  const std::string_view ext = name.substr(name.size() - 4);
  if (equalsIgnoringCase(ext, ".pdf")) return PictureFormat::Pdf;
  if (equalsIgnoringCase(ext, ".svg")) return PictureFormat::Svg;
  if (equalsIgnoringCase(ext, ".png")) return PictureFormat::Png;
  return std::nullopt;
}

namespace {

// --- Temporary files, also known to the signal-time clean-up ---------------

constexpr int kSlots = 16;
// Names live in fixed char arrays rather than strings, so the exit-time clean-up reads them
// without allocating; kSlots bounds how many are tracked at once.
constexpr std::size_t kPathMax = 4096;
char gTemporaryNames[kSlots][kPathMax];
// One flag per slot, nonzero while gTemporaryNames holds a live name; written from ordinary code
// and read from discardUnfinishedPictures.
volatile std::sig_atomic_t gTemporaryUsed[kSlots];

// Returns the first free slot or -1. A name of kPathMax bytes or more is refused because the
// terminating NUL must fit. The name is copied before the flag is set, since the clean-up reads
// only flagged slots.
int registerTemporary(const std::string& name) {
  if (name.size() >= kPathMax) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (gTemporaryUsed[i] == 0) {
      std::memcpy(gTemporaryNames[i], name.c_str(), name.size() + 1);
      gTemporaryUsed[i] = 1;
      return i;
    }
  }
  return -1;  // more than kSlots at once: still removed on every ordinary path
}

// A slot of -1 (never registered) is ignored; this only drops the record, and the caller removes
// the file itself.
void forgetTemporary(int slot) {
  if (slot >= 0) gTemporaryUsed[slot] = 0;
}

// The file a picture is written to until it is complete.
class TemporaryFile {
 public:
  // States: closed (fd_ -1, name_ empty) or open. The destructor discards, so any early return of
  // an owner removes an unfinished file.
  TemporaryFile() = default;
  ~TemporaryFile() { discard(); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Creates ".<name>.XXXXXX" beside `path`. I/O result.
  int create(const std::string& path) {
    // Reusing the object first drops a previous unfinished file.
    discard();
    if (isDirectory(path)) return io::AccessDenied;
    std::string dir = directoryPart(path);
    // A bare file name is created in the current directory.
    if (dir.empty()) dir = ".";
    if (!isDirectory(dir)) return io::PathNotFound;
    // For "out/plot.pdf" the name is "out/.plot.pdf.XXXXXX"; a directory ending in '/' gets no
    // second slash. mkstemp rewrites the X's in place, hence the writable data().
    std::string name = dir + (dir.back() == '/' ? "" : "/") + "." + baseName(path) + ".XXXXXX";
    fd_ = mkstemp(name.data());
    if (fd_ < 0) {
      const int e = errno;
      return e == ENOENT ? io::PathNotFound : ioResultFromErrno(e);
    }
    // The finished file gets the permissions any new file would get.
    const mode_t mask = umask(0);
    umask(mask);
    (void)fchmod(fd_, 0666 & ~mask);
    name_ = name;
    target_ = path;
    // The slot may be -1 when all slots are taken or the name is too long.
    slot_ = registerTemporary(name_);
    error_ = 0;
    return io::Ok;
  }

  bool isOpen() const { return fd_ >= 0; }

  // Appends bytes; a failure is kept for commit().
  void write(const char* data, std::size_t size) {
    // Repeats until every byte is out, since write may accept fewer bytes than asked. After the
    // first recorded error, later writes are skipped, so commit() reports that first error.
    while (size > 0 && error_ == 0 && fd_ >= 0) {
      const ssize_t n = ::write(fd_, data, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        error_ = ioResultFromErrno(errno);
        // An errno that maps to 0 is still recorded as a failure (DiskFull), so it cannot be lost.
        if (error_ == 0) error_ = io::DiskFull;
        return;
      }
      data += n;
      size -= static_cast<std::size_t>(n);
    }
  }
  bool failed() const { return error_ != 0; }
  // Keeps only the first failure.
  void fail(int ioResult) {
    if (error_ == 0) error_ = ioResult;
  }

  // Closes the file and renames it over the target. I/O result; on failure
  // the temporary file is removed.
  int commit() {
    if (fd_ < 0) return io::NotOpen;
    // close can itself report a write error; it is recorded only when no earlier error exists.
    if (::close(fd_) != 0 && error_ == 0) error_ = ioResultFromErrno(errno);
    fd_ = -1;
    // The rename happens only when nothing failed; a rename within one directory replaces the
    // target in a single step.
    if (error_ == 0 && std::rename(name_.c_str(), target_.c_str()) != 0) {
      error_ = ioResultFromErrno(errno);
    }
    const int rc = error_;
    if (rc != 0) ::unlink(name_.c_str());
    forgetTemporary(slot_);
    slot_ = -1;
    // Clearing name_ leaves the destructor's discard() nothing to unlink once the file has taken
    // the target's name.
    name_.clear();
    return rc;
  }

  // Idempotent: every field returns to the closed state, so repeated calls do nothing further.
  void discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!name_.empty()) ::unlink(name_.c_str());
    name_.clear();
    forgetTemporary(slot_);
    slot_ = -1;
  }

 private:
  // -1 while closed.
  int fd_ = -1;
  std::string name_;
  std::string target_;
  // -1 while unregistered.
  int slot_ = -1;
  // The first I/O result that failed; 0 while none has.
  int error_ = 0;
};

// The cairo stream callback; closure is the TemporaryFile. Once any write has failed, every later
// call returns WRITE_ERROR, which puts cairo's surface or stream into error.
cairo_status_t writeToTemporary(void* closure, const unsigned char* data, unsigned int length) {
  auto* file = static_cast<TemporaryFile*>(closure);
  file->write(reinterpret_cast<const char*>(data), length);
  return file->failed() ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

// ISO 8859-1 bytes as UTF-8.
std::string utf8FromLatin1(std::string_view text) {
  // Each byte from 0x80 up becomes two bytes, for example 0xE9 gives 0xC3 0xA9, so the output is
  // at most twice the input.
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Escapes text placed in element content or in double-quoted attributes.
std::string xmlEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // Control characters are not allowed in XML 1.0.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n') out += c;
        break;
    }
  }
  return out;
}

// A coordinate or size in SVG: two decimals, no "-0.00".
std::string num(double v) {
  // Non-finite values are written as 0; -0.004 prints as "-0.00" and becomes "0.00".
  if (!std::isfinite(v)) v = 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  if (s == "-0.00") s = "0.00";
  return s;
}

std::string hexColour(Rgb c) {
  char buf[8];
  // Eight bytes hold '#', six hex digits and the NUL; {255,128,0} gives "#ff8000".
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
  return buf;
}

// Vertical offsets of a text's anchor from its baseline, in ems: the cap
// height and the descent of a usual sans-serif face.
constexpr double kCapHeightEm = 0.72;
constexpr double kDescentEm = 0.21;

// A positive shift puts the baseline below the anchor because y grows downwards. At size 10, Top
// moves the baseline 7.2 points down, Middle 3.6, and Bottom 2.1 points up.
double baselineShiftEm(TextBaseline b) {
  switch (b) {
    case TextBaseline::Top:
      return kCapHeightEm;
    case TextBaseline::Middle:
      return kCapHeightEm / 2;
    case TextBaseline::Bottom:
      return -kDescentEm;
    case TextBaseline::Baseline:
      break;
  }
  return 0;
}

// Drawing calls given a NaN or infinite coordinate do nothing.
bool finitePoint(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

}  // namespace

// After a successful create(), cr and surface are set for PDF and PNG, and stay null for SVG; the
// drawing calls choose their path by testing cr.
struct Picture::Impl {
  PictureFormat format = PictureFormat::Pdf;
  std::string path;
  TemporaryFile file;
  double width = 0, height = 0;
  // Cairo (PDF and PNG).
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  // SVG: the elements so far and the path being built.
  std::string svg;
  // The "d" data of the current SVG path; empty means there is no current point.
  std::string svgPath;
  // Drawing state.
  Rgb colour;
  double lineWidth = 1;
  LineCap cap = LineCap::Butt;
  LineJoin join = LineJoin::Miter;

  ~Impl() { release(); }

  // Nulls each pointer after destroying it, so calling it again does nothing.
  void release() {
    if (cr != nullptr) cairo_destroy(cr);
    cr = nullptr;
    if (surface != nullptr) cairo_surface_destroy(surface);
    surface = nullptr;
  }

  // cairo holds colour, width, cap and join in cr, so every setter calls this again. The bytes are
  // scaled to 0..1, so 128 becomes about 0.502.
  void applyCairoState() {
    cairo_set_source_rgb(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_cap(cr, cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                           : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                    : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                            : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                      : CAIRO_LINE_JOIN_MITER);
  }

  // Butt caps and miter joins are the SVG defaults, so they add no attribute.
  std::string svgStrokeAttributes() const {
    std::string a = " fill=\"none\" stroke=\"" + hexColour(colour) + "\" stroke-width=\"" +
                    num(lineWidth) + "\"";
    if (cap == LineCap::Round) a += " stroke-linecap=\"round\"";
    if (cap == LineCap::Square) a += " stroke-linecap=\"square\"";
    if (join == LineJoin::Round) a += " stroke-linejoin=\"round\"";
    if (join == LineJoin::Bevel) a += " stroke-linejoin=\"bevel\"";
    return a;
  }

  // The PDF surface is sized in points and streams its output through writeToTemporary. A PNG is
  // rendered at dotsPerInch, or 300 when that value is not positive and finite.
  int startCairo(const Options& options) {
    if (format == PictureFormat::Pdf) {
      surface = cairo_pdf_surface_create_for_stream(writeToTemporary, &file, width, height);
    } else {
      const double dpi =
          options.dotsPerInch > 0 && std::isfinite(options.dotsPerInch) ? options.dotsPerInch : 300;
      const double scale = dpi / 72;
      // Whole pixels covering the page (a hair of rounding error is no pixel).
      const int w = std::max(1, static_cast<int>(std::ceil(width * scale - 1e-6)));
      const int h = std::max(1, static_cast<int>(std::ceil(height * scale - 1e-6)));
      surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    }
    // On failure the caller's release() destroys whatever was made.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return io::HardwareFailure;
    cr = cairo_create(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return io::HardwareFailure;
    if (format == PictureFormat::Png) {
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      // The scale comes from the actual pixel width, so the page width spans the image exactly
      // (2550 / 612 ≈ 4.17); the same factor is used for height.
      const double scale = cairo_image_surface_get_width(surface) / width;
      cairo_scale(cr, scale, scale);
    }
    // A new cr starts with cairo's defaults, so the stored state is applied once here.
    applyCairoState();
    return io::Ok;
  }
};

Picture::Picture() = default;
Picture::~Picture() { abandon(); }
Picture::Picture(Picture&&) noexcept = default;
Picture& Picture::operator=(Picture&& other) noexcept {
  if (this != &other) {
    // The picture being replaced is abandoned first, so its temporary file is removed.
    abandon();
    impl_ = std::move(other.impl_);
  }
  return *this;
}

int Picture::create(const std::string& path, double widthPoints, double heightPoints,
                    const Options& options) {
  // NaN fails both "> 0" tests. Impl is moved into impl_ only at the end, so any failure leaves
  // the Picture closed with no temporary file.
  abandon();
  const std::optional<PictureFormat> format = pictureFormatFor(path);
  if (!format || !(widthPoints > 0) || !(heightPoints > 0) || !std::isfinite(widthPoints) ||
      !std::isfinite(heightPoints)) {
    return io::InvalidAccessCode;
  }
  auto impl = std::make_unique<Impl>();
  impl->format = *format;
  impl->path = path;
  impl->width = widthPoints;
  impl->height = heightPoints;
  if (int rc = impl->file.create(path); rc != 0) return rc;
  if (impl->format != PictureFormat::Svg) {
    if (int rc = impl->startCairo(options); rc != 0) {
      impl->release();
      impl->file.discard();
      return rc;
    }
  }
  impl_ = std::move(impl);
  return io::Ok;
}

bool Picture::isOpen() const { return impl_ != nullptr; }
// A closed picture reports Pdf and an empty path; the static string keeps the returned reference
// valid.
PictureFormat Picture::format() const { return impl_ ? impl_->format : PictureFormat::Pdf; }
const std::string& Picture::path() const {
  static const std::string none;
  return impl_ ? impl_->path : none;
}

void Picture::setColour(Rgb colour) {
  if (!impl_) return;
  impl_->colour = colour;
  if (impl_->cr) impl_->applyCairoState();
}

void Picture::setLineWidth(double points) {
  // Negative, NaN and infinite widths are ignored; zero is accepted.
  if (!impl_ || !(points >= 0) || !std::isfinite(points)) return;
  impl_->lineWidth = points;
  if (impl_->cr) impl_->applyCairoState();
}

void Picture::setLineCap(LineCap cap) {
  if (!impl_) return;
  impl_->cap = cap;
  if (impl_->cr) impl_->applyCairoState();
}

void Picture::setLineJoin(LineJoin join) {
  if (!impl_) return;
  impl_->join = join;
  if (impl_->cr) impl_->applyCairoState();
}

void Picture::moveTo(double x, double y) {
  if (!impl_ || !finitePoint(x, y)) return;
  if (impl_->cr) {
    cairo_move_to(impl_->cr, x, y);
  } else {
    // Later subpaths are separated by a space: moveTo(72, 72) on an empty path gives "M72.00
    // 72.00".
    impl_->svgPath += (impl_->svgPath.empty() ? "M" : " M") + num(x) + " " + num(y);
  }
}

void Picture::lineTo(double x, double y) {
  if (!impl_ || !finitePoint(x, y)) return;
  if (impl_->cr) {
    cairo_line_to(impl_->cr, x, y);
  } else if (!impl_->svgPath.empty()) {  // as in PostScript, a line needs a start
    impl_->svgPath += " L" + num(x) + " " + num(y);
  }
}

void Picture::stroke() {
  if (!impl_) return;
  if (impl_->cr) {
    cairo_stroke(impl_->cr);
  } else if (!impl_->svgPath.empty()) {
    // A path of moves only, such as "M1.00 2.00 M3.00 4.00", draws nothing but is still cleared.
    // num() never writes an 'L', so the test sees only lineTo segments.
    if (impl_->svgPath.find('L') != std::string::npos) {
      impl_->svg += "<path d=\"" + impl_->svgPath + "\"" + impl_->svgStrokeAttributes() + "/>\n";
    }
    impl_->svgPath.clear();
  }
}

// A path begun but not yet stroked gains this line as a further subpath and is stroked with it.
void Picture::line(double x0, double y0, double x1, double y1) {
  moveTo(x0, y0);
  lineTo(x1, y1);
  stroke();
}

// Non-finite points are skipped one by one by moveTo and lineTo.
void Picture::polyline(std::span<const std::array<double, 2>> points) {
  if (points.size() < 2) return;
  moveTo(points[0][0], points[0][1]);
  for (std::size_t i = 1; i < points.size(); ++i) lineTo(points[i][0], points[i][1]);
  stroke();
}

void Picture::mark(double x, double y, double size, MarkShape shape, bool filled) {
  if (!impl_ || !finitePoint(x, y) || !(size > 0) || !std::isfinite(size)) return;
  const double r = size / 2;
  if (cairo_t* cr = impl_->cr) {
    // Any unstroked path is cleared first, so only the mark is filled or stroked.
    cairo_new_path(cr);
    if (shape == MarkShape::Circle) {
      cairo_arc(cr, x, y, r, 0, 2 * std::numbers::pi);
    } else {
      // The square is centred: x = 100 and size 4 cover 98 to 102.
      cairo_rectangle(cr, x - r, y - r, size, size);
    }
    if (filled) {
      cairo_fill(cr);
    } else {
      cairo_stroke(cr);
    }
    return;
  }
  // A filled SVG mark gets stroke "none", so no outline makes it larger than size.
  const std::string paint = filled ? " fill=\"" + hexColour(impl_->colour) + "\" stroke=\"none\""
                                   : impl_->svgStrokeAttributes();
  if (shape == MarkShape::Circle) {
    impl_->svg +=
        "<circle cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"" + num(r) + "\"" + paint + "/>\n";
  } else {
    impl_->svg += "<rect x=\"" + num(x - r) + "\" y=\"" + num(y - r) + "\" width=\"" + num(size) +
                  "\" height=\"" + num(size) + "\"" + paint + "/>\n";
  }
}

void Picture::text(double x, double y, std::string_view text, double size, TextAnchor anchor,
                   TextBaseline baseline, double angleDegrees) {
  if (!impl_ || !finitePoint(x, y) || !(size > 0) || !std::isfinite(size) || text.empty()) return;
  // An empty text, a bad size or a bad coordinate draws nothing; an infinite or NaN angle counts
  // as 0.
  if (!std::isfinite(angleDegrees)) angleDegrees = 0;
  const std::string utf8 = utf8FromLatin1(text);
  // The fraction of the advance width that lies left of the anchor: 0, 0.5 or 1.
  const double along = anchor == TextAnchor::Left ? 0 : anchor == TextAnchor::Centre ? 0.5 : 1;
  const double shift = baselineShiftEm(baseline) * size;
  if (cairo_t* cr = impl_->cr) {
    // save/restore keeps the font and transform from reaching later drawing. The two new_path
    // calls drop any pending path and the current point that show_text leaves behind.
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, utf8.c_str(), &extents);
    cairo_translate(cr, x, y);
    // With y pointing down, a counter-clockwise turn on the page needs a negative cairo angle.
    cairo_rotate(cr, -angleDegrees * std::numbers::pi / 180);  // y grows downwards
    // An advance of 40 with Centre starts the text at -20. Middle at size 10 puts the baseline 3.6
    // below the anchor.
    cairo_move_to(cr, -extents.x_advance * along, shift);
    cairo_show_text(cr, utf8.c_str());
    cairo_new_path(cr);
    cairo_restore(cr);
    return;
  }
  std::string element = "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\"";
  // Baseline gives no shift and no dy attribute.
  if (shift != 0) element += " dy=\"" + num(shift) + "\"";
  element += " font-family=\"sans-serif\" font-size=\"" + num(size) + "\"";
  if (along == 0.5) element += " text-anchor=\"middle\"";
  if (along == 1) element += " text-anchor=\"end\"";
  if (angleDegrees != 0) {
    // SVG rotate(a cx cy) turns about the anchor; the angle is negated for the same reason as in
    // cairo.
    element += " transform=\"rotate(" + num(-angleDegrees) + " " + num(x) + " " + num(y) + ")\"";
  }
  // The file is declared UTF-8, so the text is converted first and then escaped.
  element += " fill=\"" + hexColour(impl_->colour) + "\">" + xmlEscaped(utf8) + "</text>\n";
  impl_->svg += element;
}

bool Picture::newPage() {
  if (!impl_ || impl_->format != PictureFormat::Pdf) return false;
  // Drops any unstroked path so it does not carry over to the next page.
  cairo_new_path(impl_->cr);
  cairo_show_page(impl_->cr);
  return true;
}

int Picture::finish() {
  if (!impl_) return io::NotOpen;
  // impl_ is emptied first, so the Picture is closed whatever follows.
  std::unique_ptr<Impl> impl = std::move(impl_);
  switch (impl->format) {
    case PictureFormat::Pdf: {
      // cr is destroyed before the surface is finished. surface_finish writes the rest of the PDF
      // through writeToTemporary, so the status is checked afterwards.
      cairo_destroy(impl->cr);
      impl->cr = nullptr;
      cairo_surface_finish(impl->surface);
      if (cairo_surface_status(impl->surface) != CAIRO_STATUS_SUCCESS) {
        impl->file.fail(io::HardwareFailure);
      }
      break;
    }
    case PictureFormat::Png: {
      // The PNG is encoded only now, through the callback, from the flushed pixels.
      cairo_surface_flush(impl->surface);
      if (cairo_surface_write_to_png_stream(impl->surface, writeToTemporary, &impl->file) !=
          CAIRO_STATUS_SUCCESS) {
        impl->file.fail(io::HardwareFailure);
      }
      break;
    }
    case PictureFormat::Svg: {
      // A path never stroked is dropped, as in PostScript.
      const std::string head =
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
          num(impl->width) + "pt\" height=\"" + num(impl->height) + "pt\" viewBox=\"0 0 " +
          num(impl->width) + " " + num(impl->height) + "\">\n";
      const std::string tail = "</svg>\n";
      impl->file.write(head.data(), head.size());
      impl->file.write(impl->svg.data(), impl->svg.size());
      impl->file.write(tail.data(), tail.size());
      break;
    }
  }
  impl->release();
  // commit closes the file and renames it, or removes it on failure.
  return impl->file.commit();
}

void Picture::abandon() {
  if (!impl_) return;
  impl_->release();
  impl_->file.discard();
  impl_.reset();
}

int writeIndexedPng(const std::string& path, int width, int height, std::span<const uint8_t> pixels,
                    const std::array<Rgb, 16>& palette) {
  // The product is computed in size_t, so large sizes do not overflow int; 3 by 2 pixels need
  // exactly 6 bytes.
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return io::InvalidAccessCode;
  }
  TemporaryFile file;
  if (int rc = file.create(path); rc != 0) return rc;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return io::HardwareFailure;  // the destructor removes the temporary file
  }
  // Flush before touching the pixel data, and mark_dirty afterwards, so that cairo and the direct
  // writes agree.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  // The stride may exceed width × 4, so each row is addressed by stride.
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      // Index 0x13 uses palette entry 3. An RGB24 word holds red, green and blue in bits 16–23,
      // 8–15 and 0–7, so {255,128,0} becomes 0x00FF8000.
      const Rgb c = palette[pixels[static_cast<std::size_t>(y) * width + x] & 0x0F];
      row[x] = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | uint32_t{c.b};
    }
  }
  cairo_surface_mark_dirty(surface);
  if (cairo_surface_write_to_png_stream(surface, writeToTemporary, &file) != CAIRO_STATUS_SUCCESS) {
    file.fail(io::HardwareFailure);
  }
  cairo_surface_destroy(surface);
  return file.commit();
}

void discardUnfinishedPictures() {
  // Each flag is cleared after its unlink, so a second call repeats nothing; open descriptors and
  // Picture objects are left alone.
  for (int i = 0; i < kSlots; ++i) {
    if (gTemporaryUsed[i] != 0) {
      ::unlink(gTemporaryNames[i]);
      gTemporaryUsed[i] = 0;
    }
  }
}

}  // namespace platform
