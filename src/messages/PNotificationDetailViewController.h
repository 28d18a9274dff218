#pragma once
// The parent's notice ("通知", kinds "2" and "10") or comment ("点评", kind "3")
// detail: sender, text, pictures and voice note, the reply-and-call bar and, while
// the notice holds a vote the child has not answered, the vote bar above it. It
// loads the detail and sends the read mark at every appearance, so coming back from
// the vote shows the vote taken.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>
#include <utility>

#include "messages/ParentMessageDetailViewController.h"

namespace hl {

class PNotificationDetailViewController : public ParentMessageDetailViewController {
 public:
  // initWithSmsType: the kind of the message, as decimal text; none reads as "2".
  explicit PNotificationDetailViewController(std::string smsType) : m_smsType(std::move(smsType)) {}

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  std::string smsType() const override { return m_smsType.empty() ? "2" : m_smsType; }

  void parseDetailData(const kit::Json& answer) override;
  // Whether the loaded notice holds an open vote: status "0" and some option.
  bool voteIsOpen() const;
  // The vote bar, made hidden on first use.
  std::shared_ptr<ParentDetailBottomView> joinVoteView();
  // Opens the vote on the notice's options.
  void joinVoteBtnActionDelegate(kit::Button& button) override;

 protected:
  std::string detailTitle() const override { return m_smsType == "3" ? "点评" : "通知"; }
  double initialBottomGap() const override { return 2 * kBarHeight; }
  bool showsPictureRow() const override { return !imageArr.empty(); }

 private:
  std::string m_smsType;
  std::shared_ptr<ParentDetailBottomView> m_joinVoteView;
};

}  // namespace hl
