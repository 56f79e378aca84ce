// Helpers of the clustering tests: matrices in big arrays (in memory or paged
// through a work file), seeded random matrices with planted ties, and the
// clustering procedure written plainly, scanning the whole matrix for every
// fusion, as the reference the fast engine must agree with fusion by fusion.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "analyses/cluster/clustering.h"
#include "store/big_array.h"

namespace cluster_test {

// A symmetric n x n matrix, element (i, j) at values[(i - 1) * n + (j - 1)].
struct Matrix {
  int n = 0;
  std::vector<double> values;
  double& at(int i, int j) { return values[static_cast<std::size_t>((i - 1) * n + (j - 1))]; }
  double at(int i, int j) const { return values[static_cast<std::size_t>((i - 1) * n + (j - 1))]; }
  void set(int i, int j, double v) {
    at(i, j) = v;
    at(j, i) = v;
  }
};

inline Matrix makeMatrix(int n, double diagonal = 0.0) {
  Matrix m;
  m.n = n;
  m.values.assign(static_cast<std::size_t>(n * n), 0.0);
  for (int i = 1; i <= n; ++i) m.at(i, i) = diagonal;
  return m;
}

// Upper half by rows: {d12, d13, ..., d1n, d23, ...}.
inline Matrix matrixFromUpper(int n, const std::vector<double>& upper, double diagonal = 0.0) {
  Matrix m = makeMatrix(n, diagonal);
  std::size_t at = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) m.set(i, j, upper.at(at++));
  return m;
}

// Values drawn from a few small whole numbers (many ties), or continuous.
inline Matrix randomMatrix(int n, uint32_t seed, bool fewValues, bool similarities) {
  std::mt19937 rng(seed);
  Matrix m = makeMatrix(n, similarities ? 1.0 : 0.0);
  std::uniform_int_distribution<int> small(1, 4);
  std::uniform_real_distribution<double> real(0.0, 1.0);
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      double v = fewValues ? small(rng) : real(rng);
      if (similarities) v = fewValues ? v * 25.0 : v;  // percent similarities when few
      m.set(i, j, v);
    }
  return m;
}

inline std::vector<std::string> objectLabels(int n) {
  std::vector<std::string> labels;
  for (int i = 1; i <= n; ++i) labels.push_back("OBJ" + std::to_string(i));
  return labels;
}

// A big array holding the matrix: in memory, or through a work file with
// only `slots` pages resident.
class ArrayHolder {
 public:
  ArrayHolder(const Matrix& m, bool inMemory, int slots = 4) {
    const int side = m.n >= 100 ? 21 : 11;
    const int pages = m.n / side + 1;
    const int pageBytes = side * side * zk::kRealSize;
    const int total = pages * pages;
    int64_t budget = zk::bigarray::kRecordAllowance + zk::bigarray::kPerPageAllowance * total +
                     int64_t{inMemory ? std::max(total, 2) : slots} *
                         (pageBytes + zk::bigarray::kPerSlotAllowance);
    zk::fitsInMemory = inMemory;
    file_ = (std::filesystem::temp_directory_path() /
             ("zk_cluster_" + std::to_string(getpid()) + "_" + std::to_string(counter()++)))
                .string();
    zk::createBigArray(array_, file_, side, side, pages, pages, zk::kRealSize, budget);
    for (int j = 1; j <= m.n; ++j)
      for (int i = 1; i <= m.n; ++i) zk::putElement(*array_, i, j, m.at(i, j));
  }
  ~ArrayHolder() {
    zk::disposeBigArray(array_, false);
    std::remove(file_.c_str());
    zk::fitsInMemory = false;
  }
  zk::BigArray& array() { return *array_; }

 private:
  static int& counter() {
    static int c = 0;
    return c;
  }
  zk::BigArrayHandle array_;
  std::string file_;
};

