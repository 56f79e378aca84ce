// The eigenanalysis and projection steps as the ordination drivers call
// them: with the tolerance from Settings, the program's ordination state,
// the report's row order and a progress counter on the screen.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "analyses/ordination/eigen_analysis.h"
#include "analyses/ordination/ordination_state.h"
#include "analyses/ordination/projection.h"
#include "report/report.h"
#include "report/table_printer.h"
#include "store/big_array.h"

namespace zk {

// A progress counter rewritten in place: the cursor column at construction
// is remembered, and every show() writes its text from that column of the
// cursor's current row (after showStatus, behind the status text).
class ProgressLine {
 public:
  ProgressLine();
  void show(std::string_view text);
  // Blanks from the remembered column to the end of the line.
  void clear();

 private:
  int column_;
};

// label + " " + row right-aligned in 3 ("Pass 2, Row  12").
std::string rowProgressText(std::string_view label, int row);

// eigenAnalysis of the n x n matrix in `a` into `v` with
// Settings.eigenTolerance, writing "Pass p, Row r" at the cursor, filling
// `state`; then the report's row order becomes the axis order (sortOrder),
// which the table printer's axis-order flag and projectOnAxes read.
// `storage` as eigenAnalysis.
[[nodiscard]] EigenRunStats runEigenAnalysis(BigArray& a, BigArray& v, int n, Report& report,
                                             OrdinationState& state = ordinationState(),
                                             EigenStorage storage = EigenStorage::Auto);

// The two lines of an ordination that cannot go on: `line` (" **ERROR**  "
// and the cause) and kOrdinationImpossible, on the screen in the error
// colour after a bell (so that the command line gives them on standard
// error) and, when `report` is given and open, at the end of the report;
// `proceed` is cleared.
inline constexpr const char* kOrdinationImpossible = "            Ordination cannot be computed.";
void reportOrdinationError(Report* report, std::string_view line);

// The name of the matrix of principal components and correspondence analysis
// in the failure messages.
inline constexpr const char* kCrossProducts = "cross products";

// True when every element of rows and columns 1..n of `m` is a finite
// number; otherwise reports "Overflow in the " + `matrix` + ..." (see
// eigenFailureText) and returns false.
[[nodiscard]] bool checkFiniteMatrix(Report& report, BigArray& m, int n, std::string_view matrix);

// After runEigenAnalysis: false, with the failure reported, when the
// eigenanalysis gave no result; `matrix` names its input as for
// checkFiniteMatrix.
[[nodiscard]] bool eigenAnalysisSucceeded(Report& report, const EigenRunStats& stats,
                                          std::string_view matrix);

// Columns sortOrder[k] of rows 1..rows of `m` set to 0 for the axes
// k = 1..axes (as far as they exist) whose eigenvalue is 0: an axis without
// variance has zero scores, not a unit eigenvector or rounding noise.
void clearZeroAxes(BigArray& m, int rows, int axes, const OrdinationState& state);

// The small side (more rows M than columns N: variables or species that
// outnumber the objects or sites): `state` holds the N eigenvalues of the
// columns' cross products G = X' X (descending, with their columns of G's
// eigenvectors), which are the nonzero eigenvalues of the rows' X X' as
// well. They become the M eigenvalues of X X': those
// within rounding of 0 at order M (eigenvalueZeroLevel) and the negative
// ones (rounding: G has none) 0, then M - N zeros more. Order: the positive
// values, then the zeros with a column of G, then axes N + 1 .. M with
// columns N + 1 .. M, which no array has. N >= M leaves `state` alone.
void extendToVariables(OrdinationState& state, int m);

// Rows 1..n of column `c` of `a` multiplied by `factor`.
void scaleColumn(BigArray& a, int n, int c, double factor);

// The small side's eigenvectors of the rows of X (m x n): for the axes
// k = 1..axes, column sortOrder[k] of U (the eigenvectors of X' X) scaled by
// 1 / sqrt(eigenvalue k) (0 when it is not positive), then V = X U on those
// axes (projectOnAxes, progress `label`), the axes of eigenvalue 0 cleared.
void recoverRowEigenvectors(Report& report, BigArray& x, BigArray& u, BigArray& v, int m, int n,
                            int axes, const OrdinationState& state, std::string_view label,
                            int64_t workBytes = kDefaultProductBytes);

// The table of the cross products of the rows of X (m x n) under `title`,
// rows and columns labelled by `labels`, each cell the plain sum over the
// columns in order (the bits of crossProducts and projectOnAxes) summed from
// two rows of X as it is printed: for the small side, which holds no m x m
// matrix.
void printRowCrossProducts(Report& report, BigArray& x, int m, int n,
                           const std::vector<std::string>& labels, const std::string& title);

// Rows 1..n of column `c` of `a` scaled to unit length: s = sum of the
// squares (rows ascending), each element times sqrt(1 / s); a zero column
// stays 0.
void normalizeColumn(BigArray& a, int n, int c);

// projectOnAxes with the report's row order as the axis order (the identity
// until an eigenanalysis sets it), writing label + " " + row at the cursor;
// `workBytes` for its packed buffers.
void projectOnAxes(Report& report, BigArray& rows, BigArray& axes, BigArray& product, int rowCount,
                   int axisCount, int inner, std::string_view label, int axesWanted,
                   int64_t workBytes = kDefaultProductBytes);

// The axis labels of the program's label table ("AXIS 1", "AXIS 2", ...),
// grown to at least `count` entries.
const std::vector<std::string>& axisLabels(int count);

// A table of axes (loadings, scores, coordinates): results width and
// decimals, columns in axis order, the PLOT column when the results are
// graphed (Settings.graphResults).
[[nodiscard]] TableOptions axisTable(std::string title);

}  // namespace zk
