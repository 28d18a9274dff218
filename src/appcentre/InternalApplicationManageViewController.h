#pragma once
// The management page of the user's installed applications ("学习"): one row per
// application with its logo, name, introduction and a delete button. A deletion
// removes the row here and the user's rows of that application from the local
// installed table; the platform is not told, so the tab's next walk brings the
// application back.
//
// Pushed with a copy of the tab's installed list; owned by the navigation
// controller. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "appcentre/InternalApplicationDTO.h"
#include "kit/ui/Button.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "ui/LumoImageView.h"

namespace hl {

class InternalApplicationManageTableViewCellDelegate {
 public:
  virtual ~InternalApplicationManageTableViewCellDelegate() = default;
  virtual void deleteInternalApplicationManageTableViewCellAtIndexPath(const kit::IndexPath& indexPath) = 0;
};

class InternalApplicationManageTableViewCell : public kit::TableViewCell {
 public:
  explicit InternalApplicationManageTableViewCell(std::string reuseIdentifier = {});

  // Shows one application at `indexPath`.
  void creatAppIteam(const kit::IndexPath& indexPath, const InternalApplicationDTO& dto);
  // Asks the delegate to delete the row shown.
  void removeCell();

  std::shared_ptr<kit::Label> applicationOne;
  std::shared_ptr<kit::Label> applicationTwo;
  std::shared_ptr<LumoImageView> appImageOne;
  std::shared_ptr<kit::Button> deleteBtn;
  kit::IndexPath indexPath;
  std::weak_ptr<InternalApplicationManageTableViewCellDelegate> delegate;
};

class InternalApplicationManageViewController : public BaseViewController,
                                               public InternalApplicationManageTableViewCellDelegate {
 public:
  static constexpr double kRowHeight = 70;

  InternalApplicationManageViewController();
  ~InternalApplicationManageViewController() override;

  void setManageArr(std::vector<std::shared_ptr<InternalApplicationDTO>> apps) { manageArr = std::move(apps); }

  void viewDidLoad() override;

  // Deletes the row's application here and from the user's installed table.
  void deleteInternalApplicationManageTableViewCellAtIndexPath(const kit::IndexPath& indexPath) override;

  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                           const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  std::string titleForDeleteConfirmationButton(kit::TableView& table, const kit::IndexPath& indexPath) override;

  std::vector<std::shared_ptr<InternalApplicationDTO>> manageArr;
  std::shared_ptr<kit::TableView> applicationManageTableview;
};

}  // namespace hl
