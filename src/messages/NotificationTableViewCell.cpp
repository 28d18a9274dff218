/*
 * Makes a table cell's views on demand and lays them out for one of three contents. Each getter
 * creates its view once, keeps it in a member and, except for the content label, attaches it to
 * its parent, going through the parent's own getter where there is one. The fillings set frames
 * and texts on these shared views, so whatever a filling does not set stays as the view last had
 * it. A tap on the button travels through a weak capture to the weakly held delegate.
 */
#include "messages/NotificationTableViewCell.h"

#include "kit/foundation/Text.h"
#include "kit/ui/Screen.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// A text that does not parse as a colour falls back to black, so callers need not handle an empty
// optional.
kit::Color notificationCellHex(const char* hex) {
  return Expanded::colorWithHexString(hex).value_or(kit::Color::black());
}

std::shared_ptr<kit::Label> notificationCellLabel(double size, const kit::Color& colour, kit::TextAlignment alignment) {
  auto label = std::make_shared<kit::Label>();
  label->setFont(kit::Font::system(size));
  label->setTextColor(colour);
  label->setTextAlignment(alignment);
  return label;
}

}  // namespace

NotificationTableViewCell::NotificationTableViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

// --- Views ----------------------------------------------------------------------------------------

std::shared_ptr<kit::View> NotificationTableViewCell::homeworkBackgroundView() {
  if (!m_homeworkBackgroundView) {
    m_homeworkBackgroundView = std::make_shared<kit::View>();
    m_homeworkBackgroundView->setBackgroundColor(notificationCellHex("#ECF9FE"));
    contentView()->addSubview(m_homeworkBackgroundView);
  }
  return m_homeworkBackgroundView;
}

std::shared_ptr<kit::Label> NotificationTableViewCell::teacherName() {
  if (!m_teacherName) {
    m_teacherName = notificationCellLabel(15, kit::Color::black(), kit::TextAlignment::Left);
    homeworkBackgroundView()->addSubview(m_teacherName);
  }
  return m_teacherName;
}

std::shared_ptr<kit::Label> NotificationTableViewCell::notificationContent() {
  // Left without a parent, unlike the other views: the two fillings that use it add it to the
  // background themselves. Size 14 and left alignment serve the message row; the homework card
  // restyles the same label.
  if (!m_notificationContent) {
    m_notificationContent = notificationCellLabel(14, notificationCellHex("#787878"), kit::TextAlignment::Left);
  }
  return m_notificationContent;
}

std::shared_ptr<kit::Label> NotificationTableViewCell::sendTime() {
  if (!m_sendTime) {
    m_sendTime = notificationCellLabel(15, notificationCellHex("#A8A8A8"), kit::TextAlignment::Right);
    homeworkBackgroundView()->addSubview(m_sendTime);
  }
  return m_sendTime;
}

std::shared_ptr<kit::ImageView> NotificationTableViewCell::homeworkOneHundredImage() {
  if (!m_homeworkOneHundredImage) {
    m_homeworkOneHundredImage = std::make_shared<kit::ImageView>();
    m_homeworkOneHundredImage->setImage(kit::Image::named("attendance_into_image"));
    contentView()->addSubview(m_homeworkOneHundredImage);
  }
  return m_homeworkOneHundredImage;
}

std::shared_ptr<kit::ImageView> NotificationTableViewCell::attendanceRemindSignImage() {
  // Sits inside the homework image, so its frame is relative to that image. A corner radius of 5
  // on the 10 by 10 frame from the card filling gives a round dot, hidden until that filling
  // decides.
  if (!m_attendanceRemindSignImage) {
    m_attendanceRemindSignImage = std::make_shared<kit::ImageView>();
    m_attendanceRemindSignImage->setBackgroundColor(kit::Color::rgba(1, 0, 0));
    m_attendanceRemindSignImage->setCornerRadius(5);
    m_attendanceRemindSignImage->setHidden(true);
    homeworkOneHundredImage()->addSubview(m_attendanceRemindSignImage);
  }
  return m_attendanceRemindSignImage;
}

std::shared_ptr<kit::ImageView> NotificationTableViewCell::HomeworkImageNew() {
  if (!m_HomeworkImageNew) {
    m_HomeworkImageNew = std::make_shared<kit::ImageView>();
    m_HomeworkImageNew->setImage(kit::Image::named("newVersion"));
    homeworkBackgroundView()->addSubview(m_HomeworkImageNew);
  }
  return m_HomeworkImageNew;
}

std::shared_ptr<kit::ImageView> NotificationTableViewCell::todayHomeworkImage() {
  if (!m_todayHomeworkImage) {
    m_todayHomeworkImage = std::make_shared<kit::ImageView>();
    m_todayHomeworkImage->setImage(kit::Image::named("jx_parent_homework_word"));
    homeworkBackgroundView()->addSubview(m_todayHomeworkImage);
  }
  return m_todayHomeworkImage;
}

