// Character plots (golden files and the edge cases of the cell counts, zero
// lines and margins) and the series of drawScatterplots: the axis count, the
// plot order, form feeds, printer codes, the graphics fall-back and the
// graphic plots on an offscreen raster with their printer dumps.
#include "analyses/ordination/scatterplots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "analyses/ordination/scatter_raster.h"
#include "analyses/ordination/scatter_text.h"
#include "analysis_run.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "headless_screen.h"
#include "ordination_test_support.h"
#include "platform/screen.h"
#include "recording_terminal.h"
#include "report/table_printer.h"
#include "shell/program_state.h"

namespace zk {
namespace {

// Fills runState().plotSymbols slots 0 to 82 in order: 26 capitals, 26 lower-case letters, then 31
// characters from four code ranges that leave out the digits. Tests that compare against
// plotSymbolOfRow(k) depend on this order.
void fillPlotSymbols() {
  auto& symbols = runState().plotSymbols;
  int k = 0;
  for (int c = 'A'; c <= 'Z'; ++c) symbols[k++] = static_cast<char>(c);
  for (int c = 'a'; c <= 'z'; ++c) symbols[k++] = static_cast<char>(c);
  for (auto [lo, hi] : {std::pair{33, 47}, {58, 64}, {91, 96}, {123, 125}})
    for (int c = lo; c <= hi; ++c) symbols[k++] = static_cast<char>(c);
}

// Puts a newline between lines and one after the last, so {"a", "b"} gives "a\nb\n" and an empty
// vector gives just "\n".
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (std::size_t i = 0; i < lines.size(); ++i) s += lines[i] + (i + 1 < lines.size() ? "\n" : "");
  return s + "\n";
}

// Ten points of a small ordination, both signs on both axes.
std::vector<ScatterPoint> mixedPoints() {
  // x runs from -1.25 to 2.10 and y from -1.10 to 1.30, so both zero lines fall inside the plot.
  // The margin and zero-column numbers in MarginsZeroLineAndZeroColumn are worked from these
  // extremes.
  const double xy[10][2] = {{-1.25, 0.40}, {-0.80, -0.95}, {-0.10, 0.05}, {0.00, 1.30},
                            {0.35, -0.20}, {0.90, 0.85},   {1.75, -1.10}, {2.10, 0.60},
                            {-0.05, 0.10}, {1.20, -0.40}};
  std::vector<ScatterPoint> v;
  // Symbols run 'A' to 'J' in row order, and labels stay empty.
  for (int k = 0; k < 10; ++k) v.push_back({xy[k][0], xy[k][1], char('A' + k), {}});
  return v;
}

// The grid cells of a normal plot (display line k = 1..22, column 1..70).
char cellAt(const std::vector<std::string>& lines, int line, int column) {
  // Lines and columns are 1-based. The first 7 characters of each grid line are the left margin
  // (for example "  1.30|"), so column 1 is string index 7.
  return lines[line - 1][7 + column - 1];
}

TEST(TextPlot, GoldenNormalAndWide) {
  // Compares each plot against its stored golden file. The second call plots axes 2 and 3 with the
  // wide flag set.
  testing::expectGolden(joined(textPlotLines(mixedPoints(), 1, 2, false)), "text_plot.txt");
  testing::expectGolden(joined(textPlotLines(mixedPoints(), 2, 3, true)), "text_plot_wide.txt");
}

TEST(TextPlot, MarginsZeroLineAndZeroColumn) {
  const std::vector<std::string> lines = textPlotLines(mixedPoints(), 1, 2, false);
  // There are 25 lines: 22 grid lines, a rule, the x-value line and the x-title line. Each grid
  // line is 7 margin characters plus 70 cells.
  ASSERT_EQ(lines.size(), 25u);
  for (int k = 1; k <= 22; ++k) ASSERT_EQ(lines[k - 1].size(), 77u) << k;
  EXPECT_EQ(lines[0].substr(0, 7), "  1.30|");
  EXPECT_EQ(lines[2].substr(0, 7), "AXIS  |");
  EXPECT_EQ(lines[3].substr(0, 7), "  2   |");
  EXPECT_EQ(lines[21].substr(0, 7), " -1.10|");
  // y in -1.10..1.30: sy = 22 / 2.4, zero line 22 - round(1.1 sy) = 12.
  EXPECT_EQ(lines[11].substr(0, 7), "     0|");
  // x in -1.25..2.10: sx = 70 / 3.35, zero column round(1.25 sx) = 26.
  EXPECT_EQ(cellAt(lines, 2, 26), '|');
  // The zero line fills its display line with '-' from column 1 onwards.
  EXPECT_EQ(cellAt(lines, 12, 1), '-');
  EXPECT_EQ(cellAt(lines, 12, 26), '-');  // the zero line wins where they cross
  // The rule under the grid starts its dashes at index 7, the position of the margin's '|'.
  EXPECT_EQ(lines[22], "       -" + std::string(70, '-'));
  // minX (reportNumber 10.2), "0" under the zero column, maxX (6.2).
  EXPECT_EQ(lines[23].substr(0, 10), "    -1.25 ");
  // Index 32 is where the "0" under zero column 26 lands; the 10-character minX field occupies
  // indices 0 to 9.
  EXPECT_EQ(lines[23][10 + 26 - 4], '0');
  // maxX fills the last six characters, starting at index 73.
  EXPECT_EQ(lines[23].substr(10 + 63), " 2.10 ");
  // The x title is 70 spaces followed by " AXIS 1".
  EXPECT_EQ(lines[24], std::string(70, ' ') + " AXIS 1");
}

TEST(TextPlot, CellsCountTheirPoints) {
  // Corner points fix the range; the rest share one cell.
  auto withShared = [](int shared, char symbol) {
    // The corners fix both ranges to 0..10, so the scales are sx = 70 / 10 = 7 and sy = 22 / 10 =
    // 2.2.
    std::vector<ScatterPoint> v = {{0, 0, 'A', {}}, {10, 10, 'B', {}}};
    for (int i = 0; i < shared; ++i) v.push_back({5, 5, symbol, {}});
    return textPlotLines(v, 1, 2, false);
  };
  // (5, 5): column round(5 * 7 + 1) = 36, grid row round(5 * 2.2 + 1) = 12,
  // display line 22 + 1 - 12 = 11.
  struct Case {
    int shared;
    char symbol;
    char shown;
  } cases[] = {{1, 'q', 'q'},
               {2, 'q', '2'},
               {3, 'q', '3'},
               {9, 'q', '9'},
               {10, 'q', '*'},
               {11, 'q', '*'},
               {40, 'q', '*'},
               // A label that begins with a digit or "*" is a symbol, not a count.
               {1, '7', '7'},
               {2, '7', '2'},
               {1, '*', '*'},
               {2, '*', '2'}};
  // One point shows its own symbol, 2 to 9 points show the digit count, and 10 or more show '*'.
  // The count wins even when the symbol is itself a digit or '*'.
  for (const Case& c : cases) {
    const auto lines = withShared(c.shared, c.symbol);
    EXPECT_EQ(cellAt(lines, 11, 36), c.shown) << c.shared << " x '" << c.symbol << "'";
  }
  // The corners land on the clamped edges.
  const auto lines = withShared(3, 'q');
  EXPECT_EQ(cellAt(lines, 22, 1), 'A');
  EXPECT_EQ(cellAt(lines, 1, 70), 'B');
}

// x spans 0.5..3.0 and y spans 1.0..4.0, so zero lies outside both ranges.
TEST(TextPlot, AllPositiveHasNoZeroLinesAndNoZeroUnderThePlot) {
  const std::vector<ScatterPoint> v = {
      {0.5, 1.0, 'A', {}}, {3.0, 2.0, 'B', {}}, {1.5, 4.0, 'C', {}}};
  const std::vector<std::string> lines = textPlotLines(v, 1, 3, false);
  for (int k = 1; k <= 22; ++k) {
    SCOPED_TRACE(k);
    const std::string cells = lines[k - 1].substr(7);
    // Without zero lines, no cell may hold '-' or '|'.
    EXPECT_EQ(cells.find('-'), std::string::npos);
    EXPECT_EQ(cells.find('|'), std::string::npos);
    EXPECT_NE(lines[k - 1].substr(0, 7), "     0|");
  }
  // With no zero column, the 63 characters between minX and maxX stay blank.
  EXPECT_EQ(lines[23], "     0.50 " + std::string(63, ' ') + "    3 ");
}

TEST(TextPlot, EqualValuesAreCentred) {
  const std::vector<ScatterPoint> v = {{2, 1, 'A', {}}, {2, 3, 'B', {}}};
  const std::vector<std::string> lines = textPlotLines(v, 1, 2, false);
  // x in 1.5..2.5: column round(0.5 * 70 + 1) = 36.
  EXPECT_EQ(cellAt(lines, 1, 36), 'B');
  EXPECT_EQ(cellAt(lines, 22, 36), 'A');
  EXPECT_EQ(lines[23].substr(0, 10), "     1.50 ");
}

// Each test starts from reset program state with a recording terminal attached. The report writes
// to the string out, output goes to a file (so nothing waits for keys), plots are text, and there
// are three plots per analysis. A table holds six points' scores on four axes, and the printer is
// redirected to a temporary file through ZK_TEST_SCATTER_PRINTER.
class Scatterplots : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::screen().reset();
    platform::screen().attach(&terminal);
    resetProgramState();
    // Each change to the output destination is followed by recomputeDerived(), as in the tests
    // below.
    settings().outputDestination = 1;  // File: nothing echoed, no waits
    settings().graphicScatterplots = false;
    settings().plotsPerAnalysis = 3;
    settings().recomputeDerived();
    runState().currentAnalysis = analysis::PrincipalComponents;
    fillPlotSymbols();
    while (windowDepth() > 0) popWindow(25);
    setBaseColours(settings().textColor, settings().backgroundColor);
    platform::screen().fullWindow();
    report.open(makeStringSink(out));
    // Scores of six points on four axes: column c holds c * (k - 3.5) + k mod 2.
    for (int k = 1; k <= 6; ++k) {
      labels.push_back("SITE" + std::to_string(k));
      // For example, k = 1 and c = 2 give 2 * (1 - 3.5) + 1 = -4.
      for (int c = 1; c <= 4; ++c) putElement(*table, k, c, c * (k - 3.5) + k % 2);
    }
    // The process id in the file name keeps parallel test processes from sharing one printer file.
    printerFile = std::filesystem::path(::testing::TempDir()) /
                  ("zk_scatter_printer_" + std::to_string(::getpid()) + ".prn");
    std::filesystem::remove(printerFile);
    ::setenv("ZK_TEST_SCATTER_PRINTER", printerFile.c_str(), 1);
  }
  void TearDown() override {
    (void)printer.close();
    std::filesystem::remove(printerFile);
    ::unsetenv("ZK_TEST_SCATTER_PRINTER");
    // Detaches the terminal so later tests do not write into this fixture's recorder.
    platform::screen().attach(nullptr);
  }

  // Rebuilds the points from two table columns, with symbols from plotSymbolOfRow and the row
  // labels. This lets a test form the expected text independently of drawScatterplots.
  std::vector<ScatterPoint> pointsOf(int columnA, int columnB) {
    std::vector<ScatterPoint> v;
    for (int k = 1; k <= 6; ++k)
      v.push_back({getElement(*table, k, columnA), getElement(*table, k, columnB),
                   plotSymbolOfRow(k), labels[k - 1]});
    return v;
  }
  // The report text of one character plot and its two empty lines.
  std::string plotText(int a, int b, int columnA, int columnB) {
    return joined(textPlotLines(pointsOf(columnA, columnB), a, b, false)) + "\n";
  }
  ScatterDevices offscreen() {
    // The fake opener counts its calls, records the mode, and opens a 640 x 400 raster for Line400
    // or 640 x 480 otherwise. It always succeeds.
    ScatterDevices d;
    d.screen = &graphics;
    d.open = [this](platform::GraphicsScreen& g, platform::GraphicsMode mode, std::string*) {
      ++opens;
      lastMode = mode;
      g.openOffscreen(640, mode == platform::GraphicsMode::Line400 ? 400 : 480);
      return true;
    };
    d.printer = &printer;
    return d;
  }
  std::string printed() {
    (void)printer.close();
    std::ifstream in(printerFile, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void run(int axesKept, bool breakPageAfter, const ScatterDevices& devices) {
    // Every typed key must be consumed by this run. A test's typed input must therefore match
    // exactly the keys the run reads.
    runState().proceed = true;
    drawScatterplots(*table, labels, 6, axesKept, breakPageAfter, report, devices);
    EXPECT_EQ(terminal.pending(), 0u) << "keys left over";
  }

  void type(const std::string& text) { terminal.type(text); }

  testing::RecordingTerminal terminal;
  testing::SquareArray table{8};
  std::vector<std::string> labels;
  std::string out;
  Report report;
  platform::GraphicsScreen graphics;
  platform::Printer printer{"ZK_TEST_SCATTER_PRINTER", "unused.prn"};
  std::filesystem::path printerFile;
  int opens = 0;
  platform::GraphicsMode lastMode = platform::GraphicsMode::Best;
};

// The pairs (a, b) with a < b come in lexicographic order, n(n - 1) / 2 of them: 2 axes give 1
// plot, 4 give 6, 5 give 10.
TEST(ScatterplotPairs, OrderOfThePlots) {
  EXPECT_EQ(scatterplotPairs(2), (std::vector<std::pair<int, int>>{{1, 2}}));
  EXPECT_EQ(scatterplotPairs(4),
            (std::vector<std::pair<int, int>>{{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}));
  EXPECT_EQ(scatterplotPairs(5).size(), 10u);
}

TEST_F(Scatterplots, ThreeAxesInOrderWithFormFeedsEveryTwoPlots) {
  // The form feeds come before plots 1 and 3. With no page break after the series, nothing follows
  // the last plot.
  run(3, false, {});
  EXPECT_EQ(out, "\f" + plotText(1, 2, 1, 2) + plotText(1, 3, 1, 3) + "\f" + plotText(2, 3, 2, 3));
  // Afterwards the title box is back.
  EXPECT_NE(platform::screen().rowText(2).find("PRINCIPAL COMPONENTS ANALYSIS"), std::string::npos);
}

TEST_F(Scatterplots, PageBreakAfterAndOnePlotPerPage) {
  settings().plotsPerPage = 1;
  // With one plot per page, a form feed comes before each plot, and breakPageAfter adds one after
  // the last.
  run(3, true, {});
  EXPECT_EQ(out, "\f" + plotText(1, 2, 1, 2) + "\f" + plotText(1, 3, 1, 3) + "\f" +
                     plotText(2, 3, 2, 3) + "\f");
}

TEST_F(Scatterplots, AxesComeFromTheReportsAxisOrder) {
  settings().plotsPerAnalysis = 2;
  // The plot titled axes 1 and 2 takes its values from table columns 4 and 2 through the report's
  // sort order. With plotsPerAnalysis 2, only that one plot is drawn.
  report.sortOrder.map = {4, 2, 1, 3};
  run(4, false, {});
  EXPECT_EQ(out, "\f" + plotText(1, 2, 4, 2));
}

// A negative setting asks the question; otherwise no keys are read. A count of 0 draws nothing, 1
// is raised to 2 (one plot), and larger counts are capped at axesKept. The answer 9 against 4 kept
// axes is followed by another typed answer, 4, that the run must also consume.
TEST_F(Scatterplots, HowManyAxesAreAskedCappedAndRaised) {
  struct Case {
    int setting;  // Settings.plotsPerAnalysis
    int axesKept;
    std::string typed;  // answer to the question
    int plots;
  } cases[] = {
      // The answer starts from the default 2: Esc empties it first.
      {-1, 4,
       "\x1b"
       "3\r",
       3},
      {-1, 4, "\r", 1},
      {-1, 4,
       "\x1b"
       "0\r",
       0},
      {-1, 4,
       "\x1b"
       "9\r\x1b"
       "4\r",
       6},
      {-1, 1,
       "\x1b"
       "2\r",
       1},
      {-1, 4,
       "\x1b"
       "1\r",
       1},
      {0, 4, "", 0},
      {1, 4, "", 1},
      {7, 3, "", 3},
      {7, 1, "", 1},
      {4, 4, "", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.setting) + " / " + std::to_string(c.axesKept) + " / " + c.typed);
    settings().plotsPerAnalysis = static_cast<int16_t>(c.setting);
    out.clear();
    terminal.snapshots.clear();
    type(c.typed);
    run(c.axesKept, false, {});
    // Only the x-title line contains " AXIS " with a space before it, because the vertical title
    // starts its line. So the count of matches equals the count of plots.
    int plots = 0;
    for (std::size_t at = out.find(" AXIS "); at != std::string::npos;
         at = out.find(" AXIS ", at + 1))
      ++plots;
    EXPECT_EQ(plots, c.plots);
    // The question is asked only when the setting is negative.
    if (c.setting < 0) {
      ASSERT_FALSE(terminal.snapshots.empty());
      EXPECT_TRUE(terminal.snapshots[0].contains("How many axes do you want plotted?"));
    }
  }
}

// With no plots, neither a form feed nor a screen clear happens, so the text written earlier on
// row 20 survives.
TEST_F(Scatterplots, NoAxesLeavesScreenAndReportAlone) {
  settings().plotsPerAnalysis = 0;
  platform::screen().writeAt(1, 20, "still here");
  run(3, true, {});
  EXPECT_EQ(out, "");
  EXPECT_EQ(platform::screen().rowText(20).substr(0, 10), "still here");
}

TEST_F(Scatterplots, TextPlotsOnTheScreenWaitForAKey) {
  settings().outputDestination = 3;  // File & Screen
  settings().recomputeDerived();
  settings().plotsPerAnalysis = 2;
  type(" ");
  run(2, false, {});
  ASSERT_EQ(terminal.snapshots.size(), 1u);
  const testing::Snapshot& shown = terminal.snapshots[0];
  const std::vector<std::string> lines = textPlotLines(pointsOf(1, 2), 1, 2, false);
  for (int k = 0; k < 24; ++k) {
    std::string line = lines[k];
    line.erase(line.find_last_not_of(' ') + 1);
    EXPECT_EQ(shown.row(k + 1), line) << k;
  }
  EXPECT_EQ(shown.row(25).substr(0, 28), "Press any key to continue...");
  EXPECT_EQ(shown.row(25).substr(70), " AXIS 1");
  EXPECT_EQ(out, "\f" + plotText(1, 2, 1, 2));
}

// With user labels, each point's symbol is the first character of its label instead of the row
// symbol.
TEST_F(Scatterplots, UserLabelsMarkPointsByTheirFirstCharacter) {
  settings().userLabels = true;
  settings().plotsPerAnalysis = 2;
  labels = {"Quercus", "Fagus", "Betula", "Alnus", "Salix", "Pinus"};
  run(2, false, {});
  std::vector<ScatterPoint> v = pointsOf(1, 2);
  for (ScatterPoint& p : v) p.symbol = p.label[0];
  EXPECT_EQ(out, "\f" + joined(textPlotLines(v, 1, 2, false)) + "\n");
}

TEST_F(Scatterplots, WithoutGraphicsTheTextPlotsFollowAMessage) {
  settings().graphicScatterplots = true;
  settings().plotsPerAnalysis = 2;
  ScatterDevices d;
  d.screen = &graphics;
  // This opener fails and gives its reason, which drawScatterplots reports before it falls back to
  // text plots.
  d.open = [](platform::GraphicsScreen&, platform::GraphicsMode, std::string* why) {
    *why = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
    return false;
  };
  settings().printerResetCodes = "\\27\\64";
  type(" ");
  // The typed space answers the "Press any key" of the error message.
  run(2, true, d);
  ASSERT_EQ(terminal.snapshots.size(), 1u);
  const testing::Snapshot& s = terminal.snapshots[0];
  EXPECT_TRUE(s.contains("Graphics error: no display (DISPLAY and WAYLAND_DISPLAY are not set)"));
  EXPECT_TRUE(s.contains("Text mode will be used instead"));
  EXPECT_TRUE(s.contains("Press any key to continue..."));
  EXPECT_FALSE(settings().graphicScatterplots) << "stays cleared until changed";
  // Text mode: printing on, so the form feeds are there; no printer codes
  // because the graphic setting is now off.
  EXPECT_EQ(out, "\f" + plotText(1, 2, 1, 2) + "\f");
  EXPECT_FALSE(graphicsActive());
}

// graphics400Line selects Line400, which gives a 640 x 400 raster. Colours 14 on 1 set the ink and
// background of the drawn plan.
TEST_F(Scatterplots, GraphicPlotsWaitForKeysAndPrintOnP) {
  settings().graphicScatterplots = true;
  settings().graphics400Line = true;
  settings().plotsPerAnalysis = 3;
  settings().textColor = 14;
  settings().backgroundColor = 1;
  // Plot 1: "P" prints, "p" prints again, Enter goes on; plot 2: Esc; plot 3: a key.
  type("Pp\r\x1bx");
  run(3, true, offscreen());
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(lastMode, platform::GraphicsMode::Line400);
  EXPECT_FALSE(graphics.isOpen()) << "closed after the series";
  EXPECT_FALSE(graphicsActive());
  EXPECT_EQ(out, "") << "no printing: no form feeds, nothing in the report";

  // Two dumps of the first plot (1, 2) on the 640 x 400 screen.
  platform::GraphicsScreen expected;
  expected.openOffscreen(640, 400);
  expected.setColour(14);
  expected.setBackground(1);
  drawPlanOnScreen(planScatterplot(pointsOf(1, 2), 1, 2, 639, 399), expected);
  // 640 x 400 rasters dump at density 5, the value dumpDensity gives for that size.
  const std::string dump = epsonDumpBytes(expected, 5);
  EXPECT_EQ(printed(), dump + dump);
}

// With destination Printer and the Epson setting on, each graphic plot is dumped at once, with no
// key waits (nothing is typed). The report gets the form feeds, then the reset and start codes,
// where "\\27\\64" gives ESC '@' and "\\15" gives byte 15.
TEST_F(Scatterplots, GraphicPlotsGoToThePrinterAtOnceWhenPrinting) {
  settings().graphicScatterplots = true;
  settings().epsonGraphics = true;
  settings().outputDestination = 2;  // Printer
  settings().recomputeDerived();
  settings().printerResetCodes = "\\27\\64";
  settings().printerStartCodes = "\\15";
  run(3, true, offscreen());
  // Form feeds before plots 1 and 3 and after the series, then the codes.
  EXPECT_EQ(out, "\f\f\f\x1b@\x0f");
  // One raster is reused for all three expected dumps, because drawPlanOnScreen clears it to the
  // background before drawing.
  platform::GraphicsScreen g;
  g.openOffscreen(640, 480);
  g.setColour(settings().textColor);
  g.setBackground(settings().backgroundColor);
  std::string dumps;
  for (auto [a, b] : scatterplotPairs(3)) {
    drawPlanOnScreen(planScatterplot(pointsOf(a, b), a, b, 639, 479), g);
    dumps += epsonDumpBytes(g, 5);
  }
  EXPECT_EQ(printed(), dumps);
  // Printing to a file or without the Epson setting: no printing in graphic mode.
  out.clear();
  settings().outputDestination = 1;
  settings().recomputeDerived();
  // Destination File: each plot waits for one key, so "abc" covers the three plots, and nothing is
  // printed or reported.
  type("abc");
  run(3, true, offscreen());
  EXPECT_EQ(out, "");
}

// Graphic plots become PNG and SVG pictures named after the report file's stem (ORD-a-b), but only
// for destinations 1 and 3. Each picture gets one line in the report.
TEST_F(Scatterplots, GraphicPlotsAreKeptAsPicturesBesideAReportFile) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                    ("zk_scatter_kept_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  settings().graphicScatterplots = true;
  struct Case {
    int destination;
    bool kept;
  } cases[] = {{1, true}, {3, true}, {2, false}, {4, false}, {5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    settings().outputDestination = static_cast<uint8_t>(c.destination);
    settings().recomputeDerived();
    out.clear();
    report.close();
    // Opening the report with a path gives the pictures their directory and the "ORD" stem.
    report.open(makeStringSink(out), (dir / "ORD.OUT").string());
    type("xyz");
    run(3, false, offscreen());
    for (auto [a, b] : scatterplotPairs(3)) {
      const std::string stem = "ORD-" + std::to_string(a) + "-" + std::to_string(b);
      EXPECT_EQ(std::filesystem::exists(dir / (stem + ".png")), c.kept) << stem;
      EXPECT_EQ(std::filesystem::exists(dir / (stem + ".svg")), c.kept) << stem;
    }
    if (c.kept) {
      EXPECT_EQ(out,
                "Scatterplot of axis 1 against axis 2 written to ORD-1-2.png\n"
                "Scatterplot of axis 1 against axis 2 written to ORD-1-2.svg\n"
                "Scatterplot of axis 1 against axis 3 written to ORD-1-3.png\n"
                "Scatterplot of axis 1 against axis 3 written to ORD-1-3.svg\n"
                "Scatterplot of axis 2 against axis 3 written to ORD-2-3.png\n"
                "Scatterplot of axis 2 against axis 3 written to ORD-2-3.svg\n");
    } else {
      EXPECT_EQ(out.find("Scatterplot"), std::string::npos);
    }
    // Removes the pictures between cases and keeps ORD.OUT, so each case checks only its own
    // files.
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename() != "ORD.OUT") std::filesystem::remove(e.path());
  }
  // A second table plotted into the same report: a series of its own.
  settings().outputDestination = 1;
  settings().recomputeDerived();
  settings().plotsPerAnalysis = 2;
  out.clear();
  report.close();
  report.open(makeStringSink(out), (dir / "ORD.OUT").string());
  type("x");
  // The second series in the same report gets the stem ORD_2 and does not overwrite the first
  // series' ORD-1-2 pictures.
  run(3, false, offscreen());
  type("y");
  run(3, false, offscreen());
  EXPECT_EQ(out,
            "Scatterplot of axis 1 against axis 2 written to ORD-1-2.png\n"
            "Scatterplot of axis 1 against axis 2 written to ORD-1-2.svg\n"
            "Scatterplot of axis 1 against axis 2 written to ORD_2-1-2.png\n"
            "Scatterplot of axis 1 against axis 2 written to ORD_2-1-2.svg\n");
  for (const char* name : {"ORD-1-2.png", "ORD-1-2.svg", "ORD_2-1-2.png", "ORD_2-1-2.svg"}) {
    EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    std::filesystem::remove(dir / name);
  }
  // Text plots keep no pictures.
  settings().graphicScatterplots = false;
  settings().outputDestination = 1;
  settings().recomputeDerived();
  // The loop above removed every picture, so an empty directory shows that text plots write none.
  run(3, false, offscreen());
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zk
