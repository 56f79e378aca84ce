// Test fixture for the whole road of an analysis on the headless screen:
// fresh settings and run state, a fixed clock, an empty data directory of
// the test's own, queued keys, a terminal that keeps every screen the
// program waited on, and golden-file comparison of what it wrote.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/headless_terminal.h"
#include "platform/screen.h"
#include "recording_terminal.h"
#include "shell/program_state.h"
#include "tui/colours.h"
#include "tui/file_prompts.h"

namespace zk::testing {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Every occurrence of `from` in `text` replaced by `to`.
inline std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

#ifdef ZK_GOLDEN_DIR
// Compares `text` with golden file `name`; a difference is kept as
// <TempDir>/<name>.actual for inspection.
inline void expectGolden(const std::string& text, const std::string& name) {
  const std::string golden = readFile(std::string(ZK_GOLDEN_DIR "/") + name);
  if (text != golden)
    std::ofstream(::testing::TempDir() + name + ".actual", std::ios::binary) << text;
  EXPECT_TRUE(text == golden) << "differs from " << name << "; written to "
                              << ::testing::TempDir() + name + ".actual";
}
#endif

class AnalysisRunTest : public ::testing::Test {
 protected:
  // Call from SetUp: `analysisCode` as currentAnalysis, the clock fixed at
  // `clock`, work files named from `workStem` ("090503" gives 090503a.tmp ...),
  // a data directory <TempDir>/<dirName>_<pid>.
  void startAnalysis(int analysisCode, platform::DateTime clock, const std::string& workStem,
                     const std::string& dirName) {
    platform::screen().reset();
    platform::screen().attach(&terminal);
    resetProgramState();
    runState().menuLevel = 1;
    runState().currentAnalysis = analysisCode;
    runState().workFileNames = {workStem + "a.tmp", workStem + "b.tmp", workStem + "c.tmp",
                                workStem + "d.tmp"};
    while (windowDepth() > 0) popWindow(25);
    setBaseColours(settings().textColor, settings().backgroundColor);
    platform::screen().fullWindow();
    platform::setFixedClock(clock);
    dir = fs::path(::testing::TempDir()) / (dirName + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    settings().dataPath = dir.string();
    ::unsetenv("ZELK_MEMORY");
  }
  void TearDown() override {
    ::unsetenv("ZELK_MEMORY");
    platform::setFixedClock(std::nullopt);
    (void)inputFile().close();
    platform::screen().attach(nullptr);
    fs::remove_all(dir);
  }

  void keys(std::initializer_list<platform::Key> ks) {
    for (auto k : ks) terminal.push(k);
  }
  void type(const std::string& text) { terminal.type(text); }

  // Runs `driver` with the keys queued; all of them must be used.
  void runAnalysis(void (*driver)()) {
    runState().proceed = true;
    driver();
    EXPECT_EQ(terminal.pending(), 0u) << "keys left over";
  }
  // The work files left in the data directory.
  int workFilesLeft() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".tmp") ++n;
    return n;
  }

  RecordingTerminal terminal;
  fs::path dir;
};

}  // namespace zk::testing
