/*
 * Draws the card of one class's day: names and head count on top, three large coloured numbers
 * below. The constructor makes the six labels and fixes their frames from the screen width;
 * setModel only changes their texts, so it can run again whenever the cell is reused.
 */
#include "attendance/AttendanceTableViewCell.h"

#include "kit/ui/Screen.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

std::shared_ptr<kit::Label> attendanceCardLabel(const kit::Rect& frame, double size, const char* hex,
                                                kit::TextAlignment alignment) {
  auto label = std::make_shared<kit::Label>(frame);
  label->setFont(kit::Font::system(size));
  // A colour text that can't be read falls back to black, so the label still shows.
  label->setTextColor(Expanded::colorWithHexString(hex).value_or(kit::Color::black()));
  label->setTextAlignment(alignment);
  label->setBackgroundColor(kit::Color::clear());
  return label;
}

}  // namespace

AttendanceTableViewCell::AttendanceTableViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  setSelectionStyle(kit::CellSelectionStyle::None);
  setBackgroundColor(kit::Color::whiteColor());
  const double W = kit::Screen::mainBounds().width();
  // The name ends at 10 + (W - 100) = W - 90, exactly where the head count begins.
  className = attendanceCardLabel(kit::Rect(10, 10, W - 100, 25), 20, "#000000", kit::TextAlignment::Left);
  allNumber = attendanceCardLabel(kit::Rect(W - 90, 10, 80, 25), 16, "#787878", kit::TextAlignment::Right);
  schoolName = attendanceCardLabel(kit::Rect(10, 40, W - 20, 15), 12, "#787878", kit::TextAlignment::Left);
  // Three equal columns: at a width of 320 they start at 0, about 106.7 and about 213.3.
  arriveNumber = attendanceCardLabel(kit::Rect(0, 75, W / 3, 50), 30, "#00ab4a", kit::TextAlignment::Center);
  unarriveNumber = attendanceCardLabel(kit::Rect(W / 3, 75, W / 3, 50), 30, "#a5a5a5", kit::TextAlignment::Center);
  arriveLateNumber = attendanceCardLabel(kit::Rect(2 * W / 3, 75, W / 3, 50), 30, "#f16749", kit::TextAlignment::Center);
  for (const auto& label : {className, allNumber, schoolName, arriveNumber, unarriveNumber, arriveLateNumber}) {
    contentView()->addSubview(label);
  }
}

void AttendanceTableViewCell::setModel(const AttendanceListModel& model) {
  // Unset fields are written as "" and not skipped, or a reused cell would keep the previous
  // class's value.
  className->setText(model.className.value_or(""));
  allNumber->setText(model.displayKqCount.value_or(""));
  schoolName->setText(model.schoolName.value_or(""));
  arriveNumber->setText(model.displayKqDx.value_or(""));
  unarriveNumber->setText(model.displayKqWDx.value_or(""));
  arriveLateNumber->setText(model.displayKqCD.value_or(""));
}

}  // namespace hl
