/*
 * Gives a screen its shared frame: a coloured bar with back button, right button and title, plus
 * spinners, text tips, table defaults and a lift that keeps a text field above the keyboard.
 * Observations come in two kinds: those tied to time on screen start in viewDidAppear and end in
 * viewWillDisappear, and those tied to the object's life end in the destructor. Pop-up
 * notifications carry a chat message, and the login role decides which detail screen is pushed
 * onto the navigation stack. Forced logout and expired tokens both end in popWindowToLoginScreen,
 * but the forced one first clears the stored login.
 */
#include "app/BaseViewController.h"

#include <optional>
#include <string>
#include <utility>

#include "account/InputCodeViewController.h"
#include "account/LoginUserChildrenInfoDTO.h"
#include "account/LoginViewController.h"
#include "account/RegisterSuccessCompletPerfectViewController.h"
#include "app/SideslipViewController.h"
#include "app/TheLastUnreadedMsgImageVIew.h"
#include "attendance/PCheckInViewController.h"
#include "chat/ADTChatMessage.h"
#include "chat/ChatMainViewController.h"
#include "chat/IMServerManager.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/image/Bitmap.h"
#include "kit/image/ImageCache.h"
#include "kit/image/Images.h"
#include "kit/image/ImageLoader.h"
#include "kit/services/AnalyticsService.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Screen.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextMeasure.h"
#include "kit/ui/Window.h"
#include "messages/HomeworkDetailViewController.h"
#include "messages/LatestOneMessageDTO.h"
#include "messages/NotificationDetailViewController.h"
#include "messages/PHomeworkDetailViewController.h"
#include "messages/PNotificationDetailViewController.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/LumoImageViewEx.h"
#include "ui/RemindUnDataView.h"
#include "ui/UIColorExpanded.h"

