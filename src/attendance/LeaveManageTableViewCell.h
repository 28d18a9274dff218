#pragma once
// One leave request card of the approvals list: head picture, name, leave period,
// reason and the approve button ("同意", or a disabled "已同意" once approved).
//
// Owned by its table; the delegate (the screen) is not retained. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "attendance/LeaveManageModel.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "ui/LumoImageView.h"

namespace hl {

class LeaveManageTableViewCellDelegate {
 public:
  virtual ~LeaveManageTableViewCellDelegate() = default;
  virtual void LeaveManageBtnClickDelegate(const LeaveManageModel& model) = 0;
};

class LeaveManageTableViewCell : public kit::TableViewCell {
 public:
  static constexpr const char* kDefaultHead = "classroom_plus_default_user_image.png";

  // initWithStyle:reuseIdentifier:
  explicit LeaveManageTableViewCell(std::string reuseIdentifier);
  void createUI();
  // Fills the card with the record and lays it out for its reason.
  void setModel(const LeaveManageModel& model);
  void ClickAgreeBtn(kit::Button& sender);

  // The row height for a reason: its height in 14 points at the width W − 80, + 55.
  static double heightForText(const std::optional<std::string>& text);

  std::shared_ptr<LumoImageView> avatarImage;
  std::shared_ptr<kit::Label> nameLbl, leaveTimeLbl, detailLbl;
  std::shared_ptr<kit::Button> agreeBtn;
  std::weak_ptr<LeaveManageTableViewCellDelegate> delegate;
  LeaveManageModel model;
};

}  // namespace hl
