/*
 * Builds the buttons and labels of the bar on demand and arranges them in one of several layouts.
 * Each getter creates its view on first call, adds it to its parent and returns the same one
 * afterwards, so a layout only sets frames, titles and selection. A tap runs through the handler
 * given to makeButton into a method of the bar, which passes it to the weakly held delegate; the
 * two score handlers update the selection first. Layouts read the bounds when called, so the frame
 * must be set before them.
 */
#include "messages/ParentDetailBottomView.h"

#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// Text that does not parse as a colour gives a clear one instead of an error.
kit::Color bottomBarColour(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

}  // namespace

std::shared_ptr<kit::Button> ParentDetailBottomView::makeButton(Handler handler) {
  auto button = std::make_shared<kit::Button>();
  // The bar holds the button and the button holds this action, so a strong pointer here would form
  // a cycle and keep the bar alive. The bar must already be owned by a shared_ptr, otherwise the
  // weak pointer is empty and taps do nothing.
  std::weak_ptr<kit::View> weakSelf = weak_from_this();
  button->addAction(kit::controlEvent::TouchUpInside, [this, weakSelf, handler](kit::Control& sender) {
    if (weakSelf.lock()) (this->*handler)(static_cast<kit::Button&>(sender));
  });
  addSubview(button);
  return button;
}

std::shared_ptr<kit::Button> ParentDetailBottomView::filledButton(const char* title, const char* hex, Handler handler) {
  auto button = makeButton(handler);
  button->setImage(nullptr);
  button->setImage(nullptr, kit::controlState::Selected);
  button->setBackgroundColor(bottomBarColour(hex));
  button->setTitle(title);
  button->setTitleColor(kit::Color::whiteColor());
  return button;
}

std::shared_ptr<kit::Button> ParentDetailBottomView::examButton(const char* title, Handler handler) {
  auto button = makeButton(handler);
  button->setBackgroundColor(kit::Color::clear());
  button->setTitle(title);
  button->setTitleColor(bottomBarColour("#787878"));
  button->setTitleColor(bottomBarColour("#60CDF6"), kit::controlState::Selected);
  return button;
}

std::shared_ptr<kit::Button> ParentDetailBottomView::replyBtn() {
  // Asking for the button is enough to put it in the bar, without a frame until a layout sets one.
  if (!m_reply) m_reply = filledButton("回复", "#66CCFF", &ParentDetailBottomView::replyBtnAction);
  return m_reply;
}
std::shared_ptr<kit::Button> ParentDetailBottomView::callPhoneBtn() {
  if (!m_call) m_call = filledButton("拨打电话", "#66CCFF", &ParentDetailBottomView::callPhoneBtnAction);
  return m_call;
}
std::shared_ptr<kit::Button> ParentDetailBottomView::joinVoteBtn() {
  if (!m_vote) m_vote = filledButton("参与投票", "#34ACD9", &ParentDetailBottomView::joinVoteBtnAction);
  return m_vote;
}
std::shared_ptr<kit::Button> ParentDetailBottomView::dailyExamBtn() {
  if (!m_daily) m_daily = examButton("日常性测试", &ParentDetailBottomView::dailyExamBtnAction);
  return m_daily;
}
std::shared_ptr<kit::Button> ParentDetailBottomView::phaseExamBtn() {
  if (!m_phase) m_phase = examButton("阶段性测试", &ParentDetailBottomView::phaseExamBtnAction);
  return m_phase;
}
std::shared_ptr<kit::View> ParentDetailBottomView::childrenScoreProportionView() {
  if (!m_strip) {
    m_strip = std::make_shared<kit::View>();
    m_strip->setBackgroundColor(bottomBarColour("#60CDF6"));
    addSubview(m_strip);
  }
  return m_strip;
}
std::shared_ptr<kit::ImageView> ParentDetailBottomView::whiteDotImage() {
  if (!m_dot) {
    m_dot = std::make_shared<kit::ImageView>();
    m_dot->setBackgroundColor(kit::Color::clear());
    m_dot->setImage(kit::Image::named("pscore_show_dot_image"));
    // The dot is a child of the strip, as is the label below, so their frames count from the
    // strip's corner and both move with it.
    childrenScoreProportionView()->addSubview(m_dot);
  }
  return m_dot;
}
std::shared_ptr<kit::Label> ParentDetailBottomView::childrenScoreProportionlabel() {
  if (!m_proportionLabel) {
    m_proportionLabel = std::make_shared<kit::Label>();
    m_proportionLabel->setBackgroundColor(kit::Color::clear());
    m_proportionLabel->setTextColor(kit::Color::whiteColor());
    m_proportionLabel->setTextAlignment(kit::TextAlignment::Left);
    m_proportionLabel->setFont(kit::Font::system(14));
    childrenScoreProportionView()->addSubview(m_proportionLabel);
  }
  return m_proportionLabel;
}

void ParentDetailBottomView::setReplyAndCallEnabled(bool enabled) {
  // The getters create both buttons when needed, so this may be called before the layout; the
  // layout leaves the enabled state alone.
  for (const auto& button : {replyBtn(), callPhoneBtn()}) {
    button->setTitleColor(kit::Color::white(1, 0.45), kit::controlState::Disabled);
    button->setEnabled(enabled);
  }
}

