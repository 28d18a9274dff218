#pragma once
// The detail of one school. For now it is what the settings need: a base screen
// made with the school's dictionary (a school-list entry plus `type` "1" or "2")
// and pushed. The detail itself comes with the classes and schools' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <utility>

#include "app/BaseViewController.h"
#include "kit/foundation/Json.h"

namespace hl {

class SchoolDetailViewController : public BaseViewController {
 public:
  // initWith: the school's dictionary.
  explicit SchoolDetailViewController(kit::Json school) : m_school(std::move(school)) {}

  const kit::Json& school() const { return m_school; }

 private:
  kit::Json m_school;
};

}  // namespace hl
