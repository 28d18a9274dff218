#pragma once
// Two application-centre pages with fixed demonstration content that nothing in the
// app opens: "详情", one new application with its store link, friends who use it and
// a long description; and "我的课程", the same three demonstration courses under
// "正在学习的课程" and "已经学完的课程".
//
// The store link is built from the settings "appcentre.storeScheme",
// "appcentre.storeHost" and "appcentre.storePath" (a "%@" taking the application's
// `appId`, escaped) and handed to the device, whose store answers that scheme. The
// store's scheme is not one of the launchers' ("appcentre.launchSchemes"), so no
// launcher address opens through it; a link the device does not open is logged.
//
// Owned by their navigation controllers. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "appcentre/InternalApplicationDTO.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "ui/LumoImageView.h"

namespace hl {

// A row of the demonstration pages: some of "appImage", "cellImage", "cellName",
// "cellSize", "cellContent" and "condition".
using AppCentreDemoRow = std::map<std::string, std::string>;

class NewApplicationTableViewCell : public kit::TableViewCell {
 public:
  explicit NewApplicationTableViewCell(std::string reuseIdentifier = {});

  // Lays the cell out for its section with the row and the application.
  void newItem(const kit::IndexPath& indexPath, const AppCentreDemoRow& row,
               const std::shared_ptr<InternalApplicationDTO>& dto);
  // Opens the application's store page.
  void downloadBtnAction();
  // The store link of an application's `appId`; "" when a setting is missing.
  static std::string storeLink(const std::string& appId);

  std::shared_ptr<InternalApplicationDTO> internalAppDto;
  std::shared_ptr<kit::Button> downloadBtn;
};

class NewApplicationViewController : public BaseViewController {
 public:
  static constexpr const char* kPageTitle = "详情";

  void setInternalAppDto(std::shared_ptr<InternalApplicationDTO> dto) { internalAppDto = std::move(dto); }
  void viewDidLoad() override;
  ~NewApplicationViewController() override;

  // Three sections of one row each, made on first use.
  const std::vector<std::vector<AppCentreDemoRow>>& applicationArrNew();

  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                           const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;

  std::shared_ptr<InternalApplicationDTO> internalAppDto;
  std::shared_ptr<kit::TableView> applicationTableViewNew;

 private:
  std::vector<std::vector<AppCentreDemoRow>> m_rows;
};

class MyCourseTableViewCell : public kit::TableViewCell {
 public:
  explicit MyCourseTableViewCell(std::string reuseIdentifier = {});
  void courseItem(const kit::IndexPath& indexPath, const AppCentreDemoRow& row);

  std::shared_ptr<kit::Label> courseName();
  std::shared_ptr<kit::Label> courseTime();
  std::shared_ptr<kit::Button> conditionBtn();

 private:
  std::shared_ptr<kit::Label> m_courseName;
  std::shared_ptr<kit::Label> m_courseTime;
  std::shared_ptr<kit::Button> m_conditionBtn;
};

class MyCoruseViewController : public BaseViewController {
 public:
  static constexpr const char* kPageTitle = "我的课程";
  static constexpr double kHeaderHeight = 25;

  void viewDidLoad() override;
  ~MyCoruseViewController() override;

  // The three demonstration courses, made on first use.
  const std::vector<AppCentreDemoRow>& courseArr();

  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                           const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  std::string titleForHeaderInSection(kit::TableView& table, int section) override;

  std::shared_ptr<kit::TableView> myCourseTableView;

 private:
  std::vector<AppCentreDemoRow> m_courses;
};

}  // namespace hl
