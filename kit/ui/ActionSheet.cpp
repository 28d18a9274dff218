/*
 * Shows a stack of buttons along the bottom of the screen, in a dimmed window of its own, and
 * reports which one was picked. The titles, their optional images and the button views are matched
 * by index, and the views are built afresh whenever a button or an image is added. A button press,
 * a tap on the dimming and a pick by title all end in the same handler, which tells the delegate,
 * then the completion, then dismisses. A file-wide list holds the sheets on show.
 */
#include "kit/ui/ActionSheet.h"

#include <algorithm>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

constexpr double kButtonHeight = 44;
constexpr double kSheetLevel = 1500;

bool actionSheetIsDark(ActionSheetStyle style) {
  return style == ActionSheetStyle::BlackTranslucent || style == ActionSheetStyle::BlackOpaque;
}

// Holds strong references, so a sheet on show stays alive when its caller keeps no pointer to it;
// dismissal or removeAll lets go of it.
std::vector<std::shared_ptr<ActionSheet>>& shown() {
  static std::vector<std::shared_ptr<ActionSheet>> sheets;
  return sheets;
}

}  // namespace

// An empty title means no such button. Indices run destructive, others, cancel: "Delete", {"A",
// "B"} and "Cancel" give 0, 1, 2 and 3, while without "Delete" the others start at 0. The height
// of 100 only lasts until layout works out the real one.
ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::string cancelButtonTitle,
                         std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles)
    : View(Rect(0, 0, Screen::mainBounds().width(), 100)), m_title(std::move(title)), m_delegate(std::move(delegate)) {
  setBackgroundColor(Color::white(0.97));
  m_titleLabel = std::make_shared<Label>();
  m_titleLabel->setFont(Font::system(13));
  m_titleLabel->setTextAlignment(TextAlignment::Center);
  m_titleLabel->setNumberOfLines(0);
  m_titleLabel->setText(m_title);
  addSubview(m_titleLabel);
  if (!destructiveButtonTitle.empty()) {
    m_buttons.push_back(std::move(destructiveButtonTitle));
    m_destructiveIndex = 0;
  }
  for (auto& other : otherButtonTitles) m_buttons.push_back(std::move(other));
  if (!cancelButtonTitle.empty()) {
    m_buttons.push_back(std::move(cancelButtonTitle));
    m_cancelIndex = numberOfButtons() - 1;
  }
  rebuildButtons();
}

ActionSheet::~ActionSheet() = default;

void ActionSheet::setTitle(std::string title) {
  m_title = std::move(title);
  m_titleLabel->setText(m_title);
  setNeedsLayout();
}

// The new button goes after those already there, the cancel button included: with cancel at 3 it
// gets 4, and cancel keeps its index.
int ActionSheet::addButtonWithTitle(const std::string& title) {
  m_buttons.push_back(title);
  rebuildButtons();
  return numberOfButtons() - 1;
}

std::string ActionSheet::buttonTitleAtIndex(int index) const {
  return index >= 0 && index < numberOfButtons() ? m_buttons[static_cast<std::size_t>(index)] : std::string();
}

// The image list grows only as far as the highest index set, so it can be shorter than the titles.
// A null image leaves the button with its title alone.
void ActionSheet::setButtonImage(int index, ImagePtr image) {
  if (index < 0 || index >= numberOfButtons()) return;
  if (m_images.size() <= static_cast<std::size_t>(index)) m_images.resize(static_cast<std::size_t>(index) + 1);
  m_images[static_cast<std::size_t>(index)] = std::move(image);
  rebuildButtons();
}

// An index out of range becomes -1, meaning no cancel button. Layout is needed as well as colours,
// because the cancel button has its own place at the bottom.
void ActionSheet::setCancelButtonIndex(int index) {
  m_cancelIndex = index >= 0 && index < numberOfButtons() ? index : -1;
  applyStyle();
  setNeedsLayout();
}

void ActionSheet::setDestructiveButtonIndex(int index) {
  m_destructiveIndex = index >= 0 && index < numberOfButtons() ? index : -1;
  applyStyle();
}

void ActionSheet::setActionSheetStyle(ActionSheetStyle style) {
  m_style = style;
  applyStyle();
}

void ActionSheet::applyStyle() {
  const bool dark = actionSheetIsDark(m_style);
  if (m_style == ActionSheetStyle::BlackTranslucent) {
    setBackgroundColor(Color::black().withAlpha(0.8));
  } else if (m_style == ActionSheetStyle::BlackOpaque) {
    setBackgroundColor(Color::black());
  } else {
    setBackgroundColor(Color::white(0.97));
  }
  m_titleLabel->setTextColor(dark ? Color::white(0.75) : Color::black());
  const Color plain = dark ? Color::whiteColor() : Color::rgb255(0, 122, 255);
  for (int i = 0; i < static_cast<int>(m_buttonViews.size()); ++i) {
    auto& button = m_buttonViews[static_cast<std::size_t>(i)];
    button->setTitleColor(i == m_destructiveIndex ? destructiveTitleColor() : plain);
  }
}

int ActionSheet::firstOtherButtonIndex() const {
  for (int i = 0; i < numberOfButtons(); ++i)
    if (i != m_cancelIndex && i != m_destructiveIndex) return i;
  return -1;
}

