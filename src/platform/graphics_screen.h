// The raster graphics screen: an in-memory picture of 16 colours (640 x 480
// unless a mode asks otherwise) with the drawing operations the programs use,
// shown in an SDL2 window when a display is available.
//
// Coordinates are pixels, x to the right and y downwards, (0, 0) at the top
// left of the current viewport. Drawing outside the screen is always dropped;
// drawing outside the viewport is dropped only when the viewport clips.
//
// Opening: open() makes the raster and a window; it fails with a plain reason
// when there is no display (neither DISPLAY nor WAYLAND_DISPLAY set) or the
// window cannot be made. openOffscreen() makes the raster alone (tests, and
// programs that only need the picture). close() is the return to text mode.
//
// Text: the 8 x 8 bitmap font (magnification 1..10) or a small stroke font
// (magnification 1..10, 4 being its normal size), written horizontally or
// vertically (reading upwards), placed by a horizontal and a vertical
// justification that refer to the screen's axes in both directions:
// Left = the text's box starts at x, Center = centred on x, Right = ends at x;
// Top = the box starts at y (extends down), Center, Bottom = ends at y.
//
// Keys pressed in the window arrive as the terminal's keys (platform::Key);
// Ctrl-C in the window is the user break, as on the terminal.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace platform {

inline constexpr int kGraphicsColours = 16;

enum class GraphicsMode {
  Best,     // 640 x 480
  Line400,  // 640 x 400, the mode of the 400-line adapter
};

enum class TextFont { Bitmap8x8, SmallStroke };
enum class TextDirection { Horizontal, Vertical };
enum class HorizontalJustify { Left, Center, Right };
enum class VerticalJustify { Bottom, Center, Top };

struct Viewport {
  int left = 0, top = 0, right = 0, bottom = 0;  // screen pixels, inclusive
  bool clip = true;
};

class GraphicsScreen {
 public:
  GraphicsScreen();
  ~GraphicsScreen();
  GraphicsScreen(const GraphicsScreen&) = delete;
  GraphicsScreen& operator=(const GraphicsScreen&) = delete;

  // Opens the raster in `mode` and shows it in a window. Returns false, with
  // the reason in `why`, when no window can be shown (the raster is then not
  // open either). Opening an open screen changes its mode and clears it.
  [[nodiscard]] bool open(GraphicsMode mode, std::string* why);
  // The raster without a window, width x height pixels.
  void openOffscreen(int width = 640, int height = 480);
  // Back to text mode: the window is closed and the raster dropped.
  void close();
  bool isOpen() const { return !pixels_.empty(); }
  bool hasWindow() const;

  int width() const { return width_; }
  int height() const { return height_; }
  int maxX() const { return width_ - 1; }  // largest pixel index
  int maxY() const { return height_ - 1; }
  int maxColour() const { return kGraphicsColours - 1; }

  // Colours 0..15 (the text-mode colours); others are taken modulo 16.
  void setColour(int colour);
  int colour() const { return colour_; }
  void setBackground(int colour);
  int background() const { return background_; }

  // Clears the whole screen to the background colour; the viewport stays,
  // the current point goes to its (0, 0).
  void clear();
  // Clears the viewport to the background colour; current point to (0, 0).
  void clearViewport();
  // Sets the viewport (screen pixels; corners outside the screen are
  // clamped) and moves the current point to its (0, 0).
  void setViewport(int left, int top, int right, int bottom, bool clip);
  void fullViewport();
  Viewport viewport() const { return view_; }

  void putPixel(int x, int y, int colour);
  // The colour at (x, y) of the viewport; 0 outside the screen.
  int pixel(int x, int y) const;

  // A straight line of pixels from (x1, y1) to (x2, y2), both ends included,
  // in the drawing colour. The current point does not move.
  void line(int x1, int y1, int x2, int y2);
  void moveTo(int x, int y);
  // A line from the current point to (x, y), which becomes the current point.
  void lineTo(int x, int y);
  int currentX() const { return curX_; }
  int currentY() const { return curY_; }

  void setTextStyle(TextFont font, TextDirection direction, int magnification);
  void setTextJustify(HorizontalJustify h, VerticalJustify v);
  // Draws `text` (code page 437; the bitmap font knows the printable ASCII
  // characters, others show as a small box) at (x, y) of the viewport.
  void outTextXY(int x, int y, std::string_view text);
  // Size of `text` along the reading direction and across it, in pixels, in
  // the current font and magnification (independent of the direction).
  int textWidth(std::string_view text) const;
  int textHeight(std::string_view text) const;

  // Shows the raster in the window now (nothing without a window).
  void update();
  // Waits for a key from the window. Without a window the keys queued with
  // queueKey() are returned in order, then Esc (never waits).
  Key readKey();
  // True when a key is waiting (does not wait).
  bool keyPressed();
  // For tests and scripted runs: a key to be returned by readKey().
  void queueKey(Key key) { queued_.push_back(key); }

  // The raster row by row, one colour number per pixel (for tests and dumps).
  const std::vector<uint8_t>& pixels() const { return pixels_; }

 private:
  void plot(int x, int y);  // viewport coordinates, drawing colour
  void drawStrokeText(int x, int y, std::string_view text);
  void drawBitmapText(int x, int y, std::string_view text);
  // Polls the window's events into queued_; false when there is no window.
  bool pollWindow(bool wait);

  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
  int colour_ = 15, background_ = 0;
  Viewport view_{};
  int curX_ = 0, curY_ = 0;
  TextFont font_ = TextFont::Bitmap8x8;
  TextDirection direction_ = TextDirection::Horizontal;
  int magnification_ = 1;
  HorizontalJustify hJustify_ = HorizontalJustify::Left;
  VerticalJustify vJustify_ = VerticalJustify::Top;
  std::deque<Key> queued_;
  struct Window;
  std::unique_ptr<Window> window_;
};

// The 16 colours as 0xRRGGBB, as the window shows them (the text-mode colours).
const std::array<uint32_t, kGraphicsColours>& graphicsPalette();

// The program's one graphics screen.
GraphicsScreen& graphicsScreen();

}  // namespace platform
