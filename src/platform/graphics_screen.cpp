/*
 * Keeps a 16-colour raster of one palette index per pixel and draws into it: lines through plot(),
 * which applies the viewport offset and clipping, and text in either font through the same path.
 * open() also creates an SDL window, renderer and streaming texture, held in a Window, and
 * update() converts the raster to ARGB and presents it. Window events are turned into platform
 * Keys in a queue that readKey() and keyPressed() draw from. Without a window, the queue holds
 * only keys given by queueKey().
 */
#include "platform/graphics_screen.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdlib>

#include "platform/cp437.h"
#include "platform/graphics_fonts_internal.h"

namespace platform {

namespace {

// The 16 colours of the text screen, as red, green, blue.
constexpr std::array<uint32_t, kGraphicsColours> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The glyph shown for characters the bitmap font lacks: a small box.
constexpr const char* kMissingGlyph[8] = {"........", ".#####..", ".#...#..", ".#...#..",
                                          ".#...#..", ".#####..", "........", "........"};

// Stroke text: pixels per glyph unit at magnification m. At 4, the normal
// size, capitals are 8 pixels high like the bitmap font.
double strokeScale(int magnification) {
  // Example: at magnification 4 the scale is 8/21 pixel per unit, so the 21-unit capital height
  // becomes 8 pixels; at magnification 1 it is 2/21.
  return magnification * 2.0 / graphics_fonts::kStrokeCapHeight;
}
// The stroke font's line: from 16 units above the baseline's glyph top
// (-16) to 16 below, in glyph units.
constexpr int kStrokeTop = -16;
// At magnification 4 the 32-unit line gives lround(32 * 8 / 21) = 12 pixels; textHeight uses this
// value.
constexpr int kStrokeLine = 32;

// Bytes outside 32..126 are drawn with the glyph of '?', so every byte has a glyph and an advance.
const char* strokeGlyph(uint8_t c) {
  if (c < 32 || c > 126) c = '?';
  return graphics_fonts::kStrokeGlyphs[c - 32];
}
// The first two characters of a glyph hold its left and right bounds; their difference is the
// advance in glyph units.
int strokeAdvance(uint8_t c) {
  const char* g = strokeGlyph(c);
  return g[1] - g[0];
}

// Both variables count only when set and not empty, so checking this first lets open() report a
// plain reason instead of an SDL error.
bool displayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x != nullptr && *x != '\0') || (w != nullptr && *w != '\0');
}

}  // namespace

