/*
 * Tests the report channel that analyses write through. It covers the formatting helpers (field
 * labels, printer code strings, date and time, column blocks), matrix tables from printMatrix,
 * echo to the screen, the title box, and a whole small report compared with a golden file. A
 * report writes into a sink: a string, a file, the printer, or ScriptedSink, whose write results
 * and readiness the test sets. This makes printer-not-ready, device faults and a full disk
 * reproducible. The fixture fixes the clock and the plot symbols, and answers to error prompts are
 * queued as keys before the call that raises them.
 */
#include "report/report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/number_format.h"
#include "headless_screen.h"
#include "platform/io_result.h"
#include "platform/printer.h"
#include "platform/process.h"
#include "report/date_time_text.h"
#include "report/report_header.h"
#include "report/table_printer.h"
#include "report/title_box.h"
#include "shell/exit_handler.h"
#include "tui/file_prompts.h"
#include "tui/io_check.h"

namespace zk {
namespace {

// Binary mode keeps form feeds and control bytes exactly as they were written.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string tempPath(const std::string& name) {
  // Falls back to /tmp/ when the test framework gives no temporary directory.
  return (::testing::TempDir().empty() ? std::string("/tmp/") : ::testing::TempDir()) + name;
}

// Fills 83 symbols: 26 upper-case and 26 lower-case letters, then codes 33-47 (15), 58-64 (7),
// 91-96 (6) and 123-125 (3). Row 53 gets '!', row 68 ':', row 75 '[' and row 83 '}'.
void fillPlotSymbols() {
  auto& sym = runState().plotSymbols;
  int k = 0;
  for (int c = 'A'; c <= 'Z'; ++c) sym[k++] = static_cast<char>(c);
  for (int c = 'a'; c <= 'z'; ++c) sym[k++] = static_cast<char>(c);
  for (auto [lo, hi] : {std::pair{33, 47}, {58, 64}, {91, 96}, {123, 125}})
    for (int c = lo; c <= hi; ++c) sym[k++] = static_cast<char>(c);
}

// A sink whose answers a test scripts.
class ScriptedSink : public ReportSink {
 public:
  // Only writes that succeed are appended, so lost text never shows up here.
  std::string written;
  // A nonzero value plays a platform::io error code for each write.
  int writeResult = 0;  // returned by every write
  // ready() is false while the count is still positive. It counts down on each call, so with 2 the
  // answers are false, false, then true.
  int notReadyCount = 0;
  // Counts every call, failed ones included, so tests can prove that later text is no longer sent.
  int writes = 0;
  int write(std::string_view bytes) override {
    ++writes;
    if (writeResult == 0) written.append(bytes);
    return writeResult;
  }
  // Closing always succeeds, so only write errors reach the report.
  int close() override { return 0; }
  bool ready() override { return notReadyCount-- <= 0; }
};

class ReportChannel : public testing::HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    fillPlotSymbols();
    // A fixed clock keeps the header date and time identical on every run, which the golden file
    // needs.
    platform::setFixedClock(platform::DateTime{1990, 3, 5, 1, 9, 5, 7, 0});
  }
  void TearDown() override {
    platform::setFixedClock(std::nullopt);
    HeadlessScreenTest::TearDown();
  }
  // A report writing into `out`.
  void openInto(Report& r, std::string& out) { r.open(makeStringSink(out)); }
};

TEST(ReportField, LabelsAreCutAndRightAligned) {
  // A label gets width minus one characters, right-aligned, plus a trailing blank: "QUERCUS" in 6
  // becomes "QUERC ". Width 1 leaves only the blank.
  EXPECT_EQ(fieldText("QUERCUS", 6), "QUERC ");
  EXPECT_EQ(fieldText("ABIES", 9), "   ABIES ");
  EXPECT_EQ(fieldText("", 4), "    ");
  EXPECT_EQ(fieldText("XY", 1), " ");
}

TEST(PrinterCodes, OnlyTextsWithABackslashSendBytes) {
  struct Case {
    const char* codes;
    std::string bytes;
  } cases[] = {
      {"\\15", std::string("\x0f")},
      {"\\27\\69", std::string("\x1b\x45")},
      {"27 69", ""},  // no backslash: nothing
      {"", ""},
      {"bold\\27\\69", std::string("\x1b\x45")},  // text before the first backslash
      {"\\1234", std::string("\x7b")},            // a fourth digit is dropped: 123
      {"\\300", std::string("\x2c")},             // 300 mod 256 = 44
      {"\\27\\", std::string("\x1b\x00", 2)},     // an empty last number sends 0
      {"\\15\\27\\83\\0\\27\\65\\6", std::string("\x0f\x1b\x53\x00\x1b\x41\x06", 7)},
      {"\\2 7\\6x9", std::string("\x1b\x45")},  // other characters are ignored
  };
  for (const Case& c : cases) EXPECT_EQ(printerCodeBytes(c.codes), c.bytes) << c.codes;
}

