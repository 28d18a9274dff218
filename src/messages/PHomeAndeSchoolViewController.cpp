/*
 * Runs a parent's home page: a picture carousel, two groups of menu rows with red dots, and a
 * drop-down that switches between children. Three requests run as a chain, messages, then the
 * latest message, then the carousel's ads, each started by the answer or failure of the one
 * before. The chosen child's id lives in the user defaults, so a switch stores it first and then
 * runs the chain again. Row taps go through the selector, which builds the matching screen and
 * pushes it on the page's navigation controller. Tourists see the rows but get a tip instead of a
 * screen.
 */
#include "messages/PHomeAndeSchoolViewController.h"

#include "app/MainTabBarViewController.h"
#include "app/VORDataTool.h"
#include "attendance/PCheckInViewController.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Screen.h"
#include "messages/PHomeworkListViewController.h"
#include "messages/RollAdsCarousel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "scores/PScoreShowViewController.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"
#include "ui/WebViewViewController.h"

namespace hl {
namespace {

// Stands in for "no header or footer". It is not 0 because a grouped table in UIKit takes 0 as a
// request for its default height.
constexpr double kParentHomeHiddenHeight = 1.0e-7;

// A string that can't be read as a colour gives black, so callers need no check of their own.
kit::Color parentHomeHex(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::black()); }

bool parentHomeOldSystem() { return kit::Device::systemVersionNumber() < 7.0; }

struct ParentHomeRow {
  const char* icon;
  const char* title;
};

// The first index is the table section minus one, the second the row. The empty pair only fills up
// the array: numberOfRowsInSection gives the second group two rows, so it isn't shown. A new row
// needs changes here, in the row count and in the selector.
const ParentHomeRow kParentHomeRows[2][3] = {
    {{"phomeschool_homework.png", "作业"}, {"phomeschool_notification.png", "通知"}, {"phomeschool_comment.png", "点评"}},
    {{"phomeschool_grade.png", "成绩"}, {"chakaoqing@2x.png", "刷卡考勤"}, {"", ""}},
};

// Read from the defaults at every call, so a request made after a switch carries the new child's
// id. With no child stored the id is empty.
std::string parentHomeChild() {
  return kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CHILERENID").value_or("");
}

}  // namespace

// --- A menu row ------------------------------------------------------------------------------------

PHomeAndeSchoolCell::PHomeAndeSchoolCell(bool isRollCall) {
  // Lays the row out from the screen width W. With W = 320 the detail text runs from 66 to 280 and
  // the arrow starts at 288.5, which leaves 8.5 points between them.
  const double W = kit::Screen::mainBounds().width();
  cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "PHomeAndeSchoolCell");
  auto content = cell->contentView();
  content->setFrame(kit::Rect(0, 0, W, kRowHeight));
  icon = std::make_shared<kit::ImageView>(kit::Rect(15, 13, 36, 36));
  titleLabel = std::make_shared<kit::Label>(kit::Rect(66, 10, 150, 22));
  titleLabel->setFont(kit::Font::system(16));
  titleLabel->setTextColor(parentHomeHex("#454545"));
  detailLabel = std::make_shared<kit::Label>(kit::Rect(66, 34, W - 66 - 40, 18));
  detailLabel->setFont(kit::Font::system(13));
  detailLabel->setTextColor(parentHomeHex("#8A8A8A"));
  accessoryIcon = std::make_shared<kit::ImageView>(kit::Rect(W - 11.5 - 20, (kRowHeight - 20) / 2, 20, 20));
  accessoryIcon->setImage(kit::Image::named("arrow_next_image"));
  vLine = std::make_shared<kit::ImageView>(kit::Rect(0, 61.5, W, 0.5));
  vLine->setBackgroundColor(parentHomeHex("#BCBCBC"));
  // The dot covers 47 to 55 across and 11 to 19 down, over the top right corner of the icon, which
  // ends at 51. A radius of 4 on a side of 8 makes it round. It starts hidden and the page shows
  // it when a mark is set.
  notifyflag = std::make_shared<kit::ImageView>(kit::Rect(47, 11, 8, 8));
  notifyflag->setBackgroundColor(kit::Color::rgba(1, 0, 0));
  notifyflag->setCornerRadius(4);
  notifyflag->setHidden(true);
  // Rows without a detail line get their title centred in the row height; the others keep it at
  // 10, above the detail at 34.
  if (isRollCall) {
    detailLabel->setHidden(true);
    const kit::Rect title = titleLabel->frame();
    titleLabel->setFrame(kit::Rect(title.origin.x, (kRowHeight - title.height()) / 2, title.width(), title.height()));
  }
  // The order is the drawing order: the dot comes last so that it lies over the icon.
  for (const auto& v : std::initializer_list<std::shared_ptr<kit::View>>{icon, titleLabel, detailLabel, accessoryIcon,
                                                                          vLine, notifyflag}) {
    content->addSubview(v);
  }
}

