/*
 * Steps a month label back and forth within a limited range. An arrow's tap moves the offset
 * m_previousNum, sets which arrows are hidden, shifts the date and then tells the delegate. The
 * offset alone decides the limits, while the date supplies the label and the delegate's argument,
 * so both must move together. creatSelectMonthViewItem puts them back to offset 0 and today.
 */
#include "messages/SelectMonthView.h"

#include "kit/ui/Image.h"

namespace hl {
namespace {

// `date` moved by `months` calendar months, the day clamped to the new month's length.
kit::Date selectMonthShift(kit::Date date, int months) {
  kit::calendar::Components c = kit::calendar::components(date);
  // Counting months from year 0 makes the year change plain arithmetic: January 2024 less one is
  // 24287, which divides into year 2023 and remainder 11, so December.
  int index = c.year * 12 + (c.month - 1) + months;
  c.year = index / 12;
  c.month = index % 12 + 1;
  // Without the clamp, 31 March less one month would ask for 31 February. The lost days do not
  // return: 31 March 2023 goes back to 28 February and forward to 28 March.
  c.day = std::min(c.day, kit::calendar::daysInMonth(c.year, c.month));
  return kit::calendar::dateFrom(c).value_or(date);
}

}  // namespace

kit::Date SelectMonthView::previousMonth(kit::Date date) { return selectMonthShift(date, -1); }

kit::Date SelectMonthView::nextMonth(kit::Date date) { return selectMonthShift(date, 1); }

std::string SelectMonthView::monthText(kit::Date date, const char* pattern) {
  return kit::DateFormatter(pattern).format(date);
}

std::shared_ptr<kit::Button> SelectMonthView::previousMonthBtn() {
  if (!m_previous) {
    m_previous = std::make_shared<kit::Button>(kit::ButtonType::Custom);
    m_previous->setImage(kit::Image::named("select_month_left"));
    m_previous->setImageEdgeInsets(kit::EdgeInsets{10, 30, 10, 0});
    // The bar owns the button and the button owns this action, so a strong pointer would keep both
    // alive for good.
    std::weak_ptr<kit::View> weak = weak_from_this();
    m_previous->addAction(kit::controlEvent::TouchUpInside, [this, weak](kit::Control& sender) {
      if (weak.lock()) previousMonthBtnAction(static_cast<kit::Button&>(sender));
    });
  }
  return m_previous;
}

std::shared_ptr<kit::Button> SelectMonthView::nextMonthBtn() {
  if (!m_next) {
    m_next = std::make_shared<kit::Button>(kit::ButtonType::Custom);
    m_next->setImage(kit::Image::named("select_month_right"));
    m_next->setImageEdgeInsets(kit::EdgeInsets{10, 0, 10, 30});
    m_next->setHidden(true);
    std::weak_ptr<kit::View> weak = weak_from_this();
    m_next->addAction(kit::controlEvent::TouchUpInside, [this, weak](kit::Control& sender) {
      if (weak.lock()) nextMonthBtnAction(static_cast<kit::Button&>(sender));
    });
  }
  return m_next;
}

std::shared_ptr<kit::Label> SelectMonthView::currentShowMonth() {
  if (!m_label) {
    m_label = std::make_shared<kit::Label>();
    m_label->setFont(kit::Font::system(14));
    m_label->setTextAlignment(kit::TextAlignment::Center);
  }
  return m_label;
}

void SelectMonthView::creatSelectMonthViewItem() {
  const double w = frame().size.width, h = frame().size.height;
  previousMonthBtn()->setFrame(kit::Rect(0, 0, kArrowWidth, h));
  currentShowMonth()->setFrame(kit::Rect(kArrowWidth, 0, w - 2 * kArrowWidth, h));
  nextMonthBtn()->setFrame(kit::Rect(w - kArrowWidth, 0, kArrowWidth, h));
  for (const std::shared_ptr<kit::View>& part :
       {std::static_pointer_cast<kit::View>(m_previous), std::static_pointer_cast<kit::View>(m_label),
        std::static_pointer_cast<kit::View>(m_next)}) {
    // The frame calls above have already made all three parts; this check keeps a repeated call
    // from adding them again.
    if (part->superviewPtr() != this) addSubview(part);
  }
  m_previousNum = 0;
  m_previous->setHidden(false);
  m_next->setHidden(true);
  showMonth(kit::Date::now());
}

void SelectMonthView::showMonth(kit::Date date) {
  m_currentShowMonthDate = date;
  currentShowMonth()->setText(monthText(date, "yyyy-MM"));
}

void SelectMonthView::previousMonthBtnAction(kit::Button&) {
  if (m_previousNum <= -kMonthsBack) return;  // the arrow is hidden there
  --m_previousNum;
  nextMonthBtn()->setHidden(false);
  // From offset -4 a step gives -5, which hides this arrow; the other one is shown, since there is
  // now a later month.
  previousMonthBtn()->setHidden(m_previousNum <= -kMonthsBack);
  showMonth(previousMonth(m_currentShowMonthDate));
  // Told last, so a delegate that reads the bar back finds the new month and offset.
  if (auto d = delegate()) d->previousMonthBtnActionSelectMonthViewDelegate(m_currentShowMonthDate);
}

void SelectMonthView::nextMonthBtnAction(kit::Button&) {
  if (m_previousNum >= 0) return;  // the arrow is hidden there
  ++m_previousNum;
  previousMonthBtn()->setHidden(false);
  nextMonthBtn()->setHidden(m_previousNum >= 0);
  showMonth(nextMonth(m_currentShowMonthDate));
  if (auto d = delegate()) d->nextMonthBtnActionSelectMonthViewDelegate(m_currentShowMonthDate);
}

}  // namespace hl
