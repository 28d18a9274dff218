/*
 * Builds an overlay whose centred panel stacks an indicator or custom view, a label and a details
 * label, and manages its fade-out and removal. The static calls search a view's direct subviews
 * for these overlays, so no registry is kept. Content and geometry setters store a value and
 * request layout; layoutSubviews() then measures everything and sizes the panel. Both hide()
 * overloads lead to done(), which hides the overlay, detaches it if asked and runs the completion.
 * An instance must be owned by a shared_ptr before it is hidden, because hiding takes shared and
 * weak references to itself.
 */
#include "kit/ui/ProgressHUD.h"

#include <algorithm>

#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/Label.h"

namespace kit {
namespace {
constexpr double kPadding = 4;  // between the indicator and the labels
}

ProgressHUD::ProgressHUD() : ProgressHUD(Rect()) {}

ProgressHUD::ProgressHUD(const Rect& frame) : View(frame) {
  setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
  setOpaque(false);
  // Starts transparent; show() sets the alpha to 1.
  setAlpha(0);
  m_panel = std::make_shared<View>();
  m_panel->setBackgroundColor(Color::black().withAlpha(0.8));
  m_panel->setCornerRadius(10);
  m_panel->setUserInteractionEnabled(false);
  addSubview(m_panel);
  m_indicator = std::make_shared<ActivityIndicator>(ActivityIndicatorStyle::WhiteLarge);
  m_label = std::make_shared<Label>();
  m_label->setFont(m_labelFont);
  m_label->setTextColor(Color::whiteColor());
  m_label->setTextAlignment(TextAlignment::Center);
  m_detailsLabel = std::make_shared<Label>();
  m_detailsLabel->setFont(m_detailsFont);
  m_detailsLabel->setTextColor(Color::whiteColor());
  m_detailsLabel->setTextAlignment(TextAlignment::Center);
  m_detailsLabel->setNumberOfLines(0);
  m_detailsLabel->setLineBreakMode(LineBreak::WordWrap);
  m_panel->addSubview(m_indicator);
  m_panel->addSubview(m_label);
  m_panel->addSubview(m_detailsLabel);
  // Needs m_panel and m_indicator to exist already. The default mode is Indeterminate, so this
  // starts the spinner.
  updateIndicator();
}

ProgressHUD::~ProgressHUD() {
  if (m_hideTimer) RunLoop::main().cancel(m_hideTimer);
}

// --- On a view ------------------------------------------------------------------------------

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(const std::shared_ptr<View>& view, bool animated) {
  if (!view) return nullptr;
  // Uses bounds(), not frame(), because the HUD is placed in the view's own coordinate system.
  auto hud = std::make_shared<ProgressHUD>(view->bounds());
  view->addSubview(hud);
  hud->show(animated);
  return hud;
}

// Looks only at direct children and keeps their subview order. The result is a separate vector of
// owning pointers, so callers may remove HUDs from the view while looping over it.
std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::allHUDsForView(const std::shared_ptr<View>& view) {
  std::vector<std::shared_ptr<ProgressHUD>> huds;
  if (!view) return huds;
  for (auto& child : view->subviews())
    if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(child)) huds.push_back(hud);
  return huds;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const std::shared_ptr<View>& view) {
  auto huds = allHUDsForView(view);
  // Walks backwards because later subviews lie on top. With HUDs A, B, C where C is already
  // hiding, B is returned.
  for (auto it = huds.rbegin(); it != huds.rend(); ++it)
    if (!(*it)->isHiding()) return *it;
  return nullptr;
}

bool ProgressHUD::hideHUDForView(const std::shared_ptr<View>& view, bool animated) {
  auto hud = HUDForView(view);
  if (!hud) return false;
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hide(animated);
  return true;
}

int ProgressHUD::hideAllHUDsForView(const std::shared_ptr<View>& view, bool animated) {
  int count = 0;
  for (auto& hud : allHUDsForView(view)) {
    // A HUD already on its way out is neither counted nor changed, so its own
    // removeFromSuperViewOnHide setting stands.
    if (hud->isHiding()) continue;
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(animated);
    ++count;
  }
  return count;
}

