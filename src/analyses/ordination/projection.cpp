#include "analyses/ordination/projection.h"

#include <algorithm>
#include <vector>

namespace zk {

void projectOnAxes(BigArray& a, BigArray& b, BigArray& c, int d, int e, int f,
                   std::span<const int> order, int g, const RowProgress& progress) {
  if (d <= 0 || e <= 0) return;
  const int axes = g < e ? g : e;
  std::vector<int> columns;
  for (int k = 1; k <= axes; ++k) {
    const auto K = static_cast<std::size_t>(k);
    const int column = K < order.size() && order[K] > 0 ? order[K] : k;
    if (column <= e) columns.push_back(column);
  }
  const std::size_t F = f > 0 ? static_cast<std::size_t>(f) : 0;
  std::vector<double> row(F), column(F), w(static_cast<std::size_t>(e));
  for (int i = 1; i <= d; ++i) {
    if (progress) progress(i);
    if (F > 0) getRow(a, i, 1, row);
    std::fill(w.begin(), w.end(), 0.0);
    for (const int col : columns) {
      if (F > 0) getColumn(b, 1, col, column);
      double sum = 0;
      for (std::size_t j = 0; j < F; ++j) sum = sum + column[j] * row[j];
      w[static_cast<std::size_t>(col - 1)] = sum;
    }
    putRow(c, i, 1, w);
  }
}

}  // namespace zk
