#include "analyses/distance/distance_analysis.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "analyses/distance/coefficient_matrix.h"
#include "analyses/distance/coefficients.h"
#include "analyses/distance/distance_menus.h"
#include "analyses/distance/matrix_file.h"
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
#include "shell/io_check.h"
#include "shell/run_state.h"
#include "shell/settings.h"
#include "store/big_array.h"
#include "store/work_space.h"
#include "tui/colours.h"
#include "tui/file_prompts.h"

namespace zk {

namespace {

// "Column " and the number right-aligned in 3, at `column` of the status line.
void showColumnAt(int column, int j) {
  auto& s = platform::screen();
  std::string number = std::to_string(j);
  if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
  s.gotoXY(column, s.whereY());
  s.write("Column " + number);
}

// The input file's name up to the first "." of its own name, with the
// extension of matrix files.
std::string defaultMatrixName() {
  const std::string& input = inputFileName();
  const std::size_t slash = input.rfind('/');
  const std::size_t dot = input.find('.', slash == std::string::npos ? 0 : slash + 1);
  return input.substr(0, dot) + settings().matrixInputExt;
}

bool sameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

// The matrix output dialogue. Besides the input file (refused by the
// prompt), the report file is refused too: both would write into one file.
// Nothing has reached the report file yet (its header is still in the
// buffer), so the refused attempt loses nothing. False: proceed is false.
bool openMatrixOutput(platform::OutputFile& file, const Report& report) {
  auto& s = platform::screen();
  std::string name = defaultMatrixName();
  for (;;) {
    openOutputFile(file, name, "Enter matrix output filename: ", "Matrix output file - ");
    if (!runState().proceed) return false;
    if (report.outputFileName().empty() || !sameFile(name, report.outputFileName())) return true;
    checkIo(file.close());
    if (!runState().proceed) return false;
    beep();
    s.write("\n\n");
    toggleErrorColour();
    s.writeLine("Matrix output filename must be different from report filename; try again");
    toggleErrorColour();
  }
}

// The work files' arrays of one run.
struct Arrays {
  BigArrayHandle data;    // M x N, work file 0
  BigArrayHandle result;  // N x N, work file 1
};

void createArrays(Arrays& arrays, const WorkSpace& space) {
  const PageGeometry& g = space.geometry;
  const int64_t budget = space.budget();
  createBigArray(arrays.data, workFilePath(0), g.pageSide, g.pageSide, g.pagesDown, g.pagesAcross,
                 kRealSize, budget);
  createBigArray(arrays.result, workFilePath(1), g.pageSide, g.pageSide, g.pagesAcross,
                 g.pagesAcross, kRealSize, budget);
}

// Memory for the computation's blocks of objects: what the arrays leave
// when they fit in memory, else a quarter of the free memory.
int64_t blockBytes(const WorkSpace& space) {
  const uint64_t free = space.freeMemory;
  if (!fitsInMemory) return static_cast<int64_t>(free / 4);
  const int64_t need = workSpaceNeed(space.geometry.pageBytes, space.parameters.pagesCounted);
  const int64_t left = static_cast<int64_t>(free) - need;
  return left > 0 ? left : 1;
}

// Steps after a successful read: preparation, the pair loop, the printed
// matrix and the note about cells that could not be calculated.
void computeAndPrint(Report& report, Arrays& arrays, const DataSet& dataSet, CoefficientKind kind,
                     NotComputableFlags& flags, const WorkSpace& space) {
  const Settings& st = settings();
  const int m = dataSet.rows, n = dataSet.columns;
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
        putElement(result, k, j, value);
        putElement(result, j, k, value);
      },
      [](int j) { showColumnAt(15, j); }, blockBytes(space)));

  if (st.printResultsMatrix) {
    showStatus("PRINTING OUT RESULTS MATRIX...");
    printMatrix(
        report, dataSet.columnLabels, dataSet.columnLabels,
        [&result](int r, int c) { return getElement(result, r, c); }, n, n, false, false, false,
        title, st.resultsColumnWidth, st.resultsDecimals);
  }
  if (flags.any) {
    reportBlankLine(report);
    reportLine(report, "\"******\" indicates results could not be calculated.");
  }
}

}  // namespace

void runDistanceAnalysis() {
  RunState& run = runState();
  const Settings& st = settings();
  NotComputableFlags flags;
  flags.clear(0);
  DataSet dataSet;
  if (!openAnalysisData(dataSet)) return;

  Report report;
  const ReportHeaderFacts facts{dataSet.title, dataSet.rows, dataSet.columns};
  AnalyticalDefaults& defaults = distanceDefaults();
  defaults.menu.selected = 1;  // each run opens the menu on its first item
  if (runAnalyticalDefaults(defaults, report, facts) == DefaultsChoice::Quit || !run.proceed)
    return;
  const CoefficientKind kind = currentCoefficient();

  platform::OutputFile matrixFile;
  // A failing step before the arrays exist ends the run here; what is open
  // is closed without the closing lines.
  const auto abandon = [&] {
    const bool proceed = run.proceed;
    if (inputFile().isOpen()) checkIo(inputFile().close());
    report.close();
    if (matrixFile.isOpen()) checkIo(matrixFile.close());
    run.proceed = proceed;
  };
  if (st.matrixOutput && !openMatrixOutput(matrixFile, report)) {
    abandon();
    return;
  }

  const WorkSpace space = prepareWorkSpace(analysis::Distances, dataSet.rows, dataSet.columns);
  if (!run.proceed) {
    abandon();
    return;
  }
  Arrays arrays;
  createArrays(arrays, space);

  showStatus("READING DATA - ");
  readRawData(dataSet, *arrays.data, nullptr, &report);
  if (run.proceed && st.printData) {
    BigArray& data = *arrays.data;
    printMatrix(
        report, dataSet.columnLabels, dataSet.rowLabels,
        [&data](int r, int c) { return getElement(data, r, c); }, dataSet.columns, dataSet.rows,
        false, false, false, dataSet.tableTitle, st.dataColumnWidth, st.dataDecimals);
  }
  if (run.proceed && st.transformActive) transformData(report, *arrays.data, nullptr, dataSet);

  if (run.proceed) {
    computeAndPrint(report, arrays, dataSet, kind, flags, space);
    if (run.proceed && st.matrixOutput) {
      BigArray& result = *arrays.result;
      MatrixFileContent content;
      content.objects = dataSet.columns;
      content.labels = &dataSet.columnLabels;
      content.title = dataSet.title;
      content.kind = kind;
      content.flags = &flags;
      content.element = [&result](int i, int j) { return getElement(result, i, j); };
      writeMatrixFile(matrixFile, content);
    }
  }

  disposeBigArray(arrays.data, false);
  disposeBigArray(arrays.result, false);
  deleteWorkFiles({0, 1});
  finishAnalysis(report, FinishOptions{false, {&matrixFile}});
}

}  // namespace zk
