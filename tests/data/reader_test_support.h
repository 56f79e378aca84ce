// Shared pieces of the data-file reader tests: the headless screen with a
// picture taken at every key the program waits for (its messages end with
// "Press any key"), the fixture files of tests/fixtures/data, and in-memory
// big arrays to read into.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/run_state.h"
#include "headless_screen.h"
#include "platform/headless_terminal.h"
#include "platform/screen.h"
#include "store/big_array.h"
#include "store/work_space.h"
#include "tui/file_prompts.h"

namespace zk::testing {

// The 25 screen rows (index 1..25), trailing blanks removed.
using ScreenRows = std::vector<std::string>;

inline ScreenRows currentRows() {
  ScreenRows rows(platform::kScreenRows + 1);
  for (int r = 1; r <= platform::kScreenRows; ++r) {
    std::string t = platform::screen().rowText(r);
    t.erase(t.find_last_not_of(' ') + 1);
    rows[r] = t;
  }
  return rows;
}

class SnapshotTerminal : public platform::HeadlessTerminal {
 public:
  platform::Key readKey() override {
    snapshots.push_back(currentRows());
    return HeadlessTerminal::readKey();
  }
  std::vector<ScreenRows> snapshots;
};

// Where `block` stands as consecutive rows of `rows` (its first line found
// first); empty text when it does, else what differs.
inline std::string findBlock(const ScreenRows& rows, const std::vector<std::string>& block) {
  for (size_t r = 1; r < rows.size(); ++r) {
    if (rows[r] != block.front()) continue;
    for (size_t k = 0; k < block.size(); ++k) {
      if (r + k >= rows.size() || rows[r + k] != block[k])
        return "row " + std::to_string(r + k) + " is \"" +
               (r + k < rows.size() ? rows[r + k] : "") + "\", expected \"" + block[k] + "\"";
    }
    return {};
  }
  std::string all;
  for (size_t r = 1; r < rows.size(); ++r) all += "\n  |" + rows[r];
  return "\"" + block.front() + "\" not on the screen:" + all;
}

inline bool onScreen(const ScreenRows& rows, const std::string& line) {
  for (size_t r = 1; r < rows.size(); ++r)
    if (rows[r] == line) return true;
  return false;
}

inline std::string fixturePath(const std::string& name) {
  return std::string(ZK_DATA_FIXTURES) + "/" + name;
}

class ReaderTest : public HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    platform::screen().attach(&rec);
    filePrompts().creatingNew = false;
    runState().proceed = true;
    runState().currentAnalysis = analysis::Diversity;
  }
  void TearDown() override {
    (void)inputFile().close();
    HeadlessScreenTest::TearDown();
  }
  void openFixture(const std::string& name) {
    ASSERT_EQ(inputFile().open(fixturePath(name)), 0) << name;
  }
  void type(const std::string& text) { rec.type(text); }
  void keys(std::initializer_list<platform::Key> ks) {
    for (auto k : ks) rec.push(k);
  }
  // The screen at the last key the program waited for.
  const ScreenRows& lastWait() const { return rec.snapshots.back(); }

  // An array held in memory covering rows x columns (from 1).
  static BigArrayHandle makeArray(int rows, int columns) {
    fitsInMemory = true;
    const PageGeometry g = computePageGeometry(rows, columns, false);
    BigArrayHandle a;
    createBigArray(a, "unused.tmp", g.pageSide, g.pageSide, g.pagesDown, g.pagesAcross, kRealSize,
                   int64_t{1} << 30);
    return a;
  }

  SnapshotTerminal rec;
};

}  // namespace zk::testing
