// Eigenvalues and eigenvectors of a real symmetric matrix by the cyclic
// Jacobi method, for the three ordinations.
//
// The method: plane rotations, each of which annihilates one off-diagonal
// element, applied sweep after sweep to every pair (q, p) in the fixed order
// p = 2..n, q = 1..p-1, until a sweep finds no element worth rotating. At the
// start of every sweep S = sum of A(i,i)^2 (i ascending) is taken, and the
// pair is skipped when |A(q,p)| < threshold * sqrt(S) (the test relative to
// the scale of the matrix, so that the result does not depend on the units of
// the data) or when A(q,p) is exactly 0. The threshold is the tolerance until
// a sweep rotates nothing, then the rounding level eps (2.2E-16) until a
// sweep rotates nothing again: the tolerance spreads the work over the
// sweeps, and the result is always carried to full precision, so that every
// printed digit of the ordinations is true. (Should S overflow or underflow,
// sqrt(S) is taken on the diagonal scaled by its largest element.)
// Otherwise, with a_qq, a_pp, a_qp:
//   theta = 0.5 * (a_qq - a_pp) / a_qp;  w = |theta| + sqrt(theta^2 + 1);
//   t = 1 / w when theta < 0, else -1 / w;  c = 1 / sqrt(t^2 + 1);  s = t * c;
//   for every r other than q and p, g = A(r,q), h = A(r,p):
//     A(r,p) = A(p,r) = g*s + h*c;  A(r,q) = A(q,r) = g*c - h*s;
//   for every r, gv = V(r,q), hv = V(r,p):  V(r,p) = gv*s + hv*c;  V(r,q) = gv*c - hv*s;
//   A(q,q) = a_qq*c^2 + a_pp*s^2 - 2*a_qp*cs;  A(p,p) = a_qq*s^2 + a_pp*c^2 + 2*a_qp*cs;
//   A(q,p) = A(p,q) = a_qp*(c^2 - s^2) + (a_qq - a_pp)*cs   (cs = s*c; near 0, kept as computed).
// Every number is computed in exactly this order, whichever storage is used
// below, so results are identical bit for bit on every machine. (Reference:
// Golub and Van Loan, Matrix Computations, the section on Jacobi methods:
// cyclic-by-row Jacobi with a threshold.)
//
// Special cases: a matrix with an all-zero diagonal (S = 0) rotates only its
// non-zero off-diagonal elements, so the zero matrix performs no rotation and
// gives zero eigenvalues with V the identity; n = 1 performs no rotation.
// Failures are returned, never taken for a result: an input holding a NaN or
// an infinity is refused before any rotation; a sweep that starts with a
// non-finite diagonal ends the iteration instead of rotating for ever, and so
// does the safety limit of kMaxEigenSweeps (neither is reached by finite
// input in practice).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "analyses/ordination/ordination_state.h"
#include "store/big_array.h"

