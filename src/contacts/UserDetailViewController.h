#pragma once
// The profile page of another user, "个人资料": head image, name and role, account
// and sex, for a friend also e-mail and mobile number, one section per child, and
// one action chosen by the friendship: "申请加为好友" (a request with a short
// reason), "发消息" (a one-to-one chat) or the disabled "等待审核...". It leaves
// when a push reports that its person's friendship with the user has ended.
//
// Every opener makes it, hands over the person (setMyNewFriendListDTO) and pushes
// it; the chat screen also sets isFromSingleView. The page reads only the hand-over's
// user id and name: the rest comes from its own profile request on each appearance.
//
// Owned by the navigation controller. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "contacts/AddFriendListDTO.h"
#include "contacts/PersonalDetailModel.h"
#include "contacts/ProfilePageViewController.h"
#include "ui/ApplyReasonView.h"

namespace kit {
class NavigationController;
}  // namespace kit

namespace hl {

class UserDetailViewController : public ProfilePageViewController, public ApplyReasonViewDelegate {
 public:
  static constexpr const char* kApplyTitle = "申请加为好友";
  static constexpr const char* kSendMessageTitle = "发消息";
  static constexpr const char* kWaitingTitle = "等待审核...";
  static constexpr const char* kReasonTip = "申请内容不得超过12个字并且不为空";
  static constexpr const char* kAppliedTip = "申请成功,请等待...";
  static constexpr const char* kRequestFailed = "请求失败";
  static constexpr double kPopAfterApply = 2.0;
  static constexpr double kDissolveTipSeconds = 2;

  UserDetailViewController() = default;

  // --- Set up by the opener ------------------------------------------------------------------
  void setMyNewFriendListDTO(AddFriendListDTO person) { m_record = std::move(person); }
  const AddFriendListDTO& myNewFriendListDTO() const { return m_record; }
  void setIsFromSingleView(bool fromSingleView) { m_isFromSingleView = fromSingleView; }
  bool isFromSingleView() const { return m_isFromSingleView; }
  // Pushes the profile of a user named in a post or reply onto `navigation` (nothing
  // when there is none).
  static void pushProfile(const std::shared_ptr<kit::NavigationController>& navigation, const std::string& userId,
                          const std::string& name);

  // --- Life cycle --------------------------------------------------------------------------------
  void viewDidLoad() override;
  // Fetches the profile.
  void viewWillAppear(bool animated) override;
  // Starts observing "keydissolvefriend" for the time on screen.
  void viewDidAppear(bool animated) override;

  // --- Rules -------------------------------------------------------------------------------------
  // The user id after the last "_" (the chat-id form "1062_<id>" gives the id).
  static std::string bareUserId(const std::string& userId);
  // The chat id of a person: the id as it is when it holds "_", else "1062_" and the id.
  static std::string chatIdFor(const std::string& friendUserId);
  // A reason of 1 to 12 UTF-16 units once spaces are removed.
  static bool isReasonAcceptable(const std::string& reason);

  // --- What the page shows -----------------------------------------------------------------------
  std::shared_ptr<kit::Button> applyFriend() const { return m_applyFriend; }
  std::shared_ptr<kit::Button> sendMessageForFriend() const { return m_sendMessageForFriend; }
  std::shared_ptr<ApplyReasonView> reasonView();

  // --- Actions -----------------------------------------------------------------------------------
  void applyFriendBtnAction();
  void sendMessageForFriendAction();
  void handleDissolveFriend(const kit::Notification& notification);

  // --- Reason panel ------------------------------------------------------------------------------
  void sureBtnActionApplyReasonViewDelegate(const std::shared_ptr<kit::Button>& sender,
                                            kit::TextView& textViewContent) override;
  void cancelBtnActionApplyReasonViewDelegate(const std::shared_ptr<kit::Button>& sender) override;

  // --- Table -------------------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;

 private:
  void initView();
  void requestProfile();
  void parseProfile(const kit::Json& answer);
  // Shows the one button the relation calls for.
  void showRelation();
  void sendFriendRequest(const std::string& reason);

  AddFriendListDTO m_record;
  bool m_isFromSingleView = false;
  std::shared_ptr<kit::Button> m_applyFriend;
  std::shared_ptr<kit::Button> m_sendMessageForFriend;
  std::shared_ptr<ApplyReasonView> m_reasonView;
  std::shared_ptr<kit::View> m_header;
};

}  // namespace hl