namespace hl {

namespace {

// Notifications.
constexpr const char *KEY_CHANAGE_SKIN = "KEY_CHANAGE_SKIN";
constexpr const char *KEY_FORCE_LOGOUT = "KEY_FORCE_LOGOUT";
// These four names announce an item to open. The message travels as the notification's object,
// which announcedItem reads back.
constexpr const char *kPopHomeworkDetail = "PopHomeworkDetail";
constexpr const char *kPopNoticeDetail = "PopNoticeDetail";
constexpr const char *kPopPAttendanceDetail = "PopPAttendanceDetail";
constexpr const char *kPopChat = "PopChat";

// User-defaults keys.
constexpr const char *KEY_IMAGE_FOR_NAVIGATION_BACKGROUND = "KEY_IMAGE_FOR_NAVIGATION_BACKGROUND";
// Written by PopPAttendanceDetail once the announced child has been matched against the stored
// ones.
constexpr const char *BASE_KEY_CURRENT_CHILERENID = "KEY_CURRENT_CHILERENID";
constexpr const char *BASE_KEY_ZUV_TEL = "KEY_ZUV_TEL";
constexpr const char *BASE_KEY_ZUV_NAME = "KEY_ZUV_NAME";
constexpr const char *BASE_KEY_IS_LOGINED = "KEY_IS_LOGINED";
constexpr const char *KEY_SQ_HEADURL = "KEY_SQ_HEADURL";

constexpr double kResizeDuration = 0.3;

// Text that does not parse as a colour gives a clear colour, so a mistyped value shows as a
// missing background and not as an error.
kit::Color baseHexColor(std::string_view hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

double baseScreenWidth() { return kit::Screen::mainBounds().width(); }

// The announced item of a pop-up notification.
const ADTChatMessage *announcedItem(const kit::Notification &notification) {
  // The cast is unchecked, so whoever posts one of the pop-up names must pass an ADTChatMessage as
  // the object. A null object stays null, and the handlers test for that before reading the item.
  return static_cast<const ADTChatMessage *>(notification.object);
}

// "1" teacher, "2" parent, anything else neither.
std::string loginRole() { return LoginUserUtil::userLoginSelectType().value_or(""); }

// A handler that calls `member` on the screen while it lives.
template <class Member>
kit::NotificationCenter::Handler callOn(BaseViewController *screen, Member member) {
  // The screen must already be owned by a shared_ptr when this runs. In a constructor the weak
  // pointer would be empty and the handler would silently do nothing.
  std::weak_ptr<kit::ViewController> weak = screen->weak_from_this();
  return [weak, member](const kit::Notification &notification) {
    // The locked pointer also keeps the screen alive until the member returns, even if the handler
    // takes it off the navigation stack.
    if (auto self = std::dynamic_pointer_cast<BaseViewController>(weak.lock())) ((*self).*member)(notification);
  };
}

}  // namespace

// --- Creation and life cycle
// ----------------------------------------------------------------

BaseViewController::BaseViewController() {
  // The screen is not yet owned by a shared_ptr here; the observation is
  // removed in the destructor, so the plain pointer never outlives the screen.
  observeForLifetime(KEY_CHANAGE_SKIN, [this](const kit::Notification &) { changeSkin(); });
  isRequest = true;
}

// Two removals are needed because the centre knows this object under two identities: its own
// address and that of m_lifetimeObserver.
BaseViewController::~BaseViewController() {
  kit::NotificationCenter &center = kit::NotificationCenter::defaultCenter();
  center.removeObserver(this);
  center.removeObserver(&m_lifetimeObserver);
}

// Registers under the address of a member instead of the screen's own. That is why
// removeObserver(this), called at every appearance and disappearance, leaves these observations in
// place.
void BaseViewController::observeForLifetime(const std::string &name, kit::NotificationCenter::Handler handler) {
  kit::NotificationCenter::defaultCenter().addObserver(&m_lifetimeObserver, name, std::move(handler));
}

// Builds the bar first and the back button second, both in the root view, so the button lies above
// the bar. The right button and the title are children of the bar and move or hide with it.
void BaseViewController::viewDidLoad() {
  kit::ViewController::viewDidLoad();
  const double width = baseScreenWidth();
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  // The view tree belongs to the screen and holds the buttons with their handlers. A strong
  // pointer in a handler would close that ring and keep the screen from being freed.
  auto self = [weak] { return std::dynamic_pointer_cast<BaseViewController>(weak.lock()); };

  navigationBG = std::make_shared<kit::ImageView>(kit::Rect(0, 0, width, kBarHeight));
  // The right button sits inside this image view, so the bar has to accept touches for the button
  // to receive them.
  navigationBG->setUserInteractionEnabled(true);
  navigationBG->setBackgroundColor(baseHexColor("#66CCFF"));
  view()->addSubview(navigationBG);

  m_backBtn = std::make_shared<kit::Button>(kit::Rect(0, 0, 70, kBarHeight), kit::ButtonType::Custom);
  m_backBtn->setImage(kit::Image::named("back"));
  m_backBtn->setImageEdgeInsets(kit::EdgeInsets{30, 10, 10, 34});
  m_backBtn->setBackgroundColor(kit::Color::clear());
  m_backBtn->addAction(kit::controlEvent::TouchUpInside, [self](kit::Control &) {
    if (auto screen = self()) screen->backBtnToClicked();
  });
  view()->addSubview(m_backBtn);

  // "setting" is a transparent picture: the button does nothing here, and the screens
  // that use it give it their own picture or title.
  m_rightBtn = std::make_shared<kit::Button>(kit::Rect(270, 7, 30, 30), kit::ButtonType::Custom);
  m_rightBtn->setBackgroundImage(kit::Image::named("setting"));
  m_rightBtn->setBackgroundColor(kit::Color::clear());
  m_rightBtn->addAction(kit::controlEvent::TouchUpInside, [self](kit::Control &) {
    if (auto screen = self()) screen->settingBtnClicked();
  });
  navigationBG->addSubview(m_rightBtn);

  // Centres a 120-point label: on a 320-point screen x is (320 - 120) / 2 = 100, leaving 100
  // points on either side.
  m_titleLabel = std::make_shared<kit::Label>(kit::Rect((width - 120) / 2, 25, 120, 34));
  m_titleLabel->setBackgroundColor(kit::Color::clear());
  // Picks up a title set before the label existed. Later changes reach the label through setTitle.
  m_titleLabel->setText(title());
  m_titleLabel->setTextAlignment(kit::TextAlignment::Center);
  m_titleLabel->setTextColor(kit::Color::whiteColor());
  m_titleLabel->setFont(kit::Font::system(17));
  navigationBG->addSubview(m_titleLabel);

  auto swipe = std::make_shared<kit::SwipeGestureRecognizer>([self](kit::GestureRecognizer &recognizer) {
    if (auto screen = self()) screen->leftSwipeAction(recognizer);
  });
  // The direction is rightward, although the handler is called leftSwipeAction.
  swipe->setDirection(kit::swipe::Right);
  view()->addGestureRecognizer(swipe);
}

void BaseViewController::viewWillAppear(bool animated) {
  kit::ViewController::viewWillAppear(animated);
  kit::Application::shared().setStatusBarHidden(false);
  TheLastUnreadedMsgImageVIew::sharedInstance()->setHidden(true);
  // Every appearance starts the remote image views from an empty cache.
  kit::image::ImageLoader::sharedImageLoader().clearCache();
  kit::AnalyticsService::shared().beginLogPageView(kAnalyticsPageName);
  // From 7.0 on the root view keeps the frame it has; older systems have it shifted at each
  // appearance, see onResetY.
  if (kit::Device::systemVersionNumber() < 7.0) onResetY();
  // viewWillDisappear hands the same m_statusBarStyleBefore back to giveBackStatusBar, so the two
  // calls have to stay paired under the same flag.
  if (m_darkBarContent) kit::lendDarkStatusBar(m_statusBarStyleBefore);
}

void BaseViewController::viewDidAppear(bool animated) {
  kit::ViewController::viewDidAppear(animated);
  startScreenObservations();
}

// Registers in three tiers: the keyboard for every screen, then pop-ups and session events for all
// but the side-slip screen, then chat pop-ups for screens that may open a chat. All are filed
// under this, so one removeObserver(this) drops the lot.
void BaseViewController::startScreenObservations() {
  kit::NotificationCenter &center = kit::NotificationCenter::defaultCenter();
  // A second appearance without a disappearance in between must not observe
  // twice.
  center.removeObserver(this);
  center.addObserver(this, kit::Keyboard::WillShowNotification, callOn(this, &BaseViewController::keyboardWasShown));
  center.addObserver(this, kit::Keyboard::WillHideNotification,
                     callOn(this, &BaseViewController::keyboardWillBeHidden));
  // The side-slip screen stops here and so does not react to pop-ups or logout itself.
  if (dynamic_cast<SideslipViewController *>(this)) return;

  center.addObserver(this, kPopHomeworkDetail, callOn(this, &BaseViewController::popHomeworkDetail));
  center.addObserver(this, kPopNoticeDetail, callOn(this, &BaseViewController::popNoticeDetail));
  center.addObserver(this, kPopPAttendanceDetail, callOn(this, &BaseViewController::PopPAttendanceDetail));
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  // forceLogout and tokenOutdate take no notification argument, so they do not fit callOn and get
  // their own lambdas with the same weak capture.
  center.addObserver(this, KEY_FORCE_LOGOUT, [weak](const kit::Notification &) {
    if (auto self = std::dynamic_pointer_cast<BaseViewController>(weak.lock())) self->forceLogout();
  });
  center.addObserver(this, TOKEN_OUTDATE, [weak](const kit::Notification &) {
    if (auto self = std::dynamic_pointer_cast<BaseViewController>(weak.lock())) self->tokenOutdate();
  });
  // A chat pop-up must not open a chat on top of a chat, nor on the login, code entry and
  // registration screens.
  const bool opensNoChat = dynamic_cast<ChatMainViewController *>(this) || isLoginScreen() ||
                           dynamic_cast<InputCodeViewController *>(this) ||
                           dynamic_cast<RegisterSuccessCompletPerfectViewController *>(this);
  if (!opensNoChat) center.addObserver(this, kPopChat, callOn(this, &BaseViewController::popChat));
}

void BaseViewController::viewWillDisappear(bool animated) {
  kit::ViewController::viewWillDisappear(animated);
  // Every observation of the time on screen, the subclass's too; the lifetime
  // ones stay.
  kit::NotificationCenter::defaultCenter().removeObserver(this);
  kit::AnalyticsService::shared().endLogPageView(kAnalyticsPageName);
  if (m_darkBarContent) kit::giveBackStatusBar(m_statusBarStyleBefore);
}

// Sets a flag that viewWillAppear reads for the status bar, and recolours the arrow straight away.
// Called before viewDidLoad has made the button, it sets the flag and leaves the arrow alone.
void BaseViewController::useDarkBarContent() {
  m_darkBarContent = true;
  if (!m_backBtn) return;
  // The white arrow's shape, in the bar's dark text colour.
  kit::ImagePtr arrow = kit::Image::named("back");
  kit::BitmapPtr pixels = arrow ? kit::image::pixelsOf(*arrow) : nullptr;
  if (!pixels) return;
  std::vector<std::uint8_t> dark = pixels->pixels();
  // Overwrites the first three bytes of each pixel and keeps the fourth, which carries the arrow's
  // shape: 255, 255, 255, 128 becomes 51, 51, 51, 128. The at + 3 bound keeps an incomplete last
  // pixel from being written past the end.
  for (std::size_t at = 0; at + 3 < dark.size(); at += kit::Bitmap::kBytesPerPixel) {
    dark[at] = dark[at + 1] = dark[at + 2] = 0x33;
  }
  // Size, orientation and scale come from the original picture so that the dark arrow is drawn
  // just like the white one. If no bitmap can be made, the button keeps its present image.
  if (auto bitmap = kit::Bitmap::make(pixels->width(), pixels->height(), std::move(dark), true, pixels->orientation())) {
    m_backBtn->setImage(kit::image::makeImage(bitmap, arrow->scale()));
  }
}

void BaseViewController::viewDidDisappear(bool animated) {
  kit::ViewController::viewDidDisappear(animated);
  kit::NotificationCenter &center = kit::NotificationCenter::defaultCenter();
  // Covers the pop-ups and the forced logout. The keyboard and TOKEN_OUTDATE observations are not
  // in this list; their removal rests on viewWillDisappear.
  for (const char *name : {kPopChat, kPopHomeworkDetail, kPopNoticeDetail, kPopPAttendanceDetail, KEY_FORCE_LOGOUT}) {
    center.removeObserver(this, name);
  }
}

void BaseViewController::didReceiveMemoryWarning() {
  kit::ViewController::didReceiveMemoryWarning();
  // Pictures in memory can be loaded again from the disk cache, which keeps its
  // seven-day age.
  kit::image::ImageCache::shared().clearMemory();
  m_delegate.reset();
}

void BaseViewController::setTitle(std::string title) {
  // The label must be given the text before the next line moves it away. Before viewDidLoad there
  // is no label, and the stored title is picked up there.
  if (m_titleLabel) m_titleLabel->setText(title);
  kit::ViewController::setTitle(std::move(title));
}

// --- Bar and buttons
// ------------------------------------------------------------------------

void BaseViewController::backBtnToClicked() { leaveScreen(); }

// Chooses the way out by how the screen was brought in. Without a navigation controller a
// presented screen is dismissed; in a stack of two or more the top is popped; a stack holding just
// its root is dismissed as a whole if something presented it. A root that nobody presented stays
// where it is.
void BaseViewController::leaveScreen() {
  auto navigation = navigationController();
  if (!navigation) {
    if (presentingViewController()) dismissViewController(true);
    return;
  }
  if (navigation->viewControllers().size() > 1) {
    navigation->popViewController(true);
    return;
  }
  // The presenting side takes down the stack with whatever it presented.
  if (auto presenting = navigation->presentingViewController()) presenting->dismissViewController(true);
}

// Touches the back button alone; the right button stays as it is.
void BaseViewController::hideBtns() {
  if (m_backBtn) m_backBtn->setHidden(true);
}

void BaseViewController::showBtns() {
  if (m_backBtn) m_backBtn->setHidden(false);
}

void BaseViewController::onResetY() {
  auto root = view();
  kit::Rect frame = root->frame();
  // The position is assigned, not subtracted, so calling this at every appearance leaves the view
  // at -20 and does not push it further up each time.
  frame.origin.y = kit::Device::systemVersionNumber() < 7.0 ? -20 : 0;
  root->setFrame(frame);
}

// --- HUDs
// -----------------------------------------------------------------------------------

namespace {

// Adds the spinner to the view and returns it still showing; when it ends is up to the caller.
std::shared_ptr<kit::ProgressHUD> showSpinner(const std::shared_ptr<kit::View> &view) {
  auto hud = std::make_shared<kit::ProgressHUD>(view->bounds());
  view->addSubview(hud);
  hud->setMode(kit::HUDMode::Indeterminate);
  hud->setMinSize(kit::Size{80, 80});
  hud->setCustomView(std::make_shared<kit::View>(kit::Rect(0, 0, 80, 80)));
  hud->setMargin(10);
  hud->setYOffset(0);
  // Without this a hidden spinner would remain a subview, and they would pile up with each
  // request.
  hud->setRemoveFromSuperViewOnHide(true);
  hud->show(true);
  return hud;
}

}  // namespace

void BaseViewController::showWaitingView() { showWaitingViewWith(0.5); }

// The returned pointer is dropped because the view keeps the spinner as a subview. It stays until
// removeWaitingView or removeAllWaitingView is called, so each use needs a matching removal on
// success and on failure.
void BaseViewController::showWaitNotHideView() { showSpinner(view()); }

// The spinner goes after the given time whether or not the work behind it has finished.
void BaseViewController::showWaitingViewWith(double seconds) { showSpinner(view())->hide(true, seconds); }

// The newest waiting view; every waiting view. Tips (showMsg, the helper's text
// tips) are left alone: one shown after a spinner is read for its full second.
void BaseViewController::removeWaitingView() { kit::ProgressHUD::hideWaitingHUDForView(view(), true); }

void BaseViewController::removeAllWaitingView() { kit::ProgressHUD::hideAllWaitingHUDsForView(view(), true); }

// Builds its own HUD in text mode, which the waiting-view removals skip, and takes it down after
// one second.
void BaseViewController::showMsg(const std::string &msg) {
  auto root = view();
  auto hud = std::make_shared<kit::ProgressHUD>(root->bounds());
  root->addSubview(hud);
  hud->setMode(kit::HUDMode::Text);
  hud->setLabelText(msg);
  hud->setMargin(10);
  hud->setYOffset(150);
  hud->setRemoveFromSuperViewOnHide(true);
  hud->show(true);
  hud->hide(true, 1.0);
}

// Takes down one spinner, the newest. A screen that has stacked several needs removeAllWaitingView
// as well.
void BaseViewController::showError() {
  removeWaitingView();
  showMsg(kConnectionErrorText);
}

// Measures the text wrapped at the screen width less 70 points, so 250 on a 320-point screen. A
// label showing the text must use that same width, or its lines break elsewhere and the height no
// longer fits.
kit::Size BaseViewController::getStringheight(const kit::Font &font, const std::string &stringContent) const {
  return kit::measureText(stringContent, font, baseScreenWidth() - 70, kit::LineBreak::WordWrap);
}

// --- Views made on first use
// --------------------------------------------------------------

std::shared_ptr<kit::TableView> BaseViewController::mGeneralTableView() {
  // Made with an empty frame and not added to any view, so the caller has to place it. The first
  // call needs a screen already owned by a shared_ptr, since the table is given this screen as
  // delegate and data source; it cannot come from a constructor.
  if (!m_generalTableView) {
    m_generalTableView = std::make_shared<kit::TableView>(kit::Rect(), kit::TableViewStyle::Plain);
    m_generalTableView->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
    auto self = kit::shared_from(this);
    m_generalTableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    m_generalTableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  }
  return m_generalTableView;
}

std::shared_ptr<LumoImageViewEx> BaseViewController::showLeftViewBtn() {
  // Comes back hidden, without a frame and outside the view tree; the caller sizes, adds and shows
  // it. The radius of 16 makes a full circle at 32 by 32 points.
  if (!m_showLeftViewBtn) {
    m_showLeftViewBtn = std::make_shared<LumoImageViewEx>();
    m_showLeftViewBtn->setHidden(true);
    m_showLeftViewBtn->setCornerRadius(16);
    m_showLeftViewBtn->setClipsToBounds(true);
    m_showLeftViewBtn->setBorderColor(kit::Color::whiteColor());
    m_showLeftViewBtn->setBorderWidth(1);
    m_showLeftViewBtn->setImage(kit::Image::named("defaultHeadImage"));
  }
  return m_showLeftViewBtn;
}

// Unlike the table and the head image, this button is added to the root view on first use. It
// starts hidden and without a frame, so the caller sets its area and shows it.
std::shared_ptr<kit::Button> BaseViewController::hiddenKeyboardBtn() {
  if (!m_hiddenKeyboardBtn) {
    m_hiddenKeyboardBtn = std::make_shared<kit::Button>(kit::ButtonType::Custom);
    m_hiddenKeyboardBtn->setHidden(true);
    std::weak_ptr<kit::ViewController> weak = weak_from_this();
    m_hiddenKeyboardBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control &sender) {
      if (auto self = std::dynamic_pointer_cast<BaseViewController>(weak.lock())) {
        // The cast holds because this handler is attached to a kit::Button and nothing else.
        self->hiddenKeyboardBtnAction(static_cast<kit::Button &>(sender));
      }
    });
    view()->addSubview(m_hiddenKeyboardBtn);
  }
  return m_hiddenKeyboardBtn;
}