std::shared_ptr<kit::Button> NotificationTableViewCell::homeworkOneHundredBtn() {
  if (!m_homeworkOneHundredBtn) {
    m_homeworkOneHundredBtn = std::make_shared<kit::Button>();
    m_homeworkOneHundredBtn->setBackgroundColor(kit::Color::clear());
    // The cell owns the button and the button owns this action, so a strong capture would keep the
    // cell alive in a cycle. shared_from_this needs a cell already held by a shared_ptr, which
    // rules out calling this getter from the constructor.
    std::weak_ptr<NotificationTableViewCell> weak =
        std::static_pointer_cast<NotificationTableViewCell>(shared_from_this());
    m_homeworkOneHundredBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& control) {
      auto cell = weak.lock();
      auto* button = dynamic_cast<kit::Button*>(&control);
      if (cell && button) cell->homeworkOneHundredBtnAction(*button);
    });
    contentView()->addSubview(m_homeworkOneHundredBtn);
  }
  return m_homeworkOneHundredBtn;
}

// Tests the members directly, since a getter would create the view it is asked about. A view added
// to the class has to be added here too.
bool NotificationTableViewCell::hasMadeViews() const {
  return m_homeworkBackgroundView || m_teacherName || m_notificationContent || m_sendTime ||
         m_homeworkOneHundredImage || m_attendanceRemindSignImage || m_HomeworkImageNew || m_todayHomeworkImage ||
         m_homeworkOneHundredBtn;
}

// --- Fillings ---------------------------------------------------------------------------------------

void NotificationTableViewCell::homeworkOneHundredBtnAction(kit::Button& sender) {
  // The delegate is held weakly: lock keeps it alive for the call, and a tap after it has gone
  // does nothing.
  if (auto target = delegate.lock()) target->homeworkOneHundredBtnActionNotificationTableViewCellDelegate(sender);
}

// On a screen width of 320 the background is 300 wide, the name 300 - 48 = 252, and the content
// starts at 25, the name's lower edge.
void NotificationTableViewCell::creatNotificationTableViewCellItem(const HomeworkListOutboxListDTO& row) {
  const double W = kit::Screen::mainBounds().width();
  auto background = homeworkBackgroundView();
  background->setFrame(kit::Rect(18, 5, W - 20, 50));
  background->setBackgroundColor(kit::Color::whiteColor());
  const double width = background->frame().width();
  auto name = teacherName();
  name->setFrame(kit::Rect(0, 0, width - 48, 25));
  name->setText(row.sendUserName.value_or(""));
  auto kind = sendTime();
  kind->setFrame(kit::Rect(width - 68, 0, 50, 30));
  const std::string type = row.messageType.value_or("");
  if (type == "2" || type == "10") {
    kind->setText("[通知]");
  } else if (type == "3") {
    kind->setText("[点评]");
  } else if (type == "14") {
    kind->setText("[作业]");
  }
  kind->setHidden(true);
  auto content = notificationContent();
  content->setFrame(kit::Rect(name->frame().origin.x, name->frame().maxY(), name->frame().width(), 20));
  background->addSubview(content);
  content->setText(row.messageContent.value_or(""));
}

void NotificationTableViewCell::creatHomeViewWorkCellItem(const LatestOneMessageDTO& message,
                                                          bool showAttendanceSign) {
  // On a width of 320, side is 61 - 20 = 41. The image covers 10 to 51, the card starts at 61 and
  // is 320 - 41 - 30 = 249 wide, so it ends at 310 and leaves 10 on the right as well.
  const double W = kit::Screen::mainBounds().width();
  const double side = W * 0.190625 - 20;
  auto image = homeworkOneHundredImage();
  image->setFrame(kit::Rect(10, 10, side, side));
  // The button copies the image's frame, so the image has to be placed first.
  homeworkOneHundredBtn()->setFrame(image->frame());
  attendanceRemindSignImage()->setFrame(kit::Rect(5, 5, 10, 10));

  auto background = homeworkBackgroundView();
  background->setBorderWidth(1);
  background->setBorderColor(notificationCellHex("#1A95E3"));
  background->setFrame(kit::Rect(image->frame().maxX() + 10, image->frame().origin.y, W - side - 30, side));
  const double width = background->frame().width();
  todayHomeworkImage()->setFrame(kit::Rect(10, 5, 80, 18));
  auto time = sendTime();
  time->setFrame(kit::Rect(width - 120, 0, 100, 30));
  time->setFont(kit::Font::system(16));
  time->setTextColor(notificationCellHex("#BCBCBC"));
  if (!message.sendTime.empty()) time->setText(kit::text::substringTo(message.sendTime, 10));

  auto content = notificationContent();
  content->setFrame(kit::Rect(20, time->frame().maxY(), width - 40, background->frame().height() - 30 - 10));
  content->setNumberOfLines(2);
  content->setLineBreakMode(kit::LineBreak::TruncateTail);
  content->setTextAlignment(kit::TextAlignment::Center);
  content->setFont(kit::Font::system(18));
  background->addSubview(content);
  content->setText(message.messageContent.empty() ? std::string(kNoHomeworkText) : message.messageContent);
  // Set in both directions on each filling, so a reused cell does not keep an earlier dot.
  attendanceRemindSignImage()->setHidden(!showAttendanceSign);
}

void NotificationTableViewCell::creatTodayTopicCellItem() {
  auto name = teacherName();
  name->setFrame(kit::Rect(10, 0, kit::Screen::mainBounds().width() - 20, 40));
  name->setText(kTopicText);
}

}  // namespace hl
