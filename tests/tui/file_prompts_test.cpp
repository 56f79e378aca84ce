/*
 * Tests the file prompts of an analysis screen: opening the input file by name, default extension
 * or browser; opening an output file while refusing the input itself and non-regular files;
 * changing the data directory; and the path helpers behind them. Each test queues its whole key
 * script first, then makes one call. It checks the outcome through the global run state and the
 * FilePromptState, and the dialogue through the recorded screens. In SetUp the window is rows
 * 5..25, so row(5) is the window's first line and prompts sit two lines below it.
 */
#include "tui/file_prompts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "core/run_state.h"
#include "core/settings.h"
#include "platform/system.h"
#include "tui/prompts.h"
#include "tui_fixture.h"

namespace zk {
namespace {

using namespace platform::keys;
using testing::ScratchDir;
using testing::Snapshot;

// Reads until get() returns a negative value, which marks the end of the file.
std::string readAll(platform::InputFile& f) {
  std::string out;
  for (int c = f.get(); c >= 0; c = f.get()) out += static_cast<char>(c);
  return out;
}

// A missing file reads as an empty string, so a comparison with expected text fails instead of
// throwing.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// True when some snapshot row holds `text`.
bool seen(const std::vector<Snapshot>& snaps, const std::string& text) {
  // Row 0 of each snapshot is unused and empty, so looking through it finds nothing.
  for (const Snapshot& s : snaps)
    for (const std::string& r : s.rows)
      if (r.find(text) != std::string::npos) return true;
  return false;
}

class FilePrompts : public testing::TuiTest {
 protected:
  // The file-prompt state is global, so it is reset here to keep an open file, a name or a No
  // answer from one test out of the next. The overwrite default starts as Yes.
  void SetUp() override {
    TuiTest::SetUp();
    FilePromptState& fp = filePrompts();
    fp.inputFile.close();
    fp.inputFileName.clear();
    fp.creatingNew = false;
    fp.overwriteAnswer = true;
    lastInputStem().clear();
    settings().dataPath = dir.path();
    // The working window of an analysis screen.
    platform::screen().setWindow(1, 5, 80, 25);
  }
  void TearDown() override {
    filePrompts().inputFile.close();
    TuiTest::TearDown();
  }
  // Esc empties the line the prompt fills in, so the typed text replaces the default. Esc followed
  // by Enter alone is an empty answer.
  void answer(const std::string& text) {
    keys({Esc});
    type(text);
    keys({Enter});
  }
  ScratchDir dir;
};

TEST_F(FilePrompts, DefaultExtensionFollowsTheAnalysis) {
  dir.file("MYDATA.ZKD", "matrix");
  dir.file("MYDATA.ZKS", "raw");
  struct Case {
    int analysis;
    const char* opened;
    const char* content;
  };
  // The same typed stem opens the matrix file (.ZKD) for coordinates and cluster, and the raw-data
  // file (.ZKS) for components and diversity.
  for (const Case& c : {Case{analysis::PrincipalCoordinates, "MYDATA.ZKD", "matrix"},
                        Case{analysis::Cluster, "MYDATA.ZKD", "matrix"},
                        Case{analysis::PrincipalComponents, "MYDATA.ZKS", "raw"},
                        Case{analysis::Diversity, "MYDATA.ZKS", "raw"}}) {
    // Each pass queues its own answer and resets proceed, so one pass cannot borrow the previous
    // pass's outcome.
    runState().currentAnalysis = c.analysis;
    runState().proceed = true;
    type("MYDATA\r");
    openInputFile();
    EXPECT_TRUE(runState().proceed);
    EXPECT_EQ(inputFileName(), dir / c.opened) << c.analysis;
    ASSERT_TRUE(inputFile().isOpen());
    EXPECT_EQ(readAll(inputFile()), c.content);
    // The stored stem is the full path without its extension.
    EXPECT_EQ(lastInputStem(), dir / "MYDATA");
    EXPECT_FALSE(creatingNew());
    // The window is cleared and names the file.
    EXPECT_EQ(row(5), "Input file - " + dir / c.opened);
    EXPECT_EQ(row(6), "");
  }
  // While asking: the prompt two lines down in the window.
  EXPECT_EQ(at(0).row(7), "Enter name of input data file (? for directory):");
}

TEST_F(FilePrompts, NamesAreFoundAsTypedThenWithTheExtensionInAnyCase) {
  runState().currentAnalysis = analysis::PrincipalComponents;
  dir.file("PLAIN", "no extension");
  dir.file("PLAIN.ZKS", "with extension");
  dir.file("dune.zks", "dune");
  dir.file("Moss.Zks", "moss");
  struct Case {
    const char* typed;
    const char* opened;
  };
  // An exact name comes first, so "PLAIN" opens the file with no extension, not PLAIN.ZKS.
  // Otherwise the extension is added and the match ignores case. "./sub/../DUNE" resolves even
  // though sub does not exist.
  for (const Case& c :
       {Case{"PLAIN", "PLAIN"}, Case{"PLAIN.ZKS", "PLAIN.ZKS"}, Case{"DUNE", "dune.zks"},
        Case{"dune", "dune.zks"}, Case{"DUNE.ZKS", "dune.zks"}, Case{"moss", "Moss.Zks"},
        Case{"./sub/../DUNE", "dune.zks"}}) {
    type(std::string(c.typed) + "\r");
    openInputFile();
    EXPECT_EQ(inputFileName(), dir / c.opened) << c.typed;
    EXPECT_TRUE(inputFile().isOpen()) << c.typed;
  }
}

TEST_F(FilePrompts, MissingFileIsReportedAndAskedAgain) {
  runState().currentAnalysis = analysis::Distances;
  // NOPE is not found, which rings the bell and asks again. The second, empty answer cancels.
  type("NOPE\r\r");
  const int bells = rec.bells();
  openInputFile();
  EXPECT_FALSE(runState().proceed) << "an empty answer cancels";
  EXPECT_FALSE(inputFile().isOpen());
  EXPECT_EQ(rec.bells() - bells, 1);
  const Snapshot& again = at(-1);
  EXPECT_EQ(again.row(7), "Enter name of input data file (? for directory): NOPE");
  // The message goes three lines under the first prompt (row 7), and the new prompt three lines
  // further down, at row 13.
  EXPECT_EQ(again.row(10), dir / "NOPE.ZKS not found; try again");
  EXPECT_EQ(again.row(13), "Enter name of input data file (? for directory):");
  EXPECT_EQ(platform::screen().cell(1, 10).fg, settings().errorColor);
}

TEST_F(FilePrompts, DataManipulationMayCreateTheMissingFile) {
  runState().currentAnalysis = analysis::ManipulateData;
  type("NEWDATA\rn");  // No: asked again
  type("NEWDATA\r");
  keys({Enter});  // the default is now No
  // The third attempt answers y, which sets creatingNew and records Yes as the overwrite answer.
  type("NEWDATA\ry");
  openInputFile();
  EXPECT_TRUE(runState().proceed);
  EXPECT_TRUE(creatingNew());
  EXPECT_TRUE(overwriteAnswer());
  EXPECT_EQ(inputFileName(), dir / "NEWDATA.ZKS");
  EXPECT_FALSE(inputFile().isOpen()) << "nothing is opened for a new file";
  EXPECT_TRUE(seen(rec.snapshots, dir / "NEWDATA.ZKS not found; create this as a new file? Y"));
  EXPECT_TRUE(seen(rec.snapshots, dir / "NEWDATA.ZKS not found; create this as a new file? N"));
  EXPECT_EQ(row(5), "Input file - " + dir / "NEWDATA.ZKS");
}

TEST_F(FilePrompts, LastInputStemIsCutAtTheFirstDot) {
  runState().currentAnalysis = analysis::PrincipalComponents;
  dir.dir("moss.v2");
  dir.file("moss.v2/SITES.ZKS");
  // The stem is cut at the first dot after the data directory, so "moss.v2/SITES" leaves dir/moss.
  type("moss.v2/SITES\r");
  openInputFile();
  EXPECT_EQ(inputFileName(), dir / "moss.v2/SITES.ZKS");
  EXPECT_EQ(lastInputStem(), dir / "moss");
  // F3 at the next prompt recalls it.
  std::string text = "x";
  keys({F3, Enter});
  // F3 replaces the line's "x" with the stored stem.
  editLine(text, 80, true);
  EXPECT_EQ(text, dir / "moss");
}

TEST_F(FilePrompts, QuestionMarkPicksTheFileFromTheBrowser) {
  runState().currentAnalysis = analysis::PrincipalComponents;
  dir.file("A.ZKS", "a");
  dir.file("b.zks", "b");
  dir.file("C.ZKD", "c");
  dir.dir("D.ZKS");  // a directory is not a data file
  // With "?" and Enter, then Enter at the pattern, then Down, the key reads are 0 for "?", 1 for
  // its Enter, 2 for the pattern and 3 for the first read in the list. That is why at(3) is
  // checked.
  type("?\r");
  keys({Enter});        // pattern *.ZKS
  keys({Down, Enter});  // the second name
  openInputFile();
  EXPECT_EQ(inputFileName(), dir / "b.zks");
  EXPECT_EQ(readAll(inputFile()), "b");
  // The pattern prompt and the list as they waited.
  EXPECT_TRUE(seen(rec.snapshots, "Enter filename pattern: *.ZKS"));
  const Snapshot& list = at(3);
  EXPECT_EQ(list.row(5).substr(0, 17), " \xB2[ Files in /tmp");
  EXPECT_EQ(list.row(7).substr(0, 10), " \xB2   A.ZKS");
  EXPECT_EQ(list.row(8).substr(0, 10), " \xB2   b.zks");
  // Row 9 is blank: only A.ZKS and b.zks match. C.ZKD has the wrong extension, and D.ZKS is a
  // directory.
  EXPECT_EQ(list.row(9), " \xB2" + std::string(74, ' ') + "\xB2");
}

TEST_F(FilePrompts, CancelledBrowserAsksForTheNameAgain) {
  runState().currentAnalysis = analysis::PrincipalComponents;
  dir.file("A.ZKS");
  type("?\r");
  // Esc in the list goes back to the name prompt, and the browser's window must be gone
  // afterwards.
  keys({Enter, Esc});  // pattern, then Esc in the list
  type("A\r");
  openInputFile();
  EXPECT_EQ(inputFileName(), dir / "A.ZKS");
  EXPECT_EQ(windowDepth(), 0);
}

TEST_F(FilePrompts, PatternWithADirectoryListsThatDirectory) {
  runState().currentAnalysis = analysis::PrincipalComponents;
  dir.dir("sub");
  dir.file("sub/IN.ZKS", "in sub");
  type("?\r");
  // A directory part in the pattern both lists that directory and is kept in the opened path.
  answer("sub/*.zks");
  keys({Enter});
  openInputFile();
  EXPECT_EQ(inputFileName(), dir / "sub/IN.ZKS");
  EXPECT_TRUE(seen(rec.snapshots, "Files in " + dir / "sub"));
}

class OutputFiles : public FilePrompts {
 protected:
  void open(std::string& name) {
    platform::OutputFile file;
    openOutputFile(file, name, "Enter output filename: ", "Output file - ");
    opened = file.isOpen();
    if (opened) {
      // After each open the test writes one line to the file, so its text can be compared
      // afterwards.
      EXPECT_EQ(file.write("report\r\n"), 0);
    }
  }
  bool opened = false;
};

TEST_F(OutputFiles, TheInputFileIsRefusedOutsideDataManipulation) {
  runState().currentAnalysis = analysis::Distances;
  dir.file("IN.ZKS", "data");
  ASSERT_EQ(::symlink((dir / "IN.ZKS").c_str(), (dir / "LINK.ZKS").c_str()), 0);
  inputFileName() = dir / "IN.ZKS";
  std::string name = "IN.ZKS";
  // The Enter accepts the input's own name and is refused. LINK.ZKS points at the same file and is
  // refused too, so each refusal rings the bell, two in all.
  keys({Enter});  // the default: the input's own name
  answer("LINK.ZKS");
  answer("OUT.TXT");
  const int bells = rec.bells();
  open(name);
  EXPECT_TRUE(opened);
  EXPECT_EQ(name, dir / "OUT.TXT");
  EXPECT_EQ(rec.bells() - bells, 2);
  EXPECT_EQ(fileText(dir / "IN.ZKS"), "data") << "the input is untouched";
  EXPECT_EQ(fileText(dir / "OUT.TXT"), "report\r\n");
  // Key read 0 is the first Enter and key read 1 is the Esc that starts the second answer, so
  // at(1) shows the first refusal.
  const Snapshot& refused = at(1);  // the Esc of the second answer
  EXPECT_EQ(refused.row(6), "Enter output filename: IN.ZKS");
  EXPECT_EQ(refused.row(8), "Output file - " + dir / "IN.ZKS");
  EXPECT_EQ(refused.row(11), "Output filename must be different from input filename; try again");
  // The refused name comes back filled in as the full path.
  EXPECT_EQ(refused.row(13), "Enter output filename: " + dir / "IN.ZKS");
}

TEST_F(OutputFiles, AFifoOrADeviceIsRefusedAndAskedAgain) {
  runState().currentAnalysis = analysis::Distances;
  inputFileName() = dir / "IN.ZKS";
  ASSERT_EQ(::mkfifo((dir / "PIPE").c_str(), 0600), 0);
  std::string name = "PIPE";
  keys({Enter});  // the FIFO: opening it would wait for a reader for ever
  // /dev/null exists but is a device, so it is refused like the FIFO before OUT.TXT is accepted.
  answer("/dev/null");
  answer("OUT.TXT");
  const int bells = rec.bells();
  open(name);
  EXPECT_TRUE(opened);
  EXPECT_EQ(name, dir / "OUT.TXT");
  EXPECT_EQ(rec.bells() - bells, 2);
  EXPECT_TRUE(seen(rec.snapshots, dir / "PIPE is not a regular file; try again"));
  EXPECT_TRUE(seen(rec.snapshots, "/dev/null is not a regular file; try again"));
  EXPECT_EQ(fileText(dir / "OUT.TXT"), "report\r\n");
  struct stat st {};
  ASSERT_EQ(::lstat((dir / "PIPE").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO is left as it was";
}

TEST_F(OutputFiles, DataManipulationMayOverwriteItsInput) {
  runState().currentAnalysis = analysis::ManipulateData;
  dir.file("IN.ZKS", "data");
  inputFileName() = dir / "IN.ZKS";
  std::string name = "IN";  // no extension: the raw-data one is added
  // Enter accepts IN, and the y answers the overwrite question. Data manipulation may replace its
  // own input.
  type("\ry");
  open(name);
  EXPECT_TRUE(opened);
  EXPECT_EQ(name, dir / "IN.ZKS");
  EXPECT_EQ(fileText(dir / "IN.ZKS"), "report\r\n");
  EXPECT_TRUE(seen(rec.snapshots, dir / "IN.ZKS already exists, overwrite?  Y"));
}

TEST_F(OutputFiles, TheOverwriteAnswerIsTheNextDefault) {
  runState().currentAnalysis = analysis::PrincipalComponents;
  dir.file("OLD.OUT", "old");
  std::string name = "OLD.OUT";
  // Key reads: 0 is Enter and 1 is "n", and at(1) shows the question still offering Y. Reads 2 and
  // 3 are the two Enters, and at(3) shows it offering N.
  type("\rn");    // No: ask for another name
  keys({Enter});  // same name again; the question now offers No
  keys({Enter});  // No again
  // NEW.OUT does not exist, so no question is asked and the stored answer stays No.
  answer("NEW.OUT");
  open(name);
  EXPECT_TRUE(opened);
  EXPECT_FALSE(overwriteAnswer());
  EXPECT_EQ(name, dir / "NEW.OUT");
  EXPECT_EQ(fileText(dir / "OLD.OUT"), "old");
  EXPECT_EQ(at(1).row(11), dir / "OLD.OUT already exists, overwrite?  Y");
  EXPECT_TRUE(seen({at(3)}, dir / "OLD.OUT already exists, overwrite?  N"));
}

TEST_F(OutputFiles, EmptyAnswerCancels) {
  runState().currentAnalysis = analysis::PrincipalComponents;
  std::string name = "X.OUT";
  // Esc then Enter is an empty answer: nothing is opened and proceed is cleared.
  keys({Esc, Enter});
  open(name);
  EXPECT_FALSE(opened);
  EXPECT_FALSE(runState().proceed);
}

class DrivePath : public FilePrompts {
 protected:
  // Change-directory screens use a window starting at row 11. The scratch directory holds two
  // subdirectories and one plain file, which must never be accepted as a directory.
  void SetUp() override {
    FilePrompts::SetUp();
    runState().currentAnalysis = analysis::ChangeDirectory;
    platform::screen().setWindow(1, 11, 80, 25);
    dir.dir("alpha");
    dir.dir("beta");
    dir.file("notadir");
  }
};

TEST_F(DrivePath, EmptyAnswerKeepsTheDirectory) {
  keys({Esc, Enter});
  enterDrivePath(settings().dataPath);
  EXPECT_EQ(settings().dataPath, dir.path());
  EXPECT_EQ(platform::currentDirectory(), dir.path());
  EXPECT_EQ(at(0).row(12), "Enter new drive\\path");
  // The second prompt line comes filled in with the current data path, so an empty answer leaves
  // it where it was.
  EXPECT_EQ(at(0).row(13), "  (\"ESC ?\" to list subdirectories): " + dir.path());
}

TEST_F(DrivePath, TypedDirectoryBecomesCurrent) {
  // The ".." is resolved, and both the data path and the process's current directory move to beta.
  answer("alpha/../beta");
  enterDrivePath(settings().dataPath);
  EXPECT_EQ(settings().dataPath, dir / "beta");
  EXPECT_EQ(platform::currentDirectory(), dir / "beta");
}

TEST_F(DrivePath, MissingDirectoryIsReportedAndAskedAgain) {
  answer("nowhere");
  answer("notadir");
  keys({Esc, Enter});
  const int bells = rec.bells();
  enterDrivePath(settings().dataPath);
  EXPECT_EQ(settings().dataPath, dir.path());
  EXPECT_EQ(platform::currentDirectory(), dir.path());
  EXPECT_EQ(rec.bells() - bells, 2);
  // answer("nowhere") is Esc, 7 letters and Enter, which fill key reads 0..8, so read 9 is the Esc
  // of the second answer.
  const Snapshot& again = at(9);  // the Esc of the second answer
  EXPECT_EQ(again.row(15), "Sub-directory not found");
  EXPECT_EQ(again.row(20), "  (\"ESC ?\" to list subdirectories): " + dir.path());
}

TEST_F(DrivePath, QuestionMarkListsSubDirectoriesToPickFrom) {
  keys({Esc});
  type("?\r");
  // Key reads 0..2 are Esc, "?" and Enter, so at(3) is the list before the first Down.
  keys({Down, Down, Enter});  // ".", "..", "alpha"
  enterDrivePath(settings().dataPath);
  EXPECT_EQ(settings().dataPath, dir / "alpha");
  EXPECT_EQ(platform::currentDirectory(), dir / "alpha");
  EXPECT_EQ(windowDepth(), 0);
  const Snapshot& list = at(3);
  EXPECT_EQ(list.row(11).substr(0, 35), std::string(9, ' ') + "\xB2[ Sub-directories of /tmp");
  EXPECT_EQ(list.row(12).substr(0, 58), std::string(9, ' ') +
                                            "\xB2  Move w/ arrows, select w/ RETURN, ESC to quit" +
                                            std::string(1, ' '));
  EXPECT_EQ(list.row(13).substr(9), "\xB2   ." + std::string(54, ' ') + "\xB2");
  EXPECT_EQ(list.row(14).substr(9, 6), "\xB2   ..");
  EXPECT_EQ(list.row(15).substr(9, 9), "\xB2   alpha");
  EXPECT_EQ(list.row(16).substr(9, 8), "\xB2   beta");
  // Only directories are listed, so the row after beta is blank even though notadir exists.
  EXPECT_EQ(list.row(17).substr(9, 9), "\xB2" + std::string(8, ' ')) << "files are not listed";
  EXPECT_EQ(list.row(23).substr(9, 16), "\xB2  Bytes Free - ");
  EXPECT_EQ(list.row(24), std::string(9, ' ') + std::string(60, '\xB2'));
}

TEST_F(DrivePath, EscInTheListAsksAgain) {
  keys({Esc});
  type("?\r");
  keys({Esc});  // leave the list
  // After Esc leaves the list, the prompt asks again, and this empty answer keeps the directory.
  keys({Esc, Enter});
  enterDrivePath(settings().dataPath);
  EXPECT_EQ(settings().dataPath, dir.path());
  EXPECT_EQ(windowDepth(), 0);
}

TEST_F(FilePrompts, ChangeDirectoryAndDriveReady) {
  dir.dir("sub");
  dir.file("plain");
  std::string path = "sub";
  // On success the path is written back as the resolved absolute directory.
  EXPECT_TRUE(changeDirectory(path));
  EXPECT_EQ(path, dir / "sub");
  path = "..";
  EXPECT_TRUE(changeDirectory(path));
  EXPECT_EQ(path, dir.path());
  path = "missing";
  // On failure the path is set to the directory that was current before, and the current directory
  // does not change.
  EXPECT_FALSE(changeDirectory(path));
  EXPECT_EQ(path, dir.path()) << "back to the directory current before";
  EXPECT_EQ(platform::currentDirectory(), dir.path());

  EXPECT_TRUE(driveReady(dir.path()));
  EXPECT_TRUE(driveReady(dir / "sub"));
  EXPECT_FALSE(driveReady(dir / "missing"));
  // driveReady is false for a missing path, for a plain file and for an empty string.
  EXPECT_FALSE(driveReady(dir / "plain"));
  EXPECT_FALSE(driveReady(""));
  EXPECT_TRUE(fileExists(dir / "plain"));
  EXPECT_FALSE(fileExists(dir / "sub"));
  EXPECT_EQ(upperCase("dune.zks/Ab-1"), "DUNE.ZKS/AB-1");
  std::string name = "a/./b/../c.ZKS";
  // Resolved against the current directory, which the calls above left at dir. "." and "b/.." are
  // dropped, giving dir/a/c.ZKS.
  expandPath(name);
  EXPECT_EQ(name, dir / "a/c.ZKS");
}

}  // namespace
}  // namespace zk