// --- The selector -----------------------------------------------------------------------------------

void PHomeAndeSchoolSelector::selectHomeSchoolIndexPath(const kit::IndexPath& indexPath,
                                                        const std::shared_ptr<kit::ViewController>& viewController) {
  // Nothing is opened without a page or without its navigation controller. The tab bar is looked
  // up in the navigation stack and handed to the new screen as its parent; if the stack has none,
  // the screen gets a null parent and is still pushed.
  if (!viewController) return;
  auto navigation = viewController->navigationController();
  std::shared_ptr<kit::ViewController> tabBar;
  if (navigation) {
    for (const auto& screen : navigation->viewControllers()) {
      if (std::dynamic_pointer_cast<MainTabBarViewController>(screen)) {
        tabBar = screen;
        break;
      }
    }
  }
  std::shared_ptr<kit::ViewController> screen;
  // The pairs of section and row must stay in step with kParentHomeRows. Section 0, the carousel,
  // matches no branch, so screen stays null and nothing is pushed.
  if (indexPath.section == 1 && indexPath.row == 0) {
    auto list = std::make_shared<PHomeworkListViewController>();
    list->setParentVc(tabBar);
    screen = list;
  } else if (indexPath.section == 1 && (indexPath.row == 1 || indexPath.row == 2)) {
    // One list class serves both rows and the type string tells them apart: row 1 passes "2,10"
    // and row 2 passes "3", which together are the types the page's own message request asks for.
    auto list = std::make_shared<PNotificationListViewController>(indexPath.row == 1 ? "2,10" : "3");
    list->setParentVc(tabBar);
    screen = list;
  } else if (indexPath.section == 2 && indexPath.row == 0) {
    auto scores = std::make_shared<PScoreShowViewController>();
    scores->setParentVc(tabBar);
    screen = scores;
  } else if (indexPath.section == 2 && indexPath.row == 1) {
    auto attendance = std::make_shared<PCheckInViewController>();
    attendance->setParentVc(tabBar);
    screen = attendance;
  }
  if (screen && navigation) navigation->pushViewController(screen, true);
}

// --- Creation and life cycle -------------------------------------------------------------------------

PHomeAndeSchoolViewController::PHomeAndeSchoolViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Grouped, true, false, false) {
  tableView()->setShowsVerticalScrollIndicator(false);
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  // The base ends its lifetime observations in its destructor, before this page's
  // members go.
  observeForLifetime("UpdateUseImage", [this](const kit::Notification&) { updateUserImage(); });
}

PHomeAndeSchoolViewController::~PHomeAndeSchoolViewController() {
  // The timer belongs to the main run loop and would go on ticking after the page is gone. The
  // push observation is keyed by the address of a member, so it has to end before that member
  // does.
  if (m_timer) kit::RunLoop::main().cancel(m_timer);
  kit::NotificationCenter::defaultCenter().removeObserver(&m_pushObserver);
  // The drop-down and the shade live in the tab bar's view.
  if (m_shadowView) m_shadowView->removeFromSuperview();
  if (m_childrenListView) m_childrenListView->removeFromSuperview();
}

// Works only while a shared_ptr owns the page, so neither the constructor nor the destructor may
// call it.
std::shared_ptr<PHomeAndeSchoolViewController> PHomeAndeSchoolViewController::self() {
  return std::static_pointer_cast<PHomeAndeSchoolViewController>(shared_from_this());
}

void PHomeAndeSchoolViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  auto me = self();
  std::weak_ptr<PHomeAndeSchoolViewController> weak = me;
  const kit::Rect screen = kit::Screen::mainBounds();
  const double W = screen.width();
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(me));
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(me));

  // For the page's whole life: nothing posts it, and it only passes the word on.
  observeForLifetime("PHomeSchoolShowAttendanceAction", [](const kit::Notification&) {
    kit::NotificationCenter::defaultCenter().post("HiddenRemindImage");
  });
  // Space kept free below the list: 70 points before system 7, 49 from then on.
  const double bottom = parentHomeOldSystem() ? 70 : 49;
  tableView()->setFrame(kit::Rect(0, kBarHeight, W, screen.height() - kBarHeight - bottom));
  tableView()->setBackgroundColor(parentHomeHex("#EBEBEB"));
  homeworkHeadScrollView()->setFrame(kit::Rect(0, 0, W, kCarouselHeight));
  // Comes before anything can open the drop-down, which takes its rows and its height from the
  // arrays filled here.
  loadChildren();
  // The first appearance and the base's automatic pull-down both ask for the chain.
  m_firstDisplayTriggers = m_isNeedAutoReload ? 2 : 1;

  if (m_backBtn) m_backBtn->setHidden(true);
  if (navigationBG) {
    for (int i = 0; i < 2; ++i) {
      auto frame = std::make_shared<kit::ImageView>(kit::Rect(14, 24, 34, 34));
      frame->setImage(kit::Image::named("navigation_header_frame.png"));
      navigationBG->addSubview(frame);
    }
    // The avatar, 32 points wide at 15, 25, sits inside the 34 point frame at 14, 24, so one point
    // of the frame shows on each side.
    auto avatar = showLeftViewBtn();
    avatar->setFrame(kit::Rect(15, 25, 32, 32));
    avatar->setHidden(false);
    // Avatar and carousel pictures report taps to the same method, imageExViewDidOk, which tells
    // them apart by tag.
    avatar->setTag(kAvatarTag);
    avatar->setExDelegate(std::static_pointer_cast<LumoImageViewExDelegate>(me));
    navigationBG->addSubview(avatar);
  }
  updateUserImage();
  m_timeCount = 0;
  if (m_timer) kit::RunLoop::main().cancel(m_timer);
  // The timer holds the page weakly. A strong pointer would keep the page alive for as long as the
  // timer runs, and the destructor that cancels the timer would never be reached.
  m_timer = kit::RunLoop::main().every(kCarouselInterval, [weak] {
    if (auto page = weak.lock()) page->scrollTimer();
  });
  // Makes the picture views before the chain can start, since parseGetRollAdsData fills views that
  // already exist.
  creatAdsImage();
}

void PHomeAndeSchoolViewController::viewWillAppear(bool animated) {
  SpeRefreshAndLoadViewController::viewWillAppear(animated);
  // Every appearance refreshes the page, so coming back from a pushed screen runs the chain again.
  // The one exception is an appearance that the first chain already covers.
  if (!joinsFirstDisplayChain()) requestChain();
  updateUserImage();
  // For the time on screen, under an identity of its own: the base renews its own
  // observations (those under `this`) when the page has appeared.
  std::weak_ptr<PHomeAndeSchoolViewController> weak = self();
  auto& center = kit::NotificationCenter::defaultCenter();
  // Removed before it is added, so two appearances in a row don't leave two observations and run
  // the chain twice for one push.
  center.removeObserver(&m_pushObserver);
  center.addObserver(&m_pushObserver, KBDPushToNotify, [weak](const kit::Notification&) {
    if (auto page = weak.lock()) page->listenBPush();
  });
}

void PHomeAndeSchoolViewController::viewWillDisappear(bool animated) {
  SpeRefreshAndLoadViewController::viewWillDisappear(animated);
  // Off screen the page doesn't react to pushes; the next viewWillAppear registers again and
  // refreshes.
  kit::NotificationCenter::defaultCenter().removeObserver(&m_pushObserver);
}

// --- The request chain -----------------------------------------------------------------------------------

