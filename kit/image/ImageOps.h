#pragma once
// Pixel operations on bitmaps: turning upright, scaling, cutting and blurring. Each
// returns a new bitmap (null when the result would be empty) and leaves its input
// alone. Safe on any thread.
#include "kit/image/Bitmap.h"

namespace kit::image {

// The pixels turned upright as the bitmap's orientation says (a copy for Up).
BitmapPtr applyOrientation(const Bitmap& bitmap);

// Scaled to exactly width × height (stretched when the shape differs), with a
// high-quality filter; alpha is scaled premultiplied so edges stay clean.
BitmapPtr scale(const Bitmap& bitmap, int width, int height);

// The part of the stored pixels inside (x, y, width, height), clipped to the
// bitmap; null when nothing is left.
BitmapPtr crop(const Bitmap& bitmap, int x, int y, int width, int height);

// `passes` box blurs of a side × side box (side made odd), edges extended. The
// result has the bitmap's size.
BitmapPtr boxBlur(const Bitmap& bitmap, int side, int passes = 3);

// The same pixels marked opaque, alpha set to 255.
BitmapPtr dropAlpha(const Bitmap& bitmap);

}  // namespace kit::image
