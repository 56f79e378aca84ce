// Font data of the graphics screen (private to graphics_screen.cpp).
#pragma once

namespace platform::graphics_fonts {

// Characters 32..126: eight rows of eight pixels, "#" set, top row first.
extern const char* const kBitmapGlyphs[95][8];

// Characters 32..126 in Hershey coordinate pairs (see graphics_stroke_font.cpp).
extern const char* const kStrokeGlyphs[95];

// The stroke glyphs' capital height and baseline in their own units.
inline constexpr int kStrokeCapHeight = 21;
inline constexpr int kStrokeBaseline = 9;

}  // namespace platform::graphics_fonts
