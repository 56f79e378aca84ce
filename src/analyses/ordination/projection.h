// Rows of one matrix projected onto chosen columns of another: the scores of
// objects on the kept axes, and cross-product matrices.
//
// Both products are blocked: a block of rows of A and a panel of columns of
// B are copied into packed buffers and multiplied a register tile at a time
// (block_product.h), every cell still summed over j in ascending order, so
// the results are the bits of the plain loop. The packed buffers are held to
// `workBytes` (at least one tile's panel is always taken); within it, the
// fewer panels of B, the fewer times the rows of A are read.
#pragma once
#include <cstdint>
#include <functional>
#include <span>

#include "store/big_array.h"

namespace zk {

// Called with each row i = 1..d before it is computed.
using RowProgress = std::function<void(int row)>;

// Memory for the packed buffers when the caller names none.
inline constexpr int64_t kDefaultProductBytes = int64_t{32} << 20;

// C(i, c) = sum over j = 1..f of B(j, c) * A(i, j) (j ascending, from 0), for
// rows i = 1..d and for the columns c = axis(1) .. axis(g) of the e columns of
// B, where axis(k) = order[k] when order holds a positive entry at k (element
// 0 unused) and k otherwise; an empty order is the identity, and with it and
// g = e this is the whole product A x B. Axes beyond the e columns that
// exist (g > e) are left out. Each row of C is written whole (columns 1..e),
// with 0 in the columns not computed.
//
// Cost d * g * f multiply-adds. Reads the g columns of B once and the rows of
// A once for every panel of B that `workBytes` allows (once when B fits).
// `progress` sees rows 1..d in order once per panel, a block of rows at a
// time just before the block is computed.
void projectOnAxes(BigArray& a, BigArray& b, BigArray& c, int d, int e, int f,
                   std::span<const int> order, int g, const RowProgress& progress = {},
                   int64_t workBytes = kDefaultProductBytes);

// The cross products of the rows of X: C(i, k) = sum over j = 1..f of
// X(k, j) * X(i, j) (j ascending, from 0) for i, k = 1..d. The same bits as
// projectOnAxes(X, Xt, C, d, d, f, {}, d) with Xt the transpose of X, since
// each product is the same two factors, but only the cells with k <= i are
// computed and each is written to (i, k) and (k, i): half the work, and Xt
// is not read. Progress and buffers as projectOnAxes (a panel of B is a
// run of rows of X; row blocks start at the panel's first row).
void crossProducts(BigArray& x, BigArray& c, int d, int f, const RowProgress& progress = {},
                   int64_t workBytes = kDefaultProductBytes);

}  // namespace zk
