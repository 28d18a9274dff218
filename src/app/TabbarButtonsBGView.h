#pragma once
// The strip the main tab bar draws in place of the platform's tab bar: one
// TabbarCustomButton per tab, the numeric unread-chat bubble over the first
// button, and the red dots of the home-school and class-feed buttons, bound to the
// push marks and refreshed on KBDPushToNotify.
//
// Owned by the main tab bar. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/TabbarCustomButton.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TabBarItem.h"

namespace hl {

class TabbarButtonsBGViewDelegate {
 public:
  virtual ~TabbarButtonsBGViewDelegate() = default;
  virtual void onSelectedWithButtonIndex(int index) { (void)index; }
};

class TabbarButtonsBGView : public kit::ImageView, public TabbarCustomButtonDelegate {
 public:
  static constexpr double kBarHeight = 49;
  // The counter kind of the tab buttons: neither counts nor observes.
  static constexpr int kButtonUnreadType = 9;

  // initWithFrame:withTitleArr:withUnSelectedImgArray:withSelectedArr:withButtonNum:
  // Buttons only for login select types "1" and "2".
  TabbarButtonsBGView(const kit::Rect& frame, std::vector<std::string> titles, std::vector<std::string> unselected,
                      std::vector<std::string> selected, int buttonNum);
  ~TabbarButtonsBGView() override;
  // The same, with the buttons' delegate set to the bar (which needs the bar shared).
  static std::shared_ptr<TabbarButtonsBGView> make(const kit::Rect& frame, std::vector<std::string> titles,
                                                   std::vector<std::string> unselected,
                                                   std::vector<std::string> selected, int buttonNum);

  // Binds the dots of buttons 1 (parents only) and 2 to the pending push marks.
  void listenBPush();
  // The buttons' tap: a tap on the class-feed button clears its marks first.
  void selected(kit::Button& button);
  void onSelectedIndex(TabbarCustomButton& button) override { selected(button); }
  // Selects button `index`, unselects the others.
  void refreshWithCurrentSelected(int index);

  std::shared_ptr<kit::ImageView> remindImage();
  const std::shared_ptr<kit::ImageView>& m_isExistedUnreadMsgView() const { return m_unreadBubble; }
  const std::shared_ptr<kit::Label>& m_unreadeNumLab() const { return m_unreadLabel; }
  const std::vector<std::shared_ptr<TabbarCustomButton>>& m_arrBGButton() const { return m_buttons; }

  std::weak_ptr<TabbarButtonsBGViewDelegate> m_delegate;

 private:
  void addButton(int index, double width, const std::string& title, const std::string& unselected,
                 const std::string& selectedImage, const char* background);

  std::vector<std::shared_ptr<TabbarCustomButton>> m_buttons;
  std::shared_ptr<kit::ImageView> m_unreadBubble;
  std::shared_ptr<kit::Label> m_unreadLabel;
  std::shared_ptr<kit::ImageView> m_remindImage;
  std::shared_ptr<kit::TabBarItem> m_noDotItem;
  std::shared_ptr<kit::TabBarItem> m_dotItem;
};

}  // namespace hl