TEST(DateTimeText, TwelveHourClockAndPaddedDay) {
  struct Case {
    int hour, minute, second;
    const char* text;
  } cases[] = {
      {0, 7, 3, "12:07:03am"},  {13, 0, 0, " 1:00:00pm"},   {9, 5, 7, " 9:05:07am"},
      {12, 0, 0, "12:00:00pm"}, {11, 59, 59, "11:59:59am"}, {23, 10, 0, "11:10:00pm"},
  };
  for (const Case& c : cases) {
    platform::DateTime t;
    t.hour = c.hour;
    t.minute = c.minute;
    t.second = c.second;
    EXPECT_EQ(timeText(t), c.text) << c.hour << ":" << c.minute << ":" << c.second;
  }
  // The day is padded to two places after the month name.
  EXPECT_EQ(dateText(platform::DateTime{1990, 3, 5}), "March  5, 1990");
  EXPECT_EQ(dateText(platform::DateTime{2024, 12, 25}), "December 25, 2024");
}

TEST(ColumnBlocks, BlocksFillThePageAndHoldAtLeastOneColumn) {
  auto text = [](const std::vector<ColumnBlock>& blocks) {
    std::string s;
    for (auto b : blocks) s += std::to_string(b.first) + "-" + std::to_string(b.last) + " ";
    return s;
  };
  // A block holds floor(page width / column width) columns: 70 / 9 = 7 and 65 / 9 = 7, so 20
  // columns split into 1-7, 8-14 and 15-20. A column wider than the page still gets a block of its
  // own.
  EXPECT_EQ(text(columnBlocks(20, 80 - 10, 9)), "1-7 8-14 15-20 ");
  EXPECT_EQ(text(columnBlocks(7, 70, 9)), "1-7 ");
  EXPECT_EQ(text(columnBlocks(3, 70, 100)), "1-1 2-2 3-3 ");  // wider than the page
  EXPECT_EQ(text(columnBlocks(0, 70, 9)), "");
  EXPECT_EQ(text(columnBlocks(20, 80 - 15, 9)), "1-7 8-14 15-20 ");
}

TEST_F(ReportChannel, PrintMatrixWritesBlocksOfColumns) {
  std::vector<std::string> cols, rows = {"ROW1", "SECONDROWLONG"};
  for (int i = 1; i <= 20; ++i) cols.push_back("C" + std::to_string(i));
  // screenOutput is cleared directly, without recomputing, so nothing is echoed while the string
  // sink still gets every line.
  settings().outputDestination = 5;
  settings().screenOutput = false;
  std::string out;
  Report r;
  openInto(r, out);
  // The element callback takes the row first and the column second: row 1 of C1 is 101. The two
  // counts are columns, then rows.
  printMatrix(
      r, cols, rows, [](int j, int i) { return j * 100.0 + i; }, 20, 2,
      TableOptions{"TITLE", 9, 3});
  std::istringstream in(out);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // Four leading lines (two blanks, the title and a blank), then five lines for each of the three
  // blocks: header, blank, two rows and a trailing blank.
  ASSERT_EQ(lines.size(), 4u + 3 * 5);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "TITLE");
  EXPECT_EQ(lines[3], "");
  // The header leaves the 9-character label column empty, then right-aligns each column label in
  // its width.
  EXPECT_EQ(lines[4], std::string(9, ' ') +
                          "      C1       C2       C3       C4       C5       C6       C7 ");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "ROW1          101      102      103      104      105      106      107 ");
  // Row labels are cut to fit the 9-character label column, so "SECONDROWLONG" prints as
  // "SECONDRO".
  EXPECT_EQ(lines[7], "SECONDRO      201      202      203      204      205      206      207 ");
  EXPECT_EQ(lines[8], "");
  EXPECT_EQ(lines[9].substr(9, 9), "      C8 ");
  EXPECT_EQ(lines[14],
            std::string(9, ' ') + "     C15      C16      C17      C18      C19      C20 ");
  EXPECT_EQ(lines[17], "SECONDRO      215      216      217      218      219      220 ");
  EXPECT_EQ(lines[18], "");
}

