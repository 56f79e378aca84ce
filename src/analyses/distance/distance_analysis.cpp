/*
 * Runs the distance analysis. It opens the input, the options and, if asked, a matrix output file,
 * then builds two work-file arrays: the data, M x N, and the result, N x N. After the raw data are
 * read into the first, computeAndPrint prepares, computes and prints in that order, because
 * preparation may replace the data with ranks and printing reads the filled result. The matrix
 * file is written last, from the result array.
 */
#include "analyses/distance/distance_analysis.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "analyses/common/analysis_run.h"
#include "analyses/distance/coefficient_matrix.h"
#include "analyses/distance/coefficients.h"
#include "analyses/distance/distance_menus.h"
#include "analyses/distance/matrix_file.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "data/big_array_matrix.h"
#include "data/data_reader.h"
#include "data/data_set.h"
#include "data/transform_data.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "report/option_menus.h"
#include "report/report.h"
#include "report/report_header.h"
#include "report/table_printer.h"
#include "store/big_array.h"
#include "store/work_space.h"
#include "tui/colours.h"
#include "tui/file_prompts.h"
#include "tui/io_check.h"

namespace zk {

namespace {

// "Column " and the number right-aligned in 3, at `column` of the status line.
void showColumnAt(int column, int j) {
  auto& s = platform::screen();
  std::string number = std::to_string(j);
  // Pads to three characters, so object 7 shows as "  7"; wider numbers are written in full.
  if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
  // Moves to the given column while keeping the cursor on its current line.
  s.gotoXY(column, s.whereY());
  s.write("Column " + number);
}

// The work files' arrays of one run.
struct Arrays {
  BigArray* data;    // M x N, work file 0
  BigArray* result;  // N x N, work file 1
};

// Steps after a successful read: preparation, the pair loop, the printed
// matrix and the note about cells that could not be calculated.
void computeAndPrint(Report& report, Arrays& arrays, const DataSet& dataSet, CoefficientKind kind,
                     NotComputableFlags& flags, int64_t blockBytes) {
  const Settings& st = settings();
  const int m = dataSet.rows, n = dataSet.columns;
  // Cleared to N objects before each run so flags from an earlier run do not carry over into this
  // matrix or its file.
  flags.clear(n);
  BigArrayMatrix data(*arrays.data);
  BigArray& result = *arrays.result;

  if (kind == CoefficientKind::Spearman) showStatus("RANKING DATA - ");
  const CoefficientWork work = prepareCoefficientWork(kind, data, m, n, dataSet.rowLabels,
                                                      [](int c) { showColumnAt(16, c); });
  if (kind == CoefficientKind::Gower) {
    reportBlankLine(report);
    for (const std::string& line : gowerReportLines(work)) reportLine(report, line);
  }

  showStatus("CALCULATING - ");
  const std::string title(computeCoefficientMatrix(
      work, data, flags,
      [&result](int j, int k, double value) {
        // Each pair arrives once with k >= j; writing both cells fills the symmetric matrix, and a
        // diagonal cell is written twice with the same value.
        putElement(result, k, j, value);
        putElement(result, j, k, value);
      },
      [](int j) { showColumnAt(15, j); }, blockBytes));

  if (st.printResultsMatrix) {
    showStatus("PRINTING OUT RESULTS MATRIX...");
    printMatrix(
        report, dataSet.columnLabels, dataSet.columnLabels,
        [&result](int r, int c) { return getElement(result, r, c); }, n, n, resultsTable(title));
  }
  // The note appears whenever a cell was flagged, even when the matrix itself is not printed.
  if (flags.any) {
    reportBlankLine(report);
    reportLine(report, "\"******\" indicates results could not be calculated.");
  }
}

}  // namespace

void runDistanceAnalysis() {
  const Settings& st = settings();
  AnalysisRun run(analysis::Distances);
  if (!run.openInput() || !run.chooseOptions(distanceDefaults())) return;
  const CoefficientKind kind = currentCoefficient();
  platform::OutputFile* matrixFile = nullptr;
  if (st.matrixOutput) {
    matrixFile =
        run.openOutput(st.matrixInputExt, "Enter matrix output filename: ", "Matrix output file - ",
                       "Matrix output");
    if (!matrixFile) return;
  }
  DataSet& dataSet = run.data();
  if (!run.prepareWorkSpace(dataSet.rows, dataSet.columns)) return;
  const PageGeometry& g = run.geometry();
  Arrays arrays{&run.createArray(0, g.pagesDown, g.pagesAcross, run.budget()),
                &run.createArray(1, g.pagesAcross, g.pagesAcross, run.budget())};

  NotComputableFlags flags;
  if (run.readRawData(0)) {
    // spareBytes becomes the block limit of the pair computation, bounding the memory its object
    // blocks take.
    computeAndPrint(run.report(), arrays, dataSet, kind, flags, run.spareBytes());
    // The file is written only if the run may still proceed after computing; the flags go with it
    // so flagged objects are left out.
    if (runState().proceed && matrixFile) {
      BigArray& result = *arrays.result;
      MatrixFileContent content;
      content.objects = dataSet.columns;
      content.labels = &dataSet.columnLabels;
      content.title = dataSet.title;
      content.kind = kind;
      content.flags = &flags;
      content.element = [&result](int i, int j) { return getElement(result, i, j); };
      writeMatrixFile(*matrixFile, content);
    }
  }
  // Reached whether or not the raw data could be read.
  run.finish();
}

}  // namespace zk
