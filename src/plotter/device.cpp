/*
 * Turns a plot's pen moves into the command language of the selected device, or into a printer's
 * start and end codes when a printer is selected. A run calls startDevice once, then movePen and
 * selectPen for each step, then endDevice; the last pen position, counters and PostScript state
 * stay in the driver between those calls. Text goes to the destination stream, or into page_ while
 * a PostScript page is held. For PostScript the inked area of each page is tracked and merged into
 * the document's bounding box, which is rewritten in the header when a later page widens it.
 */
#include "plotter/device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/graphics_screen.h"
#include "platform/io_result.h"
#include "platform/printer.h"
#include "plotter/board.h"
#include "plotter/console.h"
#include "plotter/plot_backend.h"

namespace klados {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr char kEsc = 27;

// Characters of the incremental plotter's values 0 to 15.
constexpr char kStepCode[16] = {'C', 'D', 'H', 'L', 'P', 'T', 'X',  '1',
                                '5', '9', '/', '=', '#', '"', '\'', '^'};
// Longest move along one axis that one step command can carry.
constexpr long long kLongestStep = 4079;

// Eight wide with two decimals, so 3.5 becomes "    3.50"; wider values run past eight characters.
std::string fixed82(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%8.2f", v);
  return buf;
}

std::string printerStartCodes(PrinterType type) {
  switch (type) {
    case PrinterType::C:
      return std::string{kEsc} + "T16";
    case PrinterType::E:
      return std::string{kEsc} + "A" + '\x08';
    case PrinterType::K:
      return std::string{kEsc} + "%9" + '\x10';
    case PrinterType::T:
      return std::string{kEsc} + '\x1a' + "I\n" + "\n" + std::string{kEsc} + "L06\n";
    case PrinterType::O:
      break;
  }
  return {};
}

std::string printerEndCodes(PrinterType type) {
  switch (type) {
    case PrinterType::C:
      return std::string{kEsc} + "A";
    case PrinterType::E:
      return std::string{kEsc} + "2";
    case PrinterType::K:
      break;
    case PrinterType::T:
      return std::string{kEsc} + '\x1a' + "I\n";
    case PrinterType::O:
      break;
  }
  return {};
}

}  // namespace

long long roundHalfAway(double v) {
  // Far-away or undefined points are pinned to a large finite value.
  constexpr double kLimit = 1e15;
  // NaN fails both comparisons and so takes the first branch, giving -1e15; infinities are pinned
  // likewise. llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
  if (!(v > -kLimit)) return static_cast<long long>(-kLimit);
  if (!(v < kLimit)) return static_cast<long long>(kLimit);
  return std::llround(v);
}

DeviceDriver::DeviceDriver(const PlotParameters& p, const TreeExtent& extent, DeviceRoutes routes)
    : p_(p), extent_(extent), routes_(routes) {}

void DeviceDriver::write(std::string_view text) {
  // While a PostScript page is held, text is only buffered; without a destination stream it is
  // dropped.
  if (holdingPage_) {
    page_.append(text);
    return;
  }
  if (routes_.destination != nullptr) routes_.destination->write(text.data(), text.size());
}

void DeviceDriver::writeLine(std::string_view text) {
  write(text);
  write(kLineEnd);
}

int DeviceDriver::ioResult() const {
  // A printer fault comes first; otherwise any failed state of the destination stream is reported
  // as DiskFull.
  if (printerFault_ != 0) return printerFault_;
  if (routes_.destination != nullptr && !*routes_.destination) return platform::io::DiskFull;
  return platform::io::Ok;
}

void DeviceDriver::sendToPrinter(std::string_view bytes) {
  if (p_.printerService) {
    // Through the printer service only the first fault is kept, and after it no more bytes are
    // sent; without the service the codes go into the plot output itself.
    if (routes_.printer != nullptr && printerFault_ == 0)
      printerFault_ = routes_.printer->write(bytes);
  } else {
    write(bytes);
  }
}

void DeviceDriver::capAndJoin() {
  // Drawing 'R' uses projecting square caps with mitred joins (setlinecap 2, setlinejoin 0); every
  // other drawing uses round caps and joins.
  writeLine(p_.drawing == 'R' ? " 2 setlinecap 0 setlinejoin " : " 1 setlinecap 1 setlinejoin ");
}

