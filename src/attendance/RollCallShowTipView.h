#pragma once
// The bottom panel of the class-platform roll call: a background picture holding the
// number of chosen children (hidden while 0), a button that shows the chosen
// children, one that sends the roll call, and beside them a history button. The
// roll call that places it sets its frame.
//
// Owned by its superview; the delegate is not retained. Main thread only.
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
  // The picture panel's height.
  static constexpr double kPanelHeight = 162.5;
  static constexpr const char* kHistoryTitle = "历史查寻";

  // initWithFrame: builds the panel at once.
  explicit RollCallShowTipView(const kit::Rect& frame);

  // The number of chosen children: 0 hides it, any other shows it in decimal.
  void refreshView(int number);

  std::weak_ptr<RollCallShowTipViewDelegate> m_delegate;
  void setM_delegate(std::weak_ptr<RollCallShowTipViewDelegate> delegate) { m_delegate = std::move(delegate); }

  // --- Button actions ---------------------------------------------------------------------
  void checkInfoBtnClcikde();
  void sendBtn();
  void checkHistoryBtnClicked();

  std::shared_ptr<kit::Label> m_num;
  std::shared_ptr<kit::ImageView> background() const { return m_background; }
  std::shared_ptr<kit::Button> checkButton() const { return m_checkButton; }
  std::shared_ptr<kit::Button> sendButton() const { return m_sendButton; }
  std::shared_ptr<kit::Button> historyButton() const { return m_historyButton; }

 private:
  std::shared_ptr<kit::ImageView> m_background;
  std::shared_ptr<kit::Button> m_checkButton;
  std::shared_ptr<kit::Button> m_sendButton;
  std::shared_ptr<kit::Button> m_historyButton;
};

}  // namespace hl
