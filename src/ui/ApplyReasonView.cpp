/*
 * Builds a pop-up panel from parts that are created, given default looks and attached to the panel
 * when first asked for. A layout method places the parts it needs and overrides their defaults, so
 * parts it does not touch are not made. Taps and the Return key lead to the action methods, which
 * call the delegate first and reset the input afterwards. The getters for the buttons and inputs
 * take a shared reference to the view, so a shared_ptr must own it before a layout runs; the
 * constructors therefore build no parts.
 */
#include "ui/ApplyReasonView.h"

#include "kit/ui/Device.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// Text that does not parse as a colour gives a transparent colour instead of an error.
kit::Color applyReasonHex(const char* text) { return Expanded::colorWithHexString(text).value_or(kit::Color::clear()); }

}  // namespace

ApplyReasonView::ApplyReasonView() : ApplyReasonView(kit::Rect()) {}

ApplyReasonView::ApplyReasonView(const kit::Rect& frame) : kit::View(frame) {
  setBackgroundColor(kit::Color::pattern("alphaBalck"));
}

// --- Parts ---------------------------------------------------------------------------------

const std::shared_ptr<kit::View>& ApplyReasonView::backgroundView() {
  // The frame is computed once, at first use, and later calls return the same panel without
  // measuring the screen again. The 300 is larger than the panel's height of 195, so the panel
  // sits above the middle: on a screen 480 points high it starts at y = 90, or at 40 on systems
  // before 7.0.
  if (!m_backgroundView) {
    const kit::Rect screen = kit::Screen::mainBounds();
    double y = (screen.height() - 300) / 2;
    if (kit::Device::systemVersionNumber() < 7.0) y -= 50;
    m_backgroundView = std::make_shared<kit::View>(kit::Rect(20, y, screen.width() - 40, 195));
    m_backgroundView->setBackgroundColor(kit::Color::whiteColor());
    m_backgroundView->setCornerRadius(8);
    m_backgroundView->setClipsToBounds(true);
    addSubview(m_backgroundView);
  }
  return m_backgroundView;
}

const std::shared_ptr<kit::Label>& ApplyReasonView::invitationInfoLabel() {
  if (!m_invitationInfoLabel) {
    m_invitationInfoLabel = std::make_shared<kit::Label>();
    m_invitationInfoLabel->setFont(kit::Font::system(16));
    m_invitationInfoLabel->setTextAlignment(kit::TextAlignment::Left);
    m_invitationInfoLabel->setText("验证消息");
    backgroundView()->addSubview(m_invitationInfoLabel);
  }
  return m_invitationInfoLabel;
}

const std::shared_ptr<kit::Label>& ApplyReasonView::remindContentLabel() {
  if (!m_remindContentLabel) {
    m_remindContentLabel = std::make_shared<kit::Label>();
    m_remindContentLabel->setFont(kit::Font::system(14));
    m_remindContentLabel->setTextAlignment(kit::TextAlignment::Left);
    m_remindContentLabel->setText("确定注销此账户");
    backgroundView()->addSubview(m_remindContentLabel);
  }
  return m_remindContentLabel;
}

const std::shared_ptr<kit::TextView>& ApplyReasonView::reasonContentTextView() {
  if (!m_reasonContentTextView) {
    m_reasonContentTextView = std::make_shared<kit::TextView>();
    m_reasonContentTextView->setBorderWidth(0.5);
    m_reasonContentTextView->setBorderColor(applyReasonHex("#D5D5D5"));
    // The view receives the input's callbacks itself and passes the end-of-editing ones on to its
    // own delegate.
    m_reasonContentTextView->setDelegate(std::static_pointer_cast<kit::TextViewDelegate>(kit::shared_from(this)));
    backgroundView()->addSubview(m_reasonContentTextView);
  }
  return m_reasonContentTextView;
}

const std::shared_ptr<kit::Button>& ApplyReasonView::cancelBtn() {
  if (!m_cancelBtn) {
    m_cancelBtn = std::make_shared<kit::Button>();
    m_cancelBtn->setBackgroundImage(kit::Image::named("roundRect-15"));
    m_cancelBtn->setTitle("取消");
    m_cancelBtn->setTitleColor(kit::Color::black());
    // The view owns the button and the button owns this closure, so a strong reference here would
    // form a cycle and the view would never be freed.
    std::weak_ptr<ApplyReasonView> weak = kit::shared_from(this);
    m_cancelBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto self = weak.lock()) self->cancelBtnAction(self->m_cancelBtn);
    });
    backgroundView()->addSubview(m_cancelBtn);
  }
  return m_cancelBtn;
}

