/*
 * A clear, unselectable cell whose label is built once in the constructor, so setName only has to
 * swap the text.
 */
#include "classes/ClassNameTableViewCell.h"

namespace hl {

ClassNameTableViewCell::ClassNameTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier)
    : kit::TableViewCell(style, std::move(reuseIdentifier)) {
  setBackgroundColor(kit::Color::clear());
  setSelectionStyle(kit::CellSelectionStyle::None);
  m_label = std::make_shared<kit::Label>(kit::Rect(0, 0, 260, 40));
  m_label->setBackgroundColor(kit::Color::clear());
  m_label->setFont(kit::Font::system(14));
  m_label->setTextColor(kit::Color::black());
  m_label->setTextAlignment(kit::TextAlignment::Center);
  // Zero means no limit on lines: a long name wraps between characters inside the 260 by 40 frame.
  m_label->setNumberOfLines(0);
  m_label->setLineBreakMode(kit::LineBreak::CharWrap);
  addSubview(m_label);
}

void ClassNameTableViewCell::setName(const std::string& name) { m_label->setText(name); }

}  // namespace hl
