/*
 * Turns the base page's right-hand button into a text button for sharing and passes sharing calls
 * on to one ShareMenu. The menu is made on first use and then kept, so the result of a text
 * message reaches the same menu that was asked to send it. Messages from the menu and the success
 * notification both end in showTip. The button and the menu refer back to the screen weakly, so a
 * shared_ptr must own the screen before viewDidLoad or a sharing call runs.
 */
#include "ui/ActivityWebViewController.h"

#include <utility>

#include "feed/ShareToClassZoneViewController.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {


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

// The public constructor without the tag delegates here and then adds its observation. The empty
// tag tells the two overloads apart, since their other parameters are the same.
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
  // A page from the class feed keeps the button as the base left it.
  if (shareDto().isFromClassroomPlus) return;
  const double width = kit::Screen::mainBounds().width();
  // On a screen 320 points wide the button starts at x = 260 and ends at the right edge.
  m_rightBtn->setFrame(kit::Rect(width - 60, 27, 60, 30));
  m_rightBtn->setBackgroundImage(nullptr);
  m_rightBtn->setTitle(kShareTitle);
  m_rightBtn->setTitleColor(kit::Color::whiteColor());
  m_rightBtn->setBackgroundColor(kit::Color::clear());
  // Actions already registered for the tap would otherwise run together with the share action
  // below.
  m_rightBtn->removeActions(kit::controlEvent::TouchUpInside);
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  m_rightBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = std::dynamic_pointer_cast<ActivityWebViewController>(weak.lock())) self->shareBtnClick();
  });
}

// --- Sharing ---------------------------------------------------------------------------------

ShareMenu& ActivityWebViewController::shareMenu() {
  // The weak reference is taken once and kept with the menu. If the first call came before a
  // shared_ptr owned the screen, the reference would stay empty and the menu's messages would be
  // dropped.
  if (!m_shareMenu) {
    std::weak_ptr<kit::ViewController> weak = weak_from_this();
    m_shareMenu = std::make_shared<ShareMenu>(weak, [weak](const std::string& text) {
      if (auto self = std::dynamic_pointer_cast<ActivityWebViewController>(weak.lock())) self->showTip(text);
    });
  }
  return *m_shareMenu;
}

void ActivityWebViewController::shareBtnClick() { shareMenu().show(shareDto(), shareDto().title, m_rightBtn); }

void ActivityWebViewController::shareBtnAction(kit::Button&) { shareMenu().showShareWays(shareDto()); }

void ActivityWebViewController::shareBySms() { shareMenu().shareBySms(shareDto()); }

void ActivityWebViewController::didFinishWithResult(kit::MessageComposeViewController& controller,
                                                    kit::MessageComposeResult result) {
  shareMenu().didFinishWithResult(controller, result);
}

void ActivityWebViewController::sendShareSuccess() { showTip(kShareSuccessText); }

void ActivityWebViewController::showTip(const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), 1);
}

}  // namespace hl
