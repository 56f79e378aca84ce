/*
 * Draws the program's 80 x 25 screen of code page 437 cells on the terminal through ncursesw and
 * reads keys as raw bytes that decodeKey turns into keys. open() must succeed first: it starts
 * curses, picks a colour scheme and records the terminal in gActive for the shutdown hook.
 * present() keeps a copy of the cells last drawn and redraws only those that changed, except on
 * the first call after open or after a resize. Impl::readByte serves bytes kept from a too-small
 * terminal before new ones. shutdown() ends curses once and may print the last screen's text.
 */
#include "curses_terminal.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "cp437.h"
#include "process.h"
#include "screen.h"

namespace platform {

namespace {
// Indexed by the screen's colour number 0..7 (black, blue, green, cyan, red, magenta, yellow,
// white), which is not the order of the curses constants.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
// Set by open(); cleared by shutdown() and the destructor, so shutdownActive does nothing once the
// terminal is closed.
CursesTerminal* gActive = nullptr;

void shutdownActive() {
  // After a hang-up the terminal is gone: no last screen is written to it.
  if (gActive) gActive->shutdown(terminalHungUp() ? nullptr : &screen());
}
}  // namespace

struct CursesTerminal::Impl {
  std::string typedWhileSmall;  // keys typed while the terminal was too small
  SCREEN* term = nullptr;
  bool utf8 = false;
  bool colours16 = false;
  bool coloursAny = false;
  // Curses reserves pair 0 for the terminal's default colours; with offset 1 all 64 eight-colour
  // pairs avoid it, with offset 0 black on black falls on pair 0.
  int pairOffset = 1;
  bool ended = false;
  bool firstPresent = true;
  // Row-major copy of the cells last drawn, index (row - 1) * 80 + column - 1.
  std::array<Cell, kScreenColumns * kScreenRows> shown{};
  std::string pending;  // key bytes read but not yet decoded

  // Example: fg 14, bg 1 gives pair 1 + 14 + 16 = 31 with 16 colours; with 8 colours fg & 7 = 6
  // gives 1 + 6 + 8 = 15, and drawCell shows the brightness as bold.
  short pairFor(const Cell& c) const {
    if (!coloursAny) return 0;
    if (colours16) return static_cast<short>(pairOffset + c.fg + c.bg * 16);
    return static_cast<short>(pairOffset + (c.fg & 7) + c.bg * 8);
  }

