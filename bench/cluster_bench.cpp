// Agglomerative clustering of random distance matrices: every strategy at
// n = 1000 and 2000 with the matrix in memory (the triangle held
// contiguously, as the analysis does when memory allows), and average
// linkage at n = 2000 from a work file with budgets from all the triangle
// needs down to a sixteenth of it (BM_ClusterWorkFile).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analyses/cluster/cluster_analysis.h"
#include "analyses/cluster/clustering.h"
#include "core/run_state.h"
#include "platform/memory.h"
#include "store/big_array.h"
#include "store/work_space.h"

namespace {

std::string workFileName() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/zk_cluster_bench_" + std::to_string(getpid());
}

// Distances uniform in (0, 1), drawn in row order from a fixed seed.
std::vector<double> randomUpper(int n) {
  std::mt19937_64 rng(20240611u + static_cast<unsigned>(n));
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<double> upper(static_cast<std::size_t>(n) * (n - 1) / 2);
  for (double& v : upper) v = u(rng);
  return upper;
}

void fill(zk::BigArray& a, int n, const std::vector<double>& upper) {
  std::vector<double> column(static_cast<std::size_t>(n));
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      const int r = std::min(i, j), c = std::max(i, j);
      column[static_cast<std::size_t>(i - 1)] =
          r == c ? 0.0 : upper[static_cast<std::size_t>((r - 1) * (2 * n - r) / 2 + (c - r - 1))];
    }
    zk::putColumn(a, 1, j, column);
  }
}

// The array the analysis would create for n objects with `available` bytes.
zk::BigArrayHandle makeArray(int n, uint64_t available, zk::ClusterMemoryPlan& plan) {
  plan = zk::planClusterMemory(n, available);
  zk::fitsInMemory = plan.fitsInMemory;
  const zk::PageGeometry& g = plan.geometry;
  zk::BigArrayHandle a;
  zk::createBigArray(a, workFileName(), g.pageSide, g.pageSide, g.pagesDown, g.pagesAcross,
                     zk::kRealSize, zk::arrayBudget(available, int64_t{60} * n, 1));
  return a;
}

std::vector<std::string> labels(int n) {
  std::vector<std::string> out;
  for (int i = 1; i <= n; ++i) out.push_back("OBJ" + std::to_string(i));
  return out;
}

void BM_ClusterInMemory(benchmark::State& state) {
  const auto strategy = static_cast<zk::FusionStrategy>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  // A matrix the store cannot hold is refused, as the analysis refuses it.
  const zk::StoreLimitCheck limits = zk::checkStoreLimits(
      zk::analysis::Cluster, zk::planClusterMemory(n, uint64_t{8} << 30).geometry);
  if (!limits.fits) {
    state.SkipWithError(("beyond the store: " + zk::storeLimitLine(limits)).c_str());
    return;
  }
  zk::ClusterMemoryPlan plan;
  zk::BigArrayHandle a = makeArray(n, uint64_t{8} << 30, plan);
  fill(*a, n, randomUpper(n));
  const auto names = labels(n);
  zk::ClusterOptions o;
  o.strategy = strategy;
  o.holding = plan.holding;  // contiguous: the array itself stays as read
  double lastLevel = 0;
  for (auto _ : state) {
    zk::ClusterTree tree;
    const auto outcome = zk::clusterObjects(*a, n, names, o, tree, {});
    if (outcome != zk::ClusterOutcome::Complete) state.SkipWithError("incomplete");
    lastLevel = tree.root()->height;
  }
  benchmark::DoNotOptimize(lastLevel);
  state.SetLabel(std::string(zk::fusionStrategyName(strategy)));
  zk::disposeBigArray(a, false);
  zk::fitsInMemory = false;
}
BENCHMARK(BM_ClusterInMemory)
    ->ArgsProduct({{1, 2, 3, 4, 5, 6, 7}, {1000, 2000}})
    ->ArgNames({"strategy", "n"})
    ->Unit(benchmark::kMillisecond);

// The strategies of the peer comparison (make bench-peers) at n = 20,000,
// once each, only when ZK_BENCH_LARGE=1: the matrix alone is 3.2 GB.
const bool kLargeRegistered = [] {
  const char* large = std::getenv("ZK_BENCH_LARGE");
  if (large == nullptr || std::string(large) != "1") return false;
  benchmark::RegisterBenchmark("BM_ClusterInMemory", BM_ClusterInMemory)
      ->ArgsProduct({{6, 7, 1, 2, 4}, {20000}})
      ->ArgNames({"strategy", "n"})
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  return true;
}();

