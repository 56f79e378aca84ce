// Rows of one matrix projected onto chosen columns of another: the scores of
// objects on the kept axes, and cross-product matrices.
#pragma once
#include <functional>
#include <span>

#include "store/big_array.h"

namespace zk {

// Called with each row i = 1..d before it is computed.
using RowProgress = std::function<void(int row)>;

// C(i, c) = sum over j = 1..f of B(j, c) * A(i, j) (j ascending, from 0), for
// rows i = 1..d and for the columns c = axis(1) .. axis(g) of the e columns of
// B, where axis(k) = order[k] when order holds a positive entry at k (element
// 0 unused) and k otherwise; an empty order is the identity, and with it and
// g = e this is the whole product A x B. Axes beyond the e columns that
// exist (g > e) are left out. Each row of C is written whole (columns 1..e),
// with 0 in the columns not computed.
//
// Reads each row of A once and, for every row, the g columns of B (column
// runs); cost d * g * f multiply-adds.
void projectOnAxes(BigArray& a, BigArray& b, BigArray& c, int d, int e, int f,
                   std::span<const int> order, int g, const RowProgress& progress = {});

}  // namespace zk
