// The parameter file: how a tree is drawn, on which device, at what size.
//
// A parameter file is plain text, one parameter per line: a label word of
// which only the first two characters count (PLOTTER, PL and PLX are the same;
// letters in any case), then its value. Lines whose first non-blank character
// is "*" are comments; empty lines are skipped. Later lines override earlier
// ones, and a "PL" or "PR" line loads a whole device or printer preset
// (including RO = 0), so lines that change those values must follow it.
//
// Beyond the 32 labels of the original table: "SC" Y draws a scale bar
// (default N).
#pragma once
#include <functional>
#include <istream>
#include <string>

namespace klados {

class Console;

// The plot device chosen with "PL" (device numbers as the drivers know them).
enum class PlotDevice : int {
  IncrementalPlotter = 0,  // C: step codes
  StorageTube = 1,         // T: storage-tube graphics terminal
  Hpgl = 2,                // H: HP-GL pen plotter
  DuPlotter = 3,           // B: pen plotter with "D "/"U " commands
  GraphicsScreen = 4,      // A, E, S
  ProcessorBoard = 6,      // P: graphics processor board
  Regis = 7,               // R: ReGIS graphics terminal
  PostScript = 8,          // L: PostScript printer
  NoOutput = 9,            // O
};

// The dot-matrix printer type chosen with "PR".
enum class PrinterType : int { C = 0, E = 1, K = 2, T = 3, O = 4 };

struct PlotParameters {
  // Device ("PL") and its preset values.
  PlotDevice device = PlotDevice::Hpgl;
  char deviceLetter =
      'H';                // the "PL" letter that loaded the preset (A, E or S pick the screen mode)
  double xUnits = 400;    // XU: device units per cm along X
  double yUnits = 400;    // YU
  double xSize = 24;      // XS: plotting area, cm
  double ySize = 18;      // YS
  double xPos = 12.89;    // XP: reference point of the drawing, cm
  double yPos = 9.905;    // YP
  char xAlign = 'C';      // XO: O own origin, C centred, R right of XP, L left of XP
  char yAlign = 'C';      // YO: O own origin, C centred, A above YP, B below YP
  bool secondPen = true;  // PE: labels drawn with pen 2
  // Largest pixel indices of the graphics screen, learnt when "PL" A, E or S was read.
  int screenMaxX = 0;
  int screenMaxY = 0;

  // Printer ("PR") and its preset values.
  bool printerSelected = false;  // a "PR" line came after the last "PL" line
  PrinterType printer = PrinterType::E;
  int dotsPerLine = 900;       // D
  int pinsPerPass = 8;         // P
  int bytesPerColumn = 1;      // B
  bool printerService = true;  // BI: Y through the system's printer, N to the destination

  // Tree style.
  char diagram = 'C';            // DI: C, E or Y (E and Y load a style preset)
  char vertical = 'D';           // VE: V, G, T, B or D (depth-axis positions)
  char horizontal = 'S';         // HO: S, N or F (tip-axis positions of inner nodes)
  bool tipsAtFullHeight = true;  // TI
  char drawing = 'S';            // DR: R rectangular, S straight
  double rotation = 0;           // RO, degrees as read
  int font = 1;                  // FO: font file "FONT1".."FONT9"

  // Sizes.
  bool keepWidth = true;      // WI: Y fit labels to TW, N derive TW from the labels
  double treeHeight = 12.5;   // TH, cm
  double treeWidth = 25.5;    // TW, cm
  double labelHeight = 0.5;   // LH, cm
  double labelSpacing = 1.0;  // SP, in units of 0.75 label heights (as read)
  double labelGap = 1.0;      // GA, in units of 0.5 label heights (as read)
  double labelRotation = 0;   // LR, degrees as read
  bool labelLevel = false;    // PO: a label counts as one more level below its node
  bool scaleToFit = true;     // SI

