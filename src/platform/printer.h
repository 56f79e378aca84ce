// The printer as a byte destination. Where the bytes go is chosen by an
// environment variable whose name the program gives (ZELK_PRINTER for
// ZELKSHAR, KLADOS_PRINTER for KLADOS):
//   "|command"  the command is started through the shell and its standard
//               input receives the bytes;
//   any other   a file the bytes are appended to;
//   unset/empty the program's default file (ZELK.PRN, KLADOS.PRN) in the
//               current directory.
// The destination is opened on first use and stays open until close(); the
// printer "is ready" when it can be opened. A write that fails is a device
// write fault (I/O result 160); nothing is retried.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

class Printer {
 public:
  // `envName` is read on every open, so tests may change it between runs.
  Printer(std::string envName, std::string defaultFile);
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // The destination text in effect now ("|cmd" or a file name).
  std::string destination() const;
  // Opens the destination when it is not open yet; true when it is open.
  [[nodiscard]] bool ready();
  // Sends the bytes as they are. Returns the I/O result: 0, or 160 when the
  // destination cannot be opened or the write fails.
  [[nodiscard]] int write(std::string_view bytes);
  // Flushes and closes (waits for a command to finish). Returns 0, or 160
  // when that fails or the command exits with a status other than 0.
  int close();
  bool isOpen() const { return file_ != nullptr; }

 private:
  std::string envName_;
  std::string defaultFile_;
  std::FILE* file_ = nullptr;
  bool isPipe_ = false;
};

}  // namespace platform
