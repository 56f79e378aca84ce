/*
 * Reads a parameter file into a PlotParameters record and loads the device and printer presets
 * that "PL" and "PR" lines name. readParameters first splits the stream into lines. It matches
 * each line's two-letter label against kLabels and, depending on the label's kind, reads either
 * one letter on the same line or a number that may lie on a later line, writing it into the
 * record. applyDevicePreset and applyPrinterPreset overwrite many fields at once, so the order of
 * the file's lines decides the result. After the last line deriveValues computes the dependent
 * centimetre and radian values; usePostScriptPage can later swap in the PostScript page and derive
 * them again.
 */
#include "plotter/parameters.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

#include "platform/io_result.h"
#include "platform/number_grammar.h"
#include "plotter/console.h"

namespace klados {
namespace {

// ASCII-only upper-casing that does not depend on the locale; every other character passes through
// unchanged.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Decides how a label's value is read: Letter and YesNo take the next non-blank character on the
// label's own line, while Number reads a blank-delimited word that may lie on a following line.
enum class Kind { Letter, YesNo, Number };

enum class Label {
  PL,
  DI,
  VE,
  HO,
  TI,
  DR,
  RO,
  FO,
  XU,
  YU,
  XS,
  YS,
  XP,
  YP,
  XO,
  YO,
  PE,
  WI,
  TH,
  TW,
  LH,
  SP,
  GA,
  LR,
  PO,
  TR,
  SE,
  SI,
  PR,
  ST,
  RE,
  BI,
  SC,
};

// Only name[0] and name[1] are compared; the third element holds the terminator of the string
// literal.
struct LabelInfo {
  char name[3];
  Label label;
  Kind kind;
};

// The 32 labels in table order, then the additions.
constexpr LabelInfo kLabels[] = {
    {"PL", Label::PL, Kind::Letter}, {"DI", Label::DI, Kind::Letter},
    {"VE", Label::VE, Kind::Letter}, {"HO", Label::HO, Kind::Letter},
    {"TI", Label::TI, Kind::YesNo},  {"DR", Label::DR, Kind::Letter},
    {"RO", Label::RO, Kind::Number}, {"FO", Label::FO, Kind::Letter},
    {"XU", Label::XU, Kind::Number}, {"YU", Label::YU, Kind::Number},
    {"XS", Label::XS, Kind::Number}, {"YS", Label::YS, Kind::Number},
    {"XP", Label::XP, Kind::Number}, {"YP", Label::YP, Kind::Number},
    {"XO", Label::XO, Kind::Letter}, {"YO", Label::YO, Kind::Letter},
    {"PE", Label::PE, Kind::YesNo},  {"WI", Label::WI, Kind::YesNo},
    {"TH", Label::TH, Kind::Number}, {"TW", Label::TW, Kind::Number},
    {"LH", Label::LH, Kind::Number}, {"SP", Label::SP, Kind::Number},
    {"GA", Label::GA, Kind::Number}, {"LR", Label::LR, Kind::Number},
    {"PO", Label::PO, Kind::YesNo},  {"TR", Label::TR, Kind::YesNo},
    {"SE", Label::SE, Kind::YesNo},  {"SI", Label::SI, Kind::YesNo},
    {"PR", Label::PR, Kind::Letter}, {"ST", Label::ST, Kind::YesNo},
    {"RE", Label::RE, Kind::YesNo},  {"BI", Label::BI, Kind::YesNo},
    {"SC", Label::SC, Kind::YesNo},  // the scale bar, an addition to the 32
};

// Linear scan on the already upper-cased pair, returning nullptr when the pair is not in the
// table.
const LabelInfo* findLabel(char a, char b) {
  for (const LabelInfo& info : kLabels) {
    if (info.name[0] == a && info.name[1] == b) return &info;
  }
  return nullptr;
}

// The '\0' that nextOnLine returns at the end of a line never counts as a choice.
bool oneOf(char c, std::string_view allowed) {
  return c != '\0' && allowed.find(c) != std::string_view::npos;
}

// Sets a letter-valued field when `c` is one of the letters it knows.
void setLetter(char& field, char c, std::string_view allowed) {
  if (oneOf(c, allowed)) field = c;
}

// Any other character, including '\0' for a missing value, leaves the field as it was.
void setYesNo(bool& field, char c) {
  if (c == 'Y') field = true;
  if (c == 'N') field = false;
}

// A decimal number in the usual notation: optional sign, digits with an
// optional fraction, optional exponent; nothing else in the word.
bool parseNumber(std::string_view word, double& value) {
  return platform::parseDecimal(word, value);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The file as lines, with a cursor for the number reader, which may cross
// line ends while it looks for a number.
struct Lines {
  std::vector<std::string> text;
  std::size_t line = 0;  // index of the current line
  // The cursor is shared: the label reader leaves pos after the label word, and both the number
  // search and nextOnLine continue from there.
  std::size_t pos = 0;   // position in it

  bool atEnd() const { return line >= text.size(); }
  const std::string& current() const { return text[line]; }
  void skipBlanksOnLine() {
    while (pos < current().size() && isBlank(current()[pos])) ++pos;
  }
  // The next character on this line after blanks, '\0' when the line ends.
  char nextOnLine() {
    skipBlanksOnLine();
    // Steps past the returned character so the cursor stays after the value.
    return pos < current().size() ? current()[pos++] : '\0';
  }
};

// The printer geometry of the preset letters C, E, K, T.
struct PrinterPreset {
  char letter;
  PrinterType type;
  double xu, yu, xs, ys, xp, yp;
  int dots, pins, bytes;
};
// Columns follow PrinterPreset: units per cm along X and Y, area size, reference point, then dots
// per line, pins per pass and bytes per column.
constexpr PrinterPreset kPrinters[] = {
    {'C', PrinterType::C, 28.346, 28.346, 19, 22, 11, 0, 640, 8, 1},
    {'E', PrinterType::E, 47.245, 28.346, 19, 22, 9.5, 0, 900, 8, 1},
    {'K', PrinterType::K, 56.692, 28.346, 19, 22, 9.5, 0, 1100, 8, 1},
    {'T', PrinterType::T, 70.866, 70.866, 19, 25, 10.5, 0, 1350, 24, 4},
};

// One units value is used for both axes; the screen case overwrites X and Y separately afterwards.
void setArea(PlotParameters& p, double units, double xs, double ys, double xp, double yp, char xo,
             char yo) {
  p.xUnits = units;
  p.yUnits = units;
  p.xSize = xs;
  p.ySize = ys;
  p.xPos = xp;
  p.yPos = yp;
  p.xAlign = xo;
  p.yAlign = yo;
}

}  // namespace

// Each case replaces the device and its plotting area; O keeps the previous area. After the switch
// every accepted letter resets the rotation to 0 and clears the printer selection, which is why an
// RO line must follow PL.
bool applyDevicePreset(PlotParameters& p, char letter) {
  switch (letter) {
    case 'C':
      p.device = PlotDevice::IncrementalPlotter;
      setArea(p, 39.37, 25, 25, 12.5, 0, 'C', 'A');
      break;
    case 'T':
      p.device = PlotDevice::StorageTube;
      setArea(p, 50, 20.46, 15.6, 10.23, 0, 'C', 'A');
      break;
    case 'H':
      p.device = PlotDevice::Hpgl;
      setArea(p, 400, 24, 18, 12.89, 9.905, 'C', 'C');
      p.secondPen = true;
      break;
    case 'B':
      p.device = PlotDevice::DuPlotter;
      setArea(p, 100, 24.5, 17.5, 12.5, 0, 'C', 'A');
      p.secondPen = true;
      break;
    case 'A':
    case 'E':
    case 'S':
      p.device = PlotDevice::GraphicsScreen;
      setArea(p, 0, 24, 16, 12.5, 8.75, 'C', 'C');
      // Units come from the measured resolution with a margin: for screenMaxX 639 and XS 24, XU =
      // 639 / 25 = 25.56 pixels per cm; for screenMaxY 199 and YS 16, YU = 199 / 17.5 ≈ 11.37.
      p.xUnits = p.screenMaxX / (p.xSize + 1);
      p.yUnits = p.screenMaxY / (p.ySize + 1.5);
      p.secondPen = false;
      break;
    case 'P':
      p.device = PlotDevice::ProcessorBoard;
      setArea(p, 26.6, 23.5, 17.5, 0, 0, 'C', 'C');
      p.secondPen = true;
      break;
    case 'R':
      p.device = PlotDevice::Regis;
      setArea(p, 1, 750, 450, 399, 239, 'C', 'C');
      p.secondPen = false;
      break;
    case 'L':
      p.device = PlotDevice::PostScript;
      setArea(p, 28.346456693, 15.24, 22.86, 11.43, 13.97, 'C', 'C');
      p.secondPen = true;
      break;
    case 'O':
      p.device = PlotDevice::NoOutput;
      break;
    default:
      return false;
  }
  p.deviceLetter = letter;
  p.rotation = 0;
  p.printerSelected = false;
  return true;
}

// printerSelected is set before the letter is examined. O only resets the rotation; C, E, K and T
// copy their row of kPrinters with C/A alignment.
void applyPrinterPreset(PlotParameters& p, char letter) {
  p.printerSelected = true;
  if (letter == 'O') {
    p.printer = PrinterType::O;
    p.rotation = 0;
    return;
  }
  for (const PrinterPreset& pr : kPrinters) {
    if (pr.letter != letter) continue;
    p.printer = pr.type;
    p.xUnits = pr.xu;
    p.yUnits = pr.yu;
    p.xSize = pr.xs;
    p.ySize = pr.ys;
    p.xPos = pr.xp;
    p.yPos = pr.yp;
    p.xAlign = 'C';
    p.yAlign = 'A';
    p.dotsPerLine = pr.dots;
    p.pinsPerPass = pr.pins;
    p.bytesPerColumn = pr.bytes;
    p.rotation = 0;
    return;
  }
}

PlotParameters defaultParameters() {
  PlotParameters p;
  // The E preset overwrites the HP-GL area and units with its own row; the flag is then cleared so
  // the record counts as having no printer chosen.
  applyDevicePreset(p, 'H');
  applyPrinterPreset(p, 'E');
  p.printerSelected = false;
  return p;
}

// With LH 0.5, SP 1, GA 1, LR 0, RO 0: gapCm = 1 x 0.5 x 0.5 = 0.25, spacingCm = 1 x 0.75 x 0.5 =
// 0.375, labelAngle = -pi/2. The saved sizes are copied into the fit values last, so fitting
// starts from them.
void deriveValues(PlotParameters& p) {
  constexpr double pi = std::numbers::pi;
  p.labelLevelStep = p.labelLevel ? 1 : 0;
  p.gapCm = p.labelGap * 0.5 * p.labelHeight;
  p.spacingCm = p.labelSpacing * 0.75 * p.labelHeight;
  p.rotationRadians = p.rotation * pi / 180;
  p.labelAngle = p.labelRotation * pi / 180 + p.rotationRadians - pi / 2;
  p.unitRatio = p.yUnits / p.xUnits;
  p.savedLabelHeight = p.labelHeight;
  p.savedSpacingCm = p.spacingCm;
  p.restoreLabelSize();
}

void usePostScriptPage(PlotParameters& p) {
  // The L preset is reloaded only when another device or a printer set the geometry; the rotation
  // is saved around the call because the preset resets it to 0.
  if (p.device != PlotDevice::PostScript || p.printerSelected) {
    const double rotation = p.rotation;
    applyDevicePreset(p, 'L');
    p.rotation = rotation;
  }
  p.printerSelected = false;
  deriveValues(p);
}

ParameterResult readParameters(std::istream& in, PlotParameters& p, Console& console,
                               const ScreenProber& probe) {
  ParameterResult result;
  Lines lines;
  // The whole stream is read first so the number search can look ahead across lines; a trailing
  // carriage return from CRLF files is dropped.
  for (std::string text; std::getline(in, text);) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    lines.text.push_back(std::move(text));
  }
  // bad() separates a device fault from the normal end of input; the reported line is the one
  // after the last line read.
  if (in.bad()) {
    result.ioResult = platform::io::DeviceReadFault;
    result.line = static_cast<int>(lines.text.size()) + 1;
    return result;
  }

