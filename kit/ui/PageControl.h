#pragma once
// The row of page dots. A tap on its left or right half moves one page back or on
// and sends ValueChanged, as on the platform. Main thread only.
#include "kit/ui/Control.h"

namespace kit {

class PageControl : public Control {
 public:
  PageControl();
  explicit PageControl(const Rect& frame);

  int numberOfPages() const { return m_pages; }
  void setNumberOfPages(int pages);
  int currentPage() const { return m_current; }
  // Clamped to the pages.
  void setCurrentPage(int page);
  bool hidesForSinglePage() const { return m_hidesForSinglePage; }
  void setHidesForSinglePage(bool hides);
  const Color& pageIndicatorTintColor() const { return m_indicatorTint; }
  void setPageIndicatorTintColor(const Color& color) { m_indicatorTint = color; }
  const Color& currentPageIndicatorTintColor() const { return m_currentTint; }
  void setCurrentPageIndicatorTintColor(const Color& color) { m_currentTint = color; }
  // Whether the dots are drawn (hidden for a single page when asked).
  bool showsDots() const;
  Size sizeForNumberOfPages(int pages) const;

 protected:
  void touchUpInside(const Touch& touch) override;

 private:
  int m_pages = 0;
  int m_current = 0;
  bool m_hidesForSinglePage = false;
  Color m_indicatorTint = Color::white(1, 0.2);
  Color m_currentTint = Color::whiteColor();
};

}  // namespace kit
