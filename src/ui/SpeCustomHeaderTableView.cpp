#include "ui/SpeCustomHeaderTableView.h"

namespace hl {

SpeCustomHeaderTableView::SpeCustomHeaderTableView(const kit::Rect& frame, kit::TableViewStyle Style,
                                                   bool withIsNeedPullDown, bool withIsNeedPullUpLoadMore,
                                                   bool withIsNeedBottobBar,
                                                   std::weak_ptr<kit::RefreshViewDelegate> withViewController)
    : SpeCommonTableView(frame, Style, false, withIsNeedPullUpLoadMore, withIsNeedBottobBar, withViewController) {
  if (withIsNeedPullDown) {
    m_customHeader = std::make_shared<CustomRefreshHeaderView>();
    addSubview(m_customHeader);
    m_customHeader->setDelegate(withViewController);
  }
}

SpeCustomHeaderTableView::~SpeCustomHeaderTableView() { m_customHeader.reset(); }

void SpeCustomHeaderTableView::setViewController(const std::weak_ptr<kit::RefreshViewDelegate>& controller) {
  SpeCommonTableView::setViewController(controller);
  if (m_customHeader) m_customHeader->setDelegate(controller);
}

}  // namespace hl
