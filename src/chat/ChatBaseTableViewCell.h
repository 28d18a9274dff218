#pragma once
// What every chat bubble row has: the sender's round avatar on the message's side
// (own messages right, the other party's left), the sender's name in group chats,
// the time header above, the send-failed icon and the sending spinner. The text,
// picture and voice rows add their bubble on top (ChatBubbleCells.h and
// ChatAudioTableViewCell.h).
//
// Made with create<Cell>(reuseIdentifier); owned by the chat view's table, which is
// the weak delegate. Main thread only.
#include <any>
#include <memory>
#include <string>

#include "chat/ADTChatMessage.h"
#include "chat/TimeHeaderView.h"
#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/Label.h"
#include "kit/ui/MenuController.h"
#include "kit/ui/TableViewCell.h"
#include "ui/ClassIconImageView.h"
#include "ui/ProfileButton.h"

namespace kit {
class GestureRecognizer;
}

namespace hl {

class ChatBaseTableViewCell;

class ChatBaseTableViewCellDelegate {
 public:
  virtual ~ChatBaseTableViewCellDelegate() = default;
  // The avatar was tapped: the member record of a group chat's sender, nothing for
  // the other party of a one-to-one chat, or the user's own remote id.
  virtual void headImagePressed(const std::any& carried) { (void)carried; }
  virtual void headClicked(const std::string& chaterId) { (void)chaterId; }
  // The failed icon of an own message that failed to send was tapped.
  virtual void failedIconPressed(ChatBaseTableViewCell& cell) { (void)cell; }
  // Declared for the table's owner; no cell sends them.
  virtual void chatBaseTableViewCellSelectCellAtIndexPath(ChatBaseTableViewCell&, const kit::IndexPath&) {}
  virtual void chatBaseTableViewCellDeselectCellAtIndexPath(ChatBaseTableViewCell&, const kit::IndexPath&) {}
  virtual std::string chatBaseTableViewCellEmailAddressForCellAtIndexPath(ChatBaseTableViewCell&, const kit::IndexPath&) {
    return {};
  }
  virtual void chatBaseTableViewCellDidPressSendEmailOnCellAtIndexPath(ChatBaseTableViewCell&, const kit::IndexPath&) {}
};

class ChatBaseTableViewCell : public kit::TableViewCell,
                              public ClassIconImageViewDelegate,
                              public kit::EditMenuResponder {
 public:
  static constexpr const char* kFailedIconName = "msg_state_fail_resend.png";
  static constexpr const char* kDefaultAvatar = "avatar_0";
  static constexpr const char* kReceiptNotification = "KEY_RECIPTION_SEND";
  static constexpr const char* kCopyTitle = "复制";
  static constexpr const char* kCopyAction = "copy:";

  template <class Cell>
  static std::shared_ptr<Cell> create(std::string reuseIdentifier) {
    auto cell = std::make_shared<Cell>(std::move(reuseIdentifier));
    static_cast<ChatBaseTableViewCell&>(*cell).build();
    return cell;
  }
  explicit ChatBaseTableViewCell(std::string reuseIdentifier);
  ~ChatBaseTableViewCell() override;

  // Fills and lays out the row for `msg`. The other party's name is written into
  // `msg` itself (the chat view keeps it); the cell keeps its own copy.
  virtual void setValueDataWithMsg(ADTChatMessage& msg);
  virtual void reSendSucceed() {}
  virtual void setMessageStatus(int status) { (void)status; }

  std::shared_ptr<ChatBaseTableViewCellDelegate> delegate() const { return m_baseDelegate.lock(); }
  void setDelegate(std::weak_ptr<ChatBaseTableViewCellDelegate> delegate) { m_baseDelegate = std::move(delegate); }
  const ADTChatMessage& m_currentMsg() const { return m_message; }
  void setM_currentMsg(const ADTChatMessage& msg) { m_message = msg.copy(); }
  int m_stateTimeLab() const { return m_timeLabState; }
  void setM_stateTimeLab(int state) { m_timeLabState = state; }

  // --- Parts ----------------------------------------------------------------------------------
  const std::shared_ptr<ClassIconImageView>& m_headView() const { return m_avatar; }
  const std::shared_ptr<ProfileButton>& headBtn() const { return m_avatarButton; }
  const std::shared_ptr<kit::ImageView>& m_sendFailedIcon() const { return m_failedIcon; }
  const std::shared_ptr<TimeHeaderView>& m_timeLab() const { return m_timeHeader; }
  const std::shared_ptr<kit::ActivityIndicator>& m_activiView() const { return m_spinner; }
  const std::shared_ptr<kit::Label>& m_nameLab() const { return m_nameLabel; }

  // --- Events ---------------------------------------------------------------------------------
  void clickHeadbtn();
  void headBeClicked() override;
  // A tap on the failed icon: reported only while the message is failed.
  void clickFailedIcon();
  // A long press anywhere on the row.
  virtual void handleLongPress(kit::GestureRecognizer& recognizer);
  // The receipt nothing posts: marks the message sent when the object names it.
  void receiverReciption(const std::string& object);
  void sendFailed();

  // --- The edit menu of picture and voice rows ------------------------------------------------
  bool canBecomeFirstResponder() const override { return true; }
  bool canPerformAction(const std::string& action) const override { return action == kCopyAction; }
  void performMenuAction(const std::string& action) override;
  void editMenuDidHide() override;

 protected:
  virtual void build();
  // The bottom of the name label: the avatar's top for own messages and one-to-one chats.
  double nameBottom() const;
  // Shows the edit menu with "复制" over the row.
  void showCopyMenu();
  // The spinner turns only for an own message in state 0.
  void showSpinnerAt(const kit::Rect& frame);
  void stopSpinner();
  // The bubble picture of a side with its caps.
  static kit::ImagePtr bubbleImage(bool own, int leftCap);

  std::weak_ptr<ChatBaseTableViewCellDelegate> m_baseDelegate;
  ADTChatMessage m_message;
  int m_timeLabState = 0;

 private:
  std::shared_ptr<ClassIconImageView> m_avatar;
  std::shared_ptr<ProfileButton> m_avatarButton;
  std::shared_ptr<kit::ImageView> m_failedIcon;
  std::shared_ptr<TimeHeaderView> m_timeHeader;
  std::shared_ptr<kit::ActivityIndicator> m_spinner;
  std::shared_ptr<kit::Label> m_nameLabel;
};

}  // namespace hl
