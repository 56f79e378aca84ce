// Sorting and ranking of real vectors: one quicksort serves the eigenvalue
// order, the ranks of Spearman's coefficient and the sorted data tables.
//
// The quicksort's handling of equal values decides the order of ties, and
// tied ranks without averaging and the order of tied axes follow from it, so
// it is kept exactly as below; a library sort would give other results.
#pragma once
#include <functional>
#include <span>
#include <vector>

namespace zk {

// Sorts values[left..right] ascending in place and applies every exchange to
// index[left..right] too. Positions address both spans directly (callers that
// count from 1 leave element 0 unused). The algorithm, whose tie order is part
// of the results:
//   pivot = values[(left + right) / 2]; i = left; j = right;
//   repeat: while values[i] < pivot: i++; while values[j] > pivot: j--;
//           if i <= j: exchange values[i], values[j] and index[i], index[j]; i++; j--;
//   until i > j;
//   then sort left..j (if left < j) and i..right (if i < right).
// Elements equal to the pivot stop both scans and are exchanged. The two
// sub-ranges are disjoint, so the smaller one is sorted first by recursion
// and the larger one by looping: the same result with a stack depth of
// O(log n). Cost O(n log n) expected, O(n^2) at worst. An empty or
// one-element range is left unchanged.
void sortWithIndex(int left, int right, std::span<double> values, std::span<int> index);

// Replaces each of the n values by its rank among them in ascending order
// (1 .. n, as reals): the values are sorted with sortWithIndex and value k
// becomes the sorted position of the element that was at position k.
// Without averaging, equal values get distinct consecutive ranks in the order
// the sort leaves them; with averaging, every maximal run of equal values at
// sorted positions p..q gets (p + q) / 2. Cost O(n log n); allocates two
// vectors of n.
void rankValues(std::span<double> values, bool averageTies);

// The order of objects by ascending score: element 0 is the number (from 1)
// of the object with the lowest score, element 1 the next, and so on. Ties
// are ordered as the ranks without averaging order them.
[[nodiscard]] std::vector<int> orderByScores(std::span<const double> scores);

// Orders of the sorted data table. `rows` and `columns` hold object numbers
// from 1 in printing order (rows[0] is the row printed first).
struct FirstAxisOrders {
  std::vector<int> rows;
  std::vector<int> columns;
};

// The score of object `index` (from 1) on `axis` (from 1), read from a score array.
using ScoreAccess = std::function<double(int index, int axis)>;

// Orders the data rows by their scores on `axis` in the row-score array and
// the data columns by theirs in the column-score array (orderByScores of
// each). The caller takes `axis` from the first entry of its row order (the
// eigenanalysis leaves the axes ordered there), stores the two orders as the
// report's row and column orders and sets up the second reading of the raw
// data for the sorted table.
[[nodiscard]] FirstAxisOrders sortByFirstAxis(int axis, int rows, const ScoreAccess& rowScore,
                                              int columns, const ScoreAccess& columnScore);

}  // namespace zk