// Each action captures its button's index, so the views are recreated in title order. New buttons
// have no sheet colours yet, hence the restyling at the end.
void ActionSheet::rebuildButtons() {
  for (auto& b : m_buttonViews) b->removeFromSuperview();
  m_buttonViews.clear();
  for (int i = 0; i < numberOfButtons(); ++i) {
    auto button = std::make_shared<Button>(ButtonType::System);
    button->setTitle(m_buttons[static_cast<std::size_t>(i)]);
    if (static_cast<std::size_t>(i) < m_images.size() && m_images[static_cast<std::size_t>(i)]) {
      button->setImage(m_images[static_cast<std::size_t>(i)]);
      button->setImageEdgeInsets(EdgeInsets{6, 0, 6, 0});
      button->setTitleEdgeInsets(EdgeInsets{0, 8, 0, 0});
    }
    // The sheet owns its buttons, so it outlives their actions.
    button->addAction(controlEvent::TouchUpInside, [this, i](Control&) { tapButton(i); });
    addSubview(button);
    m_buttonViews.push_back(button);
  }
  applyStyle();
  setNeedsLayout();
}

// Stacks from the top down, then sets the sheet's bottom edge on the screen's. With a title 16
// high, two plain buttons and cancel: 16 + 24 = 40, plus 88 is 128, plus the gap of 8 and 44 is
// 180, so on a 568-point screen the sheet starts at 388.
void ActionSheet::layoutSubviews() {
  Rect screen = Screen::mainBounds();
  double width = screen.width();
  double y = 0;
  if (!m_title.empty()) {
    Size title = m_titleLabel->sizeThatFits({width - 30, 0});
    m_titleLabel->setFrame(Rect(15, 12, width - 30, title.height));
    y = title.height + 24;
  }
  // Cancel is drawn last whatever its index, so buttons added after it still appear above it.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < m_buttonViews.size(); ++i)
    if (static_cast<int>(i) != m_cancelIndex) order.push_back(i);
  if (m_cancelIndex >= 0) order.push_back(static_cast<std::size_t>(m_cancelIndex));
  for (auto i : order) {
    if (static_cast<int>(i) == m_cancelIndex) y += 8;
    m_buttonViews[i]->setFrame(Rect(0, y, width, kButtonHeight));
    y += kButtonHeight;
  }
  Rect target(0, screen.height() - y, width, y);
  if (frame() != target) setFrame(target);
}

// The sheet must be owned by a shared_ptr. It goes into its own window, not into `view`, which is
// only remembered. The delegate's second call comes after the layout pass.
void ActionSheet::showInView(const std::shared_ptr<View>& view) {
  if (m_visible) return;
  auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
  m_shownIn = view;
  if (auto d = m_delegate.lock()) d->willPresentActionSheet(*this);
  m_visible = true;
  shown().push_back(self);
  m_window = std::make_shared<Window>();
  m_window->setWindowLevel(kSheetLevel);
  m_window->setBackgroundColor(Color::black().withAlpha(0.4));
  // A tap on the dimmed area around the sheet cancels it.
  m_window->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& tap) {
    if (!frame().contains(tap.locationInView(nullptr))) tapOutside();
  }));
  m_window->addSubview(self);
  m_window->makeVisible();
  m_window->layoutPass();
  if (auto d = m_delegate.lock()) d->didPresentActionSheet(*this);
}

void ActionSheet::dismissWithClickedButtonIndex(int index, bool animated) {
  (void)animated;
  if (!m_visible) return;
  // Keeps the sheet alive to the end, since the list may hold the last other reference.
  auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
  if (auto d = m_delegate.lock()) d->willDismissWithButtonIndex(*this, index);
  m_visible = false;
  removeFromSuperview();
  auto window = std::move(m_window);
  m_window.reset();
  auto& list = shown();
  list.erase(std::remove(list.begin(), list.end(), self), list.end());
  if (auto d = m_delegate.lock()) d->didDismissWithButtonIndex(*this, index);
}

// A handler may dismiss the sheet itself: the dismissal below then finds it no longer visible and
// does nothing.
bool ActionSheet::tapButton(int index) {
  if (!m_visible || index < 0 || index >= numberOfButtons()) return false;
  auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
  if (auto d = m_delegate.lock()) d->clickedButtonAtIndex(*this, index);
  if (m_completion) {
    // Called through a copy, so the handler may replace the sheet's completion while it runs.
    auto completion = m_completion;
    completion(*this, index);
  }
  dismissWithClickedButtonIndex(index, true);
  return true;
}

// When titles repeat, the first match is tapped.
bool ActionSheet::tapButton(const std::string& title) {
  auto it = std::find(m_buttons.begin(), m_buttons.end(), title);
  return it != m_buttons.end() && tapButton(static_cast<int>(it - m_buttons.begin()));
}

// Counts as a press of the cancel button; without one the sheet stays up.
bool ActionSheet::tapOutside() {
  if (!m_visible || m_cancelIndex < 0) return false;
  return tapButton(m_cancelIndex);
}

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleSheets() { return shown(); }

// Takes the sheets down without telling delegates or completions.
void ActionSheet::removeAll() {
  auto list = std::move(shown());
  shown().clear();
  for (auto& sheet : list) {
    sheet->m_visible = false;
    sheet->removeFromSuperview();
    sheet->m_window.reset();
  }
}

}  // namespace kit