  // Run-time switches.
  bool translate = false;        // TR: the tree file starts with a translation table
  bool selectTrees = false;      // SE: ask for tree numbers
  bool waitBeforePlot = false;   // ST: wait for Enter before each drawing
  bool negativeLengths = false;  // RE: keep negative lengths, signed depth differences

  // Additions.
  bool scaleBar = false;  // SC: draw a scale bar along the depth direction

  // Derived once after the whole file has been read (deriveValues).
  int labelLevelStep = 0;       // 1 when PO is Y, else 0
  double gapCm = 0;             // GA x 0.5 x LH
  double spacingCm = 0;         // SP x 0.75 x LH
  double rotationRadians = 0;   // RO x pi / 180
  double labelAngle = 0;        // LR x pi / 180 + RO (radians) - pi / 2
  double unitRatio = 1;         // YU / XU
  double savedLabelHeight = 0;  // LH and SP (cm) as derived; restored before each tree
  double savedSpacingCm = 0;

  // Working label height and spacing (cm) for the tree being fitted; fitting
  // may reduce them, restoreLabelSize() brings back the derived values.
  double fitLabelHeight = 0;
  double fitSpacing = 0;

  // True when the device draws directly (graphics screen or processor board)
  // rather than writing to the destination stream.
  bool directDevice() const {
    return device == PlotDevice::GraphicsScreen || device == PlotDevice::ProcessorBoard;
  }
  void restoreLabelSize() {
    fitLabelHeight = savedLabelHeight;
    fitSpacing = savedSpacingCm;
  }
};

// The record before any file line: "PL" H then "PR" E, no printer selected.
[[nodiscard]] PlotParameters defaultParameters();

// Loads the device preset of "PL" letter `letter` (already upper case) into
// `p` and cancels a printer selection. Letters A, E and S need the screen
// resolution in p.screenMaxX/Y beforehand; unknown letters change nothing.
// Returns false when the letter is not a device letter.
bool applyDevicePreset(PlotParameters& p, char letter);
// Loads the printer preset of "PR" letter `letter` and selects the printer.
void applyPrinterPreset(PlotParameters& p, char letter);
// Computes the derived values from the values read; call once after reading.
void deriveValues(PlotParameters& p);

// For a picture destination (.pdf, .svg, .png): the drawing is made as the
// PostScript device makes it. When the parameters chose another device or a
// printer, the PostScript preset's units, paper, position, alignment and
// second pen replace theirs (the rotation and everything else stay); with
// "PL" L they are kept as the file set them. Derives the values again.
void usePostScriptPage(PlotParameters& p);

// What the graphics screen reports when "PL" A, E or S is read: it is opened
// in the mode the letter asks for, measured and closed again.
struct ScreenProbe {
  bool ok = false;
  int maxX = 0;         // largest pixel index along X
  int maxY = 0;         // largest pixel index along Y
  std::string message;  // the graphics system's reason when !ok
};
using ScreenProber = std::function<ScreenProbe(char letter)>;

struct ParameterResult {
  bool accepted = true;  // every label was recognised
  bool graphicsError =
      false;          // the graphics screen could not be opened ("Graphics error - " shown)
  int ioResult = 0;   // an input error (platform::io) ended the reading
  int line = 0;       // ... on this line of the file
  std::string token;  // ... at this text
  std::string why;    // ... and, when the number itself was wrong, what it must be
  bool ok() const { return accepted && !graphicsError && ioResult == 0; }
};

// Reads the whole parameter file `in` into `p`, starting from `p` as given
// (normally defaultParameters()), and then derives the dependent values.
// Unrecognised labels are reported on the console and reading goes on; a
// malformed or missing number stops reading with ioResult, line and token set
// (the caller reports them with the file name); a graphics screen that cannot
// be opened stops with the "Graphics error - " message shown. `probe` is asked
// only for "PL" A, E and S, and the banner is shown again after it.
[[nodiscard]] ParameterResult readParameters(std::istream& in, PlotParameters& p, Console& console,
                                             const ScreenProber& probe);

}  // namespace klados
