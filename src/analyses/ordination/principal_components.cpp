#include "analyses/ordination/principal_components.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "analyses/common/analysis_run.h"
#include "analyses/ordination/eigen_analysis.h"
#include "analyses/ordination/eigenvalue_table.h"
#include "analyses/ordination/ordination_state.h"
#include "analyses/ordination/ordination_steps.h"
#include "analyses/ordination/principal_components_steps.h"
#include "analyses/ordination/projection.h"
#include "analyses/ordination/scatterplots.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "data/data_reader.h"
#include "data/data_set.h"
#include "report/report.h"
#include "report/sorting.h"
#include "report/table_printer.h"
#include "store/big_array.h"
#include "store/work_space.h"
#include "tui/prompts.h"

namespace zk {

namespace {

// ZELK.HLP pages of the analysis's own items.
constexpr int kHelpTransformData = 8, kHelpTransposeData = 13, kHelpCenterData = 28,
              kHelpStandardizeData = 29, kHelpMinimumEigenvalue = 14, kHelpAccuracy = 15;

// Work-file slots: a (X, later V), b (Xt), c (C, later S).
constexpr int kSlotA = 0, kSlotB = 1, kSlotC = 2;

AnalyticalDefaults makePrincipalComponentsDefaults() {
  AnalyticalDefaults d;
  d.top = 10;
  d.left = 13;
  d.minWidth = 55;
  d.minHeight = 14;
  d.items.push_back(DefaultsItem{'F', "Transform Data",
                                 [] { return transformText(settings().transform); },
                                 chooseTransformation, kHelpTransformData, false});
  d.items.push_back(
      flagDefaultsItem('T', "Transpose Data", &Settings::transposeData, kHelpTransposeData));
  d.items.push_back(flagDefaultsItem('C', "Center Data", &Settings::centerData, kHelpCenterData));
  d.items.push_back(
      flagDefaultsItem('D', "Standardize Data", &Settings::standardizeData, kHelpStandardizeData));
  d.items.push_back(DefaultsItem{'E', "Minimum Eigenvalue",
                                 [] { return minEigenvalueText(settings().minEigenvalue); },
                                 chooseMinimumEigenvalue, kHelpMinimumEigenvalue, false});
  d.items.push_back(DefaultsItem{'A', "Accuracy of Solution",
                                 [] { return accuracyText(settings().eigenTolerance); },
                                 enterTolerance, kHelpAccuracy, false});
  return d;
}

// The budget of an array that must keep `slots` page slots, as the store
// charges it.
int64_t slotsBudget(int slots, int totalPages, int pageBytes) {
  return bigarray::kRecordAllowance + bigarray::kPerPageAllowance * totalPages +
         int64_t{slots} * (pageBytes + bigarray::kPerSlotAllowance);
}

// The arrays of one run as the steps see them.
struct Matrices {
  BigArray* x = nullptr;
  BigArray* xt = nullptr;
  BigArray* c = nullptr;
  BigArray* v = nullptr;
  BigArray* s = nullptr;
  BigArray* u = nullptr;  // the small side: the eigenvectors of the objects' cross products
};

// The work-file slot of the small side's eigenvectors U.
constexpr int kSlotD = 3;

// Element (r, k) of an array of `columns` columns, 0 past them: the axes the
// small side has no column for, whose eigenvalue is 0.
double axisElement(BigArray& a, int columns, int r, int k) {
  return k <= columns ? getElement(a, r, k) : 0.0;
}

class PrincipalComponents {
 public:
  explicit PrincipalComponents(AnalysisRun& run)
      : run_(run),
        report_(run.report()),
        data_(run.data()),
        g_(run.geometry()),
        workBytes_(run.spareBytes()) {}

  // X, C and Xt as the work space says (the small side: X, Xt and the
  // objects' cross products G).
  void createArrays() {
    small_ = takesSmallSide(fileRows_, fileColumns_, settings().transposeData);
    if (small_) {
      const int pd = g_.pagesDown, pa = g_.pagesAcross;
      const int64_t quarter = run_.budget(4);
      m_.x = &run_.createArray(kSlotA, pd, pa, quarter);
      m_.xt = &run_.createArray(kSlotB, pa, pd, quarter);
      m_.c = &run_.createArray(kSlotC, pa, pa, quarter);
      return;
    }
    const int pd = g_.pagesDown, pa = g_.pagesAcross, p = g_.maxPages;
    const int64_t third = run_.budget(3);
    if (run_.inMemory()) {
      // p x p pages, so that V can live in X's array and S in C's.
      m_.x = &run_.createArray(kSlotA, p, p, third);
      m_.c = &run_.createArray(kSlotC, p, p, third);
    } else {
      m_.x = &run_.createArray(kSlotA, pd, pa, third);
      m_.c = &run_.createArray(kSlotC, pd, pd, third);
    }
    m_.xt = &run_.createArray(kSlotB, pa, pd, third);
  }

