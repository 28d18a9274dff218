/*
 * Runs a topic's web page with a comment bar below it, and a second page showing the topic's
 * comments. The factories store the topic and share data before the view loads; viewDidLoad then
 * makes the comment bar first, because the web view is given the room above it. Return in the bar
 * goes through textViewWriteCommentViewDelegate to sendComment, whose handlers take down the
 * waiting view and show a tip. The web views, the bar and the share menu are made on first use and
 * hand out pointers to the page, so the page must already be held by a shared_ptr when they are
 * first asked for.
 */
#include "community/TopicDetailViewController.h"

#include <algorithm>

#include "feed/ShareToClassZoneViewController.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Device.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "messages/MailboxAnswers.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/RemindUnDataView.h"
#include "ui/UIColorExpanded.h"
#include "ui/WebViewViewController.h"

namespace hl {

namespace {

// Read afresh at each call, so a change of the flag counts from the next tap.
bool topicIsTourist() { return kit::UserDefaults::standard().boolForKey("KEY_IS_TOURIST"); }

// Before iOS 7 the screen's height counts the status bar, so what stands on the
// bottom edge sits 20 points higher.
double topicOldSystemLift() { return kit::Device::systemVersionNumber() < 7.0 ? 20 : 0; }

// Removes the space character only: "a b" becomes "ab", while tabs and line breaks stay. A text of
// nothing but spaces comes back empty, which the caller refuses as an empty comment.
std::string topicWithoutSpaces(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

}  // namespace

// --- Creation ----------------------------------------------------------------------------------

TopicDetailViewController::TopicDetailViewController() {
  // The observation ends in the base's destructor, so the plain pointer never
  // outlives the page; it lasts while the class share screen covers the page.
  observeForLifetime(ShareToClassZoneViewController::kSendShareSuccess,
                     [this](const kit::Notification&) { sendShareSuccess(); });
}

std::shared_ptr<TopicDetailViewController> TopicDetailViewController::initWithParameter(topicListDTO topic,
                                                                                        ShareInformationDTO shareInfo) {
  // The topic is stored after construction but before the view loads. That order matters, because
  // the comment bar copies the topic's id when it is made.
  auto page = std::make_shared<TopicDetailViewController>();
  page->m_topic = std::move(topic);
  page->m_shareInfo = std::move(shareInfo);
  return page;
}

std::shared_ptr<TopicDetailViewController> TopicDetailViewController::initWithParameterForClassroomPlus(
    topicListDTO topic, ShareInformationDTO shareInfo) {
  // The constructor has already subscribed this page to the share notification as well.
  // m_fromClassroomPlus is what keeps sendShareSuccess silent here, while the flag in the share
  // data is what makes viewDidLoad leave out the share button; both have to be set.
  auto page = initWithParameter(std::move(topic), std::move(shareInfo));
  page->m_fromClassroomPlus = true;
  page->m_shareInfo.isFromClassroomPlus = true;
  return page;
}

// --- The page ----------------------------------------------------------------------------------

void TopicDetailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  view()->setBackgroundColor(kit::Color::whiteColor());
  const kit::Rect screen = kit::Screen::mainBounds();
  // This first call creates the bar and adds it to the page, so its frame can be measured just
  // below.
  commentView()->setBackgroundColor(Expanded::colorWithHexString("#F8F8F8").value_or(kit::Color::whiteColor()));
  const double barTop = commentView()->frame().minY();
  // The base's kBarHeight must be named in full: this class has its own kBarHeight, the comment
  // bar's 60 points, which hides it.
  topicConentView()->setFrame(kit::Rect(0, BaseViewController::kBarHeight, screen.width(),
                                        barTop - BaseViewController::kBarHeight));
  // The web view was added after the bar and would lie over it. The bar has to be in front, since
  // it moves up across the web view when the keyboard opens.
  view()->bringSubviewToFront(commentView().get());
  // Both an id and an address are needed; a topic with an id but no address shows the empty state
  // too, yet can still be commented on.
  if (hasTopic() && !m_topic.topicDetailUrl.empty()) {
    topicConentView()->loadRequest(WebViewViewController::signedPageRequest(m_topic.topicDetailUrl));
  } else {
    // Nothing to load: the page says so rather than showing a blank.
    remindUnDataView()->setHidden(false);
    // The order counts: the notice goes above the web view, then the bar above the notice.
    view()->bringSubviewToFront(remindUnDataView().get());
    view()->bringSubviewToFront(commentView().get());
  }

