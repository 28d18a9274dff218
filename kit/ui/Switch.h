#pragma once
// The on/off switch. A tap flips it and sends ValueChanged; setOn in code sends
// nothing. Main thread only.
#include "kit/ui/Control.h"
#include "kit/ui/Image.h"

namespace kit {

class Switch : public Control {
 public:
  // The platform's fixed switch size.
  static constexpr Size kSize{51, 31};

  Switch();
  explicit Switch(const Rect& frame);

  bool isOn() const { return m_on; }
  void setOn(bool on, bool animated = false);
  const Color& onTintColor() const { return m_onTint; }
  void setOnTintColor(const Color& color) { m_onTint = color; }
  const Color& thumbTintColor() const { return m_thumbTint; }
  void setThumbTintColor(const Color& color) { m_thumbTint = color; }
  const ImagePtr& onImage() const { return m_onImage; }
  void setOnImage(ImagePtr image) { m_onImage = std::move(image); }
  const ImagePtr& offImage() const { return m_offImage; }
  void setOffImage(ImagePtr image) { m_offImage = std::move(image); }

  Size sizeThatFits(Size size) const override;

 protected:
  void touchUpInside(const Touch& touch) override;

 private:
  bool m_on = false;
  Color m_onTint = Color::rgb255(76, 217, 100);
  Color m_thumbTint = Color::whiteColor();
  ImagePtr m_onImage;
  ImagePtr m_offImage;
};

}  // namespace kit
