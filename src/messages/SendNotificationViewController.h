#pragma once
// "通知": the notice composer. The homework composer's form for message kind "2"
// (send type "TZ") without the subject row, with a fifth bar button "投票" that opens
// the vote option editor; a completed vote goes with the notice as compact JSON,
// [{"content":"…","id":"A"},…], ids "A" to "I".
//
// Owned by the navigation controller that shows it. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "messages/HomeworkViewController.h"
#include "votes/VoteViewController.h"

namespace hl {

class SendNotificationViewController : public HomeworkViewController, public VoteViewControllerDelegate {
 public:
  static constexpr const char* kTitle = "通知";

  SendNotificationViewController();
  void viewDidLoad() override;

  void toolBarBtnActionDelegate(int index) override;
  void doneBtnActionVoteViewControllerDelegate(kit::Button& sender, const kit::Json& voteOptionArr,
                                               const std::vector<std::string>& initialvoteOptionArr) override;

  // The vote options as the request carries them: compact JSON, blanks inside the
  // texts kept; nullopt when the options cannot be written.
  static std::optional<std::string> toJSONData(const kit::Json& voteOptionArr);

  // The option texts of the last completed vote; unset until one is completed.
  std::optional<std::vector<std::string>> initialvoteOptionArr;

  // The voice row shows an attached vote as a bubble "投票 N项" whose cross removes it,
  // so that no notice carries a vote its writer cannot see or take back.
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  // Takes the vote off the notice: no vote text, no options for the next vote screen.
  void removeVoteBtnAction(kit::Button& sender);
  std::shared_ptr<kit::View> voteView;  // hidden without a vote
  std::shared_ptr<kit::Label> voteLabel;
  std::shared_ptr<kit::Button> removeVoteBtn;

 protected:
  void configureToolBar(toolBarView& bar) override;
  double recipientRowExtra() const override { return 20; }
  double voiceRowReserve() const override { return 80; }
  bool showsSubjectRow() const override { return false; }
  bool logsToolBarEvents() const override { return false; }
  std::shared_ptr<kit::ViewController> makeHistoryList() override;
};

}  // namespace hl
