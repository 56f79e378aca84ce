// The random input order of clustering: the programs' own generator, its
// seed from the time of day, and the exchange shuffle of the scan order.
#pragma once
#include <cstdint>
#include <span>

#include "platform/clock.h"

namespace zk {

// The 32-bit linear congruential generator
//   seed <- seed * 134775813 + 1 (mod 2^32)   (multiplier 08088405 hex).
class RandomGenerator {
 public:
  explicit RandomGenerator(uint32_t seed = 0) : seed_(seed) {}

  // Steps the generator once and returns the new seed.
  uint32_t step() {
    seed_ = seed_ * UINT32_C(134775813) + 1u;
    return seed_;
  }
  // A draw from 1..n (n >= 1): steps, then (seed div 65536) mod n + 1.
  int draw(int n) { return static_cast<int>((step() >> 16) % static_cast<uint32_t>(n)) + 1; }

  uint32_t seed() const { return seed_; }

 private:
  uint32_t seed_;
};

// The seed from a time of day: hour * 256 + minute in the low 16 bits,
// second * 256 + hundredths of a second in the high 16 bits.
[[nodiscard]] uint32_t randomSeedFromTime(const platform::DateTime& time);

// For i = 1..n in turn, draws j from 1..n and exchanges order(i) and
// order(j) (n = order.size(); order(i) is order[i - 1]). Each position is
// exchanged with a uniformly drawn one, as the programs have always done; it
// is not a Fisher-Yates shuffle and not every permutation is equally likely.
void shuffleInputOrder(std::span<int> order, RandomGenerator& generator);

}  // namespace zk
