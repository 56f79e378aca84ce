// Correspondence analysis of M species by N sites, in memory: the
// chi-square standardisation, the cross products C = X Xt, the
// eigenanalysis and the species and site scores (percentage weighting).
//
// Run with --benchmark_filter to pick sizes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "analyses/ordination/correspondence_steps.h"
#include "analyses/ordination/eigen_analysis.h"
#include "analyses/ordination/ordination_state.h"
#include "analyses/ordination/projection.h"
#include "data/data_set.h"
#include "store/big_array.h"

namespace {

// Page side used for all six arrays and for the page counts below.
constexpr int kSide = 21;

// Abundances of m species along a gradient of n sites (Gaussian responses
// with noise, every total positive).
std::vector<double> abundances(int m, int n, zk::DataSet& data) {
  // The seed depends on m and n, so each size gets its own table, the same on every run.
  std::mt19937_64 rng(4000 + m + n);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<double> x(static_cast<size_t>(m) * n);
  data.rows = m;
  data.columns = n;
  data.resetLabels(m, n);
  data.resetTotals(m, n);
  for (int i = 0; i < m; ++i) {
    // Optimum anywhere from 0 to n; width from 2 to 2 + n/4 sites.
    const double optimum = u(rng) * n, width = 2 + u(rng) * n / 4;
    for (int j = 0; j < n; ++j) {
      const double z = (j - optimum) / width;
      // The added 1 at site i % n makes every value there at least 1, so each row total is
      // positive; with m >= n, as in every registered size, each site also gets one, so column
      // totals are positive too.
      const double value = std::floor(20 * std::exp(-z * z) * u(rng) + (j == i % n ? 1 : 0));
      x[static_cast<size_t>(i) * n + j] = value;
      data.rowTotals[static_cast<size_t>(i)] += value;
      data.columnTotals[static_cast<size_t>(j)] += value;
      data.grandTotal += value;
    }
  }
  return x;
}

// Room for every page resident: the record, a per-page allowance for pages x pages, and each
// page's 21 x 21 values plus its slot allowance.
int64_t budgetFor(int pages) {
  return zk::bigarray::kRecordAllowance + zk::bigarray::kPerPageAllowance * pages * pages +
         int64_t{pages} * pages * (kSide * kSide * zk::kRealSize + zk::bigarray::kPerSlotAllowance);
}

void BM_CorrespondenceAnalysis(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
  zk::DataSet data;
  const std::vector<double> table = abundances(m, n, data);
  // Enough pages for the larger side, e.g. 600 / 21 + 1 = 29 pages, 609 rows and columns.
  const int pages = std::max(m, n) / kSide + 1;
  zk::EigenRunStats stats;
  for (auto _ : state) {
    state.PauseTiming();
    zk::fitsInMemory = true;
    zk::BigArrayHandle x, x0, xt, c, v, s;
    for (zk::BigArrayHandle* h : {&x, &x0, &xt, &c, &v, &s})
      zk::createBigArray(*h, "", kSide, kSide, pages, pages, zk::kRealSize, budgetFor(pages));
    for (int i = 1; i <= m; ++i) {
      const std::span<const double> row(&table[static_cast<size_t>(i - 1) * n],
                                        static_cast<size_t>(n));
      zk::putRow(*x, i, 1, row);
      // x0 keeps the raw table, since the standardisation rewrites x and the site scores read x0.
      zk::putRow(*x0, i, 1, row);
    }
    zk::OrdinationState result;
    state.ResumeTiming();
    zk::standardiseChiSquare(*x, *xt, data);
    zk::projectOnAxes(*x, *xt, *c, m, m, n, {}, m);
    stats = zk::eigenAnalysis(*c, *v, m, 1.0E-6, result);
    // Set before the scoring calls, which take result as input.
    result.axesKept = std::min(m, 10);
    zk::computeSpeciesScores(*v, data, result, zk::CaWeighting::Percentage);
    zk::computeSiteScores(*x0, *v, *s, data, result, zk::CaWeighting::Percentage);
    // Disposal is paused so only the analysis is timed.
    state.PauseTiming();
    benchmark::DoNotOptimize(result.eigenvalues.data());
    for (zk::BigArrayHandle* h : {&x, &x0, &xt, &c, &v, &s}) zk::disposeBigArray(*h, false);
    state.ResumeTiming();
  }
  zk::fitsInMemory = false;
  // Sweeps of the last iteration; with one iteration, of the only run.
  state.counters["sweeps"] = stats.sweeps;
}

BENCHMARK(BM_CorrespondenceAnalysis)
    ->Args({100, 60})
    ->Args({300, 200})
    ->Args({600, 400})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
