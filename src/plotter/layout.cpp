#include "plotter/layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "plotter/font.h"

namespace klados {

std::vector<PlotNode*> preorder(const PlotTree& tree) {
  std::vector<PlotNode*> order;
  if (tree.root == nullptr) return order;
  order.reserve(tree.nodes.size());
  std::vector<PlotNode*> stack{tree.root};
  while (!stack.empty()) {
    PlotNode* n = stack.back();
    stack.pop_back();
    order.push_back(n);
    // Push the children last to first so the first child comes out first.
    std::vector<PlotNode*> children;
    for (PlotNode* c = n->firstChild; c != nullptr; c = c->nextSibling) children.push_back(c);
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
  return order;
}

namespace {

// Children before their parent, siblings left to right.
std::vector<PlotNode*> postorder(const PlotTree& tree) {
  std::vector<PlotNode*> order;
  if (tree.root == nullptr) return order;
  std::vector<PlotNode*> stack{tree.root};
  while (!stack.empty()) {
    PlotNode* n = stack.back();
    stack.pop_back();
    order.push_back(n);
    for (PlotNode* c = n->firstChild; c != nullptr; c = c->nextSibling) stack.push_back(c);
  }
  std::reverse(order.begin(), order.end());
  return order;
}

// Gives every label line of a node a leaf of its own, placed before the
// node's existing children in the order of the lines.
void addLabelNodes(PlotTree& tree, const PlotParameters& p) {
  for (PlotNode* n : postorder(tree)) {
    if (n->labels.empty()) continue;
    PlotNode* before = n->firstChild;
    PlotNode* previous = nullptr;
    for (NodeLabel* label : n->labels) {
      PlotNode* ln = tree.newNode();
      ln->parent = n;
      ln->isLabelBranch = true;
      ln->labels.push_back(label);
      if (p.vertical == 'V') ln->length = n->length;
      if (previous == nullptr) {
        n->firstChild = ln;
      } else {
        previous->nextSibling = ln;
      }
      previous = ln;
    }
    previous->nextSibling = before;
    if (before == nullptr) n->lastChild = previous;
    n->labels.clear();
  }
}

struct Transformed {
  double x, y;
};

class BoundingBox {
 public:
  explicit BoundingBox(TreeExtent& e) : e_(e) {}
  // transform(u, v, ox, oy, a), widening the box by the result.
  Transformed transform(double u, double v, double ox, double oy, double a) {
    const double c = std::cos(a);
    const double s = std::sin(a);
    const Transformed t{u * c + v * s + ox, oy - u * s + v * c};
    e_.minX = std::min(e_.minX, t.x);
    e_.maxX = std::max(e_.maxX, t.x);
    e_.minY = std::min(e_.minY, t.y);
    e_.maxY = std::max(e_.maxY, t.y);
    return t;
  }

 private:
  TreeExtent& e_;
};

// Round tick values for the range [lo, hi]: about five steps of 1, 2 or 5
// times a power of ten; `decimals` is what the step needs.
std::vector<double> roundTicks(double lo, double hi, int& decimals) {
  std::vector<double> ticks;
  decimals = 0;
  const double span = hi - lo;
  if (!(span > 0) || !std::isfinite(span)) return ticks;
  const double raw = span / 5;
  const int exponent = static_cast<int>(std::floor(std::log10(raw)));
  const double magnitude = std::pow(10.0, exponent);
  const double norm = raw / magnitude;
  const double factor = norm < 1.5 ? 1 : norm < 3 ? 2 : norm < 7 ? 5 : 10;
  const double step = factor * magnitude;
  decimals = std::max(0, -(factor == 10 ? exponent + 1 : exponent));
  const double tolerance = step * 1e-9;
  for (double k = std::ceil((lo - tolerance) / step);; k += 1) {
    const double v = k * step;
    if (v > hi + tolerance || ticks.size() > 50) break;
    ticks.push_back(v);
  }
  return ticks;
}

std::string tickText(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string text = buf;
  // No "-0" or "-0.00".
  if (text.find_first_not_of("-0.") == std::string::npos && text.front() == '-') text.erase(0, 1);
  return text;
}

// Places the scale bar in centimetres (rotated like the tree) and widens the
// drawing's box by it.
void placeScaleBar(PlotTree& tree, const PlotParameters& p, const StrokeFont* font, double TW,
                   double TH, BoundingBox& box) {
  (void)TW;
  const TreeExtent& e = tree.extent;
  const double R = e.depthRange;
  if (!(R > 0) || (p.vertical != 'G' && p.vertical != 'V')) return;
  // value -> unit depth y = c0 + c1 * value, over [lo, hi]
  double c0 = 0, c1 = 0, lo = 0, hi = 0;
  const double root = e.rootDepthValue;
  if (p.vertical == 'G') {
    c0 = (e.maxDepthValue - root) / R;
    c1 = -1 / R;
    lo = 0;
    hi = e.maxDepthValue - e.minDepthValue;
  } else {
    const bool up = p.negativeLengths || e.maxDepthValue - root >= root - e.minDepthValue;
    const double s = up ? 1 : -1;
    c0 = -s * root / R;
    c1 = s / R;
    lo = p.negativeLengths || !up ? e.minDepthValue : root;
    hi = p.negativeLengths || up ? e.maxDepthValue : root;
  }
  int decimals = 0;
  const std::vector<double> ticks = roundTicks(lo, hi, decimals);
  if (ticks.empty()) return;

  const double h = std::min(p.savedLabelHeight > 0 ? p.savedLabelHeight : 0.5, TH / 10);
  const double tick = h / 2;
  const double axisU = -(0.5 * p.fitLabelHeight + h);
  const double RO = p.rotationRadians;
  ScaleBar& bar = tree.scaleBar;
  bar.textHeight = h;
  bar.textAngle = RO;
  auto addLine = [&](double u0, double v0, double u1, double v1) {
    const Transformed a = box.transform(u0, v0, 0, 0, RO);
    const Transformed b = box.transform(u1, v1, 0, 0, RO);
    bar.lines.push_back({a.x, a.y, b.x, b.y});
  };
  addLine(axisU, (c0 + c1 * lo) * TH, axisU, (c0 + c1 * hi) * TH);
  for (double v : ticks) {
    const double depth = (c0 + c1 * v) * TH;
    addLine(axisU, depth, axisU - tick, depth);
    ScaleBarNumber number;
    number.text = tickText(v, decimals);
    const double w =
        font != nullptr ? font->labelWidth(number.text, h) : 0.6 * h * number.text.size();
    const double u = axisU - tick - h / 3 - w;
    const double baseline = depth - h / 2;
    const Transformed a = box.transform(u, baseline, 0, 0, RO);
    box.transform(u + w, baseline + h, 0, 0, RO);
    box.transform(u, baseline + h, 0, 0, RO);
    box.transform(u + w, baseline, 0, 0, RO);
    number.x = a.x;
    number.y = a.y;
    bar.numbers.push_back(std::move(number));
  }
}

}  // namespace

void computeLayout(PlotTree& tree, const PlotParameters& p) {
  TreeExtent& e = tree.extent;
  if (tree.root == nullptr) return;
  const int s = p.labelLevelStep;

  // 1. A leaf for every label line.
  addLabelNodes(tree, p);

  // 2. Depths from the root; leaves counted left to right.
  const std::vector<PlotNode*> pre = preorder(tree);
  int tips = 0;
  int deepest = 0;
  for (PlotNode* n : pre) {
    if (n->parent == nullptr) {
      n->rootDepth = 0;
    } else {
      n->rootDepth = n->parent->rootDepth + (n->isLabelBranch ? s : 1);
    }
    deepest = std::max(deepest, n->rootDepth);
    if (n->isLeaf()) {
      ++tips;
      if (!n->labels.empty()) n->labels.front()->tipNumber = tips;
      n->tipDepth = 0;
    }
  }
  e.tipCount = tips;
  e.maxRootDepth = deepest;
  const double T = tips;
  const double D = deepest;

  // 2 (cont.) and 3. Depths from the tips, tip-axis positions and depth
  // values, children before parents.
  int rank = 0;
  std::vector<PlotNode*> post = pre;
  std::reverse(post.begin(), post.end());  // every child before its parent
  // Tip ranks follow the preorder, so number the leaves first.
  for (PlotNode* n : pre) {
    if (!n->isLeaf()) continue;
    ++rank;
    n->x = tips > 1 ? (rank - 1) / (T - 1) : 0;  // a lone tip stands at the left edge
    n->leftmostTip = n->rightmostTip = n;
    n->isTip = true;
  }
  for (PlotNode* n : post) {
    if (!n->isLeaf()) {
      int depth = 0;
      for (PlotNode* c = n->firstChild; c != nullptr; c = c->nextSibling) {
        depth = std::max(depth, c->tipDepth + (c->isLabelBranch ? s : 1));
      }
      n->tipDepth = depth;
      for (PlotNode* c = n->firstChild; c != nullptr; c = c->nextSibling) {
        if (c->isLabelBranch) c->tipDepth = depth - s;
      }
      n->leftmostTip = n->firstChild->leftmostTip;
      n->rightmostTip = n->lastChild->rightmostTip;
      if (p.horizontal == 'F') {
        n->x = (n->leftmostTip->x + n->rightmostTip->x) / 2;
      } else {
        n->x = (n->firstChild->x + n->lastChild->x) / 2;
      }
    }
  }
  for (PlotNode* n : post) {
    switch (p.vertical) {
      case 'V':
      case 'G':
        break;  // the number read after ":"
      case 'T':
        n->length = D > 0 ? 1 - n->tipDepth / D : 0;
        break;
      case 'B':
        n->length = D > 0 ? n->rootDepth / D : 0;
        break;
      default:  // 'D': the negated width of the subtree
        n->length = n->isLeaf() ? 0 : -(n->rightmostTip->x - n->leftmostTip->x);
        break;
    }
  }

  // 4. Branch lengths summed from the root.
  if (p.vertical == 'G') {
    for (PlotNode* n : pre) {
      if (n->parent != nullptr) n->length += n->parent->length;
    }
  }

  // 5. The depth range.
  double lo = pre.front()->length, hi = lo;
  for (PlotNode* n : pre) {
    lo = std::min(lo, n->length);
    hi = std::max(hi, n->length);
  }
  const double R = hi - lo;
  e.depthRange = R;
  e.minDepthValue = lo;
  e.maxDepthValue = hi;
  e.rootDepthValue = tree.root->length;

  // 6. Depth-axis positions.
  const double rootPos = tree.root->length;
  for (PlotNode* n : pre) {
    if (p.tipsAtFullHeight && n->isLeaf()) {
      n->y = 1;
    } else if (R == 0) {
      n->y = 0;
    } else {
      const double d = n->length - rootPos;
      n->y = (p.negativeLengths ? d : std::fabs(d)) / R;
    }
  }

  // 7. Inner nodes on the straight line from the parent to the farther
  // extreme tip of their subtree.
  if (p.horizontal == 'S') {
    if (tips > 1) tree.root->x = 0.5;  // a lone tip's chain stays straight above it
    tree.root->isTip = true;
    for (PlotNode* n : pre) {
      if (n->isTip) continue;
      const PlotNode* P = n->parent;
      const double dL = std::fabs(P->x - n->leftmostTip->x);
      const double dR = std::fabs(P->x - n->rightmostTip->x);
      const bool towardsLeft = dR < dL;
      const PlotNode* tip = towardsLeft ? n->leftmostTip : n->rightmostTip;
      const double dy = tip->y - P->y;
      for (PlotNode* m = n; m != nullptr && !m->isTip;
           m = towardsLeft ? m->firstChild : m->lastChild) {
        if (dy != 0) m->x = P->x + (m->y - P->y) * (tip->x - P->x) / dy;
        m->isTip = true;
      }
    }
  }

  // 8. Corner points: own x at the parent's depth.
  for (PlotNode* n : pre) {
    n->cornerX = n->x;
    n->cornerY = n->parent != nullptr ? n->parent->y : n->y;
  }
}

void fitToPage(PlotTree& tree, PlotParameters& p, const StrokeFont* font) {
  TreeExtent& e = tree.extent;
  e.minX = e.minY = 1000000.0;
  e.maxX = e.maxY = -1000000.0;
  if (tree.root == nullptr) return;
  double LH = p.fitLabelHeight;
  double SP = p.fitSpacing;
  const double T = e.tipCount;
  const double RO = p.rotationRadians;
  const double LR = p.labelAngle;
  BoundingBox box(e);

  // 1. Labels fitted to the width, or the width to the labels.
  if (p.keepWidth) {
    if (T > 1 && LH + SP > 0) {
      const double f = p.treeWidth / ((LH + SP) * (T - 1));
      if (f < 1) {
        LH *= f;
        SP *= f;
      } else {
        SP = p.treeWidth / (T - 1) - LH;
      }
    }
  } else {
    p.treeWidth = (LH + SP) * (T - 1);
  }
  p.fitLabelHeight = LH;
  p.fitSpacing = SP;
  const double TW = p.treeWidth;
  const double TH = p.treeHeight;

  // 2. Label anchors beside their tips, and the corners of the label boxes.
  const double d = LR - RO;
  const std::vector<PlotNode*> pre = preorder(tree);
  for (PlotNode* n : pre) {
    if (!n->isLabelBranch || n->labels.empty()) continue;
    NodeLabel* label = n->labels.front();
    const double t = label->tipNumber;
    const double ax = t * LH + (t - 1) * SP - LH * (1 + std::sin(d) / 2);
    const double ay = n->y * TH + p.gapCm - LH * std::cos(d) / 2;
    const Transformed a = box.transform(ax, ay, 0, 0, RO);
    label->anchorX = a.x;
    label->anchorY = a.y;
    const double w = font != nullptr ? font->labelWidth(label->text, LH) : 0;
    box.transform(0, LH, a.x, a.y, LR);
    box.transform(w, LH, a.x, a.y, LR);
    box.transform(w, 0, a.x, a.y, LR);
  }

  // 3. Nodes (and corners) scaled to the tree's size and rotated.
  for (PlotNode* n : pre) {
    const Transformed t = box.transform(n->x * TW, n->y * TH, 0, 0, RO);
    n->x = t.x;
    n->y = t.y;
    if (p.drawing == 'R' && n->parent != nullptr) {
      const Transformed c = box.transform(n->cornerX * TW, n->cornerY * TH, 0, 0, RO);
      n->cornerX = c.x;
      n->cornerY = c.y;
    }
  }

  // A lone tip: fitted as if it reached the full tree height.
  if (T <= 1) {
    box.transform(0, 0, 0, 0, RO);
    box.transform(0, TH, 0, 0, RO);
  }

  // The scale bar, beside the first tip.
  tree.scaleBar = ScaleBar{};
  if (p.scaleBar) placeScaleBar(tree, p, font, TW, TH, box);

  // 4, 5. Extents and the scale that fits them to the paper.
  const double W = e.maxX - e.minX;
  const double H = e.maxY - e.minY;
  double scale = 1;
  if (p.scaleToFit) {
    if (W <= 0 && H <= 0) {
      scale = 1;
    } else if (H * p.xSize >= p.ySize * W) {  // H / W >= YS / XS without dividing by W
      scale = p.ySize / H;
    } else {
      scale = p.xSize / W;
    }
  }
  e.scale = scale;

  // 6. Origin from the alignment.
  switch (p.xAlign) {
    case 'O':
      e.originX = p.xPos;
      break;
    case 'R':
      e.originX = p.xPos - e.minX * scale;
      break;
    case 'L':
      e.originX = p.xPos - e.maxX * scale;
      break;
    default:
      e.originX = p.xPos - ((e.minX + e.maxX) / 2) * scale;
      break;
  }
  switch (p.yAlign) {
    case 'O':
      e.originY = p.yPos;
      break;
    case 'A':
      e.originY = p.yPos - e.minY * scale;
      break;
    case 'B':
      e.originY = p.yPos - e.maxY * scale;
      break;
    default:
      e.originY = p.yPos - ((e.minY + e.maxY) / 2) * scale;
      break;
  }

  // 7. Device units (X units on both axes).
  const double XU = p.xUnits;
  auto device = [&](double& x, double& y) {
    x = (x * scale + e.originX) * XU;
    y = (y * scale + e.originY) * XU;
  };
  for (NodeLabel* label : tree.labels) device(label->anchorX, label->anchorY);
  for (auto& l : tree.scaleBar.lines) {
    device(l[0], l[1]);
    device(l[2], l[3]);
  }
  for (ScaleBarNumber& n : tree.scaleBar.numbers) device(n.x, n.y);
  tree.scaleBar.textHeight *= scale * XU;
  for (PlotNode* n : pre) {
    device(n->x, n->y);
    if (n->parent != nullptr) {
      if (p.drawing == 'R') {
        device(n->cornerX, n->cornerY);
      } else {
        n->cornerX = n->x;
        n->cornerY = n->y;
      }
    } else {
      n->cornerX = n->x;
      n->cornerY = n->y;
    }
  }
  e.labelHeight = LH * scale * XU;
  e.lineWidth1 = 0.2 * e.labelHeight;
  e.lineWidth2 = 0.1 * e.labelHeight;
  e.width = W * scale * XU;
  e.height = H * scale * XU;
}

void drawScaleBar(const PlotTree& tree, const StrokeFont* font, Pen& pen) {
  const ScaleBar& bar = tree.scaleBar;
  for (const auto& l : bar.lines) {
    pen.movePen(false, l[0], l[1]);
    pen.movePen(true, l[2], l[3]);
  }
  if (font == nullptr) return;
  for (const ScaleBarNumber& n : bar.numbers) {
    double x = n.x, y = n.y;
    font->drawText(n.text, x, y, bar.textHeight, bar.textAngle, pen);
  }
}

void drawBranches(const PlotTree& tree, char style, Pen& pen) {
  for (const PlotNode* n : preorder(tree)) {
    const PlotNode* P = n->parent;
    if (P == nullptr) continue;
    if (style == 'R') {
      if (P->firstChild == n) {
        pen.movePen(false, P->lastChild->cornerX, P->lastChild->cornerY);
        pen.movePen(true, n->cornerX, n->cornerY);
        pen.movePen(true, n->x, n->y);
      } else {
        pen.movePen(false, n->cornerX, n->cornerY);
        pen.movePen(true, n->x, n->y);
      }
    } else {
      pen.movePen(false, P->x, P->y);
      pen.movePen(true, n->x, n->y);
    }
  }
}

}  // namespace klados
