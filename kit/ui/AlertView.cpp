/*
 * Runs an alert from its texts to its dismissal. The list of button titles is the source from
 * which the button views are remade, and a button's index is its place in that list; layout then
 * stacks texts, fields and buttons and sizes the alert to fit. show places it in its own window
 * and in a static list that owns it, so it must itself be held by a shared pointer. A tap runs
 * through tapButton, which reports the click and then dismisses.
 */
#include "kit/ui/AlertView.h"

#include <algorithm>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

constexpr double kWidth = 270;
constexpr double kAlertButtonHeight = 44;
constexpr double kAlertLevel = 2000;

// Holds strong pointers, so a caller may drop its own after show; the entry goes on dismissal or
// in removeAll.
std::vector<std::shared_ptr<AlertView>>& shownAlerts() {
  static std::vector<std::shared_ptr<AlertView>> alerts;
  return alerts;
}

}  // namespace

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : View(Rect(0, 0, kWidth, 100)),
      m_title(std::move(title)),
      m_message(std::move(message)),
      m_delegate(std::move(delegate)) {
  setBackgroundColor(Color::white(0.97));
  setCornerRadius(7);
  m_titleLabel = std::make_shared<Label>();
  m_titleLabel->setFont(Font::boldSystem(17));
  m_titleLabel->setTextAlignment(TextAlignment::Center);
  m_titleLabel->setNumberOfLines(0);
  m_titleLabel->setText(m_title);
  m_messageLabel = std::make_shared<Label>();
  m_messageLabel->setFont(Font::system(13));
  m_messageLabel->setTextAlignment(TextAlignment::Center);
  m_messageLabel->setNumberOfLines(0);
  m_messageLabel->setText(m_message);
  addSubview(m_titleLabel);
  addSubview(m_messageLabel);
  // A cancel button takes index 0 and pushes the others up: cancel "No" with others "A" and "B"
  // gives 0, 1 and 2. Without it the others start at 0.
  if (!cancelButtonTitle.empty()) {
    m_buttons.push_back(std::move(cancelButtonTitle));
    m_cancelIndex = 0;
  }
  for (auto& other : otherButtonTitles) m_buttons.push_back(std::move(other));
  rebuildButtons();
}

AlertView::~AlertView() = default;

void AlertView::setTitle(std::string title) {
  m_title = std::move(title);
  m_titleLabel->setText(m_title);
  // The title's height decides where everything under it sits, so a new text needs a new layout.
  setNeedsLayout();
}

void AlertView::setMessage(std::string message) {
  m_message = std::move(message);
  m_messageLabel->setText(m_message);
  setNeedsLayout();
}

