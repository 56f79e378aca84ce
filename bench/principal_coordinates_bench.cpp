// Principal coordinates analysis of n objects: the centring of the distance
// matrix, the eigenanalysis and the scaling into coordinates, on arrays in
// memory, and the centring alone paged through work files (a quarter of its
// pages in memory). The eigenanalysis takes nearly all of the time.
//
// BM_PrincipalCoordinatesRun is the whole analysis as a user runs it, on the
// headless screen: a matrix file of n objects (lower half with diagonal)
// read, centred, analysed (Kaiser's rule) and its report written, in memory
// or with ZELK_MEMORY at a quarter of what the two arrays need; the counter
// "same_report" tells whether the paged report equals the one from memory.
//
// Run with --benchmark_filter to pick sizes; n = 1000 takes a while.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analyses/ordination/eigen_analysis.h"
#include "analyses/ordination/ordination_state.h"
#include "analyses/ordination/principal_coordinates.h"
#include "analyses/ordination/principal_coordinates_steps.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/headless_terminal.h"
#include "platform/screen.h"
#include "shell/program_state.h"
#include "store/big_array.h"
#include "store/work_space.h"
#include "tui/colours.h"
#include "tui/file_prompts.h"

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
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The report of the last in-memory run of each size, for the comparison.
std::string& memoryReport(int n) {
  static std::map<int, std::string> reports;
  return reports[n];
}

// The whole analysis of an n-object matrix file; range(1) = 1: ZELK_MEMORY
// at a quarter of the arrays' need (work files).
void BM_PrincipalCoordinatesRun(benchmark::State& state) {
  namespace fs = std::filesystem;
  const int n = static_cast<int>(state.range(0));
  const bool paged = state.range(1) != 0;
  const fs::path dir = fs::temp_directory_path() / ("zk_pco_run_" + std::to_string(getpid()));
  fs::create_directories(dir);
  {
    const std::vector<double> d = distances(n);
    std::ofstream file(dir / "CITY.ZKD");
    file << "*  " << n << " DIS City-block distances\n";
    char number[32];
    for (int i = 0; i < n; ++i)
      for (int j = 0; j <= i; ++j) {
        std::snprintf(number, sizeof number, "%.4f", d[static_cast<size_t>(i) * n + j]);
        file << number << (j == i ? "\n" : " ");
      }
  }
  const zk::PageGeometry g = zk::computePageGeometry(n, n, false);
  const int64_t need = zk::workSpaceNeed(g.pageBytes, 2 * int64_t{g.maxPages} * g.maxPages);
  const std::string report = (dir / "city.out").string();
  platform::HeadlessTerminal terminal;
  for (auto _ : state) {
    state.PauseTiming();
    platform::screen().reset();
    platform::screen().attach(&terminal);
    zk::resetProgramState();
    zk::runState().menuLevel = 1;
    zk::runState().currentAnalysis = zk::analysis::PrincipalCoordinates;
    zk::runState().workFileNames = {"bencha.tmp", "benchb.tmp", "benchc.tmp", "benchd.tmp"};
    zk::setBaseColours(zk::settings().textColor, zk::settings().backgroundColor);
    platform::screen().fullWindow();
    platform::setFixedClock(platform::DateTime{1990, 1, 1, 1, 9, 5, 3, 0});
    zk::settings().dataPath = dir.string();
    zk::settings().outputDestination = 1;  // File
    zk::settings().printData = false;
    zk::settings().printSimilarityMatrix = false;
    zk::settings().plotsPerAnalysis = 0;  // no scatterplots: not asked
    zk::settings().recomputeDerived();
    if (paged)
      setenv("ZELK_MEMORY", std::to_string(need / 4 + 10800).c_str(), 1);
    else
      unsetenv("ZELK_MEMORY");
    fs::remove(report);
    terminal.type((dir / "CITY.ZKD").string() + "\rEKR\x1b" + report + "\r");
    for (int k = 0; k < 4; ++k) terminal.type(" ");  // a trace warning, ANALYSIS FINISHED
    zk::runState().proceed = true;
    state.ResumeTiming();
    zk::runPrincipalCoordinates();
    state.PauseTiming();
    state.counters["work_files"] = zk::fitsInMemory ? 0 : 1;
    platform::screen().attach(nullptr);
    state.ResumeTiming();
  }
  const std::string text = readAll(report);
  if (!paged) memoryReport(n) = text;
  if (paged && !memoryReport(n).empty()) state.counters["same_report"] = text == memoryReport(n);
  state.counters["report_bytes"] = static_cast<double>(text.size());
  unsetenv("ZELK_MEMORY");
  platform::setFixedClock(std::nullopt);
  fs::remove_all(dir);
}

BENCHMARK(BM_PrincipalCoordinatesRun)
    ->Args({200, 0})
    ->Args({200, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(BM_PrincipalCoordinates)
    ->Args({200, 1})
    ->Args({500, 1})
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_Centring)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