std::shared_ptr<RemindUnDataView> BaseViewController::remindUnDataView() {
  if (!m_remindUnDataView) {
    const kit::Rect screen = kit::Screen::mainBounds();
    // Fills the area below the bar, so the back button stays reachable while the reminder shows.
    // It is laid over whatever was added to the root view earlier.
    m_remindUnDataView = std::make_shared<RemindUnDataView>(
        kit::Rect(0, kBarHeight, screen.width(), screen.height() - kBarHeight), "无数据");
    m_remindUnDataView->setHidden(true);
    m_remindUnDataView->setBackgroundColor(baseHexColor("#F1F2F3"));
    view()->addSubview(m_remindUnDataView);
  }
  return m_remindUnDataView;
}

// --- Table defaults
// -------------------------------------------------------------------------

int BaseViewController::numberOfRowsInSection(kit::TableView &table, int section) {
  (void)table;
  (void)section;
  // Zero rows lets a screen without a table leave this alone. A subclass that returns rows must
  // supply its cells too, or it gets the blank ones below.
  return 0;
}

std::shared_ptr<kit::TableViewCell> BaseViewController::cellForRowAtIndexPath(kit::TableView &table,
                                                                              const kit::IndexPath &indexPath) {
  (void)table;
  (void)indexPath;
  return std::make_shared<kit::TableViewCell>();
}

