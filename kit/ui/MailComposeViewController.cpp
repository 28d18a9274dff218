/*
 * Builds the mail screen, keeps the subject and body in step with what is typed, and reports the
 * outcome. Values set before the view loads wait in members until viewDidLoad copies them into the
 * controls; from then on the getters pull the text back through readFields. A button tap goes
 * through choose, which lets one tap through, to finish, which logs the result and then tells the
 * delegate or dismisses the screen. finish can also be called directly and does not look at
 * m_chosen.
 */
#include "kit/ui/MailComposeViewController.h"

#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/SystemScreenBar.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"

namespace kit {
namespace {

const char *mailComposeResultName(MailComposeResult result) {
  switch (result) {
    case MailComposeResult::Cancelled:
      return "cancelled";
    case MailComposeResult::Saved:
      return "saved";
    case MailComposeResult::Sent:
      return "sent";
    case MailComposeResult::Failed:
      return "failed";
  }
  return "?";
}

// Reduces the inside of a tag to its lower-case name. Leading slashes are skipped and the next
// character that is no ASCII letter or digit ends the name, so "/P", "br/" and "div class=x" give
// p, br and div. Opening and closing tags therefore count alike.
bool mailComposeTagBreaks(const std::string &tag) {
  std::string name;
  for (char c : tag) {
    if (c == '/' && name.empty()) continue;
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) break;
    name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return name == "br" || name == "p" || name == "div" || name == "li" || name == "tr";
}

}  // namespace

bool MailComposeViewController::canSendMail() { return Config::shared().boolean("device.canSendMail", true); }

std::string MailComposeViewController::shownText(const std::string &html) {
  std::string out;
  for (std::size_t i = 0; i < html.size();) {
    if (html[i] == '<') {
      const std::size_t end = html.find('>', i);
      if (end == std::string::npos) break;  // an unclosed tag shows nothing more
      // A break is added only after text, so two paragraphs "Hi" and "Bye" give "Hi", one line
      // break and "Bye": the first opening tag finds no output, the closing tag adds the break,
      // and the second opening tag finds it there already. Repeated breaks collapse into one for
      // the same reason.
      if (mailComposeTagBreaks(html.substr(i + 1, end - i - 1)) && !out.empty() && out.back() != '\n') out += '\n';
      i = end + 1;
      continue;
    }
    if (html[i] == '&') {
      static const std::pair<const char *, const char *> entities[] = {
          {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}};
      bool read = false;
      for (const auto &[entity, text] : entities) {
        if (html.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
          out += text;
          i += std::char_traits<char>::length(entity);
          read = true;
          break;
        }
      }
      // The index is already past the entity, so its replacement is not read again: "&amp;lt;"
      // shows as "&lt;". An entity that is not in the table falls through and is copied as it
      // stands.
      if (read) continue;
    }
    out += html[i++];
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// --- What is sent ------------------------------------------------------------------------------

void MailComposeViewController::readFields() const {
  if (m_subjectField) m_subject = m_subjectField->text();
  // Compared with the text put on the screen, not with m_body: for an HTML body those differ, and
  // an untouched one must keep its tags and its HTML flag.
  if (m_bodyView && m_bodyView->text() != m_shownBody) {
    m_body = m_bodyView->text();
    m_isHTML = false;
  }
}

const std::string &MailComposeViewController::subject() const {
  readFields();
  return m_subject;
}

void MailComposeViewController::setSubject(std::string subject) {
  m_subject = std::move(subject);
  if (m_subjectField) m_subjectField->setText(m_subject);
}

// The reference is to a member that a later getter or setter call may rewrite, so copy it to keep
// a snapshot.
const std::string &MailComposeViewController::messageBody() const {
  readFields();
  return m_body;
}

bool MailComposeViewController::isHTML() const {
  readFields();
  return m_isHTML;
}

void MailComposeViewController::setMessageBody(std::string body, bool isHTML) {
  m_body = std::move(body);
  m_isHTML = isHTML;
  // Has to change together with m_body, because readFields takes a difference between m_shownBody
  // and the view for typing.
  m_shownBody = m_isHTML ? shownText(m_body) : m_body;
  if (m_bodyView) m_bodyView->setText(m_shownBody);
}

void MailComposeViewController::setToRecipients(std::vector<std::string> recipients) {
  m_recipients = std::move(recipients);
  if (m_recipientsLabel) m_recipientsLabel->setText(recipientsText());
}

std::string MailComposeViewController::recipientsText() const {
  return composerRecipientsLine(kRecipientsLabel, m_recipients);
}

// --- The screen ----------------------------------------------------------------------------------

void MailComposeViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  lendDarkStatusBar(m_statusBarStyleBefore);
}

void MailComposeViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  giveBackStatusBar(m_statusBarStyleBefore);
}

void MailComposeViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  const Rect screen = Screen::mainBounds();
  view()->setBackgroundColor(Color::whiteColor());
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The composer holds the buttons and the buttons hold these actions, so a strong pointer here
  // would keep the composer alive for good. Once it is gone, lock gives null and the tap does
  // nothing.
  auto self = [weak] { return std::static_pointer_cast<MailComposeViewController>(weak.lock()); };

