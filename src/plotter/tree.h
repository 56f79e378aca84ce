// The in-memory dendrogram that the tree reader builds and the layout fills.
//
// A tree file holds trees in nested-parentheses notation, each ending with
// ";". The reader (tree_reader.h) makes one PlotNode per node, in reading
// order, and one NodeLabel per label word. The layout adds label nodes, sets
// depths and coordinates and places the labels. A PlotTree owns its nodes and
// labels; release() returns them to free lists so the next tree reuses them.
//
// There is no fixed cap on the number of nodes or labels of a tree: they are
// limited only by memory.
#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace klados {

// Labels, translation keys and values keep at most this many characters;
// further characters are read and dropped.
inline constexpr std::size_t kMaxLabelText = 100;

// One label line. The reader sets the text; the layout sets the rest.
struct NodeLabel {
  std::string text;    // at most kMaxLabelText characters, "_" already turned to blanks
  int tipNumber = 0;   // rank of the label's leaf counted from the left, 1-based
  double anchorX = 0;  // anchor of the label's first character (cm, then device units);
  double anchorY = 0;  // label drawing advances it to the end of the last character

  std::size_t length() const { return text.size(); }
};

struct PlotNode {
  // Links (reader).
  PlotNode* parent = nullptr;       // null for the root
  PlotNode* nextSibling = nullptr;  // null for the last child
  PlotNode* firstChild = nullptr;   // null for a leaf
  PlotNode* lastChild = nullptr;    // null for a leaf
  // Extreme leaves of the subtree (layout).
  PlotNode* leftmostTip = nullptr;
  PlotNode* rightmostTip = nullptr;

  int number = 0;     // 1-based creation order within the tree (reader; label nodes: layout)
  int tipDepth = 0;   // levels down to the deepest tip (layout)
  int rootDepth = 0;  // levels up to the root (layout)

  // Branch length or position after ":" (reader, 0 when none was given); the
  // layout overwrites it with the node's depth value.
  double length = 0;
  double x = 0;  // plot coordinates (layout)
  double y = 0;
  double cornerX = 0;  // corner point of rectangular drawing: own x, parent's y (layout)
  double cornerY = 0;

  bool isTip = false;          // layout: the node's tip-axis position is fixed
  bool isLabelBranch = false;  // layout: a node made to carry one label line

  // Label lines of this node in reading order (they belong to the tree's label table).
  std::vector<NodeLabel*> labels;

  bool isLeaf() const { return firstChild == nullptr; }
};

// Figures of one tree that the layout computes and the devices use.
struct TreeExtent {
  int tipCount = 0;         // T: tips after label nodes have been added
  int maxRootDepth = 0;     // D: the greatest rootDepth
  double depthRange = 0;    // R: greatest minus smallest depth value
  double minX = 1000000.0;  // bounding box of everything drawn
  double maxX = -1000000.0;
  double minY = 1000000.0;
  double maxY = -1000000.0;
  double width = 0;   // W = maxX - minX (scaled to device units at the end of fitting)
  double height = 0;  // H = maxY - minY (likewise)
  double scale = 1;
  double originX = 0;  // xo, yo
  double originY = 0;
  // Depth values (layout): the root's and the smallest and largest of all nodes.
  double rootDepthValue = 0;
  double minDepthValue = 0;
  double maxDepthValue = 0;
  double labelHeight = 0;  // LH' in device units after fitting
  double lineWidth1 = 0;   // 0.2 x LH'
  double lineWidth2 = 0;   // 0.1 x LH'
};

// The scale bar ("SC" Y): an axis along the depth direction with round
// ticks in branch-length units and their numbers, placed by fitToPage (in
// device units afterwards). Empty when no bar is drawn.
struct ScaleBarNumber {
  std::string text;
  double x = 0;  // origin of the first character
  double y = 0;
};
struct ScaleBar {
  std::vector<std::array<double, 4>> lines;  // x0, y0, x1, y1: the axis, then the ticks
  std::vector<ScaleBarNumber> numbers;
  double textHeight = 0;  // height of the numbers
  double textAngle = 0;   // their writing direction (radians, as the font takes it)
  bool empty() const { return lines.empty(); }
};

// One tree: its root, its node table in creation order, its label table in
// reading order and the layout figures. Pointers stay valid until release().
class PlotTree {
 public:
  PlotTree();
  ~PlotTree();
  PlotTree(const PlotTree&) = delete;
  PlotTree& operator=(const PlotTree&) = delete;

  PlotNode* root = nullptr;
  std::vector<PlotNode*> nodes;    // every node, nodes[i]->number == i + 1
  std::vector<NodeLabel*> labels;  // every label line in reading order
  bool hasLabels = false;          // some node has received a label
  TreeExtent extent;
  ScaleBar scaleBar;

  std::size_t nodeCount() const { return nodes.size(); }
  std::size_t labelCount() const { return labels.size(); }

  // A fresh node (all fields at their defaults), numbered and appended to
  // `nodes`; taken from the free list when possible. Not linked anywhere.
  PlotNode* newNode();
  // A fresh label line appended to `labels` (not attached to a node).
  NodeLabel* newLabel();
  // Returns every node and label to the free lists and empties the tree.
  void release();

 private:
  std::vector<std::unique_ptr<PlotNode>> nodeStore_;
  std::vector<std::unique_ptr<NodeLabel>> labelStore_;
  std::vector<PlotNode*> freeNodes_;
  std::vector<NodeLabel*> freeLabels_;
};

// A label translation entry: a label read equal to `key` is replaced by `value`.
struct TranslationEntry {
  std::string key;    // at most kMaxLabelText characters
  std::string value;  // at most kMaxLabelText characters
};
using TranslationTable = std::vector<TranslationEntry>;  // in file order

}  // namespace klados
