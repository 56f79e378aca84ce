/*
 * Tests the distance and similarity coefficients along two paths and checks that they agree.
 * computeMatrix runs the blocked, possibly multithreaded computeCoefficientMatrix, which hands
 * each pair to a callback. plainMatrix calls pairCoefficient for each pair j <= k in turn. Both
 * first call prepareCoefficientWork, which can rewrite the data in place (Spearman replaces values
 * with ranks), so each run gets its own copy of the data. The tests cover hand-worked values,
 * diagonals, all-zero and constant objects, NotComputable cells with their per-object flags, Gower
 * row classes, that each pair is delivered once, and bit-for-bit agreement between the two paths
 * under any work budget and thread count.
 */
#include "analyses/distance/coefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "analyses/distance/coefficient_matrix.h"
#include "data/matrix_access.h"
#include "platform/parallel.h"

namespace zk {
namespace {

using Kind = CoefficientKind;

// A data matrix given object by object (each inner vector one column).
DenseMatrix fromObjects(const std::vector<std::vector<double>>& objects) {
  // Each inner vector becomes one column, so n objects over m rows give an m x n matrix. The row
  // count is taken from the first object, so `objects` must not be empty.
  const int n = static_cast<int>(objects.size());
  const int m = static_cast<int>(objects.front().size());
  DenseMatrix data(m, n);
  for (int c = 1; c <= n; ++c)
    for (int r = 1; r <= m; ++r) data.put(r, c, objects[c - 1][r - 1]);
  return data;
}

// Copies column c, starting at row 1, into a vector sized to the current row count. It reads the
// data after prepareCoefficientWork has run, so for Spearman it sees the ranks, not the raw
// values.
std::vector<double> column(DenseMatrix& data, int c) {
  std::vector<double> x(static_cast<size_t>(data.rows()));
  data.getColumn(1, c, x);
  return x;
}

// The full N x N result of a run, as the distance analysis stores it.
struct Result {
  // Number of objects; the grids below are n x n and row-major.
  int n = 0;
  // Each cell starts at -12345, so a pair that is never written shows up in any comparison.
  std::vector<double> cells;
  // Only the position (j, k) as the callback passed it is counted. The mirror position stays 0,
  // which lets a test tell which order of the pair was delivered.
  std::vector<int> deliveries;  // how often each pair j <= k was handed over
  // One flag byte per object, plus `any`, set when a value could not be computed.
  NotComputableFlags flags;
  // Indices start at 1, row by row: with n = 3, (2, 3) reads cells[5].
  double operator()(int j, int k) const { return cells[static_cast<size_t>((j - 1) * n + k - 1)]; }
};

// `data` is taken by value because preparing the work can rewrite it; every call starts from
// untouched values.
Result computeMatrix(Kind kind, DenseMatrix data, std::vector<std::string> labels = {},
                     int64_t workBytes = 0) {
  Result result;
  result.n = data.columns();
  result.cells.assign(static_cast<size_t>(result.n * result.n), -12345.0);
  result.deliveries.assign(static_cast<size_t>(result.n * result.n), 0);
  // Sizes and resets the flags to one per object before any pair is computed.
  result.flags.clear(result.n);
  // Must come before the computation: it fixes the per-kind work (row statistics, Gower row
  // classes from `labels`) and, for Spearman, ranks the columns of `data` in place.
  const CoefficientWork work =
      prepareCoefficientWork(kind, data, data.rows(), data.columns(), labels);
  // The callback stores v in both triangles, so the grid is symmetric even though each pair
  // arrives only once. The empty argument leaves out the per-object announcement.
  computeCoefficientMatrix(
      work, data, result.flags,
      [&](int j, int k, double v) {
        result.cells[static_cast<size_t>((j - 1) * result.n + k - 1)] = v;
        result.cells[static_cast<size_t>((k - 1) * result.n + j - 1)] = v;
        ++result.deliveries[static_cast<size_t>((j - 1) * result.n + k - 1)];
      },
      {}, workBytes);
  return result;
}

// The same with the plain pair formula, pair after pair in the order j, k >= j.
Result plainMatrix(Kind kind, DenseMatrix data, std::vector<std::string> labels = {}) {
  Result result;
  result.n = data.columns();
  result.cells.assign(static_cast<size_t>(result.n * result.n), -12345.0);
  result.flags.clear(result.n);
  const CoefficientWork work =
      prepareCoefficientWork(kind, data, data.rows(), data.columns(), labels);
  // Walks the upper triangle, diagonal included, in the order j, k >= j. This is the reference
  // order against which the fast path's bits and flags are compared.
  for (int j = 1; j <= result.n; ++j) {
    const std::vector<double> x = column(data, j);
    for (int k = j; k <= result.n; ++k) {
      const std::vector<double> y = column(data, k);
      const double v = pairCoefficient(x, y, j, k, work, result.flags);
      result.cells[static_cast<size_t>((j - 1) * result.n + k - 1)] = v;
      result.cells[static_cast<size_t>((k - 1) * result.n + j - 1)] = v;
    }
  }
  return result;
}

// Codes run from 1 to kCoefficientKinds; every code from 11 up is a similarity, every code below
// is a distance. The texts are compared byte for byte, trailing spaces included.
TEST(CoefficientKinds, DistancesThenSimilaritiesWithTheirTexts) {
  for (int code = 1; code <= kCoefficientKinds; ++code)
    EXPECT_EQ(isSimilarity(static_cast<Kind>(code)), code >= 11) << code;
  EXPECT_EQ(coefficientTexts(Kind::Cosine).menuEntry,
            "D - Cosine \xE9 (Normalized Euclid.) Distance");
  EXPECT_EQ(coefficientTexts(Kind::Cosine).defaultsName, "Cosine \xE9 Dist.");
  EXPECT_EQ(coefficientTexts(Kind::Manhattan).reportTitle, "MANHATTAN DISTANCES ");
  EXPECT_EQ(coefficientTexts(Kind::Canberra).fileTag, " - CANBER ");
  EXPECT_EQ(coefficientTexts(Kind::Pearson).fileTag, " - PEARS  ");
  EXPECT_EQ(coefficientTexts(Kind::MeanCharacterDifference).reportTitle,
            "MEAN CHARACTER DIFFERENCE");
  EXPECT_EQ(coefficientTexts(Kind::Sorensen).menuEntry,
            "E - Sorensen's Coefficient (=Dice's Coefficient)");
  EXPECT_EQ(coefficientTexts(Kind::Yule).defaultsName, "Yule Coeff.");
}

// Three objects over three rows, small enough to check by hand:
//   x1 = 1 2 0,  x2 = 3 0 0,  x3 = 0 4 1.
DenseMatrix handFixture() { return fromObjects({{1, 2, 0}, {3, 0, 0}, {0, 4, 1}}); }

struct HandCase {
  Kind kind;
  int j, k;
  double expected;
  const char* working;
};

// Each case runs both paths on a fresh fixture and expects the same hand-worked value within
// 1e-12. The fast matrix must be symmetric and must raise no flag.
TEST(Coefficients, HandComputedPairs) {
  // Row 1 is 1 3 0 with mean 4/3. Its squared deviations sum to 42/9; divided by 2 that gives 7/3.
  // Pair (1, 2) then has (-2/s1)^2 + (2/2)^2 + 0.
  const double s1 = std::sqrt(7.0 / 3);  // SD of row 1 (1 3 0): squares 42/9 over 2
  const HandCase cases[] = {
      {Kind::Euclidean, 1, 2, std::sqrt(8.0), "differences -2 2 0"},
      {Kind::SquaredEuclidean, 1, 2, 8, ""},
      {Kind::StandardizedEuclidean, 1, 2, std::sqrt(4 / (s1 * s1) + 1), "row SDs 1.528, 2, 0.577"},
      {Kind::Cosine, 1, 2, std::sqrt(2 - 2 * 3 / std::sqrt(45.0)), "Q 5 and 9, sum xy 3"},
      {Kind::Manhattan, 1, 2, 4, ""},
      {Kind::Canberra, 1, 2, 1.5, "2/4 + one zero 1 + two zeros 0"},
      {Kind::Chord, 1, 2, std::sqrt((1 - std::sqrt(3.0)) * (1 - std::sqrt(3.0)) + 2), ""},
      {Kind::ChiSquared, 1, 2, std::sqrt(4.0 / 4 + 4.0 / 6), "row totals 4 6 1"},
      {Kind::AverageDistance, 1, 2, std::sqrt(8.0 / 3), ""},
      {Kind::MeanCharacterDifference, 1, 2, 4.0 / 3, ""},
      {Kind::Pearson, 1, 2, 0, "deviations 0 1 -1 and 2 -1 -1"},
      {Kind::Pearson, 1, 3, 3 / std::sqrt(2 * 78.0 / 9), "Sxy 3, Sxx 2, Syy 78/9"},
      {Kind::Spearman, 1, 3, 0.5, "ranks 2 3 1 and 1 3 2"},
      {Kind::PercentSimilarity, 1, 2, 200.0 / 6, "mins 1 0 0, total 6"},
      {Kind::Gower, 1, 2, (1 - 2.0 / 3 + 1 - 2.0 / 4 + 1) / 3, "ranges 3 4 1"},
      {Kind::Sorensen, 1, 2, 2.0 / 3, "a 1 b 1 c 0 d 1"},
      {Kind::Jaccard, 1, 2, 0.5, ""},
      {Kind::SimpleMatching, 1, 2, 2.0 / 3, ""},
      {Kind::Yule, 1, 2, 1, "ad 1, bc 0"},
      {Kind::Yule, 1, 3, -1, "a 1 b 1 c 1 d 0: ad 0, bc 1"},
  };
  // The Chord case is the root of summed squared differences of square roots: (1 - sqrt 3)^2 +
  // (sqrt 2 - 0)^2 + 0.
  for (const HandCase& c : cases) {
    const Result fast = computeMatrix(c.kind, handFixture());
    const Result plain = plainMatrix(c.kind, handFixture());
    EXPECT_NEAR(fast(c.j, c.k), c.expected, 1e-12)
        << coefficientTexts(c.kind).reportTitle << c.j << "," << c.k << " " << c.working;
    EXPECT_NEAR(plain(c.j, c.k), c.expected, 1e-12)
        << coefficientTexts(c.kind).reportTitle << c.j << "," << c.k << " " << c.working;
    EXPECT_EQ(fast(c.k, c.j), fast(c.j, c.k));
    EXPECT_FALSE(fast.flags.any);
  }
}

// Distances must be 0 on the diagonal, except Cosine of the all-zero object, which has no length
// to divide by. Similarity kinds without a rule below fall through to `default`.
TEST(Coefficients, DiagonalOfEveryKind) {
  // Object 1 ordinary, 2 constant, 3 all zero.
  const std::vector<std::vector<double>> objects = {{1, 5, 0, 2}, {3, 3, 3, 3}, {0, 0, 0, 0}};
  for (int code = 1; code <= kCoefficientKinds; ++code) {
    const Kind kind = static_cast<Kind>(code);
    const Result r = computeMatrix(kind, fromObjects(objects));
    const std::string name(coefficientTexts(kind).reportTitle);
    if (!isSimilarity(kind)) {
      for (int c = 1; c <= 3; ++c) {
        if (kind == Kind::Cosine && c == 3) {
          EXPECT_EQ(r(3, 3), NotComputable) << name;
        } else {
          EXPECT_EQ(r(c, c), 0.0) << name << " object " << c;
        }
      }
      continue;
    }
    switch (kind) {
      case Kind::Pearson:
      case Kind::Spearman:
      case Kind::SimpleMatching:
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(r(c, c), 1.0) << name << " object " << c;
        break;
      case Kind::PercentSimilarity:
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(r(c, c), 100.0) << name << " object " << c;
        break;
      // With no labels every row is quantitative, so even the constant and all-zero objects match
      // themselves on each row.
      case Kind::Gower:  // every row quantitative: every row counts
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(r(c, c), 1.0) << name << " object " << c;
        break;
      case Kind::Sorensen:
      case Kind::Jaccard:
        EXPECT_EQ(r(1, 1), 1.0) << name;
        EXPECT_EQ(r(2, 2), 1.0) << name;
        EXPECT_EQ(r(3, 3), 0.0) << name << ": no value present";
        break;
      // For object 1 (1 5 0 2) against itself, a = 3 present, d = 1 absent, b = c = 0, so (ad -
      // bc) / (ad + bc) = 1.
      case Kind::Yule:  // 1 when a x d > 0: object 1 has a = 3, d = 1
        EXPECT_EQ(r(1, 1), 1.0) << name;
        EXPECT_EQ(r(2, 2), 0.0) << name << ": d = 0";
        EXPECT_EQ(r(3, 3), 0.0) << name << ": a = 0";
        break;
      default:
        break;
    }
  }
}

// Two all-zero objects compared with each other: each listed kind gives a fixed value, with no
// flag raised. PercentSimilarity gives 100 and SimpleMatching 1, but Sorensen, Jaccard and Yule
// give 0.
TEST(Coefficients, TwoAllZeroObjects) {
  const std::vector<std::vector<double>> objects = {{0, 0, 0}, {0, 0, 0}, {1, 2, 3}};
  const struct {
    Kind kind;
    double expected;
  } cases[] = {
      {Kind::PercentSimilarity, 100}, {Kind::Sorensen, 0}, {Kind::Jaccard, 0},
      {Kind::SimpleMatching, 1},      {Kind::Yule, 0},     {Kind::Manhattan, 0},
      {Kind::Euclidean, 0},           {Kind::Canberra, 0},
  };
  for (const auto& c : cases) {
    const Result r = computeMatrix(c.kind, fromObjects(objects));
    EXPECT_EQ(r(1, 2), c.expected) << coefficientTexts(c.kind).reportTitle;
    EXPECT_FALSE(r.flags.any);
  }
}

// The constant object's diagonal stays 1 while every off-diagonal cell in its row and column
// becomes NotComputable. Pair (1, 3) is unaffected.
TEST(Coefficients, ConstantObjectUnderPearsonAndSpearman) {
  // Object 2 is constant; it is flagged from both sides: as the first object
  // of pair (2, 3) and as the second of pair (1, 2).
  const std::vector<std::vector<double>> objects = {{1, 4, 2, 8}, {5, 5, 5, 5}, {3, 1, 2, 2}};
  for (Kind kind : {Kind::Pearson, Kind::Spearman}) {
    const Result r = computeMatrix(kind, fromObjects(objects));
    const std::string name(coefficientTexts(kind).reportTitle);
    EXPECT_EQ(r(2, 2), 1.0) << name;
    EXPECT_EQ(r(1, 2), NotComputable) << name;
    EXPECT_EQ(r(2, 1), NotComputable) << name;
    EXPECT_EQ(r(2, 3), NotComputable) << name;
    EXPECT_NE(r(1, 3), NotComputable) << name;
    EXPECT_TRUE(r.flags.any);
    EXPECT_EQ(r.flags.object, (std::vector<uint8_t>{0, 1, 0})) << name;
  }
  // Two constant objects: the pair flags the first (lower) one only.
  const Result both = computeMatrix(Kind::Pearson, fromObjects({{2, 2, 2}, {7, 7, 7}}));
  EXPECT_EQ(both(1, 2), NotComputable);
  EXPECT_EQ(both.flags.object, (std::vector<uint8_t>{1, 0}));
  // Flag of the second object when only its Sxx is 0.
  const Result second = computeMatrix(Kind::Pearson, fromObjects({{1, 2, 3}, {7, 7, 7}}));
  EXPECT_EQ(second.flags.object, (std::vector<uint8_t>{0, 1}));
}

// The callback passed to prepareCoefficientWork receives each column as it is ranked, in order 1,
// 2.
TEST(Coefficients, SpearmanRanksTiesToTheirMeanRank) {
  // Ranks of x1 = 10 20 20 30 are 1 2.5 2.5 4; x2 = 1 2 3 4 ranks as itself.
  DenseMatrix data = fromObjects({{10, 20, 20, 30}, {1, 2, 3, 4}});
  std::vector<int> ranked;
  const CoefficientWork work =
      prepareCoefficientWork(Kind::Spearman, data, 4, 2, {}, [&](int c) { ranked.push_back(c); });
  EXPECT_EQ(ranked, (std::vector<int>{1, 2}));
  // The ranks replace the data itself, which is why the helpers take `data` by value.
  EXPECT_EQ(column(data, 1), (std::vector<double>{1, 2.5, 2.5, 4}));
  NotComputableFlags flags;
  flags.clear(2);
  // Pearson of (1 2.5 2.5 4) and (1 2 3 4): Sxy 4.5, Sxx 4.5, Syy 5.
  EXPECT_NEAR(pairCoefficient(column(data, 1), column(data, 2), 1, 2, work, flags),
              4.5 / std::sqrt(4.5 * 5), 1e-15);
  // A column of equal values ranks to (M + 1) / 2 everywhere: not computable.
  const Result r = computeMatrix(Kind::Spearman, fromObjects({{3, 3, 3}, {1, 2, 3}}));
  EXPECT_EQ(r(1, 2), NotComputable);
}

// The all-zero object 2 makes its whole row and column NotComputable, diagonal included, and only
// object 2 is flagged.
TEST(Coefficients, AllZeroObjectUnderCosine) {
  const Result r = computeMatrix(Kind::Cosine, fromObjects({{1, 2}, {0, 0}, {2, 4}, {3, -1}}));
  for (int c = 1; c <= 4; ++c) {
    EXPECT_EQ(r(2, c), NotComputable) << c;
    EXPECT_EQ(r(c, 2), NotComputable) << c;
  }
  EXPECT_EQ(r.flags.object, (std::vector<uint8_t>{0, 1, 0, 0}));
  // Proportional objects: 2 - 2p may round below 0, and is taken as 0.
  EXPECT_EQ(r(1, 3), 0.0);
  EXPECT_EQ(r(1, 1), 0.0);
  // x1 = (1, 2), x4 = (3, -1): sum xy = 3 - 2 = 1, Q = 5 and 10, p = 1 / sqrt(50).
  EXPECT_NEAR(r(1, 4), std::sqrt(2 - 2 * 1 / std::sqrt(50.0)), 1e-15);  // sum xy 1, Q 5 and 10
}

// 40 random objects of 17 rows, each followed by three scaled copies, give 160 objects. No cell
// may be NaN or negative, and no flag may be raised.
TEST(Coefficients, CosineOfProportionalObjectsIsNeverNegativeUnderTheRoot) {
  // Scaled copies whose 2 - 2p rounds to a tiny negative number somewhere.
  std::mt19937 random(5);
  std::uniform_real_distribution<double> value(0.1, 10);
  std::vector<std::vector<double>> objects;
  for (int c = 0; c < 40; ++c) {
    std::vector<double> x(17);
    for (double& v : x) v = value(random);
    objects.push_back(x);
    for (double scale : {3.0, 0.1, 7.77}) {
      std::vector<double> y = x;
      for (double& v : y) v *= scale;
      objects.push_back(y);
    }
  }
  const Result r = computeMatrix(Kind::Cosine, fromObjects(objects));
  for (double v : r.cells) {
    EXPECT_FALSE(std::isnan(v));
    EXPECT_GE(v, 0.0);
  }
  EXPECT_FALSE(r.flags.any);
}

// Pair (1, 3) differs by 2 on a row with SD 1, giving 2. Pair (1, 2) gives 1; the constant row 2
// contributes nothing.
TEST(Coefficients, StandardizedEuclideanIgnoresConstantRows) {
  // Row 2 is 7 everywhere and adds nothing; row 1 has SD 1 (values 1 2 3).
  const Result r =
      computeMatrix(Kind::StandardizedEuclidean, fromObjects({{1, 7}, {2, 7}, {3, 7}}));
  EXPECT_EQ(r(1, 3), 2.0);
  EXPECT_EQ(r(1, 2), 1.0);
  // Every row is constant, so every row is skipped and every cell is 0.
  const Result constant =
      computeMatrix(Kind::StandardizedEuclidean, fromObjects({{4, 7}, {4, 7}, {4, 7}}));
  for (double v : constant.cells) EXPECT_EQ(v, 0.0);
  // A single object has no spread to divide by: its distance to itself is 0.
  const Result single = computeMatrix(Kind::StandardizedEuclidean, fromObjects({{1, 9, -3}}));
  EXPECT_EQ(single(1, 1), 0.0);
  EXPECT_FALSE(single.flags.any);
}

// The row totals are 4, 0 and 2. Row 2 is skipped; rows 1 and 3 add 2^2/4 and 2^2/2.
TEST(Coefficients, ChiSquaredIgnoresRowsWithZeroTotal) {
  // Row 2 totals 0 (2 and -2); rows 1 and 3 total 4 and 2.
  const Result r = computeMatrix(Kind::ChiSquared, fromObjects({{1, 2, 2}, {3, -2, 0}}));
  EXPECT_NEAR(r(1, 2), std::sqrt(4.0 / 4 + 4.0 / 2), 1e-15);
}

// Rows give 1 (one zero), 0 (5 and 5), 0 (two zeros) and |2 - 6| / (2 + 6) = 0.5.
TEST(Coefficients, CanberraZeroRules) {
  // Row by row: one zero adds 1, equal non-zero values add 0, two zeros add 0.
  const Result r = computeMatrix(Kind::Canberra, fromObjects({{0, 5, 0, 2}, {3, 5, 0, 6}}));
  EXPECT_EQ(r(1, 2), 1 + 0 + 0 + 0.5);
  EXPECT_FALSE(r.flags.any);
}

// Rows whose sum is 0 make the pair NotComputable. Pairs (1, 3) and (2, 3) have no such row and
// keep their values.
TEST(Coefficients, UndefinedCasesBecomeNotComputable) {
  // Canberra: 2 and -2 sum to 0 with both values non-zero: the first object is flagged.
  const Result canberra = computeMatrix(Kind::Canberra, fromObjects({{1, 2}, {1, -2}, {4, 4}}));
  EXPECT_EQ(canberra(1, 2), NotComputable);
  EXPECT_EQ(canberra.flags.object, (std::vector<uint8_t>{1, 0, 0}));
  EXPECT_NE(canberra(1, 3), NotComputable);
  EXPECT_NE(canberra(2, 3), NotComputable);
  // Chord of negative data: the object with the negative value, in every pair.
  const Result chord = computeMatrix(Kind::Chord, fromObjects({{1, 4}, {9, 0}, {-1, 1}}));
  EXPECT_EQ(chord(3, 3), NotComputable);
  EXPECT_EQ(chord(1, 3), NotComputable);
  EXPECT_EQ(chord(2, 3), NotComputable);
  EXPECT_EQ(chord(1, 2), std::sqrt((1 - 3.0) * (1 - 3.0) + 4));
  EXPECT_EQ(chord.flags.object, (std::vector<uint8_t>{0, 0, 1}));
  // Gower with every row binary and an object absent from all of them.
  const Result gower =
      computeMatrix(Kind::Gower, fromObjects({{0, 0}, {1, 0}, {0, 0}}), {"B_ONE", "b_two"});
  EXPECT_EQ(gower(1, 1), NotComputable);
  EXPECT_EQ(gower(1, 3), NotComputable);
  EXPECT_EQ(gower(1, 2), 0.0);
  EXPECT_EQ(gower(2, 2), 1.0);
  EXPECT_EQ(gower.flags.object, (std::vector<uint8_t>{1, 0, 1}));
  // Overflow is not a number either.
  const Result huge = computeMatrix(Kind::SquaredEuclidean, fromObjects({{1e200}, {-1e200}}));
  EXPECT_EQ(huge(1, 2), NotComputable);
  EXPECT_EQ(huge(1, 1), 0.0);
}

// Only the prefixes B_ and M_, in either case, select binary or multistate; anything else,
// including a bare B or BX_, is quantitative.
TEST(Gower, RowClassesFromLabelsAndTheirReportLines) {
  EXPECT_EQ(classifyDescriptor("B_SEX"), DescriptorKind::Binary);
  EXPECT_EQ(classifyDescriptor("b_sex"), DescriptorKind::Binary);
  EXPECT_EQ(classifyDescriptor("M_COLOUR"), DescriptorKind::Multistate);
  EXPECT_EQ(classifyDescriptor("m_x"), DescriptorKind::Multistate);
  EXPECT_EQ(classifyDescriptor("B"), DescriptorKind::Quantitative);
  EXPECT_EQ(classifyDescriptor("BX_"), DescriptorKind::Quantitative);
  EXPECT_EQ(classifyDescriptor("X_B"), DescriptorKind::Quantitative);
  EXPECT_EQ(classifyDescriptor(" "), DescriptorKind::Quantitative);

  DenseMatrix quantitative = handFixture();
  // When every row is quantitative, the report has a single line; otherwise it lists all three
  // counts, zeros included.
  EXPECT_EQ(gowerReportLines(prepareCoefficientWork(Kind::Gower, quantitative, 3, 3,
                                                    std::vector<std::string>{"A", "B", "C"})),
            std::vector<std::string>{"All variables treated as quantitative."});
  DenseMatrix mixed = handFixture();
  EXPECT_EQ(gowerReportLines(prepareCoefficientWork(Kind::Gower, mixed, 3, 3,
                                                    std::vector<std::string>{"b_X", "M_Y", "M_Z"})),
            (std::vector<std::string>{"1 variables treated as binary.",
                                      "2 variables treated as multistate.",
                                      "0 variables treated as quantitative."}));
}

// The pair (2, 2) has its binary double zero skipped and matches the other three rows: 3/3.
TEST(Gower, MixedRowsByHand) {
  // Rows: binary, multistate, quantitative constant (adds 1), quantitative range 4.
  const std::vector<std::string> labels = {"b_HAIRY", "m_COLOUR", "SIZE", "WEIGHT"};
  const Result r =
      computeMatrix(Kind::Gower, fromObjects({{1, 2, 5, 0}, {0, 2, 5, 4}, {0, 3, 5, 1}}), labels);
  // (1, 2): binary 1/0 counts without a match; colour matches; size 1; 1 - 4/4.
  EXPECT_EQ(r(1, 2), (0 + 1 + 1 + 0.0) / 4);
  // (2, 3): binary double zero does not count; colour differs; 1; 1 - 3/4.
  EXPECT_EQ(r(2, 3), (0 + 1 + 0.25) / 3);
  EXPECT_EQ(r(2, 2), 1.0);
}

// 13 objects of 6 values in 0..3, under budgets 0 and 100. Every pair with k >= j must arrive
// exactly once, and never with its indices swapped.
TEST(Coefficients, EveryPairIsHandedOverOnce) {
  std::mt19937 random(11);
  std::vector<std::vector<double>> objects(13, std::vector<double>(6));
  for (auto& x : objects)
    for (double& v : x) v = static_cast<double>(random() % 4);
  for (Kind kind : {Kind::Euclidean, Kind::PercentSimilarity, Kind::Jaccard}) {
    for (int64_t workBytes : {int64_t{0}, int64_t{100}}) {
      const Result r = computeMatrix(kind, fromObjects(objects), {}, workBytes);
      for (int j = 1; j <= 13; ++j)
        for (int k = 1; k <= 13; ++k)
          EXPECT_EQ(r.deliveries[static_cast<size_t>((j - 1) * 13 + k - 1)], k >= j ? 1 : 0)
              << coefficientTexts(kind).reportTitle << " budget " << workBytes << " pair " << j
              << "," << k;
    }
  }
}

// Random data sets with zeros, ties, constant rows and (where the kind
// allows) negative values; the matrix computation must give the plain
// formula's bits, flags included, whatever the blocking and the number of
// threads.
TEST(Coefficients, MatrixComputationEqualsThePlainFormulaBitForBit) {
  // The seed is fixed, so a failure is reproducible from the message.
  const uint32_t seed = 20240612;
  std::mt19937 random(seed);
  // Each pair is {rows M, objects N}; they range from a single cell to tall, wide and very narrow
  // matrices.
  const int sizes[][2] = {{1, 1}, {5, 1}, {3, 2}, {9, 5}, {40, 13}, {7, 37}, {64, 9}, {130, 6}};
  for (int code = 1; code <= kCoefficientKinds; ++code) {
    const Kind kind = static_cast<Kind>(code);
    // Chord turns any negative value into a flag, so its data stays non-negative to keep its cells
    // computable.
    const bool negatives = kind != Kind::Chord;
    for (const auto& size : sizes) {
      const int m = size[0];
      const int n = size[1];
      std::vector<std::vector<double>> objects(static_cast<size_t>(n),
                                               std::vector<double>(static_cast<size_t>(m)));
      for (auto& x : objects) {
        for (int r = 0; r < m; ++r) {
          const uint32_t pick = random() % 10;
          // 30% zeros, 20% small integers 0..2 that produce ties, and 50% fractions: a 32-bit draw
          // scaled by 2^-29, below 8.
          double v = pick < 3   ? 0.0
                     : pick < 5 ? static_cast<double>(random() % 3)
                                : std::ldexp(static_cast<double>(random()), -29);
          if (negatives && random() % 5 == 0) v = -v;
          // Every row with index 3 mod 7 is 2.5 in every object, which exercises the skipping of
          // constant rows.
          if (r % 7 == 3) v = 2.5;  // a constant row
          x[static_cast<size_t>(r)] = v;
        }
      }
      // A whole all-zero object, for the kinds that are not Chord, once there are more than two
      // objects.
      if (n > 2 && kind != Kind::Chord) objects[1].assign(static_cast<size_t>(m), 0.0);
      std::vector<std::string> labels(static_cast<size_t>(m));
      for (int r = 0; r < m; ++r)
        labels[static_cast<size_t>(r)] = r % 3 == 0 ? "B_" : r % 3 == 1 ? "m_" : "Q";
      const Result plain = plainMatrix(kind, fromObjects(objects), labels);
      // Budgets 0, 1, and room for 9 or 17 columns of M doubles. Each budget also picks 1, 2 or 3
      // threads, so blocking and threading vary together.
      for (int64_t workBytes : {int64_t{0}, int64_t{1}, int64_t{8} * m * 9, int64_t{8} * m * 17}) {
        platform::setThreadCount(workBytes == 0 ? 1 : workBytes == 1 ? 2 : 3);
        const Result fast = computeMatrix(kind, fromObjects(objects), labels, workBytes);
        // Restores the thread setting before asserting, so a failed ASSERT does not leave it
        // changed for later tests.
        platform::setThreadCount(0);
        // memcmp compares raw bits, so even a difference in rounding or in the sign of zero fails,
        // not only a difference in value.
        ASSERT_EQ(
            std::memcmp(fast.cells.data(), plain.cells.data(), fast.cells.size() * sizeof(double)),
            0)
            << coefficientTexts(kind).reportTitle << " M " << m << " N " << n << " budget "
            << workBytes << " seed " << seed << " (threads vary with the budget)";
        ASSERT_EQ(fast.flags.any, plain.flags.any) << coefficientTexts(kind).reportTitle;
        ASSERT_EQ(fast.flags.object, plain.flags.object) << coefficientTexts(kind).reportTitle;
      }
    }
  }
}

// Codes 1 to 10 are the distances. With random non-negative data, each must be 0 on the diagonal,
// symmetric and non-negative.
TEST(Coefficients, DistancesAreZeroFromAnObjectToItselfAndSymmetric) {
  const uint32_t seed = 99;
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(0, 50);
  std::vector<std::vector<double>> objects(21, std::vector<double>(33));
  for (auto& x : objects)
    for (double& v : x) v = random() % 3 == 0 ? 0.0 : value(random);
  for (int code = 1; code <= 10; ++code) {
    const Kind kind = static_cast<Kind>(code);
    const Result r = computeMatrix(kind, fromObjects(objects));
    for (int j = 1; j <= 21; ++j) {
      EXPECT_EQ(r(j, j), 0.0) << coefficientTexts(kind).reportTitle << " seed " << seed;
      for (int k = 1; k <= 21; ++k) {
        EXPECT_EQ(r(j, k), r(k, j));
        EXPECT_GE(r(j, k), 0.0) << coefficientTexts(kind).reportTitle;
      }
    }
  }
}

// computeCoefficientMatrix returns the report title of the kind and calls the announce callback
// once per object, in order 1..N.
TEST(CoefficientMatrix, ReturnsTheTitleAndAnnouncesEveryObject) {
  DenseMatrix data = handFixture();
  const CoefficientWork work = prepareCoefficientWork(Kind::Manhattan, data, 3, 3, {});
  NotComputableFlags flags;
  flags.clear(3);
  std::vector<int> announced;
  const std::string_view title = computeCoefficientMatrix(
      work, data, flags, [](int, int, double) {}, [&](int j) { announced.push_back(j); });
  EXPECT_EQ(title, "MANHATTAN DISTANCES ");
  EXPECT_EQ(announced, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace zk
