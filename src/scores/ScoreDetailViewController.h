#pragma once
// The class score list, "成绩详情": every pupil's result in one test of a class, under
// a fixed "姓名" / "分数" header, in the order the server gives (highest first). The
// order button reverses the rows shown and flips its title; rows that arrive after a
// tap come in the order the title names. The screen never sorts by score itself. It
// fetches once, when it loads.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "kit/foundation/Json.h"
#include "scores/ScoreRecords.h"

namespace hl {

class ScoreDetailViewController : public SpeRefreshAndLoadViewController {
 public:
  static constexpr const char* kTitle = "成绩详情";
  static constexpr const char* kHighToLow = "由高到低";
  static constexpr const char* kLowToHigh = "由低到高";
  static constexpr const char* kRequestFailed = "请求失败";
  static constexpr double kRowHeight = 44;

  // initWithScoreDto:subjective:classroomId:
  ScoreDetailViewController(ScoreStatisticsDTO scoreDto, std::string subjectId, std::string classroomId);

  void viewDidLoad() override;
  void parseMessageReadStatus(const kit::Json* answer);
  void scoreSortenAction();

  // --- Table -------------------------------------------------------------------------------
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;

  // --- State -------------------------------------------------------------------------------
  ScoreStatisticsDTO scoreDto;
  std::string subjectId;
  std::string classroomId;
  std::vector<ScoreDetailDTO> scoreDetailListArr;  // in the order shown
  bool sorteTpye = false;                          // flips on every tap of the order button

  std::shared_ptr<kit::Button> orderButton() const { return m_rightBtn; }

 private:
  void requestResults();
};

}  // namespace hl
