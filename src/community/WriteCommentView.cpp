/*
 * Builds the comment bar in three layouts and passes its taps and edits on to the screen. Each
 * factory creates the bar first and then calls the control getters, which make a control on first
 * use and add it to the view tree, so asking for a button is what puts it on the bar. The plain
 * bar's send button posts the text itself and reports the outcome through the screen and the
 * delegate. Both are held weakly and locked at each use, so a screen that has gone is skipped.
 */
#include "community/WriteCommentView.h"

#include "app/BaseViewController.h"
#include "community/TopicAnswers.h"
#include "kit/ui/Screen.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"
#include "ui/UIColorExpanded.h"

namespace hl {

namespace {

// Hex text that can't be parsed falls back to black, so callers always get a usable colour.
kit::Color commentBarHex(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::black()); }

}  // namespace

// --- Variants -----------------------------------------------------------------------------------

std::shared_ptr<WriteCommentView> WriteCommentView::initWithFrame(const kit::Rect& frame) {
  auto bar = std::make_shared<WriteCommentView>(frame, Variant::Plain);
  // The layout takes its width from the screen, not from the frame, so it suits a bar as wide as
  // the screen. At width 320 the input spans 10 to 245 and the button 250 to 310, leaving a gap of
  // 5. With a frame height of 50 both are 30 high.
  const double width = kit::Screen::mainBounds().width();
  const double height = frame.height() - 20;
  bar->sendBtn()->setFrame(kit::Rect(width - 70, 10, 60, height));
  bar->inputTextView()->setFrame(kit::Rect(10, 10, width - 70 - 5 - 10, height));
  bar->writeCommentLabel()->setFrame(kit::Rect(10, 0, 60, height));
  return bar;
}

std::shared_ptr<WriteCommentView> WriteCommentView::initWithFrameForPhoto(const kit::Rect& frame) {
  auto bar = std::make_shared<WriteCommentView>(frame, Variant::Photo);
  const double height = frame.height() - 20;
  bar->inputTextView()->setFrame(kit::Rect(10, 10, frame.width() - 20, height));
  bar->writeCommentLabel()->setFrame(kit::Rect(10, 0, frame.width() - 20, height));
  bar->setBackgroundColor(commentBarHex("#F8F8F8"));
  return bar;
}

std::shared_ptr<WriteCommentView> WriteCommentView::initWithFrameForTopic(const kit::Rect& frame) {
  auto bar = std::make_shared<WriteCommentView>(frame, Variant::Topic);
  const double height = frame.height() - 20;
  bar->allCommentBtn()->setFrame(kit::Rect(5, 0, 65, frame.height()));
  bar->inputTextView()->setFrame(kit::Rect(70, 10, frame.width() - 80, height));
  // The label sits inside the input, so x is measured from the input's edge. With a frame 320 wide
  // the input is 240 and the label 220, an inset of 10 on both sides.
  bar->writeCommentLabel()->setFrame(kit::Rect(10, 0, frame.width() - 80 - 20, height));
  return bar;
}

// --- Controls -----------------------------------------------------------------------------------

std::shared_ptr<kit::TextView> WriteCommentView::inputTextView() {
  if (!m_inputTextView) {
    m_inputTextView = std::make_shared<kit::TextView>();
    // Needs the bar to be owned by a shared_ptr already, so this getter can't be called from the
    // constructor.
    m_inputTextView->setDelegate(std::static_pointer_cast<kit::TextViewDelegate>(kit::shared_from(this)));
    m_inputTextView->setFont(kit::Font::system(18));
    m_inputTextView->setReturnKeyType(kit::ReturnKeyType::Send);
    m_inputTextView->setBorderColor(commentBarHex("#D5D5D5"));
    m_inputTextView->setBorderWidth(0.5);
    m_inputTextView->setCornerRadius(8);
    addSubview(m_inputTextView);
  }
  return m_inputTextView;
}

std::shared_ptr<kit::Label> WriteCommentView::writeCommentLabel() {
  if (!m_writeCommentLabel) {
    m_writeCommentLabel = std::make_shared<kit::Label>();
    m_writeCommentLabel->setText(kPlaceholder);
    m_writeCommentLabel->setTextColor(commentBarHex("#666666"));
    m_writeCommentLabel->setTextAlignment(kit::TextAlignment::Left);
    // The label covers the input's text area. With touches off, a tap on the placeholder reaches
    // the input below and starts editing.
    m_writeCommentLabel->setUserInteractionEnabled(false);
    // Goes through the getter, so the input is made here if it doesn't exist yet.
    inputTextView()->addSubview(m_writeCommentLabel);
  }
  return m_writeCommentLabel;
}

std::shared_ptr<kit::Button> WriteCommentView::sendBtn() {
  if (!m_sendBtn) {
    m_sendBtn = std::make_shared<kit::Button>(kit::ButtonType::Custom);
    m_sendBtn->setTitle(kSendTitle);
    m_sendBtn->setBackgroundColor(commentBarHex("#66CCFF"));
    m_sendBtn->setCornerRadius(8);
    // The bar owns the button and the button owns this action; a strong capture would form a cycle
    // and keep the bar alive.
    std::weak_ptr<kit::View> weak = weak_from_this();
    m_sendBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
      if (auto self = std::static_pointer_cast<WriteCommentView>(weak.lock())) {
        self->sendBtnAction(static_cast<kit::Button&>(sender));
      }
    });
    addSubview(m_sendBtn);
  }
  return m_sendBtn;
}

