/*
 * Tests the tree reader through its public calls: readTree turns a parenthesised tree description
 * read from a TreeFile into a PlotTree, readTranslationTable fills a table that readTree later
 * uses to replace labels, and skipTrees moves past whole trees. Each test builds its own input
 * stream and a Console over an empty keyboard stream and a captured output stream, then compares
 * describe() of the root with the expected normalised text. The Console output is checked too, so
 * a case that should be silent fails if the reader prints anything. Some tests read several trees
 * from one TreeFile and depend on where the previous call left the position, so skipRestOfLine or
 * skipToContent comes between the reads.
 */
#include "plotter/tree_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "plotter/console.h"
#include "plotter_test_support.h"

namespace klados {
namespace {

using klados::testing::describe;

// What one call of readOne saw. The tree is described even when readTree returns false.
struct Reading {
  std::string tree;     // describe() of the root
  std::string console;  // what the reader showed
  bool ok = false;
  // Collected by reading up to a NUL byte, so it holds everything the reader left unread unless
  // the input itself contains a NUL.
  std::string rest;  // what is left in the file after the tree
};

// The optional arguments are packed into TreeReadOptions as {table, negativeLengths}. A null table
// means no label translation.
Reading readOne(const std::string& text, bool negativeLengths = false,
                const TranslationTable* table = nullptr) {
  std::istringstream in(text);
  std::istringstream keyboard;
  std::ostringstream shown;
  Console console(keyboard, shown, false);
  TreeFile file(in);
  PlotTree tree;
  Reading r;
  r.ok = readTree(file, TreeReadOptions{table, negativeLengths}, tree, console);
  r.tree = describe(tree.root);
  r.console = shown.str();
  // The same istringstream backs the TreeFile, so what getline finds here shows how far the reader
  // consumed the input.
  std::getline(in, r.rest, '\0');
  return r;
}

struct TreeCase {
  const char* name;
  const char* text;
  const char* tree;
};

TEST(ReadTree, ReadsTheNotation) {
  const std::string label120(120, 'L');
  const std::string label100(100, 'L');
  // Expected texts are describe() output, which prints doubles with default stream formatting. So
  // "0.50" is expected as 0.5, and a zero or dropped length disappears entirely.
  const std::vector<TreeCase> cases = {
      {"writer's example", "((A:0.50,B:0.50):0.75,C:1.25);", "((A:0.5,B:0.5):0.75,C:1.25)"},
      {"four children", "(A,B,C,D);", "(A,B,C,D)"},
      {"inner node labels", "((A,B)X,C)Y;", "((A,B)X,C)Y"},
      {"two labels, _ to blank", "(A_1 extra:2,B);", "(A 1|extra:2,B)"},
      {"negative length dropped", "(A:-1.5,B:2);", "(A,B:2)"},
      {"plus sign", "(A:+1.5,B: 2);", "(A:1.5,B:2)"},
      {"second dot changes nothing", "(A:1.2.5,B);", "(A:1.25,B)"},
      {"later colon replaces", "(A:1:3,B);", "(A:3,B)"},
      {"over three lines, label joined", "((Al\npha:0.5,\nB:0.5):0.\n75,C);",
       "((Alpha:0.5,B:0.5):0.75,C)"},
      {"CR LF line ends", "((A,\r\nB),\r\nC);", "((A,B),C)"},
      {"blanks around", "  ( A , B ) : 2 ;", "(A,B):2"},
      {"one child", "((A));", "((A))"},
      {"empty leaves", "((:1,:1):1,:2);", "((:1,:1):1,:2)"},
      {"second ( starts the children again", "(A,B)(C,D);", "(C,D)"},
      {"extra ) ends the root, ; ends the tree", "(A,B)),C);", "(A,B)"},
      {"unclosed ( ended by ;", "((A,B;", "((A,B))"},
  };
  // Every case here, including a second '(' or an extra ')', must produce no console message. Only
  // the missing semicolon at end of file is reported.
  for (const TreeCase& c : cases) {
    Reading r = readOne(c.text);
    EXPECT_EQ(r.tree, c.tree) << c.name;
    EXPECT_EQ(r.console, "") << c.name;
  }
  // The root of the writer's example has no length.
  EXPECT_EQ(readOne("((A:0.50,B:0.50):0.75,C:1.25);").tree.back(), ')');
  // A 120-character label comes back as its first 100 characters.
  EXPECT_EQ(readOne("(" + label120 + ",B);").tree, "(" + label100 + ",B)");
}

struct LengthCase {
  const char* text;
  double length;  // of the first leaf
  const char* tree;
};

// Lengths as R, Python and other tree software write them.
TEST(ReadTree, LengthsWithExponents) {
  // Lengths are compared with EXPECT_EQ, so the parsed double must equal the literal exactly. The
  // describe column shows six significant digits, as with -3.16077e-05. Values outside the double
  // range read as 0 and so vanish from the description.
  const std::vector<LengthCase> cases = {
      {"(A:1.5E-3,B);", 1.5e-3, "(A:0.0015,B)"},
      {"(A:1.5e-3,B);", 1.5e-3, "(A:0.0015,B)"},
      {"(A:2.5E+2,B);", 250, "(A:250,B)"},
      {"(A:2.5e2,B);", 250, "(A:250,B)"},
      {"(A:-3.16077444e-05,B);", -3.16077444e-05, "(A:-3.16077e-05,B)"},
      {"(A:+7e0,B);", 7, "(A:7,B)"},
      {"(A:.5E1,B);", 5, "(A:5,B)"},
      {"(A:3.E-1,B);", 0.3, "(A:0.3,B)"},
      {"(A:1.2.5e1,B);", 12.5, "(A:12.5,B)"},       // the second dot still changes nothing
      {"(A:1.5E\n-3,B);", 1.5e-3, "(A:0.0015,B)"},  // a line break separates nothing
      {"(A:1e-400,B);", 0, "(A,B)"},                // below the smallest real
      {"(A:1e400,B);", 0, "(A,B)"},                 // beyond the largest
      // An E without digits after it is no exponent: it starts a label.
      {"(A:1.5Elm,B);", 1.5, "(A|Elm:1.5,B)"},
      {"(A:1.5E-x,B);", 1.5, "(A|E-x:1.5,B)"},
      {"(A:2E,B);", 2, "(A|E:2,B)"},
      {"(A:E5,B);", 0, "(A|E5,B)"},
  };
  for (const LengthCase& c : cases) {
    std::istringstream in(c.text);
    std::istringstream keyboard;
    std::ostringstream shown;
    Console console(keyboard, shown, false);
    TreeFile file(in);
    PlotTree tree;
    // Negative lengths are allowed here so that the negative exponent case keeps its sign.
    ASSERT_TRUE(readTree(file, TreeReadOptions{nullptr, true}, tree, console)) << c.text;
    // The root's first child is the leaf labelled A in every case.
    EXPECT_EQ(tree.root->firstChild->length, c.length) << c.text;
    EXPECT_EQ(describe(tree.root), c.tree) << c.text;
  }
  // Negative lengths still become 0 unless allowed.
  EXPECT_EQ(readOne("(A:-1e-2,B:1e1);").tree, "(A,B:10)");
}

TEST(ReadTree, QuotedLabels) {
  // Quoted labels keep underscores and special characters. An unquoted label turns "_" into a
  // blank, as B_2 becoming "B 2" shows.
  const std::vector<TreeCase> cases = {
      {"blanks", "('Quercus robur':1,B);", "(Quercus robur:1,B)"},
      {"special characters", "('a,b:(c);d',B);", "(a,b:(c);d,B)"},
      {"doubled quote", "('O''Brien''s',B);", "(O'Brien's,B)"},
      {"underscores kept", "('A_1',B_2);", "(A_1,B 2)"},
      {"inner node and root", "(('x y',B)'in ner',C)'the root';", "((x y,B)in ner,C)the root"},
      {"empty quoted label", "('',B);", "(,B)"},
      {"quote inside an unquoted label", "(O'Brien,B);", "(O'Brien,B)"},
      {"over a line break", "('Alpha\nBeta',B);", "(AlphaBeta,B)"},
  };
  for (const TreeCase& c : cases) {
    Reading r = readOne(c.text);
    EXPECT_EQ(r.tree, c.tree) << c.name;
    EXPECT_EQ(r.console, "") << c.name;
  }
  // Only the first 100 characters are kept.
  EXPECT_EQ(readOne("('" + std::string(120, 'q') + "',B);").tree,
            "(" + std::string(100, 'q') + ",B)");
  // An unclosed quote runs to the end of the file.
  Reading open = readOne("('A,B);\n");
  // The unclosed quote takes in the rest of the file, so the reader reaches the end without a ';'
  // and reports it once.
  EXPECT_EQ(open.console, "  NO ';' AT END OF TREE DESCRIPTION, ';' ASSUMED\n");
  // The translation table looks up the label without its quotes.
  TranslationTable table{{"A 1", "Oak_tree"}};
  // The quoted key "A 1" matches the table entry, and the value's underscore becomes a blank. The
  // quoted 'B_2' has no entry and keeps its underscore.
  EXPECT_EQ(readOne("('A 1','B_2');", false, &table).tree, "(Oak tree,B_2)");
}

TEST(SkipTrees, SemicolonsInQuotedLabelsAreNotTreeEnds) {
  // Three trees precede (F,G). The second line's apostrophe sits inside an unquoted label and
  // opens no quote, so its ';' counts. The ';' inside the doubled-quote label does not count.
  std::istringstream in("('a;b',B);\n(O'Brien;\n('c'';d',E);\n(F,G);\n");
  TreeFile file(in);
  ASSERT_TRUE(skipTrees(file, 3));
  std::istringstream keyboard;
  std::ostringstream shown;
  Console console(keyboard, shown, false);
  // skipTrees stops just after the third ';', so the rest of that line is skipped before the next
  // tree is read.
  file.skipRestOfLine();
  PlotTree tree;
  ASSERT_TRUE(readTree(file, TreeReadOptions{}, tree, console));
  EXPECT_EQ(describe(tree.root), "(F,G)");
}

TEST(ReadTree, NegativeLengthsKeptWhenAllowed) {
  EXPECT_EQ(readOne("(A:-1.5,B:2);", true).tree, "(A:-1.5,B:2)");
  EXPECT_EQ(readOne("(A:-1.5,B:2);", false).tree, "(A,B:2)");
}

TEST(ReadTree, LinksNumbersAndCounts) {
  std::istringstream in("((A:0.50,B:0.50):0.75,C:1.25);");
  std::istringstream keyboard;
  std::ostringstream shown;
  Console console(keyboard, shown, false);
  TreeFile file(in);
  PlotTree tree;
  ASSERT_TRUE(readTree(file, {}, tree, console));
  // Five nodes: root, inner node, A, B and C. Only the three leaves carry labels.
  ASSERT_EQ(tree.nodeCount(), 5u);
  ASSERT_EQ(tree.labelCount(), 3u);
  EXPECT_TRUE(tree.hasLabels);
  const PlotNode* root = tree.root;
  EXPECT_EQ(root->number, 1);
  EXPECT_EQ(root->parent, nullptr);
  EXPECT_DOUBLE_EQ(root->length, 0);
  const PlotNode* inner = root->firstChild;
  const PlotNode* c = root->lastChild;
  EXPECT_EQ(inner->nextSibling, c);
  EXPECT_EQ(c->nextSibling, nullptr);
  EXPECT_EQ(inner->parent, root);
  EXPECT_EQ(inner->firstChild->labels[0]->text, "A");
  EXPECT_EQ(inner->lastChild->labels[0]->text, "B");
  EXPECT_EQ(inner->firstChild->parent, inner);
  EXPECT_DOUBLE_EQ(inner->length, 0.75);
  EXPECT_DOUBLE_EQ(c->length, 1.25);
  // Numbers follow creation order: root, inner, A, B, C.
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) EXPECT_EQ(tree.nodes[i]->number, int(i) + 1);
  EXPECT_EQ(tree.nodes[2], inner->firstChild);
  EXPECT_EQ(tree.nodes[4], c);
  // The label table is in reading order.
  EXPECT_EQ(tree.labels[0]->text, "A");
  EXPECT_EQ(tree.labels[2]->text, "C");

