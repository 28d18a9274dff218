/*
 * Runs the teacher's home-school page: an advertisement carousel on top and, below it, a table
 * whose single row holds a grid of buttons that open composers and other screens. Loading builds
 * the views and starts the carousel timer, while each appearance asks for the advertisements again
 * and fills the image views made at load. The managed classes, their names and the selected index
 * are shared by the class notification, the drop-down menu and the roll call. A roll call
 * downloads the classes afresh, asks for today's attendance of the selected class and chooses the
 * next screen by the answer. A tourist gets a tip instead of the grid's and the pictures' actions.
 */
#include "messages/HomeAndeSchoolViewController.h"

#include <cstdio>

#include "attendance/GetKaoqinByDateClient.h"
#include "attendance/RollCallDayViewController.h"
#include "attendance/RollCallMonthViewController.h"
#include "attendance/TCheckInViewController.h"
#include "classes/QRCodeViewController.h"
#include "classes/SendInvitationViewController.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "messages/HomeworkViewController.h"
#include "messages/ManageModeViewController.h"
#include "messages/RollAdsCarousel.h"
#include "messages/SendCommentViewController.h"
#include "messages/SendNotificationViewController.h"
#include "messages/SendOfficeMessageViewController.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "scores/ScoreShowViewController.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"
#include "ui/WebViewViewController.h"

namespace hl {
namespace {

// Plain pointers are enough here because the entries point at string literals, which live as long
// as the program.
struct HomeSchoolGridItem {
  const char* label;
  const char* icon;
};

// Position decides the action: entry i gets tag 10000 + i, and sendHomeAndSchoolMessageBtnAction
// picks the screen by that tag. Moving an entry therefore needs the same move in that switch;
// "查考勤" at index 5 is tag 10005.
const HomeSchoolGridItem kHomeSchoolGrid[6] = {
    {"发作业", "HomeSchool_Homework_Image"},          {"发通知", "HomeSchool_Notification_Image"},
    {"发点评", "HomeSchool_Commnt_Image"},            {"发办公短信", "Add_Send_Ofiice_Message_Image"},
    {"模板管理", "HomeSchool_Model_Manage_Image"},    {"查考勤", "chakaoqing@2x.png"},
};

// After the six: the teacher's score statistics, the twin of the parent's "成绩" row.
const HomeSchoolGridItem kHomeSchoolScoreItem = {"成绩", "phomeschool_grade"};

const HomeSchoolGridItem kHomeSchoolCellGrid[6] = {
    {"发作业", "HomeSchool_Homework_Image"},       {"发通知", "HomeSchool_Notification_Image"},
    {"发点评", "HomeSchool_Commnt_Image"},         {"发办公短信", "Add_Send_Ofiice_Message_Image"},
    {"成绩", "phomeschool_grade"},                 {"模板管理", "HomeSchool_Model_Manage_Image"},
};

// A text that yields no colour falls back to black, so callers need no check of their own.
kit::Color homeSchoolHex(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::black()); }

bool homeSchoolOldSystem() { return kit::Device::systemVersionNumber() < 7.0; }

// One square grid button with its icon and label; `tag` is 10000 + index.
std::shared_ptr<kit::Button> homeSchoolGridButton(int index, double width, const HomeSchoolGridItem& item) {
  const double s = HomeAndeSchoolViewController::gridButtonSide(width);
  const double m = HomeAndeSchoolViewController::gridMargin(width);
  const int column = index % 3;
  const int row = index / 3;
  // Columns touch each other and rows are 15 apart, with 15 above the first. Index 4 is column 1,
  // row 1, so its origin is (m + s, s + 30).
  auto button = std::make_shared<kit::Button>(kit::Rect(m + column * s, 15 + row * (s + 15), s, s));
  button->setTag(HomeAndeSchoolViewController::kFirstGridTag + index);
  // Centres the icon across the button and places it so that icon and label together sit near the
  // middle. With s = 100 the icon starts at (22.5, 10) and ends at 65, and the label runs from 72
  // to 92.
  auto icon = std::make_shared<kit::ImageView>(kit::Rect((s - 55) / 2, (s - 80) / 2, 55, 55));
  icon->setImage(kit::Image::named(item.icon));
  button->addSubview(icon);
  auto label = std::make_shared<kit::Label>(kit::Rect(0, icon->frame().maxY() + 7, s, 20));
  label->setText(item.label);
  label->setFont(kit::Font::system(15));
  label->setTextColor(homeSchoolHex("#454545"));
  label->setTextAlignment(kit::TextAlignment::Center);
  label->setNumberOfLines(0);
  label->setBackgroundColor(kit::Color::clear());
  // The label must follow the icon, and nothing may be added after it: creatHomeAndSchoolViewItem
  // finds the two by their place at the end of the subviews.
  button->addSubview(label);
  return button;
}

}  // namespace

