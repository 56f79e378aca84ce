#include "analyses/ordination/eigen_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include "analyses/ordination/eigen_rotations.h"
#include "analyses/ordination/tridiagonal_eigen.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/parallel.h"
#include "report/sorting.h"
#include "store/scratch_file.h"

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

// A chain of rotations rot[0..count-1] in which each rotation's p is the
// q of the one before and the q fall (the QL iterations give such chains:
// (m-1, m), (m-2, m-1), ...), on elements from..to-1 of the rows of `m`
// (rows `stride` apart): the row that one rotation hands to the next stays
// in registers a tile at a time, and a row left behind is final, as no later
// rotation of the chain reaches it. Every element sees the rotations that
// touch it in their original order.
[[gnu::always_inline]] inline void rotateChain(double* m, std::size_t stride,
                                               const PendingRotation* rot, int count, int from,
                                               int to) {
  typedef double Lanes __attribute__((vector_size(32), aligned(8)));
  constexpr int kVectors = 4;
  constexpr int kTile = 4 * kVectors;
  const auto row = [m, stride](int r) { return m + static_cast<std::size_t>(r) * stride; };
  int t = from;
  for (; t + kTile <= to; t += kTile) {
    Lanes hh[kVectors];
    for (int i = 0; i < kVectors; ++i)
      std::memcpy(&hh[i], row(rot[0].p) + t + 4 * i, sizeof(Lanes));
    for (int k = 0; k < count; ++k) {
      double* x = row(rot[k].q) + t;
      double* y = row(rot[k].p) + t;
      const double c = rot[k].c;
      const double s = rot[k].s;
      for (int i = 0; i < kVectors; ++i) {
        Lanes g;
        std::memcpy(&g, x + 4 * i, sizeof(Lanes));
        const Lanes h = hh[i];
        const Lanes yn = g * s + h * c;
        hh[i] = g * c - h * s;
        std::memcpy(y + 4 * i, &yn, sizeof(Lanes));
      }
    }
    for (int i = 0; i < kVectors; ++i)
      std::memcpy(row(rot[count - 1].q) + t + 4 * i, &hh[i], sizeof(Lanes));
  }
  for (; t < to; ++t) {
    double h = row(rot[0].p)[t];
    for (int k = 0; k < count; ++k) {
      const double g = row(rot[k].q)[t];
      row(rot[k].p)[t] = g * rot[k].s + h * rot[k].c;
      h = g * rot[k].c - h * rot[k].s;
    }
    row(rot[count - 1].q)[t] = h;
  }
}

