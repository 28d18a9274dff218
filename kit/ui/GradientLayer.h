#pragma once
// A gradient a view carries among its layers: colours spread evenly along the line
// from `startPoint` to `endPoint`, given in the layer's unit square ((0, 0) its top
// left, (1, 1) its bottom right), over the layer's frame in the view's own
// coordinates. The renderer draws a view's gradient layers over its background and
// under what the view's class shows and its subviews. Value type.
#include <vector>

#include "kit/ui/Color.h"
#include "kit/ui/Geometry.h"

namespace kit {

struct GradientLayer {
  Rect frame;
  std::vector<Color> colors;
  Point startPoint{0.5, 0};
  Point endPoint{0.5, 1};
};

}  // namespace kit
