// Analyses from the command line: `zelkshar ANALYSIS INPUT [options]` runs
// one analysis driver without the screen. The settings start from ZELK.CNF
// as in the menus; the options change them for this run only (they are
// applied where the "Analytical Defaults" menu would be shown and never
// saved), and the questions of the run are answered from the options
// (core/batch_answers.h), so the report and the files are those the menus
// write for the same choices.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace zk::cli {

// Exit statuses of a command-line run.
inline constexpr int kSucceeded = 0, kFailed = 1, kBadUsage = 2;

// One word of a choice option and the setting value it stands for.
struct Choice {
  const char* word;
  int value;
};

// One long option of an analysis.
struct Option {
  std::string name;             // "transform" for --transform
  std::string argument;         // "WORD", "FILE", "NUMBER"; empty: a switch (--x and --no-x)
  std::string help;             // one line
  std::vector<Choice> choices;  // the words of a choice option
  std::function<std::string()> current;  // the default now (from ZELK.CNF), for --help
  // Applies the option with its value ("" for a switch turned on, "no" for
  // --no-x). False: bad value.
  std::function<bool(const std::string& value)> apply;
  // The value is good (checked while parsing, before ZELK.CNF is read).
  std::function<bool(const std::string& value)> check;
  // An output file: the prompt it answers ("Enter matrix output filename:");
  // empty for a setting option.
  std::string prompt;
  // A switch that a file option turns on with its name (Settings field), or null.
  bool* turnsOn = nullptr;
};

struct Analysis {
  const char* name;     // "distance"
  int code;             // the main-menu code (analysis::Distances)
  const char* summary;  // one line for the program's --help
  void (*driver)();
  std::vector<Option> options;
};

// Every analysis the command line runs, in main-menu order.
const std::vector<Analysis>& analyses();
const Analysis* findAnalysis(const std::string& name);

// A parsed command line.
struct Request {
  const Analysis* analysis = nullptr;
  std::string input;
  bool help = false;
  bool force = false;
  std::vector<std::pair<const Option*, std::string>> settings;  // in the order given
  std::vector<std::pair<std::string, std::string>> files;       // prompt part -> file name
  std::string squaredEuclidean;                                 // "yes", "no" or empty
};

// Parses argv[1..]; on bad usage returns false with a one-line `error`.
[[nodiscard]] bool parseCommandLine(const std::vector<std::string>& args, Request& request,
                                    std::string& error);

// The text of `zelkshar --help` and of `zelkshar ANALYSIS --help`.
std::string programHelp();
std::string analysisHelp(const Analysis& analysis);

// Applies the setting options of `request` to Settings (and the
// analysis's own option records).
void applyOptions(const Request& request);

// Runs the analysis of a parsed `request` once, its questions answered
// from the request, on the screen as it is (the program's start-up done);
// the failure's messages go to standard error, progress lines too when
// `progress`. Returns the exit status.
int runAnalysis(const Request& request, bool progress);

// The whole program for a command line with arguments; returns the exit status.
int runCommandLine(int argc, char** argv);

}  // namespace zk::cli