// --- Keyboard lift
// ----------------------------------------------------------------------------

void BaseViewController::textFieldDidBeginEditing(kit::TextField &field) {
  // Compares the room under the field with the keyboard height. The field's frame is read as if in
  // root coordinates, which holds for direct subviews of the root view.
  auto root = view();
  const double space = root->frame().height() - field.frame().maxY();
  if (space >= kKeyboardHeight) {
    // Marks that nothing was lifted, so textFieldDidEndEditing returns at once. A field must
    // therefore not use -1 as its own tag.
    prewTag = -1;
    return;
  }
  prewTag = field.tag();
  // Keeps the lift for the way back. With a keyboard height of, say, 250 and 100 points of room,
  // the lift is 150: y goes from 0 to -150 and the height from 568 to 718, so the bottom edge
  // stays where it was.
  prewMoveY = kKeyboardHeight - space;
  kit::Rect frame = root->frame();
  frame.origin.y -= prewMoveY;
  frame.size.height += prewMoveY;
  root->setFrame(frame);
  kit::View::beginAnimations("ResizeView");
  kit::View::setAnimationDuration(kResizeDuration);
  root->setFrame(frame);
  kit::View::commitAnimations();
}

void BaseViewController::textFieldDidEndEditing(kit::TextField &field) {
  if (prewTag == -1) return;
  auto root = view();
  kit::Rect frame = root->frame();
  // Lowers the view for the field that raised it, recognised by tag; fields on one screen need
  // distinct tags for this to tell them apart. It undoes the saved amount: -150 + 150 is 0 and 718
  // - 150 is 568.
  if (prewTag == field.tag()) {
    frame.origin.y += prewMoveY;
    frame.size.height -= prewMoveY;
    root->setFrame(frame);
  }
  kit::View::beginAnimations("ResizeView");
  kit::View::setAnimationDuration(kResizeDuration);
  root->setFrame(frame);
  kit::View::commitAnimations();
  field.resignFirstResponder();
}

