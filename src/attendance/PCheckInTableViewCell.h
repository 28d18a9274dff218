#pragma once
// One day record of the check-in pages as a table row: the photo row of a day the
// child arrived ("按时到校" with "查看照片"), or the leave row ("请假" with the reason
// and "取消请假" while the leave can still be cancelled) and the absence row ("缺勤"),
// each with "查看照片" when the day has a photo. A tap on "查看照片" without a photo
// shows "今天没有照片可以查看"; otherwise the buttons tell the delegate.
//
// Owned by its table; the delegate is weak. Main thread only.
#include <memory>

#include "attendance/KqListDataModelDTO.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

namespace hl {

class PCheckInTableViewCellDelegate {
 public:
  virtual ~PCheckInTableViewCellDelegate() = default;
  virtual void lookPhotoPCheckInTableViewCellDelegate(kit::Button& sender) = 0;
  virtual void cancelLeavePCheckInTableViewCellDelegate(kit::Button& sender) = 0;
};

class PCheckInTableViewCell : public kit::TableViewCell, public kit::AlertViewDelegate {
 public:
  static constexpr const char* kPhotoCellIdentifier = "checkInPhotoCell";
  static constexpr const char* kLeaveCellIdentifier = "checkInLeaveCell";
  static constexpr const char* kNoPhotoText = "今天没有照片可以查看";

  explicit PCheckInTableViewCell(const std::string& reuseIdentifier);

  KqListDataModelDTO kqListDataDto;
  std::weak_ptr<PCheckInTableViewCellDelegate> delegate;

  // The four views, made on first use and added to the content view.
  std::shared_ptr<kit::Label> titleLabel();
  std::shared_ptr<kit::Label> contentLabel();
  std::shared_ptr<kit::Button> rightBtn();
  std::shared_ptr<kit::Button> lookPhotoBtn();

  // A record's photo is missing when it is empty (the reader turns a null into "").
  static bool photoMissing(const KqListDataModelDTO& record) { return record.photo.empty(); }

  void creatPCheckInTableViewCellLookPhotoItem(const KqListDataModelDTO& record);
  void creatPCheckInTableViewCellLeaveItem(const KqListDataModelDTO& record);
  void rightBtnAction(kit::Button& sender);
  void lookPhotoBtnAction(kit::Button& sender);

 private:
  void bottomLine(double y);

  std::shared_ptr<kit::Label> m_titleLabel;
  std::shared_ptr<kit::Label> m_contentLabel;
  std::shared_ptr<kit::Button> m_rightBtn;
  std::shared_ptr<kit::Button> m_lookPhotoBtn;
  std::shared_ptr<kit::View> m_line;
};

}  // namespace hl