// --- Creation and life cycle ------------------------------------------------------------------

HomeAndeSchoolViewController::HomeAndeSchoolViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Grouped, false, false, false) {
  tableView()->setShowsVerticalScrollIndicator(false);
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
}

// The timer's block holds the page weakly, so the page can end while the timer still repeats.
// Cancelling here stops ticks that would find no page.
HomeAndeSchoolViewController::~HomeAndeSchoolViewController() {
  if (m_timer) kit::RunLoop::main().cancel(m_timer);
}

// Works only once a shared_ptr owns the page; in the constructor shared_from_this would throw.
// That is why delegates and callbacks are wired in viewDidLoad or later.
std::shared_ptr<HomeAndeSchoolViewController> HomeAndeSchoolViewController::self() {
  return std::static_pointer_cast<HomeAndeSchoolViewController>(shared_from_this());
}

void HomeAndeSchoolViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  auto me = self();
  // Blocks kept by the page's own buttons, its timer and its observation capture this weak
  // pointer. A strong one in a view the page owns would form a cycle, and the destructor that
  // cancels the timer would not run.
  std::weak_ptr<HomeAndeSchoolViewController> weak = me;
  const kit::Rect screen = kit::Screen::mainBounds();
  const double W = screen.width();
  const double H = screen.height();
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(me));
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(me));

  setTitle(kTitle);
  view()->setBackgroundColor(kit::Color::whiteColor());
  // The back button stays where it is, invisible, over the avatar: a tap on the
  // avatar reaches it and opens the side menu.
  if (m_backBtn) m_backBtn->setImage(kit::Image::named(""));
  if (navigationBG) {
    // The frame picture is 34 wide at (14, 24) and the avatar 32 wide at (15, 25), which leaves a
    // border of one point on each side.
    auto frame = std::make_shared<kit::ImageView>(kit::Rect(14, 24, 34, 34));
    frame->setImage(kit::Image::named("navigation_header_frame.png"));
    navigationBG->addSubview(frame);
    auto avatar = showLeftViewBtn();
    avatar->setFrame(kit::Rect(15, 25, 32, 32));
    avatar->setHidden(false);
    // This tag has to lie outside 0 to kCarouselPages - 1, because imageExViewDidOk tells the
    // avatar from the carousel pictures by the tag alone.
    avatar->setTag(kAvatarTag);
    avatar->setExDelegate(std::static_pointer_cast<LumoImageViewExDelegate>(me));
    navigationBG->addSubview(avatar);
    if (m_backBtn) navigationBG->bringSubviewToFront(m_backBtn.get());
  }

  // The first call of the getter also makes the carousel and adds it to the page. Its frame is set
  // here, before creatAdsImage puts the pictures in.
  homeworkHeadScrollView()->setFrame(kit::Rect(0, kBarHeight, W, kCarouselHeight));
  const double top = kBarHeight + kCarouselHeight;
  // The table takes what is left under the carousel, less 49 at the bottom and 20 more on systems
  // before 7.0. With H = 568 and top = 200 that is 319, or 299 on the older systems.
  tableView()->setFrame(kit::Rect(0, top, W, H - top - 49 - (homeSchoolOldSystem() ? 20 : 0)));
  tableView()->setBackgroundColor(homeSchoolHex("F2F2F2"));

  // "班级邀请": made for a teacher, never placed in a view.
  if (LoginUserUtil::isTeacher()) {
    m_QRCBtn = std::make_shared<kit::Button>(kit::Rect(W - 70, 32, 70, 20));
    m_QRCBtn->setTitle("班级邀请");
    if (auto label = m_QRCBtn->titleLabel()) label->setFont(kit::Font::system(14));
    m_QRCBtn->setBackgroundColor(kit::Color::clear());
    m_QRCBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto page = weak.lock()) page->QRCBtnClick();
    });
  }

  setHomeAndSchoolCellItemView();
  // Has to run during loading: viewWillAppear comes later and sends the request whose answer is
  // shown in these image views.
  creatAdsImage();
  addClassBtn();
  creatTimeScroll();
  // For the page's whole life: the base ends only the observations of the time on
  // screen when the page disappears.
  observeForLifetime(kSelectClassNotification, [weak](const kit::Notification& notification) {
    if (auto page = weak.lock()) page->selectMenu(notification);
  });
}

