#include "ui/ActivityWebViewController.h"

#include <utility>

#include "app/AppDelegate.h"
#include "app/ShareViewAppearanceDelegate.h"
#include "feed/ShareToClassZoneViewController.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {

namespace {

void showAlert(const std::string& message) {
  auto alert = std::make_shared<kit::AlertView>("提示", message, std::weak_ptr<kit::AlertViewDelegate>(), "关闭");
  alert->show();
}

}  // namespace

ActivityWebViewController::ActivityWebViewController(std::string actionUrl, std::string monitorParam, bool isFromAdv,
                                                     ShareInformationDTO shareInfo)
    : ActivityWebViewController(ForClassroomPlus{}, std::move(actionUrl), std::move(monitorParam), isFromAdv,
                                std::move(shareInfo)) {
  // The screen is not yet owned by a shared_ptr; the observation ends in the base's
  // destructor, so the plain pointer never outlives the screen. It lasts while the
  // share-into-classes screen is on top of this one.
  observeForLifetime(ShareToClassZoneViewController::kSendShareSuccess,
                     [this](const kit::Notification&) { sendShareSuccess(); });
}

ActivityWebViewController::ActivityWebViewController(ForClassroomPlus, std::string actionUrl, std::string monitorParam,
                                                     bool isFromAdv, ShareInformationDTO shareInfo)
    : WebViewViewController(std::move(actionUrl), std::move(monitorParam), isFromAdv, std::move(shareInfo)),
      m_appDelegate(kit::Application::shared().delegate()) {}

std::shared_ptr<ActivityWebViewController> ActivityWebViewController::initWithParameterForClassroomPlus(
    std::string actionUrl, std::string monitorParam, bool isFromAdv, ShareInformationDTO shareInfo) {
  return std::make_shared<ActivityWebViewController>(ForClassroomPlus{}, std::move(actionUrl), std::move(monitorParam),
                                                     isFromAdv, std::move(shareInfo));
}

void ActivityWebViewController::viewDidLoad() {
  WebViewViewController::viewDidLoad();
  if (shareDto().isFromClassroomPlus) return;
  const double width = kit::Screen::mainBounds().width();
  m_rightBtn->setFrame(kit::Rect(width - 60, 27, 60, 30));
  m_rightBtn->setBackgroundImage(nullptr);
  m_rightBtn->setTitle(kShareTitle);
  m_rightBtn->setTitleColor(kit::Color::whiteColor());
  m_rightBtn->setBackgroundColor(kit::Color::clear());
  m_rightBtn->removeActions(kit::controlEvent::TouchUpInside);
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  m_rightBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = std::dynamic_pointer_cast<ActivityWebViewController>(weak.lock())) self->shareBtnClick();
  });
}

// --- Sharing ---------------------------------------------------------------------------------

kit::ShareContent ActivityWebViewController::shareContent() const {
  const ShareInformationDTO& item = shareDto();
  kit::ShareContent content;
  content.content = item.title;
  content.defaultContent = item.sub_title;
  content.imageUrl = item.picurl;
  content.title = item.title;
  content.url = item.url;
  content.description = kShareDescription;
  content.mediaType = kit::publishContentMediaType::News;
  return content;
}

std::weak_ptr<kit::ShareViewDelegate> ActivityWebViewController::shareViewDelegate() const {
  auto app = std::dynamic_pointer_cast<AppDelegate>(m_appDelegate.lock());
  if (!app) return {};
  return std::static_pointer_cast<kit::ShareViewDelegate>(app->viewDelegate());
}

void ActivityWebViewController::shareBtnClick() {
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  auto self = [weak] { return std::dynamic_pointer_cast<ActivityWebViewController>(weak.lock()); };

  auto sms = std::make_shared<kit::CustomShareItem>(kit::CustomShareItem{kSmsTitle, "share_msg_image", [self] {
                                                                           if (auto screen = self())
                                                                             screen->shareBySms();
                                                                         }});
  auto classes = std::make_shared<kit::CustomShareItem>(
      kit::CustomShareItem{kClassShareTitle, "classroom_plus_share_button_image", [self] {
                             if (auto screen = self()) screen->shareToClassroomPlus();
                           }});
  std::vector<kit::ShareListEntry> list{kit::ShareListEntry::target(kit::shareType::WeixiSession),
                                        kit::ShareListEntry::target(kit::shareType::WeixiTimeline),
                                        kit::ShareListEntry::item(sms), kit::ShareListEntry::item(classes)};

  kit::ShareAuthOptions auth;
  auth.autoAuth = true;
  auth.allowCallback = true;
  auth.viewDelegate = shareViewDelegate();
  kit::ShareOptions options;
  options.oneKeyShareList = true;
  options.viewDelegate = auth.viewDelegate;

  kit::ShareService::shared().showShareActionSheet(
      weak, std::move(list), shareContent(), true, auth, options,
      [self](int, kit::ShareState state, const std::optional<kit::ShareError>& error, bool) {
        auto screen = self();
        if (!screen) return;
        if (state == kit::ShareState::Success) {
          screen->showTip(kShareSuccessText);
        } else if (state == kit::ShareState::Fail) {
          const kit::ShareError failure = error.value_or(kit::ShareError{});
          screen->showTip("分享失败,错误码:" + std::to_string(failure.code) + ",错误描述:" + failure.description);
        }
      },
      m_rightBtn);
}

void ActivityWebViewController::shareBtnAction(kit::Button& sender) {
  (void)sender;
  auto sheet = std::make_shared<kit::ActionSheet>("分享方式", std::weak_ptr<kit::ActionSheetDelegate>(), "取消");
  const int classes = sheet->addButtonWithTitle("分享到班级+");
  sheet->addButtonWithTitle("分享到第三方");
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  sheet->setCompletion([weak, classes](kit::ActionSheet&, int index) {
    auto self = std::dynamic_pointer_cast<ActivityWebViewController>(weak.lock());
    if (self && index == classes) self->shareToClassroomPlus();
  });
  sheet->showInView(view());
}

void ActivityWebViewController::shareToClassroomPlus() {
  auto share = std::make_shared<ShareToClassZoneViewController>("ShareToClassZoneViewController", "", shareDto());
  if (auto navigation = navigationController()) navigation->pushViewController(share, true);
}

void ActivityWebViewController::shareBySms() {
  if (!kit::MessageComposeViewController::isAvailable()) {
    showAlert("iOS版本过低,iOS4.0以上才支持程序内发送短信");
    return;
  }
  if (!kit::MessageComposeViewController::canSendText()) {
    showAlert("设备没有短信功能");
    return;
  }
  auto composer = std::make_shared<kit::MessageComposeViewController>();
  composer->setBody(kSmsBodyPrefix + shareDto().url);
  composer->setMessageComposeDelegate(
      std::static_pointer_cast<kit::MessageComposeViewControllerDelegate>(kit::shared_from(this)));
  presentViewController(composer, true);
}

void ActivityWebViewController::didFinishWithResult(kit::MessageComposeViewController& controller,
                                                    kit::MessageComposeResult result) {
  if (result == kit::MessageComposeResult::Failed) showAlert("短信发送失败");
  controller.dismissViewController(true);
}

void ActivityWebViewController::sendShareSuccess() { showTip(kShareSuccessText); }

void ActivityWebViewController::showTip(const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), 1);
}

}  // namespace hl