// --- Pop-up handlers
// --------------------------------------------------------------------------

void BaseViewController::popHomeworkDetail(const kit::Notification &notification) {
  // Opens the teacher's or the parent's homework screen according to the role; with any other role
  // nothing is pushed. The message's m_chatId serves here as the homework's id.
  const ADTChatMessage *item = announcedItem(notification);
  auto navigation = navigationController();
  if (!item || !navigation) return;
  const std::string role = loginRole();
  // A missing id becomes empty text and the detail screen is still opened with it.
  const std::string id = item->m_chatId.value_or("");
  if (role == "1") {
    auto detail = std::make_shared<HomeworkDetailViewController>();
    detail->setDataMarkId(id);
    navigation->pushViewController(detail, true);
  } else if (role == "2") {
    auto detail = std::make_shared<PHomeworkDetailViewController>();
    detail->setDataMarkId(id);
    navigation->pushViewController(detail, true);
  }
}

void BaseViewController::popNoticeDetail(const kit::Notification &notification) {
  const ADTChatMessage *item = announcedItem(notification);
  auto navigation = navigationController();
  if (!item || !navigation) return;
  const std::string role = loginRole();
  const std::string id = item->m_chatId.value_or("");
  // The content type travels on as decimal text, so 3 becomes "3". The teacher's screen takes it
  // through a setter, the parent's through its constructor.
  const std::string kind = std::to_string(item->m_contentType);
  if (role == "1") {
    auto detail = std::make_shared<NotificationDetailViewController>();
    detail->setDataMarkId(id);
    detail->setSmsMessageType(kind);
    navigation->pushViewController(detail, true);
  } else if (role == "2") {
    auto detail = std::make_shared<PNotificationDetailViewController>(kind);
    detail->setDataMarkId(id);
    navigation->pushViewController(detail, true);
  }
}

