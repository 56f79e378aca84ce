// Plane rotations of the eigenvectors, kept as a list and applied later:
// neither the Jacobi rotations nor the QL steps of the tridiagonal solver
// read the eigenvectors, so their rotations can wait and be applied in bands
// that stay in the cache.
#pragma once
#include <cstddef>

// Vector instructions of the machine for element-wise loops, chosen when the
// program starts. Each element gets the same multiplications, additions and
// subtractions in the same order at every vector width (no fused
// multiply-add, no sums across elements), so the results are the same bits
// on every machine.
#if defined(__x86_64__) && defined(__GNUC__) && (!defined(__clang__) || __clang_major__ >= 14)
#define ZK_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZK_VECTOR_CLONES
#endif

namespace zk {

// Rows q and p of V transposed (columns q and p of V), elements 0..reach-1:
//   row q = g*c - h*s,  row p = g*s + h*c,  with g, h the old rows q and p.
struct PendingRotation {
  int q, p;
  double c, s;
  // Beyond column reach - 1 rows q and p of V transposed are still exact
  // zeros (V starts as the identity), which rotate into zeros again.
  int reach;
};

// Applies `count` rotations in their order to V transposed (row c of `vt`,
// `stride` apart, is column c of V; n columns). Every element gets its
// rotations in their order and is worked by one thread, so the result does
// not depend on the number of threads.
void applyToEigenvectors(double* vt, std::size_t stride, int n, const PendingRotation* rotations,
                         std::size_t count);

}  // namespace zk