void HomeAndeSchoolViewController::viewWillAppear(bool animated) {
  SpeRefreshAndLoadViewController::viewWillAppear(animated);
  auto avatar = showLeftViewBtn();
  avatar->setPlaceholderImage(kit::Image::named("defaultHeadImage"));
  // Read again on each appearance, so a head image changed on another screen shows on return. With
  // no stored address an empty one is set.
  avatar->setImageURL(kit::UserDefaults::standard().stringForKey("userHeadImageUrl").value_or(""));
  getRollAdsRequest();
}

// --- The carousel -------------------------------------------------------------------------------

std::shared_ptr<kit::ScrollView> HomeAndeSchoolViewController::homeworkHeadScrollView() {
  if (!m_homeworkHeadScrollView) {
    m_homeworkHeadScrollView = std::make_shared<kit::ScrollView>();
    m_homeworkHeadScrollView->setPagingEnabled(true);
    m_homeworkHeadScrollView->setShowsHorizontalScrollIndicator(false);
    // The cast names BaseViewController on the way to ScrollViewDelegate, so scroll events reach
    // the delegate part that belongs to that base.
    m_homeworkHeadScrollView->setDelegate(std::static_pointer_cast<kit::ScrollViewDelegate>(
        std::static_pointer_cast<BaseViewController>(self())));
    view()->addSubview(m_homeworkHeadScrollView);
  }
  return m_homeworkHeadScrollView;
}

void HomeAndeSchoolViewController::creatAdsImage() {
  // The page is handed over as the tap delegate, so a tapped picture is reported to
  // imageExViewDidOk, the same method that hears the avatar.
  adsImageArr = rollads::makeImages(*homeworkHeadScrollView(), kCarouselPages,
                                    std::static_pointer_cast<LumoImageViewExDelegate>(self()));
}

void HomeAndeSchoolViewController::creatTimeScroll() {
  std::weak_ptr<HomeAndeSchoolViewController> weak = self();
  pageControl = std::make_shared<kit::PageControl>(kit::Rect(0, 50, 100, 18));
  pageControl->setCurrentPageIndicatorTintColor(kit::Color::rgba(1, 0, 0));
  pageControl->setPageIndicatorTintColor(kit::Color::black());
  pageControl->setNumberOfPages(kCarouselPages);
  pageControl->setCurrentPage(0);
  pageControl->addAction(kit::controlEvent::ValueChanged, [weak](kit::Control& control) {
    auto page = weak.lock();
    auto* dots = dynamic_cast<kit::PageControl*>(&control);
    if (page && dots) page->pageTurn(*dots);
  });
  // Count and timer start over together. Cancelling a former timer first keeps a second call from
  // leaving two timers that both advance the count; the first tick then moves to page 1.
  m_timeCount = 0;
  if (m_timer) kit::RunLoop::main().cancel(m_timer);
  m_timer = kit::RunLoop::main().every(kCarouselInterval, [weak] {
    if (auto page = weak.lock()) page->scrollTimer();
  });
}

void HomeAndeSchoolViewController::scrollTimer() {
  // The remainder wraps the count after the last page: with three pages it runs 1, 2, 0, 1.
  m_timeCount = (m_timeCount + 1) % kCarouselPages;
  const kit::Rect screen = kit::Screen::mainBounds();
  // Pages lie side by side, each one screen wide. On a 320 wide screen count 2 asks for the strip
  // from x = 640 to 960.
  homeworkHeadScrollView()->scrollRectToVisible(
      kit::Rect(m_timeCount * screen.width(), 0, screen.width(), screen.height() * 11 / 48), true);
}

void HomeAndeSchoolViewController::pageTurn(kit::PageControl& sender) {
  const double x = sender.currentPage() * kit::Screen::mainBounds().width();
  auto carousel = homeworkHeadScrollView();
  // The block holds its own pointer to the carousel and the offset already computed, so it needs
  // neither the page nor the control. Page 2 on a 320 wide screen gives offset 640.
  kit::View::animate(0.3, [carousel, x] { carousel->setContentOffset(kit::Point(x, 0)); });
}