void BaseViewController::PopPAttendanceDetail(const kit::Notification &notification) {
  const ADTChatMessage *item = announcedItem(notification);
  // The id has to be present before the loop below dereferences it.
  if (!item || !item->m_chatId) return;
  // The pop-up's id becomes the current child that later parent requests send, so it
  // is taken only for a parent and only when it names one of that parent's own
  // stored children; anything else writes nothing and opens nothing.
  if (loginRole() != "2") return;
  bool ownChild = false;
  // Looks through the children stored for the logged-in user. With children 11 and 12 stored, a
  // pop-up for 12 goes on, while one for 13 ends at the check after the loop. An entry with the id
  // "-100" never counts as a match.
  for (const LoginUserChildrenInfoDTO &child : sqliteADO::queryUserChildrenInfo(LoginUserUtil::remoteId()))
    if (child.childrenId && *child.childrenId == *item->m_chatId && *child.childrenId != "-100") ownChild = true;
  if (!ownChild) return;
  // Stored before the push, so that the check-in screen already finds the new child when it
  // starts. The choice is kept even when there is no navigation controller to push onto.
  kit::UserDefaults::standard().setString(BASE_KEY_CURRENT_CHILERENID, *item->m_chatId);
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<PCheckInViewController>(), true);
  }
}

