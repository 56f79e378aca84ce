// The computations of correspondence analysis, apart from the eigenanalysis
// and the cross products: the check of the totals, the chi-square
// standardisation, the species and site scores under the four weighting
// strategies and the canonical correlations.
//
// M species (rows) by N sites (columns); R(i), C(j) and G are the row,
// column and grand totals of the data as read, before any transformation.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "analyses/ordination/ordination_state.h"
#include "data/data_set.h"
#include "report/report.h"
#include "store/big_array.h"

namespace zk {

// Settings.caWeighting.
enum class CaWeighting : int { None = 1, Percentage = 2, RareSpecies = 3, CommonSpecies = 4 };
// Codes outside 1..4 count as the initial value, Percentage.
[[nodiscard]] CaWeighting caWeightingOf(int code);
// "None", "Percentage", "Rare Species", "Common Species".
[[nodiscard]] std::string caWeightingText(CaWeighting weighting);
// The report-only line of the run: "No adjustment of scores", "Scores
// adjusted to percentage", "Rare species weighted", "Common species weighted".
[[nodiscard]] std::string caWeightingReportLine(CaWeighting weighting);

// The first total that makes the ordination impossible, rows before
// columns: a total of 0, or a negative one (its square root would be
// taken). None: index 0.
struct BadTotal {
  bool isRow = false;
  int index = 0;
  bool negative = false;
};
[[nodiscard]] BadTotal findBadTotal(const DataSet& data);
// " **ERROR**  Row 3 (SP3) has a total of 0." (or "Column", or "has a
// negative total." for a negative one); the second line of the message is
// kOrdinationImpossible (ordination_steps.h).
[[nodiscard]] std::string badTotalText(const BadTotal& bad, const DataSet& data);

// Pass 1 of the similarity matrix: for species i = 1..M (the progress is
// told each i) and sites j = 1..N, e = sqrt(R(i) * C(j)),
// v = X(i, j) / e - e / G, stored at X(i, j) and Xt(j, i). Every total must
// be positive (findBadTotal).
void standardiseChiSquare(BigArray& x, BigArray& xt, const DataSet& data,
                          const std::function<void(int row)>& progress = {});

// The species scores from the eigenvectors in `v` (M x M), in place:
//   None:       the kept axes k = 1..min(M, axesKept), column sortOrder[k]:
//               V(a, c) * sqrt(G / R(a));
//   Percentage: every axis a = 1..M, column sortOrder[a]: V(r, c) / sqrt(R(r))
//               for every r, then (V(r, c) - smallest) / (largest - smallest)
//               * 100; a column whose values are all equal becomes 0;
//   RareSpecies: the kept axes: V(a, c) * G / R(a);
//   CommonSpecies: unchanged (the unit eigenvectors).
// An axis whose eigenvalue is 0 has no variance: its scores are all 0 in
// every weighting (no rescaling to 0..100).
// The progress is told a = 1..M. Returns the axes k (1..min(M, axesKept),
// printed position) whose column was all equal and set to 0.
// `columns` (0: M) is how many columns `v` has: axes whose column lies
// beyond (the small side's axes past the sites, eigenvalue 0) are left to
// the tables, which print them as 0.
std::vector<int> computeSpeciesScores(BigArray& v, const DataSet& data,
                                      const OrdinationState& state, CaWeighting weighting,
                                      const std::function<void(int row)>& progress = {},
                                      int columns = 0);

// The site scores into `s` (N x M): for every kept axis k = 1..min(M,
// axesKept) (the progress is told each k), c = sortOrder[k], for every site
// j = 1..N: t = sum over r = 1..M of X0(r, j) * V(r, c), then
//   Percentage: S(j, c) = t / C(j), the column then rescaled to 0..100 as
//               the species scores (all equal: 0);
//   otherwise:  S(j, c) = t / (sqrt(|eigenvalue|) * C(j)).
// An axis whose eigenvalue is 0 gets zero scores.
// Returns the axes k whose column was all equal and set to 0.
// `columns` as for computeSpeciesScores (V and S have as many).
std::vector<int> computeSiteScores(BigArray& x0, BigArray& v, BigArray& s, const DataSet& data,
                                   const OrdinationState& state, CaWeighting weighting,
                                   const std::function<void(int axis)>& progress = {},
                                   int columns = 0);

// The note written after a score table for the axes whose scores were all
// equal under the percentage weighting: "Scores on axis 3 are all equal and
// are printed as 0." (axes listed as "axes 2, 3"); empty for no axes.
[[nodiscard]] std::string equalScoresNote(const std::vector<int>& axes);

// The canonical correlations of the no-weighting run: a line end, "CANONICAL
// CORRELATIONS BETWEEN SPECIES & SITE SCORES ", a line end, then "AXIS " +
// k in 2 + ": " + sqrt(eigenvalue k) in 6 with 3 decimals for k = 1, 2, ...
// while the eigenvalue is positive and k <= axesKept (and the axis exists),
// and a closing line end.
void writeCanonicalCorrelations(Report& report, const OrdinationState& state);

}  // namespace zk
