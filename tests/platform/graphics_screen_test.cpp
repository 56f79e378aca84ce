/*
 * Tests GraphicsScreen on an offscreen raster with no window, reading back its pixels as palette
 * indices. The helpers picture and countSet turn a window of the raster into rows of '#' and '.',
 * or into a count of nonzero pixels, so expectations read as small text pictures. The cases cover
 * lines in each direction, the current point and drawing colour, and viewports with and without
 * clipping. They also cover bitmap and stroke text under each justification and direction, the key
 * queue used without a window, and the failure reported when no display is set.
 */
#include "platform/graphics_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace platform {
namespace {

// The set pixels of the screen as text rows ('#' set, '.' clear) over a window.
std::string picture(const GraphicsScreen& g, int x0, int y0, int x1, int y1) {
  std::string s;
  for (int y = y0; y <= y1; ++y) {
    // pixels() is row-major with width() entries per row, so (x, y) sits at y * width + x.
    for (int x = x0; x <= x1; ++x) s += g.pixels()[y * g.width() + x] != 0 ? '#' : '.';
    s += '\n';
  }
  return s;
}

int countSet(const GraphicsScreen& g) {
  int n = 0;
  for (uint8_t p : g.pixels()) n += p != 0;
  return n;
}

TEST(GraphicsScreen, OffscreenRasterHasModeSizeAndStartsBlank) {
  GraphicsScreen g;
  g.openOffscreen(640, 400);
  EXPECT_TRUE(g.isOpen());
  EXPECT_FALSE(g.hasWindow());
  // The largest coordinates are one less than the size, and colours run from 0 to 15.
  EXPECT_EQ(g.maxX(), 639);
  EXPECT_EQ(g.maxY(), 399);
  EXPECT_EQ(g.maxColour(), 15);
  EXPECT_EQ(countSet(g), 0);
  g.close();
  EXPECT_FALSE(g.isOpen());
}

TEST(GraphicsScreen, LinesCoverBothEndsInEveryOctant) {
  struct Case {
    int x1, y1, x2, y2, pixels;
  };
  // Both ends count. A horizontal run from x 10 to 20 is 11 pixels and a vertical one from y 10 to
  // 25 is 16. A sloped line has as many pixels as its longer side plus one, so 10 across by 4 down
  // gives 11. A single point sets 1 pixel.
  const Case cases[] = {{10, 10, 20, 10, 11}, {10, 10, 10, 25, 16}, {10, 10, 20, 14, 11},
                        {10, 10, 14, 20, 11}, {20, 10, 10, 14, 11}, {10, 20, 14, 10, 11},
                        {20, 20, 10, 10, 11}, {5, 5, 5, 5, 1}};
  for (const Case& c : cases) {
    GraphicsScreen g;
    g.openOffscreen(64, 64);
    g.line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(countSet(g), c.pixels) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    // Without setColour the drawing colour is 15, as both end points show.
    EXPECT_EQ(g.pixel(c.x1, c.y1), 15);
    EXPECT_EQ(g.pixel(c.x2, c.y2), 15);
    // Drawn the other way round, the line covers as many pixels.
    GraphicsScreen back;
    back.openOffscreen(64, 64);
    back.line(c.x2, c.y2, c.x1, c.y1);
    EXPECT_EQ(countSet(back), c.pixels);
  }
}

TEST(GraphicsScreen, PathsMoveTheCurrentPointAndUseTheDrawingColour) {
  GraphicsScreen g;
  g.openOffscreen(8, 6);
  g.setColour(4);
  g.moveTo(1, 1);
  g.lineTo(5, 1);
  g.lineTo(5, 4);
  EXPECT_EQ(g.currentX(), 5);
  EXPECT_EQ(g.currentY(), 4);
  // The corner at (5, 1) is shared by both segments, so the path sets 5 pixels in row 1 and 3 more
  // in column 5.
  EXPECT_EQ(picture(g, 0, 0, 7, 5),
            "........\n"
            ".#####..\n"
            ".....#..\n"
            ".....#..\n"
            ".....#..\n"
            "........\n");
  EXPECT_EQ(g.pixel(3, 1), 4);
  g.setColour(17);  // colours wrap at 16
  EXPECT_EQ(g.colour(), 1);
}

TEST(GraphicsScreen, ViewportsShiftAndOptionallyClip) {
  GraphicsScreen g;
  g.openOffscreen(20, 10);
  // The viewport runs from (5, 2) to (9, 5) with clipping on. Coordinates are relative to its
  // corner, so (0, 0) is screen (5, 2).
  g.setViewport(5, 2, 9, 5, true);
  g.putPixel(0, 0, 2);
  EXPECT_EQ(g.pixels()[2 * 20 + 5], 2);
  EXPECT_EQ(g.pixel(0, 0), 2);
  // Viewport row 1 is screen row 3, and the line keeps only screen columns 5 to 9.
  g.line(-3, 1, 12, 1);  // clipped to the viewport's five columns
  EXPECT_EQ(countSet(g), 1 + 5);
  g.setViewport(5, 2, 9, 5, false);
  // From -3 to 12, shifted by 5, is screen 2 to 17, which is 16 pixels on screen row 4.
  g.line(-3, 2, 12, 2);  // not clipped: screen columns 2 to 17
  EXPECT_EQ(countSet(g), 1 + 5 + 16);
  g.setBackground(3);
  // clearViewport fills only the viewport with the background colour, while clear fills the whole
  // screen.
  g.clearViewport();
  EXPECT_EQ(g.pixel(0, 0), 3);
  EXPECT_EQ(g.pixels()[0], 0);  // outside the viewport
  g.clear();
  EXPECT_EQ(g.pixels()[0], 3);
}

TEST(GraphicsScreen, BitmapTextIsPlacedByItsJustification) {
  GraphicsScreen g;
  g.openOffscreen(40, 24);
  // Bitmap text at the default size is 8 pixels wide per character and 8 high.
  EXPECT_EQ(g.textWidth("AB"), 16);
  EXPECT_EQ(g.textHeight("AB"), 8);
  g.setTextJustify(HorizontalJustify::Left, VerticalJustify::Top);
  g.outTextXY(0, 0, "I");
  EXPECT_EQ(picture(g, 0, 0, 7, 7),
            ".####...\n"
            "..##....\n"
            "..##....\n"
            "..##....\n"
            "..##....\n"
            "..##....\n"
            ".####...\n"
            "........\n");
  // Centred on (20, 12): the 8 x 8 box starts at (16, 8).
  GraphicsScreen c;
  c.openOffscreen(40, 24);
  c.setTextJustify(HorizontalJustify::Center, VerticalJustify::Center);
  c.outTextXY(20, 12, "I");
  EXPECT_EQ(picture(c, 16, 8, 23, 15), picture(g, 0, 0, 7, 7));
  // Right and bottom: the box ends at the point.
  GraphicsScreen r;
  r.openOffscreen(40, 24);
  r.setTextJustify(HorizontalJustify::Right, VerticalJustify::Bottom);
  // (40, 24) lies one past the last pixel, so the right- and bottom-justified box covers columns
  // 32 to 39 and rows 16 to 23.
  r.outTextXY(40, 24, "I");
  EXPECT_EQ(picture(r, 32, 16, 39, 23), picture(g, 0, 0, 7, 7));
}

TEST(GraphicsScreen, VerticalTextReadsUpwards) {
  GraphicsScreen g;
  g.openOffscreen(16, 24);
  g.setTextStyle(TextFont::Bitmap8x8, TextDirection::Vertical, 1);
  g.setTextJustify(HorizontalJustify::Left, VerticalJustify::Top);
  g.outTextXY(0, 0, "-.");
  // "-" is first and so at the bottom; its bar is a column (row 3 of the glyph
  // becomes column 3), the "." above it, two pixels square at columns 5 and 6.
  EXPECT_EQ(picture(g, 0, 0, 7, 15),
            "........\n"
            "........\n"
            "........\n"
            "........\n"
            ".....##.\n"
            ".....##.\n"
            "........\n"
            "........\n"
            "........\n"
            "........\n"
            "...#....\n"
            "...#....\n"
            "...#....\n"
            "...#....\n"
            "...#....\n"
            "...#....\n");
}

TEST(GraphicsScreen, StrokeTextScalesWithMagnification) {
  GraphicsScreen g;
  g.openOffscreen(200, 100);
  g.setTextStyle(TextFont::SmallStroke, TextDirection::Horizontal, 4);
  // Doubling the magnification from 4 to 8 doubles the width and height, give or take one pixel of
  // rounding.
  const int w4 = g.textWidth("Axis");
  const int h4 = g.textHeight("Axis");
  g.setTextStyle(TextFont::SmallStroke, TextDirection::Horizontal, 8);
  EXPECT_NEAR(g.textWidth("Axis"), 2 * w4, 1);
  EXPECT_NEAR(g.textHeight("Axis"), 2 * h4, 1);
  g.setTextStyle(TextFont::SmallStroke, TextDirection::Horizontal, 4);
  g.setTextJustify(HorizontalJustify::Left, VerticalJustify::Top);
  g.outTextXY(10, 10, "Axis");
  EXPECT_GT(countSet(g), 20);
  // Every stroke stays inside the text's box.
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (g.pixel(x, y) == 0) continue;
      EXPECT_GE(x, 10);
      EXPECT_LE(x, 10 + w4);
      EXPECT_GE(y, 10);
      EXPECT_LE(y, 10 + h4);
    }
  }
}

