/*
 * Sends report output to one of four sinks (discarding, file, printer, or a caller's string)
 * behind ReportSink, and mirrors text to the screen and to a bounded buffer of recent screen
 * lines. Report::open installs a sink and adds the report to a static list, so closeOpenReports
 * can close every open report at exit; close and closeQuietly take it off again. Every write goes
 * through send, which checks the result with checkIo and marks the report failed once the run
 * returns to the main menu or a failing printer is given up; after that, output is dropped. The
 * report helpers pair send with echo, while the reportOnly ones skip the screen.
 */
#include "report/report.h"

#include <algorithm>
#include <cstdio>
#include <deque>

#include "core/batch_answers.h"
#include "core/number_format.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "tui/io_check.h"
#include "tui/prompts.h"

namespace zk {

namespace {

class NullSink : public ReportSink {
 public:
  int write(std::string_view) override { return platform::io::Ok; }
  int close() override { return platform::io::Ok; }
};

class FileSink : public ReportSink {
 public:
  explicit FileSink(std::unique_ptr<platform::OutputFile> f) : file_(std::move(f)) {}
  int write(std::string_view bytes) override {
    // With no file, writes fail with NotOpenForOutput, while close below succeeds.
    return file_ ? file_->write(bytes) : platform::io::NotOpenForOutput;
  }
  int close() override { return file_ ? file_->close() : platform::io::Ok; }

 private:
  std::unique_ptr<platform::OutputFile> file_;
};

class PrinterSink : public ReportSink {
 public:
  explicit PrinterSink(platform::Printer& p) : printer_(p) {}
  int write(std::string_view bytes) override { return printer_.write(bytes); }
  int close() override { return printer_.close(); }
  // Only the printer sink answers ready from its device; Report::sinkReady asks it.
  bool ready() override { return printer_.ready(); }

 private:
  platform::Printer& printer_;
};

class StringSink : public ReportSink {
 public:
  // The sink holds a reference, so the string must outlive it.
  explicit StringSink(std::string& out) : out_(out) {}
  int write(std::string_view bytes) override {
    out_.append(bytes);
    return platform::io::Ok;
  }
  int close() override { return platform::io::Ok; }

 private:
  std::string& out_;
};

// The last run's screen text: complete lines (the latest kEchoLineLimit),
// the line being written, and how many earlier lines were dropped.
struct EchoBuffer {
  std::deque<std::string> lines;
  std::string current;
  std::size_t dropped = 0;

