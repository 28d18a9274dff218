#pragma once
// The month bar of the mailboxes: a left arrow, the shown month as "yyyy-MM" and a
// right arrow. It offers the current month and the five months before it: the
// right arrow is hidden on the current month, the left one five months back. Each
// step tells the delegate the new month's date. The owner sets the frame, then calls
// creatSelectMonthViewItem once. Main thread.
#include <memory>
#include <string>

#include "kit/foundation/Date.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace hl {

class SelectMonthViewDelegate {
 public:
  virtual ~SelectMonthViewDelegate() = default;
  virtual void previousMonthBtnActionSelectMonthViewDelegate(kit::Date month) = 0;
  virtual void nextMonthBtnActionSelectMonthViewDelegate(kit::Date month) = 0;
};

class SelectMonthView : public kit::View {
 public:
  // How many months back the bar goes.
  static constexpr int kMonthsBack = 5;
  static constexpr double kArrowWidth = 50;

  using kit::View::View;

  std::shared_ptr<SelectMonthViewDelegate> delegate() const { return m_delegate.lock(); }
  void setDelegate(std::weak_ptr<SelectMonthViewDelegate> delegate) { m_delegate = std::move(delegate); }

  // Lays the arrows and the label out in the bar's frame and shows the current month.
  void creatSelectMonthViewItem();

  void previousMonthBtnAction(kit::Button& button);
  void nextMonthBtnAction(kit::Button& button);

  // The same day one calendar month before or after (clamped to the month's last day),
  // at the same time of day.
  static kit::Date previousMonth(kit::Date date);
  static kit::Date nextMonth(kit::Date date);
  // A date's month as `pattern` ("yyyy-MM", "yyyyMM") in the default time zone.
  static std::string monthText(kit::Date date, const char* pattern);

  kit::Date currentShowMonthDate() const { return m_currentShowMonthDate; }
  // 0 on the current month, down to −kMonthsBack.
  int previousNum() const { return m_previousNum; }

  // --- Parts (made on first use) -------------------------------------------------------------
  std::shared_ptr<kit::Button> previousMonthBtn();
  std::shared_ptr<kit::Button> nextMonthBtn();
  std::shared_ptr<kit::Label> currentShowMonth();

 private:
  void showMonth(kit::Date date);

  std::weak_ptr<SelectMonthViewDelegate> m_delegate;
  kit::Date m_currentShowMonthDate = kit::Date::now();
  int m_previousNum = 0;
  std::shared_ptr<kit::Button> m_previous, m_next;
  std::shared_ptr<kit::Label> m_label;
};

}  // namespace hl
