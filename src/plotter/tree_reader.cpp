#include "plotter/tree_reader.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "platform/io_result.h"
#include "plotter/console.h"

namespace klados {

TreeFile::TreeFile(std::istream& in) : in_(in) {}

int TreeFile::rawPeek() {
  if (!unread_.empty()) return static_cast<unsigned char>(unread_.front());
  int c = in_.peek();
  if (c == std::char_traits<char>::eof()) return kEnd;
  if (c == '\r') return '\n';
  return static_cast<unsigned char>(c);
}

void TreeFile::rawAdvance() {
  if (!unread_.empty()) {
    unread_.erase(0, 1);
    return;
  }
  int c = in_.get();
  if (c == '\r') {
    if (in_.peek() == '\n') in_.get();
    ++line_;
  } else if (c == '\n') {
    ++line_;
  }
}

int TreeFile::peek() {
  int c;
  while ((c = rawPeek()) == '\n') rawAdvance();
  return c;
}

void TreeFile::advance() {
  if (peek() != kEnd) rawAdvance();
}

void TreeFile::skipRestOfLine() {
  int c;
  while ((c = rawPeek()) != kEnd && c != '\n') rawAdvance();
  if (c == '\n') rawAdvance();
}

void TreeFile::unread(std::string_view text) { unread_.insert(0, text); }

bool TreeFile::skipToContent() {
  int c;
  while ((c = peek()) == ' ') advance();
  return c == kEnd;
}

namespace {

// Characters of a branch length kept for its conversion: a line of digits
// is read through, not buffered.
constexpr std::size_t kMaxNumberText = 400;

bool isSpecial(int c) {
  return c == '(' || c == ')' || c == ',' || c == ':' || c == ';' || c == ' ';
}

void skipBlanks(TreeFile& file) {
  while (file.peek() == ' ') file.advance();
}

// A branch length: optional "-", a sign skipped, then digits and "." (a
// second "." changes nothing), then optionally an exponent: E or e, an
// optional sign and digits. An E not followed by digits is not part of the
// number (it starts a label). The first other character is left in the file.
double readLength(TreeFile& file, bool negativeLengths) {
  skipBlanks(file);
  bool negative = false;
  int c = file.peek();
  if (c == '-') negative = true;
  if (c == '+' || c == '-') file.advance();
  double value = 0;
  double divisor = 1;
  bool fraction = false;
  std::string digits;  // the number as read, for the exponent form
  while (true) {
    c = file.peek();
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      if (fraction) divisor = divisor * 10;
      // Further digits change nothing a plot can show; they are not kept.
      if (digits.size() < kMaxNumberText) digits += static_cast<char>(c);
    } else if (c == '.') {
      if (!fraction && digits.size() < kMaxNumberText) digits += '.';
      fraction = true;
    } else {
      break;
    }
    file.advance();
  }
  double length = value / divisor;
  if ((c == 'E' || c == 'e') && !digits.empty()) {
    std::string taken(1, static_cast<char>(c));
    file.advance();
    int sign = file.peek();
    if (sign == '+' || sign == '-') {
      taken += static_cast<char>(sign);
      file.advance();
    }
    std::string exponent;
    while ((c = file.peek()) >= '0' && c <= '9') {
      if (exponent.size() < kMaxNumberText) exponent += static_cast<char>(c);
      file.advance();
    }
    if (exponent.empty()) {
      file.unread(taken);
    } else {
      // Correctly rounded, as other software wrote it.
      std::string text = digits.front() == '.' ? "0" : "";
      text += digits;
      text += taken;
      text += exponent;
      double v = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      if (ec == std::errc::result_out_of_range) {
        // Too small is 0; too large is handled below.
        v = taken.back() == '-' ? 0.0 : HUGE_VAL;
      }
      (void)end;
      length = v;
    }
  }
  // Hundreds of digits overflow; such a length means nothing to draw.
  if (!std::isfinite(length)) length = 0;
  if (negative) length = negativeLengths ? -length : 0;
  if (length == 0) length = 0;  // no negative zero
  return length;
}

// The text of a quoted label, the opening quote being the current
// character: up to the closing quote, "''" standing for one quote.
std::string readQuoted(TreeFile& file) {
  std::string text;
  file.advance();
  int c;
  while ((c = file.peek()) != TreeFile::kEnd) {
    file.advance();
    if (c == '\'') {
      if (file.peek() != '\'') break;
      file.advance();
    }
    if (text.size() < kMaxLabelText) text += static_cast<char>(c);
  }
  return text;
}

std::string readLabel(TreeFile& file, const TranslationTable* table) {
  std::string text;
  int c;
  const bool quoted = file.peek() == '\'';
  if (quoted) {
    text = readQuoted(file);
  } else {
    while ((c = file.peek()) != TreeFile::kEnd && !isSpecial(c)) {
      if (text.size() < kMaxLabelText) text += static_cast<char>(c);
      file.advance();
    }
  }
  bool translated = false;
  if (table != nullptr) {
    for (const TranslationEntry& entry : *table) {
      if (entry.key == text) {
        text = entry.value;
        translated = true;
        break;
      }
    }
  }
  // A quoted label is taken as written.
  if (!quoted || translated) {
    for (char& ch : text) {
      if (ch == '_') ch = ' ';
    }
  }
  return text;
}

void reportMissingSemicolon(Console& console) {
  console.line("  NO ';' AT END OF TREE DESCRIPTION, ';' ASSUMED");
}

}  // namespace

