#include "feed/ShareToClassZoneViewController.h"

#include <utility>

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/DataBaseModel.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {

ShareToClassZoneViewController::ShareToClassZoneViewController(const std::string& nibName, const std::string& bundle,
                                                               ShareInformationDTO shareSendInfo)
    : m_shareSendInfo(std::move(shareSendInfo)) {
  (void)nibName;
  (void)bundle;
}

void ShareToClassZoneViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(Expanded::colorWithHexString("#F2F2F2").value_or(kit::Color::whiteColor()));
  setTitle("分享");
  const double width = kit::Screen::mainBounds().width();
  m_rightBtn->setFrame(kit::Rect(width - 60, 20, 60, 44));
  m_rightBtn->setTitle("发布");
  m_rightBtn->setBackgroundImage(nullptr);
  m_rightBtn->setBackgroundColor(kit::Color::clear());
  m_rightBtn->removeActions(kit::controlEvent::AllEvents);
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  m_rightBtn->addAction(kit::controlEvent::TouchDown, [weak](kit::Control&) {
    if (auto self = std::dynamic_pointer_cast<ShareToClassZoneViewController>(weak.lock())) self->sendShareBtnAction();
  });
}

void ShareToClassZoneViewController::sendShareBtnAction() {
  showWaitingView();
  const ShareInformationDTO& item = m_shareSendInfo;
  auto self = kit::shared_from(this);
  HttpConnctionManager::sharedInstance().shareToClass(
      item.shareId, item.studentId, item.picurl, item.title, item.sub_title, shareContent, item.url, classroomIds,
      item.type,
      [self](const kit::Json& answer) {
        if (DictStringForKey(answer, "ret") == "0") {
          kit::NotificationCenter::defaultCenter().post(kSendShareSuccess);
          if (auto navigation = self->navigationController()) navigation->popViewController(true);
        }
        PubllicMaskViewHelper::showTipViewWith(DictStringForKey(answer, "msg"), self->view(), 1);
        self->removeAllWaitingView();
      },
      [self](auto&&...) {
        PubllicMaskViewHelper::showTipViewWith(std::string("请求失败"), self->view(), 1);
        self->removeAllWaitingView();
      });
}

}  // namespace hl
