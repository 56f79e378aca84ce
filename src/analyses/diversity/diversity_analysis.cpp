/*
 * Runs the diversity analysis through AnalysisRun, which holds the input, options, work space,
 * array, report and finish. The steps must come in this order: open the input and choose options,
 * prepare the work space before creating the array, and read the data before the table is written.
 * writeIndexTable then evaluates each column as one sample and writes its line.
 */
#include "analyses/diversity/diversity_analysis.h"

#include <vector>

#include "analyses/common/analysis_run.h"
#include "analyses/diversity/diversity_indices.h"
#include "analyses/diversity/diversity_menus.h"
#include "analyses/diversity/diversity_table.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "data/data_reader.h"
#include "data/data_set.h"
#include "report/report.h"
#include "report/report_header.h"
#include "report/table_printer.h"
#include "store/big_array.h"
#include "store/work_space.h"
#include "tui/file_prompts.h"
#include "tui/io_check.h"

namespace zk {

namespace {

// The table: one row or error line per sample (column), in column order.
// Stops early when a report write sent the user back to the main menu.
void writeIndexTable(Report& report, const DataSet& data, BigArray& values) {
  const Settings& st = settings();
  const DiversityIndex index = diversityIndexOf(st.diversityIndex);
  const LogBase base = logBaseOf(st.logBase);
  writeDiversityHeading(report, index);
  // One buffer of rows values, refilled for every column.
  std::vector<double> sample(static_cast<std::size_t>(data.rows));
  // Checking proceed stops the table once a report write has sent the user back to the main menu.
  for (int c = 1; c <= data.columns && runState().proceed; ++c) {
    getColumn(values, 1, c, sample);
    const SampleResult result = evaluateSample(sample, index, base);
    writeDiversitySample(report, data.columnLabels[static_cast<std::size_t>(c - 1)], result, index,
                         st.resultsDecimals);
  }
}

}  // namespace

void runDiversityAnalysis() {
  AnalysisRun run(analysis::Diversity);
  // A failure in these steps returns at once, without finish.
  if (!run.openInput() || !run.chooseOptions(diversityDefaults())) return;
  DataSet& data = run.data();
  if (!run.prepareWorkSpace(data.rows, data.columns)) return;
  const PageGeometry& g = run.geometry();
  BigArray& values = run.createArray(0, g.pagesDown, g.pagesAcross, run.budget());

  if (run.readRawData(0, -1, ReadOptions{true, false})) {
    Report& report = run.report();
    reportOnlyLine(report, logBaseReportLine(logBaseOf(settings().logBase)));
    showStatus("CALCULATING...");
    writeIndexTable(report, data, values);
  }
  // Runs whenever the array exists, even after a failed read, so it is disposed of.
  run.finish();
}

}  // namespace zk
