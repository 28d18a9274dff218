/*
 * Rebuilds the bar's contents as subviews on every showItem() call and positions them in
 * layoutSubviews(). showItem() drops the previous left, title and right views, chooses new ones
 * from the item and requests layout. Layout only moves views: it keeps the size each one already
 * has, from sizeToFit() or from whoever made the custom view. The item's title and buttons are
 * read only in showItem(), so a later change to the item needs another call to appear.
 */
#include "kit/ui/NavigationBar.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationItem.h"

namespace kit {
namespace {

// A view for a bar item: its custom view, else a button with its title or image.
std::shared_ptr<View> viewForItem(const std::shared_ptr<BarButtonItem>& item) {
  // Null passes through as "no view": showItem() and layoutSubviews() both skip empty slots.
  if (!item) return nullptr;
  if (item->customView()) return item->customView();
  auto button = std::make_shared<Button>(ButtonType::System);
  if (!item->title().empty()) button->setTitle(item->title());
  if (item->image()) button->setImage(item->image());
  button->setEnabled(item->isEnabled());
  button->sizeToFit();
  // The button holds its item weakly, so a tap after the item has gone does nothing.
  std::weak_ptr<BarButtonItem> weak = item;
  button->addAction(controlEvent::TouchUpInside, [weak](Control&) {
    if (auto i = weak.lock()) i->trigger();
  });
  return button;
}

}  // namespace

NavigationBar::NavigationBar() : View(Rect(0, 0, 320, 44)) { setBackgroundColor(m_barTintColor); }

ImagePtr NavigationBar::backgroundImage(BarMetrics metrics) const {
  // There is no fallback between the two: with only the default image set, Compact gives null.
  return metrics == BarMetrics::Default ? m_backgroundImage : m_compactBackgroundImage;
}

void NavigationBar::setBackgroundImage(ImagePtr image, BarMetrics metrics) {
  (metrics == BarMetrics::Default ? m_backgroundImage : m_compactBackgroundImage) = std::move(image);
}

void NavigationBar::setTitleColor(const Color& color) {
  m_titleColor = color;
  // Without a label (no item, or a title view) the colour just waits for the next showItem().
  if (m_titleLabel) m_titleLabel->setTextColor(color);
}

void NavigationBar::setTitleFont(const Font& font) {
  m_titleFont = font;
  if (m_titleLabel) m_titleLabel->setFont(font);
}

void NavigationBar::showItem(NavigationItem* item, const std::string& backTitle, std::function<void()> onBack) {
  for (auto* part : {&m_left, &m_title, &m_right}) {
    if (*part) (*part)->removeFromSuperview();
    part->reset();
  }
  // These two alias m_left and m_title, so they must be cleared too, or the getters would hand out
  // the former item's controls.
  m_backButton.reset();
  m_titleLabel.reset();
  if (!item) return;

  // A left item takes the place of the back button, whatever `backTitle` says.
  if (item->leftBarButtonItem()) {
    m_left = viewForItem(item->leftBarButtonItem());
  } else if (!backTitle.empty() && !item->hidesBackButton()) {
    m_backButton = std::make_shared<Button>(ButtonType::System);
    m_backButton->setTitle(backTitle);
    m_backButton->sizeToFit();
    m_backButton->addAction(controlEvent::TouchUpInside, [onBack = std::move(onBack)](Control&) {
      if (onBack) onBack();
    });
    m_left = m_backButton;
  }
  if (item->titleView()) {
    m_title = item->titleView();
  } else {
    m_titleLabel = std::make_shared<Label>();
    m_titleLabel->setText(item->title());
    m_titleLabel->setFont(m_titleFont);
    m_titleLabel->setTextColor(m_titleColor);
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->sizeToFit();
    m_title = m_titleLabel;
  }
  m_right = viewForItem(item->rightBarButtonItem());
  for (auto* part : {&m_left, &m_title, &m_right})
    if (*part) addSubview(*part);
  setNeedsLayout();
}

void NavigationBar::layoutSubviews() {
  Rect b = bounds();
  const double edge = 8;
  if (m_left) {
    Size s = m_left->frame().size;
    m_left->setFrame(Rect(edge, (b.height() - s.height) / 2, s.width, s.height));
  }
  if (m_right) {
    Size s = m_right->frame().size;
    // In a 320 by 44 bar a 50 by 30 button lands at x = 320 - 8 - 50 = 262, y = (44 - 30) / 2 = 7.
    m_right->setFrame(Rect(b.width() - edge - s.width, (b.height() - s.height) / 2, s.width, s.height));
  }
  if (m_title) {
    Size s = m_title->frame().size;
    // Centred on the whole bar, not on the gap between the side items.
    m_title->setFrame(Rect((b.width() - s.width) / 2, (b.height() - s.height) / 2, s.width, s.height));
  }
}

}  // namespace kit
