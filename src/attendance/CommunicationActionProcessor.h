#pragma once
// Starts a telephone call, a text message or an e-mail for one number or text: by
// opening a "tel://" or "sms://" address, through the in-app SMS composer, by the
// "mailto:" address or through the in-app mail composer.
//
// The number usually comes from a server answer, so only a dialable number (digits,
// with an optional leading "+") is put into an address; "null" and any other text
// show "号码未知". A missing number (none or empty) does nothing, unless
// `calledForShare` asks for the bare scheme. With `calledForShare` on, the number
// never enters the address: "null" still shows "号码未知", anything else opens the
// bare scheme.
//
// Made with create() (it is the composers' delegate, so it lives in a shared
// pointer); owned by the row or screen that uses it; `vc` is weak. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/MailComposeViewController.h"
#include "kit/ui/MessageComposeViewController.h"
#include "kit/ui/ViewController.h"

namespace hl {

// One address-based action: the address prefix and the title of the alert shown
// when the device cannot perform it.
struct ActionInfo {
  std::string urlPrefix;
  std::string alertMsg;
};

class CommunicationActionProcessor : public kit::MessageComposeViewControllerDelegate,
                                     public kit::MailComposeViewControllerDelegate,
                                     public std::enable_shared_from_this<CommunicationActionProcessor> {
 public:
  static constexpr int kActionSMS = 0;
  static constexpr int kActionCall = 1;
  static constexpr double kSMSDismissDelay = 2.0;
  static constexpr const char* kMailSubject = "eMail主题";

  // init
  static std::shared_ptr<CommunicationActionProcessor> create();
  // initWithTelnum:
  static std::shared_ptr<CommunicationActionProcessor> initWithTelnum(std::optional<std::string> telnum);

  std::vector<ActionInfo> actionInfos;  // 0: "sms://", 1: "tel://"
  std::optional<std::string> telnum;
  std::weak_ptr<kit::ViewController> vc;  // presents and dismisses the composers
  std::vector<std::string> telnums;       // recipients of the in-app SMS composer
  std::optional<std::string> textContent;
  bool calledForShare = false;

  // A number that may go into a telephone or SMS address.
  static bool isDialable(const std::string& number);

  // --- Address actions
  void actionType(int type);
  void textMessage() { actionType(kActionSMS); }
  void call() { actionType(kActionCall); }

  // --- In-app SMS composer
  void textMessageInsideApp();
  void displaySMSComposerSheet();
  void didFinishWithResult(kit::MessageComposeViewController& controller, kit::MessageComposeResult result) override;
  void dismissMsgVc();

  // --- Mail
  void sendEmail();
  void launchMailAppOnDevice();
  void displayComposerSheet();
  void mailComposeControllerDidFinish(kit::MailComposeViewController& controller, kit::MailComposeResult result,
                                      const std::string& error) override;
  // The tip of a mail result.
  static std::string mailResultText(kit::MailComposeResult result);

 private:
  CommunicationActionProcessor();
};

}  // namespace hl
