#include "kit/ui/DatePicker.h"

namespace kit {

void DatePicker::setDate(Date date, bool fromUser) {
  if (m_minimumDate && date < *m_minimumDate) date = *m_minimumDate;
  m_date = date;
  if (fromUser) sendActions(controlEvent::ValueChanged);
}

void DatePicker::setMinimumDate(std::optional<Date> minimum) {
  m_minimumDate = minimum;
  if (m_minimumDate && m_date < *m_minimumDate) m_date = *m_minimumDate;
}

}  // namespace kit
