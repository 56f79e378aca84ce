// Rows of one matrix projected onto chosen columns of another: the scores of
// objects on the kept axes, and cross-product matrices.
#pragma once
#include <functional>
#include <span>

#include "store/big_array.h"

namespace zk {

// Called with each row i = 1..d before it is computed.
using RowProgress = std::function<void(int row)>;

// product(i, c) = sum over j = 1..inner of axes(j, c) * rows(i, j) (j
// ascending, from 0), for rows i = 1..rowCount and for the columns
// c = axis(1) .. axis(axesWanted) of the axisCount columns of `axes`, where
// axis(k) = order[k] when order holds a positive entry at k (element 0
// unused) and k otherwise; an empty order is the identity, and with it and
// axesWanted = axisCount this is the whole product rows x axes. Axes beyond
// the axisCount columns that exist (axesWanted > axisCount) are left out.
// Each row of `product` is written whole (columns 1..axisCount), with 0 in
// the columns not computed.
//
// Reads each row of `rows` once and, for every row, the axesWanted columns of
// `axes` (column runs); cost rowCount * axesWanted * inner multiply-adds.
void projectOnAxes(BigArray& rows, BigArray& axes, BigArray& product, int rowCount, int axisCount,
                   int inner, std::span<const int> order, int axesWanted,
                   const RowProgress& progress = {});

}  // namespace zk