const std::shared_ptr<kit::Button>& ApplyReasonView::sureBtn() {
  if (!m_sureBtn) {
    m_sureBtn = std::make_shared<kit::Button>();
    m_sureBtn->setBackgroundImage(kit::Image::named("roundRect-15-copy"));
    m_sureBtn->setTitle("确定");
    std::weak_ptr<ApplyReasonView> weak = kit::shared_from(this);
    m_sureBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto self = weak.lock()) self->sureBtnAction(self->m_sureBtn);
    });
    backgroundView()->addSubview(m_sureBtn);
  }
  return m_sureBtn;
}

const std::shared_ptr<kit::Button>& ApplyReasonView::backgroundBtn() {
  if (!m_backgroundBtn) {
    m_backgroundBtn = std::make_shared<kit::Button>();
    m_backgroundBtn->setBackgroundColor(kit::Color::clear());
    std::weak_ptr<ApplyReasonView> weak = kit::shared_from(this);
    m_backgroundBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto self = weak.lock()) self->backgroundBtnAction();
    });
    // Behind the panel, so only taps outside it reach the button.
    const std::shared_ptr<kit::View>& panel = backgroundView();
    // The getter has already added the panel as a subview, which gives the button a sibling to be
    // placed under.
    insertSubviewBelow(m_backgroundBtn, panel.get());
  }
  return m_backgroundBtn;
}

const std::shared_ptr<kit::TextField>& ApplyReasonView::modelNameTextField() {
  if (!m_modelNameTextField) {
    m_modelNameTextField = std::make_shared<kit::TextField>();
    m_modelNameTextField->setFont(kit::Font::system(16));
    m_modelNameTextField->setTextColor(kit::Color::rgba(1, 0, 0));
    m_modelNameTextField->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(kit::shared_from(this)));
    backgroundView()->addSubview(m_modelNameTextField);
  }
  return m_modelNameTextField;
}

// --- Layouts -------------------------------------------------------------------------------

void ApplyReasonView::placeButtonPair(double panelWidth, double top) {
  // The 220 is two buttons of 110 points. For a panel 280 points wide the gap is 20: cancel covers
  // 20 to 130 and confirm 150 to 260, which leaves 20 at the right edge.
  const double gap = (panelWidth - 220) / 3;
  cancelBtn()->setFrame(kit::Rect(gap, top, 110, 35));
  sureBtn()->setFrame(kit::Rect(panelWidth - gap - 110, top, 110, 35));
}

// Relies on the panel frame, title text and button images that the getters set by default, and
// does not restore them if another layout has changed them on the same view.
void ApplyReasonView::creatApplyReasonViewItem() {
  backgroundView()->setBackgroundColor(kit::Color::whiteColor());
  // The bounds are read at this moment, so the view needs its final size before a layout runs;
  // otherwise the button does not cover the area around the panel.
  backgroundBtn()->setFrame(bounds());
  const double w = backgroundView()->frame().width();
  invitationInfoLabel()->setFrame(kit::Rect(15, 0, 100, 35));
  reasonContentTextView()->setFrame(kit::Rect(10, 35, w - 20, 100));
  // The input ends at y = 135, so the buttons start at 148 and end at 183, 12 points above the
  // bottom of the default panel.
  placeButtonPair(w, reasonContentTextView()->frame().maxY() + 13);
}

void ApplyReasonView::creatSaveModelViewItem() {
  backgroundView()->setBackgroundColor(kit::Color::whiteColor());
  backgroundBtn()->setFrame(bounds());
  const kit::Rect screen = kit::Screen::mainBounds();
  backgroundView()->setBackgroundColor(applyReasonHex("#FAF9F7"));
  backgroundView()->setFrame(kit::Rect(20, (screen.height() - 300) / 2, screen.width() - 40, 135));
  const double w = backgroundView()->frame().width();
  const kit::Color grey = applyReasonHex("#5A5A5A");
  invitationInfoLabel()->setText("请输入模板名称");
  invitationInfoLabel()->setTextColor(grey);
  invitationInfoLabel()->setFrame(kit::Rect(15, 0, 150, 35));
  // The template name is typed into the same text view as a reason, here 40 points high instead of
  // 100. Confirming therefore hands the name to the delegate in the same way.
  reasonContentTextView()->setFrame(kit::Rect(10, 35, w - 20, 40));
  placeButtonPair(w, reasonContentTextView()->frame().maxY() + 13);
  // The getters set their default images only when they create a button, so these replacements
  // stay in place on later calls.
  sureBtn()->setBackgroundImage(kit::Image::named("save_template_button_sure_image"));
  cancelBtn()->setBackgroundImage(kit::Image::named("save_template_button_concel_image"));
  sureBtn()->setTitleColor(grey);
  cancelBtn()->setTitleColor(grey);
}