int AlertView::addButtonWithTitle(const std::string& title) {
  // Appending leaves the earlier indexes, and so the cancel index, as they were.
  m_buttons.push_back(title);
  rebuildButtons();
  return numberOfButtons() - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const {
  return index >= 0 && index < numberOfButtons() ? m_buttons[static_cast<std::size_t>(index)] : std::string();
}

void AlertView::setCancelButtonIndex(int index) {
  // An index outside the buttons means no cancel button. Layout relies on this when it uses the
  // cancel index to pick a view.
  m_cancelIndex = index >= 0 && index < numberOfButtons() ? index : -1;
}

// With the cancel button at 0 this gives 1; with only a cancel button, or no buttons, it gives -1.
int AlertView::firstOtherButtonIndex() const {
  for (int i = 0; i < numberOfButtons(); ++i)
    if (i != m_cancelIndex) return i;
  return -1;
}

void AlertView::setAlertViewStyle(AlertViewStyle style) {
  m_style = style;
  // The old fields are dropped even when the style stays the same, and text typed in them goes
  // with them.
  for (auto& f : m_fields) f->removeFromSuperview();
  m_fields.clear();
  int count = style == AlertViewStyle::Default ? 0 : style == AlertViewStyle::LoginAndPasswordInput ? 2 : 1;
  for (int i = 0; i < count; ++i) {
    auto field = std::make_shared<TextField>(Rect(0, 0, kWidth - 30, 24));
    field->setBorderStyle(TextBorderStyle::Line);
    // Of the two login fields only the second, index 1, hides its text.
    bool secure =
        style == AlertViewStyle::SecureTextInput || (style == AlertViewStyle::LoginAndPasswordInput && i == 1);
    field->setSecureTextEntry(secure);
    addSubview(field);
    m_fields.push_back(field);
  }
  setNeedsLayout();
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(int index) const {
  return index >= 0 && index < static_cast<int>(m_fields.size()) ? m_fields[static_cast<std::size_t>(index)] : nullptr;
}

void AlertView::rebuildButtons() {
  // Every button view is remade, so a pointer kept to an earlier one no longer belongs to the
  // alert.
  for (auto& b : m_buttonViews) b->removeFromSuperview();
  m_buttonViews.clear();
  for (int i = 0; i < numberOfButtons(); ++i) {
    auto button = std::make_shared<Button>(ButtonType::System);
    button->setTitle(m_buttons[static_cast<std::size_t>(i)]);
    // The alert owns its buttons, so it outlives their actions (and this may run
    // inside the constructor, before a weak link to the alert exists).
    button->addAction(controlEvent::TouchUpInside, [this, i](Control&) { tapButton(i); });
    addSubview(button);
    m_buttonViews.push_back(button);
  }
  setNeedsLayout();
}

void AlertView::layoutSubviews() {
  // y runs down the alert and ends as its height. A title 20 high and a message 16 high put the
  // buttons at 20 + 20 + 4 + 16 + 16 = 76; one or two buttons then make the alert 120 high.
  double y = 20;
  double textWidth = kWidth - 30;
  Size title = m_titleLabel->sizeThatFits({textWidth, 0});
  m_titleLabel->setFrame(Rect(15, y, textWidth, title.height));
  // An empty-height title adds no gap either.
  y += title.height + (title.height > 0 ? 4 : 0);
  Size message = m_messageLabel->sizeThatFits({textWidth, 0});
  m_messageLabel->setFrame(Rect(15, y, textWidth, message.height));
  y += message.height + 16;
  for (auto& f : m_fields) {
    f->setFrame(Rect(15, y, textWidth, 24));
    y += 28;
  }
  // Two buttons side by side, otherwise one under the other (cancel last).
  if (m_buttonViews.size() == 2) {
    // The pair keeps index order from the left, at x 0 and 135, whichever of them is the cancel
    // button.
    for (std::size_t i = 0; i < 2; ++i)
      m_buttonViews[i]->setFrame(Rect(kWidth / 2 * static_cast<double>(i), y, kWidth / 2, kAlertButtonHeight));
    y += kAlertButtonHeight;
  } else {
    // Only the places change here, not the indexes: three buttons with cancel at 0 are stacked 1,
    // 2, 0, and each still reports its own index.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < m_buttonViews.size(); ++i)
      if (static_cast<int>(i) != m_cancelIndex) order.push_back(i);
    if (m_cancelIndex >= 0) order.push_back(static_cast<std::size_t>(m_cancelIndex));
    for (auto i : order) {
      m_buttonViews[i]->setFrame(Rect(0, y, kWidth, kAlertButtonHeight));
      y += kAlertButtonHeight;
    }
  }
  Rect screen = Screen::mainBounds();
  Rect f = frame();
  // On a screen 320 wide x becomes 25. A pass that finds the height and x already right leaves the
  // frame alone.
  if (f.height() != y || f.x() != (screen.width() - kWidth) / 2) {
    setFrame(Rect((screen.width() - kWidth) / 2, (screen.height() - y) / 2, kWidth, y));
  }
}

// --- Showing -----------------------------------------------------------------------------------

void AlertView::show() {
  if (m_visible) return;
  auto self = std::static_pointer_cast<AlertView>(shared_from_this());
  if (auto d = m_delegate.lock()) d->willPresentAlertView(*this);
  // Set after will-present, so the delegate still sees isVisible() false in that call and true in
  // did-present.
  m_visible = true;
  shownAlerts().push_back(self);
  m_window = std::make_shared<Window>();
  m_window->setWindowLevel(kAlertLevel);
  m_window->setBackgroundColor(Color::black().withAlpha(0.4));
  m_window->addSubview(self);
  m_window->makeVisible();
  m_window->layoutPass();
  if (auto d = m_delegate.lock()) d->didPresentAlertView(*this);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool animated) {
  (void)animated;
  if (!m_visible) return;
  // The list may hold the last other reference, so this one keeps the alert alive until
  // did-dismiss has returned.
  auto self = std::static_pointer_cast<AlertView>(shared_from_this());
  if (auto d = m_delegate.lock()) d->willDismissWithButtonIndex(*this, index);
  // Cleared before the teardown, so a dismissal asked for from here on, did-dismiss included,
  // returns at once.
  m_visible = false;
  // Editing ends while the fields are still in the alert's window.
  endEditing(true);
  removeFromSuperview();
  m_window.reset();
  auto& list = shownAlerts();
  list.erase(std::remove(list.begin(), list.end(), self), list.end());
  if (auto d = m_delegate.lock()) d->didDismissWithButtonIndex(*this, index);
}

bool AlertView::tapButton(int index) {
  if (!m_visible || index < 0 || index >= numberOfButtons()) return false;
  auto self = std::static_pointer_cast<AlertView>(shared_from_this());
  if (auto d = m_delegate.lock()) d->clickedButtonAtIndex(*this, index);
  if (m_completion) {
    // Runs a copy, so a handler that calls setCompletion does not destroy the function being run.
    auto completion = m_completion;
    completion(*this, index);
  }
  // If the delegate or the handler has already dismissed the alert, this does nothing, and
  // will-dismiss and did-dismiss are not sent twice.
  dismissWithClickedButtonIndex(index, true);
  return true;
}

// When titles repeat, the first button with that title is tapped.
bool AlertView::tapButton(const std::string& title) {
  auto it = std::find(m_buttons.begin(), m_buttons.end(), title);
  return it != m_buttons.end() && tapButton(static_cast<int>(it - m_buttons.begin()));
}

// Returns a copy, so a caller can dismiss alerts while going through it.
std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() { return shownAlerts(); }

void AlertView::removeAll() {
  // The alerts are moved out first: the shared list is already empty during the teardown, and the
  // local one keeps them alive until the loop ends. The clear is needed because a moved-from
  // vector's contents are unspecified.
  auto list = std::move(shownAlerts());
  shownAlerts().clear();
  for (auto& alert : list) {
    alert->m_visible = false;
    alert->removeFromSuperview();
    alert->m_window.reset();
  }
}

}  // namespace kit