// Without a window, readKey returns queued keys in order and then Esc once the queue is empty,
// instead of waiting.
TEST(GraphicsScreen, KeysWithoutAWindowComeFromTheQueueThenEsc) {
  GraphicsScreen g;
  g.openOffscreen();
  EXPECT_FALSE(g.keyPressed());
  g.queueKey(keys::ch('p'));
  EXPECT_TRUE(g.keyPressed());
  EXPECT_EQ(g.readKey(), keys::ch('p'));
  EXPECT_EQ(g.readKey(), keys::Esc);
}

TEST(GraphicsScreen, OpeningWithoutADisplayFailsWithAReason) {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const std::string savedDisplay = display ? display : "";
  const std::string savedWayland = wayland ? wayland : "";
  // Both variables are cleared, so neither an X11 nor a Wayland display can be found. They are
  // restored afterwards only if they were set.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  GraphicsScreen g;
  std::string why;
  EXPECT_FALSE(g.open(GraphicsMode::Best, &why));
  EXPECT_FALSE(g.isOpen());
  // The reason comes back through why and names the missing display.
  EXPECT_NE(why.find("no display"), std::string::npos) << why;
  if (display) setenv("DISPLAY", savedDisplay.c_str(), 1);
  if (wayland) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
}

}  // namespace
}  // namespace platform