  // Released nodes and labels serve the next tree, numbered afresh.
  tree.release();
  std::istringstream next("(X,Y);");
  TreeFile nextFile(next);
  ASSERT_TRUE(readTree(nextFile, {}, tree, console));
  EXPECT_EQ(describe(tree.root), "(X,Y)");
  EXPECT_EQ(tree.nodeCount(), 3u);
  EXPECT_EQ(tree.root->number, 1);
  // Y's node may be a reused one, yet it has exactly one label, so old labels were cleared.
  EXPECT_EQ(tree.root->lastChild->labels.size(), 1u);

  tree.release();
  // Only lengths, no label text at all.
  std::istringstream bare("((:1,:1),:2);");
  TreeFile bareFile(bare);
  ASSERT_TRUE(readTree(bareFile, {}, tree, console));
  EXPECT_FALSE(tree.hasLabels);  // no font needed
}

TEST(ReadTree, RestOfLineAfterTheTreeIsIgnored) {
  // "(C,D);" shares the first tree's line and is discarded. The next tree read is (E,F).
  std::istringstream in("(A,B);(C,D);\n(E,F);\n");
  std::istringstream keyboard;
  std::ostringstream shown;
  Console console(keyboard, shown, false);
  TreeFile file(in);
  PlotTree tree;
  ASSERT_TRUE(readTree(file, {}, tree, console));
  EXPECT_EQ(describe(tree.root), "(A,B)");
  tree.release();
  // skipToContent returns false while a tree still follows and true once only the end of the file
  // is left.
  ASSERT_FALSE(file.skipToContent());
  ASSERT_TRUE(readTree(file, {}, tree, console));
  EXPECT_EQ(describe(tree.root), "(E,F)");
  EXPECT_TRUE(file.skipToContent());  // at the end: no third tree
  EXPECT_EQ(shown.str(), "");
}

TEST(ReadTree, MissingSemicolonAtEndOfFileIsAssumed) {
  // No ';', trailing blank lines, an unclosed '(' and an extra ')': each gives the same tree and
  // the same single message.
  for (const char* text : {"((A,B),C)", "((A,B),C)\n\n", "((A,B),C", "((A,B),C))"}) {
    Reading r = readOne(text);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.console, "  NO ';' AT END OF TREE DESCRIPTION, ';' ASSUMED\n") << text;
    EXPECT_EQ(r.tree, "((A,B),C)") << text;
  }
  // Nothing at all: an empty root.
  Reading empty = readOne("");
  EXPECT_EQ(empty.tree, "");
  // Even an empty input produces a message.
  EXPECT_NE(empty.console, "");
}

