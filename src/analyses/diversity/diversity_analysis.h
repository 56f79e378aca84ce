// The diversity analysis from main-menu item F: the whole road of one
// analysis run, from the input file to "ANALYSIS FINISHED".
//
//   1. title box;  2. input file;  3. its header;
//   4. the "Analytical Defaults" menu until Run (Quit or Esc: back to the
//      main menu), then the output destination and the report header;
//   5. the work space for one rows x columns array (in memory or paged
//      through work file 0);  6. "READING DATA - " and the data, printed
//      when Print Data is on;  7. "Log base ..." in the report only;
//   8. "CALCULATING..." and the table, one row or error line per sample
//      (samples are the columns after reading);
//   9. the array disposed of and its work file deleted;  10. finishAnalysis.
// A failure in steps 2 to 5 ends the run at once (after the report was
// opened, the report and the input file are closed); a failure while
// reading skips the table but still disposes of the array and finishes.
// Every message is shown by the step that meets the failure.
#pragma once

namespace zk {

void runDiversityAnalysis();

}  // namespace zk
