/*
 * Runs the purchase of one application from the form to the opened result. viewDidLoad builds the
 * views that the other methods use without a check, so it has to run first. getCode asks for an
 * SMS code and, once it is sent, startTime and countdownTick keep the code button locked; confirm
 * sends phone and code, and didReceivePayment writes the open id into the shared record before it
 * opens the application and posts the success notification. Button actions and timers hold the
 * screen weakly, while the network callbacks hold it strongly until their answer arrives.
 */
#include "appcentre/InternalApplicationPurchaseViewController.h"

#include <cstdio>
#include <cstdlib>

#include "appcentre/InternalApplicationDetailViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/DataBaseModel.h"
#include "platform/Description.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/NSStringTelnum.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

constexpr const char* kPurchaseGetCodeText = "获取验证码";
constexpr const char* kPurchaseTickedImage = "purchase_confirm.png";
constexpr const char* kPurchaseUntickedImage = "purchase_unconfirm.png";

// A string that does not parse as a colour gives black, so callers get a usable colour in either
// case.
kit::Color purchaseColor(const char* hex) {
  return Expanded::colorWithHexString(hex).value_or(kit::Color::black());
}

// Without hex the label keeps its default text colour.
std::shared_ptr<kit::Label> purchaseLabel(const kit::Rect& frame, double size, const char* hex = nullptr) {
  auto label = std::make_shared<kit::Label>(frame);
  label->setFont(kit::Font::system(size));
  label->setBackgroundColor(kit::Color::clear());
  if (hex) label->setTextColor(purchaseColor(hex));
  return label;
}

std::shared_ptr<kit::TextField> purchaseField(const kit::Rect& frame, const char* placeholder) {
  auto field = std::make_shared<kit::TextField>(frame);
  field->setPlaceholder(placeholder);
  field->setFont(kit::Font::system(15));
  field->setBorderStyle(kit::TextBorderStyle::RoundedRect);
  field->setBackgroundColor(kit::Color::whiteColor());
  return field;
}

}  // namespace

InternalApplicationPurchaseViewController::InternalApplicationPurchaseViewController(
    std::shared_ptr<InternalApplicationDTO> appInfo)
    : m_appInfo(std::move(appInfo)) {
  // An empty record takes the place of null, so the rest of the class can dereference m_appInfo
  // unchecked; its unset fields then fall back through value_or.
  if (!m_appInfo) m_appInfo = std::make_shared<InternalApplicationDTO>();
}

// The timer repeats until it is cancelled. Its weak capture makes a late tick do nothing, but
// without this call the run loop would go on firing it.
InternalApplicationPurchaseViewController::~InternalApplicationPurchaseViewController() { stopCountdown(); }

// --- Loading ------------------------------------------------------------------------------------

void InternalApplicationPurchaseViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("确认支付");
  const kit::Rect screen = kit::Screen::mainBounds();
  const double w = screen.width();
  // The screen owns its buttons and they own their actions, so a strong capture here would be a
  // cycle that keeps the screen alive. Each action locks the pointer at tap time and does nothing
  // once the screen is gone.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  auto self = [weak] { return std::dynamic_pointer_cast<InternalApplicationPurchaseViewController>(weak.lock()); };
  view()->setBackgroundColor(purchaseColor("#F0EFF4"));
  // Under everything else: a tap beside the inputs and buttons ends editing.
  backTapBtn = std::make_shared<kit::Button>(kit::Rect(0, kBarHeight, w, screen.height() - kBarHeight));
  backTapBtn->setBackgroundColor(kit::Color::clear());
  backTapBtn->addAction(kit::controlEvent::TouchUpInside, [self](kit::Control&) {
    if (auto screen = self()) screen->backTapped();
  });
  view()->addSubview(backTapBtn);

  // y is the top edge of the current line and is moved on before each next one. Counted from
  // kBarHeight the lines start at 15, 45, 80, 130, 185 and 225, so changing one step shifts
  // everything below it.
  double y = kBarHeight + 15;
  appNameLabel = purchaseLabel(kit::Rect(15, y, w - 30, 22), 17, "#000000");
  appNameLabel->setText(m_appInfo->appName.value_or(""));
  view()->addSubview(appNameLabel);
  y += 30;
  purchaseTypeLabel = purchaseLabel(kit::Rect(15, y, 80, 20), 15, "#787878");
  // Only "1" reads as a single purchase; any other value, a missing one included, reads as
  // monthly.
  purchaseTypeLabel->setText(m_appInfo->Price_type.value_or("") == "1" ? "点播" : "包月");
  view()->addSubview(purchaseTypeLabel);
  prizeLabel = purchaseLabel(kit::Rect(w - 115, y, 100, 20), 15, "#FF6600");
  prizeLabel->setTextAlignment(kit::TextAlignment::Right);
  char price[64];
  // strtod gives 0 for a missing or non-numeric price, which then shows as "¥0.0". A price of "12"
  // shows as "¥12.0", always with one decimal.
  std::snprintf(price, sizeof price, "¥%.1f", std::strtod(m_appInfo->appPrice_me.value_or("").c_str(), nullptr));
  prizeLabel->setText(price);
  view()->addSubview(prizeLabel);

  y += 35;
  telNumField = purchaseField(kit::Rect(15, y, w - 30, 40), "请输入手机号");
  telNumField->setText(kit::UserDefaults::standard().stringForKey("account").value_or(""));
  view()->addSubview(telNumField);
  y += 50;
  codeField = purchaseField(kit::Rect(15, y, w - 140, 40), "请输入验证码");
  view()->addSubview(codeField);
  getCodeBtn = std::make_shared<kit::Button>(kit::Rect(w - 115, y, 100, 40));
  getCodeBtn->setBackgroundImage(kit::Image::named("accountSubmit_rect-5"));
  getCodeBtn->addAction(kit::controlEvent::TouchUpInside, [self](kit::Control&) {
    if (auto screen = self()) screen->getCode();
  });
  view()->addSubview(getCodeBtn);
  getCodeLabel = purchaseLabel(getCodeBtn->frame(), 14, "#FFFFFF");
  getCodeLabel->setTextAlignment(kit::TextAlignment::Center);
  getCodeLabel->setText(kPurchaseGetCodeText);
  // The label covers the whole button, so it must not take touches itself; a tap on the text has
  // to reach the button underneath.
  getCodeLabel->setUserInteractionEnabled(false);
  view()->addSubview(getCodeLabel);

  y += 55;
  immuneBtn = std::make_shared<kit::Button>(kit::Rect(15, y, 20, 20));
  immuneBtn->addAction(kit::controlEvent::TouchUpInside, [self](kit::Control&) {
    if (auto screen = self()) screen->confirmImmune();
  });
  view()->addSubview(immuneBtn);
  immuneLinkBtn = std::make_shared<kit::Button>(kit::Rect(40, y, 160, 20));
  immuneLinkBtn->setTitle("我已阅读《免责声明》");
  immuneLinkBtn->setTitleColor(purchaseColor("#2F8FE0"));
  if (auto label = immuneLinkBtn->titleLabel()) label->setFont(kit::Font::system(13));
  immuneLinkBtn->addAction(kit::controlEvent::TouchUpInside, [self](kit::Control&) {
    if (auto screen = self()) screen->gotoImmunePage();
  });
  view()->addSubview(immuneLinkBtn);
  // Gives the tick button its first image. It needs immuneBtn to exist, so it cannot move above
  // its creation.
  showImmuneState();

  y += 40;
  // On a screen 480 high the confirm button starts at 215 below the bar instead of 225.
  if (screen.height() == 480) y -= 10;
  confirmBtn = std::make_shared<kit::Button>(kit::Rect(15, y, w - 30, 44));
  const kit::EdgeInsets caps{40, 26, 40, 26};
  // The image is made resizable because the button's width follows the screen. If an image is not
  // found, the background for that state is simply left unset.
  if (auto image = kit::Image::named("login_button_image")) confirmBtn->setBackgroundImage(image->resizable(caps));
  if (auto image = kit::Image::named("login_button_image_s")) {
    confirmBtn->setBackgroundImage(image->resizable(caps), kit::controlState::Highlighted);
  }
  confirmBtn->addAction(kit::controlEvent::TouchUpInside, [self](kit::Control&) {
    if (auto screen = self()) screen->confirm();
  });
  view()->addSubview(confirmBtn);
  confirmLabel = purchaseLabel(confirmBtn->frame(), 17, "#FFFFFF");
  confirmLabel->setTextAlignment(kit::TextAlignment::Center);
  confirmLabel->setText("确认");
  confirmLabel->setUserInteractionEnabled(false);
  view()->addSubview(confirmLabel);
}

// --- Asking for a code --------------------------------------------------------------------------

