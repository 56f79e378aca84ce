// Shared pieces of the text-interface tests: a headless terminal that keeps
// a picture of the screen each time a key is read (so a test can look at a
// dialogue while it waits, before it clears itself away), and a scratch
// directory that is the current directory while a test runs.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "headless_screen.h"
#include "platform/headless_terminal.h"
#include "platform/screen.h"
#include "platform/system.h"
#include "recording_terminal.h"

namespace zk::testing {

class TuiTest : public HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    platform::screen().attach(&rec);
  }
  void keys(std::initializer_list<platform::Key> ks) {
    for (auto k : ks) rec.push(k);
  }
  void type(const std::string& text) { rec.type(text); }
  // The screen at the n-th key read (0-based); negative counts from the last.
  const Snapshot& at(int n) const {
    return n >= 0 ? rec.snapshots.at(n) : rec.snapshots.at(rec.snapshots.size() + n);
  }
  RecordingTerminal rec;
};

// A fresh directory, current while the object lives.
class ScratchDir {
 public:
  ScratchDir() {
    char tmpl[] = "/tmp/zk-tui-XXXXXX";
    path_ = ::mkdtemp(tmpl);
    old_ = platform::currentDirectory();
    EXPECT_EQ(::chdir(path_.c_str()), 0);
  }
  ~ScratchDir() {
    (void)::chdir(old_.c_str());
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  void file(const std::string& name, const std::string& content = "x") const {
    std::ofstream(*this / name, std::ios::binary) << content;
  }
  void dir(const std::string& name) const { std::filesystem::create_directories(*this / name); }

 private:
  std::string path_, old_;
};

}  // namespace zk::testing
