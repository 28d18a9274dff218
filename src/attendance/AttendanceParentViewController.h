#pragma once
// "刷卡考勤": the parent's day page. It shows the day selector with the day it was
// opened and nothing else; its buttons do nothing (the page answers none of them).
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>

#include "app/SpeRefreshAndLoadViewController.h"
#include "attendance/KJCalendarSelectorHeader.h"
#include "kit/foundation/Date.h"
#include "kit/ui/CalendarView.h"

namespace hl {

class AttendanceParentViewController : public SpeRefreshAndLoadViewController,
                                       public kit::CalendarDataSource,
                                       public kit::CalendarDelegate {
 public:
  static constexpr const char* kTitle = "刷卡考勤";

  // A plain list without refresh controls: the page fetches nothing.
  AttendanceParentViewController();

  void viewDidLoad() override;

  std::shared_ptr<kit::CalendarView> calendar;
  std::shared_ptr<KJCalendarSelectorHeader> headView;
  kit::Date currentDay;
};

}  // namespace hl
