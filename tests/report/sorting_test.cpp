/*
 * Checks the index-carrying quicksort, the rankings built on it and the first-axis orderings
 * against hand-traced cases and a plain recursive reference. A value vector and an identity index
 * vector are sorted together over an inclusive range, so afterwards index[p] names the position
 * the value now at p came from, and entries outside the range stay where they were. Ranks are
 * compared with sorted positions plus one, averaged over runs of equal values when asked, and the
 * axis orderings are checked against those ranks.
 */
#include "report/sorting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace zk {
namespace {

// The quicksort written plainly, recursion on both sides in order: the
// reference that the production version must match exchange for exchange.
void plainSort(int left, int right, std::vector<double>& v, std::vector<int>& index) {
  // The pivot value is copied before any exchange, so moving the midpoint element cannot change
  // it; the scans stop on values equal to it, so ties are exchanged rather than skipped.
  const double pivot = v[static_cast<size_t>((left + right) / 2)];
  int i = left;
  int j = right;
  do {
    while (v[static_cast<size_t>(i)] < pivot) ++i;
    while (v[static_cast<size_t>(j)] > pivot) --j;
    // Equal values meeting here are still exchanged and both scans step past the pair; the loop
    // ends with i > j, splitting the range into [left, j] and [i, right].
    if (i <= j) {
      std::swap(v[static_cast<size_t>(i)], v[static_cast<size_t>(j)]);
      std::swap(index[static_cast<size_t>(i)], index[static_cast<size_t>(j)]);
      ++i;
      --j;
    }
  } while (i <= j);
  // Left part before right part: the order of exchanges, and so where ties end up in the index
  // vector, depends on it.
  if (left < j) plainSort(left, j, v, index);
  if (i < right) plainSort(i, right, v, index);
}

std::vector<int> identity(size_t n) {
  std::vector<int> index(n);
  for (size_t k = 0; k < n; ++k) index[k] = static_cast<int>(k);
  return index;
}

TEST(SortWithIndex, TiesAreExchangedAsTheQuicksortDoes) {
  // Four equal values, positions 1..4: the pivot stops both scans, so 1<->4
  // and 2<->3 are exchanged, then each half is exchanged again.
  std::vector<double> v = {0, 5, 5, 5, 5};
  std::vector<int> index = identity(5);
  // Pivot v[2] = 5: exchanging 1<->4 and 2<->3 gives index 0,4,3,2,1 with i = 3 and j = 2; sorting
  // [1,2] and then [3,4] exchanges each pair once more, leaving 0,3,4,1,2.
  sortWithIndex(1, 4, v, index);
  EXPECT_EQ(index, (std::vector<int>{0, 3, 4, 1, 2}));
}

TEST(SortWithIndex, SingleElementAndSortedVectorAreLeftAlone) {
  std::vector<double> one = {7.5};
  std::vector<int> oneIndex = {0};
  sortWithIndex(0, 0, one, oneIndex);
  EXPECT_EQ(one, (std::vector<double>{7.5}));
  EXPECT_EQ(oneIndex, (std::vector<int>{0}));

  // Distinct ascending values: each scan stops only at the pivot, which is exchanged with itself,
  // so both vectors come back unchanged.
  std::vector<double> sorted = {-2, -1, 0, 0.5, 3, 9, 11};
  const std::vector<double> before = sorted;
  std::vector<int> index = identity(sorted.size());
  sortWithIndex(0, static_cast<int>(sorted.size()) - 1, sorted, index);
  EXPECT_EQ(sorted, before);
  EXPECT_EQ(index, identity(sorted.size()));
}

TEST(SortWithIndex, MatchesThePlainQuicksortOnRandomVectorsWithTies) {
  // Seed and trial are printed on failure so a mismatch can be replayed.
  const uint32_t seed = 20240611;
  std::mt19937 random(seed);
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 1 + static_cast<int>(random() % 200);
    const int distinct = 1 + static_cast<int>(random() % 12);  // few values: many ties
    // Slot 0 stays 0 and lies outside the sorted range 1..n, so a 1-based range is exercised and
    // slot 0 must come back untouched.
    std::vector<double> v(static_cast<size_t>(n) + 1);
    for (int k = 1; k <= n; ++k)
      v[static_cast<size_t>(k)] = static_cast<double>(random() % distinct) - 3;
    std::vector<double> expected = v;
    std::vector<int> expectedIndex = identity(v.size());
    plainSort(1, n, expected, expectedIndex);
    std::vector<int> index = identity(v.size());
    sortWithIndex(1, n, v, index);
    ASSERT_EQ(v, expected) << "seed " << seed << " trial " << trial;
    ASSERT_EQ(index, expectedIndex) << "seed " << seed << " trial " << trial;
    // The ascending check holds independently of the reference.
    for (int k = 2; k <= n; ++k)
      ASSERT_LE(v[static_cast<size_t>(k - 1)], v[static_cast<size_t>(k)]);
  }
}

TEST(SortWithIndex, SortsOnlyTheGivenRange) {
  std::vector<double> v = {9, 3, 1, 2, -5};
  std::vector<int> index = identity(5);
  // Only 3, 1, 2 at positions 1..3 are sorted: pivot v[2] = 1 gives one exchange of 3 and 1, then
  // [2,3] exchanges 3 and 2; the 9 and -5 outside stay put.
  sortWithIndex(1, 3, v, index);
  EXPECT_EQ(v, (std::vector<double>{9, 1, 2, 3, -5}));
  EXPECT_EQ(index, (std::vector<int>{0, 2, 3, 1, 4}));
}

