#include "store/divide24.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every 16-bit numerator and a sweep up to 2^24 - 1, against the hardware
// division, for the small divisors (page sides) and a spread of large ones.
TEST(Divide24, MatchesHardwareDivisionBelowTwoToTheTwentyFour) {
  std::vector<uint32_t> divisors;
  for (uint32_t d = 1; d <= 400; ++d) divisors.push_back(d);
  for (uint32_t d : {1021u, 2047u, 2048u, 4095u, 9616u, 10833u, 32767u, 32768u, 65521u, 65535u})
    divisors.push_back(d);
  for (uint32_t d : divisors) {
    const zk::Divide24 div(d);
    ASSERT_EQ(div.divisor(), d);
    auto check = [&](uint32_t n) {
      if (div.quotient(n) != n / d) FAIL() << n << " / " << d << " gave " << div.quotient(n);
    };
    for (uint32_t n = 0; n <= 0xFFFF; ++n) check(n);
    // Around every multiple of d near the top, and a stride through the rest.
    for (uint32_t n = 0x10000; n <= zk::Divide24::kMaxNumerator; n += 4099) check(n);
    for (uint32_t k = zk::Divide24::kMaxNumerator / d; k + 3 > zk::Divide24::kMaxNumerator / d; --k)
      for (uint32_t n : {k * d - 1, k * d, k * d + 1})
        if (n <= zk::Divide24::kMaxNumerator) check(n);
    check(zk::Divide24::kMaxNumerator);
  }
}

}  // namespace
