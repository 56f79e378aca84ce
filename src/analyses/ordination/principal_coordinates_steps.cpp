/*
 * Carries out the numeric steps around the eigenanalysis of principal coordinates: double centring
 * of an n x n matrix in two row passes, scaling of the sorted eigenvector columns by the roots of
 * their eigenvalues, and the summary line for negative eigenvalues. Pass 1 must finish before pass
 * 2, since every row needs the column sums and the grand total of the whole matrix. Eigenvalues
 * and sort order in the ordination state are indexed from 1.
 */
#include "analyses/ordination/principal_coordinates_steps.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/number_format.h"

namespace zk {

void centreSimilarityMatrix(BigArray& d, int n, bool holdsSimilarities,
                            const CentringProgress& progress) {
  // An empty matrix is left as is, which also keeps the means from dividing by zero.
  if (n <= 0) return;
  const auto N = static_cast<std::size_t>(n);
  std::vector<double> rowSum(N, 0.0), columnSum(N, 0.0), row(N);
  double grand = 0;
  for (int i = 1; i <= n; ++i) {
    if (progress) progress(1, i);
    getRow(d, i, 1, row);
    double r = 0;
    for (std::size_t j = 0; j < N; ++j) {
      double a = row[j];
      // Distances become -d^2 / 2, so a distance of 2 becomes -2. The test keeps 0 from turning
      // into -0.
      if (!holdsSimilarities && a != 0) a = -0.5 * (a * a);
      // The converted value is written back, so pass 2 reads -d^2 / 2 rather than the distance.
      row[j] = a;
      r = r + a;
      columnSum[j] = columnSum[j] + a;
      grand = grand + a;
    }
    rowSum[static_cast<std::size_t>(i - 1)] = r;
    putRow(d, i, 1, row);
  }
  const double count = static_cast<double>(n);
  // n * n is formed in 64-bit integers, so it cannot overflow int before it becomes a double.
  const double cells = static_cast<double>(int64_t{n} * int64_t{n});
  const double grandMean = grand / cells;
  std::vector<double> columnMean(N);
  for (std::size_t j = 0; j < N; ++j) columnMean[j] = columnSum[j] / count;
  for (int i = 1; i <= n; ++i) {
    if (progress) progress(2, i);
    const double rowMean = rowSum[static_cast<std::size_t>(i - 1)] / count;
    getRow(d, i, 1, row);
    // Subtract the row and column means, then add the grand mean. For example, similarities 0, 1 /
    // 1, 0 have every mean 0.5 and become -0.5, 0.5 / 0.5, -0.5.
    for (std::size_t j = 0; j < N; ++j) row[j] = ((row[j] - rowMean) - columnMean[j]) + grandMean;
    putRow(d, i, 1, row);
  }
}

void scalePrincipalCoordinates(BigArray& v, int n, const OrdinationState& state,
                               const std::function<void(int row)>& progress) {
  const int axes = state.axesKept < n ? state.axesKept : n;
  // The count of axes to scale is bounded by the kept axes, by n and by the state's order. A count
  // of zero or less writes nothing to v, though progress still sees every row.
  const int available = state.order() < axes ? state.order() : axes;
  std::vector<int> column(static_cast<std::size_t>(available > 0 ? available : 0));
  std::vector<double> factor(column.size());  // 0: an axis without variance, all 0
  for (int k = 1; k <= available; ++k) {
    const double value = state.eigenvalues[static_cast<std::size_t>(k)];
    // Eigenvalue k pairs with the eigenvector column sortOrder[k], both indexed from 1.
    column[static_cast<std::size_t>(k - 1)] = state.sortOrder[static_cast<std::size_t>(k)];
    // The absolute value lets a negative eigenvalue scale its axis too; for example, eigenvalue -4
    // gives factor 2.
    factor[static_cast<std::size_t>(k - 1)] = value != 0 ? std::sqrt(std::fabs(value)) : 0.0;
  }
  for (int a = 1; a <= n; ++a) {
    if (progress) progress(a);
    for (std::size_t k = 0; k < column.size(); ++k)
      putElement(v, a, column[k], factor[k] == 0 ? 0.0 : getElement(v, a, column[k]) * factor[k]);
  }
}

EigenvalueSigns eigenvalueSigns(const OrdinationState& state) {
  EigenvalueSigns sums;
  for (int k = 1; k <= state.order(); ++k) {
    const double value = state.eigenvalues[static_cast<std::size_t>(k)];
    // Zero eigenvalues fall in neither sum.
    if (value < 0) sums.negative = sums.negative + value;
    if (value > 0) sums.positive = sums.positive + value;
  }
  return sums;
}

std::string negativeEigenvalueLine(const OrdinationState& state) {
  bool anyNegative = false;
  for (int k = 1; k <= state.order(); ++k)
    if (state.eigenvalues[static_cast<std::size_t>(k)] < 0) anyNegative = true;
  // The empty result tells the caller to write no line.
  if (!anyNegative) return {};
  const EigenvalueSigns sums = eigenvalueSigns(state);
  const std::string percent =
      sums.positive > 0 ? formatReal(-sums.negative / sums.positive * 100.0, 0, 2) : "******";
  return "NEGATIVE EIGENVALUES SUM TO " + formatReal(sums.negative, 0, 3) + " (" + percent +
         "% OF THE POSITIVE SUM)";
}

}  // namespace zk
