// Element access through the paged big arrays against a plain vector of the
// same shape: row-wise and column-wise sweeps, random access, the run
// functions, and sweeps paged through a work file with a quarter of the
// pages resident.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "store/big_array.h"

namespace {

// Indices run from 1 to kN, and both the vector and the paged array keep that numbering.
constexpr int kN = 1000;   // data rows and columns, numbered from 1
constexpr int kSide = 21;  // page side for a matrix of 100 or more rows
// 1000 / 21 + 1 = 48 pages per side, so 48 x 21 = 1008 positions cover the 1000 data indices.
constexpr int kPages = kN / kSide + 1;
constexpr int kPageBytes = kSide * kSide * zk::kRealSize;
// 48 x 48 = 2304 pages. With kTotalPages slots every page can be resident; the paged runs get 2304
// / 4 = 576.
constexpr int kTotalPages = kPages * kPages;

int64_t budgetForSlots(int slots) {
  // The fixed record allowance and one allowance per page do not depend on the slot count. Each
  // slot then adds one page of bytes plus its own allowance, so `slots` alone sets how many pages
  // the budget covers.
  return zk::bigarray::kRecordAllowance + zk::bigarray::kPerPageAllowance * kTotalPages +
         int64_t{slots} * (kPageBytes + zk::bigarray::kPerSlotAllowance);
}

// Each cell gets its own value, for example (2, 3) gives 1.0 + 0.75 = 1.75.
double valueOf(int r, int c) { return r * 0.5 + c * 0.25; }

std::string workFileName() {
  // Unique per process, so runs at the same time do not share a work file. makeArray and dispose
  // both recompute the name, so only one paged array exists at a time.
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/zk_store_bench_" + std::to_string(getpid());
}

// A filled kN x kN array (indices 1..kN), in memory or paged with `slots` slots.
zk::BigArrayHandle makeArray(bool inMemory, int slots) {
  // A global that createBigArray reads, so it must be set before the call; dispose puts it back to
  // false.
  zk::fitsInMemory = inMemory;
  zk::BigArrayHandle a;
  zk::createBigArray(a, workFileName(), kSide, kSide, kPages, kPages, zk::kRealSize,
                     budgetForSlots(slots));
  // Filled column by column, so in the paged case the fill's own page traffic happens before the
  // timed loop.
  for (int c = 1; c <= kN; ++c)
    for (int r = 1; r <= kN; ++r) zk::putElement(*a, r, c, valueOf(r, c));
  return a;
}

void dispose(zk::BigArrayHandle& a) {
  // Read before disposal, so the work file is removed only when the array had one open.
  const bool hadFile = a->fileOpen();
  zk::disposeBigArray(a, false);
  if (hadFile) std::remove(workFileName().c_str());
  zk::fitsInMemory = false;
}

// The plain vector: row-major, (kN + 1) x (kN + 1) so indices run from 1 too.
std::vector<double> makeVector() {
  // 1001 x 1001 = 1,002,001 doubles; row 0 and column 0 are never used.
  std::vector<double> v(static_cast<std::size_t>((kN + 1) * (kN + 1)));
  for (int r = 1; r <= kN; ++r)
    for (int c = 1; c <= kN; ++c) v[static_cast<std::size_t>(r * (kN + 1) + c)] = valueOf(r, c);
  return v;
}

std::vector<std::pair<int, int>> randomIndices() {
  // The fixed seed gives the vector and the big array the same 250,000 index pairs in the same
  // order on every run.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> index(1, kN);
  std::vector<std::pair<int, int>> out(static_cast<std::size_t>(kN) * kN / 4);
  for (auto& p : out) p = {index(rng), index(rng)};
  return out;
}

// The sweeps are functions of their own, as an analysis's inner loops are,
// so the benchmark loop around them does not change how they are compiled.
[[gnu::noinline]] double sumRowWise(const std::vector<double>& v) {
  double sum = 0;
  for (int r = 1; r <= kN; ++r)
    for (int c = 1; c <= kN; ++c) sum += v[static_cast<std::size_t>(r * (kN + 1) + c)];
  return sum;
}

[[gnu::noinline]] double sumColumnWise(const std::vector<double>& v) {
  double sum = 0;
  for (int c = 1; c <= kN; ++c)
    for (int r = 1; r <= kN; ++r) sum += v[static_cast<std::size_t>(r * (kN + 1) + c)];
  return sum;
}

[[gnu::noinline]] void fillRowWise(std::vector<double>& v) {
  for (int r = 1; r <= kN; ++r)
    for (int c = 1; c <= kN; ++c) v[static_cast<std::size_t>(r * (kN + 1) + c)] = r + c;
}

[[gnu::noinline]] double sumAt(const std::vector<double>& v,
                               const std::vector<std::pair<int, int>>& indices) {
  double sum = 0;
  for (const auto& [r, c] : indices) sum += v[static_cast<std::size_t>(r * (kN + 1) + c)];
  return sum;
}

[[gnu::noinline]] double sumRowWise(zk::BigArray& a) {
  double sum = 0;
  for (int r = 1; r <= kN; ++r)
    for (int c = 1; c <= kN; ++c) sum += zk::getElement(a, r, c);
  return sum;
}

[[gnu::noinline]] double sumColumnWise(zk::BigArray& a) {
  double sum = 0;
  for (int c = 1; c <= kN; ++c)
    for (int r = 1; r <= kN; ++r) sum += zk::getElement(a, r, c);
  return sum;
}

[[gnu::noinline]] void fillRowWise(zk::BigArray& a) {
  for (int r = 1; r <= kN; ++r)
    for (int c = 1; c <= kN; ++c) zk::putElement(a, r, c, r + c);
}

[[gnu::noinline]] double sumAt(zk::BigArray& a, const std::vector<std::pair<int, int>>& indices) {
  double sum = 0;
  for (const auto& [r, c] : indices) sum += zk::getElement(a, r, c);
  return sum;
}

[[gnu::noinline]] double sumByRowRuns(zk::BigArray& a, std::vector<double>& row) {
  double sum = 0;
  for (int r = 1; r <= kN; ++r) {
    // Copies row r from column 1 into the caller's buffer. The loop below then sums every entry in
    // it, so the caller's size kN decides how many values count.
    zk::getRow(a, r, 1, row);
    for (double x : row) sum += x;
  }
  return sum;
}

[[gnu::noinline]] double sumByColumnRuns(zk::BigArray& a, std::vector<double>& column) {
  double sum = 0;
  for (int c = 1; c <= kN; ++c) {
    zk::getColumn(a, 1, c, column);
    for (double x : column) sum += x;
  }
  return sum;
}

// In place, page piece by page piece, no copy.
[[gnu::noinline]] double sumByRowVisits(zk::BigArray& a) {
  double sum = 0;
  for (int r = 1; r <= kN; ++r)
    zk::readRow(a, r, 1, kN, [&](const zk::ConstPageRun& run) {
      for (int i = 0; i < run.count; ++i) sum += run[i];
    });
  return sum;
}

[[gnu::noinline]] double sumByColumnVisits(zk::BigArray& a) {
  double sum = 0;
  for (int c = 1; c <= kN; ++c)
    zk::readColumn(a, 1, c, kN, [&](const zk::ConstPageRun& run) {
      for (int i = 0; i < run.count; ++i) sum += run.data[i];
    });
  return sum;
}

[[gnu::noinline]] void fillColumnWise(std::vector<double>& v) {
  for (int c = 1; c <= kN; ++c)
    for (int r = 1; r <= kN; ++r) v[static_cast<std::size_t>(r * (kN + 1) + c)] = r + c;
}

[[gnu::noinline]] void fillColumnWise(zk::BigArray& a) {
  for (int c = 1; c <= kN; ++c)
    for (int r = 1; r <= kN; ++r) zk::putElement(a, r, c, r + c);
}

[[gnu::noinline]] void addOneEverywhere(zk::BigArray& a) {
  for (int r = 1; r <= kN; ++r)
    for (int c = 1; c <= kN; ++c) zk::putElement(a, r, c, zk::getElement(a, r, c) + 1.0);
}

// ---- Plain vector ----

void BM_Vector_RowSweep(benchmark::State& state) {
  const std::vector<double> v = makeVector();
  for (auto _ : state) {
    // DoNotOptimize keeps the sum in use, so the sweep cannot be removed as dead code.
    benchmark::DoNotOptimize(sumRowWise(v));
  }
  state.SetItemsProcessed(state.iterations() * kN * kN);
}
BENCHMARK(BM_Vector_RowSweep);

void BM_Vector_ColumnSweep(benchmark::State& state) {
  const std::vector<double> v = makeVector();
  for (auto _ : state) {
    benchmark::DoNotOptimize(sumColumnWise(v));
  }
  state.SetItemsProcessed(state.iterations() * kN * kN);
}
BENCHMARK(BM_Vector_ColumnSweep);

void BM_Vector_WriteRowSweep(benchmark::State& state) {
  std::vector<double> v = makeVector();
  for (auto _ : state) {
    fillRowWise(v);
    // ClobberMemory makes the stores count as done, so the fill cannot be dropped or merged across
    // iterations.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kN * kN);
}
BENCHMARK(BM_Vector_WriteRowSweep);

void BM_Vector_WriteColumnSweep(benchmark::State& state) {
  std::vector<double> v = makeVector();
  for (auto _ : state) {
    fillColumnWise(v);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kN * kN);
}
BENCHMARK(BM_Vector_WriteColumnSweep);

void BM_Vector_Random(benchmark::State& state) {
  const std::vector<double> v = makeVector();
  const auto indices = randomIndices();
  for (auto _ : state) {
    benchmark::DoNotOptimize(sumAt(v, indices));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(indices.size()));
}
BENCHMARK(BM_Vector_Random);

// ---- Big array, all pages in memory ----

void BM_BigArray_RowSweep(benchmark::State& state) {
  // All 2304 pages get slots, so this measures access cost with no page traffic.
  zk::BigArrayHandle a = makeArray(true, kTotalPages);
  for (auto _ : state) {
    benchmark::DoNotOptimize(sumRowWise(*a));
  }
  state.SetItemsProcessed(state.iterations() * kN * kN);
  dispose(a);
}
BENCHMARK(BM_BigArray_RowSweep);

void BM_BigArray_ColumnSweep(benchmark::State& state) {
  zk::BigArrayHandle a = makeArray(true, kTotalPages);
  for (auto _ : state) {
    benchmark::DoNotOptimize(sumColumnWise(*a));
  }
  state.SetItemsProcessed(state.iterations() * kN * kN);
  dispose(a);
}
BENCHMARK(BM_BigArray_ColumnSweep);

void BM_BigArray_WriteRowSweep(benchmark::State& state) {
  zk::BigArrayHandle a = makeArray(true, kTotalPages);
  for (auto _ : state) {
    fillRowWise(*a);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kN * kN);
  dispose(a);
}
BENCHMARK(BM_BigArray_WriteRowSweep);

void BM_BigArray_WriteColumnSweep(benchmark::State& state) {
  zk::BigArrayHandle a = makeArray(true, kTotalPages);
  for (auto _ : state) {
    fillColumnWise(*a);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kN * kN);
  dispose(a);
}
BENCHMARK(BM_BigArray_WriteColumnSweep);

void BM_BigArray_Random(benchmark::State& state) {
  zk::BigArrayHandle a = makeArray(true, kTotalPages);
  const auto indices = randomIndices();
  for (auto _ : state) {
    benchmark::DoNotOptimize(sumAt(*a, indices));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(indices.size()));
  dispose(a);
}
BENCHMARK(BM_BigArray_Random);

// Whole rows and columns through the run copies.
void BM_BigArray_RowRuns(benchmark::State& state) {
  zk::BigArrayHandle a = makeArray(true, kTotalPages);
  // Allocated once outside the timed loop, so only the copies are measured.
  std::vector<double> row(kN);
  for (auto _ : state) {
    benchmark::DoNotOptimize(sumByRowRuns(*a, row));
  }
  state.SetItemsProcessed(state.iterations() * kN * kN);
  dispose(a);
}
BENCHMARK(BM_BigArray_RowRuns);

void BM_BigArray_ColumnRuns(benchmark::State& state) {
  zk::BigArrayHandle a = makeArray(true, kTotalPages);
  std::vector<double> column(kN);
  for (auto _ : state) {
    benchmark::DoNotOptimize(sumByColumnRuns(*a, column));
  }
  state.SetItemsProcessed(state.iterations() * kN * kN);
  dispose(a);
}
BENCHMARK(BM_BigArray_ColumnRuns);

void BM_BigArray_RowVisits(benchmark::State& state) {
  zk::BigArrayHandle a = makeArray(true, kTotalPages);
  for (auto _ : state) benchmark::DoNotOptimize(sumByRowVisits(*a));
  state.SetItemsProcessed(state.iterations() * kN * kN);
  dispose(a);
}
BENCHMARK(BM_BigArray_RowVisits);

void BM_BigArray_ColumnVisits(benchmark::State& state) {
  zk::BigArrayHandle a = makeArray(true, kTotalPages);
  for (auto _ : state) benchmark::DoNotOptimize(sumByColumnVisits(*a));
  state.SetItemsProcessed(state.iterations() * kN * kN);
  dispose(a);
}
BENCHMARK(BM_BigArray_ColumnVisits);

// A data array of 1,000,000 rows and 50 columns (142,860 pages) made in
// memory and filled row by row: every page is taken into a slot once.
void BM_BigArray_FillLargeInMemory(benchmark::State& state) {
  constexpr int kRows = 1000000, kColumns = 50;
  for (auto _ : state) {
    zk::fitsInMemory = true;
    zk::BigArrayHandle a;
    // 1,000,000 / 21 + 1 = 47,620 pages down and 50 / 21 + 1 = 3 across. The 2^40 budget keeps the
    // budget from limiting anything, and creation and disposal are both timed.
    zk::createBigArray(a, workFileName(), kSide, kSide, kRows / kSide + 1, kColumns / kSide + 1,
                       zk::kRealSize, int64_t{1} << 40);
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kColumns; ++c) zk::putElement(*a, r, c, valueOf(r, c));
    // Reading the last cell keeps the fill in use.
    benchmark::DoNotOptimize(zk::getElement(*a, kRows, kColumns));
    dispose(a);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kRows} * kColumns);
}
BENCHMARK(BM_BigArray_FillLargeInMemory)->Unit(benchmark::kMillisecond);

