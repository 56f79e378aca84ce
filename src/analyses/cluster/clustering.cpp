#include "analyses/cluster/clustering.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "analyses/cluster/random_order.h"
#include "store/scratch_file.h"

namespace zk {

namespace {

using std::size_t;

template <bool kSim>
inline bool better(double value, double best) {
  if constexpr (kSim) {
    return value > best;
  } else {
    return value < best;
  }
}

// Whole AVX2 vectors where the processor has them, chosen at run time. The
// searches below only compare and copy values, so the answer is the same
// on every machine.
#if defined(__x86_64__) && defined(__GNUC__) && (!defined(__clang__) || __clang_major__ >= 14)
#define ZK_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZK_VECTOR_CLONES
#endif

// Lanes of the best-value search: four vectors of four, so that the
// compare-and-select chains of the lanes run side by side.
constexpr int kLanes = 16;

// The best value of values[0..count) and `best` (smallest, or largest with
// kSim): per lane, only a strictly better value replaces the lane's, so
// not-a-number is never taken. Comparisons only: the lanes cannot change
// which value comes out.
template <bool kSim>
inline double bestValue(const double* values, int count, double best) {
  double lane[kLanes];
  for (double& l : lane) l = best;
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    for (int l = 0; l < kLanes; ++l) {
      const double v = values[i + l];
      lane[l] = better<kSim>(v, lane[l]) ? v : lane[l];
    }
  }
  double b = best;
  for (int l = 0; l < kLanes; ++l) b = better<kSim>(lane[l], b) ? lane[l] : b;
  for (; i < count; ++i) b = better<kSim>(values[i], b) ? values[i] : b;
  return b;
}

// The first position of values[0..count) equal to b, which is there:
// sixteen at a time until a block holds it (GCC vector types, so the
// compare is one instruction per vector under either clone).
using Doubles4 = double __attribute__((vector_size(32)));
using UnalignedDoubles4 = double __attribute__((vector_size(32), aligned(8), may_alias));
using Mask4 = long long __attribute__((vector_size(32)));
inline int firstEqual(const double* values, int count, double b) {
  const Doubles4 wanted = {b, b, b, b};
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    const auto* x = reinterpret_cast<const UnalignedDoubles4*>(values + i);
    const Mask4 hit = (x[0] == wanted) | (x[1] == wanted) | (x[2] == wanted) | (x[3] == wanted);
    if ((hit[0] | hit[1] | hit[2] | hit[3]) != 0) break;
  }
  while (!(values[i] == b)) ++i;
  return i;
}

ZK_VECTOR_CLONES double smallestValue(const double* values, int count, double best) {
  return bestValue<false>(values, count, best);
}
ZK_VECTOR_CLONES double largestValue(const double* values, int count, double best) {
  return bestValue<true>(values, count, best);
}
ZK_VECTOR_CLONES int firstEqualValue(const double* values, int count, double b) {
  return firstEqual(values, count, b);
}

// The first strictly best of values[0..count) against `best` (updated); its
// index, or -1 when none beats `best`. Exactly the answer of one
// left-to-right pass taking only strictly better values: the best value
// first, then the first position holding it.
template <bool kSim>
inline int firstBest(const double* values, int count, double& best) {
  const double b = kSim ? largestValue(values, count, best) : smallestValue(values, count, best);
  if (!better<kSim>(b, best)) return -1;
  // -0 and +0 compare equal, so this finds the first of either sign, whose
  // own bits are what a single pass would have kept.
  const int at = firstEqualValue(values, count, b);
  best = values[at];
  return at;
}

// firstBest for similarities when `best` starts below zero (the mark for
// similarities), else for distances; -1 also when count <= 0.
inline int firstBestBySign(const double* values, int count, double& best) {
  if (count <= 0) return -1;
  return best < 0 ? firstBest<true>(values, count, best) : firstBest<false>(values, count, best);
}

// The Lance-Williams update of a run: a[i] becomes the value between the
// fused group and the cluster at i from a[i] (to A) and b[i] (to B), unless
// a[i] is the mark. The formula of lanceWilliamsUpdate, lane by lane and in
// its order (products, then the sums from the left), so the same bits as
// one at a time.
// Four lanes of the update at a and b; alphaA .. mark are vectors in scope.
#define ZK_UPDATE_LANES(a, b)                                                      \
  do {                                                                             \
    const Doubles4 dAK = *reinterpret_cast<const UnalignedDoubles4*>(a);           \
    const Doubles4 dBK = *reinterpret_cast<const UnalignedDoubles4*>(b);           \
    const Doubles4 difference = dAK - dBK;                                         \
    const Doubles4 spread =                                                        \
        reinterpret_cast<Doubles4>(reinterpret_cast<Mask4>(difference) & noSign);  \
    const Doubles4 v = alphaA * dAK + alphaB * dBK + beta * dABs + gamma * spread; \
    *reinterpret_cast<UnalignedDoubles4*>(a) = dAK != marks ? v : dAK;             \
  } while (false)

constexpr long long kNoSign = INT64_MAX;  // every bit but the sign

ZK_VECTOR_CLONES void updateRun(double* __restrict a, const double* __restrict b, int count,
                                double mark, LanceWilliams c, double dAB) {
  const Mask4 noSign = {kNoSign, kNoSign, kNoSign, kNoSign};
  const Doubles4 alphaA = {c.alphaA, c.alphaA, c.alphaA, c.alphaA};
  const Doubles4 alphaB = {c.alphaB, c.alphaB, c.alphaB, c.alphaB};
  const Doubles4 beta = {c.beta, c.beta, c.beta, c.beta};
  const Doubles4 gamma = {c.gamma, c.gamma, c.gamma, c.gamma};
  const Doubles4 dABs = {dAB, dAB, dAB, dAB};
  const Doubles4 marks = {mark, mark, mark, mark};
  int i = 0;
  for (; i + 4 <= count; i += 4) ZK_UPDATE_LANES(a + i, b + i);
  for (; i < count; ++i) {
    const double dAK = a[i];
    if (dAK != mark) a[i] = lanceWilliamsUpdate(c, dAK, b[i], dAB);
  }
}

// The same with coefficients that depend on the size of the cluster at i
// (Minimum Variance, computed as its rule does; size 0 at an absorbed
// position, whose value is the mark).
ZK_VECTOR_CLONES void updateRunBySize(double* __restrict a, const double* __restrict b,
                                      const int* __restrict size, int count, double mark,
                                      FusionSizes sizes, double dAB) {
  const Mask4 noSign = {kNoSign, kNoSign, kNoSign, kNoSign};
  const Doubles4 nA = {sizes.nA, sizes.nA, sizes.nA, sizes.nA};
  const Doubles4 nB = {sizes.nB, sizes.nB, sizes.nB, sizes.nB};
  const Doubles4 nAB = {sizes.nAB, sizes.nAB, sizes.nAB, sizes.nAB};
  const Doubles4 gamma = {0.0, 0.0, 0.0, 0.0};
  const Doubles4 dABs = {dAB, dAB, dAB, dAB};
  const Doubles4 marks = {mark, mark, mark, mark};
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const Doubles4 nK = {static_cast<double>(size[i]), static_cast<double>(size[i + 1]),
                         static_cast<double>(size[i + 2]), static_cast<double>(size[i + 3])};
    const Doubles4 alphaA = (nK + nA) / (nK + nAB);
    const Doubles4 alphaB = (nK + nB) / (nK + nAB);
    const Doubles4 beta = -nK / (nK + nAB);
    ZK_UPDATE_LANES(a + i, b + i);
  }
  for (; i < count; ++i) {
    const double dAK = a[i];
    if (dAK != mark) {
      const LanceWilliams c =
          fusion_rule::MinimumVariance::coefficients(sizes, static_cast<double>(size[i]), false);
      a[i] = lanceWilliamsUpdate(c, dAK, b[i], dAB);
    }
  }
}