// Applies `count` rotations in their order to one band of V transposed:
// elements r0..end-1 of every row, element (c, r) at band[c * stride + r - r0].
// The rotations of one p go through the band together, and so do chains.
ZK_VECTOR_CLONES void applyToBand(double* band, std::size_t stride, int r0, int end,
                                  const PendingRotation* rotations, std::size_t count) {
  for (std::size_t i = 0; i < count;) {
    std::size_t j = i + 1;
    int reach = rotations[i].reach;
    if (j < count && rotations[j].p != rotations[i].p && rotations[j].p == rotations[i].q &&
        rotations[j].q < rotations[j].p) {
      for (; j < count && rotations[j].p == rotations[j - 1].q && rotations[j].q < rotations[j].p;
           ++j)
        reach = rotations[j].reach > reach ? rotations[j].reach : reach;
      if (reach > r0)
        rotateChain(band, stride, rotations + i, static_cast<int>(j - i), 0,
                    (end < reach ? end : reach) - r0);
      i = j;
      continue;
    }
    for (; j < count && rotations[j].p == rotations[i].p; ++j)
      reach = rotations[j].reach > reach ? rotations[j].reach : reach;
    // Pairs of zeros are left alone: rotated, they would stay +0.
    if (reach > r0)
      rotateGroup(band, stride, rotations + i, static_cast<int>(j - i), 0,
                  (end < reach ? end : reach) - r0);
    i = j;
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

// The threshold of each sweep. The sweeps first skip every element below
// tolerance * sqrt(S) (cheap early sweeps that leave the small elements
// alone); once a sweep finds nothing to rotate at that threshold, the sweeps
// go on at the rounding level, eps * sqrt(S), until one finds nothing to
// rotate there either. Jacobi converges quadratically at the end, so this
// costs two or three sweeps more, and every eigenvalue and eigenvector is
// then as exact as the rounding of the input allows, whatever the tolerance
// (which only sets how the work is spread over the sweeps). No rotation
// sets any element to more than about eps times its inputs, so rotations at
// the rounding level die out instead of feeding each other.
class SweepThreshold {
 public:
  explicit SweepThreshold(double tolerance) : tolerance_(tolerance) {}
  double of(double scale) const { return (fine_ ? kRoundingLevel : tolerance_) * scale; }
  // After a sweep of `rotations`: true when the analysis is done.
  bool finished(int64_t rotations) {
    if (rotations > 0) return false;
    if (fine_ || tolerance_ <= kRoundingLevel) return true;
    fine_ = true;
    return false;
  }

 private:
  static constexpr double kRoundingLevel = std::numeric_limits<double>::epsilon();
  double tolerance_;
  bool fine_ = false;
};

// The rotations, the same arithmetic in the same order as the description
// in the header, laid out so that every run a rotation reads or writes is
// contiguous and no element has to be copied across the matrix while
// rotating. The rows of A transposed (row c holds column c) come from a row
// store: plain memory (MemoryRows) or rows streamed through a scratch file
// in large runs (StreamedRows); the eigenvectors from a vector store.
//
// Each off-diagonal element {x, y}, x < y, is kept current in one place,
// which moves with the pivot p: in row y (a(y, x)) when y <= p, in row x
// (a(x, y)) when y > p. Row p takes its elements {q, p} from column p a
// block of rows at a time, just before the block is reached (no rotation of
// p changes them before); at the start of a sweep the whole upper triangle
// takes them back.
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
// Several pivots in one pass. Once every row up to the last of pivots
// p, p+1, ..., p+m-1 has rotated, the rows of these pivots are taken in
// one pass over the rows q, a block of four rows at a time, each pivot in
// turn on the block: the visits of row q by pivot p+i change row q and row
// p+i only (with the deferred steps of row q), and the visit of row q by a
// later pivot p+j reads row q after all of p+i's changes to it and row p+j,
// which no visit of p+i touches; row p+i itself is visited by p+j only
// after pivot p+i is done. So every element still gets its operations in
// the order of the plain procedure, while each row is brought in once for
// m pivots. (Before every row has rotated, the first rotation of a row
// depends on which other rows have rotated, and the pivots go one by one.)
//
// Both copies of an element that no rotation has touched (neither of its
// rows ever rotated) are kept as they came, since the procedure reads one
// or the other depending on which row rotates first: the row that first
// rotates has its copy moved into the current place, the pivot test reads
// the copy in row p. At the end both copies of every touched element are
// made equal.
//
// The eigenvectors are never read by the rotations, so the rotations are
// kept as a list and applied to V transposed in bands when the list is
// full, the rotations of one p together, leaving out the columns where both
// rows are still zero.

// Most pivots taken in one pass.
inline constexpr int kMaxBatch = 8;
// Rows whose deferred steps are taken together (as chainFourRows takes them).
inline constexpr int kChainRows = 4;

// Rows of A transposed in one block of plain memory.
class MemoryRows {
 public:
  static constexpr bool kPlainMemory = true;
  MemoryRows(double* a, int n) : a_(a), n_(n), N_(static_cast<std::size_t>(n)) {}
  double* row(int r) { return a_ + static_cast<std::size_t>(r) * N_; }
  double get(int r, int c) { return row(r)[c]; }
  void set(int r, int c, double value) { row(r)[c] = value; }
  void beginBatch(int /*firstPivot*/, int /*pivots*/) {}
  void need(int /*from*/, int /*to*/) {}
  void endBatch() {}
  // Every touched element {x, y}, x < y, moves from a(y, x) to a(x, y).
  void copyLowerToUpper(const std::vector<char>& rotated) {
    for (int x = 0; x < n_; ++x) {
      double* ax = row(x);
      const bool xRotated = rotated[static_cast<std::size_t>(x)] != 0;
      for (int y = x + 1; y < n_; ++y)
        if (xRotated || rotated[static_cast<std::size_t>(y)]) ax[y] = get(y, x);
    }
  }

 private:
  double* a_;
  int n_;
  std::size_t N_;
};

// V transposed in plain memory.
class MemoryVectors {
 public:
  MemoryVectors(double* vt, int n) : vt_(vt), n_(n) {}
  void apply(const PendingRotation* rotations, std::size_t count) {
    applyToEigenvectors(vt_, static_cast<std::size_t>(n_), n_, rotations, count);
  }

 private:
  double* vt_;
  int n_;
};

template <class Rows, class Vectors>
class Jacobi {
 public:
  Jacobi(Rows& rows, Vectors& vectors, int n, std::size_t pendingLimit)
      : rows_(rows),
        vectors_(vectors),
        n_(n),
        N_(static_cast<std::size_t>(n)),
        pendingLimit_(pendingLimit),
        rotated_(N_, 0),
        reach_(N_),
        doneQ_(N_ * kMaxBatch),
        doneC_(N_ * kMaxBatch),
        doneS_(N_ * kMaxBatch) {
    pending_.reserve(pendingLimit_ + N_);
    for (std::size_t r = 0; r < N_; ++r) reach_[r] = static_cast<int>(r) + 1;
  }

  EigenRunStats run(double tolerance, const EigenProgress& progress) {
    EigenRunStats stats;
    SweepThreshold thresholds(tolerance);
    for (int pass = 1;; ++pass) {
      stats.sweeps = pass;
      const double scale = diagonalScale([&](int i) { return rows_.get(i, i); }, n_);
      if (!std::isfinite(scale)) {
        stats.failure = EigenFailure::Overflow;
        break;
      }
      const double threshold = thresholds.of(scale);
      if (pass > 1) rows_.copyLowerToUpper(rotated_);
      int64_t rotations = 0;
      for (int p = 1; p < n_;) {
        const int m = batchSize(p);
        if (progress)
          for (int j = 0; j < m; ++j) progress(pass, p + j + 1);
        rotations += rotateBatch(p, m, threshold);
        p += m;
      }
      stats.rotations += rotations;
      if (thresholds.finished(rotations)) break;
      if (pass == kMaxEigenSweeps) {
        stats.failure = EigenFailure::NoConvergence;
        break;
      }
    }
    flushEigenvectors();
    rows_.copyLowerToUpper(rotated_);
    return stats;
  }

 private:
  // How many pivots from p go in one pass: several only when every row up
  // to the last of them has rotated.
  int batchSize(int p) {
    while (firstUnrotated_ < n_ && rotated_[static_cast<std::size_t>(firstUnrotated_)])
      ++firstUnrotated_;
    const int m = std::min({kMaxBatch, n_ - p, firstUnrotated_ - p});
    return m < 1 ? 1 : m;
  }

  // The pairs (q, P) of pivots P = p0 .. p0+m-1, q = 0..P-1; returns the
  // rotations made.
  int rotateBatch(int p0, int m, double threshold) {
    rows_.beginBatch(p0, m);
    double* ap[kMaxBatch];
    int count[kMaxBatch];
    bool pivotRotated[kMaxBatch];
    for (int j = 0; j < m; ++j) {
      ap[j] = rows_.row(p0 + j);
      count[j] = 0;
      pivotRotated[j] = rotated_[static_cast<std::size_t>(p0 + j)] != 0;
      pendingOf_[j].clear();
    }
    const int last = p0 + m - 1;
    for (int q0 = 0; q0 < last; q0 += kChainRows) {
      rows_.need(q0, std::min(q0 + kChainRows, last));
      for (int j = 0; j < m; ++j) {
        const int p = p0 + j;
        if (q0 >= p) continue;
        const int end = std::min(q0 + kChainRows, p);
        // Row p takes its elements {q, p} of the block from column p.
        for (int q = q0; q < end; ++q)
          if (pivotRotated[j] || rotated_[static_cast<std::size_t>(q)]) ap[j][q] = rows_.get(q, p);
        int blockDone = 0;  // deferred steps already taken by the rows of the block
        if (count[j] > 0 && q0 + kChainRows <= p) {
          chainRows(q0, ap[j], j, count[j]);
          blockDone = count[j];
        }
        for (int q = q0; q < end; ++q) visit(q, p, ap[j], j, count[j], blockDone, threshold);
      }
    }
    int rotations = 0;
    for (int j = 0; j < m; ++j) {
      rotations += count[j];
      pending_.insert(pending_.end(), pendingOf_[j].begin(), pendingOf_[j].end());
    }
    rows_.endBatch();
    if (pending_.size() >= pendingLimit_) flushEigenvectors();
    return rotations;
  }

  // Row q and pivot p (row ap, slot j of the batch).
  void visit(int q, int p, double* ap, int j, int& count, int blockDone, double threshold) {
    double* aq = rows_.row(q);
    const std::size_t base = static_cast<std::size_t>(j) * N_;
    if (count > blockDone) {
      // The deferred steps of the earlier rotations of this p on row q.
      double h = ap[q];
      for (int k = blockDone; k < count; ++k) {
        const std::size_t i = base + static_cast<std::size_t>(k);
        const std::size_t x = static_cast<std::size_t>(doneQ_[i]);
        const double c = doneC_[i];
        const double s = doneS_[i];
        const double g = aq[x];
        aq[x] = g * c - h * s;
        h = g * s + h * c;
      }
      ap[q] = h;
    }
    const double aqp = ap[q];
    if (skipPair(aqp, threshold)) return;
    if (!rotated_[static_cast<std::size_t>(q)]) {
      // Row q rotates for the first time: its copies of the untouched
      // elements {q, r}, q < r < p, are the ones to rotate.
      for (int r = q + 1; r < p; ++r)
        if (!rotated_[static_cast<std::size_t>(r)]) rows_.set(r, q, aq[r]);
    }
    const Rotation rot = planRotation(aq[q], ap[p], aqp);
    if constexpr (Rows::kPlainMemory) {
      if (q + 1 < p && p + 1 < n_) {
        // The start of the next row's run beyond p, which its deferred steps
        // did not bring in.
        const double* next = rows_.row(q + 1) + p + 1;
        for (int i = 0; i < 32 && p + 1 + i < n_; i += 8) __builtin_prefetch(next + i, 1);
      }
    }
    rotateRuns(aq, ap, 0, q, rot.c, rot.s);
    rotateRuns(aq, ap, p + 1, n_, rot.c, rot.s);
    aq[q] = rot.aqq;
    ap[p] = rot.app;
    ap[q] = rot.off;
    rotated_[static_cast<std::size_t>(q)] = 1;
    rotated_[static_cast<std::size_t>(p)] = 1;
    const std::size_t i = base + static_cast<std::size_t>(count);
    doneQ_[i] = q;
    doneC_[i] = rot.c;
    doneS_[i] = rot.s;
    ++count;
    const int reach =
        std::max(reach_[static_cast<std::size_t>(q)], reach_[static_cast<std::size_t>(p)]);
    reach_[static_cast<std::size_t>(q)] = reach;
    reach_[static_cast<std::size_t>(p)] = reach;
    pendingOf_[j].push_back({q, p, rot.c, rot.s, reach});
  }

  // Rows q0..q0+kChainRows-1 take the first `count` deferred steps of
  // pivot slot j, side by side so that the rows' independent chains overlap.
  void chainRows(int q0, double* ap, int j, int count) {
    double* r[kChainRows];
    for (int i = 0; i < kChainRows; ++i) r[i] = rows_.row(q0 + i);
    const std::size_t base = static_cast<std::size_t>(j) * N_;
    chainFourRows(r, ap + q0, doneQ_.data() + base, doneC_.data() + base, doneS_.data() + base,
                  count);
  }

  void flushEigenvectors() {
    vectors_.apply(pending_.data(), pending_.size());
    pending_.clear();
  }

  Rows& rows_;
  Vectors& vectors_;
  int n_;
  std::size_t N_;
  std::size_t pendingLimit_;
  std::vector<char> rotated_;  // whether each row has ever rotated
  int firstUnrotated_ = 0;     // no row before it is unrotated
  std::vector<int> reach_;     // columns of each row of V transposed that may be non-zero
  std::vector<int> doneQ_;     // the rotations of each pivot of the batch: q, c, s
  std::vector<double> doneC_, doneS_;
  std::vector<PendingRotation> pendingOf_[kMaxBatch];
  std::vector<PendingRotation> pending_;
};

// Rotations listed before the eigenvectors are brought up to date (in
// plain memory).
inline constexpr std::size_t kPendingRotations = 16384;

EigenRunStats workingCopyAnalysis(BigArray& a, BigArray& v, int n, double tolerance,
                                  const EigenProgress& progress) {
  const std::size_t N = static_cast<std::size_t>(n);
  std::vector<double> at(N * N);
  std::vector<double> vt(N * N, 0.0);
  for (int c = 1; c <= n; ++c) getColumn(a, 1, c, std::span<double>(at).subspan((c - 1) * N, N));
  for (std::size_t i = 0; i < N; ++i) vt[i * N + i] = 1.0;
  MemoryRows rows(at.data(), n);
  MemoryVectors vectors(vt.data(), n);
  EigenRunStats stats = Jacobi<MemoryRows, MemoryVectors>(rows, vectors, n, kPendingRotations)
                            .run(tolerance, progress);
  stats.workingCopy = true;
  for (int c = 1; c <= n; ++c) {
    putColumn(a, 1, c, std::span<const double>(at).subspan((c - 1) * N, N));
    putColumn(v, 1, c, std::span<const double>(vt).subspan((c - 1) * N, N));
  }
  return stats;
}

// The tridiagonal method on a working copy: the eigenvalues go to the
// diagonal of A (the rest of A to 0) and the eigenvectors to the columns of
// V, as the Jacobi rotations leave them. Progress: "Pass 1" the reduction,
// "Pass 2" forming its orthogonal matrix, "Pass 3" the QL iterations.
EigenRunStats tridiagonalAnalysis(BigArray& a, BigArray& v, int n, const EigenProgress& progress) {
  const std::size_t N = static_cast<std::size_t>(n);
  std::vector<double> at(N * N);
  for (int c = 1; c <= n; ++c) getColumn(a, 1, c, std::span<double>(at).subspan((c - 1) * N, N));
  std::vector<double> vt(N * N);
  std::vector<double> values;
  const TridiagonalOutcome outcome =
      tridiagonalEigen(at.data(), vt.data(), n, values, [&progress](int stage, int row) {
        if (progress) progress(stage, row);
      });
  EigenRunStats stats;
  stats.workingCopy = true;
  stats.tridiagonal = true;
  stats.rotations = outcome.iterations;
  if (!outcome.converged) stats.failure = EigenFailure::NoConvergence;
  std::vector<double> column(N);
  for (int c = 1; c <= n; ++c) {
    std::fill(column.begin(), column.end(), 0.0);
    column[static_cast<std::size_t>(c - 1)] = values[static_cast<std::size_t>(c - 1)];
    putColumn(a, 1, c, column);
    putColumn(v, 1, c, std::span<const double>(vt).subspan((c - 1) * N, N));
  }
  return stats;
}

// Rows of A transposed streamed through a scratch file, for matrices paged
// to disk: rows 0..K-1 stay in memory (they are visited by the most
// pivots), the others live in the file (row r at position r * n) and come
// in a block of W rows at a time, in the order the pass visits them, and go
// back when the pass moves on; the pivot rows of a pass are held beside
// them. With several pivots to a pass each of these rows is read and
// written once for all of them.
class StreamedRows {
 public:
  static constexpr bool kPlainMemory = false;
  StreamedRows(ScratchFile& file, int n, int resident, int window)
      : file_(file),
        n_(n),
        N_(static_cast<std::size_t>(n)),
        K_(resident),
        W_(window),
        resident_(static_cast<std::size_t>(resident) * N_),
        pivots_(N_ * kMaxBatch),
        window_(static_cast<std::size_t>(window) * N_),
        piece_(static_cast<std::size_t>(std::max(window, kResidentBlock))) {}

  // Rows 0..K-1 from the file, where every row was first written.
  void loadResident() {
    if (K_ > 0) file_.read(resident_.data(), resident_.size(), 0);
  }
  // Rows 0..K-1 back to the file.
  void saveResident() {
    if (K_ > 0) file_.write(resident_.data(), resident_.size(), 0);
  }

  double* row(int r) {
    if (r < K_) return resident_.data() + static_cast<std::size_t>(r) * N_;
    if (r >= firstPivot_ && r < firstPivot_ + pivotCount_)
      return pivots_.data() + static_cast<std::size_t>(r - firstPivot_) * N_;
    return window_.data() + static_cast<std::size_t>(r - windowFrom_) * N_;
  }
  bool held(int r) const {
    return r < K_ || (r >= firstPivot_ && r < firstPivot_ + pivotCount_) ||
           (r >= windowFrom_ && r < windowTo_);
  }
  double get(int r, int c) {
    if (held(r)) return row(r)[c];
    double value;
    file_.read(&value, 1, position(r, c));
    return value;
  }
  void set(int r, int c, double value) {
    if (held(r))
      row(r)[c] = value;
    else
      file_.write(&value, 1, position(r, c));
  }

  void beginBatch(int firstPivot, int pivots) {
    firstPivot_ = firstPivot;
    pivotCount_ = pivots;
    for (int j = 0; j < pivots; ++j) {
      const int r = firstPivot + j;
      if (r >= K_) file_.read(row(r), N_, position(r, 0));
    }
    passEnd_ = firstPivot + pivots - 1;
  }
  // Rows from..to-1 (a block of the pass, below its last pivot) in memory.
  void need(int from, int to) {
    if (to <= K_ || (from >= windowFrom_ && to <= windowTo_)) return;
    saveWindow();
    windowFrom_ = std::max(from, K_);
    windowTo_ = std::min(windowFrom_ + W_, passEnd_);
    file_.read(window_.data(), static_cast<std::size_t>(windowTo_ - windowFrom_) * N_,
               position(windowFrom_, 0));
  }
  void endBatch() {
    saveWindow();
    // The pivot rows last: the window's stale copies of them went to the
    // file before.
    for (int j = 0; j < pivotCount_; ++j) {
      const int r = firstPivot_ + j;
      if (r >= K_) file_.write(row(r), N_, position(r, 0));
    }
    firstPivot_ = pivotCount_ = 0;
  }

  // Every touched element {x, y}, x < y, moves from a(y, x) to a(x, y): rows
  // x a block at a time, each taking its elements from the rows y below it.
  void copyLowerToUpper(const std::vector<char>& rotated) {
    for (int x0 = 0; x0 < n_;) {
      int x1;
      if (x0 < K_) {
        x1 = std::min(x0 + kResidentBlock, K_);
      } else {
        x1 = std::min(x0 + W_, n_);
        windowFrom_ = x0;
        windowTo_ = x1;
        file_.read(window_.data(), static_cast<std::size_t>(x1 - x0) * N_, position(x0, 0));
      }
      for (int y = x0 + 1; y < n_; ++y) {
        const int end = std::min(x1, y);
        const double* from;
        if (held(y)) {
          from = row(y) + x0;
        } else {
          file_.read(piece_.data(), static_cast<std::size_t>(end - x0), position(y, x0));
          from = piece_.data();
        }
        const bool yRotated = rotated[static_cast<std::size_t>(y)] != 0;
        for (int x = x0; x < end; ++x)
          if (yRotated || rotated[static_cast<std::size_t>(x)]) row(x)[y] = from[x - x0];
      }
      saveWindow();
      x0 = x1;
    }
  }

 private:
  // Resident rows taking their elements together in copyLowerToUpper.
  static constexpr int kResidentBlock = 256;

  uint64_t position(int r, int c) const {
    return static_cast<uint64_t>(r) * static_cast<uint64_t>(n_) + static_cast<uint64_t>(c);
  }
  void saveWindow() {
    if (windowTo_ > windowFrom_)
      file_.write(window_.data(), static_cast<std::size_t>(windowTo_ - windowFrom_) * N_,
                  position(windowFrom_, 0));
    windowFrom_ = windowTo_ = 0;
  }

  ScratchFile& file_;
  int n_;
  std::size_t N_;
  int K_;  // resident rows
  int W_;  // rows of the window
  std::vector<double> resident_, pivots_, window_, piece_;
  int firstPivot_ = 0, pivotCount_ = 0, passEnd_ = 0;
  int windowFrom_ = 0, windowTo_ = 0;  // rows in the window
};

// V transposed in the scratch file after the rows of A (from position
// `base`), a band of B rows of V (elements of every row of V transposed)
// after another, each band stored element (c, r) at c * B + r - r0, so that
// the rotations listed are applied one band at a time in one read and one
// write.
class StreamedVectors {
 public:
  StreamedVectors(ScratchFile& file, int n, uint64_t base, int bandRows)
      : file_(file),
        n_(n),
        base_(base),
        B_(bandRows),
        band_(static_cast<std::size_t>(n) * static_cast<std::size_t>(bandRows)) {}

  // V transposed from the rows of V' (row r of `rowOf` is row r of V, its
  // element c the component r of eigenvector c), a band at a time.
  void startFrom(const std::function<void(int r, double* row)>& rowOf) {
    std::vector<double> row(static_cast<std::size_t>(n_));
    for (int r0 = 0; r0 < n_; r0 += B_) {
      std::fill(band_.begin(), band_.end(), 0.0);
      for (int r = r0; r < std::min(r0 + B_, n_); ++r) {
        rowOf(r, row.data());
        for (int c = 0; c < n_; ++c)
          band_[static_cast<std::size_t>(c) * static_cast<std::size_t>(B_) +
                static_cast<std::size_t>(r - r0)] = row[static_cast<std::size_t>(c)];
      }
      file_.write(band_.data(), band_.size(), bandPosition(r0));
    }
  }
  // V = identity.
  void start() {
    for (int r0 = 0; r0 < n_; r0 += B_) {
      std::fill(band_.begin(), band_.end(), 0.0);
      for (int r = r0; r < std::min(r0 + B_, n_); ++r)
        band_[static_cast<std::size_t>(r) * static_cast<std::size_t>(B_) +
              static_cast<std::size_t>(r - r0)] = 1.0;
      file_.write(band_.data(), band_.size(), bandPosition(r0));
    }
  }
  void apply(const PendingRotation* rotations, std::size_t count) {
    int reach = 0;
    for (std::size_t i = 0; i < count; ++i) reach = std::max(reach, rotations[i].reach);
    for (int r0 = 0; r0 < n_ && r0 < reach; r0 += B_) {
      file_.read(band_.data(), band_.size(), bandPosition(r0));
      // Pieces of the band to the threads.
      constexpr int kPiece = 16;
      const int end = std::min(r0 + B_, n_);
      platform::parallelFor((end - r0 + kPiece - 1) / kPiece, [&](int k) {
        const int from = r0 + k * kPiece;
        applyToBand(band_.data() + (from - r0), static_cast<std::size_t>(B_), from,
                    std::min(from + kPiece, end), rotations, count);
      });
      file_.write(band_.data(), band_.size(), bandPosition(r0));
    }
  }
  // Columns 1..n of V, rows r0+1 .. r0+B of each, into `v`, a band at a time.
  void copyTo(BigArray& v) {
    for (int r0 = 0; r0 < n_; r0 += B_) {
      file_.read(band_.data(), band_.size(), bandPosition(r0));
      const std::size_t rows = static_cast<std::size_t>(std::min(B_, n_ - r0));
      for (int c = 0; c < n_; ++c)
        putColumn(v, r0 + 1, c + 1,
                  std::span<const double>(band_).subspan(
                      static_cast<std::size_t>(c) * static_cast<std::size_t>(B_), rows));
    }
  }

 private:
  uint64_t bandPosition(int r0) const {
    return base_ + static_cast<uint64_t>(r0) * static_cast<uint64_t>(n_);
  }

  ScratchFile& file_;
  int n_;
  uint64_t base_;
  int B_;
  std::vector<double> band_;
};

// Columns 1..n of `a` written to `file` as rows 0..n-1 (A transposed).
void copyColumnsAsRows(BigArray& a, int n, ScratchFile& file) {
  const std::size_t N = static_cast<std::size_t>(n);
  std::vector<double> column(N);
  for (int c = 1; c <= n; ++c) {
    getColumn(a, 1, c, column);
    file.write(column.data(), N, static_cast<uint64_t>(c - 1) * N);
  }
}

// The page slots two paged arrays give up for a streamed analysis (all but
// the store's least), as a memory budget, and their return.
struct SlotsGivenUp {
  SlotsGivenUp(BigArray& a, BigArray& v)
      : slotsA(a.slotCount()),
        slotsV(v.slotCount()),
        budget(static_cast<uint64_t>(std::max(0, slotsA - bigarray::kMinSlots)) *
                   static_cast<uint64_t>(a.pageBytes()) +
               static_cast<uint64_t>(std::max(0, slotsV - bigarray::kMinSlots)) *
                   static_cast<uint64_t>(v.pageBytes())) {
    resizeBigArraySlots(a, bigarray::kMinSlots);
    resizeBigArraySlots(v, bigarray::kMinSlots);
  }
  void restore(BigArray& a, BigArray& v) const {
    resizeBigArraySlots(a, slotsA);
    resizeBigArraySlots(v, slotsV);
  }
  int slotsA, slotsV;
  uint64_t budget;
};

// How the memory the paged arrays give up is spent by the streamed analysis.
struct StreamPlan {
  int resident = 0;  // rows of A transposed kept in memory
  int window = 4;    // rows brought in at a time
  int bandRows = 4;  // rows of V in a band
  std::size_t pendingLimit = 256;
};

StreamPlan planStream(int n, uint64_t budget) {
  const uint64_t rowBytes = uint64_t{8} * static_cast<uint64_t>(n);
  StreamPlan plan;
  for (int b : {64, 32, 16, 8})
    if (rowBytes * static_cast<uint64_t>(b) <= budget / 8) {
      plan.bandRows = b;
      break;
    }
  for (int w : {32, 16, 8})
    if (rowBytes * static_cast<uint64_t>(w) <= budget / 16) {
      plan.window = w;
      break;
    }
  plan.pendingLimit =
      std::clamp<std::size_t>(budget / 8 / sizeof(PendingRotation), 256, kPendingRotations);
  // Pivot rows and the lists of the batch, the window, the band, the list
  // and the per-row tables.
  const uint64_t fixed =
      rowBytes *
          (kMaxBatch + static_cast<uint64_t>(plan.window) + static_cast<uint64_t>(plan.bandRows)) +
      uint64_t{20} * kMaxBatch * static_cast<uint64_t>(n) +
      plan.pendingLimit * sizeof(PendingRotation) + uint64_t{25} * static_cast<uint64_t>(n);
  if (budget > fixed) {
    const uint64_t rows = (budget - fixed) / rowBytes;
    plan.resident =
        static_cast<int>(std::min<uint64_t>(rows, static_cast<uint64_t>(n))) & ~(kChainRows - 1);
  }
  return plan;
}

// The rotations for arrays paged through work files: the arrays give up
// their page slots for the run and the rows of A and V go through a scratch
// file in large runs, with as many rows of A kept in memory as the slots
// given up would have held.
EigenRunStats streamedAnalysis(BigArray& a, BigArray& v, int n, double tolerance,
                               const EigenProgress& progress) {
  const std::size_t N = static_cast<std::size_t>(n);
  ScratchFile file(platform::directoryPart(a.fileName()));
  copyColumnsAsRows(a, n, file);
  const SlotsGivenUp given(a, v);
  const uint64_t budget = given.budget;

  const StreamPlan plan = planStream(n, budget);
  EigenRunStats stats;
  {
    StreamedRows rows(file, n, plan.resident, plan.window);
    StreamedVectors vectors(file, n, static_cast<uint64_t>(N) * N, plan.bandRows);
    rows.loadResident();
    vectors.start();
    stats = Jacobi<StreamedRows, StreamedVectors>(rows, vectors, n, plan.pendingLimit)
                .run(tolerance, progress);
    rows.saveResident();
  }

  given.restore(a, v);
  std::vector<double> column(N);
  for (int c = 1; c <= n; ++c) {
    file.read(column.data(), N, static_cast<uint64_t>(c - 1) * N);
    putColumn(a, 1, c, column);
  }
  StreamedVectors(file, n, static_cast<uint64_t>(N) * N, plan.bandRows).copyTo(v);
  return stats;
}

// Rows of a matrix in the scratch file from position `base` (row r at
// base + r * n) for the tridiagonal method: the last `resident` rows, which
// every step of the reduction and of the basis reaches, stay in memory; the
// others come `window` rows at a time, elements firstColumn .. n - 1 of
// each, and go back (when the pass writes) as the pass moves on.
class StreamedTridiagonalRows final : public TridiagonalRows {
 public:
  StreamedTridiagonalRows(ScratchFile& file, uint64_t base, int n, int resident, int window)
      : file_(file),
        base_(base),
        n_(n),
        N_(static_cast<std::size_t>(n)),
        tail_(n - std::min(resident, n)),
        W_(std::max(window, 1)),
        resident_(static_cast<std::size_t>(n - tail_) * N_),
        window_(static_cast<std::size_t>(W_) * N_) {}

  // The resident rows from the file, and back.
  void load() {
    if (!resident_.empty()) file_.read(resident_.data(), resident_.size(), position(tail_, 0));
  }
  void save() {
    if (!resident_.empty()) file_.write(resident_.data(), resident_.size(), position(tail_, 0));
  }

  void beginPass(int firstColumn, bool write) override {
    first_ = firstColumn;
    write_ = write;
    from_ = to_ = 0;
  }
  double* row(int r) override {
    if (r >= tail_) return resident_.data() + static_cast<std::size_t>(r - tail_) * N_;
    if (r < from_ || r >= to_) {
      flush();
      from_ = r;
      to_ = std::min(r + W_, tail_);
      for (int i = from_; i < to_; ++i)
        file_.read(windowRow(i) + first_, static_cast<std::size_t>(n_ - first_),
                   position(i, first_));
    }
    return windowRow(r);
  }
  void endPass() override { flush(); }

 private:
  uint64_t position(int r, int c) const {
    return base_ + static_cast<uint64_t>(r) * static_cast<uint64_t>(n_) + static_cast<uint64_t>(c);
  }
  double* windowRow(int r) { return window_.data() + static_cast<std::size_t>(r - from_) * N_; }
  void flush() {
    if (write_)
      for (int i = from_; i < to_; ++i)
        file_.write(windowRow(i) + first_, static_cast<std::size_t>(n_ - first_),
                    position(i, first_));
    from_ = to_ = 0;
  }

  ScratchFile& file_;
  uint64_t base_;
  int n_;
  std::size_t N_;
  int tail_;  // the first resident row
  int W_;
  std::vector<double> resident_, window_;
  int first_ = 0;
  bool write_ = false;
  int from_ = 0, to_ = 0;  // rows in the window
};

// The matrix in the file at [0, n * n) made exactly symmetric (the mean of
// its two triangles) and scaled as the tridiagonal method scales it, a block
// of `blockRows` rows at a time, each block meeting the later rows in pieces
// of their columns; returns the power of two of the scaling.
int symmetrizeAndScaleStreamed(ScratchFile& file, int n, int blockRows) {
  const std::size_t N = static_cast<std::size_t>(n);
  const int W = std::max(1, std::min(blockRows, n));
  std::vector<double> block(static_cast<std::size_t>(W) * N), piece(static_cast<std::size_t>(W));
  double largest = 0;
  for (int i0 = 0; i0 < n; i0 += W) {
    const int i1 = std::min(i0 + W, n);
    const std::size_t rows = static_cast<std::size_t>(i1 - i0);
    file.read(block.data(), rows * N, static_cast<uint64_t>(i0) * N);
    const auto at = [&](int i, int j) -> double& {
      return block[static_cast<std::size_t>(i - i0) * N + static_cast<std::size_t>(j)];
    };
    for (int i = i0; i < i1; ++i)
      for (int j = i0; j <= i; ++j) {
        const double mean = symmetricMean(at(i, j), at(j, i));
        at(i, j) = at(j, i) = mean;
        largest = std::max(largest, std::fabs(mean));
      }
    for (int j = i1; j < n; ++j) {
      const uint64_t where = static_cast<uint64_t>(j) * N + static_cast<uint64_t>(i0);
      file.read(piece.data(), rows, where);
      for (int i = i0; i < i1; ++i) {
        const double mean = symmetricMean(piece[static_cast<std::size_t>(i - i0)], at(i, j));
        piece[static_cast<std::size_t>(i - i0)] = at(i, j) = mean;
        largest = std::max(largest, std::fabs(mean));
      }
      file.write(piece.data(), rows, where);
    }
    file.write(block.data(), rows * N, static_cast<uint64_t>(i0) * N);
  }
  const int shift = scaleShift(largest);
  if (shift != 0)
    for (int i0 = 0; i0 < n; i0 += W) {
      const std::size_t count = static_cast<std::size_t>(std::min(i0 + W, n) - i0) * N;
      file.read(block.data(), count, static_cast<uint64_t>(i0) * N);
      for (std::size_t i = 0; i < count; ++i) block[i] = std::ldexp(block[i], shift);
      file.write(block.data(), count, static_cast<uint64_t>(i0) * N);
    }
  return shift;
}

// The tridiagonal method for arrays paged through work files, the same steps
// on the same numbers as in memory, so the same bits: the arrays give up
// their page slots for the run; A (its columns, as rows) goes to a scratch
// file beside the work file and is reduced there with as many of its last
// rows in memory as the slots given up would have held; Q is formed the
// same way in a second region of the file, then turned into bands of V
// transposed (over A, no longer needed), which take the QL rotations.
EigenRunStats streamedTridiagonalAnalysis(BigArray& a, BigArray& v, int n,
                                          const EigenProgress& progress) {
  const std::size_t N = static_cast<std::size_t>(n);
  const uint64_t square = static_cast<uint64_t>(N) * N;
  ScratchFile file(platform::directoryPart(a.fileName()));
  copyColumnsAsRows(a, n, file);
  const SlotsGivenUp given(a, v);
  const uint64_t budget = given.budget;
  const StreamPlan plan = planStream(n, budget);
  const TridiagonalProgress stage = [&progress](int s, int row) {
    if (progress) progress(s, row);
  };

  const int shift = symmetrizeAndScaleStreamed(file, n, plan.window);
  std::vector<double> d, e, tau;
  {
    StreamedTridiagonalRows rowsOfA(file, 0, n, plan.resident, plan.window);
    rowsOfA.load();
    reduceToTridiagonal(rowsOfA, n, d, e, tau, stage);
    rowsOfA.save();
  }
  {
    std::vector<double> row(N, 0.0);
    for (int r = 0; r < n; ++r) {
      row[static_cast<std::size_t>(r)] = 1.0;
      file.write(row.data(), N, square + static_cast<uint64_t>(r) * N);
      row[static_cast<std::size_t>(r)] = 0.0;
    }
    StreamedTridiagonalRows rowsOfA(file, 0, n, 0, plan.window);
    StreamedTridiagonalRows rowsOfQ(file, square, n, plan.resident, plan.window);
    rowsOfQ.load();
    formBasis(rowsOfA, rowsOfQ, n, tau, stage);
    rowsOfQ.save();
  }
  StreamedVectors vectors(file, n, 0, plan.bandRows);
  vectors.startFrom([&file, square, N](int r, double* row) {
    file.read(row, N, square + static_cast<uint64_t>(r) * N);
  });
  const TridiagonalOutcome outcome = qlIterations(
      d, e, n,
      [&vectors](const PendingRotation* rotations, std::size_t count) {
        vectors.apply(rotations, count);
      },
      stage);

  given.restore(a, v);
  EigenRunStats stats;
  stats.tridiagonal = true;
  stats.rotations = outcome.iterations;
  if (!outcome.converged) stats.failure = EigenFailure::NoConvergence;
  std::vector<double> column(N);
  for (int c = 1; c <= n; ++c) {
    std::fill(column.begin(), column.end(), 0.0);
    column[static_cast<std::size_t>(c - 1)] =
        unscaleEigenvalue(d[static_cast<std::size_t>(c - 1)], shift);
    putColumn(a, 1, c, column);
  }
  vectors.copyTo(v);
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
  SweepThreshold thresholds(tolerance);
  for (int pass = 1;; ++pass) {
    stats.sweeps = pass;
    const double scale = diagonalScale([&](int i) { return getElement(a, i + 1, i + 1); }, n);
    if (!std::isfinite(scale)) {
      stats.failure = EigenFailure::Overflow;
      break;
    }
    const double threshold = thresholds.of(scale);
    int64_t rotations = 0;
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
        ++rotations;
      }
      if (touched) {
        putColumn(a, 1, p, constRun(hp));
        putRow(a, p, 1, constRun(hp));
        putColumn(v, 1, p, constRun(hv));
      }
    }
    stats.rotations += rotations;
    if (thresholds.finished(rotations)) break;
    if (pass == kMaxEigenSweeps) {
      stats.failure = EigenFailure::NoConvergence;
      break;
    }
  }
  return stats;
}

