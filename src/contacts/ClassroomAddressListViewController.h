#pragma once
// The class address book ("班级通讯录"): the members of all the user's classes, class
// by class, in sections that open and close with their header (HeadView). Fetched
// once, on the first appearance; coming back from a profile keeps the classes and
// their open sections. A member opens the user detail page, or the own profile
// (without "编辑") for the user's own row; an avatar always opens the user detail
// page.
//
// Owned by the navigation controller. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "classes/ClassroomGroupDTO.h"
#include "contacts/AddFriendListDTO.h"
#include "contacts/HeadView.h"
#include "messages/RecipientListTableViewCell.h"

namespace hl {

// Nothing implements it and the page never calls it; it is the page's hand-over
// point for a screen that would take a choice of members.
class ClassroomAddressListViewControllerDelegate {
 public:
  virtual ~ClassroomAddressListViewControllerDelegate() = default;
};

class ClassroomAddressListViewController : public BaseViewController,
                                           public HeadViewDelegate,
                                           public RecipientListTableViewCellDelegate {
 public:
  static constexpr const char* kTitle = "班级通讯录";
  static constexpr double kHeaderHeight = 40;
  static constexpr double kRowHeight = 60;

  ClassroomAddressListViewController();

  std::weak_ptr<ClassroomAddressListViewControllerDelegate> delegate;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Rebuilds the classes from a "getClassroomContacts" answer.
  void loadData(const kit::Json& answer);

  // --- Table -------------------------------------------------------------------------------------
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  void imageExViewDidOkRecipientListTableViewCellDelegate(LumoImageViewEx& imageView,
                                                          const kit::IndexPath& indexPath) override;
  void clickHeadView() override;

  const std::vector<std::shared_ptr<ClassroomGroupDTO>>& classroomsData() const { return m_classroomsData; }
  // Classroom id → that class's members.
  const std::map<std::string, std::vector<ClassroomMemberDTo>>& friendsDataDic() const { return m_friendsDataDic; }
  const std::shared_ptr<kit::TableView>& recipientTableView() const { return m_recipientTableView; }

 private:
  const ClassroomMemberDTo* memberAt(const kit::IndexPath& indexPath) const;
  static AddFriendListDTO personOf(const ClassroomMemberDTo& member);

  std::vector<std::shared_ptr<ClassroomGroupDTO>> m_classroomsData;
  std::map<std::string, std::vector<ClassroomMemberDTo>> m_friendsDataDic;
  std::map<std::string, std::vector<ClassroomMemberDTo>> m_selectFriendDataDic;
  std::shared_ptr<kit::TableView> m_recipientTableView;
};

}  // namespace hl
