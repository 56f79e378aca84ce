/*
 * Drives the data editor through the EditorTest fixture. A grid is loaded, keys are queued, and
 * edit() runs the editor. Each test then checks the screens recorded at the editor's key reads,
 * the resulting data set and values, and any files saved in the test directory. Groups cover
 * entering labels and values, cursor moves and scrolling, the function keys, and saving.
 * cursorAt(n) gives the cursor as a row and column within the current view, not within the data,
 * as the view tests show.
 */
#include "editor/data_editor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/number_format.h"
#include "data/data_reader.h"
#include "editor_test_support.h"
#include "platform/files.h"

namespace zk {
namespace {

using namespace platform::keys;
using testing::EditorTest;

// This line shows on row 25 whenever no entry or question is open. Comparing with it shows the
// editor is back to plain moving.
constexpr const char* kKeyLine =
    "F1:Help  F2:EditCell  F3:RowLab  F4:ColLab  F9:Save  F10:Save & Quit  ESC:Quit";

using DataEditorEntry = EditorTest;

// In an empty file the cursor starts on the open row and column. A label ended by Right names the
// open column, and one ended by Down names the open row. Creating both makes cell (1, 1), which
// starts at 0.
TEST_F(DataEditorEntry, ANewEmptyFileGrowsAColumnFromALabelThenARowFromALabel) {
  load(0, 0, {}, {});
  type("WEIGHT");
  key(Right);
  type("SITE1");
  key(Down);
  quitKeys();
  edit();

  EXPECT_EQ(data.columns, 1);
  EXPECT_EQ(data.rows, 1);
  EXPECT_EQ(data.columnLabels, std::vector<std::string>{"WEIGHT"});
  EXPECT_EQ(data.rowLabels, std::vector<std::string>{"SITE1"});
  EXPECT_EQ(getElement(values, 1, 1), 0.0);

  // After WEIGHT and Right: one column and no row; the arrow moved the cursor on.
  EXPECT_EQ(at(7).row(1), "           WEIGHT");
  EXPECT_EQ(at(7).row(2), "");
  // The cursor is now on view row 1 and on column 2, the new open column.
  EXPECT_EQ(cursorAt(7), std::make_pair(1, 2));
  // After SITE1 and Down: row 1 with a 0 in column 1, the cursor below it.
  EXPECT_EQ(at(-2).row(2), "SITE1       0.000");
  EXPECT_EQ(cursorAt(-2), std::make_pair(2, 2));
  EXPECT_EQ(at(-2).row(25), kKeyLine);
  EXPECT_EQ(dir.names(), std::vector<std::string>{});  // nothing saved
}

TEST_F(DataEditorEntry, ALabelIsTakenFromTheArrowThatEndsIt) {
  struct Case {
    const char* typed;
    platform::Key arrow;
    const char* columnLabel;  // column 1 afterwards ("" when unchanged)
    const char* rowLabel;     // row 1 afterwards
  };
  // A horizontal arrow makes a column label and a vertical one a row label. A leading quote or
  // double quote is dropped and makes a number a label. Labels keep at most 8 characters with
  // blanks removed.
  const Case cases[] = {
      {"'1990", Right, "1990", ""},  // a quote makes a label of a number
      {"\"85", Left, "85", ""},      // so does a double quote
      {"LONGLABEL12", Right, "LONGLABE", ""},
      {"A B", Right, "AB", ""},        // blanks are removed
      {"PLOT'7", Down, "", "PLOT'7"},  // a quote inside stays
      {"x", Up, "", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Screens recorded in the previous case are cleared before the next run.
    term.snapshots.clear();
    term.cells.clear();
    load(0, 0, {}, {});
    type(c.typed);
    key(c.arrow);
    quitKeys();
    edit();
    const bool column = *c.columnLabel != '\0';
    EXPECT_EQ(data.columns, column ? 1 : 0);
    EXPECT_EQ(data.rows, column ? 0 : 1);
    if (column)
      EXPECT_EQ(data.columnLabels.at(0), c.columnLabel);
    else
      EXPECT_EQ(data.rowLabels.at(0), c.rowLabel);
  }
}

// Enter cannot end a label, because the arrow decides what it names. The editor keeps the entry
// open with a message, and the later Right takes the label.
TEST_F(DataEditorEntry, ALabelEndedByEnterAsksForAnArrow) {
  load(0, 0, {}, {});
  type("SITE");
  key(Enter);
  key(Right);
  quitKeys();
  edit();
  // The Right after the message: the entry line still open with the message.
  const testing::Snapshot& s = at(5);
  EXPECT_EQ(s.row(25).substr(0, 11), "INPUT> SITE");
  EXPECT_EQ(s.row(25).substr(40), "Use arrow keys to enter labels.");
  // The message starts at column 41, blinking in the error colour.
  EXPECT_TRUE(cellOf(cellsAt(5), 41, 25).blink);
  EXPECT_EQ(cellOf(cellsAt(5), 41, 25).fg, settings().errorColor);
  EXPECT_EQ(data.columnLabels, std::vector<std::string>{"SITE"});
}

// A number typed before any row or column exists is refused, whether it is ended by Enter (read 2)
// or by an arrow (read 3). Esc closes the entry without storing anything.
TEST_F(DataEditorEntry, AValueOutsideTheDataAsksForLabelsFirst) {
  load(0, 0, {}, {});
  type("5");
  key(Enter);
  key(Right);  // an arrow does not take it either
  key(Esc);    // ends the entry
  quitKeys();
  edit();
  for (int n : {2, 3}) {
    EXPECT_EQ(at(n).row(25).substr(0, 8), "INPUT> 5");
    EXPECT_EQ(at(n).row(25).substr(40), "Enter labels first, then data.");
    EXPECT_TRUE(cellOf(cellsAt(n), 41, 25).blink);
  }
  EXPECT_EQ(data.rows, 0);
  EXPECT_EQ(data.columns, 0);
  EXPECT_EQ(at(-2).row(25), kKeyLine);  // the key line is back after Esc
}

TEST_F(DataEditorEntry, ValuesAreStoredWithoutTheirBlanks) {
  struct Case {
    const char* typed;
    double value;
  };
  // The expected values are 12 from "1 2" (blanks inside are removed), -0.5 from "-.5", 30 from
  // "+3E1", 7 from "7." and 4 from " 4".
  const Case cases[] = {{"1 2", 12}, {"-.5", -0.5}, {"+3E1", 30}, {"7.", 7}, {" 4", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The cell starts at 99, so each expected value shows that the entry replaced it.
    load(1, 1, {"R1"}, {"C1"}, {99});
    type(c.typed);
    key(Enter);
    quitKeys();
    edit();
    EXPECT_EQ(getElement(values, 1, 1), c.value);
  }
}

TEST_F(DataEditorEntry, ANumberInTheWrongFormatBeepsAndKeepsTheEntryOpen) {
  load(1, 1, {"R1"}, {"C1"}, {99});
  type("1.2.3");
  key(Enter);
  key(Backspace);
  key(Backspace);
  key(Enter);  // 1.2 now
  quitKeys();
  // The bell count is taken before edit(), so only the one bell for "1.2.3" is counted.
  const int bells = term.bells();
  edit();
  EXPECT_EQ(term.bells(), bells + 1);
  EXPECT_EQ(at(6).row(25).substr(40), "Error in numeric format.");
  EXPECT_EQ(getElement(values, 1, 1), 1.2);
  // The value is drawn 9 wide with three decimals, after the 8-character label.
  EXPECT_EQ(at(-2).row(2), "R1          1.200");
}

// Trace: 5 with Right stores at (1, 1) and moves on. The 6 and Enter typed during the redraw store
// 6 at (1, 2). Down moves to (2, 2). The two typed-ahead Rights are dropped, so 8 is stored at (2,
// 2) and (2, 3) stays 0.
TEST_F(DataEditorEntry, AValueEndedByAnArrowMovesOnAndKeysTypedAfterItAreKept) {
  load(2, 3, {"R1", "R2"}, {"A", "B", "C"});
  type("5");
  key(Right);
  key(ch('6'), true);  // typed while the screen was redrawn: kept once
  key(Enter, true);
  key(Down);
  key(Right, true);  // typed ahead of an ordinary step: discarded
  key(Right, true);
  key(ch('8'));
  key(Enter);
  quitKeys();
  edit();
  EXPECT_EQ(getElement(values, 1, 1), 5.0);
  EXPECT_EQ(getElement(values, 1, 2), 6.0);
  EXPECT_EQ(getElement(values, 2, 2), 8.0);  // the two Rights were dropped
  EXPECT_EQ(getElement(values, 2, 3), 0.0);
}

// The maxima of 1 row and 1 column are passed to edit(). C2 typed at the open column and R2 typed
// at the open row are both dropped, leaving the 1 x 1 grid.
TEST_F(DataEditorEntry, GrowingStopsAtTheMaximaAndDropsTheLabel) {
  load(1, 1, {"R1"}, {"C1"}, {3});
  keys({Right});
  type("C2");
  keys({Right, Left, Down});
  type("R2");
  keys({Down});
  quitKeys();
  edit(1, 1);
  EXPECT_EQ(data.rows, 1);
  EXPECT_EQ(data.columns, 1);
  EXPECT_EQ(data.columnLabels, std::vector<std::string>{"C1"});
  EXPECT_EQ(data.rowLabels, std::vector<std::string>{"R1"});
  EXPECT_EQ(at(-2).row(1), "               C1");
}

// The maxima of 500 are far above what the array holds, so only the 10 data columns the array
// offers can be filled.
TEST_F(DataEditorEntry, TheArrayBoundsTheMaxima) {
  makeArray(11, 11);  // data rows and columns 1..10
  load(10, 10, {}, {});
  keys({End, Right, Right});  // the open column 11
  type("X");
  keys({Right, Home, Tab, Tab});  // column 9, then no further
  quitKeys();
  edit(500, 500);
  // After End and two Rights the cursor is on the open column 11, in the view's 8th column.
  EXPECT_EQ(cursorAt(3), std::make_pair(1, 8));
  // Screen columns 73 to 80 hold the 8th view column's heading, which is still blank after X was
  // refused.
  EXPECT_EQ(textAt(5, 1, 73, 80), "        ");  // column 11 stays unnamed
  EXPECT_EQ(data.columns, 10);
  EXPECT_EQ(data.columnLabels.size(), 10u);
  // After Home and two Tabs the view starts at column 9. A row then holds the 8-character label
  // and two 9-character cells.
  EXPECT_EQ(at(-2).row(2).size(), 8u + 2 * 9);  // columns 9 and 10 in view
}

using DataEditorMoves = EditorTest;

// With one row and one column, the cursor stops at row 2 and column 2, the open row and column.
// Further Downs and Rights leave it there.
TEST_F(DataEditorMoves, DownAndRightStopOneBeyondTheData) {
  load(1, 1, {"R1"}, {"C1"}, {1});
  keys({Down, Down, Down, Right, Right, Right});
  quitKeys();
  edit();
  EXPECT_EQ(cursorAt(1), std::make_pair(2, 1));
  EXPECT_EQ(cursorAt(2), std::make_pair(2, 1));
  EXPECT_EQ(cursorAt(4), std::make_pair(2, 2));
  EXPECT_EQ(cursorAt(-2), std::make_pair(2, 2));
}

// The grid as it must stand for a view: 30 rows by 12 columns of values
// 100 * row + column, labelled R1.. and C1...
class DataEditorView : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    fill();
  }
  // The same grid is loaded again after makeArray so a test can place it in a larger array.
  void fill() {
    std::vector<std::string> rl, cl;
    std::vector<double> v;
    for (int i = 1; i <= 30; ++i) rl.push_back("R" + std::to_string(i));
    for (int j = 1; j <= 12; ++j) cl.push_back("C" + std::to_string(j));
    for (int i = 1; i <= 30; ++i)
      for (int j = 1; j <= 12; ++j) v.push_back(100.0 * i + j);
    load(30, 12, rl, cl, v);
  }
  // Compares the whole grid at key read n with the view (top, left).
  void expectView(int n, int top, int left) {
    SCOPED_TRACE("read " + std::to_string(n) + ": view " + std::to_string(top) + "," +
                 std::to_string(left));
    // The heading line has 8 blanks over the row labels, then 8 columns, each a space and a label
    // right-aligned in 8. Columns past 12 have no label.
    std::string header(8, ' ');
    for (int j = 0; j < 8; ++j) {
      const int c = left + j;
      std::string l = c <= 12 ? "C" + std::to_string(c) : "";
      header += " " + std::string(8 - l.size(), ' ') + l;
    }
    EXPECT_EQ(textAt(n, 1, 1, 80), header);
    // Screen rows 2 to 24 show 23 data rows. Cells past row 30 or column 12 are blank.
    for (int i = 0; i < 23; ++i) {
      const int r = top + i;
      std::string line = r <= 30 ? "R" + std::to_string(r) : "";
      line.resize(8, ' ');
      for (int j = 0; j < 8; ++j) {
        const int c = left + j;
        line += r <= 30 && c <= 12 ? formatReal(100.0 * r + c, 9, 3) : std::string(9, ' ');
      }
      EXPECT_EQ(textAt(n, i + 2, 1, 80), line) << "screen row " << i + 2;
    }
  }
};

// The view shifts by one only when the cursor would leave its edge. After 23 Downs the top is 2,
// with the cursor on screen row 23. The 8th Right moves the left edge to 2 and the 9th to 3. Lefts
// move the cursor back to view column 1 before the left edge moves again, and Up works the same
// way at the top.
TEST_F(DataEditorView, MovesByOneRowOrColumnShiftTheGrid) {
  for (int i = 0; i < 23; ++i) key(Down);  // the 23rd moves the view
  key(Down);
  for (int i = 0; i < 8; ++i) key(Right);  // the 8th moves the view
  keys({Right, Left});
  for (int i = 0; i < 7; ++i) key(Left);
  keys({Left, Left});  // back to column 1
  for (int i = 0; i < 22; ++i) key(Up);
  keys({Up, Up});  // back to row 1
  quitKeys();
  edit();
  expectView(0, 1, 1);
  expectView(22, 1, 1);
  expectView(23, 2, 1);
  EXPECT_EQ(cursorAt(23), std::make_pair(23, 1));
  expectView(24, 3, 1);
  expectView(32, 3, 2);
  expectView(33, 3, 3);
  EXPECT_EQ(cursorAt(33), std::make_pair(23, 8));
  expectView(34, 3, 3);
  EXPECT_EQ(cursorAt(34), std::make_pair(23, 7));
  expectView(41, 3, 2);
  EXPECT_EQ(cursorAt(41), std::make_pair(23, 1));
  expectView(42, 3, 1);
  expectView(43, 3, 1);
  expectView(65, 3, 1);
  expectView(66, 2, 1);
  expectView(67, 1, 1);
  EXPECT_EQ(cursorAt(67), std::make_pair(1, 1));
}

// Trace: PgDn moves the top by 23 (1, 24, 47) and PgUp back. Tab and CtrlRight move the left edge
// by 8, ShiftTab and CtrlLeft back. Home returns to (1, 1). End with an arrow goes to the last
// data column 12 (left edge 5, view column 8), the last row 30 (top 8, view row 23), or back to
// row or column 1.
TEST_F(DataEditorView, PagesTabsHomeAndEnd) {
  makeArray(80, 30);
  fill();
  keys({PgDn, PgDn, PgUp, Tab, Tab, ShiftTab, CtrlRight, CtrlLeft, Home});
  keys({End, Right, End, Down, End, Up, End, Left, End, ch('x'), Home});
  quitKeys();
  edit(60, 20);
  expectView(1, 24, 1);
  expectView(2, 47, 1);
  expectView(3, 24, 1);
  expectView(4, 24, 9);
  expectView(5, 24, 17);
  expectView(6, 24, 9);
  expectView(7, 24, 17);
  expectView(8, 24, 9);
  expectView(9, 1, 1);
  // End shows END on row 1 while it waits for the arrow.
  EXPECT_EQ(textAt(10, 1, 1, 3), "END");
  EXPECT_TRUE(cellOf(cellsAt(10), 1, 1).blink);
  expectView(11, 1, 5);
  EXPECT_EQ(cursorAt(11), std::make_pair(1, 8));
  expectView(13, 8, 5);
  EXPECT_EQ(cursorAt(13), std::make_pair(23, 8));
  expectView(15, 1, 5);
  EXPECT_EQ(cursorAt(15), std::make_pair(1, 8));
  expectView(17, 1, 1);
  EXPECT_EQ(cursorAt(17), std::make_pair(1, 1));
  expectView(19, 1, 1);  // End and another key: nothing
}

// Labels are drawn reversed except the cursor's row and column labels. Of the data cells, only the
// cursor cell is reversed. Points are (screen column, screen row), and data column 1 spans screen
// columns 10 to 17.
TEST_F(DataEditorView, LabelsAndTheCursorCellInTheirColours) {
  keys({Right, Down});
  quitKeys();
  edit();
  const auto& c0 = cellsAt(0);
  EXPECT_FALSE(reversed(c0, 1, 2));   // the cursor's row label
  EXPECT_TRUE(reversed(c0, 1, 3));    // other row labels
  EXPECT_FALSE(reversed(c0, 12, 1));  // the cursor's column label
  EXPECT_TRUE(reversed(c0, 21, 1));
  EXPECT_TRUE(reversed(c0, 10, 2));  // the cursor cell
  EXPECT_FALSE(reversed(c0, 19, 2));
  const auto& c2 = cellsAt(2);  // after Right and Down
  EXPECT_TRUE(reversed(c2, 1, 2));
  EXPECT_FALSE(reversed(c2, 1, 3));
  EXPECT_TRUE(reversed(c2, 12, 1));
  EXPECT_FALSE(reversed(c2, 21, 1));
  EXPECT_FALSE(reversed(c2, 10, 2));
  EXPECT_FALSE(reversed(c2, 19, 2));
  EXPECT_TRUE(reversed(c2, 19, 3));
  EXPECT_EQ(cursorAt(2), std::make_pair(2, 2));
}

using DataEditorKeys = EditorTest;

// F2 opens an entry showing the current value, which five Backspaces clear. F3 edits the row
// label, with Home placing the S in front. F4 on the open column names it and adds a column of
// zeros. F4 emptied on column 1 stores a label of 8 blanks.
TEST_F(DataEditorKeys, F2EditsTheValueAndF3F4TheLabels) {
  load(1, 1, {"R1"}, {"C1"}, {2.5});
  key(F2);
  keys({Backspace, Backspace, Backspace, Backspace, Backspace, ch('7'), Enter});  // 2.500 -> 7
  key(F3);
  keys({Home, ch('S'), Enter});  // R1 -> SR1
  keys({Right, F4});
  type("NEW");
  key(Enter);                                     // names the open column: the matrix grows
  keys({Left, F4, Backspace, Backspace, Enter});  // an empty label is blank
  quitKeys();
  edit();
  EXPECT_EQ(at(1).row(25), "EDIT> 2.500");
  EXPECT_EQ(getElement(values, 1, 1), 7.0);
  EXPECT_EQ(data.rowLabels, std::vector<std::string>{"SR1"});
  EXPECT_EQ(data.columns, 2);
  EXPECT_EQ(data.columnLabels, (std::vector<std::string>{"        ", "NEW"}));
  EXPECT_EQ(getElement(values, 1, 2), 0.0);
}

// On the open row F2 shows 0.000, so a typed 4 makes 0.0004, which is refused because no row
// exists there. On row 1 the x makes 1.000x, which is not a number.
TEST_F(DataEditorKeys, F2OutsideTheDataAndInTheWrongFormat) {
  load(1, 1, {"R1"}, {"C1"}, {1});
  keys({Down, F2, ch('4'), Enter, Esc});  // 0.0004 at the open row: not taken
  keys({Up, F2, ch('x'), Enter, Esc});    // 1.000x: not a number
  quitKeys();
  edit();
  EXPECT_EQ(at(4).row(25).substr(40), "Enter labels first, then data.");
  EXPECT_EQ(at(9).row(25).substr(40), "Error in numeric format.");
  EXPECT_EQ(data.rows, 1);
  EXPECT_EQ(getElement(values, 1, 1), 1.0);
}

// Column 9 is past the data and the open column, so typed text and F2, F3 and F4 all leave the key
// line. Esc then 'y' abandons the session, which ends edit() without quitKeys.
TEST_F(DataEditorKeys, EntriesOnlyAtAnEntryPosition) {
  load(1, 1, {"R1"}, {"C1"}, {1});
  keys({Tab});  // column 9: no entry, no edit
  type("5");
  keys({F2, F3, F4, Esc, ch('y')});
  edit(40, 40);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(at(n).row(25), kKeyLine) << n;
}

// The question offers Y, drawn reversed at column 26. 'n' returns to editing, while Esc followed
// by Enter takes the Y and abandons without saving.
TEST_F(DataEditorKeys, EscapeAsksBeforeAbandoning) {
  load(1, 1, {"R1"}, {"C1"}, {1});
  keys({Esc, ch('n'), Esc, Enter});
  edit();
  EXPECT_EQ(at(1).row(25), "Abandon editing session? Y");
  EXPECT_TRUE(reversed(cellsAt(1), 26, 25));
  EXPECT_EQ(at(2).row(25), kKeyLine);
  EXPECT_EQ(dir.names(), std::vector<std::string>{});
}

TEST_F(DataEditorKeys, F1ShowsTheHelpScreenThenTheGridAgain) {
  load(1, 1, {"R1"}, {"C1"}, {1});
  keys({F1, ch(' ')});
  quitKeys();
  edit();
  const testing::Snapshot& help = at(1);
  EXPECT_EQ(help.row(1), "Data Editor Help Screen");
  EXPECT_EQ(help.row(3), "Cursor Movements:");
  EXPECT_EQ(help.row(23), "  main or analytical menus");
  EXPECT_EQ(help.row(24), "Press any key to continue...");
  EXPECT_EQ(cellOf(cellsAt(1), 1, 1).fg, settings().errorColor);
  EXPECT_EQ(at(2).row(2), "R1          1.000");
  EXPECT_EQ(at(2).row(25), kKeyLine);
}

using DataEditorSave = EditorTest;

// F10 replaces the older backup with the previous file and ends with proceed still true. The "*L"
// header carries rows, columns and title. Labels are each followed by a space. Values are 9 wide,
// whole numbers without decimals, others with three.
TEST_F(DataEditorSave, F10KeepsTheOldFileAsBakAndEnds) {
  writeFile(dir / "EDIT.ZKS", "old contents\n");
  writeFile(dir / "EDIT.BAK", "older backup\n");
  load(1, 2, {"R1"}, {"A", "B"}, {3.0, 2.5});
  key(F10);
  edit();
  EXPECT_EQ(readFile(dir / "EDIT.BAK"), "old contents\n");
  EXPECT_EQ(readFile(dir / "EDIT.ZKS"), std::string("*L 1 2 Test data\n") + "A B \n" + "R1      " +
                                            " " + "        3" + " " + "    2.500" + " \n");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"EDIT.BAK", "EDIT.ZKS"}));
  EXPECT_TRUE(runState().proceed);
}

