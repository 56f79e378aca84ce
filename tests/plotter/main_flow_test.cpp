/*
 * Tests runKlados, the program's main flow, by feeding it argument lists and a keyboard string and
 * swapping the drawing steps for a backend that only logs what it is asked to do. Each MainFlow
 * test writes its input files into a scratch directory, runs the flow and checks the console
 * transcript, the exit code, the backend's call log and the files left behind. The logs show the
 * per-tree order: layout, a font load before the first drawn tree with labels, fit, then draw,
 * with endRun once at the end. The tests under KLADOS_BINARY run the built program through the
 * shell instead.
 */
#include "plotter/main_flow.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cctype>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "plotter/console.h"
#include "plotter/plot_backend.h"
#include "plotter_test_support.h"

namespace klados {
namespace {

using klados::testing::describe;
using klados::testing::ScratchDir;

// Records what the flow asks of the drawing steps.
class RecordingBackend : public PlotBackend {
 public:
  // One entry per backend call, in call order; tests index it by position, so with a font load the
  // first tree gives layout, font, fit, draw at indices 0 to 3 and the next tree starts at 4.
  std::vector<std::string> calls;
  // Returned by every drawTree call; a nonzero value such as 160 lets a test see the flow turn a
  // drawing fault into its exit code.
  int drawResult = 0;

