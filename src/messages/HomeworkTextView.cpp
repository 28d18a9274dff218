/*
 * Adds a long-press menu with a single paste item to the text view: the press opens the shared
 * menu at the finger, and the chosen item goes through paste(), which marks the change as a paste.
 */
#include "messages/HomeworkTextView.h"

#include <memory>

#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/LongPressGestureRecognizer.h"
#include "kit/ui/Pasteboard.h"

namespace hl {

void HomeworkTextView::enableEditMenu() {
  if (m_editMenu) return;
  m_editMenu = true;
  // Weak, because the view holds the recognizer and a strong pointer in its closure would keep the
  // view alive.
  std::weak_ptr<HomeworkTextView> weak = std::static_pointer_cast<HomeworkTextView>(kit::shared_from(this));
  addGestureRecognizer(std::make_shared<kit::LongPressGestureRecognizer>([weak](kit::GestureRecognizer& recognizer) {
    auto self = weak.lock();
    if (!self || recognizer.state() != kit::GestureState::Began) return;
    kit::MenuController& menu = kit::MenuController::sharedMenuController();
    menu.setMenuItems({kit::MenuItem{kPasteTitle, kPasteAction}});
    const kit::Point at = recognizer.locationInView(self.get());
    menu.setTargetRect(kit::Rect(at.x, at.y, 0, 0), self);
    menu.showMenu(self, true);
  }));
}

bool HomeworkTextView::canPerformAction(const std::string& action) const {
  if (action != kPasteAction || !isEditable()) return false;
  const auto text = kit::Pasteboard::generalPasteboard().string();
  return text && !text->empty();
}

void HomeworkTextView::performMenuAction(const std::string& action) {
  // Asked again here, as the pasteboard may have changed while the menu was open.
  if (!canPerformAction(action)) return;
  auto keep = kit::shared_from(this);
  if (!isFirstResponder() && !becomeFirstResponder()) return;
  paste(kit::Pasteboard::generalPasteboard().string().value_or(""));
}

}  // namespace hl
