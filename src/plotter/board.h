// The graphics processor board: a 256-byte command ring that KLADOS fills and
// the board drains. Every command is ASCII text followed by one blank; while
// the ring is full (the read index equals the write index + 1, modulo 256)
// the writer waits for the board to take characters.
//
// On Linux the board is ours: its consumer appends the commands it takes to
// a file, named by the environment variable KLADOS_BOARD (default KLADOS.BRD
// in the current directory). The program is single-threaded, so waiting for
// room means letting the board run: it takes everything in the ring.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace klados {

class ProcessorBoard {
 public:
  // `consume` receives the characters the board takes, in order; it returns
  // false when it could not store them (the board file cannot be written).
  using Consumer = std::function<bool(std::string_view)>;
  explicit ProcessorBoard(Consumer consume);
  // A board whose commands go to $KLADOS_BOARD or KLADOS.BRD (appended).
  static ProcessorBoard toFile();

  // Puts `command` and a blank into the ring, waiting for room as needed.
  void send(std::string_view command);
  // Lets the board take everything still in the ring (end of a drawing).
  void drain();

  uint8_t writeIndex() const { return write_; }
  uint8_t readIndex() const { return read_; }
  // True once the consumer failed to store characters.
  bool failed() const { return failed_; }
  // The board file in use (toFile boards), for messages.
  const std::string& fileName() const { return fileName_; }

 private:
  void put(char c);

  std::array<char, 256> ring_{};
  uint8_t write_ = 0;
  uint8_t read_ = 0;
  Consumer consume_;
  bool failed_ = false;
  std::string fileName_;
};

}  // namespace klados
