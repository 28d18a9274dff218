#pragma once
// The load-more footer: sits below a scroll view's content (or at the bottom of the
// view when the content is shorter) and starts refreshing when the user pulls the
// content up past the footer's height and lets go. See RefreshHeader.h for how the
// controls attach and report. Main thread only.
#include "kit/ui/RefreshHeader.h"

namespace kit {

class LoadMoreFooter : public RefreshBaseView {
 public:
  LoadMoreFooter();

 protected:
  std::string textFor(State state) const override;
  void placeInScrollView(ScrollView& scrollView) override;
  bool pulledPast(const ScrollView& scrollView) const override;
  void holdOpen(ScrollView& scrollView) override;
  void release(ScrollView& scrollView) override;

 private:
  // The offset at which the footer starts to come into view.
  static double revealOffset(const ScrollView& scrollView, double bottomInset);

  double m_addedInset = 0;  // what holdOpen added to the bottom inset
};

}  // namespace kit
