/*
 * Checks the exact text the diversity table writes into a report. This covers the heading that
 * names the index, the result rows lined up under it with labels cut to 8 characters, the error
 * lines for samples with no index, and the echo on the screen. The fixture opens the report on a
 * string sink so each test compares characters. Screen output stays off unless a test turns it on.
 */
#include "analyses/diversity/diversity_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "headless_screen.h"

namespace zk {
namespace {

class DiversityTable : public testing::HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    // With screen output off, only the sink receives the lines. The echo test turns it back on.
    settings().screenOutput = false;
    report.open(makeStringSink(text));
  }
  void TearDown() override {
    report.closeQuietly();
    HeadlessScreenTest::TearDown();
  }
  // The helper evaluates the values with the chosen index and base (Base10 unless given) and
  // writes that result as one line under the label.
  void sample(const std::string& label, std::vector<double> values, DiversityIndex index,
              LogBase base = LogBase::Base10) {
    writeDiversitySample(report, label, evaluateSample(values, index, base), index, 3);
  }
  std::string text;
  Report report;
};

TEST_F(DiversityTable, HeadingNamesTheIndex) {
  writeDiversityHeading(report, DiversityIndex::Brillouin);
  EXPECT_EQ(text,
            "\n\nBRILLOUIN DIVERSITY INDEX\n\n"
            "Sample         Index   Evenness  Number of species\n");
}

TEST_F(DiversityTable, ResultRowsLineUpUnderTheHeader) {
  sample("PLOT1", {3, 3}, DiversityIndex::Shannon, LogBase::BaseE);
  sample("QUERCUSROBUR", {2, 2}, DiversityIndex::Simpson);  // the label keeps 8 characters
  sample("S3", {0, 7, 0}, DiversityIndex::Simpson);
  // The expected rows trace as follows. Shannon of {3, 3} in base e is ln 2 = 0.693 with evenness
  // 1. Simpson of {2, 2} is 1 - 4/12 = 0.667, and its evenness is 0.667 / log10 2 = 2.215. A
  // single species gives 0.000, 0.000 and 1 species.
  EXPECT_EQ(text,
            "   PLOT1         0.693      1.000          2\n"
            "QUERCUSR         0.667      2.215          2\n"
            "      S3         0.000      0.000          1\n");
}

TEST_F(DiversityTable, ErrorLinesFollowTheIndexAndTheTotal) {
  struct Case {
    std::vector<double> values;
    DiversityIndex index;
    const char* line;
  };
  // Whole totals are written without decimals, with Simpson's in a field of two characters (" 0",
  // " 1"). Totals with a fraction get three decimals, as 0.500 and -3.500 show.
  const Case cases[] = {
      // Simpson shows the total in a field of two characters.
      {{0, 0},
       DiversityIndex::Simpson,
       "Total abundance for sample LONGLABE =  0, index cannot be calculated"},
      {{0, 1},
       DiversityIndex::Simpson,
       "Total abundance for sample LONGLABE =  1, index cannot be calculated"},
      // Shannon and Brillouin only fail on a total of 0, written plainly.
      {{0, 0},
       DiversityIndex::Shannon,
       "Total abundance for sample LONGLABE = 0, index cannot be calculated"},
      {{2, -2},
       DiversityIndex::Brillouin,
       "Total abundance for sample LONGLABE = 0, index cannot be calculated"},
      // Totals below 1 for Simpson: the figure as it is, not rounded to a whole.
      {{0.25, 0.25},
       DiversityIndex::Simpson,
       "Total abundance for sample LONGLABE = 0.500, index cannot be calculated"},
      {{3, -15},
       DiversityIndex::Simpson,
       "Total abundance for sample LONGLABE = -12, index cannot be calculated"},
      // A non-zero total without positive abundances.
      {{-1.5, -2},
       DiversityIndex::Shannon,
       "Total abundance for sample LONGLABE = -3.500, no species present, index cannot be "
       "calculated"},
      {{-4},
       DiversityIndex::Brillouin,
       "Total abundance for sample LONGLABE = -4, no species present, index cannot be calculated"},
  };
  // The text is cleared each time so every case is compared as a single line.
  for (const Case& c : cases) {
    text.clear();
    sample("LONGLABE", c.values, c.index);
    EXPECT_EQ(text, std::string(c.line) + "\n");
  }
}

TEST_F(DiversityTable, EchoesOnTheScreenWhenTheDestinationIncludesIt) {
  settings().screenOutput = true;
  sample("A1", {0, 0}, DiversityIndex::Simpson);
  sample("A2", {1, 3}, DiversityIndex::Shannon, LogBase::Base2);
  bool errorLine = false, resultRow = false;
  // All 25 screen rows are searched, since the tests do not fix where the echoed lines land. For
  // A2, {1, 3} in base 2 gives p = 0.25 and 0.75, so H = 0.811. Its evenness is H / log2 2, the
  // same figure.
  for (int r = 1; r <= 25; ++r) {
    errorLine |= row(r) == "Total abundance for sample A1 =  0, index cannot be calculated";
    resultRow |= row(r) == "      A2         0.811      0.811          2";
  }
  EXPECT_TRUE(errorLine);
  EXPECT_TRUE(resultRow);
}

}  // namespace
}  // namespace zk
