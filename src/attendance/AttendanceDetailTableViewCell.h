#pragma once
// A pupil's row in the teacher's daily attendance detail: check box, picture, name,
// status (colour by state), the leave detail button and the card-swipe time.
//
// Owned by its table; the delegate (the screen) is not retained. Main thread only.
#include <memory>
#include <string>

#include "attendance/AttendanceDetailModel.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "ui/LumoImageView.h"

namespace hl {

class AttendanceDetailCellDelegate {
 public:
  virtual ~AttendanceDetailCellDelegate() = default;
  virtual void AttendanceDetailBtnClickDelegate(const std::shared_ptr<AttendanceDetailModel>& model) = 0;
  virtual void selectedBtnClickDelegate(const std::shared_ptr<AttendanceDetailModel>& model) = 0;
};

class AttendanceDetailTableViewCell : public kit::TableViewCell {
 public:
  static constexpr const char* kDefaultHead = "classroom_plus_default_user_image.png";

  explicit AttendanceDetailTableViewCell(std::string reuseIdentifier);
  void createUI();
  // Shows the record in the look of its section.
  void setModel(std::shared_ptr<AttendanceDetailModel> record, int section);
  void selectedBtnClickWith(kit::Button& sender);
  void clickDetailBtn(kit::Button& sender);

  std::shared_ptr<kit::Button> selectedBtn;
  std::shared_ptr<LumoImageView> avatarImage;
  std::shared_ptr<kit::Label> nameLbl, statusLbl, timeLbl;
  std::shared_ptr<kit::Button> detailBtn;
  std::shared_ptr<AttendanceDetailModel> model;
  std::weak_ptr<AttendanceDetailCellDelegate> delegate;
};

}  // namespace hl
