#include "ui/labelInHomeworkCell.h"

namespace hl {

labelInHomeworkCell::~labelInHomeworkCell() { m_delegate.reset(); }

void labelInHomeworkCell::touchesBegan(const kit::Touch& touch) {
  (void)touch;  // not passed on to the rich text view
  if (auto d = m_delegate.lock()) d->labelInHomeworkCellTouchedCallback();
}

}  // namespace hl
