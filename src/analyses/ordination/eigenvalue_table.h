// How many axes an ordination keeps, the eigenvalue table of its report and
// the check of the eigenvalues against the trace of the input matrix.
//
// The rule for keeping axes is Settings.minEigenvalue: kEigenAll ("All",
// -99997), kEigenKaiser (-99999), kEigenJolliffe (-99998) or a minimum the
// user typed. With T the sum of |eigenvalue| over all n axes:
//   Kaiser:   1,   or T / n       (mean eigenvalue) unless standardized components;
//   Jolliffe: 0.7, or 0.7 * T / n unless standardized components;
//   others:   the value itself (so "All" keeps every eigenvalue >= -99997).
// "Standardized components" means principal components analysis with
// Settings.standardizeData set. The axes kept are those whose eigenvalue is
// at least the threshold, but never fewer than 2.
#pragma once
#include "analyses/ordination/ordination_state.h"
#include "report/report.h"

namespace zk {

// The threshold of the rule for the eigenvalues in `state`.
[[nodiscard]] double axisThreshold(const OrdinationState& state, double minEigenvalue,
                                   bool standardizedComponents);

// The number of eigenvalues at or above `threshold`, at least 2.
[[nodiscard]] int axesToKeep(const OrdinationState& state, double threshold);

// True when the trace of the input matrix (sum of |A(i,i)|) and the signed
// sum of the eigenvalues print alike with width 12 and 4 decimals, or differ
// by no more than the rounding of the eigenanalysis (eigenvalueZeroLevel of
// the sum of their magnitudes: large eigenvalues have fewer than four true
// decimals), and both are finite numbers.
[[nodiscard]] bool traceMatchesEigenvalues(const OrdinationState& state);

// After eigenAnalysis of the same run: sets state.axesKept by the rule of
// Settings.minEigenvalue (the rules of standardized components when
// `correlationMatrix`: principal components of standardized data), then writes to the report: a
// blank line, the three heading lines, one line per kept axis that exists (min(axesKept, n) lines:
// axis number, eigenvalue, percent of T, cumulative percent; percentages of a zero total cannot be
// computed and print as asterisks). When the trace check fails it writes the warning, rings the
// bell on the screen and waits for a key; the analysis then goes on.
void printEigenvalueTable(Report& report, OrdinationState& state, bool correlationMatrix);

}  // namespace zk
