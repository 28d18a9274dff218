#pragma once
// The roll-call history of one class. For now it is what the main tab bar's
// more-functions menu needs: a screen made with the class's group and pushed. The
// history list comes with the attendance subsystem's own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <utility>

#include "app/BaseViewController.h"
#include "chat/ADTIMGroup.h"

namespace hl {

class HistoryRollcallViewController : public BaseViewController {
 public:
  // initWith: the class's group.
  explicit HistoryRollcallViewController(ADTIMGroup group) : m_group(std::move(group)) {}

  const ADTIMGroup& group() const { return m_group; }

 private:
  ADTIMGroup m_group;
};

}  // namespace hl