// Stacks the parts in a panel of 140 points without an input: title from 15 to 35, question from
// 35 to 55, cancel from 60 to 100 and confirm from 100 to 140. Unlike the default frame, this one
// is centred on the screen's height.
void ApplyReasonView::creatLogoutViewItem() {
  backgroundView()->setBackgroundColor(kit::Color::whiteColor());
  backgroundBtn()->setFrame(bounds());
  const kit::Rect screen = kit::Screen::mainBounds();
  backgroundView()->setFrame(kit::Rect(60, (screen.height() - 140) / 2, screen.width() - 120, 140));
  const double w = backgroundView()->frame().width();
  const kit::Color grey = applyReasonHex("#5A5A5A");

  invitationInfoLabel()->setText("提示");
  invitationInfoLabel()->setFont(kit::Font::boldSystem(18));
  invitationInfoLabel()->setTextAlignment(kit::TextAlignment::Center);
  invitationInfoLabel()->setTextColor(grey);
  invitationInfoLabel()->setFrame(kit::Rect(0, 15, w, 20));

  remindContentLabel()->setText("确定注销此账户");
  remindContentLabel()->setTextAlignment(kit::TextAlignment::Center);
  remindContentLabel()->setFrame(kit::Rect(0, 35, w, 20));

  cancelBtn()->setFrame(kit::Rect(0, 60, w, 40));
  cancelBtn()->setBackgroundImage(nullptr);
  cancelBtn()->setTitleColor(kit::Color::black());

  // The line has no getter, so it is made here. The check lets the layout run again without adding
  // a second line.
  if (!m_line) {
    m_line = std::make_shared<kit::View>();
    backgroundView()->addSubview(m_line);
  }
  // Lies on the border between the buttons, where cancel ends (60 + 40 = 100) and confirm begins.
  m_line->setFrame(kit::Rect(0, 100, w, 0.5));
  m_line->setBackgroundColor(applyReasonHex("#BCBCBC"));

  sureBtn()->setFrame(kit::Rect(0, 100, w, 40));
  sureBtn()->setBackgroundImage(nullptr);
  sureBtn()->setTitleColor(applyReasonHex("#69D25C"));
}

// --- Actions --------------------------------------------------------------------------------

void ApplyReasonView::sureBtnAction(const std::shared_ptr<kit::Button>& sender) {
  // The delegate may release the last outside reference to the view during the call; this one
  // keeps the view alive until the method returns.
  auto keep = kit::shared_from(this);
  // Must come before clearInput, because the delegate reads the text from the input itself. The
  // getter makes the input if the layout did not, as with logging out, so the delegate still gets
  // a valid reference.
  if (auto d = delegate.lock()) d->sureBtnActionApplyReasonViewDelegate(sender, *reasonContentTextView());
  endEditing(true);
  clearInput();
}

void ApplyReasonView::cancelBtnAction(const std::shared_ptr<kit::Button>& sender) {
  auto keep = kit::shared_from(this);
  if (auto d = delegate.lock()) d->cancelBtnActionApplyReasonViewDelegate(sender);
  // Editing ends before the text is cleared, so a delegate told about the end of editing can still
  // read what was typed.
  endEditing(true);
  clearInput();
}

// A tap outside the panel is not a cancel: the delegate's cancel method is not called and the
// typed text stays.
void ApplyReasonView::backgroundBtnAction() { endEditing(true); }

void ApplyReasonView::clearInput() {
  // Tests the member instead of calling the getter, so cancelling a panel without an input does
  // not create one.
  if (m_reasonContentTextView) m_reasonContentTextView->setText("");
}

// --- Input delegate -------------------------------------------------------------------------

bool ApplyReasonView::shouldChangeTextInRange(kit::TextView& view, kit::TextRange range,
                                              const std::string& replacement) {
  (void)view;
  (void)range;
  // The replacement must be exactly one line break; pasted text with a line break among other
  // characters is let in.
  if (replacement == "\n") {
    // Return confirms instead of starting a new line.
    sureBtnAction(nullptr);
    // The input has just been cleared, and accepting the change would put a line break into it.
    return false;
  }
  return true;
}

bool ApplyReasonView::textViewShouldEndEditing(kit::TextView& view) {
  // The delegate can refuse to end editing by returning false. With no delegate, or one already
  // destroyed, editing may end.
  if (auto d = delegate.lock()) return d->textViewShouldEndEditingApplyReasonViewDelegate(view);
  return true;
}

void ApplyReasonView::textViewDidEndEditing(kit::TextView& view) {
  if (auto d = delegate.lock()) d->textViewDidEndEditingApplyReasonViewDelegate(view);
}

bool ApplyReasonView::textFieldShouldEndEditing(kit::TextField& field) {
  if (auto d = delegate.lock()) return d->textFieldShouldEndEditingApplyReasonView(field);
  return true;
}

void ApplyReasonView::textFieldDidEndEditing(kit::TextField& field) {
  if (auto d = delegate.lock()) d->textFieldDidEndEditingApplyReasonView(field);
}

}  // namespace hl
