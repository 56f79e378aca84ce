#include "analyses/ordination/correspondence_analysis.h"

#include <string>
#include <vector>

#include "analyses/common/analysis_run.h"
#include "analyses/ordination/correspondence_steps.h"
#include "analyses/ordination/eigenvalue_table.h"
#include "analyses/ordination/ordination_state.h"
#include "analyses/ordination/ordination_steps.h"
#include "analyses/ordination/scatterplots.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "data/data_reader.h"
#include "platform/screen.h"
#include "report/report.h"
#include "report/sorting.h"
#include "report/table_printer.h"
#include "tui/colours.h"
#include "tui/file_prompts.h"
#include "tui/io_check.h"
#include "tui/prompts.h"

namespace zk {

namespace {

// Work-file slots: a holds X and later V, b Xt, c C and later S, d X0.
constexpr int kSlotX = 0, kSlotXt = 1, kSlotC = 2, kSlotX0 = 3;

AnalyticalDefaults makeDefaults() {
  AnalyticalDefaults d;
  d.top = 10;
  d.left = 14;
  d.minWidth = 54;
  d.minHeight = 13;
  d.items.push_back(DefaultsItem{'F', "Transform Data",
                                 [] { return transformText(settings().transform); },
                                 chooseTransformation, kHelpCaTransform, false});
  d.items.push_back(
      flagDefaultsItem('T', "Transpose Data", &Settings::transposeData, kHelpCaTranspose));
  d.items.push_back(
      DefaultsItem{'W', "Weighting Strategy",
                   [] { return caWeightingText(caWeightingOf(settings().caWeighting)); },
                   chooseWeighting, kHelpCaWeighting, false});
  d.items.push_back(DefaultsItem{'E', "Minimum Eigenvalue",
                                 [] { return minEigenvalueText(settings().minEigenvalue); },
                                 chooseMinimumEigenvalue, kHelpCaMinEigenvalue, false});
  d.items.push_back(DefaultsItem{'A', "Accuracy of Solution",
                                 [] { return accuracyText(settings().eigenTolerance); },
                                 enterTolerance, kHelpCaAccuracy, false});
  return d;
}

// The screen message of a total that makes the ordination impossible (not
// in the report); `proceed` is cleared.
void reportBadTotal(const BadTotal& bad, const DataSet& data) {
  reportOrdinationError(nullptr, badTotalText(bad, data));
}

void writeEqualScoresNote(Report& report, const std::vector<int>& axes) {
  if (axes.empty()) return;
  reportLine(report, equalScoresNote(axes));
}

class CorrespondenceRun {
 public:
  CorrespondenceRun(AnalysisRun& run, CaWeighting weighting)
      : run_(run),
        weighting_(weighting),
        paged_(!run.inMemory()),
        fileRows_(run.data().rows),
        fileColumns_(run.data().columns) {}

  // Creates the arrays of the reading step and reads X and X0.
  bool read() {
    const PageGeometry& g = run_.geometry();
    const int pd = g.pagesDown, pa = g.pagesAcross, p = g.maxPages;
    if (paged_) {
      run_.createArray(kSlotX, pd, pa, run_.budget(2));
      run_.createArray(kSlotX0, pd, pa, run_.budget(2));
    } else {
      const int64_t quarter = run_.budget(4);
      run_.createArray(kSlotX, p, p, quarter);
      run_.createArray(kSlotXt, pa, pd, quarter);
      run_.createArray(kSlotC, p, p, quarter);
      run_.createArray(kSlotX0, pd, pa, quarter);
    }
    return run_.readRawData(kSlotX, kSlotX0);
  }

  void analyse() {
    if (!similarityMatrix() || !runState().proceed) return;
    eigenanalysisAndSpeciesScores();
    if (!runState().proceed) return;
    siteScores();
    if (!runState().proceed) return;
    if (settings().printSortedData) sortedData();
  }

 private:
  DataSet& data() { return run_.data(); }
  Report& report() { return run_.report(); }

