/*
 * Builds one row from a child's record and sizes it to its contents. The constructor lays out the
 * controls, fills in name, mark and reason, and then sets the frames from the inside out: the
 * reason label, the cell that must hold it, and the call button at the cell's right edge. The
 * record is read only during construction, so a changed child needs a new row object.
 */
#include "attendance/RollCallMonthCell.h"

#include "attendance/CommunicationActionProcessor.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "ui/LabelContentHeightTool.h"
#include "ui/UIColorExpanded.h"

namespace hl {

RollCallMonthCell::RollCallMonthCell(const RollCallStudentInfo& student) {
  // Must come first: the lines below use the controls it creates.
  RollCallMonthCellLayout();
  commProcessor = CommunicationActionProcessor::initWithTelnum(student.phone);
  // The button holds the processor, not this object: the table may keep showing the
  // cell for a moment after the page has dropped its rows.
  callButton->addAction(kit::controlEvent::TouchUpInside, [processor = commProcessor](kit::Control&) {
    if (processor) processor->call();
  });
  nameLabel->setText(student.name);
  // Stays 0 unless the child is on leave, so an absent child's reason is neither shown nor given
  // room.
  double reasonHeight = 0;
  // A row marks leave ("2") and absence ("3"); any other state shows no mark, so that
  // a child of an unknown state is not shown as absent.
  if (student.state == kRollCallLeave) {
    stateLabel->setText(kLeaveText);
    stateLabel->setTextColor(*Expanded::colorWithHexString("#f19149"));
    reasonLabel->setText(student.reason);
    reasonHeight =
        LabelContentHeightTool::getContentHeight(student.reason, kReasonLineHeight, kReasonCharsPerLine, false);
  } else if (student.state == kRollCallAbsent) {
    stateLabel->setText(kAbsenceText);
    stateLabel->setTextColor(*Expanded::colorWithHexString("#e50d10"));
  }
  // The reason's frame must be set before height() is called, which reads the label's bottom edge.
  // With the label at 38, a row without a reason is 38 + 0 + 10 = 48 high, and one with three
  // lines is 38 + 63 + 10 = 111.
  kit::Rect reason = reasonLabel->frame();
  reason.size.height = reasonHeight;
  reasonLabel->setFrame(reason);
  kit::Rect frame = cell->frame();
  frame.size.height = height();
  cell->setFrame(frame);
  kit::Rect button = btnView->frame();
  // Ten points stay free at the right; only the x position changes here.
  button.origin.x = frame.width() - button.width() - 10;
  btnView->setFrame(button);
  cell->setSelectionStyle(kit::CellSelectionStyle::None);
}

void RollCallMonthCell::RollCallMonthCellLayout() {
  const double w = kit::Screen::mainBounds().width();
  cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "RollCallMonthCell");
  cell->setFrame(kit::Rect(0, 0, w, 44));
  nameLabel = std::make_shared<kit::Label>(kit::Rect(15, 8, 100, 28));
  nameLabel->setFont(kit::Font::system(16));
  stateLabel = std::make_shared<kit::Label>(kit::Rect(120, 8, 60, 28));
  stateLabel->setFont(kit::Font::boldSystem(15));
  // Starts with no height; the constructor gives it one once the reason is known.
  reasonLabel = std::make_shared<kit::Label>(kit::Rect(15, 38, w - 80, 0));
  reasonLabel->setFont(kit::Font::system(14));
  reasonLabel->setTextColor(*Expanded::colorWithHexString("#AEA7A7"));
  // Zero lifts the limit on lines, so a long reason can wrap.
  reasonLabel->setNumberOfLines(0);
  btnView = std::make_shared<kit::View>(kit::Rect(0, 7, 30, 30));
  callButton = std::make_shared<kit::Button>(kit::Rect(0, 0, 30, 30));
  callButton->setImage(kit::Image::named("rollcall_call_icon"));
  btnView->addSubview(callButton);
  // The casts give the list elements one common type, which the braced list needs.
  for (const auto& view : {std::static_pointer_cast<kit::View>(nameLabel), std::static_pointer_cast<kit::View>(stateLabel),
                           std::static_pointer_cast<kit::View>(reasonLabel), btnView}) {
    cell->contentView()->addSubview(view);
  }
}

double RollCallMonthCell::height() const { return reasonLabel->frame().maxY() + 10; }

void RollCallMonthCell::phoneCall() {
  if (commProcessor) commProcessor->call();
}

}  // namespace hl
