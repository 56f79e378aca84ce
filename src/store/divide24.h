// Division of numbers below 2^24 by a divisor fixed in advance, by one
// multiply and one shift: q = (n * m) >> 40 with m = floor((2^40 - 1) / d) + 1.
// Exact for every numerator 0..2^24 - 1 and every divisor 1..65535: m exceeds
// 2^40 / d by less than 1, so n * m / 2^40 exceeds n / d by less than
// n / 2^40 < 1 / 65536 <= 1 / d, too little to reach the next integer; and
// n * m < 2^24 * 2^40 never overflows. The page addressing of the big arrays
// uses it (rows and columns up to kMaxExtent, page sides up to 65535), so that
// an element access costs no hardware division.
#pragma once
#include <cstdint>

namespace zk {

class Divide24 {
 public:
  static constexpr uint32_t kMaxNumerator = (UINT32_C(1) << 24) - 1;
  static constexpr uint32_t kMaxDivisor = 65535;

  Divide24() = default;
  // `divisor` 1..65535.
  explicit Divide24(uint32_t divisor)
      : multiplier_(((UINT64_C(1) << 40) - 1) / divisor + 1), divisor_(divisor) {}

  // n / divisor for n 0..kMaxNumerator.
  uint32_t quotient(uint32_t n) const { return static_cast<uint32_t>((n * multiplier_) >> 40); }
  uint32_t divisor() const { return divisor_; }

 private:
  uint64_t multiplier_ = UINT64_C(1) << 40;
  uint32_t divisor_ = 1;
};

}  // namespace zk
