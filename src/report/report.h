// The report channel of an analysis run.
//
// A Report sends text to one sink (the output file, the printer or nothing)
// and, while Settings.screenOutput is set, echoes the same text in the
// screen's current text window. Every write hands its I/O result to checkIo
// at once: a full disk stops the program (exit code 0), a printer fault asks
// the user to clear it and goes on, errors that return to the main menu clear
// `proceed`. After such a return the stream takes no more text (the caller
// unwinds at its next `proceed` test); the screen echo goes on.
//
// Lifecycle: the analysis driver owns one Report per run; openReport (option
// menus) opens it, finishAnalysis closes it. Open reports are closed by the
// exit handler on every program end, so nothing written is lost.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class OutputFile;
class Printer;
}  // namespace platform

namespace zk {

// Where the bytes of a report go. write and close return I/O results (0 = done).
class ReportSink {
 public:
  virtual ~ReportSink() = default;
  [[nodiscard]] virtual int write(std::string_view bytes) = 0;
  [[nodiscard]] virtual int close() = 0;
  // A printer answers whether it can take output now; other sinks always can.
  [[nodiscard]] virtual bool ready() { return true; }
};

// Takes everything and keeps nothing (Screen Only).
std::unique_ptr<ReportSink> makeNullSink();
// An open output file (owned: closed by the sink).
std::unique_ptr<ReportSink> makeFileSink(std::unique_ptr<platform::OutputFile> file);
// Creates (or truncates) the named file with its 2048-byte buffer; the I/O
// result of the create goes to `ioResult` (nullptr sink on failure).
std::unique_ptr<ReportSink> createFileSink(const std::string& name, int& ioResult);
// The program's printer (not owned; close() ends the print job).
std::unique_ptr<ReportSink> makePrinterSink(platform::Printer& printer);
// Appends to a string (tests and in-memory reports).
std::unique_ptr<ReportSink> makeStringSink(std::string& out);

// ZELKSHAR's printer: ZELK_PRINTER, else ZELK.PRN in the current directory.
platform::Printer& reportPrinter();

// A permutation of 1..n used by the table printer; entries not set map j to j.
struct PrintOrder {
  std::vector<int> map;  // map[j - 1] is the index printed in place j
  int operator()(int j) const {
    return j >= 1 && j <= static_cast<int>(map.size()) && map[j - 1] > 0 ? map[j - 1] : j;
  }
  void reset() { map.clear(); }
};

class Report {
 public:
  Report() = default;
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // Starts a run on `sink`. The output file name is what the header shows
  // for the File destinations.
  void open(std::unique_ptr<ReportSink> sink, std::string outputFileName = {});
  bool isOpen() const { return sink_ != nullptr; }
  const std::string& outputFileName() const { return outputFileName_; }
  // Different for every opening of any report while the program runs, so
  // writers that add to a report's output can tell one run from the next.
  long openingNumber() const { return openingNumber_; }
  // Closes the sink; its result goes to checkIo. Nothing happens when closed.
  void close();
  // Closes without checkIo (program end), after a blank line and `lastLine`
  // when one is given and the report can still take it.
  void closeQuietly(std::string_view lastLine = {});

  // Report stream only: the bytes as they are; I/O result to checkIo.
  void send(std::string_view bytes);
  // The same text on the screen when Settings.screenOutput is set. The text
  // is also kept in the run's echo buffer (see echoedLines), shown or not.
  static void echo(std::string_view text);
  // The sink's readiness (a printer that cannot be opened is not ready).
  [[nodiscard]] bool sinkReady();

  // Row and column orders of the table printer; writeReportHeader resets them.
  PrintOrder sortOrder;
  PrintOrder columnSortOrder;

 private:
  std::unique_ptr<ReportSink> sink_;
  std::string outputFileName_;
  long openingNumber_ = 0;
  // A write error sent the user back to the main menu, or the user stopped
  // a failing printer: further output is dropped.
  bool failed_ = false;
};

// The line end of report files.
inline constexpr std::string_view kReportLineEnd = "\n";

// Write primitives. "echo": the text also goes to the screen when
// Settings.screenOutput is set.
void reportNewLine(Report& report);                      // one line end (echo)
void reportBlankLine(Report& report);                    // two line ends (echo)
void reportText(Report& report, std::string_view text);  // no line end (echo)
void reportLine(Report& report, std::string_view text);  // text and line end (echo)
// The text cut to width - 1 characters, right-aligned in width - 1, one space (echo).
void reportField(Report& report, std::string_view text, int width);
// reportNumberText of the value (echo).
void reportNumber(Report& report, double value, int width, int decimals);
void reportOnlyLine(Report& report, std::string_view text);  // text and line end, no echo
void reportOnlyText(Report& report, std::string_view text);  // text, no echo

// The text of reportField: cut to width - 1, right-aligned, one space.
std::string fieldText(std::string_view text, int width);

// Screen only: three line ends and the text (at most 80 characters), no line
// end; the cursor stays behind the text for a progress counter.
void showStatus(std::string_view text);

// The bytes a printer code text stands for ("\27\69" -> 27, 69). A text
// without a backslash stands for nothing. From the first backslash on, up to
// three digits are collected per number (more are dropped), each further
// backslash ends a number (sent as value mod 256), other characters are
// ignored, and the number collected at the end is sent too (empty: 0).
std::string printerCodeBytes(std::string_view codes);
// Sends printerCodeBytes(codes) to the report stream (no echo).
void sendPrinterCodes(Report& report, std::string_view codes);

// The screen text of the last run: every text that went through
// Report::echo since the last Report::open, as lines, whether or not
// Settings.screenOutput let it onto the screen. At most kEchoLineLimit lines
// are kept, the earliest dropped first; then a note at the top says how many
// were dropped. A last line without its line end is included.
inline constexpr std::size_t kEchoLineLimit = 10000;
std::vector<std::string> echoedLines();
// Empties the echo buffer (Report::open does it for each run).
void clearEchoedLines();

// Closes every open report without checkIo (the exit handler's report
// closer); `lastLine` (when not empty) ends each, e.g. to say the analysis
// was interrupted.
void closeOpenReports(std::string_view lastLine = {});

}  // namespace zk
