// The single-line editor behind every typed answer (editLine) and the data
// editor's EDIT line. It edits a text in place on one row of the current text
// window:
//   Home/End, Left/Right, Ctrl-Left/Ctrl-Right (word-wise: words are runs of
//   0-9, A-Z, a-z), Del, Backspace, Ins (insert <-> overwrite; the insert
//   cursor is a half block, overwrite a thin underline); characters 32..126
//   are inserted or overwrite, and are ignored once the text holds
//   `capacity` characters. Enter ends editing. Esc ends it too when
//   `escapeEnds`, else it empties the text and editing goes on. F1 (when
//   `helpKey`) shows help lines below the text (naming F3 when
//   `recallInHelp`), F3 (when `recallKey`) recalls lastInputStem; other
//   function keys are ignored.
// The text is shown from column x up to screen column `rightEdge`; a longer
// text scrolls sideways so the cursor stays visible.
#pragma once
#include <string>

namespace zk {

struct LineEditorOptions {
  int capacity = 80;
  int x = 1, y = 1;           // window column and row of the first character
  int rightEdge = 79;         // last screen column of the field
  bool helpKey = true;        // F1: the help lines below the text
  bool recallKey = false;     // F3: recall lastInputStem
  bool recallInHelp = false;  // the help lines mention F3
  bool escapeEnds = false;
  // The prompts' look: the text in the error colour and a line end after it.
  bool promptStyle = true;
};

enum class LineEnd { Enter, Escape };

// Edits `text` in place; returns the key that ended the editing.
LineEnd editText(std::string& text, const LineEditorOptions& options);

// The full name of the last input data file up to, not including, its first
// "."; empty until an input file has been opened. F3 recalls it.
std::string& lastInputStem();

}  // namespace zk