  // Logs the tree in the form describe gives, so tests can see which tree of the file was laid out
  // and how its labels were translated.
  void computeLayout(PlotTree& tree, const PlotParameters&) override {
    calls.push_back("layout " + describe(tree.root));
  }
  // Reads only the first line, which is enough to tell which of several font files the flow
  // opened; returning 0 lets the run go on.
  int loadFont(std::istream& file, Console&) override {
    std::string first;
    std::getline(file, first);
    calls.push_back("font " + first);
    return 0;
  }
  // Logs the label height it receives, cut to four characters ("0.500000" becomes "0.50"). It then
  // sets the height to 0.01, so a later "fit 0.01" would show the flow had not restored the height
  // before the next tree.
  void fitToPage(PlotTree&, PlotParameters& p) override {
    calls.push_back("fit " + std::to_string(p.fitLabelHeight).substr(0, 4));
    p.fitLabelHeight = 0.01;  // fitting may shrink it; the flow restores it per tree
  }
  // A picture destination is logged with its path and the device units cut to five characters, the
  // "28.34" the picture tests expect; any other destination is logged by whether it carries a
  // stream.
  int drawTree(PlotTree&, const PlotParameters& p, const Destination& destination,
               Console&) override {
    if (destination.isPicture()) {
      calls.push_back("picture " + destination.picturePath + " units " +
                      std::to_string(p.xUnits).substr(0, 5));
    } else {
      calls.push_back(destination.stream ? "draw" : "draw (no stream)");
    }
    // The marker lets tests count drawings in the destination: three trees leave "PLOT\r\n" three
    // times.
    if (destination.stream) *destination.stream << "PLOT\r\n";
    return drawResult;
  }
  // A false argument is logged differently, so the log records how endRun was called.
  int endRun(bool keep) override {
    calls.push_back(keep ? "end" : "end (abandon)");
    return 0;
  }
};

// What one run gives back: its exit code and everything written to the console.
struct Outcome {
  int code = 0;
  std::string transcript;
};

// The probe reports that no display is present, so a screen plotter (PL S) fails with "Graphics
// error - no display". The keyboard string holds the operator's answers; an empty string makes the
// input end at the first prompt or wait.
Outcome run(std::vector<std::string> args, const std::string& keyboard, PlotBackend& backend) {
  std::istringstream in(keyboard);
  std::ostringstream out;
  Console console(in, out, false, true);
  RunOptions options;
  options.args = std::move(args);
  options.probe = [](char) { return ScreenProbe{false, 0, 0, "no display"}; };
  Outcome o;
  o.code = runKlados(options, console, backend);
  o.transcript = out.str();
  return o;
}

// The lines with which every transcript begins.
const char* const kHead =
    " KLADOS VERSION 1.4\n"
    "\n"
    " READING OF PARAMETERS BEGINS\n";

// The console lines of one tree; with font set, the font-loading lines stand between calculation
// and drawing, as they do only for the first tree with labels.
std::string cycle(bool font = false) {
  std::string text =
      " READING OF DIAGRAM BEGINS\n"
      " READING OF DIAGRAM COMPLETED\n"
      " CALCULATION OF DIAGRAM BEGINS\n"
      " CALCULATION OF DIAGRAM COMPLETED\n";
  // The font lines come after the calculation and before drawing: the font is loaded only once a
  // tree is known to need it.
  if (font) text += " LOADING OF FONT BEGINS\n LOADING OF FONT COMPLETED\n";
  return text + " DRAWING OF DIAGRAM BEGINS\n DRAWING OF DIAGRAM COMPLETED\n";
}

class MainFlow : public ::testing::Test {
 protected:
  // three.kld holds three trees; the second spans two lines and the third has no labels. FONT1 is
  // a dummy whose first line loadFont logs as "font font file".
  void SetUp() override {
    dir.write("three.kld", "((A:1,B:1):1,C:2);\n(D,\nE);\n((:1,:1):1,:2);\n");
    dir.write("parm", "PL O\n");
    dir.write("FONT1", "font file\n");
  }
  ScratchDir dir;
  RecordingBackend backend;
};

// With all three names given nothing is prompted for, and every tree is drawn in file order.
TEST_F(MainFlow, ThreeParametersNoPromptAllTreesInOrder) {
  Outcome o = run({"three", "parm", "out.plt"}, "", backend);
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.transcript, std::string(kHead) + " READING OF PARAMETERS COMPLETED\n" + cycle(true) +
                              cycle() + cycle() + " EXECUTION TERMINATED\n");
  // The font is loaded once, before the first tree with labels; the label
  // size is restored before every fit.
  EXPECT_EQ(backend.calls,
            (std::vector<std::string>{"layout ((A:1,B:1):1,C:2)", "font font file", "fit 0.50",
                                      "draw", "layout (D,E)", "fit 0.50", "draw",
                                      "layout ((:1,:1):1,:2)", "fit 0.50", "draw", "end"}));
  // All three drawings go into the one destination file.
  EXPECT_EQ(dir.read("out.plt"), "PLOT\r\nPLOT\r\nPLOT\r\n");
}

// A tree file name gets ".KLD" tried when it is not found as given, but a parameter file name is
// used as typed. An empty answer for the parameter file takes the default shown in brackets.
TEST_F(MainFlow, PromptsForMissingNamesAndAddsKldOnlyToTreeFiles) {
  dir.write("settings.kld", "PL O\n");
  // "three" is found as three.kld; "settings" is not found as settings.kld;
  // the default parameter file name is PARMFILE.KLD.
  Outcome o = run({}, "nothere\nthree\nsettings\n\n", backend);
  EXPECT_EQ(o.transcript, std::string(kHead) +
                              "\n Enter treefile specification: nothere\n"
                              " Cannot find file \"NOTHERE.KLD\"\n"
                              "\n Enter treefile specification: three\n"
                              "\n Enter parmfile specification [PARMFILE.KLD]: settings\n"
                              " Cannot find file \"SETTINGS\"\n"
                              "\n Enter parmfile specification [PARMFILE.KLD]: \n"
                              " Cannot find file \"PARMFILE.KLD\"\n"
                              "\n Enter parmfile specification [PARMFILE.KLD]: \n"
                              " EXECUTION TERMINATED\n");
  // The input ended while a file name was asked for: the run failed.
  EXPECT_EQ(o.code, kExitStopped);
  // endRun is called even when the run ends before any tree is read.
  EXPECT_EQ(backend.calls, std::vector<std::string>{"end"});
}

TEST_F(MainFlow, EmptyTreeFileAnswerEndsAtOnce) {
  Outcome o = run({}, "\nthree\n", backend);
  EXPECT_EQ(o.transcript, std::string(kHead) +
                              "\n Enter treefile specification: \n"
                              " EXECUTION TERMINATED\n");
  // An empty answer at the first prompt is a deliberate quit and counts as done.
  EXPECT_EQ(o.code, kExitDone);  // an empty answer is the way to quit
  Outcome ended = run({}, "", backend);
  EXPECT_EQ(ended.transcript,
            std::string(kHead) + "\n Enter treefile specification: \n EXECUTION TERMINATED\n");
  // Input that ends at the prompt counts as stopped, unlike an empty answer.
  EXPECT_EQ(ended.code, kExitStopped);  // no input: nothing could be drawn
}

// With SE Y each answer picks a tree by number and the file is read again for it: 2, then 1, then
// 3. An empty answer asks again and 0 ends the run.
TEST_F(MainFlow, NumberedModeRereadsAndRejectsMissingTrees) {
  dir.write("parm", "PL O\nSE Y\n");
  Outcome o = run({"three.kld", "parm", "out"}, "2\n1\n\n3\n0\n", backend);
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.transcript, std::string(kHead) + " READING OF PARAMETERS COMPLETED\n" +
                              "\n Enter number of tree to plot: 2\n" + cycle(true) +
                              "\n Enter number of tree to plot: 1\n" + cycle() +
                              "\n Enter number of tree to plot: \n"
                              "\n Enter number of tree to plot: 3\n" +
                              cycle() +
                              "\n Enter number of tree to plot: 0\n"
                              " EXECUTION TERMINATED\n");
  // The font is loaded with the first tree drawn (tree 2), so later trees have no font entry: tree
  // 1 starts at index 4 and tree 3 at index 7.
  EXPECT_EQ(backend.calls[0], "layout (D,E)");
  EXPECT_EQ(backend.calls[1], "font font file");
  EXPECT_EQ(backend.calls[4], "layout ((A:1,B:1):1,C:2)");
  EXPECT_EQ(backend.calls[7], "layout ((:1,:1):1,:2)");

  // The file holds three trees, so 4 and 5 are out of range; "2\n5\n" shows the check also applies
  // after a tree was drawn.
  for (const char* answer : {"5\n", "4\n", "2\n5\n"}) {
    RecordingBackend other;
    Outcome bad = run({"three.kld", "parm", "out"}, answer, other);
    EXPECT_EQ(bad.code, kExitStopped);
    // 51 is the length of the expected tail: 29 characters for the error line with its leading
    // newline and 22 for the termination line.
    std::string tail = bad.transcript.substr(bad.transcript.size() - 51);
    EXPECT_EQ(tail, "\n ERROR: Invalid tree number\n EXECUTION TERMINATED\n") << answer;
  }
}

