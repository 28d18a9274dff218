#include "ui/BaseTableView.h"

namespace hl {

void BaseTableView::touchesBegan(const kit::Touch& touch) {
  (void)touch;
  if (auto delegate = m_delegate.lock()) delegate->onHideBoardKey();
}

}  // namespace hl
