// Pieces shared by the plain pair coefficient and the matrix computation.
#pragma once
#include <cstdint>

#include "analyses/distance/coefficients.h"

namespace zk {

// Sorensen, Jaccard, simple matching or Yule from the two-by-two counts: a
// rows where both objects are present (not 0), b only the first, c only the
// second, d neither. The products a * d and b * c are exact integers.
[[nodiscard]] double binaryCoefficient(CoefficientKind kind, int64_t a, int64_t b, int64_t c,
                                       int64_t d);

}  // namespace zk