TEST_F(MainFlow, NumberedModeInputFaults) {
  dir.write("parm", "PL O\nSE Y\n");
  Outcome letters = run({"three.kld", "parm", "out"}, "two\n", backend);
  // 106 is the flow's numeric-format fault code, also used as the exit code.
  EXPECT_EQ(letters.code, 106);
  EXPECT_NE(letters.transcript.find(" I/O ERROR 106 (invalid numeric format) IN KEYBOARD INPUT, AT "
                                    "\"two\"\n EXECUTION TERMINATED\n"),
            std::string::npos)
      << letters.transcript;
  // Input that ends after a tree was drawn ends the run with 0, unlike input that ends before
  // anything is drawn.
  Outcome ended = run({"three.kld", "parm", "out"}, "1\n", backend);
  EXPECT_EQ(ended.code, 0);
  EXPECT_NE(ended.transcript.find(cycle(true) + "\n Enter number of tree to plot: \n EXECUTION "
                                                "TERMINATED\n"),
            std::string::npos)
      << ended.transcript;
}

// With TR Y the table comes first: a count, then that many code and name pairs. Codes in the trees
// are replaced by their names, with underscores shown as spaces, and a code not in the table, such
// as C3, stays as it is.
TEST_F(MainFlow, TranslationTableIsReadAndSkippedOnRereading) {
  dir.write("table.kld", "2\nA1 Oak_tree\nB2 Elm\n(A1,B2,C3);\n(B2,A1);\n");
  dir.write("parm", "PL O\nTR Y\nSE Y\n");
  Outcome o = run({"table", "parm", "out"}, "2\n1\n-1\n", backend);
  EXPECT_EQ(o.transcript.find(std::string(kHead) + " READING OF PARAMETERS COMPLETED\n" +
                              " READING OF LABEL TRANSLATION TABLE BEGINS\n"
                              " READING OF LABEL TRANSLATION TABLE COMPLETED\n"
                              "\n Enter number of tree to plot: 2\n"),
            0u)
      << o.transcript;
  // Tree 2, "(B2,A1)", is drawn first; tree 1 is then found at index 4, so reading the file again
  // skipped the table rather than taking it for a tree.
  EXPECT_EQ(backend.calls[0], "layout (Elm,Oak tree)");
  EXPECT_EQ(backend.calls[4], "layout (Oak tree,Elm,C3)");

  // An entry without a name is a table error, and the run stops before any tree is read.
  dir.write("table.kld", "2\nA1 Oak_tree\nB2\n(A1,B2,C3);\n");
  Outcome bad = run({"table", "parm", "out"}, "", backend);
  EXPECT_EQ(bad.transcript, std::string(kHead) + " READING OF PARAMETERS COMPLETED\n" +
                                " READING OF LABEL TRANSLATION TABLE BEGINS\n"
                                " ERROR IN LABEL TRANSLATION TABLE\n"
                                " EXECUTION TERMINATED\n");
}

// A tree without labels never asks for a font, so the missing FONT3 matters only for the labelled
// three.kld. That error comes after calculation and before drawing.
TEST_F(MainFlow, FontFileIsNeededOnlyForLabels) {
  dir.write("bare.kld", "((:1,:1):1,:2);\n");
  Outcome bare = run({"bare", "parm", "out"}, "", backend);
  EXPECT_EQ(bare.transcript, std::string(kHead) + " READING OF PARAMETERS COMPLETED\n" + cycle() +
                                 " EXECUTION TERMINATED\n");

  dir.write("parm", "PL O\nFO 3\n");
  Outcome labelled = run({"three", "parm", "out"}, "", backend);
  EXPECT_EQ(labelled.transcript,
            std::string(kHead) + " READING OF PARAMETERS COMPLETED\n" +
                " READING OF DIAGRAM BEGINS\n READING OF DIAGRAM COMPLETED\n"
                " CALCULATION OF DIAGRAM BEGINS\n CALCULATION OF DIAGRAM COMPLETED\n"
                " ERROR: Cannot find file \"FONT3\"\n"
                "  Looked in the current directory\n EXECUTION TERMINATED\n");
}

// An unknown parameter label does not stop the reading at once: the file is read to the end, then
// the run stops before the destination is created.
TEST_F(MainFlow, RejectedParameterEndsBeforeTheDestination) {
  dir.write("parm", "XX 3\nPL O\n");
  Outcome o = run({"three", "parm", "out"}, "", backend);
  EXPECT_EQ(o.code, kExitStopped);
  EXPECT_EQ(o.transcript, std::string(kHead) +
                              " PARAMETER LABEL THAT BEGINS 'XX' IS NOT A LEGITIMATE LABEL\n"
                              " READING OF PARAMETERS COMPLETED\n"
                              " EXECUTION TERMINATED\n");
  EXPECT_FALSE(dir.exists("out"));

  // A bad number names the file, the line (2 here) and the text it could not read.
  dir.write("parm", "PL O\nTH x\n");
  Outcome number = run({"three", "parm", "out"}, "", backend);
  EXPECT_EQ(number.code, 106);
  EXPECT_EQ(number.transcript,
            std::string(kHead) +
                " I/O ERROR 106 (invalid numeric format) IN FILE \"parm\", LINE 2, AT \"x\"\n"
                " EXECUTION TERMINATED\n");

  // The screen plotter is refused through the probe's message, with no program header lines in
  // between.
  dir.write("parm", "PL S\n");
  Outcome screen = run({"three", "parm", "out"}, "", backend);
  EXPECT_EQ(screen.code, kExitStopped);
  EXPECT_EQ(screen.transcript, std::string(kHead) +
                                   "Graphics error - no display\n"
                                   " EXECUTION TERMINATED\n");
}

