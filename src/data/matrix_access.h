// Element access to a matrix of reals, whatever holds it: the numerical code
// (transformations, coefficients) reads and writes through this interface, so
// it runs alike on a paged big array and on an in-memory matrix in tests.
// Rows and columns are numbered from 1.
#pragma once
#include <span>
#include <vector>

namespace zk {

class MatrixAccess {
 public:
  virtual ~MatrixAccess() = default;

  [[nodiscard]] virtual double get(int row, int column) = 0;
  virtual void put(int row, int column, double value) = 0;

  // Rows firstRow, firstRow + 1, ... of `column`: the same as get or put one
  // element after the other, in that order. Holders that can do better (a
  // paged array pays its page lookup once per page) override them.
  virtual void getColumn(int firstRow, int column, std::span<double> out);
  virtual void putColumn(int firstRow, int column, std::span<const double> values);
};

// A matrix held in memory, row after row.
class DenseMatrix final : public MatrixAccess {
 public:
  DenseMatrix(int rows, int columns);
  // `values` row after row (rows x columns of them).
  DenseMatrix(int rows, int columns, std::vector<double> values);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  const std::vector<double>& values() const { return values_; }

  [[nodiscard]] double get(int row, int column) override { return values_[at(row, column)]; }
  void put(int row, int column, double value) override { values_[at(row, column)] = value; }
  void getColumn(int firstRow, int column, std::span<double> out) override;

 private:
  size_t at(int row, int column) const {
    return static_cast<size_t>(row - 1) * static_cast<size_t>(columns_) +
           static_cast<size_t>(column - 1);
  }
  int rows_;
  int columns_;
  std::vector<double> values_;
};

}  // namespace zk
