#pragma once
// The teacher's page of one class group. For now it holds what the teacher class
// page needs of it: it is made with the group it shows (initWithClassData). Its
// function buttons and class header come with the class screens' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <utility>

#include "app/BaseViewController.h"
#include "chat/ADTIMGroup.h"

namespace hl {

class TeacherClassDetailViewController : public BaseViewController {
 public:
  // initWithClassData:
  explicit TeacherClassDetailViewController(ADTIMGroup initWithClassData) : m_group(std::move(initWithClassData)) {}

  const ADTIMGroup& classData() const { return m_group; }

 private:
  ADTIMGroup m_group;
};

}  // namespace hl
