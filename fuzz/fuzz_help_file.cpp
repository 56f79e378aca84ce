// libFuzzer harness: the help file reader on a ZELK.HLP in memory (a page
// chosen by the first byte), and the help source parser on the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_data_file.h"
#include "tui/help.h"
#include "tui/help_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string path = fuzz::memoryFile(data + 1, size - 1);
  zk::HelpPageLines lines;
  (void)zk::readHelpPage(path, 1 + data[0] % 128, lines);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (text.size() >= static_cast<size_t>(zk::kHelpRecordBytes))
    (void)zk::decodeHelpRecord(text.substr(0, zk::kHelpRecordBytes));
  std::string error;
  const auto pages = zk::parseHelpSource(text, "help.txt", error);
  if (error.empty()) (void)zk::buildHelpFile(pages);
  return 0;
}
