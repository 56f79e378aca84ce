// The whole road of data manipulation on the headless screen: keys in, the
// new raw data file out, compared with its golden file byte for byte; the
// runs that end early; and the hand-over to the data editor.
#include "analyses/manipulation/data_manipulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "analyses/manipulation/manipulation_menus.h"
#include "analysis_run.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "data/data_set.h"
#include "platform/headless_terminal.h"
#include "store/big_array.h"
#include "store/work_space.h"
#include "tui/file_prompts.h"

namespace zk {
namespace {

using namespace platform::keys;
using namespace zk::testing;

class DataManipulation : public AnalysisRunTest {
 protected:
  void SetUp() override {
    startAnalysis(analysis::ManipulateData, platform::DateTime{1990, 1, 1, 1, 9, 5, 3, 0}, "090503",
                  "manipulation");
    fs::copy_file(ZK_FIXTURE_DIR "/SPECIES.ZKS", dir / "SPECIES.ZKS");
  }
  void TearDown() override {
    setDataEditor(nullptr);
    AnalysisRunTest::TearDown();
  }
  void run() { runAnalysis(runDataManipulation); }
  std::string path(const std::string& name) const { return (dir / name).string(); }

  // Files in the data directory whose names begin with "." (temporaries).
  int temporariesLeft() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().front() == '.') ++n;
    return n;
  }
};

