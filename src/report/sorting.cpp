/*
 * Provides one quicksort that carries an index array, plus ranks and orders built on it.
 * rankValues copies the values into 1-based arrays and sorts them along with their original
 * positions. It then writes each element's sorted place back to the element's original slot and
 * can average runs of equal values. orderByScores turns unaveraged ranks into a list of object
 * numbers, and sortByFirstAxis does this for one axis of the row scores and of the column scores.
 */
#include "report/sorting.h"

#include <utility>

namespace zk {

void sortWithIndex(int left, int right, std::span<double> values, std::span<int> index) {
  while (left < right) {
    // The pivot is copied by value because the exchanges below can move the element it was read
    // from.
    const double pivot = values[static_cast<size_t>((left + right) / 2)];
    int i = left;
    int j = right;
    do {
      while (values[static_cast<size_t>(i)] < pivot) ++i;
      while (values[static_cast<size_t>(j)] > pivot) --j;
      // Example with values 3,1,2 at 1..3: the pivot is 1, i stops at 1 and j stops at 2. The
      // exchange gives 1,3,2 with i=2 and j=1, so the loop ends and only 2..3 is sorted next.
      if (i <= j) {
        std::swap(values[static_cast<size_t>(i)], values[static_cast<size_t>(j)]);
        std::swap(index[static_cast<size_t>(i)], index[static_cast<size_t>(j)]);
        ++i;
        --j;
      }
    } while (i <= j);
    // Sub-ranges left..j and i..right are disjoint: recurse into the smaller,
    // continue with the larger.
    if (j - left < right - i) {
      if (left < j) sortWithIndex(left, j, values, index);
      left = i;
    } else {
      if (i < right) sortWithIndex(i, right, values, index);
      right = j;
    }
  }
}

void rankValues(std::span<double> values, bool averageTies) {
  const int n = static_cast<int>(values.size());
  // Empty input returns before allocating anything; a single value gets rank 1.
  if (n == 0) return;
  // Positions 1..n as in the algorithm; element 0 unused.
  std::vector<double> sorted(static_cast<size_t>(n) + 1);
  std::vector<int> index(static_cast<size_t>(n) + 1);
  for (int k = 1; k <= n; ++k) {
    sorted[static_cast<size_t>(k)] = values[static_cast<size_t>(k - 1)];
    index[static_cast<size_t>(k)] = k;
  }
  sortWithIndex(1, n, sorted, index);
  // index[k] is the original 1-based position of the element now at sorted place k, so that
  // element's value becomes k.
  for (int k = 1; k <= n; ++k) values[static_cast<size_t>(index[static_cast<size_t>(k)] - 1)] = k;
  if (!averageTies) return;
  int p = 1;
  while (p <= n) {
    int q = p;
    while (q < n && sorted[static_cast<size_t>(q) + 1] == sorted[static_cast<size_t>(p)]) ++q;
    if (q > p) {
      const double mean = (p + q) / 2.0;
      for (int s = p; s <= q; ++s)
        values[static_cast<size_t>(index[static_cast<size_t>(s)] - 1)] = mean;
    }
    p = q + 1;
  }
}

std::vector<int> orderByScores(std::span<const double> scores) {
  std::vector<double> ranks(scores.begin(), scores.end());
  rankValues(ranks, false);
  std::vector<int> order(ranks.size());
  for (size_t k = 0; k < ranks.size(); ++k)
    order[static_cast<size_t>(ranks[k]) - 1] = static_cast<int>(k) + 1;
  return order;
}

namespace {

std::vector<int> orderOfAxis(int axis, int count, const ScoreAccess& score) {
  // A count of zero or less gives an empty score vector and therefore an empty order.
  std::vector<double> scores(static_cast<size_t>(count > 0 ? count : 0));
  for (int k = 1; k <= count; ++k) scores[static_cast<size_t>(k - 1)] = score(k, axis);
  return orderByScores(scores);
}

}  // namespace

FirstAxisOrders sortByFirstAxis(int axis, int rows, const ScoreAccess& rowScore, int columns,
                                const ScoreAccess& columnScore) {
  return {orderOfAxis(axis, rows, rowScore), orderOfAxis(axis, columns, columnScore)};
}

}  // namespace zk
