/*
 * Shows a month calendar as three pages in a paging collection view: the month before, the current
 * month and the month after. A finished swipe shifts the current month by one, reloads and jumps
 * back to the middle page, so paging has no end. Index paths are turned into dates and back from
 * the current month and the first weekday, both of which must be set before cells are filled. The
 * bridge passes the collection view's questions and taps to the calendar, which prepares each day
 * cell and gives it its date last, as that is what makes the cell draw its settings.
 */
#include "kit/ui/CalendarView.h"

#include <algorithm>
#include <cmath>

#include "kit/foundation/Config.h"
#include "kit/foundation/Dispatch.h"

namespace kit {

// --- Day arithmetic ------------------------------------------------------------------------

namespace {

// Accepts months and days out of range, which lets callers do plain sums on them. Month 14 of 2024
// becomes February 2025; day 0 of March 2024 becomes 29 February.
Date calendarViewMakeDay(int year, int month, int day) {
  // Steps the month into 1…12 first, then the day into the month.
  while (month < 1) {
    month += 12;
    --year;
  }
  while (month > 12) {
    month -= 12;
    ++year;
  }
  while (day < 1) {
    if (--month < 1) {
      month = 12;
      --year;
    }
    // The month has already been stepped back, so this adds the length of the month being entered:
    // day -2 of January becomes 29 December.
    day += calendar::daysInMonth(year, month);
  }
  while (day > calendar::daysInMonth(year, month)) {
    // The length of the month being left must come off before the month changes.
    day -= calendar::daysInMonth(year, month);
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  calendar::Components c;
  c.year = year;
  c.month = month;
  c.day = day;
  return calendar::dateFrom(c).value_or(Date{});
}

Date calendarViewFirstOfMonth(Date date) {
  const calendar::Components c = calendar::components(date);
  return calendarViewMakeDay(c.year, c.month, 1);
}

// Only the year and month of the date are used and the result falls on day 1, so differing month
// lengths play no part.
Date calendarViewAddMonths(Date firstOfMonth, int months) {
  const calendar::Components c = calendar::components(firstOfMonth);
  return calendarViewMakeDay(c.year, c.month + months, 1);
}

}  // namespace

// --- Pages ---------------------------------------------------------------------------------

// Three month pages side by side, six weeks of seven days each.
class CalendarView::PageLayout : public CollectionViewLayout {
 public:
  Size collectionViewContentSize() override {
    const Size page = pageSize();
    return {3 * page.width, page.height};
  }
  std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const Rect& rect) override {
    std::vector<CollectionViewLayoutAttributes> out;
    for (int section = 0; section < 3; ++section)
      for (int item = 0; item < CalendarView::kDaysPerPage; ++item) {
        const Rect frame = frameFor(section, item);
        // Strict comparisons leave out cells that merely touch the edge of the rectangle.
        if (frame.maxX() > rect.minX() && frame.minX() < rect.maxX() && frame.maxY() > rect.minY() &&
            frame.minY() < rect.maxY())
          out.push_back(CollectionViewLayoutAttributes::forCell(IndexPath::forItem(item, section), frame));
      }
    return out;
  }
  std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& ip) override {
    if (ip.section < 0 || ip.section > 2 || ip.item() < 0 || ip.item() >= CalendarView::kDaysPerPage)
      return std::nullopt;
    return CollectionViewLayoutAttributes::forCell(ip, frameFor(ip.section, ip.item()));
  }
  bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) override {
    // Compared with the size last laid out: bounds that move without being resized keep the
    // layout.
    return newBounds.size != m_lastSize;
  }
  void prepareLayout() override { m_lastSize = pageSize(); }

 private:
  Size pageSize() const {
    if (CollectionView* view = collectionView()) return view->bounds().size;
    return {};
  }
  Rect frameFor(int section, int item) const {
    const Size page = pageSize();
    const double width = page.width / 7, height = page.height / CalendarView::kWeeksPerPage;
    // On a page 350 wide and 300 high with six rows, item 9 of section 1 is in column 2 of row 1,
    // so x is 350 + 100 = 450 and y is 50.
    return Rect(section * page.width + (item % 7) * width, (item / 7) * height, width, height);
  }
  Size m_lastSize;
};

