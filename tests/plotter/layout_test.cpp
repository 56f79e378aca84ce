#include "plotter/layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "drawing_test_support.h"
#include "plotter/font.h"

namespace klados {
namespace {

using testing::nodeWithLabel;
using testing::parametersFrom;
using testing::readTreeText;
using testing::RecordingPen;

// Unit y of the nodes in creation order (the reader's nodes only).
std::vector<double> readerNodeY(const PlotTree& tree, int count) {
  std::vector<double> y;
  for (int i = 0; i < count; ++i) y.push_back(tree.nodes[i]->y);
  return y;
}

TEST(ComputeLayout, TipsAreEvenlySpacedFromTheLeft) {
  PlotTree tree;
  readTreeText(tree, "(A,B,C);");
  computeLayout(tree, parametersFrom(""));
  EXPECT_EQ(tree.extent.tipCount, 3);
  EXPECT_DOUBLE_EQ(nodeWithLabel(tree, "A")->x, 0.0);
  EXPECT_DOUBLE_EQ(nodeWithLabel(tree, "B")->x, 0.5);
  EXPECT_DOUBLE_EQ(nodeWithLabel(tree, "C")->x, 1.0);
  EXPECT_EQ(nodeWithLabel(tree, "C")->labels.front()->tipNumber, 3);
}

TEST(ComputeLayout, BranchLengthsSumFromTheRoot) {
  PlotTree tree;
  readTreeText(tree, "((A:1,B:2):1,C:1);");
  computeLayout(tree, parametersFrom("VE G\nTI N\n"));
  // root, inner node, A, B, C at depths 0, 1, 2, 3, 1 of a range of 3.
  const std::vector<double> y = readerNodeY(tree, 5);
  EXPECT_DOUBLE_EQ(tree.extent.depthRange, 3.0);
  EXPECT_DOUBLE_EQ(y[0], 0.0);
  EXPECT_DOUBLE_EQ(y[1], 1.0 / 3);
  EXPECT_DOUBLE_EQ(y[2], 2.0 / 3);
  EXPECT_DOUBLE_EQ(y[3], 1.0);
  EXPECT_DOUBLE_EQ(y[4], 1.0 / 3);
  // Each label stands at its leaf's depth.
  EXPECT_DOUBLE_EQ(nodeWithLabel(tree, "B")->y, 1.0);
}

TEST(ComputeLayout, DepthsCountedFromRootOrTips) {
  // A is three levels down, C two, D one.
  PlotTree tree;
  readTreeText(tree, "(((A,B),C),D);");
  computeLayout(tree, parametersFrom("VE B\nTI N\n"));
  EXPECT_EQ(tree.extent.maxRootDepth, 3);
  EXPECT_DOUBLE_EQ(nodeWithLabel(tree, "C")->y, 2.0 / 3);
  EXPECT_DOUBLE_EQ(nodeWithLabel(tree, "D")->y, 1.0 / 3);
  EXPECT_DOUBLE_EQ(nodeWithLabel(tree, "A")->y, 1.0);

  readTreeText(tree, "(((A,B),C),D);");
  computeLayout(tree, parametersFrom("VE T\nTI N\n"));
  for (const char* leaf : {"A", "B", "C", "D"}) EXPECT_DOUBLE_EQ(nodeWithLabel(tree, leaf)->y, 1.0);
  EXPECT_DOUBLE_EQ(tree.root->y, 0.0);
}

TEST(ComputeLayout, InnerLabelBecomesTheLeftmostTipOfItsNode) {
  PlotTree tree;
  readTreeText(tree, "((A,B)X,C);");
  computeLayout(tree, parametersFrom(""));
  EXPECT_EQ(tree.extent.tipCount, 4);
  PlotNode* x = nodeWithLabel(tree, "X");
  EXPECT_TRUE(x->isLabelBranch);
  EXPECT_TRUE(x->isLeaf());
  EXPECT_EQ(x->parent->firstChild, x);
  EXPECT_EQ(x->labels.front()->tipNumber, 1);
  EXPECT_DOUBLE_EQ(x->x, 0.0);
  EXPECT_EQ(nodeWithLabel(tree, "A")->labels.front()->tipNumber, 2);
  EXPECT_TRUE(x->parent->labels.empty());
}

TEST(ComputeLayout, LabelLevelPutsLabelsOneLevelBelowTheirLeaf) {
  PlotTree tree;
  readTreeText(tree, "(A,(B,C));");
  computeLayout(tree, parametersFrom("VE B\nTI N\nPO Y\n"));
  PlotNode* a = nodeWithLabel(tree, "A");  // A's label node
  EXPECT_EQ(a->rootDepth, a->parent->rootDepth + 1);
  EXPECT_GT(a->y, a->parent->y);

  readTreeText(tree, "(A,(B,C));");
  computeLayout(tree, parametersFrom("VE B\nTI N\nPO N\n"));
  a = nodeWithLabel(tree, "A");
  EXPECT_EQ(a->rootDepth, a->parent->rootDepth);
  EXPECT_DOUBLE_EQ(a->y, a->parent->y);
}

TEST(ComputeLayout, StraightLinePlacementFollowsTheFartherExtremeTip) {
  // Tips at 0, 1/3, 2/3 and 1; depths 1/3 per level.
  PlotTree tree;
  readTreeText(tree, "(((,),),);");
  computeLayout(tree, parametersFrom("VE B\nTI N\nHO S\n"));
  EXPECT_DOUBLE_EQ(tree.root->x, 0.5);
  // The root's first child heads for the leftmost tip (0.5 away, against
  // 1/6 for the rightmost), and so does its first child on the same line.
  EXPECT_DOUBLE_EQ(tree.nodes[1]->x, 1.0 / 3);
  EXPECT_DOUBLE_EQ(tree.nodes[2]->x, 1.0 / 6);
  // With HO N the same nodes sit midway between their first and last child.
  readTreeText(tree, "(((,),),);");
  computeLayout(tree, parametersFrom("VE B\nTI N\nHO N\n"));
  EXPECT_DOUBLE_EQ(tree.nodes[2]->x, 1.0 / 6);
  EXPECT_DOUBLE_EQ(tree.nodes[1]->x, (1.0 / 6 + 2.0 / 3) / 2);
}

TEST(FitToPage, WidthFollowsTheLabelsWhenNotKept) {
  PlotTree tree;
  readTreeText(tree, "(A,B,C,D,E,F,G,H,I,J,K);");
  PlotParameters p = parametersFrom("WI N\nLH 0.5\nSP 1.0\n");
  EXPECT_DOUBLE_EQ(p.fitSpacing, 0.375);
  computeLayout(tree, p);
  fitToPage(tree, p, nullptr);
  EXPECT_DOUBLE_EQ(p.treeWidth, 8.75);
}

TEST(FitToPage, KeptWidthShrinksLabelsThatDoNotFit) {
  PlotTree tree;
  readTreeText(tree, "(A,B,C,D,E,F,G,H,I,J,K);");
  PlotParameters p = parametersFrom("TW 4.375\nLH 0.5\nSP 1.0\n");
  computeLayout(tree, p);
  fitToPage(tree, p, nullptr);
  EXPECT_DOUBLE_EQ(p.fitLabelHeight, 0.25);
  EXPECT_DOUBLE_EQ(p.fitSpacing, 0.1875);

  PlotParameters wide = parametersFrom("TW 20\nLH 0.5\nSP 1.0\n");
  readTreeText(tree, "(A,B,C,D,E,F,G,H,I,J,K);");
  computeLayout(tree, wide);
  fitToPage(tree, wide, nullptr);
  EXPECT_DOUBLE_EQ(wide.fitLabelHeight, 0.5);
  EXPECT_DOUBLE_EQ(wide.fitSpacing, 1.5);
}

TEST(FitToPage, WithoutScalingTheDrawingKeepsItsCentimetres) {
  PlotTree tree;
  readTreeText(tree, "((a:1,b:1):1,c:2);");
  PlotParameters p = parametersFrom("PL L\nSI N\nXO O\nYO O\nXP 0\nYP 0\nTW 30\nTH 10\n");
  computeLayout(tree, p);
  fitToPage(tree, p, nullptr);
  EXPECT_DOUBLE_EQ(tree.extent.scale, 1.0);
  // The rightmost tip lies 30 cm from the leftmost, beyond the 15.24 cm paper.
  const PlotNode* a = nodeWithLabel(tree, "a");
  const PlotNode* c = nodeWithLabel(tree, "c");
  EXPECT_NEAR(c->x - a->x, 30 * p.xUnits, 1e-9);
  EXPECT_GT(c->x, p.xSize * p.xUnits);
}

TEST(FitToPage, ScaledDrawingFillsThePaperAndIsCentred) {
  PlotTree tree;
  readTreeText(tree, "((a:1,b:1):1,c:2);");
  PlotParameters p = parametersFrom("PL L\n");
  computeLayout(tree, p);
  fitToPage(tree, p, nullptr);
  const TreeExtent& e = tree.extent;
  const bool tall = e.height >= e.width * p.ySize / p.xSize;
  if (tall) {
    EXPECT_NEAR(e.height, p.ySize * p.xUnits, 1e-6);
  } else {
    EXPECT_NEAR(e.width, p.xSize * p.xUnits, 1e-6);
  }
  EXPECT_NEAR((e.minX + e.maxX) / 2 * e.scale + e.originX, p.xPos, 1e-9);
  EXPECT_NEAR((e.minY + e.maxY) / 2 * e.scale + e.originY, p.yPos, 1e-9);
}

// A one-tip tree keeps the label size of a one-tip tree, whether or not its
// tip stands above the root: the label does not grow to fill the page.
TEST(FitToPage, OneTipLabelKeepsItsSize) {
  double heights[2] = {0, 0};
  int i = 0;
  for (const char* parameters : {"PL L\n", "PL L\nTI N\n"}) {
    PlotTree tree;
    readTreeText(tree, "A;");
    PlotParameters p = parametersFrom(parameters);
    computeLayout(tree, p);
    fitToPage(tree, p, nullptr);
    heights[i++] = tree.extent.labelHeight;
  }
  EXPECT_NEAR(heights[1], heights[0], 0.05 * heights[0]);
  EXPECT_LT(heights[1], 0.05 * 22.86 * 28.35);  // a few percent of the paper
}

struct ScaleCase {
  const char* parameters;
  const char* tree;
  std::vector<std::string> numbers;
};

// The scale bar: round ticks over the depth range, numbered from the tips
// (VE G) or by position (VE V), beside the first tip and inside the drawing.
TEST(FitToPage, ScaleBarTicks) {
  const std::vector<ScaleCase> cases = {
      {"PL L\nVE G\nSC Y\n", "((a:1,b:1):1,c:2);", {"0.0", "0.5", "1.0", "1.5", "2.0"}},
      {"PL L\nVE G\nSC Y\n", "((a:30,b:30):57,c:87);", {"0", "20", "40", "60", "80"}},
      {"PL L\nVE G\nSC Y\n",
       "((a:1e-3,b:1e-3):2e-3,c:3e-3);",
       {"0.0000", "0.0005", "0.0010", "0.0015", "0.0020", "0.0025", "0.0030"}},
      {"PL L\nVE V\nSC Y\n", "((a:0,b:0):5,c:0):12;", {"0", "2", "4", "6", "8", "10", "12"}},
      {"PL L\nVE D\nSC Y\n", "((a:1,b:1):1,c:2);", {}},  // no branch-length units
      {"PL L\nVE G\n", "((a:1,b:1):1,c:2);", {}},        // off by default
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(std::string(c.parameters) + c.tree);
    PlotTree tree;
    readTreeText(tree, c.tree);
    PlotParameters p = parametersFrom(c.parameters);
    computeLayout(tree, p);
    fitToPage(tree, p, nullptr);
    std::vector<std::string> numbers;
    for (const ScaleBarNumber& n : tree.scaleBar.numbers) numbers.push_back(n.text);
    EXPECT_EQ(numbers, c.numbers);
    if (c.numbers.empty()) continue;
    ASSERT_EQ(tree.scaleBar.lines.size(), c.numbers.size() + 1);  // the axis and the ticks
    const auto& axis = tree.scaleBar.lines.front();
    const double xu = p.xUnits;
    const TreeExtent& e = tree.extent;
    // Everything lies inside the drawing's box (device units).
    for (const auto& l : tree.scaleBar.lines) {
      for (int k = 0; k < 4; k += 2) {
        EXPECT_GE(l[k], (e.minX * e.scale + e.originX) * xu - 1e-6);
        EXPECT_LE(l[k + 1], (e.maxY * e.scale + e.originY) * xu + 1e-6);
      }
    }
    // The axis runs left of every node, along the depth direction.
    EXPECT_DOUBLE_EQ(axis[0], axis[2]);
    for (const PlotNode* n : tree.nodes) EXPECT_LT(axis[0], n->x);
  }
  // With VE G the tick of 0 lies at the tips and the largest at the root.
  PlotTree tree;
  readTreeText(tree, "((a:1,b:1):1,c:2);");
  PlotParameters p = parametersFrom("PL L\nVE G\nSC Y\nTI N\n");
  computeLayout(tree, p);
  fitToPage(tree, p, nullptr);
  const auto& zero = tree.scaleBar.lines[1];
  const auto& two = tree.scaleBar.lines.back();
  EXPECT_NEAR(zero[1], nodeWithLabel(tree, "a")->y, 1e-6);
  EXPECT_NEAR(two[1], tree.root->y, 1e-6);
}

TEST(FitToPage, RotationTurnsTheDrawingClockwise) {
  const std::string tree_text = "((a:1,b:1):1,c:2);";
  const std::string common = "PL L\nSI N\nXO O\nYO O\nXP 0\nYP 0\n";
  PlotTree plain, turned;
  readTreeText(plain, tree_text);
  readTreeText(turned, tree_text);
  PlotParameters p0 = parametersFrom(common);
  PlotParameters p90 = parametersFrom(common + "RO 90\n");
  computeLayout(plain, p0);
  computeLayout(turned, p90);
  fitToPage(plain, p0, nullptr);
  fitToPage(turned, p90, nullptr);
  for (std::size_t i = 0; i < plain.nodes.size(); ++i) {
    EXPECT_NEAR(turned.nodes[i]->x, plain.nodes[i]->y, 1e-9);
    EXPECT_NEAR(turned.nodes[i]->y, -plain.nodes[i]->x, 1e-9);
  }
}

TEST(FitToPage, UnrotatedLabelsRunAlongTheDepthAxisCentredOnTheirTip) {
  std::istringstream fontText(" I 73 21 8\n-1456 1435 -12035\n  32 21 16\n-12635\n");
  StrokeFont font;
  ASSERT_EQ(font.load(fontText).ioResult, 0);
  PlotTree tree;
  readTreeText(tree, "(A:1,B:1)I;");
  PlotParameters p = parametersFrom("PL L\nVE G\n");
  computeLayout(tree, p);
  fitToPage(tree, p, &font);
  PlotNode* label = nodeWithLabel(tree, "I");
  const double anchorX = label->labels.front()->anchorX;
  const double anchorY = label->labels.front()->anchorY;
  // The anchor is half a label height beside the tip and beyond it.
  EXPECT_NEAR(anchorX - label->x, tree.extent.labelHeight / 2, 1e-9);
  EXPECT_GT(anchorY, label->y);
  RecordingPen pen;
  double ox = anchorX, oy = anchorY;
  font.drawText("I", ox, oy, tree.extent.labelHeight, p.labelAngle, pen);
  // The stroke of "I" (from the top of the character to its baseline) is
  // perpendicular to the tip axis and centred on the tip.
  ASSERT_EQ(pen.moves.size(), 3u);
  EXPECT_NEAR(pen.moves[0].y, pen.moves[1].y, 1e-9);
  EXPECT_NEAR(pen.moves[1].x, anchorX, 1e-9);
  EXPECT_NEAR(pen.moves[0].x, anchorX - tree.extent.labelHeight, 1e-9);
  EXPECT_NEAR((pen.moves[0].x + pen.moves[1].x) / 2, label->x, 1e-9);
  EXPECT_GT(oy, anchorY);
}

TEST(Layout, DegenerateTreesGiveFiniteDrawings) {
  struct Case {
    const char* tree;
    const char* parameters;
  };
  const Case cases[] = {
      {"(A);", ""},                            // one tip
      {"A;", "VE T\n"},                        // one node
      {"(A,B);", "VE V\nTI N\n"},              // depth range 0
      {"(A:1,B:1):1;", "VE G\nTI N\n"},        // equal depths but not at the root
      {"((A:0,B:1):0,C:1);", "VE V\nTI N\n"},  // straight line to a tip at the parent's depth
      {";", ""},                               // an empty tree
  };
  for (const Case& c : cases) {
    for (const char* style : {"DR S\n", "DR R\n"}) {
      PlotTree tree;
      readTreeText(tree, c.tree);
      PlotParameters p = parametersFrom(std::string("PL L\n") + c.parameters + style);
      computeLayout(tree, p);
      fitToPage(tree, p, nullptr);
      RecordingPen pen;
      drawBranches(tree, p.drawing, pen);
      for (const auto& m : pen.moves) {
        EXPECT_TRUE(std::isfinite(m.x) && std::isfinite(m.y)) << c.tree << " " << style;
      }
      for (const NodeLabel* l : tree.labels) {
        EXPECT_TRUE(std::isfinite(l->anchorX) && std::isfinite(l->anchorY)) << c.tree;
      }
      EXPECT_TRUE(std::isfinite(tree.extent.scale)) << c.tree;
    }
  }
}

TEST(Layout, StraightLineTargetAtTheParentsDepthKeepsTheChildrenMidpoint) {
  PlotTree tree;
  readTreeText(tree, "((A:0,B:1):0,C:1);");
  computeLayout(tree, parametersFrom("VE V\nTI N\nHO S\n"));
  const PlotNode* inner = tree.nodes[1];
  // Its target is A (at the root's depth): it keeps the midpoint of A and B.
  EXPECT_DOUBLE_EQ(inner->x, 0.25);
}

TEST(Layout, SingleTipStandsUnderItsAncestors) {
  PlotTree tree;
  readTreeText(tree, "((A));");
  PlotParameters p = parametersFrom("PL L\n");
  computeLayout(tree, p);
  for (const PlotNode* n : tree.nodes) EXPECT_DOUBLE_EQ(n->x, 0.0);
  fitToPage(tree, p, nullptr);
  const NodeLabel* a = tree.labels.front();
  EXPECT_NEAR(a->anchorX - nodeWithLabel(tree, "A")->x, tree.extent.labelHeight / 2, 1e-9);
}

TEST(DrawBranches, StraightAndRectangularStyles) {
  // Unit positions are enough to see the order of the moves.
  PlotTree tree;
  readTreeText(tree, "((,),);");
  computeLayout(tree, parametersFrom("VE B\nTI N\nHO F\nDR R\n"));
  RecordingPen straight;
  drawBranches(tree, 'S', straight);
  EXPECT_EQ(straight.text(),
            "U 0.50,0.00\nD 0.25,0.50\n"  // root to the inner node
            "U 0.25,0.50\nD 0.00,1.00\n"  // inner node to its tips
            "U 0.25,0.50\nD 0.50,1.00\n"
            "U 0.50,0.00\nD 1.00,0.50\n");  // root to the third tip
  RecordingPen rectangular;
  drawBranches(tree, 'R', rectangular);
  EXPECT_EQ(rectangular.text(),
            // first child: crossbar from the last child's corner, then down
            "U 1.00,0.00\nD 0.25,0.00\nD 0.25,0.50\n"
            "U 0.50,0.50\nD 0.00,0.50\nD 0.00,1.00\n"
            "U 0.50,0.50\nD 0.50,1.00\n"
            "U 1.00,0.00\nD 1.00,0.50\n");
}

}  // namespace
}  // namespace klados
