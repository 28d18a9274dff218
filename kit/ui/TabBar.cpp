/*
 * Turns tab bar items into a row of equal buttons and reports taps by index. setItems reads each
 * item once, so a later change to an item shows only after setItems runs again. A tap only calls
 * m_onSelect; the highlight moves when setSelectedIndex is called.
 */
#include "kit/ui/TabBar.h"

#include "kit/ui/Button.h"
#include "kit/ui/TabBarItem.h"

namespace kit {

TabBar::TabBar() : View(Rect(0, 0, 320, kHeight)) { setBackgroundColor(m_barTintColor); }

void TabBar::setItems(const std::vector<TabBarItem*>& items) {
  for (auto& b : m_buttons) b->removeFromSuperview();
  m_buttons.clear();
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto button = std::make_shared<Button>(ButtonType::Custom);
    const TabBarItem* item = items[i];
    button->setTitle(item->title());
    button->setTitleColor(Color::white(0.56));
    button->setTitleColor(tintColor(), controlState::Selected);
    button->setImage(item->image());
    if (item->selectedImage()) button->setImage(item->selectedImage(), controlState::Selected);
    button->setEnabled(item->isEnabled());
    button->setTag(item->tag());
    button->setAccessibilityLabel(item->badgeValue().empty() ? item->title()
                                                             : item->title() + " " + item->badgeValue());
    int index = static_cast<int>(i);
    // A strong pointer would make the bar and its button keep each other alive.
    std::weak_ptr<View> weak = weak_from_this();
    button->addAction(controlEvent::TouchUpInside, [weak, index](Control&) {
      if (auto self = std::static_pointer_cast<TabBar>(weak.lock()); self && self->m_onSelect) self->m_onSelect(index);
    });
    addSubview(button);
    m_buttons.push_back(button);
  }
  // The buttons are new, so the stored index has to be applied to them again.
  setSelectedIndex(m_selected);
  setNeedsLayout();
}

void TabBar::setSelectedIndex(int index) {
  m_selected = index;
  // An index that matches no button, such as -1, leaves all of them unselected.
  for (std::size_t i = 0; i < m_buttons.size(); ++i) m_buttons[i]->setSelected(static_cast<int>(i) == index);
}

void TabBar::layoutSubviews() {
  if (m_buttons.empty()) return;
  // Four buttons in a bar 320 wide get 80 each, the third starting at 160.
  double width = bounds().width() / static_cast<double>(m_buttons.size());
  for (std::size_t i = 0; i < m_buttons.size(); ++i)
    m_buttons[i]->setFrame(Rect(width * static_cast<double>(i), 0, width, bounds().height()));
}

}  // namespace kit
