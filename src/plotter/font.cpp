/*
 * Reads a stroke font file into the chained 16-bit table and draws text from it. FontText holds
 * the whole file as lines and hands out integers with a row and column cursor. load reads each
 * entry's header and stroke codes through that cursor, links each entry to the next through its
 * first cell, and clears the last link. find walks that chain, drawGlyph decodes one entry's codes
 * into pen moves, and drawText and labelWidth repeat the lookup for each byte of a label.
 */
#include "plotter/font.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/io_result.h"

namespace klados {
namespace {

// A text file read the way the font format expects: characters, integers
// that may stand after blanks and line ends, and skips to the next line.
class FontText {
 public:
  explicit FontText(std::istream& in) {
    std::string line;
    while (std::getline(in, line)) {
      // A trailing CR is stripped, so files with CR LF line ends read the same as LF files.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(line);
    }
  }

  bool atEnd() const { return row_ >= lines_.size(); }
  int lineNumber() const { return static_cast<int>(row_) + 1; }
  const std::string& current() const { return lines_[row_]; }

  void skipEmptyLines() {
    while (!atEnd() && lines_[row_].empty()) ++row_;
  }
  // To the start of the next line.
  void nextLine() {
    if (!atEnd()) ++row_;
    col_ = 0;
  }
  void setColumn(std::size_t col) { col_ = col; }

  // An integer after blanks; `acrossLines` lets it follow line ends too.
  // Sets result.ioResult (BadNumber, ReadPastEnd) on failure.
  bool readInt(bool acrossLines, long& value, FontLoadResult& result) {
    // Skips blanks and tabs; with acrossLines, empty line rests are crossed too. Running past the
    // last line gives ReadPastEnd with an empty token.
    for (;;) {
      if (atEnd()) return fail(platform::io::ReadPastEnd, "", result);
      const std::string& s = lines_[row_];
      while (col_ < s.size() && (s[col_] == ' ' || s[col_] == '\t')) ++col_;
      if (col_ < s.size()) break;
      // Without acrossLines, a line with nothing left on it is a BadNumber with an empty token.
      if (!acrossLines) return fail(platform::io::BadNumber, "", result);
      ++row_;
      col_ = 0;
    }
    const std::string& s = lines_[row_];
    std::size_t end = col_;
    while (end < s.size() && s[end] != ' ' && s[end] != '\t') ++end;
    const std::string word = s.substr(col_, end - col_);
    std::size_t i = (word[0] == '+' || word[0] == '-') ? 1 : 0;
    bool ok = i < word.size();
    // A word must be an optional sign followed by at least one digit and must fit int16_t, so
    // "12a", "-" or "40000" gives BadNumber with that word as the token.
    for (std::size_t j = i; j < word.size(); ++j) ok = ok && word[j] >= '0' && word[j] <= '9';
    if (ok) {
      errno = 0;
      value = std::strtol(word.c_str(), nullptr, 10);
      ok = errno == 0 && value >= std::numeric_limits<int16_t>::min() &&
           value <= std::numeric_limits<int16_t>::max();
    }
    if (!ok) return fail(platform::io::BadNumber, word, result);
    col_ = end;
    return true;
  }

 private:
  bool fail(int code, std::string token, FontLoadResult& result) {
    result.ioResult = code;
    // The reported line is clamped to the number of lines (at least 1), so a ReadPastEnd names the
    // file's last line.
    result.line = static_cast<int>(std::min(row_ + 1, std::max<std::size_t>(lines_.size(), 1)));
    result.token = std::move(token);
    return false;
  }