TEST_F(MainFlow, Destinations) {
  // A printer without the printer service asks for the destination.
  dir.write("parm", "PL O\nPR E\nBI N\n");
  // Only two arguments are given, so the flow prompts for the destination after the parameters and
  // writes all three drawings to the name typed.
  Outcome asked = run({"three", "parm"}, "printed\n", backend);
  EXPECT_NE(asked.transcript.find(" READING OF PARAMETERS COMPLETED\n\n"
                                  " Enter destination for plotter output (filename or device): "
                                  "printed\n READING OF DIAGRAM BEGINS\n"),
            std::string::npos)
      << asked.transcript;
  EXPECT_EQ(dir.read("printed"), "PLOT\r\nPLOT\r\nPLOT\r\n");

  // Otherwise, without a third parameter, standard output.
  dir.write("parm", "PL L\n");
  RecordingBackend toConsole;
  // For PL L without a third argument the drawing goes to standard output, so the marker lands in
  // the transcript right after the drawing starts.
  Outcome console = run({"three", "parm"}, "\n\n\n", toConsole);
  EXPECT_NE(console.transcript.find(" DRAWING OF DIAGRAM BEGINS\nPLOT\r\n"), std::string::npos)
      << console.transcript;

  // The graphics processor board has no stream unless printing.
  dir.write("parm", "PL P\n");
  RecordingBackend board;
  run({"three", "parm", "never"}, "", board);
  // Index 3 is the first tree's draw, after layout, font and fit.
  EXPECT_EQ(board.calls[3], "draw (no stream)");
  EXPECT_EQ(board.calls.back(), "end");
  EXPECT_FALSE(dir.exists("never"));
  dir.write("parm", "PL P\nPR C\n");
  RecordingBackend boardPrinting;
  run({"three", "parm", "printout"}, "", boardPrinting);
  EXPECT_EQ(boardPrinting.calls[3], "draw");
  EXPECT_TRUE(dir.exists("printout"));

  // A destination that cannot be written.
  dir.write("parm", "PL O\n");
  // A directory cannot be opened for writing: I/O error 5, and the backend sees nothing but
  // endRun.
  std::filesystem::create_directory(dir.path() / "adir");
  RecordingBackend none;
  Outcome failed = run({"three", "parm", "adir"}, "", none);
  EXPECT_NE(failed.code, 0);
  EXPECT_NE(failed.transcript.find(" I/O ERROR 5 (file access denied) IN FILE \"adir\"\n"
                                   " EXECUTION TERMINATED\n"),
            std::string::npos)
      << failed.transcript;
  EXPECT_EQ(none.calls, std::vector<std::string>{"end"});
}