// One fusion as the fusion table shows it.
struct FusionRecord {
  int node = 0, a = 0, b = 0, size = 0;
  double level = 0;
  std::string labelA, labelB;
  bool operator==(const FusionRecord& o) const {
    // Levels compared bit for bit (NaN never arrives here).
    return node == o.node && a == o.a && b == o.b && size == o.size &&
           std::signbit(level) == std::signbit(o.level) && level == o.level && labelA == o.labelA &&
           labelB == o.labelB;
  }
};

inline std::ostream& operator<<(std::ostream& out, const FusionRecord& f) {
  char level[64];
  std::snprintf(level, sizeof level, "%.17g", f.level);
  return out << "{node " << f.node << ": " << f.a << " (" << f.labelA << ") + " << f.b << " ("
             << f.labelB << ") at " << level << ", size " << f.size << "}";
}

struct PlainResult {
  std::vector<FusionRecord> fusions;
  bool stoppedWithoutPair = false;
};

// The clustering procedure as plainly as it can be written: 1-based arrays
// over object numbers, the whole upper triangle scanned for each fusion, the
// update applied to the full matrix. Two points where the sound behaviour is
// built: the search starts from the absorbed mark (not -1 for similarities),
// and the constrained adjacent values are taken after the Minimum Variance
// halving.
inline PlainResult plainCluster(Matrix d, const std::vector<std::string>& objectLabel,
                                const zk::ClusterOptions& options) {
  const int n = d.n;
  const bool sim = options.similarities;
  const double mark = sim ? -1.0e30 : 1.0e30;
  auto better = [sim](double v, double best) { return sim ? v > best : v < best; };
  std::vector<int> size(static_cast<std::size_t>(n + 1), 1), order(static_cast<std::size_t>(n + 1));
  std::vector<std::string> label(static_cast<std::size_t>(n + 1));
  std::vector<double> adjacent(static_cast<std::size_t>(n + 1), 0.0);
  for (int i = 1; i <= n; ++i) {
    order[static_cast<std::size_t>(i)] = i;
    label[static_cast<std::size_t>(i)] = objectLabel[static_cast<std::size_t>(i - 1)];
  }
  const bool constrained = options.constrained;
  if (options.randomizeInputOrder && !constrained) {
    uint64_t seed = options.seed;
    for (int i = 1; i <= n; ++i) {
      seed = (seed * 134775813u + 1u) % 4294967296u;
      const int j = static_cast<int>((seed / 65536u) % static_cast<uint64_t>(n)) + 1;
      std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(j)]);
    }
  }
  const int strategy = static_cast<int>(options.strategy);
  if (strategy == 5)
    for (double& v : d.values) v = v / 2;
  for (int i = 1; i < n; ++i) adjacent[static_cast<std::size_t>(i)] = d.at(i, i + 1);

  PlainResult result;
  for (int k = 1; k <= n - 1; ++k) {
    double best = mark;
    int a = 0, b = 0;
    if (!constrained) {
      for (int p = 1; p <= n - 1; ++p) {
        if (size[static_cast<std::size_t>(order[static_cast<std::size_t>(p)])] == 0) continue;
        for (int q = p + 1; q <= n; ++q) {
          const int op = order[static_cast<std::size_t>(p)],
                    oq = order[static_cast<std::size_t>(q)];
          const double v = d.at(op, oq);
          if (better(v, best)) {
            best = v;
            a = op;
            b = oq;
          }
        }
      }
    } else {
      for (int i = 1; i <= n - 1; ++i) {
        if (size[static_cast<std::size_t>(i)] == 0) continue;
        if (better(adjacent[static_cast<std::size_t>(i)], best)) {
          best = adjacent[static_cast<std::size_t>(i)];
          a = i;
        }
      }
      if (a != 0) {
        for (int j = a + 1; j <= n && b == 0; ++j)
          if (size[static_cast<std::size_t>(j)] != 0) b = j;
      }
    }
    if (a == 0 || b == 0) {
      result.stoppedWithoutPair = true;
      return result;
    }
    const double nA = size[static_cast<std::size_t>(a)], nB = size[static_cast<std::size_t>(b)];
    const double nAB = nA + nB;
    result.fusions.push_back({k, a, b, static_cast<int>(nAB), best,
                              label[static_cast<std::size_t>(a)],
                              label[static_cast<std::size_t>(b)]});
    size[static_cast<std::size_t>(a)] = static_cast<int>(nAB);
    size[static_cast<std::size_t>(b)] = 0;
    std::string node = "NODE " + std::to_string(k);
    label[static_cast<std::size_t>(a)] = node.substr(0, 8);
    label[static_cast<std::size_t>(b)].clear();

    const double dAB = d.at(a, b);
    for (int p = 1; p <= n; ++p) {
      const int kk = order[static_cast<std::size_t>(p)];
      if (d.at(a, kk) == mark || kk == b || kk == a) continue;
      const double dAK = d.at(a, kk), dBK = d.at(b, kk);
      const double nK = size[static_cast<std::size_t>(kk)];
      double aA = 0.5, aB = 0.5, beta = 0.0, gamma = 0.0;
      switch (strategy) {
        case 1:
          aA = nA / nAB;
          aB = nB / nAB;
          break;
        case 2:
          aA = nA / nAB;
          aB = nB / nAB;
          beta = -(nA * nB) / (nAB * nAB);
          break;
        case 3:
          break;
        case 4:
          beta = -0.25;
          break;
        case 5:
          aA = (nK + nA) / (nK + nAB);
          aB = (nK + nB) / (nK + nAB);
          beta = -nK / (nK + nAB);
          break;
        case 6:
          gamma = sim ? 0.5 : -0.5;
          break;
        case 7:
          gamma = sim ? -0.5 : 0.5;
          break;
      }
      const double v = aA * dAK + aB * dBK + beta * dAB + gamma * std::fabs(dAK - dBK);
      d.set(a, kk, v);
    }
    for (int p = 1; p <= n; ++p) d.set(b, order[static_cast<std::size_t>(p)], mark);
    if (constrained) {
      for (int j = 1; j <= n - 1; ++j) {
        if (adjacent[static_cast<std::size_t>(j)] == mark) continue;
        int i = j + 1;
        while (i < n && d.at(j, i) == mark) ++i;
        adjacent[static_cast<std::size_t>(j)] = d.at(j, i);
      }
    }
  }
  return result;
}

