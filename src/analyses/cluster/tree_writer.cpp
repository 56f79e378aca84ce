/*
 * Walks a ClusterTree depth first, left before right, on an explicit stack, producing a bracketed
 * description with branch lengths, a list of leaves in tree order, or both in one pass. The text
 * functions and the file writer all go through traverseTree.
 */
#include "analyses/cluster/tree_writer.h"

#include <cstdio>
#include <vector>

namespace zk {

namespace {

// One frame of the explicit stack; stage says which children of an inner node have been written.
struct Step {
  const ClusterNode* node;
  int stage;  // 0: not entered; 1: group 1 written; 2: group 2 written
};

// A child at 1.0 under a parent at 3.0 gives 2.0 on distances and -2.0 on similarities.
double branchLength(const ClusterNode& parent, const ClusterNode& child, bool similarities) {
  return similarities ? child.height - parent.height : parent.height - child.height;
}

void appendOrderLine(std::string& out, const ClusterNode& leaf) {
  const std::string& label = leaf.label;
  // Shorter labels are padded on the left to kClusterLabelLength; longer ones are written whole.
  if (label.size() < kClusterLabelLength) out.append(kClusterLabelLength - label.size(), ' ');
  out += label;
  out += ' ';
  out += std::to_string(leaf.objectNumber);
  out += '\n';
}

}  // namespace

std::string branchLengthText(double length) {
  char buffer[400];  // the largest double has 309 digits before the point
  // Negative zero compares equal to 0.0 and is replaced by it, so it prints "0.00" rather than
  // "-0.00".
  std::snprintf(buffer, sizeof buffer, "%4.2f", length == 0.0 ? 0.0 : length);
  return buffer;
}

void traverseTree(const ClusterTree& tree, bool similarities, std::string* description,
                  std::string* order) {
  if (description != nullptr) description->clear();
  if (order != nullptr) order->clear();
  const ClusterNode* root = tree.root();
  if (root == nullptr) return;

  std::vector<Step> stack;
  stack.push_back({root, 0});
  while (!stack.empty()) {
    Step& step = stack.back();
    const ClusterNode& node = *step.node;
    if (node.isLeaf()) {
      if (description != nullptr) *description += node.label;
      if (order != nullptr) appendOrderLine(*order, node);
      stack.pop_back();
      continue;
    }
    switch (step.stage) {
      case 0:
        if (description != nullptr) *description += '(';
        // The stage is set before the push, since push_back may reallocate the stack and leave
        // step dangling.
        step.stage = 1;
        stack.push_back({node.left, 0});
        break;
      case 1:
        if (description != nullptr) {
          *description += ':';
          *description += branchLengthText(branchLength(node, *node.left, similarities));
          *description += ',';
        }
        step.stage = 2;
        stack.push_back({node.right, 0});
        break;
      default:
        if (description != nullptr) {
          *description += ':';
          *description += branchLengthText(branchLength(node, *node.right, similarities));
          *description += ')';
        }
        stack.pop_back();
        break;
    }
  }
  // The semicolon ends a non-empty tree only; an empty tree leaves both outputs cleared.
  if (description != nullptr) *description += ';';
}

std::string treeDescriptionText(const ClusterTree& tree, bool similarities) {
  std::string text;
  traverseTree(tree, similarities, &text, nullptr);
  return text;
}

std::string treeOrderText(const ClusterTree& tree) {
  std::string text;
  // The similarity flag affects only branch lengths, which the order text never uses.
  traverseTree(tree, false, nullptr, &text);
  return text;
}

int writeTreeDescription(const ClusterTree& tree, bool similarities, platform::OutputFile& file) {
  return file.write(treeDescriptionText(tree, similarities));
}

}  // namespace zk