std::shared_ptr<kit::Button> WriteCommentView::allCommentBtn() {
  if (!m_allCommentBtn) {
    m_allCommentBtn = std::make_shared<kit::Button>(kit::ButtonType::Custom);
    m_allCommentBtn->setTitle(kAllCommentTitle);
    m_allCommentBtn->titleLabel()->setFont(kit::Font::system(14));
    m_allCommentBtn->setBackgroundColor(kit::Color::clear());
    // No stored login type counts as not a teacher and gives the blue title. The colour is chosen
    // once, when the button is made, and doesn't follow a later change of login type.
    const bool teacher = LoginUserUtil::userLoginSelectType().value_or("") == "1";
    m_allCommentBtn->setTitleColor(commentBarHex(teacher ? "#69D25C" : "#60CDF6"));
    std::weak_ptr<kit::View> weak = weak_from_this();
    m_allCommentBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
      if (auto self = std::static_pointer_cast<WriteCommentView>(weak.lock())) {
        self->allCommentBtnAction(static_cast<kit::Button&>(sender));
      }
    });
    addSubview(m_allCommentBtn);
  }
  return m_allCommentBtn;
}

std::shared_ptr<kit::Button> WriteCommentView::shareBtn() {
  if (!m_shareBtn) {
    m_shareBtn = std::make_shared<kit::Button>(kit::ButtonType::Custom);
    m_shareBtn->setImage(kit::Image::named("HomePage_ToolBar_Message_Normal"));
    m_shareBtn->setBackgroundColor(kit::Color::clear());
    std::weak_ptr<kit::View> weak = weak_from_this();
    m_shareBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
      if (auto self = std::static_pointer_cast<WriteCommentView>(weak.lock())) {
        self->shareBtnAction(static_cast<kit::Button&>(sender));
      }
    });
    addSubview(m_shareBtn);
  }
  return m_shareBtn;
}

// --- Actions ------------------------------------------------------------------------------------

void WriteCommentView::shareBtnAction(kit::Button& sender) {
  if (auto target = m_delegate.lock()) target->shareBtnActionWriteCommentViewDelegate(sender);
}

void WriteCommentView::allCommentBtnAction(kit::Button& sender) {
  if (auto target = m_delegate.lock()) target->allCommentBtnActionWriteCommentViewDelegate(sender);
}

void WriteCommentView::sendBtnAction(kit::Button&) {
  auto input = inputTextView();
  input->resignFirstResponder();
  auto parent = m_parentVc.lock();
  const std::string text = input->text();
  // Only a text of length zero is refused; spaces or line breaks alone are sent as typed.
  if (text.empty()) {
    if (parent) parent->showMsg(kEmptyCommentTip);
    return;
  }
  if (parent) parent->showWaitingView();
  // The answer may arrive after the bar has gone, so the callbacks hold it weakly and do nothing
  // if it can't be locked.
  std::weak_ptr<WriteCommentView> weak = std::static_pointer_cast<WriteCommentView>(shared_from_this());
  HttpConnctionManager::sharedInstance().sendTopicComment(
      m_topicId, text, "-1",
      [weak](const kit::Json& answer) {
        auto self = weak.lock();
        if (!self) return;
        auto parent = self->m_parentVc.lock();
        if (parent) parent->removeAllWaitingView();
        // The input is cleared only once the comment is taken. A refused or failed send leaves the
        // text in place for another try, and a refusal shows the answer's own message.
        if (community::topicCommentTaken(answer)) {
          self->inputTextView()->setText("");
          if (auto target = self->m_delegate.lock()) target->commentSendSuccess(community::topicAnswerText(answer, "commentNum"));
        } else if (parent) {
          parent->showMsg(community::topicAnswerText(answer, "msg"));
        }
      },
      [weak](auto&&...) {
        auto self = weak.lock();
        if (!self) return;
        if (auto parent = self->m_parentVc.lock()) parent->showError();
      });
}

void WriteCommentView::textViewDidBeginEditing(kit::TextView&) { writeCommentLabel()->setHidden(true); }

// Runs when editing ends, so a draft left in the input keeps the placeholder hidden instead of
// drawn over it.
void WriteCommentView::textViewDidEndEditing(kit::TextView& view) { writeCommentLabel()->setHidden(!view.text().empty()); }

bool WriteCommentView::shouldChangeTextInRange(kit::TextView& view, kit::TextRange range,
                                               const std::string& replacement) {
  // The delegate's answer decides whether the edit happens, which lets a screen catch the return
  // key here. Without a delegate every edit is allowed.
  if (auto target = m_delegate.lock()) return target->textViewWriteCommentViewDelegate(view, range, replacement);
  return true;
}

}  // namespace hl
