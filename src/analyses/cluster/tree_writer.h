// The two files a cluster tree is written to, both filled in one depth-first
// walk from the root that visits group 1 (left) before group 2 (right):
//
// Tree description file (read by the tree plotter): the whole tree on one
// line with no line end after it,
//   tree = node-text ";"
//   node-text of a fusion = "(" child ":" length "," child ":" length ")"
//   child = the leaf's label, or the child fusion's node-text
// Labels are written as they are (at most 8 characters, no quoting). A
// length is fixed-point with exactly two decimals in a field of at least 4
// characters (0.50, 12.50, -0.10): height(parent) - height(child) on
// distances, height(child) - height(parent) on similarities, leaves having
// height 0 (distances) or the top of the matrix's scale (similarities: 100
// for percentages, else 1; see ClusterTree::setSimilarityScale), so the
// branches of percent similarity trees are not negative. A tree of one object, which has
// no fusion, is written as its label and ";".
//
// Tree order file: one line per leaf in the order the walk meets them: the
// label right-aligned in 8 columns, one space, the object number (its
// position in the input matrix) without leading blanks, and a line end.
//
// The walk keeps its own stack, so trees of any depth are written.
#pragma once
#include <string>

#include "analyses/cluster/cluster_tree.h"
#include "platform/files.h"

namespace zk {

// A branch length as the description file writes it: "%4.2f", "0.00" for -0.
[[nodiscard]] std::string branchLengthText(double length);

// One walk of the tree from its root; each text wanted (not null) is
// replaced by the file's content. An empty tree gives empty texts.
void traverseTree(const ClusterTree& tree, bool similarities, std::string* description,
                  std::string* order);

// The content of the tree description file.
[[nodiscard]] std::string treeDescriptionText(const ClusterTree& tree, bool similarities);
// The content of the tree order file.
[[nodiscard]] std::string treeOrderText(const ClusterTree& tree);

// Writes the tree description to the open file; returns the I/O result.
[[nodiscard]] int writeTreeDescription(const ClusterTree& tree, bool similarities,
                                       platform::OutputFile& file);

}  // namespace zk