TEST(ReadTree, DeepNestingAndManyNodesNeedNoFixedTables) {
  // 100000 levels would overflow a recursive reader's stack.
  const int depth = 100000;
  // 100000 opening parentheses, the leaf A, then as many closing ones and ';'.
  std::string text(depth, '(');
  text += 'A';
  text += std::string(depth, ')') + ";";
  {
    std::istringstream in(text);
    std::istringstream keyboard;
    std::ostringstream shown;
    Console console(keyboard, shown, false);
    TreeFile file(in);
    PlotTree tree;
    ASSERT_TRUE(readTree(file, {}, tree, console));
    EXPECT_EQ(shown.str(), "");
    // One node per level plus the leaf: 100001.
    ASSERT_EQ(tree.nodeCount(), std::size_t(depth) + 1);
    int levels = 0;
    const PlotNode* node = tree.root;
    // Follows first children down to the leaf, counting one level per step.
    for (; node->firstChild != nullptr; node = node->firstChild) ++levels;
    EXPECT_EQ(levels, depth);
    EXPECT_EQ(node->labels[0]->text, "A");
  }

  // 3000 leaves with labels: beyond the old 1000-node and 500-label tables.
  std::string wide = "(";
  // Builds "(T0,T1,...,T2999);", giving one labelled leaf per name.
  for (int i = 0; i < 3000; ++i) wide += (i ? ",T" : "T") + std::to_string(i);
  wide += ");";
  std::istringstream in(wide);
  std::istringstream keyboard;
  std::ostringstream shown;
  Console console(keyboard, shown, false);
  TreeFile file(in);
  PlotTree tree;
  ASSERT_TRUE(readTree(file, {}, tree, console));
  EXPECT_EQ(tree.nodeCount(), 3001u);
  EXPECT_EQ(tree.labelCount(), 3000u);
  EXPECT_EQ(tree.root->lastChild->labels[0]->text, "T2999");
}

