/*
 * Applies the transformation chosen in the settings in place to an analysis's data array and, in
 * correspondence analysis, to a second array in step with it. For the log-ratio, the column pass
 * runs on each array first; then rows are transformed one by one, with progress written at one
 * fixed screen spot. The first failure shows the fault lines and clears proceed; success records
 * the printed table or the title in the report.
 */
#include "data/transform_data.h"

#include <optional>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "core/settings.h"
#include "data/big_array_matrix.h"
#include "data/transform.h"
#include "platform/screen.h"
#include "report/table_printer.h"
#include "tui/colours.h"

namespace zk {

namespace {

// Labels are numbered from 1; an index of 0 or past the list gives an empty label, e.g. the row of
// a ZeroColumnTotal status, which stays 0.
std::string labelAt(const std::vector<std::string>& labels, int index) {
  return index >= 1 && static_cast<size_t>(index) <= labels.size()
             ? labels[static_cast<size_t>(index - 1)]
             : std::string();
}

void showFault(const TransformStatus& status, TransformKind kind, const DataSet& dataSet) {
  auto& s = platform::screen();
  beep();
  s.write("\n\n");
  toggleErrorColour();
  for (const std::string& line :
       transformFaultLines(status, kind, labelAt(dataSet.rowLabels, status.row),
                           labelAt(dataSet.columnLabels, status.column)))
    s.writeLine(line);
  toggleErrorColour();
}

}  // namespace

void transformData(Report& report, BigArray& data, BigArray* second, const DataSet& dataSet) {
  RunState& run = runState();
  const Settings& st = settings();
  const auto kind = static_cast<TransformKind>(st.transform);
  // Only kinds from Log10 up to, but not including, None transform anything.
  if (kind < TransformKind::Log10 || kind >= TransformKind::None) return;
  const int rows = dataSet.rows, columns = dataSet.columns;
  const bool logRatio = kind == TransformKind::CentredLogRatio;

  BigArrayMatrix first(data);
  std::optional<BigArrayMatrix> copy;
  if (second && run.currentAnalysis == analysis::Correspondence) copy.emplace(*second);

  auto& s = platform::screen();
  showStatus(transformStatusText(kind));
  // Every "Column j" and "Row i" is rewritten from this spot, right after the status text.
  const int x0 = s.whereX(), y0 = s.whereY();
  const auto showColumn = [&](int j) {
    s.gotoXY(x0, y0);
    s.write("Column " + std::to_string(j));
  };

  // Pass 1 of the log-ratio closes each copy; the copy's pass leaves its own
  // column means, which pass 2 then applies to both (the copies hold the
  // same values).
  std::vector<double> columnMeanLog;
  TransformStatus status;
  if (logRatio) {
    status = closeLogRatioColumns(first, rows, columns, columnMeanLog, showColumn);
    if (status.ok() && copy)
      status = closeLogRatioColumns(*copy, rows, columns, columnMeanLog, showColumn);
  }
  for (int i = 1; i <= rows && status.ok(); ++i) {
    if (logRatio) {
      // Eight columns back overwrites "Pass 1, " with "Pass 2,", and clearing to the end wipes the
      // previous number.
      s.gotoXY(x0 - 8, y0);
      s.write("Pass 2,");
      s.clearToEol();
    }
    s.gotoXY(x0, y0);
    s.write("Row " + std::to_string(i));
    status = transformRow(first, i, columns, kind, columnMeanLog);
    if (status.ok() && copy) status = transformRow(*copy, i, columns, kind, columnMeanLog);
  }
  if (!status.ok()) {
    showFault(status, kind, dataSet);
    // A cleared proceed stops the analysis, and the report gets nothing.
    run.proceed = false;
    return;
  }

  const std::string title(transformTitle(kind));
  if (st.printTransformedData) {
    printMatrix(
        report, dataSet.columnLabels, dataSet.rowLabels,
        [&data](int r, int c) { return getElement(data, r, c); }, columns, rows,
        resultsTable(title));
  } else if (run.currentAnalysis != analysis::ManipulateData) {
    reportOnlyLine(report, title);
  }
}

}  // namespace zk
