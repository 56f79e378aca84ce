#include "analyses/ordination/eigen_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

// Vector instructions of the machine for the element-wise loops below, chosen
// when the program starts. Each element gets the same multiplications,
// additions and subtractions in the same order at every vector width (no
// fused multiply-add, no sums across elements), so the results are the same
// bits on every machine.
#if defined(__x86_64__) && defined(__GNUC__) && (!defined(__clang__) || __clang_major__ >= 14)
#define ZK_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZK_VECTOR_CLONES
#endif

// Elements from..to-1 of the q-side run x and the p-side run y:
//   x = g*c - h*s, y = g*s + h*c with g = x, h = y.
// The same two expressions serve A and V, in memory and paged.
ZK_VECTOR_CLONES void rotateRuns(double* __restrict x, double* __restrict y, int from, int to,
                                 double c, double s) {
  for (int r = from; r < to; ++r) {
    const double g = x[r];
    const double h = y[r];
    x[r] = g * c - h * s;
    y[r] = g * s + h * c;
  }
}

// A rotation kept for the eigenvectors, which no later rotation reads.
struct PendingRotation {
  int q, p;
  double c, s;
  // Beyond column reach - 1 rows q and p of V transposed are still exact
  // zeros (V starts as the identity), which rotate into zeros again.
  int reach;
};

// Rotations rot[0..count-1], all of the same p, on elements from..to-1 of
// rows q and p of `m` (rows `stride` apart), in their order: row p is
// carried in registers through the whole group a tile at a time, so only
// the rows q go to memory. Every element sees the rotations that touch it
// in their original order.
[[gnu::always_inline]] inline void rotateGroup(double* m, std::size_t stride,
                                               const PendingRotation* rot, int count, int from,
                                               int to) {
  // Four lanes at a time, written out so that the compiler keeps the tile
  // in registers; each lane is the scalar arithmetic, unfused.
  typedef double Lanes __attribute__((vector_size(32), aligned(8)));
  constexpr int kVectors = 4;
  constexpr int kTile = 4 * kVectors;
  constexpr int kAhead = 6;
  double* y = m + static_cast<std::size_t>(rot[0].p) * stride;
  int t = from;
  for (; t + kTile <= to; t += kTile) {
    Lanes yy[kVectors];
    for (int i = 0; i < kVectors; ++i) std::memcpy(&yy[i], y + t + 4 * i, sizeof(Lanes));
    for (int k = 0; k < count; ++k) {
      double* x = m + static_cast<std::size_t>(rot[k].q) * stride + t;
      if (k + kAhead < count) {
        // The rows q are far apart: fetch the ones a few rotations ahead.
        const double* ahead = m + static_cast<std::size_t>(rot[k + kAhead].q) * stride + t;
        __builtin_prefetch(ahead, 1);
        __builtin_prefetch(ahead + kTile - 1, 1);
      }
      const double c = rot[k].c;
      const double s = rot[k].s;
      for (int i = 0; i < kVectors; ++i) {
        Lanes g;
        std::memcpy(&g, x + 4 * i, sizeof(Lanes));
        const Lanes h = yy[i];
        const Lanes xn = g * c - h * s;
        yy[i] = g * s + h * c;
        std::memcpy(x + 4 * i, &xn, sizeof(Lanes));
      }
    }
    for (int i = 0; i < kVectors; ++i) std::memcpy(y + t + 4 * i, &yy[i], sizeof(Lanes));
  }
  for (; t < to; ++t) {
    double h = y[t];
    for (int k = 0; k < count; ++k) {
      double* x = m + static_cast<std::size_t>(rot[k].q) * stride;
      const double g = x[t];
      x[t] = g * rot[k].c - h * rot[k].s;
      h = g * rot[k].s + h * rot[k].c;
    }
    y[t] = h;
  }
}

// Applies `count` rotations in their order to V transposed (row c of `vt`
// is column c of V), a band of columns at a time so that the rows of the
// band stay in the cache while all rotations pass over it; the rotations of
// one p go through the band together.
ZK_VECTOR_CLONES void applyToEigenvectors(double* vt, std::size_t stride, int n,
                                          const PendingRotation* rotations, std::size_t count) {
  constexpr int kBand = 64;
  for (int r0 = 0; r0 < n; r0 += kBand) {
    const int end = r0 + kBand < n ? r0 + kBand : n;
    for (std::size_t i = 0; i < count;) {
      std::size_t j = i + 1;
      int reach = rotations[i].reach;
      for (; j < count && rotations[j].p == rotations[i].p; ++j)
        reach = rotations[j].reach > reach ? rotations[j].reach : reach;
      // Pairs of zeros are left alone: rotated, they would stay +0.
      if (reach > r0)
        rotateGroup(vt, stride, rotations + i, static_cast<int>(j - i), r0,
                    end < reach ? end : reach);
      i = j;
    }
  }
}

