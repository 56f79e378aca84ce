/*
 * Builds the fusion tree in one block of 2n - 1 nodes: leaves first, in input order, then one node
 * per fusion. Each new fusion node becomes the root.
 */
#include "analyses/cluster/cluster_tree.h"

#include <cassert>

namespace zk {

std::string fusionNodeLabel(int k) {
  std::string label = "NODE " + std::to_string(k);
  if (label.size() > kClusterLabelLength) label.resize(kClusterLabelLength);
  return label;
}

void ClusterTree::start(int objects) {
  clear();
  if (objects <= 0) return;
  objects_ = objects;
  // For n = 4 this makes 7 nodes; the root is leaf 1 until the first fusion.
  nodes_ = std::make_unique<ClusterNode[]>(static_cast<std::size_t>(2 * objects - 1));
  root_ = &nodes_[0];
}

void ClusterTree::setLeaf(int object, std::string_view label, bool similarities) {
  ClusterNode& leaf = nodes_[object - 1];
  leaf.label = std::string(label.substr(0, kClusterLabelLength));
  leaf.height = similarities ? 1.0 : 0.0;
  leaf.objectNumber = object;
}

void ClusterTree::setSimilarityScale(double largestSimilarity) {
  // A largest similarity of 57 puts every leaf at 100, while 0.8 puts them at 1.
  const double top = largestSimilarity > 1 ? 100.0 : 1.0;
  for (int i = 0; i < objects_; ++i) nodes_[i].height = top;
}

const ClusterNode& ClusterTree::addFusion(const ClusterNode* left, const ClusterNode* right,
                                          double height) {
  assert(fusions_ < objects_ - 1);
  ++fusions_;
  // Fusion k sits at index n + k - 1; with n = 4, fusion 1 is at index 4, just after the leaves.
  ClusterNode& node = nodes_[objects_ + fusions_ - 1];
  node.left = left;
  node.right = right;
  node.label = fusionNodeLabel(fusions_);
  node.height = height;
  node.objectNumber = 0;
  root_ = &node;
  return node;
}

void ClusterTree::clear() {
  nodes_.reset();
  objects_ = 0;
  fusions_ = 0;
  root_ = nullptr;
}

}  // namespace zk
