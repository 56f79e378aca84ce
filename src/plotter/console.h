// The plotter's console: line-oriented text on an output stream, answers
// read as lines from an input stream.
//
// Phase texts, prompts and messages all go through one Console so the flow
// can be run against string streams in tests. When the output is a terminal
// the console is cleared at start and text is shown light cyan on blue;
// redirected output stays plain text.
#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace klados {

// The banner line shown at start (and again after the graphics screen was probed).
inline constexpr std::string_view kBanner = " KLADOS VERSION 1.4";
// The last line of every run.
inline constexpr std::string_view kTerminated = " EXECUTION TERMINATED";

class Console {
 public:
  // `colour`: emit the clear and colour escapes (only for a terminal).
  // `echo`: write each answer read back to the output (input that is not a
  // terminal is not echoed by one, and the transcript should show it).
  Console(std::istream& in, std::ostream& out, bool colour, bool echo = false);

  // Clears the screen and sets the colours (terminal only; plain output gets nothing).
  void clear();
  // `text` followed by a line end.
  void line(std::string_view text);
  void emptyLine();
  // `text` without a line end (prompts: the answer is typed on the same line).
  void text(std::string_view text);
  // Reads one line of input without its line end; nullopt at end of input
  // (or when the input failed).
  [[nodiscard]] std::optional<std::string> readLine();

  // The input is the terminal at standard input (set by the program): keys
  // can be waited for one at a time.
  void setTerminalInput(bool terminal) { terminalInput_ = terminal; }
  enum class KeyWait { Pressed, NotTerminal, EndOfInput };
  // Waits for any key at a terminal and takes it; input that is not a
  // terminal is not waited for (and nothing of it is taken).
  KeyWait waitForKey();
  // Puts the terminal's attributes back (terminal only); call once at the end.
  void finish();

  // An input/output error report: ioResult (platform::io), the file (empty:
  // the keyboard) and, when known, the line and the offending text.
  void ioError(int ioResult, std::string_view fileName, int lineNumber = 0,
               std::string_view token = {});

  std::ostream& out() { return out_; }

 private:
  std::istream& in_;
  std::ostream& out_;
  bool colour_;
  bool echo_;
  bool terminalInput_ = false;
};

// A short English description of an I/O result ("invalid numeric format").
std::string_view ioResultText(int ioResult);

}  // namespace klados