namespace {

// How far ink may reach beyond a line's end points with width w: half the
// width across a round end, at most w / sqrt 2 along an axis at a square one.
double inkMargin(double width) { return 0.75 * width; }

// How far a mitred join reaches from its point: w / (2 sin(theta / 2)) for
// the angle theta between the two lines, or a bevel (half the width) past
// PostScript's miter limit of 10.
double miterReach(double width, double ax, double ay, double bx, double by) {
  // Both vectors point away from the join point; a zero-length one has no direction, so only half
  // the width is counted.
  const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  if (la == 0 || lb == 0) return width / 2;
  // A straight continuation gives cosTheta -1 and ratio 1, so a reach of w/2; a right angle gives
  // ratio about 1.414, about 0.71 w; a turn sharper than about 11.5 degrees exceeds 10 and falls
  // back to the bevel.
  const double cosTheta = std::clamp((ax * bx + ay * by) / (la * lb), -1.0, 1.0);
  const double sinHalf = std::sqrt((1 - cosTheta) / 2);
  const double ratio = sinHalf > 0 ? 1 / sinHalf : 1e9;
  return ratio <= 10 ? width / 2 * ratio : width / 2;
}

std::string boxLines(const double box[4]) {
  // Fixed-width fields, so a later, wider box can be written over these lines.
  auto clampBox = [](double v) { return std::clamp(v, -9999999.0, 99999999.0); };
  char buf[200];
  // Lower corners round down and upper ones up, so the box never shrinks: a lower 12.345 gives 12
  // and 12.34, an upper 56.781 gives 57 and 56.79.
  std::snprintf(buf, sizeof buf, "%%%%BoundingBox: %9.0f %9.0f %9.0f %9.0f\r\n",
                std::floor(clampBox(box[0])), std::floor(clampBox(box[1])),
                std::ceil(clampBox(box[2])), std::ceil(clampBox(box[3])));
  std::string text = buf;
  std::snprintf(buf, sizeof buf, "%%%%HiResBoundingBox: %12.2f %12.2f %12.2f %12.2f\r\n",
                std::floor(clampBox(box[0]) * 100) / 100, std::floor(clampBox(box[1]) * 100) / 100,
                std::ceil(clampBox(box[2]) * 100) / 100, std::ceil(clampBox(box[3]) * 100) / 100);
  return text + buf;
}

}  // namespace

void DeviceDriver::postScriptLine(double x0, double y0, double x1, double y1, double m) {
  const double lo[2] = {std::min(x0, x1) - m, std::min(y0, y1) - m};
  const double hi[2] = {std::max(x0, x1) + m, std::max(y0, y1) + m};
  if (!pageInked_) {
    pageBox_[0] = lo[0];
    pageBox_[1] = lo[1];
    pageBox_[2] = hi[0];
    pageBox_[3] = hi[1];
    pageInked_ = true;
    return;
  }
  pageBox_[0] = std::min(pageBox_[0], lo[0]);
  pageBox_[1] = std::min(pageBox_[1], lo[1]);
  pageBox_[2] = std::max(pageBox_[2], hi[0]);
  pageBox_[3] = std::max(pageBox_[3], hi[1]);
}

void DeviceDriver::writePostScriptPage() {
  holdingPage_ = false;
  // A document given in the routes carries the page count and box across drivers; otherwise
  // ownDocument_ does.
  PostScriptDocument& doc = routes_.postScript != nullptr ? *routes_.postScript : ownDocument_;
  std::ostream* out = routes_.destination;
  if (pageInked_) {
    if (doc.pages == 0) {
      std::copy(pageBox_, pageBox_ + 4, doc.box);
    } else {
      doc.box[0] = std::min(doc.box[0], pageBox_[0]);
      doc.box[1] = std::min(doc.box[1], pageBox_[1]);
      doc.box[2] = std::max(doc.box[2], pageBox_[2]);
      doc.box[3] = std::max(doc.box[3], pageBox_[3]);
    }
  }
  ++doc.pages;
  if (out == nullptr) return;
  if (doc.pages == 1) {
    *out << "%!PS-Adobe-3.0\r\n%%Creator: KLADOS\r\n";
    // The position of the box lines is kept so later pages can rewrite them; a stream that cannot
    // report it (-1) gets no rewrites, and the failbit that may leave is cleared so the header
    // still goes out.
    const std::streamoff at = out->tellp();
    doc.boxAt = at >= 0 ? at : -1;
    if (!*out) out->clear(out->rdstate() & ~std::ios::failbit);
    *out << boxLines(doc.box) << "%%EndComments\r\n";
  } else if (doc.boxAt >= 0) {
    // A later page widens the box in the header.
    const std::streampos end = out->tellp();
    // Seek back, overwrite the equal-length box lines, and return to the end; if any step failed,
    // the state is cleared and writing goes on at the end.
    if (end >= 0 && out->seekp(doc.boxAt)) {
      *out << boxLines(doc.box);
      out->seekp(end);
    }
    if (!*out) {
      out->clear();
      out->seekp(0, std::ios::end);
    }
  }
  *out << "%%Page: " << doc.pages << ' ' << doc.pages << "\r\n";
  out->write(page_.data(), static_cast<std::streamsize>(page_.size()));
  page_.clear();
}

