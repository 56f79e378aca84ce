#include "analyses/ordination/block_product.h"

#include <cstring>

namespace zk::blocked {

namespace {

// Vectors of 2, 4 and 8 doubles; each lane does its own cell's arithmetic.
typedef double V2 __attribute__((vector_size(16)));
typedef double V4 __attribute__((vector_size(32)));
typedef double V8 __attribute__((vector_size(64)));

// An MR x (NV vectors) tile of accumulators held in registers while the
// depth k is worked through: per step j one row of B (NV vectors) and, for
// each tile row, A(r, j) times that row added to the row's accumulators.
// Per cell: sum = sum + B(j, c) * A(r, j), in order of j.
template <typename V, int MR, int NV>
[[gnu::always_inline]] inline void tileBody(const double* __restrict ap,
                                            const double* __restrict bp, int k,
                                            double* __restrict tile) {
  constexpr int W = static_cast<int>(sizeof(V) / sizeof(double));
  constexpr int NR = W * NV;
  V acc[MR][NV];
#pragma GCC unroll 16
  for (int r = 0; r < MR; ++r)
#pragma GCC unroll 4
    for (int v = 0; v < NV; ++v) std::memcpy(&acc[r][v], tile + r * NR + v * W, sizeof(V));
  for (int j = 0; j < k; ++j) {
    V b[NV];
#pragma GCC unroll 4
    for (int v = 0; v < NV; ++v) std::memcpy(&b[v], bp + j * NR + v * W, sizeof(V));
#pragma GCC unroll 16
    for (int r = 0; r < MR; ++r) {
      const double a = ap[j * MR + r];
#pragma GCC unroll 4
      for (int v = 0; v < NV; ++v) acc[r][v] = acc[r][v] + b[v] * a;
    }
  }
#pragma GCC unroll 16
  for (int r = 0; r < MR; ++r)
#pragma GCC unroll 4
    for (int v = 0; v < NV; ++v) std::memcpy(tile + r * NR + v * W, &acc[r][v], sizeof(V));
}

// The x86-64 baseline: two lanes, 4 x 4 tiles.
void tilePlain(const double* ap, const double* bp, int k, double* tile) {
  tileBody<V2, 4, 2>(ap, bp, k, tile);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ZK_X86_KERNELS 1
// Four lanes, 4 x 8 tiles: 8 accumulators, two rows of B and a broadcast
// in the 16 vector registers.
__attribute__((target("avx2"))) void tileAvx2(const double* ap, const double* bp, int k,
                                              double* tile) {
  tileBody<V4, 4, 2>(ap, bp, k, tile);
}
// Eight lanes, 8 x 16 tiles: 16 accumulators of the 32 registers.
__attribute__((target("avx512f"))) void tileAvx512(const double* ap, const double* bp, int k,
                                                   double* tile) {
  tileBody<V8, 8, 2>(ap, bp, k, tile);
}
#endif

constexpr Kernel kPlain{4, 4, tilePlain, "sse2"};
#ifdef ZK_X86_KERNELS
constexpr Kernel kAvx2{4, 8, tileAvx2, "avx2"};
constexpr Kernel kAvx512{8, 16, tileAvx512, "avx512"};
#endif

}  // namespace

std::vector<Kernel> availableKernels() {
  std::vector<Kernel> kernels{kPlain};
#ifdef ZK_X86_KERNELS
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) kernels.push_back(kAvx2);
  if (__builtin_cpu_supports("avx512f")) kernels.push_back(kAvx512);
#endif
  return kernels;
}

const Kernel& kernel() {
  static const Kernel chosen = availableKernels().back();
  return chosen;
}

}  // namespace zk::blocked
