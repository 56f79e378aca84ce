// Code page 437, the single-byte character set of all text in both programs.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Unicode code point of a code page 437 byte (0..31 as the usual glyphs).
char32_t cp437ToUnicode(uint8_t c);
// The byte whose glyph is `u`, or 0 when code page 437 has none.
uint8_t unicodeToCp437(char32_t u);
// A plain-ASCII look-alike for terminals without UTF-8 (+, -, =, |, #, ^, v ...).
char cp437ToAscii(uint8_t c);
// Whole strings, for text leaving the program (logs of the last screen etc.).
std::string cp437ToUtf8(std::string_view s);
std::string utf8ToCp437(std::string_view s);

}  // namespace platform
