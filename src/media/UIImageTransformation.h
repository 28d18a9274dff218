#pragma once
// An image operation kept from the platform's image subclass: scaling a picture to
// fill a size, cut to that size. No screen makes one. Safe on any thread.
#include "kit/ui/Geometry.h"
#include "kit/ui/Image.h"

namespace hl {

class UIImageTransformation {
 public:
  UIImageTransformation() = default;

  // The picture scaled by the larger of the two side ratios, so it covers the target,
  // centred, and cut to the target size (scale 1). An image of no width or height
  // comes back as it is.
  kit::ImagePtr imageByScalingAndCroppingForSize(kit::Size targetSize, const kit::ImagePtr& image) const;
};

}  // namespace hl
