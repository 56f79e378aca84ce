/*
 * Wraps the eigenanalysis and projection calls for the ordination drivers and supplies their
 * shared helpers: in-place progress text, error reporting that clears runState().proceed,
 * finiteness and convergence checks, zeroing of axes without variance, and the small-side steps.
 * runEigenAnalysis copies the state's sortOrder into the report's row order, and the report-based
 * projectOnAxes reads that order back as the axis order, so the eigenanalysis must come first.
 */
#include "analyses/ordination/ordination_steps.h"

#include <cmath>
#include <vector>

#include "analyses/ordination/projection.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "platform/screen.h"
#include "tui/colours.h"

namespace zk {

// The column is fixed once; each show moves to it on the current row, so successive counts
// overwrite one another.
ProgressLine::ProgressLine() : column_(platform::screen().whereX()) {}

void ProgressLine::show(std::string_view text) {
  auto& s = platform::screen();
  s.gotoXY(column_, s.whereY());
  s.write(text);
  s.refreshSoon();
}

void ProgressLine::clear() {
  auto& s = platform::screen();
  s.gotoXY(column_, s.whereY());
  s.clearToEol();
}

// The error colour is toggled on before the two lines and off after them. The report copy is
// skipped for a null or closed report. Clearing proceed is what stops the drivers at their next
// check.
void reportOrdinationError(Report* report, std::string_view line) {
  const std::string first(line);
  auto& s = platform::screen();
  beep();
  s.writeLine();
  s.writeLine();
  toggleErrorColour();
  s.writeLine(first);
  s.writeLine(kOrdinationImpossible);
  toggleErrorColour();
  if (report && report->isOpen()) {
    reportOnlyLine(*report, "");
    reportOnlyLine(*report, first);
    reportOnlyLine(*report, kOrdinationImpossible);
  }
  runState().proceed = false;
}

// One column buffer is reused and the scan stops at the first non-finite element. A stats object
// carrying only that failure supplies the shared message text. When n <= 0 nothing is read and the
// check passes.
bool checkFiniteMatrix(Report& report, BigArray& m, int n, std::string_view matrix) {
  std::vector<double> column(static_cast<std::size_t>(n > 0 ? n : 0));
  for (int c = 1; c <= n; ++c) {
    getColumn(m, 1, c, column);
    for (const double x : column)
      if (!std::isfinite(x)) {
        EigenRunStats notFinite;
        notFinite.failure = EigenFailure::NotFiniteInput;
        reportOrdinationError(&report, " **ERROR**  " + eigenFailureText(notFinite, matrix));
        return false;
      }
  }
  return true;
}

bool eigenAnalysisSucceeded(Report& report, const EigenRunStats& stats, std::string_view matrix) {
  if (stats.converged()) return true;
  reportOrdinationError(&report, " **ERROR**  " + eigenFailureText(stats, matrix));
  return false;
}

// Only exact zeros match, which the eigenanalysis produces for values within rounding. The column
// written is the axis's sortOrder entry, not k.
void clearZeroAxes(BigArray& m, int rows, int axes, const OrdinationState& state) {
  const int last = axes < state.order() ? axes : state.order();
  const std::vector<double> zeros(static_cast<std::size_t>(rows > 0 ? rows : 0), 0.0);
  for (int k = 1; k <= last; ++k)
    if (state.eigenvalues[static_cast<std::size_t>(k)] == 0)
      putColumn(m, 1, state.sortOrder[static_cast<std::size_t>(k)], zeros);
}

// The zero level is taken at order m, so it can exceed the level at order n. Values at or below
// it, negatives included, move behind the positive ones in their old order. Example: n = 2, m = 4,
// with eigenvalues 4 (column 2) and 0 (column 1), give 4, 0, 0, 0 with columns 2, 1, 3, 4.
void extendToVariables(OrdinationState& state, int m) {
  const int n = state.order();
  if (n >= m) return;
  double total = 0;
  for (int k = 1; k <= n; ++k)
    total = total + std::fabs(state.eigenvalues[static_cast<std::size_t>(k)]);
  const double zero = eigenvalueZeroLevel(m, total);
  std::vector<double> values(1, 0.0);
  std::vector<int> order(1, 0);
  std::vector<int> zeroColumns;
  for (int k = 1; k <= n; ++k) {
    const double value = state.eigenvalues[static_cast<std::size_t>(k)];
    const int column = state.sortOrder[static_cast<std::size_t>(k)];
    if (value > zero) {
      values.push_back(value);
      order.push_back(column);
    } else {
      zeroColumns.push_back(column);
    }
  }
  for (const int column : zeroColumns) {
    values.push_back(0.0);
    order.push_back(column);
  }
  for (int c = n + 1; c <= m; ++c) {
    values.push_back(0.0);
    order.push_back(c);
  }
  state.eigenvalues = std::move(values);
  state.sortOrder = std::move(order);
}

void scaleColumn(BigArray& a, int n, int c, double factor) {
  std::vector<double> column(static_cast<std::size_t>(n > 0 ? n : 0));
  getColumn(a, 1, c, column);
  for (double& x : column) x = x * factor;
  putColumn(a, 1, c, column);
}

// A non-positive eigenvalue scales its U column to zeros. The projection then uses n axes of U
// with inner size n, and V's matching columns are cleared.
void recoverRowEigenvectors(Report& report, BigArray& x, BigArray& u, BigArray& v, int m, int n,
                            int axes, const OrdinationState& state, std::string_view label,
                            int64_t workBytes) {
  for (int k = 1; k <= axes; ++k) {
    const double value = state.eigenvalues[static_cast<std::size_t>(k)];
    scaleColumn(u, n, state.sortOrder[static_cast<std::size_t>(k)],
                value > 0 ? 1.0 / std::sqrt(value) : 0.0);
  }
  projectOnAxes(report, x, u, v, m, n, n, label, axes, workBytes);
  clearZeroAxes(v, m, axes, state);
}

void printRowCrossProducts(Report& report, BigArray& x, int m, int n,
                           const std::vector<std::string>& labels, const std::string& title) {
  std::vector<double> rowR(static_cast<std::size_t>(n)), rowK(static_cast<std::size_t>(n));
  int cachedR = 0, cachedK = 0;
  printMatrix(
      report, labels, labels,
      [&](int r, int k) {
        // Each row buffer is refetched only when its index changes, so consecutive cells that
        // share r or k reuse the row already read.
        if (r != cachedR) getRow(x, cachedR = r, 1, rowR);
        if (k != cachedK) getRow(x, cachedK = k, 1, rowK);
        double sum = 0;
        for (std::size_t j = 0; j < rowR.size(); ++j) sum = sum + rowK[j] * rowR[j];
        return sum;
      },
      m, m, resultsTable(title));
}

// Example: a column of 3, 4 gives s = 25 and a factor of 0.2, so 0.6, 0.8. An all-zero column
// returns before anything is written back.
void normalizeColumn(BigArray& a, int n, int c) {
  std::vector<double> column(static_cast<std::size_t>(n > 0 ? n : 0));
  getColumn(a, 1, c, column);
  double s = 0;
  for (const double x : column) s = s + x * x;
  if (s == 0) return;
  const double factor = std::sqrt(1.0 / s);
  for (double& x : column) x = x * factor;
  putColumn(a, 1, c, column);
}

std::string rowProgressText(std::string_view label, int row) {
  std::string r = std::to_string(row);
  // Pads to three characters only: 7 becomes "  7", while 1234 stays "1234".
  if (r.size() < 3) r.insert(0, 3 - r.size(), ' ');
  return std::string(label) + " " + r;
}

EigenRunStats runEigenAnalysis(BigArray& a, BigArray& v, int n, Report& report,
                               OrdinationState& state, EigenStorage storage) {
  ProgressLine line;
  const EigenRunStats stats = eigenAnalysis(
      a, v, n, settings().eigenTolerance, state,
      [&line](int pass, int row) { line.show(eigenProgressText(pass, row)); }, storage);
  // sortOrder keeps an unused element 0, so the map gets entries 1..n; an empty sortOrder gives an
  // empty map.
  report.sortOrder.map.assign(state.sortOrder.begin() + (state.sortOrder.empty() ? 0 : 1),
                              state.sortOrder.end());
  return stats;
}

void projectOnAxes(Report& report, BigArray& rows, BigArray& axes, BigArray& product, int rowCount,
                   int axisCount, int inner, std::string_view label, int axesWanted,
                   int64_t workBytes) {
  ProgressLine line;
  // Index 0 stays 0 so that order[k] lines up with axis k; a non-positive axesWanted leaves only
  // that entry.
  std::vector<int> order(static_cast<std::size_t>(axesWanted > 0 ? axesWanted : 0) + 1, 0);
  for (int k = 1; k <= axesWanted; ++k) order[static_cast<std::size_t>(k)] = report.sortOrder(k);
  projectOnAxes(
      rows, axes, product, rowCount, axisCount, inner, order, axesWanted,
      [&](int row) { line.show(rowProgressText(label, row)); }, workBytes);
}

// A table of axes (scores, coordinates): results width, columns in axis
// order, the PLOT column when the results are graphed.
TableOptions axisTable(std::string title) {
  TableOptions t = resultsTable(std::move(title));
  t.axisOrder = true;
  t.plot = settings().graphResults;
  return t;
}

const std::vector<std::string>& axisLabels(int count) {
  std::vector<std::string>& labels = runState().axisLabels;
  // Grows from the current size and never shrinks: with two labels, a count of 4 adds AXIS 3 and
  // AXIS 4.
  while (static_cast<int>(labels.size()) < count)
    labels.push_back("AXIS " + std::to_string(labels.size() + 1));
  return labels;
}

}  // namespace zk
