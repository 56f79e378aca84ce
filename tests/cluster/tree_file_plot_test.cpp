// The tree files the cluster analysis writes, read back by the tree
// plotter's reader: the golden files must parse into the dendrogram they
// describe. This program links only the plotter, never the statistics code.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "plotter/console.h"
#include "plotter/tree_reader.h"
#include "plotter_test_support.h"

namespace klados {
namespace {

struct Read {
  std::string shape;
  std::string console;
  std::size_t nodes = 0;
  std::size_t labels = 0;
  PlotTree tree;
};

void readText(const std::string& text, Read& r) {
  std::istringstream in(text);
  std::istringstream keyboard;
  std::ostringstream shown;
  Console console(keyboard, shown, false);
  TreeFile file(in);
  ASSERT_TRUE(readTree(file, TreeReadOptions{}, r.tree, console));
  r.shape = testing::describe(r.tree.root);
  r.console = shown.str();
  r.nodes = r.tree.nodeCount();
  r.labels = r.tree.labelCount();
}

std::string golden(const std::string& name) {
  std::ifstream in(std::string(ZK_GOLDEN_DIR "/") + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Sum of lengths from the root down to every leaf.
void leafDepths(const PlotNode* node, double above, std::vector<double>& out) {
  if (node->firstChild == nullptr) {
    out.push_back(above + node->length);
    return;
  }
  for (const PlotNode* c = node->firstChild; c != nullptr; c = c->nextSibling)
    leafDepths(c, above + node->length, out);
}

TEST(ClusterTreeFiles, TheWritersExampleReadsAsTwoGroups) {
  Read r;
  readText("((A:0.50,B:0.50):0.75,C:1.25);", r);
  EXPECT_EQ(r.shape, "((A:0.5,B:0.5):0.75,C:1.25)");
  EXPECT_EQ(r.console, "");
}

TEST(ClusterTreeFiles, MinimumVarianceTreeOfEightPlots) {
  Read r;
  readText(golden("plots_minvar.KLD"), r);
  EXPECT_EQ(r.shape,
            "(((PLOT1:1,PLOT2:1):7.12,(PLOT5:1.25,PLOT8:1.25):6.88):23.06,"
            "((PLOT3:0.75,PLOT4:0.75):3.62,(PLOT6:0.25,PLOT7:0.25):4.12):26.81)");
  EXPECT_EQ(r.nodes, 15u);  // 8 leaves and 7 fusions
  EXPECT_EQ(r.labels, 8u);
  EXPECT_EQ(r.console, "");  // the ";" was there
  // Every leaf lies at the last fusion level (31.1875), up to the rounding
  // of the written lengths to two decimals.
  std::vector<double> depths;
  leafDepths(r.tree.root, 0.0, depths);
  ASSERT_EQ(depths.size(), 8u);
  for (double d : depths) EXPECT_NEAR(d, 31.1875, 0.0151);
}

TEST(ClusterTreeFiles, FarthestNeighbourTreeWithGeneratedLabels) {
  Read r;
  readText(golden("transect_farthest.KLD"), r);
  EXPECT_EQ(r.nodes, 23u);  // 12 leaves and 11 fusions
  EXPECT_EQ(r.labels, 12u);
  EXPECT_EQ(r.shape.substr(0, 20), "((((OBJ1:1,OBJ4:1):3");
  std::vector<double> depths;
  leafDepths(r.tree.root, 0.0, depths);
  for (double d : depths) EXPECT_NEAR(d, 9.5, 0.0301);
}

TEST(ClusterTreeFiles, ASingleObjectTreeIsOneLeaf) {
  Read r;
  readText("SOLO;", r);
  EXPECT_EQ(r.shape, "SOLO");
  EXPECT_EQ(r.nodes, 1u);
}

}  // namespace
}  // namespace klados