// Each run: the menu keys up to Run, the output file, a new title, the keys of
// the drop lists; the file written is compared with its golden file.
TEST_F(DataManipulation, EachRunWritesItsGoldenFile) {
  struct Case {
    const char* golden;
    std::string menuKeys;  // up to and including R
    std::vector<platform::Key> dropKeys;
  };
  const Case cases[] = {
      // Transposed, then percentages of each species over the ponds.
      {"species_transposed_percent.zks", "TCPR", {}},
      {"species_transposed.zks", "TR", {}},
      // Drop Cyclops (row 2) and FARM (column 4) by hand; Gammarus (row 4)
      // and CHURCH (column 2) hold nothing and go with Z.
      {"species_dropped.zks", "DZR", {Down, Space, Enter, End, Space, Enter}},
      {"species_octave.zks", "COR", {}},
      {"species_range_through.zks", "CTR", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    resetManipulationDefaults();
    const std::string out = path(std::string("OUT_") + c.golden);
    type(path("SPECIES") + "\r");
    type(c.menuKeys);
    type(out + "\r");
    keys({Esc});  // the title of the data file is the default; a new one instead
    type("Pond species, rewritten\r");
    for (platform::Key k : c.dropKeys) terminal.push(k);
    type(" ");  // ANALYSIS FINISHED
    run();
    EXPECT_TRUE(runState().proceed);
    EXPECT_TRUE(terminal.sawText("WRITING NEW ZELK FILE - "));
    EXPECT_TRUE(terminal.sawText("ANALYSIS FINISHED"));
    expectGolden(readFile(out), c.golden);
    EXPECT_EQ(temporariesLeft(), 0);
    EXPECT_EQ(workFilesLeft(), 0);
    EXPECT_FALSE(inputFile().isOpen());
    EXPECT_FALSE(settings().transposeData) << "transposition is put back";
  }
}

TEST_F(DataManipulation, TheConversionShowsItsProgressAndTheDropListsTheirLabels) {
  manipulationOptions().conversionKind = ConversionKind::Percentage;
  type(path("SPECIES") + "\rDR" + path("NEW") + "\r\r");
  keys({Enter, Enter});
  type(" ");
  run();
  EXPECT_TRUE(terminal.sawText("CONVERTING TO PERCENTAGES - Column   4"));
  EXPECT_TRUE(terminal.sawText(" Move w/ arrows, toggle w/ space, finish w/ RETURN, ESC to abort"));
  EXPECT_TRUE(terminal.sawText("Drop Rows"));
  EXPECT_TRUE(terminal.sawText("Drop Columns"));
  EXPECT_TRUE(terminal.sawText("Output file - " + path("NEW.ZKS")));  // the default extension
  EXPECT_TRUE(fs::exists(dir / "NEW.ZKS"));
}

// Esc in either drop list ends the run: nothing is written, an existing file
// of the output name keeps its contents, a new name leaves no file, and no
// temporary file stays behind.
TEST_F(DataManipulation, EscapeInADropListWritesNothing) {
  writeFile(dir / "OLD.ZKS", "*L 1 1 old\nA\nB 1\n");
  for (int list = 0; list < 2; ++list) {
    for (const char* name : {"OLD.ZKS", "FRESH.ZKS"}) {
      SCOPED_TRACE(std::string(name) + (list == 0 ? " rows" : " columns"));
      type(path("SPECIES") + "\rDR" + path(name) + "\r");
      if (fs::exists(dir / name)) type("Y");  // overwrite?
      type("\r");                             // the title as it is
      if (list == 1) keys({Enter});           // the rows list finished
      keys({Esc});
      type(" ");  // ANALYSIS FINISHED
      run();
      EXPECT_TRUE(terminal.sawText("ANALYSIS FINISHED"));
      EXPECT_FALSE(terminal.sawText("WRITING NEW ZELK FILE - "));
      EXPECT_EQ(readFile(dir / "OLD.ZKS"), "*L 1 1 old\nA\nB 1\n");
      EXPECT_FALSE(fs::exists(dir / "FRESH.ZKS"));
      EXPECT_EQ(temporariesLeft(), 0);
      EXPECT_EQ(workFilesLeft(), 0);
      EXPECT_FALSE(inputFile().isOpen());
      terminal.snapshots.clear();
    }
  }
}

// The run starts with no transformation and no transposition and puts the
// settings back however it ends; the conversion is kept from run to run, the
// drop options are not.
TEST_F(DataManipulation, SettingsArePutBackAndTheConversionIsKept) {
  settings().transform = 2;
  settings().transposeData = true;
  settings().recomputeDerived();
  type(path("SPECIES") + "\rCPDQ");
  run();
  const Snapshot* menu = nullptr;
  for (const Snapshot& s : terminal.snapshots)
    if (s.contains("Data Manipulation")) {
      menu = &s;
      break;
    }
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->contains("F - Transform Data           Default: None"));
  EXPECT_TRUE(menu->contains("T - Transpose Data           Default: No"));
  EXPECT_EQ(settings().transform, 2);
  EXPECT_TRUE(settings().transposeData);
  EXPECT_TRUE(settings().transformActive);
  EXPECT_FALSE(inputFile().isOpen());

  terminal.snapshots.clear();
  keys({Esc});  // at the file prompt of the next run
  type("\r");
  run();
  type(path("SPECIES") + "\r");
  keys({Esc});
  run();
  EXPECT_TRUE(terminal.sawText("C - Convert Data             Default: Percent"));
  EXPECT_TRUE(terminal.sawText("D - Drop Rows or Columns     Default: No"));
  EXPECT_EQ(settings().transform, 2);
}

// Under the centred log-ratio the chosen conversion is not applied: the
// file is the same as without it.
TEST_F(DataManipulation, TheCentredLogRatioLeavesTheConversionOut) {
  writeFile(dir / "POS.ZKS", "*L 3 2 positive\nA B\nR1 1 4\nR2 2 0\nR3 5 6\n");
  std::string files[2];
  for (int withConversion = 0; withConversion < 2; ++withConversion) {
    resetManipulationDefaults();
    const std::string out = path("LR" + std::to_string(withConversion) + ".ZKS");
    type(path("POS") + "\rFR" + (withConversion ? "CP" : "") + "R" + out + "\r\r ");
    run();
    EXPECT_TRUE(runState().proceed);
    files[withConversion] = readFile(out);
  }
  EXPECT_FALSE(terminal.sawText("CONVERTING TO PERCENTAGES"));
  EXPECT_EQ(files[0], files[1]);
  EXPECT_NE(files[0].find("*L 3 2 positive"), std::string::npos);
  EXPECT_EQ(files[0].find("100"), std::string::npos);
}

