#pragma once
// The simple grant of a free application ("授权登录"): its logo and name, the
// question "确认授权:%@", the rights it asks for with a tick each (a ticked right is
// a row of the login user in the local store), and the button that sends
// "appSimpleGrant". A grant shows the answer's message; a granted one posts
// InternalApplicationPurchaseSuccess and leaves one second later.
//
// Pushed by the opening rules; owned by the navigation controller. Main thread.
#include <memory>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "appcentre/AuthorizationInfoDTO.h"
#include "appcentre/InstalledInternalApplicationTableCell.h"
#include "appcentre/InternalApplicationDTO.h"
#include "kit/ui/Button.h"

namespace hl {

class AuthorizationInfoViewController : public SpeRefreshAndLoadViewController,
                                        public InstalledInternalApplicationDelegate {
 public:
  AuthorizationInfoViewController();

  void setDto(std::shared_ptr<InternalApplicationDTO> dto) { m_dto = std::move(dto); }
  const std::shared_ptr<InternalApplicationDTO>& dto() const { return m_dto; }
  std::vector<AuthorizationInfoDTO> authorizationInfoArr;

  void viewDidLoad() override;

  // --- The list ----------------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                           const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForFooterInSection(kit::TableView& table, int section) override;

  // --- Actions -----------------------------------------------------------------------------------
  void confirmBtnAction();
  // A right's tick (its tag is the row): ticked stores the right for the login
  // user, unticked deletes the user's rows of that right.
  void selecterBtnActionDelegate(kit::Button& button) override;
  void backToPreviousView();

 private:
  std::shared_ptr<InternalApplicationDTO> m_dto = std::make_shared<InternalApplicationDTO>();
};

}  // namespace hl
