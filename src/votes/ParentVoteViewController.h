#pragma once
// The parent's vote on a notice. The notice detail opens it with the notice's vote
// options and message id: one option button a row, of which exactly one can be
// chosen (there is no way back to none), and "提交", which sends the choice
// ("sendVote") for the current child. The server's text shows whatever it says;
// a taken vote leads on to the thank-you page, whose "返回" (and back button) lands
// on the notice again. The page fetches nothing and knows nothing of earlier votes.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "messages/MessageDetailHomeAndSchoolDTO.h"

namespace hl {

class ParentVoteTableViewCellDelegate {
 public:
  virtual ~ParentVoteTableViewCellDelegate() = default;
  // The option `voteOption` was tapped.
  virtual void joinBtnActionParentVoteTableViewCellDelegate(const std::string& voteOption) { (void)voteOption; }
};

// One option: a button that fills the row, selected while the option is chosen.
class ParentVoteTableViewCell : public kit::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "parentVoteCell";
  using kit::TableViewCell::TableViewCell;

  void parentVoteItem(const MessageDetailVoteJsonHomeAndSchoolDTO& record);
  // Flips the button, then tells the delegate the row's option.
  void joinBtnAction(kit::Button& sender);
  std::shared_ptr<kit::Button> joinBtn();

  std::weak_ptr<ParentVoteTableViewCellDelegate> delegate;
  MessageDetailVoteJsonHomeAndSchoolDTO voteDto;
  std::string voteOption;

 private:
  std::shared_ptr<kit::Button> m_joinBtn;
};

class ParentVoteViewController : public SpeRefreshAndLoadViewController, public ParentVoteTableViewCellDelegate {
 public:
  static constexpr const char* kTitle = "投票";
  static constexpr const char* kSubmitTitle = "提交";
  static constexpr const char* kChooseTip = "请选择投票选项";
  static constexpr const char* kRequestFailed = "请求失败";
  static constexpr double kRowHeight = 60;

  // A grouped list without refresh or bottom bar.
  ParentVoteViewController();
  void viewDidLoad() override;

  const std::vector<MessageDetailVoteJsonHomeAndSchoolDTO>& voteOptionArr() const { return m_options; }
  // A copy: the page's marks do not reach the detail page's own records, which the
  // detail page fetches again when it reappears.
  void setVoteOptionArr(std::vector<MessageDetailVoteJsonHomeAndSchoolDTO> options) { m_options = std::move(options); }
  const std::string& messageId() const { return m_messageId; }
  void setMessageId(std::string id) { m_messageId = std::move(id); }
  const std::optional<std::string>& voteOptionStr() const { return m_voteOptionStr; }

  // --- Choosing and sending ---------------------------------------------------------------
  // A tap on an option's row: that option is chosen (every row with its text shows
  // selected, every other one not) and the list redrawn.
  void joinBtnActionParentVoteTableViewCellDelegate(const std::string& voteOption) override;
  // The marking of a choice, on its own: the options whose text is `voteOption` are
  // selected, all others not.
  static void markChosen(std::vector<MessageDetailVoteJsonHomeAndSchoolDTO>& options, const std::string& voteOption) {
    for (auto& option : options) option.setIsSelected(option.voteOption == voteOption);
  }
  // Sends the choice, or says to choose one first.
  void submitBrnAction();
  std::shared_ptr<kit::Button> submitBrn();

  // --- The list -----------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;

 private:
  std::vector<MessageDetailVoteJsonHomeAndSchoolDTO> m_options;
  std::string m_messageId;
  std::optional<std::string> m_voteOptionStr;
  std::shared_ptr<kit::Button> m_submitBrn;
};

// "谢谢参与投票" after a taken vote. Its "返回" and its back button pop to the first
// parent notice detail of the stack (the vote page goes too); with none they do
// nothing. A plain base screen: the page has no list, so it needs no list screen.
class ParentVoteResultViewController : public BaseViewController {
 public:
  static constexpr const char* kTitle = "消息";
  static constexpr const char* kThanksText = "谢谢参与投票";
  static constexpr const char* kBackTitle = "返回";

  void viewDidLoad() override;
  void thankBackBtnAction();
  void backBtnToClicked() override;

  std::shared_ptr<kit::Label> thanksLabel;
  std::shared_ptr<kit::Button> thankBackBtn;
};

}  // namespace hl