  // Steps 5 to 9 after a successful read; stops where `proceed` falls.
  void analyse() {
    const Settings& st = settings();
    variables_ = data_.rows;
    objects_ = data_.columns;
    crossProductMatrix();
    if (!runState().proceed) return;
    small_ ? smallSideEigenanalysis() : eigenanalysis();
    if (!runState().proceed) return;
    small_ ? smallSideLoadings() : loadings();
    if (!runState().proceed) return;
    small_ ? smallSideScores() : scores();
    if (!runState().proceed) return;
    if (st.printSortedData) sortedData();
  }

  // The data as in the file, for the second reading of a file without header.
  void rememberFileDimensions() {
    fileRows_ = data_.rows;
    fileColumns_ = data_.columns;
  }

 private:
  void crossProductMatrix() {
    const Settings& st = settings();
    const int m = variables_, n = objects_;
    showStatus("CALCULATING SIMILARITY MATRIX - ");
    ProgressLine line;
    adjustVariables(*m_.x, *m_.xt, m, n, st.centerData, st.standardizeData,
                    [&line](int i) { line.show("Pass 1, Row " + std::to_string(i)); });
    line.clear();
    // The small side: G = X' X, the cross products of the objects (the rows
    // of Xt), which have the variables' nonzero eigenvalues.
    crossProducts(
        small_ ? *m_.xt : *m_.x, *m_.c, small_ ? n : m, small_ ? m : n,
        [&line](int i) { line.show(rowProgressText("Pass 2, Row", i)); }, workBytes_);
    if (!checkFiniteMatrix(report_, *m_.c, small_ ? n : m, kCrossProducts)) return;
    const std::string title = crossProductTitle(st.centerData, st.standardizeData);
    if (st.printSimilarityMatrix && small_) {
      printRowCrossProducts(report_, *m_.x, m, n, data_.rowLabels, title);
    } else if (st.printSimilarityMatrix) {
      BigArray& c = *m_.c;
      printMatrix(
          report_, data_.rowLabels, data_.rowLabels,
          [&c](int r, int k) { return getElement(c, r, k); }, m, m, resultsTable(title));
    } else {
      reportOnlyLine(report_, title);
    }
  }

  void eigenanalysis() {
    const int m = variables_;
    showStatus("CALCULATING EIGENVALUES - ");
    EigenStorage storage = EigenStorage::Auto;
    if (run_.inMemory()) {
      m_.v = m_.x;  // V in X's array
    } else {
      run_.disposeArray(kSlotB, true);
      run_.disposeArray(kSlotC, true);
      run_.disposeArray(kSlotA, false);
      m_.x = m_.xt = nullptr;
      // The eigenanalysis runs on a plain working copy of C and V when that
      // fits in the two arrays' share of the budget (they keep the rest);
      // otherwise through the pages, a half of the budget each.
      const int pd = g_.pagesDown;
      const int64_t copyBytes = int64_t{16} * m * m;
      const int64_t least = slotsBudget(pd + 2, pd * pd, g_.pageBytes);
      const int64_t whole = run_.budget(1);
      int64_t each = run_.budget(2);
      if (copyBytes + 2 * least <= whole) {
        storage = EigenStorage::WorkingCopy;
        each = (whole - copyBytes) / 2 / 16 * 16;
      }
      m_.v = &run_.createArray(kSlotA, pd, pd, each);
      m_.c = &run_.reopenArray(kSlotC, each);
    }
    const EigenRunStats stats =
        runEigenAnalysis(*m_.c, *m_.v, m, report_, ordinationState(), storage);
    (void)eigenAnalysisSucceeded(report_, stats, kCrossProducts);
  }