TEST_F(MainFlow, ADestinationThatIsAnInputFileIsRefused) {
  const std::string tree = dir.read("three.kld");
  // The link points to parm, so it is refused as the parameter file: destinations are compared
  // with the input files as files, not by the names typed.
  std::filesystem::create_symlink("parm", dir.path() / "parm.link");
  struct Case {
    std::vector<std::string> args;
    std::string keyboard;
    std::string message;
  };
  const Case cases[] = {
      {{"three.kld", "parm", "three.kld"},
       "",
       " ERROR: Destination \"THREE.KLD\" is the tree file\n"},
      {{"three", "parm", "parm"}, "", " ERROR: Destination \"PARM\" is the parameter file\n"},
      {{"three", "parm", "parm.link"},
       "",
       " ERROR: Destination \"PARM.LINK\" is the parameter file\n"},
      {{"three", "parm", "FONT1"}, "", " ERROR: Destination \"FONT1\" is the font file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[2]);
    dir.write("parm", "PL O\n");
    RecordingBackend refused;
    Outcome o = run(c.args, c.keyboard, refused);
    EXPECT_EQ(o.code, kExitStopped);
    EXPECT_NE(o.transcript.find(c.message + "  Choose a destination that is not one of the input "
                                            "files\n EXECUTION TERMINATED\n"),
              std::string::npos)
        << o.transcript;
    EXPECT_EQ(refused.calls, std::vector<std::string>{"end"});
    // Each refused run leaves every input file unchanged, and nothing but endRun reaches the
    // backend.
    EXPECT_EQ(dir.read("three.kld"), tree);
    EXPECT_EQ(dir.read("parm"), "PL O\n");
    EXPECT_EQ(dir.read("FONT1"), "font file\n");
  }
  // The destination asked for at the prompt is checked the same way.
  dir.write("parm", "PL O\nPR E\nBI N\n");
  RecordingBackend asked;
  Outcome o = run({"three", "parm"}, "three.kld\n", asked);
  EXPECT_EQ(o.code, kExitStopped);
  EXPECT_NE(o.transcript.find(" ERROR: Destination \"THREE.KLD\" is the tree file\n"),
            std::string::npos)
      << o.transcript;
  EXPECT_EQ(dir.read("three.kld"), tree);
}

// Throws bad_alloc when it lays out a tree, as a tree too large for memory would.
class ExhaustedBackend : public RecordingBackend {
 public:
  // Fails on the first tree, after the destination was opened, to test that the flow reports the
  // failure and removes what it created.
  void computeLayout(PlotTree&, const PlotParameters&) override { throw std::bad_alloc(); }
};

// Each of the four argument lists puts a FIFO or /dev/zero in the tree or parameter position;
// neither is read, and each is reported as not found.
TEST_F(MainFlow, UnboundedInputIsRefusedOrReadWithinBounds) {
  // A FIFO or a device is no file to read: refused like a directory (no
  // open() waiting for a writer), and the name is asked for again.
  ASSERT_EQ(::mkfifo((dir.path() / "pipe.kld").c_str(), 0600), 0);
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"pipe.kld", "parm", "out"},
                                             {"/dev/zero", "parm", "out"},
                                             {"three", "pipe.kld", "out"},
                                             {"three", "/dev/zero", "out"}}) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    RecordingBackend refused;
    Outcome o = run(args, "", refused);
    EXPECT_EQ(o.code, kExitStopped);
    // The bad name is whichever argument is not "three"; the transcript shows it in upper case.
    const std::string& bad = args[0] == "three" ? args[1] : args[0];
    std::string upper = bad;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(o.transcript.find(" Cannot find file \"" + upper), std::string::npos) << o.transcript;
  }

  // Parameter and font files over 1 MB are not read.
  const std::string big(std::size_t{1} << 20 | 1, ' ');
  dir.write("bigparm", "PL O\n" + big);
  RecordingBackend bigParameters;
  Outcome p = run({"three", "bigparm", "out"}, "", bigParameters);
  EXPECT_EQ(p.code, kExitStopped);
  EXPECT_NE(p.transcript.find(" ERROR: File \"BIGPARM\" is larger than 1 MB; not read\n"),
            std::string::npos)
      << p.transcript;
  // The oversized parameter file stops the run before the destination is created.
  EXPECT_FALSE(dir.exists("out"));
  dir.write("FONT1", "font file\n" + big);
  RecordingBackend bigFont;
  Outcome f = run({"three", "parm", "out"}, "", bigFont);
  EXPECT_EQ(f.code, kExitStopped);
  EXPECT_NE(f.transcript.find(" ERROR: File \"FONT1\" is larger than 1 MB; not read\n"),
            std::string::npos)
      << f.transcript;

  // A branch length of a million digits is read through, not kept.
  dir.write("long.kld", "(A:1,B:" + std::string(1000000, '7') + "E-999999);\n");
  dir.write("FONT1", "font file\n");
  RecordingBackend longLength;
  Outcome l = run({"long", "parm", "out"}, "", longLength);
  EXPECT_EQ(l.code, kExitDone) << l.transcript;
  ASSERT_FALSE(longLength.calls.empty());
  EXPECT_EQ(longLength.calls[0].substr(0, 7), "layout ");

  // Memory running out ends the run in its own words, with nothing left behind.
  ExhaustedBackend exhausted;
  // The run fails after the destination was opened; checking for "fresh" shows it was removed.
  Outcome m = run({"three", "parm", "fresh"}, "", exhausted);
  EXPECT_EQ(m.code, kExitStopped);
  EXPECT_NE(m.transcript.find(" ERROR: Not enough memory\n EXECUTION TERMINATED\n"),
            std::string::npos)
      << m.transcript;
  EXPECT_FALSE(dir.exists("fresh"));
}

// XU 0 is read as a number but refused with the numeric-format code, plus a line saying why.
TEST_F(MainFlow, AZeroUnitSaysItMustBePositive) {
  dir.write("parm", "PL O\nXU 0\n");
  Outcome o = run({"three", "parm", "out"}, "", backend);
  EXPECT_EQ(o.code, 106);
  EXPECT_NE(o.transcript.find(" I/O ERROR 106 (invalid numeric format) IN FILE \"parm\", LINE 2, "
                              "AT \"0\"\n  XU MUST BE A POSITIVE NUMBER\n EXECUTION TERMINATED\n"),
            std::string::npos)
      << o.transcript;
}

// PL B waits for a key before plotting, but not when the input is not a terminal, and it reads
// none of that input.
TEST_F(MainFlow, PenPlottersDoNotWaitWithoutATerminal) {
  dir.write("one.kld", "((:1,:1):1,:2);\n");
  dir.write("parm", "PL B\n");
  // Input that is not a terminal is not waited for, and nothing of it is taken.
  Outcome o = run({"one", "parm", "out"}, "go\n", backend);
  EXPECT_EQ(o.code, kExitDone);
  EXPECT_EQ(o.transcript, std::string(kHead) + " READING OF PARAMETERS COMPLETED\n" +
                              " READING OF DIAGRAM BEGINS\n READING OF DIAGRAM COMPLETED\n"
                              " CALCULATION OF DIAGRAM BEGINS\n CALCULATION OF DIAGRAM COMPLETED\n"
                              " DRAWING OF DIAGRAM BEGINS\n"
                              "\n Press any key to begin plotting ... "
                              "not waiting: input is not a terminal\n\n"
                              " DRAWING OF DIAGRAM COMPLETED\n EXECUTION TERMINATED\n");
  // At the end of the input the plot is drawn too.
  RecordingBackend idle;
  Outcome eof = run({"one", "parm", "out"}, "", idle);
  EXPECT_EQ(eof.code, kExitDone);
  EXPECT_EQ(idle.calls,
            (std::vector<std::string>{"layout ((:1,:1):1,:2)", "fit 0.50", "draw", "end"}));
  EXPECT_EQ(dir.read("out"), "PLOT\r\n");
  // In numbered mode the answers after the wait are still there to read.
  dir.write("parm", "PL H\nSE Y\n");
  RecordingBackend numbered;
  // "1" picks the tree, the wait takes nothing, and "0" is still there to end the numbered
  // prompts.
  Outcome asked = run({"one", "parm", "out"}, "1\n0\n", numbered);
  EXPECT_NE(asked.transcript.find("input is not a terminal\n\n DRAWING OF DIAGRAM COMPLETED\n"
                                  "\n Enter number of tree to plot: 0\n"),
            std::string::npos)
      << asked.transcript;
  // A selected printer needs no operator.
  dir.write("parm", "PL H\nPR C\n");
  // PR C sends the plot to a printer, so there is no "Press any key" prompt.
  Outcome printer = run({"one", "parm", "out"}, "", backend);
  EXPECT_EQ(printer.transcript.find("Press any key"), std::string::npos);
}