std::shared_ptr<ProgressHUD> ProgressHUD::waitingHUDForView(const std::shared_ptr<View>& view) {
  auto huds = allHUDsForView(view);
  for (auto it = huds.rbegin(); it != huds.rend(); ++it)
    if ((*it)->isWaitingView() && !(*it)->isHiding()) return *it;
  return nullptr;
}

bool ProgressHUD::hideWaitingHUDForView(const std::shared_ptr<View>& view, bool animated) {
  auto hud = waitingHUDForView(view);
  if (!hud) return false;
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hide(animated);
  return true;
}

int ProgressHUD::hideAllWaitingHUDsForView(const std::shared_ptr<View>& view, bool animated) {
  int count = 0;
  for (auto& hud : allHUDsForView(view)) {
    // Text-only HUDs are passed over here, so with a spinner, a message and a custom-view HUD,
    // none of them hiding, the result is 2.
    if (!hud->isWaitingView() || hud->isHiding()) continue;
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(animated);
    ++count;
  }
  return count;
}

// --- Showing and hiding -----------------------------------------------------------------------

void ProgressHUD::show(bool animated) {
  (void)animated;  // the fade-in sets its final value at once
  m_showing = true;
  // Lets a HUD be used again: while this flag is set, hide() returns at once and the lookups skip
  // the HUD.
  m_hiding = false;
  setHidden(false);
  setAlpha(1);
  setNeedsLayout();
}

void ProgressHUD::hide(bool animated) {
  if (m_hiding) return;
  // An immediate hide replaces a pending delayed one. Zero means that no timer is pending.
  if (m_hideTimer) {
    RunLoop::main().cancel(m_hideTimer);
    m_hideTimer = 0;
  }
  // Set before done() can run, so a completion that calls hide() again returns early instead of
  // recursing.
  m_hiding = true;
  if (!animated) {
    setAlpha(0);
    done();
    return;
  }
  // The callbacks hold a strong reference, so the HUD outlives the fade and done() can still run
  // if the view tree drops it meanwhile.
  auto self = std::static_pointer_cast<ProgressHUD>(shared_from_this());
  animate(
      kAnimationDuration, [self] { self->setAlpha(0); }, [self](bool) { self->done(); });
}

void ProgressHUD::hide(bool animated, double delay) {
  // Only the latest request counts: a 5 second delay asked for while a 2 second one is pending
  // replaces it, and the 5 seconds run from the second call.
  if (m_hideTimer) RunLoop::main().cancel(m_hideTimer);
  // The timer holds the HUD weakly: a HUD gone with its view is not hidden again.
  std::weak_ptr<View> weak = weak_from_this();
  m_hideTimer = RunLoop::main().after(delay, [weak, animated] {
    if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock())) {
      // This timer has fired, so its id is cleared before hide() could try to cancel it.
      self->m_hideTimer = 0;
      self->hide(animated);
    }
  });
}

void ProgressHUD::done() {
  // removeFromSuperview() may drop the last other owner; this reference keeps the members valid
  // until the function ends.
  auto keep = shared_from_this();
  m_showing = false;
  setHidden(true);
  if (m_removeOnHide) removeFromSuperview();
  // Moved out before the call, so the completion runs once and may install a new one through
  // setCompletion() without overwriting the function being executed.
  if (auto completion = std::move(m_completion)) {
    m_completion = nullptr;
    completion();
  }
}

// --- Content ------------------------------------------------------------------------------------

void ProgressHUD::updateIndicator() {
  // Undoes the previous state first, then sets up only what the current mode needs. In Text mode
  // neither the spinner runs nor the custom view is attached.
  if (m_customView) m_customView->removeFromSuperview();
  m_indicator->stopAnimating();
  if (m_mode == HUDMode::Indeterminate) {
    m_indicator->startAnimating();
  } else if (m_mode == HUDMode::CustomView && m_customView) {
    m_panel->addSubview(m_customView);
  }
  setNeedsLayout();
}

void ProgressHUD::setMode(HUDMode mode) {
  m_mode = mode;
  updateIndicator();
}

void ProgressHUD::setLabelText(std::string text) {
  m_labelText = std::move(text);
  m_label->setText(m_labelText);
  setNeedsLayout();
}

void ProgressHUD::setDetailsLabelText(std::string text) {
  m_detailsText = std::move(text);
  m_detailsLabel->setText(m_detailsText);
  setNeedsLayout();
}

