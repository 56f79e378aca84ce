/*
 * Turns a command line into one run of an analysis driver with no interactive screen. Each
 * analysis is listed with its own options, and each option bundles a check (used while parsing),
 * an apply (used on Settings or the manipulation options), a current value for --help, and an
 * optional prompt for an output file name. runCommandLine parses the arguments, attaches a
 * terminal that answers no keys, runs start-up, then either prints help or calls runAnalysis.
 * runAnalysis loads the shared BatchAnswers with the input name, file names and yes/no answers,
 * and stores a callback that applies the options when the driver asks for them. Failures are
 * reported on standard error through printFailure, both after the run and from the exit procedure.
 */
#include "cli/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "analyses/cluster/cluster_analysis.h"
#include "analyses/distance/distance_analysis.h"
#include "analyses/diversity/diversity_analysis.h"
#include "analyses/manipulation/data_manipulation.h"
#include "analyses/manipulation/manipulation_menus.h"
#include "analyses/ordination/correspondence_analysis.h"
#include "analyses/ordination/principal_components.h"
#include "analyses/ordination/principal_coordinates.h"
#include "core/batch_answers.h"
#include "core/number_format.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/system.h"
#include "platform/terminal.h"
#include "shell/exit_handler.h"
#include "shell/main_loop.h"
#include "tui/prompts.h"

