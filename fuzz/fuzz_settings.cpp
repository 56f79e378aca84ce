// libFuzzer harness: ZELK.CNF, read into the settings and written back.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  zk::Settings s;
  const zk::SettingsReadResult r = zk::readSettingsFrom(in, s);
  if (r.ok) {
    s.recomputeDerived();
    std::ostringstream out;
    zk::writeSettingsTo(out, s);
  }
  return 0;
}
