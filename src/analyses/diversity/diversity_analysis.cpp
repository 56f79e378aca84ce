#include "analyses/diversity/diversity_analysis.h"

#include <vector>

#include "analyses/diversity/diversity_indices.h"
#include "analyses/diversity/diversity_menus.h"
#include "analyses/diversity/diversity_table.h"
#include "data/data_reader.h"
#include "data/data_set.h"
#include "report/report.h"
#include "report/report_header.h"
#include "report/table_printer.h"
#include "shell/io_check.h"
#include "shell/run_state.h"
#include "shell/settings.h"
#include "store/big_array.h"
#include "store/work_space.h"
#include "tui/file_prompts.h"

namespace zk {

namespace {

// The table: one row or error line per sample (column), in column order.
// Stops early when a report write sent the user back to the main menu.
void writeIndexTable(Report& report, const DataSet& data, BigArray& values) {
  const Settings& st = settings();
  const DiversityIndex index = diversityIndexOf(st.diversityIndex);
  const LogBase base = logBaseOf(st.logBase);
  writeDiversityHeading(report, index);
  std::vector<double> sample(static_cast<std::size_t>(data.rows));
  for (int c = 1; c <= data.columns && runState().proceed; ++c) {
    getColumn(values, 1, c, sample);
    const SampleResult result = evaluateSample(sample, index, base);
    writeDiversitySample(report, data.columnLabels[static_cast<std::size_t>(c - 1)], result, index,
                         st.resultsDecimals);
  }
}

}  // namespace

void runDiversityAnalysis() {
  RunState& run = runState();
  const Settings& st = settings();

  DataSet data;
  if (!openAnalysisData(data)) return;

  Report report;
  const ReportHeaderFacts facts{data.title, data.rows, data.columns};
  AnalyticalDefaults& defaults = diversityDefaults();
  defaults.menu.selected = 1;  // each run opens the menu on its first item
  if (runAnalyticalDefaults(defaults, report, facts) == DefaultsChoice::Quit) return;

  const WorkSpace space = prepareWorkSpace(analysis::Diversity, data.rows, data.columns);
  if (!run.proceed) {
    report.close();
    if (inputFile().isOpen()) checkIo(inputFile().close());
    return;
  }
  const PageGeometry& g = space.geometry;
  BigArrayHandle values;
  createBigArray(values, workFilePath(0), g.pageSide, g.pageSide, g.pagesDown, g.pagesAcross,
                 kRealSize, space.budget());

  showStatus("READING DATA - ");
  readRawData(data, *values, nullptr, &report);
  if (run.proceed && st.printData) {
    printMatrix(
        report, data.columnLabels, data.rowLabels,
        [&values](int row, int column) { return getElement(values, row, column); }, data.columns,
        data.rows, false, false, false, data.tableTitle, st.dataColumnWidth, st.dataDecimals);
  }
  if (run.proceed) {
    reportOnlyLine(report, logBaseReportLine(logBaseOf(st.logBase)));
    showStatus("CALCULATING...");
    writeIndexTable(report, data, *values);
  }

  disposeBigArray(values, false);
  deleteWorkFiles({0});
  finishAnalysis(report);
}

}  // namespace zk