// Both callbacks hold the page strongly, so it lives until the request ends, and both remove the
// waiting view. An answer whose code is not 0 leaves the advertisements already shown in place.
void HomeAndeSchoolViewController::getRollAdsRequest() {
  showWaitingView();
  auto me = self();
  HttpConnctionManager::sharedInstance().getRollAds(
      "1",
      [me](const kit::Json& answer) {
        if (envelope::code(answer, "ret") == 0) me->parseGetRollAdsData(answer);
        me->removeWaitingView();
      },
      [me](const RequestOperationPtr&, const PlatformError&) { me->removeWaitingView(); });
}

void HomeAndeSchoolViewController::parseGetRollAdsData(const kit::Json& answer) {
  if (!answer.is_object()) return;
  // The whole list is replaced, never appended to, because imageExViewDidOk uses a picture's tag
  // as an index into it. List and pictures must be updated together, or a tap would open another
  // advertisement than the one seen.
  rollAdsArr = rollads::read(answer);
  rollads::show(rollAdsArr, adsImageArr, *homeworkHeadScrollView());
}

// --- The grid -----------------------------------------------------------------------------------

std::shared_ptr<kit::View> HomeAndeSchoolViewController::homeAndSchoolCellView() {
  if (!m_homeAndSchoolCellView) {
    m_homeAndSchoolCellView = std::make_shared<kit::View>();
    m_homeAndSchoolCellView->setBackgroundColor(kit::Color::clear());
  }
  return m_homeAndSchoolCellView;
}

void HomeAndeSchoolViewController::setHomeAndSchoolCellItemView() {
  const kit::Rect screen = kit::Screen::mainBounds();
  auto grid = homeAndSchoolCellView();
  // This height must match heightForRowAtIndexPath, which gives the row that holds the grid: 360
  // on a 568 high screen. Call the method once per page, since each call adds another seven
  // buttons to the same view.
  grid->setFrame(kit::Rect(0, 0, screen.width(), screen.height() - 208));
  std::weak_ptr<HomeAndeSchoolViewController> weak = self();
  for (int i = 0; i < 7; ++i) {
    // The first six come from the table and the seventh is the score entry. Index 6 puts it in the
    // first column of the third row; its tag is then replaced, so only its position follows from
    // the index.
    auto button = homeSchoolGridButton(i, screen.width(), i < 6 ? kHomeSchoolGrid[i] : kHomeSchoolScoreItem);
    // Tags 10006 and 10007 stand for the roll call and the invitation.
    if (i == 6) button->setTag(kScoreTag);
    button->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& control) {
      auto page = weak.lock();
      auto* pressed = dynamic_cast<kit::Button*>(&control);
      if (page && pressed) page->sendHomeAndSchoolMessageBtnAction(*pressed);
    });
    grid->addSubview(button);
  }
}

// Read from the defaults on each tap, so a change of the flag counts at once, without reloading
// the page.
bool HomeAndeSchoolViewController::isTourist() const {
  return kit::UserDefaults::standard().boolForKey("KEY_IS_TOURIST");
}

void HomeAndeSchoolViewController::showTouristTip() {
  PubllicMaskViewHelper::showTipViewWith(std::string(kTouristTip), view(), 1);
}

