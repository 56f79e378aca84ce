// Test backend: keys come from a queue; the cells are read from the Screen.
// Running out of queued keys throws HeadlessKeysExhausted, which ends the
// test that forgot a key instead of letting it hang.
#pragma once
#include <deque>
#include <stdexcept>
#include <string_view>

#include "terminal.h"

namespace platform {

struct HeadlessKeysExhausted : std::runtime_error {
  HeadlessKeysExhausted() : std::runtime_error("headless terminal: no more queued keys") {}
};

class HeadlessTerminal : public Terminal {
 public:
  void present(const Screen&) override { ++presents_; }
  Key readKey() override;
  bool keyPressed() override { return !keys_.empty(); }
  void bell() override { ++bells_; }
  void shutdown(const Screen*) override {}

  void push(Key k) { keys_.push_back(k); }
  // Each character is one ordinary key ('\r' is Enter, '\x1b' Esc).
  void type(std::string_view text);
  void clear() { keys_.clear(); }
  std::size_t pending() const { return keys_.size(); }
  int bells() const { return bells_; }
  int presents() const { return presents_; }

 private:
  std::deque<Key> keys_;
  int bells_ = 0;
  int presents_ = 0;
};

}  // namespace platform