// The collection view's data source and delegate, passing everything to the calendar.
class CalendarView::Bridge : public CollectionViewDataSource, public CollectionViewDelegate {
 public:
  // The calendar is held by a plain pointer, which detach clears; after that, callbacks return a
  // bare cell or do nothing.
  explicit Bridge(CalendarView* calendar) : m_calendar(calendar) {}
  void detach() { m_calendar = nullptr; }

  int numberOfSectionsInCollectionView(CollectionView& view) override {
    (void)view;
    return 3;
  }
  int numberOfItemsInSection(CollectionView& view, int section) override {
    (void)view;
    (void)section;
    return CalendarView::kDaysPerPage;
  }
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view, const IndexPath& ip) override {
    if (!m_calendar) return std::make_shared<CollectionViewCell>();
    return m_calendar->cellForItemAtIndexPath(view, ip);
  }
  void didSelectItemAtIndexPath(CollectionView& view, const IndexPath& ip) override {
    if (m_calendar) m_calendar->didSelectItemAtIndexPath(view, ip);
  }
  void scrollViewDidEndDecelerating(ScrollView& scrollView) override { settle(scrollView); }
  void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) override { settle(scrollView); }
  void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override {
    // A drag that still has speed is settled when the deceleration ends, not here.
    if (!willDecelerate) settle(scrollView);
  }

 private:
  void settle(ScrollView& scrollView) {
    const double width = scrollView.bounds().width();
    // The width check also keeps the division below from dividing by zero.
    if (!m_calendar || width <= 0) return;
    // An offset of 640 at width 320 is page 2 and moves one month on; page 0 moves one back. Page
    // 1 is the resting place and does nothing, so the jump back to the middle starts no further
    // move.
    const int page = static_cast<int>(std::lround(scrollView.contentOffset().x / width));
    if (page != 1) m_calendar->movePages(page - 1);
  }
  CalendarView* m_calendar;
};

// --- Calendar ------------------------------------------------------------------------------

CalendarView::CalendarView(const Rect& frame) : View(frame) {
  m_appearance = std::make_shared<CalendarAppearance>();
  // Set before buildWeekdayRow runs, which starts the titles from this day.
  m_firstWeekday = userFirstWeekday();
  m_currentPage = calendarViewFirstOfMonth(Date::now());
  m_layout = std::make_shared<PageLayout>();
  m_bridge = std::make_shared<Bridge>(this);
  m_collectionView = std::make_shared<CollectionView>(Rect(), m_layout);
  m_collectionView->setPagingEnabled(true);
  m_collectionView->setShowsHorizontalScrollIndicator(false);
  m_collectionView->setBackgroundColor(Color::clear());
  m_collectionView->registerCell(kCellIdentifier, [this]() -> std::shared_ptr<CollectionViewCell> {
    return makeDayCell();
  });
  m_collectionView->setDataSource(m_bridge);
  m_collectionView->setDelegate(m_bridge);
  addSubview(m_collectionView);
  buildWeekdayRow();
  setNeedsLayout();
}

CalendarView::~CalendarView() {
  *m_alive = false;
  // The bridge is shared and may outlive the calendar, so its pointer back must be cleared.
  m_bridge->detach();
}

int CalendarView::userFirstWeekday() {
  const double configured = Config::shared().number("locale.firstWeekday", 1);
  const int weekday = static_cast<int>(configured);
  // Weekdays run from 1 to 7, as in calendar components; a configured value outside that range
  // falls back to 1.
  return weekday >= 1 && weekday <= 7 ? weekday : 1;
}