TEST_F(ReportChannel, PrintMatrixAppliesOrdersPlotSymbolsAndWideColumns) {
  settings().screenOutput = false;
  const std::vector<std::string> cols = {"A", "B", "C"}, rows = {"R1", "R2", "R3"};
  auto element = [](int j, int i) { return j * 10.0 + i; };
  // Width 5 with one decimal still drops the decimals of whole numbers, so 32 prints as "   32 ".
  auto print = [&](bool sorted, bool axisOrder, bool plot, int width) {
    std::string out;
    Report r;
    openInto(r, out);
    r.sortOrder.map = {3, 1, 2};
    r.columnSortOrder.map = {2, 3, 1};
    // The option flags are sorted order, axis order and the plot column; the map fields set the
    // row and column orders.
    printMatrix(r, cols, rows, element, 3, 3, TableOptions{"T", width, 1, sorted, axisOrder, plot});
    return out;
  };
  // Sorted: rows 3, 1, 2 and columns 2, 3, 1, labels with them.
  EXPECT_EQ(print(true, false, false, 5),
            "\n\nT\n\n"
            "            B    C    A \n\n"
            "R3         32   33   31 \n"
            "R1         12   13   11 \n"
            "R2         22   23   21 \n\n");
  // Axis order: value columns follow sortOrder, labels stay in printed order.
  EXPECT_EQ(print(false, true, false, 5),
            "\n\nT\n\n"
            "            A    B    C \n\n"
            "R1         13   11   12 \n"
            "R2         23   21   22 \n"
            "R3         33   31   32 \n\n");
  // PLOT column with the symbols of rows 1.., and one column per block when
  // the column is wider than the page.
  const std::string wide = print(false, false, true, 70);
  EXPECT_NE(wide.find(std::string(9, ' ') + "PLOT" + std::string(68, ' ') + "A \n\n"),
            std::string::npos);
  // Row 2 carries plot symbol B, the second symbol, in the PLOT column.
  EXPECT_NE(wide.find("R2         B " + std::string(67, ' ') + "21 \n"), std::string::npos);
  EXPECT_NE(wide.find(std::string(68, ' ') + "C \n"), std::string::npos);
  // With user labels the PLOT column is left out.
  settings().userLabels = true;
  EXPECT_EQ(print(false, false, true, 5).find("PLOT"), std::string::npos);
}

TEST_F(ReportChannel, PlotSymbolsRunThroughEightyThreeCharacters) {
  EXPECT_EQ(plotSymbolOfRow(1), 'A');
  EXPECT_EQ(plotSymbolOfRow(27), 'a');
  EXPECT_EQ(plotSymbolOfRow(53), '!');
  EXPECT_EQ(plotSymbolOfRow(68), ':');
  EXPECT_EQ(plotSymbolOfRow(75), '[');
  EXPECT_EQ(plotSymbolOfRow(83), '}');
  EXPECT_EQ(plotSymbolOfRow(84), 'A');
}

TEST_F(ReportChannel, EchoGoesToTheCurrentTextWindowOnly) {
  settings().outputDestination = 3;  // File & Screen
  settings().recomputeDerived();
  auto& s = platform::screen();
  // A two-row window: each new line scrolls the earlier one out instead of writing below row 6.
  s.setWindow(1, 5, 80, 6);  // two rows
  std::string out;
  Report r;
  openInto(r, out);
  reportLine(r, "first");
  reportText(r, "second ");
  reportNumber(r, 3.14159, 9, 3);
  reportNewLine(r);
  // reportOnlyLine and reportField reach the sink only; the screen rows show neither the only-line
  // text.
  reportOnlyLine(r, "not on the screen");
  reportField(r, "QUERCUS", 6);
  EXPECT_EQ(out, "first\nsecond    3.142 \nnot on the screen\nQUERC ");
  // Two rows of window: "first" scrolled away, the rest stays inside rows 5..6.
  EXPECT_EQ(row(4), "");
  EXPECT_EQ(row(5), "second    3.142");
  EXPECT_EQ(row(6), "QUERC");
  EXPECT_EQ(row(7), "");

  // With destination File the derived screen flag goes off, so lines after this reach the sink
  // only.
  settings().outputDestination = 1;  // File: nothing on the screen
  settings().recomputeDerived();
  s.clearWindow();
  reportLine(r, "quiet");
  EXPECT_EQ(row(5), "");
}

