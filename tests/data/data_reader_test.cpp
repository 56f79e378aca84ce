/*
 * Tests the data-file reader through its public functions: the number and count grammar, how
 * matrix layouts map to index ranges, header parsing, raw-table and matrix-body reading,
 * tokenising, and a random-input run. Most tests run on the ReaderTest fixture. Each one opens a
 * file, queues keystrokes with type or keys for any prompt or wait, calls parseDataHeader, and
 * then calls readRawData or readMatrixData with an array sized from the parsed counts. They then
 * check runState().proceed, whether the input file and report are still open, and the text and
 * colours left on the emulated screen. The header must be parsed before the body, because parsing
 * leaves the file positioned at the first body token.
 */
#include "data/data_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/settings.h"
#include "data/data_set.h"
#include "reader_test_support.h"
#include "report/report.h"
#include "tui/colours.h"

namespace zk {
namespace {

using testing::currentRows;
using testing::findBlock;
using testing::fixturePath;
using testing::onScreen;
using testing::ReaderTest;
using testing::ScreenRows;

// --- Number and count grammar ----------------------------------------------

TEST(DataNumber, AcceptsTheDecimalRealsOfTheFormat) {
  // Each case pairs an accepted token with the double it must produce. The list covers a missing
  // integer or fraction part, signs, exponents, leading zeros, the largest finite double, a
  // 30-digit integer, an underflow to zero and a subnormal.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"5", 5},
      {"5.", 5},
      {"5.25", 5.25},
      {".25", 0.25},
      {"+5", 5},
      {"-5", -5},
      {"-.5", -0.5},
      {"1e5", 1e5},
      {"1E+5", 1e5},
      {"2.5e-3", 2.5e-3},
      {"5.e3", 5e3},
      {"007", 7},
      {"0.1", 0.1},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"1e-400", 0},
      {"4.9e-324", 4.9e-324},
  };
  // A sentinel of -1 makes sure that a successful parse actually writes the value.
  for (const auto& c : cases) {
    double v = -1;
    EXPECT_TRUE(parseDataNumber(c.text, v)) << c.text;
    EXPECT_EQ(v, c.value) << c.text;  // exact: correctly rounded like the compiler's literal
  }
  // Negative underflow must keep its sign. EXPECT_EQ cannot tell -0 from +0, so the sign is
  // checked separately with std::signbit.
  double v = 0;
  ASSERT_TRUE(parseDataNumber("-1e-400", v));
  EXPECT_TRUE(v == 0 && std::signbit(v));
}

// Rejected input must return false and must also leave the output untouched.
TEST(DataNumber, RejectsEverythingElse) {
  // Besides malformed shapes, this list holds hexadecimal, inf and nan, and exponents that
  // overflow a double. An underflow such as "1e-400" is accepted above, but "1e400" and "-1e999"
  // must fail.
  const char* bad[] = {"",    "+",   "-",    ".",     "1,5",    "5a",  "1e",   "1e+",
                       "e5",  ".e5", "1..2", "1.2.3", "0x10",   "inf", "nan",  "1e5.5",
                       "++1", "--1", "1-",   "1e400", "-1e999", "1 2", "+.e1", "$10"};
  for (const char* text : bad) {
    // 42 is a sentinel: any write by a failing parse would show up in the check below.
    double v = 42;
    EXPECT_FALSE(parseDataNumber(text, v)) << text;
    EXPECT_EQ(v, 42) << "value changed by " << text;
  }
}

