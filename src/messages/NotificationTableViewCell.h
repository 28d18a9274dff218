#pragma once
// A parent-side list cell with three fillings: a message row (sender and content),
// a today's-homework card with an attendance button, and a one-line topic row. The
// parent's home-school page uses it only as the plain holder of its carousel;
// nothing calls the fillings. Every view is made on first read.
//
// Owned by its table. Main thread only.
#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "messages/HomeworkListOutboxListDTO.h"
#include "messages/LatestOneMessageDTO.h"

namespace hl {

class NotificationTableViewCellDelegate {
 public:
  virtual ~NotificationTableViewCellDelegate() = default;
  virtual void homeworkOneHundredBtnActionNotificationTableViewCellDelegate(kit::Button& sender) = 0;
};

class NotificationTableViewCell : public kit::TableViewCell {
 public:
  static constexpr const char* kTopicText = "今日话题:学校应不应该开放健身器材";
  static constexpr const char* kNoHomeworkText = "老师没有布置作业";

  explicit NotificationTableViewCell(std::string reuseIdentifier);

  // --- Views, made on first read ------------------------------------------------------------------
  std::shared_ptr<kit::View> homeworkBackgroundView();
  std::shared_ptr<kit::Label> teacherName();
  std::shared_ptr<kit::Label> notificationContent();
  std::shared_ptr<kit::Label> sendTime();
  std::shared_ptr<kit::ImageView> homeworkOneHundredImage();
  std::shared_ptr<kit::ImageView> attendanceRemindSignImage();
  std::shared_ptr<kit::ImageView> HomeworkImageNew();
  std::shared_ptr<kit::ImageView> todayHomeworkImage();
  std::shared_ptr<kit::Button> homeworkOneHundredBtn();
  // Whether any of them has been made.
  bool hasMadeViews() const;

  // --- Fillings --------------------------------------------------------------------------------------
  void creatNotificationTableViewCellItem(const HomeworkListOutboxListDTO& row);
  void creatHomeViewWorkCellItem(const LatestOneMessageDTO& message, bool showAttendanceSign);
  void creatTodayTopicCellItem();
  void homeworkOneHundredBtnAction(kit::Button& sender);

  std::weak_ptr<NotificationTableViewCellDelegate> delegate;

 private:
  std::shared_ptr<kit::View> m_homeworkBackgroundView;
  std::shared_ptr<kit::Label> m_teacherName;
  std::shared_ptr<kit::Label> m_notificationContent;
  std::shared_ptr<kit::Label> m_sendTime;
  std::shared_ptr<kit::ImageView> m_homeworkOneHundredImage;
  std::shared_ptr<kit::ImageView> m_attendanceRemindSignImage;
  std::shared_ptr<kit::ImageView> m_HomeworkImageNew;
  std::shared_ptr<kit::ImageView> m_todayHomeworkImage;
  std::shared_ptr<kit::Button> m_homeworkOneHundredBtn;
};

}  // namespace hl
