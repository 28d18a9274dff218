#pragma once
// The bar below the class-platform roll call's grid: a background picture, the number
// of chosen children (hidden while none is chosen) and three buttons — the chosen
// children, send, history — whose taps go to the delegate.
//
// Owned by the roll-call screen's view; the delegate is not retained. Main thread only.
#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace hl {

class RollCallShowTipViewDelegate {
 public:
  virtual ~RollCallShowTipViewDelegate() = default;
  virtual void OnCheckSelectedStudentsInfo() = 0;
  virtual void OnSendRollcall() = 0;
  virtual void OnCheckHistory() = 0;
};

class RollCallShowTipView : public kit::View {
 public:
  // initWithFrame:
  explicit RollCallShowTipView(const kit::Rect& frame);

  // Shows `count`; the number is hidden while it is 0.
  void refreshView(int count);

  // The three buttons' actions.
  void checkInfoBtnClcikde();
  void sendBtn();
  void checkHistoryBtnClicked();

  std::shared_ptr<kit::Label> m_num;
  std::weak_ptr<RollCallShowTipViewDelegate> m_delegate;

  std::shared_ptr<kit::Button> checkButton() const { return m_checkBtn; }
  std::shared_ptr<kit::Button> sendButton() const { return m_sendBtn; }
  std::shared_ptr<kit::Button> historyButton() const { return m_historyBtn; }

 private:
  std::shared_ptr<kit::ImageView> m_background;
  std::shared_ptr<kit::Button> m_checkBtn;
  std::shared_ptr<kit::Button> m_sendBtn;
  std::shared_ptr<kit::Button> m_historyBtn;
};

}  // namespace hl
