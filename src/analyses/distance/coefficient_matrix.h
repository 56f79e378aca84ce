// The coefficient matrix between all pairs of objects of a data matrix,
// computed fast and with exactly the numbers of pairCoefficient.
//
// The pair loop costs O(N^2 M). To make it fast without changing a bit of the
// results, the objects are read from the data matrix once per block into
// contiguous panels of four objects, descriptor row by descriptor row, and
// the pairs are taken four by four objects at a time: for each row the four
// values of one panel meet the four of the other, so sixteen pairs advance
// together in vector registers. Each pair's sum still runs over its rows in
// ascending order with the operations of its formula, lane by lane, so the
// results do not depend on the tiling or the vector width. What depends on
// one object only is prepared once per block: the square roots of the chord
// distance, and for Pearson's and Spearman's coefficients the running
// deviations dx(r), (r - 1) dx(r) and Sxx of the one-pass formula, so a pair
// costs one product and one division per row. The binary coefficients count
// with presence bitsets (one bit per row) and a population count.
//
// Memory: with no limit (workBytes 0) or when all objects fit in workBytes,
// the data are read once into one block. Otherwise two blocks of objects
// share workBytes (at least four objects each): a block of first objects is
// read, then each block of second objects after it in turn, so the data
// matrix is read about N / blockObjects times over; nothing else grows with
// the data.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "analyses/distance/coefficients.h"
#include "data/matrix_access.h"

namespace zk {

// Receives the value of the pair (j, k), k >= j (object numbers from 1), once
// per pair; the caller stores it at (j, k) and at (k, j). Pairs arrive block
// by block, not in row order.
using CoefficientSink = std::function<void(int j, int k, double value)>;

// Bytes one object takes in a block for `work`'s kind (the workBytes unit).
[[nodiscard]] int64_t coefficientBytesPerObject(const CoefficientWork& work);

// Computes the coefficient of every pair j <= k of the work.objects objects
// of `data` (work.rows rows; for Spearman the ranks left by
// prepareCoefficientWork), hands each to `store`, sets `flags` for cells that
// are not computable, and returns the kind's report title. `progress(j)` is
// called with the first objects of the pairs about to be computed.
std::string_view computeCoefficientMatrix(const CoefficientWork& work, MatrixAccess& data,
                                          NotComputableFlags& flags, const CoefficientSink& store,
                                          const std::function<void(int)>& progress = {},
                                          int64_t workBytes = 0);

}  // namespace zk