// How many rows ahead the update asks for the elements it will need.
constexpr size_t kPrefetchAhead = 16;
// Stores narrower than this are not compacted any more.
constexpr int kCompactFrom = 64;

// The working matrix by scan position (0-based): element (p, q), p < q, is
// the value between objects order(p) and order(q). Both stores read the
// matrix in scan order and halve it for Minimum Variance.

// A contiguous upper triangle in memory: row p holds q = p + 1 .. n - 1.
class TriangleStore {
 public:
  TriangleStore(BigArray& matrix, int n, std::span<const int> order, bool halve, double mark)
      : n_(n), rowBase_(static_cast<size_t>(n)) {
    allocate();
    firstPartner_.assign(static_cast<size_t>(n), -1);
    firstPartnerValue_.assign(static_cast<size_t>(n), mark);
    // Column c holds the values of object c with every object (the matrix
    // is symmetric); the columns are read in object order, so a paged array
    // is read page column after page column.
    bool identity = true;
    for (int p = 0; p < n; ++p) identity = identity && order[static_cast<size_t>(p)] == p + 1;
    std::vector<int> position(identity ? 0 : static_cast<size_t>(n));
    for (int p = 0; p < n && !identity; ++p) {
      position[static_cast<size_t>(order[static_cast<size_t>(p)] - 1)] = p;
    }
    std::vector<double> column(identity ? 0 : static_cast<size_t>(n));
    // In input order the columns of one column of pages are copied a page
    // at a time (each page read once, front to back), then their rows are
    // finished while they are still in the cache.
    const int band = identity ? matrix.colsPerPage() : 1;
    const int pageRows = matrix.rowsPerPage();
    for (int c0 = identity ? 0 : 1; c0 <= n; c0 += band) {
      const int c1 = std::min(c0 + band - 1, n);  // columns c0 .. c1 (column 0 unused)
      if (identity) {
        // Objects c + 1 .. n of column c, straight into row c - 1.
        for (int r0 = (std::max(c0, 1) + 1) / pageRows * pageRows; r0 <= n; r0 += pageRows) {
          const int r1 = std::min(r0 + pageRows - 1, n);
          for (int c = std::max(c0, 1); c <= c1 && c < r1; ++c) {
            const int first = std::max(r0, c + 1);
            getColumn(matrix, first, c,
                      std::span<double>(&data_[index(c - 1, first - 1)],
                                        static_cast<size_t>(r1 - first + 1)));
          }
        }
      }
      for (int c = std::max(c0, 1); c <= c1; ++c)
        finishRow(matrix, c, identity ? c - 1 : position[static_cast<size_t>(c - 1)], order,
                  identity, column, halve, mark);
    }
  }

  // The best partners found while the triangle was copied (scanRow's
  // answers); false when it was built otherwise.
  bool takeFirstPartners(std::vector<int>& partner, std::vector<double>& value) {
    if (firstPartner_.empty()) return false;
    partner = std::move(firstPartner_);
    value = std::move(firstPartnerValue_);
    return true;
  }

  // The triangle of positions `keep` (ascending) of a spill store, which
  // become positions 0, 1, ...
  template <class Rows>
  TriangleStore(Rows& rows, std::span<const int> keep)
      : n_(static_cast<int>(keep.size())), rowBase_(keep.size()) {
    allocate();
    for (int i = 0; i + 1 < n_; ++i) {
      const int p = keep[static_cast<size_t>(i)];
      const double* values = rows.row(p, p + 1);  // values[q - p - 1] is element (p, q)
      double* to = &data_[index(i, i + 1)];
      for (int j = i + 1; j < n_; ++j) *to++ = values[keep[static_cast<size_t>(j)] - p - 1];
    }
  }

  double get(int p, int q) const { return data_[index(p, q)]; }
  void set(int p, int q, double value) { data_[index(p, q)] = value; }
  // Asks for element (p, q) ahead of its use: the update walks down a
  // column of the triangle, one cache line per row.
  void prefetch(int p, int q) const { __builtin_prefetch(&data_[index(p, q)], 1); }

  static constexpr bool kCompacts = true;
  static bool wantsCompaction(size_t active, int width) {
    return width >= kCompactFrom && active * 2 <= static_cast<size_t>(width);
  }
  // Elements (p, q), (p, q + 1), ... to the end of the row, in place.
  static constexpr bool kRuns = true;
  double* run(int p, int q) { return &data_[index(p, q)]; }
  void beginFusion(int, int) {}
  void endFusion(int, int) {}

  // Keeps only the rows and columns of positions `keep` (ascending), which
  // become positions 0, 1, ... Done in place: every element moves to an
  // index no larger than its old one, in increasing order of both.
  void compact(std::span<const int> keep) {
    const int m = static_cast<int>(keep.size());
    std::vector<int64_t> base(static_cast<size_t>(m));
    int64_t start = 0;
    for (int i = 0; i < m; ++i) {
      base[static_cast<size_t>(i)] = start - (i + 1);
      start += m - 1 - i;
    }
    for (int i = 0; i + 1 < m; ++i) {
      const int a = keep[static_cast<size_t>(i)];
      double* to = &data_[static_cast<size_t>(base[static_cast<size_t>(i)] + i + 1)];
      for (int j = i + 1; j < m; ++j) *to++ = get(a, keep[static_cast<size_t>(j)]);
    }
    rowBase_ = std::move(base);
    n_ = m;
  }

  template <bool kSim>
  int scanRow(int p, double& best) {
    if (p + 1 >= n_) return -1;
    const int at = firstBest<kSim>(&data_[index(p, p + 1)], n_ - 1 - p, best);
    return at < 0 ? -1 : p + 1 + at;
  }

 private:
  // Row p, of object c: copied from column c unless that is done already (in
  // input order), halved for Minimum Variance, and its first best partner
  // found while it is in the cache.
  void finishRow(BigArray& matrix, int c, int p, std::span<const int> order, bool copied,
                 std::vector<double>& column, bool halve, double mark) {
    if (p + 1 >= n_) return;
    double* row = &data_[index(p, p + 1)];
    const auto count = static_cast<size_t>(n_ - 1 - p);
    if (!copied) {
      getColumn(matrix, 1, c, column);
      for (int q = p + 1; q < n_; ++q) {
        row[q - p - 1] = column[static_cast<size_t>(order[static_cast<size_t>(q)] - 1)];
      }
    }
    if (halve) {
      for (size_t i = 0; i < count; ++i) row[i] = row[i] / 2;
    }
    double best = mark;
    const int at = firstBestBySign(row, static_cast<int>(count), best);
    if (at >= 0) {
      firstPartner_[static_cast<size_t>(p)] = p + 1 + at;
      firstPartnerValue_[static_cast<size_t>(p)] = best;
    }
  }