int DeviceDriver::startDevice() {
  if (p_.waitBeforePlot && routes_.console != nullptr) {
    routes_.console->line("**** HIT ENTER (RETURN) TO BEGIN PLOTTING ***");
    (void)routes_.console->readLine();
  }
  // With a printer selected, only its start codes are sent and no plot device is set up.
  if (p_.printerSelected) {
    sendToPrinter(printerStartCodes(p_.printer));
    return 0;
  }
  lastX_ = lastY_ = 0;
  lastHiX_ = lastLoX_ = lastHiY_ = lastLoY_ = -1;
  counter_ = 0;
  switch (p_.device) {
    case PlotDevice::IncrementalPlotter:
      write("CCCCCCCCCC");
      break;
    case PlotDevice::StorageTube:
      write("\x1b\x0c");
      break;
    case PlotDevice::Hpgl:
      writeLine("IN;SP1;VS10.0;");
      break;
    case PlotDevice::DuPlotter:
      break;
    case PlotDevice::GraphicsScreen: {
      platform::GraphicsScreen* screen = routes_.screen;
      // kStopRun tells the caller the run cannot go on: there is no screen, or one that failed to
      // open.
      if (screen == nullptr) return kStopRun;
      // A screen opened by the caller without a window (tests) is drawn on as it is.
      if (!(screen->isOpen() && !screen->hasWindow())) {
        std::string why;
        const auto mode =
            p_.deviceLetter == 'A' ? platform::GraphicsMode::Line400 : platform::GraphicsMode::Best;
        if (!screen->open(mode, &why)) {
          if (routes_.console != nullptr) routes_.console->line("Graphics error - " + why);
          return kStopRun;
        }
        screenOpenedHere_ = true;
      }
      screen->clear();
      lastX_ = 300;
      lastY_ = 1;
      break;
    }
    case PlotDevice::ProcessorBoard:
      if (routes_.board != nullptr) {
        for (const char* c : {"CA", "DI 0", "LI 0", "RF", "L 0 0 0 10", "L 1 15 15 15",
                              "L 2 15 15 15", "CLS 0", "C 1"}) {
          routes_.board->send(c);
        }
      }
      break;
    case PlotDevice::Regis:
      lastX_ = 300;
      lastY_ = 1;
      write("\x1b[2J\x1bPpW(I3)");
      writeLine("S(A[0,0][799,479])");
      break;
    case PlotDevice::PostScript:
      // Everything up to endDevice is buffered, because the page's box is known only at the end.
      holdingPage_ = true;
      page_.clear();
      pageInked_ = false;
      joinable_ = false;
      psX_ = psY_ = 0;
      lineWidth_ = extent_.lineWidth1;
      margin_ = inkMargin(lineWidth_);
      mitred_ = p_.drawing == 'R';
      capAndJoin();
      writeLine(fixed82(extent_.lineWidth1) + " setlinewidth newpath ");
      break;
    case PlotDevice::NoOutput:
      break;
  }
  return 0;
}

