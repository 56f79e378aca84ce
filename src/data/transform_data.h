// The driver side of the data transformations: the transformation chosen in
// Settings.transform applied in place to an analysis's data array after it
// was read, with the progress on the status line, the stop with a message
// when it cannot be done, and the record of it in the report.
#pragma once
#include "data/data_set.h"
#include "report/report.h"
#include "store/big_array.h"

namespace zk {

// Transforms the dataSet.rows x dataSet.columns elements of `data` (and,
// in correspondence analysis, of `second` the same way; `second` may be
// nullptr) by Settings.transform. Call it only when Settings.transformActive
// is set, after the data were read.
//
// Screen: the status "LOG TRANSFORMING DATA - ", "SQUARE-ROOT TRANSFORMING
// DATA - " or "LOGRATIO TRANSFORMING DATA - Pass 1, " with "Column j" behind
// it during the log-ratio's first pass; then "Row i" for each row, the
// log-ratio's line reading "... Pass 2, Row i".
//
// Stops (proceed false) with a beep and two lines in the error colour when a
// column of the log-ratio totals 0 (" **ERROR**  Column 3 (SP3) has a total
// of 0." / "            Logratio transformation cannot be computed.") or when
// a value lies outside the transformation's domain (x <= -1 for the
// logarithms, x < 0 for the square root and the log-ratio: " **ERROR**  Row
// 2 (R2), column 3 (SP3) holds -1.5." and what the transformation needs).
// Elements already transformed stay transformed; nothing goes to the report.
//
// Report on success: with Settings.printTransformedData the transformed
// data as a table (printMatrix, results width and decimals) under the
// title ("DATA LOG(10) TRANSFORMED", ..., "DATA CENTERED-LOGRATIO
// TRANSFORMED"); otherwise the title alone as a report-only line, except in
// data manipulation, which then writes nothing.
//
// Cost: one read and one write per element (two reads and two writes for
// the log-ratio), row by row after the log-ratio's column pass.
void transformData(Report& report, BigArray& data, BigArray* second, const DataSet& dataSet);

}  // namespace zk
