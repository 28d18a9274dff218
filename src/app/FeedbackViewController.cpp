/*
 * Builds a page with one text box, a counter of the characters left and a send button, and posts
 * the typed text to the platform. The two text view callbacks share the length limit:
 * shouldChangeTextInRange decides on an edit before it lands, and textViewDidChange trims what
 * still came out too long and updates the counter. Sending runs from the button through
 * sendBtnClicked to didReceiveAnswer, which pops the page after a confirmed success and otherwise
 * leaves it open with the text intact. Layout starts in viewDidLoad and is redone whenever the
 * keyboard appears. Lengths are counted in UTF-16 units throughout, while the strings themselves
 * are converted to and from that form.
 */
#include "app/FeedbackViewController.h"

#include <algorithm>

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Image.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

kit::Color feedbackHexColor(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::whiteColor()); }

// At most `units` UTF-16 units of `text` from its start, never half a surrogate pair.
std::string prefixUnits(const std::string& text, std::size_t units) {
  std::u16string wide = kit::text::toUtf16(text);
  if (wide.size() <= units) return text;
  // A high surrogate as the last kept unit would lose its partner, so it is dropped too: "ab" plus
  // an emoji is 4 units, and a limit of 3 gives "ab", not "ab" with half a character.
  if (units > 0 && wide[units - 1] >= 0xD800 && wide[units - 1] <= 0xDBFF) --units;
  return kit::text::fromUtf16(std::u16string_view(wide).substr(0, units));
}

// An emoji outside the basic plane counts as 2, so this differs from both the byte length and the
// number of visible characters.
std::size_t units(const std::string& text) { return kit::text::toUtf16(text).size(); }

}  // namespace

FeedbackViewController::FeedbackViewController() {
  // Made at creation and kept for the page's life: the base screen drops the
  // observations of its time on screen, but the keyboard of the page's own field
  // has to lift the box each time it opens.
  observeForLifetime(kit::Keyboard::WillShowNotification, [this](const kit::Notification& n) { keyboardWillShow(n); });
}

FeedbackViewController::~FeedbackViewController() = default;

void FeedbackViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  view()->setBackgroundColor(feedbackHexColor("#F1F2F3"));
  const kit::Rect screen = kit::Screen::mainBounds();
  const double barBottom = navigationBG ? navigationBG->frame().maxY() : kBarHeight;

  // The box must exist before submitFeedBackBtn is first called, because the button takes its top
  // edge from the bottom of the box.
  inputBg = std::make_shared<kit::View>(
      kit::Rect(10, barBottom + 20, screen.width() - 20, screen.height() - (barBottom + 20) - 200));
  inputBg->setBorderColor(feedbackHexColor("#BCBCBC"));
  inputBg->setBorderWidth(0.5);
  inputBg->setCornerRadius(3);
  inputBg->setUserInteractionEnabled(true);
  view()->addSubview(inputBg);

  // The text stops 35 points above the bottom of the box, leaving a strip for the counter.
  input = std::make_shared<kit::TextView>(kit::Rect(0, 0, inputBg->frame().width(), inputBg->frame().height() - 35));
  input->setBackgroundColor(kit::Color::whiteColor());
  input->setTextColor(kit::Color::black());
  input->setFont(kit::Font::system(16));
  input->traits().autocorrectionType = kit::AutocorrectionType::No;
  input->traits().spellCheckingType = kit::SpellCheckingType::No;
  // shared_from_this needs a page already owned by a shared_ptr, so this cannot move into the
  // constructor.
  input->setDelegate(std::dynamic_pointer_cast<kit::TextViewDelegate>(shared_from_this()));
  inputBg->addSubview(input);

  m_numTipLab = std::make_shared<kit::Label>(kit::Rect(screen.width() - 70, inputBg->frame().height() - 30, 60, 20));
  m_numTipLab->setBackgroundColor(kit::Color::clear());
  m_numTipLab->setTextAlignment(kit::TextAlignment::Left);
  m_numTipLab->setTextColor(kit::Color::black());
  m_numTipLab->setFont(kit::Font::system(14));
  setRemaining(static_cast<long>(kMaxLength));
  inputBg->addSubview(m_numTipLab);

  view()->addSubview(submitFeedBackBtn());
}

void FeedbackViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // Focus brings up the keyboard, and its notification runs keyboardWillShow, which replaces the
  // frames set in viewDidLoad.
  if (input) input->becomeFirstResponder();
}

std::shared_ptr<kit::Button> FeedbackViewController::submitFeedBackBtn() {
  if (!m_submitFeedBackBtn) {
    const double width = kit::Screen::mainBounds().width();
    const double top = inputBg ? inputBg->frame().maxY() + 20 : 0;
    m_submitFeedBackBtn = std::make_shared<kit::Button>(kit::Rect(20, top, width - 40, 35));
    m_submitFeedBackBtn->setTitle(kSubmitTitle);
    m_submitFeedBackBtn->titleLabel()->setFont(kit::Font::system(18));
    m_submitFeedBackBtn->setTitleColor(kit::Color::whiteColor());
    m_submitFeedBackBtn->setBackgroundImage(kit::Image::named("login_button_image"));
    // The page owns the button, so a strong capture in the action would keep both alive forever.
    std::weak_ptr<kit::ViewController> weak = weak_from_this();
    m_submitFeedBackBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto self = std::dynamic_pointer_cast<FeedbackViewController>(weak.lock())) self->submitFeedBackBtnAction();
    });
  }
  return m_submitFeedBackBtn;
}

void FeedbackViewController::keyboardWillShow(const kit::Notification& notification) {
  if (!inputBg || !input) return;
  const kit::Rect screen = kit::Screen::mainBounds();
  const double k = kit::Keyboard::frameEnd(notification).height();
  kit::Rect box = inputBg->frame();
  // The 55 points are the 20 point gap plus the 35 point button, and the other 20 stay free above
  // the keyboard. With a 667 point screen, a box at 84 and a keyboard of 216, the box is 292 high
  // and the button spans 396 to 431, with the keyboard at 451. Working from the screen and not
  // from the old height keeps repeated notifications from shrinking the box further.
  box.size.height = (screen.height() - 20) - box.y() - k - 55;
  inputBg->setFrame(box);
  input->setFrame(kit::Rect(0, 0, box.width(), box.height() - 35));
  kit::Rect button = submitFeedBackBtn()->frame();
  button.origin.y = box.maxY() + 20;
  submitFeedBackBtn()->setFrame(button);
  m_numTipLab->setFrame(kit::Rect(screen.width() - 70, box.height() - 30, 60, 20));
}

// --- Sending ---------------------------------------------------------------------------------------

void FeedbackViewController::submitFeedBackBtnAction() {
  if (input) input->resignFirstResponder();
  sendBtnClicked();
}

void FeedbackViewController::sendBtnClicked() {
  const std::string text = input ? input->text() : std::string();
  std::string withoutSpaces = text;
  // Spaces are dropped for the check alone; line breaks still count, and the request carries the
  // text as typed.
  withoutSpaces.erase(std::remove(withoutSpaces.begin(), withoutSpaces.end(), ' '), withoutSpaces.end());
  const std::size_t length = units(withoutSpaces);
  if (length == 0 || length > kMaxLength) {
    showTip(kInvalidText);
    return;
  }
  // The callbacks hold the page strongly, so it still exists to show a tip if the user leaves
  // before the answer arrives.
  auto self = std::static_pointer_cast<FeedbackViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().sendMachineRecord(
      text, [self](const kit::Json& answer) { self->didReceiveAnswer(answer); },
      [self](const RequestOperationPtr&, const PlatformError&) { self->showTip(kFailedText); });
}