  // Row bases for n_ positions and room for the triangle. Every element is
  // written by the constructors; no need to clear 8 n^2 / 2 bytes first.
  void allocate() {
    int64_t start = 0;
    for (int p = 0; p < n_; ++p) {
      rowBase_[static_cast<size_t>(p)] = start - (p + 1);
      start += n_ - 1 - p;
    }
    data_ =
        std::make_unique_for_overwrite<double[]>(static_cast<size_t>(std::max<int64_t>(start, 1)));
  }

  size_t index(int p, int q) const {
    return static_cast<size_t>(rowBase_[static_cast<size_t>(p)] + q);
  }

  int n_;
  std::vector<int64_t> rowBase_;  // element (p, q) is data_[rowBase_[p] + q]
  std::unique_ptr<double[]> data_;
  std::vector<int> firstPartner_;
  std::vector<double> firstPartnerValue_;
};

// The big array itself, by object number. Element (p, q), p < q, is kept
// at (order(q), order(p)) only: row p of the work is column order(p) of the
// array, read as runs down a column (the array's pages hold columns), and a
// fusion touches about half the pages it would if both halves were kept.
// The other half keeps what was read and is never looked at again.
class PagedStore {
 public:
  PagedStore(BigArray& matrix, int n, std::span<const int> order, bool halve)
      : matrix_(matrix), n_(n), order_(order), buffer_(static_cast<size_t>(n)) {
    identity_ = true;
    for (int p = 0; p < n; ++p) identity_ = identity_ && order[static_cast<size_t>(p)] == p + 1;
    if (halve) {
      for (int c = 1; c <= n; ++c) {
        getColumn(matrix_, 1, c, buffer_);
        for (double& v : buffer_) v = v / 2;
        putColumn(matrix_, 1, c, buffer_);
      }
    }
  }

  static constexpr bool kCompacts = false;
  static bool wantsCompaction(size_t, int) { return false; }
  static bool takeFirstPartners(std::vector<int>&, std::vector<double>&) { return false; }
  static constexpr bool kRuns = false;
  static double* run(int, int) { return nullptr; }
  void compact(std::span<const int>) {}
  void beginFusion(int, int) {}
  void endFusion(int, int) {}

  double get(int p, int q) { return matrix_.get(object(q), object(p)); }
  void set(int p, int q, double value) { matrix_.put(object(q), object(p), value); }
  void prefetch(int, int) const {}

  template <bool kSim>
  int scanRow(int p, double& best) {
    const int count = n_ - 1 - p;
    if (count <= 0) return -1;
    if (identity_) {
      // Objects p + 2 .. n of column p + 1: one run down the column.
      std::span<double> run(buffer_.data(), static_cast<size_t>(count));
      getColumn(matrix_, p + 2, p + 1, run);
      const int at = firstBest<kSim>(run.data(), count, best);
      return at < 0 ? -1 : p + 1 + at;
    }
    getColumn(matrix_, 1, object(p), buffer_);
    int at = -1;
    for (int q = p + 1; q < n_; ++q) {
      const double v = buffer_[static_cast<size_t>(object(q) - 1)];
      if (better<kSim>(v, best)) {
        best = v;
        at = q;
      }
    }
    return at;
  }

 private:
  int object(int p) const { return order_[static_cast<size_t>(p)]; }

  BigArray& matrix_;
  int n_;
  std::span<const int> order_;
  std::vector<double> buffer_;
  bool identity_ = true;
};

// The matrix in a private spill file of whole rows, row p holding element
// (p, q) for every position q of the current width, with the rows rewritten
// since the file was last written held in memory as overlays (see
// clustering.h). Within a fusion, get and set work on the rows of A and B,
// read in whole at its start.
class SpillStore {
 public:
  // The file in `directory`, filled from `matrix` in one pass (columns in
  // object order); nullptr when it cannot be made or given its room.
  static std::unique_ptr<SpillStore> create(BigArray& matrix, int n, std::span<const int> order,
                                            bool halve, double mark, int64_t overlayBudget,
                                            const std::string& directory) {
    std::unique_ptr<ScratchFile> file = ScratchFile::tryOpen(directory);
    if (!file) return nullptr;
    const int64_t bytes = int64_t{n} * n * kRealSize;
    if (!file->reserve(0, static_cast<uint64_t>(n) * static_cast<uint64_t>(n))) return nullptr;
    std::unique_ptr<SpillStore> store(new SpillStore(std::move(file), n, mark, overlayBudget));
    store->fileBytes_ = bytes;
    std::vector<int> position(static_cast<size_t>(n));
    for (int p = 0; p < n; ++p)
      position[static_cast<size_t>(order[static_cast<size_t>(p)] - 1)] = p;
    std::vector<double> column(static_cast<size_t>(n)), row(static_cast<size_t>(n));
    store->firstPartner_.resize(static_cast<size_t>(n));
    store->firstPartnerValue_.resize(static_cast<size_t>(n));
    for (int c = 1; c <= n; ++c) {
      getColumn(matrix, 1, c, column);
      for (int q = 0; q < n; ++q) {
        row[static_cast<size_t>(q)] =
            column[static_cast<size_t>(order[static_cast<size_t>(q)] - 1)];
      }
      if (halve) {
        for (double& v : row) v = v / 2;
      }
      const int p = position[static_cast<size_t>(c - 1)];
      store->write(row.data(), n, int64_t{p} * n);
      // The row's first best partner while it is at hand.
      double best = mark;
      const int count = n - 1 - p;
      const int at = firstBestBySign(row.data() + p + 1, count, best);
      store->firstPartner_[static_cast<size_t>(p)] = at < 0 ? -1 : p + 1 + at;
      store->firstPartnerValue_[static_cast<size_t>(p)] = at < 0 ? mark : best;
    }
    return store;
  }

  SpillStore(const SpillStore&) = delete;
  SpillStore& operator=(const SpillStore&) = delete;

  static constexpr bool kCompacts = true;
  // After each fusion: overlays over the budget are shed into the file
  // when they can be, else (and when half the positions are absorbed) the
  // file is rewritten.
  bool wantsCompaction(size_t active, int width) {
    // Not when the run is about to go into memory: building the triangle
    // drops the absorbed positions anyway.
    if (contiguousMatrixBytes(static_cast<int>(active)) <= runBudget_) return false;
    if (width >= kCompactFrom && active * 2 <= static_cast<size_t>(width)) return true;
    return overlayBytes_ > overlayBudget_ && !shedOverlays();
  }
  int64_t overlayBytes() const { return overlayBytes_; }
  // The budget of the whole run: once the triangle of the clusters left
  // fits in it, the run goes into memory.
  void setRunBudget(int64_t budget) { runBudget_ = budget; }
  // Within a fusion: elements (A, q), ... or (B, q), ... of the rows read.
  static constexpr bool kRuns = true;
  double* run(int p, int q) {
    return (p == pa_ ? rowA_.data() : rowB_.data()) + static_cast<size_t>(q);
  }
  // The best partners of the rows as the file was made (scanRow's answers),
  // found while making it; given up to the caller.
  bool takeFirstPartners(std::vector<int>& partner, std::vector<double>& value) {
    partner = std::move(firstPartner_);
    value = std::move(firstPartnerValue_);
    return true;
  }