TEST_F(ReportChannel, ShowStatusLeavesTheCursorBehindTheText) {
  auto& s = platform::screen();
  s.setWindow(1, 5, 80, 25);
  showStatus("READING DATA - ");
  // The trailing blank is not visible in the row text, but the cursor stays after it, so "12"
  // follows with the blank in between.
  EXPECT_EQ(row(8), "READING DATA -");
  s.write("12");
  EXPECT_EQ(row(8), "READING DATA - 12");
}

TEST_F(ReportChannel, TitleBoxShadesEvenTitlesOneMoreOnTheRight) {
  struct Case {
    int analysis;
    int left, right;
  } cases[] = {
      {analysis::Distances, 24, 25},            // "DISTANCES & SIMILARITIES": 24 characters
      {analysis::Correspondence, 25, 25},       // 23 characters
      {analysis::PrincipalComponents, 21, 22},  // 30 with its trailing space
      {analysis::None, 33, 33},                 // "Z E L K"
  };
  for (const Case& c : cases) {
    runState().currentAnalysis = c.analysis;
    showTitleBox();
    const std::string line = platform::screen().rowText(2);
    const std::string title = titleBoxText(c.analysis);
    EXPECT_EQ(line.substr(0, 2), "\xB3 ");
    EXPECT_EQ(line.substr(2, c.left), std::string(c.left, '\xB0')) << title;
    EXPECT_EQ(line.substr(2 + c.left, title.size() + 2), " " + title + " ") << title;
    EXPECT_EQ(line.substr(4 + c.left + title.size(), c.right), std::string(c.right, '\xB0'))
        << title;
    EXPECT_EQ(line.substr(4 + c.left + title.size() + c.right), " \xB3 ") << title;
    EXPECT_EQ(platform::screen().rowText(1).substr(0, 79),
              "\xD5" + std::string(77, '\xCD') + "\xB8");
    // After the box is drawn, the text window starts on row 5.
    EXPECT_EQ(platform::screen().window().top, 5);
  }
}

// Settings and run state of the small report the golden file holds.
void smallReportRun(Report& r) {
  // The header follows the current analysis and transpose setting, and shows the input file name
  // given here.
  runState().currentAnalysis = analysis::PrincipalComponents;
  settings().transposeData = true;
  inputFileName() = "/data/DUNE.ZKS";
  ReportHeaderFacts facts{"Dune meadow vegetation", 3, 12};
  writeReportHeader(r, facts);
  std::vector<std::string> cols, rows = {"Achimill", "Agrostol", "Airaprae"};
  for (int i = 1; i <= 12; ++i) cols.push_back("SITE" + std::to_string(i));
  printMatrix(
      r, cols, rows,
      [](int j, int i) {
        // Row 2, column 3 is not computable and prints as stars; row 3, column 1 falls below 10^-3
        // and prints in scientific form.
        if (j == 2 && i == 3) return kNotComputable;
        if (j == 3 && i == 1) return 0.0004;
        // Column 12 is shifted by -200000, so its cells grow past the 9-character field.
        return j * 1.5 + i / 8.0 - (i == 12 ? 200000 : 0);
      },
      12, 3, TableOptions{"RAW DATA ", 9, 3, false, false, true});
  reportLine(r, "Sample         Index   Evenness  Number of species");
}

TEST_F(ReportChannel, CompleteSmallReportMatchesTheGoldenFile) {
  const std::string path = tempPath("h4_small_report.out");
  settings().outputDestination = 1;
  settings().recomputeDerived();
  // Start codes go only to the printer, so the golden file holds none of them.
  settings().printerStartCodes = "\\27\\69";  // only for the printer
  int rc = -1;
  Report r;
  r.open(createFileSink(path, rc), "/data/DUNE.OUT");
  ASSERT_EQ(rc, 0);
  smallReportRun(r);
  type("x");  // the key at "ANALYSIS FINISHED"
  // finishAnalysis shows ANALYSIS FINISHED, waits for one key and closes the report.
  finishAnalysis(r);
  EXPECT_FALSE(r.isOpen());
  EXPECT_EQ(terminal.pending(), 0u);
  EXPECT_NE(platform::screen().rowText(4).find("ANALYSIS FINISHED"), std::string::npos);
  const std::string golden = std::string(ZK_GOLDEN_DIR) + "/small_report.out";
  // When ZK_UPDATE_GOLDEN is set the golden file is rewritten from this output first, so the
  // comparison that follows matches by construction.
  if (std::getenv("ZK_UPDATE_GOLDEN")) {
    std::ofstream(golden, std::ios::binary) << readFile(path);
  }
  EXPECT_EQ(readFile(path), readFile(golden));
}

