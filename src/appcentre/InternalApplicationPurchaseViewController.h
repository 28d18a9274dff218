#pragma once
// Buying a priced application with a code sent by SMS: the application, its kind
// of purchase and price, the mobile number (the login account at first), the code
// with its send button and 59-second countdown, the disclaimer tick and the
// confirm button. A paid device app opens its download page and the screen goes
// back; a paid web application opens in InternalApplicationPurchaseWebViewController.
// Either way InternalApplicationPurchaseSuccess is posted. The purchase itself is
// the platform's to verify: only the code it sent buys.
//
// The disclaimer starts unticked; opening the disclaimer page ticks it.
//
// Pushed by the opening rules; owned by the navigation controller. The record is
// the caller's own (it sees the new open id). Main thread only; the countdown is a
// run-loop timer that holds the screen weakly and stops with it.
#include <memory>
#include <string>

#include "app/BaseViewController.h"
#include "appcentre/InternalApplicationDTO.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "ui/WebViewViewController.h"

namespace hl {

inline constexpr const char* InternalApplicationPurchaseSuccess = "InternalApplicationPurchaseSuccess";

class InternalApplicationPurchaseViewController : public BaseViewController {
 public:
  static constexpr int kCountdownSeconds = 59;
  static constexpr const char* kDisclaimerPath = "/marlipo/html/ucenter/disclaimer.html";

  // initWithInfo:
  explicit InternalApplicationPurchaseViewController(std::shared_ptr<InternalApplicationDTO> appInfo);
  ~InternalApplicationPurchaseViewController() override;

  void setParentVc(const std::shared_ptr<kit::ViewController>& parentVc) { m_parentVc = parentVc; }
  std::shared_ptr<kit::ViewController> parentVc() const { return m_parentVc.lock(); }
  const std::shared_ptr<InternalApplicationDTO>& appInfo() const { return m_appInfo; }
  bool immuneSelected() const { return m_immuneSelected; }

  void viewDidLoad() override;

  // --- Actions ---------------------------------------------------------------------------------
  void getCode();
  void confirm();
  void confirmImmune();
  void gotoImmunePage();
  // A tap outside the inputs (on backTapBtn): both inputs give up the keyboard.
  void backTapped();
  // Counts 59 … 01 on the code button, then frees it.
  void startTime();
  bool isCountingDown() const { return m_timer != 0; }

  // The disclaimer page's address on the platform's web host.
  static std::string disclaimerAddress();

  // --- Views -------------------------------------------------------------------------------------
  std::shared_ptr<kit::Label> appNameLabel;
  std::shared_ptr<kit::Label> purchaseTypeLabel;
  std::shared_ptr<kit::Label> prizeLabel;
  std::shared_ptr<kit::TextField> telNumField;
  std::shared_ptr<kit::TextField> codeField;
  std::shared_ptr<kit::Button> getCodeBtn;
  std::shared_ptr<kit::Label> getCodeLabel;
  std::shared_ptr<kit::Button> confirmBtn;
  std::shared_ptr<kit::Label> confirmLabel;
  std::shared_ptr<kit::Button> immuneBtn;
  std::shared_ptr<kit::Button> immuneLinkBtn;
  // Clear, behind the inputs and buttons, over the page below the bar.
  std::shared_ptr<kit::Button> backTapBtn;

 private:
  void didReceivePayment(const kit::Json& answer);
  void countdownTick();
  void stopCountdown();
  void showImmuneState();
  void enableCodeButton();
  void showTip(const std::string& text);

  std::shared_ptr<InternalApplicationDTO> m_appInfo;
  std::weak_ptr<kit::ViewController> m_parentVc;
  // Unticked until the user ticks it or opens the disclaimer: the tick reads "我已阅读
  // 《免责声明》", which is not so before either.
  bool m_immuneSelected = false;
  int m_counter = 0;
  kit::TimerId m_timer = 0;
};

// The bought web application; its back button returns to the screen on which the
// purchase started, past the purchase screen.
class InternalApplicationPurchaseWebViewController : public WebViewViewController {
 public:
  using WebViewViewController::WebViewViewController;

  void setParentVc(const std::shared_ptr<kit::ViewController>& parentVc) { m_parentVc = parentVc; }
  std::shared_ptr<kit::ViewController> parentVc() const { return m_parentVc.lock(); }

  void backBtnToClicked() override;

 private:
  std::weak_ptr<kit::ViewController> m_parentVc;
};

}  // namespace hl
