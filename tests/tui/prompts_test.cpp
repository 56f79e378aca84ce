/*
 * Tests the prompt routines: the line editor editLine with its keys, colours, scrolling and F1/F3
 * help, then the yes/no question, the integer, real and tolerance entries, and the small text and
 * number helpers. Keys are queued on the recording terminal before each call, which reads them in
 * order; rec.pending and the snapshot count show every queued key was used. Snapshots taken at key
 * reads let a test inspect the screen mid-edit through at(), where negative indexes count back
 * from the last. A number entry that rejects an answer redraws it with a message and rings the
 * bell, so tests count bells to see how many answers were refused.
 */
#include "tui/prompts.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/settings.h"
#include "tui/colours.h"
#include "tui_fixture.h"

namespace zk {
namespace {

using namespace platform::keys;
using platform::Key;
using testing::Snapshot;

// One key per character, for typing a text into the editor.
std::vector<Key> typed(const std::string& text) {
  std::vector<Key> out;
  for (char c : text) out.push_back(ch(c));
  return out;
}

// Joins key lists so cases can mix typed text with special keys; a is taken by value, extended and
// returned.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class Prompts : public testing::TuiTest {
 protected:
  // Edits `text` behind "Answer: " on row 3 with the keys; returns the text.
  std::string edit(std::string text, int capacity, const std::vector<Key>& ks,
                   bool recall = false) {
    auto& s = platform::screen();
    // Clears the screen and writes the prompt on row 3, so the editor starts at column 9, the
    // position whereX and whereY then pass on.
    s.fullWindow();
    s.clearWindow();
    s.gotoXY(1, 3);
    s.write("Answer: ");
    for (Key k : ks) rec.push(k);
    editLine(text, capacity, s.whereX(), s.whereY(), recall);
    // A key left unread would mean the editor finished before the case's keys ran out.
    EXPECT_EQ(rec.pending(), 0u);
    return text;
  }
};

TEST_F(Prompts, LineEditorKeys) {
  struct Case {
    const char* what;
    const char* start;
    int capacity;
    std::vector<Key> keys;
    const char* result;
  };
  // Ins toggles overwrite and Esc clears the line. Word moves treat blanks and punctuation such as
  // . and / as separators: Ctrl-Right lands on the next word's start or behind the text, and
  // Ctrl-Left on the current or previous word's start. Capacity 10 shows the editor refusing an
  // eleventh character in both modes, even in overwrite on a full text.
  const std::vector<Case> cases = {
      {"Enter keeps the default", "DEFAULT", 80, {Enter}, "DEFAULT"},
      {"Esc then Enter empties", "DEFAULT", 80, {Esc, Enter}, ""},
      {"Esc clears, typing goes on", "OLD", 80, {Esc, ch('n'), ch('e'), ch('w'), Enter}, "new"},
      {"insert at the cursor", "ac", 80, {Left, ch('b'), Enter}, "abc"},
      {"eleventh character ignored (insert)", "", 10, typed("12345678901") + std::vector{Enter},
       "1234567890"},
      {"eleventh character ignored (overwrite)", "", 10,
       std::vector{Ins} + typed("12345678901") + std::vector{Enter}, "1234567890"},
      {"a full text is not overwritten either",
       "1234567890",
       10,
       {Home, Ins, ch('x'), Enter},
       "1234567890"},
      {"overwrite replaces", "abc", 80, {Home, Ins, ch('x'), ch('y'), Enter}, "xyc"},
      {"overwrite behind the text appends", "ab", 80, {Ins, ch('c'), Enter}, "abc"},
      {"Ins twice is insert again", "ab", 80, {Home, Ins, Ins, ch('x'), Enter}, "xab"},
      {"Del behind the text does nothing", "ab", 80, {Del, Enter}, "ab"},
      {"Del at the cursor", "ab", 80, {Home, Del, Enter}, "b"},
      {"Backspace at the start does nothing", "ab", 80, {Home, Backspace, Enter}, "ab"},
      {"Backspace deletes before the cursor", "abc", 80, {Left, Backspace, Enter}, "ac"},
      {"Left stops at the first character",
       "ab",
       80,
       {Left, Left, Left, Left, ch('x'), Enter},
       "xab"},
      {"Right stops behind the text", "ab", 80, {Home, Right, Right, Right, ch('x'), Enter}, "abx"},
      {"End goes behind the text", "ab", 80, {Home, End, ch('x'), Enter}, "abx"},
      {"Ctrl-Right from the start lands on c",
       "ab cd",
       80,
       {Home, CtrlRight, ch('X'), Enter},
       "ab Xcd"},
      {"Ctrl-Right from c goes behind the text",
       "ab cd",
       80,
       {Home, CtrlRight, CtrlRight, ch('X'), Enter},
       "ab cdX"},
      {"Ctrl-Left from behind lands on c", "ab cd", 80, {CtrlLeft, ch('X'), Enter}, "ab Xcd"},
      {"Ctrl-Left again lands on a", "ab cd", 80, {CtrlLeft, CtrlLeft, ch('X'), Enter}, "Xab cd"},
      {"Ctrl-Left at the start stays", "ab", 80, {Home, CtrlLeft, ch('X'), Enter}, "Xab"},
      {"punctuation separates words",
       "a.b/cd",
       80,
       {Home, CtrlRight, CtrlRight, ch('X'), Enter},
       "a.b/Xcd"},
      {"tab and characters above 126 are ignored", "", 80, {Tab, Key{200, 0}, ch('a'), Enter}, "a"},
      {"other extended keys are ignored", "ab", 80, {F2, PgUp, Enter}, "ab"},
  };
  for (const Case& c : cases) {
    // Clears the stored stem so nothing is left over from another test.
    lastInputStem().clear();
    EXPECT_EQ(edit(c.start, c.capacity, c.keys), c.result) << c.what;
  }
}

TEST_F(Prompts, F3RecallsTheLastInputStem) {
  lastInputStem().clear();
  // With no stem stored, F3 replaces the text with an empty one.
  EXPECT_EQ(edit("abc", 80, {F3, Enter}), "") << "no input file opened yet";
  lastInputStem() = "/data/MOSS";
  EXPECT_EQ(edit("abc", 80, {F3, ch('1'), Enter}), "/data/MOSS1");
  // Capacity 4 keeps only the first four characters of the recalled stem.
  EXPECT_EQ(edit("abc", 4, {F3, Enter}), "/dat") << "cut to the capacity";
  lastInputStem().clear();
}

TEST_F(Prompts, AnswerStandsInTheErrorColourUpToColumn79) {
  auto& s = platform::screen();
  s.writeAt(80, 3, "#");  // column 80 is never written by the editor
  s.gotoXY(1, 3);
  s.write("Answer: ");
  // "junk" at columns 70 to 73 must be erased, since the editor blanks the rest of the line up to
  // column 79.
  s.writeAt(70, 3, "junk");
  // Three snapshots: insert mode with the cursor behind "abc" at column 12, then column 11 after
  // Left, then overwrite mode at Enter.
  keys({Left, Ins, Enter});
  std::string text = "abc";
  editLine(text, 80);
  EXPECT_EQ(row(3), "Answer: abc" + std::string(68, ' ') + "#");
  // The answer from column 9 is in the error colour, while the prompt keeps the text colour.
  EXPECT_EQ(s.cell(9, 3).fg, settings().errorColor);
  EXPECT_EQ(s.cell(79, 3).fg, settings().errorColor);
  EXPECT_EQ(s.cell(1, 3).fg, settings().textColor);
  // While editing: the cursor on the edit position, half block in insert
  // mode, underline in overwrite mode.
  EXPECT_EQ(at(0).cursorCol, 12);
  EXPECT_EQ(at(0).cursorRow, 3);
  EXPECT_EQ(at(0).shape, platform::CursorShape::HalfBlock);
  EXPECT_EQ(at(1).cursorCol, 11);
  EXPECT_EQ(at(2).shape, platform::CursorShape::Underline);
  // Afterwards: the next line, the text colour, the normal cursor.
  EXPECT_EQ(s.whereX(), 1);
  EXPECT_EQ(s.whereY(), 4);
  EXPECT_EQ(s.textColor(), settings().textColor);
  EXPECT_EQ(s.cursorShape(), platform::CursorShape::Underline);
}

TEST_F(Prompts, LongAnswerScrollsInsideTheLine) {
  auto& s = platform::screen();
  const std::string prompt = "Enter name of input data file (? for directory): ";  // 49
  s.write(prompt);
  std::string text;
  // Letters A to Z repeating, so the visible slice shows which part of the text is in view.
  for (int i = 0; i < 60; ++i) text += static_cast<char>('A' + i % 26);
  const std::string original = text;
  keys({Home, Enter});
  editLine(text, 80);
  EXPECT_EQ(text, original);
  // Columns 50..79 hold 30 places: behind a 60-character text the last 29
  // characters and the cursor; at Home the first 30.
  EXPECT_EQ(at(0).row(1), prompt + original.substr(31));
  EXPECT_EQ(at(0).cursorCol, 79);
  EXPECT_EQ(at(1).row(1), prompt + original.substr(0, 30));
  EXPECT_EQ(at(1).cursorCol, 50);
  EXPECT_EQ(row(2), "");  // nothing ran over onto the next line
}

TEST_F(Prompts, F1ShowsHelpBelowTheLineAndClearsItAfterwards) {
  const std::vector<std::string> help = {
      "You may edit this string using the arrow keys and the HOME and END keys to",
      "  move about in the string, the DEL and backspace keys to delete characters,",
      "  and the ESC key to clear the whole line.  Any characters you type will be",
      "  inserted at the cursor.  Pressing the INS key will toggle between insert",
      "  and overwrite modes.",
  };
  const std::string f3 = "Pressing the F3 key will recall the previously entered filename.";
  // With recall the help ends with the F3 line; the typed d lands after the help, showing the edit
  // went on.
  edit("abc", 80, {F1, ch('d'), Enter}, /*recall=*/true);
  const Snapshot& shown = at(1);
  EXPECT_EQ(shown.row(3), "Answer: abc");
  EXPECT_EQ(shown.row(4), "");
  EXPECT_EQ(shown.row(5), "This string is the default answer to this prompt.");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(shown.row(6 + i), help[i]);
  EXPECT_EQ(shown.row(11), f3);
  EXPECT_EQ(shown.cursorRow, 3) << "editing goes on in the input line";
  EXPECT_EQ(at(2).row(3), "Answer: abcd");
  // After Enter the help rows 4 to 12 are cleared again, and the edited line stays.
  for (int r = 4; r <= 12; ++r) EXPECT_EQ(row(r), "") << r;
  EXPECT_EQ(row(3), "Answer: abcd");

  rec.snapshots.clear();
  edit("", 80, {F1, Enter}, /*recall=*/false);
  // The opening sentence differs from the first call's, and the help ends one row earlier without
  // the F3 line.
  EXPECT_EQ(at(1).row(5), "You are being prompted to enter a string of characters or numbers.");
  EXPECT_EQ(at(1).row(10), help[4]);
  EXPECT_EQ(at(1).row(11), "") << "no F3 line without recall";
}

TEST_F(Prompts, HelpNearTheBottomMovesTheInputLineUp) {
  auto& s = platform::screen();
  pushWindow(10, true);  // rows 10..25: 16 rows
  s.gotoXY(1, 15);       // screen row 24
  s.write("Name: ");
  keys({F1, Enter});
  std::string text = "x";
  // Eight rows must follow the input line, a blank one and seven of help with the F3 line. From
  // row 24 the line therefore moves up to 17, leaving 18 blank and the help on rows 19 to 25.
  editLine(text, 80, s.whereX(), s.whereY(), true);
  // The input line moved to window row 8 (screen row 17), the help fills 19..25.
  EXPECT_EQ(at(1).row(17), "Name: x");
  EXPECT_EQ(at(1).row(19), "This string is the default answer to this prompt.");
  EXPECT_EQ(at(1).row(25), "Pressing the F3 key will recall the previously entered filename.");
  EXPECT_EQ(at(1).cursorRow, 17);
  // After the edit the cursor stands on the row below the moved input line.
  EXPECT_EQ(s.cursorScreenRow(), 18);
  for (int r = 19; r <= 25; ++r) EXPECT_EQ(row(r), "") << r;
  popWindow(10);
}

TEST_F(Prompts, AskYesNo) {
  struct Case {
    bool start;
    std::vector<Key> keys;
    bool answer;
    const char* shown;
    int bells;
  };
  // Enter keeps the starting value, and y or n answer in either case. Any other key rings the bell
  // and is ignored, so the last case rings twice, for x and for F1, before N.
  const std::vector<Case> cases = {
      {false, {Enter}, false, "N", 0},
      {true, {Enter}, true, "Y", 0},
      {false, {ch('y')}, true, "Y", 0},
      {true, {ch('n')}, false, "N", 0},
      {true, {ch('x'), F1, ch('N')}, false, "N", 2},
  };
  auto& s = platform::screen();
  for (const Case& c : cases) {
    s.clearWindow();
    s.write("Overwrite?  ");
    rec.snapshots.clear();
    for (Key k : c.keys) rec.push(k);
    const int bells = rec.bells();
    bool answer = c.start;
    askYesNo(answer);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(row(1), std::string("Overwrite?  ") + c.shown);
    EXPECT_EQ(rec.bells() - bells, c.bells);
    // The default letter waits in reverse colours under the cursor.
    EXPECT_EQ(at(0).row(1), std::string("Overwrite?  ") + (c.start ? "Y" : "N"));
    // Column 13 is the first after the 12-character question.
    EXPECT_EQ(at(0).cursorCol, 13);
    // Once answered, the letter returns to the text colour.
    EXPECT_EQ(s.cell(13, 1).fg, settings().textColor);
    // The cursor moves on to the next line after the answer.
    EXPECT_EQ(s.whereY(), 2);
  }
  EXPECT_EQ(yesNoText(true), "Yes");
  EXPECT_EQ(yesNoText(false), "No");
}

TEST_F(Prompts, AskYesNoShowsTheDefaultReversed) {
  auto& s = platform::screen();
  s.write("Q? ");
  // Look at the cell while the key is awaited: text colour as background
  // (white shows as light grey), background colour as text.
  struct Peek : testing::RecordingTerminal {
    platform::Cell cell;
    platform::Key readKey() override {
      cell = platform::screen().cell(4, 1);
      return RecordingTerminal::readKey();
    }
  } peek;
  peek.push(Enter);
  platform::screen().attach(&peek);
  bool a = false;
  askYesNo(a);
  EXPECT_EQ(peek.cell.ch, 'N');
  EXPECT_EQ(peek.cell.fg, settings().backgroundColor);
  EXPECT_EQ(peek.cell.bg, settings().textColor & 7);
  EXPECT_EQ(s.cell(4, 1).fg, settings().textColor);
}

TEST_F(Prompts, EnterIntegerRejectsWhatIsNotAWholeNumberInRange) {
  auto& s = platform::screen();
  s.write("How many axes?");
  int value = 5;
  // Four rejected answers, each started by Esc to clear the shown text, then "1 2", which is
  // accepted.
  for (const char* bad : {"0", "101", "1.5", "12a"}) {
    keys({Esc});
    type(bad);
    keys({Enter});
  }
  keys({Esc});
  type("1 2");
  keys({Enter});
  const int bells = rec.bells();
  enterInteger(value, 1, 100);
  EXPECT_EQ(value, 12) << "blanks inside 1 2 are removed";
  // One bell for each of the four rejections.
  EXPECT_EQ(rec.bells() - bells, 4);
  // The first answer line, as the prompt waits: the default after "   => ".
  EXPECT_EQ(at(0).row(2), "   => 5");
  // Each rejection: the message below the answer, the answer asked again
  // on its own line with the rejected text. Snapshots 3, 8, 13, 18 are the
  // Esc that starts each next answer.
  const char* rejected[] = {"0", "101", "1.5", "12a"};
  for (int i = 0; i < 4; ++i) {
    const Snapshot& again = at(3 + 5 * i);
    EXPECT_EQ(again.row(2), std::string("   => ") + rejected[i]);
    EXPECT_EQ(again.row(3), "Enter only a number between 1 and 100") << rejected[i];
    EXPECT_EQ(again.cursorRow, 2) << rejected[i];
  }
  EXPECT_EQ(row(2), "   => 1 2");
  EXPECT_EQ(row(3), "Enter only a number between 1 and 100");
}

TEST_F(Prompts, EnterIntegerEmptyAnswerKeepsTheValue) {
  int value = 42;
  // Esc then Enter sends an empty answer, which keeps the value, as does Enter on the untouched
  // default.
  keys({Esc, Enter});
  enterInteger(value, 1, 100);
  EXPECT_EQ(value, 42);
  value = 7;
  keys({Enter});
  enterInteger(value, 1, 100);
  EXPECT_EQ(value, 7);
  value = 0;
  keys({Esc});
  type("-3");
  keys({Enter});
  // Negative values are accepted when the range allows them.
  enterInteger(value, -5, 5);
  EXPECT_EQ(value, -3);
}

TEST_F(Prompts, EnterRealTakesFixedAndScientificNotation) {
  struct Case {
    const char* text;
    double value;
  };
  // Fixed and scientific forms, with either exponent case, a leading or trailing point, or a
  // leading plus, are all accepted.
  for (const Case& c : std::vector<Case>{{"0.000001", 1e-6},
                                         {"1E-6", 1e-6},
                                         {"1.0E-6", 1e-6},
                                         {"-2.5e+3", -2500},
                                         {".5", 0.5},
                                         {"5.", 5},
                                         {"+7", 7}}) {
    double value = 3;
    keys({Esc});
    type(c.text);
    keys({Enter});
    // The flag only changes how the default is shown; EnterRealDefaultTexts compares both forms.
    enterReal(value, true);
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST_F(Prompts, EnterRealRejectsADecimalComma) {
  const std::vector<std::string> message = {
      "Error in numeric format.",
      "  Enter value either in fixed point format (i.e. 0.000001) or floating",
      "  point format (i.e. 1.0E-6).  Use only the following characters: + - 0-9 . E",
      "",
      "Try again...",
  };
  // Comma, exponent without digits, exponent without a mantissa, two points, two signs and a lone
  // point.
  for (const char* bad : {"1,5", "1E", "E5", "1.2.3", "--1", "."}) {
    platform::screen().fullWindow();
    platform::screen().clearWindow();
    rec.snapshots.clear();
    double value = 3;
    keys({Esc});
    type(bad);
    // After the bad answer, Esc clears it and 2 is typed, so each loop ends on an accepted value
    // with one bell.
    keys({Enter, Esc});
    type("2");
    keys({Enter});
    const int bells = rec.bells();
    enterReal(value, false);
    EXPECT_EQ(value, 2) << bad;
    EXPECT_EQ(rec.bells() - bells, 1) << bad;
    const Snapshot& after = at(-2);  // asked again
    EXPECT_EQ(after.row(2), std::string("   => ") + bad);
    for (std::size_t i = 0; i < message.size(); ++i)
      EXPECT_EQ(after.row(4 + static_cast<int>(i)), message[i]) << bad;
    EXPECT_EQ(after.cursorRow, 10);
  }
}

TEST_F(Prompts, EnterRealDefaultTexts) {
  double value = 1.0E-6;
  keys({Enter});
  enterReal(value, true);
  // The scientific default is drawn with a leading blank and a two-digit exponent.
  EXPECT_EQ(at(0).row(2), "   =>  1.0E-06");
  // The default left as it stands keeps the value exactly, though its text is rounded.
  value = 1.234567E-7;
  keys({Enter});
  enterReal(value, true);
  EXPECT_EQ(value, 1.234567E-7);
  // Results form: width 9, 3 decimals.
  platform::screen().clearWindow();
  value = 2.5;
  keys({Enter});
  enterReal(value, false);
  EXPECT_EQ(at(-1).row(2), "   =>     2.500");
  EXPECT_EQ(value, 2.5);
  keys({Esc, Enter});
  enterReal(value, false);
  EXPECT_EQ(value, 2.5) << "empty answer";
}

TEST_F(Prompts, EnterToleranceClampsAtTheAccuracyOfTheMachine) {
  settings().eigenTolerance = 1.0E-6;
  keys({Esc});
  type("1E-12");
  keys({Enter, ch(' ')});
  const int bells = rec.bells();
  // 1E-12 is below the machine's accuracy, so the tolerance becomes 1.0E-11 with one bell, and the
  // queued space closes the notice.
  enterTolerance();
  EXPECT_EQ(settings().eigenTolerance, 1.0E-11);
  EXPECT_EQ(rec.bells() - bells, 1);
  const Snapshot& waiting = at(-1);  // at "Press any key to continue..."
  EXPECT_EQ(waiting.row(11), "Tolerance of eigenanalysis solution is currently -  1.0E-06");
  EXPECT_EQ(waiting.row(13), "Enter new tolerance (RETURN to retain current value)");
  EXPECT_EQ(waiting.row(14), "   => 1E-12");
  EXPECT_EQ(waiting.row(16),
            "Requested tolerance is lower than the numerical accuracy of the computer");
  EXPECT_EQ(waiting.row(17), "  Tolerance is being set to  1.0E-11");
  EXPECT_EQ(waiting.row(19), "Press any key to continue...");
  // The dialog draws from row 11 and, once closed, leaves no window open and rows 10 to 25 blank.
  EXPECT_EQ(windowDepth(), 0);
  for (int r = 10; r <= 25; ++r) EXPECT_EQ(row(r), "") << r;

  keys({Esc, Enter});
  enterTolerance();
  EXPECT_EQ(settings().eigenTolerance, 1.0E-11) << "empty answer keeps it";
  keys({Esc});
  type("0.0001");
  keys({Enter});
  // A value above the accuracy limit is taken as typed.
  enterTolerance();
  EXPECT_EQ(settings().eigenTolerance, 1.0E-4);
}

TEST(PromptText, SmallTextOperations) {
  std::string t = " a b  c ";
  // removeSpaces strips every blank, including inner ones.
  removeSpaces(t);
  EXPECT_EQ(t, "abc");
  struct Case {
    const char* text;
    const char* sep;
    const char* before;
    const char* after;
  };
  // textBefore and textAfter split at the first occurrence of the separator; without one, before
  // is the whole text and after is empty.
  for (const Case& c :
       std::vector<Case>{{"/data/moss.v2/FILE.ZKS", ".", "/data/moss", "v2/FILE.ZKS"},
                         {"NOEXT", ".", "NOEXT", ""},
                         {"a=>b=>c", "=>", "a", "b=>c"},
                         {"", ".", "", ""}}) {
    EXPECT_EQ(textBefore(c.text, c.sep), c.before) << c.text;
    EXPECT_EQ(textAfter(c.text, c.sep), c.after) << c.text;
  }
}

TEST(PromptText, NumberConversions) {
  int i = 0;
  EXPECT_TRUE(parseInteger("2147483647", i));
  EXPECT_EQ(i, 2147483647);
  EXPECT_TRUE(parseInteger("-2147483648", i));
  EXPECT_EQ(i, -2147483647 - 1);
  // parseInteger accepts only an optional sign and digits inside int range: no blanks, no point,
  // no hex, and 2147483648 overflows.
  for (const char* bad : {"", "+", "2147483648", "1.5", "12a", "0x10", " 1"})
    EXPECT_FALSE(parseInteger(bad, i)) << bad;
  double d = 0;
  // parseReal refuses commas, bare or leading exponents, infinities, NaN, out-of-range exponents,
  // hex floats and trailing blanks.
  for (const char* bad : {"", "1,5", "1e", "e1", "inf", "nan", "1e999", "0x1p3", "1 "})
    EXPECT_FALSE(parseReal(bad, d)) << bad;
  EXPECT_TRUE(parseReal("1.0E-06", d));
  EXPECT_EQ(d, 1.0E-6);
}

}  // namespace
}  // namespace zk
