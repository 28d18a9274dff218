/*
 * Builds a pupil's row once, at construction, then refills the same views whenever setModel hands
 * it a record. The section number picks the wording, colour and placement; the record's state only
 * tells late from absent within section 1. Taps on the two buttons go to the delegate together
 * with the record, which the row shares with the screen, so a tick set here is seen there without
 * copying.
 */
#include "attendance/AttendanceDetailTableViewCell.h"

#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// A text that yields no colour falls back to transparent, so a mistyped value makes the status
// text vanish rather than fail.
kit::Color attendanceDetailCellHex(const char* hex) {
  return Expanded::colorWithHexString(hex).value_or(kit::Color::clear());
}

}  // namespace

AttendanceDetailTableViewCell::AttendanceDetailTableViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  setSelectionStyle(kit::CellSelectionStyle::None);
  createUI();
}

void AttendanceDetailTableViewCell::createUI() {
  const double W = kit::Screen::mainBounds().width();
  setBackgroundColor(kit::Color::whiteColor());
  selectedBtn = std::make_shared<kit::Button>(kit::Rect(10, 5, 30, 30));
  selectedBtn->setImage(kit::Image::named("今日考勤1"));
  selectedBtn->setImage(kit::Image::named("今日考勤3"), kit::controlState::Selected);
  // The handler holds a plain this: a shared pointer would tie cell, button and handler into a
  // cycle, and none exists yet while the constructor runs.
  selectedBtn->addAction(kit::controlEvent::TouchUpInside,
                         [this](kit::Control& sender) { selectedBtnClickWith(static_cast<kit::Button&>(sender)); });
  avatarImage = std::make_shared<LumoImageView>(kit::Rect(50, 5, 30, 30));
  avatarImage->setCornerRadius(15);
  avatarImage->setClipsToBounds(true);
  nameLbl = std::make_shared<kit::Label>(kit::Rect(90, 10, 150, 20));
  detailBtn = std::make_shared<kit::Button>(kit::Rect(W - 40, 5, 30, 30));
  detailBtn->setImage(kit::Image::named("今日考勤2"));
  detailBtn->addAction(kit::controlEvent::TouchUpInside,
                       [this](kit::Control& sender) { clickDetailBtn(static_cast<kit::Button&>(sender)); });
  statusLbl = std::make_shared<kit::Label>(kit::Rect(W - 100, 10, 50, 20));
  statusLbl->setTextAlignment(kit::TextAlignment::Right);
  statusLbl->setFont(kit::Font::system(13));
  timeLbl = std::make_shared<kit::Label>(kit::Rect(W - 100, 25, 50, 15));
  timeLbl->setTextAlignment(kit::TextAlignment::Right);
  timeLbl->setFont(kit::Font::system(8));
  for (const auto& view : std::initializer_list<std::shared_ptr<kit::View>>{selectedBtn, avatarImage, nameLbl,
                                                                            detailBtn, statusLbl, timeLbl}) {
    contentView()->addSubview(view);
  }
}

// A null record clears model and leaves the old look on screen; both tap handlers then do nothing.
void AttendanceDetailTableViewCell::setModel(std::shared_ptr<AttendanceDetailModel> record, int section) {
  model = std::move(record);
  if (!model) return;
  const double W = kit::Screen::mainBounds().width();
  nameLbl->setText(model->studentName.value_or(""));
  const std::string pic = model->studentPic.value_or("");
  if (pic.empty()) {
    avatarImage->setImage(kit::Image::named(kDefaultHead));
  } else {
    avatarImage->setImageForAllSDK(pic, kit::Image::named(kDefaultHead));
  }
  selectedBtn->setSelected(model->isSelected);
  // Rows are reused across sections, so the detail button and the time are reset first; the
  // branches below bring back only what their section needs.
  detailBtn->setHidden(true);
  timeLbl->setText("");
  const std::string state = model->state.value_or("");
  if (section == 0) {
    statusLbl->setText("请假");
    statusLbl->setTextColor(attendanceDetailCellHex("#000000"));
    const bool hasReason = !model->reason.value_or("").empty();
    detailBtn->setHidden(!hasReason);
    // The status makes room for the detail button when there is a reason. On a 320-wide screen it
    // spans 220 to 270, before the button at 280; without a reason it moves to 250 to 300.
    statusLbl->setFrame(kit::Rect(hasReason ? W - 100 : W - 70, 10, 50, 20));
  } else if (section == 1) {
    statusLbl->setText(state == "4" ? "迟到" : "缺勤");
    statusLbl->setTextColor(attendanceDetailCellHex("#f16749"));
    statusLbl->setFrame(kit::Rect(W - 70, 10, 50, 20));
    if (state == "4") timeLbl->setText(model->signClock());
  } else {
    statusLbl->setText("到校");
    statusLbl->setTextColor(attendanceDetailCellHex("#00ab4a"));
    statusLbl->setFrame(kit::Rect(W - 70, 5, 50, 20));
    timeLbl->setText(model->signClock());
  }
  // Runs after the branches because it takes its x from the frame they have just given the status.
  timeLbl->setFrame(kit::Rect(statusLbl->frame().x(), 25, 50, 15));
}

// The record is flipped before the delegate is called, since the delegate reads isSelected to
// decide between adding and removing.
void AttendanceDetailTableViewCell::selectedBtnClickWith(kit::Button& sender) {
  if (!model) return;
  model->isSelected = !model->isSelected;
  sender.setSelected(model->isSelected);
  if (auto d = delegate.lock()) d->selectedBtnClickDelegate(model);
}

void AttendanceDetailTableViewCell::clickDetailBtn(kit::Button&) {
  if (!model) return;
  if (auto d = delegate.lock()) d->AttendanceDetailBtnClickDelegate(model);
}

}  // namespace hl
