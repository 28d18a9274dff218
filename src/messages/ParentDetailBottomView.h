#pragma once
// The bar of buttons at the bottom of the message details, the office mailbox and
// the parent score page. One fill method per layout: reply and call, vote, the
// sent/received box switch, and the two score tests with the proportion strip.
// The owner sets the frame first; the layouts read the bar's own size. Only the
// score layout keeps a state (which test is selected); the box switch's selection
// belongs to the list screen. Main thread.
#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace hl {

class ParentDetailBottomViewDelegate {
 public:
  virtual ~ParentDetailBottomViewDelegate() = default;
  virtual void replyBtnActionDelegate(kit::Button& button) { (void)button; }
  virtual void callPhoneBtnActionDelegate(kit::Button& button) { (void)button; }
  virtual void joinVoteBtnActionDelegate(kit::Button& button) { (void)button; }
  virtual void dailyExamBtnActionDelegate(kit::Button& button) { (void)button; }
  virtual void phaseExamBtnActionDelegate(kit::Button& button) { (void)button; }
};

class ParentDetailBottomView : public kit::View {
 public:
  using kit::View::View;

  std::shared_ptr<ParentDetailBottomViewDelegate> delegate() const { return m_delegate.lock(); }
  void setDelegate(std::weak_ptr<ParentDetailBottomViewDelegate> delegate) { m_delegate = std::move(delegate); }

  void creatParentDetailBottomViewItem();
  void creatParentBottomVoteItem();
  void creatOfficeMessageListBottomViewItem();
  void creatPScoreShowViewItem();

  bool isSelectDailyBtn() const { return m_isSelectDailyBtn; }
  void setIsSelectDailyBtn(bool daily);
  // "回复" and "拨打电话" act on a loaded message: until one is there (and after its
  // load was refused or failed) the owner shows them inactive, their titles dimmed,
  // and a tap on them reaches nothing.
  void setReplyAndCallEnabled(bool enabled);

  void replyBtnAction(kit::Button& button);
  void callPhoneBtnAction(kit::Button& button);
  void joinVoteBtnAction(kit::Button& button);
  void dailyExamBtnAction(kit::Button& button);
  void phaseExamBtnAction(kit::Button& button);

  std::shared_ptr<kit::Button> replyBtn();
  std::shared_ptr<kit::Button> callPhoneBtn();
  std::shared_ptr<kit::Button> joinVoteBtn();
  std::shared_ptr<kit::Button> dailyExamBtn();
  std::shared_ptr<kit::Button> phaseExamBtn();
  std::shared_ptr<kit::View> childrenScoreProportionView();
  std::shared_ptr<kit::ImageView> whiteDotImage();
  std::shared_ptr<kit::Label> childrenScoreProportionlabel();

 private:
  using Handler = void (ParentDetailBottomView::*)(kit::Button&);
  std::shared_ptr<kit::Button> makeButton(Handler handler);
  std::shared_ptr<kit::Button> filledButton(const char* title, const char* hex, Handler handler);
  std::shared_ptr<kit::Button> examButton(const char* title, Handler handler);

  std::weak_ptr<ParentDetailBottomViewDelegate> m_delegate;
  bool m_isSelectDailyBtn = false;
  std::shared_ptr<kit::Button> m_reply, m_call, m_vote, m_daily, m_phase;
  std::shared_ptr<kit::View> m_strip;
  std::shared_ptr<kit::ImageView> m_dot;
  std::shared_ptr<kit::Label> m_proportionLabel;
};

}  // namespace hl