  void initColours() {
    coloursAny = has_colors();
    if (!coloursAny) return;
    start_color();
    // Eight backgrounds by sixteen foregrounds need 128 pairs beyond pair 0, hence 129.
    colours16 = COLORS >= 16 && COLOR_PAIRS >= 129;
    if (colours16) {
      // Bright foregrounds add 8 to the curses colour number, which selects the bright colours on
      // a 16-colour terminal.
      for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 16; ++fg)
          init_pair(static_cast<short>(1 + fg + bg * 16),
                    static_cast<short>(kCursesColour[fg & 7] + (fg & 8)), kCursesColour[bg]);
    } else {
      pairOffset = COLOR_PAIRS >= 65 ? 1 : 0;
      for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 8; ++fg) {
          int p = pairOffset + fg + bg * 8;
          // Pair 0 cannot be redefined, and numbers past COLOR_PAIRS do not exist.
          if (p == 0 || p >= COLOR_PAIRS) continue;
          init_pair(static_cast<short>(p), kCursesColour[fg], kCursesColour[bg]);
        }
    }
  }

  void drawCell(int col, int row, const Cell& c) {
    attr_t attr = A_NORMAL;
    if (c.blink) attr |= A_BLINK;
    // Without 16 colours the bright foregrounds are shown as bold; without any colours every
    // non-black background is shown as reverse video.
    if (!colours16 && (c.fg & 8)) attr |= A_BOLD;
    if (!coloursAny && c.bg != 0) attr |= A_REVERSE;
    wchar_t text[2] = {L' ', 0};
    if (utf8) {
      char32_t u = cp437ToUnicode(c.ch);
      text[0] = static_cast<wchar_t>(u);
    } else {
      text[0] = static_cast<wchar_t>(cp437ToAscii(c.ch));
    }
    cchar_t cc;
    setcchar(&cc, text, attr, pairFor(c), nullptr);
    // Screen coordinates start at 1, curses coordinates at 0.
    mvadd_wch(row - 1, col - 1, &cc);
  }

  // The terminal changed size. Below 80 x 25 the start-up message stands
  // until it is large enough again (keys typed meanwhile are kept for the
  // program, in order); then the whole screen is drawn again from the cells.
  void resized() {
    while (LINES < kScreenRows || COLS < kScreenColumns) {
      erase();
      mvprintw(0, 0, "This program needs a terminal of at least 80 x 25 characters;");
      mvprintw(1, 0, "this one is %d x %d. Enlarge the window to go on.", COLS, LINES);
      refresh();
      timeout(200);
      const int c = getch();
      checkUserBreak();
      // keypad is off, so getch gives single bytes; they are queued for readByte in the order
      // typed.
      if (c != ERR && c != KEY_RESIZE) typedWhileSmall += static_cast<char>(c & 0xff);
      if (!isatty(STDIN_FILENO)) halt(255);
    }
    erase();
    // The terminal's contents are unknown after a resize: curses repaints everything and
    // firstPresent makes the next present() send every cell.
    clearok(curscr, TRUE);
    firstPresent = true;
    screen().refresh();
  }

  // Reads one byte, waiting at most `ms` (negative: wait for ever, but still
  // notice a user break). Returns -1 on time-out.
  int readByte(int ms) {
    if (!typedWhileSmall.empty()) {
      const int c = static_cast<unsigned char>(typedWhileSmall.front());
      typedWhileSmall.erase(0, 1);
      return c;
    }
    int waited = 0;
    for (;;) {
      // Waits in slices of at most 100 ms so that checkUserBreak runs between them. Example: ms =
      // 30 gives one slice of 30, then 30 - 30 = 0 returns -1.
      int slice = ms < 0 ? 100 : std::min(100, ms - waited);
      if (slice <= 0) return -1;
      timeout(slice);
      int c = getch();
      checkUserBreak();
      if (c == KEY_RESIZE) {
        resized();
        // Keys typed while the terminal was too small come before any later byte.
        if (!typedWhileSmall.empty()) return readByte(ms);
        continue;
      }
      if (c != ERR) return c & 0xff;
      waited += slice;
      if (!isatty(STDIN_FILENO)) halt(255);  // keyboard gone
    }
  }
};

std::unique_ptr<CursesTerminal> CursesTerminal::open(std::string* why) {
  // Both must be terminals, since curses draws to stdout and reads keys from stdin.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    if (why) *why = "standard input and output must be a terminal";
    return nullptr;
  }
  std::unique_ptr<CursesTerminal> t(new CursesTerminal());
  t->impl_ = std::make_unique<Impl>();
  Impl& m = *t->impl_;
  m.term = newterm(nullptr, stdout, stdin);
  if (!m.term) {
    if (why) *why = "the terminal type in TERM is unknown";
    return nullptr;
  }
  set_term(m.term);
  const char* cs = nl_langinfo(CODESET);
  // Decides between Unicode glyphs and ASCII look-alikes in drawCell and shutdown.
  m.utf8 = cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
  cbreak();
  noecho();
  nonl();
  // With keypad off, escape sequences reach decodeKey as bytes; nonl keeps Enter as a carriage
  // return.
  keypad(stdscr, FALSE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  m.initColours();
  gActive = t.get();
  setShutdownHook(shutdownActive);

  // Wait for a terminal of at least 80 x 25.
  while (LINES < kScreenRows || COLS < kScreenColumns) {
    erase();
    mvprintw(0, 0, "This program needs a terminal of at least 80 x 25 characters;");
    mvprintw(1, 0, "this one is %d x %d. Enlarge the window, or press Esc to stop.", COLS, LINES);
    refresh();
    timeout(200);
    int c = getch();
    checkUserBreak();
    // Esc, q or Q give up; shutdown(nullptr) ends curses without printing a screen.
    if (c == 27 || c == 'q' || c == 'Q') {
      t->shutdown(nullptr);
      if (why) *why = "the terminal is smaller than 80 x 25 characters";
      return nullptr;
    }
  }
  erase();
  return t;
}