// Works for any role. The friend's picture is looked up in the local database by chat id and the
// logged-in user's id, and set before the push so that the chat screen has it when it loads.
void BaseViewController::popChat(const kit::Notification &notification) {
  const ADTChatMessage *item = announcedItem(notification);
  auto navigation = navigationController();
  if (!item || !navigation) return;
  auto chat = std::make_shared<ChatMainViewController>(*item);
  chat->setFriendHeadImage(
      sqliteADO::queryFriendHeadImageUrl(item->m_chatId, std::to_string(LoginUserUtil::loginUserId())));
  navigation->pushViewController(chat, true);
}

void BaseViewController::parseLatestOneMessageData(const kit::Json &answer) {
  // A null answer opens nothing. Any other answer goes on, and without a "data" member the message
  // keeps the values it was constructed with.
  if (answer.is_null()) return;
  LatestOneMessageDTO latest;
  if (answer.is_object() && answer.contains("data")) latest.encodeFromDictionary(answer["data"]);
  auto navigation = navigationController();
  if (!navigation) return;
  const std::string role = loginRole();
  if (role == "1") {
    auto detail = std::make_shared<NotificationDetailViewController>();
    detail->setDataMarkId(latest.messageId);
    navigation->pushViewController(detail, true);
  } else if (role == "2") {
    auto detail = std::make_shared<PNotificationDetailViewController>(latest.smsMessageType);
    detail->setDataMarkId(latest.messageId);
    navigation->pushViewController(detail, true);
  }
}

