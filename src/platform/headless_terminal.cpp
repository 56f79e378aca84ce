/*
 * Serves keys from the queue in the order they were pushed or typed, and throws once it is empty.
 */
#include "headless_terminal.h"

namespace platform {

Key HeadlessTerminal::readKey() {
  if (keys_.empty()) throw HeadlessKeysExhausted();
  Key k = keys_.front();
  keys_.pop_front();
  return k;
}

void HeadlessTerminal::type(std::string_view text) {
  for (char c : text) keys_.push_back(Key{static_cast<uint8_t>(c), 0});
}

}  // namespace platform