  void beginFusion(int pa, int pb) {
    pa_ = pa;
    pb_ = pb;
    readRow(pa, 0, rowA_.data());
    readRow(pb, 0, rowB_.data());
  }
  // Row A becomes the newest overlay; B is absorbed, its overlay dropped.
  void endFusion(int pa, int pb) {
    dropOverlay(pb);
    absorbed_.push_back(pb);
    std::vector<double> values;
    const int old = overlayOf_[static_cast<size_t>(pa)];
    if (old >= 0) values = std::move(overlays_[static_cast<size_t>(old)].values);
    dropOverlay(pa);
    if (values.size() != rowA_.size()) values.resize(rowA_.size());
    std::copy(rowA_.begin(), rowA_.end(), values.begin());
    overlayOf_[static_cast<size_t>(pa)] = static_cast<int>(overlays_.size());
    overlays_.push_back({pa, ++version_, std::move(values)});
    overlayBytes_ = static_cast<int64_t>(overlays_.size()) * width_ * kRealSize;
  }

  // Elements of the fusion in hand: one of p, q is A or B.
  double get(int p, int q) const {
    if (p == pa_) return rowA_[static_cast<size_t>(q)];
    if (q == pa_) return rowA_[static_cast<size_t>(p)];
    if (p == pb_) return rowB_[static_cast<size_t>(q)];
    return rowB_[static_cast<size_t>(p)];
  }
  void set(int p, int q, double value) {
    if (p == pa_) {
      rowA_[static_cast<size_t>(q)] = value;
    } else if (q == pa_) {
      rowA_[static_cast<size_t>(p)] = value;
    }  // B's values all become the mark when it is absorbed
  }
  void prefetch(int, int) const {}

  template <bool kSim>
  int scanRow(int p, double& best) {
    const int count = width_ - 1 - p;
    if (count <= 0) return -1;
    const int at = firstBest<kSim>(row(p, p + 1), count, best);
    return at < 0 ? -1 : p + 1 + at;
  }

  // Elements (p, from .. width - 1) as they stand, in a buffer valid until
  // the next call.
  const double* row(int p, int from) {
    readRow(p, from, scratch_.data());
    return scratch_.data();
  }

  // Rewrites the file with the rows and columns of positions `keep`
  // (ascending) only, every overlay applied, and drops the overlays. In
  // place: row i goes where no row after it is yet to be read.
  void compact(std::span<const int> keep) {
    const int m = static_cast<int>(keep.size());
    std::vector<double> out(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
      readRow(keep[static_cast<size_t>(i)], 0, scratch_.data());
      for (int j = 0; j < m; ++j) {
        out[static_cast<size_t>(j)] = scratch_[static_cast<size_t>(keep[static_cast<size_t>(j)])];
      }
      write(out.data(), m, int64_t{i} * m);
    }
    // The room given back once it halves (truncating is slow on some file
    // systems); a file that keeps its length is harmless.
    const int64_t bytes = int64_t{m} * m * kRealSize;
    if (bytes * 2 <= fileBytes_ && file_->truncate(static_cast<uint64_t>(bytes) / kRealSize))
      fileBytes_ = bytes;
    overlays_.clear();
    overlayOf_.assign(static_cast<size_t>(m), -1);
    absorbed_.clear();
    deltas_.clear();
    rowVersion_.assign(static_cast<size_t>(m), 0);
    overlayBytes_ = 0;
    width_ = m;
    deltaEnd_ = int64_t{m} * m;
    rowA_.resize(static_cast<size_t>(m));
    rowB_.resize(static_cast<size_t>(m));
  }

  // Writes the overlays into the file without rewriting it: each overlay's
  // row in place of the file's (stamped with its version), and their values
  // by position after the rows as one delta, so that a row read later finds
  // its values to them in one run. False, with nothing done, when the file
  // holds kMaxDeltas deltas already or has no room for another.
  bool shedOverlays() {
    if (overlays_.empty()) return true;
    if (deltas_.size() >= kMaxDeltas) return false;
    const int k = static_cast<int>(overlays_.size());
    Delta delta;
    delta.at = deltaEnd_;
    const int64_t end = delta.at + int64_t{width_} * k;
    if (end * kRealSize > fileBytes_) {
      if (!file_->reserve(static_cast<uint64_t>(fileBytes_) / kRealSize,
                          static_cast<uint64_t>(end - fileBytes_ / kRealSize)))
        return false;
      fileBytes_ = end * kRealSize;
    }
    for (const Overlay& o : overlays_) {
      write(o.values.data(), width_, int64_t{o.position} * width_);
      rowVersion_[static_cast<size_t>(o.position)] = o.version;
      delta.positions.push_back(o.position);
      delta.versions.push_back(o.version);
      overlayOf_[static_cast<size_t>(o.position)] = -1;
    }
    delta.newest = overlays_.back().version;
    // Position K's values to the overlays, K after K, in blocks.
    const int block = std::max(1, 8192 / k);
    std::vector<double> buffer(static_cast<size_t>(block) * static_cast<size_t>(k));
    for (int from = 0; from < width_; from += block) {
      const int to = std::min(width_, from + block);
      for (int q = from; q < to; ++q) {
        for (int i = 0; i < k; ++i) {
          buffer[static_cast<size_t>(q - from) * static_cast<size_t>(k) + static_cast<size_t>(i)] =
              overlays_[static_cast<size_t>(i)].values[static_cast<size_t>(q)];
        }
      }
      write(buffer.data(), (to - from) * k, delta.at + int64_t{from} * k);
    }
    deltaEnd_ = end;
    deltas_.push_back(std::move(delta));
    overlays_.clear();
    overlayBytes_ = 0;
    return true;
  }

  // Gives back the overlays and the file once the run has gone into memory.
  void release() {
    overlays_ = {};
    overlayOf_ = {};
    overlayBytes_ = 0;
    file_.reset();
  }

 private:
  // Overlays shed into the file: their positions and versions (oldest
  // first), the values of position K to them at at + K * positions.size().
  struct Delta {
    std::vector<int> positions;
    std::vector<uint64_t> versions;
    uint64_t newest = 0;
    int64_t at = 0;
  };
  // Deltas a row read may have to look at before the file is rewritten.
  static constexpr size_t kMaxDeltas = 16;

  struct Overlay {
    int position;
    uint64_t version;            // the fusion that wrote it; later ones are newer
    std::vector<double> values;  // element (position, q) for every q
  };

