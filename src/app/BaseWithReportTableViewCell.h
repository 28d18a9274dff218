#pragma once
// A table cell that carries a report kind for its owner. Nothing in the system makes
// one. Main thread only.
#include "kit/ui/TableViewCell.h"

namespace hl {

class BaseWithReportTableViewCell : public kit::TableViewCell {
 public:
  using kit::TableViewCell::TableViewCell;

  long m_reportType = 0;
};

}  // namespace hl