// ---- Big array paged through a work file, a quarter of the pages resident ----

void BM_BigArray_PagedRowSweep(benchmark::State& state) {
  // fitsInMemory false and 576 slots: the array is paged through its work file.
  zk::BigArrayHandle a = makeArray(false, kTotalPages / 4);
  // Taken after makeArray, so the fill's reads stay out of the per-sweep average.
  const uint64_t readsBefore = a->counts().pageReads;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sumRowWise(*a));
  }
  state.SetItemsProcessed(state.iterations() * kN * kN);
  // The reads during all iterations divided by the iteration count, giving page reads per sweep.
  state.counters["pageReadsPerSweep"] =
      benchmark::Counter(static_cast<double>(a->counts().pageReads - readsBefore) /
                         static_cast<double>(state.iterations()));
  dispose(a);
}
BENCHMARK(BM_BigArray_PagedRowSweep);

void BM_BigArray_PagedColumnSweep(benchmark::State& state) {
  zk::BigArrayHandle a = makeArray(false, kTotalPages / 4);
  const uint64_t readsBefore = a->counts().pageReads;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sumColumnWise(*a));
  }
  state.SetItemsProcessed(state.iterations() * kN * kN);
  state.counters["pageReadsPerSweep"] =
      benchmark::Counter(static_cast<double>(a->counts().pageReads - readsBefore) /
                         static_cast<double>(state.iterations()));
  dispose(a);
}
BENCHMARK(BM_BigArray_PagedColumnSweep);

// Read, change and write back every element: every page goes out dirty.
void BM_BigArray_PagedUpdateSweep(benchmark::State& state) {
  zk::BigArrayHandle a = makeArray(false, kTotalPages / 4);
  // Counted from after the fill, so only the update sweeps' write-backs are averaged.
  const uint64_t writesBefore = a->counts().pageWrites;
  for (auto _ : state) {
    addOneEverywhere(*a);
  }
  state.SetItemsProcessed(state.iterations() * kN * kN);
  state.counters["pageWritesPerSweep"] =
      benchmark::Counter(static_cast<double>(a->counts().pageWrites - writesBefore) /
                         static_cast<double>(state.iterations()));
  dispose(a);
}
BENCHMARK(BM_BigArray_PagedUpdateSweep);

}  // namespace
