/*
 * Decodes the front of a terminal byte stream into one Key and the number of bytes it used.
 * decodeKey dispatches on the first byte: ESC goes to the CSI or SS3 parser, bytes from 0x80 go to
 * the UTF-8 decoder, and the rest map straight to keys. Every path answers Complete, Ignored
 * (bytes to skip) or NeedMore (nothing consumed). decodeKeyFinal turns a leftover NeedMore into
 * Esc or Ignored.
 */
#include "keys.h"

#include "cp437.h"

namespace platform {
namespace {

constexpr char kEsc = 0x1b;

KeyDecode complete(Key k, std::size_t n) { return {KeyDecode::Complete, k, n}; }
KeyDecode ignored(std::size_t n) { return {KeyDecode::Ignored, {}, n}; }
// Consumes nothing, so the caller keeps the bytes and decodes them again once more arrive.
KeyDecode needMore() { return {KeyDecode::NeedMore, {}, 0}; }

// Final letter of CSI / SS3 sequences: cursor keys, Home, End, F1-F4, Shift-Tab.
uint8_t letterScan(char c) {
  switch (c) {
    case 'A':
      return scan::Up;
    case 'B':
      return scan::Down;
    case 'C':
      return scan::Right;
    case 'D':
      return scan::Left;
    case 'H':
      return scan::Home;
    case 'F':
      return scan::End;
    case 'P':
      return scan::F1;
    case 'Q':
      return scan::F2;
    case 'R':
      return scan::F3;
    case 'S':
      return scan::F4;
    case 'Z':
      return scan::ShiftTab;
    default:
      return 0;
  }
}

// Numbered CSI sequences: ESC [ n ~
uint8_t tildeScan(int n) {
  switch (n) {
    case 1:
    case 7:
      return scan::Home;
    case 2:
      return scan::Ins;
    case 3:
      return scan::Del;
    case 4:
    case 8:
      return scan::End;
    case 5:
      return scan::PgUp;
    case 6:
      return scan::PgDn;
    case 11:
      return scan::F1;
    case 12:
      return scan::F2;
    case 13:
      return scan::F3;
    case 14:
      return scan::F4;
    case 15:
      return scan::F5;
    case 17:
      return scan::F6;
    case 18:
      return scan::F7;
    case 19:
      return scan::F8;
    case 20:
      return scan::F9;
    case 21:
      return scan::F10;
    default:
      return 0;
  }
}

// Ctrl with Left/Right is a key of its own; other modifiers give the plain key.
Key withModifier(uint8_t s, int modifier) {
  // The parameter is 1 plus a bit mask in which 4 is Ctrl. ESC [1;5D gives 5, and (5-1)&4 is set,
  // so the result is CtrlLeft; ESC [1;3D (Alt) gives plain Left.
  bool ctrl = modifier >= 5 && ((modifier - 1) & 4);
  if (ctrl && s == scan::Left) return keys::CtrlLeft;
  if (ctrl && s == scan::Right) return keys::CtrlRight;
  return keys::extended(s);
}

KeyDecode decodeCsi(std::string_view b) {
  // b starts with ESC [
  if (b.size() < 3) return needMore();
  if (b[2] == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (b.size() < 4) return needMore();
    if (b[3] >= 'A' && b[3] <= 'E') return complete(keys::extended(scan::F1 + (b[3] - 'A')), 4);
    return ignored(4);
  }
  int params[4] = {0, 0, 0, 0};
  int count = 0;
  std::size_t i = 2;
  // Digits build up to four numeric parameters, and ';' starts the next one, so a leading ';'
  // leaves the first at 0. For ESC [1;5D, '1' sets params[0] to 1, ';' makes count 2, '5' sets
  // params[1] to 5, and 'D' at index 5 ends the loop with n = 6.
  for (; i < b.size(); ++i) {
    char c = b[i];
    if (c >= '0' && c <= '9') {
      if (count == 0) count = 1;
      if (count <= 4) params[count - 1] = params[count - 1] * 10 + (c - '0');
    } else if (c == ';') {
      if (count == 0) count = 1;
      ++count;
    } else if (c >= 0x40 && c <= 0x7e) {
      break;
    } else if (c < 0x20 || c > 0x7e) {
      // A control or non-ASCII byte cuts the sequence off: only the bytes before it are consumed,
      // so that byte is decoded afresh.
      return ignored(i);
    }
  }
  // No final byte has come yet, so the sequence may still be arriving.
  if (i >= b.size()) return needMore();
  char final = b[i];
  std::size_t n = i + 1;
  int modifier = count >= 2 ? params[1] : 0;
  if (final == '~') {
    uint8_t s = tildeScan(params[0]);
    return s ? complete(withModifier(s, modifier), n) : ignored(n);
  }
  if (final == 'Z') return complete(keys::ShiftTab, n);
  uint8_t s = letterScan(final);
  if (s == 0) return ignored(n);
  return complete(withModifier(s, modifier), n);
}

KeyDecode decodeSs3(std::string_view b) {
  if (b.size() < 3) return needMore();
  char c = b[2];
  if (c == 'c') return complete(keys::CtrlRight, 3);  // rxvt
  if (c == 'd') return complete(keys::CtrlLeft, 3);
  if (c == 'M') return complete(keys::Enter, 3);  // keypad Enter
  uint8_t s = letterScan(c);
  return s ? complete(keys::extended(s), 3) : ignored(3);
}

KeyDecode decodeUtf8(std::string_view b) {
  unsigned char c = b[0];
  // The lead byte sets the length: 110xxxxx is 2 bytes, 1110xxxx is 3 and 11110xxx is 4; a
  // continuation or invalid lead byte stands alone.
  std::size_t need = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
  if (need == 1) return complete(Key{c, 0}, 1);  // a lone high byte: take it as it is
  if (b.size() < need) return needMore();
  // A four-byte sequence yields 0, so it is consumed and ignored. For C3 A9 the code point is
  // (0x03 << 6) | 0x29 = 0xE9.
  char32_t u = need == 2   ? ((c & 0x1F) << 6) | (b[1] & 0x3F)
               : need == 3 ? ((c & 0x0F) << 12) | ((b[1] & 0x3F) << 6) | (b[2] & 0x3F)
                           : 0;
  uint8_t cp = u ? unicodeToCp437(u) : 0;
  return cp ? complete(Key{cp, 0}, need) : ignored(need);
}

}  // namespace

KeyDecode decodeKey(std::string_view b) {
  if (b.empty()) return needMore();
  unsigned char c = b[0];
  if (c == kEsc) {
    if (b.size() == 1) return needMore();
    if (b[1] == '[') return decodeCsi(b);
    if (b[1] == 'O') return decodeSs3(b);
    if (b[1] == kEsc) return complete(keys::Esc, 1);
    // Only the ESC byte is consumed, so the byte after it comes out as a key of its own on the
    // next call.
    return complete(keys::Esc, 1);  // Esc followed by an ordinary key: two keys
  }
  if (c == 0x7f || c == 0x08) return complete(keys::Backspace, 1);
  if (c == '\r' || c == '\n') return complete(keys::Enter, 1);
  if (c >= 0x80) return decodeUtf8(b);
  return complete(Key{c, 0}, 1);
}

KeyDecode decodeKeyFinal(std::string_view b) {
  KeyDecode d = decodeKey(b);
  if (d.status != KeyDecode::NeedMore) return d;
  if (!b.empty() && b[0] == kEsc) {
    if (b.size() == 1) return complete(keys::Esc, 1);
    return ignored(b.size());  // an escape sequence cut short
  }
  // A partial UTF-8 character is dropped whole, and empty input comes back as Ignored with nothing
  // consumed.
  return ignored(b.size());
}

}  // namespace platform