  SpillStore(std::unique_ptr<ScratchFile> file, int n, double mark, int64_t overlayBudget)
      : file_(std::move(file)),
        width_(n),
        mark_(mark),
        overlayBudget_(overlayBudget),
        overlayOf_(static_cast<size_t>(n), -1),
        rowVersion_(static_cast<size_t>(n), 0),
        deltaEnd_(int64_t{n} * n),
        rowA_(static_cast<size_t>(n)),
        rowB_(static_cast<size_t>(n)),
        scratch_(static_cast<size_t>(n)) {}

  void dropOverlay(int p) {
    const int o = overlayOf_[static_cast<size_t>(p)];
    if (o < 0) return;
    overlays_.erase(overlays_.begin() + o);
    overlayOf_[static_cast<size_t>(p)] = -1;
    for (size_t i = static_cast<size_t>(o); i < overlays_.size(); ++i) {
      overlayOf_[static_cast<size_t>(overlays_[i].position)] = static_cast<int>(i);
    }
  }

  // Elements (p, from .. width - 1): p's overlay or file row, then the
  // values of rows rewritten after it, then the mark for absorbed positions.
  void readRow(int p, int from, double* out) {
    const int count = width_ - from;
    if (count <= 0) return;
    uint64_t since = 0;
    const int own = overlayOf_[static_cast<size_t>(p)];
    if (own >= 0) {
      const Overlay& o = overlays_[static_cast<size_t>(own)];
      std::copy(o.values.begin() + from, o.values.end(), out);
      since = o.version;
    } else {
      read(out, count, int64_t{p} * width_ + from);
      since = rowVersion_[static_cast<size_t>(p)];
    }
    for (const Delta& d : deltas_) {
      if (d.newest <= since) continue;
      const int k = static_cast<int>(d.positions.size());
      deltaRow_.resize(static_cast<size_t>(k));
      read(deltaRow_.data(), k, d.at + int64_t{p} * k);
      for (int i = 0; i < k; ++i) {
        const int q = d.positions[static_cast<size_t>(i)];
        if (d.versions[static_cast<size_t>(i)] > since && q >= from) {
          out[q - from] = deltaRow_[static_cast<size_t>(i)];
        }
      }
    }
    for (size_t i = overlays_.size(); i-- > 0;) {
      const Overlay& o = overlays_[i];
      if (o.version <= since) break;
      if (o.position >= from) out[o.position - from] = o.values[static_cast<size_t>(p)];
    }
    for (const int q : absorbed_) {
      if (q >= from) out[q - from] = mark_;
    }
  }

  void read(double* to, int count, int64_t at) {
    file_->read(to, static_cast<size_t>(count), static_cast<uint64_t>(at));
  }
  void write(const double* from, int count, int64_t at) {
    file_->write(from, static_cast<size_t>(count), static_cast<uint64_t>(at));
  }

  std::unique_ptr<ScratchFile> file_;
  int width_;  // positions in the file
  int64_t fileBytes_ = 0;
  double mark_;
  int64_t overlayBudget_;
  int64_t overlayBytes_ = 0;
  int64_t runBudget_ = 0;
  uint64_t version_ = 0;
  std::vector<Overlay> overlays_;     // oldest first
  std::vector<int> overlayOf_;        // index in overlays_ by position, -1: none
  std::vector<int> absorbed_;         // positions absorbed since the file was written
  std::vector<uint64_t> rowVersion_;  // the version of each file row, 0: as written whole
  std::vector<Delta> deltas_;         // oldest first
  int64_t deltaEnd_ = 0;              // where the next delta goes (in reals)
  std::vector<double> deltaRow_;
  int pa_ = -1, pb_ = -1;  // the fusion in hand
  std::vector<double> rowA_, rowB_, scratch_;
  std::vector<int> firstPartner_;
  std::vector<double> firstPartnerValue_;
};

template <bool kSim, class Rule>
class Clustering {
 public:
  Clustering(int n, std::span<const int> order, std::span<const std::string> labels,
             ClusterTree& tree, const FusionReporter& report)
      : n_(n),
        object_(order.begin(), order.end()),
        width_(n),
        tree_(tree),
        report_(report),
        mark_(absorbedMark(kSim)),
        size_(static_cast<size_t>(n), 1),
        node_(static_cast<size_t>(n)),
        label_(static_cast<size_t>(n)),
        active_(static_cast<size_t>(n)) {
    for (int p = 0; p < n; ++p) {
      const int object = order[static_cast<size_t>(p)];
      node_[static_cast<size_t>(p)] = &tree.leaf(object);
      label_[static_cast<size_t>(p)] = labels[static_cast<size_t>(object - 1)];
    }
    std::iota(active_.begin(), active_.end(), 0);
  }

  template <class Store>
  ClusterOutcome run(Store& store) {
    width_ = n_;
    stale_.assign(static_cast<size_t>(n_), 0);
    if (!store.takeFirstPartners(partner_, partnerValue_)) findAllPartners(store);
    refreshAllBlocks();
    int k = 1;
    return *fuseFrom(store, k, [] { return false; });
  }

  // Through the spill file until the triangle of the clusters left fits in
  // `budget` bytes beside the overlays, then in memory.
  ClusterOutcome runSpilled(SpillStore& spill, int64_t budget) {
    spill.setRunBudget(budget);
    width_ = n_;
    stale_.assign(static_cast<size_t>(n_), 0);
    if (!spill.takeFirstPartners(partner_, partnerValue_)) findAllPartners(spill);
    refreshAllBlocks();
    int k = 1;
    const auto fits = [&] {
      return contiguousMatrixBytes(static_cast<int>(active_.size())) <= budget;
    };
    if (const auto outcome = fuseFrom(spill, k, fits)) return *outcome;
    // The triangle is built beside the overlays, or from the file once they
    // are written into it.
    if (contiguousMatrixBytes(static_cast<int>(active_.size())) + spill.overlayBytes() > budget &&
        !spill.shedOverlays()) {
      spill.compact(active_);
      renumber();
    }
    TriangleStore triangle(spill, active_);
    renumber();
    spill.release();
    return *fuseFrom(triangle, k, [] { return false; });
  }

  // Positions are objects here: the scan order is the input order.
  template <class Store>
  ClusterOutcome runConstrained(Store& store_) {
    adjacent_.resize(static_cast<size_t>(n_));
    stop_.resize(static_cast<size_t>(n_));
    for (int j = 0; j + 1 < n_; ++j) {
      adjacent_[static_cast<size_t>(j)] = store_.get(j, j + 1);
      stop_[static_cast<size_t>(j)] = j + 1;
    }
    for (int k = 1; k < n_; ++k) {
      double best = mark_;
      int a = -1;
      for (int j = 0; j + 1 < n_; ++j) {
        if (size_[static_cast<size_t>(j)] == 0) continue;
        if (better<kSim>(adjacent_[static_cast<size_t>(j)], best)) {
          best = adjacent_[static_cast<size_t>(j)];
          a = j;
        }
      }
      if (a < 0) return ClusterOutcome::NoPairQualifies;
      const auto next = std::upper_bound(active_.begin(), active_.end(), a);
      if (next == active_.end()) return ClusterOutcome::NoPairQualifies;
      const int b = *next;
      FusionSizes sizes;
      if (!fuse(k, a, b, best, sizes)) return ClusterOutcome::Stopped;
      updateAfterFusion<false>(store_, a, b, sizes);
      for (int j = 0; j + 1 < n_; ++j) {
        if (adjacent_[static_cast<size_t>(j)] == mark_) continue;
        const int s = stop_[static_cast<size_t>(j)];
        if (j == b) {
          adjacent_[static_cast<size_t>(j)] = mark_;  // all of B's values are absorbed
        } else if (j == a || s == a || s == b) {
          recomputeAdjacent(store_, j);
        }
      }
    }
    return ClusterOutcome::Complete;
  }