// F9 saves without ending. The second F9 turns the first save, with 1 at (1, 1), into EDIT.BAK,
// and the new file has the 9.
TEST_F(DataEditorSave, F9SavesANewFileAndGoesOn) {
  load(2, 2, {"R1", "R2"}, {"        ", "B"}, {1, 2, 3, 4.25});
  keys({F9});
  type("9");
  key(Enter);
  keys({F9});
  quitKeys();
  edit();
  // A blank first column label: no labels are written, even though B has one.
  const std::string three = std::string("        3") + " " + "    4.250" + " \n";
  EXPECT_EQ(readFile(dir / "EDIT.ZKS"),
            std::string("* 2 2 Test data\n") + "        9" + " " + "        2" + " \n" + three);
  EXPECT_EQ(readFile(dir / "EDIT.BAK"),
            std::string("* 2 2 Test data\n") + "        1" + " " + "        2" + " \n" + three);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"EDIT.BAK", "EDIT.ZKS"}));
  EXPECT_EQ(at(1).row(25), kKeyLine);
}

// On saving, blank labels are written as ROW or COL plus their position. The data set and the
// redrawn screen take the same names.
TEST_F(DataEditorSave, BlankLabelsGetTheirWrittenNamesOnTheScreenToo) {
  load(2, 2, {"R1", "        "}, {"A", "        "}, {1, 2, 3, 4});
  keys({F9});
  quitKeys();
  edit();
  EXPECT_EQ(at(1).row(1), "                A     COL2");
  EXPECT_EQ(at(1).row(3).substr(0, 8), "ROW2    ");
  EXPECT_EQ(data.columnLabels, (std::vector<std::string>{"A", "COL2"}));
}