// Whole numbers of 32 bits; the reader then holds them to kMaxDataCount.
TEST(HeaderCount, WholeNumbersOnly) {
  // The value field is only checked for cases whose ok is true.
  const struct {
    const char* text;
    bool ok;
    int value;
  } cases[] = {{"12", true, 12},
               {"+5", true, 5},
               {"0", true, 0},
               {"-3", true, -3},
               {"32767", true, 32767},
               {"-32768", true, -32768},
               {"32768", true, 32768},
               {"1000000", true, 1000000},
               {"2147483647", true, 2147483647},
               {"2147483648", false, 0},
               {"-2147483649", false, 0},
               {"99999999999", false, 0},
               {"3.0", false, 0},
               {"abc", false, 0},
               {"", false, 0},
               {"-", false, 0},
               {"1e2", false, 0},
               {"12x", false, 0}};
  // Values up to 2147483647 are accepted, and one past either end of a 32-bit int is rejected.
  // "32768" and "-32768" are accepted, so counts are not bounded to 16 bits at this level.
  for (const auto& c : cases) {
    // -7 is a sentinel that the success cases must overwrite.
    int v = -7;
    EXPECT_EQ(parseHeaderCount(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

// Each layout is turned into (i, j) pairs by walking the row range and then each row's column
// range. For 3 objects, format 4 gives rows 1..3 with columns 1..i, so 11 21 22 31 32 33.
TEST(MatrixFormatOrder, RowsAndColumnsOfEachLayout) {
  // The (i, j) pairs each format gives for 3 objects, in reading order.
  const struct {
    // Layout number as stored in settings().matrixFormat.
    int format;
    // Expected pairs, written as i*10+j followed by a space. This is readable only while both
    // indices are single digits, which holds for 3 objects.
    const char* pairs;
  } cases[] = {{1, "12 13 23 "},
               {2, "21 31 32 "},
               {3, "11 12 13 22 23 33 "},
               {4, "11 21 22 31 32 33 "},
               {5, "11 12 13 21 22 23 31 32 33 "},
               {6, ""}};
  // Format 6 expects an empty string, so its ranges must yield no pair at all.
  for (const auto& c : cases) {
    std::string got;
    // The loop runs from rows.first to rows.last inclusive, so an empty range needs first > last.
    const IndexRange rows = matrixFormatRows(c.format, 3);
    for (int i = rows.first; i <= rows.last; ++i) {
      // The column range depends on the row i, which is how the triangular layouts are expressed.
      const IndexRange cols = matrixFormatColumns(c.format, 3, i);
      for (int j = cols.first; j <= cols.last; ++j) got += std::to_string(i * 10 + j) + " ";
    }
    EXPECT_EQ(got, c.pairs) << "format " << c.format;
  }
}

// --- Header ----------------------------------------------------------------

struct HeaderCase {
  // Fixture file name, looked up through openFixture.
  const char* file;
  // Analysis selected before parsing. It decides whether a raw-table header or a matrix header is
  // expected.
  int analysis;
  bool labels;
  // For matrix files, both rows and columns are expected to equal the object count.
  int rows, columns;
  const char* title;
};

// Reuses ReaderTest's setup unchanged, so the header tests get their own name in test output.
class DataHeader : public ReaderTest {};

// Every well-formed header variant must set the fields and also draw the title and counts on
// screen. The cases cover CRLF line ends, fields spread over lines, a 79-character title, a padded
// title, no title, and both matrix kinds.
TEST_F(DataHeader, ReadsDesignatorCountsAndTitle) {
  // 79 characters is the longest title that is kept in full.
  // AVeryLongHeaderLineKeepsSeventyNineCharacters checks the cut-off.
  const std::string longTitle(79, 'T');
  const HeaderCase cases[] = {
      {"labelled_3x2.zks", analysis::Diversity, true, 3, 2, "A title"},
      {"unlabelled_3x2.zks", analysis::PrincipalComponents, false, 3, 2, "A title"},
      {"labelled_3x2_crlf.zks", analysis::Distances, true, 3, 2, "A title"},
      {"labelled_3x2_spread.zks", analysis::Diversity, true, 3, 2, "A title"},
      {"long_title.zks", analysis::Diversity, true, 1, 1, longTitle.c_str()},
      {"padded_title.zks", analysis::Diversity, false, 1, 1, "x"},
      {"no_title.zks", analysis::Diversity, false, 1, 1, ""},
      {"matrix_sim_lower.zkd", analysis::PrincipalCoordinates, false, 2, 2, "lower case"},
      {"matrix_dis.zkd", analysis::Cluster, false, 2, 2, "distances"},
  };
  // State is reset for each case because the loop shares one fixture instance.
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.file);
    // The window is cleared so that currentRows() reflects only this case's output.
    platform::screen().clearWindow();
    runState().proceed = true;
    runState().currentAnalysis = c.analysis;
    // The analysis is set before the file is opened and parsed, because parsing reads
    // currentAnalysis.
    openFixture(c.file);
    DataSet data;
    // parseDataHeader signals failure only through runState().proceed, which is checked next.
    parseDataHeader(data);
    ASSERT_TRUE(runState().proceed);
    EXPECT_TRUE(inputFile().isOpen());
    EXPECT_EQ(data.hasLabels, c.labels);
    EXPECT_EQ(data.rows, c.rows);
    EXPECT_EQ(data.columns, c.columns);
    EXPECT_EQ(data.title, c.title);
    // Row 1 holds the title, and row 2 holds the counts as "<rows> rows x <columns> columns".
    const ScreenRows rows = currentRows();
    EXPECT_EQ(rows[1], c.title);
    EXPECT_EQ(rows[2],
              std::to_string(c.rows) + " rows x " + std::to_string(c.columns) + " columns");
    EXPECT_EQ(platform::screen().whereY(), 4);  // behind the blank line
  }
}

// A matrix header records the object count, and it sets holdsSimilarities from the SIM or DIS
// designator.
TEST_F(DataHeader, MatrixKindsSetObjectsAndType) {
  runState().currentAnalysis = analysis::PrincipalCoordinates;
  openFixture("matrix_sim_lower.zkd");
  DataSet sim;
  parseDataHeader(sim);
  EXPECT_TRUE(sim.holdsSimilarities);
  EXPECT_EQ(sim.objects, 2);

  runState().currentAnalysis = analysis::Cluster;
  openFixture("matrix_dis.zkd");
  DataSet dis;
  // This is preset to true so that the DIS file must actively clear it rather than just leave a
  // default.
  dis.holdsSimilarities = true;
  parseDataHeader(dis);
  EXPECT_FALSE(dis.holdsSimilarities);
}

// After the header, the next three tokens are the column labels X and Y and then the first row
// label. This shows the parser stops exactly at the body.
TEST_F(DataHeader, TheFileStandsBeforeTheFirstBodyToken) {
  openFixture("labelled_3x2.zks");
  DataSet data;
  parseDataHeader(data);
  EXPECT_EQ(readToken(), "X");
  EXPECT_EQ(readToken(), "Y");
  EXPECT_EQ(readToken(), "R1");
}

// With creatingNew set, no file is opened or read. The data set is reset to zero counts, labels on
// and an empty title.
TEST_F(DataHeader, CreatingNewReadsNothing) {
  filePrompts().creatingNew = true;
  DataSet data;
  // A stale title is planted so the test can show that parsing clears it.
  data.title = "old";
  parseDataHeader(data);
  EXPECT_TRUE(runState().proceed);
  EXPECT_EQ(data.rows, 0);
  EXPECT_EQ(data.columns, 0);
  EXPECT_TRUE(data.hasLabels);
  EXPECT_EQ(data.title, "");
}

// One malformed-header fixture, with the message lines expected between the fixed heading and the
// fixed trailer.
struct HeaderErrorCase {
  const char* file;
  int analysis;
  // These lines are spliced into the full expected block at the place where the message varies.
  std::vector<std::string> specific;
};

// Every bad count must abort with the same framed error block, close the input file and wait for
// one key press. Only the middle lines change between cases.
TEST_F(DataHeader, BadCountsEndInTheHeaderErrorBlock) {
  // This is added whenever a count parses but is zero or negative. A count that fails to parse
  // gets no range line.
  const std::string atLeastOne = "  The numbers of rows and columns must be at least 1.";
  const HeaderErrorCase cases[] = {
      {"rows_real.zks",
       analysis::Diversity,
       {"The non-numeric value \"3.0\" was read for the number of rows"}},
      {"rows_abc.zks",
       analysis::Diversity,
       {"The non-numeric value \"abc\" was read for the number of rows"}},
      {"columns_bad.zks",
       analysis::Diversity,
       {"The non-numeric value \"2x\" was read for the number of columns"}},
      {"both_bad.zks",
       analysis::Diversity,
       {"The non-numeric values \"a\" and \"2.5\" were read for the number of rows & columns"}},
      {"rows_too_large.zks",
       analysis::Diversity,
       {"The value \"1000001\" was read for the number of rows",
        "  The numbers of rows and columns must be at most 1000000."}},
      {"rows_zero.zks",
       analysis::Diversity,
       {"The value \"0\" was read for the number of rows", atLeastOne}},
      {"columns_negative.zks",
       analysis::Diversity,
       {"The value \"-1\" was read for the number of columns", atLeastOne}},
      {"both_zero.zks",
       analysis::Diversity,
       {"The values \"0\" and \"0\" were read for the number of rows & columns", atLeastOne}},
      // "*10 5": the designator is "1", so the first token is "0".
      {"designator_digit.zks",
       analysis::Diversity,
       {"The value \"0\" was read for the number of rows", atLeastOne}},
      {"matrix_objects_bad.zkd",
       analysis::Cluster,
       {"The non-numeric value \"x\" was read for the number of objects"}},
      {"matrix_objects_zero.zkd",
       analysis::PrincipalCoordinates,
       {"The value \"0\" was read for the number of objects",
        "  The number of objects must be at least 1."}},
      {"empty_header.zks",
       analysis::Diversity,
       {"The non-numeric values \"\" and \"\" were read for the number of rows & columns"}},
  };
  // Per-case resets, so that earlier snapshots and a false proceed do not leak into the next case.
  for (const HeaderErrorCase& c : cases) {
    SCOPED_TRACE(c.file);
    platform::screen().clearWindow();
    rec.snapshots.clear();
    runState().proceed = true;
    runState().currentAnalysis = c.analysis;
    openFixture(c.file);
    // Queues the key that dismisses the "Press any key" wait. Without it the parser would block on
    // the wait.
    type(" ");
    DataSet data;
    parseDataHeader(data);
    EXPECT_FALSE(runState().proceed);
    EXPECT_FALSE(inputFile().isOpen());
    // Exactly one snapshot is expected, which means the error path waits for a key only once.
    ASSERT_EQ(rec.snapshots.size(), 1u);
    // The heading and a blank line come first, then the case's lines, then the fixed advice and
    // the prompt.
    std::vector<std::string> block = {"Error found in data file header", ""};
    block.insert(block.end(), c.specific.begin(), c.specific.end());
    block.insert(block.end(), {"", "Check to make sure you have entered the correct file name and",
                               "  that the file header is in the correct format.", "", "",
                               "Press any key to continue..."});
    // findBlock returns an empty string when the block is found on the screen. Anything else is
    // its description of the mismatch.
    EXPECT_EQ(findBlock(lastWait(), block), "");
  }
  // At least one bell must have sounded across all the error cases.
  EXPECT_GT(rec.bells(), 0);
}

// Row 2 holds the error heading in errorColor, and row 4 holds the message in textColor.
TEST_F(DataHeader, TheHeadingStandsInTheErrorColour) {
  openFixture("rows_abc.zks");
  type(" ");
  DataSet data;
  parseDataHeader(data);
  EXPECT_EQ(platform::screen().cell(1, 2).fg, settings().errorColor);
  EXPECT_EQ(platform::screen().cell(1, 4).fg, settings().textColor);
}

// A type designator other than SIM or DIS, read while a matrix analysis runs, closes both the
// input file and a report passed in.
TEST_F(DataHeader, AWrongTypeDesignatorClosesFileAndReport) {
  runState().currentAnalysis = analysis::Cluster;
  std::string out;
  Report report;
  // The report writes to the string out, so the test can check whether it is still open without
  // touching a real file.
  report.open(makeStringSink(out));
  openFixture("matrix_sims.zkd");
  type(" ");
  DataSet data;
  parseDataHeader(data, &report);
  EXPECT_FALSE(runState().proceed);
  EXPECT_FALSE(inputFile().isOpen());
  EXPECT_FALSE(report.isOpen());
  // The quoted token is the one found in the file. The message lists the two accepted designators.
  EXPECT_EQ(findBlock(lastWait(), {"Error found in data file header",
                                   "Similarity type designator unrecognized.",
                                   "\"SIMS\" appeared where \"DIS\" or \"SIM\" was expected", "",
                                   "Type designator should be either DIS for distance matrices",
                                   "  or SIM for similarity matrices, with a space between",
                                   "  the number of objects and the similarity type", "",
                                   "  Check data file.", "", "Press any key to continue..."}),
            "");
}

// --- Files without a header ------------------------------------------------

TEST_F(DataHeader, WithoutHeaderTheUserGivesTheCounts) {
  // Key sequence: Enter confirms the file, N answers the labels question, and each Backspace comes
  // before typing a count of 2 and Enter.
  openFixture("no_header.zks");
  // Is this the file? Enter (yes). Labels? N. Rows: 2. Columns: 2.
  type("\r");
  type("N");
  keys({platform::keys::Backspace});
  type("2\r");
  keys({platform::keys::Backspace});
  type("2\r");
  DataSet data;
  parseDataHeader(data);
  ASSERT_TRUE(runState().proceed);
  EXPECT_FALSE(data.hasLabels);
  EXPECT_EQ(data.rows, 2);
  EXPECT_EQ(data.columns, 2);
  EXPECT_EQ(data.title, "");
  // The first snapshot, taken at the first wait, shows the first line of the file and the default
  // Y answer to the confirmation question.
  EXPECT_EQ(
      findBlock(rec.snapshots.front(),
                {"Data file header not found.", "The following is the first line of the file:", "",
                 "1 2 3 4", "", "Is this the file you wish to analyze? Y"}),
      "");
  // The whole file is body.
  BigArrayHandle a = makeArray(2, 2);
  // No header was read, so reading starts at the first byte. The 2x2 array gets 1 2 3 4 in row
  // order.
  readRawData(data, *a);
  ASSERT_TRUE(runState().proceed);
  EXPECT_EQ(getElement(a, 1, 1), 1);
  EXPECT_EQ(getElement(a, 2, 2), 4);
}

// For a matrix analysis, the no-header path asks for one object count and a kind, and sets rows
// and columns both to that count.
TEST_F(DataHeader, WithoutHeaderAMatrixAsksForObjectsAndKind) {
  runState().currentAnalysis = analysis::PrincipalCoordinates;
  openFixture("no_header.zks");
  type("\r");
  type("N");
  keys({platform::keys::Backspace});
  type("3\r");
  // N answers the similarity question, so holdsSimilarities ends up false.
  type("N");
  DataSet data;
  parseDataHeader(data);
  ASSERT_TRUE(runState().proceed);
  EXPECT_EQ(data.objects, 3);
  EXPECT_EQ(data.rows, 3);
  EXPECT_EQ(data.columns, 3);
  EXPECT_FALSE(data.holdsSimilarities);
}

TEST_F(DataHeader, WithoutHeaderNoOrEscapeCloses) {
  // Each way out of the no-header questions must clear proceed, close the file and consume every
  // queued key. This covers refusing the file, Escape at either count prompt, and empty or binary
  // files.
  const struct {
    const char* name;
    const char* file;
    std::string keys;
  } cases[] = {
      {"not this file", "no_header.zks", "N"},
      {"escape at rows", "no_header.zks", "\rN\x1b\r"},
      {"escape at columns", "no_header.zks", "\rY\b7\r\x1b\r"},
      {"empty file", "empty.zks", "N"},
      {"binary file", "binary.zks", "N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runState().proceed = true;
    openFixture(c.file);
    type(c.keys);
    DataSet data;
    parseDataHeader(data);
    EXPECT_FALSE(runState().proceed);
    EXPECT_FALSE(inputFile().isOpen());
    // No key is left unconsumed, so the parser read exactly as many answers as these paths need.
    EXPECT_EQ(rec.pending(), 0u);
  }
}

// A first line of binary bytes is echoed without its control characters. The test looks for the
// expected line among the snapshot rows.
TEST_F(DataHeader, ABinaryFirstLineIsShownWithoutControlCharacters) {
  openFixture("binary.zks");
  type("N");
  DataSet data;
  parseDataHeader(data);
  const ScreenRows& rows = rec.snapshots.front();
  EXPECT_EQ(findBlock(rows, {"The following is the first line of the file:", ""}), "");
  bool found = false;
  for (const std::string& r : rows) found = found || r == std::string("  \xff  *junk");
  EXPECT_TRUE(found);
}

// --- Raw data --------------------------------------------------------------

struct RawResult {
  // Parsed header and body fields for one fixture.
  DataSet data;
  // Array the body is read into. It stays empty when the header fails.
  BigArrayHandle array;
};

class RawData : public ReaderTest {
 protected:
  // Parses the header, sizes the array, writes the progress prefix and reads the body. It stops
  // after the header if proceed turned false, so r.array may be empty then.
  RawResult read(const char* file, bool transpose = false) {
    settings().transposeData = transpose;
    runState().proceed = true;
    openFixture(file);
    RawResult r;
    parseDataHeader(r.data);
    EXPECT_TRUE(runState().proceed) << file;
    if (!runState().proceed) return r;
    // A transposed read stores file row i at array column i, so the array is built columns x rows.
    const int rows = transpose ? r.data.columns : r.data.rows;
    const int columns = transpose ? r.data.rows : r.data.columns;
    r.array = makeArray(rows, columns);
    // The prefix lets the tests check that readRawData finishes the same screen line with its
    // counts.
    platform::screen().write("READING DATA - ");
    readRawData(r.data, *r.array);
    return r;
  }
};

struct RawCase {
  const char* file;
  std::vector<std::string> rowLabels, columnLabels;
  std::vector<double> values;  // row after row
  // Expected per-row and per-column sums. Their sum is also the expected grand total.
  std::vector<double> rowTotals, columnTotals;
};

// Each raw fixture must yield the same labels, values and totals whatever its layout. Unlabelled
// files get ROWn and COLn labels, labels longer than eight characters are cut to eight, and NUL
// bytes act as blanks.
TEST_F(RawData, ValuesLabelsAndTotals) {
  const std::vector<std::string> xy = {"X", "Y"}, r123 = {"R1", "R2", "R3"};
  const std::vector<std::string> generatedRows = {"ROW1", "ROW2", "ROW3"};
  const std::vector<std::string> generatedColumns = {"COL1", "COL2"};
  const std::vector<double> oneToSix = {1, 2, 3, 4, 5, 6};
  // For labelled_3x2, the values 1..6 give row totals 1+2=3, 3+4=7 and 5+6=11, and column totals
  // 1+3+5=9 and 2+4+6=12.
  const RawCase cases[] = {
      {"labelled_3x2.zks", r123, xy, oneToSix, {3, 7, 11}, {9, 12}},
      {"labelled_3x2_crlf.zks", r123, xy, oneToSix, {3, 7, 11}, {9, 12}},
      // Labels and rows spread over several lines; no line end at the end.
      {"labelled_3x2_spread.zks", r123, xy, oneToSix, {3, 7, 11}, {9, 12}},
      // The rest of a labelled row's last line is ignored.
      {"labelled_extra_tokens.zks", r123, xy, oneToSix, {3, 7, 11}, {9, 12}},
      {"unlabelled_3x2.zks", generatedRows, generatedColumns, oneToSix, {3, 7, 11}, {9, 12}},
      // Without labels line ends mean nothing; the extra values are the next ones.
      {"unlabelled_stream.zks", generatedRows, generatedColumns, oneToSix, {3, 7, 11}, {9, 12}},
      {"long_labels.zks", {"ROWLABEL", "SHORT"}, {"ABCDEFGH"}, {7, 8}, {7, 8}, {15}},
      {"tab_rule.zks", {"ROW1"}, {"COL1"}, {1234}, {1234}, {1234}},
      // NUL bytes count as blanks.
      {"nul_bytes.zks", {"ROW1"}, {"COL1", "COL2"}, {1, 2}, {3}, {1, 2}},
  };
  for (const RawCase& c : cases) {
    SCOPED_TRACE(c.file);
    RawResult r = read(c.file);
    ASSERT_TRUE(runState().proceed);
    const DataSet& d = r.data;
    EXPECT_EQ(d.rowLabels, c.rowLabels);
    EXPECT_EQ(d.columnLabels, c.columnLabels);
    EXPECT_EQ(d.rowTotals, c.rowTotals);
    EXPECT_EQ(d.columnTotals, c.columnTotals);
    // The grand total is recomputed from the expected row totals, so the case table only lists the
    // totals once.
    double grand = 0;
    for (double t : c.rowTotals) grand += t;
    EXPECT_EQ(d.grandTotal, grand);
    EXPECT_EQ(d.tableTitle, "RAW DATA ");
    // The column count comes from the expected labels, because the values are listed flat, row
    // after row.
    const int columns = static_cast<int>(c.columnLabels.size());
    for (size_t k = 0; k < c.values.size(); ++k) {
      // Flat index k maps to 1-based (i, j). For 2 columns, k=3 gives i=2, j=2.
      const int i = static_cast<int>(k) / columns + 1, j = static_cast<int>(k) % columns + 1;
      EXPECT_EQ(getElement(r.array, i, j), c.values[k]) << "(" << i << ", " << j << ")";
    }
    EXPECT_TRUE(inputFile().isOpen());
  }
}

TEST_F(RawData, ShowsProgressAndTheCountsRead) {
  RawResult r = read("labelled_3x2.zks");
  ASSERT_TRUE(runState().proceed);
  // Row 4 is the line the read() helper started with "READING DATA - ", now completed by
  // readRawData.
  EXPECT_EQ(currentRows()[4], "READING DATA - 3 rows and 2 columns read");
}

TEST_F(RawData, TransposedReadExchangesRowsAndColumns) {
  // One unlabelled and one labelled 2x3 file. After transposition both must give 3 rows and 2
  // columns.
  for (const char* file : {"raw_2x3.zks", "raw_2x3_labelled.zks"}) {
    SCOPED_TRACE(file);
    platform::screen().clearWindow();
    RawResult r = read(file, true);
    ASSERT_TRUE(runState().proceed);
    const DataSet& d = r.data;
    EXPECT_EQ(d.rows, 3);
    EXPECT_EQ(d.columns, 2);
    EXPECT_EQ(d.tableTitle, "TRANSPOSED RAW DATA ");
    EXPECT_EQ(currentRows()[4], "READING DATA - 2 rows and 3 columns read, matrix transposed");
    // File row i, column j is stored at (j, i).
    const double inFile[2][3] = {{1, 2, 3}, {4, 5, 6}};
    // Every file cell (i, j) must be found at (j, i) in the array.
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_EQ(getElement(r.array, j, i), inFile[i - 1][j - 1]);
    // Totals follow the transposed shape. The row totals are the file's column sums 1+4, 2+5 and
    // 3+6, and the column totals are its row sums 6 and 15.
    EXPECT_EQ(d.rowTotals, (std::vector<double>{5, 7, 9}));
    // Column totals here are the file's row sums: 1+2+3=6 and 4+5+6=15.
    EXPECT_EQ(d.columnTotals, (std::vector<double>{6, 15}));
    EXPECT_EQ(d.grandTotal, 21);
    if (d.hasLabels) {
      EXPECT_EQ(d.rowLabels, (std::vector<std::string>{"A", "B", "C"}));
      EXPECT_EQ(d.columnLabels, (std::vector<std::string>{"R1", "R2"}));
    } else {
      EXPECT_EQ(d.rowLabels, (std::vector<std::string>{"ROW1", "ROW2", "ROW3"}));
      EXPECT_EQ(d.columnLabels, (std::vector<std::string>{"COL1", "COL2"}));
    }
  }
}

// Row indices above 32767 do not fit a signed 16-bit integer. This test checks that both
// orientations read and address them correctly.
TEST_F(RawData, FortyThousandRowsReadAsTheyStandAndTransposed) {
  // Past the old 16-bit counts: 40,000 rows of two values, i and i / 4.
  const std::string path = ::testing::TempDir() + "forty_thousand.zks";
  {
    // The file is written in text mode with "* 40000 2" as its header.
    std::ofstream out(path);
    out << "* 40000 2 Forty thousand rows\n";
    // Row i holds i and i/4.0. Both values are exact in decimal, so the later checks can use ==.
    for (int i = 1; i <= 40000; ++i) out << i << ' ' << i / 4.0 << '\n';
  }
  // The same file is parsed twice, first as it stands and then transposed. Each pass reopens the
  // file.
  for (bool transpose : {false, true}) {
    SCOPED_TRACE(transpose ? "transposed" : "as it stands");
    settings().transposeData = transpose;
    runState().proceed = true;
    ASSERT_EQ(inputFile().open(path), 0);
    DataSet d;
    parseDataHeader(d);
    ASSERT_TRUE(runState().proceed);
    EXPECT_EQ(d.rows, 40000);
    // The array is sized to the stored orientation, which is 2 x 40000 when transposed.
    const BigArrayHandle a = transpose ? makeArray(2, 40000) : makeArray(40000, 2);
    readRawData(d, *a);
    ASSERT_TRUE(runState().proceed);
    // After the read, d.rows and d.columns describe the stored orientation, not the file's.
    const int lastRow = transpose ? 2 : 40000, lastColumn = transpose ? 40000 : 2;
    EXPECT_EQ(d.rows, lastRow);
    EXPECT_EQ(d.columns, lastColumn);
    // The last file row holds 40000 in its first column.
    EXPECT_EQ(getElement(a, transpose ? 1 : 40000, transpose ? 40000 : 1), 40000.0);
    // File row 32768 holds 32768/4 = 8192 in its second column. This is the first row index beyond
    // signed 16 bits.
    EXPECT_EQ(getElement(a, transpose ? 2 : 32768, transpose ? 32768 : 2), 8192.0);
    // The sum of i for i=1..40000 is 40000*40001/2. Adding i/4 to each row multiplies that by
    // 1.25.
    EXPECT_EQ(d.grandTotal, 40000.0 * 40001 / 2 * 1.25);
    // Generated labels follow the stored rows, so only two ROW labels exist after transposition.
    EXPECT_EQ(d.rowLabels.back(), transpose ? "ROW2" : "ROW40000");
    (void)inputFile().close();
  }
  // The temporary file is removed after the test.
  std::remove(path.c_str());
}

// With a second array passed to readRawData, every value stored in the first must also appear in
// the copy. This is tested on a transposed read.
TEST_F(RawData, TheSecondCopyGetsEveryValue) {
  settings().transposeData = true;
  openFixture("raw_2x3.zks");
  DataSet d;
  parseDataHeader(d);
  // Both arrays use the transposed 3 x 2 shape.
  BigArrayHandle a = makeArray(3, 2), copy = makeArray(3, 2);
  readRawData(d, *a, copy.get());
  ASSERT_TRUE(runState().proceed);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(getElement(copy, i, j), getElement(a, i, j));
  // The last file value, 6, sits at (3, 2) once transposed.
  EXPECT_EQ(getElement(copy, 3, 2), 6);
}

// A file with one value too few must stop with "Not enough data points", close both the input file
// and the report, and wait once.
TEST_F(RawData, AFileThatEndsEarlyStopsWithNotEnoughData) {
  for (const char* file : {"one_short.zks", "one_short_labelled.zks"}) {
    SCOPED_TRACE(file);
    platform::screen().clearWindow();
    rec.snapshots.clear();
    std::string out;
    Report report;
    // A fresh report for each file, so that its closing can be observed.
    report.open(makeStringSink(out));
    runState().proceed = true;
    openFixture(file);
    DataSet d;
    parseDataHeader(d);
    BigArrayHandle a = makeArray(3, 2);
    // Queued before the read, because the error waits for a key.
    type(" ");
    readRawData(d, *a, nullptr, &report);
    EXPECT_FALSE(runState().proceed);
    EXPECT_FALSE(inputFile().isOpen());
    EXPECT_FALSE(report.isOpen());
    ASSERT_EQ(rec.snapshots.size(), 1u);
    EXPECT_EQ(findBlock(lastWait(),
                        {"Not enough data points in file.", "", "Press any key to continue..."}),
              "");
  }
  // The message stands in reverse video.
  int row = 1;
  while (row < 25 && currentRows()[row] != "Not enough data points in file.") ++row;
  // Reverse video is shown as the background colour used for the text.
  EXPECT_EQ(platform::screen().cell(1, row).fg, settings().backgroundColor);
  // The cell background is checked against textColor & 7, the colour's low three bits.
  EXPECT_EQ(platform::screen().cell(1, row).bg, settings().textColor & 7);
}

// A token that is not a valid number stops the read with a quoted message. The input file is left
// open, unlike the short-file path.
TEST_F(RawData, ABadNumberQuotesTheTokenAndReturnsToTheMenu) {
  const struct {
    const char* file;
    std::string token;
  } cases[] = {
      {"decimal_comma.zks", "1,5"},
      {"binary_token.zks", "\xff\xfe\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    platform::screen().clearWindow();
    rec.snapshots.clear();
    RawResult r;
    runState().proceed = true;
    openFixture(c.file);
    parseDataHeader(r.data);
    r.array = makeArray(1, 2);
    // Queues the key that dismisses the error wait.
    type(" ");
    readRawData(r.data, *r.array);
    EXPECT_FALSE(runState().proceed);
    EXPECT_TRUE(inputFile().isOpen());  // the caller closes it
    ASSERT_EQ(rec.snapshots.size(), 1u);
    EXPECT_EQ(
        findBlock(lastWait(), {"Error in numeric format",
                               "\"" + c.token + "\" was read when a numeral was expected", "", "",
                               "", "Error in numeric format; check data file", "",
                               "Returning to main menu...", "", "Press any key to continue..."}),
        "");
  }
}

// Number tokens are cut to their first twenty characters before parsing. Longer tokens are read to
// their end, and whatever lies past the twentieth character is ignored.
TEST_F(RawData, NumberTokensKeepTheirFirstTwentyCharacters) {
  const std::string dir = ::testing::TempDir();
  // The file is written in binary mode, so the bytes on disk are exactly those written.
  const std::string path = dir + "/long_numbers.zks";
  {
    std::ofstream f(path, std::ios::binary);
    // The third token is a million '7' digits, which checks that an overlong token is consumed
    // rather than split.
    f << "* 1 3 long\n"
      << "12345678901234567890123 -0.00000000000000012345 " << std::string(1000000, '7') << "\n";
  }
  ASSERT_EQ(inputFile().open(path), 0);
  DataSet d;
  parseDataHeader(d);
  BigArrayHandle a = makeArray(1, 3);
  readRawData(d, *a);
  ASSERT_TRUE(runState().proceed);
  // "12345678901234567890123" is cut to "12345678901234567890".
  EXPECT_EQ(getElement(a, 1, 1), 12345678901234567890.0);
  // The 20-character cut keeps "-0.00000000000000012", which drops the digits 345.
  EXPECT_EQ(getElement(a, 1, 2), -0.00000000000000012);
  // A token of a million digits is read through; its first 20 are the number.
  EXPECT_EQ(getElement(a, 1, 3), 77777777777777777777.0);
  std::remove(path.c_str());

  // A bad character beyond the twentieth is dropped with the rest.
  {
    std::ofstream f(path, std::ios::binary);
    // The 'x' is the 21st character, so it is cut away before the number is checked.
    f << "* 1 1 cut\n" << std::string(20, '1') << "x\n";
  }
  ASSERT_EQ(inputFile().open(path), 0);
  DataSet c;
  parseDataHeader(c);
  BigArrayHandle b = makeArray(1, 1);
  readRawData(c, *b);
  ASSERT_TRUE(runState().proceed);
  // The twenty ones alone are parsed, with no numeric-format error.
  EXPECT_EQ(getElement(b, 1, 1), 11111111111111111111.0);
  std::remove(path.c_str());
}

// A header line millions of characters long keeps only 79 title characters. The body that follows
// is still found on the next lines.
TEST_F(RawData, AVeryLongHeaderLineKeepsSeventyNineCharacters) {
  const std::string path = ::testing::TempDir() + "/long_line.zks";
  {
    std::ofstream f(path, std::ios::binary);
    // The body is a column label C, then a row labelled R holding 9.
    f << "*L 1 1 " << std::string(3000000, 'x') << "\nC\nR 9\n";
  }
  ASSERT_EQ(inputFile().open(path), 0);
  DataSet d;
  parseDataHeader(d);
  ASSERT_TRUE(runState().proceed);
  // The title is the first 79 characters after the counts.
  EXPECT_EQ(d.title, std::string(79, 'x'));
  BigArrayHandle a = makeArray(1, 1);
  readRawData(d, *a);
  ASSERT_TRUE(runState().proceed);
  // The single value is read, which shows the rest of the long line was skipped.
  EXPECT_EQ(getElement(a, 1, 1), 9);
  std::remove(path.c_str());
}

// --- Matrix files ----------------------------------------------------------

class MatrixData : public ReaderTest {
 protected:
  // Every matrix test runs under Principal Coordinates, with a report that writes to the string
  // out.
  void SetUp() override {
    ReaderTest::SetUp();
    runState().currentAnalysis = analysis::PrincipalCoordinates;
    // readMatrixData takes the report by reference, so it must be open before each test.
    report.open(makeStringSink(out));
  }
  // Receives everything written to the report.
  std::string out;
  // Report handed to readMatrixData. Some error paths close it.
  Report report;
};

// Sentinel for cells the reader must not write.
constexpr double kUntouched = -99;

TEST_F(MatrixData, EachLayoutFillsBothHalves) {
  // Each case gives the layout, whether it includes the diagonal, and whether it stores anything
  // at all.
  const struct {
    const char* file;
    int format;
    bool diagonal;
    bool any;
  } cases[] = {
      {"matrix_f1.zkd", 1, false, true}, {"matrix_f2.zkd", 2, false, true},
      {"matrix_f3.zkd", 3, true, true},  {"matrix_f4.zkd", 4, true, true},
      {"matrix_f5.zkd", 5, true, true},  {"matrix_f6.zkd", 6, false, false},
  };
  // No matrix is printed, so only the reading itself is observed.
  settings().printData = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    platform::screen().clearWindow();
    // The layout comes from settings rather than the file, so it must match how the fixture was
    // written.
    settings().matrixFormat = static_cast<uint8_t>(c.format);
    openFixture(c.file);
    DataSet d;
    parseDataHeader(d);
    ASSERT_TRUE(runState().proceed);
    // The array is prefilled with kUntouched so that cells never written can be told apart.
    BigArrayHandle a = makeArray(3, 3);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) putElement(a, i, j, kUntouched);
    platform::screen().write("READING DATA - ");
    // Reads only the cells the layout lists and mirrors each into the other half.
    readMatrixData(d, *a, report);
    ASSERT_TRUE(runState().proceed);
    // The files hold 10 * min(i, j) + max(i, j) at (i, j).
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) {
        // The value is symmetric by construction. For example, (3, 1) and (1, 3) both expect
        // 10*1+3 = 13, which shows the read half was mirrored.
        double expected = 10 * std::min(i, j) + std::max(i, j);
        // Formats 1 and 2 leave the diagonal untouched, and format 6 leaves every cell untouched.
        if (!c.any || (i == j && !c.diagonal)) expected = kUntouched;
        EXPECT_EQ(getElement(a, i, j), expected) << "(" << i << ", " << j << ")";
      }
    }
    // The progress line ends with the matrix size.
    EXPECT_EQ(currentRows()[4], "READING DATA - 3 x 3 matrix read.");
    // Fixtures with labels name the objects A, B and C. Others get OBJn labels, which are used for
    // both rows and columns.
    const std::vector<std::string> labels = d.hasLabels
                                                ? std::vector<std::string>{"A", "B", "C"}
                                                : std::vector<std::string>{"OBJ1", "OBJ2", "OBJ3"};
    EXPECT_EQ(d.columnLabels, labels);
    EXPECT_EQ(d.rowLabels, labels);
  }
}

