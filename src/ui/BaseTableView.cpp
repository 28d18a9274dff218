#include "ui/BaseTableView.h"

namespace hl {

void BaseTableView::touchesBegan(const kit::Touch& touch) {
  // A touch that puts a swiped row back is the table's own.
  if (indexPathForDeleteConfirmation()) kit::TableView::touchesBegan(touch);
  if (auto delegate = m_delegate.lock()) delegate->onHideBoardKey();
}

}  // namespace hl