// --- Layouts -------------------------------------------------------------------------------------

void ParentDetailBottomView::creatParentDetailBottomViewItem() {
  const double w = bounds().size.width;
  const double h = bounds().size.height;
  // The halves leave a gap of one point in the middle: at width 320 the left button covers 0 to
  // 159.5 and the right one 160.5 to 320.
  replyBtn()->setFrame(kit::Rect(0, 0, w / 2 - 0.5, h));
  callPhoneBtn()->setFrame(kit::Rect(w / 2 + 0.5, 0, w / 2 - 0.5, h));
}

void ParentDetailBottomView::creatParentBottomVoteItem() {
  const double w = bounds().size.width;
  const double h = bounds().size.height;
  joinVoteBtn()->setFrame(kit::Rect(20, 5, w - 40, h - 10));
}

void ParentDetailBottomView::creatOfficeMessageListBottomViewItem() {
  // The box switch reuses the reply and call buttons with new titles and images, so its taps still
  // reach the delegate as replyBtnActionDelegate (sent) and callPhoneBtnActionDelegate (received).
  creatParentDetailBottomViewItem();
  const kit::Color grey = bottomBarColour("#787878");
  for (const auto& button : {replyBtn(), callPhoneBtn()}) {
    button->setBackgroundImage(kit::Image::named("officeMessage_send_recieve_normal"));
    button->setBackgroundImage(kit::Image::named("officeMessage_send_recieve_press"), kit::controlState::Selected);
    button->setTitleColor(grey);
    button->setTitleColor(kit::Color::whiteColor(), kit::controlState::Selected);
  }
  replyBtn()->setTitle("发件箱");
  callPhoneBtn()->setTitle("收件箱");
  // Only the starting selection is set here; the tap handlers of these two buttons do not change
  // it.
  replyBtn()->setSelected(true);
  callPhoneBtn()->setSelected(false);
}

void ParentDetailBottomView::creatPScoreShowViewItem() {
  const double w = bounds().size.width;
  const double h = bounds().size.height;
  // The bottom 30 points belong to the strip. In a bar of 320 by 120 the test buttons are 90 high
  // and the strip starts at 90.
  dailyExamBtn()->setFrame(kit::Rect(0, 0, w / 2 - 0.5, h - 30));
  dailyExamBtn()->setSelected(true);
  phaseExamBtn()->setFrame(kit::Rect(w / 2, 0, w / 2 - 0.5, h - 30));
  phaseExamBtn()->setSelected(false);
  // The divider stays 12 points clear at both ends: with a height of 120 it runs from 12 to 78,
  // above the strip at 90. No field holds it, so a second call of this layout would add another
  // line.
  auto line = std::make_shared<kit::ImageView>(kit::Rect(w / 2 - 0.5, 12, 1, h - 54));
  line->setBackgroundColor(bottomBarColour("#BCBCBC"));
  addSubview(line);
  childrenScoreProportionView()->setFrame(kit::Rect(0, h - 30, kit::Screen::mainBounds().size.width, 30));
  whiteDotImage()->setFrame(kit::Rect(15, 10, 12, 12));
  // The label starts after the dot's left margin of 15, its width of 12 and a space of 10, at 37.
  childrenScoreProportionlabel()->setFrame(kit::Rect(15 + 12 + 10, 0, w - 80, 30));
  // Set directly to match the selection made above. If it stayed false, the first tap on the phase
  // test would find no change in setIsSelectDailyBtn and leave the daily button selected.
  m_isSelectDailyBtn = true;
}

void ParentDetailBottomView::setIsSelectDailyBtn(bool daily) {
  // With no change the buttons already show the right selection, so nothing is touched.
  if (daily == m_isSelectDailyBtn) return;
  m_isSelectDailyBtn = daily;
  dailyExamBtn()->setSelected(daily);
  phaseExamBtn()->setSelected(!daily);
}

// --- Actions -------------------------------------------------------------------------------------

void ParentDetailBottomView::replyBtnAction(kit::Button& button) {
  // delegate() locks the weak pointer for the length of the call; once the delegate is gone the
  // tap is dropped.
  if (auto d = delegate()) d->replyBtnActionDelegate(button);
}
void ParentDetailBottomView::callPhoneBtnAction(kit::Button& button) {
  if (auto d = delegate()) d->callPhoneBtnActionDelegate(button);
}
void ParentDetailBottomView::joinVoteBtnAction(kit::Button& button) {
  if (auto d = delegate()) d->joinVoteBtnActionDelegate(button);
}
void ParentDetailBottomView::dailyExamBtnAction(kit::Button& button) {
  // The selection changes before the delegate is told, so isSelectDailyBtn already gives the new
  // test inside the callback. A tap on the selected test changes nothing but is still reported.
  setIsSelectDailyBtn(true);
  if (auto d = delegate()) d->dailyExamBtnActionDelegate(button);
}
void ParentDetailBottomView::phaseExamBtnAction(kit::Button& button) {
  setIsSelectDailyBtn(false);
  if (auto d = delegate()) d->phaseExamBtnActionDelegate(button);
}

}  // namespace hl
