#include "analyses/ordination/projection.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "analyses/ordination/block_product.h"

namespace zk {

namespace {

using blocked::Kernel;

// Rows of A per block: their packed slice of one depth pass (64 x 256
// doubles) stays in the second-level cache.
constexpr int kRowBlock = 64;

int roundUp(int value, int step) { return (value + step - 1) / step * step; }
int panelsOf(int count, int step) { return (count + step - 1) / step; }

// Buffers of one product, kept across blocks.
struct Packing {
  const Kernel& k;
  int f;
  int rowBlock;      // rows per block, a multiple of mr
  int panelColumns;  // columns per panel of B, a multiple of nr
  std::vector<double> ap, bp, acc;

  Packing(const Kernel& kernel, int depth, int rows, int columns, int64_t workBytes)
      : k(kernel), f(depth) {
    rowBlock = std::min(roundUp(kRowBlock, k.mr), roundUp(rows, k.mr));
    // Bytes: A block rowBlock * f, B panel f * nc, accumulators rowBlock * nc.
    const int64_t fixed = int64_t{rowBlock} * f * 8;
    const int64_t perColumn = (int64_t{f} + rowBlock) * 8;
    const int64_t fit = (workBytes - fixed) / perColumn;
    const int most = roundUp(columns, k.nr);
    panelColumns = fit >= most ? most : std::max(k.nr, static_cast<int>(fit) / k.nr * k.nr);
    ap.resize(static_cast<std::size_t>(rowBlock) * static_cast<std::size_t>(f));
    bp.resize(static_cast<std::size_t>(panelColumns) * static_cast<std::size_t>(f));
    acc.resize(static_cast<std::size_t>(rowBlock) * static_cast<std::size_t>(panelColumns));
  }

  // Element (j, c) of the B panel and (r, j) of the A block.
  double& b(int j, int c) {
    const std::size_t q = static_cast<std::size_t>(c / k.nr);
    return bp[(q * static_cast<std::size_t>(f) + static_cast<std::size_t>(j)) *
                  static_cast<std::size_t>(k.nr) +
              static_cast<std::size_t>(c % k.nr)];
  }
  double* aRow(int r) {
    const std::size_t p = static_cast<std::size_t>(r / k.mr);
    return ap.data() + p * static_cast<std::size_t>(f) * static_cast<std::size_t>(k.mr) +
           static_cast<std::size_t>(r % k.mr);
  }
  // Cell (r, c) of the block's result; colPanels as multiplied.
  double result(int r, int c, int colPanels) const {
    const std::size_t tile =
        static_cast<std::size_t>(r / k.mr) * colPanels + static_cast<std::size_t>(c / k.nr);
    return acc[tile * static_cast<std::size_t>(k.mr * k.nr) +
               static_cast<std::size_t>((r % k.mr) * k.nr + c % k.nr)];
  }

  // Rows first .. first+count-1 of `a` (columns 1..f) as the A block; the
  // padding rows of the last panel are zero.
  void packRows(BigArray& a, int first, int count) {
    for (int r = 0; r < count; ++r) {
      double* out = aRow(r);
      const std::ptrdiff_t step = k.mr;
      readRow(a, first + r, 1, f, [&](ConstPageRun run) {
        double* o = out + run.first * step;
        for (int t = 0; t < run.count; ++t) o[t * step] = run[t];
      });
    }
    for (int r = count; r < roundUp(count, k.mr); ++r) {
      double* out = aRow(r);
      for (int j = 0; j < f; ++j) out[static_cast<std::ptrdiff_t>(j) * k.mr] = 0.0;
    }
  }
  // Panel column c taken from `source` (f values); the padding columns zero.
  template <typename Source>
  void packColumns(int count, Source&& source) {
    for (int c = 0; c < count; ++c) source(c);
    for (int c = count; c < roundUp(count, k.nr); ++c)
      for (int j = 0; j < f; ++j) b(j, c) = 0.0;
  }