TEST_F(ReportChannel, PrinterGetsStartAndResetCodesAroundTheReport) {
  const std::string path = tempPath("h4_printer.prn");
  std::remove(path.c_str());
  ::setenv("ZELK_PRINTER", path.c_str(), 1);
  settings().outputDestination = 2;
  settings().recomputeDerived();
  settings().printerStartCodes = "\\27\\69";
  settings().printerResetCodes = "\\27\\64";
  runState().currentAnalysis = analysis::Diversity;
  Report r;
  r.open(makePrinterSink(reportPrinter()));
  writeReportHeader(r, ReportHeaderFacts{"", 2, 3});
  reportLine(r, "body");
  type(" ");
  finishAnalysis(r);
  ::unsetenv("ZELK_PRINTER");
  const std::string bytes = readFile(path);
  // The start code bytes come first, then the header, which opens with '*'.
  EXPECT_EQ(bytes.substr(0, 3), "\x1b\x45*");
  EXPECT_NE(bytes.find("Output directed to printer\n"), std::string::npos);
  EXPECT_NE(bytes.find("\nDIVERSITY INDICES\n=================\nFile of 2 rows x 3 columns\n\n\n"),
            std::string::npos);
  // The Diversity header has no Tolerance line.
  EXPECT_EQ(bytes.find("Tolerance"), std::string::npos);
  // The report ends with a form feed and newline, then the reset code bytes.
  EXPECT_EQ(bytes.substr(bytes.size() - 4), "\f\n\x1b\x40");
  EXPECT_EQ(row(1), "");  // nothing of the report on the screen
}

TEST_F(ReportChannel, PrinterNotReadyAsksUntilReadyOrEscape) {
  settings().outputDestination = 4;  // Printer & Screen
  settings().recomputeDerived();
  settings().printerStartCodes = "\\15";
  runState().currentAnalysis = analysis::Cluster;
  {
    auto sink = std::make_unique<ScriptedSink>();
    ScriptedSink* s = sink.get();
    // Two not-ready answers mean two prompts, answered by 'a' and 'b'. The third check succeeds
    // and the header is written with the start byte first.
    s->notReadyCount = 2;
    Report r;
    r.open(std::move(sink));
    type("ab");
    writeReportHeader(r, ReportHeaderFacts{"", 1, 1});
    EXPECT_TRUE(runState().proceed);
    EXPECT_EQ(terminal.pending(), 0u);
    EXPECT_EQ(s->written.substr(0, 2), "\x0f*");
    EXPECT_EQ(row(1), "Printer not ready.  Make sure printer is online");
    EXPECT_EQ(row(3), "Press any key to continue (ESC to exit)");
    // The prompt shows again lower down for the second not-ready answer, in the error colour.
    EXPECT_EQ(row(5), "Printer not ready.  Make sure printer is online");
    EXPECT_EQ(platform::screen().cell(1, 1).fg, settings().errorColor);
  }
  {
    auto sink = std::make_unique<ScriptedSink>();
    ScriptedSink* s = sink.get();
    s->notReadyCount = 100;
    Report r;
    r.open(std::move(sink));
    // Escape at the prompt clears proceed, and the report writes nothing at all.
    type("\x1b");
    writeReportHeader(r, ReportHeaderFacts{"", 1, 1});
    EXPECT_FALSE(runState().proceed);
    EXPECT_EQ(s->writes, 0);  // nothing written
  }
}

TEST_F(ReportChannel, PrinterFaultIsClearedAndTheReportGoesOn) {
  settings().screenOutput = false;
  auto sink = std::make_unique<ScriptedSink>();
  ScriptedSink* s = sink.get();
  s->writeResult = platform::io::DeviceWriteFault;
  Report r;
  r.open(std::move(sink));
  // The space dismisses the fault message and n answers the stop question. Printing goes on, but
  // the text of the failed write is lost.
  type(" n");  // a key for the message, then No: go on printing
  reportOnlyText(r, "lost");
  EXPECT_EQ(terminal.pending(), 0u);
  EXPECT_TRUE(runState().proceed);
  s->writeResult = 0;
  reportOnlyText(r, "kept");
  EXPECT_EQ(s->written, "kept");
  bool shown = false, offered = false;
  for (int i = 1; i <= 25; ++i) {
    shown |= row(i) == "Device write fault (probably printer)";
    offered |= row(i) == "Stop printing this report? N";
  }
  EXPECT_TRUE(shown);
  EXPECT_TRUE(offered);
}

