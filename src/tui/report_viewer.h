// The report viewer: a finished report read on the screen, without leaving
// the program.
//
// Full screen in the program's colours: rows 1-24 show the report's lines,
// row 25 is the status line (the name, the lines shown, the columns when
// scrolled sideways, and the main keys). Keys: Up/Down a line, PgUp/PgDn a
// page, Home/End the first and the last page, Left/Right ten columns for
// lines wider than the screen, "/" finds a text (ignoring case) forward from
// the line after the top one, "n" finds the next match, F1 lists the keys,
// Esc or Q leaves. The viewer leaves the screen exactly as it found it.
//
// A report file is not read whole: its line starts are indexed once in one
// pass, and the lines shown are read on demand a block at a time, so a report
// of a hundred megabytes opens at once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

// Lines of a report, numbered from 0, without their line ends.
class ReportLines {
 public:
  virtual ~ReportLines() = default;
  virtual std::size_t count() const = 0;
  virtual std::string line(std::size_t index) const = 0;
  // The length of the longest line (for sideways scrolling).
  virtual std::size_t widest() const = 0;
};

// Lines held in memory (the screen echo of a run).
class MemoryReportLines : public ReportLines {
 public:
  explicit MemoryReportLines(std::vector<std::string> lines);
  std::size_t count() const override { return lines_.size(); }
  std::string line(std::size_t index) const override;
  std::size_t widest() const override { return widest_; }

 private:
  std::vector<std::string> lines_;
  std::size_t widest_ = 0;
};

// Lines of a file: the start of every line indexed once by open(), each line
// read when asked for. Line ends are "\n" or "\r\n"; a last line without a
// line end counts. Lines are served from a block cache, so reading lines in
// order (paging, searching) costs few reads.
class FileReportLines : public ReportLines {
 public:
  FileReportLines() = default;
  ~FileReportLines() override;
  FileReportLines(const FileReportLines&) = delete;
  FileReportLines& operator=(const FileReportLines&) = delete;

  // Opens and indexes the file; the I/O result (0 = done).
  [[nodiscard]] int open(const std::string& path);
  std::size_t count() const override { return starts_.size(); }
  // An empty line for an index out of range or a read error.
  std::string line(std::size_t index) const override;
  std::size_t widest() const override { return widest_; }

 private:
  std::uint64_t lineEnd(std::size_t index) const;  // offset after the line's text
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::vector<std::uint64_t> starts_;
  std::size_t widest_ = 0;
  // The block last read: bytes from file offset blockStart_.
  mutable std::string block_;
  mutable std::uint64_t blockStart_ = 0;
};

// Shows `lines` under the name `name` until Esc or Q.
void viewReport(const ReportLines& lines, std::string_view name);
// Opens, indexes and shows the report file `path` (its base name on the
// status line). When it cannot be read, says so naming the file, waits for a
// key and returns the I/O result; 0 when it was shown.
int viewReportFile(const std::string& path);

// The text one report line shows on the screen: control characters (a form
// feed, a tab) become blanks.
std::string viewerText(std::string_view line);
// Index of the first character of `needle` in `haystack`, ignoring the case
// of letters A-Z; npos when absent. An empty needle is never found.
std::size_t findIgnoringCase(std::string_view haystack, std::string_view needle);

}  // namespace zk