void DeviceDriver::incrementalMove(bool down, long long x, long long y) {
  const long long dx = x - lastX_;
  const long long dy = y - lastY_;
  lastX_ = x;
  lastY_ = y;
  std::string out(1, down ? 'H' : 'D');
  // Direction from the signs: dx > 0 with dy > 0 gives 'P', other dx > 0 gives 'T', other dy > 0
  // gives 'X', and the rest '1', zero counting with the negatives.
  const char direction = dx > 0 ? (dy > 0 ? 'P' : 'T') : (dy > 0 ? 'X' : '1');
  const long long a = dx < 0 ? -dx : dx;
  const long long b = dy < 0 ? -dy : dy;
  // Steps a/n and b/n stay below 255, so each fits two step codes; the remainders, below n, go in
  // one extra command. Example: dx 600, dy -100 gives n 3 and three 'T' commands of 200 and 33,
  // then one with remainders 0 and 1.
  const long long n = std::max(a, b) / 255 + 1;
  const long long stepA = a / n, stepB = b / n;
  for (long long i = 0; i < n; ++i) {
    out += direction;
    out += kStepCode[stepA / 16];
    out += kStepCode[stepA % 16];
    out += kStepCode[stepB / 16];
    out += kStepCode[stepB % 16];
  }
  if (a % n != 0 || b % n != 0) {
    out += direction;
    out += kStepCode[0];
    out += kStepCode[a % n];
    out += kStepCode[0];
    out += kStepCode[b % n];
  }
  write(out);
}

void DeviceDriver::movePen(bool down, double x, double y) {
  // Only y is scaled by unitRatio; PostScript below uses these scaled but unrounded values.
  y *= p_.unitRatio;
  const long long rx = roundHalfAway(x);
  const long long ry = roundHalfAway(y);
  switch (p_.device) {
    case PlotDevice::IncrementalPlotter: {
      // Moves longer than one step command can carry go in equal parts.
      const long long dx = rx - lastX_, dy = ry - lastY_;
      const long long longest = std::max(std::llabs(dx), std::llabs(dy));
      // Capping each part at 4079 keeps n in incrementalMove at most 16 (4079 / 255 + 1), so
      // remainders index kStepCode. Example: dx 10000 gives 3 parts ending 3333, 6666 and 10000
      // past the start.
      const long long parts = longest > kLongestStep ? longest / kLongestStep + 1 : 1;
      const long long startX = lastX_, startY = lastY_;
      for (long long i = 1; i <= parts; ++i) {
        incrementalMove(down, startX + dx * i / parts, startY + dy * i / parts);
      }
      break;
    }
    case PlotDevice::StorageTube: {
      std::string out;
      if (!down) out += '\x1d';
      // Each coordinate splits into 32s and a remainder, each sent as one printable byte: x 100, y
      // 50 give hiX 3, loX 4, hiY 1, loY 18, bytes 33, 114, 35, 68. Unchanged parts are left out,
      // but low y goes with any new high x, and low x always ends the address.
      const int hiX = static_cast<int>(rx / 32), loX = static_cast<int>(rx % 32);
      const int hiY = static_cast<int>(ry / 32), loY = static_cast<int>(ry % 32);
      if (hiY != lastHiY_) out += static_cast<char>(hiY + 32);
      if (loY != lastLoY_ || hiX != lastHiX_) out += static_cast<char>(loY + 96);
      if (hiX != lastHiX_) out += static_cast<char>(hiX + 32);
      out += static_cast<char>(loX + 64);
      lastHiX_ = hiX;
      lastLoX_ = loX;
      lastHiY_ = hiY;
      lastLoY_ = loY;
      write(out);
      if (++counter_ == 12) {
        write(kLineEnd);
        counter_ = 0;
      }
      break;
    }
    case PlotDevice::Hpgl:
      writeLine((down ? "PD" : "PU") + std::to_string(rx) + "," + std::to_string(ry) + ";");
      break;
    case PlotDevice::DuPlotter:
      writeLine((down ? "D " : "U ") + std::to_string(rx) + "," + std::to_string(ry));
      break;
    case PlotDevice::GraphicsScreen: {
      platform::GraphicsScreen* screen = routes_.screen;
      if (screen == nullptr || !screen->isOpen()) break;
      const long long column = rx;
      // Rows count downwards on the screen: with maxY 479, y 0 lands on row 479.
      const long long row = std::llabs(ry - screen->maxY());
      if (down) {
        auto clampInt = [](long long v) {
          return static_cast<int>(std::clamp<long long>(v, -1000000, 1000000));
        };
        screen->line(clampInt(lastX_), clampInt(lastY_), clampInt(column), clampInt(row));
      }
      lastX_ = column;
      lastY_ = row;
      break;
    }
    case PlotDevice::ProcessorBoard:
      if (routes_.board != nullptr) {
        routes_.board->send((down ? "D " : "M ") + std::to_string(rx) + " " + std::to_string(ry));
      }
      break;
    case PlotDevice::Regis: {
      const long long column = rx;
      // Same flip for a fixed 480-row area; each vector names its start point, so pen-up moves
      // only update the last position, and every third vector ends a line.
      const long long row = std::llabs(ry - 479);
      if (down) {
        write("P[" + std::to_string(lastX_) + "," + std::to_string(lastY_) + "]V[" +
              std::to_string(column) + "," + std::to_string(row) + "]");
        if (++counter_ == 3) {
          write(kLineEnd);
          counter_ = 0;
        }
      }
      lastX_ = column;
      lastY_ = row;
      break;
    }
    case PlotDevice::PostScript:
      // A blank between the coordinates: wide numbers must not run together.
      if (down) {
        writeLine(fixed82(x) + " " + fixed82(y) + " lineto ");
        postScriptLine(psX_, psY_, x, y, margin_);
        if (mitred_ && joinable_) {
          // The join at the last point, between the last line and this one.
          const double reach = miterReach(lineWidth_, lastDx_, lastDy_, x - psX_, y - psY_);
          postScriptLine(psX_, psY_, psX_, psY_, reach);
        }
        lastDx_ = psX_ - x;
        lastDy_ = psY_ - y;
        joinable_ = true;
      } else {
        writeLine("stroke " + fixed82(x) + " " + fixed82(y) + " moveto ");
        // A point moved to is part of a path that is stroked; Ghostscript
        // and other readers count it in the drawing's extent, so the box does.
        postScriptLine(x, y, x, y, margin_);
        joinable_ = false;
      }
      psX_ = x;
      psY_ = y;
      break;
    case PlotDevice::NoOutput:
      break;
  }
}

