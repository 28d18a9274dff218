#pragma once
// Small image routines of the instant-messaging library: fitting a size into a box,
// redrawing an image at a size, the screen's retina flag, and the preloading
// operations on images. Safe on any thread, except IsRetinaScreen's first call,
// which reads the main screen (main thread).
#include "kit/ui/Geometry.h"
#include "kit/ui/Image.h"

namespace hl::im {

// Both sides raised to at least 1; a width above the box's brings the height down in
// proportion (rounded down), then a height above the box's does the same for the
// width. A size inside the box is kept, fractions included: nothing is enlarged.
kit::Size ImageFitSize(kit::Size size, kit::Size maxSize);
// The image drawn upright into an opaque picture of exactly `size` pixels (scale 1);
// each pixel comes out as its colour times its alpha, so transparent parts are black
// and half-transparent ones half as bright. Null for an empty size or no image.
kit::ImagePtr ImageRedrawToSize(const kit::ImagePtr& image, kit::Size size);
// Whether the main screen's scale is above 1.5; read once.
bool IsRetinaScreen();

// The platform's image preloading category. Nothing in the system uses it.
namespace Preloading {
// A decoded copy of the image at the screen's scale, transparency kept.
kit::ImagePtr preloadedImage(const kit::ImagePtr& image);
// Decodes the image's pixels ahead of display.
void tgPreload(const kit::ImagePtr& image);
// A medium-size companion image, held strongly for as long as `image` lives.
void setMediumImage(const kit::ImagePtr& image, kit::ImagePtr medium);
kit::ImagePtr mediumImage(const kit::ImagePtr& image);
// The image's size in screen points: halved on a retina screen for a scale-1 image.
kit::Size screenSize(const kit::ImagePtr& image);
}  // namespace Preloading

}  // namespace hl::im
