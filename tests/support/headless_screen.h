// Test fixture: the program's screen on the headless terminal, with fresh
// settings, run state and window stack; keys are queued, rows read as text.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/run_state.h"
#include "core/settings.h"
#include "platform/headless_terminal.h"
#include "platform/screen.h"
#include "shell/program_state.h"
#include "tui/colours.h"

namespace zk::testing {

class HeadlessScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::screen().reset();
    platform::screen().attach(&terminal);
    resetProgramState();
    runState().menuLevel = 1;
    while (windowDepth() > 0) popWindow(25);
    setBaseColours(settings().textColor, settings().backgroundColor);
    platform::screen().fullWindow();
  }
  void TearDown() override { platform::screen().attach(nullptr); }

  // Screen row (1..25) with trailing blanks removed.
  static std::string row(int r) {
    std::string t = platform::screen().rowText(r);
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
  }
  // Columns from..to (1-based, inclusive) of a row.
  static std::string cells(int r, int from, int to) {
    return platform::screen().rowText(r).substr(from - 1, to - from + 1);
  }
  void keys(std::initializer_list<platform::Key> ks) {
    for (auto k : ks) terminal.push(k);
  }
  void type(const std::string& text) { terminal.type(text); }

  platform::HeadlessTerminal terminal;
};

}  // namespace zk::testing
