// The real terminal through ncursesw: draws changed cells (code page 437 as
// Unicode on UTF-8 terminals, ASCII look-alikes elsewhere), maps the 16
// colours and blink, sets the cursor shape, and decodes key bytes itself.
#pragma once
#include <memory>

#include "terminal.h"

namespace platform {

class CursesTerminal : public Terminal {
 public:
  // Starts curses on the controlling terminal and waits (with a message)
  // while the terminal is smaller than 80 x 25. Returns null, with a reason
  // in `why`, when there is no usable terminal; Esc while waiting for a
  // larger window also gives null.
  static std::unique_ptr<CursesTerminal> open(std::string* why);
  ~CursesTerminal() override;

  void present(const Screen& screen) override;
  Key readKey() override;
  bool keyPressed() override;
  void bell() override;
  void shutdown(const Screen* lastScreen) override;

 private:
  CursesTerminal() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
