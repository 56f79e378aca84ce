/*
 * Writes the plotter's prompts and messages to an output stream, flushing after each, and reads
 * answers line by line. In colour mode ANSI escapes set light cyan on blue, erase each line's
 * rest, and finish() restores the defaults. Key waits reach the terminal only when
 * setTerminalInput has marked the input as one.
 */
#include "plotter/console.h"

#include <istream>
#include <ostream>

#include "platform/io_result.h"
#include "platform/system.h"

namespace klados {
namespace {

// Light cyan on blue, the plotter's colours on a terminal.
constexpr std::string_view kColours = "\x1b[0;96;44m";
constexpr std::string_view kClear = "\x1b[2J\x1b[H";
constexpr std::string_view kReset = "\x1b[0m";

}  // namespace

Console::Console(std::istream& in, std::ostream& out, bool colour, bool echo)
    : in_(in), out_(out), colour_(colour), echo_(echo) {}

void Console::clear() {
  if (!colour_) return;
  out_ << kColours << kClear;
  out_.flush();
}

void Console::line(std::string_view text) {
  out_ << text;
  // Erase to the end of the line so the blue background covers it.
  if (colour_) out_ << "\x1b[K";
  out_ << '\n';
  out_.flush();
}

void Console::emptyLine() { line({}); }

void Console::text(std::string_view text) {
  out_ << text;
  out_.flush();
}

std::optional<std::string> Console::readLine() {
  std::string answer;
  if (!std::getline(in_, answer)) return std::nullopt;
  // Input with CR LF line ends leaves a '\r' that getline keeps; it is removed here.
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  if (echo_) line(answer);
  return answer;
}

Console::KeyWait Console::waitForKey() {
  // Input that is not a terminal is never read here; once it has ended the caller gets EndOfInput
  // instead.
  if (!terminalInput_) return in_.eof() ? KeyWait::EndOfInput : KeyWait::NotTerminal;
  switch (platform::waitForTerminalKey()) {
    case platform::KeyWait::Pressed:
      return KeyWait::Pressed;
    case platform::KeyWait::EndOfInput:
      return KeyWait::EndOfInput;
    case platform::KeyWait::Failed:
      break;
  }
  // A failed terminal wait, such as one cut short by a signal, is reported as NotTerminal.
  return KeyWait::NotTerminal;
}

void Console::finish() {
  if (colour_) out_ << kReset;
  out_.flush();
}

void Console::ioError(int ioResult, std::string_view fileName, int lineNumber,
                      std::string_view token) {
  std::string text =
      " I/O ERROR " + std::to_string(ioResult) + " (" + std::string(ioResultText(ioResult)) + ")";
  text += fileName.empty() ? std::string(" IN KEYBOARD INPUT")
                           : " IN FILE \"" + std::string(fileName) + "\"";
  if (lineNumber > 0) text += ", LINE " + std::to_string(lineNumber);
  if (!token.empty()) text += ", AT \"" + std::string(token) + "\"";
  line(text);
}

std::string_view ioResultText(int ioResult) {
  namespace io = platform::io;
  switch (ioResult) {
    case io::Ok:
      return "no error";
    case io::FileNotFound:
      return "file not found";
    case io::PathNotFound:
      return "path not found";
    case io::TooManyOpenFiles:
      return "too many open files";
    case io::AccessDenied:
      return "file access denied";
    case io::ReadPastEnd:
      return "read past end of file";
    case io::DiskFull:
      return "disk write error";
    case io::NotOpen:
      return "file not open";
    case io::BadNumber:
      return "invalid numeric format";
    case io::DeviceWriteFault:
      return "device write fault";
    case io::DeviceReadFault:
      return "device read fault";
    // Any code not listed here gets the generic text.
    default:
      return "input/output error";
  }
}

}  // namespace klados