void PHomeAndeSchoolViewController::requestData(bool firstPage) {
  // The page has no further pages to load, so only a request for the first one does anything.
  if (!firstPage) return;
  if (joinsFirstDisplayChain()) {
    // The chain already on its way answers this pull-down too; its steps may all
    // have reloaded already, so the header ends here.
    reloadDeals();
    return;
  }
  requestChain();
}

// Lets the first appearance and the automatic pull-down share one chain. With
// m_firstDisplayTriggers at 2, the first call lowers it to 1 and returns false, so a chain starts;
// the second lowers it to 0 and returns true if that chain is still running. If it has ended, the
// second call starts a new one. At 0 the count stays there and every later call returns false.
bool PHomeAndeSchoolViewController::joinsFirstDisplayChain() {
  if (m_firstDisplayTriggers == 0) return false;
  --m_firstDisplayTriggers;
  return m_firstDisplayTriggers == 0 && m_chainRunning;
}

void PHomeAndeSchoolViewController::requestChain() {
  // Set before the first request goes out, so that a pull-down arriving in the meantime finds the
  // chain running. removeChainWaitingViews clears it after the last step.
  m_chainRunning = true;
  getParentMessageListRequest();
}

// First step of the chain. The callbacks hold the page strongly, so it stays alive until the
// answer arrives even if it has left the screen. Either outcome calls the next step: stopping here
// on a failure would leave m_chainRunning set and the spinner showing.
void PHomeAndeSchoolViewController::getParentMessageListRequest() {
  showWaitingView();
  // Asks for the current month as year and month without a separator, "202403" for March 2024.
  const std::string month = kit::DateFormatter("yyyyMM").format(kit::Date::now());
  const std::string type = LoginUserUtil::userLoginSelectType().value_or("") == "1" ? "2" : "1";
  auto me = self();
  HttpConnctionManager::sharedInstance().getParentMessageList(
      month, "1", type, "", "2,3,10", parentHomeChild(), pageSize,
      [me](const kit::Json& answer) {
        if (envelope::retSucceeded(answer)) {
          // The old list is dropped only once a good answer is there; after a failure the page
          // keeps what it had. Data that is not an array leaves the list empty.
          me->pNotificationListArr.clear();
          const kit::Json data = answer.is_object() ? answer.value("data", kit::Json()) : kit::Json();
          if (data.is_array()) {
            for (const kit::Json& element : data) me->pNotificationListArr.emplace_back().encodeFromDictionary(element);
          }
          me->tableView()->reloadData();
        } else {
          me->showTip(envelope::msg(answer));
        }
        me->getTodayMessageRequest();
        me->reloadDeals();
      },
      [me](const RequestOperationPtr&, const PlatformError&) {
        me->reloadDeals();
        me->getTodayMessageRequest();
        me->showTip(kFailedText);
      });
}

// Second step. It supplies the text under the homework row through lastMessageDto, which a failed
// answer leaves unchanged. Both outcomes go on to the ads.
void PHomeAndeSchoolViewController::getTodayMessageRequest() {
  auto me = self();
  HttpConnctionManager::sharedInstance().getTodayMessage(
      "14", parentHomeChild(),
      [me](const kit::Json& answer) {
        if (envelope::retSucceeded(answer)) {
          LatestOneMessageDTO message;
          const kit::Json data = answer.is_object() ? answer.value("data", kit::Json()) : kit::Json();
          // Data that is not an object is replaced by an empty one, so the decoder is always given
          // an object.
          message.encodeFromDictionary(data.is_object() ? data : kit::Json::object());
          me->lastMessageDto = message;
          me->tableView()->reloadData();
        } else {
          me->showTip(envelope::msg(answer));
        }
        me->reloadDeals();
        me->getRollAdsRequest();
      },
      [me](const RequestOperationPtr&, const PlatformError&) {
        me->showTip(kFailedText);
        me->reloadDeals();
        me->getRollAdsRequest();
      });
}

// Last step. Both outcomes must end in removeChainWaitingViews, the place where the chain is
// marked as finished.
void PHomeAndeSchoolViewController::getRollAdsRequest() {
  updateUserImage();
  auto me = self();
  HttpConnctionManager::sharedInstance().getRollAds(
      "1",
      [me](const kit::Json& answer) {
        if (envelope::retSucceeded(answer)) {
          me->parseGetRollAdsData(answer);
        } else {
          me->showTip(envelope::msg(answer));
        }
        me->removeChainWaitingViews();
      },
      [me](const RequestOperationPtr&, const PlatformError&) {
        me->showTip(kFailedText);
        me->removeChainWaitingViews();
      });
}

