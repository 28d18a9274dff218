/*
 * Shows one attendance day in one of two layouts: on-time arrival with a photo button, or leave
 * and absence with a reason, a cancel button and a photo button. The parts are made on first use
 * and then kept, so that refilling a cell changes them instead of adding more. Both fill methods
 * store the record, which the photo tap checks later, and tag the right button, which tells
 * rightBtnAction what a tap on it means.
 */
#include "attendance/PCheckInTableViewCell.h"

#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "ui/UIColorExpanded.h"

namespace hl {

namespace {

// A colour text that cannot be read gives a clear colour, so the part concerned turns invisible
// and nothing fails.
kit::Color checkInCellHex(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

}  // namespace

PCheckInTableViewCell::PCheckInTableViewCell(const std::string& reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, reuseIdentifier) {}

std::shared_ptr<kit::Label> PCheckInTableViewCell::titleLabel() {
  // The label joins the content view only when it is made; later calls return the same one, and
  // the fill methods may call this as often as they like.
  if (!m_titleLabel) {
    m_titleLabel = std::make_shared<kit::Label>();
    m_titleLabel->setTextAlignment(kit::TextAlignment::Left);
    m_titleLabel->setBackgroundColor(kit::Color::clear());
    contentView()->addSubview(m_titleLabel);
  }
  return m_titleLabel;
}

std::shared_ptr<kit::Label> PCheckInTableViewCell::contentLabel() {
  if (!m_contentLabel) {
    m_contentLabel = std::make_shared<kit::Label>();
    m_contentLabel->setTextAlignment(kit::TextAlignment::Left);
    m_contentLabel->setTextColor(checkInCellHex("#AEA7A7"));
    m_contentLabel->setFont(kit::Font::system(14));
    m_contentLabel->setLineBreakMode(kit::LineBreak::WordWrap);
    m_contentLabel->setNumberOfLines(0);
    m_contentLabel->setBackgroundColor(kit::Color::clear());
    contentView()->addSubview(m_contentLabel);
  }
  return m_contentLabel;
}

std::shared_ptr<kit::Button> PCheckInTableViewCell::rightBtn() {
  if (!m_rightBtn) {
    m_rightBtn = std::make_shared<kit::Button>();
    m_rightBtn->setBackgroundColor(kit::Color::clear());
    // Registered together with the button's creation. Adding it in the fill methods would stack up
    // handlers on a reused cell, and one tap would then act several times.
    m_rightBtn->addAction(kit::controlEvent::TouchUpInside,
                          [this](kit::Control& sender) { rightBtnAction(static_cast<kit::Button&>(sender)); });
    contentView()->addSubview(m_rightBtn);
  }
  return m_rightBtn;
}

std::shared_ptr<kit::Button> PCheckInTableViewCell::lookPhotoBtn() {
  if (!m_lookPhotoBtn) {
    m_lookPhotoBtn = std::make_shared<kit::Button>();
    m_lookPhotoBtn->setBackgroundColor(kit::Color::clear());
    m_lookPhotoBtn->addAction(kit::controlEvent::TouchUpInside,
                              [this](kit::Control& sender) { lookPhotoBtnAction(static_cast<kit::Button&>(sender)); });
    contentView()->addSubview(m_lookPhotoBtn);
  }
  return m_lookPhotoBtn;
}

void PCheckInTableViewCell::bottomLine(double y) {
  if (!m_line) {
    m_line = std::make_shared<kit::View>();
    m_line->setBackgroundColor(checkInCellHex("#BCBCBC"));
    contentView()->addSubview(m_line);
  }
  m_line->setFrame(kit::Rect(0, y, kit::Screen::mainBounds().width(), 0.5));
}

// The title is fixed and record.state is not looked at, so the caller must choose this layout only
// for days of arrival.
void PCheckInTableViewCell::creatPCheckInTableViewCellLookPhotoItem(const KqListDataModelDTO& record) {
  const double W = kit::Screen::mainBounds().width();
  kqListDataDto = record;
  auto title = titleLabel();
  title->setFrame(kit::Rect(20, 0, 100, 50));
  title->setFont(kit::Font::boldSystem(20));
  title->setText("按时到校");
  title->setTextColor(checkInCellHex("#5E5E5E"));
  auto right = rightBtn();
  right->setFrame(kit::Rect(W - 80, 10, 70, 32));
  // Tag 1 makes rightBtnAction treat the tap as a photo request; the leave layout sets 2 on the
  // same button.
  right->setTag(1);
  right->setTitle("查看照片");
  right->titleLabel()->setFont(kit::Font::system(14));
  right->setBackgroundImage(kit::Image::named("attendance_look_photo_btn_image"));
  // Set both ways on every fill, because a reused cell may have had the button hidden for another
  // day.
  right->setHidden(photoMissing(record));
  bottomLine(49.5);
}

// What the states share is set first; the state then decides the title, which buttons show and
// where they stand. Only "2" and "3" are told apart here, so the caller should pass no other
// state.
void PCheckInTableViewCell::creatPCheckInTableViewCellLeaveItem(const KqListDataModelDTO& record) {
  const double W = kit::Screen::mainBounds().width();
  kqListDataDto = record;
  auto title = titleLabel();
  title->setFrame(kit::Rect(20, 10, 100, 20));
  title->setFont(kit::Font::boldSystem(20));
  title->setTextColor(checkInCellHex("#F19149"));
  auto right = rightBtn();
  right->setTag(2);
  right->setTitle("取消请假");
  right->titleLabel()->setFont(kit::Font::system(14));
  right->setTitleColor(checkInCellHex("#66CCFF"));
  auto content = contentLabel();
  // Begins right under the title, at y 30, and its 50 points end at 80 with the row. The width
  // stops at W - 100, clear of the buttons that start at W - 80.
  content->setFrame(kit::Rect(20, title->frame().maxY(), W - 120, 50));
  auto photo = lookPhotoBtn();
  photo->setTitle("查看照片");
  photo->titleLabel()->setFont(kit::Font::system(14));
  photo->setBackgroundImage(kit::Image::named("attendance_look_photo_btn_image"));
  bottomLine(79.5);

  const bool missing = photoMissing(record);
  if (record.state == "2") {
    title->setText("请假");
    content->setText(record.reason);
    if (record.canEdit == "0") {
      // The leave can still be cancelled, so two buttons share the right side: cancel from y 0 to
      // 32, photo 5 points below it from 37 to 69. The cancel frame has to be set first because
      // the photo's is derived from it.
      right->setFrame(kit::Rect(W - 80, 0, 70, 32));
      right->setHidden(false);
      photo->setFrame(kit::Rect(W - 80, right->frame().maxY() + 5, 70, 32));
      photo->setHidden(missing);
    } else if (record.canEdit == "1") {
      // With no cancel button above it, the photo button moves up to y 10.
      right->setHidden(true);
      photo->setFrame(kit::Rect(W - 80, 10, 70, 32));
      photo->setHidden(missing);
    } else {
      // Any other value leaves the buttons' visibility as the cell had it.
      photo->setFrame(kit::Rect(W - 80, right->frame().maxY() + 5, 70, 32));
    }
  } else if (record.state == "3") {
    title->setText("缺勤");
    content->setHidden(true);
    // An absence has no leave to cancel.
    right->setHidden(true);
    photo->setFrame(kit::Rect(W - 80, 9, 70, 32));
    photo->setHidden(missing);
  }
}

// One button serves both layouts, so its tag decides: 1 opens the photo, anything else asks the
// delegate to cancel the leave. The delegate gets the button itself as sender.
void PCheckInTableViewCell::rightBtnAction(kit::Button& sender) {
  if (sender.tag() == 1) {
    lookPhotoBtnAction(sender);
    return;
  }
  if (auto d = delegate.lock()) d->cancelLeavePCheckInTableViewCellDelegate(sender);
}

void PCheckInTableViewCell::lookPhotoBtnAction(kit::Button& sender) {
  // Looks at the record of the last fill, not at the button. The leave layout can keep a photo
  // button visible without consulting photoMissing, when canEdit is neither "0" nor "1", so the
  // check is repeated here and the user gets a notice in place of the delegate call.
  if (photoMissing(kqListDataDto)) {
    // The cell must be owned by a shared_ptr at this point, as it passes itself to the alert as
    // delegate.
    auto self = std::static_pointer_cast<PCheckInTableViewCell>(shared_from_this());
    auto alert = std::make_shared<kit::AlertView>("提示", kNoPhotoText,
                                                  std::static_pointer_cast<kit::AlertViewDelegate>(self), "确定",
                                                  std::vector<std::string>{});
    alert->show();
    return;
  }
  if (auto d = delegate.lock()) d->lookPhotoPCheckInTableViewCellDelegate(sender);
}

}  // namespace hl