  // Text up to each '\n' joins current and completes a line. For current "ab" and add("c\nd"), the
  // stored line is "abc" and current becomes "d". At kEchoLineLimit lines, the oldest line is
  // dropped and counted.
  void add(std::string_view text) {
    for (;;) {
      const std::size_t nl = text.find('\n');
      if (nl == std::string_view::npos) {
        current.append(text);
        return;
      }
      current.append(text.substr(0, nl));
      if (lines.size() == kEchoLineLimit) {
        lines.pop_front();
        ++dropped;
      }
      lines.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is cleared before the next line.
      current.clear();
      text.remove_prefix(nl + 1);
    }
  }
  void clear() {
    lines.clear();
    current.clear();
    dropped = 0;
  }
};

EchoBuffer& echoBuffer() {
  // One buffer is shared by every Report, and Report::open clears it.
  static EchoBuffer buffer;
  return buffer;
}

// Reports open now, for the exit handler.
std::vector<Report*>& openReports() {
  static std::vector<Report*> reports;
  return reports;
}

void track(Report* r) {
  auto& list = openReports();
  // Opening a report twice still lists it only once.
  if (std::find(list.begin(), list.end(), r) == list.end()) list.push_back(r);
}

void untrack(Report* r) {
  auto& list = openReports();
  list.erase(std::remove(list.begin(), list.end(), r), list.end());
}

}  // namespace

std::unique_ptr<ReportSink> makeNullSink() { return std::make_unique<NullSink>(); }
std::unique_ptr<ReportSink> makeFileSink(std::unique_ptr<platform::OutputFile> file) {
  return std::make_unique<FileSink>(std::move(file));
}
std::unique_ptr<ReportSink> makePrinterSink(platform::Printer& printer) {
  return std::make_unique<PrinterSink>(printer);
}
std::unique_ptr<ReportSink> makeStringSink(std::string& out) {
  return std::make_unique<StringSink>(out);
}

std::unique_ptr<ReportSink> createFileSink(const std::string& name, int& ioResult) {
  auto file = std::make_unique<platform::OutputFile>();
  // The create result is returned through ioResult, and a null sink is returned on failure.
  ioResult = file->create(name);
  if (ioResult != platform::io::Ok) return nullptr;
  return makeFileSink(std::move(file));
}

platform::Printer& reportPrinter() {
  static platform::Printer printer("ZELK_PRINTER", "ZELK.PRN");
  return printer;
}

// Destruction closes with no dialogue and no last line.
Report::~Report() { closeQuietly(); }

void Report::open(std::unique_ptr<ReportSink> sink, std::string outputFileName) {
  // Reopening closes the previous sink quietly first.
  closeQuietly();
  sink_ = std::move(sink);
  outputFileName_ = std::move(outputFileName);
  // The counter is shared by all reports, so each opening gets its own number, starting at 1.
  static long openings = 0;
  openingNumber_ = ++openings;
  failed_ = false;
  clearEchoedLines();
  sortOrder.reset();
  columnSortOrder.reset();
  // A null sink leaves the report untracked, and close then does nothing.
  if (sink_) track(this);
}

void Report::close() {
  if (!sink_) return;
  const int result = sink_->close();
  sink_.reset();
  untrack(this);
  // A failed report already had its error reported, so the close result is not checked again.
  if (!failed_) checkIo(result);
}

void Report::closeQuietly(std::string_view lastLine) {
  if (!sink_) return;
  // The program is ending: no dialogue any more, a failed write is let go.
  if (!lastLine.empty() && !failed_) {
    // A blank line, then the last line with the report's line end; it is skipped once the report
    // failed.
    const std::string text = "\n" + std::string(lastLine) + std::string(kReportLineEnd);
    (void)sink_->write(text);
  }
  (void)sink_->close();
  sink_.reset();
  untrack(this);
}

void Report::send(std::string_view bytes) {
  if (failed_) return;
  const int result = sink_ ? sink_->write(bytes) : platform::io::NotOpen;
  // proceed is read before checkIo, so only a drop caused by this result marks the report failed.
  const bool wasProceeding = runState().proceed;
  checkIo(result);
  // Back to the main menu: further output of this run is dropped instead of
  // repeating the same error for every line until the caller notices.
  if (result != 0 && wasProceeding && !runState().proceed) {
    failed_ = true;
  } else if (result == platform::io::OutOfPaper || result == platform::io::DeviceWriteFault) {
    // A printer that keeps failing would ask for a key at every line.
    auto& s = platform::screen();
    s.write("\nStop printing this report? ");
    bool stop = true;
    // The answer starts at yes; answering no keeps printing and asks again at the next failure.
    askYesNo(stop);
    if (stop) {
      failed_ = true;
      s.writeLine("The rest of the report is not printed.");
    }
  }
}

void Report::echo(std::string_view text) {
  echoBuffer().add(text);
  // echo is static: the buffer always gets the text, and the screen gets it only when screenOutput
  // is set.
  if (settings().screenOutput) platform::screen().write(text);
}

std::vector<std::string> echoedLines() {
  const EchoBuffer& b = echoBuffer();
  std::vector<std::string> out;
  out.reserve(b.lines.size() + 2);
  // The note about dropped lines comes first, ahead of the kept lines.
  if (b.dropped > 0)
    out.push_back("(" + formatInteger(static_cast<long long>(b.dropped)) +
                  " earlier lines are not kept: the last " +
                  formatInteger(static_cast<long long>(kEchoLineLimit)) +
                  " lines of the screen output follow)");
  out.insert(out.end(), b.lines.begin(), b.lines.end());
  // A line without its '\n' yet is included when not empty.
  if (!b.current.empty()) out.push_back(b.current);
  return out;
}

void clearEchoedLines() { echoBuffer().clear(); }

// A report with no sink counts as ready.
bool Report::sinkReady() { return sink_ == nullptr || sink_->ready(); }

void reportNewLine(Report& r) {
  r.send(kReportLineEnd);
  Report::echo("\n");
}

void reportBlankLine(Report& r) {
  reportNewLine(r);
  reportNewLine(r);
}

void reportText(Report& r, std::string_view text) {
  r.send(text);
  Report::echo(text);
}

void reportLine(Report& r, std::string_view text) {
  reportText(r, text);
  reportNewLine(r);
}

std::string fieldText(std::string_view text, int width) {
  // The text is right-aligned in width - 1 columns and followed by one blank, and longer text is
  // cut. For width 6, "abc" gives "  abc " and "abcdefgh" gives "abcde "; width 0 gives " ".
  const std::size_t field = static_cast<std::size_t>(std::max(width - 1, 0));
  std::string cut(text.substr(0, field));
  return std::string(field - cut.size(), ' ') + cut + " ";
}

void reportField(Report& r, std::string_view text, int width) {
  reportText(r, fieldText(text, width));
}

void reportNumber(Report& r, double value, int width, int decimals) {
  reportText(r, reportNumberText(value, width, decimals));
}

void reportOnlyLine(Report& r, std::string_view text) {
  r.send(text);
  r.send(kReportLineEnd);
}

void reportOnlyText(Report& r, std::string_view text) { r.send(text); }

void showStatus(std::string_view text) {
  auto& s = platform::screen();
  s.write("\n\n\n");
  // Only the first 80 characters reach the screen.
  s.write(text.substr(0, 80));
  if (batchMode() && batchAnswers().progress) {
    // Trailing blanks and dashes are trimmed for stderr, so "Sorting --  " prints "Sorting". Text
    // made only of those characters gives npos + 1 = 0, an empty stage.
    const std::string_view stage = text.substr(0, text.find_last_not_of(" -") + 1);
    std::fprintf(stderr, "%.*s\n", static_cast<int>(stage.size()), stage.data());
  }
}

// Text before the first backslash is ignored, and each backslash ends a byte built from at most
// three digits modulo 256; other characters are skipped. "\27\69" gives bytes 27 and 69, and
// "\300" gives 44. The last group is always added, so a trailing backslash adds a 0 byte.
std::string printerCodeBytes(std::string_view codes) {
  std::string bytes;
  const std::size_t first = codes.find('\\');
  if (first == std::string_view::npos) return bytes;
  int value = 0, digits = 0;
  for (std::size_t i = first + 1; i < codes.size(); ++i) {
    const char c = codes[i];
    if (c == '\\') {
      bytes.push_back(static_cast<char>(value % 256));
      value = digits = 0;
    } else if (c >= '0' && c <= '9' && digits < 3) {
      value = value * 10 + (c - '0');
      ++digits;
    }
  }
  bytes.push_back(static_cast<char>(value % 256));
  return bytes;
}

void sendPrinterCodes(Report& r, std::string_view codes) {
  const std::string bytes = printerCodeBytes(codes);
  // With no backslash there are no bytes, and nothing is sent.
  if (!bytes.empty()) r.send(bytes);
}

void closeOpenReports(std::string_view lastLine) {
  // Copy: closing takes each report off the list.
  const std::vector<Report*> reports = openReports();
  // Each report is closed quietly, writing lastLine when it is not empty.
  for (Report* r : reports) r->closeQuietly(lastLine);
}

}  // namespace zk
