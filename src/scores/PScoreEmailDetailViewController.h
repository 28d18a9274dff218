#pragma once
// One score message, "成绩详情": the sender and the time it was sent, then its text.
// It loads the message and marks it read on its first appearance only; coming back
// from another screen sends nothing.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <string>

#include "app/SpeRefreshAndLoadViewController.h"
#include "kit/foundation/Json.h"
#include "messages/MessageDetailHomeAndSchoolDTO.h"

namespace hl {

class PScoreEmailDetailViewController : public SpeRefreshAndLoadViewController {
 public:
  static constexpr const char* kTitle = "成绩详情";
  static constexpr const char* kRequestFailed = "请求失败";
  static constexpr double kSenderRowHeight = 60;
  static constexpr double kMinimumContentHeight = 60;

  PScoreEmailDetailViewController();

  void setDataMarkId(std::string id) { dataMarkId = std::move(id); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void parseHomeworkDetailData(const kit::Json* answer);

  // The content row's height for a text: its height in the system font 18 within
  // the screen width less 70, at least 60.
  double contentRowHeight(const std::string& text) const;

  // --- Table -------------------------------------------------------------------------------
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;

  // --- State -------------------------------------------------------------------------------
  std::string dataMarkId;
  MessageDetailHomeAndSchoolDTO messageDetailHomeAndSchoolDto;
  std::string smsMessageTypeStr = "4";

 private:
  void requestDetail();

  bool m_needsFetch = true;  // set when made, cleared by the first fetch
};

}  // namespace hl
