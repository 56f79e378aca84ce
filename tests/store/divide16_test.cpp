#include "store/divide16.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every 16-bit numerator against the hardware division, for all small
// divisors (page sides) and a spread of large ones.
TEST(Divide16, MatchesHardwareDivisionForEverySixteenBitNumerator) {
  std::vector<uint32_t> divisors;
  for (uint32_t d = 1; d <= 1100; ++d) divisors.push_back(d);
  for (uint32_t d :
       {2047u, 2048u, 3333u, 4095u, 4096u, 10833u, 21845u, 32767u, 32768u, 65521u, 65535u})
    divisors.push_back(d);
  for (uint32_t d : divisors) {
    const zk::Divide16 div(d);
    ASSERT_EQ(div.divisor(), d);
    for (uint32_t n = 0; n <= 0xFFFF; ++n) {
      if (div.quotient(n) != n / d) {
        FAIL() << n << " / " << d << " gave " << div.quotient(n);
      }
    }
  }
}

}  // namespace
