// Principal components on a table of M variables by N = 2M objects, each
// variable a mix of five common factors and its own noise: the cross
// products (the plain loop the projection used to be, the blocked product
// through X and Xt, the half product of X alone, and a single-threaded
// optimised BLAS dsyrk when built with ZK_BENCH_BLAS), the loadings, the
// scores, and the numerical steps of a whole analysis (pass 1, cross
// products, Jacobi, loadings, scores) with the arrays in memory and paged
// through work files with a quarter of the memory they need.
//
// Quick look: --benchmark_filter='/250'. The M = 1000 runs take seconds each
// (the plain loop tens of seconds).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#ifdef ZK_HAVE_CBLAS
#include <cblas.h>
#endif

#include "analyses/ordination/block_product.h"
#include "analyses/ordination/eigen_analysis.h"
#include "analyses/ordination/ordination_state.h"
#include "analyses/ordination/principal_components_steps.h"
#include "analyses/ordination/projection.h"
#include "platform/memory.h"
#include "store/big_array.h"
#include "store/work_space.h"

namespace {

constexpr int kSide = 21;  // page side of tables of 100 or more rows or columns

using Table = std::vector<double>;  // m x n, row after row

// M variables over 2M objects.
const Table& tableOf(int m) {
  static std::map<int, Table> cache;
  auto it = cache.find(m);
  if (it != cache.end()) return it->second;
  const int n = 2 * m, factors = 5;
  std::mt19937_64 rng(4000 + m);
  std::normal_distribution<double> z;
  std::vector<double> f(static_cast<size_t>(factors * n));
  for (double& v : f) v = z(rng);
  Table x(static_cast<size_t>(m) * n);
  for (int i = 0; i < m; ++i) {
    double load[factors];
    for (double& l : load) l = z(rng);
    for (int j = 0; j < n; ++j) {
      double v = 10 + 0.7 * z(rng);
      for (int k = 0; k < factors; ++k) v += load[k] * f[static_cast<size_t>(k * n + j)];
      x[static_cast<size_t>(i) * n + j] = v;
    }
  }
  return cache.emplace(m, std::move(x)).first->second;
}

std::string workFileName(const char* tag) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/zk_pca_bench_" + tag + "_" +
         std::to_string(getpid());
}

int pagesFor(int count) { return count / kSide + 1; }

// An array of pagesDown x pagesAcross pages, in memory or in work file `tag`.
zk::BigArrayHandle makeArray(bool inMemory, const char* tag, int pagesDown, int pagesAcross,
                             int64_t budget) {
  zk::setBigArrayErrorSink([](zk::BigArrayError code, int io) {
    std::fprintf(stderr, "big array error %d (%s), I/O result %d\n", static_cast<int>(code),
                 std::string(zk::bigArrayErrorMessage(code)).c_str(), io);
  });
  zk::fitsInMemory = inMemory;
  if (inMemory)
    budget = std::max<int64_t>(
        budget, int64_t{pagesDown} * pagesAcross * (kSide * kSide * zk::kRealSize + 20) + 1000);
  zk::BigArrayHandle a;
  zk::createBigArray(a, workFileName(tag), kSide, kSide, pagesDown, pagesAcross, zk::kRealSize,
                     budget);
  return a;
}

void loadTable(zk::BigArray& x, int m) {
  const Table& t = tableOf(m);
  const int n = 2 * m;
  for (int i = 1; i <= m; ++i)
    zk::putRow(x, i, 1,
               std::span<const double>(&t[static_cast<size_t>(i - 1) * n], static_cast<size_t>(n)));
}

// The projection as it was: per row of A, each column of B copied out and
// the dot product summed in order.
void plainProjectOnAxes(zk::BigArray& a, zk::BigArray& b, zk::BigArray& c, int d, int e, int f) {
  std::vector<double> row(static_cast<size_t>(f)), column(static_cast<size_t>(f)),
      w(static_cast<size_t>(e));
  for (int i = 1; i <= d; ++i) {
    zk::getRow(a, i, 1, row);
    for (int col = 1; col <= e; ++col) {
      zk::getColumn(b, 1, col, column);
      double sum = 0;
      for (size_t j = 0; j < static_cast<size_t>(f); ++j) sum = sum + column[j] * row[j];
      w[static_cast<size_t>(col - 1)] = sum;
    }
    zk::putRow(c, i, 1, w);
  }
}

