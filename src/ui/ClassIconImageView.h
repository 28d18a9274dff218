#pragma once
// A round class or head icon inside a frame picture: the outer image view shows the
// frame ("parent_head_boundry"), an inner LumoImageView shows the picture clipped to
// a circle, and a transparent button over it reports taps to the delegate. Only
// URLs that name a JPEG or PNG ("jpg" or "png" in the text) are loaded by the
// plain setters; anything else shows the default picture.
// Owned by its superview; the delegate is weak. Main thread only.
#include <memory>
#include <string>

#include "kit/ui/ImageView.h"

namespace kit {
class Button;
}

namespace hl {

class LumoImageView;

class ClassIconImageViewDelegate {
 public:
  virtual ~ClassIconImageViewDelegate() = default;
  virtual void headBeClicked() {}
};

class ClassIconImageView : public kit::ImageView {
 public:
  static constexpr const char* kFrameImageName = "parent_head_boundry";

  explicit ClassIconImageView(const kit::Rect& frame);

  std::shared_ptr<LumoImageView> classIconView() const { return m_classIconView; }
  std::shared_ptr<kit::Button> classIconBtn() const { return m_classIconBtn; }
  std::shared_ptr<ClassIconImageViewDelegate> headClkDelegate() const { return m_headClkDelegate.lock(); }
  void setHeadClkDelegate(std::weak_ptr<ClassIconImageViewDelegate> delegate) {
    m_headClkDelegate = std::move(delegate);
  }

  // A URL (loaded when it names a JPEG or PNG) or an image (shown as is), with the
  // frame picture and the circle of the standard 3-point inset.
  void setNewImage(const std::string& url, const std::string& withDefaultImg);
  void setNewImage(kit::ImagePtr image, const std::string& withDefaultImg);
  // The same with an inset of `WithSpeWith` points and no URL filter.
  void setNewImage(const std::string& url, int WithSpeWith, const std::string& withDefaultImg);
  void setNewImage(kit::ImagePtr image, int WithSpeWith, const std::string& withDefaultImg);
  // The inset geometry with `image` as the frame picture.
  using kit::ImageView::setImage;
  void setImage(kit::ImagePtr image, int WithSpeWith);
  // Only the URL filter, on the inner view.
  void setClassImage(const std::string& url, const std::string& withDefaultImg);
  void setClassImage(kit::ImagePtr image, const std::string& withDefaultImg);

  void headIconClicked();

  // Whether the URL text names a picture the icon loads.
  static bool isPictureURL(const std::string& url);

 private:
  void applyInset(int inset);
  void loadFiltered(const std::string& url, const std::string& defaultImage);

  std::shared_ptr<LumoImageView> m_classIconView;
  std::shared_ptr<kit::Button> m_classIconBtn;
  std::weak_ptr<ClassIconImageViewDelegate> m_headClkDelegate;
};

}  // namespace hl
