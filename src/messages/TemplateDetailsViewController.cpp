/*
 * Shows one template as a grey name strip with the full text under it. viewDidLoad builds both
 * labels from the two strings the opener has set and hangs a long press on the text. That press
 * opens a one-item menu with this screen as its responder, and the chosen action comes back
 * through performMenuAction to copyStr.
 */
#include "messages/TemplateDetailsViewController.h"

#include "kit/ui/Color.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/LongPressGestureRecognizer.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextMeasure.h"
#include "ui/UIColorExpanded.h"

namespace hl {

void TemplateDetailsViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  view()->setBackgroundColor(kit::Color::whiteColor());
  const double w = kit::Screen::mainBounds().width();

  titleBackgroundView = std::make_shared<kit::View>(kit::Rect(0, kBarHeight, w, 40));
  titleBackgroundView->setBackgroundColor(Expanded::colorWithHexString("#F4F4F4").value_or(kit::Color::white(0.96)));
  templateName = std::make_shared<kit::Label>(kit::Rect(20, 0, w - 40, 40));
  templateName->setFont(kit::Font::boldSystem(14));
  templateName->setTextColor(kit::Color::black());
  templateName->setTextAlignment(kit::TextAlignment::Left);
  // The strings are read once, here and for the text below, so they must be set before the view
  // loads; a later change would not reach the labels.
  templateName->setText(templateNameStr);
  titleBackgroundView->addSubview(templateName);
  view()->addSubview(titleBackgroundView);

  const kit::Font font = kit::Font::system(14);
  const double height = stringHeight(tempateContentStr, font, w - 40);
  templateContent = std::make_shared<kit::Label>(kit::Rect(20, 114, w - 40, height + 10));
  templateContent->setFont(kit::Font::boldSystem(14));
  templateContent->setTextColor(kit::Color::black());
  templateContent->setNumberOfLines(0);
  templateContent->setLineBreakMode(kit::LineBreak::WordWrap);
  templateContent->setTextAlignment(kit::TextAlignment::Left);
  templateContent->setText(tempateContentStr);
  // The long press is recognised on the label itself, so the label has to accept touches.
  templateContent->setUserInteractionEnabled(true);
  // This screen owns the label, which holds the recognizer and its callback; a strong pointer in
  // the callback would close a cycle and keep the screen alive for good.
  std::weak_ptr<TemplateDetailsViewController> weak =
      std::static_pointer_cast<TemplateDetailsViewController>(shared_from_this());
  templateContent->addGestureRecognizer(std::make_shared<kit::LongPressGestureRecognizer>(
      [weak](kit::GestureRecognizer& recognizer) {
        if (auto self = weak.lock()) self->longPress(recognizer);
      }));
  view()->addSubview(templateContent);
}

void TemplateDetailsViewController::longPress(kit::GestureRecognizer& recognizer) {
  // A long press goes on reporting while the finger moves and lifts; acting on Began alone opens
  // the menu once per press.
  if (recognizer.state() != kit::GestureState::Began) return;
  auto pressed = recognizer.view();
  if (!pressed) return;
  kit::MenuController& menu = kit::MenuController::sharedMenuController();
  menu.setMenuItems({kit::MenuItem{kCopyTitle, kCopyAction}});
  // The point is in the pressed label's own coordinates, which is why the same label is passed
  // with the empty rectangle that anchors the menu.
  const kit::Point at = recognizer.locationInView(pressed.get());
  menu.setTargetRect(kit::Rect(at.x, at.y, 0, 0), pressed);
  menu.showMenu(std::static_pointer_cast<TemplateDetailsViewController>(shared_from_this()), true);
}

void TemplateDetailsViewController::performMenuAction(const std::string& action) {
  if (action == kCopyAction) copyStr();
}

// Copies the stored string, not what the label shows, so line wrapping has no effect on it.
void TemplateDetailsViewController::copyStr() { kit::Pasteboard::generalPasteboard().setString(tempateContentStr); }

double TemplateDetailsViewController::stringHeight(const std::string& text, const kit::Font& font, double strWidth) {
  return kit::measureText(text, font, strWidth, kit::LineBreak::WordWrap).height;
}

}  // namespace hl