TEST_F(MatrixData, OneObjectInTheLowerHalfReadsNoValue) {
  // Format 2 is the lower triangle without its diagonal. With one object it lists no cell.
  settings().matrixFormat = 2;
  settings().printData = false;
  openFixture("matrix_one.zkd");
  DataSet d;
  parseDataHeader(d);
  BigArrayHandle a = makeArray(1, 1);
  // The lone cell keeps its sentinel, since the layout gives it no value.
  putElement(a, 1, 1, kUntouched);
  readMatrixData(d, *a, report);
  ASSERT_TRUE(runState().proceed);
  // The label ONLY is still read even though no values are.
  EXPECT_EQ(getElement(a, 1, 1), kUntouched);
  EXPECT_EQ(d.columnLabels, std::vector<std::string>{"ONLY"});
}

// With printData on and output going to a file, the matrix as read is written to the report under
// "INPUT MATRIX", with labels in the header row and in each row.
TEST_F(MatrixData, PrintsTheInputMatrixWhenAsked) {
  settings().matrixFormat = 1;
  settings().printData = true;
  settings().outputDestination = 1;  // File: no echo
  // Derived settings are recomputed after the change, so the new output destination takes effect.
  settings().recomputeDerived();
  openFixture("matrix_f1.zkd");
  DataSet d;
  parseDataHeader(d);
  BigArrayHandle a = makeArray(3, 3);
  readMatrixData(d, *a, report);
  ASSERT_TRUE(runState().proceed);
  // The first data row of the format-1 file shows 0 on the diagonal and the read values 12 and 13.
  EXPECT_NE(out.find("INPUT MATRIX\n"), std::string::npos) << out;
  EXPECT_NE(out.find("                A        B        C \n"), std::string::npos) << out;
  EXPECT_NE(out.find("A               0       12       13 \n"), std::string::npos) << out;
}