namespace zk {

// Called at the start of every row p = 2..n of every sweep `pass` (from 1).
using EigenProgress = std::function<void(int pass, int row)>;

// "Pass " + pass + ", Row " + row right-aligned in 3: the progress text.
std::string eigenProgressText(int pass, int row);

// How the rotations reach the matrices.
enum class EigenStorage {
  // WorkingCopy when chooseEigenStorage says so for fitsInMemory and the
  // free memory, else Paged.
  Auto,
  // A and V are copied into plain memory, rotated there with every touched
  // row contiguous, and copied back: n*n*16 extra bytes, the fast way.
  WorkingCopy,
  // For arrays paged through work files: the arrays give up their page
  // slots for the run, as many rows of A as that memory holds stay in
  // memory and the others, with V, are streamed through a private scratch
  // file beside the work file in large runs, several pivots to a pass
  // (about the in-memory time when the files stay in the system's cache;
  // 8 * n * n extra bytes of disk). Arrays held in memory are rotated
  // through their pages (column and row runs), slowly.
  Paged,
};

// The working copy is used when the analysis holds its arrays in memory and
// the copy (16 * n * n bytes) takes at most half of the free memory.
[[nodiscard]] bool chooseEigenStorage(int n, bool arraysInMemory, uint64_t freeMemoryBytes);

// No more sweeps than this are made (a safety net; finite matrices converge
// in a few dozen at most).
inline constexpr int kMaxEigenSweeps = 100;

// Why an eigenanalysis gave no result.
enum class EigenFailure {
  None,
  NotFiniteInput,  // the matrix held an infinity or a NaN (overflow where it was made)
  Overflow,        // a value became infinite or NaN while rotating
  NoConvergence,   // kMaxEigenSweeps sweeps still rotated
};

// The method of an eigenanalysis.
enum class EigenMethod {
  // Tridiagonal from kTridiagonalFrom rows on, else Jacobi.
  Auto,
  // The cyclic Jacobi method described above, in every storage.
  Jacobi,
  // Householder reduction and QL iterations (tridiagonal_eigen.h), on the
  // working copy or, for arrays paged through work files, streamed through
  // a scratch file with the same bits; arrays held in memory without room
  // for a working copy are rotated through their pages by Jacobi.
  Tridiagonal,
};

// From this order on the tridiagonal method is the faster (measured with
// eigen_bench: at 100 rows both take about the same time; at 200 Jacobi
// carried to the rounding level takes 2.5 times as long).
inline constexpr int kTridiagonalFrom = 100;

struct EigenRunStats {
  int sweeps = 0;         // Jacobi: sweeps made, the last (rotation-free) one included
  int64_t rotations = 0;  // Jacobi: rotations; tridiagonal: QL iterations
  EigenFailure failure = EigenFailure::None;
  bool workingCopy = false;
  bool tridiagonal = false;  // the tridiagonal method ran
  bool converged() const { return failure == EigenFailure::None; }
};

// The one-line message of a failure of `stats` (empty for none); `matrix`
// names the input matrix for NotFiniteInput ("cross products", "centered
// matrix").
[[nodiscard]] std::string eigenFailureText(const EigenRunStats& stats, std::string_view matrix);

// Eigenvalues of at most this magnitude are rounding noise and count as 0:
// n * eps * total, n the order of the matrix and total the sum of the
// eigenvalues' magnitudes (the matrix's trace norm, which bounds every
// element and so the rounding of the sums that made them; it is the
// largest eigenvalue times a small factor on most data).
[[nodiscard]] double eigenvalueZeroLevel(int n, double total);

// Eigenanalysis of the symmetric n x n matrix held in rows and columns 1..n
// of `a`; both triangles are read, as the rotation formulas say. `v` (at
// least n x n) receives the eigenvectors: it is set to the identity, and at
// the end column c is the unit eigenvector of the eigenvalue left at A(c,c).
// No sign convention is applied. `a` is destroyed: its diagonal holds the
// eigenvalues in no particular order and its off-diagonal elements are small.
//
// Fills `state`: inputTrace = sum of |A(i,i)| before any rotation;
// eigenvalues[1..n] the diagonal sorted descending by sortWithIndex (ascending
// sort read backwards, so ties come out reversed), values of magnitude at most
// eigenvalueZeroLevel set to 0; sortOrder[k] the column of V of the
// k-th eigenvalue. axesKept is left alone. Calls `progress` (when given) for
// every row of every sweep and never touches the screen. n <= 0 leaves empty
// lists.
//
// Cost: per sweep n(n-1)/2 threshold tests and per rotation O(n) arithmetic
// on two rows of A and two columns of V; typically 8 to 16 sweeps. The
// working copy allocates 16 * n * n bytes, 185 * n more and a list of about
// 16384 rotations (512 KB).
[[nodiscard]] EigenRunStats eigenAnalysis(BigArray& a, BigArray& v, int n, double tolerance,
                                          OrdinationState& state,
                                          const EigenProgress& progress = {},
                                          EigenStorage storage = EigenStorage::Auto,
                                          EigenMethod method = EigenMethod::Auto);

}  // namespace zk
