/*
 * Hands out the nodes and labels of one tree from storage the tree owns, reusing those that
 * release() placed on the free lists. New storage is made only when the matching free list is
 * empty, so the pointers from one tree are reused by the next.
 */
#include "plotter/tree.h"

namespace klados {

PlotTree::PlotTree() = default;
PlotTree::~PlotTree() = default;

PlotNode* PlotTree::newNode() {
  PlotNode* node;
  if (!freeNodes_.empty()) {
    node = freeNodes_.back();
    freeNodes_.pop_back();
    // The reused node's label vector is cleared but kept, so its capacity survives the reset of
    // the node to its defaults.
    std::vector<NodeLabel*> keep = std::move(node->labels);  // keeps its capacity
    *node = PlotNode{};
    keep.clear();
    node->labels = std::move(keep);
  } else {
    nodeStore_.push_back(std::make_unique<PlotNode>());
    node = nodeStore_.back().get();
  }
  nodes.push_back(node);
  // Numbers follow the position in nodes, so nodes[i]->number is i + 1.
  node->number = static_cast<int>(nodes.size());
  return node;
}

NodeLabel* PlotTree::newLabel() {
  NodeLabel* label;
  if (!freeLabels_.empty()) {
    label = freeLabels_.back();
    freeLabels_.pop_back();
    label->text.clear();
    label->tipNumber = 0;
    label->anchorX = 0;
    label->anchorY = 0;
  } else {
    labelStore_.push_back(std::make_unique<NodeLabel>());
    label = labelStore_.back().get();
  }
  labels.push_back(label);
  return label;
}

// The stores keep owning every object, so nothing is freed; all nodes and labels only become
// available again to newNode and newLabel.
void PlotTree::release() {
  freeNodes_.insert(freeNodes_.end(), nodes.begin(), nodes.end());
  freeLabels_.insert(freeLabels_.end(), labels.begin(), labels.end());
  nodes.clear();
  labels.clear();
  root = nullptr;
  hasLabels = false;
  extent = TreeExtent{};
  scaleBar = ScaleBar{};
}

}  // namespace klados
