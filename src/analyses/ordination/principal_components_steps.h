// The numerical steps of principal components analysis, free of screens and
// reports: the adjustment of the variables (pass 1), the title of the
// cross-product matrix, and the normalisation of the loadings. The driver
// (principal_components.h) adds progress texts, tables and the work space.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "analyses/ordination/projection.h"
#include "store/big_array.h"

namespace zk {

// What pass 1 found for one variable.
struct VariableAdjustment {
  double mean = 0;     // 0 when centring is off
  double divisor = 0;  // d; 0 makes every adjusted value 0
};

// Pass 1 for the N values of one variable, in place. T1 = sum of x(j),
// T2 = sum of x(j)^2 (j ascending, from 0); mean = T1 / N (0 when `center`
// is off); d = sqrt(|T2 - T1^2 / N|) when `standardize`, else sqrt(N - 1);
// then x(j) = 0 when d = 0, else (x(j) - mean) / d. N = 0 leaves nothing.
VariableAdjustment adjustVariable(std::span<double> values, bool center, bool standardize);

// Pass 1 over the M rows of X (M x N): each row adjusted in place, its
// values also stored as column i of Xt (N x M). `progress` sees each row
// i = 1..M before it is adjusted.
void adjustVariables(BigArray& x, BigArray& xt, int m, int n, bool center, bool standardize,
                     const RowProgress& progress = {});

// "CENTERED " or "UNCENTERED ", "CORRELATION " (standardized) or
// "COVARIANCE ", then "MATRIX ".
std::string crossProductTitle(bool center, bool standardize);

// The loadings: for each row a = 1..m and each column c of `columns` (the
// eigenvector columns of the axes that pass through the normalisation),
//   s = sum over r = 1..m of V(r, c)^2 (r ascending, from 0, rows above a
//       already scaled);  V(a, c) = V(a, c) * sqrt(1 / s).
// Since every s reads the rows scaled before it, each is summed afresh: the
// columns are copied into plain memory (panels of them when `workBytes` is
// too small for all) and summed side by side, m^2 / 2 multiply-adds per
// column. `progress` sees each row a = 1..m, once per panel.
void normalizeLoadings(BigArray& v, int m, std::span<const int> columns,
                       const RowProgress& progress = {}, int64_t workBytes = kDefaultProductBytes);

}  // namespace zk
