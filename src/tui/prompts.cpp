/*
 * Implements the typed answers behind the prompts. Every text answer goes through editLine, which
 * in batch mode takes the answer from batchLineAnswer, keyed by the question written left of the
 * cursor, and otherwise runs editText. The numeric prompts loop on editLine until the text is
 * empty or parses, writing their error text below the answer. askYesNo reads single keys, or
 * batchYesNoAnswer in batch mode. Either way the cursor ends on the line below the answer.
 */
#include "tui/prompts.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "core/batch_answers.h"
#include "core/number_format.h"
#include "core/settings.h"
#include "platform/keys.h"
#include "platform/number_grammar.h"
#include "platform/screen.h"
#include "tui/colours.h"

namespace zk {

namespace {

using platform::Key;
namespace sc = platform::scan;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The question written before column x of window row y, without the blanks
// around it.
std::string questionBefore(int x, int y) {
  const auto& s = platform::screen();
  const platform::TextWindow w = s.window();
  // Takes window row y from the window's left edge through x-1 characters; blanks at both ends are
  // trimmed and an all-blank stretch gives an empty question.
  std::string text = s.rowText(w.top + y - 1)
                         .substr(static_cast<std::size_t>(w.left - 1),
                                 static_cast<std::size_t>(std::max(x - 1, 0)));
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

void editLine(std::string& text, int capacity, int x, int y, bool recallAllowed) {
  if (batchMode()) {
    auto& s = platform::screen();
    if (auto answer = batchLineAnswer(questionBefore(x, y)))
      text = answer->substr(0, static_cast<std::size_t>(capacity));
    s.gotoXY(x, y);
    s.write(text.substr(0, static_cast<std::size_t>(std::max(platform::kScreenColumns - x, 0))));
    s.write('\n');
    return;
  }
  LineEditorOptions options;
  options.capacity = capacity;
  options.x = x;
  options.y = y;
  options.rightEdge = platform::kScreenColumns - 1;
  options.recallKey = true;  // F3 always recalls; the help names it where a file is asked for
  options.recallInHelp = recallAllowed;
  (void)editText(text, options);
}

void editLine(std::string& text, int capacity, bool recallAllowed) {
  auto& s = platform::screen();
  editLine(text, capacity, s.whereX(), s.whereY(), recallAllowed);
}

void askYesNo(bool& answer) {
  auto& s = platform::screen();
  const Settings& st = settings();
  const char letter = answer ? 'Y' : 'N';
  const int x = s.whereX(), y = s.whereY();
  const uint8_t attr = s.textAttr();
  if (batchMode()) {
    answer = batchYesNoAnswer(questionBefore(x, y));
    s.write(answer ? "Y\n" : "N\n");
    return;
  }
  char key = 0;
  for (;;) {
    s.gotoXY(x, y);
    setReverse(st.textColor, st.backgroundColor);
    // The default letter is drawn reversed at the cursor cell and the caller's attribute restored,
    // so the echoed letter later appears in normal colours.
    s.writeAt(s.window().left + x - 1, s.window().top + y - 1, std::string(1, letter));
    s.setTextAttr(attr);
    s.gotoXY(x, y);
    Key k = readKey();
    key = k.extended() ? 0 : upper(static_cast<char>(k.ch));
    if (key == 'Y' || key == 'N' || key == 13) break;
    beep();
  }
  // Enter keeps the default: default N with Enter gives false and echoes N. Extended keys read as
  // 0 and beep.
  answer = key == 'Y' || (key == 13 && letter == 'Y');
  s.write(key == 13 ? letter : key);
  s.write('\n');
}

std::string yesNoText(bool flag) { return flag ? "Yes" : "No"; }

void pressAnyKey() {
  auto& s = platform::screen();
  s.writeLine();
  s.write("Press any key to continue...");
  if (!batchMode()) (void)readKey();
}

void enterInteger(int& value, int low, int high) {
  auto& s = platform::screen();
  std::string text = std::to_string(value);
  s.writeLine();
  for (;;) {
    s.write("   => ");
    editLine(text, kIntegerCapacity);
    // Blanks are dropped before parsing, so " 1 2" reads as 12.
    removeSpaces(text);
    if (text.empty()) return;
    int number = 0;
    if (parseInteger(text, number) && number >= low && number <= high) {
      value = number;
      return;
    }
    beep();
    // The editor left the cursor on the line below the answer.
    const int answerRow = s.whereY() - 1;
    s.clearToEol();
    s.write("Enter only a number between " + std::to_string(low) + " and " + std::to_string(high));
    // E.g. low 1, high 10 and answer 12 leave "Enter only a number between 1 and 10" below; the
    // cleared answer row gets the prompt again on the next pass.
    s.gotoXY(1, answerRow);
    s.clearToEol();
  }
}

void enterReal(double& value, bool compact) {
  auto& s = platform::screen();
  const Settings& st = settings();
  const std::string shown = compact ? formatReal(value, 7, -1)
                                    : formatReal(value, st.resultsColumnWidth, st.resultsDecimals);
  // The editor starts from the formatted default, cut to its capacity.
  std::string text = shown.substr(0, kRealCapacity);
  for (;;) {
    s.writeLine();
    s.write("   => ");
    editLine(text, kRealCapacity);
    // The default left as it stands keeps the value exactly (its text may be rounded).
    if (text == shown) return;
    // The comparison above happens before blanks are removed, so a padded default left untouched
    // also keeps the exact value.
    removeSpaces(text);
    if (text.empty()) return;
    double number = 0;
    if (parseReal(text, number)) {
      value = number;
      return;
    }
    beep();
    s.writeLine();
    toggleErrorColour();
    s.writeLine("Error in numeric format. ");
    toggleErrorColour();
    s.writeLine("  Enter value either in fixed point format (i.e. 0.000001) or floating");
    s.writeLine("  point format (i.e. 1.0E-6).  Use only the following characters: + - 0-9 . E");
    s.writeLine();
    s.writeLine("Try again...");
  }
}

void enterTolerance() {
  auto& s = platform::screen();
  // A reference into the settings, so enterReal changes the stored tolerance directly and the
  // minimum check below corrects it in place.
  double& tolerance = settings().eigenTolerance;
  pushWindow(10, true);
  s.writeLine();
  s.write("Tolerance of eigenanalysis solution is currently - " + formatReal(tolerance, 7, -1));
  s.write("\n\n");
  s.write("Enter new tolerance (RETURN to retain current value)");
  enterReal(tolerance, true);
  if (tolerance < kMinimumTolerance) {
    beep();
    s.writeLine();
    s.writeLine("Requested tolerance is lower than the numerical accuracy of the computer ");
    s.writeLine("  Tolerance is being set to " + formatReal(kMinimumTolerance, 7, -1));
    tolerance = kMinimumTolerance;
    pressAnyKey();
  }
  popWindow(10);
}

void removeSpaces(std::string& text) { std::erase(text, ' '); }

std::string textBefore(std::string_view text, std::string_view separator) {
  std::size_t k = text.find(separator);
  // E.g. "a.b.c" with "." gives "a", and textAfter gives "b.c"; an empty separator is found at 0,
  // so textBefore gives "" and textAfter the whole text.
  return std::string(k == std::string_view::npos ? text : text.substr(0, k));
}

std::string textAfter(std::string_view text, std::string_view separator) {
  std::size_t k = text.find(separator);
  if (k == std::string_view::npos) return {};
  return std::string(text.substr(k + separator.size()));
}

bool parseInteger(std::string_view text, int& value) {
  long long v = 0;
  // Asks for a whole number between INT_MIN and INT_MAX before narrowing to int.
  if (!platform::parseWholeNumber(text, v, INT_MIN, INT_MAX)) return false;
  value = static_cast<int>(v);
  return true;
}

bool parseReal(std::string_view text, double& value) { return platform::parseDecimal(text, value); }

}  // namespace zk