void FeedbackViewController::didReceiveAnswer(const kit::Json& answer) {
  // Sent only when the answer says so: an answer without "ret" is not taken as 0, so
  // a feedback the platform did not confirm is never reported as sent.
  const bool ok = answer.is_object() && answer.contains("ret") && envelope::code(answer, "ret") == 0;
  if (!ok) {
    showTip(envelope::msg(answer));
    return;
  }
  showTip(kSuccessText);
  // The delayed pop holds the page weakly and does nothing if it is gone by then.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  kit::RunLoop::main().after(1.0, [weak] {
    if (auto self = std::dynamic_pointer_cast<FeedbackViewController>(weak.lock())) self->feedBackSumbitSuccess();
  });
}

void FeedbackViewController::feedBackSumbitSuccess() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

void FeedbackViewController::showTip(const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), 1);
}

// --- The limit ------------------------------------------------------------------------------------

void FeedbackViewController::setRemaining(long remaining) {
  if (m_numTipLab) m_numTipLab->setText(std::to_string(remaining) + "字");
}

bool FeedbackViewController::shouldChangeTextInRange(kit::TextView& view, kit::TextRange range,
                                                     const std::string& replacement) {
  const std::string current = view.text();
  const std::size_t n = units(current);
  const std::size_t r = units(replacement);
  // The sum ignores the selection being replaced, so it can only overestimate the result. Below
  // the limit the text view applies the edit itself and textViewDidChange updates the counter.
  if (n + r < kMaxLength) return range.location < kMaxLength;
  if (replacement.empty()) return true;  // deleting is always allowed
  if (n > kMaxLength) return false;
  // Near the limit the part of the replacement that still fits goes where the user
  // typed or pasted it (replacing any selection), not to the end of the text.
  range = kit::textedit::clamp(range, n);
  // The check above guarantees n is at most 255, so this cannot wrap below zero. With 250 units,
  // 10 of them selected, and 20 pasted, room is 255 - 240 = 15.
  const std::size_t room = kMaxLength - (n - range.length);
  const std::string fitting = prefixUnits(replacement, room);
  // With nothing fitting and nothing selected the text stays untouched; with a selection, it is
  // removed even if no replacement fits.
  if (!fitting.empty() || range.length > 0) {
    const std::string changed = kit::textedit::replace(current, range, fitting);
    view.setText(changed);
    view.setSelectedRange(kit::TextRange{range.location + units(fitting), 0});
    setRemaining(static_cast<long>(kMaxLength) - static_cast<long>(units(changed)));
  }
  // The edit was already made by hand, so letting the view apply it as well would insert it twice.
  return false;
}

void FeedbackViewController::textViewDidChange(kit::TextView& view) {
  // Both sides are signed because an unsigned difference would wrap to a huge number instead of
  // going negative: 258 units give -3 and lead to the trim.
  const long remaining = static_cast<long>(kMaxLength) - static_cast<long>(units(view.text()));
  if (remaining < 0) {
    view.setText(prefixUnits(view.text(), kMaxLength));
    std::weak_ptr<kit::ViewController> weak = weak_from_this();
    kit::RunLoop::main().after(0.01, [weak] {
      if (auto self = std::dynamic_pointer_cast<FeedbackViewController>(weak.lock())) self->textViewScrollToBottom();
    });
    setRemaining(0);
    return;
  }
  view.scrollRectToVisible(kit::Rect(0, std::max(0.0, view.contentSize().height - 1), view.frame().width(), 1), false);
  setRemaining(remaining);
}

void FeedbackViewController::textViewScrollToBottom() {
  if (!input) return;
  const double height = input->contentSizeForText().height;
  // Text of 500 points in a 300 point view scrolls to 200; shorter text stays at 0.
  input->setContentOffset(kit::Point{0, std::max(0.0, height - input->frame().height())}, false);
}

}  // namespace hl
