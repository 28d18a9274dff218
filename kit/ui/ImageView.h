#pragma once
// Shows an image (or a highlighted one, or an animation of several). Takes no
// touches unless asked, as on the platform. Main thread only.
#include <vector>

#include "kit/ui/Image.h"
#include "kit/ui/View.h"

namespace kit {

class ImageView : public View {
 public:
  ImageView();
  explicit ImageView(const Rect& frame);
  // Sized to the image.
  explicit ImageView(ImagePtr image);

  const ImagePtr& image() const { return m_image; }
  virtual void setImage(ImagePtr image);
  const ImagePtr& highlightedImage() const { return m_highlightedImage; }
  void setHighlightedImage(ImagePtr image) { m_highlightedImage = std::move(image); }
  bool isHighlighted() const { return m_highlighted; }
  void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
  // The image drawn now: the highlighted one when highlighted and set.
  const ImagePtr& displayedImage() const;

  const std::vector<ImagePtr>& animationImages() const { return m_animationImages; }
  void setAnimationImages(std::vector<ImagePtr> images) { m_animationImages = std::move(images); }
  double animationDuration() const { return m_animationDuration; }
  void setAnimationDuration(double seconds) { m_animationDuration = seconds; }
  int animationRepeatCount() const { return m_repeatCount; }
  void setAnimationRepeatCount(int count) { m_repeatCount = count; }
  void startAnimating() { m_animating = !m_animationImages.empty(); }
  void stopAnimating() { m_animating = false; }
  bool isAnimating() const { return m_animating; }

  Size sizeThatFits(Size size) const override;

 private:
  ImagePtr m_image;
  ImagePtr m_highlightedImage;
  bool m_highlighted = false;
  std::vector<ImagePtr> m_animationImages;
  double m_animationDuration = 0;
  int m_repeatCount = 0;
  bool m_animating = false;
};

}  // namespace kit
