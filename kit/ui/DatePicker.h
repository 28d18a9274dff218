#pragma once
// The platform's date wheel: a control that holds a date, never earlier than its
// minimum date, shown in one of four modes as side-by-side wheels (date and time:
// day, hour, minute; date: year, month, day; time and count-down: hour, minute). The
// selected row of each wheel sits in the band across the middle; rows before the
// minimum date are greyed. A vertical drag turns the wheel under the finger a row per
// row height (a finger moving up brings later values); when the finger lifts the
// wheel settles on the nearest row on the run loop's clock, the date takes the new
// value (raised to the minimum) and, when it changed, ValueChanged is sent. setDate
// with fromUser does what a settled turn does. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Date.h"
#include "kit/ui/Control.h"

namespace kit {

class Label;
class PanGestureRecognizer;

class DatePicker : public Control {
 public:
  enum class Mode { Time, Date, DateAndTime, CountDownTimer };
  // What one wheel turns.
  enum class Wheel { Year, Month, DayOfMonth, Day, Hour, Minute };

  static constexpr double kRowHeight = 36;
  // How long a wheel takes to settle after the finger lifts.
  static constexpr double kSettleDuration = 0.25;

  DatePicker();
  explicit DatePicker(const Rect& frame);

  Mode datePickerMode() const { return m_mode; }
  void setDatePickerMode(Mode mode);

  Date date() const { return m_date; }
  // Sets the date, raised to the minimum date; `fromUser` sends ValueChanged as a
  // turn of the wheel does.
  void setDate(Date date, bool fromUser = false);

  const std::optional<Date>& minimumDate() const { return m_minimumDate; }
  // Raises the date shown to the new minimum when it is earlier.
  void setMinimumDate(std::optional<Date> minimum);

  // --- The wheels ---------------------------------------------------------------------------
  // The wheels of the mode, left to right.
  std::vector<Wheel> wheels() const;
  // The date that turning `wheel` by `rows` from `date` gives: the day wheel moves
  // whole days, the others turn round within their unit (23 → 00 keeps the day).
  static Date turned(Date date, Wheel wheel, int rows);
  // The row title of `date` on `wheel` ("今天" for today's day row).
  static std::string title(Date date, Wheel wheel);
  // The titles in the middle band, one per wheel.
  std::vector<std::string> selectedTitles() const;
  // The area of wheel `index` in the picker's bounds.
  Rect wheelRect(int index) const;

  void layoutSubviews() override;

 private:
  struct WheelColumn {
    Wheel wheel;
    std::vector<std::shared_ptr<Label>> rows;
  };
  void rebuildWheels();
  void layoutRows();
  void drag(PanGestureRecognizer& recognizer);
  void settle(int wheelIndex, int rows);

  Mode m_mode = Mode::DateAndTime;
  Date m_date = Date::now();
  std::optional<Date> m_minimumDate;
  std::vector<WheelColumn> m_columns;
  std::shared_ptr<View> m_bandTop, m_bandBottom;
  int m_dragWheel = -1;     // the wheel under the finger, -1 when none turns
  double m_dragOffset = 0;  // how far it has moved, in points (down is positive)
  bool m_settling = false;
};

}  // namespace kit
