#pragma once
// The bar of a tab bar controller: one button per tab with the tab's title, image
// and badge; tapping a button asks the controller to select that tab. Owned by its
// tab bar controller. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "kit/ui/Image.h"
#include "kit/ui/View.h"

namespace kit {

class Button;
class TabBarItem;

class TabBar : public View {
 public:
  static constexpr double kHeight = 49;

  TabBar();

  // Rebuilds the buttons from `items` (owned by their controllers).
  void setItems(const std::vector<TabBarItem*>& items);
  const std::vector<std::shared_ptr<Button>>& buttons() const { return m_buttons; }
  int selectedIndex() const { return m_selected; }
  void setSelectedIndex(int index);
  // Called with a tapped tab's index.
  void setOnSelect(std::function<void(int)> onSelect) { m_onSelect = std::move(onSelect); }

  ImagePtr backgroundImage() const { return m_backgroundImage; }
  void setBackgroundImage(ImagePtr image) { m_backgroundImage = std::move(image); }
  ImagePtr selectionIndicatorImage() const { return m_selectionImage; }
  void setSelectionIndicatorImage(ImagePtr image) { m_selectionImage = std::move(image); }
  const Color& barTintColor() const { return m_barTintColor; }
  void setBarTintColor(const Color& color) { m_barTintColor = color; }
  bool isTranslucent() const { return m_translucent; }
  void setTranslucent(bool translucent) { m_translucent = translucent; }

  void layoutSubviews() override;

 private:
  std::vector<std::shared_ptr<Button>> m_buttons;
  int m_selected = -1;
  std::function<void(int)> m_onSelect;
  ImagePtr m_backgroundImage;
  ImagePtr m_selectionImage;
  Color m_barTintColor = Color::white(0.97);
  bool m_translucent = true;
};

}  // namespace kit
