// Data manipulation (main-menu M): reads a raw data file and writes a new one
// after transposition, transformation, conversion and dropping of rows and
// columns; or hands the data to the spreadsheet editor to enter a new file
// or edit an existing one.
#pragma once

namespace zk {

class BigArray;
struct DataSet;

// The spreadsheet editor data manipulation hands the data to in its editing
// run: runDataEditor unless replaced (tests put a recorder here). Null puts
// runDataEditor back.
using DataEditorFunction = void (*)(DataSet& data, BigArray& values, int maxRows, int maxColumns);
void setDataEditor(DataEditorFunction editor);

// The main-menu action (proceed true and currentAnalysis 7 on entry).
//   1. The transformation and transposition settings are saved and set to
//      none and off for the run (put back at its end); the drop options and
//      flags are cleared; the conversion is kept from the last run.
//   2. Title box, input file (a missing file may be created), header.
//   3. The "Data Manipulation" menu; Quit or Esc ends the run.
//   4. Editing: for a new file the offer to read another file first, the
//      maximum rows and columns, the title.
//   5. The work space (editing: from the maxima) and the data array.
//   6. The data are read (a new file without another: blank labels).
//   7. Editing: the spreadsheet editor, which saves the file itself.
//   8. Otherwise the output file and its title; the drop lists (Esc in
//      either ends the run and nothing is written); empty rows and columns
//      dropped (when no row or no column is left, the user is told and
//      nothing is written); the transformation; the conversion (not under
//      the centred log-ratio); then the new file, written beside its name
//      and put in its place only when complete, so a run that stops leaves
//      an existing file as it was and no empty or partial file behind.
//      There is no report file: a transformed table asked for is shown on
//      the screen.
//   9. The array disposed of, the work file deleted, the files closed.
void runDataManipulation();

// The bounds of the editor's maxima: rows as asked for, then the columns that
// keep the editor's array within the classic page count beside `maxRows`
// rows (at most kMaxEditorCount).
[[nodiscard]] int editorColumnLimit(int maxRows);

}  // namespace zk
