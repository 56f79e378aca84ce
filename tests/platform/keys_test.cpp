/*
 * Tests decodeKey, which turns the start of a byte string from a terminal into one Key and reports
 * its status and how many bytes it used. Each Case pairs some bytes with the expected key and byte
 * count. The tests cover control characters, escape sequences of several terminal families and a
 * UTF-8 letter, then incomplete prefixes, then unknown sequences that are dropped.
 */
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <string>

using platform::Key;
using platform::KeyDecode;
namespace keys = platform::keys;

namespace {

struct Case {
  const char* name;
  std::string bytes;
  Key key;
  std::size_t consumed;
};

TEST(DecodeKey, SequencesOfCommonTerminals) {
  // ";5" makes an arrow a control arrow, while the shift of ";2" is dropped for the plain arrow.
  // ESC followed by a letter decodes as Esc alone, leaving the letter for later.
  const Case cases[] = {
      {"letter", "a", keys::ch('a'), 1},
      {"enter CR", "\r", keys::Enter, 1},
      {"enter LF", "\n", keys::Enter, 1},
      {"backspace DEL", "\x7f", keys::Backspace, 1},
      {"backspace BS", "\x08", keys::Backspace, 1},
      {"tab", "\t", keys::Tab, 1},
      {"xterm F1", "\x1bOP", keys::F1, 3},
      {"vt F1", "\x1b[11~", keys::F1, 5},
      {"linux F1", "\x1b[[A", keys::F1, 4},
      {"F3", "\x1bOR", keys::F3, 3},
      {"F9", "\x1b[20~", keys::F9, 5},
      {"F10", "\x1b[21~", keys::F10, 5},
      {"up", "\x1b[A", keys::Up, 3},
      {"up SS3", "\x1bOA", keys::Up, 3},
      {"down", "\x1b[B", keys::Down, 3},
      {"right", "\x1b[C", keys::Right, 3},
      {"left", "\x1b[D", keys::Left, 3},
      {"home CSI H", "\x1b[H", keys::Home, 3},
      {"home 1~", "\x1b[1~", keys::Home, 4},
      {"home 7~", "\x1b[7~", keys::Home, 4},
      {"end CSI F", "\x1b[F", keys::End, 3},
      {"end 4~", "\x1b[4~", keys::End, 4},
      {"insert", "\x1b[2~", keys::Ins, 4},
      {"delete", "\x1b[3~", keys::Del, 4},
      {"page up", "\x1b[5~", keys::PgUp, 4},
      {"page down", "\x1b[6~", keys::PgDn, 4},
      {"shift tab", "\x1b[Z", keys::ShiftTab, 3},
      {"ctrl left", "\x1b[1;5D", keys::CtrlLeft, 6},
      {"ctrl right", "\x1b[1;5C", keys::CtrlRight, 6},
      {"rxvt ctrl left", "\x1bOd", keys::CtrlLeft, 3},
      {"shift up is up", "\x1b[1;2A", keys::Up, 6},
      {"escape then letter", "\x1bx", keys::Esc, 1},
      {"utf8 u-umlaut to 0x81", "\xc3\xbc", Key{0x81, 0}, 2},
      {"key followed by more", "ab", keys::ch('a'), 1},
  };
  // Only the first key's bytes are used: consumed counts them and the rest waits for the next
  // call, as "ab" shows.
  for (const Case& c : cases) {
    KeyDecode d = platform::decodeKey(c.bytes);
    EXPECT_EQ(d.status, KeyDecode::Complete) << c.name;
    EXPECT_EQ(d.key, c.key) << c.name;
    EXPECT_EQ(d.consumed, c.consumed) << c.name;
  }
}

TEST(DecodeKey, PrefixesWaitAndLoneEscapeIsEsc) {
  for (std::string prefix : {"\x1b", "\x1b[", "\x1b[1;", "\x1bO", "\xc3"})
    EXPECT_EQ(platform::decodeKey(prefix).status, KeyDecode::NeedMore) << prefix;
  // decodeKeyFinal is for when no more bytes will arrive, so a lone ESC becomes Esc instead of
  // NeedMore.
  KeyDecode d = platform::decodeKeyFinal("\x1b");
  EXPECT_EQ(d.status, KeyDecode::Complete);
  EXPECT_EQ(d.key, keys::Esc);
}

TEST(DecodeKey, UnknownSequencesAreSwallowedWhole) {
  // An unknown sequence is consumed through its final byte, 5 bytes here with 'x' left over, and 8
  // bytes for the parameter form ending in 'X'.
  KeyDecode d = platform::decodeKey("\x1b[99~x");
  EXPECT_EQ(d.status, KeyDecode::Ignored);
  EXPECT_EQ(d.consumed, 5u);
  d = platform::decodeKey("\x1b[200;3X");
  EXPECT_EQ(d.status, KeyDecode::Ignored);
  EXPECT_EQ(d.consumed, 8u);
}

}  // namespace
