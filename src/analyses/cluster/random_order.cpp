/*
 * Builds the generator seed from clock fields and shuffles the scan order in place.
 */
#include "analyses/cluster/random_order.h"

#include <utility>

namespace zk {

uint32_t randomSeedFromTime(const platform::DateTime& time) {
  // Hour 13, minute 5 gives low = 13 * 256 + 5 = 3333.
  const auto low = static_cast<uint32_t>((time.hour * 256 + time.minute) & 0xFFFF);
  const auto high = static_cast<uint32_t>((time.second * 256 + time.hundredths) & 0xFFFF);
  return (high << 16) | low;
}

void shuffleInputOrder(std::span<int> order, RandomGenerator& generator) {
  const int n = static_cast<int>(order.size());
  for (int i = 1; i <= n; ++i) {
    const int j = generator.draw(n);
    // draw is 1-based, hence j - 1; when j equals i nothing moves.
    std::swap(order[static_cast<std::size_t>(i - 1)], order[static_cast<std::size_t>(j - 1)]);
  }
}

}  // namespace zk
