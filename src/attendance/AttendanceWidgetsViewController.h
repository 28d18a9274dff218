#pragma once
// The developer menu's page of the attendance pieces that no screen shows: the grid
// month calendar (its month stepped by two buttons, a tapped day selected), the day
// record rows of the check-in pages for each state, and the call, SMS and mail
// actions with the in-app composers. Made by the developer menu; owned by the
// navigation controller that shows it. Main thread only.
#include <memory>
#include <vector>

#include "app/BaseViewController.h"
#include "attendance/CalendarViewController.h"
#include "attendance/CommunicationActionProcessor.h"
#include "attendance/PCheckInTableViewCell.h"

namespace hl {

class AttendanceWidgetsViewController : public BaseViewController,
                                        public CalendarViewControllerDelegate,
                                        public PCheckInTableViewCellDelegate {
 public:
  void viewDidLoad() override;

  // The grid calendar shows the month before or after.
  void stepMonth(int months);
  void gridView(kit::GridView& grid, kit::GridViewCell& didSelectCell, int atIndex) override;

  // --- The day record rows
  static std::vector<KqListDataModelDTO> sampleRecords();
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  void lookPhotoPCheckInTableViewCellDelegate(kit::Button& sender) override;
  void cancelLeavePCheckInTableViewCellDelegate(kit::Button& sender) override;

  const std::shared_ptr<CalendarViewController>& gridCalendar() const { return m_calendar; }
  const std::shared_ptr<CommunicationActionProcessor>& processor() const { return m_processor; }
  const std::shared_ptr<kit::TableView>& rows() const { return m_rows; }

 private:
  std::shared_ptr<CalendarViewController> m_calendar;
  std::shared_ptr<CommunicationActionProcessor> m_processor;
  std::shared_ptr<kit::TableView> m_rows;
  std::shared_ptr<kit::Label> m_monthLabel;
};

}  // namespace hl
