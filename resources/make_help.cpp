// Build step: turns the help text source into the help file ZELK.HLP.
//   make_help SOURCE OUTPUT
// Refuses a source that does not hold exactly the pages of a complete help
// file, or whose pages do not fit (message with file and line, exit code 1).
// The output is written beside its final name and renamed over it, so a
// failed run never leaves half a help file.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tui/help_format.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_help SOURCE OUTPUT\n");
    return 2;
  }
  const std::string source = argv[1], output = argv[2];
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "make_help: cannot read %s\n", source.c_str());
    return 1;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string error;
  const auto pages = zk::parseHelpSource(text, source, error);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (static_cast<int>(pages.size()) != zk::kHelpPageCount) {
    std::fprintf(stderr, "%s: %zu pages, a complete help file has %d\n", source.c_str(),
                 pages.size(), zk::kHelpPageCount);
    return 1;
  }
  const std::string temporary = output + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    const std::string file = zk::buildHelpFile(pages);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "make_help: cannot write %s\n", temporary.c_str());
      std::remove(temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), output.c_str()) != 0) {
    std::fprintf(stderr, "make_help: cannot rename %s to %s\n", temporary.c_str(), output.c_str());
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
