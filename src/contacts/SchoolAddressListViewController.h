#pragma once
// The school address book ("校园通讯录"): the school contacts (friend-table records of
// usertype "2") that the address book hands over, searched locally by name or phone
// number (at most 100 characters). A row opens a one-to-one chat, an avatar the user
// detail page; a contact without a nickname shows the phone number. Never writes to
// the store.
//
// Owned by the navigation controller. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "classes/ClassListTableViewCell.h"
#include "contacts/ADT_JoinedFriendInfo.h"

namespace hl {

class SchoolAddressListViewController : public SpeRefreshAndLoadViewController, public ClassListTableViewCellDelegate {
 public:
  static constexpr const char* kTitle = "校园通讯录";
  static constexpr int kMaxSearchLength = 100;  // UTF-16 units
  static constexpr double kRowHeight = 65;

  SchoolAddressListViewController();

  void setSchoolFriendArr(std::vector<ADT_JoinedFriendInfo> contacts) { m_schoolFriendArr = std::move(contacts); }
  const std::vector<ADT_JoinedFriendInfo>& schoolFriendArr() const { return m_schoolFriendArr; }

  void viewDidLoad() override;
  void searchBtnAction();
  bool textFieldShouldReturn(kit::TextField& field) override;
  void textFieldDidBeginEditing(kit::TextField& field) override;
  void hiddenKeyboardBtnAction(kit::Button& sender) override;

  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  void imageExViewDidOkClassListTableViewCellDelegate(LumoImageViewEx& imageView,
                                                      const std::optional<kit::IndexPath>& index) override;

  const std::shared_ptr<kit::TextField>& searchTextField() const { return m_searchTextField; }
  const std::shared_ptr<kit::Button>& searchBtn() const { return m_searchBtn; }

 private:
  std::vector<ADT_JoinedFriendInfo> m_schoolFriendArr;
  std::shared_ptr<kit::View> m_searchBackgroundView;
  std::shared_ptr<kit::TextField> m_searchTextField;
  std::shared_ptr<kit::Button> m_searchBtn;
};

}  // namespace hl
