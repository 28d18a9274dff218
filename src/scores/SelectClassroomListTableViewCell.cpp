/*
 * Builds a row's two views once, in the constructor, at the main screen's width. Later calls to
 * creatSelectClassroomListItem change only the label's text, so a reused row keeps its views, font
 * and colours.
 */
#include "scores/SelectClassroomListTableViewCell.h"

#include <utility>

#include "kit/ui/Screen.h"
#include "ui/UIColorExpanded.h"

namespace hl {

namespace {

kit::Color selectClassroomCellColour(const char* hex) {
  return Expanded::colorWithHexString(hex).value_or(kit::Color::clear());
}

}  // namespace

SelectClassroomListTableViewCell::SelectClassroomListTableViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  setSelectionStyle(kit::CellSelectionStyle::None);
  const double W = kit::Screen::mainBounds().width();
  m_name = std::make_shared<kit::Label>(kit::Rect(0, 0, W, kRowHeight));
  m_name->setFont(kit::Font::system(16));
  m_name->setTextColor(selectClassroomCellColour("#000000"));
  m_name->setBackgroundColor(selectClassroomCellColour("#F2F2F2"));
  m_name->setTextAlignment(kit::TextAlignment::Center);
  contentView()->addSubview(m_name);
  // 43.5 + 0.5 = 44, so the line ends exactly at kRowHeight and must move if that changes. It is
  // added after the full-height label, whose background would otherwise cover it.
  m_line = std::make_shared<kit::ImageView>(kit::Rect(0, 43.5, W, 0.5));
  m_line->setBackgroundColor(selectClassroomCellColour("#BCBCBC"));
  contentView()->addSubview(m_line);
}

void SelectClassroomListTableViewCell::creatSelectClassroomListItem(const MyClassListDTO& classroom) {
  m_name->setText(classroom.classNameStr.value_or(""));
}

}  // namespace hl
