/*
 * Runs the form on which a parent asks leave for the current child: two date panels, a reason with
 * a character count, and a submit button. Panels, pickers and the text view are built by their
 * accessors on first use, and building a panel or the text view also fills the label members, so
 * setItemFrame must run before those labels are touched. A picked date is written to its label,
 * and submitting reads the labels back. Control actions hold the page weakly, request callbacks
 * strongly. After success an alert is shown, and its button closes the page.
 */
#include "attendance/ParentLeaveViewController.h"

#include <algorithm>
#include <tuple>

#include "kit/foundation/Date.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextInputMode.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"
#include "ui/UITextViewLengthRestrain.h"

namespace hl {
namespace {

kit::Color leaveHex(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

// The dashed form is for the labels; settingBtnClicked takes the dashes out again, so "2024-03-05"
// is sent as "20240305". A change of pattern here changes what is sent.
std::string leaveDayText(kit::Date date) { return kit::DateFormatter("yyyy-MM-dd").format(date); }

// Works on its own copy, so the caller's text keeps its characters. remove only shifts the kept
// ones forward; erase then cuts the leftover tail.
std::string leaveWithout(std::string text, char c) {
  text.erase(std::remove(text.begin(), text.end(), c), text.end());
  return text;
}

}  // namespace

void ParentLeaveViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  view()->setBackgroundColor(kit::Color::whiteColor());
  // Creates the panels through their accessors. The two date labels written next are null until
  // this has run.
  setItemFrame();
  const std::string today = leaveDayText(kit::Date::now());
  // Both labels start at today, so submitting without opening a picker asks for leave from today
  // to today.
  leaveBeginTimeShowLabel->setText(today);
  leaveEndTimeShowLabel->setText(today);
  const double W = kit::Screen::mainBounds().width();
  if (m_rightBtn) {
    m_rightBtn->setFrame(kit::Rect(W - 60, kBarHeight - 44, 50, 44));
    m_rightBtn->setBackgroundImage(nullptr);
    m_rightBtn->setTitle(kSubmit);
    m_rightBtn->setHidden(false);
  }
}

void ParentLeaveViewController::setItemFrame() {
  const double W = kit::Screen::mainBounds().width();
  // The panels leave a gap of 30 for the arrow. At a width of 375 each is 172.5 wide, the second
  // starts at 202.5, and the arrow fills 172.5 to 202.5.
  const double panelWidth = (W - 30) / 2;
  leaveBeginTimeView()->setFrame(kit::Rect(0, 74, panelWidth, 85));
  leaveEndTimeView()->setFrame(kit::Rect((W + 30) / 2, 74, panelWidth, 85));
  // The tuples copy the pointers at this moment, so both panels must already have been made by the
  // two calls above.
  for (const auto& [button, title, date] :
       {std::tuple{leaveBeginTimeBtn, leaveBeginTimeLabel, leaveBeginTimeShowLabel},
        std::tuple{leaveEndTimeBtn, leaveEndTimeLabel, leaveEndTimeShowLabel}}) {
    button->setFrame(kit::Rect(0, 0, panelWidth, 85));
    title->setFrame(kit::Rect(20, 20, panelWidth - 15, 20));
    date->setFrame(kit::Rect(20, 40, panelWidth - 10, 30));
  }
  // This call also makes the placeholder and the count label, which are placed below; framing them
  // earlier would go through null pointers.
  auto reason = leaveReasonTextView();
  reason->setFrame(kit::Rect(15, 159, W - 30, 140));
  currentContentNumberlabel->setFrame(kit::Rect(15, reason->frame().maxY() + 5, W - 30, 20));
  // 85 / 2.0 keeps the half point that integer division would drop: 74 + 42.5 - 15 = 101.5 centres
  // the arrow on the panels.
  leaveArrowImage->setFrame(kit::Rect(W / 2 - 15, 74 + 85 / 2.0 - 15, 30, 30));
  textViewRemind->setFrame(kit::Rect(10, 10, 120, 20));
}

// --- Views ----------------------------------------------------------------------------------------

std::shared_ptr<kit::View> ParentLeaveViewController::makePanel(bool first) {
  auto panel = std::make_shared<kit::View>(kit::Rect());
  panel->setBackgroundColor(kit::Color::clear());
  auto button = std::make_shared<kit::Button>(kit::Rect());
  button->setBackgroundColor(kit::Color::clear());
  // The page owns the button through its views, and the button owns this action. A strong pointer
  // here would close a circle and keep the page alive for good.
  std::weak_ptr<ParentLeaveViewController> weak = shared_from(this);
  button->addAction(kit::controlEvent::TouchUpInside, [weak, first](kit::Control& sender) {
    auto self = weak.lock();
    if (!self) return;
    auto& b = static_cast<kit::Button&>(sender);
    if (first) {
      self->leaveBeginTimeBtnAction(b);
    } else {
      self->leaveEndTimeBtnAction(b);
    }
  });
  auto title = std::make_shared<kit::Label>(kit::Rect());
  title->setText(first ? "请假开始时间" : "请假结束时间");
  title->setTextColor(leaveHex("#AEA7A7"));
  title->setFont(kit::Font::system(14));
  title->setTextAlignment(kit::TextAlignment::Left);
  auto date = std::make_shared<kit::Label>(kit::Rect());
  date->setTextColor(leaveHex("#4F4F4F"));
  date->setFont(kit::Font::boldSystem(24));
  panel->addSubview(title);
  panel->addSubview(date);
  // Added last so that it lies above the two labels; with the panel's full size it takes a tap
  // anywhere on the panel.
  panel->addSubview(button);
  (first ? leaveBeginTimeBtn : leaveEndTimeBtn) = button;
  (first ? leaveBeginTimeLabel : leaveEndTimeLabel) = title;
  (first ? leaveBeginTimeShowLabel : leaveEndTimeShowLabel) = date;
  view()->addSubview(panel);
  // Both panels are built here, so the test keeps the second from adding another arrow.
  if (!leaveArrowImage) {
    leaveArrowImage = std::make_shared<kit::ImageView>(kit::Rect());
    leaveArrowImage->setImage(kit::Image::named("parent_leave_view_arrow_image"));
    view()->addSubview(leaveArrowImage);
  }
  return panel;
}

std::shared_ptr<kit::View> ParentLeaveViewController::leaveBeginTimeView() {
  if (!m_beginView) m_beginView = makePanel(true);
  return m_beginView;
}

std::shared_ptr<kit::View> ParentLeaveViewController::leaveEndTimeView() {
  if (!m_endView) m_endView = makePanel(false);
  return m_endView;
}

std::shared_ptr<kit::DatePicker> ParentLeaveViewController::makePicker(bool first) {
  const kit::Rect screen = kit::Screen::mainBounds();
  // Both pickers take the same strip at the bottom of the screen, which is why opening one has to
  // hide the other.
  auto picker = std::make_shared<kit::DatePicker>(kit::Rect(0, screen.height() - 216, screen.width(), 216));
  picker->setDatePickerMode(kit::DatePicker::Mode::Date);
  picker->setBackgroundColor(leaveHex("#BCBCBC"));
  const kit::Date now = kit::Date::now();
  picker->setDate(now);
  // Keeps days before today from being picked.
  picker->setMinimumDate(now);
  // Starts hidden, because the accessor may create a picker merely to hide it while the other one
  // opens.
  picker->setHidden(true);
  std::weak_ptr<ParentLeaveViewController> weak = shared_from(this);
  picker->addAction(kit::controlEvent::ValueChanged, [weak, first](kit::Control& sender) {
    auto self = weak.lock();
    if (!self) return;
    auto& p = static_cast<kit::DatePicker&>(sender);
    if (first) {
      self->timingBeginDatePickerAction(p);
    } else {
      self->timingEndDatePickerAction(p);
    }
  });
  view()->addSubview(picker);
  return picker;
}

std::shared_ptr<kit::DatePicker> ParentLeaveViewController::timingBeginDatePicker() {
  if (!m_beginPicker) m_beginPicker = makePicker(true);
  return m_beginPicker;
}

std::shared_ptr<kit::DatePicker> ParentLeaveViewController::timingEndDatePicker() {
  if (!m_endPicker) m_endPicker = makePicker(false);
  return m_endPicker;
}

std::shared_ptr<kit::TextView> ParentLeaveViewController::leaveReasonTextView() {
  // Later calls return the same view, so text, delegate and placeholder are set up once.
  if (m_reason) return m_reason;
  m_reason = std::make_shared<kit::TextView>(kit::Rect());
  m_reason->setBackgroundColor(kit::Color::whiteColor());
  m_reason->setTextColor(kit::Color::black());
  m_reason->setFont(kit::Font::system(16));
  m_reason->setCornerRadius(8);
  m_reason->setBorderWidth(0.5);
  m_reason->setBorderColor(leaveHex("#BCBCBC"));
  m_reason->traits().autocorrectionType = kit::AutocorrectionType::No;
  m_reason->traits().spellCheckingType = kit::SpellCheckingType::No;
  m_reason->setDelegate(std::static_pointer_cast<kit::TextViewDelegate>(shared_from(this)));
  view()->addSubview(m_reason);
  textViewRemind = std::make_shared<kit::Label>(kit::Rect());
  textViewRemind->setText(kPlaceholder);
  textViewRemind->setTextColor(kit::Color::white(2.0 / 3.0));
  textViewRemind->setFont(kit::Font::system(14));
  textViewRemind->setTextAlignment(kit::TextAlignment::Left);
  textViewRemind->setBackgroundColor(kit::Color::clear());
  m_reason->addSubview(textViewRemind);
  currentContentNumberlabel = std::make_shared<kit::Label>(kit::Rect());
  currentContentNumberlabel->setTextAlignment(kit::TextAlignment::Right);
  currentContentNumberlabel->setTextColor(leaveHex("#BCBCBC"));
  currentContentNumberlabel->setFont(kit::Font::system(14));
  currentContentNumberlabel->setBackgroundColor(kit::Color::clear());
  view()->addSubview(currentContentNumberlabel);
  // Comes last because showCount needs both the text view and the count label, and returns without
  // writing if either is missing.
  showCount();
  return m_reason;
}

// --- Dates ----------------------------------------------------------------------------------------

void ParentLeaveViewController::leaveBeginTimeBtnAction(kit::Button&) {
  // The accessor creates the picker if needed, which makes the direct use of m_beginPicker below
  // valid.
  timingBeginDatePicker()->setHidden(false);
  timingEndDatePicker()->setHidden(true);
  // The picker made later would otherwise lie on top, whichever one was opened.
  view()->bringSubviewToFront(m_beginPicker.get());
  // Closes the keyboard, which would compete with the picker for the bottom of the screen.
  // textViewDidBeginEditing does the reverse.
  leaveReasonTextView()->resignFirstResponder();
}

void ParentLeaveViewController::leaveEndTimeBtnAction(kit::Button&) {
  // Same steps as for the start date with the roles exchanged; m_endPicker is set by this call
  // before it is used directly.
  timingEndDatePicker()->setHidden(false);
  timingBeginDatePicker()->setHidden(true);
  view()->bringSubviewToFront(m_endPicker.get());
  leaveReasonTextView()->resignFirstResponder();
}

void ParentLeaveViewController::timingBeginDatePickerAction(kit::DatePicker& picker) {
  timingBeginStr = leaveDayText(picker.date());
  // The label is more than display: settingBtnClicked takes the start date from it.
  leaveBeginTimeShowLabel->setText(timingBeginStr);
}

void ParentLeaveViewController::timingEndDatePickerAction(kit::DatePicker& picker) {
  timingEndStr = leaveDayText(picker.date());
  // As with the start date, the text written here is what gets submitted.
  leaveEndTimeShowLabel->setText(timingEndStr);
}

void ParentLeaveViewController::touchesBegan(const kit::Touch&) {
  timingBeginDatePicker()->setHidden(true);
  timingEndDatePicker()->setHidden(true);
  view()->endEditing(true);
}

// --- Reason ---------------------------------------------------------------------------------------

void ParentLeaveViewController::textViewDidBeginEditing(kit::TextView&) {
  // Tests the members instead of calling the accessors, so starting to type does not build pickers
  // just to hide them.
  if (m_beginPicker) m_beginPicker->setHidden(true);
  if (m_endPicker) m_endPicker->setHidden(true);
  textViewRemind->setHidden(true);
}

void ParentLeaveViewController::textViewDidEndEditing(kit::TextView& view) {
  // The placeholder returns only when nothing was typed; otherwise it would cover the reason.
  if (view.text().empty()) textViewRemind->setHidden(false);
}

bool ParentLeaveViewController::shouldChangeTextInRange(kit::TextView& view, kit::TextRange, const std::string& replacement) {
  // The return key closes the keyboard and adds no line break. Only a lone "\n" is caught, so a
  // longer pasted text with line breaks in it passes.
  if (replacement == "\n") {
    view.resignFirstResponder();
    return false;
  }
  return true;
}

void ParentLeaveViewController::textViewDidChange(kit::TextView& view) {
  // While a zh-Hans syllable is being composed the text is neither cut nor counted.
  if (kit::TextInputMode::currentPrimaryLanguage() == "zh-Hans" && view.hasMarkedText()) return;
  // Cut first, then count, so the number shown belongs to the text that was kept.
  LengthRestrain::restrainLengthTo(view, kReasonLimit);
  showCount();
}

void ParentLeaveViewController::showCount() {
  if (!currentContentNumberlabel || !m_reason) return;
  // Counts UTF-16 units, so an emoji outside the basic plane uses up two. Both sides are made
  // signed before subtracting; unsigned, a text over the limit would show a huge number instead of
  // a negative one.
  const long left = static_cast<long>(kReasonLimit) - static_cast<long>(kit::text::toUtf16(m_reason->text()).size());
  currentContentNumberlabel->setText("您可以输入" + std::to_string(left) + "个字");
}

// --- Submitting -----------------------------------------------------------------------------------

void ParentLeaveViewController::settingBtnClicked() {
  auto self = shared_from(this);
  // The lambda holds the page strongly and is copied into both callbacks, so a late answer still
  // has a view to show its message on.
  auto tip = [self](const std::string& text) { PubllicMaskViewHelper::showTipViewWith(text, self->view(), 1); };
  const std::string reason = leaveReasonTextView()->text();
  // A reason made up of spaces alone counts as empty. The test uses a stripped copy; what is sent
  // keeps its spaces.
  if (leaveWithout(reason, ' ').empty()) {
    tip(kEmptyReason);
    return;
  }
  // Without a current child there is nobody to ask leave for.
  const std::string child = kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CHILERENID").value_or("");
  // "-100" stands for no child here as it does on the check-in page, and nothing is sent.
  if (child.empty() || child == "-100") {
    tip(kNoChild);
    return;
  }
  // A waiting view that stays until the answer, taking the touches: a second "提交"
  // would ask for the same leave again.
  showWaitNotHideView();
  HttpConnctionManager::sharedInstance().createQingjia(
      child, "", leaveWithout(leaveBeginTimeShowLabel->text(), '-'), leaveWithout(leaveEndTimeShowLabel->text(), '-'),
      reason,
      [self, tip](const kit::Json& answer) {
        self->removeAllWaitingView();
        // On a refusal the form stays open with its dates and reason, so the user can correct them
        // and submit again.
        if (envelope::code(answer, "ret") != 0) {
          tip(envelope::msg(answer));
          return;
        }
        // Kept in m_alert until its button is tapped, when clickedButtonAtIndex lets it go.
        self->m_alert = std::make_shared<kit::AlertView>("提示", kSucceeded,
                                                         std::static_pointer_cast<kit::AlertViewDelegate>(self), "确定");
        self->m_alert->show();
      },
      [self, tip](const RequestOperationPtr&, const PlatformError&) {
        tip(kRequestFailed);
        self->removeAllWaitingView();
      });
}

// The alert has a single button, so the index needs no test. The page closes only now, after the
// user has seen the confirmation; without a navigation controller it stays.
void ParentLeaveViewController::clickedButtonAtIndex(kit::AlertView&, int) {
  m_alert.reset();
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

}  // namespace hl