TEST(ReadTree, BinaryBytesAreLabelText) {
  // The lengths are given explicitly so that the embedded NUL stays part of the string. The
  // input's 10 bytes become a 9-byte description with only the ';' gone.
  Reading r = readOne(std::string("(A\x01\xff,B\0C);", 10));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.tree, std::string("(A\x01\xff,B\0C)", 9));
}

struct TableRun {
  TableReadResult result;
  TranslationTable table;
  std::string console;
  std::string rest;  // the file after the table
};

// The readOne pattern for readTranslationTable. rest shows that the tree after the table is left
// unread.
TableRun readTable(const std::string& text) {
  std::istringstream in(text);
  std::istringstream keyboard;
  std::ostringstream shown;
  Console console(keyboard, shown, false);
  TreeFile file(in);
  TableRun run;
  run.result = readTranslationTable(file, run.table, console);
  run.console = shown.str();
  std::getline(in, run.rest, '\0');
  return run;
}

TEST(TranslationTable, TranslatesLabelsBeforeBlanks) {
  // The first line's count is followed by words that are ignored. Each entry is a key and a value
  // separated by blanks, and anything after the value is ignored.
  TableRun run = readTable(" 2 entries follow\nA1 Oak_tree  first\n  B2   Elm\n(A1,B2,C3);\n");
  ASSERT_TRUE(run.result.ok);
  EXPECT_EQ(run.console, "");
  ASSERT_EQ(run.table.size(), 2u);
  EXPECT_EQ(run.table[0].key, "A1");
  EXPECT_EQ(run.table[0].value, "Oak_tree");
  EXPECT_EQ(run.table[1].value, "Elm");
  EXPECT_EQ(run.rest, "(A1,B2,C3);\n");
  // C3 has no entry and is kept as read.
  EXPECT_EQ(readOne(run.rest, false, &run.table).tree, "(Oak tree,Elm,C3)");
  // Exact, case-sensitive, whole-label comparison; the first key wins.
  TranslationTable table = {{"a1", "x"}, {"A", "y"}, {"A1", "first"}, {"A1", "second"}};
  // The longer key A1 does not match A12, the key A matches only the label A, and lowercase a1
  // matches only a1. With A1 listed twice, the earlier value is used.
  EXPECT_EQ(readOne("(A1,a1,A12,A);", false, &table).tree, "(first,x,A12,y)");
}

