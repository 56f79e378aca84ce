// The log-factorial evaluated afresh on every call, without the kept sums:
// the reference that logFactorial must match bit for bit (tests and
// benchmarks compare the two).
#pragma once
#include "analyses/diversity/diversity_indices.h"

namespace zk {

// log_b(x) + log_b(x - 1) + ... while the term is >= 1, added in that order from 0.
[[nodiscard]] double summedLogFactorial(double x, LogBase base);
// Stirling's form from 1000 on, else summedLogFactorial: logFactorial's values.
[[nodiscard]] double plainLogFactorial(double x, LogBase base);

}  // namespace zk
