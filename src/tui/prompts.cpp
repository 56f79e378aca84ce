#include "tui/prompts.h"

#include "platform/screen.h"
#include "tui/colours.h"

namespace zk {

void pressAnyKey() {
  auto& s = platform::screen();
  s.writeLine();
  s.write("Press any key to continue...");
  (void)readKey();
}

}  // namespace zk
