// The few places where a lower layer calls up into a higher one, gathered in
// one record: the owner of the higher part fills its hook at start-up (the
// main program) and tests may replace any of them. An unset hook is skipped.
#pragma once
#include <array>

namespace zk {

// The graphics screen of the scatterplots, as the I/O error reporter and the
// exit handler need it: is it shown, switch to text, switch back.
struct GraphicsModeSwitch {
  bool (*active)() = nullptr;
  void (*toText)() = nullptr;
  void (*toGraphics)() = nullptr;
};

struct ProgramHooks {
  GraphicsModeSwitch graphics;
  // F1 in a menu: help page `page` of ZELK.HLP.
  void (*helpPage)(int page) = nullptr;
  // F1 on the main menu (the item) or the title screen (0).
  void (*mainMenuHelp)(int item) = nullptr;
  // "P - Change Program Defaults" in every analysis menu.
  void (*programDefaults)() = nullptr;
  // What main-menu item i (1..10, the analysis codes) runs; the program
  // fills these from the analyses it is built with.
  std::array<void (*)(), 11> menuActions{};
};

ProgramHooks& programHooks();

}  // namespace zk
