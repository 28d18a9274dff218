#pragma once
// The teacher's evaluation of one student. For now it is what the chat's contact
// picker needs in its comment mode: made with the student's member record and
// pushed. The evaluation itself comes with the scores' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <utility>

#include "app/BaseViewController.h"
#include "chat/ADTIMContacter.h"

namespace hl {

class CommentDetailViewController : public BaseViewController {
 public:
  // initWithStudent:
  explicit CommentDetailViewController(ADTIMContacter student) : m_student(std::move(student)) {}

  const ADTIMContacter& student() const { return m_student; }

 private:
  ADTIMContacter m_student;
};

}  // namespace hl