  SystemScreenBar bar = SystemScreenBar::make(
      screen.width(), kTitle, kCancelTitle,
      [self] {
        if (auto composer = self()) composer->cancel();
      },
      kSendTitle,
      [self] {
        if (auto composer = self()) composer->send();
      });
  m_cancel = bar.left;
  m_send = bar.right;

  const Color lineColor = Color::rgb255(0xC8, 0xC7, 0xCC);
  double y = SystemScreenBar::kHeight;
  auto rule = [&](double at) {
    auto line = std::make_shared<View>(Rect(12, at, screen.width() - 12, 0.5));
    line->setBackgroundColor(lineColor);
    view()->addSubview(line);
  };
  m_recipientsLabel = std::make_shared<Label>(Rect(12, y, screen.width() - 24, 44));
  m_recipientsLabel->setFont(Font::system(15));
  m_recipientsLabel->setTextColor(Color::white(0.2));
  m_recipientsLabel->setText(recipientsText());
  view()->addSubview(m_recipientsLabel);
  y += 44;
  rule(y);
  auto subjectLabel = std::make_shared<Label>(Rect(12, y, 50, 44));
  subjectLabel->setFont(Font::system(15));
  subjectLabel->setTextColor(Color::white(0.55));
  subjectLabel->setText(kSubjectLabel);
  view()->addSubview(subjectLabel);
  m_subjectField = std::make_shared<TextField>(Rect(62, y, screen.width() - 74, 44));
  m_subjectField->setFont(Font::system(15));
  m_subjectField->setText(m_subject);
  view()->addSubview(m_subjectField);
  y += 44;
  rule(y);
  // Starts 6 below the last rule and ends 6 above the bottom of the screen: (y + 6) + (height - y
  // - 12) = height - 6.
  m_bodyView = std::make_shared<TextView>(Rect(8, y + 6, screen.width() - 16, screen.height() - y - 12));
  m_bodyView->setFont(Font::system(16));
  m_bodyView->setText(m_shownBody);
  view()->addSubview(m_bodyView);
  view()->addSubview(bar.view);
}

// --- Results ---------------------------------------------------------------------------------------

void MailComposeViewController::send() { choose(MailComposeResult::Sent); }

void MailComposeViewController::cancel() { choose(MailComposeResult::Cancelled); }

void MailComposeViewController::choose(MailComposeResult result) {
  if (m_chosen) return;
  // Set before finish runs, so a delegate that calls send or cancel from its callback gets no
  // second report. It is not reset, which makes a composer good for one button result.
  m_chosen = true;
  if (m_send) m_send->setEnabled(false);
  if (m_cancel) m_cancel->setEnabled(false);
  if (isViewLoaded()) view()->endEditing(true);
  finish(result);
}

void MailComposeViewController::finish(MailComposeResult result, const std::string &error) {
  // Keeps the composer alive to the end of this method even if the delegate drops its last other
  // owner. It requires that a shared_ptr already owns the composer.
  auto keep = shared_from_this();
  log::info("mail composer: ", mailComposeResultName(result), ", ", std::to_string(m_recipients.size()),
            m_recipients.size() == 1 ? " recipient" : " recipients");
  if (auto delegate = m_delegate.lock()) {
    delegate->mailComposeControllerDidFinish(*this, result, error);
  } else if (presentingViewController()) {
    dismissViewController(true);
  }
}

}  // namespace kit