void DeviceDriver::selectPen(int pen) {
  if (p_.printerSelected) return;
  // With a printer selected pens are ignored; any number other than 2 selects pen 1.
  switch (p_.device) {
    case PlotDevice::Hpgl:
      writeLine(pen == 2 ? "SP2;" : "SP1;");
      break;
    case PlotDevice::DuPlotter:
      writeLine(pen == 2 ? "P2" : "P1");
      break;
    case PlotDevice::ProcessorBoard:
      if (routes_.board != nullptr) routes_.board->send(pen == 2 ? "C 2" : "C 1");
      break;
    case PlotDevice::Regis:
      writeLine(pen == 2 ? "W(I2)" : "W(I3)");
      break;
    case PlotDevice::PostScript:
      // The path so far is stroked before the width changes, since PostScript uses the width in
      // force at stroke time. Pen 2 always has round caps and joins; pen 1 returns at three
      // quarters of lineWidth1, not the full width set at start.
      if (pen == 2) {
        writeLine(" stroke" + fixed82(extent_.lineWidth2) + " setlinewidth ");
        writeLine("1 setlinecap 1 setlinejoin ");
        lineWidth_ = extent_.lineWidth2;
        margin_ = inkMargin(lineWidth_);
        mitred_ = false;
      } else {
        writeLine("stroke " + fixed82(extent_.lineWidth1 * 3 / 4) + " setlinewidth ");
        capAndJoin();
        lineWidth_ = extent_.lineWidth1 * 3 / 4;
        margin_ = inkMargin(lineWidth_);
        mitred_ = p_.drawing == 'R';
      }
      break;
    default:
      break;
  }
}

void DeviceDriver::endDevice() {
  if (p_.printerSelected) {
    sendToPrinter(printerEndCodes(p_.printer));
    return;
  }
  switch (p_.device) {
    case PlotDevice::IncrementalPlotter:
      // The pen goes up to x 0 and 50 past the drawing's height, which movePen then scales by
      // unitRatio.
      movePen(false, 0, extent_.height + 50);
      break;
    case PlotDevice::StorageTube:
      write(kLineEnd);
      break;
    case PlotDevice::Hpgl:
      movePen(false, 0, 0);
      writeLine("SP;");
      break;
    case PlotDevice::GraphicsScreen:
      if (routes_.screen != nullptr && routes_.screen->isOpen()) {
        (void)routes_.screen->readKey();
        if (screenOpenedHere_) routes_.screen->close();
      }
      break;
    case PlotDevice::ProcessorBoard:
      if (routes_.board != nullptr) routes_.board->drain();
      break;
    case PlotDevice::Regis:
      writeLine("\x1b");
      break;
    case PlotDevice::PostScript:
      writeLine(std::string(" /#copies 1 def stroke showpage ") + '\x04');
      writePostScriptPage();
      break;
    default:
      break;
  }
}

}  // namespace klados
