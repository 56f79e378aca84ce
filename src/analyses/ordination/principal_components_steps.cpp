/*
 * Performs the numeric passes of principal components. Each variable row of X is summed,
 * optionally centred and divided in place, then mirrored into Xt as a column. The chosen
 * eigenvector columns of V are rescaled row by row into loadings. Loadings are worked in panels of
 * columns copied into plain memory, because each row's scale factor reads the rows already scaled
 * above it; the byte budget sets how many columns share one panel.
 */
#include "analyses/ordination/principal_components_steps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace zk {

VariableAdjustment adjustVariable(std::span<double> values, bool center, bool standardize) {
  VariableAdjustment result;
  const std::size_t count = values.size();
  // An empty variable returns mean and divisor 0 and touches nothing, so the division by n below
  // never sees zero.
  if (count == 0) return result;
  const double n = static_cast<double>(count);
  double t1 = 0, t2 = 0;
  for (const double x : values) {
    t1 = t1 + x;
    t2 = t2 + x * x;
  }
  result.mean = center ? t1 / n : 0.0;
  // Without standardising, the divisor sqrt(N - 1) makes the later cross products covariances;
  // with it, d is the root of the centred sum of squares even when centring is off. For example,
  // values 1, 2, 3 give T1 = 6, T2 = 14 and d = sqrt(14 - 36 / 3) = sqrt 2. The absolute value
  // keeps rounding from taking the root of a tiny negative.
  result.divisor = standardize ? std::sqrt(std::fabs(t2 - t1 * t1 / n)) : std::sqrt(n - 1.0);
  const double mean = result.mean, d = result.divisor;
  // A zero divisor sets every value to 0 instead of dividing. It arises for a constant variable
  // when standardising, or for N = 1 without it.
  for (double& x : values) x = d == 0 ? 0.0 : (x - mean) / d;
  return result;
}

void adjustVariables(BigArray& x, BigArray& xt, int m, int n, bool center, bool standardize,
                     const RowProgress& progress) {
  // With no objects there is nothing to adjust, and the row buffer would be empty.
  if (n <= 0) return;
  std::vector<double> row(static_cast<std::size_t>(n));
  for (int i = 1; i <= m; ++i) {
    if (progress) progress(i);
    getRow(x, i, 1, row);
    (void)adjustVariable(row, center, standardize);
    putRow(x, i, 1, row);
    // The same adjusted row becomes column i of Xt, so after pass 1 the transposed copy matches X.
    putColumn(xt, 1, i, row);
  }
}

std::string crossProductTitle(bool center, bool standardize) {
  return std::string(center ? "CENTERED " : "UNCENTERED ") +
         (standardize ? "CORRELATION " : "COVARIANCE ") + "MATRIX ";
}

namespace {

// Rows a = 0..m-1 of the m x w panel `p` (row after row) scaled in turn.
// `prefix` carries, per column, the sum of squares of the rows already
// scaled; each row's s continues it over the rows not yet scaled.
void normalizePanel(std::vector<double>& p, int m, int w, const RowProgress& progress) {
  // Before row a, s starts from prefix (the squares of rows above a, already scaled) and adds rows
  // a..m-1 still unscaled. Each divisor therefore mixes scaled and unscaled values, and changing
  // this order changes the loadings.
  const std::size_t W = static_cast<std::size_t>(w);
  std::vector<double> prefix(W, 0.0), s(W);
  for (int a = 0; a < m; ++a) {
    if (progress) progress(a + 1);
    std::copy(prefix.begin(), prefix.end(), s.begin());
    for (int r = a; r < m; ++r) {
      const double* row = p.data() + static_cast<std::size_t>(r) * W;
      for (std::size_t c = 0; c < W; ++c) s[c] = s[c] + row[c] * row[c];
    }
    double* row = p.data() + static_cast<std::size_t>(a) * W;
    for (std::size_t c = 0; c < W; ++c) {
      // For example, a column 3, 4 gives s = 25 for the first row, which becomes 0.6. The second
      // row then has s = 0.36 + 16 = 16.36 and becomes about 0.989.
      row[c] = row[c] * std::sqrt(1.0 / s[c]);
      prefix[c] = prefix[c] + row[c] * row[c];
    }
  }
}

}  // namespace

void normalizeLoadings(BigArray& v, int m, std::span<const int> columns,
                       const RowProgress& progress, int64_t workBytes) {
  const int count = static_cast<int>(columns.size());
  if (m <= 0 || count == 0) return;
  const int64_t perColumn = int64_t{m} * 8;
  // Each column needs m doubles of 8 bytes, and the panel takes as many columns as fit in
  // workBytes, at least 1 and at most all. For example, m = 100 with 4000 bytes gives 5 columns
  // per panel.
  const int width = static_cast<int>(std::clamp<int64_t>(workBytes / perColumn, 1, int64_t{count}));
  std::vector<double> panel(static_cast<std::size_t>(m) * static_cast<std::size_t>(width));
  // Columns never read one another while scaling, so panels are independent; progress sees rows
  // 1..m again for each panel.
  for (int c0 = 0; c0 < count; c0 += width) {
    const int w = std::min(width, count - c0);
    const std::size_t W = static_cast<std::size_t>(w);
    for (int c = 0; c < w; ++c)
      readColumn(v, 1, columns[static_cast<std::size_t>(c0 + c)], m, [&](ConstPageRun run) {
        for (int t = 0; t < run.count; ++t)
          panel[static_cast<std::size_t>(run.first + t) * W + static_cast<std::size_t>(c)] = run[t];
      });
    normalizePanel(panel, m, w, progress);
    for (int c = 0; c < w; ++c)
      updateColumn(v, 1, columns[static_cast<std::size_t>(c0 + c)], m, [&](PageRun run) {
        for (int t = 0; t < run.count; ++t)
          run[t] = panel[static_cast<std::size_t>(run.first + t) * W + static_cast<std::size_t>(c)];
      });
  }
}

}  // namespace zk