  if (!m_shareInfo.isFromClassroomPlus) {
    m_rightBtn->setFrame(kit::Rect(screen.width() - 60, 27, 60, 30));
    m_rightBtn->setBackgroundColor(kit::Color::clear());
    m_rightBtn->setBackgroundImage(nullptr);
    m_rightBtn->setImage(nullptr);
    m_rightBtn->setTitle(kShareTitle);
    m_rightBtn->setTitleColor(kit::Color::whiteColor());
    m_rightBtn->setHidden(false);
    // The button comes from the base, and an action left on it would run together with the share
    // action added below.
    m_rightBtn->removeActions(kit::controlEvent::TouchUpInside);
    // A weak pointer, because a strong one inside the button's action would let the page and its
    // button keep each other alive.
    std::weak_ptr<kit::ViewController> weak = weak_from_this();
    m_rightBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto self = std::dynamic_pointer_cast<TopicDetailViewController>(weak.lock())) self->shareToThirdPart();
    });
  }
}

std::shared_ptr<kit::WebView> TopicDetailViewController::topicConentView() {
  if (!m_webView) {
    m_webView = std::make_shared<kit::WebView>();
    m_webView->setBackgroundColor(kit::Color::clear());
    m_webView->setDelegate(std::static_pointer_cast<kit::WebViewDelegate>(kit::shared_from(this)));
    // Scrolling the page closes the keyboard (scrollViewDidScroll).
    m_webView->scrollView()->setDelegate(std::static_pointer_cast<kit::ScrollViewDelegate>(
        std::static_pointer_cast<kit::TableViewDelegate>(kit::shared_from(this))));
    view()->addSubview(m_webView);
  }
  return m_webView;
}

std::shared_ptr<WriteCommentView> TopicDetailViewController::commentView() {
  if (!m_commentView) {
    const kit::Rect screen = kit::Screen::mainBounds();
    // On a screen 568 points high the bar starts at 568 - 60 = 508, or at 488 before iOS 7.
    m_commentView = WriteCommentView::initWithFrameForTopic(
        kit::Rect(0, screen.height() - kBarHeight - topicOldSystemLift(), screen.width(), kBarHeight));
    // The id is copied once, when the bar is made; a later change of m_topic would not reach the
    // bar from here.
    m_commentView->setTopicId(m_topic.topicId);
    auto self = std::static_pointer_cast<TopicDetailViewController>(kit::shared_from(this));
    m_commentView->setParentVc(std::static_pointer_cast<BaseViewController>(self));
    m_commentView->setDelegate(std::static_pointer_cast<WriteCommentViewDelegate>(self));
    view()->addSubview(m_commentView);
  }
  return m_commentView;
}

// --- The comment bar ---------------------------------------------------------------------------

void TopicDetailViewController::allCommentBtnActionWriteCommentViewDelegate(kit::Button&) {
  // Tourists are stopped before the comments page is made, so nothing is pushed or loaded for
  // them.
  if (topicIsTourist()) {
    showTip(kTouristTip);
    return;
  }
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<TopicCommentListViewController>(m_topic), true);
  }
}

bool TopicDetailViewController::textViewWriteCommentViewDelegate(kit::TextView& textView, kit::TextRange,
                                                                  const std::string& replacementText) {
  // The return key arrives as a replacement text of exactly "\n". Any other edit is let through
  // with true; from here on the answer is false, so the line break never enters the comment.
  if (replacementText != "\n") return true;
  const std::string text = topicWithoutSpaces(textView.text());
  if (text.empty()) {
    showTip(kEmptyCommentTip);
    return false;
  }
  sendComment(text);
  return false;
}

void TopicDetailViewController::sendComment(const std::string& text) {
  // A page without a topic has nothing to comment on.
  if (!hasTopic()) return;
  showWaitingView();
  // The handlers hold the page strongly, so it lives until the answer arrives even if the user has
  // left it, and the waiting view can still be taken down.
  auto self = std::static_pointer_cast<TopicDetailViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().sendTopicComment(
      m_topic.topicId, text, "-1",
      [self](const kit::Json& answer) {
        self->removeAllWaitingView();
        // The server's message is shown for a taken comment and a refused one alike; only the
        // return code decides whether the input is emptied.
        self->showTip(mailbox::answerMsg(answer));
        // A refused comment stays in the input, so it can be sent again.
        if (mailbox::answerRet(answer) != 0) return;
        auto input = self->commentView()->inputTextView();
        input->resignFirstResponder();
        input->setText("");
        // Called by hand after the text is cleared, so that the bar's end-of-editing step runs
        // with an empty input.
        self->commentView()->textViewDidEndEditing(*input);
      },
      [self](auto&&...) {
        self->removeAllWaitingView();
        self->showTip(kRequestFailed);
      });
}

// --- Sharing -----------------------------------------------------------------------------------