// A bad matrix value leaves the report open and shows its message in the error colour. A file that
// ends early closes both the report and the input file.
TEST_F(MatrixData, ErrorsInTheBody) {
  settings().matrixFormat = 1;
  settings().printData = false;
  {
    openFixture("matrix_bad_value.zkd");
    DataSet d;
    parseDataHeader(d);
    BigArrayHandle a = makeArray(3, 3);
    // Queues the key for the error wait.
    type(" ");
    readMatrixData(d, *a, report);
    EXPECT_FALSE(runState().proceed);
    // Unlike the short-file case below, a numeric-format error leaves the report open.
    EXPECT_TRUE(report.isOpen());
    EXPECT_EQ(findBlock(lastWait(), {"Error in numeric format",
                                     "\"1,3\" was read when a numeral was expected"}),
              "");
    const ScreenRows rows = currentRows();
    int row = 1;
    while (row < 25 && rows[row] != "Error in numeric format") ++row;
    // Both the heading row and the quoted-token line below it are drawn in errorColor.
    EXPECT_EQ(platform::screen().cell(1, row).fg, settings().errorColor);
    EXPECT_EQ(platform::screen().cell(1, row + 1).fg, settings().errorColor);
  }
  {
    runState().proceed = true;
    openFixture("matrix_short.zkd");
    DataSet d;
    parseDataHeader(d);
    BigArrayHandle a = makeArray(3, 3);
    type(" ");
    readMatrixData(d, *a, report);
    EXPECT_FALSE(runState().proceed);
    // The early end closes the report that the test passed in.
    EXPECT_FALSE(report.isOpen());
    EXPECT_FALSE(inputFile().isOpen());
    EXPECT_TRUE(onScreen(lastWait(), "Not enough data points in file."));
  }
}

