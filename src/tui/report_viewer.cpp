/*
 * Shows a report full screen, a page of lines on rows 1-24 with a status line below, from lines
 * held in memory or read from a file on demand. viewReport saves every screen cell, runs Viewer's
 * key loop and restores the screen when the saver goes out of scope. Viewer keeps the top line,
 * left column, last search text and its match, and redraws the page after each key through the
 * ReportLines interface. FileReportLines indexes line starts in one pass at open and later reads
 * lines through a cached block.
 */
#include "tui/report_viewer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "core/settings.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "platform/screen.h"
#include "tui/colours.h"
#include "tui/menu.h"
#include "tui/prompts.h"

namespace zk {

namespace {

constexpr int kPageRows = platform::kScreenRows - 1;  // rows 1-24; row 25 is the status line
constexpr int kStatusRow = platform::kScreenRows;
constexpr int kColumns = platform::kScreenColumns;
constexpr std::size_t kSideStep = 10;          // Left/Right move this many columns
constexpr std::size_t kIndexChunk = 1 << 20;   // bytes read per pass of the indexer
constexpr std::size_t kLineBlock = 64 * 1024;  // bytes read at a time for the lines shown
constexpr int kPatternCapacity = 60;

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Reads `count` bytes from `offset`, fewer only at the end of the file.
int readAt(int fd, std::uint64_t offset, std::size_t count, std::string& out) {
  // Loops because pread may return fewer bytes than asked; EINTR is retried, any other error
  // empties `out` and returns the mapped code, and a zero read means end of file.
  out.resize(count);
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = ::pread(fd, out.data() + got, count - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.clear();
      return platform::ioResultFromErrno(errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return platform::io::Ok;
}

// The screen as the viewer found it: cells, window, cursor and colours.
class SavedScreen {
 public:
  // Captures cells, window, cursor, attribute and cursor shape; the destructor writes all back and
  // refreshes, so the screen returns however Viewer::run ends.
  SavedScreen() {
    auto& s = platform::screen();
    for (int r = 1; r <= platform::kScreenRows; ++r)
      for (int c = 1; c <= kColumns; ++c) cells_[index(c, r)] = s.cell(c, r);
    window_ = s.window();
    x_ = s.whereX();
    y_ = s.whereY();
    attr_ = s.textAttr();
    shape_ = s.cursorShape();
  }
  ~SavedScreen() {
    auto& s = platform::screen();
    for (int r = 1; r <= platform::kScreenRows; ++r)
      for (int c = 1; c <= kColumns; ++c) s.cellRef(c, r) = cells_[index(c, r)];
    s.setWindow(window_.left, window_.top, window_.right, window_.bottom);
    s.gotoXY(x_, y_);
    s.setTextAttr(attr_);
    s.setCursorShape(shape_);
    s.refresh();
  }
  SavedScreen(const SavedScreen&) = delete;
  SavedScreen& operator=(const SavedScreen&) = delete;

 private:
  static std::size_t index(int c, int r) {
    // Row-major: cell (c, r) sits at (r-1)*columns + c-1.
    return static_cast<std::size_t>((r - 1) * kColumns + c - 1);
  }
  std::array<platform::Cell, static_cast<std::size_t>(kColumns* platform::kScreenRows)> cells_{};
  platform::TextWindow window_{};
  int x_ = 1, y_ = 1;
  uint8_t attr_ = 0;
  platform::CursorShape shape_ = platform::CursorShape::Underline;
};

const char* const kKeyLines[] = {
    "Up, Down      one line up or down",
    "PgUp, PgDn    one page up or down",
    "Home, End     the first or the last page",
    "Left, Right   ten columns sideways, for lines wider than the screen",
    "/             find a text (capitals and small letters alike), from",
    "              the top line down; after the last line it goes on",
    "              from the first",
    "n             find the next match",
    "F1            this list of keys",
    "Esc, Q        leave the report",
};

class Viewer {
 public:
  Viewer(const ReportLines& lines, std::string_view name) : lines_(lines), name_(name) {
    top_ = maxTop();  // where the run ended
  }

  void run() {
    auto& s = platform::screen();
    s.fullWindow();
    hideCursor();
    for (;;) {
      draw();
      const platform::Key k = readKey();
      // A message set while handling one key shows on the next draw and is dropped at the
      // following key.
      message_.clear();
      if (!k.extended()) {
        const char c = static_cast<char>(k.ch);
        // Esc is tested among the plain keys; any plain key other than Esc, q, / or n beeps.
        if (k == platform::keys::Esc || c == 'q' || c == 'Q') return;
        if (c == '/')
          askAndFind();
        else if (c == 'n' || c == 'N')
          findNext();
        else
          beep();
        continue;
      }
      namespace sc = platform::scan;
      switch (k.scan) {
        case sc::Up:
          if (top_ > 0) --top_;
          break;
        case sc::Down:
          top_ = std::min(top_ + 1, maxTop());
          break;
        case sc::PgUp:
          // Subtracts at most top_, so the unsigned index stops at 0.
          top_ -= std::min<std::size_t>(top_, kPageRows);
          break;
        case sc::PgDn:
          top_ = std::min(top_ + kPageRows, maxTop());
          break;
        case sc::Home:
          top_ = 0;
          left_ = 0;
          break;
        case sc::End:
          top_ = maxTop();
          left_ = 0;
          break;
        case sc::Left:
          left_ -= std::min(left_, kSideStep);
          break;
        case sc::Right:
          left_ = std::min(left_ + kSideStep, maxLeft());
          break;
        case sc::F1:
          showKeys();
          break;
        default:
          beep();
          break;
      }
    }
  }

 private:
  std::size_t maxTop() const {
    const std::size_t n = lines_.count();
    return n > kPageRows ? n - kPageRows : 0;
  }
  // Sideways only as far as the widest line needs, in whole steps.
  std::size_t maxLeft() const {
    const std::size_t w = lines_.widest();
    if (w <= kColumns) return 0;
    // Rounds the overflow up to whole steps: a widest line of 95 on 80 columns gives (15 + 9) / 10
    // * 10 = 20, showing columns 21-100.
    return (w - kColumns + kSideStep - 1) / kSideStep * kSideStep;
  }

  void normalColours() const { setNormal(settings().textColor, settings().backgroundColor); }
  void reverseColours() const { setReverse(settings().textColor, settings().backgroundColor); }

  void draw() const {
    auto& s = platform::screen();
    const std::size_t n = lines_.count();
    for (int r = 1; r <= kPageRows; ++r) {
      const std::size_t i = top_ + static_cast<std::size_t>(r - 1);
      // Rows past the last line are blank, and padding to full width wipes what the previous page
      // left.
      std::string text = i < n ? viewerText(lines_.line(i)) : std::string();
      std::string shown = left_ < text.size() ? text.substr(left_, kColumns) : std::string();
      shown.resize(kColumns, ' ');
      normalColours();
      s.writeAt(1, r, shown);
      if (hasMatch_ && i == matchLine_) {
        // The match in reverse colours, as far as it is on the screen.
        const std::size_t from = std::max(matchCol_, left_);
        const std::size_t to = std::min(matchCol_ + pattern_.size(), left_ + kColumns);
        if (from < to) {
          reverseColours();
          s.writeAt(static_cast<int>(from - left_ + 1), r, text.substr(from, to - from));
        }
      }
    }
    if (n == 0) {
      normalColours();
      s.writeAt(1, 1, "The report is empty.");
    }
    drawStatus();
  }

  std::string position() const {
    const std::size_t n = lines_.count();
    std::string text;
    if (n == 0) {
      text = "No lines";
    } else {
      const std::size_t last = std::min(top_ + kPageRows, n);
      text = "Lines " + std::to_string(top_ + 1) + "-" + std::to_string(last) + " of " +
             std::to_string(n);
    }
    if (left_ > 0)
      text += "  Columns " + std::to_string(left_ + 1) + "-" + std::to_string(left_ + kColumns);
    return text;
  }

  void drawStatus() const {
    auto& s = platform::screen();
    const std::string where = "  " + position();
    const std::string keys = message_.empty() ? "F1 Keys  / Find  n Next  Esc Quit " : "";
    // The name gives way first (its end is kept), then the keys.
    std::string name = name_;
    // Room for the name beside a leading blank, the position and the key list, which is empty
    // while a message shows; a longer name keeps its last room-3 characters behind "...", and room
    // of 3 or less drops it.
    const std::size_t room = kColumns - 1 - where.size() - keys.size();
    if (name.size() > room) name = room > 3 ? "..." + name.substr(name.size() - (room - 3)) : "";
    std::string line = " " + name + where;
    if (!message_.empty()) {
      line.resize(std::min<std::size_t>(line.size(), kColumns), ' ');
      reverseColours();
      s.writeAt(1, kStatusRow, line);
      std::string note = "  " + message_;
      note.resize(kColumns - line.size(), ' ');
      setNormal(settings().errorColor, settings().backgroundColor);
      s.writeAt(static_cast<int>(line.size()) + 1, kStatusRow, note);
    } else {
      line.resize(kColumns - keys.size(), ' ');
      line += keys;
      reverseColours();
      s.writeAt(1, kStatusRow, line);
    }
    normalColours();
  }

  void askAndFind() {
    auto& s = platform::screen();
    normalColours();
    s.writeAt(1, kStatusRow, std::string(kColumns, ' '));
    // The prompt fills columns 1-6, so the editor starts at column 7 of the status row in the full
    // window run() set.
    s.writeAt(1, kStatusRow, "Find: ");
    std::string text;
    normalCursor();
    editLine(text, kPatternCapacity, 7, kStatusRow, false);
    hideCursor();
    // An empty answer keeps the previous text and match.
    if (text.empty()) return;
    pattern_ = text;
    hasMatch_ = false;
    find(top_, 0);
  }

  void findNext() {
    if (pattern_.empty()) {
      message_ = "Nothing to find yet: / asks for a text";
      beep();
      return;
    }
    // A match still on the page continues one column past it, so overlapping matches are found;
    // otherwise the search restarts at the page's top line.
    if (hasMatch_ && matchLine_ >= top_ && matchLine_ < top_ + kPageRows)
      find(matchLine_, matchCol_ + 1);
    else
      find(top_, 0);
  }

  // The first match at or after (line, col), going on from the first line
  // after the last.
  void find(std::size_t line, std::size_t col) {
    const std::size_t n = lines_.count();
    for (std::size_t pass = 0; pass <= n; ++pass) {
      const std::size_t i = line + pass < n ? line + pass : line + pass - n;
      const std::string text = viewerText(lines_.line(i));
      const std::size_t from = pass == 0 ? col : 0;
      // A start column past the line's end skips it; at the end it searches an empty view, which
      // cannot match.
      if (from > text.size()) continue;
      const std::size_t at = findIgnoringCase(std::string_view(text).substr(from), pattern_);
      if (at == std::string_view::npos) continue;
      if (pass > 0 && line + pass >= n) message_ = "Search went on from the first line";
      show(i, from + at);
      return;
    }
    hasMatch_ = false;
    message_ = "\"" + pattern_ + "\" not found";
    beep();
  }

  // Brings the match into view: a line off the page becomes the top line
  // (as far as the last page allows); columns off the screen scroll sideways.
  void show(std::size_t line, std::size_t col) {
    hasMatch_ = true;
    matchLine_ = line;
    matchCol_ = col;
    if (line < top_ || line >= top_ + kPageRows) top_ = std::min(line, maxTop());
    const std::size_t end = col + pattern_.size();
    if (col < left_ || end > left_ + kColumns) {
      // Left snaps to a step multiple at or before the match; if the match end is still past the
      // right edge, left moves so the match ends on the last column.
      left_ = std::min(col / kSideStep * kSideStep, maxLeft());
      if (end > left_ + kColumns) left_ = end - kColumns;
    }
  }

  void showKeys() const {
    auto& s = platform::screen();
    // Ten key lines give a box on rows 6-19, the lines on rows 8-17 and the note on 18; the next
    // draw repaints the page beneath.
    const int top = 6, bottom = top + static_cast<int>(std::size(kKeyLines)) + 3;
    drawBox(4, top, 77, bottom, settings().menuFrameColor, settings().menuTextColor,
            settings().menuBackgroundColor, "Keys of the report viewer", kFrameMenu, false);
    setNormal(settings().menuTextColor, settings().menuBackgroundColor);
    int r = top + 2;
    for (const char* line : kKeyLines) s.writeAt(7, r++, line);
    s.writeAt(7, bottom - 1, "Press any key to go back to the report");
    (void)readKey();
    normalColours();
  }

  const ReportLines& lines_;
  std::string name_;
  std::size_t top_ = 0;   // index of the line on row 1
  std::size_t left_ = 0;  // first column shown, from 0
  std::string pattern_;
  bool hasMatch_ = false;
  std::size_t matchLine_ = 0, matchCol_ = 0;
  std::string message_;  // on the status line until the next key
};

}  // namespace

std::string viewerText(std::string_view line) {
  std::string text(line);
  // Every control byte, tabs included, becomes one blank, so each byte keeps one screen column and
  // match columns stay aligned with the raw text.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return text;
}

std::size_t findIgnoringCase(std::string_view haystack, std::string_view needle) {
  // Only ASCII letters are folded; an empty needle never matches.
  if (needle.empty() || needle.size() > haystack.size()) return std::string_view::npos;
  const auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                              [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
  return it == haystack.end() ? std::string_view::npos
                              : static_cast<std::size_t>(it - haystack.begin());
}

MemoryReportLines::MemoryReportLines(std::vector<std::string> lines) : lines_(std::move(lines)) {
  for (const std::string& l : lines_) widest_ = std::max(widest_, l.size());
}

std::string MemoryReportLines::line(std::size_t index) const {
  return index < lines_.size() ? lines_[index] : std::string();
}

FileReportLines::~FileReportLines() {
  if (fd_ >= 0) ::close(fd_);
}

int FileReportLines::open(const std::string& path) {
  // A second open closes the old file and drops its index and cached block.
  if (fd_ >= 0) ::close(fd_);
  starts_.clear();
  block_.clear();
  size_ = 0;
  widest_ = 0;
  do fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) return platform::ioResultFromErrno(errno);

  // One pass: the start of every line. A line starts at 0 and after every "\n".
  std::string chunk;
  std::uint64_t offset = 0, lineStart = 0;
  bool lineOpen = false;  // bytes seen since the last line start
  for (;;) {
    if (const int r = readAt(fd_, offset, kIndexChunk, chunk); r != platform::io::Ok) return r;
    if (chunk.empty()) break;
    // A line start is recorded only once a byte follows it, so a final "\n" adds no empty line and
    // an empty file has none; e.g. "ab\ncd\n" gives starts {0, 3}, widest 2, size 6.
    if (!lineOpen) {
      starts_.push_back(lineStart);
      lineOpen = true;
    }
    const char* const base = chunk.data();
    const char* p = base;
    const char* const end = base + chunk.size();
    while (p < end) {
      const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
      if (nl == nullptr) break;
      const char* q = static_cast<const char*>(nl);
      const std::uint64_t at = offset + static_cast<std::uint64_t>(q - base);
      // The width leaves out the "\n" but counts a "\r" before it.
      widest_ = std::max<std::size_t>(widest_, static_cast<std::size_t>(at - lineStart));
      lineStart = at + 1;
      p = q + 1;
      // A "\n" ending the chunk leaves the next start pending until the next chunk brings a byte.
      if (p < end)
        starts_.push_back(lineStart);
      else
        lineOpen = false;
    }
    offset += chunk.size();
  }
  size_ = offset;
  // A last line without "\n" is measured up to the file size.
  if (lineOpen)
    widest_ = std::max<std::size_t>(widest_, static_cast<std::size_t>(size_ - lineStart));
  return platform::io::Ok;
}

std::uint64_t FileReportLines::lineEnd(std::size_t index) const {
  if (index + 1 < starts_.size()) return starts_[index + 1] - 1;  // the "\n"
  return size_;  // the last line; a final "\n" is dropped by line()
}

std::string FileReportLines::line(std::size_t index) const {
  if (index >= starts_.size() || fd_ < 0) return {};
  const std::uint64_t begin = starts_[index];
  const std::uint64_t end = lineEnd(index);
  const std::uint64_t blockEnd = blockStart_ + block_.size();
  // The cached block is replaced only when the line is not wholly inside it.
  if (begin < blockStart_ || end > blockEnd || block_.empty()) {
    const std::size_t want =
        std::max<std::size_t>(kLineBlock, static_cast<std::size_t>(end - begin));
    blockStart_ = begin;
    if (readAt(fd_, begin, want, block_) != platform::io::Ok) return {};
    // A read that stops short of the line's end gives an empty line.
    if (blockStart_ + block_.size() < end) return {};  // the file shrank
  }
  std::string text = block_.substr(static_cast<std::size_t>(begin - blockStart_),
                                   static_cast<std::size_t>(end - begin));
  if (!text.empty() && text.back() == '\n') text.pop_back();
  // The "\r" of a CRLF line end goes too.
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

void viewReport(const ReportLines& lines, std::string_view name) {
  SavedScreen saved;
  Viewer(lines, name).run();
}

int viewReportFile(const std::string& path) {
  FileReportLines lines;
  const int r = lines.open(path);
  if (r != platform::io::Ok) {
    auto& s = platform::screen();
    beep();
    s.writeLine();
    toggleErrorColour();
    // The code from open is shown and returned, and no viewer runs.
    s.write("Report file " + path + " cannot be read (I/O error " + std::to_string(r) + ")");
    toggleErrorColour();
    return r;
  }
  // The status line shows only the path's base name.
  viewReport(lines, platform::baseName(path));
  return platform::io::Ok;
}

}  // namespace zk
