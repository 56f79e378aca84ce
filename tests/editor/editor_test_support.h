// Shared pieces of the data editor tests: a headless terminal that keeps the
// screen (text and colours) at every key read and tells which queued keys
// count as typed ahead, a data set with its values in memory, and a scratch
// directory holding the data file.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "core/settings.h"
#include "data/data_set.h"
#include "editor/data_editor.h"
#include "headless_screen.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "recording_terminal.h"
#include "store/big_array.h"
#include "tui/file_prompts.h"

namespace zk::testing {

// A fresh directory, current while the object lives.
class EditorScratchDir {
 public:
  EditorScratchDir() {
    char tmpl[] = "/tmp/zk-editor-XXXXXX";
    path_ = ::mkdtemp(tmpl);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~EditorScratchDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // The names in the directory, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const auto& e : std::filesystem::directory_iterator(path_))
      n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }

 private:
  std::string path_;
  std::filesystem::path old_;
};

using Cells = std::array<platform::Cell, platform::kScreenColumns * platform::kScreenRows>;

// Keys arrive one at a time as a user types them: a queued key counts as
// typed ahead (keyPressed is true while it waits) only when pushed with
// `ahead`.
class EditorTerminal : public RecordingTerminal {
 public:
  platform::Key readKey() override {
    const auto& s = platform::screen();
    Cells c;
    for (int r = 1; r <= platform::kScreenRows; ++r)
      for (int x = 1; x <= platform::kScreenColumns; ++x)
        c[static_cast<std::size_t>((r - 1) * platform::kScreenColumns + x - 1)] = s.cell(x, r);
    cells.push_back(c);
    if (!ahead_.empty()) ahead_.pop_front();
    return RecordingTerminal::readKey();
  }
  bool keyPressed() override { return !ahead_.empty() && ahead_.front(); }
  void key(platform::Key k, bool ahead = false) {
    push(k);
    ahead_.push_back(ahead);
  }
  void text(const std::string& t, bool ahead = false) {
    for (char c : t) key(platform::keys::ch(c), ahead);
  }
  std::vector<Cells> cells;  // the cells at each key read

 private:
  std::deque<bool> ahead_;
};

class EditorTest : public HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    platform::screen().attach(&term);
    runState().proceed = true;
    runState().currentAnalysis = analysis::ManipulateData;
    inputFileName() = dir / "EDIT.ZKS";
    makeArray(44, 44);
  }

  // Values in memory for data rows and columns 1..rows-1, 1..columns-1.
  void makeArray(int rows, int columns) {
    fitsInMemory = true;
    createBigArray(values, "unused.tmp", 11, 11, (rows + 10) / 11, (columns + 10) / 11, kRealSize,
                   int64_t{1} << 24);
  }

  // A data set of rows x columns with the given labels (blank when short)
  // and values row by row.
  void load(int rows, int columns, std::vector<std::string> rowLabels,
            std::vector<std::string> columnLabels, std::vector<double> v = {}) {
    data = DataSet{};
    data.title = "Test data";
    data.rows = rows;
    data.columns = columns;
    rowLabels.resize(static_cast<std::size_t>(rows), "        ");
    columnLabels.resize(static_cast<std::size_t>(columns), "        ");
    data.rowLabels = rowLabels;
    data.columnLabels = columnLabels;
    for (int i = 1; i <= rows; ++i)
      for (int j = 1; j <= columns; ++j) {
        const std::size_t k = static_cast<std::size_t>((i - 1) * columns + j - 1);
        putElement(*values, i, j, k < v.size() ? v[k] : 0.0);
      }
  }

  void key(platform::Key k, bool ahead = false) { term.key(k, ahead); }
  void keys(std::initializer_list<platform::Key> ks) {
    for (auto k : ks) term.key(k);
  }
  void type(const std::string& t) { term.text(t); }
  // Quits without saving: Esc and Y.
  void quitKeys() {
    term.key(platform::keys::Esc);
    term.key(platform::keys::ch('y'));
  }

  // Runs the editor; the queued keys must end it.
  void edit(int maxRows = 40, int maxColumns = 40) {
    runDataEditor(data, *values, maxRows, maxColumns);
  }

  // The screen at the n-th key read (negative: from the last).
  const Snapshot& at(int n) const {
    return n >= 0 ? term.snapshots.at(static_cast<std::size_t>(n))
                  : term.snapshots.at(term.snapshots.size() + static_cast<std::size_t>(n));
  }
  const Cells& cellsAt(int n) const {
    return n >= 0 ? term.cells.at(static_cast<std::size_t>(n))
                  : term.cells.at(term.cells.size() + static_cast<std::size_t>(n));
  }
  static const platform::Cell& cellOf(const Cells& c, int x, int y) {
    return c[static_cast<std::size_t>((y - 1) * platform::kScreenColumns + x - 1)];
  }
  // Shown in reverse video: the text colour as background.
  static bool reversed(const Cells& c, int x, int y) {
    const platform::Cell& cell = cellOf(c, x, y);
    return cell.bg == (settings().textColor & 7) && cell.fg == settings().backgroundColor;
  }
  // The grid cell (row 1..23, column 1..8) drawn as the cursor at key read n;
  // {0, 0} when none.
  std::pair<int, int> cursorAt(int n) const {
    const Cells& c = cellsAt(n);
    for (int i = 1; i <= 23; ++i)
      for (int j = 1; j <= 8; ++j)
        if (reversed(c, 9 * j + 1, i + 1)) return {i, j};
    return {0, 0};
  }
  // Columns from..to of screen row r at key read n.
  std::string textAt(int n, int r, int from, int to) const {
    std::string row = at(n).row(r);
    row.resize(80, ' ');
    return row.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
  }

  static std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  EditorScratchDir dir;
  EditorTerminal term;
  DataSet data;
  BigArrayHandle values;
};

}  // namespace zk::testing
