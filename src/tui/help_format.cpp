/*
 * Converts help pages between three forms: the text source with "=== page N" markers, a page as 13
 * line strings, and the fixed 1040-byte record read at run time. parseHelpSource walks the source
 * one line at a time, opens a page at each marker, checks each text line, and closes each page
 * through its finishPage lambda, which trims trailing blank lines and checks the line count.
 * buildHelpFile then encodes the parsed pages in order with encodeHelpRecord, so record k holds
 * page k + 1. decodeHelpRecord turns one record back into lines.
 */
#include "tui/help_format.h"

#include <algorithm>
#include <charconv>

namespace zk {

namespace {

// Matched against the start of a source line after its CR and trailing blanks are removed; the
// page number must follow at once.
constexpr std::string_view kMarker = "=== page ";

// Prefix of every error message, e.g. at("help.txt", 40) gives "help.txt:40: ".
std::string at(const std::string& source, int line) {
  return source + ":" + std::to_string(line) + ": ";
}

// The number behind the marker, or -1 when there is none.
int markerNumber(std::string_view line) {
  // Callers pass only lines that begin with kMarker, so the cut is in range. from_chars skips no
  // blanks, so "=== page  3" with two spaces yields -1.
  std::string_view rest = line.substr(kMarker.size());
  int n = -1;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
  if (ec != std::errc() || end == rest.data()) return -1;
  // Only the end of the line, a space or a colon may follow the number, so "=== page 12: graphics"
  // gives 12 and "=== page 12a" gives -1.
  if (end != rest.data() + rest.size() && *end != ' ' && *end != ':') return -1;
  return n;
}

}  // namespace

std::string encodeHelpRecord(const HelpPageLines& lines) {
  // The record starts as all zero bytes, so the bytes behind each line's text, and every empty
  // line, read back as length 0.
  std::string record(kHelpRecordBytes, '\0');
  for (int i = 0; i < kHelpPageLines; ++i) {
    const std::size_t n =
        std::min<std::size_t>(lines[i].size(), static_cast<std::size_t>(kHelpLineLength));
    const std::size_t base = static_cast<std::size_t>(i) * kHelpLineBytes;
    record[base] = static_cast<char>(n);
    std::copy_n(lines[i].begin(), n, record.begin() + static_cast<std::ptrdiff_t>(base) + 1);
  }
  return record;
}

HelpPageLines decodeHelpRecord(std::string_view record) {
  HelpPageLines lines;
  for (int i = 0; i < kHelpPageLines; ++i) {
    const std::size_t base = static_cast<std::size_t>(i) * kHelpLineBytes;
    if (base >= record.size()) break;
    std::size_t n = static_cast<unsigned char>(record[base]);
    n = std::min<std::size_t>(n, kHelpLineLength);
    n = std::min(n, record.size() - base - 1);
    lines[i] = std::string(record.substr(base + 1, n));
  }
  return lines;
}

std::vector<HelpSourcePage> parseHelpSource(std::string_view text, const std::string& sourceName,
                                            std::string& error) {
  std::vector<HelpSourcePage> pages;
  error.clear();
  // Runs before each new marker and once at the end, and checks only the page just completed.
  // Trailing blank lines are dropped first, so blank lines that part pages count neither toward
  // the 13 lines nor as text.
  auto finishPage = [&]() -> bool {
    if (pages.empty()) return true;
    HelpSourcePage& p = pages.back();
    while (!p.lines.empty() && p.lines.back().empty()) p.lines.pop_back();
    if (p.lines.empty()) {
      error = at(sourceName, p.markerLine) + "page " + std::to_string(p.number) + " has no text";
      return false;
    }
    if (static_cast<int>(p.lines.size()) > kHelpPageLines) {
      error = at(sourceName, p.markerLine) + "page " + std::to_string(p.number) + " has " +
              std::to_string(p.lines.size()) + " lines, at most " + std::to_string(kHelpPageLines);
      return false;
    }
    return true;
  };

  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // Moves past the newline. A last line without '\n' takes end = size, so pos passes the end and
    // the loop stops; a final '\n' adds no empty line.
    pos = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);

    if (line.substr(0, kMarker.size()) == kMarker) {
      if (!finishPage()) return {};
      const int n = markerNumber(line);
      // Markers count 1, 2, 3 ... with no gap or repeat: with one page already read, the next
      // marker must say 2.
      const int expected = static_cast<int>(pages.size()) + 1;
      if (n != expected) {
        error = at(sourceName, lineNumber) + "page marker \"" + std::string(line) +
                "\", expected page " + std::to_string(expected);
        return {};
      }
      pages.push_back(HelpSourcePage{n, lineNumber, {}});
      continue;
    }
    if (pages.empty()) {
      if (line.empty() || line.front() == '#') continue;
      error = at(sourceName, lineNumber) + "text before the first page marker";
      return {};
    }
    for (char c : line) {
      // Tabs and bytes above 127 (negative as plain char) are refused too; the message gives the
      // byte as unsigned.
      if (c < ' ' || c > '~') {
        error = at(sourceName, lineNumber) + "character " +
                std::to_string(static_cast<unsigned char>(c)) + " is not printable ASCII";
        return {};
      }
    }
    if (static_cast<int>(line.size()) > kHelpLineLength) {
      error = at(sourceName, lineNumber) + "line of " + std::to_string(line.size()) +
              " characters, at most " + std::to_string(kHelpLineLength);
      return {};
    }
    pages.back().lines.emplace_back(line);
  }
  if (!finishPage()) return {};
  // A source holding only comments or blanks yields no pages and this error, naming the last line
  // read.
  if (pages.empty()) error = at(sourceName, lineNumber) + "no page marker";
  return pages;
}

std::string buildHelpFile(const std::vector<HelpSourcePage>& pages) {
  std::string file;
  file.reserve(pages.size() * kHelpRecordBytes);
  for (const HelpSourcePage& p : pages) {
    HelpPageLines lines;
    // The bound on lines.size() drops any lines beyond 13 of a page not made by parseHelpSource;
    // lines over 79 characters are cut by encodeHelpRecord.
    for (std::size_t i = 0; i < p.lines.size() && i < lines.size(); ++i) lines[i] = p.lines[i];
    file += encodeHelpRecord(lines);
  }
  return file;
}

}  // namespace zk
