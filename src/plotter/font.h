// Stroke fonts: the font file reader, the font table, character lookup, label
// widths and the drawing of characters and labels with a Pen.
//
// A font file is a series of character entries. Each entry is a header line
// (an unused first character, the character defined as the second character,
// then three integers: unused, height h and width w in font units) followed by
// its stroke codes, ten to a line, up to and including the first code whose
// absolute value is 10000 or more. A code v draws when v >= 1 and moves
// otherwise, to X = (|v| mod 10000) div 100 - 10, Y = |v| mod 100 - 35 from
// the character's origin. Loading stops at the end of the file or after the
// entry of the blank. Empty lines between entries are skipped.
//
// The font table is 4000 16-bit integers indexed from 1; an entry at k holds
// the index of the next entry (0 for the last), the character, h, w and the
// stroke codes. Lookup walks the chain from index 1 (linear in the number of
// entries).
#pragma once
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plotter/pen.h"

namespace klados {

inline constexpr int kFontTableSize = 4000;

struct FontLoadResult {
  int ioResult = 0;   // platform::io result: 0, BadNumber (106) or ReadPastEnd (100)
  int line = 0;       // line of the file where reading failed
  std::string token;  // the text found there
  int required = 0;   // integers the font needs (the index of its last code)
  bool tooLarge() const { return required > kFontTableSize; }
};

// One character of the loaded font.
struct Glyph {
  int index = 0;   // its entry in the table
  int height = 0;  // h, font units
  int width = 0;   // w, font units
};

class StrokeFont {
 public:
  // Reads the whole font from `in`. On an input error the table is left
  // empty. A font needing more than kFontTableSize integers is refused
  // (table left empty, result.tooLarge()).
  [[nodiscard]] FontLoadResult load(std::istream& in);
  bool empty() const { return table_.size() <= 1; }

  // The entry of character `c` (exact byte), or nullopt.
  std::optional<Glyph> find(unsigned char c) const;
  // Table cell `index` (1-based), for inspection.
  int16_t at(int index) const { return table_[index]; }

  // Sum of labelHeight * w / h over the characters the font has.
  double labelWidth(std::string_view text, double labelHeight) const;

  // Draws one character with origin (ox, oy), height H and angle L (radians);
  // afterwards (ox, oy) is the point of its terminating code, the next
  // character's origin.
  void drawGlyph(const Glyph& g, double& ox, double& oy, double height, double angle,
                 Pen& pen) const;
  // Draws `text` character by character from (ox, oy); missing characters
  // are skipped without a gap. (ox, oy) ends at the last character's end.
  void drawText(std::string_view text, double& ox, double& oy, double height, double angle,
                Pen& pen) const;

 private:
  std::vector<int16_t> table_{0};  // index 0 unused
};

// "  FONT REQUIRES nnnnn INTEGERS OUT OF  4000 AVAILABLE".
std::string fontSizeMessage(int required);

}  // namespace klados
