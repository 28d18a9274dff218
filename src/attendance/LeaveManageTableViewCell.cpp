/*
 * Builds a leave request card once and refills it for each record the table gives it. setModel
 * keeps a copy of the record, sets texts, picture and button state, then moves the parts whose
 * place depends on the reason's height. A tap on the approve button hands the kept copy to the
 * delegate. heightForText is shared with the table's row height, so card and row agree.
 */
#include "attendance/LeaveManageTableViewCell.h"

#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "ui/NSStringSize.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

kit::Color leaveManageHex(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

}  // namespace

LeaveManageTableViewCell::LeaveManageTableViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  setBackgroundColor(kit::Color::whiteColor());
  setSelectionStyle(kit::CellSelectionStyle::None);
  createUI();
}

void LeaveManageTableViewCell::createUI() {
  const double W = kit::Screen::mainBounds().width();
  avatarImage = std::make_shared<LumoImageView>(kit::Rect(10, 5, 30, 30));
  avatarImage->setCornerRadius(15);
  avatarImage->setClipsToBounds(true);
  nameLbl = std::make_shared<kit::Label>(kit::Rect(45, 10, 70, 15));
  nameLbl->setFont(kit::Font::system(15));
  nameLbl->setNumberOfLines(0);
  // Starts where the name ends (45 + 70) and stops at W - 50, the left edge of the approve button.
  leaveTimeLbl = std::make_shared<kit::Label>(kit::Rect(115, 10, W - 165, 15));
  leaveTimeLbl->setFont(kit::Font::system(12));
  leaveTimeLbl->setTextColor(leaveManageHex("#a5a5a5"));
  detailLbl = std::make_shared<kit::Label>(kit::Rect(20, 40, W - 80, 30));
  detailLbl->setFont(kit::Font::system(14));
  detailLbl->setNumberOfLines(0);
  for (const auto& label : {nameLbl, leaveTimeLbl, detailLbl}) label->setTextAlignment(kit::TextAlignment::Left);
  // The y is provisional: setModel centres the button again once the reason's height is known.
  agreeBtn = std::make_shared<kit::Button>(kit::Rect(W - 50, contentView()->frame().height() / 2 - 10, 40, 20));
  agreeBtn->setBackgroundImage(kit::Image::named("今日考勤4"));
  agreeBtn->setTitle("同意");
  agreeBtn->titleLabel()->setFont(kit::Font::system(13));
  agreeBtn->setTitleColor(leaveManageHex("#2cc5fe"));
  agreeBtn->addAction(kit::controlEvent::TouchUpInside,
                      [this](kit::Control& sender) { ClickAgreeBtn(static_cast<kit::Button&>(sender)); });
  for (const auto& view : std::initializer_list<std::shared_ptr<kit::View>>{avatarImage, nameLbl, leaveTimeLbl,
                                                                            detailLbl, agreeBtn}) {
    contentView()->addSubview(view);
  }
}

void LeaveManageTableViewCell::setModel(const LeaveManageModel& record) {
  // Kept because ClickAgreeBtn later reports this record, not the texts on screen.
  model = record;
  const std::string head = model.headImageUrl.value_or("");
  // The default picture is set explicitly, or a reused cell would go on showing the previous
  // student's head.
  if (head.empty()) {
    avatarImage->setImage(kit::Image::named(kDefaultHead));
  } else {
    avatarImage->setImageForAllSDK(head, kit::Image::named(kDefaultHead));
  }
  nameLbl->setText(model.studentName.value_or(""));
  detailLbl->setText(model.reason.value_or(""));
  leaveTimeLbl->setText("请假时间:" + model.leaveFromDate.value_or("") + "~" + model.leaveToDate.value_or(""));
  const bool approved = model.leaveState.value_or("") == "1";
  // Title, colour and interaction are set for both outcomes, since a reused cell may come from a
  // request in the other state.
  agreeBtn->setTitle(approved ? "已同意" : "同意");
  agreeBtn->setTitleColor(leaveManageHex(approved ? "#00ab4a" : "#2cc5fe"));
  agreeBtn->setUserInteractionEnabled(!approved);
  // A reason measuring 34 points gives h = 89: the label becomes 39 high, 5 more than its text,
  // and the button's y is 34.5, the middle of the row. With no reason h is 55, so the values are 5
  // and 17.5.
  const double h = heightForText(model.reason);
  kit::Rect detail = detailLbl->frame();
  detailLbl->setFrame(kit::Rect(detail.x(), detail.y(), detail.width(), h - 50));
  agreeBtn->setFrame(kit::Rect(agreeBtn->frame().x(), h / 2 - 10, 40, 20));
}

void LeaveManageTableViewCell::ClickAgreeBtn(kit::Button&) {
  if (auto d = delegate.lock()) d->LeaveManageBtnClickDelegate(model);
}

// Static, so that the table can ask for a row's height without having a cell.
double LeaveManageTableViewCell::heightForText(const std::optional<std::string>& text) {
  if (!text || text->empty()) return 55;
  const double W = kit::Screen::mainBounds().width();
  // The width must stay that of detailLbl (W - 80), or the text would wrap differently from what
  // was measured. The height of 1e7 is in effect no limit, so long reasons are not cut off.
  return Size::ios67sizeWithFont(*text, kit::Font::system(14), kit::Size{W - 80, 1e7}).height + 55;
}

}  // namespace hl
