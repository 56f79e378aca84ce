/*
 * Gives MatrixAccess its element-by-element column transfer and DenseMatrix its row-major storage,
 * whose column read replaces the per-element virtual calls with a strided walk.
 */
#include "data/matrix_access.h"

#include <utility>

namespace zk {

void MatrixAccess::getColumn(int firstRow, int column, std::span<double> out) {
  for (size_t k = 0; k < out.size(); ++k) out[k] = get(firstRow + static_cast<int>(k), column);
}

void MatrixAccess::putColumn(int firstRow, int column, std::span<const double> values) {
  for (size_t k = 0; k < values.size(); ++k) put(firstRow + static_cast<int>(k), column, values[k]);
}

DenseMatrix::DenseMatrix(int rows, int columns)
    : rows_(rows),
      columns_(columns),
      values_(static_cast<size_t>(rows) * static_cast<size_t>(columns)) {}

DenseMatrix::DenseMatrix(int rows, int columns, std::vector<double> values)
    : rows_(rows), columns_(columns), values_(std::move(values)) {
  // Pads a short vector with zeros and drops any surplus, so the storage holds exactly rows x
  // columns values.
  values_.resize(static_cast<size_t>(rows) * static_cast<size_t>(columns));
}

void DenseMatrix::getColumn(int firstRow, int column, std::span<double> out) {
  size_t p = at(firstRow, column);
  for (double& v : out) {
    v = values_[p];
    // Successive rows of one column lie columns_ apart: in a 3-column matrix (2,1) is index 3 and
    // (3,1) index 6.
    p += static_cast<size_t>(columns_);
  }
}

}  // namespace zk
