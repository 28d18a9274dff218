#pragma once
// The teacher's month of roll calls of one class, on the parent check-in page's
// month bar, calendar and table: the chosen day shows its totals line, its photo
// (opened in the image viewer) and the children who were away, each with a button
// that calls the family. The class is switched from the title; switching to a class
// whose today is not taken leads to the daily roll call (back to it when the daily
// page lies below, else a new one).
//
// The chosen class stays when the page comes on screen again (from the photo
// viewer, say), and the info view under the calendar is built once. Only the answers
// to the month and day asked last are taken: a late answer of a class switched away
// from neither fills the page nor ends the switch.
//
// Pushed by the teacher's home-school tab and by the daily roll call; owned by the
// navigation controller. Main thread only.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attendance/PCheckInViewController.h"
#include "attendance/RollCallMonthCell.h"
#include "attendance/RollCallRecords.h"
#include "classes/MyClassListDTO.h"
#include "ui/DropDownMenu.h"
#include "ui/NewestRequest.h"

namespace hl {

class RollCallMonthViewController : public PCheckInViewController, public DropDownMenuDelegate {
 public:
  static constexpr const char* kNotTakenText = "查询成功,未考勤";
  static constexpr const char* kNoPhotoText = "无照片";

  // initWithClassInfos:classIndex:fromConfirmRecord:homeSchoolVc:fromRollCallDay:
  RollCallMonthViewController(std::vector<MyClassListDTO> classInfos, std::size_t classIndex, bool fromConfirmRecord,
                              std::weak_ptr<kit::ViewController> homeSchoolVc, bool fromRollCallDay);

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  // --- Class menu ---------------------------------------------------------------------------
  void switchClass();
  void selectMenu(DropDownMenu& menu, const kit::IndexPath& AtIndexPath) override;
  void hideMenu(DropDownMenu& menu) override { (void)menu; }
  // selectMenu:AtIndexPath: with or without a menu (a choice in the menu, or the class
  // the page opens with).
  void chooseClass(std::size_t row, bool fromMenu);
  // The menu the title opens (none before the first tap).
  const std::shared_ptr<DropDownMenu>& classMenu() const { return m_classMenu; }

  // --- Month and day -----------------------------------------------------------------------------
  void requestThisMonthKaoQinData(bool send) override;
  void clearCheckInTableView();
  void didSelectDate(kit::CalendarView& calendar, kit::Date date) override;
  void requestDay(kit::Date date);
  // Total, absences and leaves as texts.
  void addTotalNum(const std::string& total, const std::string& absenceNum, const std::string& leaveNum);

  // --- Table ---------------------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;

  void checkPhoto();
  void backBtnToClicked() override;

  // --- State (read by tests) -----------------------------------------------------------------------
  const std::vector<MyClassListDTO>& classInfos() const { return m_classInfos; }
  std::size_t classIndex() const { return m_classIndex; }
  bool fromConfirmRecord() const { return m_fromConfirmRecord; }
  std::shared_ptr<kit::ViewController> homeSchoolVc() const { return m_homeSchoolVc.lock(); }
  bool fromRollCallDay() const { return m_isFromRollCallDay; }
  const std::optional<std::string>& classId() const { return m_classId; }
  const std::optional<std::string>& totalNum() const { return m_totalNum; }
  const std::string& imageUrl() const { return m_imageUrl; }
  const RollCallStudentList& dayRollcallInfo() const { return m_dayRollcallInfo; }
  const std::vector<std::shared_ptr<RollCallMonthCell>>& cells() const { return m_cells; }
  // Whether the chosen day has a totals line or a photo to show.
  bool dayHasSomethingToShow() const;

  std::shared_ptr<kit::Label> classLabel;
  std::shared_ptr<kit::View> rollCallInfoView;
  std::shared_ptr<kit::Label> rollCallInfoLabel;
  std::shared_ptr<kit::Button> imagePanel;

 private:
  std::shared_ptr<RollCallMonthViewController> self();
  // The controls of the "RollCallMonthInfo" layout, built in code.
  void RollCallMonthInfoLayout();

  std::vector<MyClassListDTO> m_classInfos;
  std::size_t m_classIndex = 0;
  std::vector<std::string> m_classNames;
  std::optional<std::string> m_classId;
  std::shared_ptr<DropDownMenu> m_classMenu;
  bool m_isRequestForClassSwitch = false;
  bool m_isFromRollCallDay = false;
  bool m_fromConfirmRecord = false;
  std::weak_ptr<kit::ViewController> m_homeSchoolVc;
  std::optional<std::string> m_totalNum;
  std::string m_imageUrl;
  RollCallStudentList m_dayRollcallInfo;
  std::vector<std::shared_ptr<RollCallMonthCell>> m_cells;
  // The month and day asked last: an answer to an earlier request (another class or
  // day) is dropped.
  NewestRequest m_monthRequest;
  NewestRequest m_dayRequest;
};

}  // namespace hl
