/*
 * Answers prompts from one process-wide answer record by substring match of the prompt text. A
 * line answer is spent once, and a line prompt repeated gets the empty answer. A yes/no prompt
 * without a set answer is logged for the caller.
 */
#include "core/batch_answers.h"

#include <algorithm>

namespace zk {

BatchAnswers& batchAnswers() {
  static BatchAnswers answers;
  return answers;
}

std::optional<std::string> batchLineAnswer(const std::string& question) {
  BatchAnswers& b = batchAnswers();
  if (std::find(b.asked.begin(), b.asked.end(), question) != b.asked.end())
    return std::string();  // asked again: the earlier answer was refused
  b.asked.push_back(question);
  for (BatchLineAnswer& a : b.lines) {
    // Entries are tried in order. A matched entry is marked used, so a later prompt with the same
    // text moves on to the next matching entry.
    if (a.used || question.find(a.question) == std::string::npos) continue;
    a.used = true;
    return a.text;
  }
  return std::nullopt;
}

bool batchYesNoAnswer(const std::string& question) {
  BatchAnswers& b = batchAnswers();
  for (const BatchYesNoAnswer& a : b.yesNo) {
    if (question.find(a.question) == std::string::npos) continue;
    if (a.answer) return *a.answer;
    b.unanswered.push_back(question + (a.hint.empty() ? "" : " (" + a.hint + ")"));
    return false;
  }
  b.unanswered.push_back(question);
  return false;
}

}  // namespace zk
