/*
 * Implements the plain side of the coefficients: the texts table, the not-computable flags, the
 * one-pass preparation, and pairCoefficient with its binary helpers. prepareCoefficientWork must
 * run first, because pairCoefficient reads the vectors it fills and, for Spearman, the ranks it
 * writes back into the data. Each early not-computable result goes through notComputable, which
 * flags one object and returns the marker. Any other non-finite value is caught at the end of
 * pairCoefficient and flagged on object j.
 */
#include "analyses/distance/coefficients.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "analyses/distance/coefficients_internal.h"
#include "report/sorting.h"

namespace zk {

namespace {

// One entry per kind in code order, so kind code c is read at index c - 1; the four strings follow
// the field order of CoefficientTexts.
constexpr std::array<CoefficientTexts, kCoefficientKinds> kTexts = {{
    {"A - Euclidean Distance", "Euclidean Dist.", "EUCLIDEAN DISTANCES ", " - EUCLID"},
    {"B - Squared Euclidean Distance", "Squared Euclidean Dist.", "SQUARED EUCLIDEAN DISTANCES ",
     " - SEUCLID"},
    {"C - Standardized Euclidean Distance", "Standardized Euclidean Dist.",
     "STANDARDIZED EUCLIDEAN DISTANCES ", " - STEUCLID"},
    {"D - Cosine \xE9 (Normalized Euclid.) Distance", "Cosine \xE9 Dist.",
     "COSINE THETA (NORMALIZED EUCLIDEAN) DISTANCES ", " - COSINE"},
    {"E - Manhatten Distance", "Manhatten Dist.", "MANHATTAN DISTANCES ", " - MANHAT"},
    {"F - Canberra Distance", "Canberra Dist.", "CANBERRA DISTANCES ", " - CANBER "},
    {"G - Chord Distance", "Chord Dist.", "CHORD DISTANCES ", " - CHORD"},
    {"H - Chi-Squared Distance", "Chi-Squared Dist.", "CHI-SQUARED DISTANCES ", " - CHISQR"},
    {"I - Average Distance", "Average Dist.", "AVERAGE DISTANCES ", " - AVERAGE"},
    {"J - Mean Character Difference", "Mean Character Diff.", "MEAN CHARACTER DIFFERENCE",
     " - MEANCHAR"},
    {"A - Pearson Product Moment Coefficient", "Pearson Coeff.",
     "PEARSON PRODUCT MOMENT CORRELATION COEFFICIENT ", " - PEARS  "},
    {"B - Spearman Rank Order Coefficient", "Spearman Coeff.",
     "SPEARMAN RANK ORDER CORRELATION COEFFICIENT ", " - SPEAR "},
    {"C - Percent Similarity", "Percent Simil.", "PERCENT SIMILARITY ", " - PERCENT"},
    {"D - Gower General Similarity Coefficient", "Gower Coeff.",
     "GOWER GENERAL SIMILARITY COEFFICIENT ", " - GOWER "},
    {"E - Sorensen's Coefficient (=Dice's Coefficient)", "Sorensen's Coeff.",
     "SORENSEN'S COEFFICIENT (=DICE'S COEFFICIENT)", " - SOREN"},
    {"F - Jaccard's Coefficient", "Jaccard's Coeff.", "JACCARD'S COEFFICIENT ", " - JACCA"},
    {"G - Simple Matching Coefficient", "Simple Matching Coeff.", "SIMPLE MATCHING COEFFICIENT",
     " - MATCH"},
    {"H - Yule Coefficient", "Yule Coeff.", "YULE COEFFICIENT", " - YULE"},
}};

// Object or row number counted from 1 to vector index, so object 1 is at 0.
size_t at(int numberFromOne) { return static_cast<size_t>(numberFromOne - 1); }

}  // namespace

// Codes 11 to 18, Pearson through Yule, are similarities; 1 to 10 are distances.
bool isSimilarity(CoefficientKind kind) { return static_cast<int>(kind) >= 11; }

const CoefficientTexts& coefficientTexts(CoefficientKind kind) {
  int code = static_cast<int>(kind);
  // A code outside 1..18 falls back to the Euclidean entry instead of reading past the table.
  if (code < 1 || code > kCoefficientKinds) code = 1;
  return kTexts[static_cast<size_t>(code - 1)];
}

void NotComputableFlags::clear(int objects) {
  any = false;
  // A zero or negative count leaves an empty vector, and every entry starts unflagged.
  object.assign(static_cast<size_t>(objects > 0 ? objects : 0), 0);
}

void NotComputableFlags::flag(int objectNumber) {
  // any is set even for a number below 1, which marks no object. A number beyond the vector first
  // grows it with zeros, so flagging object 5 of a three-object vector gives size 5.
  any = true;
  if (objectNumber < 1) return;
  if (static_cast<size_t>(objectNumber) > object.size()) object.resize(at(objectNumber) + 1, 0);
  object[at(objectNumber)] = 1;
}

int NotComputableFlags::flaggedCount() const {
  int n = 0;
  for (uint8_t f : object) n += f != 0;
  return n;
}

DescriptorKind classifyDescriptor(std::string_view label) {
  // Only a '_' as second character opens the binary or multistate classes: "B_x" is binary, while
  // "B" or "Bx" stays quantitative.
  if (label.size() < 2 || label[1] != '_') return DescriptorKind::Quantitative;
  if (label[0] == 'B' || label[0] == 'b') return DescriptorKind::Binary;
  if (label[0] == 'M' || label[0] == 'm') return DescriptorKind::Multistate;
  return DescriptorKind::Quantitative;
}

CoefficientWork prepareCoefficientWork(CoefficientKind kind, MatrixAccess& data, int rows,
                                       int objects, std::span<const std::string> rowLabels,
                                       const std::function<void(int)>& progress) {
  CoefficientWork work;
  work.kind = kind;
  work.rows = rows;
  work.objects = objects;
  const size_t m = static_cast<size_t>(rows > 0 ? rows : 0);
  const size_t n = static_cast<size_t>(objects > 0 ? objects : 0);
  std::vector<double> x(m);

  switch (kind) {
    case CoefficientKind::StandardizedEuclidean: {
      // Per row, a running mean and sum of squared deviations over the objects.
      std::vector<double> mean(m, 0.0), squares(m, 0.0);
      // For one row with values 2 then 4: c = 1 gives d = 2, mean 2 and squares 0. Then c = 2
      // gives d = 2, mean 3 and squares += 1 * 4 / 2 = 2, so s = sqrt(2 / 1) ≈ 1.414.
      for (int c = 1; c <= objects; ++c) {
        data.getColumn(1, c, x);
        const double cm1 = c - 1;
        const double cc = c;
        for (size_t r = 0; r < m; ++r) {
          const double d = x[r] - mean[r];
          mean[r] = (cm1 * mean[r] + x[r]) / cc;
          squares[r] += cm1 * (d * d) / cc;
        }
      }
      work.rowSpread.assign(m, 0.0);
      // A single object has no spread: every row counts as constant.
      if (objects > 1) {
        for (size_t r = 0; r < m; ++r) work.rowSpread[r] = std::sqrt(squares[r] / (objects - 1));
      }
      break;
    }
    case CoefficientKind::Cosine:
      work.columnSquareSum.assign(n, 0.0);
      for (int c = 1; c <= objects; ++c) {
        data.getColumn(1, c, x);
        double q = 0;
        for (double v : x) q += v * v;
        work.columnSquareSum[at(c)] = q;
      }
      break;
    case CoefficientKind::ChiSquared:
      work.rowTotal.assign(m, 0.0);
      for (int c = 1; c <= objects; ++c) {
        data.getColumn(1, c, x);
        for (size_t r = 0; r < m; ++r) work.rowTotal[r] += x[r];
      }
      break;
    case CoefficientKind::Chord:
      // An object is marked when any of its values is below 0; pairCoefficient uses the mark only
      // to choose which object to flag for a non-finite chord distance.
      work.negative.assign(n, 0);
      for (int c = 1; c <= objects; ++c) {
        data.getColumn(1, c, x);
        for (double v : x) work.negative[at(c)] |= v < 0;
      }
      break;
    case CoefficientKind::Spearman:
      for (int c = 1; c <= objects; ++c) {
        if (progress) progress(c);
        data.getColumn(1, c, x);
        // The ranks replace the column in the data, so every later read of these columns, the pair
        // computation included, sees ranks rather than raw values.
        rankValues(x, true);
        data.putColumn(1, c, x);
      }
      break;
    case CoefficientKind::Gower: {
      work.rowKind.assign(m, DescriptorKind::Quantitative);
      for (size_t r = 0; r < m; ++r) {
        // Rows past the end of rowLabels stay quantitative; each row adds to exactly one of the
        // three counts, so they sum to M.
        const DescriptorKind d =
            r < rowLabels.size() ? classifyDescriptor(rowLabels[r]) : DescriptorKind::Quantitative;
        work.rowKind[r] = d;
        if (d == DescriptorKind::Binary) ++work.binaryRows;
        if (d == DescriptorKind::Multistate) ++work.multistateRows;
        if (d == DescriptorKind::Quantitative) ++work.quantitativeRows;
      }
      std::vector<double> largest(m, -1E30), smallest(m, 1E30);
      for (int c = 1; c <= objects; ++c) {
        data.getColumn(1, c, x);
        for (size_t r = 0; r < m; ++r) {
          if (x[r] > largest[r]) largest[r] = x[r];
          if (x[r] < smallest[r]) smallest[r] = x[r];
        }
      }
      // Binary and multistate rows keep range 0, since only quantitative rows divide by a range.
      work.rowRange.assign(m, 0.0);
      for (size_t r = 0; r < m; ++r) {
        if (work.rowKind[r] == DescriptorKind::Quantitative)
          work.rowRange[r] = largest[r] - smallest[r];
      }
      break;
    }
    default:
      break;
  }
  return work;
}

std::vector<std::string> gowerReportLines(const CoefficientWork& work) {
  if (work.binaryRows == 0 && work.multistateRows == 0)
    return {"All variables treated as quantitative."};
  return {formatInteger(work.binaryRows) + " variables treated as binary.",
          formatInteger(work.multistateRows) + " variables treated as multistate.",
          formatInteger(work.quantitativeRows) + " variables treated as quantitative."};
}

namespace {

double notComputable(NotComputableFlags& flags, int objectNumber) {
  // Flags the object and returns the marker, so callers can return it directly and skip the final
  // finiteness check.
  flags.flag(objectNumber);
  return NotComputable;
}

struct TwoByTwo {
  int64_t a = 0, b = 0, c = 0, d = 0;
};

// Any non-zero value, negatives included, counts as present. Each row lands in exactly one count,
// so a + b + c + d equals the rows compared.
TwoByTwo countPresence(std::span<const double> x, std::span<const double> y) {
  TwoByTwo t;
  for (size_t r = 0; r < x.size(); ++r) {
    const bool px = x[r] != 0;
    const bool py = y[r] != 0;
    if (px && py) ++t.a;
    if (px && !py) ++t.b;
    if (!px && py) ++t.c;
    if (!px && !py) ++t.d;
  }
  return t;
}

}  // namespace

// With a = 3, b = 1, c = 2, d = 4: Sorensen gives 6 / 9 ≈ 0.667, Jaccard 3 / 6 = 0.5, simple
// matching 7 / 10 = 0.7, and Yule (12 - 2) / (12 + 2) ≈ 0.714. A zero denominator gives 0 for
// Sorensen, Jaccard and Yule.
double binaryCoefficient(CoefficientKind kind, int64_t a, int64_t b, int64_t c, int64_t d) {
  switch (kind) {
    case CoefficientKind::Sorensen: {
      const int64_t den = 2 * a + b + c;
      return den == 0 ? 0.0 : static_cast<double>(2 * a) / static_cast<double>(den);
    }
    case CoefficientKind::Jaccard: {
      const int64_t den = a + b + c;
      return den == 0 ? 0.0 : static_cast<double>(a) / static_cast<double>(den);
    }
    case CoefficientKind::SimpleMatching:
      // With no rows this is 0 / 0, a NaN, which pairCoefficient then flags on object j.
      return static_cast<double>(a + d) / static_cast<double>(a + b + c + d);
    case CoefficientKind::Yule: {
      const int64_t ad = a * d;
      const int64_t bc = b * c;
      return ad + bc == 0 ? 0.0 : static_cast<double>(ad - bc) / static_cast<double>(ad + bc);
    }
    default:
      return 0.0;
  }
}

double pairCoefficient(std::span<const double> x, std::span<const double> y, int j, int k,
                       const CoefficientWork& work, NotComputableFlags& flags) {
  // Only the common length is compared, while the averaging kinds still divide by work.rows.
  const size_t m = x.size() < y.size() ? x.size() : y.size();
  double s = 0;
  double value = 0;
  switch (work.kind) {
    case CoefficientKind::Euclidean:
    case CoefficientKind::SquaredEuclidean:
    case CoefficientKind::AverageDistance:
      for (size_t r = 0; r < m; ++r) {
        const double d = x[r] - y[r];
        s += d * d;
      }
      // Average distance divides by M before the root: squared differences summing to 8 over 2
      // rows give sqrt(4) = 2.
      value = work.kind == CoefficientKind::Euclidean          ? std::sqrt(s)
              : work.kind == CoefficientKind::SquaredEuclidean ? s
                                                               : std::sqrt(s / work.rows);
      break;
    case CoefficientKind::StandardizedEuclidean:
      for (size_t r = 0; r < m; ++r) {
        // A row whose value is the same for every object has spread 0 and is skipped rather than
        // divided by.
        if (work.rowSpread[r] != 0) {
          const double q = (x[r] - y[r]) / work.rowSpread[r];
          s += q * q;
        }
      }
      value = std::sqrt(s);
      break;
    case CoefficientKind::Cosine: {
      const double qj = work.columnSquareSum[at(j)];
      const double qk = work.columnSquareSum[at(k)];
      if (qj * qk == 0) return notComputable(flags, qj == 0 ? j : k);
      for (size_t r = 0; r < m; ++r) s += x[r] * y[r];
      // p is the cosine of the angle between the two columns, and sqrt(2 - 2p) is the distance
      // between their unit-length versions; the same direction gives p = 1 and distance 0.
      const double p = s / std::sqrt(qj * qk);
      double t = 2 - 2 * p;
      if (t < 0) t = 0;  // identical or proportional objects, rounded
      value = std::sqrt(t);
      break;
    }
    case CoefficientKind::Manhattan:
    case CoefficientKind::MeanCharacterDifference:
      for (size_t r = 0; r < m; ++r) s += std::fabs(x[r] - y[r]);
      value = work.kind == CoefficientKind::Manhattan ? s : s / work.rows;
      break;
    case CoefficientKind::Canberra:
      for (size_t r = 0; r < m; ++r) {
        const bool zx = x[r] == 0;
        const bool zy = y[r] == 0;
        // Rows where both values are 0 add nothing, and a row with exactly one 0 adds exactly 1.
        // Two non-zero values summing to 0 give an infinite term, which is flagged at the end.
        if (zx && zy) continue;
        s += (zx || zy) ? 1.0 : std::fabs(x[r] - y[r]) / (x[r] + y[r]);
      }
      value = s;
      break;
    case CoefficientKind::Chord:
      for (size_t r = 0; r < m; ++r) {
        // The root of a negative value is NaN, which makes the whole sum non-finite.
        const double d = std::sqrt(x[r]) - std::sqrt(y[r]);
        s += d * d;
      }
      value = std::sqrt(s);
      // Negative data: the object with the negative value, j when both have one.
      if (!std::isfinite(value))
        return notComputable(flags, work.negative[at(k)] && !work.negative[at(j)] ? k : j);
      break;
    case CoefficientKind::ChiSquared:
      for (size_t r = 0; r < m; ++r) {
        if (work.rowTotal[r] != 0) {
          const double d = x[r] - y[r];
          s += d * d / work.rowTotal[r];
        }
      }
      value = std::sqrt(s);
      break;
    case CoefficientKind::Pearson:
    case CoefficientKind::Spearman: {
      // The diagonal returns 1 before any test, so a constant column is never flagged against
      // itself.
      if (j == k) return 1.0;
      double mx = 0, my = 0, sxx = 0, syy = 0, sxy = 0;
      // Running sums of squared and cross deviations: for x = 1, 2, 3 the steps add 0, then 0.5,
      // then 2 * 2.25 / 3 = 1.5. That gives Sxx = 2, the squared deviations from the mean 2.
      for (size_t i = 0; i < m; ++i) {
        const double rm1 = static_cast<double>(i);  // r - 1
        const double r = static_cast<double>(i + 1);
        const double dx = x[i] - mx;
        const double dy = y[i] - my;
        mx = (rm1 * mx + x[i]) / r;
        my = (rm1 * my + y[i]) / r;
        sxx += rm1 * dx * dx / r;
        syy += rm1 * dy * dy / r;
        sxy += rm1 * dx * dy / r;
      }
      if (sxx * syy == 0) return notComputable(flags, sxx == 0 ? j : k);
      value = sxy / std::sqrt(sxx * syy);
      break;
    }
    case CoefficientKind::PercentSimilarity: {
      double total = 0;
      for (size_t r = 0; r < m; ++r) {
        s += x[r] < y[r] ? x[r] : y[r];
        total += x[r] + y[r];
      }
      // Twice the summed minima over the summed values, as a percent: x = (1, 3) and y = (2, 1)
      // give 200 * 2 / 7 ≈ 57.14. Two all-zero objects count as identical, so they get 100.
      value = total == 0 ? 100.0 : 200 * s / total;
      break;
    }
    case CoefficientKind::Gower: {
      int count = 0;
      for (size_t r = 0; r < m; ++r) {
        switch (work.rowKind[r]) {
          case DescriptorKind::Binary:
            // A binary row counts only when at least one object is present, so joint absences
            // neither add nor count.
            if (x[r] != 0 && y[r] != 0) s = s + 1;
            if (x[r] != 0 || y[r] != 0) ++count;
            break;
          case DescriptorKind::Multistate:
            ++count;
            if (x[r] == y[r]) s = s + 1;
            break;
          case DescriptorKind::Quantitative:
            ++count;
            // A constant quantitative row counts as full agreement. Otherwise s + 1 is formed
            // before the scaled difference is subtracted, an order that fixes the rounding.
            if (work.rowRange[r] == 0)
              s = s + 1;
            else
              s = s + 1 - std::fabs(x[r] - y[r]) / work.rowRange[r];
            break;
        }
      }
      // Happens only when every row is binary and both objects are 0 in all of them.
      if (count == 0) return notComputable(flags, j);
      value = s / count;
      break;
    }
    case CoefficientKind::Sorensen:
    case CoefficientKind::Jaccard:
    case CoefficientKind::SimpleMatching:
    case CoefficientKind::Yule: {
      const TwoByTwo t = countPresence(x.first(m), y.first(m));
      value = binaryCoefficient(work.kind, t.a, t.b, t.c, t.d);
      break;
    }
  }
  // Catches what the cases above let through, such as Canberra's infinite terms and overflow of
  // huge data.
  if (!std::isfinite(value)) return notComputable(flags, j);
  return value;
}

}  // namespace zk
