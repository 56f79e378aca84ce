// Eigenvalues and eigenvectors of a dense symmetric matrix in plain memory
// by Householder reduction to tridiagonal form and the implicit QL method
// with Wilkinson's shift (Golub and Van Loan, Matrix Computations, the
// chapters on the symmetric QR algorithm; Wilkinson and Reinsch, Handbook
// for Automatic Computation II, tred2 and tql2). Backward stable: every
// eigenvalue is within a small multiple of n * eps * |A| of the exact one
// and every eigenvector within that over the gap to its neighbours, as a
// LAPACK solution is, at a fraction of the cost of Jacobi sweeps on large
// matrices.
//
// Steps, each in a fixed order of arithmetic (no sums across vector lanes,
// no fused multiply-add), so the bits are the same on every machine and for
// every thread count:
//  1. The matrix is made exactly symmetric (the mean of its two triangles,
//     which the centring of principal coordinates leaves unequal in the last
//     bits) and scaled by a power of two that brings its largest element
//     into [0.5, 1): exact, and the eigenvalues are scaled back exactly.
//  2. Householder reflections H_0 .. H_{n-3} reduce it to a tridiagonal T:
//     for column k, with x the elements below the diagonal, beta =
//     -sign(x_1) |x|, tau = (beta - x_1) / beta, v = x / (x_1 - beta) with
//     v_1 = 1; p = tau * B v (B the trailing block, the product summed over
//     the rows of B in order), w = p - (tau / 2) (p . v) v, B = B - v w' - w v'.
//  3. Q = H_0 H_1 ... H_{n-3}, accumulated from the last reflection back.
//  4. Implicit QL iterations on T, a Wilkinson shift each, until every
//     off-diagonal element is negligible beside its two diagonal neighbours
//     (|e| <= eps (|d_m| + |d_m+1|)); the plane rotations of each iteration
//     are applied to the rows of Q transposed, which become the eigenvectors.
// The rotations of step 4 are applied to the eigenvectors a band of columns
// to each thread, every element computed by one thread in the order a
// single thread uses. (Steps 2 and 3 stay on one thread: shared out a step
// at a time they took longer, as each step would start its threads anew.)
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "analyses/ordination/eigen_rotations.h"

namespace zk {

struct TridiagonalOutcome {
  bool converged = true;  // false: an eigenvalue needed more than kMaxQlIterations
  int iterations = 0;     // QL iterations over all eigenvalues
};

// Most QL iterations spent on one eigenvalue (two or three are usual).
inline constexpr int kMaxQlIterations = 30;

// Called with stage 1 (the reduction, row = column k + 1), 2 (forming Q,
// row = the reflection's column + 1) and 3 (the QL iterations, row = the
// eigenvalue being found + 1).
using TridiagonalProgress = std::function<void(int stage, int row)>;

// The steps one by one, for a matrix held elsewhere than in one block of
// memory (streamed through a scratch file): each gives the bits of the
// whole run above when its rows hold the same numbers.

// Rows of an n x n matrix (row after row, n reals each), reached in passes:
// within a pass rows are asked for in ascending order, and only their
// elements firstColumn .. n - 1 are read or written. A pointer from row()
// stays valid until the next row() of a later row or the end of the pass.
class TridiagonalRows {
 public:
  virtual ~TridiagonalRows() = default;
  virtual void beginPass(int firstColumn, bool write) = 0;
  virtual double* row(int r) = 0;
  virtual void endPass() = 0;
};

// The element of the exactly symmetric matrix made from a(i, j) and a(j, i).
[[nodiscard]] double symmetricMean(double x, double y);
// The power of two the matrix is scaled by: 2^shift brings `largest` (the
// largest magnitude) into [0.5, 1); 0 for the zero matrix.
[[nodiscard]] int scaleShift(double largest);
// An eigenvalue of the scaled matrix back to the scale of the input.
[[nodiscard]] double unscaleEigenvalue(double value, int shift);

// Step 2 on the symmetric, scaled rows of `a`: d, e (e[k] = T(k, k + 1),
// e[n - 1] = 0) and the reflections (their vectors left in the rows of `a`,
// their tau in `tau`).
void reduceToTridiagonal(TridiagonalRows& a, int n, std::vector<double>& d, std::vector<double>& e,
                         std::vector<double>& tau, const TridiagonalProgress& progress = {});
// Step 3: Q = H_0 H_1 ... H_{n-3} into the rows of `q`, which must hold the
// identity.
void formBasis(TridiagonalRows& a, TridiagonalRows& q, int n, const std::vector<double>& tau,
               const TridiagonalProgress& progress = {});
// Step 4: the eigenvalues of T into d; the rotations, in their order, to
// `apply` (for the rows of Q transposed) in lists.
using RotationSink = std::function<void(const PendingRotation* rotations, std::size_t count)>;
TridiagonalOutcome qlIterations(std::vector<double>& d, std::vector<double>& e, int n,
                                const RotationSink& apply,
                                const TridiagonalProgress& progress = {});

// `a`: the n x n matrix, row after row (both triangles read; destroyed).
// On return values[i] (i = 0..n-1, no particular order) are the eigenvalues
// and row i of `vt` (n x n, row after row) is the unit eigenvector of
// values[i]. The input must be finite.
TridiagonalOutcome tridiagonalEigen(double* a, double* vt, int n, std::vector<double>& values,
                                    const TridiagonalProgress& progress = {});

}  // namespace zk