// Ask for the reference again before each round of edits: once cells share the object, writing
// through an older reference would change their look too.
CalendarAppearance& CalendarView::editAppearance() {
  // Cells keep the appearance they were built with; later changes make a new copy.
  if (m_appearance.use_count() > 1) m_appearance = std::make_shared<CalendarAppearance>(*m_appearance);
  return *m_appearance;
}

void CalendarView::setWeekdayFont(const Font& font) {
  m_weekdayFont = font;
  buildWeekdayRow();
}

void CalendarView::setWeekdayTextColor(const Color& color) {
  m_weekdayTextColor = color;
  buildWeekdayRow();
}

void CalendarView::setWeekdayTitles(std::vector<std::string> titles) {
  // Pads with empty titles or cuts to seven, since buildWeekdayRow indexes all seven. The list
  // starts at weekday 1, whatever the first weekday shown.
  titles.resize(7);
  m_weekdayTitles = std::move(titles);
  buildWeekdayRow();
}

void CalendarView::setFirstWeekday(int weekday) {
  if (weekday < 1 || weekday > 7) return;
  m_firstWeekday = weekday;
  buildWeekdayRow();
  // The first weekday decides how many days of the month before lead each page, so every cell's
  // date may change.
  reloadData();
}

void CalendarView::buildWeekdayRow() {
  for (auto& label : m_weekdayLabels) label->removeFromSuperview();
  m_weekdayLabels.clear();
  for (int i = 0; i < 7; ++i) {
    auto label = std::make_shared<Label>();
    // With first weekday 2, column 0 takes title 1 and column 6 takes (1 + 6) % 7 = 0.
    label->setText(m_weekdayTitles[static_cast<std::size_t>((m_firstWeekday - 1 + i) % 7)]);
    label->setFont(m_weekdayFont);
    label->setTextColor(m_weekdayTextColor);
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Color::clear());
    addSubview(label);
    m_weekdayLabels.push_back(std::move(label));
  }
  setNeedsLayout();
}

double CalendarView::weekdayHeight() const { return std::round(std::max(frame().height() * 0.1, 0.0)); }

bool CalendarView::isScrollEnabled() const { return m_collectionView->isScrollEnabled(); }

void CalendarView::setScrollEnabled(bool enabled) { m_collectionView->setScrollEnabled(enabled); }

void CalendarView::layoutSubviews() {
  View::layoutSubviews();
  const double width = bounds().width(), head = weekdayHeight();
  for (std::size_t i = 0; i < m_weekdayLabels.size(); ++i)
    m_weekdayLabels[i]->setFrame(Rect(static_cast<double>(i) * width / 7, 0, width / 7, head));
  const Rect pages(0, head, width, std::max(bounds().height() - head, 0.0));
  // Recentring on every pass would throw away a swipe in progress, as reloadData asks for layout
  // too. It follows setFrame because the offset is one page of the new width.
  if (m_collectionView->frame() != pages) {
    m_collectionView->setFrame(pages);
    recentre();
  }
}

void CalendarView::recentre() {
  m_collectionView->setContentOffset({m_collectionView->bounds().width(), 0}, false);
}

Date CalendarView::today() const { return calendar::startOfDay(Date::now()); }

void CalendarView::setCurrentPage(Date date, bool animated) {
  (void)animated;  // the page is swapped at once; the delegate still hears it later
  // Both sides are the first of a month, so any date within the shown month changes nothing and
  // reports nothing.
  const Date first = calendarViewFirstOfMonth(date);
  if (first == m_currentPage) return;
  m_currentPage = first;
  reloadData();
  reportMonthChange();
}

void CalendarView::movePages(int months) {
  if (months == 0) return;
  // Swiping from March to section 2 shows April. April becomes the current month, the reload puts
  // it in section 1, and the jump without animation lands on the same month.
  m_currentPage = calendarViewAddMonths(m_currentPage, months);
  reloadData();
  recentre();
  reportMonthChange();
}