namespace zk::cli {

namespace {

// --- Option builders ---------------------------------------------------------

std::string wordsOf(const std::vector<Choice>& choices) {
  // Joins the words with "|", no bar before the first: {"10","e","2"} gives "10|e|2". Used in help
  // and in bad-value errors.
  std::string words;
  for (const Choice& c : choices) words += (words.empty() ? "" : "|") + std::string(c.word);
  return words;
}

// Exact, case-sensitive match on the word; the first match wins, and an unknown word gives
// nullopt.
std::optional<int> valueOf(const std::vector<Choice>& choices, const std::string& word) {
  for (const Choice& c : choices)
    if (word == c.word) return c.value;
  return std::nullopt;
}

// Reverse of valueOf. A stored value that matches no choice shows as "?" in --help.
const char* wordOf(const std::vector<Choice>& choices, int value) {
  for (const Choice& c : choices)
    if (c.value == value) return c.word;
  return "?";
}

// A Yes/No item of a menu: --name and --no-name.
Option switchOption(const char* name, const char* help, bool Settings::*flag) {
  // The parser passes "" for --name and "no" for --no-name, so any value except "no" turns the
  // flag on.
  Option o;
  o.name = name;
  o.help = help;
  o.current = [flag] { return settings().*flag ? "yes" : "no"; };
  o.check = [](const std::string&) { return true; };
  o.apply = [flag](const std::string& v) {
    settings().*flag = v != "no";
    return true;
  };
  return o;
}

// A pick-one menu stored in a Settings field.
Option choiceOption(const char* name, const char* help, uint8_t Settings::*field,
                    std::vector<Choice> choices) {
  // The choice list is copied into each lambda, so the option does not depend on the caller's
  // vector. apply stores the number as uint8_t and leaves the field unchanged on an unknown word.
  Option o;
  o.name = name;
  o.argument = "WORD";
  o.help = help;
  o.choices = choices;
  o.current = [field, choices] { return std::string(wordOf(choices, settings().*field)); };
  o.check = [choices](const std::string& v) { return valueOf(choices, v).has_value(); };
  o.apply = [field, choices](const std::string& v) {
    const auto value = valueOf(choices, v);
    if (value) settings().*field = static_cast<uint8_t>(*value);
    return value.has_value();
  };
  return o;
}

// File options record only the name, which reaches the run through request.files under `prompt`.
// current is empty, so --help shows no bracket. When turnsOn is given, naming a file also sets
// that Settings switch on.
Option fileOption(const char* name, const char* help, const char* prompt,
                  bool Settings::*turnsOn = nullptr) {
  Option o;
  o.name = name;
  o.argument = "FILE";
  o.help = help;
  o.prompt = prompt;
  o.current = [] { return std::string(); };
  o.check = [](const std::string& v) { return !v.empty(); };
  if (turnsOn) {
    o.apply = [turnsOn](const std::string&) {
      settings().*turnsOn = true;
      return true;
    };
  } else {
    o.apply = [](const std::string&) { return true; };
  }
  return o;
}

// Each table maps a command-line word to the number stored in the Settings field it is used with.
const std::vector<Choice> kTransforms = {{"log10", 1}, {"ln", 2},  {"log2", 3},
                                         {"sqrt", 4},  {"clr", 5}, {"none", 6}};
const std::vector<Choice> kMatrixFormats = {
    {"upper", 1}, {"lower", 2}, {"upper-diag", 3}, {"lower-diag", 4}, {"full", 5}};
// Same words and numbers as kMatrixFormats plus "none". The distance analysis uses this table;
// pcoa and cluster use the other one on the same Settings::matrixFormat field.
const std::vector<Choice> kMatrixOutputFormats = {
    {"upper", 1}, {"lower", 2}, {"upper-diag", 3}, {"lower-diag", 4}, {"full", 5}, {"none", 6}};
const std::vector<Choice> kCoefficients = {{"euclidean", 1},
                                           {"squared-euclidean", 2},
                                           {"standardized-euclidean", 3},
                                           {"cosine", 4},
                                           {"manhattan", 5},
                                           {"canberra", 6},
                                           {"chord", 7},
                                           {"chi-squared", 8},
                                           {"average-distance", 9},
                                           {"mean-character-difference", 10},
                                           {"pearson", 11},
                                           {"spearman", 12},
                                           {"percent-similarity", 13},
                                           {"gower", 14},
                                           {"sorensen", 15},
                                           {"jaccard", 16},
                                           {"simple-matching", 17},
                                           {"yule", 18}};
const std::vector<Choice> kMethods = {{"upgma", 1},   {"centroid", 2},         {"wpgma", 3},
                                      {"median", 4},  {"minimum-variance", 5}, {"nearest", 6},
                                      {"farthest", 7}};
const std::vector<Choice> kIndices = {{"simpson", 1}, {"shannon", 2}, {"brillouin", 3}};
const std::vector<Choice> kLogBases = {{"10", 1}, {"e", 2}, {"2", 3}};
const std::vector<Choice> kWeightings = {
    {"none", 1}, {"percentage", 2}, {"rare", 3}, {"common", 4}};
const std::vector<Choice> kConversions = {{"none", 1},   {"percentage", 2}, {"proportion", 3},
                                          {"binary", 4}, {"octave", 5},     {"range-through", 6}};

// Wraps the plain choice apply so that derived settings are recomputed right after the transform
// changes. applyOptions also recomputes once at the end.
Option transformOption() {
  Option o = choiceOption("transform", "F - Transform Data", &Settings::transform, kTransforms);
  auto apply = o.apply;
  o.apply = [apply](const std::string& v) {
    const bool ok = apply(v);
    settings().recomputeDerived();
    return ok;
  };
  return o;
}

Option transposeOption() {
  return switchOption("transpose", "T - Transpose Data", &Settings::transposeData);
}

// The three rule words are stored as special values of the same double (kEigenAll, kEigenKaiser,
// kEigenJolliffe). current maps those values back to words, and any other value prints as a
// number.
Option minEigenvalueOption() {
  static const std::vector<Choice> kRules = {{"all", 1}, {"kaiser", 2}, {"jolliffe", 3}};
  Option o;
  o.name = "min-eigenvalue";
  o.argument = "all|kaiser|jolliffe|NUMBER";
  o.help = "E - Minimum Eigenvalue";
  o.current = [] {
    const double m = settings().minEigenvalue;
    return m == kEigenAll        ? std::string("all")
           : m == kEigenKaiser   ? std::string("kaiser")
           : m == kEigenJolliffe ? std::string("jolliffe")
                                 : formatSettingsReal(m);
  };
  // A rule word or any number that parseReal accepts passes; apply repeats the same tests, so a
  // checked value always applies.
  o.check = [](const std::string& v) {
    double x = 0;
    return valueOf(kRules, v).has_value() || parseReal(v, x);
  };
  o.apply = [](const std::string& v) {
    double x = 0;
    if (v == "all")
      x = kEigenAll;
    else if (v == "kaiser")
      x = kEigenKaiser;
    else if (v == "jolliffe")
      x = kEigenJolliffe;
    else if (!parseReal(v, x))
      return false;
    settings().minEigenvalue = x;
    return true;
  };
  return o;
}

// Only positive numbers pass. apply then raises a value below kMinimumTolerance to that floor, so
// a very small request is stored as the floor.
Option accuracyOption() {
  Option o;
  o.name = "accuracy";
  o.argument = "NUMBER";
  o.help = "A - Accuracy of Solution (at least 1.0E-11)";
  o.current = [] { return formatSettingsReal(settings().eigenTolerance); };
  o.check = [](const std::string& v) {
    double x = 0;
    return parseReal(v, x) && x > 0;
  };
  o.apply = [](const std::string& v) {
    double x = 0;
    if (!parseReal(v, x) || x <= 0) return false;
    // std::max applies the floor silently; no error is reported for a value below it.
    settings().eigenTolerance = std::max(x, kMinimumTolerance);
    return true;
  };
  return o;
}

Option printData() { return switchOption("print-data", "D - Print Data", &Settings::printData); }
Option printTransformed() {
  return switchOption("print-transformed", "T - Print Transformed Data",
                      &Settings::printTransformedData);
}
Option graph() { return switchOption("graph", "G - Graph Results", &Settings::graphResults); }

// The scatterplots of an ordination: none, character plots in the report,
// or the graphics screen (pictures beside a report file).
Option plotsOption() {
  Option o;
  o.name = "plots";
  o.argument = "none|text|graphic";
  o.help = "scatterplots of the results (G - Graph Results, and the plot type of the defaults)";
  o.current = [] {
    const Settings& st = settings();
    return std::string(!st.graphResults ? "none" : st.graphicScatterplots ? "graphic" : "text");
  };
  o.check = [](const std::string& v) { return v == "none" || v == "text" || v == "graphic"; };
  // "none" clears graphResults but keeps graphicScatterplots as it was; "text" sets graphResults
  // and clears graphicScatterplots; "graphic" sets both.
  o.apply = [](const std::string& v) {
    Settings& st = settings();
    if (v != "none" && v != "text" && v != "graphic") return false;
    st.graphResults = v != "none";
    if (v != "none") st.graphicScatterplots = v == "graphic";
    return true;
  };
  return o;
}

// How many axes the scatterplots cover (the question asked before them).
Option plotAxesOption() {
  Option o;
  o.name = "plot-axes";
  o.argument = "NUMBER";
  o.help = "axes to plot (0: no plots); unset: the number the defaults give";
  o.current = [] {
    const int n = settings().plotsPerAnalysis;
    return n < 0 ? std::string("ask") : std::to_string(n);
  };
  o.check = [](const std::string& v) {
    int n = 0;
    return parseInteger(v, n) && n >= 0 && n <= 99;
  };
  o.apply = [](const std::string& v) {
    int n = 0;
    if (!parseInteger(v, n) || n < 0 || n > 99) return false;
    settings().plotsPerAnalysis = static_cast<int16_t>(n);
    return true;
  };
  return o;
}
Option reportFile(const char* defaultExtension) {
  return fileOption("output-report", defaultExtension, "Enter output filename:");
}

// Builds each analysis with its option list in the order pushed, which is the order analyses() and
// the program help show. Several analyses reuse printSimilarityMatrix under different help text.
std::vector<Analysis> buildAnalyses() {
  std::vector<Analysis> list;
  list.push_back(
      {"pca",
       analysis::PrincipalComponents,
       "principal components analysis of a raw data file",
       runPrincipalComponents,
       {transformOption(), transposeOption(),
        switchOption("center", "C - Center Data", &Settings::centerData),
        switchOption("standardize", "D - Standardize Data", &Settings::standardizeData),
        minEigenvalueOption(), accuracyOption(), printData(), printTransformed(),
        switchOption("print-matrix", "M - Print Similarity Matrix",
                     &Settings::printSimilarityMatrix),
        switchOption("print-sorted", "R - Print Sorted Data", &Settings::printSortedData), graph(),
        plotsOption(), plotAxesOption(),
        reportFile("report file (default: the input's name with the report extension)")}});
  list.push_back(
      {"pcoa",
       analysis::PrincipalCoordinates,
       "principal coordinates analysis of a similarity or distance matrix file",
       runPrincipalCoordinates,
       {choiceOption("matrix-format", "I - Matrix Input", &Settings::matrixFormat, kMatrixFormats),
        minEigenvalueOption(), accuracyOption(), printData(),
        switchOption("print-matrix", "M - Print Centered Matrix", &Settings::printSimilarityMatrix),
        graph(), plotsOption(), plotAxesOption(),
        reportFile("report file (default: the input's name with the matrix report extension)")}});
  list.push_back(
      {"ca",
       analysis::Correspondence,
       "correspondence analysis of a species-by-site raw data file",
       runCorrespondenceAnalysis,
       {transformOption(), transposeOption(),
        choiceOption("weighting", "W - Weighting Strategy", &Settings::caWeighting, kWeightings),
        minEigenvalueOption(), accuracyOption(), printData(), printTransformed(),
        switchOption("print-matrix", "M - Print Similarity Matrix",
                     &Settings::printSimilarityMatrix),
        switchOption("print-sorted", "R - Print Sorted Data", &Settings::printSortedData), graph(),
        plotsOption(), plotAxesOption(),
        reportFile("report file (default: the input's name with the report extension)")}});
  list.push_back(
      {"distance",
       analysis::Distances,
       "distances and similarities between the objects of a raw data file",
       runDistanceAnalysis,
       {transformOption(), transposeOption(),
        choiceOption("matrix-format", "M - Matrix Output (printed and written)",
                     &Settings::matrixFormat, kMatrixOutputFormats),
        choiceOption("coefficient", "C - Coefficient", &Settings::coefficient, kCoefficients),
        printData(), printTransformed(),
        switchOption("print-matrix", "M - Print Results Matrix", &Settings::printResultsMatrix),
        reportFile("report file (default: the input's name with the report extension)"),
        fileOption("matrix", "matrix file (default: the input's name with the matrix extension)",
                   "Enter matrix output filename:")}});
  list.push_back(
      {"cluster",
       analysis::Cluster,
       "hierarchical cluster analysis of a similarity or distance matrix file",
       runClusterAnalysis,
       {choiceOption("matrix-format", "I - Matrix Input", &Settings::matrixFormat, kMatrixFormats),
        choiceOption("method", "M - Clustering Method", &Settings::clusterMethod, kMethods),
        switchOption("tree-file", "T - Tree Description File", &Settings::treeDescriptionFile),
        switchOption("order-file", "D - Tree Order File", &Settings::treeOrderFile),
        switchOption("randomize", "A - Randomize Input Order", &Settings::randomizeInputOrder),
        switchOption("constrained", "C - Constrained Clustering", &Settings::constrainedClustering),
        printData(),
        reportFile("report file (default: the input's name with the matrix report extension)"),
        fileOption("tree", "tree description file (turns --tree-file on)",
                   "Enter tree description output filename:", &Settings::treeDescriptionFile),
        fileOption("order", "tree order file (turns --order-file on)",
                   "Enter tree order output filename:", &Settings::treeOrderFile)}});
  list.push_back(
      {"diversity",
       analysis::Diversity,
       "diversity indices with evenness per sample of a raw data file",
       runDiversityAnalysis,
       {transposeOption(), choiceOption("log", "L - Log Base", &Settings::logBase, kLogBases),
        choiceOption("index", "I - Diversity Index", &Settings::diversityIndex, kIndices),
        printData(),
        reportFile("report file (default: the input's name with the report extension)")}});
  // --convert writes manipulationOptions() rather than Settings, casting the chosen number to
  // ConversionKind.
  Option convert;
  convert.name = "convert";
  convert.argument = "WORD";
  convert.help = "C - Convert Data";
  convert.choices = kConversions;
  convert.current = [] {
    return std::string(
        wordOf(kConversions, static_cast<int>(manipulationOptions().conversionKind)));
  };
  convert.check = [](const std::string& v) { return valueOf(kConversions, v).has_value(); };
  convert.apply = [](const std::string& v) {
    const auto value = valueOf(kConversions, v);
    if (value) manipulationOptions().conversionKind = static_cast<ConversionKind>(*value);
    return value.has_value();
  };
  Option dropZero;
  dropZero.name = "drop-zero";
  dropZero.help = "Z - Drop 'Zero' elements";
  // The help always shows "no" for drop-zero, whatever the stored value is.
  dropZero.current = [] { return std::string("no"); };
  dropZero.check = [](const std::string&) { return true; };
  dropZero.apply = [](const std::string& v) {
    manipulationOptions().dropZeroElements = v != "no";
    return true;
  };
  Option title;
  title.name = "title";
  title.argument = "TEXT";
  title.help = "title of the new file (default: the input's title)";
  title.prompt = "Enter title for new file:";
  title.current = [] { return std::string(); };
  // The title is limited to 79 characters. apply does nothing because the title reaches the run
  // through its prompt in request.files.
  title.check = [](const std::string& v) { return v.size() <= 79; };
  title.apply = [](const std::string&) { return true; };
  // Copies of the shared transform and transpose options whose current value is overridden for the
  // manipulate help only; check and apply are unchanged.
  Option transform = transformOption();
  transform.current = [] { return std::string("none"); };  // each run starts untransformed
  Option transpose = transposeOption();
  transpose.current = [] { return std::string("no"); };
  list.push_back(
      {"manipulate",
       analysis::ManipulateData,
       "a new data file transformed, transposed, converted or reduced",
       runDataManipulation,
       {transform, transpose, convert, dropZero,
        fileOption("output", "the new data file (required)", "Enter output filename:"), title}});
  return list;
}

// --- The terminal of a run without one -----------------------------------------

// Every key the program waits for outside the prompts that take their
// answers from the command line is a question nobody can answer: it is
// remembered, answered Esc then Enter (giving up in menus, prompts and
// editors alike), and after a few the run is stopped.
class NoTerminal : public platform::Terminal {
 public:
  // Drawing, the bell and shutdown do nothing without a terminal, and keyPressed always reports no
  // key waiting.
  void present(const platform::Screen&) override {}
  // Any wait for a key is a question the command line cannot answer. Only the first one is
  // recorded in unanswered, taken from the screen row under the cursor.
  platform::Key readKey() override {
    const auto& s = platform::screen();
    std::string row = s.rowText(s.cursorScreenRow());
    // Trims trailing spaces. If the row is all spaces, find_last_not_of gives npos, npos + 1 wraps
    // to 0, and the row becomes empty.
    row.erase(row.find_last_not_of(' ') + 1);
    if (keys_ == 0) batchAnswers().unanswered.push_back(row.empty() ? "a key was waited for" : row);
    // The 17th key request halts the run with kFailed, so a loop that keeps asking cannot hang the
    // process.
    if (++keys_ > 16) platform::halt(kFailed);
    // Odd-numbered requests (1st, 3rd, ...) get Esc and even ones get Enter (code 13), giving up
    // each question one Esc and Enter pair at a time.
    return keys_ % 2 == 1 ? platform::keys::Esc : platform::Key{13, 0};
  }
  bool keyPressed() override { return false; }
  void bell() override {}
  void shutdown(const platform::Screen*) override {}