TEST_F(ReportChannel, AFailingPrinterCanBeStoppedAfterItsFirstFault) {
  settings().screenOutput = false;
  auto sink = std::make_unique<ScriptedSink>();
  ScriptedSink* s = sink.get();
  s->writeResult = platform::io::OutOfPaper;
  Report r;
  r.open(std::move(sink));
  // The space dismisses the paper message and y stops printing. Every later line is dropped
  // without another write, while proceed stays true.
  type(" y");  // one key for the message, then Yes: stop printing
  for (int line = 0; line < 136; ++line) reportLine(r, "a line of the report");
  EXPECT_EQ(terminal.pending(), 0u);
  EXPECT_EQ(s->writes, 1);  // nothing more is sent
  EXPECT_TRUE(runState().proceed);
  bool stopped = false;
  for (int i = 1; i <= 25; ++i) stopped |= row(i) == "The rest of the report is not printed.";
  EXPECT_TRUE(stopped);
  // Close returns no error here, and the stopped report does not prompt again, so no key is
  // needed.
  r.close();  // the close result is not reported again
  EXPECT_EQ(terminal.pending(), 0u);
}

TEST_F(ReportChannel, AnErrorThatReturnsToTheMenuIsReportedOnce) {
  settings().screenOutput = false;
  auto sink = std::make_unique<ScriptedSink>();
  ScriptedSink* s = sink.get();
  s->writeResult = platform::io::WriteProtected;
  Report r;
  r.open(std::move(sink));
  // A write-protect error is shown once and clears proceed. Later lines and tables are dropped
  // silently.
  type(" ");  // one key for the one message
  reportLine(r, "first");
  EXPECT_FALSE(runState().proceed);
  reportLine(r, "second");  // dropped without asking again
  printMatrix(
      r, {"A"}, {"B"}, [](int, int) { return 1.0; }, 1, 1, TableOptions{"T", 9, 3});
  EXPECT_EQ(s->writes, 1);
  EXPECT_EQ(terminal.pending(), 0u);
  r.close();
}

TEST_F(ReportChannel, ExitHandlerClosesOpenReports) {
  const std::string path = tempPath("h4_closed_at_exit.out");
  int rc = -1;
  Report r;
  r.open(createFileSink(path, rc));
  ASSERT_EQ(rc, 0);
  reportOnlyLine(r, "buffered");
  EXPECT_EQ(readFile(path), "");  // still in the 2048-byte buffer
  // Closes every report that is still open, which flushes the buffered line to disk.
  closeOpenReports();
  EXPECT_FALSE(r.isOpen());
  EXPECT_EQ(readFile(path), "buffered\n");
}

// The exit procedure of the child: the program's exit handler, then the
// screen rows on stderr so the parent can see the message.
void exitAndShowScreen(int code, const platform::FaultLocation* fault) {
  exitHandler(code, fault);
  for (int i = 1; i <= 25; ++i) std::fprintf(stderr, "%s\n", platform::screen().rowText(i).c_str());
}

// Writes to /dev/full fail. Exit code 3 marks a failed open, and 4 marks a run that got past the
// error.
TEST_F(ReportChannel, FullDiskStopsTheProgramWithExitCodeZero) {
  EXPECT_EXIT(
      {
        platform::setExitProcedure(exitAndShowScreen);
        int rc = -1;
        Report r;
        r.open(createFileSink("/dev/full", rc));
        if (rc != 0) std::_Exit(3);
        for (int i = 0; i < 100; ++i) reportOnlyLine(r, std::string(70, 'x'));
        r.close();
        std::_Exit(4);  // never reached: the disk is full
      },
      ::testing::ExitedWithCode(0), "Disk write error, disk may be full");
}

// A single short line stays buffered, so the disk error shows up only in the flush at close.
TEST_F(ReportChannel, FullDiskAtTheFinalFlushStopsToo) {
  EXPECT_EXIT(
      {
        platform::setExitProcedure(exitAndShowScreen);
        int rc = -1;
        Report r;
        r.open(createFileSink("/dev/full", rc));
        reportOnlyLine(r, "short");
        r.close();
        std::_Exit(4);
      },
      ::testing::ExitedWithCode(0), "Disk write error, disk may be full");
}

}  // namespace
}  // namespace zk
