#pragma once
// Photos turned into upload bytes: upright (the orientation applied to the pixels)
// and JPEG at quality 0.2, or PNG. The platform's image category on its data class;
// the chat and the roll-call screens use it. Safe on any thread.
//
// An image carries an orientation when its pixels do (kit::Bitmap::orientation(): a
// photo decoded with its EXIF orientation kept). Images without pixels of their own
// are read upright.
#include <optional>
#include <string>

#include "kit/image/Bitmap.h"
#include "kit/ui/Image.h"

namespace hl::Image {

// The JPEG quality of upload photos.
inline constexpr double kUploadJpegQuality = 0.2;

// JPEG at 0.2, decoded again (the orientation kept), made upright with
// fixOrientation() and JPEG-encoded at 0.2 once more. Empty for an image with no
// pixels that can be read.
std::optional<std::string> dataWithImage(const kit::ImagePtr& image);
// PNG of the upright image.
std::optional<std::string> dataWithPngImage(const kit::ImagePtr& image);
// The upright image: the same object when it is already up; otherwise its pixels
// redrawn turned (and flipped for the mirrored orientations) into a bitmap of the
// displayed size. Null only for null.
kit::ImagePtr fixOrientation(const kit::ImagePtr& image);

// The orientation an image's pixels carry (Up for images without their own pixels).
kit::Orientation orientationOf(const kit::Image& image);

}  // namespace hl::Image