// Trace: MAYFLY and SNAIL name two columns, and two Lefts return to column 1. POND1 and POND2 name
// two rows, and two Ups return to row 1. Then 4, 1.5, 0 and 12 fill (1, 1), (1, 2), (2, 2) and (2,
// 1), each arrow moving to the next cell. F10 saves and ends.
TEST_F(DataEditorSave, ANewFileTypedInIsReadBackByTheReader) {
  load(0, 0, {}, {});
  data.title = "Pond counts";
  type("MAYFLY");
  key(Right);
  type("SNAIL");
  key(Right);
  keys({Left, Left});
  type("POND1");
  key(Down);
  type("POND2");
  key(Down);
  keys({Up, Up});
  type("4");
  key(Right);
  type("1.5");
  key(Down);
  type("0");
  key(Left);
  type("12");
  key(Enter);
  key(F10);
  edit();
  ASSERT_EQ(readFile(dir / "EDIT.ZKS"), std::string("*L 2 2 Pond counts\n") + "MAYFLY SNAIL \n" +
                                            "POND1   " + " " + "        4" + " " + "    1.500" +
                                            " \n" + "POND2   " + " " + "       12" + " " +
                                            "        0" + " \n");

  DataSet back;
  ASSERT_EQ(inputFile().open(dir / "EDIT.ZKS"), 0);
  parseDataHeader(back);
  ASSERT_TRUE(runState().proceed);
  BigArrayHandle read;
  // The reader needs an array to fill, sized 11 x 11 as the editor tests use.
  createBigArray(read, "unused.tmp", 11, 11, 1, 1, kRealSize, int64_t{1} << 20);
  readRawData(back, *read);
  ASSERT_TRUE(runState().proceed);
  (void)inputFile().close();
  EXPECT_EQ(back.title, "Pond counts");
  EXPECT_EQ(back.columnLabels, (std::vector<std::string>{"MAYFLY", "SNAIL"}));
  EXPECT_EQ(back.rowLabels, (std::vector<std::string>{"POND1", "POND2"}));
  EXPECT_EQ(getElement(read, 1, 1), 4.0);
  EXPECT_EQ(getElement(read, 1, 2), 1.5);
  EXPECT_EQ(getElement(read, 2, 1), 12.0);
  EXPECT_EQ(getElement(read, 2, 2), 0.0);
}

}  // namespace
}  // namespace zk
