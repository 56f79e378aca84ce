// KLADOS's main flow: names, parameters, destination, translation table and
// the tree loop, each phase reported on the console.
//
//   banner, " READING OF PARAMETERS BEGINS"
//   tree file   (argument 1, else prompt; ".KLD" added to a name without a dot)
//   parm file   (argument 2, else prompt, default "PARMFILE.KLD")
//   parameters  " READING OF PARAMETERS COMPLETED"
//   destination (argument 3, a prompt for a printer without the printer
//                service, "CON" for the graphics screen, none for the board,
//                else standard output)
//   translation table when "TR" is Y
//   per tree:   read, calculate, font (first labelled tree), draw
//   " EXECUTION TERMINATED" on every end.
#pragma once
#include <string>
#include <vector>

#include "plotter/parameters.h"

namespace klados {

class Console;
class PlotBackend;

struct RunOptions {
  std::vector<std::string> args;  // command-line parameters after the program name
  ScreenProber probe;             // resolution of the graphics screen for "PL" A, E, S
  // Stops waiting at prompts and returns 255 when a user break is pending
  // (set by the program; tests leave it empty).
  bool (*userBreak)() = nullptr;
};

// Runs the whole program on `console` and returns the exit code: 0 for
// every end the flow handles (including the " ERROR" ends), the I/O result
// when an input/output error ended it, 255 for a user break.
[[nodiscard]] int runKlados(const RunOptions& options, Console& console, PlotBackend& backend);

}  // namespace klados