// Print Transformed Data shows the table on the screen; data manipulation
// has no report file to send it to.
TEST_F(DataManipulation, ATransformedTableIsShownOnTheScreen) {
  settings().printTransformedData = true;
  type(path("SPECIES") + "\rFSR" + path("ROOT") + "\r\r ");
  run();
  EXPECT_TRUE(runState().proceed);
  EXPECT_TRUE(terminal.sawText("DATA SQUARE-ROOT TRANSFORMED"));
  const std::string file = readFile(dir / "ROOT.ZKS");
  EXPECT_NE(file.find("Notonect     3.162         0     1.581         2 \n"), std::string::npos)
      << file;
}

// Dropping every row (or a new file run without the editor) leaves nothing
// to write: the user is told, and no file is made.
TEST_F(DataManipulation, NothingIsWrittenWhenNoRowOrColumnIsLeft) {
  writeFile(dir / "ZERO.ZKS", "*L 2 2 nothing\nA B\nR1 0 0\nR2 0 0\n");
  type(path("ZERO") + "\rZR" + path("NONE") + "\r\r ");
  run();
  EXPECT_TRUE(
      terminal.sawText("No rows or no columns are left to write; the new file is not written."));
  EXPECT_FALSE(fs::exists(dir / "NONE.ZKS"));
  EXPECT_EQ(temporariesLeft(), 0);

  type(path("BRANDNEW") + "\rYR" + path("NONE") + "\r\r ");  // created, then run
  run();
  EXPECT_FALSE(fs::exists(dir / "NONE.ZKS"));
  EXPECT_FALSE(fs::exists(dir / "BRANDNEW.ZKS"));
  EXPECT_EQ(temporariesLeft(), 0);
}

// --- The hand-over to the data editor ----------------------------------------

struct EditorCall {
  int calls = 0;
  DataSet data;
  int maxRows = 0, maxColumns = 0;
  std::string inputName;
  bool creatingNew = false;
  bool inputOpen = false;
  double firstValue = 0;
};
EditorCall editorCall;

void recordEditor(DataSet& data, BigArray& values, int maxRows, int maxColumns) {
  ++editorCall.calls;
  editorCall.data = data;
  editorCall.maxRows = maxRows;
  editorCall.maxColumns = maxColumns;
  editorCall.inputName = inputFileName();
  editorCall.creatingNew = creatingNew();
  editorCall.inputOpen = inputFile().isOpen();
  editorCall.firstValue = data.rows > 0 && data.columns > 0 ? getElement(values, 1, 1) : -1;
  // The array covers the maxima.
  EXPECT_GE(values.rows(), maxRows + 1);
  EXPECT_GE(values.columns(), maxColumns + 1);
}

class DataEditorHandOver : public DataManipulation {
 protected:
  void SetUp() override {
    DataManipulation::SetUp();
    editorCall = EditorCall{};
    setDataEditor(recordEditor);
  }
};

TEST_F(DataEditorHandOver, AnExistingFileWithItsMaximaAndTitle) {
  type(path("SPECIES") + "\rE\x1b");  // the default maximum cleared
  type("20\r");                       // maximum rows
  type("\r");                         // maximum columns: the 4 of the file
  keys({Esc});
  type("Edited ponds\r");
  run();
  ASSERT_EQ(editorCall.calls, 1);
  EXPECT_EQ(editorCall.maxRows, 20);
  EXPECT_EQ(editorCall.maxColumns, 4);
  EXPECT_EQ(editorCall.data.rows, 5);
  EXPECT_EQ(editorCall.data.title, "Edited ponds");
  EXPECT_EQ(editorCall.data.rowLabels[4], "Notonect");
  EXPECT_EQ(editorCall.firstValue, 2);
  EXPECT_EQ(editorCall.inputName, path("SPECIES.ZKS"));
  EXPECT_TRUE(
      terminal.sawText("In order to set aside enough memory, you must specify the maximum size"));
  EXPECT_TRUE(terminal.sawText("Enter title for file: "));
  EXPECT_FALSE(terminal.sawText("When creating a new file"));
  EXPECT_FALSE(terminal.sawText("ANALYSIS FINISHED"));  // no wait after the editor
  EXPECT_EQ(workFilesLeft(), 0);
  EXPECT_FALSE(inputFile().isOpen());
}

