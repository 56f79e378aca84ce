// Prompts and the line editor: every typed answer of the program.
//
// A prompt is written at the cursor in the current text window by the
// caller; the answer is edited right behind it and the cursor stands on the
// next line afterwards. An empty answer always means "keep the old value" or
// "cancel", as the caller decides.
#pragma once
#include <string>
#include <string_view>

#include "platform/keys.h"
#include "tui/line_editor.h"

namespace zk {

// Capacities the callers pass to editLine.
inline constexpr int kPathCapacity = 80;
inline constexpr int kIntegerCapacity = 10;
inline constexpr int kRealCapacity = 40;

// The single-line editor. Edits `text` in place at column x, row y of the
// current window and returns on Enter (the text may then be empty).
//   Home/End, Left/Right, Ctrl-Left/Ctrl-Right (word-wise: words are runs of
//   0-9, A-Z, a-z), Del, Backspace, Ins (insert <-> overwrite; insert cursor
//   is a half block, overwrite a thin underline), Esc (empties the text,
//   editing goes on), F3 (recalls lastInputStem), F1 (help text below the
//   line; it mentions F3 only when `recallAllowed`). Characters 32..126 are
//   ignored once the text holds `capacity` characters.
// The answer is shown in the error colour, up to screen column 79; a text
// longer than that field scrolls sideways so the cursor stays visible.
void editLine(std::string& text, int capacity, int x, int y, bool recallAllowed);
// The same at the cursor.
void editLine(std::string& text, int capacity, bool recallAllowed = false);

// Yes/No at the cursor (the caller has written the question). `answer` holds
// the default on entry (shown as Y or N in reverse colours) and the choice on
// return; only Y, N (either case) and Enter are taken, other keys beep.
void askYesNo(bool& answer);
// "Yes" or "No".
std::string yesNoText(bool flag);

// A line end and "Press any key to continue...", then waits for one key and
// returns it.
platform::Key pressAnyKey();

// Whole number between low and high (the caller has written the question;
// `value` is the default). Repeats with "Enter only a number between L and H"
// until the answer is empty (value unchanged) or a number in range.
void enterInteger(int& value, int low, int high);

// Real number in fixed or scientific notation (the caller has written the
// question; `value` is the default, shown in the compact scientific form of
// width 7 when `compact`, else in the results column width and decimals).
// An empty answer, or the default text left as it was, keeps the value.
void enterReal(double& value, bool compact);

// The whole dialogue for Settings.eigenTolerance in a window from row 10;
// values below 1.0E-11 are raised to 1.0E-11 with a message.
void enterTolerance();
inline constexpr double kMinimumTolerance = 1.0E-11;

// Deletes every blank.
void removeSpaces(std::string& text);
// The part of `text` before the first `separator` (all of it when absent).
std::string textBefore(std::string_view text, std::string_view separator);
// The part behind the first `separator` (empty when absent).
std::string textAfter(std::string_view text, std::string_view separator);

// Conversions the prompts accept (no blanks, the whole text used):
// an optional sign and digits, within 32 bits.
[[nodiscard]] bool parseInteger(std::string_view text, int& value);
// An optional sign; digits with an optional point and digits, or a point and
// digits; optionally E or e, an optional sign and digits. Locale-independent.
[[nodiscard]] bool parseReal(std::string_view text, double& value);

}  // namespace zk
