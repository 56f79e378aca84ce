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

// Exit statuses: kExitDone when the run ended as asked (also by an empty
// answer to the tree file prompt or a tree number below 1); kExitStopped
// when it stopped on an error it reports in its own words (a missing font, an
// invalid tree number, a rejected parameter line, a faulty translation
// table, a graphics error) or because the input ended while a file name was
// asked for, or before any tree was drawn; the I/O result (2..162) after an input/output error
// report; 255 after a user break (Ctrl-C, SIGTERM, SIGHUP).
inline constexpr int kExitDone = 0;
inline constexpr int kExitStopped = 1;
inline constexpr int kExitUserBreak = 255;

// A directory where the font files are looked for after the current one.
struct FontDirectory {
  std::string path;
  std::string why;  // shown in the missing-font message ("KLADOS_FONTS")
};

struct RunOptions {
  std::vector<std::string> args;  // command-line parameters after the program name
  ScreenProber probe;             // resolution of the graphics screen for "PL" A, E, S
  // Where "FONTn" is looked for when the current directory has none, in order.
  std::vector<FontDirectory> fontDirectories;
  // Stops waiting at prompts and returns 255 when a user break is pending
  // (set by the program; tests leave it empty).
  bool (*userBreak)() = nullptr;
};

// Runs the whole program on `console` and returns the exit status (above).
// A destination file the run created and stopped before drawing anything
// into is removed again, so a failed run leaves no empty plot file.
[[nodiscard]] int runKlados(const RunOptions& options, Console& console, PlotBackend& backend);

// For a run ended at once by a signal: removes the destination file when
// nothing has been drawn into it yet. Async-signal-safe (stat and unlink).
void removeUndrawnDestination();

// The name the n-th tree drawn into an SVG or PNG destination goes to: the
// name itself for the first, "-n" before the extension for later ones
// (tree.svg, tree-2.svg, ...).
[[nodiscard]] std::string numberedPictureName(const std::string& name, int n);

}  // namespace klados
