#pragma once
// The platform's date wheel: a control that holds a date, never earlier than its
// minimum date, shown in one of four modes. Turning the wheel (setDate with
// fromUser, or what a test does in its place) sends ValueChanged. Main thread only.
#include <optional>

#include "kit/foundation/Date.h"
#include "kit/ui/Control.h"

namespace kit {

class DatePicker : public Control {
 public:
  enum class Mode { Time, Date, DateAndTime, CountDownTimer };

  DatePicker() = default;
  explicit DatePicker(const Rect& frame) : Control(frame) {}

  Mode datePickerMode() const { return m_mode; }
  void setDatePickerMode(Mode mode) { m_mode = mode; }

  Date date() const { return m_date; }
  // Sets the date, raised to the minimum date; `fromUser` sends ValueChanged as a
  // turn of the wheel does.
  void setDate(Date date, bool fromUser = false);

  const std::optional<Date>& minimumDate() const { return m_minimumDate; }
  // Raises the date shown to the new minimum when it is earlier.
  void setMinimumDate(std::optional<Date> minimum);

 private:
  Mode m_mode = Mode::DateAndTime;
  Date m_date = Date::now();
  std::optional<Date> m_minimumDate;
};

}  // namespace kit