// A run that stops before anything is drawn leaves no empty plot file; what
// was drawn stays.
TEST_F(MainFlow, FailedRunsLeaveNoEmptyDestination) {
  // Tree 7 does not exist, so the run stops before drawing and the destination it opened is
  // removed.
  dir.write("parm", "PL O\nSE Y\n");
  Outcome bad = run({"three.kld", "parm", "out"}, "7\n", backend);
  EXPECT_EQ(bad.code, kExitStopped);
  EXPECT_FALSE(dir.exists("out"));
  // Drawn first, then a bad number: the file keeps the drawing.
  RecordingBackend drew;
  // Once tree 1 is drawn, a bad number stops the run but the drawing stays in the file.
  Outcome later = run({"three.kld", "parm", "out"}, "1\n9\n", drew);
  EXPECT_EQ(later.code, kExitStopped);
  EXPECT_EQ(dir.read("out"), "PLOT\r\n");
  // A missing font.
  dir.write("parm", "PL O\nFO 4\n");
  RecordingBackend noFont;
  Outcome font = run({"three", "parm", "fresh"}, "", noFont);
  EXPECT_EQ(font.code, kExitStopped);
  EXPECT_FALSE(dir.exists("fresh"));
  // A device is never removed.
  RecordingBackend device;
  // Even a failing run does not remove a device given as the destination.
  EXPECT_EQ(run({"three", "parm", "/dev/null"}, "", device).code, kExitStopped);
  EXPECT_TRUE(std::filesystem::exists("/dev/null"));
}

// Fonts are looked for in the current directory first, then in the font directories in list order:
// FONT2 is taken from a and FONT3, found only in b, from b.
TEST_F(MainFlow, FontsAreLookedForInTheCurrentDirectoryThenTheFontDirectories) {
  std::filesystem::create_directories(dir.path() / "fonts" / "a");
  std::filesystem::create_directories(dir.path() / "fonts" / "b");
  dir.write("fonts/a/FONT2", "from a\n");
  dir.write("fonts/b/FONT2", "from b\n");
  dir.write("fonts/b/FONT3", "from b\n");
  auto firstFontCall = [&](const char* parameters) {
    dir.write("parm", parameters);
    std::istringstream in;
    std::ostringstream out;
    Console console(in, out, false, true);
    RunOptions options;
    options.args = {"three", "parm", "out"};
    // The empty path with "unset" is skipped, and it does not appear in the list of places the
    // error message gives.
    options.fontDirectories = {{(dir.path() / "fonts/a").string(), "KLADOS_FONTS"},
                               {"", "unset"},
                               {(dir.path() / "fonts/b").string(), "beside the program"}};
    RecordingBackend recorded;
    const int code = runKlados(options, console, recorded);
    // Returns the font entry when the second call was a font load, otherwise the transcript, which
    // for FONT4 holds the error.
    const bool font = recorded.calls.size() > 1 && recorded.calls[1].rfind("font", 0) == 0;
    return std::make_pair(code, font ? recorded.calls[1] : out.str());
  };
  EXPECT_EQ(firstFontCall("PL O\n").second, "font font file");  // FONT1 here
  EXPECT_EQ(firstFontCall("PL O\nFO 2\n").second, "font from a");
  EXPECT_EQ(firstFontCall("PL O\nFO 3\n").second, "font from b");
  const auto [code, transcript] = firstFontCall("PL O\nFO 4\n");
  EXPECT_EQ(code, kExitStopped);
  EXPECT_NE(transcript.find(" ERROR: Cannot find file \"FONT4\"\n  Looked in the current "
                            "directory, " +
                            (dir.path() / "fonts/a").string() + " (KLADOS_FONTS), " +
                            (dir.path() / "fonts/b").string() +
                            " (beside the program)\n EXECUTION TERMINATED\n"),
            std::string::npos)
      << transcript;
}

// A .pdf, .svg or .png destination draws the PostScript device's drawing
// into that picture, whatever the device; SVG and PNG hold one tree each.
TEST_F(MainFlow, PictureDestinations) {
  // A picture extension overrides the plotter: PL H neither waits for a key nor opens a stream.
  // SVG and PNG get one file per tree, numbered from the second tree on.
  dir.write("parm", "PL H\n");
  Outcome svg = run({"three", "parm", "tree.SVG"}, "", backend);
  EXPECT_EQ(svg.code, kExitDone);
  EXPECT_EQ(svg.transcript.find("Press any key"), std::string::npos);
  EXPECT_EQ(backend.calls[3], "picture tree.SVG units 28.34");
  EXPECT_EQ(backend.calls[6], "picture tree-2.SVG units 28.34");
  EXPECT_EQ(backend.calls[9], "picture tree-3.SVG units 28.34");
  EXPECT_EQ(backend.calls.back(), "end");
  // Writing the picture file is left to the backend; the flow itself creates no file under that
  // name.
  EXPECT_FALSE(dir.exists("tree.SVG"));  // the flow itself opens no stream for it
  RecordingBackend pdf;
  run({"three", "parm", "trees.pdf"}, "", pdf);
  // A PDF keeps one name for every tree.
  EXPECT_EQ(pdf.calls[6], "picture trees.pdf units 28.34");
  EXPECT_EQ(pdf.calls[9], "picture trees.pdf units 28.34");
  // Also for the graphics processor board and a printer.
  dir.write("parm", "PL P\nPR E\n");
  RecordingBackend printer;
  run({"three", "parm", "p.png"}, "", printer);
  EXPECT_EQ(printer.calls[3], "picture p.png units 28.34");
}