void PHomeAndeSchoolViewController::removeChainWaitingViews() {
  m_chainRunning = false;
  // Every spinner of the page goes; the tips of failed steps stay their second.
  for (const auto& subview : std::vector<std::shared_ptr<kit::View>>(view()->subviews())) {
    auto hud = std::dynamic_pointer_cast<kit::ProgressHUD>(subview);
    if (hud && hud->mode() != kit::HUDMode::Text) hud->hide(true);
  }
}

void PHomeAndeSchoolViewController::parseGetRollAdsData(const kit::Json& answer) {
  // The index in rollAdsArr is also the tag that imageExViewDidOk looks up, so the ads must keep
  // the order in which they are shown.
  rollAdsArr = rollads::read(answer);
  rollads::show(rollAdsArr, adsImageArr, *homeworkHeadScrollView());
}

void PHomeAndeSchoolViewController::listenBPush() {
  // The red dots follow the marks at once; the chain runs for a pending mark.
  tableView()->reloadData();
  if (VORDataTool::sharedVORDataTool().checkHaveMenuTwo()) requestChain();
}

void PHomeAndeSchoolViewController::updateUserImage() {
  auto avatar = showLeftViewBtn();
  // The placeholder goes in before the address, so there is a picture while the real one loads or
  // when no address is stored.
  avatar->setPlaceholderImage(kit::Image::named("defaultHeadImage"));
  avatar->setImageURL(kit::UserDefaults::standard().stringForKey("userHeadImageUrl").value_or(""));
}

// --- The carousel ------------------------------------------------------------------------------------------

std::shared_ptr<kit::ScrollView> PHomeAndeSchoolViewController::homeworkHeadScrollView() {
  // One scroll view for the page's whole life, made on first use. The table reloads several times
  // in a chain, and the carousel keeps its pictures and position because the view is not rebuilt
  // with the cell.
  if (!m_homeworkHeadScrollView) {
    m_homeworkHeadScrollView = std::make_shared<kit::ScrollView>();
    m_homeworkHeadScrollView->setPagingEnabled(true);
    // No horizontal indicator over the carousel's pictures (an addition of this page).
    m_homeworkHeadScrollView->setShowsHorizontalScrollIndicator(false);
    // The cast goes by way of BaseViewController, so it is that class's ScrollViewDelegate part
    // that receives the scroll calls.
    m_homeworkHeadScrollView->setDelegate(std::static_pointer_cast<kit::ScrollViewDelegate>(
        std::static_pointer_cast<BaseViewController>(self())));
  }
  return m_homeworkHeadScrollView;
}

void PHomeAndeSchoolViewController::creatAdsImage() {
  adsImageArr = rollads::makeImages(*homeworkHeadScrollView(), kCarouselPages,
                                    std::static_pointer_cast<LumoImageViewExDelegate>(self()));
}

void PHomeAndeSchoolViewController::scrollTimer() {
  // Moves on one page and returns to 0 after the last. With W = 320, count 1 scrolls to the
  // rectangle at x = 320, 320 wide and about 73.3 high. The count is not read from the scroll
  // position, so a swipe by hand doesn't change which page comes next.
  m_timeCount = (m_timeCount + 1) % kCarouselPages;
  const double W = kit::Screen::mainBounds().width();
  homeworkHeadScrollView()->scrollRectToVisible(kit::Rect(m_timeCount * W, 0, W, 0.22916666666666666 * W), true);
}

// --- Children --------------------------------------------------------------------------------------------------

