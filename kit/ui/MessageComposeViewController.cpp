/*
 * Builds the text-message screen and reports how it ended. The body and recipients can be set
 * before or after the view loads: the members hold them until viewDidLoad creates the controls,
 * and later setters update both. Taps on the two buttons meet in choose, which passes on the first
 * one to finish; finish logs and then either tells the delegate or, with none, dismisses a
 * presented composer. Calling finish directly skips the one-time check.
 */
#include "kit/ui/MessageComposeViewController.h"

#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/SystemScreenBar.h"
#include "kit/ui/TextView.h"

namespace kit {
namespace {

const char *messageComposeResultName(MessageComposeResult result) {
  switch (result) {
    case MessageComposeResult::Cancelled:
      return "cancelled";
    case MessageComposeResult::Sent:
      return "sent";
    case MessageComposeResult::Failed:
      return "failed";
  }
  return "?";
}

}  // namespace

// Read from the settings at each call, as canSendText is. The two are independent and no other
// method here consults them, so a presenter has to ask before showing the composer.
bool MessageComposeViewController::isAvailable() { return Config::shared().boolean("device.hasMessageComposer", true); }

bool MessageComposeViewController::canSendText() { return Config::shared().boolean("device.canSendText", true); }

const std::string &MessageComposeViewController::body() const {
  // Once the view exists it holds the current text, and m_body is only a copy refreshed here; it
  // is mutable so that this getter can stay const. The returned reference shows later changes too.
  if (m_bodyView) m_body = m_bodyView->text();
  return m_body;
}

void MessageComposeViewController::setBody(std::string body) {
  m_body = std::move(body);
  if (m_bodyView) m_bodyView->setText(m_body);
}

void MessageComposeViewController::setRecipients(std::vector<std::string> recipients) {
  m_recipients = std::move(recipients);
  if (m_recipientsLabel) m_recipientsLabel->setText(recipientsText());
}

std::string MessageComposeViewController::recipientsText() const {
  return composerRecipientsLine(kRecipientsLabel, m_recipients);
}

// --- The screen ----------------------------------------------------------------------------------

void MessageComposeViewController::setNavigationBarTintColor(const Color &color) {
  // Remembered as well as applied, so a tint chosen before the view loads is picked up by
  // viewDidLoad. It reaches the cancel button alone; the send button beside the body keeps its own
  // colour.
  m_barTint = color;
  if (m_cancel) m_cancel->setTitleColor(m_barTint);
}

void MessageComposeViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  lendDarkStatusBar(m_statusBarStyleBefore);
}

void MessageComposeViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  giveBackStatusBar(m_statusBarStyleBefore);
}

void MessageComposeViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  const Rect screen = Screen::mainBounds();
  view()->setBackgroundColor(Color::whiteColor());
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The actions hold the composer weakly, because it owns the buttons that own them and a strong
  // pointer would close a cycle. A tap after the composer has gone locks to null and is ignored.
  auto self = [weak] { return std::static_pointer_cast<MessageComposeViewController>(weak.lock()); };

  // The phone's composer has "取消" at the right of its bar and "发送" by the body.
  SystemScreenBar bar = SystemScreenBar::make(screen.width(), kTitle, {}, {}, kCancelTitle, [self] {
    if (auto composer = self()) composer->cancel();
  });
  m_cancel = bar.right;
  m_cancel->setTitleColor(m_barTint);

  const double top = SystemScreenBar::kHeight;
  m_recipientsLabel = std::make_shared<Label>(Rect(12, top, screen.width() - 24, 44));
  m_recipientsLabel->setFont(Font::system(15));
  m_recipientsLabel->setTextColor(Color::white(0.2));
  m_recipientsLabel->setText(recipientsText());
  view()->addSubview(m_recipientsLabel);
  auto line = std::make_shared<View>(Rect(0, top + 44, screen.width(), 0.5));
  line->setBackgroundColor(Color::rgb255(0xC8, 0xC7, 0xCC));
  view()->addSubview(line);

  // The body in a rounded box with "发送" at its right, as the phone's messages show it.
  const double boxTop = top + 56, boxHeight = 160;
  // On a screen 320 wide the box runs from 8 to 248 and the send button from 252 to 312, which
  // leaves a gap of 4 between them and a margin of 8 at each side.
  m_bodyView = std::make_shared<TextView>(Rect(8, boxTop, screen.width() - 80, boxHeight));
  m_bodyView->setFont(Font::system(16));
  m_bodyView->setBorderColor(Color::rgb255(0xC8, 0xC7, 0xCC));
  m_bodyView->setBorderWidth(1);
  m_bodyView->setCornerRadius(6);
  m_bodyView->setText(m_body);
  view()->addSubview(m_bodyView);
  // Its top is the box's bottom less its own height of 44, so the button lines up with the box's
  // lower edge.
  m_send = std::make_shared<Button>(Rect(screen.width() - 68, boxTop + boxHeight - 44, 60, 44), ButtonType::System);
  m_send->setTitle(kSendTitle);
  m_send->titleLabel()->setFont(Font::boldSystem(17));
  m_send->addAction(controlEvent::TouchUpInside, [self](Control &) {
    if (auto composer = self()) composer->send();
  });
  view()->addSubview(m_send);
  view()->addSubview(bar.view);
}

// --- Results ---------------------------------------------------------------------------------------

void MessageComposeViewController::send() { choose(MessageComposeResult::Sent); }

void MessageComposeViewController::cancel() { choose(MessageComposeResult::Cancelled); }

void MessageComposeViewController::choose(MessageComposeResult result) {
  // The presenter may keep the composer up a while (the attendance actions wait two
  // seconds): a second tap must not report again.
  if (m_chosen) return;
  // Set before finish, so that a delegate calling send or cancel from its callback is stopped by
  // the check above as well.
  m_chosen = true;
  if (m_send) m_send->setEnabled(false);
  if (m_cancel) m_cancel->setEnabled(false);
  if (m_bodyView) m_bodyView->resignFirstResponder();
  finish(result);
}

void MessageComposeViewController::finish(MessageComposeResult result) {
  // The delegate may release the last other reference during its callback; this one keeps the
  // object valid until the method returns. The composer must already be owned by a shared_ptr.
  auto keep = shared_from_this();
  log::info("message composer: ", messageComposeResultName(result), ", ", std::to_string(m_recipients.size()),
            m_recipients.size() == 1 ? " recipient" : " recipients");
  // A delegate takes over the dismissal entirely. With no delegate and no presenter the result is
  // only logged.
  if (auto delegate = m_delegate.lock()) {
    delegate->didFinishWithResult(*this, result);
  } else if (presentingViewController()) {
    dismissViewController(true);
  }
}

}  // namespace kit
