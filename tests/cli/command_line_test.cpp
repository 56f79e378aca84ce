// Analyses from the command line: the option words, bad usage, and the
// files of a command-line run against those of the same choices made in the
// menus on the headless screen.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include "analyses/cluster/cluster_analysis.h"
#include "analyses/distance/distance_analysis.h"
#include "analyses/diversity/diversity_analysis.h"
#include "analyses/manipulation/data_manipulation.h"
#include "analyses/manipulation/manipulation_menus.h"
#include "analyses/ordination/correspondence_analysis.h"
#include "analyses/ordination/principal_components.h"
#include "analyses/ordination/principal_coordinates.h"
#include "analysis_run.h"
#include "core/batch_answers.h"
#include "core/settings.h"

namespace zk::cli {
namespace {

using namespace zk::testing;

// Expects the parse to succeed and records the parser's error as a test failure otherwise. It
// still returns the default-built Request, so the caller carries on.
Request parsed(const std::vector<std::string>& args) {
  Request r;
  std::string error;
  EXPECT_TRUE(parseCommandLine(args, r, error)) << error;
  return r;
}

// Every word of every option lands on the value its menu item sets.
TEST(CommandLineOptions, WordsMapToTheMenusValues) {
  // One case is the analysis word, its options, a getter for the setting those options should
  // change, and the number the matching menu item stores there.
  struct Case {
    const char* analysis;
    std::vector<std::string> args;
    int (*value)();
    int expected;
  };
  auto transform = [] { return int{settings().transform}; };
  auto format = [] { return int{settings().matrixFormat}; };
  auto coefficient = [] { return int{settings().coefficient}; };
  auto method = [] { return int{settings().clusterMethod}; };
  auto index = [] { return int{settings().diversityIndex}; };
  auto logBase = [] { return int{settings().logBase}; };
  auto weighting = [] { return int{settings().caWeighting}; };
  // The conversion kind is kept in manipulationOptions rather than settings, which is why both are
  // reset after the loop.
  auto convert = [] { return static_cast<int>(manipulationOptions().conversionKind); };
  auto transpose = [] { return int{settings().transposeData}; };
  auto center = [] { return int{settings().centerData}; };
  // The eigenvalue is scaled by 1000 and truncated so it compares as an int: 0.25 becomes 250.
  auto eigen = [] { return static_cast<int>(settings().minEigenvalue * 1000); };
  // Values are numbered from 1 in the order of the menu items named above each group. A case that
  // gives both a switch and its negation checks that the later word wins.
  const std::vector<Case> cases = {
      // F - Transform Data: T E W S R N
      {"distance", {"--transform", "log10"}, transform, 1},
      {"distance", {"--transform", "ln"}, transform, 2},
      {"distance", {"--transform", "log2"}, transform, 3},
      {"pca", {"--transform", "sqrt"}, transform, 4},
      {"ca", {"--transform", "clr"}, transform, 5},
      {"manipulate", {"--transform", "none", "--output", "x"}, transform, 6},
      // Matrix layouts U L P O F (N in distance analysis)
      {"distance", {"--matrix-format", "upper"}, format, 1},
      {"distance", {"--matrix-format", "lower"}, format, 2},
      {"cluster", {"--matrix-format", "upper-diag"}, format, 3},
      {"pcoa", {"--matrix-format", "lower-diag"}, format, 4},
      {"pcoa", {"--matrix-format=full"}, format, 5},
      {"distance", {"--matrix-format", "none"}, format, 6},
      // Coefficients in the order of the two coefficient menus
      {"distance", {"--coefficient", "euclidean"}, coefficient, 1},
      {"distance", {"--coefficient", "squared-euclidean"}, coefficient, 2},
      {"distance", {"--coefficient", "standardized-euclidean"}, coefficient, 3},
      {"distance", {"--coefficient", "cosine"}, coefficient, 4},
      {"distance", {"--coefficient", "manhattan"}, coefficient, 5},
      {"distance", {"--coefficient", "canberra"}, coefficient, 6},
      {"distance", {"--coefficient", "chord"}, coefficient, 7},
      {"distance", {"--coefficient", "chi-squared"}, coefficient, 8},
      {"distance", {"--coefficient", "average-distance"}, coefficient, 9},
      {"distance", {"--coefficient", "mean-character-difference"}, coefficient, 10},
      {"distance", {"--coefficient", "pearson"}, coefficient, 11},
      {"distance", {"--coefficient", "spearman"}, coefficient, 12},
      {"distance", {"--coefficient", "percent-similarity"}, coefficient, 13},
      {"distance", {"--coefficient", "gower"}, coefficient, 14},
      {"distance", {"--coefficient", "sorensen"}, coefficient, 15},
      {"distance", {"--coefficient", "jaccard"}, coefficient, 16},
      {"distance", {"--coefficient", "simple-matching"}, coefficient, 17},
      {"distance", {"--coefficient", "yule"}, coefficient, 18},
      // Clustering methods U C W M V N F
      {"cluster", {"--method", "upgma"}, method, 1},
      {"cluster", {"--method", "centroid"}, method, 2},
      {"cluster", {"--method", "wpgma"}, method, 3},
      {"cluster", {"--method", "median"}, method, 4},
      {"cluster", {"--method", "minimum-variance"}, method, 5},
      {"cluster", {"--method", "nearest"}, method, 6},
      {"cluster", {"--method", "farthest"}, method, 7},
      // Diversity: S H B and T E W
      {"diversity", {"--index", "simpson"}, index, 1},
      {"diversity", {"--index", "shannon"}, index, 2},
      {"diversity", {"--index", "brillouin"}, index, 3},
      {"diversity", {"--log", "10"}, logBase, 1},
      {"diversity", {"--log", "e"}, logBase, 2},
      {"diversity", {"--log", "2"}, logBase, 3},
      // Correspondence weighting N P R C
      {"ca", {"--weighting", "none"}, weighting, 1},
      {"ca", {"--weighting", "percentage"}, weighting, 2},
      {"ca", {"--weighting", "rare"}, weighting, 3},
      {"ca", {"--weighting", "common"}, weighting, 4},
      // Conversions N P R B O T
      {"manipulate", {"--convert", "percentage", "--output", "x"}, convert, 2},
      {"manipulate", {"--convert", "proportion", "--output", "x"}, convert, 3},
      {"manipulate", {"--convert", "binary", "--output", "x"}, convert, 4},
      {"manipulate", {"--convert", "octave", "--output", "x"}, convert, 5},
      {"manipulate", {"--convert", "range-through", "--output", "x"}, convert, 6},
      // Switches and the minimum eigenvalue
      {"diversity", {"--transpose"}, transpose, 1},
      {"pca", {"--transpose", "--no-transpose"}, transpose, 0},
      {"pca", {"--no-center"}, center, 0},
      {"pca", {"--min-eigenvalue", "kaiser"}, eigen, static_cast<int>(kEigenKaiser * 1000)},
      {"pca", {"--min-eigenvalue", "jolliffe"}, eigen, static_cast<int>(kEigenJolliffe * 1000)},
      {"pca", {"--min-eigenvalue", "all"}, eigen, static_cast<int>(kEigenAll * 1000)},
      {"ca", {"--min-eigenvalue", "0.25"}, eigen, 250},
  };
  for (const Case& c : cases) {
    // The input name only fills the required file argument; nothing is read from it.
    std::vector<std::string> args = {c.analysis, "IN.ZKS"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(::testing::PrintToString(args));
    // Reset per case, so a setting made by one case cannot make a later case pass.
    settings() = Settings{};
    // Starting these two fields at 0 means a case passes only if the parse really stored the
    // word's value. If they started at their defaults, a word whose value equals the default would
    // pass even if it were ignored.
    settings().transform = 0;  // none of the words by chance
    settings().matrixFormat = 0;
    // The parsed request is applied to the global settings that the case's getter then reads.
    applyOptions(parsed(args));
    EXPECT_EQ(c.value(), c.expected);
  }
  // Both globals go back to their defaults so later tests do not inherit the last case's choices.
  settings() = Settings{};
  manipulationOptions() = ManipulationOptions{};
}

// Bad usage is one line naming what is wrong.
TEST(CommandLineOptions, BadUsageIsNamed) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // Expected errors are substrings of the parser's message. The cases show that values are
  // case-sensitive, that pcoa rejects the none layout that distance accepts, and that
  // --squared-euclidean exists for cluster but not for diversity.
  const Case cases[] = {
      {{}, "no analysis named"},
      {{"kriging", "A.ZKS"}, "unknown analysis 'kriging'"},
      {{"distance"}, "distance: no input file named"},
      {{"distance", "A.ZKS", "--bogus"}, "unknown option --bogus"},
      {{"distance", "A.ZKS", "-x"}, "unknown option -x"},
      {{"distance", "A.ZKS", "--coefficient", "kulczynski"},
       "bad value 'kulczynski' for --coefficient"},
      {{"distance", "A.ZKS", "--coefficient"}, "--coefficient needs a value"},
      {{"distance", "A.ZKS", "--transpose=yes"}, "--transpose takes no value"},
      {{"distance", "A.ZKS", "--no-coefficient"}, "unknown option --no-coefficient"},
      {{"diversity", "A.ZKS", "B.ZKS"}, "more than one input file"},
      {{"diversity", "A.ZKS", "--index", "Shannon"}, "bad value 'Shannon' for --index"},
      {{"pca", "A.ZKS", "--min-eigenvalue", "lots"}, "bad value 'lots' for --min-eigenvalue"},
      {{"pcoa", "A.ZKD", "--matrix-format", "none"}, "bad value 'none' for --matrix-format"},
      {{"cluster", "A.ZKD", "--squared-euclidean", "maybe"}, "--squared-euclidean takes yes or no"},
      {{"diversity", "A.ZKS", "--squared-euclidean", "yes"}, "unknown option --squared-euclidean"},
      {{"manipulate", "A.ZKS"}, "--output FILE is needed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Request r;
    std::string error;
    // Every case must fail and leave an error naming the problem.
    EXPECT_FALSE(parseCommandLine(c.args, r, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // The message must fit on one line, with no embedded newline.
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(CommandLineOptions, HelpListsEveryOptionWithItsDefault) {
  // The settings are reset so the help shows the built-in defaults, such as [simpson] for the
  // diversity index.
  settings() = Settings{};
  for (const Analysis& a : analyses()) {
    const std::string help = analysisHelp(a);
    for (const Option& o : a.options) EXPECT_NE(help.find("--" + o.name), std::string::npos);
    // Each analysis name must appear in the program help indented by two spaces.
    EXPECT_NE(programHelp().find(std::string("  ") + a.name), std::string::npos);
  }
  const std::string help = analysisHelp(*findAnalysis("diversity"));
  // The analysis help lists an option under its menu letter and title, with the current value in
  // brackets.
  EXPECT_NE(help.find("I - Diversity Index [simpson]"), std::string::npos) << help;
  EXPECT_NE(help.find("--transpose, --no-transpose"), std::string::npos) << help;
}

// The same choices by keys and by options give the same files, byte for byte.
class SameFiles : public AnalysisRunTest {
 protected:
  // The fixed clock and run name give both runs of a comparison the same time and name, so the
  // files can match byte for byte. The example data is then copied in.
  void start(int code) {
    startAnalysis(code, platform::DateTime{1990, 3, 5, 1, 13, 0, 7, 0}, "130007", "cli");
    fs::copy_file(ZK_EXAMPLES_DIR "/POND.ZKS", dir / "POND.ZKS");
  }
  // Runs the command line; no key may be read.
  int commandLine(std::vector<std::string> args) {
    Request r;
    std::string error;
    EXPECT_TRUE(parseCommandLine(args, r, error)) << error;
    // Any key read by the command-line run would shrink the pending queue, so an unchanged count
    // proves no key was read.
    const std::size_t before = terminal.pending();
    const int status = cli::runAnalysis(r, false);
    EXPECT_EQ(terminal.pending(), before);
    return status;
  }
  std::string file(const char* name) { return readFile(dir / name); }
};

TEST_F(SameFiles, Diversity) {
  start(analysis::Diversity);
  const std::string in = (dir / "POND").string(), out = (dir / "pond.out").string();
  type(in + "\rIHLET");  // Shannon, base e, transposed
  // R runs the analysis, and Esc comes before the typed output name where a default is offered.
  // The last space answers ANALYSIS FINISHED.
  type("R\x1b" + out + "\r ");
  runAnalysis(runDiversityAnalysis);
  ASSERT_TRUE(runState().proceed);
  // The menu run's report is kept in memory before start() sets up the command-line run, which
  // writes to the same path.
  const std::string report = readFile(out);

  start(analysis::Diversity);
  EXPECT_EQ(
      commandLine({"diversity", in, "--index", "shannon", "--log", "e", "--transpose", "-o", out}),
      kSucceeded);
  // EXPECT_TRUE on the comparison prints only the new file on failure rather than both.
  EXPECT_TRUE(readFile(out) == report) << readFile(out);
  // Guards against both runs writing the same empty or wrong report.
  EXPECT_NE(report.find("SHANNON DIVERSITY INDEX"), std::string::npos);
}

TEST_F(SameFiles, DistanceReportAndMatrix) {
  start(analysis::Distances);
  const std::string in = (dir / "POND").string(), out = (dir / "pond.out").string(),
                    matrix = (dir / "pond.zkd").string();
  type(in + "\rFSMF");  // square roots, full matrix
  // Two outputs are asked for in turn, the report and then the matrix, each with its default
  // cleared by Esc.
  type("R\x1b" + out + "\r\x1b" + matrix + "\r ");
  runAnalysis(runDistanceAnalysis);
  ASSERT_TRUE(runState().proceed);
  const std::string report = readFile(out), matrixFile = readFile(matrix);

  start(analysis::Distances);
  EXPECT_EQ(commandLine({"distance", in, "--transform", "sqrt", "--matrix-format", "full", "-o",
                         out, "--matrix", matrix}),
            kSucceeded);
  EXPECT_TRUE(readFile(out) == report) << readFile(out);
  EXPECT_TRUE(readFile(matrix) == matrixFile) << readFile(matrix);
  // Confirms that the menu run wrote a real matrix header, so the byte comparison is not between
  // two empty files.
  EXPECT_NE(matrixFile.find("*L 5 DIS"), std::string::npos) << matrixFile;

  // Again: the files exist now, and only --force overwrites them.
  EXPECT_EQ(commandLine({"distance", in, "--transform", "sqrt", "-o", out, "--matrix", matrix}),
            kFailed);
  ASSERT_EQ(batchAnswers().unanswered.size(), 1u);
  EXPECT_NE(batchAnswers().unanswered[0].find("already exists, overwrite? (--force"),
            std::string::npos);
  EXPECT_EQ(commandLine({"distance", in, "--transform", "sqrt", "--matrix-format", "full", "-o",
                         out, "--matrix", matrix, "--force"}),
            kSucceeded);
  // The forced run rewrites the matrix with the same bytes.
  EXPECT_TRUE(readFile(matrix) == matrixFile);
  // No work file may be left behind after the run.
  EXPECT_EQ(workFilesLeft(), 0);
}

// The other analyses, each with a choice or two away from the defaults.
TEST_F(SameFiles, EveryOtherAnalysis) {
  // Each case runs one analysis through the menus and then through the options, and compares every
  // output file.
  struct Case {
    const char* name;
    int code;
    void (*driver)();
    const char* input;
    std::string menuKeys;                  // before the file names
    std::vector<const char*> outputs;      // in the order they are asked for
    std::vector<std::string> options;      // besides the input and the output files
    std::vector<const char*> fileOptions;  // naming `outputs`
    std::string afterFiles = " ";          // up to the end
  };
  const Case cases[] = {
      {"pca",
       analysis::PrincipalComponents,
       runPrincipalComponents,
       "POND",
       "CEKR",
       {"pca.out"},
       {"--no-center", "--min-eigenvalue", "kaiser"},
       {"-o"}},
      {"pcoa",
       analysis::PrincipalCoordinates,
       runPrincipalCoordinates,
       "PONDDIST",
       "R",
       {"pcoa.out"},
       {},
       {"-o"}},
      {"ca",
       analysis::Correspondence,
       runCorrespondenceAnalysis,
       "POND",
       "WRR",
       {"ca.out"},
       {"--weighting", "rare"},
       {"-o"}},
      {"cluster",
       analysis::Cluster,
       runClusterAnalysis,
       "PONDDIST",
       "MFDR",
       {"c.out", "c.kld", "c.ord"},
       {"--method", "farthest"},
       {"-o", "--tree", "--order"}},
      {"manipulate",
       analysis::ManipulateData,
       runDataManipulation,
       "POND",
       "CBR",
       {"NEW.ZKS"},
       {"--convert", "binary", "--title", "Ponds, present or not"},
       {"--output"},
       "\x1bPonds, present or not\r "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.code);
    // The distance matrix is copied on each start because pcoa and cluster read it and start()
    // copies only POND.ZKS.
    fs::copy_file(ZK_EXAMPLES_DIR "/PONDDIST.ZKD", dir / "PONDDIST.ZKD");
    const std::string in = (dir / c.input).string();
    type(in + "\r" + c.menuKeys);
    for (const char* out : c.outputs) {
      // The manipulation prompt offers no default name, so there is nothing to clear with Esc.
      if (c.code == analysis::ManipulateData)
        type((dir / out).string() + "\r");  // no default name
      else
        type("\x1b" + (dir / out).string() + "\r");
    }
    // The default " " only answers the finish prompt. The manipulation case types its title here
    // before finishing.
    type(c.afterFiles);
    runAnalysis(c.driver);
    ASSERT_TRUE(runState().proceed);
    std::vector<std::string> menuFiles;
    for (const char* out : c.outputs) menuFiles.push_back(readFile(dir / out));

    start(c.code);
    fs::copy_file(ZK_EXAMPLES_DIR "/PONDDIST.ZKD", dir / "PONDDIST.ZKD");
    std::vector<std::string> args = {c.name, in};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // fileOptions[i] names outputs[i], so the two vectors must have the same length in every case.
    for (std::size_t i = 0; i < c.outputs.size(); ++i) {
      args.push_back(c.fileOptions[i]);
      args.push_back((dir / c.outputs[i]).string());
    }
    EXPECT_EQ(commandLine(args), kSucceeded);
    for (std::size_t i = 0; i < c.outputs.size(); ++i) {
      SCOPED_TRACE(c.outputs[i]);
      // A file that is empty in both runs would otherwise compare equal and pass.
      EXPECT_FALSE(menuFiles[i].empty());
      EXPECT_TRUE(readFile(dir / c.outputs[i]) == menuFiles[i]) << readFile(dir / c.outputs[i]);
    }
    EXPECT_EQ(workFilesLeft(), 0);
  }
}

TEST_F(SameFiles, AMissingInputFailsWithTheReadersMessage) {
  start(analysis::Distances);
  // The input is named without its extension.
  EXPECT_EQ(commandLine({"distance", (dir / "NONE").string()}), kFailed);
  ASSERT_FALSE(batchAnswers().messages.empty());
  // The reader's message names NONE.ZKS, so the data extension is added to the name. In a
  // command-line run the message is collected in batchAnswers().messages.
  EXPECT_NE(batchAnswers().messages[0].find("NONE.ZKS not found"), std::string::npos);
}

}  // namespace
}  // namespace zk::cli