void PHomeAndeSchoolViewController::loadChildren() {
  // childrenArr and childrenIds are filled side by side, and one index must mean the same child in
  // both: the drop-down shows the names and searchViewTableView looks up the id. A missing name or
  // id is therefore stored as an empty string, not skipped.
  childrenArr.clear();
  childrenIds.clear();
  const std::string parent = kit::UserDefaults::standard().stringForKey("KEY_REMOTEID").value_or("");
  const std::string current = parentHomeChild();
  std::string name;
  bool matched = false;
  for (const LoginUserChildrenInfoDTO& child : sqliteADO::queryUserChildrenInfo(parent)) {
    childrenArr.push_back(child.childrenName.value_or(""));
    childrenIds.push_back(child.childrenId.value_or(""));
    if (!matched && child.childrenId.value_or("") == current) {
      name = child.childrenName.value_or("");
      matched = true;
    }
  }
  // The child's name becomes the title only if the stored id matched a child with a name and the
  // user is no tourist; otherwise the tab's own title stays.
  setTitle(!matched || name.empty() || isTourist() ? std::string(kTitle) : name);
  // With fewer than two children there is nothing to switch to, so the button is left as it is.
  if (childrenArr.size() >= 2 && m_rightBtn) {
    const double W = kit::Screen::mainBounds().width();
    m_rightBtn->setFrame(kit::Rect(W - 115, 20, 100, 44));
    m_rightBtn->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Right);
    if (auto label = m_rightBtn->titleLabel()) label->setFont(kit::Font::system(16));
    m_rightBtn->setTitle(kSwitchTitle);
  }
}

std::shared_ptr<SearchRecordView> PHomeAndeSchoolViewController::childrenListView() {
  if (!m_childrenListView) {
    const double W = kit::Screen::mainBounds().width();
    // Tall enough for up to six rows of 44: three children give 132, six give 264, and from seven
    // on it stays at 264 and the rest is reached by scrolling. The height is fixed when the list
    // is first made.
    const double height = childrenArr.size() < 7 ? 44.0 * static_cast<double>(childrenArr.size()) : 264.0;
    m_childrenListView = std::make_shared<SearchRecordView>(kit::Rect(0, 64, W, height));
    m_childrenListView->setDataSource(childrenArr);
    m_childrenListView->setRowHeight(44);
    m_childrenListView->setIsLabelCenter(true);
    m_childrenListView->setLabelFont(kit::Font::system(16));
    m_childrenListView->setLabelColor(parentHomeHex("454545"));
    m_childrenListView->setBackgroundColor(kit::Color::whiteColor());
    m_childrenListView->setDelegate(std::static_pointer_cast<searchRecordViewDelegate>(self()));
    m_childrenListView->setHidden(true);
    // The list goes on the parent's view if there is one, so that it and its shade can cover more
    // than this page. settingBtnClicked must choose the same host, because it inserts the shade
    // below the list.
    auto host = parentVc.lock();
    (host ? host->view() : view())->addSubview(m_childrenListView);
  }
  return m_childrenListView;
}

// Opens on one press and closes on the next, following m_settingBtnSelected. Each other way of
// closing has to reset that flag, or the next press would close a list that is already hidden.
void PHomeAndeSchoolViewController::settingBtnClicked() {
  m_settingBtnSelected = !m_settingBtnSelected;
  auto list = childrenListView();
  if (!m_settingBtnSelected) {
    closeChildrenList();
    return;
  }
  list->setHidden(false);
  list->searchRecord()->reloadData();
  auto host = parentVc.lock();
  auto hostView = host ? host->view() : view();
  // An earlier shade is removed first, so there is never more than one darkening the host.
  if (m_shadowView) m_shadowView->removeFromSuperview();
  m_shadowView = std::make_shared<kit::Control>(kit::Rect(0, 0, hostView->frame().width(), hostView->frame().height()));
  m_shadowView->setBackgroundColor(kit::Color::black());
  m_shadowView->setAlpha(0.5);
  std::weak_ptr<PHomeAndeSchoolViewController> weak = self();
  m_shadowView->addAction(kit::controlEvent::TouchDown, [weak](kit::Control&) {
    if (auto page = weak.lock()) page->shadowViewTapped();
  });
  // Below the list but above the rest of the host: the rows stay clear and can be tapped, while a
  // touch elsewhere lands on the shade and closes the list.
  hostView->insertSubviewBelow(m_shadowView, list.get());
}

void PHomeAndeSchoolViewController::shadowViewTapped() {
  m_settingBtnSelected = false;
  closeChildrenList();
}

