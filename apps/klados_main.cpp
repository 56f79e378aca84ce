// KLADOS, the dendrogram plotter.
// Command line: klados [treefile [parmfile [destination]]]; what is missing is asked for.
#include <unistd.h>

#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/graphics_screen.h"
#include "platform/picture_export.h"
#include "platform/process.h"
#include "platform/system.h"
#include "plotter/console.h"
#include "plotter/drawing.h"
#include "plotter/main_flow.h"
#include "plotter/plot_backend.h"

namespace {

bool gColour = false;

// Runs on every end by the platform's exit paths, also from the signal
// handler when Ctrl-C, SIGTERM or SIGHUP end the plotter at once, so it
// uses only async-signal-safe calls: the terminal gets its colours back, and
// neither an unfinished picture nor an empty plot file is left behind.
void onExit(int, const platform::FaultLocation*) {
  if (gColour) {
    static const char kReset[] = "\x1b[0m\n";
    (void)!write(STDOUT_FILENO, kReset, sizeof kReset - 1);
  }
  platform::discardUnfinishedPictures();
  klados::removeUndrawnDestination();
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
  platform::setExitProcedure(onExit);
  platform::installSignalHandlers();
  platform::setUserBreakEndsAtOnce(true);

  klados::RunOptions options;
  options.args.assign(argv + 1, argv + argc);
  options.probe = probeScreen;
  options.userBreak = platform::userBreakPending;
  // Fonts: the current directory, then $KLADOS_FONTS, then the resources
  // installed beside the program.
  options.fontDirectories.push_back({platform::getEnv("KLADOS_FONTS"), "KLADOS_FONTS"});
  if (const std::string dir = platform::directoryPart(platform::executablePath()); !dir.empty()) {
    options.fontDirectories.push_back({dir + "/resources", "beside the program"});
  }

  const bool terminalInput = platform::stdinIsTerminal();
  klados::Console console(std::cin, std::cout, gColour, !terminalInput);
  console.setTerminalInput(terminalInput);
  int code = klados::kExitStopped;
  try {
    klados::DrawingBackend backend(platform::graphicsScreen());
    code = klados::runKlados(options, console, backend);
  } catch (const std::bad_alloc&) {
    // The run catches its own; this is the last resort.
    klados::removeUndrawnDestination();
    console.line(" ERROR: Not enough memory");
    console.line(" EXECUTION TERMINATED");
    code = klados::kExitStopped;
  }
  console.finish();
  return code;
}