// --- Tokens ----------------------------------------------------------------

TEST_F(ReaderTest, TokensFollowTheBlankAndTabRules) {
  // Tab is not a separator: characters on either side of a tab join into one token. Spaces and
  // line ends separate tokens, control bytes other than DEL are dropped, and tokens are cut to 20
  // characters.
  const std::string path = ::testing::TempDir() + "/tokens.txt";
  {
    std::ofstream f(path, std::ios::binary);
    // The bytes include tabs, CRLF, a 26-letter run, control bytes and a lone DEL byte at the end
    // of the file, with no final newline.
    f << "  1\t2\t 3\r\n\t\t12\t34 abcdefghijklmnopqrstuvwxyz\n\x01x\x02y \x7f";
  }
  ASSERT_EQ(inputFile().open(path), 0);
  // "1\t2" reads as one token, 12.
  EXPECT_EQ(readToken(), "12");
  EXPECT_EQ(readToken(), "3");
  EXPECT_EQ(readToken(), "1234");
  // The 26-letter token is cut to its first twenty letters.
  EXPECT_EQ(readToken(), "abcdefghijklmnopqrst");
  // The control bytes around x and y are removed, which joins the two letters.
  EXPECT_EQ(readToken(), "xy");
  // DEL is kept as a token of its own.
  EXPECT_EQ(readToken(), "\x7f");
  // At the end of the file every further read returns an empty token.
  EXPECT_EQ(readToken(), "");
  EXPECT_EQ(readToken(), "");
  std::remove(path.c_str());
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

// Random bytes, alone or behind a good header, in both file kinds: every
// read ends (in one of the program's messages or with the data read), and
// nothing is stored outside the array the header asked for.
TEST_F(ReaderTest, RandomBytesNeverCrashOrHang) {
  // The seed is gtest's random seed plus a fixed offset, and it is printed through SCOPED_TRACE so
  // a failing run can be repeated.
  const unsigned seed = ::testing::UnitTest::GetInstance()->random_seed() + 20261212u;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // Files with no header, raw headers with and without labels, and both matrix kinds.
  const char* heads[] = {"", "* 3 3 t\n", "*L 3 3 t\n", "* 3 SIM t\n", "*L 3 DIS t\n"};
  settings().printData = false;
  settings().matrixFormat = 5;
  // Round r uses head r % 5, so each head is tried 60 times.
  for (int round = 0; round < 300; ++round) {
    const std::string head = heads[round % 5];
    std::string bytes = head;
    // The body is 0 to 199 bytes long.
    const int length = static_cast<int>(random() % 200);
    // In every third round, random()%16 picks from the 16 characters of the string below.
    const bool digitsOnly = round % 3 == 0;  // mostly valid tokens, to get deep into the body
    for (int k = 0; k < length; ++k) {
      // Other rounds use any byte value from 0 to 255.
      bytes += digitsOnly ? "0123456789 .-e\t\n"[random() % 16] : static_cast<char>(random() % 256);
    }
    // A new file each round: truncating one file over and over waits for the disk.
    const std::string path = ::testing::TempDir() + "/random" + std::to_string(round) + ".zks";
    {
      std::ofstream f(path, std::ios::binary);
      f << bytes;
    }
    platform::screen().clearWindow();
    rec.clear();
    // Queues a single N. It either declines a no-header file or dismisses an error wait.
    type("N");  // answers the first question or message, whichever comes
    runState().proceed = true;
    // Heads with SIM or DIS need a matrix analysis. The others are read as raw tables.
    runState().currentAnalysis =
        head.find("SIM") != std::string::npos || head.find("DIS") != std::string::npos
            ? analysis::PrincipalCoordinates
            : analysis::Diversity;
    ASSERT_EQ(inputFile().open(path), 0);
    DataSet d;
    parseDataHeader(d);
    // The body is read only if the header passed, and only if rows*columns is at most 10000, which
    // keeps the array small.
    if (runState().proceed && d.rows * d.columns <= 10000) {
      BigArrayHandle a = makeArray(d.rows, d.columns);
      std::string out;
      Report report;
      report.open(makeStringSink(out));
      if (runState().currentAnalysis == analysis::PrincipalCoordinates)
        readMatrixData(d, *a, report);
      else
        readRawData(d, *a, nullptr, &report);
    }
    // At most the single queued N may remain, so no read waited for more keys than were queued.
    EXPECT_LE(rec.pending(), 1u);
    (void)inputFile().close();
    // Each round's file is removed after use.
    std::remove(path.c_str());
  }
}

}  // namespace
}  // namespace zk
