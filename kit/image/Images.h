#pragma once
// Between the screens' images (kit::Image: a size in points, a scale and maybe
// pixels) and decoded pixels (kit::Bitmap). Safe on any thread.
#include <string>
#include <string_view>

#include "kit/image/Bitmap.h"
#include "kit/image/ImageCodec.h"
#include "kit/ui/Image.h"

namespace kit::image {

// An image over `bitmap`; its size in points is the upright pixel size / scale.
ImagePtr makeImage(BitmapPtr bitmap, double scale = 1.0, std::string name = {});

// Encoded bytes decoded into an image with pixels; null when they are no picture
// (or one over the pixel limit).
ImagePtr imageFromData(std::string_view bytes, double scale = 1.0, const DecodeOptions& options = {});

// The pixels behind an image: its own, else decoded from the file or bytes it was
// made from; an image without any (a missing resource's placeholder, a blank
// image) reads as transparent pixels of its size. Null for an image of no size or
// a file that does not decode.
BitmapPtr pixelsOf(const Image& image);

// The pixel size of an image: its points times its scale, rounded.
int pixelWidth(const Image& image);
int pixelHeight(const Image& image);

// The image drawn upright and stretched into `size` points at `scale` (the
// platform's image context of that size and scale); null for an empty size.
ImagePtr redraw(const Image& image, Size size, double scale = 1.0);

// JPEG or PNG bytes of an image (the platform's JPEG and PNG representations).
std::optional<std::string> jpegRepresentation(const Image& image, double quality);
std::optional<std::string> pngRepresentation(const Image& image);

}  // namespace kit::image
