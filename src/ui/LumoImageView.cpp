/*
 * Shows a remote or local picture in a view, puts a placeholder or default image there while it
 * waits, and can animate, round, crop or resize what it shows. Pictures arrive through the image
 * loader, whose callbacks are matched against the current address, or through the image download
 * cache. Both paths end in setImage, which prepares the picture, hands it to the base view and
 * then, if the watch flag is on, passes it to imageDidChange. An adjust type must therefore be
 * prepared before the image is set. The first image that is not a known default size ends the
 * watch.
 */
#include "ui/LumoImageView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kit/image/Canvas.h"
#include "kit/image/ImageDownloadCache.h"
#include "kit/image/ImageOps.h"
#include "kit/image/Images.h"
#include "kit/ui/LayerAnimation.h"

namespace hl {
namespace {

// The show animations of a loaded image last as long; the turn of type 3 runs on
// the layer under this key.
constexpr double kLumoLoadedAnimationDuration = 0.4;
constexpr const char* kLumoLoadedAnimationKey = "ANimiad";

}  // namespace

using kit::image::ImageDownloadCache;
using kit::image::ImageLoader;

// --- Creation ---------------------------------------------------------------------------

LumoImageView::LumoImageView() : LumoImageView(kit::Rect()) {}

// The default constructor delegates here with an empty rectangle. No image is set on this path; a
// view made this way shows its placeholder only after something such as setImageURL("") calls
// setImage.
LumoImageView::LumoImageView(const kit::Rect& frame) : kit::ImageView(frame) {
  m_isAddedObserver = false;
  m_arrDefalutSize = kit::Json::array();
  commonSetUp();
}

// The base is given the image before it is moved into the field. The defaults must come before the
// last two lines, because commonSetUp assigns the default placeholder and would overwrite the one
// passed in.
LumoImageView::LumoImageView(kit::ImagePtr placeholderImage, std::weak_ptr<LumoImageViewDelegate> delegate)
    : kit::ImageView(placeholderImage) {
  commonSetUp();
  m_placeholderImage = std::move(placeholderImage);
  m_delegate = std::move(delegate);
}

LumoImageView::~LumoImageView() {
  m_isAddedObserver = false;
  // Removes by identity alone, without naming an address. By the time a destructor runs,
  // weak_from_this can no longer be locked, so the raw observer pointer is what identifies this
  // view.
  ImageLoader::sharedImageLoader().removeObserver(observerIdentity());
}

void LumoImageView::awakeFromNib() { commonSetUp(); }

// Assigns fields only and leaves the shown image alone. Round corners, crop type and delegate are
// not touched here, so calling it again on a live view keeps those settings.
void LumoImageView::commonSetUp() {
  m_placeholderImage = kit::Image::named(kDefaultPlaceholderName);
  m_hasAnimateType = 0;
  m_shouldAdjustPlaceholder = true;
  m_cacheType = kDefaultCacheType;
  m_nameSpace = kDefaultNameSpace;
  m_cacheAge = kDefaultCacheAge;
}

// The cast goes down to LumoImageView first because the observer interface is a second base class,
// unrelated to kit::View. The result is weak, so an observation does not keep the view alive.
// Inside a constructor the lock yields null and the result is empty.
std::weak_ptr<kit::image::ImageLoaderObserver> LumoImageView::weakObserver() {
  // A view not owned by a shared_ptr cannot be called back later; it gets no
  // observation (and so only ever shows memory-cached pictures).
  auto self = std::static_pointer_cast<LumoImageView>(weak_from_this().lock());
  return std::shared_ptr<kit::image::ImageLoaderObserver>(self);
}

// --- Loading through the image loader ----------------------------------------------------

kit::Json LumoImageView::loaderAttributes() const {
  // The cast makes the cache type an unsigned JSON number, while the age stays floating point. The
  // same three values go along when an observation is made and when it is removed.
  return kit::Json{{"cacheType", static_cast<unsigned>(m_cacheType)}, {"nameSpace", m_nameSpace}, {"cacheAge", m_cacheAge}};
}

// Images are compared by pointer, so setting the same object again keeps the fitted copy. A
// different one drops it, and fittedPlaceholder draws a new copy when next asked.
void LumoImageView::setPlaceholderImage(kit::ImagePtr image) {
  if (image == m_placeholderImage) return;
  m_placeholderImage = std::move(image);
  m_fittedPlaceholder.reset();
}

// Moves the view from one address to another: give up the old observation, remember the new
// address, then ask the loader. A picture returned at once is shown and reported to the delegate
// within this call, so a delegate has to be set beforehand to hear of it. A repeated non-empty
// address does nothing, while a repeated empty one lets a reused view pick up a changed
// placeholder.
void LumoImageView::setImageURL(const std::string& url) {
  if (url == m_imageURL) {
    // No address (again): whatever the view showed before, it now shows its placeholder.
    if (url.empty()) setImage(m_placeholderImage);
    return;
  }
  kit::Json attributes = loaderAttributes();
  ImageLoader& loader = ImageLoader::sharedImageLoader();
  if (!m_imageURL.empty()) {
    // Must run while m_imageURL still holds the old address, since that address is part of what
    // identifies the observation.
    loader.removeObserver(observerIdentity(), m_imageURL, attributes);
    m_imageURL.clear();
  }
  if (url.empty()) {
    setImage(m_placeholderImage);
    return;
  }
  // Stored before the loader is asked, because both loader callbacks drop a notification whose
  // address differs from this field.
  m_imageURL = url;
  kit::ImagePtr image = loader.imageForURL(url, weakObserver(), attributes);
  if (image) {
    setImage(image);
    if (auto delegate = m_delegate.lock()) delegate->imageViewLoadedImage(*this);
  } else {
    // Runs before the placeholder is set and only when the loader had nothing ready, so a subclass
    // can show progress for real waits and not for pictures already in memory.
    imageLoadWillWait();
    setImage(m_placeholderImage);
  }
}

void LumoImageView::cancelImageLoad() {
  ImageLoader& loader = ImageLoader::sharedImageLoader();
  loader.cancelLoadForURL(m_imageURL);
  loader.removeObserver(observerIdentity(), m_imageURL, loaderAttributes());
}

// A load started for an earlier address can still report. If /a.jpg was replaced by /b.jpg, the
// notification for /a.jpg stops at the first check. The picture is set before the animation and
// the delegate call, so both work with the new image in place.
void LumoImageView::imageLoaderDidLoad(const kit::image::ImageLoaderNotification& notification) {
  if (notification.imageURL != m_imageURL) return;
  if (notification.image) {
    setImage(notification.image);
    setNeedsDisplay();
  }
  showLoadedAnimation();
  if (auto delegate = m_delegate.lock()) delegate->imageViewLoadedImage(*this);
}

// The view keeps the placeholder that setImageURL put up, so only the delegate needs telling. When
// the notification carries no error, an unknown error in the URL domain stands in, and the
// delegate gets a valid reference either way.
void LumoImageView::imageLoaderDidFailToLoad(const kit::image::ImageLoaderNotification& notification) {
  if (notification.imageURL != m_imageURL) return;
  auto delegate = m_delegate.lock();
  if (!delegate) return;
  kit::net::Error error =
      notification.error ? *notification.error : kit::net::Error::make(kit::net::kURLErrorDomain, kit::net::kErrorUnknown, "");
  delegate->imageViewFailedToLoadImage(*this, error);
}

// Goes straight to setImage: a picture delivered here plays no show animation and is not reported
// to the delegate.
void LumoImageView::getCachedImage(const kit::ImagePtr& image) { setImage(image); }

// Reached only from imageLoaderDidLoad, so a picture returned at once by setImageURL appears
// without animation. Type 0 and unknown types fall to the default and do nothing.
void LumoImageView::showLoadedAnimation() {
  switch (m_hasAnimateType) {
    case 1: {
      // Grows from a point to the whole frame.
      kit::Rect frame = this->frame();
      // The final frame was copied first, since this call overwrites it. A frame at 10, 10 of 80 ×
      // 60 starts as 40, 30 of 1 × 1, and the animated block then restores the copy.
      setFrame(kit::Rect(frame.width() / 2, frame.height() / 2, 1, 1));
      std::weak_ptr<kit::View> weak = weak_from_this();
      kit::View::animate(kLumoLoadedAnimationDuration, [weak, frame] {
        if (auto self = weak.lock()) self->setFrame(frame);
      });
      break;
    }
    case 2: {
      // The superview turns over from the left, its first two subviews changing places.
      auto superview = this->superview();
      if (!superview) break;
      std::weak_ptr<kit::View> weakSuperview = superview->weak_from_this();
      kit::transitionWithView(superview, kLumoLoadedAnimationDuration, kit::ViewTransition::FlipFromLeft,
                              [weakSuperview] {
                                auto flipped = weakSuperview.lock();
                                // The superview may have gone or lost subviews by the time this
                                // runs; with fewer than two there is nothing to exchange.
                                if (flipped && flipped->subviews().size() >= 2) flipped->exchangeSubviews(0, 1);
                              });
      break;
    }
    case 3: {
      // Grows from 0.3 while turning back from 150 degrees about a slanted axis,
      // eased in, played once.
      kit::LayerAnimation group;
      group.duration = kLumoLoadedAnimationDuration;
      group.timing = kit::TimingFunction::EaseIn;
      group.repeatCount = 1;
      group.animations.push_back(kit::LayerPropertyAnimation::scale(0.3, 1.0));
      // Both ends use the same axis and only the angle runs down to 0, so the layer finishes
      // unturned. The view's frame is not involved.
      group.animations.push_back(kit::LayerPropertyAnimation::rotation(
          kit::Rotation3D{150 * std::numbers::pi / 180, 0.7, 0.3, 0.4}, kit::Rotation3D{0, 0.7, 0.3, 0.4}));
      kit::addLayerAnimation(*this, kLumoLoadedAnimationKey, std::move(group));
      break;
    }
    default:
      break;
  }
}

// --- Showing --------------------------------------------------------------------------------

kit::ImagePtr LumoImageView::fittedPlaceholder() {
  // Returns the cached copy, or null when there is no placeholder to draw. The cache is dropped by
  // setPlaceholderImage and by a size change in setFrame.
  if (m_fittedPlaceholder || !m_placeholderImage) return m_fittedPlaceholder;
  double w = bounds().width(), h = bounds().height();
  if (!(w > 0) || !(h > 0)) return nullptr;  // nothing to fit into
  // Twice the view's size, the placeholder in a centred square.
  double side = std::min(2 * std::min(w, h), 2 * m_placeholderImage->size().width);
  kit::image::Canvas canvas(static_cast<int>(std::lround(2 * w)), static_cast<int>(std::lround(2 * h)));
  if (kit::BitmapPtr pixels = kit::image::pixelsOf(*m_placeholderImage)) {
    if (pixels->orientation() != kit::Orientation::Up) pixels = kit::image::applyOrientation(*pixels);
    if (pixels) canvas.drawBitmap(*pixels, (2 * w - side) / 2, (2 * h - side) / 2, side, side);
  }
  m_fittedPlaceholder = kit::Image::withBitmap(canvas.makeBitmap(), {2 * w, 2 * h}, 1.0, m_placeholderImage->name());
  return m_fittedPlaceholder;
}

// The order matters: fitting compares against the original placeholder pointer, rounding then
// works on the fitted copy, and the watch sees the image as finally shown. If the view has no
// size, fittedPlaceholder gives null and the placeholder is shown unfitted.
void LumoImageView::setImage(kit::ImagePtr image) {
  kit::ImagePtr shown = image;
  if (image && image == m_placeholderImage && m_shouldAdjustPlaceholder) {
    if (kit::ImagePtr fitted = fittedPlaceholder()) shown = fitted;
  }
  if (shown && m_isRoundCorner) shown = roundCornerImage(shown, m_imageCornerRadis);
  kit::ImageView::setImage(shown);
  if (m_isAddedObserver) imageDidChange(this->image());
}

void LumoImageView::setFrame(const kit::Rect& frame) {
  // Compared before the base call, while frame() still returns the old size. A mere move keeps the
  // fitted copy.
  if (frame.width() != this->frame().width() || frame.height() != this->frame().height()) {
    m_fittedPlaceholder.reset();
  }
  kit::ImageView::setFrame(frame);
}

kit::ImagePtr LumoImageView::roundCornerImage(const kit::ImagePtr& image, double radius) {
  if (!image) return nullptr;
  kit::BitmapPtr pixels = kit::image::pixelsOf(*image);
  if (!pixels) return image;
  if (pixels->orientation() != kit::Orientation::Up) pixels = kit::image::applyOrientation(*pixels);
  if (!pixels) return image;
  kit::image::Canvas canvas(pixels->width(), pixels->height());
  // The radius is in points and the canvas in pixels: radius 10 at scale 2 clips 20 pixels. The
  // clip has to be in place before the bitmap is drawn.
  canvas.clipRoundedRect(0, 0, pixels->width(), pixels->height(), radius * image->scale());
  canvas.drawBitmap(*pixels, 0, 0, pixels->width(), pixels->height());
  return kit::Image::withBitmap(canvas.makeBitmap(), image->size(), image->scale(), image->name());
}

// --- Loading through the image download cache ---------------------------------------------

void LumoImageView::setImageForAllSDK(const std::string& url) { setImageForAllSDK(url, nullptr); }

void LumoImageView::setImageForAllSDK(const std::string& url, kit::ImagePtr withDefaultImage) {
  auto self = std::static_pointer_cast<kit::ImageView>(weak_from_this().lock());
  if (!self) {
    setImage(std::move(withDefaultImage));  // not in a tree that could be called back
    return;
  }
  ImageDownloadCache::shared().setImageWithURL(self, url, std::move(withDefaultImage));
}

void LumoImageView::setImageForAllSDK(const std::string& url, kit::ImagePtr withDefaultImage, int WithAdjustType) {
  // Runs before the default image is shown, so that its size is already on record. Otherwise the
  // default would be adjusted as if it were the picture, and the watch would end too early.
  prepareAdjustType(withDefaultImage, WithAdjustType);
  setImageForAllSDK(url, std::move(withDefaultImage));
}

void LumoImageView::setImageForAllSDKWithLocalImage(kit::ImagePtr localImage, kit::ImagePtr withDefaultImage) {
  (void)withDefaultImage;
  // A load still running would replace the local image when it lands.
  ImageDownloadCache::shared().cancelCurrentImageLoad(*this);
  setImage(std::move(localImage));
}

void LumoImageView::setImageForAllSDKWithLocalImage(kit::ImagePtr localImage, kit::ImagePtr withDefaultImage,
                                                    int WithAdjustType) {
  prepareAdjustType(withDefaultImage, WithAdjustType);
  setImageForAllSDKWithLocalImage(std::move(localImage), std::move(withDefaultImage));
}

// Sizes are compared in whole points and recorded once. A null default records 0 × 0. Records of
// earlier calls stay, so a reused view still recognises its earlier default images.
void LumoImageView::prepareAdjustType(const kit::ImagePtr& defaultImage, int adjustType) {
  kit::Size size = defaultImage ? defaultImage->size() : kit::Size{0, 0};
  int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
  bool known = std::any_of(m_arrDefalutSize.begin(), m_arrDefalutSize.end(), [&](const kit::Json& record) {
    return static_cast<int>(record.value("Width", 0.0)) == w && static_cast<int>(record.value("Height", 0.0)) == h;
  });
  if (!known) m_arrDefalutSize.push_back(kit::Json{{"Width", size.width}, {"Height", size.height}});
  m_cropType = static_cast<std::uint8_t>(adjustType);
  // An observation still running is replaced by this one: never more than one.
  m_isAddedObserver = true;
}

// --- The adjust types -----------------------------------------------------------------------

void LumoImageView::imageDidChange(const kit::ImagePtr& newImage) {
  // A null image leaves the watch on, as does the early return for a default size below. A 40 × 30
  // record matches 40 × 30, 80 × 60 and 120 × 90, but not 160 × 120.
  if (!newImage) return;
  setContentMode(kit::ContentMode::ScaleToFill);
  const int W = static_cast<int>(newImage->size().width), H = static_cast<int>(newImage->size().height);
  // The default image (at 1x, 2x or 3x) is not the picture waited for.
  for (const kit::Json& record : m_arrDefalutSize) {
    double rw = record.value("Width", 0.0), rh = record.value("Height", 0.0);
    for (int factor = 1; factor <= 3; ++factor) {
      if (W == static_cast<int>(rw * factor) && H == static_cast<int>(rh * factor)) return;
    }
  }
  if (m_cropType == 0) {
    adjustToFill(newImage, W, H);
  } else {
    fitFrameTo(W, H);
  }
  m_isAddedObserver = false;
}

// Keeps the full width if the height allows it, otherwise the full height. For 300 × 200 in 100 ×
// 50 the cut height is 150, starting at y = 25. In 50 × 100 it would be 600, more than 200, so the
// width is cut to 100, starting at x = 100. Both bounds must be above zero, which adjustToFill
// checks before calling.
kit::Rect LumoImageView::cropToFillRegion(int W, int H, kit::Size bounds) {
  double bw = bounds.width, bh = bounds.height;
  int cutHeight = static_cast<int>(W * bh / bw);
  if (H >= cutHeight) return kit::Rect(0, (H - cutHeight) / 2.0, W, cutHeight);
  double cutWidth = H * bw / bh;
  return kit::Rect((W - cutWidth) / 2, 0, cutWidth, H);
}

void LumoImageView::adjustToFill(const kit::ImagePtr& image, int W, int H) {
  kit::Size bounds = this->bounds().size;
  if ((W <= bounds.width && H <= bounds.height) || !(bounds.width > 0) || !(bounds.height > 0)) {
    // Small enough to show whole (or a view of no size, which nothing can fill).
    setContentMode(kit::ContentMode::ScaleAspectFit);
    m_isAddedObserver = false;
    return;
  }
  kit::Rect region = cropToFillRegion(W, H, bounds);
  kit::ImagePtr cut;
  if (kit::BitmapPtr pixels = kit::image::pixelsOf(*image)) {
    if (pixels->orientation() != kit::Orientation::Up) pixels = kit::image::applyOrientation(*pixels);
    double s = image->scale();
    if (pixels) {
      // The region is in points, so it is multiplied by the image scale to reach pixels. The new
      // image takes the region's size and the same scale.
      kit::BitmapPtr part = kit::image::crop(*pixels, static_cast<int>(std::lround(region.x() * s)),
                                             static_cast<int>(std::lround(region.y() * s)),
                                             static_cast<int>(std::lround(region.width() * s)),
                                             static_cast<int>(std::lround(region.height() * s)));
      if (part) cut = kit::Image::withBitmap(part, region.size, s);
    }
  }
  // Stop watching first, so that showing the cut picture is not taken for another.
  m_isAddedObserver = false;
  // This re-enters setImage. With the watch still on, the cut picture would be examined as a new
  // one, and one that now fits the view would switch the content mode to ScaleAspectFit.
  if (cut) setImage(cut);
}

// Limits the height first, then the width. 300 × 150 in 100 × 80 becomes 160 × 80 and then 100 ×
// 50. The second step only shrinks, so the height stays within bounds. A zero height returns early
// to avoid dividing by it.
kit::Size LumoImageView::sizeFittedWithoutEnlarging(kit::Size size, kit::Size bounds) {
  if (size.width <= bounds.width && size.height <= bounds.height) return size;
  if (!(size.height > 0)) return {std::min(size.width, bounds.width), 0};
  double ratio = size.width / size.height;
  kit::Size fitted = size;
  if (fitted.height > bounds.height) {
    fitted.height = bounds.height;
    fitted.width = bounds.height * ratio;
  }
  if (fitted.width > bounds.width) {
    fitted.width = bounds.width;
    fitted.height = bounds.width / ratio;
  }
  return fitted;
}

// Keeps the top edge and centres horizontally within the old frame. A 50 × 200 picture in a frame
// at 10, 20 of 100 × 100 becomes 25 × 100, with x = 10 + 75 / 2 = 47.5. The smaller frame is the
// limit for the next fit.
void LumoImageView::fitFrameTo(int W, int H) {
  kit::Rect frame = this->frame();
  kit::Size fitted = sizeFittedWithoutEnlarging({static_cast<double>(W), static_cast<double>(H)}, bounds().size);
  setFrame(kit::Rect(frame.x() + (frame.width() - fitted.width) / 2, frame.y(), fitted.width, fitted.height));
}

}  // namespace hl
