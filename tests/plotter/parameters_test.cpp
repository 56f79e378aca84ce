/*
 * Exercises the plot-parameter reader by running short texts through readParameters and checking
 * the resulting PlotParameters, result and console output. readText is the shared harness: it
 * starts from defaultParameters, gives the reader an empty keyboard and a captured console, and
 * uses a screen prober that counts its calls. The tests pin down several behaviours. Labels are
 * two letters, case-blind, and a leading '*' skips the line. PL and PR presets overwrite whole
 * groups of fields, so their order matters. Unknown labels are reported and reading goes on, while
 * a bad number stops reading with code 106, the line number and the offending token.
 */
#include "plotter/parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "plotter/console.h"

namespace klados {
namespace {

// Rotation and label angles are stored in radians as well as degrees, so expectations are written
// in multiples of pi.
constexpr double kPi = std::numbers::pi;

// Holds everything one readParameters run produces, so each test can check values, outcome and
// console text together.
struct Read {
  PlotParameters p;
  ParameterResult result;
  std::string console;
  // Counts calls to the screen prober; presets that are not graphics screens are expected to leave
  // it at 0.
  int probes = 0;
};

// The default probe reports a working 639 by 479 screen with no error text; tests pass their own
// probe to change the size or to make it fail.
Read readText(const std::string& text, ScreenProbe screen = {true, 639, 479, ""}) {
  Read r;
  r.p = defaultParameters();
  std::istringstream in(text);
  // The keyboard stream is empty, so the run cannot depend on typed answers.
  std::istringstream keyboard;
  std::ostringstream shown;
  Console console(keyboard, shown, false);
  // The device letter passed to the prober is ignored; each call returns the same canned probe and
  // bumps the counter.
  ScreenProber probe = [&](char) {
    ++r.probes;
    return screen;
  };
  // Parameters are filled in place, starting from the defaults set above, so each case only checks
  // what its labels changed.
  r.result = readParameters(in, r.p, console, probe);
  r.console = shown.str();
  return r;
}

// The defaults show the effect of applying PL H and then PR E. The printer's geometry wins, yet
// printerSelected stays false.
TEST(PlotParameters, StartsAsHpglPlotterWithPrinterEPresetButNoPrinter) {
  PlotParameters p = defaultParameters();
  EXPECT_EQ(p.device, PlotDevice::Hpgl);
  EXPECT_FALSE(p.printerSelected);
  EXPECT_EQ(p.printer, PrinterType::E);
  // "PR" E overwrote the plotter's units and area.
  EXPECT_DOUBLE_EQ(p.xUnits, 47.245);
  EXPECT_DOUBLE_EQ(p.yUnits, 28.346);
  EXPECT_DOUBLE_EQ(p.xSize, 19);
  EXPECT_EQ(p.yAlign, 'A');
  EXPECT_EQ(p.dotsPerLine, 900);
  EXPECT_TRUE(p.secondPen);  // from "PL" H
  EXPECT_EQ(p.vertical, 'D');
  EXPECT_EQ(p.horizontal, 'S');
  EXPECT_EQ(p.drawing, 'S');
  EXPECT_TRUE(p.tipsAtFullHeight);
  EXPECT_TRUE(p.keepWidth);
  EXPECT_TRUE(p.scaleToFit);
  EXPECT_TRUE(p.printerService);
  EXPECT_FALSE(p.selectTrees);
  EXPECT_FALSE(p.translate);
  EXPECT_EQ(p.font, 1);
}

// Every case must read without error and print nothing, so console text alone would flag an
// unexpected report.
TEST(ReadParameters, LabelsAndValues) {
  struct Case {
    const char* name;
    const char* text;
    std::function<void(const PlotParameters&)> check;
  };
  const std::vector<Case> cases = {
      {"PLOTTER H", "PL L\nPLOTTER H\n",
       [](const PlotParameters& p) {
         EXPECT_EQ(p.device, PlotDevice::Hpgl);
         EXPECT_DOUBLE_EQ(p.xUnits, 400);
         EXPECT_DOUBLE_EQ(p.yPos, 9.905);
       }},
      {"pl h", "PL L\n  pl h\n",
       [](const PlotParameters& p) { EXPECT_EQ(p.device, PlotDevice::Hpgl); }},
      {"comment", "* PL R\n   *TH 3\n",
       [](const PlotParameters& p) {
         EXPECT_EQ(p.device, PlotDevice::Hpgl);
         EXPECT_DOUBLE_EQ(p.treeHeight, 12.5);
       }},
      {"RO before PL", "RO 90\nPL H\n",
       [](const PlotParameters& p) {
         // PL resets the rotation, so an RO given before PL is lost.
         EXPECT_DOUBLE_EQ(p.rotation, 0);
         EXPECT_DOUBLE_EQ(p.rotationRadians, 0);
       }},
      {"RO after PL", "PL H\nRO 90\n",
       [](const PlotParameters& p) {
         EXPECT_DOUBLE_EQ(p.rotation, 90);
         // 90 degrees becomes pi/2 radians.
         EXPECT_DOUBLE_EQ(p.rotationRadians, kPi / 2);
         EXPECT_DOUBLE_EQ(p.labelAngle, 0);  // LR 0 + RO - 90 degrees
       }},
      {"TI maybe", "TI N\nTI maybe\n",
       [](const PlotParameters& p) { EXPECT_FALSE(p.tipsAtFullHeight); }},
      {"TI maybe on default", "TI maybe\n",
       [](const PlotParameters& p) { EXPECT_TRUE(p.tipsAtFullHeight); }},
      {"DI E then HO F", "DI E\nHO F\n",
       [](const PlotParameters& p) {
         // DI sets several fields at once; the later HO F changes only horizontal and leaves what
         // DI set.
         EXPECT_EQ(p.vertical, 'V');
         EXPECT_EQ(p.drawing, 'R');
         EXPECT_FALSE(p.keepWidth);
         EXPECT_EQ(p.horizontal, 'F');
         EXPECT_TRUE(p.tipsAtFullHeight);
       }},
      {"DI Y", "DI y\n",
       [](const PlotParameters& p) {
         EXPECT_EQ(p.vertical, 'G');
         EXPECT_EQ(p.horizontal, 'N');
         EXPECT_FALSE(p.tipsAtFullHeight);
         EXPECT_FALSE(p.keepWidth);
       }},
      {"PR E then PL H", "PR E\nPL H\n",
       [](const PlotParameters& p) {
         // A later PL clears the printer selection that PR made.
         EXPECT_FALSE(p.printerSelected);
         EXPECT_EQ(p.device, PlotDevice::Hpgl);
       }},
      {"PL H then PR T", "PL H\nPR T\n",
       [](const PlotParameters& p) {
         // PR replaces the units and page size but leaves the plot device as it was.
         EXPECT_TRUE(p.printerSelected);
         EXPECT_EQ(p.printer, PrinterType::T);
         EXPECT_EQ(p.device, PlotDevice::Hpgl);
         EXPECT_DOUBLE_EQ(p.xUnits, 70.866);
         EXPECT_DOUBLE_EQ(p.ySize, 25);
         EXPECT_EQ(p.pinsPerPass, 24);
         EXPECT_EQ(p.bytesPerColumn, 4);
       }},
      {"PR with an unknown letter selects the printer", "PR K\nPR Z\n",
       [](const PlotParameters& p) {
         // An unknown printer letter is ignored, but the label still marks a printer as selected.
         EXPECT_TRUE(p.printerSelected);
         EXPECT_EQ(p.printer, PrinterType::K);
       }},
      {"PR O keeps the geometry", "PR C\nPR O\n",
       [](const PlotParameters& p) {
         EXPECT_EQ(p.printer, PrinterType::O);
         // 640 dots is the PR C value, so PR O keeps the earlier printer's geometry.
         EXPECT_EQ(p.dotsPerLine, 640);
       }},
      {"PL with an unknown letter changes nothing", "PR C\nRO 5\nPL Z\n",
       [](const PlotParameters& p) {
         EXPECT_TRUE(p.printerSelected);
         EXPECT_DOUBLE_EQ(p.rotation, 5);
       }},
      {"PL O keeps the area, resets RO", "PL R\nRO 5\nPL O\n",
       [](const PlotParameters& p) {
         // PL O switches to no output and resets rotation, but keeps the 750 area from PL R.
         EXPECT_EQ(p.device, PlotDevice::NoOutput);
         EXPECT_DOUBLE_EQ(p.xSize, 750);
         EXPECT_DOUBLE_EQ(p.rotation, 0);
       }},
      {"derived sizes", "LH 0.5\nSP 1.0\nGA 1.0\n",
       [](const PlotParameters& p) {
         // With label height 0.5 and spacing and gap of 1.0, the spacing comes out as 0.375 cm and
         // the gap as 0.25 cm. The saved copies and fitSpacing track these derived values.
         EXPECT_DOUBLE_EQ(p.spacingCm, 0.375);
         EXPECT_DOUBLE_EQ(p.gapCm, 0.25);
         EXPECT_DOUBLE_EQ(p.savedLabelHeight, 0.5);
         EXPECT_DOUBLE_EQ(p.savedSpacingCm, 0.375);
         EXPECT_DOUBLE_EQ(p.fitSpacing, 0.375);
         EXPECT_DOUBLE_EQ(p.labelSpacing, 1.0);  // the value as read stays
       }},
      {"derived angles and ratio", "PL L\nRO 30\nLR 45\nYU 56.692\nPO Y\n",
       [](const PlotParameters& p) {
         // LR 45 plus RO 30 minus 90 gives -15 degrees, or -pi/12.
         EXPECT_DOUBLE_EQ(p.labelAngle, 45 * kPi / 180 + 30 * kPi / 180 - kPi / 2);
         // With PL L's 28.346456693 units per cm, YU 56.692 gives a ratio of almost exactly 2.
         EXPECT_DOUBLE_EQ(p.unitRatio, 56.692 / 28.346456693);
         EXPECT_EQ(p.labelLevelStep, 1);
       }},
      {"empty line does not eat the next", "\n\nTH 3\n   \nTW 4\n",
       [](const PlotParameters& p) {
         // Blank or all-space lines are skipped and do not count as the value of the next label.
         EXPECT_DOUBLE_EQ(p.treeHeight, 3);
         EXPECT_DOUBLE_EQ(p.treeWidth, 4);
       }},
      {"number on the next line", "TH\n7 and more\nTW 2\n",
       [](const PlotParameters& p) {
         // A label with no number takes the first word of the next line. The rest of that line is
         // dropped, and the line is not read as a label.
         EXPECT_DOUBLE_EQ(p.treeHeight, 7);
         EXPECT_DOUBLE_EQ(p.treeWidth, 2);
       }},
      {"number notations", "TH -1.5e1 cm\nTW +.5\nLH 2.\nXU 1E2\n",
       [](const PlotParameters& p) {
         // Sign, exponent, a leading or trailing dot, and trailing words after the number are all
         // accepted.
         EXPECT_DOUBLE_EQ(p.treeHeight, -15);
         EXPECT_DOUBLE_EQ(p.treeWidth, 0.5);
         EXPECT_DOUBLE_EQ(p.labelHeight, 2);
         EXPECT_DOUBLE_EQ(p.xUnits, 100);
       }},
      {"letters and switches",
       "VE t\nHO n\nDR R\nXO l\nYO b\nFO 7\nFO x\nSE Yes\nTR y\nRE Y\nBI N\nST y\nSI n\nWI N\nPE "
       "N\n",
       [](const PlotParameters& p) {
         // Letter values are upper-cased, and only the first letter of an answer such as "Yes"
         // counts. The invalid FO x leaves the earlier 7.
         EXPECT_EQ(p.vertical, 'T');
         EXPECT_EQ(p.horizontal, 'N');
         EXPECT_EQ(p.drawing, 'R');
         EXPECT_EQ(p.xAlign, 'L');
         EXPECT_EQ(p.yAlign, 'B');
         EXPECT_EQ(p.font, 7);
         EXPECT_TRUE(p.selectTrees);
         EXPECT_TRUE(p.translate);
         EXPECT_TRUE(p.negativeLengths);
         EXPECT_FALSE(p.printerService);
         EXPECT_TRUE(p.waitBeforePlot);
         EXPECT_FALSE(p.scaleToFit);
         EXPECT_FALSE(p.keepWidth);
         EXPECT_FALSE(p.secondPen);
       }},
      {"unknown letters leave values", "VE Q\nHO\nXO A\nYO R\nDR x\n",
       [](const PlotParameters& p) {
         // Unrecognized letters, or no letter at all, leave each field at its default.
         EXPECT_EQ(p.vertical, 'D');
         EXPECT_EQ(p.horizontal, 'S');
         EXPECT_EQ(p.xAlign, 'C');
         EXPECT_EQ(p.yAlign, 'A');
         EXPECT_EQ(p.drawing, 'S');
       }},
      {"device presets", "PL C\n",
       [](const PlotParameters& p) {
         EXPECT_EQ(p.device, PlotDevice::IncrementalPlotter);
         EXPECT_DOUBLE_EQ(p.yUnits, 39.37);
         EXPECT_EQ(p.yAlign, 'A');
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Read r = readText(c.text);
    EXPECT_TRUE(r.result.ok());
    EXPECT_EQ(r.console, "");
    c.check(r.p);
  }
}

TEST(ReadParameters, EveryDevicePreset) {
  struct Preset {
    char letter;
    PlotDevice device;
    double units, xs, ys, xp, yp;
    char xo, yo;
    bool secondPen;
  };
  const std::vector<Preset> presets = {
      {'C', PlotDevice::IncrementalPlotter, 39.37, 25, 25, 12.5, 0, 'C', 'A', false},
      {'T', PlotDevice::StorageTube, 50, 20.46, 15.6, 10.23, 0, 'C', 'A', false},
      {'H', PlotDevice::Hpgl, 400, 24, 18, 12.89, 9.905, 'C', 'C', true},
      {'B', PlotDevice::DuPlotter, 100, 24.5, 17.5, 12.5, 0, 'C', 'A', true},
      {'P', PlotDevice::ProcessorBoard, 26.6, 23.5, 17.5, 0, 0, 'C', 'C', true},
      {'R', PlotDevice::Regis, 1, 750, 450, 399, 239, 'C', 'C', false},
      {'L', PlotDevice::PostScript, 28.346456693, 15.24, 22.86, 11.43, 13.97, 'C', 'C', true},
  };
  // Each run first sets PE, the alignments, a printer and a rotation, so the checks show which of
  // these the PL preset overwrites.
  for (const Preset& e : presets) {
    SCOPED_TRACE(e.letter);
    // PE N first: presets that leave PE alone keep it.
    Read r = readText(std::string("PE N\nXO O\nYO O\nPR C\nRO 7\nPL ") + e.letter + "\n");
    ASSERT_TRUE(r.result.ok());
    EXPECT_EQ(r.p.device, e.device);
    EXPECT_DOUBLE_EQ(r.p.xUnits, e.units);
    EXPECT_DOUBLE_EQ(r.p.yUnits, e.units);
    EXPECT_DOUBLE_EQ(r.p.xSize, e.xs);
    EXPECT_DOUBLE_EQ(r.p.ySize, e.ys);
    EXPECT_DOUBLE_EQ(r.p.xPos, e.xp);
    EXPECT_DOUBLE_EQ(r.p.yPos, e.yp);
    EXPECT_EQ(r.p.xAlign, e.xo);
    EXPECT_EQ(r.p.yAlign, e.yo);
    EXPECT_EQ(r.p.secondPen, e.secondPen);
    EXPECT_DOUBLE_EQ(r.p.rotation, 0);
    EXPECT_FALSE(r.p.printerSelected);
    // Fixed devices must not probe the screen.
    EXPECT_EQ(r.probes, 0);
  }
}

TEST(ReadParameters, EveryPrinterPreset) {
  struct Preset {
    char letter;
    PrinterType type;
    double xu, yu, xs, ys, xp;
    int dots, pins, bytes;
  };
  const std::vector<Preset> presets = {
      {'C', PrinterType::C, 28.346, 28.346, 19, 22, 11, 640, 8, 1},
      {'E', PrinterType::E, 47.245, 28.346, 19, 22, 9.5, 900, 8, 1},
      {'K', PrinterType::K, 56.692, 28.346, 19, 22, 9.5, 1100, 8, 1},
      {'T', PrinterType::T, 70.866, 70.866, 19, 25, 10.5, 1350, 24, 4},
  };
  for (const Preset& e : presets) {
    SCOPED_TRACE(e.letter);
    // The lowercase label and the earlier PL R with RO 7 check that PR is case-blind and that it
    // also resets rotation.
    Read r = readText(std::string("PL R\nRO 7\npr ") + e.letter + "\n");
    ASSERT_TRUE(r.result.ok());
    EXPECT_TRUE(r.p.printerSelected);
    EXPECT_EQ(r.p.printer, e.type);
    EXPECT_DOUBLE_EQ(r.p.xUnits, e.xu);
    EXPECT_DOUBLE_EQ(r.p.yUnits, e.yu);
    EXPECT_DOUBLE_EQ(r.p.xSize, e.xs);
    EXPECT_DOUBLE_EQ(r.p.ySize, e.ys);
    EXPECT_DOUBLE_EQ(r.p.xPos, e.xp);
    EXPECT_DOUBLE_EQ(r.p.yPos, 0);
    EXPECT_EQ(r.p.xAlign, 'C');
    EXPECT_EQ(r.p.yAlign, 'A');
    EXPECT_EQ(r.p.dotsPerLine, e.dots);
    EXPECT_EQ(r.p.pinsPerPass, e.pins);
    EXPECT_EQ(r.p.bytesPerColumn, e.bytes);
    EXPECT_DOUBLE_EQ(r.p.rotation, 0);
    EXPECT_EQ(r.p.device, PlotDevice::Regis);  // the plot device stays
  }
}

TEST(ReadParameters, GraphicsScreenPresetsMeasureTheScreen) {
  // The 639 by 399 probe drives the graphics preset's units. 639/25 gives 25.56 units per cm in x,
  // 399/17.5 gives 22.8 in y, and yPos 8.75 is half the 17.5 height.
  Read r = readText("PL A\n", {true, 639, 399, ""});
  ASSERT_TRUE(r.result.ok());
  EXPECT_EQ(r.probes, 1);
  EXPECT_EQ(r.p.device, PlotDevice::GraphicsScreen);
  EXPECT_EQ(r.p.deviceLetter, 'A');
  EXPECT_DOUBLE_EQ(r.p.xUnits, 639 / 25.0);
  EXPECT_DOUBLE_EQ(r.p.yUnits, 399 / 17.5);
  EXPECT_DOUBLE_EQ(r.p.xSize, 24);
  EXPECT_DOUBLE_EQ(r.p.yPos, 8.75);
  EXPECT_FALSE(r.p.secondPen);
  EXPECT_EQ(r.p.screenMaxY, 399);
  EXPECT_EQ(r.console, " KLADOS VERSION 1.4\n");  // the mode switch cleared the console

  // A failed probe sets graphicsError and prints its message. Reading stops there, so the later XX
  // label is never reported.
  Read failed = readText("PL S\nXX 1\n", {false, 0, 0, "no display"});
  EXPECT_FALSE(failed.result.ok());
  EXPECT_TRUE(failed.result.graphicsError);
  EXPECT_EQ(failed.console, "Graphics error - no display\n");
}

TEST(ReadParameters, UnknownLabelsAreReportedAndReadingGoesOn) {
  // "plot h" is accepted as PL because only the first two characters count. "P" is shown padded
  // with a space.
  Read r = readText("XX 3\nTH 7\nP\nplot h\n1 2\n");
  EXPECT_FALSE(r.result.accepted);
  EXPECT_FALSE(r.result.ok());
  // ioResult stays 0 for unknown labels; only number errors set 106.
  EXPECT_EQ(r.result.ioResult, 0);
  EXPECT_EQ(r.console,
            " PARAMETER LABEL THAT BEGINS 'XX' IS NOT A LEGITIMATE LABEL\n"
            " PARAMETER LABEL THAT BEGINS 'P ' IS NOT A LEGITIMATE LABEL\n"
            " PARAMETER LABEL THAT BEGINS '1 ' IS NOT A LEGITIMATE LABEL\n");
  EXPECT_DOUBLE_EQ(r.p.treeHeight, 7);
}

TEST(ReadParameters, BadNumbersAreInputErrors) {
  struct Case {
    const char* text;
    int line;
    const char* token;
  };
  // Line is the 1-based line where the bad token was read. When input ends with no number, the
  // token is empty and the line is the last one read. 1e999 fails because it overflows a double.
  const std::vector<Case> cases = {
      {"TH abc\n", 1, "abc"},    {"PL H\nTH 1.5x\n", 2, "1.5x"},
      {"TH\nLH 0.5\n", 2, "LH"},  // the missing number takes the next line's word
      {"TH 1e\n", 1, "1e"},      {"TH 1e999\n", 1, "1e999"},
      {"XU 0\n", 1, "0"},        {"YU -3\n", 1, "-3"},
      {"TH\n", 1, ""},           {"TH\n\n  \n", 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Read r = readText(c.text);
    EXPECT_EQ(r.result.ioResult, 106);
    EXPECT_EQ(r.result.line, c.line);
    EXPECT_EQ(r.result.token, c.token);
    EXPECT_FALSE(r.result.ok());
  }
  // Units must be positive and get an explanatory message, while plain parse failures leave why
  // empty.
  EXPECT_EQ(readText("XU 0\n").result.why, "XU MUST BE A POSITIVE NUMBER");
  EXPECT_EQ(readText("YU -3\n").result.why, "YU MUST BE A POSITIVE NUMBER");
  EXPECT_EQ(readText("TH abc\n").result.why, "");
}

}  // namespace
}  // namespace klados
