/*
 * Checks StrokeFont loading and drawing. load reads header lines (character, its code, height,
 * width), each followed by stroke codes, into one integer table of linked entries. It stops after
 * the blank's entry, and it reports faults with the line and token that caused them. A font larger
 * than the table leaves the font empty. drawText sends each character's strokes to a Pen, scaled
 * by label height over character height and turned by an angle, and advances the origin passed by
 * reference. labelWidth gives the width of the same text. RecordingPen captures the moves so they
 * can be compared as text.
 */
#include "plotter/font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "drawing_test_support.h"
#include "platform/io_result.h"

namespace klados {
namespace {

using testing::RecordingPen;

// Returns the font even when loading failed, after recording the failure with its line and token.
// It copies the result out only when a pointer is given.
StrokeFont loaded(const std::string& text, FontLoadResult* result = nullptr) {
  std::istringstream in(text);
  StrokeFont font;
  FontLoadResult r = font.load(in);
  if (result != nullptr) *result = r;
  EXPECT_EQ(r.ioResult, 0) << r.line << " " << r.token;
  return font;
}

// A: an upright stroke; B: two strokes; no entry for the blank.
const char* const kTwoLetters =
    " A 65 21 20\n"
    "-1035 1056 -13035\n"
    " B 66 21 10\n"
    "-1035 2035 -1045 2045 -12035\n";

TEST(FontLoading, HeaderGivesCharacterHeightAndWidthIntoTheTable) {
  FontLoadResult r;
  StrokeFont font = loaded(kTwoLetters, &r);
  const auto a = font.find('A');
  ASSERT_TRUE(a);
  EXPECT_EQ(a->index, 1);
  EXPECT_EQ(a->height, 21);
  EXPECT_EQ(a->width, 20);
  // Entry layout: next-entry link, character, h, w, codes.
  EXPECT_EQ(font.at(1), 8);
  EXPECT_EQ(font.at(2), 65);
  EXPECT_EQ(font.at(5), -1035);
  EXPECT_EQ(font.at(7), -13035);
  EXPECT_EQ(font.at(8), 0);  // the last entry's link
  EXPECT_EQ(font.at(9), 66);
  EXPECT_EQ(r.required, 16);
  EXPECT_FALSE(font.find('a'));  // lookup is case-sensitive
}

TEST(FontLoading, StopsAfterTheBlanksEntry) {
  // The entry with code 32 is the blank, and loading stops after it, so B is never read.
  StrokeFont font = loaded(
      " A 65 21 20\n-1035 1056 -12035\n"
      "   32 21 16\n-12635\n"
      " B 66 21 10\n-1035 2035 -12035\n");
  EXPECT_TRUE(font.find('A'));
  EXPECT_TRUE(font.find(' '));
  EXPECT_FALSE(font.find('B'));
}

TEST(FontLoading, TenCodesToALineAndTheRestIgnored) {
  // Eleven codes: ten on the first line (then a comment), one on the next,
  // and text after the terminating code.
  StrokeFont font = loaded(
      " Z 90 21 20 the rest of a header is ignored\n"
      "-1035 1036 1037 1038 1039 1040 1041 1042 1043 1044 ignored 1\n"
      "-12035 trailing words\n"
      " Y 89 21 20\n-12035\n");
  // Codes start at slot 5, so the eleventh code, the one read from the next line, is at 5 + 10;
  // the words after the tenth code, "ignored 1", are skipped.
  EXPECT_EQ(font.at(5 + 10), -12035);
  EXPECT_TRUE(font.find('Y'));
}

TEST(FontLoading, FaultsNameTheLineAndText) {
  struct Case {
    const char* text;
    int io, line;
    const char* token;
  };
  // The cases are a non-numeric height, a letter O inside a code, a missing terminating code, a
  // header without its width (empty token), and 99999, which is refused although it is all digits.
  const Case cases[] = {
      {" A 65 x1 20\n-12035\n", platform::io::BadNumber, 1, "x1"},
      {" A 65 21 20\n-1035 1O35 -12035\n", platform::io::BadNumber, 2, "1O35"},
      {" A 65 21 20\n-1035 1035\n", platform::io::ReadPastEnd, 2, ""},
      {" A 65 21\n-12035\n", platform::io::BadNumber, 1, ""},
      {" A 65 21 20\n99999 -12035\n", platform::io::BadNumber, 2, "99999"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    StrokeFont font;
    const FontLoadResult r = font.load(in);
    EXPECT_EQ(r.ioResult, c.io) << c.text;
    EXPECT_EQ(r.line, c.line) << c.text;
    EXPECT_EQ(r.token, c.token) << c.text;
  }
}

TEST(FontLoading, AFontLargerThanTheTableIsRefused) {
  std::string text;
  // Each entry takes 9 integers (link, character, height, width, five codes), so 500 entries need
  // 4500, more than the 4000 the size message reports as available.
  for (int i = 0; i < 500; ++i) text += " A 65 21 20\n-1035 1036 1037 1038 -12035\n";
  std::istringstream in(text);
  StrokeFont font;
  const FontLoadResult r = font.load(in);
  EXPECT_EQ(r.ioResult, 0);
  EXPECT_EQ(r.required, 500 * 9);
  // A font that does not fit is not an I/O fault (ioResult stays 0), yet no entry is kept.
  EXPECT_TRUE(r.tooLarge());
  EXPECT_TRUE(font.empty());
  EXPECT_FALSE(font.find('A'));
}

TEST(FontLoading, SizeMessage) {
  // The count is right-aligned in four columns.
  EXPECT_EQ(fontSizeMessage(1569), "  FONT REQUIRES 1569 INTEGERS OUT OF 4000 AVAILABLE");
  EXPECT_EQ(fontSizeMessage(12), "  FONT REQUIRES   12 INTEGERS OUT OF 4000 AVAILABLE");
}

TEST(FontDrawing, CodeOneZeroThreeFiveDrawsAlongTheBaseline) {
  // 1035 draws to the origin, 10000 + 2035 draws to X = 10 on the baseline
  // and ends the character; the next character starts there.
  StrokeFont font = loaded(" L 76 10 10\n1035 12035\n");
  RecordingPen pen;
  double ox = 5, oy = 7;
  // Label height 10 over character height 10 makes one font unit one unit of length, so each L
  // covers 10 along the baseline and the second one starts where the first ended.
  font.drawText("LL", ox, oy, 10, 0, pen);
  EXPECT_EQ(pen.text(),
            "D 5.00,7.00\nD 15.00,7.00\n"
            "D 15.00,7.00\nD 25.00,7.00\n");
  EXPECT_DOUBLE_EQ(ox, 25);
  EXPECT_DOUBLE_EQ(oy, 7);
}

TEST(FontDrawing, MissingCharactersAreSkippedWithoutAGap) {
  StrokeFont font = loaded(kTwoLetters);
  RecordingPen withGaps, together;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Neither the blank nor "?" has an entry, so both are skipped without moving the origin.
  font.drawText("A B?", x1, y1, 0.5, 0, withGaps);  // no blank in this font
  font.drawText("AB", x2, y2, 0.5, 0, together);
  EXPECT_EQ(withGaps.text(), together.text());
  EXPECT_DOUBLE_EQ(font.labelWidth("A B?", 0.5), font.labelWidth("AB", 0.5));
  // The widths are scaled by label height over character height: 0.5 × 20 / 21 + 0.5 × 10 / 21 =
  // 15 / 21.
  EXPECT_DOUBLE_EQ(font.labelWidth("AB", 0.5), 0.5 * 20 / 21 + 0.5 * 10 / 21);
}

TEST(FontDrawing, OneFontUnitIsTheLabelHeightOverTheCharacterHeight) {
  StrokeFont font = loaded(kTwoLetters);
  RecordingPen pen;
  double ox = 0, oy = 0;
  font.drawText("A", ox, oy, 0.5, 0, pen);
  ASSERT_EQ(pen.moves.size(), 3u);
  EXPECT_DOUBLE_EQ(pen.moves[1].y, 21 * 0.5 / 21);  // Y = 21 at height 0.5
  EXPECT_DOUBLE_EQ(ox, 20 * 0.5 / 21);              // advances by the width
  // Turned by a quarter turn the stroke runs along x and the advance along -y.
  RecordingPen turned;
  double tx = 0, ty = 0;
  // acos(0) is a quarter turn, π/2.
  font.drawText("A", tx, ty, 0.5, std::acos(0.0), turned);
  EXPECT_NEAR(turned.moves[1].x, 0.5, 1e-12);
  EXPECT_NEAR(ty, -20 * 0.5 / 21, 1e-12);
}

#ifdef KLADOS_FONT_DIR
// Builds only when KLADOS_FONT_DIR is defined. Every printable ASCII code from 32 to 126 must have
// an entry of height 21, and the whole font must fit the table.
TEST(ShippedFonts, EveryPrintableCharacterIsThereAndFitsTheTable) {
  for (const char* name : {"FONT1", "FONT2", "FONT3"}) {
    std::ifstream in(std::string(KLADOS_FONT_DIR) + "/" + name);
    ASSERT_TRUE(in) << name;
    StrokeFont font;
    const FontLoadResult r = font.load(in);
    EXPECT_EQ(r.ioResult, 0) << name;
    EXPECT_FALSE(r.tooLarge()) << name;
    for (int c = 32; c <= 126; ++c) {
      const auto g = font.find(static_cast<unsigned char>(c));
      ASSERT_TRUE(g) << name << " lacks " << char(c);
      EXPECT_EQ(g->height, 21);
    }
  }
}
#endif

}  // namespace
}  // namespace klados
