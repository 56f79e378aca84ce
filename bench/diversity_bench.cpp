// The diversity table's computation over a 2000-species x 1000-sample
// matrix: each index over samples held in a plain vector, Brillouin on counts
// that are whole numbers and on fractional abundances (both through the kept
// log-factorial sums, and the fractional ones also with the sums made afresh
// every time, as before they were kept), and the whole table read column by
// column from a big array in memory and paged through a work file with 137
// pages resident (a budget of 512K).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "analyses/diversity/diversity_indices.h"
#include "analyses/diversity/diversity_indices_internal.h"
#include "store/big_array.h"

namespace {

constexpr int kSpecies = 2000;
constexpr int kSamples = 1000;
constexpr int kSide = 21;

// Column-major samples: sample c is values[c * kSpecies ...]. Counts 0..999
// with most species absent, as abundance tables are; `fraction` adds 0.5.
std::vector<double> makeSamples(bool fraction) {
  std::mt19937 gen(2000);
  std::uniform_int_distribution<int> count(0, 2999);
  std::vector<double> v(static_cast<std::size_t>(kSpecies) * kSamples);
  for (double& x : v) {
    const int n = count(gen);
    x = n < 2000 ? 0 : n - 2000 + (fraction ? 0.5 : 0.0);
  }
  return v;
}

void BM_SampleIndices(benchmark::State& state) {
  const auto index = static_cast<zk::DiversityIndex>(state.range(0));
  const std::vector<double> v = makeSamples(state.range(1) != 0);
  for (auto _ : state) {
    double sum = 0;
    for (int c = 0; c < kSamples; ++c) {
      const std::span<const double> sample(v.data() + static_cast<std::size_t>(c) * kSpecies,
                                           kSpecies);
      sum += zk::evaluateSample(sample, index, zk::LogBase::BaseE).index;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kSpecies} * kSamples);
}
// Arguments: index (1 Simpson, 2 Shannon, 3 Brillouin), fractional abundances.
BENCHMARK(BM_SampleIndices)
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({3, 1})
    ->Unit(benchmark::kMillisecond);

// Brillouin with every log-factorial evaluated afresh (no kept sums): the
// cost of the index before the sums were kept, for comparison with
// BM_SampleIndices/3/0 and /3/1.
void BM_PlainBrillouin(benchmark::State& state) {
  const std::vector<double> v = makeSamples(state.range(0) != 0);
  for (auto _ : state) {
    double sum = 0;
    for (int c = 0; c < kSamples; ++c) {
      const double* n = v.data() + static_cast<std::size_t>(c) * kSpecies;
      double total = 0, terms = 0;
      for (int r = 0; r < kSpecies; ++r) total += n[r];
      for (int r = 0; r < kSpecies; ++r) terms += zk::plainLogFactorial(n[r], zk::LogBase::BaseE);
      sum += (zk::plainLogFactorial(total, zk::LogBase::BaseE) - terms) * (1 / total);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kSpecies} * kSamples);
}
// Argument: fractional abundances.
BENCHMARK(BM_PlainBrillouin)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

std::string workFileName() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/zk_diversity_bench_" +
         std::to_string(getpid());
}

// The analysis's loop: every column read with getColumn, then its index.
void BM_TableFromBigArray(benchmark::State& state) {
  const bool paged = state.range(0) != 0;
  const std::vector<double> v = makeSamples(false);
  zk::fitsInMemory = !paged;
  zk::BigArrayHandle a;
  zk::createBigArray(a, workFileName(), kSide, kSide, kSpecies / kSide + 1, kSamples / kSide + 1,
                     zk::kRealSize, paged ? 512 * 1024 : int64_t{1} << 30);
  for (int c = 1; c <= kSamples; ++c)
    zk::putColumn(
        *a, 1, c,
        std::span<const double>(v.data() + static_cast<std::size_t>(c - 1) * kSpecies, kSpecies));
  std::vector<double> sample(kSpecies);
  for (auto _ : state) {
    double sum = 0;
    for (int c = 1; c <= kSamples; ++c) {
      zk::getColumn(*a, 1, c, sample);
      sum += zk::evaluateSample(sample, zk::DiversityIndex::Shannon, zk::LogBase::BaseE).index;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["page_reads"] = static_cast<double>(a->counts().pageReads);
  zk::disposeBigArray(a, false);
  if (paged) std::remove(workFileName().c_str());
  state.SetItemsProcessed(state.iterations() * int64_t{kSpecies} * kSamples);
}
BENCHMARK(BM_TableFromBigArray)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
