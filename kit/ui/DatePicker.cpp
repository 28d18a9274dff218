/*
 * Builds nine labels per wheel for a mode, then shows a turn by rewriting their text and frames
 * from the held date and the finger's offset. The pan recognizer feeds drag, which records the
 * wheel and offset and calls layoutRows; on release settle animates to a whole row, and its
 * completion stores the date and sends ValueChanged. turned computes both the rows drawn and the
 * date taken, which is then raised to the minimum. While m_settling is set, drags are ignored.
 */
#include "kit/ui/DatePicker.h"

#include <algorithm>
#include <cmath>

#include "kit/ui/Label.h"
#include "kit/ui/PanGestureRecognizer.h"

namespace kit {
namespace {

// Rows drawn on each side of the middle one: enough to fill the height while a row
// is half way through the band.
constexpr int kDateWheelReach = 4;

// C++'s % keeps the sign of its left side, hence the second + count. One month back from January:
// value 0, first 1, count 12 gives -1 % 12 = -1, then 11, so the result is 12, December.
int datePickerWrap(int value, int first, int count) { return first + ((value - first) % count + count) % count; }

}  // namespace

DatePicker::DatePicker() : DatePicker(Rect(0, 0, 320, 216)) {}

DatePicker::DatePicker(const Rect& frame) : Control(frame) {
  setBackgroundColor(Color::whiteColor());
  // Nine rows of 36 points are 324 high, more than the default 216, so the outer ones would show
  // beyond the picker without clipping.
  setClipsToBounds(true);
  m_bandTop = std::make_shared<View>();
  m_bandBottom = std::make_shared<View>();
  for (const auto& line : {m_bandTop, m_bandBottom}) {
    line->setBackgroundColor(Color::rgb255(0xA8, 0xA8, 0xA8));
    line->setUserInteractionEnabled(false);
  }
  addGestureRecognizer(std::make_shared<PanGestureRecognizer>([this](GestureRecognizer& recognizer) {
    drag(static_cast<PanGestureRecognizer&>(recognizer));
  }));
  rebuildWheels();
}

void DatePicker::setDatePickerMode(Mode mode) {
  if (mode == m_mode) return;
  m_mode = mode;
  rebuildWheels();
}

void DatePicker::setDate(Date date, bool fromUser) {
  if (m_minimumDate && date < *m_minimumDate) date = *m_minimumDate;
  m_date = date;
  layoutRows();
  if (fromUser) sendActions(controlEvent::ValueChanged);
}

void DatePicker::setMinimumDate(std::optional<Date> minimum) {
  m_minimumDate = minimum;
  if (m_minimumDate && m_date < *m_minimumDate) m_date = *m_minimumDate;
  layoutRows();
}

// --- The wheels -----------------------------------------------------------------------------------

std::vector<DatePicker::Wheel> DatePicker::wheels() const {
  switch (m_mode) {
    case Mode::DateAndTime:
      return {Wheel::Day, Wheel::Hour, Wheel::Minute};
    case Mode::Date:
      return {Wheel::Year, Wheel::Month, Wheel::DayOfMonth};
    case Mode::Time:
    case Mode::CountDownTimer:
      break;
  }
  return {Wheel::Hour, Wheel::Minute};
}

Date DatePicker::turned(Date date, Wheel wheel, int rows) {
  if (rows == 0) return date;
  calendar::Components c = calendar::components(date);
  switch (wheel) {
    case Wheel::Day: {
      // Whole calendar days at the same clock time (noon steps clear of a daylight
      // saving change).
      const calendar::Components noon = calendar::components(Date{date.sinceEpoch + rows * 86400.0});
      c.year = noon.year;
      c.month = noon.month;
      c.day = noon.day;
      break;
    }
    case Wheel::Year:
      c.year += rows;
      break;
    case Wheel::Month:
      // Wraps without a carry: December plus one row is January of the same year.
      c.month = datePickerWrap(c.month + rows, 1, 12);
      break;
    case Wheel::DayOfMonth:
      c.day = datePickerWrap(c.day + rows, 1, calendar::daysInMonth(c.year, c.month));
      break;
    case Wheel::Hour:
      c.hour = datePickerWrap(c.hour + rows, 0, 24);
      break;
    case Wheel::Minute:
      c.minute = datePickerWrap(c.minute + rows, 0, 60);
      break;
  }
  // The new month or year can be too short for the day: 31 January one month on becomes the last
  // of February, and 29 February one year on becomes the 28th.
  c.day = std::min(c.day, calendar::daysInMonth(c.year, c.month));
  std::optional<Date> out = calendar::dateFrom(c);
  if (!out) return date;
  // Keep the fraction of the second the date had.
  return Date{out->sinceEpoch + (date.sinceEpoch - std::floor(date.sinceEpoch))};
}

std::string DatePicker::title(Date date, Wheel wheel) {
  switch (wheel) {
    case Wheel::Day:
      return calendar::isToday(date) ? "今天" : DateFormatter("M月d日 EEE").format(date);
    case Wheel::Year:
      return DateFormatter("yyyy年").format(date);
    case Wheel::Month:
      return DateFormatter("M月").format(date);
    case Wheel::DayOfMonth:
      return DateFormatter("d日").format(date);
    case Wheel::Hour:
      return DateFormatter("HH").format(date);
    case Wheel::Minute:
      return DateFormatter("mm").format(date);
  }
  return {};
}

std::vector<std::string> DatePicker::selectedTitles() const {
  std::vector<std::string> titles;
  for (const WheelColumn& column : m_columns) titles.push_back(title(m_date, column.wheel));
  return titles;
}

Rect DatePicker::wheelRect(int index) const {
  // The day wheel takes half the width; the others share the rest evenly.
  const Rect b = bounds();
  const int count = static_cast<int>(m_columns.size());
  if (index < 0 || index >= count) return Rect();
  const bool wideFirst = count > 0 && m_columns[0].wheel == Wheel::Day;
  const double inner = b.width() - 20;
  auto width = [&](int i) {
    if (!wideFirst) return inner / count;
    // At 320 wide, inner is 300: day, hour and minute get 150, 75 and 75, starting at x 10, 160
    // and 235. The day wheel comes with two others, so count - 1 is not zero.
    return i == 0 ? inner / 2 : inner / 2 / (count - 1);
  };
  double x = 10;
  for (int i = 0; i < index; ++i) x += width(i);
  return Rect(x, 0, width(index), b.height());
}

void DatePicker::rebuildWheels() {
  for (WheelColumn& column : m_columns) {
    for (auto& row : column.rows) row->removeFromSuperview();
  }
  m_columns.clear();
  for (Wheel wheel : wheels()) {
    WheelColumn column{wheel, {}};
    for (int k = -kDateWheelReach; k <= kDateWheelReach; ++k) {
      auto row = std::make_shared<Label>();
      row->setTextAlignment(TextAlignment::Center);
      row->setUserInteractionEnabled(false);
      addSubview(row);
      column.rows.push_back(row);
    }
    m_columns.push_back(std::move(column));
  }
  addSubview(m_bandTop);
  addSubview(m_bandBottom);
  setNeedsLayout();
  layoutRows();
}

void DatePicker::layoutSubviews() { layoutRows(); }

void DatePicker::layoutRows() {
  const double middle = bounds().height() / 2;
  m_bandTop->setFrame(Rect(0, middle - kRowHeight / 2, bounds().width(), 0.5));
  m_bandBottom->setFrame(Rect(0, middle + kRowHeight / 2 - 0.5, bounds().width(), 0.5));
  for (int w = 0; w < static_cast<int>(m_columns.size()); ++w) {
    WheelColumn& column = m_columns[static_cast<std::size_t>(w)];
    const Rect area = wheelRect(w);
    // A turning wheel shows the row nearest the band in the middle, shifted by what
    // is left of the finger's movement.
    const double offset = w == m_dragWheel ? m_dragOffset : 0;
    // A finger 50 points down gives whole = 1 and shift = 14: the middle row shows the value one
    // row earlier, drawn 14 points low. The shift stays within half a row, so the labels hardly
    // move while their text does the turning.
    const int whole = static_cast<int>(std::lround(offset / kRowHeight));
    const double shift = offset - whole * kRowHeight;
    for (int k = -kDateWheelReach; k <= kDateWheelReach; ++k) {
      Label& row = *column.rows[static_cast<std::size_t>(k + kDateWheelReach)];
      const Date value = turned(m_date, column.wheel, k - whole);
      const bool selected = k == 0;
      // Grey wins over the middle row's black, since a drag can pass the minimum before settle
      // raises the date.
      const bool beforeMinimum = m_minimumDate && value < *m_minimumDate;
      row.setText(title(value, column.wheel));
      row.setFont(Font::system(selected ? 21 : 19));
      row.setTextColor(beforeMinimum ? Color::rgb255(0xC8, 0xC8, 0xC8)
                                     : (selected ? Color::black() : Color::rgb255(0x80, 0x80, 0x80)));
      row.setFrame(Rect(area.x(), middle - kRowHeight / 2 + k * kRowHeight + shift, area.width(), kRowHeight));
    }
  }
}

// --- Turning ----------------------------------------------------------------------------------------

void DatePicker::drag(PanGestureRecognizer& recognizer) {
  if (m_settling) return;
  const Point at = recognizer.locationInView(this);
  switch (recognizer.state()) {
    case GestureState::Began:
      m_dragWheel = -1;
      m_dragOffset = 0;
      for (int w = 0; w < static_cast<int>(m_columns.size()); ++w) {
        const Rect area = wheelRect(w);
        // The right edge is excluded, so a shared border belongs to the wheel on its right. A
        // touch in the side margins picks none, and the rest of that drag is ignored.
        if (at.x >= area.x() && at.x < area.maxX()) m_dragWheel = w;
      }
      break;
    case GestureState::Changed:
      // Also true for a drag whose start fell within a settle and was ignored.
      if (m_dragWheel < 0) return;
      m_dragOffset = recognizer.translation().y;
      layoutRows();
      break;
    case GestureState::Ended:
    case GestureState::Cancelled:
    case GestureState::Failed:
      if (m_dragWheel < 0) return;
      m_dragOffset = recognizer.translation().y;
      // Up is negative: -80 points round to -2 rows, and the sign turns that into two rows later,
      // as layoutRows has already drawn.
      settle(m_dragWheel, -static_cast<int>(std::lround(m_dragOffset / kRowHeight)));
      break;
    default:
      break;
  }
}

void DatePicker::settle(int wheelIndex, int rows) {
  m_settling = true;
  std::weak_ptr<View> weak = weak_from_this();
  // The wheel comes to rest on the nearest row, then the date takes its value.
  View::animate(
      kSettleDuration, [&] {
        // For two rows later the offset goes to -72, where layoutRows finds no remaining shift.
        // This block uses settle's locals by reference and so must run before settle returns; the
        // completion holds copies.
        m_dragOffset = -rows * kRowHeight;
        layoutRows();
      },
      [weak, wheelIndex, rows](bool) {
        auto self = std::static_pointer_cast<DatePicker>(weak.lock());
        if (!self) return;
        self->m_settling = false;
        self->m_dragWheel = -1;
        self->m_dragOffset = 0;
        // A mode change during the animation can leave fewer wheels; the turn is then dropped.
        if (wheelIndex >= static_cast<int>(self->m_columns.size())) return self->layoutRows();
        // Read now rather than when the finger lifted, so a setDate made meanwhile is what gets
        // turned.
        const Date before = self->m_date;
        Date next = turned(before, self->m_columns[static_cast<std::size_t>(wheelIndex)].wheel, rows);
        if (self->m_minimumDate && next < *self->m_minimumDate) next = *self->m_minimumDate;
        self->m_date = next;
        self->layoutRows();
        // Compared after the raise: turning back from the minimum itself ends where it began and
        // sends nothing.
        if (next != before) self->sendActions(controlEvent::ValueChanged);
      });
}

}  // namespace kit
