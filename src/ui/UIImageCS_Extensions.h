#pragma once
// The app's image utilities: scaling to a target size in several manners, cutting,
// turning, making images upright, plain-colour and rounded images, stretchable
// resource images, a box blur, and the size of a remote picture. Every operation is
// pure: it returns a new image (or a size, or the receiver itself where stated) and
// never changes its argument. Drawn results come out at scale 1 (a pixel a point).
// Images that carry an orientation are drawn upright.
//
// Free functions (the platform's image and text categories); safe on any thread,
// except that the named-resource ones read the image cache of the main thread.
#include <functional>
#include <optional>
#include <string>

#include "kit/ui/Color.h"
#include "kit/ui/Image.h"

namespace hl::CS_Extensions {

// --- In use ----------------------------------------------------------------------------------
// Aspect fill: the source scaled by the larger of the two side ratios, centred,
// overflow cut, into an image of the target size (sides exchanged for images whose
// orientation turns them a quarter).
kit::ImagePtr imageWithImage(const kit::ImagePtr& sourceImage, kit::Size scaledToSizeWithSameAspectRatio);
// The image's size times the smaller of the two side ratios (enlarging as well as
// reducing); no image is made. Zero for an image without size.
kit::Size resizeToSize(const kit::ImagePtr& image, kit::Size targetSize);

// --- Not called by the app -------------------------------------------------------------------------
// A new image from the file of that name in the resource folder, not cached.
kit::ImagePtr newImageFromResource(const std::string& name);
// The stored pixels inside the rectangle (whole pixels).
kit::ImagePtr imageAtRect(const kit::ImagePtr& image, kit::Rect rect);
// Aspect fill into exactly the target size.
kit::ImagePtr imageByScalingProportionallyToMinimumSize(const kit::ImagePtr& image, kit::Size targetSize);
// Aspect fit into exactly the target size, transparent margins.
kit::ImagePtr imageByScalingProportionallyToSize(const kit::ImagePtr& image, kit::Size targetSize);
// When larger than the target in either direction: the largest same-shape size
// that fits; otherwise the receiver itself.
kit::ImagePtr imageByScalingToSize(const kit::ImagePtr& image, kit::Size targetSize);
// When larger than `side` in either direction: a side × side image with the image
// fitted and centred; otherwise (and for an image with a zero side) the receiver.
kit::ImagePtr resizeImage(const kit::ImagePtr& image, double side);
// Stretched to exactly the target size.
kit::ImagePtr imageByScalingToSize23(const kit::ImagePtr& image, kit::Size targetSize);
// Turned clockwise on a canvas as large as the turned image's bounding box.
kit::ImagePtr imageRotatedByDegrees(const kit::ImagePtr& image, double degrees);
kit::ImagePtr imageRotatedByRadians(const kit::ImagePtr& image, double radians);
// The named resource image, stretchable with caps of half its width and height
// (whole points); null for no name.
kit::ImagePtr streImageNamed(const std::optional<std::string>& name);
kit::ImagePtr streImageNamed(const std::optional<std::string>& name, double capX, double capY);
// A plain image of the colour (whole pixels, no alpha channel beyond the colour's).
kit::ImagePtr imageWithColor(const kit::Color& color, kit::Size size);
// The image upright (the receiver itself when it already is).
kit::ImagePtr fixOrientation(const kit::ImagePtr& image);
kit::ImagePtr imageWithCGSize(kit::Size size, const kit::Color& color);
kit::ImagePtr imageWithCGSize(kit::Size size, const kit::Color& color, double radius);
// The image drawn into a bitmap of the size (whole points) clipped to a rounded
// rectangle of the radius.
kit::ImagePtr createRoundedRectImage(const kit::ImagePtr& image, kit::Size size, int radius);
// The size fitted into the target without enlarging.
kit::Size imageConstrainedToSize(const kit::ImagePtr& image, kit::Size targetSize);
// The top-left part of the stored pixels of that size.
kit::ImagePtr imageResize(const kit::ImagePtr& image, kit::Size size);
// Stretched to exactly the target size.
kit::ImagePtr reSizeImageToSize(const kit::ImagePtr& image, kit::Size targetSize);
// Three box blurs; `blur` from 0 to 1 (others count as 0.5) sets the box side
// (blur × 40, made odd). The result has no alpha.
kit::ImagePtr drn_boxblurImageWithBlur(const kit::ImagePtr& image, double blur);
// The box side a blur value gives (0.5 → 21, 0 → 1, outside 0…1 → 21).
int boxBlurSide(double blur);

// --- On URL texts --------------------------------------------------------------------------------
// Downloads the picture at once on the calling thread: its size, or zero when the
// data is no picture (or the text no http(s) URL).
kit::Size pictureSizeWithSelf(const std::string& urlText);
// The same on a background queue; `block` receives the size there.
void pictureSizeWithBlock(const std::string& urlText, std::function<void(kit::Size)> block);

}  // namespace hl::CS_Extensions