  while (!lines.atEnd()) {
    lines.pos = 0;
    lines.skipBlanksOnLine();
    const std::string& text = lines.current();
    // pos is reset for each line; lines with only blanks, or whose first non-blank character is
    // '*', are skipped.
    if (lines.pos >= text.size() || text[lines.pos] == '*') {  // empty line or comment
      ++lines.line;
      continue;
    }
    char a = upper(text[lines.pos++]);
    // A one-character label gets a blank as its second character, which matches no label. The rest
    // of the label word is skipped, so PLOTTER and PL read alike.
    char b = lines.pos < text.size() ? upper(text[lines.pos++]) : ' ';
    while (lines.pos < text.size() && !isBlank(text[lines.pos])) ++lines.pos;

    const LabelInfo* info = findLabel(a, b);
    // An unknown label is reported and its line dropped, and reading goes on; only accepted
    // records the failure.
    if (info == nullptr) {
      console.line(std::string(" PARAMETER LABEL THAT BEGINS '") + a + b +
                   "' IS NOT A LEGITIMATE LABEL");
      result.accepted = false;
      ++lines.line;
      continue;
    }

    if (info->kind == Kind::Number) {
      // Look for the number across line ends, as a number read does.
      while (!lines.atEnd()) {
        lines.skipBlanksOnLine();
        if (lines.pos < lines.current().size()) break;
        ++lines.line;
        lines.pos = 0;
      }
      // Running off the end of the file while searching reports BadNumber on the last line, with
      // an empty token.
      if (lines.atEnd()) {
        result.ioResult = platform::io::BadNumber;
        result.line = static_cast<int>(lines.text.size());
        return result;
      }
      const std::string& numberLine = lines.current();
      std::size_t start = lines.pos;
      while (lines.pos < numberLine.size() && !isBlank(numberLine[lines.pos])) ++lines.pos;
      std::string_view word(numberLine.data() + start, lines.pos - start);
      double value = 0;
      bool ok = parseNumber(word, value);
      std::string why;
      // Written as !(value > 0), so zero, negatives and NaN are all refused, and why tells the
      // caller what the value must be.
      if (ok && (info->label == Label::XU || info->label == Label::YU) && !(value > 0)) {
        ok = false;  // the units divide the plot coordinates
        why = std::string(info->label == Label::XU ? "XU" : "YU") + " MUST BE A POSITIVE NUMBER";
      }
      if (!ok) {
        result.ioResult = platform::io::BadNumber;
        // Reported lines are 1-based, and the token is the whole word, so a word such as "12cm"
        // fails as a whole.
        result.line = static_cast<int>(lines.line) + 1;
        result.token = std::string(word);
        result.why = why;
        return result;
      }
      switch (info->label) {
        case Label::RO:
          p.rotation = value;
          break;
        case Label::XU:
          p.xUnits = value;
          break;
        case Label::YU:
          p.yUnits = value;
          break;
        case Label::XS:
          p.xSize = value;
          break;
        case Label::YS:
          p.ySize = value;
          break;
        case Label::XP:
          p.xPos = value;
          break;
        case Label::YP:
          p.yPos = value;
          break;
        case Label::TH:
          p.treeHeight = value;
          break;
        case Label::TW:
          p.treeWidth = value;
          break;
        case Label::LH:
          p.labelHeight = value;
          break;
        case Label::SP:
          p.labelSpacing = value;
          break;
        case Label::GA:
          p.labelGap = value;
          break;
        case Label::LR:
          p.labelRotation = value;
          break;
        default:
          break;
      }
      ++lines.line;  // the rest of the number's line is skipped
      continue;
    }

    // This is '\0' when the line ends after the label word; upper-casing lets lower-case answers
    // such as y or e count.
    char c = upper(lines.nextOnLine());
    switch (info->label) {
      case Label::PL:
        if (c == 'A' || c == 'E' || c == 'S') {
          // Without a prober the screen counts as unavailable. The resolution must be stored
          // before applyDevicePreset divides it into the units, and a failure returns before
          // deriveValues.
          ScreenProbe screen = probe ? probe(c) : ScreenProbe{false, 0, 0, "no graphics screen"};
          if (!screen.ok) {
            console.line("Graphics error - " + screen.message);
            result.graphicsError = true;
            return result;
          }
          p.screenMaxX = screen.maxX;
          p.screenMaxY = screen.maxY;
          applyDevicePreset(p, c);
          console.line(kBanner);
        } else {
          // Unknown letters, including '\0', leave the record unchanged because applyDevicePreset
          // rejects them.
          applyDevicePreset(p, c);
        }
        break;
      case Label::DI:
        // E and Y load their style preset before the letter is recorded, overwriting earlier VE,
        // HO, DR, TI and WI lines, so those lines must come after DI.
        if (c == 'E') {
          p.vertical = 'V';
          p.horizontal = 'N';
          p.drawing = 'R';
          p.keepWidth = false;
        } else if (c == 'Y') {
          p.vertical = 'G';
          p.horizontal = 'N';
          p.drawing = 'R';
          p.tipsAtFullHeight = false;
          p.keepWidth = false;
        }
        setLetter(p.diagram, c, "CEY");
        break;
      case Label::VE:
        setLetter(p.vertical, c, "VGTBD");
        break;
      case Label::HO:
        setLetter(p.horizontal, c, "SNF");
        break;
      case Label::DR:
        setLetter(p.drawing, c, "RS");
        break;
      case Label::XO:
        setLetter(p.xAlign, c, "OCRL");
        break;
      case Label::YO:
        setLetter(p.yAlign, c, "OCAB");
        break;
      case Label::FO:
        // Only one digit from 1 to 9 is accepted; FO 0 or a letter keeps the previous font.
        if (c >= '1' && c <= '9') p.font = c - '0';
        break;
      case Label::PR:
        applyPrinterPreset(p, c);
        break;
      case Label::TI:
        setYesNo(p.tipsAtFullHeight, c);
        break;
      case Label::PE:
        setYesNo(p.secondPen, c);
        break;
      case Label::WI:
        setYesNo(p.keepWidth, c);
        break;
      case Label::PO:
        setYesNo(p.labelLevel, c);
        break;
      case Label::TR:
        setYesNo(p.translate, c);
        break;
      case Label::SE:
        setYesNo(p.selectTrees, c);
        break;
      case Label::SI:
        setYesNo(p.scaleToFit, c);
        break;
      case Label::ST:
        setYesNo(p.waitBeforePlot, c);
        break;
      case Label::RE:
        setYesNo(p.negativeLengths, c);
        break;
      case Label::BI:
        setYesNo(p.printerService, c);
        break;
      case Label::SC:
        setYesNo(p.scaleBar, c);
        break;
      default:
        break;
    }
    ++lines.line;
  }
  // Derived once here from the final values; the early returns above skip this step.
  deriveValues(p);
  return result;
}

}  // namespace klados
