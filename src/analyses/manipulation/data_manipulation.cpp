/*
 * Runs data manipulation through AnalysisRun: the transformation and transposition are cleared for
 * the run, the input and options menu are handled, a work space is sized and the data are read
 * into a paged BigArray. After that, either the replaceable dataEditor gets the array and the
 * maxima, or writeNewFile asks for the output and applies the drops, the transformation and the
 * conversion before writing. runState().proceed is checked after every step that can stop the run.
 * The output file is discarded instead of closed whenever the run stops before the write
 * completes.
 */
#include "analyses/manipulation/data_manipulation.h"

#include <algorithm>
#include <string>

#include "analyses/common/analysis_run.h"
#include "analyses/manipulation/manipulation_menus.h"
#include "core/number_format.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "data/big_array_matrix.h"
#include "data/conversions.h"
#include "data/data_reader.h"
#include "data/data_set.h"
#include "data/raw_data_writer.h"
#include "data/transform_data.h"
#include "editor/data_editor.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "report/report.h"
#include "store/big_array.h"
#include "store/work_space.h"
#include "tui/colours.h"
#include "tui/file_prompts.h"
#include "tui/io_check.h"
#include "tui/prompts.h"

namespace zk {

namespace {

// A file-scope pointer so that setDataEditor can swap in another editor; it starts as
// runDataEditor.
DataEditorFunction dataEditor = runDataEditor;

constexpr int kEditorPageSide = 21;  // the page side of the editor's largest arrays
// The label given to every row and column of a new file that has no source file.
const std::string kBlankLabel(kMaxLabelLength, ' ');

// Transformation and transposition as they were before the run, put back
// however the run ends.
class SavedTransformSettings {
 public:
  // Snapshots both settings on construction; the destructor writes them back and calls
  // recomputeDerived so that the derived settings follow the restored values.
  SavedTransformSettings()
      : transform_(settings().transform), transpose_(settings().transposeData) {}
  ~SavedTransformSettings() {
    settings().transform = transform_;
    settings().transposeData = transpose_;
    settings().recomputeDerived();
  }
  // Copies are deleted so the settings are restored exactly once.
  SavedTransformSettings(const SavedTransformSettings&) = delete;
  SavedTransformSettings& operator=(const SavedTransformSettings&) = delete;

 private:
  uint8_t transform_;
  bool transpose_;
};

// A progress counter ("Row  12", "Column   3") at the cursor position where it
// was made.
class Counter {
 public:
  // Records the cursor position when it is made; every call returns there and overwrites the
  // previous count.
  explicit Counter(const char* word)
      : word_(word), x_(platform::screen().whereX()), y_(platform::screen().whereY()) {}
  void operator()(int n) const {
    std::string number = formatInteger(n);
    // Right-aligns to at least 3 characters: 7 gives "Row   7"; 1234 is written unpadded.
    if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
    platform::screen().gotoXY(x_, y_);
    platform::screen().write(word_ + number);
  }

