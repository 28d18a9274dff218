#pragma once
// The table of the refreshable list screens and of several feature screens: a plain
// table that can carry a pull-down refresh header and a pull-up load-more footer,
// both reporting to the owning screen. The table owns both controls and lets them go
// when it goes. Main thread only.
#include <memory>

#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/TableView.h"

namespace hl {

class SpeCommonTableView : public kit::TableView {
 public:
  // The bottom-bar flag is accepted and not used. The controller may be given later
  // (setViewController) when the table is made before its screen can be pointed at.
  SpeCommonTableView(const kit::Rect& frame, kit::TableViewStyle Style, bool withIsNeedPullDown,
                     bool withIsNeedPullUpLoadMore, bool withIsNeedBottobBar,
                     std::weak_ptr<kit::RefreshViewDelegate> withViewController = {});
  ~SpeCommonTableView() override;

  // Null when not asked for.
  const std::shared_ptr<kit::RefreshHeader>& _header() const { return m_header; }
  const std::shared_ptr<kit::LoadMoreFooter>& _footer() const { return m_footer; }

  // The screen the refresh controls report to.
  virtual void setViewController(const std::weak_ptr<kit::RefreshViewDelegate>& controller);

 protected:
  std::shared_ptr<kit::RefreshHeader> m_header;
  std::shared_ptr<kit::LoadMoreFooter> m_footer;
};

}  // namespace hl
