#pragma once
// One button of the main tab bar: an icon over a small title, the selected-state
// colours, and a red dot that shows the badge value of the tab-bar item the bar
// binds to it.
//
// Owned by the tab bar's button strip. Main thread only.
#include <memory>
#include <string>

#include "app/TipButton.h"
#include "app/VORBadgeButton.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TabBarItem.h"

namespace hl {

class TabbarCustomButton;

class TabbarCustomButtonDelegate {
 public:
  virtual ~TabbarCustomButtonDelegate() = default;
  virtual void onSelectedIndex(TabbarCustomButton& button) { (void)button; }
};

class TabbarCustomButton : public TipButton {
 public:
  static constexpr const char* kNormalTitleColor = "#808080";
  static constexpr const char* kSelectedTitleColor = "#60CDF6";

  // initWithFrame:withTitle:withUnselectedImg:withSelectedImg:withUnreadType:
  TabbarCustomButton(const kit::Rect& frame, const std::string& title, std::string unselectedImg,
                     std::string selectedImg, int unreadType);
  struct ForTeacher {};
  // initWithFrameForTeacher:…: only a 32 × 32 icon centred in the button.
  TabbarCustomButton(ForTeacher, const kit::Rect& frame, const std::string& title, std::string unselectedImg,
                     std::string selectedImg, int unreadType);

  // Selected state, icon and title colour.
  void setButton(bool selected);
  // Binds the item whose badge value the dot shows, and shows it now.
  void setItem(std::shared_ptr<kit::TabBarItem> item);
  // Shows the bound item's current badge value.
  void refreshBadge();

  std::shared_ptr<kit::TabBarItem> item() const { return m_item.lock(); }
  const std::shared_ptr<kit::Label>& titleLab() const { return m_titleLab; }
  const std::shared_ptr<kit::ImageView>& tabTipView() const { return m_tabTipView; }
  const std::shared_ptr<VORBadgeButton>& badgeButton() const { return m_badgeButton; }
  const std::string& m_normalImage() const { return m_normal; }
  const std::string& m_pressedImage() const { return m_pressed; }
  std::weak_ptr<TabbarCustomButtonDelegate> m_delegate;

 private:
  std::shared_ptr<kit::Label> m_titleLab;
  std::shared_ptr<kit::ImageView> m_tabTipView;
  std::shared_ptr<VORBadgeButton> m_badgeButton;
  std::string m_normal;
  std::string m_pressed;
  std::weak_ptr<kit::TabBarItem> m_item;  // not owned
};

}  // namespace hl