// Average linkage at n = 2000 in a random scan order (arg 1) and
// constrained to neighbours in input order (arg 2).
void BM_ClusterOptions(benchmark::State& state) {
  const int n = 2000;
  zk::ClusterMemoryPlan plan;
  zk::BigArrayHandle a = makeArray(n, uint64_t{8} << 30, plan);
  fill(*a, n, randomUpper(n));
  const auto names = labels(n);
  zk::ClusterOptions o;
  o.randomizeInputOrder = state.range(0) == 1;
  o.constrained = state.range(0) == 2;
  o.seed = 0x07590D2Du;
  o.holding = plan.holding;
  for (auto _ : state) {
    zk::ClusterTree tree;
    if (zk::clusterObjects(*a, n, names, o, tree, {}) != zk::ClusterOutcome::Complete) {
      state.SkipWithError("incomplete");
    }
  }
  state.SetLabel(o.constrained ? "constrained" : "random order");
  zk::disposeBigArray(a, false);
  zk::fitsInMemory = false;
}
BENCHMARK(BM_ClusterOptions)->Arg(1)->Arg(2)->ArgNames({"option"})->Unit(benchmark::kMillisecond);

// Average linkage at n = 2000 from a work file. Arg 0 is the memory given,
// in sixteenths of what the triangle needs (16: it fits and is held in
// memory; 4, 2: a quarter and an eighth, spilled), or 0 for the big array
// worked in place (the old way), at ZELK_MEMORY=16M.
void BM_ClusterWorkFile(benchmark::State& state) {
  const int n = 2000;
  const int sixteenths = static_cast<int>(state.range(0));
  const int64_t triangle = zk::contiguousMatrixBytes(n);
  const int64_t memory =
      sixteenths == 0 ? int64_t{16} << 20 : triangle * sixteenths / 16 + int64_t{60} * n + 16;
  ::setenv("ZELK_MEMORY", std::to_string(memory).c_str(), 1);
  const uint64_t available = platform::freeMemory();
  zk::ClusterMemoryPlan plan;
  zk::BigArrayHandle a = makeArray(n, available, plan);
  if (plan.fitsInMemory || !a->fileOpen()) state.SkipWithError("the matrix fits in memory");
  const auto upper = randomUpper(n);
  const auto names = labels(n);
  zk::ClusterOptions o;
  o.strategy = zk::FusionStrategy::UnweightedPairGroup;
  o.memoryBudget = zk::arrayBudget(available, int64_t{60} * n, 1);
  o.holding = sixteenths == 0 ? zk::MatrixHolding::Paged
                              : zk::chooseMatrixHolding(n, false, o.memoryBudget);
  uint64_t reads = 0, writes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fill(*a, n, upper);  // clustering in place leaves the matrix used up
    const auto before = a->counts();
    state.ResumeTiming();
    zk::ClusterTree tree;
    const auto outcome = zk::clusterObjects(*a, n, names, o, tree, {});
    if (outcome != zk::ClusterOutcome::Complete) state.SkipWithError("incomplete");
    reads = a->counts().pageReads - before.pageReads;
    writes = a->counts().pageWrites - before.pageWrites;
  }
  state.counters["page_reads"] = static_cast<double>(reads);
  state.counters["page_writes"] = static_cast<double>(writes);
  state.counters["slots"] = a->slotCount();
  state.counters["pages"] = a->totalPages();
  state.SetLabel(o.holding == zk::MatrixHolding::Paged        ? "in place"
                 : o.holding == zk::MatrixHolding::Contiguous ? "contiguous"
                                                              : "spilled");
  zk::disposeBigArray(a, false);
  std::remove(workFileName().c_str());
  ::unsetenv("ZELK_MEMORY");
  zk::fitsInMemory = false;
}
BENCHMARK(BM_ClusterWorkFile)
    ->Arg(0)
    ->Arg(16)
    ->Arg(4)
    ->Arg(2)
    ->Arg(1)
    ->ArgNames({"sixteenths"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
