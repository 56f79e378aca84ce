// The device behind the text screen: shows the cells and reads keys.
// Two backends: curses (a real terminal) and headless (tests).
#pragma once
#include "keys.h"

namespace platform {

class Screen;

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Shows the screen's cells, cursor position and cursor shape.
  virtual void present(const Screen& screen) = 0;
  // Waits for one key.
  virtual Key readKey() = 0;
  // True when a key is waiting (does not wait).
  virtual bool keyPressed() = 0;
  virtual void bell() = 0;
  // Gives the terminal back to the shell. `lastScreen` is left visible there
  // (the text of the screen up to the cursor row), as a text screen would keep it.
  virtual void shutdown(const Screen* lastScreen) = 0;
};

}  // namespace platform
