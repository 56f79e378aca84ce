#include "analyses/ordination/eigen_analysis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "platform/memory.h"
#include "report/sorting.h"

namespace zk {

namespace {

// One rotation: its cosine and sine and the three elements it sets directly.
struct Rotation {
  double c, s;
  double aqq, app, off;  // new A(q,q), A(p,p) and A(q,p) = A(p,q)
};

// The rotation that annihilates a_qp (a_qp != 0), in the order of the formulas.
inline Rotation planRotation(double aqq, double app, double aqp) {
  const double theta = 0.5 * (aqq - app) / aqp;
  const double w = std::fabs(theta) + std::sqrt(theta * theta + 1.0);
  const double t = theta < 0 ? 1.0 / w : -1.0 / w;
  const double c = 1.0 / std::sqrt(t * t + 1.0);
  const double s = t * c;
  const double c2 = c * c;
  const double s2 = s * s;
  const double cs = s * c;
  Rotation r;
  r.c = c;
  r.s = s;
  r.aqq = aqq * c2 + app * s2 - 2.0 * aqp * cs;
  r.app = aqq * s2 + app * c2 + 2.0 * aqp * cs;
  r.off = aqp * (c2 - s2) + (aqq - app) * cs;
  return r;
}

// Elements from..to-1 of the q-side run x and the p-side run y:
//   x = g*c - h*s, y = g*s + h*c with g = x, h = y.
// The same two expressions serve A and V, in memory and paged. Element-wise
// arithmetic without reductions, so vector instructions give the same bits.
inline void rotateRuns(double* __restrict x, double* __restrict y, int from, int to, double c,
                       double s) {
  for (int r = from; r < to; ++r) {
    const double g = x[r];
    const double h = y[r];
    x[r] = g * c - h * s;
    y[r] = g * s + h * c;
  }
}

// The pair is left alone when its element is below the threshold, or is 0
// (which an all-zero diagonal, with a threshold of 0, would otherwise rotate
// by 0 / 0).
inline bool skipPair(double aqp, double threshold) {
  return std::fabs(aqp) < threshold || aqp == 0.0;
}

// sqrt(S), S = sum of diag(i)^2 for i = 0..n-1 in order. When S overflows or
// underflows while the diagonal is finite, the same root taken with the
// diagonal scaled by its largest magnitude. NaN when an element is not finite.
template <typename Diagonal>
double diagonalScale(const Diagonal& diag, int n) {
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double d = diag(i);
    sum = sum + d * d;
  }
  if (std::isfinite(sum) && sum >= std::numeric_limits<double>::min()) return std::sqrt(sum);
  double largest = 0;
  for (int i = 0; i < n; ++i) {
    const double d = std::fabs(diag(i));
    if (!std::isfinite(d)) return std::numeric_limits<double>::quiet_NaN();
    if (d > largest) largest = d;
  }
  if (largest == 0) return 0;
  double scaled = 0;
  for (int i = 0; i < n; ++i) {
    const double d = diag(i) / largest;
    scaled = scaled + d * d;
  }
  return largest * std::sqrt(scaled);
}

// The rotations on plain memory. `a` holds the matrix transposed (row c of
// the buffer is column c of A; for a symmetric matrix the same thing), `vt`
// holds V transposed; both n x n, row after row. So the columns q and p that
// a rotation reads and writes are contiguous rows of the buffers.
//
// During the rows of one p the column p of A and V is only changed by the
// rotations of that p; its mirror image (row p of A, the buffer's column p)
// is not read by them and is written once at the end of p. The mirror of
// column q is written after each rotation, since later rotations of the same
// p read it.
EigenRunStats rotateInMemory(double* a, double* vt, int n, double tolerance,
                             const EigenProgress& progress) {
  const std::size_t N = static_cast<std::size_t>(n);
  EigenRunStats stats;
  stats.workingCopy = true;
  for (int pass = 1;; ++pass) {
    stats.sweeps = pass;
    const double scale = diagonalScale([&](int i) { return a[i * N + i]; }, n);
    if (!std::isfinite(scale)) {
      stats.converged = false;
      break;
    }
    const double threshold = tolerance * scale;
    bool rotated = false;
    for (int p = 1; p < n; ++p) {
      if (progress) progress(pass, p + 1);
      double* ap = a + p * N;
      double* vp = vt + p * N;
      bool touched = false;
      for (int q = 0; q < p; ++q) {
        const double aqp = ap[q];
        if (skipPair(aqp, threshold)) continue;
        double* aq = a + q * N;
        double* vq = vt + q * N;
        const Rotation rot = planRotation(aq[q], ap[p], aqp);
        rotateRuns(aq, ap, 0, q, rot.c, rot.s);
        rotateRuns(aq, ap, q + 1, p, rot.c, rot.s);
        rotateRuns(aq, ap, p + 1, n, rot.c, rot.s);
        rotateRuns(vq, vp, 0, n, rot.c, rot.s);
        aq[q] = rot.aqq;
        ap[p] = rot.app;
        aq[p] = rot.off;
        ap[q] = rot.off;
        for (std::size_t r = 0; r < N; ++r) a[r * N + q] = aq[r];
        touched = true;
        ++stats.rotations;
      }
      if (touched) {
        for (std::size_t r = 0; r < N; ++r) a[r * N + p] = ap[r];
        rotated = true;
      }
    }
    if (!rotated) break;
    if (pass == kMaxEigenSweeps) {
      stats.converged = false;
      break;
    }
  }
  return stats;
}

EigenRunStats workingCopyAnalysis(BigArray& a, BigArray& v, int n, double tolerance,
                                  const EigenProgress& progress) {
  const std::size_t N = static_cast<std::size_t>(n);
  std::vector<double> at(N * N);
  std::vector<double> vt(N * N, 0.0);
  for (int c = 1; c <= n; ++c) getColumn(a, 1, c, std::span<double>(at).subspan((c - 1) * N, N));
  for (std::size_t i = 0; i < N; ++i) vt[i * N + i] = 1.0;
  const EigenRunStats stats = rotateInMemory(at.data(), vt.data(), n, tolerance, progress);
  for (int c = 1; c <= n; ++c) {
    putColumn(a, 1, c, std::span<const double>(at).subspan((c - 1) * N, N));
    putColumn(v, 1, c, std::span<const double>(vt).subspan((c - 1) * N, N));
  }
  return stats;
}

// The rotations through the paged arrays, the same arithmetic in the same
// order. Column p of A and V is held in memory through the rows of one p and
// written back (with row p of A) at its end; each rotation reads column q of
// A and V and writes column q and row q of A and column q of V. Vectors are
// indexed from 1 like the arrays.
EigenRunStats pagedAnalysis(BigArray& a, BigArray& v, int n, double tolerance,
                            const EigenProgress& progress) {
  const std::size_t N = static_cast<std::size_t>(n);
  std::vector<double> hp(N + 1), hv(N + 1), g(N + 1), gv(N + 1);
  auto run = [N](std::vector<double>& x) { return std::span<double>(x).subspan(1, N); };
  auto constRun = [N](const std::vector<double>& x) {
    return std::span<const double>(x).subspan(1, N);
  };

  for (int c = 1; c <= n; ++c) {
    std::fill(gv.begin(), gv.end(), 0.0);
    gv[static_cast<std::size_t>(c)] = 1.0;
    putColumn(v, 1, c, constRun(gv));
  }

  EigenRunStats stats;
  for (int pass = 1;; ++pass) {
    stats.sweeps = pass;
    const double scale = diagonalScale([&](int i) { return getElement(a, i + 1, i + 1); }, n);
    if (!std::isfinite(scale)) {
      stats.converged = false;
      break;
    }
    const double threshold = tolerance * scale;
    bool rotated = false;
    for (int p = 2; p <= n; ++p) {
      if (progress) progress(pass, p);
      getColumn(a, 1, p, run(hp));
      getColumn(v, 1, p, run(hv));
      bool touched = false;
      for (int q = 1; q < p; ++q) {
        const double aqp = hp[static_cast<std::size_t>(q)];
        if (skipPair(aqp, threshold)) continue;
        getColumn(a, 1, q, run(g));
        getColumn(v, 1, q, run(gv));
        const auto Q = static_cast<std::size_t>(q);
        const auto P = static_cast<std::size_t>(p);
        const Rotation rot = planRotation(g[Q], hp[P], aqp);
        rotateRuns(g.data(), hp.data(), 1, q, rot.c, rot.s);
        rotateRuns(g.data(), hp.data(), q + 1, p, rot.c, rot.s);
        rotateRuns(g.data(), hp.data(), p + 1, n + 1, rot.c, rot.s);
        rotateRuns(gv.data(), hv.data(), 1, n + 1, rot.c, rot.s);
        g[Q] = rot.aqq;
        hp[P] = rot.app;
        g[P] = rot.off;
        hp[Q] = rot.off;
        putColumn(a, 1, q, constRun(g));
        putRow(a, q, 1, constRun(g));
        putColumn(v, 1, q, constRun(gv));
        touched = true;
        ++stats.rotations;
      }
      if (touched) {
        putColumn(a, 1, p, constRun(hp));
        putRow(a, p, 1, constRun(hp));
        putColumn(v, 1, p, constRun(hv));
        rotated = true;
      }
    }
    if (!rotated) break;
    if (pass == kMaxEigenSweeps) {
      stats.converged = false;
      break;
    }
  }
  return stats;
}

}  // namespace