 private:
  int keys_ = 0;
};

// Prefix of every line written to standard error.
std::string gProgram = "zelkshar";

// Prints each collected message, then one line per unanswered question.
void printFailure() {
  const BatchAnswers& b = batchAnswers();
  // m is a copy because its "; try again" suffix is cut off before printing.
  for (std::string m : b.messages) {
    // A question that stopped the run is said once, below.
    if (std::any_of(b.unanswered.begin(), b.unanswered.end(),
                    [&m](const std::string& q) { return q.starts_with(m); }))
      continue;
    const std::string again = "; try again";
    // For example "value out of range; try again" prints as "value out of range".
    if (m.ends_with(again)) m.erase(m.size() - again.size());
    std::fprintf(stderr, "%s: %s\n", gProgram.c_str(), m.c_str());
  }
  for (const std::string& q : b.unanswered)
    std::fprintf(stderr, "%s: no answer on the command line to: %s\n", gProgram.c_str(), q.c_str());
}

// Installed as the platform exit procedure. It runs the normal exit handler first, then reports on
// standard error for any nonzero code.
void commandLineExit(int exitCode, const platform::FaultLocation* fault) {
  exitHandler(exitCode, fault);
  if (exitCode == 0) return;
  printFailure();
  // Exit code 1 is the program's own stop after its message (said above).
  if (exitCode == 1 && !batchAnswers().messages.empty()) return;
  // Code 255 prints "interrupted"; any other code prints "stopped: " followed by exitMessage of
  // the code.
  std::fprintf(stderr, "%s: %s\n", gProgram.c_str(),
               exitCode == 255 ? "interrupted" : ("stopped: " + exitMessage(exitCode)).c_str());
}

}  // namespace

// Built once on first use and kept for the whole run, so the Option and Analysis pointers stored
// in a Request stay valid.
const std::vector<Analysis>& analyses() {
  static const std::vector<Analysis> list = buildAnalyses();
  return list;
}

// Linear search by exact name; returns nullptr for an unknown analysis.
const Analysis* findAnalysis(const std::string& name) {
  for (const Analysis& a : analyses())
    if (name == a.name) return &a;
  return nullptr;
}

// The first argument must be --help or an analysis name. The rest are --force, one input file, and
// that analysis's options, which are checked but not applied.
bool parseCommandLine(const std::vector<std::string>& args, Request& request, std::string& error) {
  if (args.empty()) {
    error = "no analysis named (try --help)";
    return false;
  }
  // Help before any analysis leaves request.analysis null, and runCommandLine then prints the
  // program help.
  if (args[0] == "--help" || args[0] == "-h") {
    request.help = true;
    return true;
  }
  // A name only, with no option after it, reaches the "no input file named" error below.
  request.analysis = findAnalysis(args[0]);
  if (!request.analysis) {
    error = "unknown analysis '" + args[0] + "' (try --help)";
    return false;
  }
  const std::string who = args[0] + ": ";
  const auto& options = request.analysis->options;
  auto find = [&options](const std::string& name) -> const Option* {
    for (const Option& o : options)
      if (o.name == name) return &o;
    return nullptr;
  };
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string arg = args[i];
    // Stops parsing at once, so errors in later arguments are not reported when help is asked for.
    if (arg == "--help" || arg == "-h") {
      request.help = true;
      return true;
    }
    if (arg == "--force") {
      request.force = true;
      continue;
    }
    // An empty argument, a lone "-", and anything not starting with '-' is the input file; a
    // second one is an error.
    if (arg.empty() || arg[0] != '-' || arg == "-") {
      if (!request.input.empty()) {
        error = who + "more than one input file ('" + request.input + "', '" + arg + "')";
        return false;
      }
      request.input = arg;
      continue;
    }
    // -o is the only short option and stands for --output-report; any other single-dash argument
    // is rejected.
    if (arg == "-o") arg = "--output-report";
    if (arg == "-o" || !arg.starts_with("--")) {
      error = who + "unknown option " + arg;
      return false;
    }
    // "--transform=log10" splits into name "transform" and value "log10"; "--graph" keeps an empty
    // value with valueGiven false.
    std::string name = arg.substr(2), value;
    bool valueGiven = false;
    if (const auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.erase(eq);
      valueGiven = true;
    }
    // --squared-euclidean exists only for cluster and is not an Option. It answers a yes/no
    // question at run time instead of changing a setting, and its value may be the next argument.
    if (request.analysis->code == analysis::Cluster && name == "squared-euclidean") {
      // The comma operator both consumes the next argument and marks the value as given.
      if (!valueGiven && i + 1 < args.size()) value = args[++i], valueGiven = true;
      if (value != "yes" && value != "no") {
        error = who + "--squared-euclidean takes yes or no";
        return false;
      }
      request.squaredEuclidean = value;
      continue;
    }
    const Option* o = find(name);
    bool negated = false;
    // --no-x is accepted only when x is a switch, so "--no-transform" is reported as unknown.
    if (!o && name.starts_with("no-")) {
      o = find(name.substr(3));
      negated = o && o->argument.empty();
      if (!negated) o = nullptr;
    }
    if (!o) {
      error = who + "unknown option --" + name;
      return false;
    }
    // A switch cannot take "=value". Its value becomes "" when turned on or "no" when negated,
    // matching switchOption's apply.
    if (o->argument.empty()) {
      if (valueGiven) {
        error = who + "--" + name + " takes no value";
        return false;
      }
      value = negated ? "no" : "";
    } else if (!valueGiven) {
      if (i + 1 >= args.size()) {
        error = who + "--" + name + " needs a value (" + o->argument + ")";
        return false;
      }
      value = args[++i];
    }
    // Checked here, before ZELK.CNF is read. For example "--method foo" fails with
    // "(upgma|centroid|...)", while options without choices show their argument word, such as
    // "(NUMBER)".
    if (!o->check(value)) {
      error = who + "bad value '" + value + "' for --" + name + " (" +
              (o->choices.empty() ? o->argument : wordsOf(o->choices)) + ")";
      return false;
    }
    // File options are also recorded with their prompt so that runAnalysis can answer that prompt
    // with the name.
    if (!o->prompt.empty()) request.files.emplace_back(o->prompt, value);
    // Every option, file options included, is kept in command-line order, so a later option can
    // override an earlier one when applied.
    request.settings.emplace_back(o, value);
  }
  if (request.input.empty()) {
    error = who + "no input file named";
    return false;
  }
  // Manipulation has no default output name, so --output must be present among the file answers.
  if (request.analysis->code == analysis::ManipulateData) {
    bool output = false;
    for (const auto& [prompt, name] : request.files)
      output = output || prompt == "Enter output filename:";
    if (!output) {
      error = who + "--output FILE is needed";
      return false;
    }
  }
  return true;
}