TEST(TranslationTable, Faults) {
  struct Case {
    const char* name;
    const char* text;
    bool ok;
    int ioResult;
    std::size_t entries;
  };
  // A count that is not a number fails with I/O result 106 and no message. Other failures print
  // the table error with result 0. Entries read before a failure stay in the table.
  const std::vector<Case> cases = {
      {"key without value", "2\nA1 Oak\nB2\nC3 Ash\n", false, 0, 1},
      {"key with trailing blanks", "1\nB2   \n", false, 0, 0},
      {"file ends early", "3\nA1 Oak\n", false, 0, 1},
      {"empty file", "", false, 0, 0},
      {"blank lines between entries", "2\n\nA1 Oak\n   \nB2 Elm\n", true, 0, 2},
      {"count on a later line", "\n 1\nA1 Oak\n", true, 0, 1},
      {"no entries", "0\n(A);", true, 0, 0},
      {"count not a number", "two\nA1 Oak\n", false, 106, 0},
      {"count with junk", "2x\n", false, 106, 0},
  };
  for (const Case& c : cases) {
    TableRun run = readTable(c.text);
    EXPECT_EQ(run.result.ok, c.ok) << c.name;
    EXPECT_EQ(run.result.ioResult, c.ioResult) << c.name;
    EXPECT_EQ(run.table.size(), c.entries) << c.name;
    bool message = run.console == " ERROR IN LABEL TRANSLATION TABLE\n";
    // The table error message is expected exactly when reading failed without an I/O result.
    EXPECT_EQ(message, !c.ok && c.ioResult == 0) << c.name << ": " << run.console;
  }
  // Keys and values keep 100 characters.
  TableRun run = readTable("1\n" + std::string(150, 'k') + " " + std::string(130, 'v') + "\n");
  ASSERT_TRUE(run.result.ok);
  EXPECT_EQ(run.table[0].key, std::string(100, 'k'));
  EXPECT_EQ(run.table[0].value, std::string(100, 'v'));
}

TEST(SkipTrees, CountsSemicolons) {
  const std::string text = "(A,B);\n(C,\nD);\n(E,F);";
  // Skipping 0 to 3 trees succeeds on text with three trees. Skipping 4 fails because a fourth ';'
  // never comes.
  for (int k = 0; k <= 3; ++k) {
    std::istringstream in(text);
    TreeFile file(in);
    EXPECT_TRUE(skipTrees(file, k)) << k;
  }
  std::istringstream in(text);
  TreeFile file(in);
  EXPECT_FALSE(skipTrees(file, 4));

  std::istringstream second(text);
  TreeFile secondFile(second);
  ASSERT_TRUE(skipTrees(secondFile, 1));
  std::istringstream keyboard;
  std::ostringstream shown;
  Console console(keyboard, shown, false);
  PlotTree tree;
  // After one tree is skipped, the reader continues with "(C," and joins it with "D);" across the
  // line break.
  ASSERT_TRUE(readTree(secondFile, {}, tree, console));
  EXPECT_EQ(describe(tree.root), "(C,D)");
}

}  // namespace
}  // namespace klados