bool readTree(TreeFile& file, const TreeReadOptions& options, PlotTree& tree, Console& console) {
  struct Frame {
    PlotNode* node;
    bool open;  // the node's own "(" has been read and not yet closed
  };
  std::vector<Frame> stack;

  auto startNode = [&](PlotNode* parent, bool first) {
    PlotNode* node = tree.newNode();
    node->parent = parent;
    if (parent != nullptr) {
      if (first || parent->lastChild == nullptr) {
        parent->firstChild = node;  // a second "(" starts the child list again
      } else {
        parent->lastChild->nextSibling = node;
      }
      parent->lastChild = node;
    }
    stack.push_back({node, false});
    skipBlanks(file);
  };

  startNode(nullptr, true);
  tree.root = stack.back().node;
  bool ended = false;  // by ";" (or its stand-in at the end of the file)
  while (!stack.empty()) {
    int c = file.peek();
    if (c == TreeFile::kEnd) {
      reportMissingSemicolon(console);
      return !file.readFailed();
    }
    if (c == ';') {
      file.advance();
      ended = true;
      break;
    }
    Frame& frame = stack.back();
    if ((c == ',' || c == ')') && !frame.open) {
      stack.pop_back();  // the parent takes the character
      continue;
    }
    switch (c) {
      case '(':
        frame.open = true;
        file.advance();
        startNode(frame.node, true);
        continue;
      case ',':
        file.advance();
        startNode(frame.node, false);
        continue;
      case ')':
        frame.open = false;
        file.advance();
        break;
      case ':':
        file.advance();
        frame.node->length = readLength(file, options.negativeLengths);
        break;
      default: {
        NodeLabel* label = tree.newLabel();
        label->text = readLabel(file, options.table);
        frame.node->labels.push_back(label);
        tree.hasLabels = true;
        break;
      }
    }
    skipBlanks(file);
  }

  if (!ended) {
    // The root ended at an extra ")" or ",": the ";" ends the tree in any case.
    int c;
    while ((c = file.peek()) != TreeFile::kEnd && c != ';') file.advance();
    if (c == TreeFile::kEnd) {
      reportMissingSemicolon(console);
      return !file.readFailed();
    }
    file.advance();
  }
  file.skipRestOfLine();
  return !file.readFailed();
}

namespace {

// A word of the translation table: skips blanks on the line, then takes
// characters up to a blank or the end of the line. Empty when the line ends
// first. At most kMaxLabelText characters are kept.
std::string readWord(TreeFile& file) {
  int c;
  while ((c = file.rawPeek()) == ' ') file.rawAdvance();
  std::string word;
  while ((c = file.rawPeek()) != TreeFile::kEnd && c != ' ' && c != '\n') {
    if (word.size() < kMaxLabelText) word += static_cast<char>(c);
    file.rawAdvance();
  }
  return word;
}

bool blankLineAhead(TreeFile& file) {
  int c;
  while ((c = file.rawPeek()) == ' ') file.rawAdvance();
  return c == '\n';
}

}  // namespace

TableReadResult readTranslationTable(TreeFile& file, TranslationTable& table, Console& console) {
  TableReadResult result;
  auto fail = [&]() {
    console.line(" ERROR IN LABEL TRANSLATION TABLE");
    result.ok = false;
    if (file.readFailed()) result.ioResult = platform::io::DeviceReadFault;
    return result;
  };

  // The count: blanks and line breaks before it are skipped.
  if (file.skipToContent()) return fail();
  result.line = file.lineNumber();
  std::string word = readWord(file);
  long long count = 0;
  {
    const char* begin = word.data();
    const char* end = word.data() + word.size();
    if (begin != end && *begin == '+') ++begin;
    auto [stop, ec] = std::from_chars(begin, end, count);
    if (ec != std::errc() || stop != end || begin == end) {
      result.ok = false;
      result.ioResult = platform::io::BadNumber;
      result.token = word;
      return result;
    }
  }
  file.skipRestOfLine();

  for (long long i = 0; i < count; ++i) {
    while (blankLineAhead(file)) file.rawAdvance();
    TranslationEntry entry;
    entry.key = readWord(file);
    if (entry.key.empty()) return fail();  // the file ended
    entry.value = readWord(file);
    if (entry.value.empty()) return fail();  // the key ends the line
    file.skipRestOfLine();
    table.push_back(std::move(entry));
  }
  result.line = 0;
  return result;
}

bool skipTrees(TreeFile& file, int count) {
  bool labelStart = true;  // a quote here opens a quoted label
  for (int skipped = 0; skipped < count;) {
    int c = file.peek();
    if (c == TreeFile::kEnd) return false;
    if (c == '\'' && labelStart) {
      (void)readQuoted(file);
      labelStart = false;
      continue;
    }
    file.advance();
    labelStart = isSpecial(c);
    if (c == ';') ++skipped;
  }
  return true;
}

}  // namespace klados
