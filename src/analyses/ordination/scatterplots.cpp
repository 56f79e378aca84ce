/*
 * Runs one series of ordination scatterplots. It works out the number of axes and opens the
 * graphics screen when the settings ask for it; when that fails it falls back to text. It then
 * picks a graphic or text back-end and hands it the points of each axis pair, read from the score
 * table. gGraphicsActive and gShownScreen are set once the screen opens and cleared after the
 * series; the program hooks read them meanwhile. A static series number per report opening keeps
 * the picture names of several tables in one report apart.
 */
#include "analyses/ordination/scatterplots.h"

#include <algorithm>
#include <memory>

#include "analyses/ordination/scatter_picture.h"
#include "analyses/ordination/scatter_raster.h"
#include "analyses/ordination/scatter_text.h"
#include "core/program_hooks.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "platform/screen.h"
#include "report/title_box.h"
#include "tui/colours.h"
#include "tui/prompts.h"

namespace zk {

namespace {

bool gGraphicsActive = false;
platform::GraphicsScreen* gShownScreen = nullptr;

// checkIo and the exit handler write their messages on the terminal, which
// stays beside the graphics window; after a cleared fault the window is
// shown again.
void installModeSwitch() {
  // The first callable reports the graphics state, the second does nothing, and the third redraws
  // the screen only while one is both active and recorded.
  programHooks().graphics = {[] { return gGraphicsActive; }, [] {},
                             [] {
                               if (gGraphicsActive && gShownScreen != nullptr)
                                 gShownScreen->update();
                             }};
}

// Graphic plots are kept as pictures beside a report that goes to a file.
bool reportGoesToFile(const Report& report) {
  // The setting is held as an integer and read as an OutputDestination. A file destination with an
  // empty file name counts as no file, so no pictures are kept.
  const auto d = static_cast<OutputDestination>(settings().outputDestination);
  return (d == OutputDestination::File || d == OutputDestination::FileAndScreen) &&
         !report.outputFileName().empty();
}

bool printerDestination() {
  const auto d = static_cast<OutputDestination>(settings().outputDestination);
  return d == OutputDestination::Printer || d == OutputDestination::PrinterAndScreen;
}

// The number of axes to plot (0: none).
int axesToPlot(int axesKept) {
  // A negative count kept gives 0, and 1 gives 2. For example, plotsPerAnalysis 6 with 3 axes kept
  // plots 3 axes.
  const int limit = axesKept == 1 ? 2 : std::max(axesKept, 0);
  int axes = settings().plotsPerAnalysis;
  if (axes < 0) {
    auto& s = platform::screen();
    s.writeLine();
    s.write("How many axes do you want plotted? ");
    s.writeLine();
    axes = 2;
    enterInteger(axes, 0, limit);
  } else {
    // Axes beyond those the ordination kept were neither computed nor scaled.
    axes = std::min(axes, limit);
  }
  // One axis has no pair to plot, so it becomes 2. With axesKept 0 the limit is 0, so this cannot
  // turn a zero into a plot.
  if (axes == 1) axes = 2;
  return axes;
}

// Opens the graphics screen; on failure the user is told and text mode follows.
bool openGraphics(platform::GraphicsScreen& screen, const ScatterDevices& devices) {
  Settings& st = settings();
  const platform::GraphicsMode mode =
      st.graphics400Line ? platform::GraphicsMode::Line400 : platform::GraphicsMode::Best;
  std::string why;
  const bool opened = devices.open ? devices.open(screen, mode, &why) : screen.open(mode, &why);
  if (!opened) {
    auto& s = platform::screen();
    toggleErrorColour();
    s.writeLine();
    s.writeLine("Graphics error: " + why);
    s.writeLine("Text mode will be used instead");
    toggleErrorColour();
    // Clearing the setting makes later series go straight to text mode instead of retrying the
    // screen.
    st.graphicScatterplots = false;
    pressAnyKey();
    return false;
  }
  // The colours are set only when the screen offers more than two colours.
  if (screen.maxColour() > 1) {
    screen.setColour(st.textColor);
    screen.setBackground(st.backgroundColor);
  }
  gShownScreen = &screen;
  gGraphicsActive = true;
  // The small stroke font of the low-resolution screens is built in: there
  // is nothing to register that could fail.
  return true;
}

double cell(BigArray& table, int row, int column) {
  // The table is indexed from 1, and an index equal to rows() or columns() counts as outside, so
  // such cells read as 0 like row 0 does.
  if (row < 1 || column < 1 || row >= table.rows() || column >= table.columns()) return 0;
  return getElement(table, row, column);
}

}  // namespace

bool graphicsActive() { return gGraphicsActive; }

// For example, 3 axes give (1,2), (1,3), (2,3), that is A(A - 1)/2 pairs, and 0 or 1 axes give
// none.
std::vector<std::pair<int, int>> scatterplotPairs(int axes) {
  std::vector<std::pair<int, int>> pairs;
  for (int a = 1; a <= axes; ++a)
    for (int b = a + 1; b <= axes; ++b) pairs.emplace_back(a, b);
  return pairs;
}

void drawScatterplots(BigArray& table, const std::vector<std::string>& labels, int n, int axesKept,
                      bool breakPageAfter, Report& report) {
  drawScatterplots(table, labels, n, axesKept, breakPageAfter, report, ScatterDevices{});
}

void drawScatterplots(BigArray& table, const std::vector<std::string>& labels, int n, int axesKept,
                      bool breakPageAfter, Report& report, const ScatterDevices& devices) {
  installModeSwitch();
  const int axes = axesToPlot(axesKept);
  if (axes == 0) return;

  auto& s = platform::screen();
  s.fullWindow();
  s.clearWindow();

  platform::GraphicsScreen& screen =
      devices.screen != nullptr ? *devices.screen : platform::graphicsScreen();
  platform::Printer& printer = devices.printer != nullptr ? *devices.printer : reportPrinter();
  const Settings& st = settings();
  // The && means openGraphics, and its error message, happen only when graphic plots are asked
  // for.
  const bool graphic = st.graphicScatterplots && openGraphics(screen, devices);
  const bool printFlag = !graphic || (st.epsonGraphics && printerDestination());

  std::unique_ptr<ScatterBackend> backend;
  if (graphic) {
    GraphicScatterBackend::Keeper keep;
    if (reportGoesToFile(report)) {
      // The series of this report: a second table plotted into the same
      // report gets names of its own.
      static long lastOpening = 0;
      static int series = 0;
      // Three series in the same report opening are numbered 1, 2, 3, and a new opening starts
      // again at 1. The lambda copies the number, so later series do not change it.
      series = report.openingNumber() == lastOpening ? series + 1 : 1;
      lastOpening = report.openingNumber();
      keep = [&report, n = series](const ScatterPlan& plan, const platform::GraphicsScreen& shown) {
        keepScatterPictures(report, plan, shown, n);
      };
    }
    backend = std::make_unique<GraphicScatterBackend>(screen, printer, printFlag, std::move(keep));
  } else {
    backend = std::make_unique<TextScatterBackend>(report);
  }

  const bool userLabels = st.userLabels;
  int plotCount = 0;
  for (const auto& [a, b] : scatterplotPairs(axes)) {
    if (!runState().proceed) break;
    // With plotsPerPage 2, form feeds go before plots 0, 2, 4 (counted from 0). The max keeps a
    // zero or negative setting from dividing by zero.
    if (plotCount % std::max<int>(st.plotsPerPage, 1) == 0 && printFlag) report.send("\f");
    std::vector<ScatterPoint> points;
    // The max keeps a negative n from turning into a huge size_t.
    points.reserve(static_cast<std::size_t>(std::max(n, 0)));
    const int columnA = report.sortOrder(a), columnB = report.sortOrder(b);
    for (int k = 1; k <= n; ++k) {
      ScatterPoint p;
      p.x = cell(table, k, columnA);
      p.y = cell(table, k, columnB);
      // Labels shorter than n leave the remaining points with an empty label.
      if (k <= static_cast<int>(labels.size())) p.label = labels[k - 1];
      p.symbol = pointSymbol(k, p.label, userLabels);
      points.push_back(std::move(p));
    }
    backend->drawPlot(points, a, b);
    if (!graphic) {
      // The first empty line ends the last plot line that writeTextPlot left open.
      reportOnlyLine(report, "");
      reportOnlyLine(report, "");
    }
    ++plotCount;
  }

  // The screen is closed in text mode too, and only then are the hook's flags cleared.
  screen.close();
  gGraphicsActive = false;
  gShownScreen = nullptr;

  if (breakPageAfter && printFlag) report.send("\f");
  // The setting is read again here, so a screen that failed to open earlier in this call sends no
  // printer codes.
  if (settings().graphicScatterplots && breakPageAfter && printFlag) {
    sendPrinterCodes(report, st.printerResetCodes);
    sendPrinterCodes(report, st.printerStartCodes);
  }
  s.fullWindow();
  s.clearWindow();
  showTitleBox();
}

}  // namespace zk
