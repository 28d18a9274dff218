#pragma once
// The composers' text view: remembers that the last change was a paste, so the
// text row can keep the caret where the paste ended. Main thread.
#include <string>

#include "kit/ui/TextView.h"

namespace hl {

class HomeworkTextView : public kit::TextView {
 public:
  using kit::TextView::TextView;

  // Pastes `text` at the selection as typing would, marking the change a paste.
  bool paste(const std::string& text) {
    m_isPasted = true;
    return insertText(text);
  }

  bool isPasted() const { return m_isPasted; }
  void setIsPasted(bool pasted) { m_isPasted = pasted; }

 private:
  bool m_isPasted = false;
};

}  // namespace hl
