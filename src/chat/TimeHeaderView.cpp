/*
 * Turns a full date text into a short header and shows it between two lines. setTime() asks
 * headerText() for the wording with the present time as `now`, and touches the views only when
 * that succeeds.
 */
#include "chat/TimeHeaderView.h"

#include "kit/foundation/Text.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "ui/NSDateParser.h"
#include "ui/UIColorExpanded.h"

namespace hl {

TimeHeaderView::TimeHeaderView(const kit::Rect& frame) : kit::View(frame) {
  setBackgroundColor(kit::Color::clear());
  const double width = frame.width();
  m_timeLab = std::make_shared<kit::Label>(kit::Rect{(width - 154) / 2, 0, 150, 15});
  m_timeLab->setTextAlignment(kit::TextAlignment::Center);
  m_timeLab->setFont(kit::Font::system(14));
  m_timeLab->setTextColor(Expanded::colorWithHexString("#454545").value_or(kit::Color::black()));
  m_timeLab->setBackgroundColor(kit::Color::clear());
  m_leftLine = std::make_shared<kit::ImageView>(kit::Image::named("homelist_time_left"));
  m_leftLine->setFrame({(width - 270) / 2, 6, 58, 2});
  m_rightLine = std::make_shared<kit::ImageView>(kit::Image::named("homelist_time_right"));
  m_rightLine->setFrame({m_timeLab->frame().maxX(), 6, 58, 2});
  addSubview(m_leftLine);
  addSubview(m_timeLab);
  addSubview(m_rightLine);
}

std::optional<std::string> TimeHeaderView::headerText(const std::string& time, kit::Date now) {
  // Counted in UTF-16 units, not bytes.
  if (kit::text::toUtf16(time).size() != 19) return std::nullopt;
  auto date = Parser::dateWithString(time);
  if (!date) return std::nullopt;
  auto year = Parser::year(*date), month = Parser::month(*date), day = Parser::day(*date);
  auto hour = Parser::hour(*date), minute = Parser::minute(*date);
  if (!year || !month || !day || !hour || !minute) return std::nullopt;
  // Going through a number drops the leading zero, "03" becoming "3"; the day, hour and minute
  // stay as the parser gives them.
  const std::string monthNumber = std::to_string(std::stoi(*month));
  const std::string rest = monthNumber + "月" + *day + "日 " + *hour + ":" + *minute;
  if (Parser::year(now) == year) return rest;
  return *year + "年" + rest;
}

void TimeHeaderView::setTime(const std::string& time, bool isHidden) {
  auto text = headerText(time, kit::Date::now());
  // An unreadable time leaves the visibility as it was too, so `isHidden` is then ignored.
  if (!text) return;
  m_timeLab->setText(*text);
  for (const auto& part : {std::static_pointer_cast<kit::View>(m_timeLab), std::static_pointer_cast<kit::View>(m_leftLine),
                           std::static_pointer_cast<kit::View>(m_rightLine)}) {
    part->setHidden(isHidden);
  }
}

}  // namespace hl