  void loadings() {
    const Settings& st = settings();
    OrdinationState& state = ordinationState();
    const int m = variables_, n = objects_;
    printEigenvalueTable(report_, state, st.standardizeData);
    if (!runState().proceed) return;
    showStatus("SCALING EIGENVECTORS - ");
    ProgressLine line;
    // The axes k = 1 .. min(N, AxesKept) that exist (at most M).
    const int normalized = std::min({n, state.axesKept, m});
    std::vector<int> columns;
    for (int k = 1; k <= normalized; ++k) columns.push_back(report_.sortOrder(k));
    normalizeLoadings(
        *m_.v, m, columns, [&line](int a) { line.show("Row " + std::to_string(a)); }, workBytes_);
    axes_ = std::min(state.axesKept, m);
    BigArray& v = *m_.v;
    const TableOptions table = axisTable("EIGENVECTORS (COMPONENT LOADINGS)");
    printMatrix(
        report_, axisLabels(axes_), data_.rowLabels,
        [&v](int r, int k) { return getElement(v, r, k); }, axes_, m, table);
    if (runState().proceed && st.graphResults)
      drawScatterplots(v, data_.rowLabels, m, state.axesKept, true, report_);
  }

  void scores() {
    const Settings& st = settings();
    const int m = variables_, n = objects_;
    showStatus("CALCULATING COMPONENT SCORES - ");
    if (run_.inMemory()) {
      m_.s = m_.c;  // S in C's array
    } else {
      const int pd = g_.pagesDown, pa = g_.pagesAcross;
      run_.disposeArray(kSlotC, false);
      run_.disposeArray(kSlotA, true);
      const int64_t third = run_.budget(3);
      m_.v = &run_.reopenArray(kSlotA, third);
      m_.xt = &run_.reopenArray(kSlotB, third);
      m_.s = &run_.createArray(kSlotC, pa, pd, third);
    }
    projectOnAxes(report_, *m_.xt, *m_.v, *m_.s, n, m, m, "Column", ordinationState().axesKept,
                  workBytes_);
    clearZeroAxes(*m_.s, n, ordinationState().axesKept, ordinationState());
    BigArray& s = *m_.s;
    const TableOptions table = axisTable("PRINCIPAL COMPONENT SCORES ");
    printMatrix(
        report_, axisLabels(axes_), data_.columnLabels,
        [&s](int r, int k) { return getElement(s, r, k); }, axes_, n, table);
    if (runState().proceed && st.graphResults)
      drawScatterplots(s, data_.columnLabels, n, ordinationState().axesKept, st.printSortedData,
                       report_);
  }

  // The small side: the eigenanalysis of G (N x N) into U; the eigenvalues
  // then stand for all M axes, those past N (and those within rounding of 0
  // at the variables' order) being 0.
  void smallSideEigenanalysis() {
    const int m = variables_, n = objects_;
    showStatus("CALCULATING EIGENVALUES - ");
    m_.u = &run_.createArray(kSlotD, g_.pagesAcross, g_.pagesAcross, run_.budget(4));
    OrdinationState& state = ordinationState();
    const EigenRunStats stats = runEigenAnalysis(*m_.c, *m_.u, n, report_, state);
    if (!eigenAnalysisSucceeded(report_, stats, kCrossProducts)) return;
    extendToVariables(state, m);
    report_.sortOrder.map.assign(state.sortOrder.begin() + 1, state.sortOrder.end());
  }

  // The small side's loadings: V = X U diag(1 / sqrt(eigenvalue)) on the
  // kept axes that have a column of U (the unit eigenvectors of X X'), then
  // normalised and printed as the direct solution's.
  void smallSideLoadings() {
    const Settings& st = settings();
    OrdinationState& state = ordinationState();
    const int m = variables_, n = objects_;
    printEigenvalueTable(report_, state, st.standardizeData);
    if (!runState().proceed) return;
    showStatus("SCALING EIGENVECTORS - ");
    const int withColumns = std::min({n, state.axesKept, m});
    run_.disposeArray(kSlotC, false);  // G, spent by the eigenanalysis
    m_.c = nullptr;
    m_.v = &run_.createArray(kSlotC, g_.pagesDown, g_.pagesAcross, run_.budget(4));
    recoverRowEigenvectors(report_, *m_.x, *m_.u, *m_.v, m, n, withColumns, state, "Row",
                           workBytes_);
    // Axes of eigenvalue 0 have zero loadings, nothing to normalise.
    ProgressLine line;
    std::vector<int> columns;
    for (int k = 1; k <= withColumns; ++k)
      if (state.eigenvalues[static_cast<std::size_t>(k)] != 0)
        columns.push_back(report_.sortOrder(k));
    normalizeLoadings(
        *m_.v, m, columns, [&line](int a) { line.show("Row " + std::to_string(a)); }, workBytes_);
    axes_ = std::min(state.axesKept, m);
    BigArray& v = *m_.v;
    printMatrix(
        report_, axisLabels(axes_), data_.rowLabels,
        [&v, n](int r, int k) { return axisElement(v, n, r, k); }, axes_, m,
        axisTable("EIGENVECTORS (COMPONENT LOADINGS)"));
    if (runState().proceed && st.graphResults)
      drawScatterplots(v, data_.rowLabels, m, state.axesKept, true, report_);
  }