// Lists every analysis with its name padded to 12 columns before its summary.
std::string programHelp() {
  std::string t =
      "Usage: zelkshar                      the menus\n"
      "       zelkshar ANALYSIS INPUT [OPTIONS]\n"
      "       zelkshar ANALYSIS --help      the options of an analysis with their defaults\n"
      "\nRuns one analysis without the screen and writes the report and output files the\n"
      "menus write for the same choices. Settings start from ZELK.CNF; options change\n"
      "them for this run only. Exit status: 0 done, 1 the analysis failed, 2 bad usage.\n"
      "\nAnalyses:\n";
  for (const Analysis& a : analyses()) {
    std::string name = a.name;
    name.resize(12, ' ');
    t += "  " + name + a.summary + "\n";
  }
  return t;
}

// The bracketed defaults come from each option's current(), so they reflect ZELK.CNF only after
// start-up has read it.
std::string analysisHelp(const Analysis& a) {
  std::string t = std::string("Usage: zelkshar ") + a.name + " INPUT [OPTIONS]\n" + a.summary +
                  "\n\nOptions (defaults from ZELK.CNF):\n";
  // Left columns shorter than 34 characters are padded to 34. Longer ones end their line and the
  // help text starts on the next line, indented 34 spaces.
  auto line = [&t](std::string left, const std::string& right) {
    left = "  " + left;
    if (left.size() < 34)
      left.resize(34, ' ');
    else
      left += "\n" + std::string(34, ' ');
    t += left + right + "\n";
  };
  for (const Option& o : a.options) {
    // Only output-report shows the -o alias, which matches the parser's single short option.
    std::string left = (o.name == "output-report" ? "-o, --" : "--") + o.name;
    if (o.argument.empty())
      left += ", --no-" + o.name;
    else
      left += " " + (o.choices.empty() ? o.argument : wordsOf(o.choices));
    // An empty current value, as for file and title options, adds no bracket.
    const std::string now = o.current ? o.current() : "";
    line(left, o.help + (now.empty() ? "" : " [" + now + "]"));
  }
  // Cluster's extra answer is listed by hand because it is not in the option list.
  if (a.code == analysis::Cluster)
    line("--squared-euclidean yes|no",
         "the matrix holds squared Euclidean distances (asked for minimum-variance)");
  line("--force", "overwrite existing output files");
  line("--help", "this text");
  return t;
}

