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
#include <functional>
#include <vector>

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

// `a`: the n x n matrix, row after row (both triangles read; destroyed).
// On return values[i] (i = 0..n-1, no particular order) are the eigenvalues
// and row i of `vt` (n x n, row after row) is the unit eigenvector of
// values[i]. The input must be finite.
TridiagonalOutcome tridiagonalEigen(double* a, double* vt, int n, std::vector<double>& values,
                                    const TridiagonalProgress& progress = {});

}  // namespace zk
