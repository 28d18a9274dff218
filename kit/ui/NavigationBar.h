#pragma once
// The bar of a navigation controller: background, tint and the top controller's
// navigation item (back button, left and right items, title or title view), laid
// out as buttons and a label. Owned by its navigation controller. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "kit/ui/View.h"

namespace kit {

class NavigationItem;
class Button;
class Label;

enum class BarMetrics { Default, Compact };

class NavigationBar : public View {
 public:
  NavigationBar();

  ImagePtr backgroundImage(BarMetrics metrics = BarMetrics::Default) const;
  void setBackgroundImage(ImagePtr image, BarMetrics metrics = BarMetrics::Default);
  bool isTranslucent() const { return m_translucent; }
  void setTranslucent(bool translucent) { m_translucent = translucent; }
  const Color& barTintColor() const { return m_barTintColor; }
  void setBarTintColor(const Color& color) { m_barTintColor = color; }
  const Color& titleColor() const { return m_titleColor; }
  void setTitleColor(const Color& color);
  const Font& titleFont() const { return m_titleFont; }
  void setTitleFont(const Font& font);
  ImagePtr shadowImage() const { return m_shadowImage; }
  void setShadowImage(ImagePtr image) { m_shadowImage = std::move(image); }

  // Shows `item` (null: nothing); `backTitle` non-empty adds a back button that
  // calls `onBack`.
  void showItem(NavigationItem* item, const std::string& backTitle, std::function<void()> onBack);
  std::shared_ptr<Button> backButton() const { return m_backButton; }
  std::shared_ptr<Label> titleLabel() const { return m_titleLabel; }

  void layoutSubviews() override;

 private:
  ImagePtr m_backgroundImage;
  ImagePtr m_compactBackgroundImage;
  ImagePtr m_shadowImage;
  bool m_translucent = true;
  Color m_barTintColor = Color::white(0.97);
  Color m_titleColor = Color::black();
  Font m_titleFont = Font::boldSystem(17);
  std::shared_ptr<Button> m_backButton;
  std::shared_ptr<Label> m_titleLabel;
  std::shared_ptr<View> m_left;
  std::shared_ptr<View> m_title;
  std::shared_ptr<View> m_right;
};

}  // namespace kit
