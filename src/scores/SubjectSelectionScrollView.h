#pragma once
// The strip of school subjects at the top of the score pages: one button a quarter
// of the strip wide per subject, grey, with a thin separator between neighbours;
// the selected one is blue. A tap selects that button alone and tells the delegate,
// which reads the subject from the button's tag (its index in the list).
//
// Owned by its superview; the delegate is weak. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/Button.h"
#include "kit/ui/ScrollView.h"
#include "messages/SubjectListDTO.h"

namespace hl {

class SubjectSelectionScrollViewDelegate {
 public:
  virtual ~SubjectSelectionScrollViewDelegate() = default;
  virtual void subjectBtnActionSubjectSelectionScrollViewDelegate(kit::Button& button) = 0;
};

class SubjectSelectionScrollView : public kit::ScrollView {
 public:
  // initWithSubjectArr:subjectArr:
  SubjectSelectionScrollView(const kit::Rect& frame, const std::vector<SubjectListDTO>& subjectArr);

  // The button's title for a subject name: names of 5 characters or more show their
  // first 4 and "...".
  static std::string subjectTitle(const std::string& subjectName);

  std::shared_ptr<SubjectSelectionScrollViewDelegate> delegateSubject() const { return m_delegateSubject.lock(); }
  void setDelegateSubject(std::weak_ptr<SubjectSelectionScrollViewDelegate> delegate) {
    m_delegateSubject = std::move(delegate);
  }

  // The buttons' action: selects `button` alone, then tells the delegate.
  void subjectBtnAction(kit::Button& button);
  const std::vector<std::shared_ptr<kit::Button>>& subjectButtons() const { return m_buttons; }

 private:
  std::weak_ptr<SubjectSelectionScrollViewDelegate> m_delegateSubject;
  std::vector<std::shared_ptr<kit::Button>> m_buttons;
};

}  // namespace hl