// --- Forced logout and expired sessions
// ---------------------------------------------------

void BaseViewController::forceLogout() {
  // The alert has no delegate, so pressing its button calls nothing here. The logout comes from
  // the timer below, pressed or not.
  auto alert =
      std::make_shared<kit::AlertView>(kForceLogoutTitle, kForceLogoutMessage, std::weak_ptr<kit::AlertViewDelegate>(),
                                       std::string(), std::vector<std::string>{kForceLogoutButton});
  alert->show();
  // As a delayed call on the screen: the timer keeps the screen until it fires.
  auto self = kit::shared_from(this);
  // The strong capture is deliberate: with a weak one, leaving this screen during the delay would
  // cancel the logout.
  kit::RunLoop::main().after(kForceLogoutDelay, [self] { self->logoutByOL(); });
}

// The stored login must be cleared before the stack is popped. Done the other way round, the login
// screen could come up while KEY_IS_LOGINED is still set and log straight in again.
void BaseViewController::logoutByOL() {
  kit::UserDefaults &defaults = kit::UserDefaults::standard();
  defaults.removeObjectForKey(BASE_KEY_ZUV_TEL);
  defaults.removeObjectForKey(BASE_KEY_ZUV_NAME);
  // Without it the login screen does not log in by itself.
  defaults.removeObjectForKey(BASE_KEY_IS_LOGINED);
  LoginUserUtil::forgetSession();
  popWindowToLoginScreen();
}

void BaseViewController::tokenOutdate() {
  // The login flags stay: the login screen logs in again by itself.
  popWindowToLoginScreen();
}

void BaseViewController::popWindowToLoginScreen() {
  kit::Application &app = kit::Application::shared();
  std::shared_ptr<kit::Window> window;
  // The application delegate's window is preferred, and the key window is used when there is no
  // delegate or it has no window.
  if (auto delegate = app.delegate()) window = delegate->window();
  if (!window) window = app.keyWindow();
  if (!window) return;
  // Relies on the window's root being a navigation controller with the login screen at the bottom
  // of its stack. With any other root controller nothing happens.
  if (auto navigation = std::dynamic_pointer_cast<kit::NavigationController>(window->rootViewController())) {
    navigation->popToRootViewController(true);
  }
}

// --- Skins and login
// ---------------------------------------------------------------------------

kit::ImagePtr BaseViewController::skinImage(const char *key) {
  // Skins are stored per login name: for a user "ann" the key read is
  // "annKEY_IMAGE_FOR_NAVIGATION_BACKGROUND". Without a name the bare key is used, and with
  // nothing stored the result is null.
  const std::string prefix = LoginUserUtil::nameOfCurrentLoginer().value_or("");
  std::optional<std::string> name = kit::UserDefaults::standard().stringForKey(prefix + key);
  return name ? kit::Image::named(*name) : nullptr;
}

void BaseViewController::changeSkin() {
  kit::ImagePtr image = skinImage(KEY_IMAGE_FOR_NAVIGATION_BACKGROUND);
  // No skin means a clear background and a bar without an image, which lets the bar's own blue
  // show again. The bar may not exist yet, as the observation starts in the constructor.
  view()->setBackgroundColor(image ? kit::Color::pattern(image->name()) : kit::Color::clear());
  if (navigationBG) navigationBG->setImage(image);
}

void BaseViewController::pushLoginViewController() {
  if (auto navigation = navigationController())
    navigation->pushViewController(std::make_shared<LoginViewController>(), true);
}

// Signs out of the chat server and blanks the stored head picture address. The login flags and the
// session stay untouched, unlike in logoutByOL.
void BaseViewController::lououtWithAction() {
  IMServerManager::sharedInstance().logoutFromIMServer();
  kit::UserDefaults::standard().setString(KEY_SQ_HEADURL, "");
}

bool BaseViewController::isLoginScreen() const { return dynamic_cast<const LoginViewController *>(this) != nullptr; }

}  // namespace hl
