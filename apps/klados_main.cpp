// KLADOS, the dendrogram plotter.
// Command line: klados [treefile [parmfile [destination]]]; what is missing is asked for.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "platform/graphics_screen.h"
#include "platform/process.h"
#include "platform/system.h"
#include "plotter/console.h"
#include "plotter/drawing.h"
#include "plotter/main_flow.h"
#include "plotter/plot_backend.h"

namespace {

bool gColour = false;

// A second Ctrl-C ends the program at once: give the terminal its colours back.
void restoreColours(int, const platform::FaultLocation*) {
  if (gColour) std::cout << "\x1b[0m" << std::flush;
}

// Opens the graphics screen in the mode a "PL" letter asks for, measures it
// and returns to text mode.
klados::ScreenProbe probeScreen(char letter) {
  platform::GraphicsScreen& screen = platform::graphicsScreen();
  std::string why;
  klados::ScreenProbe probe;
  auto mode = letter == 'A' ? platform::GraphicsMode::Line400 : platform::GraphicsMode::Best;
  if (!screen.open(mode, &why)) {
    probe.message = why;
    return probe;
  }
  probe.ok = true;
  probe.maxX = screen.maxX();
  probe.maxY = screen.maxY();
  screen.close();
  return probe;
}

}  // namespace

int main(int argc, char** argv) {
  gColour = platform::stdoutIsTerminal();
  platform::setExitProcedure(restoreColours);
  platform::installSignalHandlers();

  klados::RunOptions options;
  options.args.assign(argv + 1, argv + argc);
  options.probe = probeScreen;
  options.userBreak = platform::userBreakPending;

  klados::Console console(std::cin, std::cout, gColour, isatty(STDIN_FILENO) == 0);
  klados::DrawingBackend backend(platform::graphicsScreen());
  int code = klados::runKlados(options, console, backend);
  console.finish();
  return code;
}
