// Reading tree description files: the optional label translation table at
// the head of the file, trees in nested-parentheses notation, and skipping to
// a tree by number.
//
// A tree is a node text ended by ";": a node is "(" children separated by ","
// ")" (or nothing, for a leaf), followed by any number of labels (runs of
// characters other than blank ( ) , : ;) and optionally ":" and a branch
// length. Line breaks separate nothing: a tree and even a label may run over
// several lines. After a tree's ";" the rest of its line is ignored.
//
// As tree files from other software write them:
// - a branch length may end in an exponent (E or e, an optional sign,
//   digits): ":-3.16077444e-05" is one number;
// - a label that starts with a single quote runs to the closing quote, blanks
//   and special characters included; two quotes inside stand for one. The
//   quotes are not part of the label and its "_" stay as they are.
#pragma once
#include <istream>
#include <string>
#include <string_view>

#include "plotter/tree.h"

namespace klados {

class Console;

// The tree file as the readers see it: one character at a time, with line
// breaks ("\n", "\r\n" or "\r") either visible as '\n' (raw calls) or
// skipped (peek/advance). Tracks the line number for messages.
class TreeFile {
 public:
  static constexpr int kEnd = -1;

  explicit TreeFile(std::istream& in);

  // The current character with line breaks skipped; kEnd at the end of the file.
  int peek();
  void advance();
  // The current character with a line break shown as '\n'; kEnd at the end.
  int rawPeek();
  void rawAdvance();
  // Skips to the start of the next line (or the end of the file).
  void skipRestOfLine();
  // Skips blanks and line breaks; true when nothing else is left.
  bool skipToContent();
  // Puts `text` (no line breaks) back in front of the current character.
  void unread(std::string_view text);

  int lineNumber() const { return line_; }
  // True when reading failed for another reason than the end of the file.
  bool readFailed() const { return in_.bad(); }

 private:
  std::istream& in_;
  std::string unread_;  // characters put back, read before the stream's
  int line_ = 1;
};

struct TreeReadOptions {
  const TranslationTable* table = nullptr;  // labels looked up here when not null
  bool negativeLengths = false;             // "RE": keep negative lengths (else they become 0)
};

// Reads one tree from the current position into `tree` (which must be empty:
// released or new). Sets the root, the node and label tables and hasLabels.
// A missing ";" at the end of the file is reported on the console and the
// tree read so far is kept. Leaves the file at the start of the line after
// the ";". Cost: linear in the characters read; no recursion, so any depth of
// nesting is read. Returns false only when reading the file failed.
[[nodiscard]] bool readTree(TreeFile& file, const TreeReadOptions& options, PlotTree& tree,
                            Console& console);

struct TableReadResult {
  bool ok = true;     // false: the table is faulty (message shown) or reading failed
  int ioResult = 0;   // set when the count was not a number or the file failed
  int line = 0;       // where (1-based)
  std::string token;  // offending text
};

// Reads the translation table from the start of the file into `table`
// (appending, in file order): a line with the count N, then N lines of key
// and value. Blank lines between entries are skipped. A missing key or value
// shows " ERROR IN LABEL TRANSLATION TABLE" and stops with ok false; a count
// that is not a whole number stops with ioResult set (the caller reports it).
[[nodiscard]] TableReadResult readTranslationTable(TreeFile& file, TranslationTable& table,
                                                   Console& console);

// Skips `count` trees from the current position by reading up to and
// including `count` ";" characters (a ";" inside a quoted label does not
// count). False when the end of the file came first.
[[nodiscard]] bool skipTrees(TreeFile& file, int count);

}  // namespace klados
