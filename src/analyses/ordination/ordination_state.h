// The state the ordinations share from one run to the next: the eigenvalues
// of the last eigenanalysis, the order of its axes, the trace of its input
// matrix and the number of axes the report and the plots show.
//
// Order of filling in one ordination run: eigenAnalysis sets eigenvalues,
// sortOrder and inputTrace; printEigenvalueTable sets axesKept; the scores,
// plots and sorted data tables read them. They keep their values until the
// next eigenanalysis.
#pragma once
#include <vector>

namespace zk {

struct OrdinationState {
  // Entries 1..n (element 0 unused, 0): the eigenvalues in descending order,
  // every value within rounding of 0 (eigenvalueZeroLevel: n * eps * the sum
  // of their magnitudes) set to exactly 0.
  std::vector<double> eigenvalues;
  // Entries 1..n (element 0 unused): sortOrder[k] is the column of the
  // eigenvector matrix (and of any matrix computed from it) that belongs to
  // the k-th largest eigenvalue. Equal eigenvalues keep the order the
  // ascending sort leaves them in, reversed.
  std::vector<int> sortOrder;
  // Sum of the absolute values of the diagonal of the input matrix, taken
  // before the first rotation; only the trace check reads it.
  double inputTrace = 0;
  // Axes the ordination reports and plots; at least 2 once set (0 before
  // the first eigenvalue table). It may exceed the order of the matrix
  // (n = 1): users of axes take only those that exist.
  int axesKept = 0;

  // The order n of the last eigenanalysis (0 before any).
  int order() const { return eigenvalues.empty() ? 0 : static_cast<int>(eigenvalues.size()) - 1; }
};

// The program's one ordination state.
OrdinationState& ordinationState();

}  // namespace zk
