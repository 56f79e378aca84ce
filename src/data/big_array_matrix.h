// A paged big array seen through the matrix interface, so the numerical code
// (transformations, coefficients) runs on an analysis's arrays. Column runs
// go through the store's element runs, which pay the page lookup once per
// page; every access has exactly the effect of the same getElement or
// putElement calls in order (recency, page faults, work file).
#pragma once
#include <span>

#include "data/matrix_access.h"
#include "store/big_array.h"

namespace zk {

class BigArrayMatrix final : public MatrixAccess {
 public:
  // `array` must outlive this view.
  explicit BigArrayMatrix(BigArray& array) : array_(array) {}

  [[nodiscard]] double get(int row, int column) override { return getElement(array_, row, column); }
  void put(int row, int column, double value) override { putElement(array_, row, column, value); }
  void getColumn(int firstRow, int column, std::span<double> out) override {
    zk::getColumn(array_, firstRow, column, out);
  }
  void putColumn(int firstRow, int column, std::span<const double> values) override {
    zk::putColumn(array_, firstRow, column, values);
  }

 private:
  BigArray& array_;
};

}  // namespace zk
