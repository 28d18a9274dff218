#pragma once
// A push button: title, title colour, image and background image per control state
// (a state without its own value shows the normal one), insets for its content,
// title and image, and target–action through Control. Its title label and image
// view are real subviews, laid out on the next layout pass. Main thread only.
#include <map>
#include <memory>
#include <string>

#include "kit/ui/Control.h"
#include "kit/ui/Image.h"

namespace kit {

class Label;
class ImageView;

enum class ButtonType { Custom, System, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

class Button : public Control {
 public:
  explicit Button(ButtonType type = ButtonType::Custom);
  explicit Button(const Rect& frame, ButtonType type = ButtonType::Custom);

  ButtonType buttonType() const { return m_type; }

  // --- Per-state content ------------------------------------------------------------------
  std::string title(unsigned state = controlState::Normal) const;
  void setTitle(std::string title, unsigned state = controlState::Normal);
  Color titleColor(unsigned state = controlState::Normal) const;
  void setTitleColor(const Color& color, unsigned state = controlState::Normal);
  Color titleShadowColor(unsigned state = controlState::Normal) const;
  void setTitleShadowColor(const Color& color, unsigned state = controlState::Normal);
  ImagePtr image(unsigned state = controlState::Normal) const;
  void setImage(ImagePtr image, unsigned state = controlState::Normal);
  ImagePtr backgroundImage(unsigned state = controlState::Normal) const;
  void setBackgroundImage(ImagePtr image, unsigned state = controlState::Normal);

  // What the button shows in its current state.
  std::string currentTitle() const { return title(state()); }
  Color currentTitleColor() const { return titleColor(state()); }
  ImagePtr currentImage() const { return image(state()); }
  ImagePtr currentBackgroundImage() const { return backgroundImage(state()); }

  // --- Parts and insets ---------------------------------------------------------------------
  std::shared_ptr<Label> titleLabel() const { return m_titleLabel; }
  std::shared_ptr<ImageView> imageView() const { return m_imageView; }
  const EdgeInsets& contentEdgeInsets() const { return m_contentInsets; }
  void setContentEdgeInsets(const EdgeInsets& insets);
  const EdgeInsets& titleEdgeInsets() const { return m_titleInsets; }
  void setTitleEdgeInsets(const EdgeInsets& insets);
  const EdgeInsets& imageEdgeInsets() const { return m_imageInsets; }
  void setImageEdgeInsets(const EdgeInsets& insets);
  bool adjustsImageWhenHighlighted() const { return m_adjustsWhenHighlighted; }
  void setAdjustsImageWhenHighlighted(bool adjusts) { m_adjustsWhenHighlighted = adjusts; }
  bool adjustsImageWhenDisabled() const { return m_adjustsWhenDisabled; }
  void setAdjustsImageWhenDisabled(bool adjusts) { m_adjustsWhenDisabled = adjusts; }
  bool showsTouchWhenHighlighted() const { return m_showsTouch; }
  void setShowsTouchWhenHighlighted(bool shows) { m_showsTouch = shows; }

  // Where the background image, image and title are drawn (after layout).
  Rect backgroundRect() const;
  Rect imageRect() const;
  Rect titleRect() const;

  void layoutSubviews() override;
  Size sizeThatFits(Size size) const override;
  std::vector<std::string> displayedTexts() const override;

 protected:
  void stateDidChange() override;

 private:
  template <class T>
  static T lookup(const std::map<unsigned, T>& values, unsigned state, T fallback);
  void refresh();
  Size titleSize() const;

  ButtonType m_type;
  std::map<unsigned, std::string> m_titles;
  std::map<unsigned, Color> m_titleColors;
  std::map<unsigned, Color> m_shadowColors;
  std::map<unsigned, ImagePtr> m_images;
  std::map<unsigned, ImagePtr> m_backgrounds;
  std::shared_ptr<ImageView> m_backgroundView;
  std::shared_ptr<ImageView> m_imageView;
  std::shared_ptr<Label> m_titleLabel;
  EdgeInsets m_contentInsets;
  EdgeInsets m_titleInsets;
  EdgeInsets m_imageInsets;
  bool m_adjustsWhenHighlighted = true;
  bool m_adjustsWhenDisabled = true;
  bool m_showsTouch = false;
};

}  // namespace kit