// apply results are ignored because every value already passed check while parsing. Derived
// settings are recomputed once after all options.
void applyOptions(const Request& request) {
  for (const auto& [option, value] : request.settings) (void)option->apply(value);
  settings().recomputeDerived();
}

// Each run starts from fresh BatchAnswers, so answers and messages from an earlier run do not leak
// into this one.
int runAnalysis(const Request& request, bool progress) {
  RunState& run = runState();
  BatchAnswers& b = batchAnswers();
  b = BatchAnswers{};
  b.active = true;
  b.progress = progress;
  // The input name answers the input-file prompt, and each file option answers its own prompt.
  b.lines.push_back({"Enter name of input data file", request.input});
  for (const auto& [prompt, name] : request.files) b.lines.push_back({prompt, name});
  // The overwrite question is answered yes only with --force. Otherwise it is left unanswered and
  // carries the hint text for the error message.
  b.yesNo.push_back({"already exists, overwrite?",
                     request.force ? std::optional<bool>(true) : std::nullopt,
                     "--force overwrites it"});
  // Creating a missing input is never answered, so a missing input stops the run with that reason.
  b.yesNo.push_back({"create this as a new file?", std::nullopt, "the input file must exist"});
  // The squared-distance question is answered only when --squared-euclidean was given, with true
  // for "yes".
  if (!request.squaredEuclidean.empty())
    b.yesNo.push_back({"squared euclidean distances?", request.squaredEuclidean == "yes", ""});
  else
    b.yesNo.push_back(
        {"squared euclidean distances?", std::nullopt, "--squared-euclidean yes|no answers it"});
  // The options are not applied here; the driver calls this callback where it would show its
  // defaults menu. It captures request by reference, which holds because the driver returns before
  // runAnalysis does.
  b.chooseOptions = [&request] { applyOptions(request); };

  run.proceed = true;
  run.menuLevel = 1;
  run.currentAnalysis = request.analysis->code;
  request.analysis->driver();
  // Success needs the driver to leave proceed set and no question to have gone unanswered.
  const bool ok = run.proceed && b.unanswered.empty();
  if (!ok) printFailure();
  b.active = false;
  platform::screen().setEcho(nullptr);
  return ok ? kSucceeded : kFailed;
}

