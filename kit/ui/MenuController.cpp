/*
 * Shows one strip of action buttons at a time and routes taps to the responder it was shown for.
 * setMenuItems and setTargetRect come first, since showMenu reads both; the strip then lives until
 * hideMenu, which a tap on an item, a touch outside or the next showMenu also reaches.
 */
#include "kit/ui/MenuController.h"

#include <algorithm>

#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Control.h"
#include "kit/ui/Font.h"
#include "kit/ui/TextMeasure.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace kit {

MenuController& MenuController::sharedMenuController() {
  // Never deleted, so the plain this captured by the item buttons stays valid.
  static MenuController* menu = new MenuController();
  return *menu;
}

void MenuController::setTargetRect(const Rect& rect, const std::shared_ptr<View>& view) {
  m_targetRect = rect;
  m_targetView = view;
}

bool MenuController::showMenu(const std::shared_ptr<EditMenuResponder>& responder, bool animated) {
  (void)animated;  // the strip appears at once
  // Comes before the checks, so an earlier menu goes even when this call returns false.
  hideMenu(false);
  auto target = m_targetView.lock();
  if (!responder || !target || !responder->canBecomeFirstResponder()) return false;
  auto window = target->window();
  if (!window) return false;

  std::vector<MenuItem> shown;
  for (const MenuItem& item : m_items) {
    if (responder->canPerformAction(item.action)) shown.push_back(item);
  }
  if (shown.empty()) return false;

  const Font font = Font::system(14);
  auto strip = std::make_shared<View>();
  strip->setBackgroundColor(Color::rgba(0.1, 0.1, 0.1, 0.9));
  strip->setCornerRadius(6);
  double x = 0;
  for (const MenuItem& item : shown) {
    // A title 30 wide makes a button of 30 + 2 * 12 = 54, and the next one starts there; x ends as
    // the strip's width.
    const double width = measureText(item.title, font, 1000).width + 2 * kItemPadding;
    auto button = std::make_shared<Button>(Rect(x, 0, width, kItemHeight));
    button->setTitle(item.title);
    button->setTitleColor(Color::whiteColor());
    button->titleLabel()->setFont(font);
    const std::string action = item.action;
    button->addAction(controlEvent::TouchUpInside, [this, action](Control&) { itemTapped(action); });
    strip->addSubview(button);
    x += width;
  }

  // Centred on the target, above it when it fits, kept inside the window.
  const Rect anchor = target->convertRect(m_targetRect, window.get());
  const Rect screen = window->bounds();
  double left = anchor.origin.x + anchor.size.width / 2 - x / 2;
  // In a window 320 wide, a strip of 120 centred on 300 would start at 240 and is moved to 200.
  // The max keeps the upper bound from going below zero, which std::clamp does not allow; a wider
  // strip starts at the left edge.
  left = std::clamp(left, 0.0, std::max(0.0, screen.size.width - x));
  double top = anchor.origin.y - kItemHeight;
  if (top < 0) top = anchor.origin.y + anchor.size.height;
  strip->setFrame(Rect(left, top, x, kItemHeight));
  window->addSubview(strip);

  m_menuView = strip;
  m_responder = responder;
  m_visibleTitles.clear();
  for (const MenuItem& item : shown) m_visibleTitles.push_back(item.title);
  return true;
}

void MenuController::hideMenu(bool animated) {
  (void)animated;
  if (!m_menuView) return;
  auto responder = m_responder.lock();
  m_menuView->removeFromSuperview();
  m_menuView.reset();
  m_visibleTitles.clear();
  m_responder.reset();
  // Told last, so that a responder that shows a menu again finds this one gone.
  if (responder) responder->editMenuDidHide();
}

void MenuController::touchWentDown(const View& window, Point point) {
  // The strip is a direct subview of its window, so its frame and the point share coordinates.
  // Touches in other windows leave the menu up.
  if (!m_menuView || m_menuView->superview().get() != &window) return;
  if (!m_menuView->frame().contains(point)) hideMenu(true);
}

std::vector<std::string> MenuController::visibleTitles() const { return m_visibleTitles; }

void MenuController::itemTapped(const std::string& action) {
  // Taken before hideMenu, which resets m_responder.
  auto responder = m_responder.lock();
  hideMenu(false);
  if (responder && responder->canPerformAction(action)) responder->performMenuAction(action);
}

}  // namespace kit
