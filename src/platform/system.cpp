#include "system.h"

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
  if (!getcwd(buf.data(), buf.size())) return {};
  return std::string(buf.data());
}

std::string executablePath() {
  std::vector<char> buf(4096);
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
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

}  // namespace platform