ShareMenu& TopicDetailViewController::shareMenu() {
  if (!m_shareMenu) {
    // The page owns the menu, so the menu gets only a weak pointer back; a tip that arrives after
    // the page has gone is dropped.
    std::weak_ptr<kit::ViewController> weak = weak_from_this();
    m_shareMenu = std::make_shared<ShareMenu>(weak, [weak](const std::string& text) {
      if (auto self = std::dynamic_pointer_cast<TopicDetailViewController>(weak.lock())) self->showTip(text);
    });
  }
  return *m_shareMenu;
}

void TopicDetailViewController::shareToThirdPart() { shareMenu().show(m_shareInfo, m_shareInfo.content, m_rightBtn); }

void TopicDetailViewController::shareBtnAction() {
  if (topicIsTourist()) {
    showTip(kTouristTip);
    return;
  }
  shareMenu().showShareWays(m_shareInfo, true);
}

void TopicDetailViewController::displaySMSComposerSheet() { shareMenu().shareBySms(m_shareInfo); }

void TopicDetailViewController::sendShareSuccess() {
  // The notification can come before the view has loaded, when there is nothing on screen to carry
  // the tip.
  if (m_fromClassroomPlus || !isViewLoaded()) return;
  showTip(kShareSuccessText);
}

void TopicDetailViewController::showTip(const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), 1);
}

// --- Keyboard ----------------------------------------------------------------------------------

void TopicDetailViewController::keyboardWasShown(const kit::Notification& notification) {
  // The keyboard button is stretched over the whole page, so a tap outside the bar closes the
  // keyboard. The bar is then raised above it, or its input and buttons would be covered.
  hiddenKeyboardBtn()->setHidden(false);
  hiddenKeyboardBtn()->setFrame(view()->bounds());
  view()->bringSubviewToFront(hiddenKeyboardBtn().get());
  view()->bringSubviewToFront(commentView().get());
  const double keyboard = kit::Keyboard::frameEnd(notification).height();
  const double screenHeight = kit::Screen::mainBounds().height();
  kit::Rect frame = commentView()->frame();
  // The bar's present height is used rather than kBarHeight, so its foot meets the keyboard even
  // if it has been resized. With a 568-point screen, a 216-point keyboard and a 60-point bar the
  // top is 568 - 276 = 292, or 272 before iOS 7.
  frame.origin.y = screenHeight - (keyboard + frame.height()) - topicOldSystemLift();
  // The animation holds the bar weakly and does nothing if the bar has gone by then.
  std::weak_ptr<WriteCommentView> bar = commentView();
  kit::View::animate(0.25, [bar, frame] {
    if (auto view = bar.lock()) view->setFrame(frame);
  });
}

void TopicDetailViewController::keyboardWillBeHidden(const kit::Notification&) {
  kit::Rect frame = commentView()->frame();
  // Puts the bar back on the bottom edge, again by its present height: 568 - 60 = 508 on a
  // 568-point screen.
  frame.origin.y = kit::Screen::mainBounds().height() - frame.height() - topicOldSystemLift();
  commentView()->setFrame(frame);
  hiddenKeyboardBtn()->setHidden(true);
}

void TopicDetailViewController::hiddenKeyboardBtnAction(kit::Button&) {
  hiddenKeyboardBtn()->setHidden(true);
  commentView()->inputTextView()->resignFirstResponder();
}

void TopicDetailViewController::scrollViewDidScroll(kit::ScrollView&) {
  commentView()->inputTextView()->resignFirstResponder();
}

// --- The comments page -------------------------------------------------------------------------

void TopicCommentListViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  view()->setBackgroundColor(kit::Color::whiteColor());
  const kit::Rect screen = kit::Screen::mainBounds();
  const double top = navigationBG->frame().maxY();
  // The web view fills everything under the navigation bar. With that bar ending at 64 on a
  // 568-point screen it is 504 points high, or 484 before iOS 7.
  topicCommentListView()->setFrame(kit::Rect(0, top, screen.width(), screen.height() - top - topicOldSystemLift()));
  // Without an address no request is made and the web view stays blank.
  if (!m_topic.topicCommentsUrl.empty()) {
    topicCommentListView()->loadRequest(WebViewViewController::signedPageRequest(m_topic.topicCommentsUrl));
  }
}

// Made on first use like the topic page's web view, but without a scroll delegate, as this page
// has no input whose keyboard must close.
std::shared_ptr<kit::WebView> TopicCommentListViewController::topicCommentListView() {
  if (!m_webView) {
    m_webView = std::make_shared<kit::WebView>();
    m_webView->setBackgroundColor(kit::Color::clear());
    m_webView->setDelegate(std::static_pointer_cast<kit::WebViewDelegate>(kit::shared_from(this)));
    view()->addSubview(m_webView);
  }
  return m_webView;
}

}  // namespace hl
