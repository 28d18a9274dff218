#pragma once
// The profile row cell's four layouts that no profile screen uses, one row each,
// so that a person can see them from the developer menu.
//
// Owned by the navigation controller. Main thread only.
#include <memory>

#include "app/BaseViewController.h"
#include "contacts/UserDetailTableViewCell.h"

namespace hl {

class UserDetailCellGalleryViewController : public BaseViewController, public UserDetailTableViewCellDelegate {
 public:
  void viewDidLoad() override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  void imageExViewDidOkFromUserDetailCell(UserDetailTableViewCell& cell) override { (void)cell; }

 private:
  std::shared_ptr<kit::TableView> m_table;
};

}  // namespace hl
