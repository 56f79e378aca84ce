/*
 * Drives one correspondence analysis from the menus to the finished report. The defaults and
 * weighting menus only change settings(). runCorrespondenceAnalysis opens the input, takes options
 * and prepares the work space. CorrespondenceRun then reads, checks totals, standardises, forms
 * the cross products, runs the eigenanalysis, and computes species scores, site scores and
 * optionally the sorted raw data, in that order. The four work-file slots are reused from step to
 * step, and each step stops the chain once runState().proceed is cleared. Two flags fixed at
 * construction pick the slot layouts: small_ (analyse the sites' products and recover the species
 * vectors) and paged_ (data not in memory, so only the arrays a step needs are open).
 */
#include "analyses/ordination/correspondence_analysis.h"

#include <algorithm>
#include <cmath>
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
#include "report/report.h"
#include "report/sorting.h"
#include "report/table_printer.h"
#include "store/work_space.h"
#include "tui/file_prompts.h"
#include "tui/io_check.h"
#include "tui/prompts.h"

namespace zk {

namespace {

// Work-file slots: a holds X and later V, b Xt, c C and later S, d X0. The
// small side: a X and later S, b Xt and later U, c G and later V, d X0.
constexpr int kSlotX = 0, kSlotXt = 1, kSlotC = 2, kSlotX0 = 3;

// Builds a fresh record on each call, for the static copy and for a reset. Each item's text is a
// lambda reading settings(), so the menu shows the current value rather than the one at
// construction.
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

// The guard keeps an empty line out of the report when no axis had all-equal scores.
void writeEqualScoresNote(Report& report, const std::vector<int>& axes) {
  if (axes.empty()) return;
  reportLine(report, equalScoresNote(axes));
}

// One analysis's state across its steps: read() must succeed before analyse(). The slot comment
// above gives which matrix each slot holds at each stage.
class CorrespondenceRun {
 public:
  CorrespondenceRun(AnalysisRun& run, CaWeighting weighting)
      : run_(run),
        weighting_(weighting),
        paged_(!run.inMemory()),
        small_(takesSmallSide(run.data().rows, run.data().columns, settings().transposeData)),
        fileRows_(run.data().rows),
        fileColumns_(run.data().columns) {}

