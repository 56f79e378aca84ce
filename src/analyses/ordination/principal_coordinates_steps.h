// The computations of principal coordinates analysis, apart from the
// eigenanalysis: the double centring of the similarity or distance matrix,
// the scaling of the eigenvectors into principal coordinates, and the report
// line that tells how far the matrix is from Euclidean.
#pragma once
#include <functional>
#include <string>

#include "analyses/ordination/ordination_state.h"
#include "store/big_array.h"

namespace zk {

// Called with the pass (1 or 2) and the row before the row is worked on.
using CentringProgress = std::function<void(int pass, int row)>;

// Turns the n x n matrix `d` in place into the double-centred matrix B.
// Pass 1, row by row (i ascending, then j ascending): a = D(i, j), for
// distances (holdsSimilarities false) a = -0.5 * a * a (0 stays 0),
// similarities as they are; D(i, j) = a; R(i) += a, C(j) += a, G += a, each
// sum starting from 0 and taken in that order. Pass 2: D(i, j) =
// ((D(i, j) - R(i) / n) - C(j) / n) + G / (n * n), with n * n formed as an
// integer. Cost: two reads and two writes per element, row runs.
void centreSimilarityMatrix(BigArray& d, int n, bool holdsSimilarities,
                            const CentringProgress& progress = {});

// Eigenvectors into principal coordinates: for every row a = 1..n (the
// progress is told each a) and every kept axis k = 1..min(axesKept, n), the
// element (a, sortOrder[k]) of `v` is multiplied by sqrt(|eigenvalue k|);
// axes whose eigenvalue is 0 (no variance) become 0.
void scalePrincipalCoordinates(BigArray& v, int n, const OrdinationState& state,
                               const std::function<void(int row)>& progress = {});

// The sums of the negative and of the positive eigenvalues of all n axes
// (k ascending).
struct EigenvalueSigns {
  double negative = 0;
  double positive = 0;
};
[[nodiscard]] EigenvalueSigns eigenvalueSigns(const OrdinationState& state);

// The line written after the eigenvalue table when some eigenvalue is
// negative, empty otherwise: "NEGATIVE EIGENVALUES SUM TO " + their sum
// (3 decimals) + " (" + its magnitude as a percentage of the sum of the
// positive eigenvalues (2 decimals; asterisks when there is no positive one)
// + "% OF THE POSITIVE SUM)".
[[nodiscard]] std::string negativeEigenvalueLine(const OrdinationState& state);

}  // namespace zk
