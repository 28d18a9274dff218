#pragma once
// The comment bar of the feed screens (the variant made by initWithFrameForPhoto:):
// a bordered input with its placeholder label over it, on a light grey strip. The
// owning screen handles the text through the input's delegate. Main thread only.
#include <memory>

#include "kit/ui/Label.h"
#include "kit/ui/TextView.h"
#include "kit/ui/View.h"

namespace kit {
class ViewController;
}

namespace hl {

class WriteCommentViewDelegate {
 public:
  virtual ~WriteCommentViewDelegate() = default;
};

class WriteCommentView : public kit::View {
 public:
  // initWithFrameForPhoto:
  static std::shared_ptr<WriteCommentView> initWithFrameForPhoto(const kit::Rect& frame);
  explicit WriteCommentView(const kit::Rect& frame) : kit::View(frame) {}

  const std::shared_ptr<kit::TextView>& inputTextView() const { return m_inputTextView; }
  const std::shared_ptr<kit::Label>& writeCommentLabel() const { return m_writeCommentLabel; }
  void setParentVc(std::weak_ptr<kit::ViewController> parent) { m_parentVc = std::move(parent); }
  void setDelegate(std::weak_ptr<WriteCommentViewDelegate> delegate) { m_delegate = std::move(delegate); }

 private:
  std::shared_ptr<kit::TextView> m_inputTextView;
  std::shared_ptr<kit::Label> m_writeCommentLabel;
  std::weak_ptr<kit::ViewController> m_parentVc;
  std::weak_ptr<WriteCommentViewDelegate> m_delegate;
};

}  // namespace hl
