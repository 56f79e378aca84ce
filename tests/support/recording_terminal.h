// The headless terminal that keeps the screen as it stood each time the
// program waited for a key, so a test can look at every dialogue it drove.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless_terminal.h"
#include "platform/screen.h"

namespace zk::testing {

// The screen at one key read.
struct Snapshot {
  std::vector<std::string> rows;  // rows[1..25], trailing blanks removed
  int cursorCol = 0, cursorRow = 0;
  platform::CursorShape shape = platform::CursorShape::Underline;
  const std::string& row(int r) const { return rows[static_cast<std::size_t>(r)]; }
  // The 25 rows, each ended by "\n".
  std::string text() const {
    std::string t;
    for (std::size_t r = 1; r < rows.size(); ++r) t += rows[r] + "\n";
    return t;
  }
  bool contains(std::string_view what) const { return text().find(what) != std::string::npos; }
  // The first row (1..25) holding `what`, 0 when none does.
  int rowOf(std::string_view what) const {
    for (std::size_t r = 1; r < rows.size(); ++r)
      if (rows[r].find(what) != std::string::npos) return static_cast<int>(r);
    return 0;
  }
};

class RecordingTerminal : public platform::HeadlessTerminal {
 public:
  platform::Key readKey() override {
    const auto& s = platform::screen();
    Snapshot snap;
    snap.rows.resize(platform::kScreenRows + 1);
    for (int r = 1; r <= platform::kScreenRows; ++r) {
      std::string t = s.rowText(r);
      t.erase(t.find_last_not_of(' ') + 1);
      snap.rows[static_cast<std::size_t>(r)] = t;
    }
    snap.cursorCol = s.cursorScreenCol();
    snap.cursorRow = s.cursorScreenRow();
    snap.shape = s.cursorShape();
    snapshots.push_back(std::move(snap));
    return HeadlessTerminal::readKey();
  }
  // True when `text` stood on the screen at some key read.
  bool sawText(std::string_view text) const {
    for (const Snapshot& s : snapshots)
      if (s.contains(text)) return true;
    return false;
  }
  std::vector<Snapshot> snapshots;
};

}  // namespace zk::testing
