// libFuzzer harness: a KLADOS tree file, with or without a translation
// table (the first byte decides), read tree after tree as the plotter does.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "plotter/console.h"
#include "plotter/tree.h"
#include "plotter/tree_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool translate = (data[0] & 1) != 0;
  const bool negative = (data[0] & 2) != 0;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  std::istringstream keys;
  std::ostringstream out;
  klados::Console console(keys, out, false);
  klados::TreeFile file(in);
  klados::TranslationTable table;
  if (translate) {
    const klados::TableReadResult r = klados::readTranslationTable(file, table, console);
    if (!r.ok || r.ioResult != 0) return 0;
  }
  klados::TreeReadOptions options;
  options.table = translate ? &table : nullptr;
  options.negativeLengths = negative;
  for (int trees = 0; trees < 1000 && !file.skipToContent(); ++trees) {
    klados::PlotTree tree;
    if (!klados::readTree(file, options, tree, console)) break;
  }
  return 0;
}
