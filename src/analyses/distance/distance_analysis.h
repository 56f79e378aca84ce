// Main-menu item D, distances and similarities: reads a raw data file,
// computes one of the eighteen coefficients between every pair of its
// objects (the columns, after the optional transposition), prints the
// matrix in the report and can save it as a matrix file for principal
// coordinates and cluster analysis.
//
// The road of a run:
//   title box; the input file and its header; the "Analytical Defaults"
//   menu (distance_menus.h) until Run, which opens the report; the matrix
//   output file ("Enter matrix output filename: ", default the input name up
//   to its first "." + Settings.matrixInputExt) when a matrix format is
//   chosen; the work space for two arrays (data M x N, result N x N), in
//   memory or in work files 0 and 1; "READING DATA - ", the data read and
//   printed when asked, then transformed when a transformation is chosen;
//   the coefficient's preparation and "CALCULATING - Column   j"; the result
//   matrix printed under the coefficient's title ("PRINTING OUT RESULTS
//   MATRIX..."), asterisks in cells that could not be calculated and the
//   line "\"******\" indicates results could not be calculated." after it;
//   the matrix file (matrix_file.h) without the objects of such cells; the
//   arrays disposed of and their work files deleted; finishAnalysis.
//
// A failure before the work space ends the run at once (the step has told
// the user; the input, report and matrix files are closed). A failure while
// reading or transforming skips the computation, the printing and the
// matrix file (left empty), but the arrays are still disposed of and
// finishAnalysis runs.
#pragma once

namespace zk {

// Called by the main menu with currentAnalysis = 4; returns to it in every case.
void runDistanceAnalysis();

}  // namespace zk
