#include "app/TabbarButtonsBGView.h"

#include <algorithm>

#include "app/VORDataTool.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Screen.h"
#include "store/LoginUserUtil.h"
#include "ui/UIColorExpanded.h"

namespace hl {

TabbarButtonsBGView::TabbarButtonsBGView(const kit::Rect& frame, std::vector<std::string> titles,
                                         std::vector<std::string> unselected, std::vector<std::string> selectedImages,
                                         int buttonNum)
    : kit::ImageView(frame) {
  m_noDotItem = std::make_shared<kit::TabBarItem>();
  m_dotItem = std::make_shared<kit::TabBarItem>();
  m_dotItem->setBadgeValue(" ");
  // Ends in the destructor, so the handler never outlives `this`.
  kit::NotificationCenter::defaultCenter().addObserver(this, KBDPushToNotify,
                                                       [this](const kit::Notification&) { listenBPush(); });
  setUserInteractionEnabled(true);

  m_unreadBubble = std::make_shared<kit::ImageView>();
  m_unreadBubble->setImage(kit::Image::named("unread_bg"));
  m_unreadBubble->setBackgroundColor(kit::Color::clear());
  m_unreadBubble->setHidden(true);
  m_unreadLabel = std::make_shared<kit::Label>();
  m_unreadLabel->setBackgroundColor(kit::Color::clear());
  m_unreadLabel->setTextColor(kit::Color::whiteColor());
  m_unreadLabel->setTextAlignment(kit::TextAlignment::Center);
  m_unreadLabel->setFont(kit::Font::system(13));
  m_unreadLabel->setHidden(true);

  const std::string selectType = LoginUserUtil::userLoginSelectType().value_or("");
  const bool teacher = selectType == "1";
  if (teacher || selectType == "2") {
    const double width =
        kit::Screen::mainBounds().width() / static_cast<double>(std::max<std::size_t>(titles.size(), 1));
    // A button needs its title and both pictures.
    const int count =
        std::min<int>(buttonNum, static_cast<int>(std::min({titles.size(), unselected.size(), selectedImages.size()})));
    for (int i = 0; i < count; ++i) {
      addButton(i, width, titles[i], unselected[i], selectedImages[i], teacher ? "FFFFFF" : "F8F8F8");
      if (i == 0) {
        const kit::Rect icon = m_buttons[0]->tabTipView()->frame();
        m_unreadBubble->setFrame(kit::Rect(icon.maxX(), 5, 18, 18));
        m_unreadLabel->setFrame(m_unreadBubble->frame());
        addSubview(m_unreadBubble);
        addSubview(m_unreadLabel);
      } else if (i == 1 && !teacher) {
        auto remind = remindImage();
        remind->setFrame(kit::Rect(40, 5, 10, 10));
        m_buttons[1]->addSubview(remind);
      }
    }
  }
  listenBPush();
}

std::shared_ptr<TabbarButtonsBGView> TabbarButtonsBGView::make(const kit::Rect& frame, std::vector<std::string> titles,
                                                               std::vector<std::string> unselected,
                                                               std::vector<std::string> selected, int buttonNum) {
  auto bar = std::make_shared<TabbarButtonsBGView>(frame, std::move(titles), std::move(unselected), std::move(selected),
                                                   buttonNum);
  for (auto& button : bar->m_buttons) button->m_delegate = bar;
  return bar;
}

TabbarButtonsBGView::~TabbarButtonsBGView() { kit::NotificationCenter::defaultCenter().removeObserver(this); }

void TabbarButtonsBGView::addButton(int index, double width, const std::string& title, const std::string& unselected,
                                    const std::string& selectedImage, const char* background) {
  auto button = std::make_shared<TabbarCustomButton>(kit::Rect(index * width, 0, width, kBarHeight), title, unselected,
                                                     selectedImage, kButtonUnreadType);
  button->setBackgroundColor(Expanded::colorWithHexString(background).value_or(kit::Color::whiteColor()));
  button->setTag(index);
  // The bar owns its buttons, so their action never outlives it.
  button->addAction(kit::controlEvent::TouchUpInside,
                    [this](kit::Control& sender) { selected(static_cast<kit::Button&>(sender)); });
  addSubview(button);
  m_buttons.push_back(button);
}

std::shared_ptr<kit::ImageView> TabbarButtonsBGView::remindImage() {
  if (!m_remindImage) {
    m_remindImage = std::make_shared<kit::ImageView>();
    m_remindImage->setCornerRadius(5);
    m_remindImage->setBackgroundColor(kit::Color::rgb255(255, 0, 0));
    m_remindImage->setHidden(true);
  }
  return m_remindImage;
}

void TabbarButtonsBGView::listenBPush() {
  VORDataTool& marks = VORDataTool::sharedVORDataTool();
  const std::string selectType = LoginUserUtil::userLoginSelectType().value_or("");
  if (selectType != "1" && m_buttons.size() > 1) {
    m_buttons[1]->setItem(marks.checkHaveMenuTwo() ? m_dotItem : m_noDotItem);
  }
  if (m_buttons.size() > 2) m_buttons[2]->setItem(marks.checkHaveMenuThree() ? m_dotItem : m_noDotItem);
}

void TabbarButtonsBGView::selected(kit::Button& button) {
  auto delegate = m_delegate.lock();
  if (!delegate) return;
  if (button.tag() == 2) VORDataTool::sharedVORDataTool().checkBPushMinus({{"type", "2"}});
  delegate->onSelectedWithButtonIndex(button.tag());
}

void TabbarButtonsBGView::refreshWithCurrentSelected(int index) {
  for (std::size_t i = 0; i < m_buttons.size(); ++i) m_buttons[i]->setButton(static_cast<int>(i) == index);
}

}  // namespace hl
