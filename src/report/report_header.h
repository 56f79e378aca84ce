// The head and the tail of every report: the printer check, the banner and
// the analysis header at the start; the closing line, the printer reset and
// the closing of the run's files at the end.
#pragma once
#include <string>
#include <vector>

#include "report/report.h"

namespace platform {
class OutputFile;
}

namespace zk {

// What the header says about the run's data (the input file name comes from
// the file prompts).
struct ReportHeaderFacts {
  std::string title;  // the data set's title line (may be empty)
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

struct FinishOptions {
  // Data manipulation that ran the spreadsheet editor ends without the
  // "ANALYSIS FINISHED" wait.
  bool ranDataEditor = false;
  // The run's other output files (matrix output, tree order), closed after
  // the report when open.
  std::vector<platform::OutputFile*> outputFiles;
};

// The line between "ANALYSIS FINISHED" and "Press any key to continue..."
// (where a blank line stood) when there is a report to view, and the viewer's name for the screen
// text.
inline constexpr const char* kViewReportLine = "Press V to view the report";
inline constexpr const char* kScreenOutputName = "Screen output of the last run";

// Except in data manipulation: report stream only, a blank line, "Analysis
// finished at - " and the time, a line holding only a form feed, then the
// printer reset codes for the printer destinations. Then the input data
// file, the report and the run's other output files are closed (results to
// checkIo), and (unless the data editor ran) the screen
// shows "ANALYSIS FINISHED" and waits for a key. When the run had a report
// open, a line says that V views it: the report file for the File
// destinations, else the run's screen text (echoedLines); leaving the viewer
// returns to the same wait, and any other key ends it. Without a report file
// and without screen text there is nothing to view and no such line.
void finishAnalysis(Report& report, const FinishOptions& options = {});

}  // namespace zk