// Owns the SDL objects and the ARGB staging buffer. The destructor frees them in reverse order of
// creation, then stops the video subsystem that open() started for it.
struct GraphicsScreen::Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::vector<uint32_t> argb;

  ~Window() {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

GraphicsScreen::GraphicsScreen() = default;
GraphicsScreen::~GraphicsScreen() { close(); }

bool GraphicsScreen::hasWindow() const { return window_ != nullptr; }

bool GraphicsScreen::open(GraphicsMode mode, std::string* why) {
  const int w = 640;
  const int h = mode == GraphicsMode::Line400 ? 400 : 480;
  auto fail = [&](std::string reason) {
    close();
    if (why != nullptr) *why = std::move(reason);
    return false;
  };
  if (!displayAvailable()) return fail("no display (DISPLAY and WAYLAND_DISPLAY are not set)");
  // An open window of the requested size is kept. Any other case builds a new one, and the old
  // Window is destroyed first, which also stops its video subsystem.
  if (window_ == nullptr || width_ != w || height_ != h) {
    window_.reset();
    // The program's own signal handling (user break) stays in force.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::string reason = std::string("cannot start the display: ") + SDL_GetError();
      // No Window owns the subsystem yet, so it is stopped here.
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return fail(reason);
    }
    auto win = std::make_unique<Window>();
    win->window = SDL_CreateWindow("Graphics screen", SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
    if (win->window != nullptr) win->renderer = SDL_CreateRenderer(win->window, -1, 0);
    if (win->renderer != nullptr) {
      // The window is resizable; the renderer scales the fixed w x h texture to the window's
      // current size.
      SDL_RenderSetLogicalSize(win->renderer, w, h);
      win->texture = SDL_CreateTexture(win->renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, w, h);
    }
    if (win->texture == nullptr) {
      return fail(std::string("cannot open the graphics window: ") + SDL_GetError());
    }
    win->argb.assign(static_cast<std::size_t>(w) * h, 0);
    // Enables SDL_TEXTINPUT events, which pollWindow turns into character keys.
    SDL_StartTextInput();
    window_ = std::move(win);
  }
  // openOffscreen resets window_, so the window is moved out and put back to survive the reset of
  // the raster and drawing state.
  auto keepWindow = std::move(window_);
  openOffscreen(w, h);
  window_ = std::move(keepWindow);
  update();
  return true;
}

// Resets every drawing setting and empties the key queue. A size below 1 becomes 1, so isOpen() is
// true afterwards.
void GraphicsScreen::openOffscreen(int width, int height) {
  window_.reset();
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
  colour_ = 15;
  background_ = 0;
  view_ = Viewport{0, 0, width_ - 1, height_ - 1, true};
  curX_ = curY_ = 0;
  font_ = TextFont::Bitmap8x8;
  direction_ = TextDirection::Horizontal;
  magnification_ = 1;
  hJustify_ = HorizontalJustify::Left;
  vJustify_ = VerticalJustify::Top;
  queued_.clear();
}

// Emptying pixels_ makes isOpen() false, which outTextXY and setViewport check.
void GraphicsScreen::close() {
  window_.reset();
  pixels_.clear();
  width_ = height_ = 0;
  queued_.clear();
}

// The double modulo keeps negative values in range: -1 gives ((-1 % 16) + 16) % 16 = 15.
void GraphicsScreen::setColour(int colour) { colour_ = ((colour % 16) + 16) % 16; }
void GraphicsScreen::setBackground(int colour) { background_ = ((colour % 16) + 16) % 16; }

void GraphicsScreen::clear() {
  std::fill(pixels_.begin(), pixels_.end(), static_cast<uint8_t>(background_));
  curX_ = curY_ = 0;
}

// Fills the viewport rectangle in screen coordinates, whether or not the viewport clips.
void GraphicsScreen::clearViewport() {
  for (int y = view_.top; y <= view_.bottom; ++y) {
    for (int x = view_.left; x <= view_.right; ++x) {
      pixels_[static_cast<std::size_t>(y) * width_ + x] = static_cast<uint8_t>(background_);
    }
  }
  curX_ = curY_ = 0;
}

void GraphicsScreen::setViewport(int left, int top, int right, int bottom, bool clip) {
  if (!isOpen()) return;
  // Example on 640 x 480: (700, -5, 10, 300) clamps to (639, 0, 10, 300), and the swap makes it
  // 10..639 by 0..300.
  left = std::clamp(left, 0, width_ - 1);
  right = std::clamp(right, 0, width_ - 1);
  top = std::clamp(top, 0, height_ - 1);
  bottom = std::clamp(bottom, 0, height_ - 1);
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  view_ = Viewport{left, top, right, bottom, clip};
  curX_ = curY_ = 0;
}

void GraphicsScreen::fullViewport() { setViewport(0, 0, width_ - 1, height_ - 1, true); }

// Draws with `colour` and restores the previous drawing colour afterwards.
void GraphicsScreen::putPixel(int x, int y, int colour) {
  const int saved = colour_;
  setColour(colour);
  plot(x, y);
  colour_ = saved;
}

// With clipping, points left of, above, right of or below the viewport are dropped. Without it,
// only the screen bounds apply, so points may fall outside the viewport.
void GraphicsScreen::plot(int x, int y) {
  const int sx = x + view_.left;
  const int sy = y + view_.top;
  if (view_.clip && (sx > view_.right || sy > view_.bottom || x < 0 || y < 0)) return;
  if (sx < 0 || sy < 0 || sx >= width_ || sy >= height_) return;
  pixels_[static_cast<std::size_t>(sy) * width_ + sx] = static_cast<uint8_t>(colour_);
}

// Checks only the screen bounds, never the viewport, and gives 0 when no raster is open.
int GraphicsScreen::pixel(int x, int y) const {
  const int sx = x + view_.left;
  const int sy = y + view_.top;
  if (sx < 0 || sy < 0 || sx >= width_ || sy >= height_) return 0;
  return pixels_[static_cast<std::size_t>(sy) * width_ + sx];
}

void GraphicsScreen::line(int x1, int y1, int x2, int y2) {
  // Bresenham's line in all eight octants, both end points included.
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  // Example from (0,0) to (3,1): dx 3, dy -1, err 2. The plotted points are (0,0), (1,0), (2,1)
  // and (3,1).
  int err = dx + dy;
  for (;;) {
    plot(x1, y1);
    if (x1 == x2 && y1 == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void GraphicsScreen::moveTo(int x, int y) {
  curX_ = x;
  curY_ = y;
}

// Drawing from the old current point first and then moving keeps chained lineTo calls connected.
void GraphicsScreen::lineTo(int x, int y) {
  line(curX_, curY_, x, y);
  moveTo(x, y);
}

void GraphicsScreen::setTextStyle(TextFont font, TextDirection direction, int magnification) {
  font_ = font;
  direction_ = direction;
  // Magnification is held to 1..10, so 0 draws at size 1.
  magnification_ = std::clamp(magnification, 1, 10);
}

void GraphicsScreen::setTextJustify(HorizontalJustify h, VerticalJustify v) {
  hJustify_ = h;
  vJustify_ = v;
}

// Bitmap text is 8 pixels per byte times the magnification. Stroke text adds the advances in units
// and rounds once at the end, so rounding errors do not add up per character.
int GraphicsScreen::textWidth(std::string_view text) const {
  if (font_ == TextFont::Bitmap8x8) return static_cast<int>(text.size()) * 8 * magnification_;
  int units = 0;
  for (char c : text) units += strokeAdvance(static_cast<uint8_t>(c));
  return static_cast<int>(std::lround(units * strokeScale(magnification_)));
}

int GraphicsScreen::textHeight(std::string_view) const {
  if (font_ == TextFont::Bitmap8x8) return 8 * magnification_;
  return static_cast<int>(std::lround(kStrokeLine * strokeScale(magnification_)));
}

// Width and height are swapped for vertical text before justifying, because the justifications
// refer to screen axes. Example: Center with a 40-pixel box at x = 100 starts the box at 80.
void GraphicsScreen::outTextXY(int x, int y, std::string_view text) {
  if (!isOpen() || text.empty()) return;
  const int along = textWidth(text);
  const int across = textHeight(text);
  const bool vertical = direction_ == TextDirection::Vertical;
  const int boxW = vertical ? across : along;
  const int boxH = vertical ? along : across;
  int left = x;
  if (hJustify_ == HorizontalJustify::Center) left = x - boxW / 2;
  if (hJustify_ == HorizontalJustify::Right) left = x - boxW;
  int top = y;
  if (vJustify_ == VerticalJustify::Center) top = y - boxH / 2;
  if (vJustify_ == VerticalJustify::Bottom) top = y - boxH;
  if (font_ == TextFont::Bitmap8x8) {
    drawBitmapText(left, top, text);
  } else {
    drawStrokeText(left, top, text);
  }
}

// Text frame: u along the reading direction, v across it from the top of the
// line. Horizontal text maps (u, v) to (left + u, top + v); vertical text
// reads upwards with the tops of the characters to the left, so (u, v) goes
// to (left + v, top + boxH - 1 - u).

void GraphicsScreen::drawBitmapText(int left, int top, std::string_view text) {
  const int m = magnification_;
  // The full length of the text along its reading direction; vertical text uses it to make the
  // first character the lowest.
  const int boxH = static_cast<int>(text.size()) * 8 * m;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    const char* const* rows =
        (c >= 32 && c <= 126) ? graphics_fonts::kBitmapGlyphs[c - 32] : kMissingGlyph;
    for (int gy = 0; gy < 8; ++gy) {
      for (int gx = 0; gx < 8; ++gx) {
        if (rows[gy][gx] != '#') continue;
        for (int a = 0; a < m; ++a) {
          for (int b = 0; b < m; ++b) {
            // Each set glyph pixel becomes an m x m block: u runs along the text, 8 * m per
            // character, and v runs across it.
            const int u = static_cast<int>(i) * 8 * m + gx * m + a;
            const int v = gy * m + b;
            if (direction_ == TextDirection::Vertical) {
              plot(left + v, top + boxH - 1 - u);
            } else {
              plot(left + u, top + v);
            }
          }
        }
      }
    }
  }
}

void GraphicsScreen::drawStrokeText(int left, int top, std::string_view text) {
  const double s = strokeScale(magnification_);
  // The text's length along its reading direction, used by the vertical mapping as for bitmap
  // text.
  const int boxH = textWidth(text);
  auto toScreen = [&](double u, double v, int* px, int* py) {
    const int iu = static_cast<int>(std::lround(u));
    const int iv = static_cast<int>(std::lround(v));
    if (direction_ == TextDirection::Vertical) {
      *px = left + iv;
      *py = top + boxH - 1 - iu;
    } else {
      *px = left + iu;
      *py = top + iv;
    }
  };
  double penU = 0;
  for (char ch : text) {
    const char* g = strokeGlyph(static_cast<uint8_t>(ch));
    // Coordinates are characters counted from 'R'; subtracting the glyph's left bound puts the
    // glyph's left edge at the pen.
    const int glyphLeft = g[0] - 'R';
    bool down = false;
    int lastX = 0, lastY = 0;
    for (const char* p = g + 2; p[0] != '\0' && p[1] != '\0'; p += 2) {
      // The pair " R" lifts the pen, so the next point starts a new stroke instead of joining the
      // last one.
      if (p[0] == ' ' && p[1] == 'R') {
        down = false;
        continue;
      }
      const double u = penU + (p[0] - 'R' - glyphLeft) * s;
      // Subtracting kStrokeTop puts glyph row -16 at v = 0, the top of the 32-unit line box.
      const double v = (p[1] - 'R' - kStrokeTop) * s;
      int sx = 0, sy = 0;
      toScreen(u, v, &sx, &sy);
      if (down) line(lastX, lastY, sx, sy);
      lastX = sx;
      lastY = sy;
      down = true;
    }
    // The pen moves in unrounded pixels; each point is rounded only when it is mapped to the
    // screen.
    penU += strokeAdvance(static_cast<uint8_t>(ch)) * s;
  }
}

// Every palette index is looked up and given a fully opaque alpha. The texture pitch is width * 4
// bytes, one 32-bit value per pixel.
void GraphicsScreen::update() {
  if (window_ == nullptr) return;
  Window& w = *window_;
  for (std::size_t i = 0; i < pixels_.size(); ++i) w.argb[i] = 0xFF000000u | kPalette[pixels_[i]];
  SDL_UpdateTexture(w.texture, nullptr, w.argb.data(), width_ * 4);
  SDL_RenderClear(w.renderer);
  SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
  SDL_RenderPresent(w.renderer);
}

namespace {

// The key of an SDL key press that brings no text; nullopt-like Key{0,0}
// when the press is not a key the programs know.
Key keyFromSdl(const SDL_Keysym& k, bool* known) {
  *known = true;
  const bool ctrl = (k.mod & KMOD_CTRL) != 0;
  const bool shift = (k.mod & KMOD_SHIFT) != 0;
  switch (k.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return keys::Enter;
    case SDLK_ESCAPE:
      return keys::Esc;
    case SDLK_BACKSPACE:
      return keys::Backspace;
    case SDLK_TAB:
      return shift ? keys::ShiftTab : keys::Tab;
    case SDLK_F1:
      return keys::F1;
    case SDLK_F2:
      return keys::F2;
    case SDLK_F3:
      return keys::F3;
    case SDLK_F4:
      return keys::F4;
    case SDLK_F5:
      return keys::extended(scan::F5);
    case SDLK_F6:
      return keys::extended(scan::F6);
    case SDLK_F7:
      return keys::extended(scan::F7);
    case SDLK_F8:
      return keys::extended(scan::F8);
    case SDLK_F9:
      return keys::F9;
    case SDLK_F10:
      return keys::F10;
    case SDLK_HOME:
      return keys::Home;
    case SDLK_END:
      return keys::End;
    case SDLK_PAGEUP:
      return keys::PgUp;
    case SDLK_PAGEDOWN:
      return keys::PgDn;
    case SDLK_UP:
      return keys::Up;
    case SDLK_DOWN:
      return keys::Down;
    case SDLK_LEFT:
      return ctrl ? keys::CtrlLeft : keys::Left;
    case SDLK_RIGHT:
      return ctrl ? keys::CtrlRight : keys::Right;
    case SDLK_INSERT:
      return keys::Ins;
    case SDLK_DELETE:
      return keys::Del;
    default:
      break;
  }
  // Ctrl with a letter gives the control code: Ctrl-A is 1 and Ctrl-Z is 26. Ctrl-C never gets
  // here because pollWindow handles it first.
  if (ctrl && k.sym >= SDLK_a && k.sym <= SDLK_z) {
    return Key{static_cast<uint8_t>(k.sym - SDLK_a + 1), 0};
  }
  *known = false;
  return Key{};
}

}  // namespace

bool GraphicsScreen::pollWindow(bool wait) {
  if (window_ == nullptr) return false;
  SDL_Event e;
  // With `wait`, this blocks until an event arrives. Without it, the call returns true even when
  // no event is pending.
  bool got = wait ? SDL_WaitEvent(&e) != 0 : SDL_PollEvent(&e) != 0;
  while (got) {
    switch (e.type) {
      case SDL_QUIT:
        queued_.push_back(keys::Esc);  // closing the window answers like Esc
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          update();
        }
        break;
      case SDL_TEXTINPUT:
        for (uint8_t c : utf8ToCp437(e.text.text)) {
          if (c != 0) queued_.push_back(Key{c, 0});
        }
        break;
      case SDL_KEYDOWN: {
        // Checked before keyFromSdl so that Ctrl-C raises the interrupt instead of queuing code 3.
        if ((e.key.keysym.mod & KMOD_CTRL) != 0 && e.key.keysym.sym == SDLK_c) {
          std::raise(SIGINT);  // the user break, as Ctrl-C on the terminal
          break;
        }
        bool known = false;
        const Key k = keyFromSdl(e.key.keysym, &known);
        if (known) queued_.push_back(k);
        break;
      }
      default:
        break;
    }
    // Returns as soon as one event queues a key; later events stay with SDL until the next call.
    if (!queued_.empty()) return true;
    got = SDL_PollEvent(&e) != 0;
    // While waiting, events that queue no key (exposure, resizing) are handled and then the wait
    // resumes, so the loop ends only with a key or a failed wait.
    if (!got && wait) got = SDL_WaitEvent(&e) != 0;
  }
  return true;
}

// Presents the raster before waiting so the user sees the finished picture.
Key GraphicsScreen::readKey() {
  if (queued_.empty() && window_ != nullptr) {
    update();
    while (queued_.empty() && window_ != nullptr) {
      if (!pollWindow(true)) break;
    }
  }
  // An empty queue with no window, or a failed wait, answers as Esc.
  if (queued_.empty()) return keys::Esc;
  const Key k = queued_.front();
  queued_.pop_front();
  return k;
}

// Polls the window only when the queue is empty, so queued keys are reported without touching SDL.
bool GraphicsScreen::keyPressed() {
  if (queued_.empty()) pollWindow(false);
  return !queued_.empty();
}

const std::array<uint32_t, kGraphicsColours>& graphicsPalette() { return kPalette; }

// Built on first use and destroyed at program exit, when its destructor closes any window that is
// still open.
GraphicsScreen& graphicsScreen() {
  static GraphicsScreen instance;
  return instance;
}

}  // namespace platform
