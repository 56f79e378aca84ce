/*
 * Writes the start and end of each analysis report and runs the screen at the end of a run.
 * writeReportHeader checks the printer when a printer destination is set, sends its start codes,
 * writes the banner and the analysis header with reportOnlyLine so none of it is echoed, and then
 * clears the report's row and column orders. finishAnalysis writes the closing lines and works out
 * what the V key can show before anything is closed. It then closes the input file, the report and
 * the other output files, and waits for keys so the viewer can be opened more than once. Both read
 * the current analysis from the shared run state and the destination from the shared settings.
 */
#include "report/report_header.h"

#include "core/number_format.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "report/date_time_text.h"
#include "tui/colours.h"
#include "tui/file_prompts.h"
#include "tui/io_check.h"
#include "tui/prompts.h"
#include "tui/report_viewer.h"

namespace zk {

namespace {

// True for both printer destinations. writeReportHeader uses it to decide on the readiness check
// and start codes, and finishAnalysis uses it to decide on the reset codes.
bool toPrinter() {
  const auto d = static_cast<OutputDestination>(settings().outputDestination);
  return d == OutputDestination::Printer || d == OutputDestination::PrinterAndScreen;
}

// True for both file destinations. Only then does finishAnalysis offer the output file to the
// viewer instead of the echoed screen text.
bool toFile() {
  const auto d = static_cast<OutputDestination>(settings().outputDestination);
  return d == OutputDestination::File || d == OutputDestination::FileAndScreen;
}

// ScreenOnly breaks out of the switch to the final return, and so does any value outside the
// enumeration.
std::string destinationLine(const Report& report) {
  switch (static_cast<OutputDestination>(settings().outputDestination)) {
    case OutputDestination::File:
    case OutputDestination::FileAndScreen:
      return "Output file name - " + report.outputFileName();
    case OutputDestination::Printer:
    case OutputDestination::PrinterAndScreen:
      return "Output directed to printer";
    case OutputDestination::ScreenOnly:
      break;
  }
  return "Output directed to screen";
}

// Asks until the printer is ready; false when the user gave up with Escape.
bool waitForPrinter(Report& report) {
  auto& s = platform::screen();
  // Each pass turns the error colour on and back off before reading the key. Any key other than
  // Escape checks the printer again.
  while (!report.sinkReady()) {
    toggleErrorColour();
    beep();
    s.writeLine("Printer not ready.  Make sure printer is online");
    s.writeLine();
    s.write("Press any key to continue (ESC to exit) ");
    toggleErrorColour();
    if (readKey() == platform::keys::Esc) return false;
    s.write("\n\n");
  }
  return true;
}

// Only these three analyses get the eigenanalysis tolerance line in the header.
bool eigenAnalysis(int analysis) {
  return analysis == analysis::PrincipalComponents || analysis == analysis::PrincipalCoordinates ||
         analysis == analysis::Correspondence;
}

}  // namespace

// Data manipulation and any other number give an empty string, so the header then prints an empty
// name line and an empty underline.
std::string reportAnalysisName(int a) {
  switch (a) {
    case analysis::PrincipalComponents:
      return "PRINCIPAL COMPONENTS ANALYSIS";
    case analysis::PrincipalCoordinates:
      return "PRINCIPAL COORDINATES ANALYSIS";
    case analysis::Correspondence:
      return "CORRESPONDENCE ANALYSIS";
    case analysis::Distances:
      return "SIMILARITY AND DISTANCE COEFFICIENTS";
    case analysis::Cluster:
      return "CLUSTER ANALYSIS";
    case analysis::Diversity:
      return "DIVERSITY INDICES";
    default:
      return "";
  }
}

void writeReportHeader(Report& report, const ReportHeaderFacts& facts) {
  const Settings& st = settings();
  const int analysis = runState().currentAnalysis;
  const std::string name = reportAnalysisName(analysis);

  // On Escape nothing is written and proceed is cleared, so the caller stops at its next proceed
  // test. The sort orders are left as they were in that case.
  if (toPrinter()) {
    if (!waitForPrinter(report)) {
      runState().proceed = false;
      return;
    }
    sendPrinterCodes(report, st.printerStartCodes);
  }
  // The banner ends with an empty line and the next statement adds another, so two blank lines
  // come before the analysis name.
  for (const std::string& line :
       {std::string("*********************"), std::string("*****  Z E L K  *****"),
        std::string("*********************"), std::string("Ver. 2.0a"), std::string(),
        "Date of analysis - " + currentDateText(), "Time of analysis - " + currentTimeText(),
        std::string(), "Input file name  - " + inputFileName(), destinationLine(report),
        std::string()})
    reportOnlyLine(report, line);

  reportOnlyLine(report, "");
  reportOnlyLine(report, name);
  // The underline is as long as the name, e.g. 16 '=' under CLUSTER ANALYSIS.
  reportOnlyLine(report, std::string(name.size(), '='));
  if (!facts.title.empty()) {
    reportOnlyLine(report, "");
    reportOnlyLine(report, facts.title);
    reportOnlyLine(report, "");
  }
  std::string dims = "File of " + formatInteger(facts.rows) + " rows x " +
                     formatInteger(facts.columns) + " columns";
  // The transpose note goes on the same line as the row and column counts.
  if (st.transposeData) dims += " will be transposed before analysis";
  reportOnlyLine(report, dims);
  reportOnlyLine(report, "");
  if (eigenAnalysis(analysis)) {
    reportOnlyLine(report,
                   "Tolerance of eigenanalysis set at " + formatReal(st.eigenTolerance, 7, -1));
    reportOnlyLine(report, "");
  }
  reportOnlyLine(report, "");

  // Done last, so this run's tables use identity orders until the sorting code fills them. An
  // empty map sends each j to itself.
  report.sortOrder.reset();
  report.columnSortOrder.reset();
}

void finishAnalysis(Report& report, const FinishOptions& options) {
  // Data manipulation writes no closing lines. When the data editor also ran, it skips the final
  // screen wait too.
  const bool manipulation = runState().currentAnalysis == analysis::ManipulateData;
  if (!manipulation && report.isOpen()) {
    reportOnlyLine(report, "");
    reportOnlyLine(report, "Analysis finished at - " + currentTimeText());
    // The form-feed line ends the printed page before the reset codes are sent.
    reportOnlyLine(report, "\f");
    if (toPrinter()) sendPrinterCodes(report, settings().printerResetCodes);
  }
  // What V shows, taken before the report is closed: the report file for the
  // File destinations, else the run's screen text (when there is any: data
  // manipulation's report takes only what it prints on the screen).
  const std::string reportFile =
      report.isOpen() && toFile() ? report.outputFileName() : std::string();
  // Both values are taken while the report is still open, because isOpen is false after
  // report.close below.
  const std::vector<std::string> screenText =
      report.isOpen() && reportFile.empty() ? echoedLines() : std::vector<std::string>();
  const bool viewable = !reportFile.empty() || !screenText.empty();
  // Files are closed in this order: input data file, report, then the run's other files. Each
  // result goes to checkIo, which can end the program on a full disk.
  if (inputFile().isOpen()) checkIo(inputFile().close());
  report.close();
  for (platform::OutputFile* f : options.outputFiles)
    if (f && f->isOpen()) checkIo(f->close());
  if (!(manipulation && options.ranDataEditor)) {
    auto& s = platform::screen();
    showStatus("ANALYSIS FINISHED");
    s.writeLine();
    // With nothing to view, a single key ends the function.
    if (!viewable) {
      pressAnyKey();
      return;
    }
    // On the line left blank before, so the screen scrolls no further.
    s.write(kViewReportLine);
    // Upper- or lower-case V opens the viewer, then readKey waits again on the same screen. Any
    // other key ends the loop.
    platform::Key key = pressAnyKey();
    // The viewer gives the screen back as it was, still waiting for the key.
    while (key.ch == 'V' || key.ch == 'v') {
      if (!reportFile.empty()) {
        // A nonzero result from the file viewer adds its own prompt before the next key is read.
        if (viewReportFile(reportFile) != 0) {
          s.writeLine();
          s.write("Press any key to continue...");
        }
      } else {
        viewReport(MemoryReportLines(screenText), kScreenOutputName);
      }
      key = readKey();
    }
  }
}

}  // namespace zk
