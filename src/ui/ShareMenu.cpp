#include "ui/ShareMenu.h"

#include <utility>

#include "app/AppDelegate.h"
#include "app/ShareViewAppearanceDelegate.h"
#include "feed/ShareToClassZoneViewController.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"

namespace hl {

namespace {

void shareMenuAlert(const std::string& message) {
  auto alert = std::make_shared<kit::AlertView>("提示", message, std::weak_ptr<kit::AlertViewDelegate>(), "关闭");
  alert->show();
}

}  // namespace

ShareMenu::ShareMenu(std::weak_ptr<kit::ViewController> page, Tip tip) : m_page(std::move(page)), m_tip(std::move(tip)) {}

kit::ShareContent ShareMenu::shareContent(const ShareInformationDTO& item, const std::string& text) {
  kit::ShareContent content;
  content.content = text;
  content.defaultContent = item.sub_title;
  content.imageUrl = item.picurl;
  content.title = item.title;
  content.url = item.url;
  content.description = kShareDescription;
  content.mediaType = kit::publishContentMediaType::News;
  return content;
}

std::weak_ptr<kit::ShareViewDelegate> ShareMenu::appViewDelegate() {
  auto app = std::dynamic_pointer_cast<AppDelegate>(kit::Application::shared().delegate());
  if (!app) return {};
  return std::static_pointer_cast<kit::ShareViewDelegate>(app->viewDelegate());
}

void ShareMenu::show(const ShareInformationDTO& item, const std::string& text, std::shared_ptr<kit::View> sender) {
  std::weak_ptr<ShareMenu> weak = weak_from_this();
  auto sms = std::make_shared<kit::CustomShareItem>(kit::CustomShareItem{kSmsTitle, "share_msg_image", [weak, item] {
                                                                           if (auto self = weak.lock())
                                                                             self->shareBySms(item);
                                                                         }});
  auto classes = std::make_shared<kit::CustomShareItem>(
      kit::CustomShareItem{kClassShareTitle, "classroom_plus_share_button_image", [weak, item] {
                             if (auto self = weak.lock()) self->shareToClassroomPlus(item);
                           }});
  std::vector<kit::ShareListEntry> list{kit::ShareListEntry::target(kit::shareType::WeixiSession),
                                        kit::ShareListEntry::target(kit::shareType::WeixiTimeline),
                                        kit::ShareListEntry::item(sms), kit::ShareListEntry::item(classes)};
  kit::ShareAuthOptions auth;
  auth.autoAuth = true;
  auth.allowCallback = true;
  auth.viewDelegate = appViewDelegate();
  kit::ShareOptions options;
  options.oneKeyShareList = true;
  options.viewDelegate = auth.viewDelegate;
  kit::ShareService::shared().showShareActionSheet(
      m_page, std::move(list), shareContent(item, text), true, auth, options,
      [weak](int, kit::ShareState state, const std::optional<kit::ShareError>& error, bool) {
        auto self = weak.lock();
        if (!self || !self->m_tip) return;
        if (state == kit::ShareState::Success) {
          self->m_tip(kShareSuccessText);
        } else if (state == kit::ShareState::Fail) {
          const kit::ShareError failure = error.value_or(kit::ShareError{});
          self->m_tip("分享失败,错误码:" + std::to_string(failure.code) + ",错误描述:" + failure.description);
        }
      },
      std::move(sender));
}

void ShareMenu::showShareWays(const ShareInformationDTO& item, bool classesDestructive) {
  auto page = m_page.lock();
  if (!page) return;
  auto sheet = std::make_shared<kit::ActionSheet>("分享方式", std::weak_ptr<kit::ActionSheetDelegate>(), "取消",
                                                  classesDestructive ? "分享到班级+" : "");
  const int classes = classesDestructive ? sheet->destructiveButtonIndex() : sheet->addButtonWithTitle("分享到班级+");
  sheet->addButtonWithTitle("分享到第三方");
  std::weak_ptr<ShareMenu> weak = weak_from_this();
  sheet->setCompletion([weak, classes, item](kit::ActionSheet&, int index) {
    auto self = weak.lock();
    if (self && index == classes) self->shareToClassroomPlus(item);
  });
  sheet->showInView(page->view());
}

void ShareMenu::shareToClassroomPlus(const ShareInformationDTO& item) {
  auto page = m_page.lock();
  if (!page) return;
  auto share = std::make_shared<ShareToClassZoneViewController>("ShareToClassZoneViewController", "", item);
  if (auto navigation = page->navigationController()) navigation->pushViewController(share, true);
}

void ShareMenu::shareBySms(const ShareInformationDTO& item) {
  auto page = m_page.lock();
  if (!page) return;
  if (!kit::MessageComposeViewController::isAvailable()) {
    shareMenuAlert("iOS版本过低,iOS4.0以上才支持程序内发送短信");
    return;
  }
  if (!kit::MessageComposeViewController::canSendText()) {
    shareMenuAlert("设备没有短信功能");
    return;
  }
  auto composer = std::make_shared<kit::MessageComposeViewController>();
  composer->setBody(m_smsBody.value_or(kSmsBodyPrefix + item.url));
  composer->setMessageComposeDelegate(std::static_pointer_cast<kit::MessageComposeViewControllerDelegate>(
      shared_from_this()));
  page->presentViewController(composer, true);
}

void ShareMenu::didFinishWithResult(kit::MessageComposeViewController& controller, kit::MessageComposeResult result) {
  if (result == kit::MessageComposeResult::Failed) shareMenuAlert("短信发送失败");
  controller.dismissViewController(true);
}

}  // namespace hl