void CalendarView::reportMonthChange() {
  // The weak pointer lets the calendar go away before the block runs. The delegate is looked up at
  // that time too, so it sees whichever page is current by then.
  std::weak_ptr<View> weak = weak_from_this();
  dispatch::main([weak]() {
    auto self = std::static_pointer_cast<CalendarView>(weak.lock());
    if (!self) return;
    if (auto delegate = self->m_delegate.lock()) delegate->currentMonthDidChange(*self);
  });
}

void CalendarView::setSelectedDate(std::optional<Date> date) {
  // Unlike a tap, this does not consult or inform the delegate.
  m_selectedDate = date ? std::optional<Date>(calendar::startOfDay(*date)) : std::nullopt;
  reloadData();
}

void CalendarView::reloadData() {
  m_collectionView->reloadData();
  setNeedsLayout();
}

// Section 0 is the month before the current page, 1 the page itself, 2 the month after.
Date CalendarView::monthForSection(int section) const { return calendarViewAddMonths(m_currentPage, section - 1); }

Date CalendarView::dateForIndexPath(const IndexPath& indexPath) const {
  const calendar::Components first = calendar::components(monthForSection(indexPath.section));
  // Adding 7 keeps the remainder from going negative. If the month starts on weekday 4 and rows on
  // 2, lead is 2: item 2 is day 1, and item 0 is day -1, which calendarViewMakeDay turns into the
  // last but one day of the month before.
  const int lead = (first.weekday - m_firstWeekday + 7) % 7;  // days of the month before on the first row
  return calendarViewMakeDay(first.year, first.month, indexPath.item() - lead + 1);
}

// The inverse of dateForIndexPath for the middle page, including the days of neighbouring months
// shown there. Dates off that grid give nullopt.
std::optional<IndexPath> CalendarView::indexPathForDate(Date date) const {
  const calendar::Components first = calendar::components(m_currentPage);
  const int lead = (first.weekday - m_firstWeekday + 7) % 7;
  const calendar::Components day = calendar::components(date);
  const int months = (day.year - first.year) * 12 + (day.month - first.month);
  int item = 0;
  if (months == 0) {
    item = lead + day.day - 1;
  } else if (months == -1) {
    // Counts back from the first of the month: with lead 2 and a month before of 31 days, day 31
    // is item 1 and day 30 item 0, while day 29 gives -1 and is rejected below.
    item = lead - (calendar::daysInMonth(day.year, day.month) - day.day + 1);
  } else if (months == 1) {
    // With lead 2 and a month of 30 days, the next month's day 1 is item 32.
    item = lead + calendar::daysInMonth(first.year, first.month) + day.day - 1;
  } else {
    return std::nullopt;
  }
  if (item < 0 || item >= kDaysPerPage) return std::nullopt;
  return IndexPath::forItem(item, 1);
}

std::shared_ptr<CalendarDayCell> CalendarView::cellForDate(Date date) {
  auto ip = indexPathForDate(date);
  if (!ip) return nullptr;
  // The calendar's own layout comes first, as it sizes the collection view, whose layout pass
  // follows. The result is null when no day cell stands at that place.
  layoutIfNeeded();
  m_collectionView->layoutIfNeeded();
  return std::dynamic_pointer_cast<CalendarDayCell>(m_collectionView->cellForItemAtIndexPath(*ip));
}

std::vector<std::shared_ptr<CalendarDayCell>> CalendarView::visibleDayCells() {
  layoutIfNeeded();
  m_collectionView->layoutIfNeeded();
  std::vector<std::shared_ptr<CalendarDayCell>> out;
  for (int item = 0; item < kDaysPerPage; ++item)
    if (auto cell =
            std::dynamic_pointer_cast<CalendarDayCell>(m_collectionView->cellForItemAtIndexPath(IndexPath::forItem(item, 1))))
      out.push_back(std::move(cell));
  return out;
}

std::shared_ptr<CalendarDayCell> CalendarView::makeDayCell() { return std::make_shared<CalendarDayCell>(); }

