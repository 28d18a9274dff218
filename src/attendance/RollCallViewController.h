#pragma once
// The roll call of a class group. For now what the teacher's class page needs: made
// with the group's members cut into pages of five and the group, and pushed. The
// roll call itself comes with the attendance screens' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <utility>
#include <vector>

#include "app/BaseViewController.h"
#include "chat/ADTIMContacter.h"
#include "chat/ADTIMGroup.h"

namespace hl {

class RollCallViewController : public BaseViewController {
 public:
  // initWithStudents:WithGroup:
  RollCallViewController(std::vector<std::vector<ADTIMContacter>> students, ADTIMGroup group)
      : m_students(std::move(students)), m_group(std::move(group)) {}

  const std::vector<std::vector<ADTIMContacter>>& students() const { return m_students; }
  const ADTIMGroup& group() const { return m_group; }

 private:
  std::vector<std::vector<ADTIMContacter>> m_students;
  ADTIMGroup m_group;
};

}  // namespace hl
