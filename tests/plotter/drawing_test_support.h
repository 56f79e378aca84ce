// Helpers for the layout, font and device tests: trees and parameters from
// text, and a pen that records its moves.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "plotter/console.h"
#include "plotter/parameters.h"
#include "plotter/pen.h"
#include "plotter/tree.h"
#include "plotter/tree_reader.h"

namespace klados::testing {

// Reads the first tree of `text` into `tree` (released first).
inline void readTreeText(PlotTree& tree, const std::string& text, bool negativeLengths = false) {
  tree.release();
  std::istringstream in(text);
  std::istringstream keys;
  std::ostringstream out;
  Console console(keys, out, false, false);
  TreeFile file(in);
  TreeReadOptions options;
  options.negativeLengths = negativeLengths;
  ASSERT_TRUE(readTree(file, options, tree, console)) << text;
}

// Parameters as a parameter file of `lines` gives them, with the label size
// restored as the flow does before each tree.
inline PlotParameters parametersFrom(const std::string& lines) {
  PlotParameters p = defaultParameters();
  std::istringstream in(lines);
  std::istringstream keys;
  std::ostringstream out;
  Console console(keys, out, false, false);
  const ParameterResult r = readParameters(in, p, console, [](char) {
    return ScreenProbe{true, 639, 479, ""};
  });
  EXPECT_TRUE(r.ok()) << out.str();
  p.restoreLabelSize();
  return p;
}

// Records pen moves as "U x,y" / "D x,y" with two decimals.
class RecordingPen : public Pen {
 public:
  struct Move {
    bool down;
    double x, y;
  };
  std::vector<Move> moves;

  void movePen(bool down, double x, double y) override { moves.push_back({down, x, y}); }

  std::string text() const {
    std::string s;
    char buf[64];
    for (const Move& m : moves) {
      std::snprintf(buf, sizeof buf, "%s %.2f,%.2f\n", m.down ? "D" : "U", m.x + 0.0, m.y + 0.0);
      s += buf;
    }
    return s;
  }
};

// The node carrying `label` (before label nodes are added) or the label node
// made for it (after).
inline PlotNode* nodeWithLabel(const PlotTree& tree, const std::string& label) {
  for (PlotNode* n : tree.nodes) {
    for (const NodeLabel* l : n->labels) {
      if (l->text == label) return n;
    }
  }
  ADD_FAILURE() << "no node with label " << label;
  return nullptr;
}

}  // namespace klados::testing
