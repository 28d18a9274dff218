#pragma once
// An older logout question: a title and a content label (made on first use) and
// places for a confirm and a cancel button. Nothing creates it.
//
// Owned by the view that would hold it. Main thread only.
#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace hl {

class LoginOutInquiryView : public kit::View {
 public:
  using kit::View::View;

  std::shared_ptr<kit::Label> titleLabel();
  std::shared_ptr<kit::Label> contentLabel();

  std::shared_ptr<kit::Button> confirmBtn;
  std::shared_ptr<kit::Button> cancelBtn;

 private:
  std::shared_ptr<kit::Label> makeLabel();

  std::shared_ptr<kit::Label> m_titleLabel;
  std::shared_ptr<kit::Label> m_contentLabel;
};

}  // namespace hl
