// The eighteen distance and similarity coefficients between the objects of a
// data matrix: their kinds and texts, the working values computed once before
// the pairs, the not-computable marker with its per-object flags, and the
// coefficient of one pair written plainly (the reference that the fast matrix
// computation in coefficient_matrix.h reproduces bit for bit).
//
// Objects are the columns of the data matrix, descriptors its rows: the
// coefficient of objects j and k compares column j (x) with column k (y) over
// the rows r = 1 .. M. Every sum runs over r in ascending order and every
// formula is evaluated in the order it is written, so the numbers do not
// depend on the machine or on how the pairs are scheduled.
//
// Not computable. A cell whose value cannot be calculated holds
// NotComputable, and one of its two objects is flagged (a flagged object is
// left out of matrix files):
//   Cosine      Q(j) x Q(k) = 0: object j when Q(j) = 0, else object k
//               (an all-zero object is not computable even with itself);
//   Pearson, Spearman  Sxx x Syy = 0, j != k: j when Sxx = 0, else k;
//   Gower       no row counts (every row binary, both objects 0 in all): j;
//   any kind    a value that is not a finite number: Canberra with
//               x(r) + y(r) = 0 for two non-zero values, the chord distance of
//               negative data (object j when column j holds a negative value,
//               else k), overflow of huge data: object j.
// Two rounding artefacts are settled instead: cosine's 2 - 2p is taken as 0
// when rounding makes it negative, and the standardized Euclidean distance of
// a single object (N = 1, no spread to divide by) treats every row as constant.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/number_format.h"
#include "data/matrix_access.h"

namespace zk {

// Settings.coefficient; 1..10 distances, 11..18 similarities.
enum class CoefficientKind : uint8_t {
  Euclidean = 1,
  SquaredEuclidean,
  StandardizedEuclidean,
  Cosine,
  Manhattan,
  Canberra,
  Chord,
  ChiSquared,
  AverageDistance,
  MeanCharacterDifference,
  Pearson,
  Spearman,
  PercentSimilarity,
  Gower,
  Sorensen,
  Jaccard,
  SimpleMatching,
  Yule,
};
inline constexpr int kCoefficientKinds = 18;

// The value stored in a cell that cannot be calculated (9.9E36).
inline constexpr double NotComputable = kNotComputable;

[[nodiscard]] bool isSimilarity(CoefficientKind kind);

// The texts of a kind, in code page 437 (the cosine's theta is byte 0xE9).
// Trailing blanks belong to the texts.
struct CoefficientTexts {
  std::string_view menuEntry;     // "A - Euclidean Distance"
  std::string_view defaultsName;  // "Euclidean Dist." (after "Default: ")
  std::string_view reportTitle;   // "EUCLIDEAN DISTANCES "
  std::string_view fileTag;       // " - EUCLID" (end of a matrix file's title)
};
[[nodiscard]] const CoefficientTexts& coefficientTexts(CoefficientKind kind);

// Which objects had a not-computable cell. Owned by the distance analysis,
// cleared before each run.
struct NotComputableFlags {
  bool any = false;
  std::vector<uint8_t> object;  // object[c - 1] for object c

  void clear(int objects);
  void flag(int objectNumber);
  [[nodiscard]] bool isFlagged(int objectNumber) const {
    return objectNumber >= 1 && static_cast<size_t>(objectNumber) <= object.size() &&
           object[static_cast<size_t>(objectNumber - 1)] != 0;
  }
  [[nodiscard]] int flaggedCount() const;
};

// Gower's class of a descriptor, from the first two characters of its row
// label in upper case: "B_" binary, "M_" multistate, anything else quantitative.
enum class DescriptorKind : uint8_t { Quantitative, Binary, Multistate };
[[nodiscard]] DescriptorKind classifyDescriptor(std::string_view label);

// The working values of one run, computed in one pass over the data before
// any pair (each only for the kinds that use it; vectors are indexed from 0,
// row r at [r - 1], object c at [c - 1]).
struct CoefficientWork {
  CoefficientKind kind = CoefficientKind::Euclidean;
  int rows = 0;                         // M, descriptors
  int objects = 0;                      // N
  std::vector<double> rowSpread;        // StandardizedEuclidean: sample SD s(r) over the objects
  std::vector<double> columnSquareSum;  // Cosine: Q(c) = sum over r of x(r, c)^2
  std::vector<double> rowTotal;         // ChiSquared: R(r) = sum over c of x(r, c)
  std::vector<DescriptorKind> rowKind;  // Gower
  std::vector<double> rowRange;         // Gower: G(r), largest minus smallest (quantitative rows)
  std::vector<uint8_t> negative;        // Chord: the object has a negative value
  int binaryRows = 0, multistateRows = 0, quantitativeRows = 0;  // Gower
};

// One pass over the data matrix (M rows, N objects as columns):
//   StandardizedEuclidean  s(r) by the one-pass update over c = 1 .. N:
//        d = x - mean; mean = ((c - 1) * mean + x) / c; S = S + (c - 1) * d^2 / c;
//        s(r) = sqrt(S / (N - 1)), and 0 when N = 1;
//   Cosine Q(c); ChiSquared R(r); Chord the negative flags;
//   Spearman  each column replaced in `data` by the ranks of its values with
//        tied values getting their mean rank (progress(c) before each column);
//   Gower  rowKind from `rowLabels` (rowLabels[r - 1]; a missing label is
//        quantitative) and G(r) over c with the search starting from -1E30
//        for the largest and +1E30 for the smallest value.
// Cost O(M N), plus O(M log M) per column for Spearman.
[[nodiscard]] CoefficientWork prepareCoefficientWork(CoefficientKind kind, MatrixAccess& data,
                                                     int rows, int objects,
                                                     std::span<const std::string> rowLabels,
                                                     const std::function<void(int)>& progress = {});

// Gower's classification lines for the report: "All variables treated as
// quantitative." when every row is quantitative, else the three lines
// "<nb> variables treated as binary.", "<nm> ... multistate.", "<nq> ...
// quantitative.". The caller writes a blank line before them.
[[nodiscard]] std::vector<std::string> gowerReportLines(const CoefficientWork& work);

// The coefficient of objects j and k (numbers from 1), x being column j and
// y column k (M values each; Spearman: the ranks). The diagonal j = k goes
// through the same formulas, except that Pearson and Spearman give exactly 1.
// Sets `flags` for a not-computable cell (see the top of this file). Plain
// and slow (O(M) with a division or two per row); the matrix computation
// gives the same bits faster.
[[nodiscard]] double pairCoefficient(std::span<const double> x, std::span<const double> y, int j,
                                     int k, const CoefficientWork& work, NotComputableFlags& flags);

}  // namespace zk
