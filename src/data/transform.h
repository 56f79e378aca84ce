// Transformations of the raw data, in place, before an analysis or a save:
// logarithms of x + 1 (base 10, e, 2), the square root, and the centred
// log-ratio with its replacement of zeros.
//
// The functions here compute only: they take the matrix, report progress
// through callbacks and return a status; the caller shows status lines,
// messages and the report title (transformStatusText, transformTitle,
// transformFaultLines give the texts).
//
// Values outside a transformation's domain (x <= -1 for the logarithms,
// x < 0 for the square root and the log-ratio) are never turned into NaN:
// the transformation stops at the first such value and returns it with its
// row and column, for the caller to stop the analysis with a message.
#pragma once
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "data/matrix_access.h"

namespace zk {

// The constants the logarithms are divided by.
inline constexpr double kLn10 = 2.302585093;
inline constexpr double kLn2 = 0.6931471806;

enum class TransformError : uint8_t {
  None,
  ZeroColumnTotal,  // centred log-ratio: a column adds up to 0
  OutsideDomain,    // a value the transformation is not defined for
};

struct TransformStatus {
  TransformError error = TransformError::None;
  int row = 0;       // the value's row (OutsideDomain)
  int column = 0;    // the column concerned
  double value = 0;  // the value outside the domain (OutsideDomain)
  [[nodiscard]] bool ok() const { return error == TransformError::None; }
};

// Progress: the column of the log-ratio's first pass, then each row transformed.
struct TransformProgress {
  std::function<void(int column)> column;
  std::function<void(int row)> row;
};

// True when `kind` is defined for x: x > -1 for the logarithms, x >= 0 for
// the square root and the log-ratio; always for None. Not-a-number is never
// in the domain.
[[nodiscard]] bool inTransformDomain(TransformKind kind, double x);

// The transformed value of x in `column` (from 1):
//   Log10  ln(x + 1) / 2.302585093      LogE  ln(x + 1)
//   Log2   ln(x + 1) / 0.6931471806     SquareRoot  sqrt(x)
//   CentredLogRatio  ln(x) - columnMeanLog[column - 1]  (x already closed by pass 1)
//   None   x
// `columnMeanLog` is read for the log-ratio only. No domain check.
[[nodiscard]] double transformValue(TransformKind kind, double x, int column,
                                    std::span<const double> columnMeanLog);

// Pass 1 of the centred log-ratio over columns 1..columns: for each column
// (progress first) the total and the number of zeros over rows 1..rows; a
// total of 0 stops with ZeroColumnTotal, a negative value with OutsideDomain
// (the first one down the column). Otherwise r = 0.001 * total, adjusted
// total = total + zeros * r; each zero becomes r, each element is divided by
// the adjusted total and stored back, and columnMeanLog[column - 1] becomes
// the mean over the rows of the logarithms of the stored values. Columns
// already closed stay closed when it stops. `columnMeanLog` is resized to
// `columns` and zeroed first. Reads each element twice, writes it once.
[[nodiscard]] TransformStatus closeLogRatioColumns(MatrixAccess& data, int rows, int columns,
                                                   std::vector<double>& columnMeanLog,
                                                   const std::function<void(int column)>& progress);

// Replaces each element of `row` (columns 1..columns, in order) by
// transformValue. For the logarithms and the square root it stops at the
// first value outside the domain (OutsideDomain; earlier elements of the row
// stay changed).
[[nodiscard]] TransformStatus transformRow(MatrixAccess& data, int row, int columns,
                                           TransformKind kind,
                                           std::span<const double> columnMeanLog);

// The whole transformation of one matrix: for the log-ratio pass 1, then
// every row from 1 (progress before each) with transformRow. Stops at the
// first failure. A caller that transforms two copies of the data row by row
// in step (correspondence analysis) uses the two functions above instead.
[[nodiscard]] TransformStatus transformMatrix(MatrixAccess& data, int rows, int columns,
                                              TransformKind kind,
                                              const TransformProgress& progress = {});

// The status line shown while transforming: "LOG TRANSFORMING DATA - " for
// the logarithms, "SQUARE-ROOT TRANSFORMING DATA - ", "LOGRATIO TRANSFORMING
// DATA - Pass 1, "; empty for None.
[[nodiscard]] std::string_view transformStatusText(TransformKind kind);

// The report title: "DATA LOG(10) TRANSFORMED", "DATA LOG(e) TRANSFORMED",
// "DATA LOG(2) TRANSFORMED", "DATA SQUARE-ROOT TRANSFORMED", "DATA
// CENTERED-LOGRATIO TRANSFORMED"; empty for None.
[[nodiscard]] std::string_view transformTitle(TransformKind kind);

// The two lines of the error message for a failed status (nothing when ok):
//   ZeroColumnTotal: " **ERROR**  Column 3 (SP3) has a total of 0." and
//                    "            Logratio transformation cannot be computed."
//   OutsideDomain:   " **ERROR**  Row 2 (R2), column 3 (SP3) holds -1.5." and a
//                    line saying what the transformation needs, e.g.
//                    "            Log transformation needs values above -1."
// The caller shows them in the error colour after a beep and two line ends.
[[nodiscard]] std::vector<std::string> transformFaultLines(const TransformStatus& status,
                                                           TransformKind kind,
                                                           std::string_view rowLabel,
                                                           std::string_view columnLabel);

}  // namespace zk
