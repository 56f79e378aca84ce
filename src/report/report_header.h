// The head and the tail of every report: the printer check, the banner and
// the analysis header at the start; the closing line, the printer reset and
// the closing of the run's files at the end.
#pragma once
#include <string>
#include <vector>

#include "report/report.h"

namespace zk {

// What the header says about the run's data.
struct ReportHeaderFacts {
  std::string inputFileName;  // full name of the input data file
  std::string title;          // the data set's title line (may be empty)
  int rows = 0;
  int columns = 0;
};

// The analysis name of the report header by currentAnalysis (1..6), else empty.
std::string reportAnalysisName(int analysis);

// The printer check and start codes (destinations Printer and Printer &
// Screen), the banner and the analysis header (report stream only, never
// echoed); resets sortOrder and columnSortOrder. When the printer is not
// ready the user is asked to make it ready; Escape clears `proceed` and
// nothing is written. Reads currentAnalysis and Settings.
void writeReportHeader(Report& report, const ReportHeaderFacts& facts);

// Something else the run wrote and finishAnalysis closes (a matrix output or
// tree order file, the input data file).
class RunFile {
 public:
  virtual ~RunFile() = default;
  // Closes the file when it is open; I/O results go to checkIo.
  virtual void closeIfOpen() = 0;
};

struct FinishOptions {
  // Data manipulation that ran the spreadsheet editor ends without the
  // "ANALYSIS FINISHED" wait.
  bool ranDataEditor = false;
  // Closed in this order after the report.
  std::vector<RunFile*> files;
};

// Except in data manipulation: report stream only, a blank line, "Analysis
// finished at - " and the time, a line holding only a form feed, then the
// printer reset codes for the printer destinations. Then the report and the
// run's other files are closed, and (unless the data editor ran) the screen
// shows "ANALYSIS FINISHED" and waits for a key.
void finishAnalysis(Report& report, const FinishOptions& options = {});

}  // namespace zk