// Fills in everything but the date, which the caller sets afterwards. With askEvent false the data
// source is not asked about events; without a data source the cell has neither subtitle nor event
// mark.
void CalendarView::prepareDayCell(CalendarDayCell& cell, const IndexPath& indexPath, bool askEvent) {
  const Date date = dateForIndexPath(indexPath);
  cell.setAppearance(m_appearance);
  cell.setMonth(monthForSection(indexPath.section));
  cell.setCurrentDate(today());
  cell.setTitleFont(m_appearance->titleFont);
  cell.setSelectedDay(m_selectedDate && calendar::isSameDay(*m_selectedDate, date));
  auto source = m_dataSource.lock();
  cell.setSubtitle(source ? source->subtitleForDate(*this, date) : std::nullopt);
  cell.setHasEvent(askEvent && source && source->hasEventForDate(*this, date));
}

std::shared_ptr<CollectionViewCell> CalendarView::cellForItemAtIndexPath(CollectionView& view,
                                                                         const IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<CalendarDayCell>(view.dequeueReusableCell(kCellIdentifier, indexPath));
  if (!cell) return std::make_shared<CollectionViewCell>();
  prepareDayCell(*cell, indexPath, true);
  // Must follow prepareDayCell: setDate runs configureCell, which reads the month, today's date,
  // the selection and the subtitle.
  cell->setDate(dateForIndexPath(indexPath));
  return cell;
}

void CalendarView::didSelectItemAtIndexPath(CollectionView& view, const IndexPath& indexPath) {
  (void)view;
  m_selectedIndexPath = indexPath;
  const Date date = dateForIndexPath(indexPath);
  const calendar::Components shown = calendar::components(monthForSection(indexPath.section));
  const calendar::Components day = calendar::components(date);
  // Days of neighbouring months on the page cannot be selected.
  if (shown.month != day.month || shown.year != day.year) return;
  // Tapping the selected day again stops before the delegate is asked.
  if (m_selectedDate && calendar::isSameDay(*m_selectedDate, date)) return;
  auto delegate = m_delegate.lock();
  if (delegate && !delegate->shouldSelectDate(*this, date)) return;
  // Stored before the delegate is told, so a delegate that reads the selection sees the new day.
  m_selectedDate = date;
  if (delegate) delegate->didSelectDate(*this, date);
  reloadData();
}

// --- Day cell ---------------------------------------------------------------------------------

CalendarDayCell::CalendarDayCell() {
  m_shapeView = std::make_shared<View>();
  m_shapeView->setHidden(true);
  m_titleLabel = std::make_shared<Label>();
  m_titleLabel->setTextAlignment(TextAlignment::Center);
  m_titleLabel->setBackgroundColor(Color::clear());
  m_subtitleLabel = std::make_shared<Label>();
  m_subtitleLabel->setTextAlignment(TextAlignment::Center);
  m_subtitleLabel->setBackgroundColor(Color::clear());
  m_subtitleLabel->setHidden(true);
  m_eventView = std::make_shared<View>();
  m_eventView->setHidden(true);
  // The shape is added first and so lies behind the labels and the event mark.
  contentView()->addSubview(m_shapeView);
  contentView()->addSubview(m_titleLabel);
  contentView()->addSubview(m_subtitleLabel);
  contentView()->addSubview(m_eventView);
}

const CalendarAppearance& CalendarDayCell::appearance() const {
  static const CalendarAppearance plain;
  return m_appearance ? *m_appearance : plain;
}

void CalendarDayCell::setDate(Date date) {
  m_date = date;
  configureCell();
  setNeedsLayout();
}

bool CalendarDayCell::isPlaceholder() const {
  const calendar::Components day = calendar::components(m_date), month = calendar::components(m_month);
  return day.month != month.month || day.year != month.year;
}

bool CalendarDayCell::isToday() const { return calendar::isSameDay(m_date, m_currentDate); }

