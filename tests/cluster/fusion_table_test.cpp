/*
 * Checks how fusion results are printed as a table: the heading block, whose column titles depend
 * on the fusion strategy and on whether the matrix holds similarities, and one fixed-width line
 * per fusion. Each test resets the global settings and routes the report into the fixture's
 * string, so the output can be compared character for character.
 */
#include "analyses/cluster/fusion_table.h"

#include <gtest/gtest.h>

#include <string>

#include "core/settings.h"

namespace zk {
namespace {

class FusionTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings are global, so each test starts from defaults to keep earlier tests from
    // changing the output.
    settings() = Settings{};
    settings().outputDestination = 1;  // file only: nothing echoed
    // Called after outputDestination changes, before the report opens, so derived settings follow
    // the new destination.
    settings().recomputeDerived();
    // The report writes into the fixture's string; clearing it between cases isolates each case's
    // output.
    report.open(makeStringSink(text));
  }
  void TearDown() override { report.closeQuietly(); }
  std::string text;
  Report report;
};

TEST_F(FusionTable, HeadingsByMethodAndKind) {
  struct Case {
    FusionStrategy strategy;
    bool similarities;
    const char* columns;
  };
  // Minimum variance prints SUM OF SQUARES whether or not the matrix holds similarities, while
  // other strategies switch between SIMILARITY and DISSIMILARITY.
  const Case cases[] = {
      {FusionStrategy::MinimumVariance, false,
       "NODE    GROUP 1    GROUP 2      SUM OF SQUARES   IN FUSED GROUP"},
      {FusionStrategy::MinimumVariance, true,
       "NODE    GROUP 1    GROUP 2      SUM OF SQUARES   IN FUSED GROUP"},
      {FusionStrategy::NearestNeighbor, true,
       "NODE    GROUP 1    GROUP 2         SIMILARITY    IN FUSED GROUP"},
      {FusionStrategy::UnweightedPairGroup, false,
       "NODE    GROUP 1    GROUP 2      DISSIMILARITY    IN FUSED GROUP"},
  };
  for (const Case& c : cases) {
    text.clear();
    writeFusionTableHeading(report, c.strategy, c.similarities);
    EXPECT_EQ(text, "\n\n" + std::string(48, ' ') + "NUMBER OF OBJECTS\n" + c.columns + "\n\n");
  }
}

TEST_F(FusionTable, OneLinePerFusion) {
  Fusion f;
  f.node = 7;
  f.labelA = "PLOT1";
  f.labelB = "NODE 3";
  f.level = 12.3456;
  f.size = 5;
  // Field widths read from the expected text: node in 3, each label right-aligned in 8, level in
  // 11 with the last argument's decimals (3 gives 12.346), size in 2.
  writeFusionLine(report, f, 3);
  EXPECT_EQ(text, std::string("  7") + "    " + "   PLOT1 " + "   " + "  NODE 3 " + "     " +
                      "     12.346" + std::string(15, ' ') + " 5" + "\n");
  text.clear();
  f.node = 1000;
  f.labelA = "LONGLABEL";  // cut to 8 characters
  f.level = -0.25;
  f.size = 120;
  // Wider values are not cut: node 1000 and size 120 push their fields out by one character, and
  // only labels are truncated, to 8 characters.
  writeFusionLine(report, f, 2);
  EXPECT_EQ(text, std::string("1000") + "    " + "LONGLABE " + "   " + "  NODE 3 " + "     " +
                      "      -0.25" + std::string(15, ' ') + "120" + "\n");
}

}  // namespace
}  // namespace zk
