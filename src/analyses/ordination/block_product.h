// The blocked matrix product behind projectOnAxes and the cross products:
// packed operands and a small register-tile kernel, so that a product of a
// thousand rows runs near the machine's speed instead of one multiply-add
// per element lookup.
//
// Every cell is still the plain running sum
//   sum = 0; for j = 0 .. f-1 (ascending): sum = sum + B(j) * A(j)
// with one rounded multiplication and one rounded addition per term (no
// fused multiply-add: the kernels are compiled without it), so the results
// are the bits of the plain triple loop whatever the vector width of the
// machine. The tile shape only decides which cells are summed side by side.
//
// Packed layouts (tiles zero-padded at the edges):
//   A: panels of mr rows, each f deep: element (r, j) of panel p at
//      ((p * f + j) * mr + r);
//   B: panels of nr columns, each f deep: element (j, c) of panel q at
//      ((q * f + j) * nr + c);
//   accumulators: one mr x nr tile (row after row) per (p, q), tile (p, q)
//      at ((p * colPanels + q) * mr * nr).
#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/parallel.h"

namespace zk::blocked {

// tile[r * nr + c] += sum over j = 0 .. k-1 of bp[j * nr + c] * ap[j * mr + r],
// each cell summed over j in order.
using TileFunction = void (*)(const double* ap, const double* bp, int k, double* tile);

struct Kernel {
  int mr = 1;  // rows of a tile
  int nr = 1;  // columns of a tile
  TileFunction tile = nullptr;
  const char* name = "";
};

// The kernel for this machine's vector instructions (chosen once).
const Kernel& kernel();
// Every kernel this machine can run, the plain one first (for tests and
// benchmarks, which check that all give the same bits).
std::vector<Kernel> availableKernels();

// Depth of one pass over the packed panels: a tile's slices of A and B stay
// in the first-level cache while a block of tiles is worked through.
inline constexpr int kDepthSlice = 256;

// Multiply-adds each thread of a shared product gets at least: a product
// smaller than twice this stays on the calling thread, as starting threads
// would cost more than they save.
inline constexpr double kParallelFrom = 2e6;

// The tiles of column panels firstQ, firstQ + stepQ, ... of multiplyPacked,
// each tile summed through its depth slices in order.
template <typename Wanted>
void multiplyPanels(const Kernel& k, const double* ap, int rowPanels, const double* bp,
                    int colPanels, int f, double* acc, Wanted& wanted, int firstQ, int stepQ) {
  const std::size_t tileSize = static_cast<std::size_t>(k.mr) * static_cast<std::size_t>(k.nr);
  for (int j0 = 0; j0 < f; j0 += kDepthSlice) {
    const int depth = f - j0 < kDepthSlice ? f - j0 : kDepthSlice;
    for (int q = firstQ; q < colPanels; q += stepQ) {
      const double* b = bp + (static_cast<std::size_t>(q) * f + j0) * k.nr;
      for (int p = 0; p < rowPanels; ++p) {
        if (!wanted(p, q)) continue;
        const double* a = ap + (static_cast<std::size_t>(p) * f + j0) * k.mr;
        k.tile(a, b, depth, acc + (static_cast<std::size_t>(p) * colPanels + q) * tileSize);
      }
    }
  }
}

// The product of a block of packed A rows (rowPanels panels) with packed B
// columns (colPanels panels), depth f, into the accumulators `acc`, which
// the caller has set to +0 (or to earlier partial sums). Tiles for which
// `wanted(p, q)` is false are left alone. The column panels are dealt out
// in turn to as many threads of platform::parallelFor as have kParallelFrom
// multiply-adds each (panel q to thread q mod threads), so every tile is
// summed wholly by one thread in the order a single thread uses, and the
// bits do not depend on the thread count.
// `wanted` is called from those threads.
template <typename Wanted>
void multiplyPacked(const Kernel& k, const double* ap, int rowPanels, const double* bp,
                    int colPanels, int f, double* acc, Wanted&& wanted) {
  const double work = static_cast<double>(rowPanels) * k.mr * colPanels * k.nr * f;
  const double most = work / kParallelFrom;
  int threads = std::min(platform::threadCount(), colPanels);
  if (most < threads) threads = static_cast<int>(most);
  if (threads < 2) {
    multiplyPanels(k, ap, rowPanels, bp, colPanels, f, acc, wanted, 0, 1);
    return;
  }
  platform::parallelFor(threads, [&](int t) {
    multiplyPanels(k, ap, rowPanels, bp, colPanels, f, acc, wanted, t, threads);
  });
}

}  // namespace zk::blocked