TEST(SortWithIndex, SortsTheLargestVectorAscending) {
  // 32767 values (the largest data set), interleaved rising and falling.
  const int n = 32767;
  std::vector<double> v(static_cast<size_t>(n));
  // Even positions rise as k and odd positions fall as n - k, so small and large values alternate
  // along the whole vector.
  for (int k = 0; k < n; ++k) v[static_cast<size_t>(k)] = (k % 2 == 0) ? k : n - k;
  std::vector<int> index = identity(v.size());
  sortWithIndex(0, n - 1, v, index);
  for (int k = 1; k < n; ++k) ASSERT_LE(v[static_cast<size_t>(k - 1)], v[static_cast<size_t>(k)]);
}

// One table row: the input values, whether tied values share the mean of their positions, and the
// expected ranks in input order.
struct RankCase {
  std::vector<double> values;
  bool average;
  std::vector<double> ranks;
};

TEST(RankValues, RanksWithAndWithoutAveraging) {
  // For four equal values the quicksort above leaves positions 0..3 holding elements 2, 3, 0, 1,
  // hence ranks 3, 4, 1, 2 without averaging; with averaging, 2,1,2,1,3 sorts to 1,1,2,2,3 and the
  // runs take (1+2)/2 = 1.5 and (3+4)/2 = 3.5.
  const RankCase cases[] = {
      {{3, 1, 2}, false, {3, 1, 2}},
      {{3, 1, 2}, true, {3, 1, 2}},
      {{10, 20, 20}, true, {1, 2.5, 2.5}},
      {{5, 5, 5, 5}, true, {2.5, 2.5, 2.5, 2.5}},
      {{5, 5, 5, 5}, false, {3, 4, 1, 2}},  // the order the quicksort leaves ties in
      {{2, 1, 2, 1, 3}, true, {3.5, 1.5, 3.5, 1.5, 5}},
      {{4, 4, 1}, true, {2.5, 2.5, 1}},  // a run at the last position counts
      {{-0.5}, true, {1}},
      {{}, true, {}},
  };
  for (const RankCase& c : cases) {
    std::vector<double> values = c.values;
    rankValues(values, c.average);
    EXPECT_EQ(values, c.ranks) << "case of " << c.values.size() << " values, average " << c.average;
  }
}

// Seven equal values: positions 1..7 average to (7 + 1) / 2 = 4 for each.
TEST(RankValues, AConstantColumnBecomesTheMeanRank) {
  std::vector<double> values(7, 0.25);
  rankValues(values, true);
  for (double r : values) EXPECT_EQ(r, 4.0);  // (M + 1) / 2
}

TEST(RankValues, RanksWithoutAveragingAreAPermutation) {
  const uint32_t seed = 77;
  std::mt19937 random(seed);
  std::vector<double> values(60);
  for (double& v : values) v = static_cast<double>(random() % 5);
  const std::vector<double> data = values;
  rankValues(values, false);
  // Counts how often each rank occurs; entry 0 stays unused because ranks start at 1.
  std::vector<int> seen(values.size() + 1, 0);
  for (size_t k = 0; k < values.size(); ++k) {
    const int r = static_cast<int>(values[k]);
    // The rank must be a whole number, or the cast above would have dropped a fraction.
    ASSERT_EQ(values[k], r);
    ++seen[static_cast<size_t>(r)];
    for (size_t m = 0; m < values.size(); ++m) {
      // A strictly smaller value must get a strictly smaller rank; equal values may be ranked in
      // either order.
      if (data[m] < data[k]) {
        EXPECT_LT(values[m], values[k]) << "seed " << seed;
      }
    }
  }
  // Each rank 1..M exactly once makes the ranks a permutation.
  for (size_t r = 1; r < seen.size(); ++r) EXPECT_EQ(seen[r], 1) << "rank " << r;
}

TEST(SortByFirstAxis, RowsAndColumnsInAscendingScoreOrder) {
  // Axis 2 of a score array: rows -1.2, 0.5, -3.0 give the order 3, 1, 2.
  const double rowScores[3][2] = {{9, -1.2}, {9, 0.5}, {9, -3.0}};
  const double columnScores[4][2] = {{0, 4}, {0, 4}, {0, -1}, {0, 2}};
  // The lambdas take a 1-based item and axis, hence the -1s; axis 2 is chosen, so the first column
  // of each array never counts.
  const FirstAxisOrders orders = sortByFirstAxis(
      2, 3, [&](int k, int axis) { return rowScores[k - 1][axis - 1]; }, 4,
      [&](int k, int axis) { return columnScores[k - 1][axis - 1]; });
  // Ascending by axis 2: -3.0 (row 3), -1.2 (row 1), 0.5 (row 2).
  EXPECT_EQ(orders.rows, (std::vector<int>{3, 1, 2}));
  // The tied 4s keep the order the ranks without averaging give them.
  std::vector<double> tied = {4, 4, -1, 2};
  // Without averaging, tied[0] and tied[1] become the 1-based sorted positions of columns 1 and 2,
  // and the ordering must hold those columns there.
  rankValues(tied, false);
  EXPECT_EQ(orders.columns[static_cast<size_t>(tied[0]) - 1], 1);
  EXPECT_EQ(orders.columns[static_cast<size_t>(tied[1]) - 1], 2);
  // -1 and 2 are the two smallest column scores, so columns 3 and 4 lead.
  EXPECT_EQ(orders.columns[0], 3);
  EXPECT_EQ(orders.columns[1], 4);
}

}  // namespace
}  // namespace zk