std::string eigenProgressText(int pass, int row) {
  std::string r = std::to_string(row);
  if (r.size() < 3) r.insert(0, 3 - r.size(), ' ');
  return "Pass " + std::to_string(pass) + ", Row " + r;
}

bool chooseEigenStorage(int n, bool arraysInMemory, uint64_t freeMemoryBytes) {
  if (!arraysInMemory || n <= 0) return false;
  const uint64_t copyBytes = uint64_t{16} * static_cast<uint64_t>(n) * static_cast<uint64_t>(n);
  return copyBytes <= freeMemoryBytes / 2;
}

EigenRunStats eigenAnalysis(BigArray& a, BigArray& v, int n, double tolerance,
                            OrdinationState& state, const EigenProgress& progress,
                            EigenStorage storage) {
  state.eigenvalues.assign(1, 0.0);
  state.sortOrder.assign(1, 0);
  state.inputTrace = 0;
  if (n <= 0) return {};

  double trace = 0;
  for (int i = 1; i <= n; ++i) trace = trace + std::fabs(getElement(a, i, i));
  state.inputTrace = trace;

  if (storage == EigenStorage::Auto)
    storage = chooseEigenStorage(n, fitsInMemory, platform::freeMemory())
                  ? EigenStorage::WorkingCopy
                  : EigenStorage::Paged;
  const EigenRunStats stats = storage == EigenStorage::WorkingCopy
                                  ? workingCopyAnalysis(a, v, n, tolerance, progress)
                                  : pagedAnalysis(a, v, n, tolerance, progress);

  // Ascending sort with the index, read backwards.
  const std::size_t N = static_cast<std::size_t>(n);
  std::vector<double> values(N + 1, 0.0);
  std::vector<int> index(N + 1, 0);
  for (int i = 1; i <= n; ++i) {
    values[static_cast<std::size_t>(i)] = getElement(a, i, i);
    index[static_cast<std::size_t>(i)] = i;
  }
  sortWithIndex(1, n, values, index);
  state.eigenvalues.resize(N + 1);
  state.sortOrder.resize(N + 1);
  for (std::size_t k = 1; k <= N; ++k) {
    double value = values[N + 1 - k];
    if (std::fabs(value) < kEigenvalueZero) value = 0.0;
    state.eigenvalues[k] = value;
    state.sortOrder[k] = index[N + 1 - k];
  }
  return stats;
}

}  // namespace zk
