#include "shell/main_loop.h"
#include "shell/run_state.h"
#include "shell/settings.h"
#include "tui/file_prompts.h"

int main() {
  zk::setMenuAction(zk::analysis::ChangeDirectory,
                    [] { zk::enterDrivePath(zk::settings().dataPath); });
  return zk::runZelkshar();
}
