/*
 * Turns bar button items into a row of buttons and hands each tap back to its item. setItems
 * rebuilds the buttons and asks for a layout; the layout measures them, then divides the leftover
 * width among the flexible spaces. Items and buttons share one index, and a null button stands for
 * a space in both the lookup and the layout.
 */
#include "kit/ui/Toolbar.h"

#include "kit/ui/Screen.h"

namespace kit {

Toolbar::Toolbar() : Toolbar(Rect(0, 0, 0, 0)) {}

Toolbar::Toolbar(const Rect& frame) : View(frame) {}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
  for (auto& button : m_buttons) {
    if (button) button->removeFromSuperview();
  }
  m_buttons.clear();
  m_items = std::move(items);
  for (const auto& item : m_items) {
    // A null item is treated like a space; the null entry keeps both vectors in step.
    if (!item || item->isFlexibleSpace()) {
      m_buttons.push_back(nullptr);
      continue;
    }
    auto button = std::make_shared<Button>(ButtonType::System);
    button->setTitle(item->title());
    if (item->image()) button->setImage(item->image());
    button->setTitleColor(Color::rgb255(0, 122, 255));
    if (item->style() == BarButtonStyle::Bordered) {
      button->setBorderWidth(0.5);
      button->setCornerRadius(4);
    }
    button->setEnabled(item->isEnabled());
    // Weak, so a button that outlives its item does nothing when tapped instead of keeping the
    // item alive.
    std::weak_ptr<BarButtonItem> weak = item;
    button->addAction(controlEvent::TouchUpInside, [weak](Control&) {
      if (auto target = weak.lock()) target->trigger();
    });
    addSubview(button);
    m_buttons.push_back(button);
  }
  setNeedsLayout();
}

std::shared_ptr<Button> Toolbar::buttonForItem(const BarButtonItem& item) const {
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i].get() == &item) return m_buttons[i];
  }
  return nullptr;
}

std::shared_ptr<BarButtonItem> Toolbar::itemTitled(const std::string& title) const {
  for (const auto& item : m_items) {
    if (item && !item->isFlexibleSpace() && item->title() == title) return item;
  }
  return nullptr;
}

void Toolbar::layoutSubviews() {
  const double height = bounds().height();
  double fixed = kItemPadding;
  int spaces = 0;
  std::vector<double> widths(m_items.size(), 0);
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    if (!m_buttons[i]) {
      ++spaces;
      continue;
    }
    // Read again here, so a change to an item's enabled state shows at the next layout.
    m_buttons[i]->setEnabled(m_items[i]->isEnabled());
    widths[i] = m_buttons[i]->sizeThatFits(Size{bounds().width(), height}).width + 2 * kItemPadding;
    fixed += widths[i] + kItemPadding;
  }
  // A 60-point button between two spaces on a 320-point bar makes fixed 10 + 60 + 10 = 80, leaving
  // 120 for each space. When the buttons overfill the bar the spaces shrink to nothing.
  const double space = spaces > 0 && bounds().width() > fixed ? (bounds().width() - fixed) / spaces : 0;
  double x = kItemPadding;
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    if (!m_buttons[i]) {
      x += space;
      continue;
    }
    m_buttons[i]->setFrame(Rect(x, 7, widths[i], height - 14));
    x += widths[i] + kItemPadding;
  }
}

Size Toolbar::sizeThatFits(Size size) const {
  const double width = bounds().width() > 0 ? bounds().width() : Screen::mainBounds().width();
  (void)size;
  return Size{width, kDefaultHeight};
}

}  // namespace kit
