/*
 * Applies one transformation in place to every value of a matrix reached through MatrixAccess, row
 * by row, and turns a failure into the program's error lines. The centred log-ratio first runs
 * closeLogRatioColumns, which checks and closes each column and records its mean logarithm. The
 * row pass then subtracts that mean. The other kinds check each value's domain as they go. A
 * failure returns at once with row, column and value, leaving earlier rows already transformed.
 */
#include "data/transform.h"

#include <charconv>
#include <cmath>

namespace zk {

bool inTransformDomain(TransformKind kind, double x) {
  switch (kind) {
    case TransformKind::Log10:
    case TransformKind::LogE:
    case TransformKind::Log2:
      // The log kinds take log(x + 1), so any value above -1 is allowed and 0 maps to 0.
      return x > -1.0;
    case TransformKind::SquareRoot:
    case TransformKind::CentredLogRatio:
      return x >= 0.0;
    case TransformKind::None:
      return true;
  }
  // Reached only for a value outside the enumeration, which then counts as valid.
  return true;
}

double transformValue(TransformKind kind, double x, int column,
                      std::span<const double> columnMeanLog) {
  switch (kind) {
    case TransformKind::Log10:
      return std::log(x + 1.0) / kLn10;
    case TransformKind::LogE:
      return std::log(x + 1.0);
    case TransformKind::Log2:
      return std::log(x + 1.0) / kLn2;
    case TransformKind::SquareRoot:
      return std::sqrt(x);
    case TransformKind::CentredLogRatio:
      // x is already a closed proportion here, and columnMeanLog must hold the means from
      // closeLogRatioColumns; the result is its log minus its column's mean log.
      return std::log(x) - columnMeanLog[static_cast<size_t>(column - 1)];
    case TransformKind::None:
      return x;
  }
  return x;
}

TransformStatus closeLogRatioColumns(MatrixAccess& data, int rows, int columns,
                                     std::vector<double>& columnMeanLog,
                                     const std::function<void(int column)>& progress) {
  // Reset first, so a failed pass leaves 0 for every column it did not reach.
  columnMeanLog.assign(static_cast<size_t>(columns > 0 ? columns : 0), 0.0);
  std::vector<double> x(static_cast<size_t>(rows > 0 ? rows : 0));
  for (int j = 1; j <= columns; ++j) {
    if (progress) progress(j);
    data.getColumn(1, j, x);
    double total = 0;
    int zeros = 0;
    for (int i = 1; i <= rows; ++i) {
      const double v = x[static_cast<size_t>(i - 1)];
      if (!inTransformDomain(TransformKind::CentredLogRatio, v))
        return {TransformError::OutsideDomain, i, j, v};
      total += v;
      if (v == 0) ++zeros;
    }
    // A column summing to 0 cannot be closed; the error carries row 0 because no single value is
    // at fault.
    if (total == 0) return {TransformError::ZeroColumnTotal, 0, j, 0};
    // Each zero becomes a thousandth of the column total, and the total grows by one replacement
    // per zero: values 0, 2 and 8 give total 10, replacement 0.01 and adjusted total 10.01.
    const double replacement = 0.001 * total;
    const double adjustedTotal = total + zeros * replacement;
    double sumLog = 0;
    for (double& v : x) {
      if (v == 0) v = replacement;
      // Each value becomes its share of the adjusted total, so the column sums to 1 and no
      // logarithm is taken of 0.
      v = v / adjustedTotal;
      sumLog += std::log(v);
    }
    data.putColumn(1, j, x);
    // rows is at least 1 here, since with no rows the total is 0 and the function returned above.
    columnMeanLog[static_cast<size_t>(j - 1)] = sumLog / rows;
  }
  return {};
}

TransformStatus transformRow(MatrixAccess& data, int row, int columns, TransformKind kind,
                             std::span<const double> columnMeanLog) {
  // The log-ratio's values were closed (and checked) by its first pass.
  const bool check = kind != TransformKind::CentredLogRatio;
  for (int j = 1; j <= columns; ++j) {
    const double x = data.get(row, j);
    if (check && !inTransformDomain(kind, x)) return {TransformError::OutsideDomain, row, j, x};
    data.put(row, j, transformValue(kind, x, j, columnMeanLog));
  }
  return {};
}

TransformStatus transformMatrix(MatrixAccess& data, int rows, int columns, TransformKind kind,
                                const TransformProgress& progress) {
  // None returns without reading the matrix.
  if (kind == TransformKind::None) return {};
  std::vector<double> columnMeanLog;
  if (kind == TransformKind::CentredLogRatio) {
    const TransformStatus closed =
        closeLogRatioColumns(data, rows, columns, columnMeanLog, progress.column);
    if (!closed.ok()) return closed;
  }
  for (int i = 1; i <= rows; ++i) {
    if (progress.row) progress.row(i);
    const TransformStatus status = transformRow(data, i, columns, kind, columnMeanLog);
    if (!status.ok()) return status;
  }
  return {};
}

std::string_view transformStatusText(TransformKind kind) {
  switch (kind) {
    case TransformKind::Log10:
    case TransformKind::LogE:
    case TransformKind::Log2:
      return "LOG TRANSFORMING DATA - ";
    case TransformKind::SquareRoot:
      return "SQUARE-ROOT TRANSFORMING DATA - ";
    case TransformKind::CentredLogRatio:
      return "LOGRATIO TRANSFORMING DATA - Pass 1, ";
    case TransformKind::None:
      break;
  }
  return "";
}

std::string_view transformTitle(TransformKind kind) {
  switch (kind) {
    case TransformKind::Log10:
      return "DATA LOG(10) TRANSFORMED";
    case TransformKind::LogE:
      return "DATA LOG(e) TRANSFORMED";
    case TransformKind::Log2:
      return "DATA LOG(2) TRANSFORMED";
    case TransformKind::SquareRoot:
      return "DATA SQUARE-ROOT TRANSFORMED";
    case TransformKind::CentredLogRatio:
      return "DATA CENTERED-LOGRATIO TRANSFORMED";
    case TransformKind::None:
      break;
  }
  return "";
}

namespace {

// The shortest text that reads back as the same value ("-1.5", "-2", "1e-05").
std::string valueText(double value) {
  char buffer[32];
  // to_chars writes the shortest text that reads back as the same value, with no terminator, so
  // the string ends at result.ptr.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string_view domainLine(TransformKind kind) {
  switch (kind) {
    case TransformKind::Log10:
    case TransformKind::LogE:
    case TransformKind::Log2:
      return "            Log transformation needs values above -1.";
    case TransformKind::SquareRoot:
      return "            Square-root transformation needs values of 0 or more.";
    case TransformKind::CentredLogRatio:
      return "            Logratio transformation needs values of 0 or more.";
    case TransformKind::None:
      break;
  }
  return "";
}

}  // namespace

std::vector<std::string> transformFaultLines(const TransformStatus& status, TransformKind kind,
                                             std::string_view rowLabel,
                                             std::string_view columnLabel) {
  // Each fault gives two lines, the position with the caller's labels and the reason; a zero total
  // names only the column.
  switch (status.error) {
    case TransformError::None:
      return {};
    case TransformError::ZeroColumnTotal:
      return {" **ERROR**  Column " + std::to_string(status.column) + " (" +
                  std::string(columnLabel) + ") has a total of 0.",
              "            Logratio transformation cannot be computed."};
    case TransformError::OutsideDomain:
      return {" **ERROR**  Row " + std::to_string(status.row) + " (" + std::string(rowLabel) +
                  "), column " + std::to_string(status.column) + " (" + std::string(columnLabel) +
                  ") holds " + valueText(status.value) + ".",
              std::string(domainLine(kind))};
  }
  return {};
}

}  // namespace zk
