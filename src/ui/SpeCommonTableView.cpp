#include "ui/SpeCommonTableView.h"

namespace hl {

SpeCommonTableView::SpeCommonTableView(const kit::Rect& frame, kit::TableViewStyle Style, bool withIsNeedPullDown,
                                       bool withIsNeedPullUpLoadMore, bool withIsNeedBottobBar,
                                       std::weak_ptr<kit::RefreshViewDelegate> withViewController)
    : kit::TableView(frame, Style) {
  (void)withIsNeedBottobBar;
  if (withIsNeedPullDown) {
    m_header = std::make_shared<kit::RefreshHeader>();
    addSubview(m_header);
  }
  if (withIsNeedPullUpLoadMore) {
    m_footer = std::make_shared<kit::LoadMoreFooter>();
    addSubview(m_footer);
  }
  SpeCommonTableView::setViewController(withViewController);
}

SpeCommonTableView::~SpeCommonTableView() {
  m_header.reset();
  m_footer.reset();
}

void SpeCommonTableView::setViewController(const std::weak_ptr<kit::RefreshViewDelegate>& controller) {
  if (m_header) m_header->setDelegate(controller);
  if (m_footer) m_footer->setDelegate(controller);
}

}  // namespace hl
