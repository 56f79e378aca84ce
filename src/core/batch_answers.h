// Answers for a run without a terminal (`zelkshar distance FILE ...` from a
// shell or a job script): the prompts and the "Analytical Defaults" menu
// take their answers from this record instead of the keyboard, so the
// analysis drivers run unchanged. Inactive (the default) in the menus.
//
// A question is recognised by the text the program wrote before it (the
// prompt on the cursor's row): an answer whose `question` is part of that
// text answers it, once. A line question without an answer keeps its default
// (what Enter does); a line question asked a second time gets the empty
// answer (a refused name is given up, never asked forever). A yes/no
// question without an answer is answered No and remembered as unanswered.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zk {

struct BatchLineAnswer {
  std::string question;  // part of the prompt, e.g. "Enter output filename: "
  std::string text;
  bool used = false;
};

struct BatchYesNoAnswer {
  std::string question;        // part of the question, e.g. "already exists, overwrite?"
  std::optional<bool> answer;  // none: the question stops the run
  std::string hint;            // said when it stops the run ("--force overwrites")
};

struct BatchAnswers {
  bool active = false;
  std::vector<BatchLineAnswer> lines;
  std::vector<BatchYesNoAnswer> yesNo;
  // Applied at the analysis's "Analytical Defaults" menu in place of the
  // keys, just before Run: the options of the command line.
  std::function<void()> chooseOptions;
  // Times the defaults menu was reached; a second time (a driver going back
  // to its menu after a refusal) quits the analysis.
  int defaultsReached = 0;
  // Progress lines ("READING DATA - ") to standard error.
  bool progress = false;

  // What happened, for the caller's exit status and messages.
  std::vector<std::string> asked;       // every line question asked so far
  std::vector<std::string> messages;    // error messages the run showed
  std::vector<std::string> unanswered;  // questions that stopped the run, with their hints
};

BatchAnswers& batchAnswers();
inline bool batchMode() { return batchAnswers().active; }

// The answer to line question `question` (see above): none keeps the text,
// the empty text gives the question up.
[[nodiscard]] std::optional<std::string> batchLineAnswer(const std::string& question);
// The answer to yes/no question `question`; No and a record in `unanswered`
// when there is none.
[[nodiscard]] bool batchYesNoAnswer(const std::string& question);

}  // namespace zk