CursesTerminal::~CursesTerminal() {
  shutdown(nullptr);
  if (gActive == this) gActive = nullptr;
}

void CursesTerminal::present(const Screen& s) {
  Impl& m = *impl_;
  if (m.ended || terminalHungUp()) return;
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenColumns; ++c) {
      const Cell& cell = s.cell(c, r);
      Cell& old = m.shown[(r - 1) * kScreenColumns + c - 1];
      // After open or a resize every cell is drawn whatever the copy says.
      if (m.firstPresent || !(cell == old)) {
        m.drawCell(c, r, cell);
        old = cell;
      }
    }
  m.firstPresent = false;
  switch (s.cursorShape()) {
    case CursorShape::Hidden:
      curs_set(0);
      break;
    case CursorShape::Underline:
      curs_set(1);
      break;
    case CursorShape::HalfBlock:
      curs_set(2);
      break;
  }
  int row = std::min(s.cursorScreenRow(), kScreenRows);
  int col = std::min(s.cursorScreenCol(), kScreenColumns);
  move(row - 1, col - 1);
  refresh();
}

Key CursesTerminal::readKey() {
  Impl& m = *impl_;
  for (;;) {
    if (m.pending.empty()) {
      // With a negative wait readByte never returns -1, so b is always a byte here.
      int b = m.readByte(-1);
      m.pending += static_cast<char>(b);
    }
    KeyDecode d = decodeKey(m.pending);
    // Each further byte of an unfinished sequence is awaited for at most 30 ms; on a time-out
    // decodeKeyFinal decides with the bytes there are, such as a lone Esc.
    while (d.status == KeyDecode::NeedMore) {
      int b = m.readByte(30);
      if (b < 0) {
        d = decodeKeyFinal(m.pending);
        break;
      }
      m.pending += static_cast<char>(b);
      d = decodeKey(m.pending);
    }
    // Bytes left over stay in pending for the next key; a decode that is not Complete starts the
    // loop again.
    m.pending.erase(0, d.consumed);
    if (d.status == KeyDecode::Complete) return d.key;
  }
}

bool CursesTerminal::keyPressed() {
  Impl& m = *impl_;
  if (!m.pending.empty()) return true;
  // A byte read here stays in pending, so the next readKey() returns it.
  int b = m.readByte(1);
  if (b < 0) return false;
  m.pending += static_cast<char>(b);
  return true;
}

void CursesTerminal::bell() {
  if (!impl_->ended) beep();
}

void CursesTerminal::shutdown(const Screen* lastScreen) {
  Impl& m = *impl_;
  // Only the first call acts; later calls, including the destructor's, return here.
  if (m.ended) return;
  m.ended = true;
  curs_set(1);
  endwin();
  delscreen(m.term);
  m.term = nullptr;
  if (gActive == this) gActive = nullptr;
  if (!lastScreen) return;
  // Leave the last screen's text in the shell, up to the cursor row, as a
  // text-mode screen would keep it after the program ends.
  int last = std::min(lastScreen->cursorScreenRow(), kScreenRows);
  // Blank rows up to the cursor row are not printed. Example: cursor on row 25 and rows 20..25
  // blank leaves last = 19.
  while (last > 0) {
    std::string t = lastScreen->rowText(last);
    if (t.find_first_not_of(' ') != std::string::npos) break;
    --last;
  }
  std::string out;
  for (int r = 1; r <= last; ++r) {
    std::string t = lastScreen->rowText(r);
    // On an all-blank row find_last_not_of gives npos, npos + 1 wraps to 0 and the whole row is
    // erased.
    t.erase(t.find_last_not_of(' ') + 1);
    if (m.utf8)
      out += cp437ToUtf8(t);
    else
      for (unsigned char ch : t) out += cp437ToAscii(ch);
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

}  // namespace platform
