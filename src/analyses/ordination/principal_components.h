// Principal components analysis (main-menu A): the rows of the data (after
// the optional transposition) are the M variables, the columns the N
// objects. The analysis forms the M x M cross products of the adjusted
// variables (a correlation, covariance or uncentred cross-product matrix),
// extracts its eigenvalues and eigenvectors, and reports the eigenvalue
// table, the eigenvectors as component loadings, the component scores of the
// objects and, on request, the raw data sorted by the first component.
//
// Matrices of one run, in work-file slots a, b and c:
//   X  M x N  (a)  the data, then the adjusted values;
//   Xt N x M  (b)  the adjusted values transposed;
//   C  M x M  (c)  the cross products, destroyed by the eigenanalysis;
//   V  M x M  (a)  the eigenvectors, then the loadings;
//   S  N x M  (c)  the scores (only the kept axes' columns are meaningful).
// In memory V and S reuse the arrays of X and C (created with p x p pages);
// with work files the arrays are flushed, disposed of and reopened between
// the steps so that at most three are open at once.
#pragma once
#include "report/option_menus.h"

namespace zk {

// The "Analytical Defaults" menu of the analysis (row 10, column 13, at least
// 55 x 14): O, F transform, T transpose, C centre, D standardize, E minimum
// eigenvalue, A accuracy, then P, Q, R, S. The record lives for the program.
AnalyticalDefaults& principalComponentsDefaults();
// The menu as at program start (no remembered choice).
void resetPrincipalComponentsDefaults();

// The whole analysis from the input file prompt to "ANALYSIS FINISHED";
// returns to the main menu in every case.
void runPrincipalComponents();

}  // namespace zk
