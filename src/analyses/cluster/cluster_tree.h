// The tree of pairwise fusions that agglomerative clustering builds: one
// leaf per object and one node per fusion, 2n - 1 nodes for n objects.
//
// All nodes of a tree live in one block owned by the ClusterTree, so the
// links between them do not own anything and releasing a tree (however deep:
// chained fusions make it n - 1 levels deep) needs no recursion.
#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace zk {

// Labels of objects and fusion nodes keep at most this many characters.
inline constexpr std::size_t kClusterLabelLength = 8;

struct ClusterNode {
  const ClusterNode* left = nullptr;   // group 1 of the fusion (cluster A); null for a leaf
  const ClusterNode* right = nullptr;  // group 2 (cluster B); null for a leaf
  std::string label;                   // object label, or "NODE k" cut to 8 characters
  double height = 0;     // leaf: 0.0 distances, 1.0 or 100.0 similarities; node: fusion level
  int objectNumber = 0;  // leaf: 1..n (position in the input); node: 0

  bool isLeaf() const { return left == nullptr && right == nullptr; }
};

// The label of fusion node k: "NODE " and k in decimal, cut to 8 characters,
// so node 1000 is labelled like node 100.
[[nodiscard]] std::string fusionNodeLabel(int k);

class ClusterTree {
 public:
  ClusterTree() = default;
  ClusterTree(ClusterTree&&) noexcept = default;
  ClusterTree& operator=(ClusterTree&&) noexcept = default;

  // Starts a tree of `objects` leaves: leaf i has `labels[i - 1]` (cut to 8
  // characters), the leaf height of the similarity flag and object number
  // i. There is no fusion yet; the root is leaf 1 (none when objects is 0).
  template <class Labels>
  void makeLeaves(int objects, const Labels& labels, bool similarities) {
    start(objects);
    for (int i = 1; i <= objects; ++i)
      setLeaf(i, labels[static_cast<std::size_t>(i - 1)], similarities);
  }

  // Similarity trees: the leaves stand at the top of the matrix's scale, so
  // that no branch of the tree file runs below its leaves: 100 when the
  // largest similarity in the matrix exceeds 1 (percentages), else 1.
  void setSimilarityScale(double largestSimilarity);

  // Makes fusion node k = fusions() + 1 over `left` and `right` at `height`;
  // it becomes the root.
  const ClusterNode& addFusion(const ClusterNode* left, const ClusterNode* right, double height);

  int objects() const { return objects_; }
  int fusions() const { return fusions_; }
  // The whole tree has been built: n - 1 fusions made.
  bool complete() const { return objects_ > 0 && fusions_ == objects_ - 1; }
  // Leaf of object i (1..n) and fusion node k (1..fusions()).
  const ClusterNode& leaf(int object) const { return nodes_[object - 1]; }
  const ClusterNode& fusion(int k) const { return nodes_[objects_ + k - 1]; }
  // The last fusion node made, or leaf 1 before any fusion; null when empty.
  const ClusterNode* root() const { return root_; }

  // Releases every node.
  void clear();

 private:
  void start(int objects);
  void setLeaf(int object, std::string_view label, bool similarities);

  std::unique_ptr<ClusterNode[]> nodes_;  // leaves 1..n, then fusion nodes 1..n-1
  int objects_ = 0;
  int fusions_ = 0;
  const ClusterNode* root_ = nullptr;
};

}  // namespace zk