  void clearResults(int rowPanels, int colPanels) {
    std::fill_n(acc.begin(), static_cast<std::size_t>(rowPanels) * colPanels * k.mr * k.nr, 0.0);
  }
};

void reportRows(const RowProgress& progress, int first, int count) {
  if (progress)
    for (int i = first; i < first + count; ++i) progress(i);
}

}  // namespace

void projectOnAxes(BigArray& a, BigArray& b, BigArray& c, int d, int e, int f,
                   std::span<const int> order, int g, const RowProgress& progress,
                   int64_t workBytes) {
  if (d <= 0 || e <= 0) return;
  const int axes = g < e ? g : e;
  std::vector<int> columns;
  for (int k = 1; k <= axes; ++k) {
    const auto K = static_cast<std::size_t>(k);
    const int column = K < order.size() && order[K] > 0 ? order[K] : k;
    if (column <= e) columns.push_back(column);
  }
  std::vector<double> w(static_cast<std::size_t>(e));
  if (columns.empty() || f <= 0) {
    // Nothing to sum: every computed cell is the empty sum 0.
    for (int i = 1; i <= d; ++i) {
      if (progress) progress(i);
      putRow(c, i, 1, w);
    }
    return;
  }

  const int count = static_cast<int>(columns.size());
  Packing pack(blocked::kernel(), f, d, count, workBytes);
  for (int c0 = 0; c0 < count; c0 += pack.panelColumns) {
    const int width = std::min(pack.panelColumns, count - c0);
    const int colPanels = panelsOf(width, pack.k.nr);
    pack.packColumns(width, [&](int col) {
      readColumn(b, 1, columns[static_cast<std::size_t>(c0 + col)], f, [&](ConstPageRun run) {
        for (int t = 0; t < run.count; ++t) pack.b(run.first + t, col) = run[t];
      });
    });
    for (int i0 = 1; i0 <= d; i0 += pack.rowBlock) {
      const int rows = std::min(pack.rowBlock, d - i0 + 1);
      const int rowPanels = panelsOf(rows, pack.k.mr);
      reportRows(progress, i0, rows);
      pack.packRows(a, i0, rows);
      pack.clearResults(rowPanels, colPanels);
      blocked::multiplyPacked(pack.k, pack.ap.data(), rowPanels, pack.bp.data(), colPanels, f,
                              pack.acc.data(), [](int, int) { return true; });
      for (int r = 0; r < rows; ++r) {
        if (c0 == 0) {
          // The first panel writes the whole row, 0 where nothing is computed.
          std::fill(w.begin(), w.end(), 0.0);
          for (int col = 0; col < width; ++col)
            w[static_cast<std::size_t>(columns[static_cast<std::size_t>(col)] - 1)] =
                pack.result(r, col, colPanels);
          putRow(c, i0 + r, 1, w);
        } else {
          for (int col = 0; col < width; ++col)
            putElement(c, i0 + r, columns[static_cast<std::size_t>(c0 + col)],
                       pack.result(r, col, colPanels));
        }
      }
    }
  }
}

void crossProducts(BigArray& x, BigArray& c, int d, int f, const RowProgress& progress,
                   int64_t workBytes) {
  if (d <= 0) return;
  if (f <= 0) {
    std::vector<double> zeros(static_cast<std::size_t>(d));
    for (int i = 1; i <= d; ++i) {
      if (progress) progress(i);
      putRow(c, i, 1, zeros);
    }
    return;
  }
  Packing pack(blocked::kernel(), f, d, d, workBytes);
  const int mr = pack.k.mr, nr = pack.k.nr;
  std::vector<double> piece(static_cast<std::size_t>(std::max(pack.rowBlock, pack.panelColumns)));
  for (int c0 = 1; c0 <= d; c0 += pack.panelColumns) {
    const int width = std::min(pack.panelColumns, d - c0 + 1);
    const int colPanels = panelsOf(width, nr);
    // Column k of the panel is row c0 + k of X.
    pack.packColumns(width, [&](int col) {
      readRow(x, c0 + col, 1, f, [&](ConstPageRun run) {
        for (int t = 0; t < run.count; ++t) pack.b(run.first + t, col) = run[t];
      });
    });
    for (int i0 = c0; i0 <= d; i0 += pack.rowBlock) {
      const int rows = std::min(pack.rowBlock, d - i0 + 1);
      const int rowPanels = panelsOf(rows, mr);
      reportRows(progress, i0, rows);
      pack.packRows(x, i0, rows);
      pack.clearResults(rowPanels, colPanels);
      // A tile is needed when its first column is not right of its last row.
      blocked::multiplyPacked(pack.k, pack.ap.data(), rowPanels, pack.bp.data(), colPanels, f,
                              pack.acc.data(),
                              [&](int p, int q) { return c0 + q * nr <= i0 + p * mr + mr - 1; });
      // Cells (i, k) with k <= i, to both triangles, as row pieces.
      for (int r = 0; r < rows; ++r) {
        const int i = i0 + r;
        const int last = std::min(c0 + width - 1, i);
        if (last < c0) continue;
        for (int k = c0; k <= last; ++k)
          piece[static_cast<std::size_t>(k - c0)] = pack.result(r, k - c0, colPanels);
        putRow(c, i, c0,
               std::span<const double>(piece.data(), static_cast<std::size_t>(last - c0 + 1)));
      }
      for (int col = 0; col < width; ++col) {
        const int k = c0 + col;
        const int first = std::max(i0, k), last = i0 + rows - 1;
        if (first > last) continue;
        for (int i = first; i <= last; ++i)
          piece[static_cast<std::size_t>(i - first)] = pack.result(i - i0, col, colPanels);
        putRow(c, k, first,
               std::span<const double>(piece.data(), static_cast<std::size_t>(last - first + 1)));
      }
    }
  }
}

}  // namespace zk
