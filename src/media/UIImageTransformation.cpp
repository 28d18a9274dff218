/*
 * Works out where the scaled picture must lie to cover the target, then draws it on a canvas of
 * the target's size, rounded to whole pixels, whose edges do the cropping.
 */
#include "media/UIImageTransformation.h"

#include <algorithm>
#include <cmath>

#include "kit/image/Canvas.h"
#include "kit/image/ImageOps.h"
#include "kit/image/Images.h"

namespace hl {

kit::ImagePtr UIImageTransformation::imageByScalingAndCroppingForSize(kit::Size targetSize,
                                                                      const kit::ImagePtr& image) const {
  if (!image) return nullptr;
  const double width = image->size().width, height = image->size().height;
  // Written as negated comparisons so that a NaN side is caught too.
  if (!(width > 0) || !(height > 0)) return image;
  const int targetW = static_cast<int>(std::lround(targetSize.width));
  const int targetH = static_cast<int>(std::lround(targetSize.height));
  // A target side that rounds to 0, such as 0.4, gives no image.
  if (targetW <= 0 || targetH <= 0) return nullptr;

  double scaledWidth = targetSize.width, scaledHeight = targetSize.height;
  double x = 0, y = 0;
  if (image->size() != targetSize) {
    const double widthFactor = targetSize.width / width, heightFactor = targetSize.height / height;
    // For a 400x200 picture and a 100x100 target the factors are 0.25 and 0.5. The larger gives
    // 200x100, and x = (100 - 200) / 2 = -50 cuts 50 off the left and right.
    const double factor = std::max(widthFactor, heightFactor);
    scaledWidth = width * factor;
    scaledHeight = height * factor;
    // The side that overflows is centred: half the overflow goes off each edge.
    if (widthFactor > heightFactor)
      y = (targetSize.height - scaledHeight) / 2;
    else if (widthFactor < heightFactor)
      x = (targetSize.width - scaledWidth) / 2;
  }
  // The context has the target's size, so what overflows is cut off.
  kit::image::Canvas canvas(targetW, targetH);
  kit::BitmapPtr pixels = kit::image::pixelsOf(*image);
  // Pixels stored turned or mirrored are set upright before they are drawn.
  if (pixels && pixels->orientation() != kit::Orientation::Up) pixels = kit::image::applyOrientation(*pixels);
  if (pixels) canvas.drawBitmap(*pixels, x, y, scaledWidth, scaledHeight);
  return kit::image::makeImage(canvas.makeBitmap());
}

}  // namespace hl
