// Shared set-up of the data-file harnesses: the program's screen on the
// headless terminal and the input as a file in memory (memfd), opened by the
// real input file through /proc/self/fd.
#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/run_state.h"
#include "core/settings.h"
#include "platform/headless_terminal.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "shell/program_state.h"
#include "tui/file_prompts.h"

namespace fuzz {

inline platform::HeadlessTerminal& terminal() {
  static platform::HeadlessTerminal t;
  return t;
}

// The memory file holding the input; its path for the program.
inline std::string memoryFile(const uint8_t* data, size_t size) {
  static int fd = -1;
  if (fd < 0) {
    fd = ::memfd_create("fuzz-input", 0);
    if (fd < 0) std::abort();
    platform::screen().attach(&terminal());
    // Any stop of the program is a finding: libFuzzer sees the abort.
    platform::setExitProcedure([](int, const platform::FaultLocation*) { std::abort(); });
  }
  if (::ftruncate(fd, 0) != 0) std::abort();
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  return "/proc/self/fd/" + std::to_string(fd);
}

// Fresh program state and a queue of answers for the prompts.
inline void freshState() {
  zk::resetProgramState();
  platform::screen().fullWindow();
  terminal().type(std::string(64, '\r'));
  zk::runState().proceed = true;
}

}  // namespace fuzz
