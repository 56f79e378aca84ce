/*
 * Prints a tree on a dot-matrix printer one band of pin rows at a time. printRaster walks the
 * bands from the top of the page down. For each band it clears the buffer with startBand, then
 * redraws every branch, the scale bar and the labels through movePen, which clips each line to the
 * band and sets dots with setDot. outputBand then sends the filled columns in the printer type's
 * command through the sender. The buffer, the band top and the last pen position are shared state
 * that every startBand resets.
 */
#include "plotter/raster.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "plotter/console.h"
#include "plotter/device.h"
#include "plotter/font.h"
#include "plotter/layout.h"

namespace klados {
namespace {

constexpr char kEsc = 27;

// The four decimal digits of n as the byte values 0 to 9, thousands first.
std::string digitBytes(int n) {
  // These are byte values, not digit characters: n = 1350 gives the bytes 1, 3, 5, 0.
  return {static_cast<char>(n / 1000 % 10), static_cast<char>(n / 100 % 10),
          static_cast<char>(n / 10 % 10), static_cast<char>(n % 10)};
}

}  // namespace

std::string rasterPageRefusal(const PlotParameters& p) {
  const double rows = p.ySize * p.yUnits;
  const double across = p.dotsPerLine;
  // Rows come from a product of parameters and can be infinite, which is refused and printed as
  // 1e300 so the message still shows a number. Example: YS 2000 by YU 72 is 144000 rows, over the
  // limit.
  if (rows <= kMaxRasterDots && across <= kMaxRasterDots && std::isfinite(rows)) return {};
  char buf[160];
  std::snprintf(buf, sizeof buf,
                " ERROR: Printer page of %.0f x %.0f dots exceeds %.0f x %.0f; reduce YS or YU",
                across, std::isfinite(rows) ? rows : 1e300, kMaxRasterDots, kMaxRasterDots);
  return buf;
}

// Each size is raised to at least 1, so the buffer is never empty and the band arithmetic never
// divides by zero.
RasterPrinter::RasterPrinter(const PlotParameters& p, Sender send)
    : p_(p),
      send_(std::move(send)),
      dots_(std::max(1, p.dotsPerLine)),
      pins_(std::max(1, p.pinsPerPass)),
      bytes_(std::max(1, p.bytesPerColumn)),
      buffer_(static_cast<std::size_t>(bytes_) * dots_, 0) {}

uint8_t RasterPrinter::byteAt(int row, int column) const {
  return buffer_[static_cast<std::size_t>(row - 1) * dots_ + (column - 1)];
}

void RasterPrinter::startBand(int topRow) {
  top_ = topRow;
  std::fill(buffer_.begin(), buffer_.end(), 0);
  empty_ = true;
  // A pen-down move made before any other move in the band draws from this point.
  lastX_ = dots_ / 2;
  lastY_ = 0;
}

void RasterPrinter::setDot(int column, int row) {
  const int pin = top_ - row;  // counted from the top of the band
  // Pin 0 is the band's top row; dots outside the band's pins or the page columns are ignored and
  // leave the band marked empty.
  if (pin < 0 || pin >= pins_ || column < 1 || column > dots_) return;
  empty_ = false;
  int r = 1, bit = 0;
  // Maps the pin to a byte row and a bit. T packs six pins per byte row with the top pin in bit 5,
  // so pin 7 lands in byte row 2, bit 4. C puts the top pin in bit 0.
  switch (p_.printer) {
    case PrinterType::C:
      bit = pin;
      break;
    case PrinterType::T:
      r = pin / 6 + 1;
      bit = 5 - pin % 6;
      break;
    default:
      bit = 7 - pin;
      break;  // E and K: the top pin in the highest bit
  }
  // Pins beyond the byte rows, or beyond bit 7 for the one-row types, set no bit.
  if (r > bytes_ || bit < 0 || bit > 7) return;
  buffer_[static_cast<std::size_t>(r - 1) * dots_ + (column - 1)] |=
      static_cast<uint8_t>(1u << bit);
}

void RasterPrinter::movePen(bool down, double x, double y) {
  // y is scaled into Y units, and the last position is kept in these units too.
  y *= p_.unitRatio;
  long long x1 = roundHalfAway(x), y1 = roundHalfAway(y);
  long long x0 = roundHalfAway(lastX_), y0 = roundHalfAway(lastY_);
  const long long bottom = bottomRow();
  const bool bothBelow = y0 < bottom && y1 < bottom;
  const bool bothAbove = y0 > top_ && y1 > top_;
  // A line wholly below or above the band cannot touch it. A pen-up move, or such a line, only
  // updates the last position.
  if (down && !bothBelow && !bothAbove) {
    // Lines are always drawn left to right, so the four cases cover rising and falling lines, both
    // shallow and steep.
    if (x1 < x0) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    const long long dx = x1 - x0;
    const long long dy = y1 - y0;
    // Clips each dot to the page width and the band's rows before setting it.
    auto dot = [this](long long c, long long r) {
      if (c < 1 || c > dots_ || r > top_ || r < top_ - pins_ + 1) return;
      setDot(static_cast<int>(c), static_cast<int>(r));
    };
    // For a shallow rising line there is one dot per column, and the row steps up when the error
    // turns positive. From (1,1) to (5,3) the dots are (1,1), (2,1), (3,2), (4,2), (5,3).
    if (dy >= 0 && dx >= dy) {
      long long error = -dx / 2, row = y0;
      for (long long column = x0; column <= x1; ++column) {
        dot(column, row);
        error += dy;
        if (error > 0) {
          row += 1;
          error -= dx;
        }
      }
    } else if (dy >= 0) {
      long long error = -dy / 2, column = x0;
      for (long long row = y0; row <= y1; ++row) {
        dot(column, row);
        error += dx;
        if (error > 0) {
          column += 1;
          error -= dy;
        }
      }
    } else if (-dy > dx) {
      long long error = dy / 2, column = x0;
      for (long long row = y0; row >= y1; --row) {
        dot(column, row);
        error += dx;
        if (error > 0) {
          column += 1;
          error += dy;
        }
      }
    } else {
      long long error = -dx / 2, row = y0;
      for (long long column = x0; column <= x1; ++column) {
        dot(column, row);
        error -= dy;
        if (error > 0) {
          row -= 1;
          error -= dx;
        }
      }
    }
  }
  lastX_ = x;
  lastY_ = y;
}

void RasterPrinter::outputBand() {
  int n = 0;
  // n is the last column holding a set bit, or 0 when there is none; only columns 1 to n are sent.
  for (int column = dots_; column >= 1 && n == 0; --column) {
    for (int r = 1; r <= bytes_; ++r) {
      if (byteAt(r, column) != 0) {
        n = column;
        break;
      }
    }
  }
  std::string out;
  auto data = [&](int row) {
    for (int column = 1; column <= n; ++column) out += static_cast<char>(byteAt(row, column));
  };
  // An empty band sends only the line feed, and type O sends nothing at all.
  if (!empty_) {
    switch (p_.printer) {
      case PrinterType::C:
        out += kEsc;
        out += 'S';
        out += digitBytes(n);
        data(1);
        break;
      case PrinterType::E:
        out += kEsc;
        out += 'L';
        // E gives the column count low byte first: 300 columns send 44, then 1.
        out += static_cast<char>(n % 256);
        out += static_cast<char>(n / 256);
        data(1);
        break;
      case PrinterType::K:
        out += kEsc;
        out += "%1";
        // K splits the count into 7-bit halves: 300 gives 2, then 44.
        out += static_cast<char>(n / 128);
        out += static_cast<char>(n % 128);
        data(1);
        break;
      case PrinterType::T:
        // T adds 64 to every byte of up to four byte rows, so each six-bit value goes out as 64 to
        // 127. The columns are then sent one after another, each with its byte rows in order.
        for (int r = 1; r <= std::min(bytes_, 4); ++r) {
          for (int column = 1; column <= n; ++column) {
            buffer_[static_cast<std::size_t>(r - 1) * dots_ + (column - 1)] += 64;
          }
        }
        out += kEsc;
        out += ';';
        out += digitBytes(n);
        for (int column = 1; column <= n; ++column) {
          for (int r = 1; r <= std::min(bytes_, 4); ++r)
            out += static_cast<char>(byteAt(r, column));
        }
        break;
      case PrinterType::O:
        break;
    }
  }
  if (p_.printer != PrinterType::O) out += '\n';
  if (!out.empty()) send_(out);
}

void RasterPrinter::drawLabels(const PlotTree& tree, const StrokeFont& font, double topX,
                               double bottomX) {
  const double height = tree.extent.labelHeight;
  const double angle = p_.labelAngle;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  for (const NodeLabel* label : tree.labels) {
    double ox = label->anchorX;
    double oy = label->anchorY;
    for (char ch : label->text) {
      const auto g = font.find(static_cast<unsigned char>(ch));
      // Characters without a glyph, or with a zero-height glyph, are skipped without moving the
      // origin.
      if (!g || g->height == 0) continue;
      const double scale = height / g->height;
      const double extent = std::fabs(g->height * c - g->width * s) * scale / p_.unitRatio;
      // The extent is the character's rotated height measured in X units. The character is drawn
      // when its span starting at oy reaches from at or below topX to at or above bottomX;
      // otherwise the origin only steps along the writing direction by the glyph's scaled width.
      if (oy <= topX && oy + extent >= bottomX) {
        font.drawGlyph(*g, ox, oy, height, angle, *this);
      } else {
        ox += g->width * scale * c;
        oy -= g->width * scale * s;
      }
    }
  }
}

void RasterPrinter::printRaster(const PlotTree& tree, const StrokeFont* font, Console* console) {
  // Example: YS 10 by YU 72 with 8 pins gives 90 bands. The first band covers rows 720 down to
  // 713, and the next covers 712 to 705.
  const long long bands = roundHalfAway(p_.ySize * p_.yUnits / pins_);
  int top = static_cast<int>(bands * pins_);
  int bottom = top - pins_ + 1;
  if (console != nullptr) console->line(" writing " + std::to_string(bands) + " lines...");
  for (long long k = 1; k <= bands; ++k) {
    // The band limits are converted back to X units because labels are tested before the y scaling
    // that movePen applies.
    const double topX = top / p_.unitRatio;
    const double bottomX = (bottom - 1) / p_.unitRatio;
    startBand(top);
    drawBranches(tree, p_.drawing, *this);
    drawScaleBar(tree, font, *this);
    if (font != nullptr) drawLabels(tree, *font, topX, bottomX);
    top = bottom - 1;
    bottom = bottom - pins_;
    outputBand();
    if (k % 5 == 0 && console != nullptr) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%3lld", k);
      console->line(buf);
    }
  }
}

}  // namespace klados
