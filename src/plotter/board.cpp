/*
 * Buffers board commands in a 256-slot ring and hands them to a consumer in one piece whenever the
 * ring fills or drain() is called; toFile's consumer appends each piece to the board file.
 */
#include "plotter/board.h"

#include <cstdio>
#include <memory>

#include "platform/system.h"

namespace klados {

ProcessorBoard::ProcessorBoard(Consumer consume) : consume_(std::move(consume)) {}

ProcessorBoard ProcessorBoard::toFile() {
  std::string name = platform::getEnv("KLADOS_BOARD");
  if (name.empty()) name = "KLADOS.BRD";
  ProcessorBoard board([name](std::string_view bytes) {
    // Reopened in append mode and closed again for each piece taken.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(name.c_str(), "ab"), &std::fclose);
    if (!f) return false;
    return std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size() &&
           std::fflush(f.get()) == 0;
  });
  board.fileName_ = name;
  return board;
}

void ProcessorBoard::put(char c) {
  // Full ring: the board runs until it has made room.
  while (read_ == static_cast<uint8_t>(write_ + 1)) drain();
  ring_[write_] = c;
  write_ = static_cast<uint8_t>(write_ + 1);
}

void ProcessorBoard::send(std::string_view command) {
  for (char c : command) put(c);
  put(' ');
}

void ProcessorBoard::drain() {
  std::string taken;
  while (read_ != write_) {
    taken += ring_[read_];
    read_ = static_cast<uint8_t>(read_ + 1);
  }
  // Characters leave the ring even when storing fails; failed_ then stays set.
  if (!taken.empty() && !consume_(taken)) failed_ = true;
}

}  // namespace klados
