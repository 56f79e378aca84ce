#include "analyses/distance/coefficient_matrix.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "analyses/distance/coefficients_internal.h"
#include "platform/parallel.h"

namespace zk {

namespace {

// Objects per panel: the pairs of two panels form a 4 x 4 tile.
constexpr int kPanel = 4;

// Two doubles in one register (the baseline vector width of the target, so
// every machine runs the same instructions on the same lanes).
typedef double V2 __attribute__((vector_size(16)));
typedef int64_t M2 __attribute__((vector_size(16)));

inline V2 load(const double* p) {
  V2 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline V2 splat(double x) { return V2{x, x}; }
inline M2 bitsOf(V2 v) { return std::bit_cast<M2>(v); }
inline V2 realOf(M2 m) { return std::bit_cast<V2>(m); }
inline V2 absolute(V2 v) { return realOf(bitsOf(v) & M2{INT64_MAX, INT64_MAX}); }
constexpr int64_t kOneBits = 0x3FF0000000000000;  // 1.0
inline V2 oneWhere(M2 mask) { return realOf(mask & M2{kOneBits, kOneBits}); }

// One operation per kind: step adds row r's term of a pair to its
// accumulators, lane by lane, exactly as the plain formula does.

struct SquareSum {  // sum (x - y)^2: Euclidean, squared, average, chord (of roots)
  static constexpr int kAcc = 1;
  void step(int, V2 x, V2 y, V2* a) const {
    const V2 d = x - y;
    a[0] += d * d;
  }
};

struct StandardizedSum {  // sum ((x - y) / s(r))^2 over the rows with s(r) != 0
  static constexpr int kAcc = 1;
  const double* spread;
  void step(int r, V2 x, V2 y, V2* a) const {
    const V2 q = (x - y) / splat(spread[r]);
    a[0] += q * q;
  }
};

struct ChiSquareSum {  // sum (x - y)^2 / R(r) over the rows with R(r) != 0
  static constexpr int kAcc = 1;
  const double* total;
  void step(int r, V2 x, V2 y, V2* a) const {
    const V2 d = x - y;
    a[0] += d * d / splat(total[r]);
  }
};

struct ProductSum {  // sum x y: cosine
  static constexpr int kAcc = 1;
  void step(int, V2 x, V2 y, V2* a) const { a[0] += x * y; }
};

struct PearsonSum {  // sum (r - 1) dx dy / r, with x = (r - 1) dx and y = dy prepared
  static constexpr int kAcc = 1;
  const double* rowNumber;
  void step(int r, V2 x, V2 y, V2* a) const { a[0] += x * y / splat(rowNumber[r]); }
};

struct AbsoluteSum {  // sum |x - y|: Manhattan, mean character difference
  static constexpr int kAcc = 1;
  void step(int, V2 x, V2 y, V2* a) const { a[0] += absolute(x - y); }
};

// 0 for two zeros, 1 for one zero, else |x - y| / (x + y). The quotient is
// formed in every lane and replaced where a value is 0 (0 / 0 there gives a
// NaN that is thrown away; floating-point traps are never enabled).
struct CanberraSum {
  static constexpr int kAcc = 1;
  void step(int, V2 x, V2 y, V2* a) const {
    const M2 zx = x == splat(0);
    const M2 zy = y == splat(0);
    const V2 q = absolute(x - y) / (x + y);
    a[0] += realOf((bitsOf(q) & ~(zx | zy)) | (M2{kOneBits, kOneBits} & (zx ^ zy)));
  }
};

struct PercentSums {  // sum min(x, y) and sum (x + y)
  static constexpr int kAcc = 2;
  void step(int, V2 x, V2 y, V2* a) const {
    a[0] += x < y ? x : y;  // minpd: x when x < y, else y
    a[1] += x + y;
  }
};

struct GowerSums {  // the similarity sum and the count of rows that count
  static constexpr int kAcc = 2;
  const DescriptorKind* kind;
  const double* range;
  void step(int r, V2 x, V2 y, V2* a) const {
    switch (kind[r]) {
      case DescriptorKind::Binary: {
        const M2 px = x != splat(0);
        const M2 py = y != splat(0);
        a[0] += oneWhere(px & py);
        a[1] += oneWhere(px | py);
        break;
      }
      case DescriptorKind::Multistate:
        a[1] += splat(1);
        a[0] += oneWhere(x == y);
        break;
      case DescriptorKind::Quantitative:
        a[1] += splat(1);
        if (range[r] == 0)
          a[0] += splat(1);
        else
          a[0] = a[0] + splat(1) - absolute(x - y) / splat(range[r]);
        break;
    }
  }
};

// Sums of TJ objects of a first panel (from lane `first`) with the four of a
// second panel over `rows` rows; out[acc][lane of first][lane of second].
template <class Op, int TJ>
void tileSums(const Op& op, const double* __restrict jp, int first, const double* __restrict kp,
              int rows, double (*out)[kPanel][kPanel]) {
  V2 acc[TJ][2][Op::kAcc];
  for (int t = 0; t < TJ; ++t)
    for (int h = 0; h < 2; ++h)
      for (int s = 0; s < Op::kAcc; ++s) acc[t][h][s] = splat(0);
  for (int r = 0; r < rows; ++r) {
    const double* jr = jp + static_cast<size_t>(r) * kPanel + first;
    const double* kr = kp + static_cast<size_t>(r) * kPanel;
    const V2 y0 = load(kr);
    const V2 y1 = load(kr + 2);
#pragma GCC unroll 4
    for (int t = 0; t < TJ; ++t) {
      const V2 x = splat(jr[t]);
      op.step(r, x, y0, acc[t][0]);
      op.step(r, x, y1, acc[t][1]);
    }
  }
  for (int t = 0; t < TJ; ++t)
    for (int h = 0; h < 2; ++h)
      for (int s = 0; s < Op::kAcc; ++s) {
        out[s][first + t][2 * h] = acc[t][h][s][0];
        out[s][first + t][2 * h + 1] = acc[t][h][s][1];
      }
}

template <class Op>
void panelSums(const Op& op, const double* jp, const double* kp, int rows,
               double (*out)[kPanel][kPanel]) {
  if constexpr (Op::kAcc == 1) {
    tileSums<Op, 4>(op, jp, 0, kp, rows, out);
  } else {  // two accumulators per pair: half the tile at a time stays in registers
    tileSums<Op, 2>(op, jp, 0, kp, rows, out);
    tileSums<Op, 2>(op, jp, 2, kp, rows, out);
  }
}

// Runtime dispatch to the widest vectors the processor offers. Each lane
// does what the two-lane step does (a product, a quotient and a sum, correctly
// rounded, no fused multiply-add), so every machine gets the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && (!defined(__clang__) || __clang_major__ >= 14)
#define ZK_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZK_VECTOR_CLONES
#endif

typedef double V4 __attribute__((vector_size(32)));

// The Pearson sums of the four objects of panel jp with the four of panel kp,
// one register of four pairs per first object: sum over the rows of x y / r,
// in row order, as PearsonSum adds them. The quotient bounds the speed: four
// lanes in one instruction where the processor divides them side by side.
ZK_VECTOR_CLONES void pearsonPanelSums(const double* __restrict jp, const double* __restrict kp,
                                       const double* __restrict rowNumber, int rows,
                                       double (*out)[kPanel]) {
  V4 acc[kPanel];
  for (int t = 0; t < kPanel; ++t) acc[t] = V4{0, 0, 0, 0};
  for (int r = 0; r < rows; ++r) {
    const double* jr = jp + static_cast<size_t>(r) * kPanel;
    V4 y;
    std::memcpy(&y, kp + static_cast<size_t>(r) * kPanel, sizeof y);
    const double d = rowNumber[r];
    const V4 dv = V4{d, d, d, d};
    for (int t = 0; t < kPanel; ++t) {
      const V4 x = V4{jr[t], jr[t], jr[t], jr[t]};
      acc[t] += x * y / dv;
    }
  }
  for (int t = 0; t < kPanel; ++t)
    for (int l = 0; l < kPanel; ++l) out[t][l] = acc[t][l];
}

template <class Op>
void panelPairSums(const Op& op, const double* jp, const double* kp, int rows,
                   double (*out)[kPanel][kPanel]) {
  if constexpr (std::is_same_v<Op, PearsonSum>)
    pearsonPanelSums(jp, kp, op.rowNumber, rows, out[0]);
  else
    panelSums(op, jp, kp, rows, out);
}

// A run of objects read from the data matrix.
struct Block {
  int first = 1;  // object number of lane 0 of panel 0
  int count = 0;
  int panels = 0;
  std::vector<double> firstSide;   // panels x rows x kPanel, as the first object of a pair
  std::vector<double> secondSide;  // the same as the second object (Pearson only; else empty)
  std::vector<uint64_t> presence;  // binary kinds: count x words
  std::vector<int64_t> present;    // binary kinds: rows present per object

  const double* second() const { return secondSide.empty() ? firstSide.data() : secondSide.data(); }
};

bool isBinaryKind(CoefficientKind kind) {
  return kind == CoefficientKind::Sorensen || kind == CoefficientKind::Jaccard ||
         kind == CoefficientKind::SimpleMatching || kind == CoefficientKind::Yule;
}

bool isPearsonKind(CoefficientKind kind) {
  return kind == CoefficientKind::Pearson || kind == CoefficientKind::Spearman;
}

class MatrixRun {
 public:
  MatrixRun(const CoefficientWork& work, MatrixAccess& data, NotComputableFlags& flags,
            const CoefficientSink& store, const std::function<void(int)>& progress)
      : work_(work), data_(data), flags_(flags), store_(store), progress_(progress) {
    const size_t m = static_cast<size_t>(work.rows > 0 ? work.rows : 0);
    column_.resize(m);
    words_ = static_cast<int>((m + 63) / 64);
    // Rows that add nothing are left out of the panels.
    for (size_t r = 0; r < m; ++r) {
      bool used = true;
      double factor = 0;
      switch (work.kind) {
        case CoefficientKind::StandardizedEuclidean:
          used = work.rowSpread[r] != 0;
          factor = work.rowSpread[r];
          break;
        case CoefficientKind::ChiSquared:
          used = work.rowTotal[r] != 0;
          factor = work.rowTotal[r];
          break;
        case CoefficientKind::Pearson:
        case CoefficientKind::Spearman:
          factor = static_cast<double>(r + 1);
          break;
        default:
          break;
      }
      if (used) {
        rowsUsed_.push_back(static_cast<int>(r));
        rowFactor_.push_back(factor);
      }
    }
    if (isPearsonKind(work.kind)) deviationSquares_.assign(static_cast<size_t>(work.objects), 0.0);
  }

  void run(int64_t workBytes) {
    const int n = work_.objects;
    if (n <= 0) return;
    int blockObjects = n;
    const int64_t perObject = std::max<int64_t>(coefficientBytesPerObject(work_), 1);
    if (workBytes > 0 && perObject * n > workBytes) {
      const int64_t fit = workBytes / 2 / perObject / kPanel * kPanel;
      blockObjects = static_cast<int>(std::clamp<int64_t>(fit, kPanel, n));
    }
    Block first, second;
    for (int jb = 1; jb <= n; jb += blockObjects) {
      load(first, jb, std::min(blockObjects, n - jb + 1));
      for (int kb = jb; kb <= n; kb += blockObjects) {
        if (kb == jb) {
          pairs(first, first, true);
        } else {
          load(second, kb, std::min(blockObjects, n - kb + 1));
          pairs(first, second, false);
        }
      }
    }
  }

 private:
  void load(Block& b, int first, int count) {
    b.first = first;
    b.count = count;
    b.panels = (count + kPanel - 1) / kPanel;
    const CoefficientKind kind = work_.kind;
    if (isBinaryKind(kind)) {
      const size_t w = static_cast<size_t>(words_);
      b.presence.assign(static_cast<size_t>(count) * w, 0);
      b.present.assign(static_cast<size_t>(count), 0);
      for (int c = 0; c < count; ++c) {
        data_.getColumn(1, first + c, column_);
        uint64_t* bits = b.presence.data() + static_cast<size_t>(c) * w;
        for (size_t r = 0; r < column_.size(); ++r) {
          if (column_[r] != 0) bits[r / 64] |= uint64_t{1} << (r % 64);
        }
        int64_t ones = 0;
        for (size_t i = 0; i < w; ++i) ones += std::popcount(bits[i]);
        b.present[static_cast<size_t>(c)] = ones;
      }
      return;
    }
    const size_t rows = rowsUsed_.size();
    const size_t size = static_cast<size_t>(b.panels) * rows * kPanel;
    const bool pearson = isPearsonKind(kind);
    b.firstSide.assign(size, 0.0);
    if (pearson)
      b.secondSide.assign(size, 0.0);
    else
      b.secondSide.clear();
    for (int c = 0; c < count; ++c) {
      data_.getColumn(1, first + c, column_);
      const size_t base = static_cast<size_t>(c / kPanel) * rows * kPanel + c % kPanel;
      if (pearson) {
        // The one-pass deviations of this object, as the pair formula forms them.
        double mean = 0, squares = 0;
        for (size_t i = 0; i < column_.size(); ++i) {
          const double rm1 = static_cast<double>(i);
          const double r = static_cast<double>(i + 1);
          const double x = column_[i];
          const double dx = x - mean;
          mean = (rm1 * mean + x) / r;
          squares += rm1 * dx * dx / r;
          b.firstSide[base + i * kPanel] = rm1 * dx;
          b.secondSide[base + i * kPanel] = dx;
        }
        deviationSquares_[static_cast<size_t>(first + c - 1)] = squares;
        continue;
      }
      for (size_t i = 0; i < rows; ++i) {
        const double x = column_[static_cast<size_t>(rowsUsed_[i])];
        b.firstSide[base + i * kPanel] = kind == CoefficientKind::Chord ? std::sqrt(x) : x;
      }
    }
  }

  void pairs(const Block& a, const Block& b, bool same) {
    switch (work_.kind) {
      case CoefficientKind::Euclidean:
      case CoefficientKind::SquaredEuclidean:
      case CoefficientKind::AverageDistance:
      case CoefficientKind::Chord:
        return tiles(SquareSum{}, a, b, same);
      case CoefficientKind::StandardizedEuclidean:
        return tiles(StandardizedSum{rowFactor_.data()}, a, b, same);
      case CoefficientKind::Cosine:
        return tiles(ProductSum{}, a, b, same);
      case CoefficientKind::Manhattan:
      case CoefficientKind::MeanCharacterDifference:
        return tiles(AbsoluteSum{}, a, b, same);
      case CoefficientKind::Canberra:
        return tiles(CanberraSum{}, a, b, same);
      case CoefficientKind::ChiSquared:
        return tiles(ChiSquareSum{rowFactor_.data()}, a, b, same);
      case CoefficientKind::Pearson:
      case CoefficientKind::Spearman:
        return tiles(PearsonSum{rowFactor_.data()}, a, b, same);
      case CoefficientKind::PercentSimilarity:
        return tiles(PercentSums{}, a, b, same);
      case CoefficientKind::Gower:
        return tiles(GowerSums{work_.rowKind.data(), work_.rowRange.data()}, a, b, same);
      case CoefficientKind::Sorensen:
      case CoefficientKind::Jaccard:
      case CoefficientKind::SimpleMatching:
      case CoefficientKind::Yule:
        return binaryPairs(a, b, same);
    }
  }

  void announce(int firstObject, int count) {
    if (!progress_) return;
    for (int j = firstObject; j < firstObject + count; ++j) progress_(j);
  }

  // The sums of one panel of first objects with one of second objects.
  struct Tile {
    double out[2][kPanel][kPanel] = {};
  };

  // The panel rows are summed side by side, each wholly by one thread and
  // each tile summed as on a single thread, and finished there; this thread
  // stores the values of each row, in order, while later rows are summed.
  template <class Op>
  void tiles(const Op& op, const Block& a, const Block& b, bool same) {
    const int rows = static_cast<int>(rowsUsed_.size());
    const size_t panelSize = static_cast<size_t>(rows) * kPanel;
    // Rows summed ahead of the one being stored, each in its own slot.
    const int window = 8 * platform::threadCount();
    std::vector<std::vector<Tile>> sums(static_cast<size_t>(window));
    platform::orderedParallelFor(
        a.panels, window,
        [&](int pj) {
          const int firstK = same ? pj : 0;
          std::vector<Tile>& row = sums[static_cast<size_t>(pj % window)];
          row.assign(static_cast<size_t>(b.panels - firstK), Tile{});
          const double* jp = a.firstSide.data() + static_cast<size_t>(pj) * panelSize;
          for (int pk = firstK; pk < b.panels; ++pk) {
            const double* kp = b.second() + static_cast<size_t>(pk) * panelSize;
            Tile& tile = row[static_cast<size_t>(pk - firstK)];
            panelPairSums(op, jp, kp, rows, tile.out);
            finishTile(a, b, pj, pk, tile);
          }
        },
        [&](int pj) { store(a, b, same, pj, sums[static_cast<size_t>(pj % window)]); });
  }

  // The values of a tile's pairs (j <= k) from their sums, on the thread that
  // summed them: out[0] takes the value and out[1] the object to flag as not
  // computable (0: none), which store() flags in its order.
  void finishTile(const Block& a, const Block& b, int pj, int pk, Tile& tile) const {
    const int jFirst = a.first + pj * kPanel;
    const int jCount = std::min(kPanel, a.count - pj * kPanel);
    const int kFirst = b.first + pk * kPanel;
    const int kCount = std::min(kPanel, b.count - pk * kPanel);
    for (int tj = 0; tj < jCount; ++tj)
      for (int tk = 0; tk < kCount; ++tk) {
        const int j = jFirst + tj;
        const int k = kFirst + tk;
        if (k < j) continue;
        int flagged = 0;
        tile.out[0][tj][tk] = finishValue(tile.out[0][tj][tk], tile.out[1][tj][tk], j, k, flagged);
        tile.out[1][tj][tk] = flagged;
      }
  }

  void store(const Block& a, const Block& b, bool same, int pj, const std::vector<Tile>& row) {
    const int jFirst = a.first + pj * kPanel;
    const int jCount = std::min(kPanel, a.count - pj * kPanel);
    announce(jFirst, jCount);
    const int firstK = same ? pj : 0;
    for (int pk = firstK; pk < b.panels; ++pk) {
      const auto& out = row[static_cast<size_t>(pk - firstK)].out;
      const int kFirst = b.first + pk * kPanel;
      const int kCount = std::min(kPanel, b.count - pk * kPanel);
      for (int tj = 0; tj < jCount; ++tj) {
        for (int tk = 0; tk < kCount; ++tk) {
          const int j = jFirst + tj;
          const int k = kFirst + tk;
          if (k < j) continue;
          if (out[1][tj][tk] != 0) flags_.flag(static_cast<int>(out[1][tj][tk]));
          store_(j, k, out[0][tj][tk]);
        }
      }
    }
  }

  void binaryPairs(const Block& a, const Block& b, bool same) {
    const size_t w = static_cast<size_t>(words_);
    const int64_t m = work_.rows;
    for (int tj = 0; tj < a.count; ++tj) {
      if (tj % kPanel == 0) announce(a.first + tj, std::min(kPanel, a.count - tj));
      const uint64_t* x = a.presence.data() + static_cast<size_t>(tj) * w;
      const int64_t nx = a.present[static_cast<size_t>(tj)];
      for (int tk = same ? tj : 0; tk < b.count; ++tk) {
        const uint64_t* y = b.presence.data() + static_cast<size_t>(tk) * w;
        int64_t both = 0;
        for (size_t i = 0; i < w; ++i) both += std::popcount(x[i] & y[i]);
        const int64_t ny = b.present[static_cast<size_t>(tk)];
        const double v =
            binaryCoefficient(work_.kind, both, nx - both, ny - both, m - nx - ny + both);
        store_(a.first + tj, b.first + tk, v);
      }
    }
  }

  // The value of pair (j, k) from its sums, as pairCoefficient finishes it;
  // a pair that is not computable gives NotComputable and the object to flag
  // in `flagged`.
  double finishValue(double s, double t, int j, int k, int& flagged) const {
    const auto notComputable = [&flagged](int object) {
      flagged = object;
      return NotComputable;
    };
    const auto at = [](int c) { return static_cast<size_t>(c - 1); };
    double value = 0;
    switch (work_.kind) {
      case CoefficientKind::Euclidean:
      case CoefficientKind::StandardizedEuclidean:
      case CoefficientKind::ChiSquared:
        value = std::sqrt(s);
        break;
      case CoefficientKind::SquaredEuclidean:
      case CoefficientKind::Manhattan:
      case CoefficientKind::Canberra:
        value = s;
        break;
      case CoefficientKind::AverageDistance:
        value = std::sqrt(s / work_.rows);
        break;
      case CoefficientKind::MeanCharacterDifference:
        value = s / work_.rows;
        break;
      case CoefficientKind::Chord:
        value = std::sqrt(s);
        if (!std::isfinite(value))
          return notComputable(work_.negative[at(k)] && !work_.negative[at(j)] ? k : j);
        break;
      case CoefficientKind::Cosine: {
        const double qj = work_.columnSquareSum[at(j)];
        const double qk = work_.columnSquareSum[at(k)];
        if (qj * qk == 0) return notComputable(qj == 0 ? j : k);
        const double p = s / std::sqrt(qj * qk);
        double u = 2 - 2 * p;
        if (u < 0) u = 0;
        value = std::sqrt(u);
        break;
      }
      case CoefficientKind::Pearson:
      case CoefficientKind::Spearman: {
        if (j == k) return 1.0;
        const double sxx = deviationSquares_[at(j)];
        const double syy = deviationSquares_[at(k)];
        if (sxx * syy == 0) return notComputable(sxx == 0 ? j : k);
        value = s / std::sqrt(sxx * syy);
        break;
      }
      case CoefficientKind::PercentSimilarity:
        value = t == 0 ? 100.0 : 200 * s / t;
        break;
      case CoefficientKind::Gower:
        if (t == 0) return notComputable(j);
        value = s / t;
        break;
      default:
        break;
    }
    if (!std::isfinite(value)) return notComputable(j);
    return value;
  }

  const CoefficientWork& work_;
  MatrixAccess& data_;
  NotComputableFlags& flags_;
  const CoefficientSink& store_;
  const std::function<void(int)>& progress_;
  std::vector<double> column_;
  std::vector<int> rowsUsed_;
  std::vector<double> rowFactor_;
  std::vector<double> deviationSquares_;  // Sxx of every object (Pearson, Spearman)
  int words_ = 0;
};

}  // namespace

int64_t coefficientBytesPerObject(const CoefficientWork& work) {
  const int64_t m = work.rows > 0 ? work.rows : 0;
  if (isBinaryKind(work.kind)) return (m + 63) / 64 * 8 + 8;
  int64_t used = m;
  if (work.kind == CoefficientKind::StandardizedEuclidean)
    used = std::count_if(work.rowSpread.begin(), work.rowSpread.end(),
                         [](double s) { return s != 0; });
  if (work.kind == CoefficientKind::ChiSquared)
    used =
        std::count_if(work.rowTotal.begin(), work.rowTotal.end(), [](double t) { return t != 0; });
  return used * 8 * (isPearsonKind(work.kind) ? 2 : 1);
}

std::string_view computeCoefficientMatrix(const CoefficientWork& work, MatrixAccess& data,
                                          NotComputableFlags& flags, const CoefficientSink& store,
                                          const std::function<void(int)>& progress,
                                          int64_t workBytes) {
  MatrixRun run(work, data, flags, store, progress);
  run.run(workBytes);
  return coefficientTexts(work.kind).reportTitle;
}

}  // namespace zk