// Every element of rows and columns 1..n of `a` is a finite number.
bool allFinite(BigArray& a, int n) {
  std::vector<double> column(static_cast<std::size_t>(n));
  for (int c = 1; c <= n; ++c) {
    getColumn(a, 1, c, column);
    for (const double x : column)
      if (!std::isfinite(x)) return false;
  }
  return true;
}

}  // namespace

// A band of columns at a time, so that the rows of the band stay in the
// cache while all rotations pass over it; the bands are shared among the
// threads (each element is in one band).
void applyToEigenvectors(double* vt, std::size_t stride, int n, const PendingRotation* rotations,
                         std::size_t count) {
  constexpr int kBand = 64;
  platform::parallelFor((n + kBand - 1) / kBand, [&](int b) {
    const int r0 = b * kBand;
    applyToBand(vt + r0, stride, r0, std::min(r0 + kBand, n), rotations, count);
  });
}

double eigenvalueZeroLevel(int n, double total) {
  return static_cast<double>(n) * std::numeric_limits<double>::epsilon() * total;
}

std::string eigenFailureText(const EigenRunStats& stats, std::string_view matrix) {
  switch (stats.failure) {
    case EigenFailure::None:
      return {};
    case EigenFailure::NotFiniteInput:
      return "Overflow in the " + std::string(matrix) + " (values too large).";
    case EigenFailure::Overflow:
      return "Overflow in the eigenanalysis (values too large).";
    case EigenFailure::NoConvergence:
      if (stats.tridiagonal)
        return "No convergence in the eigenanalysis after " + std::to_string(kMaxQlIterations) +
               " iterations.";
      return "No convergence in the eigenanalysis after " + std::to_string(kMaxEigenSweeps) +
             " sweeps.";
  }
  return {};
}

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
                            EigenStorage storage, EigenMethod method) {
  state.eigenvalues.assign(1, 0.0);
  state.sortOrder.assign(1, 0);
  state.inputTrace = 0;
  if (n <= 0) return {};

  double trace = 0;
  for (int i = 1; i <= n; ++i) trace = trace + std::fabs(getElement(a, i, i));
  state.inputTrace = trace;
  if (!allFinite(a, n)) {
    EigenRunStats refused;
    refused.failure = EigenFailure::NotFiniteInput;
    return refused;
  }

  if (storage == EigenStorage::Auto)
    storage = chooseEigenStorage(n, fitsInMemory, platform::freeMemory())
                  ? EigenStorage::WorkingCopy
                  : EigenStorage::Paged;
  if (method == EigenMethod::Auto)
    method = n >= kTridiagonalFrom ? EigenMethod::Tridiagonal : EigenMethod::Jacobi;
  EigenRunStats stats;
  if (storage == EigenStorage::WorkingCopy && method == EigenMethod::Tridiagonal)
    stats = tridiagonalAnalysis(a, v, n, progress);
  else if (storage == EigenStorage::WorkingCopy)
    stats = workingCopyAnalysis(a, v, n, tolerance, progress);
  else if (a.fileOpen() && v.fileOpen() && method == EigenMethod::Tridiagonal)
    stats = streamedTridiagonalAnalysis(a, v, n, progress);
  else if (a.fileOpen() && v.fileOpen())
    stats = streamedAnalysis(a, v, n, tolerance, progress);
  else
    stats = pagedAnalysis(a, v, n, tolerance, progress);

  // Ascending sort with the index, read backwards.
  const std::size_t N = static_cast<std::size_t>(n);
  std::vector<double> values(N + 1, 0.0);
  std::vector<int> index(N + 1, 0);
  for (int i = 1; i <= n; ++i) {
    values[static_cast<std::size_t>(i)] = getElement(a, i, i);
    index[static_cast<std::size_t>(i)] = i;
  }
  sortWithIndex(1, n, values, index);
  double total = 0;
  for (std::size_t i = 1; i <= N; ++i) total = total + std::fabs(values[i]);
  if (stats.failure == EigenFailure::None && !std::isfinite(total))
    stats.failure = EigenFailure::Overflow;
  const double zero = eigenvalueZeroLevel(n, total);
  state.eigenvalues.resize(N + 1);
  state.sortOrder.resize(N + 1);
  for (std::size_t k = 1; k <= N; ++k) {
    double value = values[N + 1 - k];
    if (std::fabs(value) <= zero) value = 0.0;
    state.eigenvalues[k] = value;
    state.sortOrder[k] = index[N + 1 - k];
  }
  return stats;
}

}  // namespace zk
