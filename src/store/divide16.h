// Division of 16-bit numbers by a divisor fixed in advance, by one multiply
// and one shift: q = (n * m) >> 32 with m = floor((2^32 - 1) / d) + 1.
// Exact for every numerator 0..65535 and every divisor 1..65535 (the error of
// m against 2^32 / d is below d / 2^32, too small to reach the next integer
// for numerators under 2^16). The page addressing of the big arrays uses it,
// so that an element access costs no hardware division.
#pragma once
#include <cstdint>

namespace zk {

class Divide16 {
 public:
  Divide16() = default;
  // `divisor` 1..65535.
  explicit Divide16(uint32_t divisor)
      : multiplier_(UINT64_C(0xFFFFFFFF) / divisor + 1), divisor_(divisor) {}

  // n / divisor for n 0..65535.
  uint32_t quotient(uint32_t n) const { return static_cast<uint32_t>((n * multiplier_) >> 32); }
  uint32_t divisor() const { return divisor_; }

 private:
  uint64_t multiplier_ = UINT64_C(1) << 32;
  uint32_t divisor_ = 1;
};

}  // namespace zk
