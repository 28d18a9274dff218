#pragma once
// "学习": what one application has been authorised to do — its logo and name, a
// switch "接收应用消息", the granted rights as four fixed lines and "解除授权". The
// content is fixed: the switch and "解除授权" start nothing. Nothing in the app opens
// the page.
//
// Owned by its navigation controller. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "appcentre/InternalApplicationDTO.h"
#include "kit/ui/Label.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "ui/LumoImageView.h"

namespace hl {

// The page's role for its rows; it declares nothing.
class ChangeHeightDelegate {
 public:
  virtual ~ChangeHeightDelegate() = default;
};

class InternalAppDetailTableViewCell : public kit::TableViewCell {
 public:
  static constexpr const char* kRightsText = "%@\n%@\n%@\n%@";

  explicit InternalAppDetailTableViewCell(std::string reuseIdentifier = {});

  // Lays the cell out for row `indexPath.row` of `dto`.
  void creatItem(const kit::IndexPath& indexPath, const InternalApplicationDTO& dto);

  std::shared_ptr<LumoImageView> appImage();
  std::shared_ptr<kit::Label> cellName();
  std::shared_ptr<kit::Label> cellContent();
  std::shared_ptr<kit::Switch> acceptMessage();
  std::weak_ptr<ChangeHeightDelegate> delegete;

 private:
  std::shared_ptr<LumoImageView> m_appImage;
  std::shared_ptr<kit::Label> m_cellName;
  std::shared_ptr<kit::Label> m_cellContent;
  std::shared_ptr<kit::Switch> m_acceptMessage;
};

class InternalAppDetailViewController : public BaseViewController, public ChangeHeightDelegate {
 public:
  static constexpr const char* kPageTitle = "学习";
  static constexpr double kRowHeights[] = {85, 45, 120, 50};

  void setDto(std::shared_ptr<InternalApplicationDTO> app) { dto = std::move(app); }
  void viewDidLoad() override;
  // Reloads the table.
  void change();

  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                           const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  ~InternalAppDetailViewController() override;

  std::shared_ptr<InternalApplicationDTO> dto;
  // Four empty texts: only their count is used.
  std::vector<std::string> applicationArr = std::vector<std::string>(4);
  std::shared_ptr<kit::TableView> InternalAppDetailTableView;
};

}  // namespace hl
