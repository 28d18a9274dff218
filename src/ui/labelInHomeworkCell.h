#pragma once
// The last-message line of the message centre: a rich text view that reports a tap
// to its delegate instead of handling it (links in it are not followed). Main thread.
#include <memory>

#include "ui/RichTextView.h"

namespace hl {

class labelInHomeworkCellDelegate {
 public:
  virtual ~labelInHomeworkCellDelegate() = default;
  // Optional.
  virtual void labelInHomeworkCellTouchedCallback() {}
};

class labelInHomeworkCell : public RichTextView {
 public:
  using RichTextView::RichTextView;
  ~labelInHomeworkCell() override;

  void touchesBegan(const kit::Touch& touch) override;

  std::weak_ptr<labelInHomeworkCellDelegate> m_delegate;  // not retained
};

}  // namespace hl
