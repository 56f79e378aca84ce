#include "platform/printer.h"

#include <sys/wait.h>

#include <csignal>
#include <cstdlib>

#include "platform/io_result.h"

namespace platform {

Printer::Printer(std::string envName, std::string defaultFile)
    : envName_(std::move(envName)), defaultFile_(std::move(defaultFile)) {}

Printer::~Printer() { close(); }

std::string Printer::destination() const {
  const char* value = std::getenv(envName_.c_str());
  if (value == nullptr || *value == '\0') return defaultFile_;
  return value;
}

bool Printer::ready() {
  if (file_ != nullptr) return true;
  const std::string dest = destination();
  if (!dest.empty() && dest[0] == '|') {
    // A command that ends early must give a write fault, not kill the program.
    std::signal(SIGPIPE, SIG_IGN);
    std::fflush(nullptr);
    file_ = ::popen(dest.c_str() + 1, "w");
    isPipe_ = true;
  } else {
    file_ = std::fopen(dest.c_str(), "ab");
    isPipe_ = false;
  }
  return file_ != nullptr;
}

int Printer::write(std::string_view bytes) {
  if (!ready()) return io::DeviceWriteFault;
  if (bytes.empty()) return io::Ok;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() ||
      std::fflush(file_) != 0) {
    return io::DeviceWriteFault;
  }
  return io::Ok;
}

int Printer::close() {
  if (file_ == nullptr) return io::Ok;
  int rc = 0;
  if (isPipe_) {
    // A print command that fails (exits non-zero or is killed) is a write
    // fault like a failed write.
    const int status = ::pclose(file_);
    rc = (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ? -1 : 0;
  } else {
    rc = std::fclose(file_);
  }
  file_ = nullptr;
  return rc == 0 ? io::Ok : io::DeviceWriteFault;
}

}  // namespace platform