  // The check of the totals, the standardisation and C = X Xt. False when
  // a total forbids the ordination.
  bool similarityMatrix() {
    const Settings& st = settings();
    const int m = data().rows, n = data().columns;
    const PageGeometry& g = run_.geometry();
    showStatus("CALCULATING SIMILARITY MATRIX - ");
    const BadTotal bad = findBadTotal(data());
    if (bad.index != 0) {
      reportBadTotal(bad, data());
      return false;
    }
    if (paged_) {
      run_.disposeArray(kSlotX, true);
      run_.disposeArray(kSlotX0, true);
      run_.reopenArray(kSlotX, run_.budget(3));
      run_.createArray(kSlotC, g.pagesDown, g.pagesDown, run_.budget(3));
      run_.createArray(kSlotXt, g.pagesAcross, g.pagesDown, run_.budget(3));
    }
    BigArray& x = run_.array(kSlotX);
    BigArray& xt = run_.array(kSlotXt);
    BigArray& c = run_.array(kSlotC);
    {
      ProgressLine line;
      standardiseChiSquare(x, xt, data(),
                           [&line](int i) { line.show("Pass 1, Row " + std::to_string(i)); });
      line.clear();
    }
    projectOnAxes(report(), x, xt, c, m, m, n, "Pass 2, Row", m);
    if (!checkFiniteMatrix(report(), c, m, kCrossProducts)) return false;
    if (st.printSimilarityMatrix) {
      printMatrix(
          report(), data().rowLabels, data().rowLabels,
          [&c](int r, int col) { return getElement(c, r, col); }, m, m,
          resultsTable("SIMILARITY MATRIX"));
    }
    return true;
  }

  void eigenanalysisAndSpeciesScores() {
    const Settings& st = settings();
    const int m = data().rows;
    if (paged_) {
      const PageGeometry& g = run_.geometry();
      run_.disposeArray(kSlotXt, false);
      run_.disposeArray(kSlotX, false);
      run_.disposeArray(kSlotC, true);
      run_.createArray(kSlotX, g.pagesDown, g.pagesDown, run_.budget(2));  // V
      run_.reopenArray(kSlotC, run_.budget(2));
    }
    BigArray& c = run_.array(kSlotC);
    BigArray& v = run_.array(kSlotX);
    showStatus("CALCULATING EIGENVALUES - ");
    OrdinationState& state = ordinationState();
    if (!eigenAnalysisSucceeded(report(), runEigenAnalysis(c, v, m, report(), state),
                                kCrossProducts))
      return;
    printEigenvalueTable(report(), state, false);
    if (!runState().proceed) return;

    showStatus("COMPUTING SPECIES SCORES - ");
    std::vector<int> equal;
    {
      ProgressLine line;
      equal = computeSpeciesScores(v, data(), state, weighting_,
                                   [&line](int a) { line.show("Row " + std::to_string(a)); });
    }
    printMatrix(
        report(), axisLabels(state.axesKept), data().rowLabels,
        [&v](int r, int col) { return getElement(v, r, col); }, state.axesKept, m,
        axisTable("SPECIES SCORES "));
    writeEqualScoresNote(report(), equal);
    if (st.graphResults && runState().proceed)
      drawScatterplots(v, data().rowLabels, m, state.axesKept, true, report());
  }

  void siteScores() {
    const Settings& st = settings();
    const int n = data().columns;
    if (paged_) {
      const PageGeometry& g = run_.geometry();
      run_.disposeArray(kSlotC, false);
      run_.disposeArray(kSlotX, true);
      run_.reopenArray(kSlotX, run_.budget(3));
      run_.reopenArray(kSlotX0, run_.budget(3));
      run_.createArray(kSlotC, g.pagesAcross, g.pagesDown, run_.budget(3));  // S
    }
    BigArray& v = run_.array(kSlotX);
    BigArray& x0 = run_.array(kSlotX0);
    BigArray& s = run_.array(kSlotC);
    const OrdinationState& state = ordinationState();
    showStatus("COMPUTING SITE SCORES - ");
    std::vector<int> equal;
    {
      ProgressLine line;
      equal = computeSiteScores(x0, v, s, data(), state, weighting_,
                                [&line](int k) { line.show("Row " + std::to_string(k)); });
    }
    printMatrix(
        report(), axisLabels(state.axesKept), data().columnLabels,
        [&s](int r, int col) { return getElement(s, r, col); }, state.axesKept, n,
        axisTable("SITE SCORES "));
    writeEqualScoresNote(report(), equal);
    if (st.graphResults && runState().proceed)
      drawScatterplots(s, data().columnLabels, n, state.axesKept, st.printSortedData, report());
    if (weighting_ == CaWeighting::None && runState().proceed)
      writeCanonicalCorrelations(report(), state);
  }

