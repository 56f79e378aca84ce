// Rows of one matrix projected onto chosen columns of another: the scores of
// objects on the kept axes, and cross-product matrices.
//
// Both products are blocked: a block of `rows` and a panel of columns of
// `axes` are copied into packed buffers and multiplied a register tile at a time
// (block_product.h), every cell still summed over j in ascending order, so
// the results are the bits of the plain loop. The packed buffers are held to
// `workBytes` (at least one tile's panel is always taken); within it, the
// fewer panels of `axes`, the fewer times `rows` is read.
#pragma once
#include <cstdint>
#include <functional>
#include <span>

#include "store/big_array.h"

namespace zk {

// Called with each row i = 1..rowCount before it is computed.
using RowProgress = std::function<void(int row)>;

// Memory for the packed buffers when the caller names none.
inline constexpr int64_t kDefaultProductBytes = int64_t{32} << 20;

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
// Cost rowCount * axesWanted * inner multiply-adds. Reads the axesWanted
// columns of `axes` once and the rows of `rows` once for every panel of
// `axes` that `workBytes` allows (once when they fit). `progress` sees rows
// 1..rowCount in order once per panel, a block of rows at a time just before
// the block is computed.
void projectOnAxes(BigArray& rows, BigArray& axes, BigArray& product, int rowCount, int axisCount,
                   int inner, std::span<const int> order, int axesWanted,
                   const RowProgress& progress = {}, int64_t workBytes = kDefaultProductBytes);

// The cross products of the rows of X: product(i, k) = sum over j =
// 1..inner of X(k, j) * X(i, j) (j ascending, from 0) for i, k =
// 1..rowCount. The same bits as projectOnAxes(X, Xt, product, rowCount,
// rowCount, inner, {}, rowCount) with Xt the transpose of X, since each term
// is the same two factors, but only the cells with k <= i are computed and
// each is written to (i, k) and (k, i): half the work, and Xt is not read.
// Progress and buffers as projectOnAxes (a panel is a run of rows of X; row
// blocks start at the panel's first row).
void crossProducts(BigArray& x, BigArray& product, int rowCount, int inner,
                   const RowProgress& progress = {}, int64_t workBytes = kDefaultProductBytes);

}  // namespace zk