struct FastResult {
  std::vector<FusionRecord> fusions;
  zk::ClusterOutcome outcome = zk::ClusterOutcome::Complete;
  zk::ClusterTree tree;
};

// Spilled: a work file, clustered through the spill file with the memory
// budget fastCluster is given.
enum class Holding { Contiguous, PagedInMemory, PagedOnDisk, Spilled };

inline const char* holdingName(Holding h) {
  switch (h) {
    case Holding::Contiguous:
      return "contiguous";
    case Holding::PagedInMemory:
      return "paged in memory";
    case Holding::PagedOnDisk:
      return "paged through a work file";
    case Holding::Spilled:
      return "spilled";
  }
  return "?";
}

inline FastResult fastCluster(const Matrix& m, const std::vector<std::string>& labels,
                              zk::ClusterOptions options, Holding holding = Holding::Contiguous,
                              int64_t memoryBudget = 0) {
  const bool onDisk = holding == Holding::PagedOnDisk || holding == Holding::Spilled;
  ArrayHolder holder(m, !onDisk, 4);
  options.holding = holding == Holding::Contiguous ? zk::MatrixHolding::Contiguous
                    : holding == Holding::Spilled  ? zk::MatrixHolding::Spilled
                                                   : zk::MatrixHolding::Paged;
  options.memoryBudget = memoryBudget;
  FastResult r;
  r.outcome =
      zk::clusterObjects(holder.array(), m.n, labels, options, r.tree, [&](const zk::Fusion& f) {
        r.fusions.push_back({f.node, f.clusterA, f.clusterB, f.size, f.level, std::string(f.labelA),
                             std::string(f.labelB)});
        return true;
      });
  return r;
}

}  // namespace cluster_test