  // The raw data once more, species and sites in the order of their
  // first-axis scores.
  void sortedData() {
    const int m = data().rows, n = data().columns;
    showStatus("REREADING DATA - ");
    BigArray& v = run_.array(kSlotX);
    BigArray& s = run_.array(kSlotC);
    const int axis = ordinationState().sortOrder[1];
    const FirstAxisOrders orders = sortByFirstAxis(
        axis, m, [&v](int i, int k) { return getElement(v, i, k); }, n,
        [&s](int j, int k) { return getElement(s, j, k); });
    report().sortOrder.map = orders.rows;
    report().columnSortOrder.map = orders.columns;
    rereadDataHeader(data(), fileRows_, fileColumns_);
    if (!runState().proceed) return;

    for (int slot = 0; slot < AnalysisRun::kSlots; ++slot)
      if (run_.hasArray(slot)) run_.disposeArray(slot, false);
    TableOptions sortedTable = dataTable("RAW DATA SORTED BY 1ST AXIS SCORES");
    sortedTable.sorted = true;
    const PageGeometry& g = run_.geometry();
    BigArray& x = run_.createArray(kSlotX, g.pagesDown, g.pagesAcross, run_.budget(1));
    if (!run_.readRawData(kSlotX, -1, ReadOptions{false, false})) return;
    printMatrix(
        report(), data().columnLabels, data().rowLabels,
        [&x](int r, int c) { return getElement(x, r, c); }, n, m, sortedTable);
  }

  AnalysisRun& run_;
  CaWeighting weighting_;
  bool paged_;
  // The dimensions as the file's header gives them (a transposed reading
  // exchanges the data set's), for reading the file again.
  int fileRows_, fileColumns_;
};

}  // namespace

AnalyticalDefaults& correspondenceDefaults() {
  static AnalyticalDefaults defaults = makeDefaults();
  return defaults;
}

void resetCorrespondenceDefaults() { correspondenceDefaults() = makeDefaults(); }

Menu weightingMenu() {
  Menu m;
  for (const char* text : {"N - No weighting", "P - Adjust to percentage ",
                           "R - Weight rare species", "C - Weight common species"})
    m.add(text);
  for (int i = 1; i <= m.itemCount; ++i) m.items[i].col = 3;
  m.top = 13;
  m.left = 29;
  m.minWidth = 30;
  m.minHeight = 6;
  m.frameChars = kFrameChoice;
  m.hasHelp = false;
  m.selected = static_cast<int>(caWeightingOf(settings().caWeighting));
  return m;
}

void chooseWeighting() {
  MenuLevel level;
  Menu m = weightingMenu();
  showMenu(m, false);
  const int r = selectMenu(m, true);
  if (r >= 1 && r <= 4) settings().caWeighting = static_cast<uint8_t>(r);
}

void runCorrespondenceAnalysis() {
  AnalysisRun run(analysis::Correspondence);
  if (!run.openInput()) return;
  if (!run.chooseOptions(correspondenceDefaults())) return;

  const CaWeighting weighting = caWeightingOf(settings().caWeighting);
  reportOnlyLine(run.report(), caWeightingReportLine(weighting));
  DataSet& data = run.data();
  if (!run.prepareWorkSpace(data.rows, data.columns)) return;

  CorrespondenceRun ca(run, weighting);
  if (ca.read()) ca.analyse();
  run.finish();
}

}  // namespace zk
