// The cluster analysis from main-menu item E: a similarity or distance
// matrix file clustered into a tree, with the fusion table in the report and
// optionally the tree description file (for the tree plotter) and the tree
// order file.
//
//   1. title box, input file (".ZKD"), its header (objects, SIM or DIS);
//   2. the "Analytical Defaults" menu until Run (Quit or Esc: back to the
//      main menu);
//   3. Matrix Input "None": the matrix format menu (Esc there leaves the
//      format unknown, so the defaults menu comes back);
//   4. Minimum Variance on a file whose title does not end in "- SEUCLID":
//      the squared-Euclidean question (No ends the analysis);
//   5. the output destination and report header (giving up there brings
//      the defaults menu back: steps 2-5 repeat);
//   6-7. the tree description and tree order file prompts, when wanted;
//   8. the memory check and the work space (in memory or work file 0);
//   9. "READING DATA - " and the matrix in the Matrix Input layout;
//  10-13. the method lines, "CALCULATING...", the fusion table while the
//      objects are clustered;
//  14. "WRITING TREE DESCRIPTION TO FILE..." and one walk of the tree that
//      writes both files;
//  15-16. the array disposed of (its work file deleted), finishAnalysis,
//      which closes the report and both tree files.
// A cancelled tree file prompt, too little memory or no room for the work
// file end the run after closing the report and the files opened so far; a
// reading error skips steps 10-14 but still finishes the analysis.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "analyses/cluster/clustering.h"
#include "store/work_space.h"

namespace zk {

void runClusterAnalysis();

// True when the last 9 characters of the title are exactly "- SEUCLID", the
// tag that ends the title of a squared Euclidean distance matrix file.
[[nodiscard]] bool isSquaredEuclideanTitle(std::string_view title);

// The default name of a tree file: the input file name up to the first "."
// of its own name (not of a directory) followed by `extension`; a name
// without "." gets the extension appended.
[[nodiscard]] std::string treeFileDefaultName(const std::string& inputName,
                                              const std::string& extension);

// The memory figures of a run on n objects with `available` bytes free:
// square pages of side 21 (n >= 100) or 11, m = n div side + 1 along each
// side, P = m^2 pages of B bytes.
struct ClusterMemoryPlan {
  PageGeometry geometry;
  int64_t pages = 0;          // P
  int64_t arrayBytes = 0;     // (B + R) * P
  bool fitsInMemory = false;  // arrayBytes < available
  int64_t need = 0;           // what clustering needs beside the matrix: 60 n + 8 P + 2 (B + 12)
  bool enough = false;        // need <= available
  // Contiguous when the triangle fits in what is left beside the array and
  // the need (array in memory) or in the array's budget (array paged); else
  // Paged (array in memory) or Spilled.
  MatrixHolding holding = MatrixHolding::Paged;
};
[[nodiscard]] ClusterMemoryPlan planClusterMemory(int n, uint64_t available);

}  // namespace zk
