// The one drawing primitive every plot route shares: move the pen to a point
// with the pen up or down. Vector devices, the raster printout and the tests'
// recorders implement it.
#pragma once

namespace klados {

class Pen {
 public:
  virtual ~Pen() = default;
  // down: draw a straight line from the last position to (x, y); up: move
  // there without drawing. x and y are device units along X (the devices
  // scale y by YU / XU themselves).
  virtual void movePen(bool down, double x, double y) = 0;
  // Pen 1 (branches) or 2 (labels); routes without pens ignore it.
  virtual void selectPen(int /*pen*/) {}
};

}  // namespace klados