void ProgressHUD::setLabelFont(const Font& font) {
  m_labelFont = font;
  m_label->setFont(font);
  setNeedsLayout();
}

void ProgressHUD::setDetailsLabelFont(const Font& font) {
  m_detailsFont = font;
  m_detailsLabel->setFont(font);
  setNeedsLayout();
}

void ProgressHUD::setCustomView(std::shared_ptr<View> view) {
  // The old view must be detached before the pointer is replaced, since updateIndicator() sees
  // only the new one. The new view is kept but not attached unless the mode is CustomView, so mode
  // and view can be set in either order.
  if (m_customView) m_customView->removeFromSuperview();
  m_customView = std::move(view);
  updateIndicator();
}

void ProgressHUD::setMargin(double margin) {
  m_margin = margin;
  setNeedsLayout();
}

void ProgressHUD::setXOffset(double offset) {
  m_xOffset = offset;
  setNeedsLayout();
}

void ProgressHUD::setYOffset(double offset) {
  m_yOffset = offset;
  setNeedsLayout();
}

void ProgressHUD::setMinSize(Size size) {
  m_minSize = size;
  setNeedsLayout();
}

Rect ProgressHUD::panelFrame() const { return m_panel->frame(); }

// --- Layout ---------------------------------------------------------------------------------------

void ProgressHUD::layoutSubviews() {
  Rect area = bounds();
  // Leaves room for two margins inside the panel and two outside it. For a width of 320 and a
  // margin of 20 the content may be 240 wide and the panel 280, unless minSize asks for more. The
  // clamp avoids a negative width in small views.
  double maxWidth = std::max(0.0, area.width() - 4 * m_margin);

  Size indicator{0, 0};
  if (m_mode == HUDMode::Indeterminate) indicator = m_indicator->frame().size;
  // A custom view keeps the size it already has, so it must be sized before layout. The width
  // limit is not applied to it.
  if (m_mode == HUDMode::CustomView && m_customView) indicator = m_customView->frame().size;

  Size label = m_labelText.empty() ? Size{0, 0} : m_label->sizeThatFits({0, 0});
  label.width = std::min(label.width, maxWidth);
  Size details = m_detailsText.empty() ? Size{0, 0} : m_detailsLabel->sizeThatFits({maxWidth, 0});
  details.width = std::min(details.width, maxWidth);

  double contentWidth = std::max({indicator.width, label.width, details.width});
  double contentHeight = indicator.height + label.height + details.height;
  // Gaps are counted only between parts that have height. A 37 high indicator and a 20 high label
  // without details give 37 + 20 + 4 = 61.
  if (indicator.height > 0 && label.height > 0) contentHeight += kPadding;
  if (details.height > 0 && (label.height > 0 || indicator.height > 0)) contentHeight += kPadding;

  Size panel{contentWidth + 2 * m_margin, contentHeight + 2 * m_margin};
  panel.width = std::max(panel.width, m_minSize.width);
  panel.height = std::max(panel.height, m_minSize.height);
  Point centre{area.midX() + m_xOffset, area.midY() + m_yOffset};
  m_panel->setFrame(Rect(centre.x - panel.width / 2, centre.y - panel.height / 2, panel.width, panel.height));

  // Centres the stack vertically, in the panel's coordinates. With content 61 high and a margin of
  // 20 the panel is 101 high and y starts at 20; if minSize raises it to 161, y starts at 50.
  double y = (panel.height - contentHeight) / 2;
  auto place = [&](const std::shared_ptr<View>& view, Size size) {
    view->setFrame(Rect((panel.width - size.width) / 2, y, size.width, size.height));
    // An empty part takes no space and adds no gap. In the 101 high panel the indicator sits at 20
    // and the label at 20 + 37 + 4 = 61.
    if (size.height > 0) y += size.height + kPadding;
  };
  if (m_mode == HUDMode::Indeterminate) place(m_indicator, indicator);
  if (m_mode == HUDMode::CustomView && m_customView) place(m_customView, indicator);
  // Calls run from top to bottom because each one advances y. Empty labels are placed too, which
  // gives them a zero size and clears any earlier frame.
  place(m_label, label);
  place(m_detailsLabel, details);
}

}  // namespace kit