// Usage errors are reported before start-up, so bad arguments never touch ZELK.CNF or the data
// directory.
int runCommandLine(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Request request;
  std::string error;
  if (!parseCommandLine(args, request, error)) {
    std::fprintf(stderr, "%s: %s\n", gProgram.c_str(), error.c_str());
    return kBadUsage;
  }
  // Static so the terminal stays attached to the screen for an exit handler that runs after this
  // function has returned.
  static NoTerminal terminal;
  platform::screen().attach(&terminal);
  installExitHandler();
  platform::setExitProcedure(commandLineExit);
  // ZELK.CNF, work-file names; makes the data directory current. Its
  // messages are kept for standard error, as an analysis's are.
  batchAnswers().active = true;
  startUp();
  batchAnswers().active = false;
  // File names on the command line are the shell's: the directory current at
  // start is the data directory of this run.
  RunState& run = runState();
  // The data directory becomes the start directory only when changing into it succeeds (return
  // value 0); otherwise the directory chosen at start-up stays.
  if (platform::changeDirectory(run.startDir) == 0) settings().dataPath = run.startDir;
  // Help is printed after start-up so that current() shows the values read from ZELK.CNF.
  if (request.help) {
    const std::string text = request.analysis ? analysisHelp(*request.analysis) : programHelp();
    std::fputs(text.c_str(), stdout);
    return kSucceeded;
  }

  // Progress lines go out only when standard error (descriptor 2) is a terminal.
  return runAnalysis(request, ::isatty(2) == 1);
}

}  // namespace zk::cli
