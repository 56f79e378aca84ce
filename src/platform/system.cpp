/*
 * Thin POSIX wrappers for the environment, the working directory, the running program's path,
 * terminal checks and a one-key wait; failures come back as empty strings, io result codes or
 * KeyWait::Failed instead of exceptions.
 */
#include "system.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "io_result.h"

namespace platform {

std::string getEnv(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string currentDirectory() {
  std::vector<char> buf(4096);
  // A path longer than the 4096-byte buffer makes getcwd fail, which gives an empty string.
  if (!getcwd(buf.data(), buf.size())) return {};
  return std::string(buf.data());
}

std::string executablePath() {
  std::vector<char> buf(4096);
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  // readlink adds no terminator, so the returned length bounds the string.
  if (n <= 0) return {};
  return std::string(buf.data(), static_cast<std::size_t>(n));
}

int changeDirectory(const std::string& path) {
  if (path.empty()) return io::PathNotFound;
  if (chdir(path.c_str()) == 0) return io::Ok;
  int e = errno;
  return e == ENOENT ? io::PathNotFound : ioResultFromErrno(e);
}

bool stdoutIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

bool stdinIsTerminal() { return isatty(STDIN_FILENO) != 0; }

KeyWait waitForTerminalKey() {
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return KeyWait::Failed;
  termios raw = saved;
  // ISIG stays set, so Ctrl-C still raises SIGINT; VMIN 1 with VTIME 0 blocks until one byte has
  // come.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return KeyWait::Failed;
  char c = 0;
  const ssize_t n = read(STDIN_FILENO, &c, 1);
  KeyWait result = n == 1 ? KeyWait::Pressed : n == 0 ? KeyWait::EndOfInput : KeyWait::Failed;
  if (result == KeyWait::Pressed) {
    // The rest of a cursor or function key's sequence arrives with it.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
      char rest[32];
      while (read(STDIN_FILENO, rest, sizeof rest) > 0) {
      }
    }
  }
  // Restored on every path once raw mode was set, including a failed or interrupted read.
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return result;
}

}  // namespace platform
