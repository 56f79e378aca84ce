// The spreadsheet data editor: the data set on the screen as a grid of 23
// rows by 8 columns of cells, the row labels on the left, the column labels
// on top and the key line at the bottom. Values and labels are typed into
// the cells (a label ended by an arrow names the cursor's row or column and
// may add a row or column), changed with F2/F3/F4, and saved in the raw data
// layout over the input data file, whose old contents are kept as ".BAK".
//
// Keys: arrows; End + arrow (to the end of the data); Tab/Shift-Tab and
// Ctrl-Right/Ctrl-Left (eight columns); PgUp/PgDn (23 rows); Home; F1 help;
// F2 edit the value, F3 the row label, F4 the column label; F9 save; F10
// save and quit; Esc quit without saving (after "Abandon editing session? ").
//
// The visible cell texts are cached: a move of the view by one row or column
// formats only the cells that come into view, a cursor move redraws two cells
// and up to four labels. Keys typed ahead while the screen is redrawn are
// discarded, except after an entry ended by an arrow.
#pragma once

namespace zk {

struct DataSet;
class BigArray;

// Edits `data` (dimensions, labels and title set up; all labels blank for a
// new file) with its values in `values`, in place, on the full screen. The
// rows and columns may grow up to `maxRows` and `maxColumns` (and never
// beyond what `values` holds). Saves to inputFileName(). Returns when the
// user quits or when `proceed` became false; `data` then holds the edited
// matrix, saved or not, with one label per row and per column.
void runDataEditor(DataSet& data, BigArray& values, int maxRows, int maxColumns);

}  // namespace zk