// X (adjusted, centred and standardized) and Xt in memory.
struct Adjusted {
  zk::BigArrayHandle x, xt, c;
  explicit Adjusted(int m) {
    const int n = 2 * m, pd = pagesFor(m), pa = pagesFor(n), p = std::max(pd, pa);
    x = makeArray(true, "x", p, p, 0);
    xt = makeArray(true, "xt", pa, pd, 0);
    c = makeArray(true, "c", p, p, 0);
    loadTable(*x, m);
    zk::adjustVariables(*x, *xt, m, n, true, true);
  }
};

enum class Product { Plain, Blocked, Half };

void runCrossProducts(benchmark::State& state, Product kind) {
  const int m = static_cast<int>(state.range(0)), n = 2 * m;
  Adjusted arrays(m);
  for (auto _ : state) {
    switch (kind) {
      case Product::Plain:
        plainProjectOnAxes(*arrays.x, *arrays.xt, *arrays.c, m, m, n);
        break;
      case Product::Blocked:
        zk::projectOnAxes(*arrays.x, *arrays.xt, *arrays.c, m, m, n, {}, m, {}, int64_t{1} << 30);
        break;
      case Product::Half:
        zk::crossProducts(*arrays.x, *arrays.c, m, n, {}, int64_t{1} << 30);
        break;
    }
    benchmark::ClobberMemory();
  }
  state.counters["multiply_adds"] = static_cast<double>(m) * m * n;
  state.SetLabel(zk::blocked::kernel().name);
}

void BM_CrossProductsPlain(benchmark::State& state) { runCrossProducts(state, Product::Plain); }
void BM_CrossProductsBlocked(benchmark::State& state) { runCrossProducts(state, Product::Blocked); }
void BM_CrossProducts(benchmark::State& state) { runCrossProducts(state, Product::Half); }
BENCHMARK(BM_CrossProductsPlain)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CrossProductsBlocked)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossProducts)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

#ifdef ZK_HAVE_CBLAS
// The peer: C = X X' (lower triangle) by the BLAS on the same adjusted table
// held as one dense row-major block. Link a single-threaded BLAS.
void BM_Dsyrk(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0)), n = 2 * m;
  Table x = tableOf(m);
  for (int i = 0; i < m; ++i)
    (void)zk::adjustVariable(
        std::span<double>(&x[static_cast<size_t>(i) * n], static_cast<size_t>(n)), true, true);
  std::vector<double> c(static_cast<size_t>(m) * m);
  for (auto _ : state) {
    cblas_dsyrk(CblasRowMajor, CblasLower, CblasNoTrans, m, n, 1.0, x.data(), n, 0.0, c.data(), m);
    benchmark::ClobberMemory();
  }
  state.counters["multiply_adds"] = static_cast<double>(m) * (m + 1) / 2 * n;
}
BENCHMARK(BM_Dsyrk)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);
#endif

// The loadings of all M axes (the eigenvectors of the correlation matrix).
void BM_Loadings(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0)), n = 2 * m, p = pagesFor(n);
  Adjusted arrays(m);
  zk::crossProducts(*arrays.x, *arrays.c, m, n);
  auto v = makeArray(true, "v", p, p, 0);
  zk::OrdinationState result;
  (void)zk::eigenAnalysis(*arrays.c, *v, m, 1.0E-6, result);
  std::vector<int> columns(result.sortOrder.begin() + 1, result.sortOrder.end());
  for (auto _ : state) zk::normalizeLoadings(*v, m, columns, {}, int64_t{1} << 30);
}
BENCHMARK(BM_Loadings)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The scores of the N objects on all M axes: S = Xt V.
void BM_Scores(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0)), n = 2 * m, p = pagesFor(n);
  Adjusted arrays(m);
  auto v = makeArray(true, "v", p, p, 0);
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int i = 1; i <= m; ++i)
    for (int k = 1; k <= m; ++k) zk::putElement(*v, i, k, u(rng));
  for (auto _ : state)
    zk::projectOnAxes(*arrays.xt, *v, *arrays.c, n, m, m, {}, m, {}, int64_t{1} << 30);
  state.counters["multiply_adds"] = static_cast<double>(m) * m * n;
}
BENCHMARK(BM_Scores)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

