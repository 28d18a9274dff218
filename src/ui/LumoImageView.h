#pragma once
// The remote image view: every avatar, class image, icon, banner and feed photo of
// the app. Two ways to load a picture:
//   - its own URL (setImageURL), served by the shared image loader with the view's
//     three loader attributes (cache type, namespace, cache age);
//   - the loading extension (setImageForAllSDK…), served by the image download
//     cache, with a default image shown until the picture arrives; the adjust-type
//     variant then crops the picture to fill the view or fits the view to it.
// It also fits its placeholder to its size and can round the corners of what it
// shows.
//
// Owned by its superview (std::shared_ptr, as every view); the delegate is weak.
// Main thread only: the loader and the download cache call back on the main run loop.
#include <cstdint>
#include <memory>
#include <string>

#include "kit/foundation/Json.h"
#include "kit/image/ImageLoader.h"
#include "kit/net/Http.h"
#include "kit/ui/ImageView.h"

namespace hl {

class LumoImageView;

// Told of pictures loaded through imageURL. Both optional.
class LumoImageViewDelegate {
 public:
  virtual ~LumoImageViewDelegate() = default;
  virtual void imageViewLoadedImage(LumoImageView& imageView) { (void)imageView; }
  virtual void imageViewFailedToLoadImage(LumoImageView& imageView, const kit::net::Error& error) {
    (void)imageView;
    (void)error;
  }
};

class LumoImageView : public kit::ImageView, public kit::image::ImageLoaderObserver {
 public:
  // The resource picture every view shows while it has nothing loaded.
  static constexpr const char* kDefaultPlaceholderName = "lumo_image_placeholder";
  static constexpr int kDefaultCacheType = 2;
  static constexpr const char* kDefaultNameSpace = "LumoImage";
  static constexpr double kDefaultCacheAge = 604800;  // seven days

  // --- Creation ----------------------------------------------------------------------------
  LumoImageView();
  explicit LumoImageView(const kit::Rect& frame);
  // The platform's creation with an image (the view takes its size), then the
  // defaults, then this placeholder and delegate.
  explicit LumoImageView(kit::ImagePtr placeholderImage, std::weak_ptr<LumoImageViewDelegate> delegate = {});
  ~LumoImageView() override;
  // Creation from an interface file: the defaults only.
  void awakeFromNib();
  // The defaults: the default placeholder, no animation, fitted placeholder, cache
  // type 2, namespace "LumoImage", cache age seven days.
  void commonSetUp();

  // --- Properties ----------------------------------------------------------------------------
  const std::string& imageURL() const { return m_imageURL; }
  const kit::ImagePtr& placeholderImage() const { return m_placeholderImage; }
  // The picture shown while nothing is loaded; a view with no address shows it at once.
  void setPlaceholderImage(kit::ImagePtr image);
  std::shared_ptr<LumoImageViewDelegate> delegate() const { return m_delegate.lock(); }
  void setDelegate(std::weak_ptr<LumoImageViewDelegate> delegate) { m_delegate = std::move(delegate); }
  int hasAnimateType() const { return m_hasAnimateType; }
  void setHasAnimateType(int type) { m_hasAnimateType = type; }
  bool isRoundCorner() const { return m_isRoundCorner; }
  void setIsRoundCorner(bool round) { m_isRoundCorner = round; }
  int imageCornerRadis() const { return m_imageCornerRadis; }
  void setImageCornerRadis(int radius) { m_imageCornerRadis = radius; }
  bool shouldAdjustPlaceholder() const { return m_shouldAdjustPlaceholder; }
  void setShouldAdjustPlaceholder(bool adjust) { m_shouldAdjustPlaceholder = adjust; }
  int cacheType() const { return m_cacheType; }
  void setCacheType(int type) { m_cacheType = type; }
  const std::string& nameSpace() const { return m_nameSpace; }
  void setNameSpace(std::string nameSpace) { m_nameSpace = std::move(nameSpace); }
  double cacheAge() const { return m_cacheAge; }
  void setCacheAge(double seconds) { m_cacheAge = seconds; }
  std::uint8_t cropType() const { return m_cropType; }
  void setCropType(std::uint8_t type) { m_cropType = type; }
  // Whether the view is watching its own image (an adjust-type load is waiting).
  bool isAddedObserver() const { return m_isAddedObserver; }
  // The sizes of the default images of adjust-type loads: records {"Width", "Height"}.
  const kit::Json& defaultSizes() const { return m_arrDefalutSize; }