  std::vector<std::string> lines_;
  std::size_t row_ = 0;
  std::size_t col_ = 0;
};

struct StrokePoint {
  bool down;
  int x, y;
  bool last;
};

StrokePoint decode(int16_t v) {
  const int a = std::abs(static_cast<int>(v));
  const int m = a % 10000;
  // Only v >= 1 draws. For example, v = 11235 gives m = 1235 and draws to (2, 0) as the last code;
  // v = -1235 moves to (2, 0); v = 0 moves to (-10, -35).
  return StrokePoint{v >= 1, m / 100 - 10, m % 100 - 35, a >= 10000};
}

}  // namespace

FontLoadResult StrokeFont::load(std::istream& in) {
  FontLoadResult result;
  std::vector<int16_t> table{0};
  FontText text(in);
  int last = 0;
  int previousEntry = 0;
  bool blankLoaded = false;
  text.skipEmptyLines();
  while (!text.atEnd() && !blankLoaded) {
    // An entry starts right after the previous entry's last code. Its four header cells are made
    // by resize, and its codes are appended after them; j tracks the index of the last code
    // appended.
    const int k = last + 1;
    table.resize(k + 4, 0);
    // Header: the second character is the one defined; then unused, h, w.
    const std::string& header = text.current();
    // A header shorter than two characters has no defined character and is reported as BadNumber
    // with the header text.
    if (header.size() < 2) {
      result.ioResult = platform::io::BadNumber;
      result.line = text.lineNumber();
      result.token = header;
      return result;
    }
    const auto ch = static_cast<unsigned char>(header[1]);
    text.setColumn(2);
    long unused = 0, h = 0, w = 0;
    if (!text.readInt(false, unused, result) || !text.readInt(false, h, result) ||
        !text.readInt(false, w, result)) {
      return result;
    }
    table[k + 1] = static_cast<int16_t>(ch);
    table[k + 2] = static_cast<int16_t>(h);
    table[k + 3] = static_cast<int16_t>(w);
    // Stroke codes, ten to a line, up to the terminating one.
    int j = k + 3;
    for (int n = 0;; ++n) {
      // The first pass leaves the header line. After every tenth code reading moves on to a new
      // line, so anything after a line's tenth code is ignored.
      if (n % 10 == 0) text.nextLine();
      long v = 0;
      if (!text.readInt(true, v, result)) return result;
      table.push_back(static_cast<int16_t>(v));
      ++j;
      if (std::abs(v) >= 10000) break;
    }
    text.nextLine();
    // The link to the next entry is capped to fit int16_t; a font that large is refused afterwards
    // by tooLarge().
    table[k] = static_cast<int16_t>(std::min(j + 1, 32767));
    previousEntry = k;
    last = j;
    // The blank's entry ends loading even when more entries follow it in the file.
    blankLoaded = ch == ' ';
    text.skipEmptyLines();
  }
  // Clearing the last entry's link ends find's walk there. With no entries the table stays {0} and
  // empty() holds.
  if (previousEntry != 0) table[previousEntry] = 0;
  // The index of the last code: one entry with three codes has its header at 1..4 and codes at
  // 5..7, so required = 7.
  result.required = last;
  if (result.tooLarge()) {
    // A refused font leaves only cell 0, so empty() is true afterwards.
    table_.assign(1, 0);
    return result;
  }
  table_ = std::move(table);
  return result;
}

std::optional<Glyph> StrokeFont::find(unsigned char c) const {
  if (empty()) return std::nullopt;
  int k = 1;
  // The walk also stops where an entry's header would run past the table.
  while (k != 0 && k + 3 < static_cast<int>(table_.size())) {
    if (static_cast<unsigned char>(table_[k + 1]) == c) {
      return Glyph{k, table_[k + 2], table_[k + 3]};
    }
    k = table_[k];
  }
  return std::nullopt;
}

double StrokeFont::labelWidth(std::string_view text, double labelHeight) const {
  double width = 0;
  for (char c : text) {
    const auto g = find(static_cast<unsigned char>(c));
    // For example, h = 20, w = 15 and labelHeight 2 add 1.5; characters with zero height add
    // nothing.
    if (g && g->height != 0) width += labelHeight * g->width / g->height;
  }
  return width;
}

void StrokeFont::drawGlyph(const Glyph& g, double& ox, double& oy, double height, double angle,
                           Pen& pen) const {
  if (g.height == 0) return;  // a character without a height cannot be scaled
  const double sy = height / g.height;
  // One scale serves both axes, so the character keeps the proportions of its codes.
  const double sx = sy;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  double px = ox, py = oy;
  for (int i = g.index + 4; i < static_cast<int>(table_.size()); ++i) {
    const StrokePoint p = decode(table_[i]);
    const double u = p.x * sx;
    const double w = p.y * sy;
    // At angle 0 this gives (ox + u, oy + w); at a right angle font x runs along -y: (ox + w, oy -
    // u).
    px = ox + u * c + w * s;
    py = oy - u * s + w * c;
    pen.movePen(p.down, px, py);
    // The terminating code is still sent to the pen before the loop stops; the table's end bounds
    // the loop as well.
    if (p.last) break;
  }
  ox = px;
  oy = py;
}

void StrokeFont::drawText(std::string_view text, double& ox, double& oy, double height,
                          double angle, Pen& pen) const {
  for (char c : text) {
    const auto g = find(static_cast<unsigned char>(c));
    if (g) drawGlyph(*g, ox, oy, height, angle, pen);
  }
}

std::string fontSizeMessage(int required) {
  char buf[80];
  // Both counts are right-aligned in five columns, as the message format shows.
  std::snprintf(buf, sizeof buf, "  FONT REQUIRES%5d INTEGERS OUT OF%5d AVAILABLE", required,
                kFontTableSize);
  return buf;
}

}  // namespace klados
