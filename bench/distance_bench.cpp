// Speed of the coefficient matrix: 2000 objects described by 500 rows, held
// in memory, for the coefficients whose cost matters most; and Euclidean
// distances with the data and the result in paged arrays whose budget is
// small enough to force work files, as a large data set is run. Then what
// the distance analysis adds around the computation for 2000 objects: the
// pairs stored into the result array, the printed matrix and the matrix file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "analyses/distance/coefficient_matrix.h"
#include "analyses/distance/coefficients.h"
#include "analyses/distance/matrix_file.h"
#include "core/settings.h"
#include "data/matrix_access.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "report/report.h"
#include "report/table_printer.h"
#include "store/big_array.h"

namespace {

using zk::CoefficientKind;

constexpr int kRows = 500;      // descriptors
constexpr int kObjects = 2000;  // objects (columns)

// Abundance-like data: about 40 % zeros, the rest between 0.1 and 100 in
// steps of 0.1 (many ties, as counts have).
std::vector<double> generatedData(uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<double> values(static_cast<size_t>(kRows) * kObjects);
  for (double& v : values)
    v = random() % 10 < 4 ? 0.0 : static_cast<double>(random() % 1000) / 10 + 0.1;
  return values;
}

const std::vector<double>& sharedData() {
  static const std::vector<double> data = generatedData(1989);
  return data;
}

void inMemory(benchmark::State& state, CoefficientKind kind) {
  std::vector<double> result(static_cast<size_t>(kObjects) * kObjects);
  for (auto _ : state) {
    state.PauseTiming();
    zk::DenseMatrix data(kRows, kObjects, sharedData());  // Spearman ranks it in place
    zk::NotComputableFlags flags;
    flags.clear(kObjects);
    state.ResumeTiming();
    const zk::CoefficientWork work = zk::prepareCoefficientWork(kind, data, kRows, kObjects, {});
    zk::computeCoefficientMatrix(work, data, flags, [&](int j, int k, double v) {
      result[static_cast<size_t>(j - 1) * kObjects + static_cast<size_t>(k - 1)] = v;
      result[static_cast<size_t>(k - 1) * kObjects + static_cast<size_t>(j - 1)] = v;
    });
    benchmark::DoNotOptimize(result.data());
    benchmark::ClobberMemory();
  }
  state.counters["pairs/s"] = benchmark::Counter(static_cast<double>(kObjects) * (kObjects + 1) / 2,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

#define ZK_COEFFICIENT_BENCH(Kind)                         \
  BENCHMARK_CAPTURE(inMemory, Kind, CoefficientKind::Kind) \
      ->Unit(benchmark::kMillisecond)                      \
      ->Repetitions(3)                                     \
      ->ReportAggregatesOnly(true)                         \
      ->UseRealTime()

ZK_COEFFICIENT_BENCH(Euclidean);
ZK_COEFFICIENT_BENCH(SquaredEuclidean);
ZK_COEFFICIENT_BENCH(Manhattan);
ZK_COEFFICIENT_BENCH(Canberra);
ZK_COEFFICIENT_BENCH(PercentSimilarity);
ZK_COEFFICIENT_BENCH(Pearson);
ZK_COEFFICIENT_BENCH(Spearman);
ZK_COEFFICIENT_BENCH(Sorensen);
ZK_COEFFICIENT_BENCH(Jaccard);
ZK_COEFFICIENT_BENCH(SimpleMatching);
ZK_COEFFICIENT_BENCH(Yule);

// A paged array seen through the matrix interface.
class PagedMatrix final : public zk::MatrixAccess {
 public:
  explicit PagedMatrix(zk::BigArray& array) : array_(array) {}
  double get(int row, int column) override { return zk::getElement(array_, row, column); }
  void put(int row, int column, double value) override {
    zk::putElement(array_, row, column, value);
  }
  void getColumn(int firstRow, int column, std::span<double> out) override {
    zk::getColumn(array_, firstRow, column, out);
  }
  void putColumn(int firstRow, int column, std::span<const double> values) override {
    zk::putColumn(array_, firstRow, column, values);
  }

 private:
  zk::BigArray& array_;
};

// Euclidean distances with both arrays in work files: pages of 21 x 21, the
// free memory from ZELK_MEMORY (4M here) split between the two arrays, and a
// quarter of it for the blocks of objects.
void pagedEuclidean(benchmark::State& state) {
  setenv("ZELK_MEMORY", "4M", 1);
  const int64_t freeBytes = static_cast<int64_t>(platform::freeMemory());
  const int64_t budget = freeBytes / 2 / 16 * 16;
  const int side = 21;
  const int pagesDown = (kRows + 1 + side - 1) / side;
  const int pagesAcross = (kObjects + 1 + side - 1) / side;
  char dir[] = "/tmp/zk_distance_bench_XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::string dataFile = std::string(dir) + "/data.tmp";
  const std::string resultFile = std::string(dir) + "/result.tmp";
  uint64_t pageReads = 0, pageWrites = 0;
  for (auto _ : state) {
    state.PauseTiming();
    zk::fitsInMemory = false;
    zk::BigArrayHandle data, result;
    zk::createBigArray(data, dataFile, side, side, pagesDown, pagesAcross, zk::kRealSize, budget);
    zk::createBigArray(result, resultFile, side, side, pagesAcross, pagesAcross, zk::kRealSize,
                       budget);
    const std::vector<double>& values = sharedData();
    for (int r = 1; r <= kRows; ++r)
      zk::putRow(
          *data, r, 1,
          std::span<const double>(values).subspan(static_cast<size_t>(r - 1) * kObjects, kObjects));
    PagedMatrix matrix(*data);
    zk::NotComputableFlags flags;
    flags.clear(kObjects);
    state.ResumeTiming();
    const zk::CoefficientWork work =
        zk::prepareCoefficientWork(CoefficientKind::Euclidean, matrix, kRows, kObjects, {});
    zk::computeCoefficientMatrix(
        work, matrix, flags,
        [&](int j, int k, double v) {
          zk::putElement(*result, j, k, v);
          zk::putElement(*result, k, j, v);
        },
        {}, freeBytes / 4);
    state.PauseTiming();
    pageReads = data->counts().pageReads + result->counts().pageReads;
    pageWrites = data->counts().pageWrites + result->counts().pageWrites;
    zk::disposeBigArray(data, false);
    zk::disposeBigArray(result, false);
    std::remove(dataFile.c_str());
    std::remove(resultFile.c_str());
    state.ResumeTiming();
  }
  rmdir(dir);
  zk::fitsInMemory = true;
  state.counters["page reads"] = static_cast<double>(pageReads);
  state.counters["page writes"] = static_cast<double>(pageWrites);
}
BENCHMARK(pagedEuclidean)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// The result matrix as the analysis holds it: a big array in memory.
zk::BigArrayHandle resultArray() {
  zk::fitsInMemory = true;
  const int side = 21, pages = kObjects / side + 1;
  zk::BigArrayHandle result;
  zk::createBigArray(result, "unused.tmp", side, side, pages, pages, zk::kRealSize,
                     int64_t{1} << 30);
  return result;
}

// Euclidean distances in memory stored into the result array at (k, j) and
// (j, k), as the analysis stores them; compare with inMemory/Euclidean.
void euclideanIntoResultArray(benchmark::State& state) {
  zk::BigArrayHandle result = resultArray();
  zk::DenseMatrix data(kRows, kObjects, sharedData());
  for (auto _ : state) {
    zk::NotComputableFlags flags;
    flags.clear(kObjects);
    const zk::CoefficientWork work =
        zk::prepareCoefficientWork(CoefficientKind::Euclidean, data, kRows, kObjects, {});
    zk::computeCoefficientMatrix(work, data, flags, [&](int j, int k, double v) {
      zk::putElement(*result, k, j, v);
      zk::putElement(*result, j, k, v);
    });
    benchmark::ClobberMemory();
  }
}
BENCHMARK(euclideanIntoResultArray)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// A filled 2000 x 2000 result array with distinct values.
zk::BigArrayHandle filledResult() {
  zk::BigArrayHandle result = resultArray();
  for (int j = 1; j <= kObjects; ++j)
    for (int k = j; k <= kObjects; ++k) {
      const double v = static_cast<double>((j * 7919 + k * 104729) % 100000) / 997;
      zk::putElement(*result, j, k, v);
      zk::putElement(*result, k, j, v);
    }
  return result;
}

std::vector<std::string> objectLabels() {
  std::vector<std::string> labels;
  for (int c = 1; c <= kObjects; ++c) labels.push_back("OBJ" + std::to_string(c));
  return labels;
}

// The matrix file in the default layout (lower half with diagonal, width 9,
// 3 decimals): about 2 million entries, 20 MB.
void matrixFile(benchmark::State& state) {
  zk::settings() = zk::Settings{};
  zk::settings().recomputeDerived();
  zk::BigArrayHandle result = filledResult();
  const std::vector<std::string> labels = objectLabels();
  zk::MatrixFileContent content;
  content.objects = kObjects;
  content.labels = &labels;
  content.title = "Benchmark";
  content.kind = CoefficientKind::Euclidean;
  content.element = [&result](int i, int j) { return zk::getElement(*result, i, j); };
  char name[] = "/tmp/zk_matrix_bench_XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  close(fd);
  for (auto _ : state) {
    platform::OutputFile file;
    if (file.create(name) != 0) state.SkipWithError("cannot create the file");
    zk::writeMatrixFile(file, content);
    if (file.close() != 0) state.SkipWithError("cannot close the file");
  }
  std::remove(name);
}
BENCHMARK(matrixFile)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// The printed result matrix (2000 x 2000 cells) to a report that keeps
// nothing, without screen echo: the formatting cost of the report.
void printedResultMatrix(benchmark::State& state) {
  zk::settings() = zk::Settings{};
  zk::settings().outputDestination = 5;
  zk::settings().screenOutput = false;
  zk::BigArrayHandle result = filledResult();
  const std::vector<std::string> labels = objectLabels();
  zk::Report report;
  report.open(zk::makeNullSink());
  for (auto _ : state) {
    zk::printMatrix(
        report, labels, labels, [&result](int r, int c) { return zk::getElement(*result, r, c); },
        kObjects, kObjects, zk::TableOptions{"EUCLIDEAN DISTANCES ", 9, 3});
  }
}
BENCHMARK(printedResultMatrix)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

}  // namespace
