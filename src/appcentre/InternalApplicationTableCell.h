#pragma once
// The row of one recommended application in the application centre: logo, name,
// the introduction (cut at 15 characters), the download count and the action
// button, whose title says whether a tap opens, downloads or buys (the opening
// rules' title). A tap reports the button and the record to the delegate.
//
// Owned by its table view. Main thread only.
#include <memory>

#include "appcentre/InternalApplicationDTO.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "ui/LineationLabel.h"
#include "ui/LumoImageView.h"

namespace hl {

class InternalApplicationTableCellDelegate {
 public:
  virtual ~InternalApplicationTableCellDelegate() = default;
  virtual void downloadBtnActionDelegate(kit::Button& button, const std::shared_ptr<InternalApplicationDTO>& dto) = 0;
};

class InternalApplicationTableCell : public kit::TableViewCell {
 public:
  static constexpr double kRowHeight = 70;

  explicit InternalApplicationTableCell(std::string reuseIdentifier = {});

  // Shows one recommended application.
  void creatNewInternalApplicationTableCellItem(const std::shared_ptr<InternalApplicationDTO>& dto);
  void downloadBtnAction();
  // The introduction as a row shows it: whole below 16 characters, else its first 15
  // and "...".
  static std::string shortIntroduction(const std::string& introduction);

  std::weak_ptr<InternalApplicationTableCellDelegate> delegate;
  std::shared_ptr<LumoImageView> imageViewOne;
  std::shared_ptr<kit::Label> nameLabelOne;
  std::shared_ptr<kit::Label> nameLabelTwo;
  std::shared_ptr<kit::Label> downLoadCountLabel;
  std::shared_ptr<LineationLabel> otherPrizeLabel;
  std::shared_ptr<kit::Button> downloadBtn;
  std::shared_ptr<InternalApplicationDTO> internalNeedDto;
};

}  // namespace hl