// Without a navigation controller nothing is shown and the new screen is simply released.
void HomeAndeSchoolViewController::push(const std::shared_ptr<kit::ViewController>& screen) {
  if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

void HomeAndeSchoolViewController::sendHomeAndSchoolMessageBtnAction(kit::Button& sender) {
  // The check stands before the switch, so one guard covers every action, the roll call included.
  // A new action belongs below it.
  if (isTourist()) {
    showTouristTip();
    return;
  }
  switch (sender.tag()) {
    case 10000:
      push(std::make_shared<HomeworkViewController>());
      break;
    case 10001:
      push(std::make_shared<SendNotificationViewController>());
      break;
    case 10002:
      push(std::make_shared<SendCommentViewController>());
      break;
    case 10003: {
      auto composer = std::make_shared<SendOfficeMessageViewController>();
      // Set before the push, so the composer already has the flag when it comes on screen.
      composer->isShowRecipientList = true;
      push(composer);
      break;
    }
    case 10004:
      push(std::make_shared<ManageModeViewController>());
      break;
    case 10005:
      push(std::make_shared<TCheckInViewController>());
      break;
    // Unlike its neighbours this case pushes nothing itself: the screen depends on the downloaded
    // classes and on the attendance answer, so rollcall() starts that chain and returns.
    case kRollCallTag:
      rollcall();
      break;
    case kInvitationTag:
      push(std::make_shared<SendInvitationViewController>());
      break;
    case kScoreTag:
      push(std::make_shared<ScoreShowViewController>());
      break;
    default:
      break;
  }
}

void HomeAndeSchoolViewController::sendHomeAndSchoolMessageBtnActionHomeAndeSchoolTableViewCellDelegate(
    kit::Button& sender) {
  sendHomeAndSchoolMessageBtnAction(sender);
}

// --- Taps and gestures -----------------------------------------------------------------------------

void HomeAndeSchoolViewController::imageExViewDidOk(LumoImageViewEx& view) {
  // Avatar and carousel pictures both report here, so a tourist gets the tip for either of them.
  if (isTourist()) {
    showTouristTip();
    return;
  }
  const int tag = view.tag();
  // A tag outside the picture range means the avatar, which opens the side menu.
  if (tag < 0 || tag >= kCarouselPages) {
    backBtnToClicked();
    return;
  }
  // The number of image views is fixed, but the answer may bring fewer advertisements. With two
  // read, a tap on tag 2 ends here instead of reading past the list.
  if (static_cast<std::size_t>(tag) >= rollAdsArr.size()) return;
  const RollAdsDataDTO& ad = rollAdsArr[static_cast<std::size_t>(tag)];
  // An advertisement without an action, or with one the web screen does not take, stays a plain
  // picture.
  if (ad.adsAction.empty() || !rollads::opensInWebScreen(ad.adsAction)) return;
  auto page = std::make_shared<WebViewViewController>(ad.adsAction, ad.monitorParam, true);
  page->setTitleText(ad.adsTitle);
  push(page);
}

// The delegate is held weakly; when it is gone, the avatar tap and the left swipe that end here do
// nothing.
void HomeAndeSchoolViewController::backBtnToClicked() {
  if (auto delegate = mDelegate.lock()) delegate->onShowLeftView();
}

void HomeAndeSchoolViewController::leftSwipeAction(kit::GestureRecognizer&) { backBtnToClicked(); }

void HomeAndeSchoolViewController::rightSwipeAction() {
  if (auto delegate = m_delegate.lock()) delegate->onshowMainView();
}

// --- Managed classes and roll call -----------------------------------------------------------------

std::string HomeAndeSchoolViewController::lastClassKey() {
  // The user id printed as a 64-bit number, as the roll-call screens write it.
  const std::string id = LoginUserUtil::userId().value_or("");
  // Reading the id as a number makes the key independent of its spelling: "0042" and "42" both end
  // the key with 42. A missing id, or one that does not start with a number, gives 0.
  long long number = 0;
  if (std::sscanf(id.c_str(), "%lld", &number) != 1) number = 0;
  return std::string(kLastClassKeyPrefix) + std::to_string(number);
}

// Fills the class list from the local store; no view is made here. With no managed class it
// returns before a selection is made.
void HomeAndeSchoolViewController::addClassBtn() {
  m_classNames.clear();
  m_classInfos = sqliteADO::queryMyManageClassWithNameSchoolNameOrClassLevel(std::nullopt, LoginUserUtil::userId().value_or(""));
  if (m_classInfos.empty()) return;
  // A class without a name still adds an empty text. Names and classes must keep the same length
  // and order, because a row chosen among the names is used as an index into the classes.
  for (const MyClassListDTO& info : m_classInfos) m_classNames.push_back(info.classNameStr.value_or(""));
  chooseStoredClass();
}

// Restores the class last chosen by this user and falls back to the first one. With ids 7 and 9, a
// stored 9 selects index 1, while a stored 5, no longer in the list, selects index 0.
void HomeAndeSchoolViewController::chooseStoredClass() {
  const std::optional<std::string> stored = kit::UserDefaults::standard().stringForKey(lastClassKey());
  m_selectedClassIndex = 0;
  if (!stored) return;
  for (std::size_t i = 0; i < m_classInfos.size(); ++i) {
    // A class without an id matches no stored text, not even the empty one selectClassRow writes
    // for it. If an id occurs twice, the later entry wins, as the loop runs to the end.
    if (m_classInfos[i].classroomIdStr == *stored) m_selectedClassIndex = i;
  }
}

void HomeAndeSchoolViewController::selectMenu(const kit::Notification& notification) {
  // The roll-call screens post the row as a number.
  const kit::Json& row = notification.userInfo;
  if (!row.is_number()) return;
  // The range is checked on the double, before the cast, because converting a value too large for
  // int is undefined. A fraction is cut off: 2.7 selects row 2.
  const double value = row.get<double>();
  if (value < 0 || value >= static_cast<double>(m_classInfos.size())) return;
  selectClassRow(static_cast<int>(value));
}

void HomeAndeSchoolViewController::selectMenu(DropDownMenu&, const kit::IndexPath& AtIndexPath) {
  selectClassRow(AtIndexPath.row);
}

void HomeAndeSchoolViewController::selectClassRow(int row) {
  // The drop-down menu passes its row on unchecked, so the range test has to be here as well. A
  // row outside the list changes neither the selection nor the stored id.
  if (row < 0 || static_cast<std::size_t>(row) >= m_classInfos.size()) return;
  m_selectedClassIndex = static_cast<std::size_t>(row);
  const MyClassListDTO& info = m_classInfos[m_selectedClassIndex];
  if (classLabel) classLabel->setText(info.classNameStr.value_or(""));
  // Stored under the current user's key, so chooseStoredClass finds this class again after the
  // list is reloaded and each user keeps a separate choice.
  kit::UserDefaults::standard().setString(lastClassKey(), info.classroomIdStr.value_or(""));
}

void HomeAndeSchoolViewController::switchClass() {
  if (!m_classMenu) {
    const kit::Rect label = classLabel ? classLabel->frame() : kit::Rect();
    m_classMenu = std::make_shared<DropDownMenu>(kit::Rect(label.origin.x, 40, label.width(), label.height()), 300, 20,
                                                 40, m_classNames, 0.5,
                                                 std::static_pointer_cast<DropDownMenuDelegate>(self()));
    view()->addSubview(m_classMenu);
  }
  // showList() is read as a state, not given as a command: an open list is rolled up, a closed one
  // is dropped down.
  if (m_classMenu->showList()) {
    m_classMenu->coilup();
  } else {
    m_classMenu->dropdown();
  }
}

void HomeAndeSchoolViewController::rollcall() {
  if (!m_classDownloader) {
    m_classDownloader =
        std::make_shared<FriendClassDownloader>(std::static_pointer_cast<FriendClassDownloaderDelegate>(self()));
  }
  // The waiting view goes up here and stays through two steps, the class download and the
  // attendance request. The code that ends the chain has to take it down, not this method.
  showWaitingView();
  // Clearing the table before the download keeps classes the teacher no longer manages out of the
  // list that downloadClassesFinish reads back.
  sqliteADO::deleteMymanageClassTable();
  m_classDownloader->downloadClasses();
}

void HomeAndeSchoolViewController::downloadClassesFinish(bool succeeded) {
  if (!succeeded) {
    removeWaitingView();
    showError();
    return;
  }
  m_classInfos = sqliteADO::queryMyManageClassWithNameSchoolNameOrClassLevel(std::nullopt, LoginUserUtil::userId().value_or(""));
  // A successful download may still bring no class to manage. That ends the chain with a message,
  // since there is nothing to call the roll for.
  if (m_classInfos.empty()) {
    removeWaitingView();
    showMsg(kNoRightText);
    return;
  }
  m_classNames.clear();
  for (const MyClassListDTO& info : m_classInfos) m_classNames.push_back(info.classNameStr.value_or(""));
  // The old index may point at another class in the new list, so the selection is found again by
  // id. The list is not empty here, so the index is valid and openRollCall passes its own check.
  chooseStoredClass();
  openRollCall();
}

void HomeAndeSchoolViewController::openRollCall() {
  if (m_selectedClassIndex >= m_classInfos.size()) return;
  const std::string classId = m_classInfos[m_selectedClassIndex].classroomIdStr.value_or("");
  // Year, month and day without separators, with month and day in two digits: 5 March ends in
  // 0305.
  const std::string today = kit::DateFormatter("yyyyMMdd").format(kit::Date::now());
  // The strong pointer keeps the page, with its class list and index, alive until the attendance
  // answer arrives.
  auto me = self();
  GetKaoqinByDateClient::sharedClient().getKaoqin(
      classId, today,
      [me](const GetKaoqinByDateRet& ret) {
        me->removeWaitingView();
        // The message is tested before the code, so a day without a roll call opens the day screen
        // whatever ret says. Tested the other way round, an answer with this message and a ret
        // other than "0" would just show the text. Of the rest, ret "0" opens the month screen and
        // another ret shows its message.
        if (ret.msg == kNotCalledYet) {
          me->push(std::make_shared<RollCallDayViewController>(me->m_classInfos, me->m_selectedClassIndex,
                                                               me->maintabVc, false));
        } else if (ret.ret != "0") {
          me->showMsg(ret.msg);
        } else {
          me->push(std::make_shared<RollCallMonthViewController>(me->m_classInfos, me->m_selectedClassIndex, false,
                                                                 me->maintabVc, false));
        }
      },
      [me](const PlatformError&) { me->showError(); });
}

void HomeAndeSchoolViewController::QRCBtnClick() { push(std::make_shared<QRCodeViewController>()); }

// --- The list ----------------------------------------------------------------------------------------

int HomeAndeSchoolViewController::numberOfSectionsInTableView(kit::TableView&) { return 1; }

int HomeAndeSchoolViewController::numberOfRowsInSection(kit::TableView&, int) { return 1; }

std::shared_ptr<kit::TableViewCell> HomeAndeSchoolViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                       const kit::IndexPath&) {
  auto cell = table.dequeueReusableCell("cell");
  if (!cell) cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Subtitle, "cell");
  cell->setSelectionStyle(kit::CellSelectionStyle::None);
  cell->setBackgroundColor(kit::Color::clear());
  // The page owns one grid view and adds that same view on each fill, so the buttons are not built
  // again when the table asks for the cell.
  cell->contentView()->addSubview(homeAndSchoolCellView());
  return cell;
}

double HomeAndeSchoolViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  // The same expression as the grid's height in setHomeAndSchoolCellItemView; change both
  // together, or the grid is cut off or leaves a gap.
  return kit::Screen::mainBounds().height() - 208;
}

// Grouped tables commonly take a height of 0 as a request for their default spacing, so a tiny
// positive height is given to close the gap above the row; the footer does the same below it.
double HomeAndeSchoolViewController::heightForHeaderInSection(kit::TableView&, int) { return 0.000001; }

double HomeAndeSchoolViewController::heightForFooterInSection(kit::TableView&, int) { return 0.000001; }

// --- The unused cell form of the grid -----------------------------------------------------------------

HomeAndeSchoolTableViewCell::HomeAndeSchoolTableViewCell()
    : kit::TableViewCell(kit::TableViewCellStyle::Default, "HomeAndeSchoolTableViewCell") {}

// Needs a cell already owned by a shared_ptr, so it cannot run from the constructor. It adds six
// buttons on each call without removing earlier ones, so call it once per cell.
void HomeAndeSchoolTableViewCell::creatHomeAndSchoolViewItem() {
  const double W = kit::Screen::mainBounds().width();
  std::weak_ptr<HomeAndeSchoolTableViewCell> weak =
      std::static_pointer_cast<HomeAndeSchoolTableViewCell>(shared_from_this());
  for (int i = 0; i < 6; ++i) {
    auto button = homeSchoolGridButton(i, W, kHomeSchoolCellGrid[i]);
    button->setBackgroundColor(kit::Color::rgba(1, 0, 0));
    // The icon and the label are the last two views the grid button got.
    const auto& parts = button->subviews();
    // The size test keeps the two index expressions below from wrapping round, as they subtract
    // from an unsigned count.
    if (parts.size() >= 2) {
      parts[parts.size() - 2]->setBackgroundColor(kit::Color::rgba(1, 1, 0));
      parts[parts.size() - 1]->setBackgroundColor(kit::Color::white(0.5));
    }
    button->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& control) {
      auto cell = weak.lock();
      auto* pressed = dynamic_cast<kit::Button*>(&control);
      if (!cell || !pressed) return;
      // The cell does not act on a tap itself: it passes the button to the delegate, which can
      // tell by the tag which one was pressed. With the delegate gone the tap has no effect.
      if (auto delegate = cell->delegate.lock()) {
        delegate->sendHomeAndSchoolMessageBtnActionHomeAndeSchoolTableViewCellDelegate(*pressed);
      }
    });
    contentView()->addSubview(button);
  }
}

}  // namespace hl
