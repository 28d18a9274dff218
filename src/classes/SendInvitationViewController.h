#pragma once
// The invitation composer ("邀请使用客户端"): a home-school message of its own type
// ("8", recipients kept under "YQ") that invites the parents of the teacher's classes
// to install the client. The recipient picker lists the classes and parents the
// platform offers for invitations; when it returns, the text becomes the ready-made
// invitation naming the first class's school and class, the teacher and the
// client's download page. Sending runs the message request and, beside it,
// "inviteMsg" naming the classes concerned; each reports on its own.
//
// Owned by the navigation controller. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "messages/HomeworkViewController.h"

namespace hl {

class SendInvitationViewController : public HomeworkViewController {
 public:
  static constexpr const char* kTitle = "邀请使用客户端";
  static constexpr const char* kInvitedTip = "邀请成功";
  static constexpr const char* kInviteFailedTip = "邀请失败";

  SendInvitationViewController();

  void viewDidLoad() override;

  // --- Editing layout ----------------------------------------------------------------------------
  void textViewDidBeginEditingDelegate(kit::TextView& textView) override;
  void reloadTable(double height, bool isPaste, kit::TextRange range) override;

  // --- Recipients and the invitation text ---------------------------------------------------------
  // The picker in invitation mode.
  void addRecipientBtnActionDelegate(kit::Button& button) override;
  // The base's handling, then the classes of the picker's whole list and the text.
  void doneBtnActionDelegate(kit::Button& button, RecipientGroupPeople& selectFriendData,
                             RecipientGroupPeople& friendsData,
                             const std::vector<std::shared_ptr<FriendGroup>>& originalFriendsData) override;

  // The invitation text for a school, a class and a teacher's name.
  static std::string invitationText(const std::string& schoolName, const std::string& className,
                                    const std::string& teacherName);
  // The `group_id` of every group, in order, joined with ",".
  static std::string groupIdsOf(const std::vector<std::shared_ptr<FriendGroup>>& groups);

  // The classes "inviteMsg" names: those of the picker's list once it has returned on
  // this visit, else the classes of the recipients restored from the last send;
  // nothing when that is empty (no request is sent then).
  std::optional<std::string> invitationGroupIds() const;

  // Set once the picker has returned on this visit.
  const std::optional<std::string>& groupIdStr() const { return m_groupIdStr; }

 protected:
  double recipientRowExtra() const override { return 20; }
  double voiceRowReserve() const override { return 80; }
  bool showsSubjectRow() const override { return false; }
  std::shared_ptr<kit::ViewController> makeHistoryList() override;
  // "inviteMsg" beside the message request.
  void invitationMessage() override;

 private:
  // T − P − C − 100: the room left under the text row while typing.
  double editingSpare() const;
  void placeViewTop(double y);
  // The invitation's own tip over `over`, which the message's answer does not take away.
  static void showInvitationTip(const std::shared_ptr<kit::View>& over, const std::string& text);

  std::optional<std::string> m_groupIdStr;
};

}  // namespace hl
