#pragma once
// "选择联系人": the recipient picker of the composers. It lists the groups the server
// offers the teacher as collapsible sections (home-school groups, office groups, or
// in invitation mode the teacher's classes with their parents) and lets the teacher
// tick single people, whole groups or "全部". "完成" hands the choice back and pops;
// the back button pops without handing anything back.
//
// Choices are kept per group id (two groups of one answer may share a name), and a
// person is unticked by user id (two people may share a name). In invitation mode
// "完成" leaves out, in every class, the parents already invited or being invited.
//
// Owned by the navigation controller that shows it; holds its delegate (the
// composer) strongly until it is gone. Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "contacts/FriendGroup.h"
#include "contacts/HeadView.h"
#include "kit/foundation/Json.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/View.h"
#include "messages/RecipientListTableViewCell.h"

namespace hl {

// Group id -> people of that group.
using RecipientGroupPeople = std::map<std::string, std::vector<std::shared_ptr<Friend>>>;

class RecipientListViewControllerDelegate {
 public:
  virtual ~RecipientListViewControllerDelegate() = default;
  // "完成": the chosen people per group (in the order chosen), all people per group,
  // and the groups in answer order. The maps are the picker's own.
  virtual void doneBtnActionDelegate(kit::Button& button, RecipientGroupPeople& selectFriendData,
                                     RecipientGroupPeople& friendsData,
                                     const std::vector<std::shared_ptr<FriendGroup>>& originalFriendsData) = 0;
};

class RecipientListViewController : public BaseViewController,
                                    public HeadViewDelegate,
                                    public RecipientListTableViewCellDelegate {
 public:
  static constexpr const char* kTitle = "选择联系人";
  static constexpr const char* kDoneTitle = "完成";
  static constexpr const char* kAllTitle = "全部";
  static constexpr const char* kRequestFailed = "请求失败";
  static constexpr const char* kCellIdentifier = "cell";
  static constexpr double kRowHeight = 40;
  static constexpr double kHeaderHeight = 40;

  RecipientListViewController() = default;
  // Also splits both comma-joined texts into classroomIdsArr and friendIdsArr; the
  // earlier choice is not shown ticked.
  RecipientListViewController(const std::string& initWithClassroomIds, const std::string& friendIds);
  ~RecipientListViewController() override;

  // The bar with "完成", the "全部" strip, the list, then the one request of the mode.
  void viewDidLoad() override;

  // An answer of the mode's command with `ret` 0.
  void loadData(const kit::Json& answer);

  // --- Choosing --------------------------------------------------------------------------------
  // HeadViewDelegate: a header opened or closed its group.
  void clickHeadView() override;
  // A row's tick changed a person.
  void selectBtnAction(kit::Button& button, const kit::IndexPath& indexPath, bool selectState) override;
  // A header's tick: the whole group (the button's tag is the section).
  void selectAllFriendBtnAction(kit::Button& button);
  // "全部".
  void selectAllGroupBtnAction(kit::Button& button);
  // "完成".
  void doneBtnAction(kit::Button& button);

  // --- The list ---------------------------------------------------------------------------------
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;

  // --- State ----------------------------------------------------------------------------------------
  std::shared_ptr<RecipientListViewControllerDelegate> delegate;
  bool isOfficeMessageRecipient = false;
  bool isInvitationRecipient = false;
  // The groups in answer order; nullopt until an answer arrived.
  std::optional<std::vector<std::shared_ptr<FriendGroup>>> _friendsData;
  RecipientGroupPeople friendsDataDic;
  RecipientGroupPeople selectFriendDataDic;
  std::shared_ptr<kit::TableView> recipientTableView;
  std::shared_ptr<kit::View> selectAllGroupBackgroundView;
  std::shared_ptr<kit::Button> selectAllGroupBtn;
  std::shared_ptr<kit::Label> selectAllGroupLabel;
  std::vector<std::string> classroomIdsArr;
  std::vector<std::string> friendIdsArr;

 private:
  // The invitation flag counts only without the office flag.
  bool invitationMode() const { return !isOfficeMessageRecipient && isInvitationRecipient; }
  std::shared_ptr<FriendGroup> groupAt(int section) const;
  void chooseWholeGroup(FriendGroup& group);
  void clearWholeGroup(FriendGroup& group);
  // "全部" is selected exactly when every group is chosen whole (also with none).
  void updateSelectAllGroupBtn();
  void requestFailed(const std::string& text);
};

}  // namespace hl