void PHomeAndeSchoolViewController::closeChildrenList() {
  // The list is only hidden and is used again; the shade is dropped and made anew at the next
  // opening, with the size the host has then.
  if (m_childrenListView) m_childrenListView->setHidden(true);
  if (m_shadowView) {
    m_shadowView->removeFromSuperview();
    m_shadowView.reset();
  }
}

void PHomeAndeSchoolViewController::searchViewTableView(kit::TableView&, const kit::IndexPath& didSelectRowAtIndexPath,
                                                        const std::string& searchContent) {
  // The list is open when a row is tapped, so this turns the flag back to false and the next
  // button press opens it again.
  m_settingBtnSelected = !m_settingBtnSelected;
  // The row is the child of the id listed beside it when the list was filled (two
  // children of one name are two rows). The store may have changed since: a child
  // no longer stored is chosen by no row, and no row chooses another child.
  const int row = didSelectRowAtIndexPath.row;
  if (row >= 0 && static_cast<std::size_t>(row) < childrenIds.size()) {
    const std::string& chosen = childrenIds[static_cast<std::size_t>(row)];
    const std::string parent = kit::UserDefaults::standard().stringForKey("KEY_REMOTEID").value_or("");
    for (const LoginUserChildrenInfoDTO& child : sqliteADO::queryUserChildrenInfo(parent)) {
      // A child stored without an id can't be chosen, because an empty id would match every other
      // child that lacks one.
      if (chosen.empty() || child.childrenId.value_or("") != chosen) continue;
      // A tourist's page keeps the tab's own title here too, as when it first shows.
      setTitle(isTourist() || searchContent.empty() ? std::string(kTitle) : searchContent);
      // Stored before requestChain, whose requests read the id back through parentHomeChild. In
      // the other order the first request would still ask for the previous child.
      kit::UserDefaults::standard().setString("KEY_CURRENT_CHILERENID", chosen);
      requestChain();
      break;
    }
  }
  // Closed whatever the row: a row with no stored child to match would otherwise leave
  // the list open with nothing to do.
  closeChildrenList();
}

// --- Taps ---------------------------------------------------------------------------------------------------------

bool PHomeAndeSchoolViewController::isTourist() const {
  return kit::UserDefaults::standard().boolForKey("KEY_IS_TOURIST");
}

void PHomeAndeSchoolViewController::showTip(const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), 1);
}

void PHomeAndeSchoolViewController::imageExViewDidOk(LumoImageViewEx& view) {
  const int tag = view.tag();
  // Tags from 0 to kCarouselPages - 1 are carousel pictures; any other tag is taken for the avatar
  // and opens the left view.
  if (tag < 0 || tag >= kCarouselPages) {
    backBtnToClicked();
    return;
  }
  // There may be fewer ads than pictures: with two ads, a tap on tag 2 finds none and does
  // nothing. An ad without an address is passed over before the tourist check, so it shows no tip
  // either.
  if (static_cast<std::size_t>(tag) >= rollAdsArr.size()) return;
  const RollAdsDataDTO& ad = rollAdsArr[static_cast<std::size_t>(tag)];
  if (ad.adsAction.empty()) return;
  if (isTourist()) {
    showTip(kTouristTip);
    return;
  }
  // Only web addresses open: the address is the server's choice.
  if (!rollads::opensInWebScreen(ad.adsAction)) return;
  auto page = std::make_shared<WebViewViewController>(ad.adsAction, ad.monitorParam, true);
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

void PHomeAndeSchoolViewController::homeworkOneHundredBtnActionNotificationTableViewCellDelegate(kit::Button&) {
  kit::NotificationCenter::defaultCenter().post("HiddenRemindImage");
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<PCheckInViewController>(), true);
  }
}

void PHomeAndeSchoolViewController::backBtnToClicked() {
  // Avatar taps and the left swipe both end here. The delegate is held weakly, and once it is gone
  // the call does nothing.
  if (auto delegate = mDelegate.lock()) delegate->onShowLeftView();
}

void PHomeAndeSchoolViewController::leftSwipeAction(kit::GestureRecognizer&) { backBtnToClicked(); }

// --- The list ----------------------------------------------------------------------------------------------------------