 private:
  std::string word_;
  int x_, y_;
};

// Step 4 of an editing run: the offer to read another file into a new one,
// the maxima and the title. False when the run is to end (proceed false).
bool prepareEditing(DataSet& data, int& maxRows, int& maxColumns, bool& fromOtherFile,
                    std::string& newFileName) {
  auto& s = platform::screen();
  RunState& run = runState();
  fromOtherFile = false;
  if (creatingNew()) {
    s.writeLine("When creating a new file you may first read in data from another file for");
    s.write("  modifications.  Do you want to do this?  ");
    bool other = false;
    askYesNo(other);
    if (other) {
      newFileName = inputFileName();
      // When openInputFile finds the file, creatingNew is false afterwards; when it does not,
      // creatingNew stays set.
      openInputFile();  // clears creatingNew
      if (!run.proceed) return false;
      if (creatingNew()) {
        // The other file does not exist either: there is nothing to read.
        inputFileName() = newFileName;
      } else {
        parseDataHeader(data);
        if (!run.proceed) return false;
        fromOtherFile = true;
      }
      // Set again so that the rest of the run treats this as a new file under newFileName, even
      // though the data come from the other file.
      creatingNew() = true;
    }
  }
  // Defaults of at least 1, so an empty header still offers a 1 x 1 matrix.
  maxRows = std::max(data.rows, 1);
  maxColumns = std::max(data.columns, 1);
  if (fromOtherFile) s.writeLine("New file name - " + newFileName);
  s.writeLine();
  s.writeLine("In order to set aside enough memory, you must specify the maximum size");
  s.writeLine("  that this data matrix will be during this editing session.  If you aren't");
  s.writeLine("  sure, overestimate so that there will be plenty of room.");
  s.writeLine();
  s.writeLine("Enter maximum number of rows");
  // The lower bound is the data's own row count, so the maximum can never be smaller than the data
  // read; the upper bound is kMaxEditorCount unless the data already hold more rows.
  enterInteger(maxRows, std::max(data.rows, 1), std::max(kMaxEditorCount, data.rows));
  s.writeLine();
  s.writeLine("Enter maximum number of columns");
  // The limit follows from the rows just entered but never falls below the data's columns, so an
  // existing file always fits.
  const int columnLimit = std::max(editorColumnLimit(maxRows), std::max(data.columns, 1));
  // Pulls the offered default down into the range, so the prompt does not start out of bounds.
  maxColumns = std::min(maxColumns, columnLimit);
  enterInteger(maxColumns, std::max(data.columns, 1), columnLimit);
  s.writeLine();
  s.write("Enter title for file: ");
  editLine(data.title, kMaxTitleLength);
  return run.proceed;
}

void nothingLeftToWrite() {
  auto& s = platform::screen();
  beep();
  s.write("\n\n");
  toggleErrorColour();
  s.writeLine("No rows or no columns are left to write; the new file is not written.");
  toggleErrorColour();
}

// Step 8's drop lists. False when the user left one with Esc.
bool chooseDroppedRowsAndColumns(DataSet& data, BigArray& values, DropFlags& dropped) {
  // The screen under the list is saved and is restored by popWindow(5) whether or not the user
  // aborts.
  pushWindow(5, true);
  bool aborted = chooseDropped("Drop Rows", data.rowLabels, data.rows, dropped.rows);
  if (!aborted) {
    // With a conversion active, subtractDroppedRows runs on the data as soon as the row flags are
    // known, before the column list is shown.
    if (manipulationOptions().conversionKind != ConversionKind::None) {
      BigArrayMatrix matrix(values);
      subtractDroppedRows(matrix, data, dropped);
    }
    aborted = chooseDropped("Drop Columns", data.columnLabels, data.columns, dropped.columns);
  }
  popWindow(5);
  platform::screen().fullWindow();
  return !aborted;
}

void convert(DataSet& data, BigArray& values, const DropFlags& dropped) {
  const ConversionKind kind = manipulationOptions().conversionKind;
  // Only the status text differs by kind; Binary shows no text. None never reaches here because
  // the caller checks for it first.
  switch (kind) {
    case ConversionKind::Percentage:
      showStatus("CONVERTING TO PERCENTAGES - ");
      break;
    case ConversionKind::Proportion:
      showStatus("CONVERTING TO PROPORTIONS - ");
      break;
    case ConversionKind::Octave:
      showStatus("CONVERTING TO OCTAVE CLASS SCALE - ");
      break;
    case ConversionKind::RangeThrough:
      showStatus("CONVERTING TO RANGE-THROUGH - ");
      break;
    case ConversionKind::Binary:
    case ConversionKind::None:
      break;
  }
  BigArrayMatrix matrix(values);
  // Range-through works across rows, using row totals and a "Row" counter; every other kind works
  // down columns, using column totals.
  if (kind == ConversionKind::RangeThrough)
    convertRangeThrough(matrix, data.rows, data.columns, data.rowTotals, dropped, Counter("Row "));
  else
    convertColumns(matrix, kind, data.rows, data.columns, data.columnTotals, dropped,
                   Counter("Column "));
}

// Step 8: the output file, the drops, the transformation, the conversion and
// the new file.
void writeNewFile(AnalysisRun& run, BigArray& values) {
  auto& s = platform::screen();
  RunState& state = runState();
  const Settings& st = settings();
  DataSet& data = run.data();
  const ManipulationOptions& options = manipulationOptions();

  platform::OutputFile out;
  std::string name;
  s.write("\n\n");
  openOutputFile(out, name, "Enter output filename: ", "Output file - ", true);
  if (!state.proceed) return;
  s.write("\n\n");
  s.write("Enter title for new file: ");
  editLine(data.title, kMaxTitleLength);

  DropFlags dropped;
  // All rows and columns start out kept; the flags are sized to the data as read.
  dropped.reset(data.rows, data.columns);
  // Esc in a drop list discards the output, so nothing is written.
  if (state.proceed && options.dropRowsOrColumns &&
      !chooseDroppedRowsAndColumns(data, values, dropped)) {
    out.discard();  // nothing is written; a file of that name stays as it was
    return;
  }
  // The zero-total drops are added after the user's own choices, so both count in the check that
  // follows.
  if (state.proceed && options.dropZeroElements) dropZeroTotals(data, dropped);
  // For example, 3 rows with all 3 flagged gives rowsKept 0: the user is told and the output is
  // discarded.
  if (state.proceed && (dropped.rowsKept(data.rows) < 1 || dropped.columnsKept(data.columns) < 1)) {
    // A file of no rows or no columns is one no analysis can read.
    nothingLeftToWrite();
    out.discard();
    return;
  }
  // The transformation runs before the conversion, so the conversion works on transformed values.
  if (state.proceed && st.transformActive) transformData(run.report(), values, nullptr, data);
  // Under the centred log-ratio the conversion is skipped even when one is chosen.
  if (state.proceed && options.conversionKind != ConversionKind::None &&
      st.transform != static_cast<uint8_t>(TransformKind::CentredLogRatio))
    convert(data, values, dropped);
  if (state.proceed) {
    showStatus("WRITING NEW ZELK FILE - ");
    // The drop flags are passed to the writer; the array itself is not compacted.
    writeRawData(out, data, values, &dropped);
  }
  if (state.proceed)
    checkIo(out.close());  // the new file takes its name only now
  else
    out.discard();
}

}  // namespace

// A null pointer puts runDataEditor back instead of being stored.
void setDataEditor(DataEditorFunction editor) { dataEditor = editor ? editor : runDataEditor; }

// For example, maxRows 100 gives pagesDown = 100 / 21 + 1 = 5. The columns are then
// (kClassicMaxPages / 5) * 21 - 1, clamped to 1 through kMaxEditorCount. A negative maxRows counts
// as 0, which gives one page down.
int editorColumnLimit(int maxRows) {
  const int pagesDown = std::max(maxRows, 0) / kEditorPageSide + 1;
  const int pagesAcross = kClassicMaxPages / pagesDown;
  return std::clamp(pagesAcross * kEditorPageSide - 1, 1, kMaxEditorCount);
}

void runDataManipulation() {
  // Declared first, so it is destroyed last, after the AnalysisRun's own cleanup, on every return
  // path.
  SavedTransformSettings saved;
  Settings& st = settings();
  st.transform = static_cast<uint8_t>(TransformKind::None);
  st.transposeData = false;
  // Needed so the derived flags, such as transformActive, match the cleared values for this run.
  st.recomputeDerived();
  ManipulationOptions& options = manipulationOptions();
  // These options are cleared on every run; conversionKind is deliberately left as the last run
  // set it.
  options.editing = false;
  options.dropRowsOrColumns = false;
  options.dropZeroElements = false;

  AnalysisRun run(analysis::ManipulateData);
  // Quitting here returns with the settings still restored by saved's destructor.
  if (!run.openInput() || !run.chooseOptions(manipulationDefaults())) return;
  // No report file: what the transformation prints (Print Transformed Data)
  // goes to the screen alone.
  run.report().open(makeNullSink());
  auto& s = platform::screen();
  RunState& state = runState();
  DataSet& data = run.data();
  s.write("\n\n");

  int maxRows = data.rows, maxColumns = data.columns;
  bool fromOtherFile = false;
  std::string newFileName;
  if (options.editing && !prepareEditing(data, maxRows, maxColumns, fromOtherFile, newFileName)) {
    run.abandon();
    return;
  }

  // When editing, the work space is sized from the maxima so the editor can grow the matrix;
  // otherwise it is sized from the data exactly.
  if (!(options.editing ? run.prepareWorkSpace(maxRows, maxColumns)
                        : run.prepareWorkSpace(data.rows, data.columns)))
    return;
  const PageGeometry& g = run.geometry();
  BigArray& values = run.createArray(0, g.pagesDown, g.pagesAcross, run.budget());

  bool ready = true;
  // The data are read when the input existed, or when another file was chosen as the source; a new
  // file without a source gets blank labels and fresh totals instead.
  if (!creatingNew() || fromOtherFile) {
    ready = run.readRawData(0, -1, ReadOptions{false, false});
    if (ready && fromOtherFile) {
      // The source file is closed, and the name switches to the new file so that the editor later
      // saves under it.
      checkIo(inputFile().close());
      inputFileName() = newFileName;
      ready = state.proceed;
    }
  } else {
    // The counts are clamped at 0 so a negative header count cannot be converted to a huge size.
    data.rowLabels.assign(static_cast<size_t>(std::max(data.rows, 0)), kBlankLabel);
    data.columnLabels.assign(static_cast<size_t>(std::max(data.columns, 0)), kBlankLabel);
    data.resetTotals(data.rows, data.columns);
  }

  if (ready && options.editing) {
    if (st.transposeData) std::swap(maxRows, maxColumns);  // the data were read transposed
    s.fullWindow();
    dataEditor(data, values, maxRows, maxColumns);
    // The window is cleared only when the editor did not stop the run.
    if (state.proceed) s.clearWindow();
  } else if (ready) {
    writeNewFile(run, values);
  }
  // Tells finish whether this was an editing run.
  run.finish(options.editing);
}

}  // namespace zk
