/*
 * Loads the settings at start-up from the configuration file whose path is in the run state, and
 * writes them back from the menus. A damaged file records the failure in ioState, shows two lines
 * in the error colour and halts. Open, write and close failures go to checkIo. The whole settings
 * text is built in memory before the file is opened.
 */
#include "tui/settings_file.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/run_state.h"
#include "core/settings.h"
#include "platform/io_result.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "tui/colours.h"
#include "tui/io_check.h"
#include "tui/prompts.h"

namespace zk {

void readSettings() {
  const std::string& path = runState().configPath;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A failed open can leave errno at 0, so ENOENT is passed in its place and checkIo never
    // receives errno 0 for a file that did not open.
    checkIo(platform::ioResultFromErrno(errno ? errno : ENOENT));
    return;
  }
  SettingsReadResult r = readSettingsFrom(in, settings());
  if (!r.ok) {
    ioState().ioResultCode = r.ioResult;
    ioState().ioFailed = true;
    auto& s = platform::screen();
    beep();
    s.writeLine();
    toggleErrorColour();
    s.writeLine("Error found in configuration file.");
    s.writeLine("Delete file " + path + " and restart program.");
    toggleErrorColour();
    s.writeLine();
    platform::halt(0);
  }
}

void saveSettings() {
  auto& s = platform::screen();
  restoreBaseColours();
  pushWindow(10, true);
  s.writeLine();
  s.writeLine("Saving default settings to ZELK.CNF.  Please wait...");
  std::ostringstream text;
  writeSettingsTo(text, settings());
  const std::string& path = runState().configPath;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    checkIo(platform::ioResultFromErrno(errno));
  } else {
    const std::string& t = text.str();
    // A short write takes its result from errno. The file is closed either way, and a write error
    // is reported in preference to a close error.
    int w =
        std::fwrite(t.data(), 1, t.size(), f) == t.size() ? 0 : platform::ioResultFromErrno(errno);
    int c = std::fclose(f) == 0 ? 0 : platform::ioResultFromErrno(errno);
    checkIo(w ? w : c);
  }
  popWindow(10);
}

}  // namespace zk
