// The Jacobi eigenanalysis on the two kinds of matrix the ordinations give
// it: a correlation matrix of variables driven by a few common factors
// (principal components) and a double-centred matrix of city-block distances
// between objects, which has negative eigenvalues too (principal
// coordinates). In memory (the working copy) at n = 200 .. 2000, and at
// n = 500 paged through work files with a free-memory figure (ZELK_MEMORY)
// that holds about half of the pages. Counters: sweeps and rotations.
//
// Run with --benchmark_filter to pick sizes; the n = 2000 runs take a while.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analyses/ordination/eigen_analysis.h"
#include "analyses/ordination/ordination_state.h"
#include "platform/memory.h"
#include "store/big_array.h"

namespace {

constexpr int kSide = 21;  // page side of matrices of 100 or more rows

enum class Kind { Correlation, Distance };

using Matrix = std::vector<double>;  // n x n, row after row

// Correlations of n variables over n + 20 objects, each variable a mix of
// five common factors and its own noise.
Matrix correlationMatrix(int n) {
  std::mt19937_64 rng(1000 + n);
  std::normal_distribution<double> z;
  const int objects = n + 20, factors = 5;
  std::vector<double> f(static_cast<size_t>(factors * objects));
  for (double& x : f) x = z(rng);
  std::vector<double> x(static_cast<size_t>(n) * objects);
  for (int i = 0; i < n; ++i) {
    double load[factors];
    for (double& l : load) l = z(rng);
    for (int j = 0; j < objects; ++j) {
      double v = 0.7 * z(rng);
      for (int k = 0; k < factors; ++k) v += load[k] * f[static_cast<size_t>(k * objects + j)];
      x[static_cast<size_t>(i) * objects + j] = v;
    }
    // Centre and scale to unit length, so the cross products are correlations.
    double mean = 0, ss = 0;
    for (int j = 0; j < objects; ++j) mean += x[static_cast<size_t>(i) * objects + j];
    mean /= objects;
    for (int j = 0; j < objects; ++j) {
      double& e = x[static_cast<size_t>(i) * objects + j];
      e -= mean;
      ss += e * e;
    }
    const double d = std::sqrt(ss);
    for (int j = 0; j < objects; ++j) x[static_cast<size_t>(i) * objects + j] /= d;
  }
  Matrix c(static_cast<size_t>(n) * n);
  for (int i = 0; i < n; ++i)
    for (int k = i; k < n; ++k) {
      double s = 0;
      const double* a = &x[static_cast<size_t>(i) * objects];
      const double* b = &x[static_cast<size_t>(k) * objects];
      for (int j = 0; j < objects; ++j) s += a[j] * b[j];
      c[static_cast<size_t>(i) * n + k] = c[static_cast<size_t>(k) * n + i] = s;
    }
  return c;
}

// -d^2 / 2 of city-block distances between n random objects in 8
// dimensions, double-centred as principal coordinates analysis does.
Matrix distanceMatrix(int n) {
  std::mt19937_64 rng(2000 + n);
  std::uniform_real_distribution<double> u(0, 10);
  const int dims = 8;
  std::vector<double> p(static_cast<size_t>(n) * dims);
  for (double& x : p) x = u(rng);
  Matrix a(static_cast<size_t>(n) * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double d = 0;
      for (int k = 0; k < dims; ++k)
        d += std::fabs(p[static_cast<size_t>(i) * dims + k] - p[static_cast<size_t>(j) * dims + k]);
      a[static_cast<size_t>(i) * n + j] = -0.5 * d * d;
    }
  std::vector<double> row(static_cast<size_t>(n), 0.0);
  double grand = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      row[static_cast<size_t>(i)] += a[static_cast<size_t>(i) * n + j];
      grand += a[static_cast<size_t>(i) * n + j];
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double& e = a[static_cast<size_t>(i) * n + j];
      e = ((e - row[static_cast<size_t>(i)] / n) - row[static_cast<size_t>(j)] / n) +
          grand / (static_cast<double>(n) * n);
    }
  return a;
}

const Matrix& matrixOf(Kind kind, int n) {
  static std::map<std::pair<int, int>, Matrix> cache;
  auto key = std::make_pair(static_cast<int>(kind), n);
  auto it = cache.find(key);
  if (it == cache.end())
    it = cache.emplace(key, kind == Kind::Correlation ? correlationMatrix(n) : distanceMatrix(n))
             .first;
  return it->second;
}

