/*
 * Turns images and sizes into new images, mostly by working out a scale factor and a rectangle and
 * passing both to `drawInto`, which paints the upright pixels on a fresh canvas. Rotation, plain
 * fills and rounded corners set up a canvas of their own, while cutting and blurring work on the
 * stored pixels without turning them. An image that cannot be made comes back as null, so results
 * can be fed from one function into another. The URL functions share no state with the rest: one
 * waits for a download and reads the picture's size, the other runs it on a background queue.
 */
#include "ui/UIImageCS_Extensions.h"

#include <algorithm>
#include <cmath>
#include <future>

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Paths.h"
#include "kit/image/Canvas.h"
#include "kit/image/ImageCodec.h"
#include "kit/image/ImageFetcher.h"
#include "kit/image/ImageOps.h"
#include "kit/image/Images.h"
#include "kit/net/TransferEngine.h"
#include "ui/LumoImageView.h"

namespace hl::CS_Extensions {
namespace {

using kit::BitmapPtr;
using kit::ImagePtr;
using kit::Size;
using kit::image::Canvas;

// Canvas sides for a size in points at scale 1 (a hair below a whole number is
// that number: sizes computed with cos and sin).
int side(double points) { return std::max(0, static_cast<int>(std::ceil(points - 1e-6))); }

// Null when the image yields no pixels. Callers then skip the drawing and return a canvas without
// the picture, not null.
BitmapPtr uprightPixels(const kit::Image& image) {
  BitmapPtr pixels = kit::image::pixelsOf(image);
  if (pixels && pixels->orientation() != kit::Orientation::Up) pixels = kit::image::applyOrientation(*pixels);
  return pixels;
}

// A drawn image: the canvas's pixels at scale 1, its size in points `size`.
ImagePtr imageOf(const Canvas& canvas, Size size, bool opaque = false) {
  // The point size keeps its fraction while the canvas was rounded up, so a width of 14.1 points
  // is backed by 15 pixels.
  return kit::Image::withBitmap(canvas.makeBitmap(opaque), size, 1.0);
}

// The image drawn upright, stretched into (x, y, w, h) of a new canvas.
ImagePtr drawInto(const kit::Image& image, Size canvasSize, kit::Rect where, bool opaque = false) {
  // Only the canvas size is checked here. `where` may start at negative offsets or reach past the
  // edges, which is how the aspect fills cut their overflow.
  int w = side(canvasSize.width), h = side(canvasSize.height);
  if (w <= 0 || h <= 0) return nullptr;
  Canvas canvas(w, h);
  if (BitmapPtr pixels = uprightPixels(image)) canvas.drawBitmap(*pixels, where.x(), where.y(), where.width(), where.height());
  return imageOf(canvas, canvasSize, opaque);
}

// Clamping comes before the conversion, since a component outside 0 to 1 would not fit in a byte.
// 0.5 gives 127.5, rounded to 128.
kit::Rgba bytesOf(const kit::Color& c) {
  auto b = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return {b(c.red), b(c.green), b(c.blue), b(c.alpha)};
}

// Guards the divisions by width and height in the scaling functions; a null image counts as having
// no size.
bool hasSize(const ImagePtr& image) { return image && image->size().width > 0 && image->size().height > 0; }

}  // namespace

// --- In use -------------------------------------------------------------------------------------

ImagePtr imageWithImage(const ImagePtr& sourceImage, Size target) {
  // Written as `!(x > 0)` so that a NaN side is refused along with zero and negative ones.
  if (!hasSize(sourceImage) || !(target.width > 0) || !(target.height > 0)) return nullptr;
  const double W = sourceImage->size().width, H = sourceImage->size().height;
  double scaledW = target.width, scaledH = target.height, x = 0, y = 0;
  if (sourceImage->size() != target) {
    double widthFactor = target.width / W, heightFactor = target.height / H;
    // The larger factor leaves no gap. 200 × 100 into 50 × 50 has factors 0.25 and 0.5; 0.5 gives
    // 100 × 50, and x becomes -25, so 25 points fall off each side.
    double f = std::max(widthFactor, heightFactor);
    scaledW = W * f;
    scaledH = H * f;
    if (widthFactor > heightFactor) {
      y = (target.height - scaledH) / 2;
    } else if (widthFactor < heightFactor) {
      x = (target.width - scaledW) / 2;
    }
  }
  // Quarter-turned sources get a bitmap with the sides exchanged.
  BitmapPtr stored = kit::image::pixelsOf(*sourceImage);
  kit::Orientation o = stored ? stored->orientation() : kit::Orientation::Up;
  bool upOrDown = o == kit::Orientation::Up || o == kit::Orientation::Down;
  // The rectangle computed above fits `target` only, so the branch below must replace it whenever
  // the sides are exchanged.
  Size canvasSize = upOrDown ? target : Size{target.height, target.width};
  if (!upOrDown) {
    // Centre the fill in the exchanged canvas: the picture is drawn upright, its offsets
    // made for that canvas, rather than turned with offsets kept from the target's
    // sides (which would put it off centre).
    double f = std::max(canvasSize.width / W, canvasSize.height / H);
    // W and H are already the upright sides. For a 30 × 60 portrait and a 40 × 20 target the
    // canvas is 20 × 40, the factor 0.667 and the picture 20 × 40 with both offsets 0.
    scaledW = W * f, scaledH = H * f;
    x = (canvasSize.width - scaledW) / 2, y = (canvasSize.height - scaledH) / 2;
  }
  // The fill covers the whole canvas, so a source without alpha can give a result without alpha.
  // With no stored pixels the canvas stays blank and must keep its alpha.
  bool opaque = stored && !stored->hasAlpha();
  return drawInto(*sourceImage, canvasSize, kit::Rect(x, y, scaledW, scaledH), opaque);
}

// The smaller ratio keeps both sides within the target: 100 × 50 into 300 × 300 has ratios 3 and
// 6, giving 300 × 150.
Size resizeToSize(const ImagePtr& image, Size target) {
  if (!hasSize(image)) return {0, 0};
  double f = std::min(target.width / image->size().width, target.height / image->size().height);
  return {image->size().width * f, image->size().height * f};
}

// --- Not called by the app ----------------------------------------------------------------------

ImagePtr newImageFromResource(const std::string& name) {
  // `name` is joined to the folder as it stands, so it has to carry any subfolder and the file
  // extension. The pixels are wrapped again with the file's own scale and name, which keeps the
  // size in points.
  ImagePtr file = kit::Image::fromFile(kit::paths::resources() + "/" + name);
  if (!file) return nullptr;
  BitmapPtr pixels = kit::image::pixelsOf(*file);
  return pixels ? kit::image::makeImage(pixels, file->scale(), file->name()) : nullptr;
}

// `rect` is measured in stored pixels, neither in points nor in the upright picture.
ImagePtr imageAtRect(const ImagePtr& image, kit::Rect rect) {
  if (!image) return nullptr;
  BitmapPtr pixels = kit::image::pixelsOf(*image);
  if (!pixels) return nullptr;
  // Whole pixels covering the rectangle, as the platform rounds it out.
  int x0 = static_cast<int>(std::floor(rect.minX())), y0 = static_cast<int>(std::floor(rect.minY()));
  // Rounding the far edges up and the near ones down keeps partly covered pixels: x from 20.5 to
  // 39.5 becomes 20 to 40, 20 pixels wide.
  int x1 = static_cast<int>(std::ceil(rect.maxX())), y1 = static_cast<int>(std::ceil(rect.maxY()));
  BitmapPtr part = kit::image::crop(*pixels, x0, y0, x1 - x0, y1 - y0);
  if (!part) return nullptr;
  part = kit::Bitmap::make(part->width(), part->height(), part->pixels(), part->hasAlpha());  // no orientation
  return kit::image::makeImage(part);
}

// Unlike `imageWithImage`, this keeps the target's sides for quarter-turned sources too, and does
// not carry over the source's lack of alpha.
ImagePtr imageByScalingProportionallyToMinimumSize(const ImagePtr& image, Size target) {
  if (!hasSize(image) || !(target.width > 0) || !(target.height > 0)) return nullptr;
  const double W = image->size().width, H = image->size().height;
  double f = std::max(target.width / W, target.height / H);
  return drawInto(*image, target, kit::Rect((target.width - W * f) / 2, (target.height - H * f) / 2, W * f, H * f));
}

// With the smaller factor the offsets are zero or positive. 200 × 100 into 50 × 50 is drawn 50 ×
// 25 at y = 12.5, leaving clear bands above and below.
ImagePtr imageByScalingProportionallyToSize(const ImagePtr& image, Size target) {
  if (!hasSize(image) || !(target.width > 0) || !(target.height > 0)) return nullptr;
  const double W = image->size().width, H = image->size().height;
  double f = std::min(target.width / W, target.height / H);
  return drawInto(*image, target, kit::Rect((target.width - W * f) / 2, (target.height - H * f) / 2, W * f, H * f));
}

// Past the early returns at least one side exceeds the target, so the factor from `resizeToSize`
// is below 1 and this never enlarges. A zero target side gives a zero fitted size and so null.
ImagePtr imageByScalingToSize(const ImagePtr& image, Size target) {
  if (!hasSize(image)) return image;
  if (image->size().width <= target.width && image->size().height <= target.height) return image;
  Size fitted = resizeToSize(image, target);
  return drawInto(*image, fitted, kit::Rect(0, 0, fitted.width, fitted.height));
}

// The size check comes before the test of `s`, but a side of zero or less cannot pass it, because
// W and H are positive here; such calls end in null.
ImagePtr resizeImage(const ImagePtr& image, double s) {
  if (!hasSize(image)) return image;
  const double W = image->size().width, H = image->size().height;
  if (W <= s && H <= s) return image;
  if (!(s > 0)) return nullptr;
  double f = std::min(s / W, s / H);
  return drawInto(*image, {s, s}, kit::Rect((s - W * f) / 2, (s - H * f) / 2, W * f, H * f));
}

// Nothing is divided by the image's sides, so `hasSize` is not needed; `drawInto` refuses an empty
// target.
ImagePtr imageByScalingToSize23(const ImagePtr& image, Size target) {
  if (!image) return nullptr;
  return drawInto(*image, target, kit::Rect(0, 0, target.width, target.height));
}

ImagePtr imageRotatedByDegrees(const ImagePtr& image, double degrees) {
  if (!hasSize(image)) return nullptr;
  const double W = image->size().width, H = image->size().height;
  double radians = degrees * M_PI / 180;
  // Absolute values make the box the same for turns in either direction. At 90 degrees the cosine
  // is not quite 0, so 40 × 20 can give a width a hair above 20, which `side` still takes as 20
  // and not 21.
  double c = std::fabs(std::cos(radians)), s = std::fabs(std::sin(radians));
  Size box{W * c + H * s, W * s + H * c};
  int w = side(box.width), h = side(box.height);
  if (w <= 0 || h <= 0) return nullptr;
  Canvas canvas(w, h);
  // The origin moves to the centre of the box before the turn, and the picture is then drawn from
  // (-W/2, -H/2), so it turns about its own centre. Rotating first would turn the shift as well.
  canvas.translate(box.width / 2, box.height / 2);
  canvas.rotate(radians);
  if (BitmapPtr pixels = uprightPixels(*image)) canvas.drawBitmap(*pixels, -W / 2, -H / 2, W, H);
  return imageOf(canvas, box);
}

ImagePtr imageRotatedByRadians(const ImagePtr& image, double radians) {
  return imageRotatedByDegrees(image, radians * 180 / M_PI);
}

ImagePtr streImageNamed(const std::optional<std::string>& name) {
  if (!name) return nullptr;
  ImagePtr image = kit::Image::named(*name);
  if (!image) return nullptr;
  return image->stretchable(static_cast<int>(image->size().width / 2), static_cast<int>(image->size().height / 2));
}

ImagePtr streImageNamed(const std::optional<std::string>& name, double capX, double capY) {
  if (!name) return nullptr;
  ImagePtr image = kit::Image::named(*name);
  if (!image) return nullptr;
  return image->stretchable(static_cast<int>(capX), static_cast<int>(capY));
}

// Fractions are cut off here, whereas `imageWithCGSize` rounds up: a width of 3.7 gives 3 pixels
// here and 4 there.
ImagePtr imageWithColor(const kit::Color& color, Size size) {
  int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
  BitmapPtr plain = kit::Bitmap::filled(w, h, bytesOf(color));
  return plain ? kit::image::makeImage(plain) : nullptr;
}

// An image without pixels is returned unchanged, like one that is already upright, so only a null
// argument can be answered with null before the drawing.
ImagePtr fixOrientation(const ImagePtr& image) {
  if (!image) return nullptr;
  BitmapPtr stored = image->bitmap() ? image->bitmap() : kit::image::pixelsOf(*image);
  if (!stored || stored->orientation() == kit::Orientation::Up) return image;
  // A bitmap of the image's size in points, the picture drawn upright into it.
  return drawInto(*image, image->size(), kit::Rect(0, 0, image->size().width, image->size().height),
                  !stored->hasAlpha());
}

ImagePtr imageWithCGSize(Size size, const kit::Color& color) {
  int w = side(size.width), h = side(size.height);
  if (w <= 0 || h <= 0) return nullptr;
  Canvas canvas(w, h);
  canvas.fill(color);
  return imageOf(canvas, size);
}

// The radius loses its fraction, 6.9 becoming 6. An empty size makes the inner call return null,
// which `createRoundedRectImage` passes on.
ImagePtr imageWithCGSize(Size size, const kit::Color& color, double radius) {
  return createRoundedRectImage(imageWithCGSize(size, color), size, static_cast<int>(radius));
}

ImagePtr createRoundedRectImage(const ImagePtr& image, Size size, int radius) {
  if (!image) return nullptr;
  int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
  if (w <= 0 || h <= 0) return nullptr;
  Canvas canvas(w, h);
  // The clip affects only what is drawn after it, so it has to be set before the bitmap is
  // painted.
  canvas.clipRoundedRect(0, 0, w, h, radius);
  if (BitmapPtr pixels = uprightPixels(*image)) canvas.drawBitmap(*pixels, 0, 0, w, h);
  return imageOf(canvas, {static_cast<double>(w), static_cast<double>(h)});
}

Size imageConstrainedToSize(const ImagePtr& image, Size target) {
  if (!image) return {0, 0};
  return LumoImageView::sizeFittedWithoutEnlarging(image->size(), target);
}

// The size counts stored pixels, as in `imageAtRect`, and a fraction is rounded up: 10.2 takes 11
// columns.
ImagePtr imageResize(const ImagePtr& image, Size size) {
  return imageAtRect(image, kit::Rect(0, 0, size.width, size.height));
}

ImagePtr reSizeImageToSize(const ImagePtr& image, Size target) { return imageByScalingToSize23(image, target); }

// Setting the lowest bit makes the side odd, so the box has a centre pixel: 0.5 gives 20, then 21.
// The negated range test also catches NaN.
int boxBlurSide(double blur) {
  if (!(blur >= 0 && blur <= 1)) blur = 0.5;
  return static_cast<int>(blur * 40) | 1;
}

ImagePtr drn_boxblurImageWithBlur(const ImagePtr& image, double blur) {
  if (!image) return nullptr;
  BitmapPtr pixels = kit::image::pixelsOf(*image);
  if (!pixels) return nullptr;
  BitmapPtr blurred = kit::image::boxBlur(*pixels, boxBlurSide(blur), 3);
  if (!blurred) return nullptr;
  blurred = kit::image::dropAlpha(*blurred);
  return kit::Image::withBitmap(blurred, {static_cast<double>(blurred->width()), static_cast<double>(blurred->height())});
}

// --- On URL texts ---------------------------------------------------------------------------------

Size pictureSizeWithSelf(const std::string& urlText) {
  if (!kit::image::isFetchableURL(urlText)) return {0, 0};
  kit::net::HttpRequest request;
  request.url = urlText;
  // A promise cannot be copied, so it is held by a shared pointer: the callback stays copyable and
  // the promise lives until both sides are done with it.
  auto body = std::make_shared<std::promise<std::string>>();
  std::future<std::string> arrived = body->get_future();
  kit::net::TransferEngine::shared().submit(
      std::move(request), [body](std::optional<kit::net::HttpResponse> response, std::optional<kit::net::Error>) {
        body->set_value(response ? std::move(response->body) : std::string());
      });
  // Blocks until the callback has run, so this must not be called on the thread that delivers the
  // callback. A failed transfer arrives as empty bytes and ends as a zero size.
  std::string bytes = arrived.get();
  auto info = kit::image::probe(bytes);
  if (!info) return {0, 0};
  return {static_cast<double>(info->uprightWidth()), static_cast<double>(info->uprightHeight())};
}

void pictureSizeWithBlock(const std::string& urlText, std::function<void(Size)> block) {
  // The text and the block are captured by value because the work outlives this call.
  kit::dispatch::global([urlText, block = std::move(block)] {
    Size size = pictureSizeWithSelf(urlText);
    if (block) block(size);
  });
}

}  // namespace hl::CS_Extensions