 private:
  template <class Store>
  void findAllPartners(Store& store) {
    partner_.assign(static_cast<size_t>(n_), -1);
    partnerValue_.assign(static_cast<size_t>(n_), mark_);
    for (int p = 0; p < n_; ++p) rescanRow(store, p);
  }

  // Fusions k, k + 1, ... until the tree is whole, a search fails, the
  // reporter stops the run, or `leave` says so before a fusion (nothing:
  // k is the next fusion).
  template <class Store, class Leave>
  std::optional<ClusterOutcome> fuseFrom(Store& store, int& k, const Leave& leave) {
    for (; k < n_; ++k) {
      if (leave()) return std::nullopt;
      const int pa = findClosestPair(store);
      if (pa < 0) return ClusterOutcome::NoPairQualifies;
      const int pb = partner_[static_cast<size_t>(pa)];
      FusionSizes sizes;
      if (!fuse(k, pa, pb, partnerValue_[static_cast<size_t>(pa)], sizes)) {
        return ClusterOutcome::Stopped;
      }
      updateAfterFusion<true>(store, pa, pb, sizes);
      if constexpr (Store::kCompacts) {
        if (store.wantsCompaction(active_.size(), width_)) {
          store.compact(active_);
          renumber();
        }
      }
    }
    return ClusterOutcome::Complete;
  }

  // The first position (in scan order) whose best partner value is strictly
  // the best; -1 when no row has a qualifying pair. Rows of absorbed
  // clusters hold the mark, which never qualifies, so all positions are
  // scanned as one run. A stale row's value is a bound no value of the row
  // beats, so a fresh row found first is the plain search's answer (every
  // row before it holds a worse bound or value); a stale one is scanned and
  // the search made again.
  template <class Store>
  int findClosestPair(Store& store) {
    for (;;) {
      double best = mark_;
      const int block =
          firstBest<kSim>(blockBest_.data(), static_cast<int>(blockBest_.size()), best);
      if (block < 0) return -1;
      // Every block before holds worse values only: the first in this one.
      const int start = block * kBlock;
      double inBlock = mark_;
      const int p = start + firstBest<kSim>(&partnerValue_[static_cast<size_t>(start)],
                                            std::min(kBlock, width_ - start), inBlock);
      if (!stale_[static_cast<size_t>(p)]) return p;
      rescanRow(store, p);
    }
  }

  // Makes the fusion node of A (position pa) and B (pb), reports it and
  // relabels. False when the reporter asks to stop.
  bool fuse(int k, int pa, int pb, double level, FusionSizes& sizes) {
    const auto a = static_cast<size_t>(pa), b = static_cast<size_t>(pb);
    const int nA = size_[a], nB = size_[b];
    sizes = {static_cast<double>(nA), static_cast<double>(nB), static_cast<double>(nA + nB)};
    const ClusterNode& node = tree_.addFusion(node_[a], node_[b], level);
    size_[a] = nA + nB;
    size_[b] = 0;
    node_[a] = &node;
    node_[b] = nullptr;
    Fusion fusion;
    fusion.node = k;
    fusion.clusterA = object_[a];
    fusion.clusterB = object_[b];
    fusion.level = level;
    fusion.size = nA + nB;
    fusion.labelA = label_[a];
    fusion.labelB = label_[b];
    const bool goOn = !report_ || report_(fusion);
    label_[a] = node.label;
    label_[b].clear();
    return goOn;
  }

