#pragma once
// The composers' text view: remembers that the last change was a paste, so the
// text row can keep the caret where the paste ended. As the platform's text view
// does, a long press on it offers "粘贴" while the pasteboard holds a text; the
// item pastes that text at the selection. Main thread.
#include <string>

#include "kit/ui/MenuController.h"
#include "kit/ui/TextView.h"

namespace hl {

class HomeworkTextView : public kit::TextView, public kit::EditMenuResponder {
 public:
  static constexpr const char* kPasteTitle = "粘贴";
  static constexpr const char* kPasteAction = "paste:";

  using kit::TextView::TextView;

  // Pastes `text` at the selection as typing would, marking the change a paste.
  bool paste(const std::string& text) {
    m_isPasted = true;
    return insertText(text);
  }

  bool isPasted() const { return m_isPasted; }
  void setIsPasted(bool pasted) { m_isPasted = pasted; }

  // Adds the long press that shows the edit menu (once; the owner calls it when it
  // makes the view).
  void enableEditMenu();

  bool canBecomeFirstResponder() const override { return kit::TextView::canBecomeFirstResponder(); }
  // "粘贴" while the view is editable and the pasteboard holds a text.
  bool canPerformAction(const std::string& action) const override;
  // "粘贴": the view takes the focus and the pasteboard's text is pasted.
  void performMenuAction(const std::string& action) override;

 private:
  bool m_isPasted = false;
  bool m_editMenu = false;
};

}  // namespace hl
