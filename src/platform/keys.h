// Keys as the programs see them: a character plus a scan code. Ordinary keys
// carry their character and scan code 0; extended keys (function and cursor
// keys) carry character 0 and their scan code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

struct Key {
  uint8_t ch = 0;
  uint8_t scan = 0;
  bool extended() const { return ch == 0; }
  friend bool operator==(const Key&, const Key&) = default;
};

namespace scan {
inline constexpr uint8_t ShiftTab = 15, F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64,
                         F7 = 65, F8 = 66, F9 = 67, F10 = 68, Home = 71, Up = 72, PgUp = 73,
                         Left = 75, Right = 77, End = 79, Down = 80, PgDn = 81, Ins = 82, Del = 83,
                         CtrlLeft = 115, CtrlRight = 116;
}  // namespace scan

namespace keys {
inline constexpr Key Enter{13, 0}, Esc{27, 0}, Backspace{8, 0}, Tab{9, 0}, Space{' ', 0};
inline constexpr Key extended(uint8_t s) { return Key{0, s}; }
inline constexpr Key F1 = extended(scan::F1), F2 = extended(scan::F2), F3 = extended(scan::F3),
                     F4 = extended(scan::F4), F9 = extended(scan::F9), F10 = extended(scan::F10),
                     Home = extended(scan::Home), Up = extended(scan::Up),
                     PgUp = extended(scan::PgUp), Left = extended(scan::Left),
                     Right = extended(scan::Right), End = extended(scan::End),
                     Down = extended(scan::Down), PgDn = extended(scan::PgDn),
                     Ins = extended(scan::Ins), Del = extended(scan::Del),
                     ShiftTab = extended(scan::ShiftTab), CtrlLeft = extended(scan::CtrlLeft),
                     CtrlRight = extended(scan::CtrlRight);
inline constexpr Key ch(char c) { return Key{static_cast<uint8_t>(c), 0}; }
}  // namespace keys

// Result of decoding the front of a byte stream from a terminal.
struct KeyDecode {
  enum Status { Complete, NeedMore, Ignored } status = Complete;
  Key key{};
  std::size_t consumed = 0;  // bytes used (Complete and Ignored)
};

// Decodes the first key in `bytes` (xterm, VT100, rxvt and Linux console
// sequences; UTF-8 characters mapped to code page 437). NeedMore means the
// bytes so far are a prefix of a longer sequence: the caller waits briefly for
// more, and calls decodeKeyFinal when none come (a lone ESC is then Esc).
// Unknown escape sequences are consumed whole and Ignored.
KeyDecode decodeKey(std::string_view bytes);
KeyDecode decodeKeyFinal(std::string_view bytes);

}  // namespace platform
