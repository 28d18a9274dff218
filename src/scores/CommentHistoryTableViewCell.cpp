#include "scores/CommentHistoryTableViewCell.h"

#include <string>
#include <utility>

#include "scores/RemarkRecord.h"

namespace hl {

CommentHistoryTableViewCell::CommentHistoryTableViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  setBackgroundColor(kit::Color::clear());
  setSelectionStyle(kit::CellSelectionStyle::None);
  m_date = std::make_shared<kit::Label>(kit::Rect(20, 20, 80, 20));
  m_date->setFont(kit::Font::system(14));
  m_date->setTextColor(kit::Color::white(0.5));
  m_date->setTextAlignment(kit::TextAlignment::Left);
  m_date->setNumberOfLines(0);
  m_date->setLineBreakMode(kit::LineBreak::CharWrap);
  contentView()->addSubview(m_date);

  m_bar = std::make_shared<kit::View>(kit::Rect(101, 20, 0, 20));
  contentView()->addSubview(m_bar);
  m_barText = std::make_shared<kit::Label>(m_bar->bounds());
  m_barText->setTextAlignment(kit::TextAlignment::Right);
  m_barText->setTextColor(kit::Color::white(1.0 / 3.0));
  m_barText->setFont(kit::Font::system(17));
  m_barText->setBackgroundColor(kit::Color::clear());
  m_bar->addSubview(m_barText);

  m_grade = std::make_shared<kit::Label>(kit::Rect(101, 20, 60, 20));
  m_grade->setTextAlignment(kit::TextAlignment::Left);
  m_grade->setFont(kit::Font::system(17));
  m_grade->setBackgroundColor(kit::Color::clear());
  contentView()->addSubview(m_grade);
}

void CommentHistoryTableViewCell::setCellData(const kit::Json& record) {
  // A date shorter than ten characters shows whole.
  m_date->setText(remark::dateText(record));
  const int p = remark::percentage(record);
  const remark::Bar bar = remark::barFor(p);
  m_bar->setFrame(kit::Rect(101, 20, bar.width, 20));
  m_bar->setBackgroundColor(bar.color);
  m_barText->setFrame(m_bar->bounds());
  m_barText->setText(std::to_string(p) + "%");
  const remark::Grade grade = remark::gradeFor(p);
  m_grade->setFrame(kit::Rect(m_bar->frame().maxX(), 20, 60, 20));
  m_grade->setText(grade.text);
  m_grade->setTextColor(grade.red ? kit::Color::rgba(1, 0, 0) : kit::Color::white(0.5));
}

}  // namespace hl