TEST_F(DataEditorHandOver, AMaximumBelowTheDataIsRefused) {
  // 3 rows is fewer than the 5 read: asked again; an empty answer keeps 5.
  type(path("SPECIES") +
       "\rE\x1b"
       "3\r\x1b\r\r\r");
  run();
  EXPECT_TRUE(terminal.sawText("Enter only a number between 5 and 32767"));
  EXPECT_EQ(editorCall.maxRows, 5);
}

TEST_F(DataEditorHandOver, TransposedDataGetTheMaximaExchanged) {
  type(path("SPECIES") +
       "\rTE\x1b"
       "30\r\x1b"
       "10\r\r");
  run();
  ASSERT_EQ(editorCall.calls, 1);
  EXPECT_EQ(editorCall.data.rows, 4);
  EXPECT_EQ(editorCall.data.columns, 5);
  EXPECT_EQ(editorCall.maxRows, 10);
  EXPECT_EQ(editorCall.maxColumns, 30);
  EXPECT_FALSE(settings().transposeData);
}

TEST_F(DataEditorHandOver, ANewFileReadFromAnotherFirst) {
  type(path("NEWPOND") + "\rY");  // not found; create it
  type("E");
  type("Y");  // read another file first
  type(path("SPECIES") + "\r");
  type("\r\r\r");  // the maxima and the title as they are
  run();
  ASSERT_EQ(editorCall.calls, 1);
  EXPECT_TRUE(terminal.sawText(
      "When creating a new file you may first read in data from another file for"));
  EXPECT_TRUE(terminal.sawText("New file name - " + path("NEWPOND.ZKS")));
  EXPECT_EQ(editorCall.inputName, path("NEWPOND.ZKS"));  // the editor saves there
  EXPECT_TRUE(editorCall.creatingNew);
  EXPECT_FALSE(editorCall.inputOpen);
  EXPECT_EQ(editorCall.data.rows, 5);
  EXPECT_EQ(editorCall.data.columnLabels[0], "MILL");
  EXPECT_EQ(editorCall.data.title, "Pond species, four ponds");
  EXPECT_EQ(editorCall.maxRows, 5);
  EXPECT_FALSE(fs::exists(dir / "NEWPOND.ZKS"));  // only the editor's save makes it
}

TEST_F(DataEditorHandOver, ANewFileFromNothingHasBlankLabels) {
  type(path("EMPTY") + "\rYE");
  type("N");  // no other file
  type(
      "\x1b"
      "12\r\x1b"
      "7\r");  // the maxima
  type("Fresh data\r");
  run();
  ASSERT_EQ(editorCall.calls, 1);
  EXPECT_EQ(editorCall.data.rows, 0);
  EXPECT_EQ(editorCall.data.columns, 0);
  EXPECT_EQ(editorCall.maxRows, 12);
  EXPECT_EQ(editorCall.maxColumns, 7);
  EXPECT_EQ(editorCall.data.title, "Fresh data");
  EXPECT_EQ(editorCall.inputName, path("EMPTY.ZKS"));
}

TEST(EditorColumnLimit, KeepsTheEditorsArrayWithinThePageLimit) {
  for (int rows : {1, 99, 100, 2000, 32767}) {
    const int columns = editorColumnLimit(rows);
    const int pages = (rows / 21 + 1) * (columns / 21 + 1);
    EXPECT_LE(pages, kClassicMaxPages) << rows;
    if (columns < kMaxEditorCount) {
      EXPECT_GT((rows / 21 + 1) * (columns / 21 + 2), kClassicMaxPages) << "the largest";
    }
  }
  EXPECT_EQ(editorColumnLimit(1), kMaxEditorCount);
}

}  // namespace
}  // namespace zk
