// Reading a raw data file of 2000 rows by 1000 columns (about 20 MB) with
// the program's reader, against a bare strtod loop over the same bytes
// already in memory (no file, no checks, no storing). The reader should stay
// within twice the bare loop's time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "core/run_state.h"
#include "core/settings.h"
#include "data/data_reader.h"
#include "data/data_set.h"
#include "store/big_array.h"
#include "store/work_space.h"
#include "tui/file_prompts.h"

namespace {

constexpr int kRows = 2000;
constexpr int kColumns = 1000;

std::string benchFileName() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/zk_reader_bench_" + std::to_string(getpid()) +
         ".zks";
}

// The file as the data writers lay it out: "%9.3f " per value, a line end
// after every row. Seeded, so every run reads the same bytes.
const std::string& benchFile() {
  static const std::string name = [] {
    const std::string path = benchFileName();
    std::mt19937 random(20261212);
    std::uniform_real_distribution<double> value(0.0, 9999.0);
    std::ofstream out(path, std::ios::binary);
    out << "* " << kRows << ' ' << kColumns << " Reader benchmark\n";
    char cell[32];
    for (int i = 0; i < kRows; ++i) {
      std::string line;
      for (int j = 0; j < kColumns; ++j) {
        std::snprintf(cell, sizeof cell, "%9.3f ", value(random));
        line += cell;
      }
      line += '\n';
      out << line;
    }
    return path;
  }();
  return name;
}

const std::string& benchBytes() {
  static const std::string bytes = [] {
    std::ifstream in(benchFile(), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }();
  return bytes;
}

void BM_ReadRawData(benchmark::State& state) {
  const std::string& path = benchFile();
  zk::settings().transposeData = false;
  zk::runState().currentAnalysis = zk::analysis::Diversity;
  zk::fitsInMemory = true;
  const zk::PageGeometry g = zk::computePageGeometry(kRows, kColumns, false);
  zk::BigArrayHandle array;
  zk::createBigArray(array, "unused.tmp", g.pageSide, g.pageSide, g.pagesDown, g.pagesAcross,
                     zk::kRealSize, int64_t{1} << 32);
  double check = 0;
  for (auto _ : state) {
    zk::runState().proceed = true;
    if (zk::inputFile().open(path) != 0) {
      state.SkipWithError("cannot open the data file");
      break;
    }
    zk::DataSet data;
    zk::parseDataHeader(data);
    zk::readRawData(data, *array);
    (void)zk::inputFile().close();
    if (!zk::runState().proceed) {
      state.SkipWithError("the reader stopped");
      break;
    }
    check += data.grandTotal;
  }
  benchmark::DoNotOptimize(check);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(benchBytes().size()));
}
BENCHMARK(BM_ReadRawData)->Unit(benchmark::kMillisecond);

// The bare loop: strtod from value to value over the bytes in memory.
void BM_StrtodBaseline(benchmark::State& state) {
  const std::string& bytes = benchBytes();
  const char* const body = bytes.c_str() + bytes.find('\n') + 1;
  double check = 0;
  for (auto _ : state) {
    const char* p = body;
    double sum = 0;
    for (int k = 0; k < kRows * kColumns; ++k) {
      char* end = nullptr;
      sum += std::strtod(p, &end);
      p = end;
    }
    check += sum;
  }
  benchmark::DoNotOptimize(check);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_StrtodBaseline)->Unit(benchmark::kMillisecond);

struct RemoveBenchFile {
  ~RemoveBenchFile() { std::remove(benchFileName().c_str()); }
} removeBenchFile;

}  // namespace
