#include "platform/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/headless_terminal.h"

namespace {

using platform::Screen;

std::string trimmed(const Screen& s, int row) {
  std::string t = s.rowText(row);
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

TEST(Screen, WritesWrapAndScrollInsideTheWindow) {
  Screen s;
  s.setWindow(11, 21, 15, 22);  // 5 columns, 2 rows
  s.write("abcdefg");
  EXPECT_EQ(trimmed(s, 21), std::string(10, ' ') + "abcde");
  EXPECT_EQ(trimmed(s, 22), std::string(10, ' ') + "fg");
  s.write("hi\nxy");
  // The window scrolled once: row 21 has the second line, row 22 the new one.
  EXPECT_EQ(trimmed(s, 21), std::string(10, ' ') + "fghi");
  EXPECT_EQ(trimmed(s, 22), std::string(10, ' ') + "xy");
  EXPECT_EQ(trimmed(s, 20), "");  // nothing outside the window moved
  EXPECT_EQ(s.whereX(), 3);
  EXPECT_EQ(s.whereY(), 2);
}

// Windows as wide as the screen scroll by renumbering their rows: rows
// outside the window stay, lines scroll out at the top, and a line deleted
// in the middle closes up, however often the rows have come round.
TEST(Screen, FullWidthWindowsScrollOnlyTheirOwnRows) {
  Screen s;
  s.writeAt(1, 1, "title");
  s.writeAt(1, 25, "status");
  s.setWindow(1, 2, 80, 24);  // 23 rows
  for (int i = 1; i <= 60; ++i) s.write("line " + std::to_string(i) + (i < 60 ? "\n" : ""));
  EXPECT_EQ(trimmed(s, 1), "title");
  EXPECT_EQ(trimmed(s, 25), "status");
  EXPECT_EQ(trimmed(s, 2), "line 38");
  EXPECT_EQ(trimmed(s, 24), "line 60");
  s.gotoXY(1, 5);  // screen row 6, "line 42"
  s.deleteLine();
  EXPECT_EQ(trimmed(s, 5), "line 41");
  EXPECT_EQ(trimmed(s, 6), "line 43");
  EXPECT_EQ(trimmed(s, 23), "line 60");
  EXPECT_EQ(trimmed(s, 24), "");
  s.gotoXY(1, 1);
  s.insertLine();
  EXPECT_EQ(trimmed(s, 2), "");
  EXPECT_EQ(trimmed(s, 3), "line 38");
  s.fullWindow();
  s.clearWindow();
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(trimmed(s, r), "") << r;
}

TEST(Screen, ClearInsertDeleteUseTheCurrentBackground) {
  Screen s;
  s.setTextBackground(1);
  s.setTextColor(15 + 128);
  s.clearWindow();
  EXPECT_EQ(s.cell(80, 25).bg, 1);
  EXPECT_TRUE(s.cell(1, 1).blink);
  s.setTextColor(14);
  s.write("top");
  s.gotoXY(1, 1);
  s.insertLine();
  EXPECT_EQ(trimmed(s, 2), "top");
  s.deleteLine();
  EXPECT_EQ(trimmed(s, 1), "top");
  EXPECT_EQ(s.cell(1, 1).fg, 14);
  EXPECT_EQ(s.textAttr(), 0x1e);
}

TEST(Screen, WriteAtClipsAndKeepsTheCursor) {
  Screen s;
  s.gotoXY(5, 5);
  s.writeAt(78, 3, "abcdef");
  EXPECT_EQ(s.rowText(3).substr(77), "abc");
  EXPECT_EQ(s.whereX(), 5);
  EXPECT_EQ(s.whereY(), 5);
}

TEST(Screen, ReadsKeysFromTheHeadlessQueue) {
  Screen s;
  platform::HeadlessTerminal t;
  s.attach(&t);
  t.type("x");
  EXPECT_EQ(s.readKey(), platform::keys::ch('x'));
  EXPECT_THROW(s.readKey(), platform::HeadlessKeysExhausted);
}

}  // namespace