// The number goes before the last extension of the final path component ("a.b/tree" has none and
// gets it at the end), and tree 1 keeps the name as given.
TEST(PictureNames, LaterTreesAreNumbered) {
  EXPECT_EQ(numberedPictureName("tree.svg", 1), "tree.svg");
  EXPECT_EQ(numberedPictureName("tree.svg", 2), "tree-2.svg");
  EXPECT_EQ(numberedPictureName("out/TREE.PNG", 12), "out/TREE-12.PNG");
  EXPECT_EQ(numberedPictureName("a.b/tree", 3), "a.b/tree-3");
}

// The drawing fault's code becomes the exit code and is reported against the destination's name.
TEST_F(MainFlow, DrawingFaultsEndTheRun) {
  backend.drawResult = 160;
  Outcome o = run({"three", "parm", "out"}, "", backend);
  EXPECT_EQ(o.code, 160);
  EXPECT_NE(o.transcript.find(" DRAWING OF DIAGRAM BEGINS\n"
                              " I/O ERROR 160 (device write fault) IN FILE \"out\"\n"
                              " EXECUTION TERMINATED\n"),
            std::string::npos)
      << o.transcript;
}

// Blank lines after the last tree are no tree, so only one cycle appears; a last tree without ';'
// is still read, with a warning.
TEST_F(MainFlow, TrailingBlankLinesAreNoTree) {
  dir.write("one.kld", "(A,B);\n\n   \n\n");
  Outcome o = run({"one", "parm", "out"}, "", backend);
  EXPECT_EQ(o.transcript, std::string(kHead) + " READING OF PARAMETERS COMPLETED\n" + cycle(true) +
                              " EXECUTION TERMINATED\n");
  // An unterminated last tree is still drawn.
  dir.write("one.kld", "(A,B);\n(C,D)\n");
  RecordingBackend open;
  Outcome missing = run({"one", "parm", "out"}, "", open);
  EXPECT_NE(missing.transcript.find(" READING OF DIAGRAM BEGINS\n"
                                    "  NO ';' AT END OF TREE DESCRIPTION, ';' ASSUMED\n"
                                    " READING OF DIAGRAM COMPLETED\n"),
            std::string::npos);
  // Index 4 is the second tree's layout: the first tree used indices 0 to 3 for layout, font, fit
  // and draw.
  EXPECT_EQ(open.calls[4], "layout (C,D)");
}

#ifdef KLADOS_BINARY
// The built program, run in a scratch directory with its standard input and
// output redirected: `arguments` follow the program's name on the shell's
// command line. Returns the transcript of standard output and the wait status.
struct ProgramRun {
  // Everything the program wrote to standard output.
  std::string transcript;
  // The wait status from pclose; -1 means the program did not start.
  int status = -1;
};

// The command goes to the shell, so `arguments` may hold redirections such as "< keys". Standard
// error is not captured.
ProgramRun runKlados(const std::string& arguments) {
  ProgramRun run;
  const std::string command = std::string("'") + KLADOS_BINARY + "' " + arguments;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[256];
  // Reads until end of file, so the transcript is complete before pclose waits for the program.
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    run.transcript.append(buffer, n);
  run.status = pclose(pipe);
  return run;
}

TEST(KladosProgram, EndToEndTranscript) {
  ScratchDir dir;
  dir.write("tree.kld", "((:0.50,:0.50):0.75,:1.25);\n");
  dir.write("parm", "* plot on the HP-GL plotter\nPLOTTER H\nTH 10\n");
  dir.write("keys", "\n");
  const ProgramRun run = runKlados("tree parm out.plt < keys");
  const std::string& transcript = run.transcript;
  const int status = run.status;
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(transcript, std::string(kHead) + " READING OF PARAMETERS COMPLETED\n" +
                            " READING OF DIAGRAM BEGINS\n READING OF DIAGRAM COMPLETED\n"
                            " CALCULATION OF DIAGRAM BEGINS\n CALCULATION OF DIAGRAM COMPLETED\n"
                            " DRAWING OF DIAGRAM BEGINS\n"
                            "\n Press any key to begin plotting ... "
                            "not waiting: input is not a terminal\n\n"
                            " DRAWING OF DIAGRAM COMPLETED\n EXECUTION TERMINATED\n");
  // Only the first 16 bytes of the HP-GL output are checked: the header the plot starts with.
  EXPECT_EQ(dir.read("out.plt").substr(0, 16), "IN;SP1;VS10.0;\r\n");
}

