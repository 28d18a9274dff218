#pragma once
// The address book of the signed-in user, made with init and pushed (the side menu
// sets itself as mDelegate). Two tabs in the bar:
//   - "好友" (shown first): a search strip, the fixed entries ("好友确认" for everyone
//     with a sign-in role, "校园通讯录" and "班级通讯录" for teachers), then the
//     friends under their pinyin index letters, "#" last. A row opens the chat, an
//     avatar the profile, a swipe deletes the friend, "+" finds new friends. The
//     list is fetched on every appearance, tab switch, pull-down and
//     "keydissolvefriend", and replaces the signed-in user's local friend table.
//   - "班级": the class list view (ClassView) with the user's managed and joined
//     classes, kept in the local class tables, searched locally and opened as class
//     chats; the settings button shows the class panel (ClassSettingView).
//
// Observations: "UpdateUseImage" and "KBDPushToNotify" last as long as the screen;
// "keydissolvefriend" holds while it is on screen.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "classes/ClassListTableViewCell.h"
#include "classes/ClassSettingView.h"
#include "classes/ClassView.h"
#include "classes/MyClassListDTO.h"
#include "contacts/ADT_JoinedClassInfo.h"
#include "contacts/ADT_JoinedFriendInfo.h"
#include "contacts/AddFriendListDTO.h"
#include "ui/LumoImageViewEx.h"