bool CalendarDayCell::isWeekend() const {
  const int weekday = calendar::components(m_date).weekday;
  return weekday == 1 || weekday == 7;
}

// The order sets the priority: today wins even in a neighbouring month's cell. Weekend applies
// only when the title colours have an entry for it, so a weekend colour in another map has no
// effect by itself.
int CalendarDayCell::state() const {
  if (isToday()) return calendarState::Today;
  if (isPlaceholder()) return calendarState::Placeholder;
  if (isWeekend() && appearance().titleColors.count(calendarState::Weekend)) return calendarState::Weekend;
  return calendarState::Normal;
}

std::optional<Color> CalendarDayCell::colorFor(const CalendarColors& colors) const {
  auto found = colors.find(state());
  if (found == colors.end()) return std::nullopt;
  return found->second;
}

std::string CalendarDayCell::titleText() const { return std::to_string(calendar::components(m_date).day); }

void CalendarDayCell::configureCell() {
  const CalendarAppearance& look = appearance();
  // Tries the state's own colour, then the normal one, then the fixed fallback.
  auto normalOr = [&](const CalendarColors& colors, Color fallback) {
    if (auto c = colorFor(colors)) return *c;
    auto normal = colors.find(calendarState::Normal);
    return normal != colors.end() ? normal->second : fallback;
  };
  m_titleLabel->setText(titleText());
  m_titleLabel->setFont(m_titleFont);
  m_titleLabel->setTextColor(normalOr(look.titleColors, Color::black()));
  m_subtitleLabel->setText(m_subtitle.value_or(""));
  m_subtitleLabel->setFont(look.subtitleFont);
  m_subtitleLabel->setTextColor(normalOr(look.subtitleColors, Color::white(0.33)));
  m_subtitleLabel->setHidden(!m_subtitle);
  // There is no step down to the normal colour here: a state without its own background gets no
  // shape, even when the day is selected.
  const std::optional<Color> background = colorFor(look.backgroundColors);
  const bool shaped = (m_selectedDay || isToday()) && !isPlaceholder() && background.has_value();
  m_shapeView->setHidden(!shaped);
  if (background) m_shapeView->setBackgroundColor(*background);
  m_eventView->setBackgroundColor(look.eventColor);
  m_eventView->setHidden(!m_hasEvent || isPlaceholder());
}

void CalendarDayCell::prepareForReuse() {
  CollectionViewCell::prepareForReuse();
  // Clears what belonged to the previous day; the views follow when the next setDate runs
  // configureCell.
  m_subtitle.reset();
  m_hasEvent = false;
  m_selectedDay = false;
}

void CalendarDayCell::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  const Rect box = contentView()->bounds();
  // A 50×40 box gives a square of 36, leaving 2 on each side of the shorter dimension; a box under
  // 4 gives 0 instead of a negative size.
  const double side = std::max(std::min(box.width(), box.height()) - 4, 0.0);
  m_shapeView->setFrame(Rect(box.midX() - side / 2, box.midY() - side / 2, side, side));
  // Half the side as radius turns the square into a circle for style 0; other styles keep square
  // corners.
  m_shapeView->setCornerRadius(appearance().cellStyle == 0 ? side / 2 : 0);
  if (m_subtitle) {
    // The title takes the band from 15% to 60% of the height and the subtitle the one from 60% to
    // 90%, so they do not overlap.
    m_titleLabel->setFrame(Rect(0, box.height() * 0.15, box.width(), box.height() * 0.45));
    m_subtitleLabel->setFrame(Rect(0, box.height() * 0.6, box.width(), box.height() * 0.3));
  } else {
    m_titleLabel->setFrame(Rect(0, 0, box.width(), box.height()));
  }
  m_eventView->setFrame(Rect(box.midX() - 2.5, box.maxY() - 8, 5, 5));
  m_eventView->setCornerRadius(2.5);
}

}  // namespace kit