void InternalApplicationPurchaseViewController::getCode() {
  // Both fields give up the keyboard before the checks, so it is closed even when the number is
  // refused.
  telNumField->resignFirstResponder();
  codeField->resignFirstResponder();
  const std::string phone = telNumField->text();
  // The empty field is tested before the format so that it gets its own message. Both checks
  // return before the button is locked, which leaves it usable for the next try.
  if (phone.empty()) return showMsg("未填写手机号");
  if (!Telnum::isMobileNum(phone)) return showMsg("手机号错误");
  // One code request at a time: the button takes no taps until the answer, and
  // then not while the countdown runs.
  getCodeBtn->setUserInteractionEnabled(false);
  showWaitingView();
  // The callbacks share ownership of the screen, so its views still exist when the answer comes,
  // even if the user has gone back meanwhile.
  auto screen = std::static_pointer_cast<InternalApplicationPurchaseViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().sendAppVerifyCode(
      m_appInfo->lastDataId.value_or(""), phone,
      [screen](const kit::Json& answer) {
        screen->removeAllWaitingView();
        // "Sent" only when the answer says so: an answer without "ret" is refused
        // (its "msg", the button free again), not taken as 0.
        if (!answer.is_object() || !answer.contains("ret") || envelope::code(answer, "ret") != 0) {
          screen->enableCodeButton();
          screen->showTip(envelope::msg(answer));
          return;
        }
        // The alert has no delegate, and nothing waits for it to be dismissed: the countdown below
        // starts at once.
        auto sent =
            std::make_shared<kit::AlertView>("", "提交成功请注意查收短信", std::weak_ptr<kit::AlertViewDelegate>(), "好");
        sent->show();
        screen->startTime();
      },
      [screen](const RequestOperationPtr&, const PlatformError&) {
        // No countdown was started for a failed request, so the button has to be freed here or the
        // user could not ask again.
        screen->showTip("发送失败");
        screen->removeAllWaitingView();
        screen->enableCodeButton();
      });
}

// --- Countdown ----------------------------------------------------------------------------------

void InternalApplicationPurchaseViewController::startTime() {
  // A timer still running would count down the same m_counter and make it run too fast, so it is
  // cancelled first.
  stopCountdown();
  m_counter = kCountdownSeconds;
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  m_timer = kit::RunLoop::main().every(1.0, [weak] {
    if (auto screen = std::dynamic_pointer_cast<InternalApplicationPurchaseViewController>(weak.lock())) {
      screen->countdownTick();
    }
  });
  // The first number shows at once.
  countdownTick();
}

// Shows m_counter and then lowers it. The direct call from startTime shows 59 and leaves 58, the
// timer shows 58 one second later, and 01 appears after 58 seconds. The tick at 59 seconds finds 0
// and takes the first branch, which ends the timer and restores the button's image, text and taps.
void InternalApplicationPurchaseViewController::countdownTick() {
  if (m_counter <= 0) {
    stopCountdown();
    getCodeBtn->setBackgroundImage(kit::Image::named("accountSubmit_rect-5"));
    getCodeLabel->setText(kPurchaseGetCodeText);
    getCodeBtn->setUserInteractionEnabled(true);
    return;
  }
  char seconds[8];
  // The precision pads to two digits, so 9 shows as "09".
  std::snprintf(seconds, sizeof seconds, "%.2d", m_counter);
  getCodeBtn->setBackgroundImage(kit::Image::named("accountSubmit_rect_disable.png"));
  getCodeLabel->setText(seconds);
  getCodeBtn->setUserInteractionEnabled(false);
  --m_counter;
}

// An id of 0 stands for no timer, so this may be called whether or not a countdown runs. Resetting
// the id is also what turns isCountingDown false.
void InternalApplicationPurchaseViewController::stopCountdown() {
  if (m_timer != 0) kit::RunLoop::main().cancel(m_timer);
  m_timer = 0;
}

// Frees the button after a refused or failed request, but leaves it locked during a countdown,
// whose last tick frees it.
void InternalApplicationPurchaseViewController::enableCodeButton() {
  if (!isCountingDown()) getCodeBtn->setUserInteractionEnabled(true);
}

// --- Paying -------------------------------------------------------------------------------------

void InternalApplicationPurchaseViewController::confirm() {
  telNumField->resignFirstResponder();
  codeField->resignFirstResponder();
  const std::string phone = telNumField->text();
  // The checks stop at the first failure, so the user sees one message at a time: phone missing,
  // phone malformed, code missing, disclaimer not ticked. The code is only tested for being
  // present; whether it is right is decided by the platform's answer.
  if (phone.empty()) return showMsg("未填写手机号");
  if (!Telnum::isMobileNum(phone)) return showMsg("手机号错误");
  if (codeField->text().empty()) return showMsg("未填写验证码");
  if (!m_immuneSelected) return showMsg("您未阅读免责声明，请阅读");
  showWaitingView();
  auto screen = std::static_pointer_cast<InternalApplicationPurchaseViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().appPurchase(
      m_appInfo->lastDataId.value_or(""), phone, codeField->text(),
      [screen](const kit::Json& answer) { screen->didReceivePayment(answer); },
      [screen](const RequestOperationPtr&, const PlatformError&) {
        // A failed request changes neither the record nor the fields, so the user can confirm
        // again with the same input.
        screen->removeAllWaitingView();
        screen->showTip("支付失败");
      });
}

