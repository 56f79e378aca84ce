// libFuzzer harness: a KLADOS stroke font file, then a label measured with it.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "plotter/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  klados::StrokeFont font;
  const klados::FontLoadResult r = font.load(in);
  if (r.ioResult == 0 && !r.tooLarge() && !font.empty())
    (void)font.labelWidth("Quercus robur 123", 0.3);
  return 0;
}
