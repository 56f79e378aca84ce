/*
 * Chooses how many ordination axes to keep, prints the eigenvalue table and checks the eigenvalues
 * against the input trace. printEigenvalueTable drives the others: it takes the threshold from
 * axisThreshold and the count from axesToKeep, stores that count in state.axesKept, prints the
 * table lines, then runs traceMatchesEigenvalues. absoluteTotal gives the sum of magnitudes that
 * both the thresholds and the percentages use.
 */
#include "analyses/ordination/eigenvalue_table.h"

#include <cmath>

#include "analyses/ordination/eigen_analysis.h"
#include "core/number_format.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "platform/screen.h"
#include "tui/colours.h"
#include "tui/prompts.h"

namespace zk {

namespace {

// Sums entries 1..n only, since element 0 is the unused slot; an empty state gives 0.
double absoluteTotal(const OrdinationState& state) {
  double total = 0;
  for (int i = 1; i <= state.order(); ++i)
    total = total + std::fabs(state.eigenvalues[static_cast<std::size_t>(i)]);
  return total;
}

void reportTraceWarning(Report& report) {
  reportNewLine(report);
  beep();
  platform::screen().writeLine();
  reportLine(report, "WARNING - Total of eigenvalues not equal to trace of input matrix");
  reportNewLine(report);
  reportLine(report, "The sum of the diagonal elements of the input matrix should equal");
  reportLine(report, "  the sum of the eigenvalues, but they do not in this analysis.  This may");
  reportLine(report,
             "  be due to rounding-off errors causing a degeneration of the eigenanalysis.");
  reportLine(report, "  This is turn may be caused by very small values in the raw or transformed");
  reportLine(report, "  data matrix.  Results are suspect.");
  pressAnyKey();
}

}  // namespace

double axisThreshold(const OrdinationState& state, double minEigenvalue,
                     bool standardizedComponents) {
  const int n = state.order();
  // With no eigenvalues the mean is 0, which avoids a division by zero. Example: eigenvalues 3, 1,
  // -0.5 give T = 4.5 and a mean of 1.5, so Kaiser gives 1.5 and Jolliffe 1.05 for unstandardized
  // data.
  const double mean = n > 0 ? absoluteTotal(state) / n : 0.0;
  if (minEigenvalue == kEigenKaiser) return standardizedComponents ? 1.0 : mean;
  if (minEigenvalue == kEigenJolliffe) return standardizedComponents ? 0.7 : 0.7 * mean;
  return minEigenvalue;
}

int axesToKeep(const OrdinationState& state, double threshold) {
  int kept = 0;
  for (int i = 1; i <= state.order(); ++i)
    if (state.eigenvalues[static_cast<std::size_t>(i)] >= threshold) ++kept;
  // Counts every eigenvalue at or above the threshold, and the floor of 2 applies even when fewer
  // axes exist. Example: 3, 1, -0.5 with threshold 1.5 count 1, which is raised to 2.
  return kept < 2 ? 2 : kept;
}

bool traceMatchesEigenvalues(const OrdinationState& state) {
  double sum = 0;
  for (int i = 1; i <= state.order(); ++i)
    sum = sum + state.eigenvalues[static_cast<std::size_t>(i)];
  if (!std::isfinite(sum) || !std::isfinite(state.inputTrace)) return false;
  if (formatReal(state.inputTrace, 12, 4) == formatReal(sum, 12, 4)) return true;
  // Large eigenvalues carry fewer than four true decimals: a difference
  // within the rounding of the eigenanalysis is no sign of trouble.
  return std::fabs(state.inputTrace - sum) <=
         eigenvalueZeroLevel(state.order(), absoluteTotal(state));
}

void printEigenvalueTable(Report& report, OrdinationState& state, bool correlationMatrix) {
  const Settings& s = settings();
  state.axesKept = axesToKeep(state, axisThreshold(state, s.minEigenvalue, correlationMatrix));

  const double total = absoluteTotal(state);
  reportBlankLine(report);
  reportLine(report, "                           PERCENT     CUMULATIVE");
  reportLine(report, "AXIS     EIGENVALUE        OF TOTAL      PERCENT  ");
  reportLine(report, "----     ----------        --------    ----------");
  const int lines = state.axesKept < state.order() ? state.axesKept : state.order();
  double cumulative = 0;
  for (int k = 1; k <= lines; ++k) {
    const double value = state.eigenvalues[static_cast<std::size_t>(k)];
    // Percentages use magnitudes, so a negative eigenvalue still adds to the cumulative figure.
    // With a zero total both columns print kNotComputable and cumulative stays 0. Example: 3, 1,
    // -0.5 give 66.67, 22.22 and 11.11, with cumulative 66.67, 88.89 and 100.00.
    double percent = kNotComputable;
    if (total != 0) {
      percent = std::fabs(value) / total * 100.0;
      cumulative = cumulative + percent;
    }
    reportNumber(report, k, 4, 0);
    reportText(report, "    ");
    reportNumber(report, value, 11, 3);
    reportText(report, "     ");
    reportNumber(report, percent, 11, 2);
    reportText(report, "     ");
    reportNumber(report, total != 0 ? cumulative : kNotComputable, 8, 2);
    reportNewLine(report);
  }

  // The check covers all n eigenvalues, not only the printed lines; a failure only warns and
  // leaves proceed unchanged.
  if (!traceMatchesEigenvalues(state)) reportTraceWarning(report);
}

}  // namespace zk