namespace hl {

class ContactsViewController : public SpeRefreshAndLoadViewController,
                               public ClassViewDelegate,
                               public ClassSettingViewDelegate,
                               public ClassListTableViewCellDelegate,
                               public LumoImageViewExDelegate {
 public:
  static constexpr int kMaxSearchLength = 100;  // UTF-16 units
  static constexpr double kRowHeight = 65;
  static constexpr double kLetterHeaderHeight = 20;
  static constexpr double kSearchStripHeight = 45;
  static constexpr double kTipSeconds = 1.5;  // showMsg
  static constexpr const char* kTooLong = "搜索文字不能大于100";
  static constexpr const char* kNoFriendFound = "未搜索到好友";
  static constexpr const char* kNoClassFound = "未搜索到班级";
  static constexpr const char* kNoClassChat = "此班级没有开通聊天群组";
  static constexpr const char* kDeleted = "删除成功";
  static constexpr const char* kFailed = "请求失败";
  static constexpr const char* kFriendDeleteFinish = "FriendDeleteFinish";

  using FriendGroups = std::vector<std::vector<ADT_JoinedFriendInfo>>;

  // init
  ContactsViewController();
  ~ContactsViewController() override;

  std::weak_ptr<BaseViewControllerDelegate> mDelegate;

  // --- Life cycle ---------------------------------------------------------------------------------
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  // --- Loading --------------------------------------------------------------------------------------
  // The chosen tab's data; the pull-down of the friend list comes here too.
  void initData() override;
  void requestData(bool firstPage) override;
  // Replaces the friend table with the friend list answer's `data` (a missing list
  // changes nothing) and rebuilds the lists.
  void refreshFriendList(const kit::Json& data);
  // The school grouping: one ADT_JoinedClassInfo per element, grouped by school id
  // (as 64-bit numbers) and ordered by school name. No path calls it.
  void refreshSchoolList(const kit::Json& schools);
  void parseJoinedClassroomListReturnData(const kit::Json& answer);

  // --- The tabs --------------------------------------------------------------------------------------
  void classBtnAction();
  void friendBtnAction();
  bool isClassTabShowing() const { return m_isClassTab; }
  const std::shared_ptr<kit::Button>& classBtn() const { return m_classBtn; }
  const std::shared_ptr<kit::Button>& friendBtn() const { return m_friendBtn; }
  // The tab switch in the middle of the bar: "班级" on the left, "好友" on the right.
  const std::shared_ptr<kit::View>& segmentedView() const { return m_segmentedView; }

  // --- The friend tab --------------------------------------------------------------------------------
  void searchBtnAction();
  void searchFrinedBtnAction();
  // Leaving: asks mDelegate's onShowLeftView, then pops once.
  void backBtnToClicked() override;
  void showLeftViewBtnAction() { backBtnToClicked(); }
  void imageExViewDidOk(LumoImageViewEx& view) override;
  void imageExViewDidOkClassListTableViewCellDelegate(LumoImageViewEx& imageView,
                                                      const std::optional<kit::IndexPath>& index) override;
  // A text-only HUD 150 points below the centre, hiding after `Delay` seconds.
  void showMsg(const std::string& msg, double Delay);
  void showMsg(const std::string& msg) { showMsg(msg, kTipSeconds); }

  const std::shared_ptr<kit::TextField>& searchTextField() const { return m_searchTextField; }
  const std::shared_ptr<kit::View>& searchBackgroundView() const { return m_searchBackgroundView; }
  const std::shared_ptr<kit::Button>& searchBtn() const { return m_searchBtn; }
  const std::shared_ptr<kit::Button>& searchFrinedBtn() const { return m_searchFrinedBtn; }
  const FriendGroups& m_arrFriend() const { return m_friendGroups; }
  const FriendGroups& friendListArr() const { return m_friendListArr; }
  const std::vector<ADT_JoinedFriendInfo>& schoolFriendListArr() const { return m_schoolFriendListArr; }
  const std::vector<std::vector<ADT_JoinedClassInfo>>& m_arrSchool() const { return m_schoolGroups; }
  // The number of fixed entry rows of the user's role.
  int entryRowCount() const;

  // --- Table ------------------------------------------------------------------------------------------
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;
  std::string titleForHeaderInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  bool canEditRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  std::string titleForDeleteConfirmationButton(kit::TableView& table, const kit::IndexPath& indexPath) override;
  void commitEditingStyle(kit::TableView& table, kit::CellEditingStyle style, const kit::IndexPath& indexPath) override;

  // --- The search field --------------------------------------------------------------------------------
  void textFieldDidBeginEditing(kit::TextField& field) override;
  void textFieldDidEndEditing(kit::TextField& field) override;
  bool textFieldShouldReturn(kit::TextField& field) override;
  void hiddenKeyboardBtnAction(kit::Button& sender) override;

  // --- The class tab -------------------------------------------------------------------------------------
  const std::shared_ptr<ClassView>& classView();
  const std::shared_ptr<ClassSettingView>& classSettingView();
  // The class settings panel by its other name.
  const std::shared_ptr<ClassSettingView>& settingView() { return classSettingView(); }
  // The right bar button of the class tab: shows the class panel.
  void rightBtnAction();
  void settingBtnClicked() override { rightBtnAction(); }
  const std::vector<std::vector<MyClassListDTO>>& classListdataArr() const { return m_classListdataArr; }
  // Emptied on every class refresh; nothing fills it.
  const std::vector<AddFriendListDTO>& classroomMemberList() const { return m_classroomMemberList; }

  // --- ClassViewDelegate ------------------------------------------------------------------------------------
  void textFieldDidBeginEditingClassViewDelegate(kit::TextField& textField) override;
  std::optional<bool> textFieldShouldReturnClassViewDelegate(kit::TextField& textField) override;
  void tableViewClassViewDelegate(kit::TableView& tableView, const kit::IndexPath& didSelectRowAtIndexPath) override;
  void requestDataClassViewDelegate(bool isRefresh) override;
  void waitauditListBtnActionClassViewDelegate(kit::Control* sender) override;
  void searchBtnActionClassViewDelegate(kit::Button& sender, kit::TextField& searchTextField) override;

  // --- ClassSettingViewDelegate -------------------------------------------------------------------------------
  void creatClassBtnActionDelegate(kit::Button& sender) override;
  void searchClassBtnActionDelegate(kit::Button& sender) override;
  void backgroundBtnActionDelegate(kit::Button& sender) override;

 private:
  void buildFriendTab();
  void fetchFriends();
  void fetchClasses(bool fromPullDown);
  // friendListArr from m_arrFriend: each group's usertype "1" records, empty groups dropped.
  void rebuildFriendListArr();
  void searchClasses(const std::string& text);
  void deleteFriendAt(const kit::IndexPath& indexPath);
  void loadHeadImage();
  const ADT_JoinedFriendInfo* friendAt(const kit::IndexPath& indexPath) const;

  bool m_isClassTab = false;  // isShowClass
  bool m_searching = false;
  std::shared_ptr<kit::Button> m_friendBtn;
  std::shared_ptr<kit::Button> m_classBtn;
  std::shared_ptr<kit::View> m_segmentedView;
  std::shared_ptr<kit::Button> m_searchFrinedBtn;
  std::shared_ptr<kit::View> m_searchBackgroundView;
  std::shared_ptr<kit::TextField> m_searchTextField;
  std::shared_ptr<kit::Button> m_searchBtn;
  std::shared_ptr<ClassView> m_classView;
  std::shared_ptr<ClassSettingView> m_classSettingView;
  std::weak_ptr<kit::TextField> m_editingField;  // classViewSearchTextField

  FriendGroups m_friendGroups;   // m_arrFriend
  FriendGroups m_friendListArr;  // friendListArr
  std::vector<ADT_JoinedFriendInfo> m_schoolFriendListArr;
  std::vector<std::vector<ADT_JoinedClassInfo>> m_schoolGroups;  // m_arrSchool
  std::vector<std::vector<MyClassListDTO>> m_classListdataArr{{}, {}};
  std::vector<AddFriendListDTO> m_classroomMemberList;
};

}  // namespace hl