  // Creates the arrays of the reading step and reads X and X0.
  bool read() {
    const PageGeometry& g = run_.geometry();
    const int pd = g.pagesDown, pa = g.pagesAcross, p = g.maxPages;
    // The argument to budget is the number of arrays open together: four quarters here, two halves
    // on the paged route, three thirds or one whole later on.
    if (small_) {
      // More species than sites: the sites' cross products (the small
      // side), nothing larger than species x sites.
      const int64_t quarter = run_.budget(4);
      run_.createArray(kSlotX, pd, pa, quarter);
      run_.createArray(kSlotXt, pa, pd, quarter);
      run_.createArray(kSlotC, pa, pa, quarter);
      run_.createArray(kSlotX0, pd, pa, quarter);
    } else if (paged_) {
      run_.createArray(kSlotX, pd, pa, run_.budget(2));
      run_.createArray(kSlotX0, pd, pa, run_.budget(2));
    } else {
      const int64_t quarter = run_.budget(4);
      run_.createArray(kSlotX, p, p, quarter);
      run_.createArray(kSlotXt, pa, pd, quarter);
      run_.createArray(kSlotC, p, p, quarter);
      run_.createArray(kSlotX0, pd, pa, quarter);
    }
    // X gets the raw data to be standardised in place; X0 keeps a raw copy for the site scores.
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
    // On the paged route X and X0 are closed, X is reopened, and C (species x species) and Xt are
    // created, so three arrays share the budget. X0 stays closed until the site scores.
    if (paged_ && !small_) {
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
    if (small_) {
      // G = X' X, the cross products of the sites (the rows of Xt).
      ProgressLine line;
      // G is n x n (sites x sites), formed from the rows of Xt into slot C, so nothing of species
      // x species size is ever made.
      crossProducts(xt, c, n, m, [&line](int i) { line.show(rowProgressText("Pass 2, Row", i)); });
      if (!checkFiniteMatrix(report(), c, n, kCrossProducts)) return false;
      if (st.printSimilarityMatrix)
        printRowCrossProducts(report(), x, m, n, data().rowLabels, "SIMILARITY MATRIX");
      return true;
    }
    // C = X Xt: m x m, summed over the n sites.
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

  // The small side: the eigenanalysis of G (sites x sites) into U, the
  // eigenvalues then standing for all species axes; the species' unit
  // eigenvectors V = X U / sqrt(eigenvalue), normalised, in G's place.
  bool smallSideEigenvectors() {
    const int m = data().rows, n = data().columns;
    const PageGeometry& g = run_.geometry();
    // Xt has served for G, so its slot becomes U (n x n) for G's eigenvectors.
    run_.disposeArray(kSlotXt, false);
    BigArray& u = run_.createArray(kSlotXt, g.pagesAcross, g.pagesAcross, run_.budget(4));
    showStatus("CALCULATING EIGENVALUES - ");
    OrdinationState& state = ordinationState();
    if (!eigenAnalysisSucceeded(
            report(), runEigenAnalysis(run_.array(kSlotC), u, n, report(), state), kCrossProducts))
      return false;
    extendToVariables(state, m);
    // The report's sort map takes sortOrder from index 1 on, because index 0 is unused in the
    // 1-based ranks.
    report().sortOrder.map.assign(state.sortOrder.begin() + 1, state.sortOrder.end());
    printEigenvalueTable(report(), state, false);
    if (!runState().proceed) return false;
    // At most min(n, m) axes can carry species vectors. For example, 500 species and 40 sites give
    // V as 500 x 40, and axes past 40 print as 0.
    const int withColumns = std::min(n, m);
    run_.disposeArray(kSlotC, false);  // G, spent by the eigenanalysis
    BigArray& v = run_.createArray(kSlotC, g.pagesDown, g.pagesAcross, run_.budget(4));
    recoverRowEigenvectors(report(), run_.array(kSlotX), u, v, m, n, withColumns, state, "Row");
    // Only columns with a nonzero eigenvalue are normalised, each at its sortOrder column. A
    // zero-eigenvalue column is left as recoverRowEigenvectors wrote it.
    for (int k = 1; k <= withColumns; ++k)
      if (state.eigenvalues[static_cast<std::size_t>(k)] != 0)
        normalizeColumn(v, m, state.sortOrder[static_cast<std::size_t>(k)]);
    run_.disposeArray(kSlotXt, false);
    return true;
  }

  void eigenanalysisAndSpeciesScores() {
    const int m = data().rows;
    if (small_) {
      if (!smallSideEigenvectors()) return;
      speciesScores(run_.array(kSlotC), data().columns);
      return;
    }
    // Paged: X and Xt are dropped, C is reopened, and slot X is re-created as V (species x
    // species), so the two share the budget. In memory, slot X is already large enough for V.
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
    speciesScores(v, m);
  }

  // The species scores from the unit eigenvectors in `v` (`columns` of
  // them; axes past those print as 0), their table and plots.
  void speciesScores(BigArray& v, int columns) {
    const Settings& st = settings();
    const OrdinationState& state = ordinationState();
    const int m = data().rows;
    showStatus("COMPUTING SPECIES SCORES - ");
    std::vector<int> equal;
    {
      ProgressLine line;
      equal = computeSpeciesScores(
          v, data(), state, weighting_, [&line](int a) { line.show("Row " + std::to_string(a)); },
          columns);
    }
    printMatrix(
        report(), axisLabels(state.axesKept), data().rowLabels,
        [&v, columns](int r, int col) { return col <= columns ? getElement(v, r, col) : 0.0; },
        state.axesKept, m, axisTable("SPECIES SCORES "));
    writeEqualScoresNote(report(), equal);
    if (st.graphResults && runState().proceed)
      drawScatterplots(v, data().rowLabels, m, state.axesKept, true, report());
  }

  void siteScores() {
    const Settings& st = settings();
    const int n = data().columns;
    // The small side: S (sites x sites) in X's place; V stays in G's.
    const int vSlot = small_ ? kSlotC : kSlotX, sSlot = small_ ? kSlotX : kSlotC;
    const int columns = small_ ? std::min(n, data().rows) : data().rows;
    if (small_) {
      const PageGeometry& g = run_.geometry();
      run_.disposeArray(kSlotX, false);
      run_.createArray(kSlotX, g.pagesAcross, g.pagesAcross, run_.budget(4));
    } else if (paged_) {
      const PageGeometry& g = run_.geometry();
      run_.disposeArray(kSlotC, false);
      run_.disposeArray(kSlotX, true);
      run_.reopenArray(kSlotX, run_.budget(3));
      run_.reopenArray(kSlotX0, run_.budget(3));
      run_.createArray(kSlotC, g.pagesAcross, g.pagesDown, run_.budget(3));  // S
    }
    BigArray& v = run_.array(vSlot);
    BigArray& x0 = run_.array(kSlotX0);
    BigArray& s = run_.array(sSlot);
    const OrdinationState& state = ordinationState();
    showStatus("COMPUTING SITE SCORES - ");
    std::vector<int> equal;
    {
      ProgressLine line;
      equal = computeSiteScores(
          x0, v, s, data(), state, weighting_,
          [&line](int k) { line.show("Row " + std::to_string(k)); }, columns);
    }
    printMatrix(
        report(), axisLabels(state.axesKept), data().columnLabels,
        [&s, columns](int r, int col) { return col <= columns ? getElement(s, r, col) : 0.0; },
        state.axesKept, n, axisTable("SITE SCORES "));
    writeEqualScoresNote(report(), equal);
    if (st.graphResults && runState().proceed)
      drawScatterplots(s, data().columnLabels, n, state.axesKept, st.printSortedData, report());
    // Canonical correlations are written only for unweighted scores.
    if (weighting_ == CaWeighting::None && runState().proceed)
      writeCanonicalCorrelations(report(), state);
  }

  // The raw data once more, species and sites in the order of their
  // first-axis scores.
  void sortedData() {
    const int m = data().rows, n = data().columns;
    showStatus("REREADING DATA - ");
    // V and S sit in the slots that siteScores used, which depend on small_.
    BigArray& v = run_.array(small_ ? kSlotC : kSlotX);
    BigArray& s = run_.array(small_ ? kSlotX : kSlotC);
    // sortOrder[1] is the column that holds the first, largest axis.
    const int axis = ordinationState().sortOrder[1];
    const FirstAxisOrders orders = sortByFirstAxis(
        axis, m, [&v](int i, int k) { return getElement(v, i, k); }, n,
        [&s](int j, int k) { return getElement(s, j, k); });
    report().sortOrder.map = orders.rows;
    report().columnSortOrder.map = orders.columns;
    // The header is reread with the file's own dimensions, because a transposed reading has
    // swapped the data set's.
    rereadDataHeader(data(), fileRows_, fileColumns_);
    if (!runState().proceed) return;

    // Every array is closed, so the raw data can be read into slot X with the whole budget; -1
    // asks for no X0 copy.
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
  bool small_;  // more species than sites: the small side
  // The dimensions as the file's header gives them (a transposed reading
  // exchanges the data set's), for reading the file again.
  int fileRows_, fileColumns_;
};

}  // namespace

AnalyticalDefaults& correspondenceDefaults() {
  static AnalyticalDefaults defaults = makeDefaults();
  return defaults;
}

// Assigning into the static record keeps any reference obtained earlier valid, and it then sees
// the fresh values.
void resetCorrespondenceDefaults() { correspondenceDefaults() = makeDefaults(); }

Menu weightingMenu() {
  Menu m;
  for (const char* text : {"N - No weighting", "P - Adjust to percentage ",
                           "R - Weight rare species", "C - Weight common species"})
    m.add(text);
  // Menu items are numbered from 1.
  for (int i = 1; i <= m.itemCount; ++i) m.items[i].col = 3;
  m.top = 13;
  m.left = 29;
  m.minWidth = 30;
  m.minHeight = 6;
  m.frameChars = kFrameChoice;
  m.hasHelp = false;
  // caWeightingOf maps a stored code outside 1..4 to Percentage, so such a code highlights that
  // item.
  m.selected = static_cast<int>(caWeightingOf(settings().caWeighting));
  return m;
}

void chooseWeighting() {
  MenuLevel level;
  Menu m = weightingMenu();
  showMenu(m, false);
  const int r = selectMenu(m, true);
  // Results 1..4 are stored as the codes that caWeightingOf accepts. Any other result leaves the
  // setting unchanged.
  if (r >= 1 && r <= 4) settings().caWeighting = static_cast<uint8_t>(r);
}

void runCorrespondenceAnalysis() {
  AnalysisRun run(analysis::Correspondence);
  if (!run.openInput()) return;
  if (!run.chooseOptions(correspondenceDefaults())) return;

  // The weighting is fixed here for the whole run, so a later change in settings does not affect
  // this analysis.
  const CaWeighting weighting = caWeightingOf(settings().caWeighting);
  reportOnlyLine(run.report(), caWeightingReportLine(weighting));
  DataSet& data = run.data();
  if (!run.prepareWorkSpace(data.rows, data.columns)) return;

  CorrespondenceRun ca(run, weighting);
  // finish() runs even when reading or a step fails, but not after an earlier return.
  if (ca.read()) ca.analyse();
  run.finish();
}

}  // namespace zk
