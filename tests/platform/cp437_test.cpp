#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Under a locale that is not UTF-8 every character the program can put on
// the screen needs a look-alike a reader recognises: never a question mark
// standing for "unknown" (only the inverted question mark becomes one).
TEST(Cp437Ascii, EveryCharacterHasAReadableLookAlike) {
  for (int c = 0; c < 256; ++c) {
    const char a = cp437ToAscii(static_cast<uint8_t>(c));
    EXPECT_GE(a, 32) << "code " << c;
    EXPECT_LE(a, 126) << "code " << c;
    if (c != '?' && c != 0xA8) {
      EXPECT_NE(a, '?') << "code " << c;
    }
  }
}

TEST(Cp437Ascii, LinesCornersShadesAndLetters) {
  struct Case {
    uint8_t code;
    char ascii;
  };
  for (const Case& k :
       {Case{0xB3, '|'}, Case{0xBA, '|'}, Case{0xC4, '-'}, Case{0xCD, '='}, Case{0xC9, '+'},
        Case{0xDA, '+'}, Case{0xB0, '#'}, Case{0xB2, '#'}, Case{0xDB, '#'}, Case{0x18, '^'},
        Case{0x19, 'v'}, Case{0x1A, '>'}, Case{0x1B, '<'}, Case{0xE9, 'O'}, Case{0x82, 'e'},
        Case{0x81, 'u'}, Case{0xE0, 'a'}, Case{0xF8, 'o'}, Case{0xFF, ' '}, Case{0x00, ' '}})
    EXPECT_EQ(cp437ToAscii(k.code), k.ascii) << "code " << int{k.code};
}

}  // namespace
}  // namespace platform
