// Tree layout: where every node, branch and label of a dendrogram goes.
//
// computeLayout turns a freshly read tree into unit coordinates: x along the
// tip axis in [0, 1] (tips evenly spaced from the left) and y along the depth
// axis (root 0, tips usually 1), after giving every label line a leaf of its
// own (a label node, the first children of the node that carried it).
// fitToPage then places the labels, scales the tree to TH x TW cm, rotates it
// by RO, fits it to the plotting area and converts everything to device units
// (both axes in X units; the devices apply YU / XU). drawBranches emits the
// pen moves for the branches in the chosen style.
//
// Each phase is a single walk of the tree (iterative, so deep trees cannot
// exhaust the stack).
//
// Degenerate trees: a single tip stands at x = 0 with its chain of ancestors
// above it and needs no fitting of the labels to the width; a depth range of
// 0 puts every node at y = 0 (tips at 1 when TI is Y); a node whose
// straight-line target tip has its parent's depth keeps the midpoint of its
// first and last child; a drawing without extent (W = H = 0) keeps scale 1.
// A tree of one tip is fitted as if it spanned the full tree height, so its
// label keeps the size of a one-tip tree's label instead of filling the page.
//
// Scale bar ("SC" Y, for depth values read from the file: VE G or V): an
// axis beside the first tip along the whole depth range, with ticks at round
// values (1, 2 or 5 times a power of ten, about five of them) and their
// numbers in the stroke font, written along the tip axis. With VE G the
// numbers count from the farthest tip (0) towards the root, so a cluster
// tree's axis reads as its fusion levels on distances; with VE V they are
// the positions themselves. The bar is part of the drawing's extent.
#pragma once
#include "plotter/parameters.h"
#include "plotter/pen.h"
#include "plotter/tree.h"

namespace klados {

class StrokeFont;

// Label nodes, depths (tipDepth, rootDepth), tip-axis positions x, depth
// values (kept in `length`), unit y, straight-line placement (HO S) and the
// corner points (DR R). Fills tree.extent.tipCount, maxRootDepth, depthRange.
void computeLayout(PlotTree& tree, const PlotParameters& p);

// Places the labels and fits the drawing to the paper. Uses and may reduce
// p.fitLabelHeight and p.fitSpacing (cm); with WI N sets p.treeWidth from
// them. `font` measures label widths (null: labels have no width). Fills the
// rest of tree.extent; afterwards nodes, corners and label anchors are in
// device units along X.
void fitToPage(PlotTree& tree, PlotParameters& p, const StrokeFont* font);

// The scale bar's lines and numbers ("SC" Y), drawn with `pen`; the numbers
// with `font` (none: the lines only). Origins are copied, nothing changes.
void drawScaleBar(const PlotTree& tree, const StrokeFont* font, Pen& pen);

// Pen moves for every branch, each node in preorder (the root draws
// nothing): style 'S' a straight line from the parent; 'R' for a first child
// the crossbar from the corner of the parent's last child, then down to the
// node; for other children from the node's corner to the node.
void drawBranches(const PlotTree& tree, char style, Pen& pen);

// The nodes of the tree in preorder (node, its first child's subtree, its
// next sibling), for callers that walk the tree the same way.
std::vector<PlotNode*> preorder(const PlotTree& tree);

}  // namespace klados