  // The Lance-Williams update of every unabsorbed K, the absorbed mark in
  // B's place in the rows before it (and between A and B), and, with
  // kPartners, the best partners of the rows that changed.
  template <bool kPartners, class Store>
  void updateAfterFusion(Store& store_, int pa, int pb, const FusionSizes& sizes) {
    store_.beginFusion(pa, pb);
    const double dAB = store_.get(pa, pb);
    LanceWilliams c;
    if constexpr (!Rule::kDependsOnK) c = Rule::coefficients(sizes, 0.0, kSim);
    int coefficientsFor = -1;  // the nK that `c` holds (clusters of equal size share them)
    auto updated = [&](int pk, double dAK, double dBK) {
      if constexpr (Rule::kDependsOnK) {
        const int nK = size_[static_cast<size_t>(pk)];
        if (nK != coefficientsFor) {
          c = Rule::coefficients(sizes, static_cast<double>(nK), kSim);
          coefficientsFor = nK;
        }
      }
      return lanceWilliamsUpdate(c, dAK, dBK, dAB);
    };
    const auto ia =
        static_cast<size_t>(std::lower_bound(active_.begin(), active_.end(), pa) - active_.begin());
    const auto ib =
        static_cast<size_t>(std::lower_bound(active_.begin(), active_.end(), pb) - active_.begin());
    double bestOfA = mark_;  // row A's first best partner, found as its values are made
    int partnerOfA = -1;

    // K before A: both values stand in row K.
    for (size_t i = 0; i < ia; ++i) {
      if (i + kPrefetchAhead < ia) {
        const int ahead = active_[i + kPrefetchAhead];
        store_.prefetch(ahead, pa);
        store_.prefetch(ahead, pb);
      }
      const int pk = active_[i];
      const double dAK = store_.get(pk, pa);
      const double dBK = store_.get(pk, pb);
      double v = dAK;
      if (dAK != mark_) {
        v = updated(pk, dAK, dBK);
        store_.set(pk, pa, v);
      }
      store_.set(pk, pb, mark_);
      if constexpr (kPartners) {
        const auto k = static_cast<size_t>(pk);
        const int q = partner_[k];
        double& best = partnerValue_[k];
        // Values only get better here, so the block's best follows at once.
        double& blockBest = blockBest_[k / kBlock];
        if (stale_[k]) {
          // Every other value of the row is no better than the bound, so a
          // value beating it is the row's one best.
          if (better<kSim>(v, best)) {
            partner_[k] = pa;
            best = v;
            stale_[k] = 0;
            if (better<kSim>(v, blockBest)) blockBest = v;
          }
        } else if (q == pa || q == pb) {
          // A comes before B, so an equal value at A is still the first best.
          if (better<kSim>(v, best) || v == best) {
            partner_[k] = pa;
            best = v;
            if (better<kSim>(v, blockBest)) blockBest = v;
          } else {
            stale_[k] = 1;  // no value of the row beats the old best: a bound
          }
        } else if (better<kSim>(v, best) || (v == best && pa < q)) {
          partner_[k] = pa;
          best = v;
          if (better<kSim>(v, blockBest)) blockBest = v;
        }
      }
    }
    if constexpr (Store::kRuns) {
      // K between A and B: B's values, down column B, are gathered first;
      // then row A is updated as one run, and so is its part after B
      // against row B. Positions of absorbed clusters are in the runs too:
      // A's value there is the mark, which the update leaves alone.
      const int between = pb - pa - 1;
      column_.assign(static_cast<size_t>(std::max(between, 0)), 0.0);
      for (size_t i = ia + 1; i < ib; ++i) {
        if (i + kPrefetchAhead < ib) store_.prefetch(active_[i + kPrefetchAhead], pb);
        const int pk = active_[i];
        column_[static_cast<size_t>(pk - pa - 1)] = store_.get(pk, pb);
        store_.set(pk, pb, mark_);
        if constexpr (kPartners) {
          // Row K only lost B: its old best bounds what is left.
          if (partner_[static_cast<size_t>(pk)] == pb) stale_[static_cast<size_t>(pk)] = 1;
        }
      }
      const int after = width_ - pb - 1;
      if constexpr (Rule::kDependsOnK) {
        if (between > 0) {
          updateRunBySize(store_.run(pa, pa + 1), column_.data(),
                          &size_[static_cast<size_t>(pa + 1)], between, mark_, sizes, dAB);
        }
        if (after > 0) {
          updateRunBySize(store_.run(pa, pb + 1), store_.run(pb, pb + 1),
                          &size_[static_cast<size_t>(pb + 1)], after, mark_, sizes, dAB);
        }
      } else {
        if (between > 0) updateRun(store_.run(pa, pa + 1), column_.data(), between, mark_, c, dAB);
        if (after > 0) {
          updateRun(store_.run(pa, pb + 1), store_.run(pb, pb + 1), after, mark_, c, dAB);
        }
      }
      store_.set(pa, pb, mark_);
      if constexpr (kPartners) {
        // Row A, hot from the update; its absorbed positions hold the mark.
        if (pa + 1 < width_) {
          partnerOfA = firstBest<kSim>(store_.run(pa, pa + 1), width_ - pa - 1, bestOfA);
          if (partnerOfA >= 0) partnerOfA += pa + 1;
        }
      }
    } else {
      // K between A and B: A's value in row A, B's in row K.
      for (size_t i = ia + 1; i < ib; ++i) {
        if (i + kPrefetchAhead < ib) store_.prefetch(active_[i + kPrefetchAhead], pb);
        const int pk = active_[i];
        const double dAK = store_.get(pa, pk);
        const double dBK = store_.get(pk, pb);
        double v = dAK;
        if (dAK != mark_) {
          v = updated(pk, dAK, dBK);
          store_.set(pa, pk, v);
        }
        store_.set(pk, pb, mark_);
        if constexpr (kPartners) {
          if (better<kSim>(v, bestOfA)) {
            bestOfA = v;
            partnerOfA = pk;
          }
          // Row K only lost B: its old best bounds what is left.
          if (partner_[static_cast<size_t>(pk)] == pb) stale_[static_cast<size_t>(pk)] = 1;
        }
      }
      // K after B: both values in rows A and B. Row B itself is never read
      // again (no scan starts from an absorbed cluster), so it keeps its values.
      for (size_t i = ib + 1; i < active_.size(); ++i) {
        const int pk = active_[i];
        const double dAK = store_.get(pa, pk);
        const double dBK = store_.get(pb, pk);
        double v = dAK;
        if (dAK != mark_) {
          v = updated(pk, dAK, dBK);
          store_.set(pa, pk, v);
        }
        if constexpr (kPartners) {
          if (better<kSim>(v, bestOfA)) {
            bestOfA = v;
            partnerOfA = pk;
          }
        }
      }
      store_.set(pa, pb, mark_);
    }
    store_.endFusion(pa, pb);
    active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(ib));

    if constexpr (kPartners) {
      partner_[static_cast<size_t>(pb)] = -1;
      partnerValue_[static_cast<size_t>(pb)] = mark_;
      stale_[static_cast<size_t>(pb)] = 0;
      // Row A's other positions are absorbed and hold the mark.
      partner_[static_cast<size_t>(pa)] = partnerOfA;
      partnerValue_[static_cast<size_t>(pa)] = bestOfA;
      refreshBlock(pa);
      refreshBlock(pb);
      stale_[static_cast<size_t>(pa)] = 0;
    }
  }

  template <class Store>
  void rescanRow(Store& store, int p) {
    double best = mark_;
    const int q = store.template scanRow<kSim>(p, best);
    partner_[static_cast<size_t>(p)] = q;
    partnerValue_[static_cast<size_t>(p)] = q < 0 ? mark_ : best;
    if (!blockBest_.empty()) refreshBlock(p);
    stale_[static_cast<size_t>(p)] = 0;
  }

  // Drops the positions of absorbed clusters once the store keeps only the
  // rows and columns of the unabsorbed ones, in the same scan order: every
  // table indexed by position follows. Order-preserving, so the first-best
  // rules pick the same pairs; done each time half the positions are
  // absorbed, so it costs O(n^2) in all and every later row scan and update
  // runs over about as many positions as there are clusters.
  void renumber() {
    const size_t m = active_.size();
    std::vector<int> rank(static_cast<size_t>(width_), -1);
    for (size_t i = 0; i < m; ++i) rank[static_cast<size_t>(active_[i])] = static_cast<int>(i);
    for (size_t i = 0; i < m; ++i) {
      const auto p = static_cast<size_t>(active_[i]);  // p >= i: moving down is safe
      size_[i] = size_[p];
      node_[i] = node_[p];
      if (i != p) label_[i] = std::move(label_[p]);
      object_[i] = object_[p];
      const int q = partner_[p];
      partner_[i] = q < 0 ? -1 : rank[static_cast<size_t>(q)];
      partnerValue_[i] = partnerValue_[p];
      stale_[i] = stale_[p];
    }
    for (size_t i = 0; i < m; ++i) active_[i] = static_cast<int>(i);
    width_ = static_cast<int>(m);
    refreshAllBlocks();
  }

  // The best partner value of each block of kBlock positions, so that the
  // closest pair is found without reading every row's value.
  void refreshBlock(int p) {
    const int b = p / kBlock;
    const int start = b * kBlock;
    const double* values = &partnerValue_[static_cast<size_t>(start)];
    blockBest_[static_cast<size_t>(b)] =
        kSim ? largestValue(values, std::min(kBlock, width_ - start), mark_)
             : smallestValue(values, std::min(kBlock, width_ - start), mark_);
  }
  void refreshAllBlocks() {
    blockBest_.assign(static_cast<size_t>((width_ + kBlock - 1) / kBlock), mark_);
    for (int b = 0; b * kBlock < width_; ++b) refreshBlock(b * kBlock);
  }

  // adjacent(j): the value from j to the first i > j whose value is not the
  // mark, or to the last object.
  template <class Store>
  void recomputeAdjacent(Store& store_, int j) {
    int i = j + 1;
    while (i < n_ - 1 && store_.get(j, i) == mark_) ++i;
    adjacent_[static_cast<size_t>(j)] = store_.get(j, i);
    stop_[static_cast<size_t>(j)] = i;
  }

  const int n_;
  std::vector<int> object_;  // object number at each position
  int width_;                // positions the store holds now (n until the first compaction)
  ClusterTree& tree_;
  const FusionReporter& report_;
  const double mark_;
  std::vector<int> size_;                 // objects in the cluster at each position; 0: absorbed
  std::vector<const ClusterNode*> node_;  // tree(i) by position
  std::vector<std::string> label_;        // working labels by position
  std::vector<int> active_;               // positions of unabsorbed clusters, ascending
  std::vector<int> partner_;              // first best q > p of row p, -1 when none
  std::vector<double> partnerValue_;      // its value; the mark when none
  static constexpr int kBlock = 64;
  std::vector<double> blockBest_;  // the best of partnerValue_ in each block of kBlock
  std::vector<double> column_;     // column B between A and B, by position
  std::vector<char> stale_;  // 1: partnerValue_ only bounds the row (it lost its best), scan it
  std::vector<double> adjacent_;  // constrained: adjacent(j)
  std::vector<int> stop_;         // constrained: the i that adjacent(j) was read at
};

