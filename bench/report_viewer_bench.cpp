// Opening a report of about 100 MB in the report viewer: the line index is
// built in one pass and only the last page is read, so it should take well
// under a second. Measured on the headless terminal (the viewer opens on the
// last page, Esc leaves), with the bare index beside it, and a search through
// the whole file for a text that is not there.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/headless_terminal.h"
#include "platform/screen.h"
#include "tui/report_viewer.h"

namespace {

constexpr std::size_t kReportBytes = 100u << 20;

std::string benchFileName() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/zk_viewer_bench_" + std::to_string(getpid()) +
         ".out";
}

// Report-like lines: a label and nine numbers in columns of 9, with a blank
// line and a title every 50 rows; a few wide lines. Written once.
const std::string& benchFile() {
  static const std::string name = [] {
    const std::string path = benchFileName();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return std::string();
    std::size_t written = 0;
    char line[256];
    for (long row = 1; written < kReportBytes; ++row) {
      int n = 0;
      if (row % 50 == 0) {
        n = std::snprintf(line, sizeof line, "\nBLOCK %ld\n\n", row / 50);
      } else if (row % 10007 == 0) {
        n = std::snprintf(line, sizeof line, "%-200s\n", "a wide line");
      } else {
        n = std::snprintf(line, sizeof line,
                          "R%-7ld %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f\n", row,
                          row * 0.001, row * 0.002, row * 0.003, row * 0.004, row * 0.005,
                          row * 0.006, row * 0.007, row * 0.008, row * 0.009);
      }
      std::fwrite(line, 1, static_cast<std::size_t>(n), out);
      written += static_cast<std::size_t>(n);
    }
    std::fclose(out);
    return path;
  }();
  return name;
}

void BM_OpenReportInViewer(benchmark::State& state) {
  const std::string& path = benchFile();
  platform::HeadlessTerminal terminal;
  platform::screen().attach(&terminal);
  for (auto _ : state) {
    terminal.push(platform::keys::Esc);
    if (zk::viewReportFile(path) != 0) {
      state.SkipWithError("cannot open the report");
      break;
    }
  }
  platform::screen().attach(nullptr);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kReportBytes));
}
BENCHMARK(BM_OpenReportInViewer)->Unit(benchmark::kMillisecond);

// The line index alone, and the last line read.
void BM_IndexReportLines(benchmark::State& state) {
  const std::string& path = benchFile();
  std::size_t check = 0;
  for (auto _ : state) {
    zk::FileReportLines lines;
    if (lines.open(path) != 0) {
      state.SkipWithError("cannot open the report");
      break;
    }
    check += lines.count() + lines.line(lines.count() - 1).size();
  }
  benchmark::DoNotOptimize(check);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kReportBytes));
}
BENCHMARK(BM_IndexReportLines)->Unit(benchmark::kMillisecond);

// "/" for a text that is in no line: every line read once, in order.
void BM_SearchWholeReport(benchmark::State& state) {
  const std::string& path = benchFile();
  platform::HeadlessTerminal terminal;
  platform::screen().attach(&terminal);
  for (auto _ : state) {
    terminal.push(platform::keys::Home);
    terminal.push(platform::keys::ch('/'));
    terminal.type("NOWHERE\r");
    terminal.push(platform::keys::Esc);
    if (zk::viewReportFile(path) != 0) {
      state.SkipWithError("cannot open the report");
      break;
    }
  }
  platform::screen().attach(nullptr);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kReportBytes));
}
BENCHMARK(BM_SearchWholeReport)->Unit(benchmark::kMillisecond);

struct RemoveBenchFile {
  ~RemoveBenchFile() { std::remove(benchFileName().c_str()); }
} removeBenchFile;

}  // namespace
