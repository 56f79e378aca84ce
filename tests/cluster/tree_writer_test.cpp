/*
 * Tests the tree writer: two-decimal branch-length text, the parenthesised tree description, and
 * the order file that lists each leaf's label and object number. Trees come from fastCluster on
 * small upper-triangle matrices or are built directly. The output is compared with inline strings
 * and golden files.
 */
#include "analyses/cluster/tree_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cluster_test_support.h"

namespace zk {
namespace {

using cluster_test::matrixFromUpper;

ClusterOptions options(FusionStrategy s, bool sim) {
  ClusterOptions o;
  o.strategy = s;
  o.similarities = sim;
  return o;
}

// Read in binary so the golden files' line endings are compared exactly.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(BranchLength, TwoDecimalsInAtLeastFourCharacters) {
  struct Case {
    double value;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0.5, "0.50"},
      {12.5, "12.50"},
      {-0.1, "-0.10"},
      {0.0, "0.00"},
      {-0.0, "0.00"},
      {1.0, "1.00"},
      {0.005, "0.01"},
      {0.004, "0.00"},
      {123456.789, "123456.79"},
      {1e40, "10000000000000000303786028427003666890752.00"},
  };
  // Negative zero prints as 0.00, 0.005 rounds up, and large values never switch to an exponent.
  for (const Case& c : cases) EXPECT_EQ(branchLengthText(c.value), c.text) << c.value;
}

TEST(TreeDescription, TheThreeObjectExample) {
  // A and B fuse at 0.5, C joins at 1.25.
  const auto m = matrixFromUpper(3, {0.5, 1.25, 1.25});
  const auto r = cluster_test::fastCluster(m, {"A", "B", "C"},
                                           options(FusionStrategy::UnweightedPairGroup, false));
  EXPECT_EQ(treeDescriptionText(r.tree, false),
            readFile(std::string(ZK_GOLDEN_DIR) + "/three_objects.KLD"));
  EXPECT_EQ(treeOrderText(r.tree), readFile(std::string(ZK_GOLDEN_DIR) + "/three_objects.ORD"));
}

// Branch length is the parent's level minus the child's, measured downward for similarities: 1 -
// 0.8 = 0.20, 0.8 - 0.3 = 0.50, 1 - 0.3 = 0.70.
TEST(TreeDescription, SimilarityBranchesRunDownFromOne) {
  // Leaves stand at 1.0: A and B fuse at 0.8, C joins at 0.3.
  const auto m = matrixFromUpper(3, {0.8, 0.3, 0.3}, 1.0);
  const auto r = cluster_test::fastCluster(m, {"A", "B", "C"},
                                           options(FusionStrategy::UnweightedPairGroup, true));
  EXPECT_EQ(treeDescriptionText(r.tree, true), "((A:0.20,B:0.20):0.50,C:0.70);");
}

// Leaves stand at the top of the matrix's scale: percent similarities give
// leaves at 100, so no branch is negative.
TEST(TreeDescription, PercentSimilarityLeavesStandAt100) {
  // Worked second case: leaves at 100, so 100 - 1.5 = 98.50, 1.5 - 0.3 = 1.20, 100 - 0.3 = 99.70.
  struct Case {
    std::vector<double> upper;
    const char* tree;
  };
  const std::vector<Case> cases = {
      {{80, 30, 30}, "((A:20.00,B:20.00):50.00,C:70.00);"},
      {{1.5, 0.3, 0.3}, "((A:98.50,B:98.50):1.20,C:99.70);"},  // one value above 1 is enough
      {{1.0, 0.3, 0.3}, "((A:0.00,B:0.00):0.70,C:0.70);"},     // 1 itself is not
  };
  for (const Case& c : cases) {
    const auto m = matrixFromUpper(3, c.upper, 1.0);
    const auto r = cluster_test::fastCluster(m, {"A", "B", "C"},
                                             options(FusionStrategy::UnweightedPairGroup, true));
    EXPECT_EQ(treeDescriptionText(r.tree, true), c.tree) << c.upper[0];
  }
}

