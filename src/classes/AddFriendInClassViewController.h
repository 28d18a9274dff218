#pragma once
// The member list of one class ("成员列表"), pushed by the class profile: every member
// as the platform returns them, loaded when the view has loaded and on every pull.
// A row or its picture opens the member's profile (the user's own when it is him).
// The removal of a member is here too, though the member rows offer no control
// that starts it. Opened before the profile had loaded its class (no record), the
// list sends nothing and shows its no-data view.
//
// Owned by the navigation controller. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "classes/ClassDetailListDTO.h"
#include "classes/ClassListTableViewCell.h"
#include "contacts/AddFriendListDTO.h"
#include "kit/ui/AlertView.h"

namespace hl {

class AddFriendInClassViewController : public SpeRefreshAndLoadViewController,
                                       public ClassListTableViewCellDelegate,
                                       public kit::AlertViewDelegate {
 public:
  AddFriendInClassViewController();

  void setClassState(long state) { m_classState = state; }
  void setDto(std::shared_ptr<ClassDetailListDTO> dto) { m_dto = std::move(dto); }
  long classState() const { return m_classState; }
  const std::vector<AddFriendListDTO>& addFriendList() const { return m_addFriendList; }
  const std::string& deleteMemberID() const { return m_deleteMemberID; }

  void viewDidLoad() override;
  void requestData(bool isRefresh) override;
  void parseWaitAuditReturnList(const kit::Json& answer);

  // --- Opening a member and removing one ---------------------------------------------------------
  void imageExViewDidOkClassListTableViewCellDelegate(LumoImageViewEx& imageView,
                                                      const std::optional<kit::IndexPath>& index) override;
  bool cellBtnActionAddFriendTableViewCellDelegate(kit::Button& sender, const std::string& classMemberId) override;
  void clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex) override;

  // --- The table ---------------------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

 private:
  void openMember(int row);
  void kickoffMember();

  std::shared_ptr<ClassDetailListDTO> m_dto;
  long m_classState = 0;
  std::vector<AddFriendListDTO> m_addFriendList;
  std::string m_deleteMemberID;
};

}  // namespace hl
