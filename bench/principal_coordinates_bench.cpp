// Principal coordinates analysis of n objects: the centring of the distance
// matrix, the eigenanalysis and the scaling into coordinates, on arrays in
// memory, and the centring alone paged through work files (a quarter of its
// pages in memory). The eigenanalysis takes nearly all of the time.
//
// Run with --benchmark_filter to pick sizes; n = 1000 takes a while.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "analyses/ordination/eigen_analysis.h"
#include "analyses/ordination/ordination_state.h"
#include "analyses/ordination/principal_coordinates_steps.h"
#include "store/big_array.h"

namespace {

constexpr int kSide = 21;  // page side of matrices of 100 or more rows

// Distances between n random objects in 6 dimensions, row after row:
// Euclidean (a matrix of rank 6, few rotations) or city-block (full rank
// with negative eigenvalues, as most ecological coefficients give).
std::vector<double> distances(int n, bool cityBlock = true) {
  std::mt19937_64 rng(3000 + n);
  std::uniform_real_distribution<double> u(0, 10);
  const int dims = 6;
  std::vector<double> p(static_cast<size_t>(n) * dims);
  for (double& x : p) x = u(rng);
  std::vector<double> d(static_cast<size_t>(n) * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0;
      for (int k = 0; k < dims; ++k) {
        const double e =
            p[static_cast<size_t>(i) * dims + k] - p[static_cast<size_t>(j) * dims + k];
        s += cityBlock ? std::fabs(e) : e * e;
      }
      d[static_cast<size_t>(i) * n + j] = cityBlock ? s : std::sqrt(s);
    }
  return d;
}

std::string workFileName(const char* tag) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/zk_pco_bench_" + tag + "_" +
         std::to_string(getpid());
}

int64_t budgetForSlots(int slots, int pages) {
  return zk::bigarray::kRecordAllowance + zk::bigarray::kPerPageAllowance * pages * pages +
         int64_t{slots} * (kSide * kSide * zk::kRealSize + zk::bigarray::kPerSlotAllowance);
}

void load(zk::BigArray& a, const std::vector<double>& m, int n) {
  for (int i = 1; i <= n; ++i)
    zk::putRow(a, i, 1,
               std::span<const double>(&m[static_cast<size_t>(i - 1) * n], static_cast<size_t>(n)));
}

// Centring, eigenanalysis and scaling of all axes, in memory.
void BM_PrincipalCoordinates(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> d = distances(n, state.range(1) != 0);
  const int pages = n / kSide + 1;
  zk::EigenRunStats stats;
  for (auto _ : state) {
    state.PauseTiming();
    zk::fitsInMemory = true;
    zk::BigArrayHandle a, v;
    zk::createBigArray(a, "", kSide, kSide, pages, pages, zk::kRealSize,
                       budgetForSlots(pages * pages, pages));
    zk::createBigArray(v, "", kSide, kSide, pages, pages, zk::kRealSize,
                       budgetForSlots(pages * pages, pages));
    load(*a, d, n);
    zk::OrdinationState result;
    state.ResumeTiming();
    zk::centreSimilarityMatrix(*a, n, false);
    stats = zk::eigenAnalysis(*a, *v, n, 1.0E-6, result);
    result.axesKept = n;
    zk::scalePrincipalCoordinates(*v, n, result);
    state.PauseTiming();
    benchmark::DoNotOptimize(result.eigenvalues.data());
    zk::disposeBigArray(a, false);
    zk::disposeBigArray(v, false);
    state.ResumeTiming();
  }
  zk::fitsInMemory = false;
  state.counters["sweeps"] = stats.sweeps;
}

// The centring alone: in memory (slots 0) or with a quarter of the pages.
void BM_Centring(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool paged = state.range(1) != 0;
  const std::vector<double> d = distances(n);
  const int pages = n / kSide + 1;
  const std::string name = workFileName("a");
  for (auto _ : state) {
    state.PauseTiming();
    zk::fitsInMemory = !paged;
    zk::BigArrayHandle a;
    zk::createBigArray(a, name, kSide, kSide, pages, pages, zk::kRealSize,
                       budgetForSlots(paged ? pages * pages / 4 : pages * pages, pages));
    load(*a, d, n);
    state.ResumeTiming();
    zk::centreSimilarityMatrix(*a, n, false);
    state.PauseTiming();
    zk::disposeBigArray(a, false);
    state.ResumeTiming();
  }
  if (paged) std::remove(name.c_str());
  zk::fitsInMemory = false;
}

// Second argument: 1 city-block, 0 Euclidean distances.
BENCHMARK(BM_PrincipalCoordinates)
    ->Args({200, 1})
    ->Args({500, 1})
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_Centring)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