TEST(KladosProgram, EndToEndLabelledTreesWithFont) {
  ScratchDir dir;
  dir.write("trees.kld", "((A:0.50,A:0.50):0.75,A:1.25);\n(A,A);\n");
  dir.write("parm", "PL L\n");
  // A two-character font: A is one stroke along the baseline, then the blank.
  dir.write("FONT1", " A 65 21 20\n1035 12035\n   32 21 10\n-1035 12035\n");
  const ProgramRun run = runKlados("trees parm out.ps < /dev/null");
  const std::string& transcript = run.transcript;
  const int status = run.status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(transcript, std::string(kHead) + " READING OF PARAMETERS COMPLETED\n" +
                            " READING OF DIAGRAM BEGINS\n READING OF DIAGRAM COMPLETED\n"
                            " CALCULATION OF DIAGRAM BEGINS\n CALCULATION OF DIAGRAM COMPLETED\n"
                            " LOADING OF FONT BEGINS\n"
                            "  FONT REQUIRES   12 INTEGERS OUT OF 4000 AVAILABLE\n"
                            " LOADING OF FONT COMPLETED\n"
                            " DRAWING OF DIAGRAM BEGINS\n DRAWING OF DIAGRAM COMPLETED\n" +
                            cycle() + " EXECUTION TERMINATED\n");
  std::string plot = dir.read("out.ps");
  EXPECT_EQ(plot.substr(0, 16), "%!PS-Adobe-3.0\r\n");
  EXPECT_NE(plot.find("%%Page: 1 1\r\n 1 setlinecap 1 setlinejoin \r\n"), std::string::npos);
  // Two pages, one per tree.
  std::size_t first = plot.find("showpage");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(plot.find("showpage", first + 1), std::string::npos);
}

TEST(KladosProgram, PrinterFailuresEndTheRunWithAnError) {
  ScratchDir dir;
  dir.write("tree.kld", "((:0.50,:0.50):0.75,:1.25);\n");
  dir.write("parm", "PL O\nPR E\n");
  struct Case {
    const char* printer;
    bool fails;
  };
  // KLADOS_PRINTER names the printer: /dev/full fails on writing, a command that exits 1 fails
  // when it ends, and a command that succeeds leaves its output in "printed".
  const Case cases[] = {
      {"/dev/full", true}, {"|cat > /dev/null; exit 1", true}, {"|cat > printed", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    ::setenv("KLADOS_PRINTER", c.printer, 1);
    const ProgramRun run = runKlados("tree parm < /dev/null");
    ::unsetenv("KLADOS_PRINTER");
    ASSERT_TRUE(WIFEXITED(run.status));
    if (c.fails) {
      EXPECT_NE(WEXITSTATUS(run.status), 0);
      EXPECT_NE(run.transcript.find(" I/O ERROR 160"), std::string::npos) << run.transcript;
      // The fault is reported against the name "PRN", not the command, and drawing is never
      // reported as completed.
      EXPECT_NE(run.transcript.find("\"PRN\""), std::string::npos) << run.transcript;
      EXPECT_EQ(run.transcript.find("DRAWING OF DIAGRAM COMPLETED"), std::string::npos)
          << run.transcript;
    } else {
      EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.transcript;
      EXPECT_NE(run.transcript.find("DRAWING OF DIAGRAM COMPLETED"), std::string::npos);
      EXPECT_FALSE(dir.read("printed").empty());
    }
  }
}

TEST(KladosProgram, ARasterPageBeyondAHundredThousandDotsIsRefused) {
  ScratchDir dir;
  dir.write("tree.kld", "((:0.50,:0.50):0.75,:1.25);\n");
  // A YS this large makes the printer's raster page larger than the 100000 x 100000 dot limit, so
  // the run stops before drawing.
  dir.write("parm", "PL O\nPR E\nYS 1000000\n");
  const ProgramRun run = runKlados("tree parm printed < /dev/null");
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), kExitStopped);
  EXPECT_NE(run.transcript.find(" ERROR: Printer page of 900 x "), std::string::npos)
      << run.transcript;
  EXPECT_NE(run.transcript.find(" exceeds 100000 x 100000; reduce YS or YU\n"), std::string::npos)
      << run.transcript;
}

TEST(KladosProgram, EndToEndLabelledTreeWithoutFont) {
  ScratchDir dir;
  dir.write("tree.kld", "((A:0.50,B:0.50):0.75,C:1.25);");
  dir.write("parm", "PL L\nFO 9\n");  // no FONT9 anywhere
  const ProgramRun run = runKlados("tree.kld parm out.ps < /dev/null");
  const std::string& transcript = run.transcript;
  EXPECT_EQ(WEXITSTATUS(run.status), kExitStopped);
  EXPECT_EQ(transcript.substr(0, transcript.find("  Looked in")),
            std::string(kHead) + " READING OF PARAMETERS COMPLETED\n" +
                " READING OF DIAGRAM BEGINS\n READING OF DIAGRAM COMPLETED\n"
                " CALCULATION OF DIAGRAM BEGINS\n CALCULATION OF DIAGRAM COMPLETED\n"
                " ERROR: Cannot find file \"FONT9\"\n");
  // The search ends with the resources directory beside the program, whatever its full path is.
  EXPECT_NE(transcript.find("/resources (beside the program)\n EXECUTION TERMINATED\n"),
            std::string::npos)
      << transcript;
  // The missing font stops the run before anything is drawn, so no output file is left.
  EXPECT_FALSE(dir.exists("out.ps"));  // the run stopped before drawing
}
#endif

}  // namespace
}  // namespace klados
