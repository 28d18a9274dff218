#pragma once
// The expanding picture viewer of a chat picture bubble whose picture has no
// address: a white layer over the whole window with the picture fitted into it. A
// tap anywhere (on the picture or the white around it) closes it. It is shown and
// removed at once, without animation.
//
// Made with create(); owned by the key window while shown. Main thread only.
#include <memory>
#include <string>

#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/View.h"
#include "ui/LumoImageViewEx.h"

namespace kit {
class ScrollView;
}

namespace hl {

class ExpanedImageView : public kit::View,
                         public LumoImageViewExDelegate,
                         public LumoImageViewDelegate,
                         public kit::GestureRecognizerDelegate {
 public:
  static std::shared_ptr<ExpanedImageView> create(const kit::Rect& frame);
  explicit ExpanedImageView(const kit::Rect& frame);

  // Shows `image` (null for a missing or unreadable picture) fitted into the layer.
  void setImage(const kit::ImagePtr& image);
  // Fits and places the picture view for a picture of `size`. A picture without a
  // size (0 × 0, or not a finite positive size) leaves the white layer alone.
  void setSize(kit::Size size);
  void closeSelf();
  void imageExViewDidOk(LumoImageViewEx& view) override;

  // The height left for the picture on this screen.
  static double pictureAreaHeight();

  // Loads a remote picture into the viewer; once loaded it is fitted and its JPEG
  // data kept in the user defaults under its address. Nothing opens the viewer
  // this way.
  void setImageUrl(const std::string& url, const kit::ImagePtr& placeholder);
  void imageViewLoadedImage(LumoImageView& imageView) override;
  // A pinch by `scale` (ended: the finger lifted). No recognizer is attached to the
  // viewer, so nothing calls it.
  void scaGesture(double scale, bool ended);
  // As the delegate of the viewer's recognisers: every recogniser but a pan works
  // together with the others. No recogniser is attached, so nothing asks.
  bool shouldRecognizeSimultaneouslyWith(kit::GestureRecognizer& recognizer, kit::GestureRecognizer& other) override;

  const std::shared_ptr<LumoImageViewEx>& expandImageview() const { return m_expandImageview; }
  kit::Size originalSize() const { return m_originalSize; }
  double lastScale() const { return m_lastScale; }

 private:
  void build();

  std::shared_ptr<kit::ScrollView> m_bg;  // never made: the pinch's content size goes nowhere
  std::shared_ptr<LumoImageViewEx> m_expandImageview;
  double m_lastScale = 1.0;
  kit::Size m_originalSize;
};

}  // namespace hl