// The store to work on: a TriangleStore or PagedStore, or the spill file
// with the budget it runs in.
struct Spill {
  SpillStore* store = nullptr;
  int64_t budget = 0;
};

template <bool kSim, class Rule, class Store>
ClusterOutcome runWith(Store& store, int n, std::span<const int> order,
                       std::span<const std::string> labels, bool constrained, ClusterTree& tree,
                       const FusionReporter& report) {
  Clustering<kSim, Rule> clustering(n, order, labels, tree, report);
  if constexpr (std::is_same_v<Store, Spill>) {
    return clustering.runSpilled(*store.store, store.budget);
  } else {
    return constrained ? clustering.runConstrained(store) : clustering.run(store);
  }
}

template <bool kSim, class Store>
ClusterOutcome runStrategy(FusionStrategy strategy, Store& store, int n, std::span<const int> order,
                           std::span<const std::string> labels, bool constrained, ClusterTree& tree,
                           const FusionReporter& report) {
  namespace r = fusion_rule;
  switch (strategy) {
    case FusionStrategy::UnweightedPairGroup:
      break;
    case FusionStrategy::UnweightedCentroid:
      return runWith<kSim, r::UnweightedCentroid>(store, n, order, labels, constrained, tree,
                                                  report);
    case FusionStrategy::WeightedPairGroup:
      return runWith<kSim, r::WeightedPairGroup>(store, n, order, labels, constrained, tree,
                                                 report);
    case FusionStrategy::WeightedCentroid:
      return runWith<kSim, r::WeightedCentroid>(store, n, order, labels, constrained, tree, report);
    case FusionStrategy::MinimumVariance:
      return runWith<kSim, r::MinimumVariance>(store, n, order, labels, constrained, tree, report);
    case FusionStrategy::NearestNeighbor:
      return runWith<kSim, r::NearestNeighbor>(store, n, order, labels, constrained, tree, report);
    case FusionStrategy::FarthestNeighbor:
      return runWith<kSim, r::FarthestNeighbor>(store, n, order, labels, constrained, tree, report);
  }
  return runWith<kSim, r::UnweightedPairGroup>(store, n, order, labels, constrained, tree, report);
}

template <class Store>
ClusterOutcome runOn(Store& store, int n, std::span<const int> order,
                     std::span<const std::string> labels, const ClusterOptions& options,
                     ClusterTree& tree, const FusionReporter& report) {
  if (options.similarities) {
    return runStrategy<true>(options.strategy, store, n, order, labels, options.constrained, tree,
                             report);
  }
  return runStrategy<false>(options.strategy, store, n, order, labels, options.constrained, tree,
                            report);
}

// The directory of the array's work file, else the temporary directory.
std::string spillDirectory(const BigArray& matrix) {
  const std::string& file = matrix.fileName();
  const auto slash = file.rfind('/');
  if (slash != std::string::npos) return slash == 0 ? "/" : file.substr(0, slash);
  if (!file.empty()) return ".";
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

}  // namespace

int64_t contiguousMatrixBytes(int n) {
  if (n < 2) return 0;
  return static_cast<int64_t>(n) * (n - 1) / 2 * static_cast<int64_t>(sizeof(double));
}

MatrixHolding chooseMatrixHolding(int n, bool arrayInMemory, int64_t memoryLeft) {
  if (contiguousMatrixBytes(n) <= memoryLeft) return MatrixHolding::Contiguous;
  return arrayInMemory ? MatrixHolding::Paged : MatrixHolding::Spilled;
}

namespace {

// The largest value below the diagonal, cells of 1E30 and more (not
// computable) left out; 0 when there is none.
double largestSimilarity(BigArray& matrix, int n) {
  double largest = 0;
  std::vector<double> column(static_cast<size_t>(n));
  for (int c = 1; c < n; ++c) {
    std::span<double> below(column.data(), static_cast<size_t>(n - c));
    getColumn(matrix, c + 1, c, below);
    for (double v : below) {
      if (v < 1e30 && v > largest) largest = v;
    }
  }
  return largest;
}

}  // namespace

ClusterOutcome clusterObjects(BigArray& matrix, int n, std::span<const std::string> labels,
                              const ClusterOptions& options, ClusterTree& tree,
                              const FusionReporter& report) {
  tree.makeLeaves(n, labels, options.similarities);
  // Read before clustering, which overwrites the matrix.
  if (options.similarities) tree.setSimilarityScale(largestSimilarity(matrix, n));
  if (n < 2) return ClusterOutcome::Complete;

  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 1);
  // Constrained clustering works in input order; the two options never meet
  // in the analysis, and constrained wins should a caller set both.
  if (options.randomizeInputOrder && !options.constrained) {
    RandomGenerator generator(options.seed);
    shuffleInputOrder(order, generator);
  }
  const bool halve = options.strategy == FusionStrategy::MinimumVariance;
  if (options.holding == MatrixHolding::Spilled && !options.constrained) {
    const double mark = absorbedMark(options.similarities);
    auto spill = SpillStore::create(matrix, n, order, halve, mark, options.memoryBudget,
                                    spillDirectory(matrix));
    if (spill) {
      if (options.matrixRead) options.matrixRead();
      Spill s{spill.get(), options.memoryBudget};
      return runOn(s, n, order, labels, options, tree, report);
    }
  }
  if (options.holding == MatrixHolding::Contiguous) {
    TriangleStore store(matrix, n, order, halve, absorbedMark(options.similarities));
    if (options.matrixRead) options.matrixRead();
    return runOn(store, n, order, labels, options, tree, report);
  }
  PagedStore store(matrix, n, order, halve);
  return runOn(store, n, order, labels, options, tree, report);
}

}  // namespace zk