// Handles the answer to a payment. A refusal shows the platform's message and leaves the record
// untouched; a success stores the open id and then branches on appType, where "1" is the
// downloaded kind and anything else opens as a web page.
void InternalApplicationPurchaseViewController::didReceivePayment(const kit::Json& answer) {
  removeAllWaitingView();
  // 0 and "0" alike, by the text form of "ret": an answer without one is no payment.
  const bool paid = answer.is_object() && answer.contains("ret") && description::text(answer["ret"]) == "0";
  if (!paid) return showTip(envelope::msg(answer));
  const std::string openid = DictStringForKey(answer, "openid").value_or("");
  // The record is shared with the caller, so this must come before the notification is posted:
  // observers that look at the record then find the new open id. Without "openid" in the answer
  // both fields become empty strings.
  m_appInfo->openid = openid;
  m_appInfo->appToken = openid;
  kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
  if (m_appInfo->appType.value_or("") == "1") {
    const std::string download = m_appInfo->appUrl.value_or("");
    // An address that cannot be opened skips only the download page. The purchase still counts, so
    // the notification and the way back follow regardless.
    if (kit::Application::shared().canOpenURL(download)) {
      InternalApplicationDetailViewController::openDownloadPage(download);
    }
    center.post(InternalApplicationPurchaseSuccess);
    std::weak_ptr<kit::ViewController> weak = weak_from_this();
    // The tip at the end of this method is placed on this screen's view, so the screen stays up
    // for one more second before it goes back. If the user has left and the screen is gone by
    // then, nothing happens.
    kit::RunLoop::main().after(1.0, [weak] {
      if (auto screen = std::dynamic_pointer_cast<InternalApplicationPurchaseViewController>(weak.lock())) {
        screen->backBtnToClicked();
      }
    });
  } else {
    auto page = std::make_shared<InternalApplicationPurchaseWebViewController>(m_appInfo->appLauncherUrl.value_or(""),
                                                                               "", false);
    // Hands on the starting screen so that the web page's back button can skip this purchase
    // screen.
    page->setParentVc(parentVc());
    page->setAppName(m_appInfo->appName);
    // The token reaches the page only when appAuth is "1", and has to be set before the page is
    // pushed.
    if (m_appInfo->appAuth.value_or("") == "1") page->setAppToken(m_appInfo->appToken);
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
    center.post(InternalApplicationPurchaseSuccess);
  }
  showTip("购买成功");
}

// --- Disclaimer ---------------------------------------------------------------------------------

void InternalApplicationPurchaseViewController::confirmImmune() {
  m_immuneSelected = !m_immuneSelected;
  showImmuneState();
}

void InternalApplicationPurchaseViewController::gotoImmunePage() {
  // Opening the disclaimer counts as accepting it.
  m_immuneSelected = true;
  showImmuneState();
  auto page = std::make_shared<WebViewViewController>(disclaimerAddress(), "", true);
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

// Brings the button's image in line with m_immuneSelected, so it must follow every change of that
// flag. The highlighted state gets the same image, so a press does not show a different tick.
void InternalApplicationPurchaseViewController::showImmuneState() {
  auto image = kit::Image::named(m_immuneSelected ? kPurchaseTickedImage : kPurchaseUntickedImage);
  immuneBtn->setImage(image);
  immuneBtn->setImage(image, kit::controlState::Highlighted);
}

void InternalApplicationPurchaseViewController::backTapped() {
  telNumField->resignFirstResponder();
  codeField->resignFirstResponder();
}

std::string InternalApplicationPurchaseViewController::disclaimerAddress() {
  return WebViewViewController::webBaseAddress() + "/html/ucenter/disclaimer.html";
}

void InternalApplicationPurchaseViewController::showTip(const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), 1);
}

// --- The bought web application -----------------------------------------------------------------

void InternalApplicationPurchaseWebViewController::backBtnToClicked() {
  auto navigation = navigationController();
  if (!navigation) return;
  // The parent is held weakly. If it was not set or is gone, the page goes back one step instead,
  // to whatever lies directly beneath it.
  if (auto parent = parentVc()) {
    navigation->popToViewController(parent, true);
  } else {
    navigation->popViewController(true);
  }
}

}  // namespace hl