// The numerical steps of one analysis with the work-space shapes of the
// analysis: in memory (X and C of p x p pages, Xt pa x pd) or, with the free
// memory a quarter of the in-memory need, in work files with the same
// disposals and reopenings and a third or a half of the budget per array;
// there the eigenanalysis takes its working copy out of the two arrays'
// budget when it fits (as the analysis does), else it runs paged.
// The checksum of the scores shows that both give the same numbers; the
// *_ms counters time each step (wall clock).
void runWhole(benchmark::State& state, bool paged) {
  const int m = static_cast<int>(state.range(0)), n = 2 * m;
  const int pd = pagesFor(m), pa = pagesFor(n), p = std::max(pd, pa);
  const int pageBytes = kSide * kSide * zk::kRealSize;
  const int64_t need = zk::workSpaceNeed(pageBytes, int64_t{pd} * pa + 2 * int64_t{p} * p);
  const uint64_t free = paged ? static_cast<uint64_t>(need / 4) : static_cast<uint64_t>(need) * 4;
  const auto budget = [&](int shares) { return zk::arrayBudget(free, 10800, shares); };
  const int64_t workBytes = static_cast<int64_t>(free / 4);
  double checksum = 0;
  std::map<std::string, double> steps;  // milliseconds of each step, last run
  for (auto _ : state) {
    zk::BigArrayHandle x, xt, c, v, s;
    if (!paged) {
      x = makeArray(true, "a", p, p, budget(3));
      c = makeArray(true, "c", p, p, budget(3));
      xt = makeArray(true, "b", pa, pd, budget(3));
    } else {
      x = makeArray(false, "a", pd, pa, budget(3));
      c = makeArray(false, "c", pd, pd, budget(3));
      xt = makeArray(false, "b", pa, pd, budget(3));
    }
    auto t0 = std::chrono::steady_clock::now();
    const auto lap = [&](const char* step) {
      const auto t1 = std::chrono::steady_clock::now();
      steps[step] = std::chrono::duration<double, std::milli>(t1 - t0).count();
      t0 = t1;
    };
    loadTable(*x, m);
    lap("read");
    zk::adjustVariables(*x, *xt, m, n, true, true);
    lap("adjust");
    zk::crossProducts(*x, *c, m, n, {}, workBytes);
    lap("cross");
    zk::OrdinationState result;
    if (!paged) {
      (void)zk::eigenAnalysis(*c, *x, m, 1.0E-6, result);  // V in X's array
      v = std::move(x);
    } else {
      zk::disposeBigArray(xt, true);
      zk::disposeBigArray(c, true);
      zk::disposeBigArray(x, false);
      zk::fitsInMemory = false;
      // The working copy of the eigenanalysis when it fits in the budget
      // of the two arrays, which then keep what it leaves.
      const int64_t copyBytes = int64_t{16} * m * m;
      const bool copy =
          copyBytes + 2 * int64_t{pd + 2} * (pageBytes + 20) + 2 * 100000 <= budget(1);
      const int64_t each = copy ? (budget(1) - copyBytes) / 2 : budget(2);
      v = makeArray(false, "a", pd, pd, each);
      zk::openBigArray(c, workFileName("c"), each);
      (void)zk::eigenAnalysis(*c, *v, m, 1.0E-6, result, {},
                              copy ? zk::EigenStorage::WorkingCopy : zk::EigenStorage::Paged);
    }
    lap("eigen");
    std::vector<int> columns(result.sortOrder.begin() + 1, result.sortOrder.end());
    zk::normalizeLoadings(*v, m, columns, {}, workBytes);
    lap("loadings");
    if (!paged) {
      s = std::move(c);  // S in C's array
    } else {
      zk::disposeBigArray(c, false);
      zk::disposeBigArray(v, true);
      zk::openBigArray(v, workFileName("a"), budget(3));
      zk::openBigArray(xt, workFileName("b"), budget(3));
      s = makeArray(false, "c", pa, pd, budget(3));
    }
    zk::projectOnAxes(*xt, *v, *s, n, m, m, result.sortOrder, m, {}, workBytes);
    lap("scores");
    checksum = 0;
    for (int i = 1; i <= n; ++i) checksum += std::fabs(zk::getElement(*s, i, result.sortOrder[1]));
    zk::disposeBigArray(xt, false);
    zk::disposeBigArray(v, false);
    zk::disposeBigArray(s, false);
  }
  for (const char* tag : {"a", "b", "c"}) std::remove(workFileName(tag).c_str());
  zk::fitsInMemory = false;
  state.counters["checksum"] = checksum;
  state.counters["need_MB"] = static_cast<double>(need) / 1e6;
  for (const auto& [step, ms] : steps) state.counters[step + "_ms"] = ms;
}

void BM_PcaInMemory(benchmark::State& state) { runWhole(state, false); }
void BM_PcaPaged(benchmark::State& state) { runWhole(state, true); }
BENCHMARK(BM_PcaInMemory)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PcaPaged)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