  // --- Loading through the image loader --------------------------------------------------------
  virtual void setImageURL(const std::string& url);
  void cancelImageLoad();
  // {"cacheType", "nameSpace", "cacheAge"}, built afresh at each call.
  kit::Json loaderAttributes() const;

  // The loader's callbacks.
  void imageLoaderDidLoad(const kit::image::ImageLoaderNotification& notification) override;
  void imageLoaderDidFailToLoad(const kit::image::ImageLoaderNotification& notification) override;
  void getCachedImage(const kit::ImagePtr& image) override;

  // --- Showing -----------------------------------------------------------------------------------
  // The own placeholder is shown fitted to the view; with round corners on, every
  // image is shown rounded.
  void setImage(kit::ImagePtr image) override;
  // A new width or height drops the fitted placeholder.
  void setFrame(const kit::Rect& frame) override;
  // The placeholder as fitted to the current size (made when first needed).
  kit::ImagePtr fittedPlaceholder();

  // --- Loading through the image download cache ----------------------------------------------------
  void setImageForAllSDK(const std::string& url);
  void setImageForAllSDK(const std::string& url, kit::ImagePtr withDefaultImage);
  void setImageForAllSDK(const std::string& url, kit::ImagePtr withDefaultImage, int WithAdjustType);
  void setImageForAllSDKWithLocalImage(kit::ImagePtr localImage, kit::ImagePtr withDefaultImage);
  void setImageForAllSDKWithLocalImage(kit::ImagePtr localImage, kit::ImagePtr withDefaultImage,
                                       int WithAdjustType);

  // --- Geometry of the adjust types (also used by the image utilities) -------------------------------
  // The largest centred region of a W × H picture with the shape of a bw × bh view,
  // in whole points as the crop-to-fill type cuts it.
  static kit::Rect cropToFillRegion(int width, int height, kit::Size bounds);
  // A size fitted into `bounds` keeping its shape, never enlarged.
  static kit::Size sizeFittedWithoutEnlarging(kit::Size size, kit::Size bounds);
  // A copy of an image with corners rounded by `radius` points.
  static kit::ImagePtr roundCornerImage(const kit::ImagePtr& image, double radius);

 protected:
  // The view's observation of its own "image": called with each new value while an
  // adjust-type load waits for its real picture.
  void imageDidChange(const kit::ImagePtr& newImage);
  // Called when a URL load has to wait (the placeholder is shown next).
  virtual void imageLoadWillWait() {}
  void showLoadedAnimation();
  // The adjust-type steps before the image is set: remember the default image's
  // size, take the adjust type and (re)start watching the image.
  void prepareAdjustType(const kit::ImagePtr& defaultImage, int adjustType);
  std::weak_ptr<kit::image::ImageLoaderObserver> weakObserver();
  const kit::image::ImageLoaderObserver* observerIdentity() const { return this; }

 private:
  void adjustToFill(const kit::ImagePtr& image, int width, int height);
  void fitFrameTo(int width, int height);

  std::string m_imageURL;
  kit::ImagePtr m_placeholderImage;
  std::weak_ptr<LumoImageViewDelegate> m_delegate;
  int m_hasAnimateType = 0;
  bool m_isRoundCorner = false;
  int m_imageCornerRadis = 0;
  bool m_shouldAdjustPlaceholder = true;
  int m_cacheType = kDefaultCacheType;
  std::string m_nameSpace = kDefaultNameSpace;
  double m_cacheAge = kDefaultCacheAge;
  std::uint8_t m_cropType = 0;
  bool m_isAddedObserver = false;
  kit::Json m_arrDefalutSize = kit::Json::array();
  kit::ImagePtr m_fittedPlaceholder;
};

}  // namespace hl
