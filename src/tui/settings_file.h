// ZELK.CNF on disk: reading it at start-up and saving the settings from the
// menus, with the program's messages. The text layout itself is in
// core/settings.h.
#pragma once

namespace zk {

// Reads ZELK.CNF (full path in the run state) into settings(); a damaged
// file ends the program with the configuration error report (exit code 0);
// open and close errors go to checkIo.
void readSettings();
// Writes settings() to ZELK.CNF with the "Saving default settings" dialogue.
void saveSettings();

}  // namespace zk
