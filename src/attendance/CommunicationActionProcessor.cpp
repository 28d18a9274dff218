/*
 * Turns a number or a text into an opened address or a presented composer. The address path runs
 * through actionType, which picks a prefix from actionInfos, filters telnum and opens the result.
 * The composer paths fill a sheet from textContent, make this object its delegate and present it
 * on vc; the delegate callbacks later dismiss it. The fields must be set before a sheet is asked
 * for: with vc unset or gone, no sheet appears and no alert tells of it.
 */
#include "attendance/CommunicationActionProcessor.h"

#include <algorithm>

#include "app/BaseViewController.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"

namespace hl {

namespace {

void communicationActionAlert(const std::string& title, const std::string& message, const std::string& button) {
  auto alert = std::make_shared<kit::AlertView>(title, message, std::weak_ptr<kit::AlertViewDelegate>(), button,
                                                std::vector<std::string>{});
  alert->show();
}

}  // namespace

// The order is fixed by kActionSMS (0) and kActionCall (1), which index this list.
CommunicationActionProcessor::CommunicationActionProcessor() {
  actionInfos = {ActionInfo{"sms://", "发送短信功能"}, ActionInfo{"tel://", "拨打电话功能"}};
}

std::shared_ptr<CommunicationActionProcessor> CommunicationActionProcessor::create() {
  // std::make_shared cannot reach the private constructor, hence the plain new.
  return std::shared_ptr<CommunicationActionProcessor>(new CommunicationActionProcessor());
}

std::shared_ptr<CommunicationActionProcessor> CommunicationActionProcessor::initWithTelnum(
    std::optional<std::string> number) {
  auto self = create();
  self->telnum = std::move(number);
  return self;
}

// Skips one leading "+" and wants at least one digit and nothing else after it. "" (size 0, start
// 0) and "+" (size 1, start 1) both fail the size test, "+86" passes on its two digits, and a
// second "+", a space or a dash fails.
bool CommunicationActionProcessor::isDialable(const std::string& number) {
  const std::size_t start = !number.empty() && number[0] == '+' ? 1 : 0;
  if (number.size() <= start) return false;
  return std::all_of(number.begin() + static_cast<std::ptrdiff_t>(start), number.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

void CommunicationActionProcessor::actionType(int type) {
  if (type < 0 || type >= static_cast<int>(actionInfos.size())) return;
  // An empty number is no number: there is nothing to open.
  const bool missing = !telnum || telnum->empty();
  // With calledForShare a missing number goes on, so each later read of *telnum sits behind
  // !missing or behind calledForShare being off, which implies a number here.
  if (missing && !calledForShare) return;
  std::string url = actionInfos[static_cast<std::size_t>(type)].urlPrefix;
  // "null" is what the servers send for no number, shared or not.
  if (!missing && *telnum == "null") {
    communicationActionAlert("号码未知", "", "确定");
    return;
  }
  if (!calledForShare) {
    // Any other text that is not a number must not reach the address either.
    if (!isDialable(*telnum)) {
      communicationActionAlert("号码未知", "", "确定");
      return;
    }
    url += *telnum;
  }
  // The address is opened first and the model asked afterwards, so a device that cannot call gets
  // the alert even when openURL returned true. The || keeps it to one alert when both hold.
  const bool opened = kit::Application::shared().openURL(url);
  if (!opened || kit::Device::modelCannotCall())
    communicationActionAlert(actionInfos[static_cast<std::size_t>(type)].alertMsg, "此设备不支持", "确定");
}

// --- In-app SMS composer ---------------------------------------------------------------------

void CommunicationActionProcessor::textMessageInsideApp() {
  if (!kit::MessageComposeViewController::isAvailable() || !kit::MessageComposeViewController::canSendText()) {
    communicationActionAlert("", "设备没有短信功能", "关闭");
    return;
  }
  // Only an unset text stops here; a set but empty one still opens the sheet.
  if (textContent) displaySMSComposerSheet();
}

void CommunicationActionProcessor::displaySMSComposerSheet() {
  auto presenter = vc.lock();
  if (!presenter) return;
  auto composer = std::make_shared<kit::MessageComposeViewController>();
  composer->setBody(textContent.value_or(""));
  // The sheet takes its recipients from telnums; the single telnum plays no part.
  composer->setRecipients(telnums);
  composer->setMessageComposeDelegate(
      std::static_pointer_cast<kit::MessageComposeViewControllerDelegate>(shared_from_this()));
  presenter->presentViewController(composer, true);
}

void CommunicationActionProcessor::didFinishWithResult(kit::MessageComposeViewController& controller,
                                                       kit::MessageComposeResult result) {
  (void)controller;
  (void)result;
  // Whatever the result, the composer goes 2.0 s later.
  auto self = shared_from_this();
  // The block holds the processor strongly, so the composer is still dismissed if the owner lets
  // go of the processor within the delay.
  kit::RunLoop::main().after(kSMSDismissDelay, [self]() { self->dismissMsgVc(); });
}

void CommunicationActionProcessor::dismissMsgVc() {
  if (auto presenter = vc.lock()) presenter->dismissViewController(true);
}

// --- Mail ----------------------------------------------------------------------------------------

void CommunicationActionProcessor::sendEmail() { launchMailAppOnDevice(); }

// A "%" is not among the kept characters, so it becomes "%25" and cannot be mistaken for an
// escape; an unset text gives the bare "mailto:?".
void CommunicationActionProcessor::launchMailAppOnDevice() {
  // The characters the platform's UTF-8 escaping left as they were.
  const std::string escaped = kit::text::percentEscape(textContent.value_or(""), "!$&'()*+,-./:;=?@_~");
  kit::Application::shared().openURL("mailto:?" + escaped);
}

void CommunicationActionProcessor::displayComposerSheet() {
  auto presenter = vc.lock();
  if (!presenter) return;
  auto composer = std::make_shared<kit::MailComposeViewController>();
  composer->setSubject(kMailSubject);
  // The last argument marks the body as HTML.
  composer->setMessageBody(textContent.value_or(""), true);
  composer->setMailComposeDelegate(
      std::static_pointer_cast<kit::MailComposeViewControllerDelegate>(shared_from_this()));
  presenter->presentViewController(composer, true);
}

std::string CommunicationActionProcessor::mailResultText(kit::MailComposeResult result) {
  switch (result) {
    case kit::MailComposeResult::Cancelled:
      return "邮件发送取消";
    case kit::MailComposeResult::Saved:
      return "邮件保存成功";
    case kit::MailComposeResult::Sent:
      return "邮件发送成功";
    case kit::MailComposeResult::Failed:
      return "邮件发送失败";
  }
  // Reached only by a value outside the four cases; without a default label a compiler can warn
  // about an enumerator that has no case.
  return "";
}

void CommunicationActionProcessor::mailComposeControllerDidFinish(kit::MailComposeViewController& controller,
                                                                  kit::MailComposeResult result,
                                                                  const std::string& error) {
  (void)error;
  // Keeps the processor alive through the dismissal, since vc is read after it.
  auto self = shared_from_this();
  controller.dismissViewController(true);
  // The tip needs showMsg, so it appears only if vc is still alive and is a BaseViewController; on
  // another kind of screen the result passes silently.
  if (auto base = std::dynamic_pointer_cast<BaseViewController>(vc.lock())) base->showMsg(mailResultText(result));
}

}  // namespace hl
