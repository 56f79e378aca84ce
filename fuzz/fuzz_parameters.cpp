// libFuzzer harness: a KLADOS parameter file.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "plotter/console.h"
#include "plotter/parameters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  // An empty key stream: a console prompt during reading gets no input.
  std::istringstream keys;
  std::ostringstream out;
  klados::Console console(keys, out, false);
  klados::PlotParameters p = klados::defaultParameters();
  // Gives the same fixed answer for any character, so the outcome of reading depends only on the
  // input bytes.
  const klados::ScreenProber probe = [](char) { return klados::ScreenProbe{true, 639, 479, ""}; };
  (void)klados::readParameters(in, p, console, probe);
  return 0;
}
