#pragma once
// The contact picker of a class group: its stored members (the parents of the
// class) with avatar, name and the number of unread chat messages, each opening a
// one-to-one chat (chat mode, "对话家长") or the teacher's evaluation of the student
// (comment mode, "点评表现"). In chat mode a teacher whose group has members also
// gets the group-send button. Opened from the teacher's class page.
//
// While it is on screen it is the chat bridge's delegate, so a message that arrives
// refreshes the badges. Owned by the navigation controller that shows it. Main
// thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "chat/ADTIMContacter.h"
#include "chat/ADTIMGroup.h"
#include "chat/ClassContactHeaderView.h"
#include "chat/IMServerManager.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

namespace hl {

class LumoImageView;

// One member's row.
class SelectContactToChatTableViewCell : public kit::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "spe";
  SelectContactToChatTableViewCell();
  void setValueData(const ADTIMContacter& member);

  const std::shared_ptr<LumoImageView>& m_head() const { return m_avatar; }
  const std::shared_ptr<kit::Label>& m_nameLab() const { return m_name; }
  const std::shared_ptr<kit::ImageView>& m_numBg() const { return m_badge; }
  const std::shared_ptr<kit::Label>& m_num() const { return m_count; }

 private:
  std::shared_ptr<LumoImageView> m_avatar;
  std::shared_ptr<kit::Label> m_name;
  std::shared_ptr<kit::ImageView> m_sep;
  std::shared_ptr<kit::ImageView> m_badge;
  std::shared_ptr<kit::Label> m_count;
};

class SelectContactToChatViewController : public SpeRefreshAndLoadViewController,
                                          public IMServerManagerDelegate,
                                          public ClassContactHeaderViewViewDelegate {
 public:
  static constexpr const char* kChatTitle = "对话家长";
  static constexpr const char* kCommentTitle = "点评表现";
  static constexpr const char* kNoContacts = "暂无联系人";
  static constexpr const char* kNotYourself = "不能单独发消息给自己";
  static constexpr const char* kContactsTab = "联系人";
  static constexpr const char* kGroupsTab = "群组";
  static constexpr double kRowHeight = 70;

  // --- Creation and life cycle ------------------------------------------------------------------
  SelectContactToChatViewController();
  // initWithGroup: and initWithGroup:WithIsComment:
  explicit SelectContactToChatViewController(ADTIMGroup group, bool isComment = false);
  ~SelectContactToChatViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  const std::optional<ADTIMGroup>& group() const { return m_group; }
  bool isComment() const { return m_isComment; }
  const std::vector<ADTIMContacter>& m_arrDataSource() const { return m_members; }
  // Whether the group-send button is on the bar.
  bool showsSendButton() const { return m_sendButtonShown; }

  // --- Loading -----------------------------------------------------------------------------------
  // The pull-down refresh: the members again.
  void requestData(bool firstPage) override;
  void onReceivedNewMessageCallback(const ADTChatMessage& message) override;
  // One reload for messages that arrived together.
  void onReceivedNewMessagesCallback(const std::vector<ADTChatMessage>& messages) override;
  // The group-send screen for the class.
  void sendMsgBtnClicked();

  // --- The list ----------------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  // --- Nothing reaches these ----------------------------------------------------------------------
  // The group chat of a section header's group; a header without a group opens nothing.
  void setRowsViewZoomWithHeader(ClassContactHeaderView& header) override;
  // The "联系人" and "群组" tabs: the title becomes the tab's name, the chosen tab's
  // button turns blue and the other white, and only "群组" shows the create-group
  // button. The screen makes none of the three buttons.
  void defaultGroupBtnClicked(kit::Button& sender);
  void allGroupBtnClicked(kit::Button& sender);

  std::shared_ptr<kit::Button> allGroupBtn;
  std::shared_ptr<kit::Button> defaultGroupBtn;
  std::shared_ptr<kit::Button> createNewGroupBtn;

 private:
  void loadMembers();
  void reloadOnNextTurn();

  bool m_isComment = false;
  bool m_sendButtonShown = false;
  std::vector<ADTIMContacter> m_members;
  std::optional<ADTIMGroup> m_group;
};

}  // namespace hl