std::string workFileName(const char* tag) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/zk_eigen_bench_" + tag + "_" +
         std::to_string(getpid());
}

int64_t budgetForSlots(int slots, int pages) {
  return zk::bigarray::kRecordAllowance + zk::bigarray::kPerPageAllowance * pages * pages +
         int64_t{slots} * (kSide * kSide * zk::kRealSize + zk::bigarray::kPerSlotAllowance);
}

// One analysis of the n x n matrix. `memory`: "" for the arrays in memory,
// else the ZELK_MEMORY figure that the two arrays share (paged).
void runEigen(benchmark::State& state, Kind kind, const char* memory,
              zk::EigenMethod method = zk::EigenMethod::Auto) {
  const int n = static_cast<int>(state.range(0));
  const Matrix& m = matrixOf(kind, n);
  const int pages = n / kSide + 1;
  const bool paged = *memory != '\0';
  int64_t budget = budgetForSlots(pages * pages, pages);
  if (paged) {
    setenv("ZELK_MEMORY", memory, 1);
    budget = static_cast<int64_t>(platform::freeMemory() / 2);
  }
  const std::string nameA = workFileName("a"), nameV = workFileName("v");
  zk::EigenRunStats stats;
  for (auto _ : state) {
    state.PauseTiming();
    zk::fitsInMemory = !paged;
    zk::BigArrayHandle a, v;
    zk::createBigArray(a, nameA, kSide, kSide, pages, pages, zk::kRealSize, budget);
    zk::createBigArray(v, nameV, kSide, kSide, pages, pages, zk::kRealSize, budget);
    for (int c = 1; c <= n; ++c) {
      std::vector<double> col(static_cast<size_t>(n));
      for (int r = 1; r <= n; ++r)
        col[static_cast<size_t>(r - 1)] = m[static_cast<size_t>(r - 1) * n + (c - 1)];
      zk::putColumn(*a, 1, c, col);
    }
    zk::OrdinationState result;
    state.ResumeTiming();
    stats = zk::eigenAnalysis(*a, *v, n, 1.0E-6, result, {}, zk::EigenStorage::Auto, method);
    state.PauseTiming();
    benchmark::DoNotOptimize(result.eigenvalues.data());
    state.counters["slots"] = a->slotCount();
    zk::disposeBigArray(a, false);
    zk::disposeBigArray(v, false);
    state.ResumeTiming();
  }
  if (paged) {
    std::remove(nameA.c_str());
    std::remove(nameV.c_str());
    unsetenv("ZELK_MEMORY");
  }
  zk::fitsInMemory = false;
  state.counters["sweeps"] = stats.sweeps;
  state.counters["rotations"] = static_cast<double>(stats.rotations);
  state.counters["working_copy"] = stats.workingCopy ? 1 : 0;
  state.counters["tridiagonal"] = stats.tridiagonal ? 1 : 0;
}

void BM_EigenCorrelation(benchmark::State& state) { runEigen(state, Kind::Correlation, ""); }
void BM_EigenDistance(benchmark::State& state) { runEigen(state, Kind::Distance, ""); }
// Each method alone in memory, for the crossover between them.
void BM_EigenCorrelationJacobi(benchmark::State& state) {
  runEigen(state, Kind::Correlation, "", zk::EigenMethod::Jacobi);
}
void BM_EigenCorrelationTridiagonal(benchmark::State& state) {
  runEigen(state, Kind::Correlation, "", zk::EigenMethod::Tridiagonal);
}
void BM_EigenDistanceJacobi(benchmark::State& state) {
  runEigen(state, Kind::Distance, "", zk::EigenMethod::Jacobi);
}
void BM_EigenDistanceTridiagonal(benchmark::State& state) {
  runEigen(state, Kind::Distance, "", zk::EigenMethod::Tridiagonal);
}
// 24 x 24 pages of 3528 bytes per array; 2 MB between the two arrays holds
// about half of their pages.
void BM_EigenCorrelationPaged(benchmark::State& state) { runEigen(state, Kind::Correlation, "2M"); }
void BM_EigenDistancePaged(benchmark::State& state) { runEigen(state, Kind::Distance, "2M"); }

BENCHMARK(BM_EigenCorrelation)
    ->Arg(200)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_EigenDistance)
    ->Arg(200)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_EigenCorrelationJacobi)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EigenCorrelationTridiagonal)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EigenDistanceJacobi)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EigenDistanceTridiagonal)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EigenCorrelationPaged)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EigenDistancePaged)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