int PHomeAndeSchoolViewController::numberOfSectionsInTableView(kit::TableView&) { return 3; }

int PHomeAndeSchoolViewController::numberOfRowsInSection(kit::TableView&, int section) {
  switch (section) {
    case 0:
      return 1;
    case 1:
      return 3;
    case 2:
      return 2;
    default:
      return 0;
  }
}

std::string PHomeAndeSchoolViewController::homeworkDetailText() const {
  // Falls back to the fixed text for a tourist, before the first good answer, and for a message
  // with no content.
  if (isTourist() || !lastMessageDto || lastMessageDto->messageContent.empty()) return kNoHomework;
  return lastMessageDto->messageContent;
}

std::shared_ptr<kit::TableViewCell> PHomeAndeSchoolViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  if (indexPath.section == 0) {
    auto cell = table.dequeueReusableCell("topicTableViewCell");
    if (!cell) cell = std::make_shared<NotificationTableViewCell>("topicTableViewCell");
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
    // The shared carousel is put into whichever cell the table uses for this section, new or
    // reused.
    cell->contentView()->addSubview(homeworkHeadScrollView());
    return cell;
  }
  const bool homework = indexPath.section == 1 && indexPath.row == 0;
  // Menu rows are built anew each time and not taken from the reuse queue, so no dot or text
  // carries over from another row. The helper goes at the end of the call, while the cell keeps
  // its views. Only the homework row passes false and so keeps its detail line.
  PHomeAndeSchoolCell row(!homework);
  const ParentHomeRow& item = kParentHomeRows[indexPath.section == 1 ? 0 : 1][indexPath.row % 3];
  row.icon->setImage(kit::Image::named(item.icon));
  row.titleLabel->setText(item.title);
  if (homework) row.detailLabel->setText(homeworkDetailText());
  bool marked = false;
  const VORDataTool& marks = VORDataTool::sharedVORDataTool();
  if (indexPath.section == 1) {
    marked = indexPath.row == 0 ? marks.checkInteractZY() : indexPath.row == 1 ? marks.checkInteractTZ()
                                                                                : marks.checkInteractDP();
  } else {
    // The store keeps no attendance mark: both rows follow the score mark.
    marked = marks.checkInteractCJ();
  }
  row.notifyflag->setHidden(isTourist() || !marked);
  return row.cell;
}

double PHomeAndeSchoolViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  return indexPath.section == 0 ? kCarouselHeight : PHomeAndeSchoolCell::kRowHeight;
}

double PHomeAndeSchoolViewController::heightForHeaderInSection(kit::TableView&, int section) {
  // Must agree with viewForHeaderInSection: section 2 has a 44 point header, of which the grey bar
  // fills the top 40, and the other sections have none.
  return section == 2 ? 44 : kParentHomeHiddenHeight;
}

double PHomeAndeSchoolViewController::heightForFooterInSection(kit::TableView&, int) {
  return kParentHomeHiddenHeight;
}

std::shared_ptr<kit::View> PHomeAndeSchoolViewController::viewForHeaderInSection(kit::TableView&, int section) {
  if (section != 2) return nullptr;
  auto header = std::make_shared<kit::View>(kit::Rect(0, 0, kit::Screen::mainBounds().width(), 44));
  auto bar = std::make_shared<kit::View>(kit::Rect(0, 0, kit::Screen::mainBounds().width(), 40));
  bar->setBackgroundColor(parentHomeHex("#E4E4E4"));
  header->addSubview(bar);
  return header;
}

void PHomeAndeSchoolViewController::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  // Tourists are stopped before the marks are touched, so a tap that opens nothing doesn't change
  // them either.
  if (isTourist()) {
    showTip(kTouristTip);
    return;
  }
  // The tapped row is reported to the mark store before its screen opens; the homework row sends
  // section 1, row 0. These numbers are the table's own, so moving a row also changes what is
  // reported here.
  VORDataTool::sharedVORDataTool().checkBPushMinus(
      kit::Json{{"type", "3"}, {"section", indexPath.section}, {"row", indexPath.row}});
  PHomeAndeSchoolSelector::selectHomeSchoolIndexPath(indexPath, shared_from_this());
}

}  // namespace hl
