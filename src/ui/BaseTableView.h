#pragma once
// A table that hands any touch on itself to its screen as a request to put the
// keyboard away, and does not pass the touch on (a touch that puts a swiped row back
// does that too). Main thread only.
#include <memory>

#include "kit/ui/TableView.h"

namespace hl {

class BaseTableViewDelegate {
 public:
  virtual ~BaseTableViewDelegate() = default;
  virtual void onHideBoardKey() {}
};

class BaseTableView : public kit::TableView {
 public:
  using kit::TableView::TableView;

  void touchesBegan(const kit::Touch& touch) override;

  std::weak_ptr<BaseTableViewDelegate> m_delegate;
};

}  // namespace hl