// The deferred steps k = 0..count-1 (column x[k], cosine c[k], sine s[k])
// on four rows at once, one lane each: g = row[x], row[x] = g*c - h*s,
// h = g*s + h*c, with h taken from and returned to h[0..3].
ZK_VECTOR_CLONES void chainFourRows(double* const* rows, double* h, const int* x, const double* c,
                                    const double* s, int count) {
  typedef double Lanes __attribute__((vector_size(32)));
  double* r0 = rows[0];
  double* r1 = rows[1];
  double* r2 = rows[2];
  double* r3 = rows[3];
  Lanes hh = {h[0], h[1], h[2], h[3]};
  for (int k = 0; k < count; ++k) {
    const std::size_t e = static_cast<std::size_t>(x[k]);
    const Lanes g = {r0[e], r1[e], r2[e], r3[e]};
    const double ck = c[k];
    const double sk = s[k];
    const Lanes xn = g * ck - hh * sk;
    hh = g * sk + hh * ck;
    r0[e] = xn[0];
    r1[e] = xn[1];
    r2[e] = xn[2];
    r3[e] = xn[3];
  }
  for (int i = 0; i < 4; ++i) h[i] = hh[i];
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

// The rotations on plain memory, the same arithmetic in the same order as
// the description in the header, laid out so that every run a rotation
// reads or writes is contiguous and no element has to be copied across the
// matrix while rotating.
//
// `a` holds A transposed, row after row (row c holds column c). Each
// off-diagonal element {x, y}, x < y, is kept current in one place, which
// moves with the pivot p: in row y (a(y, x)) when y <= p, in row x
// (a(x, y)) when y > p. At the start of the rows of p, row p takes its
// elements {q, p} from column p (the one strided walk, n per row); at the
// start of a sweep the whole upper triangle takes them back.
//
// The rotations (q, p) of one p then touch, for each r:
//   r > p:      a(q, r) and a(p, r), rows q and p: rotated at once;
//   r < q:      a(q, r) and a(p, r), rows q and p: rotated at once;
//   q < r < p:  a(r, q) and a(p, r): deferred. These change nothing that
//               another rotation of this p reads before the rotation of row
//               r, so just before the pair (r, p) is tested, row r takes
//               the deferred steps of all earlier rotations of this p in
//               their order, carrying a(p, r) through them (four rows
//               side by side take the steps known when the first of them is
//               reached). Every element gets its operations in the same
//               order as the plain procedure.
//
// Both copies of an element that no rotation has touched (neither of its
// rows ever rotated) are kept as they came, since the procedure reads one
// or the other depending on which row rotates first: the row that first
// rotates has its copy moved into the current place, the pivot test reads
// the copy in row p. At the end both copies of every touched element are
// made equal.
//
// `vt` holds V transposed (row c is column c of V); the eigenvectors are
// never read by the rotations, so they are kept as a list and applied to V
// in bands when the list is full, the rotations of one p together, leaving
// out the columns where both rows are still zero.
class InMemoryJacobi {
 public:
  InMemoryJacobi(double* a, double* vt, int n)
      : a_(a),
        vt_(vt),
        n_(n),
        N_(static_cast<std::size_t>(n)),
        rotated_(N_, 0),
        reach_(N_),
        doneQ_(N_),
        doneC_(N_),
        doneS_(N_) {
    pending_.reserve(kPendingRotations);
    for (std::size_t r = 0; r < N_; ++r) reach_[r] = static_cast<int>(r) + 1;
  }

  EigenRunStats run(double tolerance, const EigenProgress& progress) {
    EigenRunStats stats;
    stats.workingCopy = true;
    for (int pass = 1;; ++pass) {
      stats.sweeps = pass;
      const double scale = diagonalScale([&](int i) { return at(i, i); }, n_);
      if (!std::isfinite(scale)) {
        stats.converged = false;
        break;
      }
      const double threshold = tolerance * scale;
      if (pass > 1) copyLowerToUpper();
      int64_t rotations = 0;
      for (int p = 1; p < n_; ++p) {
        if (progress) progress(pass, p + 1);
        gatherPivotRow(p);
        rotations += rotatePivot(p, threshold);
      }
      stats.rotations += rotations;
      if (rotations == 0) break;
      if (pass == kMaxEigenSweeps) {
        stats.converged = false;
        break;
      }
    }
    flushEigenvectors();
    copyLowerToUpper();
    return stats;
  }

 private:
  static constexpr std::size_t kPendingRotations = 16384;
  // Rows whose deferred steps are taken together (as chainFourRows takes them).
  static constexpr int kChainRows = 4;

  double& at(int row, int column) {
    return a_[static_cast<std::size_t>(row) * N_ + static_cast<std::size_t>(column)];
  }
  double* row(int r) { return a_ + static_cast<std::size_t>(r) * N_; }
  bool touched(int x, int y) const {
    return rotated_[static_cast<std::size_t>(x)] || rotated_[static_cast<std::size_t>(y)];
  }

  // Every touched element {x, y}, x < y, moves from a(y, x) to a(x, y).
  void copyLowerToUpper() {
    for (int x = 0; x < n_; ++x) {
      double* ax = row(x);
      for (int y = x + 1; y < n_; ++y)
        if (touched(x, y)) ax[y] = at(y, x);
    }
  }

  // Row p takes its touched elements {q, p}, q < p, from column p.
  void gatherPivotRow(int p) {
    double* ap = row(p);
    const bool pivotRotated = rotated_[static_cast<std::size_t>(p)] != 0;
    for (int q = 0; q < p; ++q)
      if (pivotRotated || rotated_[static_cast<std::size_t>(q)]) ap[q] = at(q, p);
  }

  // The pairs (q, p), q = 0..p-1; returns the rotations made.
  int rotatePivot(int p, double threshold) {
    double* ap = row(p);
    int count = 0;
    int blockDone = 0;  // deferred steps already taken by the rows of the block
    for (int q = 0; q < p; ++q) {
      double* aq = row(q);
      if (q % kChainRows == 0) {
        blockDone = 0;
        if (count > 0 && q + kChainRows <= p) {
          chainRows(q, p, count);
          blockDone = count;
        }
      }
      if (count > blockDone) {
        // The deferred steps of the earlier rotations of this p on row q.
        double h = ap[q];
        for (int k = blockDone; k < count; ++k) {
          const std::size_t x = static_cast<std::size_t>(doneQ_[static_cast<std::size_t>(k)]);
          const double c = doneC_[static_cast<std::size_t>(k)];
          const double s = doneS_[static_cast<std::size_t>(k)];
          const double g = aq[x];
          aq[x] = g * c - h * s;
          h = g * s + h * c;
        }
        ap[q] = h;
      }
      const double aqp = ap[q];
      if (skipPair(aqp, threshold)) continue;
      if (!rotated_[static_cast<std::size_t>(q)]) {
        // Row q rotates for the first time: its copies of the untouched
        // elements {q, r}, q < r < p, are the ones to rotate.
        for (int r = q + 1; r < p; ++r)
          if (!rotated_[static_cast<std::size_t>(r)]) at(r, q) = aq[r];
      }
      const Rotation rot = planRotation(aq[q], ap[p], aqp);
      if (q + 1 < p && p + 1 < n_) {
        // The start of the next row's run beyond p, which its deferred steps
        // did not bring in.
        const double* next = row(q + 1) + p + 1;
        for (int i = 0; i < 32 && p + 1 + i < n_; i += 8) __builtin_prefetch(next + i, 1);
      }
      rotateRuns(aq, ap, 0, q, rot.c, rot.s);
      rotateRuns(aq, ap, p + 1, n_, rot.c, rot.s);
      aq[q] = rot.aqq;
      ap[p] = rot.app;
      ap[q] = rot.off;
      rotated_[static_cast<std::size_t>(q)] = 1;
      rotated_[static_cast<std::size_t>(p)] = 1;
      doneQ_[static_cast<std::size_t>(count)] = q;
      doneC_[static_cast<std::size_t>(count)] = rot.c;
      doneS_[static_cast<std::size_t>(count)] = rot.s;
      ++count;
      const int reach =
          std::max(reach_[static_cast<std::size_t>(q)], reach_[static_cast<std::size_t>(p)]);
      reach_[static_cast<std::size_t>(q)] = reach;
      reach_[static_cast<std::size_t>(p)] = reach;
      pending_.push_back({q, p, rot.c, rot.s, reach});
      if (pending_.size() == kPendingRotations) flushEigenvectors();
    }
    return count;
  }

  // Rows q0..q0+kChainRows-1 take the first `count` deferred steps of this
  // p, side by side so that the rows' independent chains overlap.
  void chainRows(int q0, int p, int count) {
    double* ap = row(p);
    double* r[kChainRows];
    for (int i = 0; i < kChainRows; ++i) r[i] = row(q0 + i);
    chainFourRows(r, ap + q0, doneQ_.data(), doneC_.data(), doneS_.data(), count);
  }

  void flushEigenvectors() {
    applyToEigenvectors(vt_, N_, n_, pending_.data(), pending_.size());
    pending_.clear();
  }

  double* a_;
  double* vt_;
  int n_;
  std::size_t N_;
  std::vector<char> rotated_;  // whether each row has ever rotated
  std::vector<int> reach_;     // columns of each row of V transposed that may be non-zero
  std::vector<int> doneQ_;     // the rotations of the current p: q, c, s
  std::vector<double> doneC_, doneS_;
  std::vector<PendingRotation> pending_;
};

EigenRunStats workingCopyAnalysis(BigArray& a, BigArray& v, int n, double tolerance,
                                  const EigenProgress& progress) {
  const std::size_t N = static_cast<std::size_t>(n);
  std::vector<double> at(N * N);
  std::vector<double> vt(N * N, 0.0);
  for (int c = 1; c <= n; ++c) getColumn(a, 1, c, std::span<double>(at).subspan((c - 1) * N, N));
  for (std::size_t i = 0; i < N; ++i) vt[i * N + i] = 1.0;
  const EigenRunStats stats = InMemoryJacobi(at.data(), vt.data(), n).run(tolerance, progress);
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
