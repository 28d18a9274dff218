#pragma once
// The refreshable table whose pull-down header shows nothing (CustomRefreshHeaderView)
// in place of the normal one; it has no _header. The load-more footer is the base's.
// Main thread only.
#include "ui/CustomRefreshHeaderView.h"
#include "ui/SpeCommonTableView.h"

namespace hl {

class SpeCustomHeaderTableView : public SpeCommonTableView {
 public:
  SpeCustomHeaderTableView(const kit::Rect& frame, kit::TableViewStyle Style, bool withIsNeedPullDown,
                           bool withIsNeedPullUpLoadMore, bool withIsNeedBottobBar,
                           std::weak_ptr<kit::RefreshViewDelegate> withViewController = {});
  ~SpeCustomHeaderTableView() override;

  const std::shared_ptr<CustomRefreshHeaderView>& customHeader() const { return m_customHeader; }
  void setViewController(const std::weak_ptr<kit::RefreshViewDelegate>& controller) override;

 private:
  std::shared_ptr<CustomRefreshHeaderView> m_customHeader;
};

}  // namespace hl
