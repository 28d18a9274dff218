/*
 * Supplies the header row and the section headers of a notice detail. Height and view of a section
 * header come from separate methods, so both test for Vote and both use the height 40.
 */
#include "messages/NotificationDetailViewController.h"

#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "ui/UIColorExpanded.h"

namespace hl {

void NotificationDetailViewController::fillHeader(CommentDetailTableViewCell& cell) {
  cell.creatNotificationDetailSendPersonCellItem(messageDetailHomeAndSchoolDto().get());
  cell.contentView()->setBackgroundColor(Expanded::colorWithHexString("#F5F5F5").value_or(kit::Color::clear()));
}

// The height depends on the kind alone, so a notice without vote options keeps the 40 and gets the
// plain view from sectionHeaderView.
double NotificationDetailViewController::sectionHeaderHeight(Section kind) const {
  return kind == Section::Vote ? 40 : 0.0000001;
}

std::shared_ptr<kit::View> NotificationDetailViewController::sectionHeaderView(Section kind) const {
  const auto& detail = messageDetailHomeAndSchoolDto();
  // The detail may still be null here; the result is then an empty view, never a null pointer.
  if (kind != Section::Vote || !detail || detail->voteJson.empty()) return std::make_shared<kit::View>();
  const double w = kit::Screen::mainBounds().width();
  auto header = std::make_shared<kit::View>(kit::Rect(0, 0, w, 40));
  header->setBackgroundColor(kit::Color::clear());
  auto label = std::make_shared<kit::Label>(kit::Rect(20, 0, w - 40, 40));
  label->setTextColor(Expanded::colorWithHexString("#7D7D7D").value_or(kit::Color::clear()));
  label->setBackgroundColor(kit::Color::clear());
  label->setTextAlignment(kit::TextAlignment::Left);
  label->setText(kVoteHeader);
  header->addSubview(label);
  return header;
}

}  // namespace hl