  // The small side's scores: S = Xt V (N x N) on the axes with columns.
  void smallSideScores() {
    const Settings& st = settings();
    const OrdinationState& state = ordinationState();
    const int m = variables_, n = objects_;
    showStatus("CALCULATING COMPONENT SCORES - ");
    const int withColumns = std::min({n, state.axesKept, m});
    run_.disposeArray(kSlotA, false);  // X: the sorted data read the file again
    m_.x = nullptr;
    m_.s = &run_.createArray(kSlotA, g_.pagesAcross, g_.pagesAcross, run_.budget(4));
    projectOnAxes(report_, *m_.xt, *m_.v, *m_.s, n, n, m, "Column", withColumns, workBytes_);
    clearZeroAxes(*m_.s, n, withColumns, state);
    BigArray& s = *m_.s;
    printMatrix(
        report_, axisLabels(axes_), data_.columnLabels,
        [&s, n](int r, int k) { return axisElement(s, n, r, k); }, axes_, n,
        axisTable("PRINCIPAL COMPONENT SCORES "));
    if (runState().proceed && st.graphResults)
      drawScatterplots(s, data_.columnLabels, n, state.axesKept, st.printSortedData, report_);
  }

  void sortedData() {
    RunState& rs = runState();
    const int m = variables_, n = objects_;
    showStatus("REREADING DATA - ");
    BigArray& v = *m_.v;
    BigArray& s = *m_.s;
    const FirstAxisOrders orders = sortByFirstAxis(
        report_.sortOrder(1), m, [&v](int k, int axis) { return getElement(v, k, axis); }, n,
        [&s](int k, int axis) { return getElement(s, k, axis); });
    report_.sortOrder.map = orders.rows;
    report_.columnSortOrder.map = orders.columns;
    rs.sortedRereadPending = true;
    rereadDataHeader(data_, fileRows_, fileColumns_);
    if (!rs.proceed) return;
    BigArray* x = m_.v;  // in memory: X's array, which held V
    if (!run_.inMemory() || small_) {
      for (int slot : {kSlotA, kSlotB, kSlotC, kSlotD})
        if (run_.hasArray(slot)) run_.disposeArray(slot, false);
      x = &run_.createArray(kSlotA, g_.pagesDown, g_.pagesAcross, run_.budget(1));
    }
    m_ = Matrices{};
    if (!run_.readRawData(kSlotA, -1, ReadOptions{false, false})) return;
    TableOptions table = dataTable("RAW DATA SORTED BY 1ST P.C. SCORES & LOADINGS ");
    table.sorted = true;
    printMatrix(
        report_, data_.columnLabels, data_.rowLabels,
        [x](int r, int k) { return getElement(*x, r, k); }, data_.columns, data_.rows, table);
  }

  AnalysisRun& run_;
  Report& report_;
  DataSet& data_;
  const PageGeometry& g_;
  int64_t workBytes_;
  Matrices m_;
  int variables_ = 0, objects_ = 0;  // M and N (after the transposition)
  int axes_ = 0;                     // axes printed: AxesKept, at most M
  int fileRows_ = 0, fileColumns_ = 0;
  bool small_ = false;  // more variables than objects: the small side
};

}  // namespace

AnalyticalDefaults& principalComponentsDefaults() {
  static AnalyticalDefaults defaults = makePrincipalComponentsDefaults();
  return defaults;
}

void resetPrincipalComponentsDefaults() {
  principalComponentsDefaults() = makePrincipalComponentsDefaults();
}

void runPrincipalComponents() {
  runState().sortedRereadPending = false;
  AnalysisRun run(analysis::PrincipalComponents);
  if (!run.openInput() || !run.chooseOptions(principalComponentsDefaults())) return;
  DataSet& data = run.data();
  if (!run.prepareWorkSpace(data.rows, data.columns)) return;
  PrincipalComponents analysis(run);
  analysis.rememberFileDimensions();
  analysis.createArrays();
  if (run.readRawData(kSlotA, -1, ReadOptions{true, true})) analysis.analyse();
  run.finish();
}

}  // namespace zk
