/*
 * Drives principal coordinates. runPrincipalCoordinates opens the input, lets the user set options
 * from a menu record kept for the program, sizes the work space for an n x n problem, creates V
 * and D and reads the matrix into D. computeCoordinates then centres D, checks and optionally
 * prints it, and runs the eigenanalysis into V and the shared ordination state. It reports the
 * eigenvalues and any negative sum, scales V into coordinates, prints them and optionally plots
 * them. The run's proceed flag is consulted between steps so a stopped run skips the later ones.
 */
#include "analyses/ordination/principal_coordinates.h"

#include <string>

#include "analyses/common/analysis_run.h"
#include "analyses/ordination/eigenvalue_table.h"
#include "analyses/ordination/ordination_state.h"
#include "analyses/ordination/ordination_steps.h"
#include "analyses/ordination/principal_coordinates_steps.h"
#include "analyses/ordination/scatterplots.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "report/report.h"
#include "report/table_printer.h"
#include "tui/prompts.h"

namespace zk {

namespace {

// Builds the menu's own items I, E and A. Each pairs a display text read from the current settings
// with the chooser it runs and its help page.
AnalyticalDefaults makeDefaults() {
  AnalyticalDefaults d;
  d.top = 10;
  d.left = 13;
  d.minWidth = 55;
  d.minHeight = 11;
  d.items.push_back(DefaultsItem{'I', "Matrix Input",
                                 [] { return matrixFormatText(settings().matrixFormat); },
                                 chooseMatrixFormat, kHelpPcoMatrixInput, false});
  d.items.push_back(DefaultsItem{'E', "Minimum Eigenvalue",
                                 [] { return minEigenvalueText(settings().minEigenvalue); },
                                 chooseMinimumEigenvalue, kHelpPcoMinEigenvalue, false});
  d.items.push_back(DefaultsItem{'A', "Accuracy of Solution",
                                 [] { return accuracyText(settings().eigenTolerance); },
                                 enterTolerance, kHelpPcoAccuracy, false});
  return d;
}

// Centring, eigenanalysis and coordinates of the n x n matrix in `d`, the
// eigenvectors going to `v`.
void computeCoordinates(AnalysisRun& run, BigArray& d, BigArray& v) {
  const Settings& st = settings();
  DataSet& data = run.data();
  Report& report = run.report();
  const int n = data.objects;

  showStatus("CENTERING SIMILARITY MATRIX - ");
  {
    ProgressLine line;
    centreSimilarityMatrix(d, n, data.holdsSimilarities, [&line](int pass, int row) {
      if (pass == 2) line.clear();
      line.show("Pass " + std::to_string(pass) + ", Row " + std::to_string(row));
    });
  }
  // The finiteness check runs only while the run still proceeds. A failed check returns before
  // printing or the eiganalysis.
  if (runState().proceed && !checkFiniteMatrix(report, d, n, "centered matrix")) return;
  if (st.printSimilarityMatrix) {
    printMatrix(
        report, data.rowLabels, data.rowLabels, [&d](int r, int c) { return getElement(d, r, c); },
        n, n, resultsTable("CENTERED SIMILARITY MATRIX"));
  }
  // The flag is read again after the optional print, so a run stopped by then goes no further.
  if (!runState().proceed) return;

  showStatus("CALCULATING EIGENVALUES - ");
  OrdinationState& state = ordinationState();
  // The eigenanalysis is given the shared ordination state. Its eigenvalues, sort order and
  // kept-axis count are read afterwards by the table, the negative-eigenvalue line and the
  // scaling.
  if (!eigenAnalysisSucceeded(report, runEigenAnalysis(d, v, n, report, state), "centered matrix"))
    return;

  printEigenvalueTable(report, state, false);
  // How far the matrix is from Euclidean: told beside the table, which
  // itself counts magnitudes only.
  const std::string negative = negativeEigenvalueLine(state);
  if (!negative.empty()) {
    reportNewLine(report);
    reportLine(report, negative);
  }

  showStatus("SCALING EIGENVECTORS - ");
  {
    ProgressLine line;
    scalePrincipalCoordinates(v, n, state,
                              [&line](int a) { line.show("Row " + std::to_string(a)); });
  }
  printMatrix(
      report, axisLabels(state.axesKept), data.rowLabels,
      [&v](int r, int c) { return getElement(v, r, c); }, state.axesKept, n,
      axisTable("EIGENVECTORS (PRINCIPAL COORDINATES)"));
  // Plots only when graphing is on and the run has not been stopped.
  if (st.graphResults && runState().proceed)
    drawScatterplots(v, data.rowLabels, n, state.axesKept, false, report);
}

}  // namespace

AnalyticalDefaults& principalCoordinatesDefaults() {
  // A function-local static, built on the first call and kept, with the user's choices, for the
  // rest of the program.
  static AnalyticalDefaults defaults = makeDefaults();
  return defaults;
}

// Assigning a fresh record discards the remembered choices.
void resetPrincipalCoordinatesDefaults() { principalCoordinatesDefaults() = makeDefaults(); }

void runPrincipalCoordinates() {
  AnalysisRun run(analysis::PrincipalCoordinates);
  if (!run.openInput()) return;
  if (!run.chooseOptions(principalCoordinatesDefaults())) return;

  DataSet& data = run.data();
  const int n = data.objects;
  // A matrix input is square, so rows and columns are both set to the object count before the work
  // space is sized.
  data.rows = data.columns = n;
  if (!run.prepareWorkSpace(n, n, n)) return;

  // V under the first work file, D under the third, half the budget each.
  const int p = run.geometry().maxPages;
  BigArray& v = run.createArray(0, p, p, run.budget(2));
  BigArray& d = run.createArray(2, p, p, run.budget(2));
  // The computation runs only when the matrix was read. Once the arrays exist, finish follows
  // either way.
  if (run.readMatrixData(2)) computeCoordinates(run, d, v);
  run.finish();
}

}  // namespace zk