TEST(TreeDescription, GroupOneIsWrittenFirstAndReversalsGiveNegativeLengths) {
  // C and B fuse first (objects 2 and 3), then A joins below: centroid reversal.
  const auto m = matrixFromUpper(3, {1.1, 1.1, 1.0});
  const auto r = cluster_test::fastCluster(m, {"A", "B", "C"},
                                           options(FusionStrategy::WeightedCentroid, false));
  // A joins at 0.85, below the B and C fusion at 1.0, so that group's branch is 0.85 - 1.0 =
  // -0.15.
  EXPECT_EQ(treeDescriptionText(r.tree, false), "(A:0.85,(B:1.00,C:1.00):-0.15);");
  // Each order line is the label right-aligned in 8 characters, a space, then the object number.
  EXPECT_EQ(treeOrderText(r.tree), "       A 1\n       B 2\n       C 3\n");
}

TEST(TreeDescription, OneObjectIsItsLabelAndASemicolon) {
  const auto m = cluster_test::makeMatrix(1);
  const auto r =
      cluster_test::fastCluster(m, {"SOLO"}, options(FusionStrategy::UnweightedPairGroup, false));
  EXPECT_EQ(treeDescriptionText(r.tree, false), "SOLO;");
  EXPECT_EQ(treeOrderText(r.tree), "    SOLO 1\n");
  // A tree with no leaves writes nothing, not even the semicolon.
  ClusterTree empty;
  EXPECT_EQ(treeDescriptionText(empty, false), "");
  EXPECT_EQ(treeOrderText(empty), "");
}

TEST(TreeOrder, LabelRightAlignedThenTheObjectNumber) {
  // A1 is the third object and fuses with the first; the second joins last.
  const auto m = matrixFromUpper(3, {9, 1, 9});
  const auto r = cluster_test::fastCluster(m, {"X", "LONGNAME", "A1"},
                                           options(FusionStrategy::UnweightedPairGroup, false));
  // Leaves are listed in description order, not input order; LONGNAME exactly fills the
  // 8-character field.
  EXPECT_EQ(treeOrderText(r.tree), "       X 1\n      A1 3\nLONGNAME 2\n");
  EXPECT_EQ(treeDescriptionText(r.tree, false), "((X:1.00,A1:1.00):8.00,LONGNAME:9.00);");
}

TEST(TreeDescription, DeepChainsAreWrittenWithoutRecursion) {
  // A chain of 20000 single fusions: 19999 levels deep.
  const int n = 20000;
  auto m = cluster_test::makeMatrix(1);
  ClusterTree tree;
  std::vector<std::string> labels(static_cast<std::size_t>(n), "L");
  // The tree is built by hand, without a matrix, to reach a depth fastCluster tests would not.
  tree.makeLeaves(n, labels, false);
  const ClusterNode* group = &tree.leaf(1);
  // Each fusion joins the previous group with leaf i at level i - 1, so the last leaf's branch
  // runs from 0 to 19999.
  for (int i = 2; i <= n; ++i) group = &tree.addFusion(group, &tree.leaf(i), i - 1.0);
  const std::string text = treeDescriptionText(tree, false);
  EXPECT_EQ(text.substr(0, 3), "(((");
  EXPECT_EQ(text.substr(text.size() - 13), ",L:19999.00);");
  // 20000 leaves give 19999 fusions, and each opens one parenthesis.
  EXPECT_EQ(std::count(text.begin(), text.end(), '('), n - 1);
}

TEST(TreeFiles, GoldenDescriptionAndOrder) {
  // Eight sample plots, squared Euclidean distances, minimum variance.
  const std::vector<std::string> labels = {"PLOT1", "PLOT2", "PLOT3", "PLOT4",
                                           "PLOT5", "PLOT6", "PLOT7", "PLOT8"};
  const auto m = matrixFromUpper(8, {2.0,  18.5, 20.0, 8.0,  30.0, 33.0, 12.5,  //
                                     16.0, 17.5, 6.5,  28.0, 31.0, 10.0,        //
                                     1.5,  9.0,  4.5,  5.0,  3.0,               //
                                     10.5, 6.0,  4.0,  4.5,                     //
                                     24.0, 27.0, 2.5,                           //
                                     0.5,  19.0,                                //
                                     21.5});
  const auto r =
      cluster_test::fastCluster(m, labels, options(FusionStrategy::MinimumVariance, false));
  ASSERT_TRUE(r.tree.complete());
  std::string description, order;
  // One traversal fills both strings; the tree is checked complete first so it holds every fusion.
  traverseTree(r.tree, false, &description, &order);
  EXPECT_EQ(description, readFile(std::string(ZK_GOLDEN_DIR) + "/plots_minvar.KLD"));
  EXPECT_EQ(order, readFile(std::string(ZK_GOLDEN_DIR) + "/plots_minvar.ORD"));
}

}  // namespace
}  // namespace zk
