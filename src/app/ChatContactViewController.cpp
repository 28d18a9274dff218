/*
 * Runs the message centre: a table whose rows 0 and 1 are fixed (activities and topics) and whose
 * later rows each show one conversation's last message from the local store. Row n stands for
 * entry n - 2 of m_arrHistoryChatMsg, an offset that the count, cell, delete and select methods
 * share. Events that change the conversations lead to refreshTableView, which reads the store
 * again instead of patching the array. The chat delegate and the notifications under `this` are
 * held while the page shows, and appearing again catches up on what was missed. The carousel and
 * the topic switch are built beside this, off screen.
 */
#include "app/ChatContactViewController.h"


#include "app/Global.h"
#include "app/VORDataTool.h"
#include "chat/ChatMainViewController.h"
#include "chat/SelectContactToChatViewController.h"
#include "community/ActivityViewController.h"
#include "community/TopicDetailViewController.h"
#include "community/TopicListViewController.h"
#include "contacts/ContactsViewController.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Device.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "messages/HomeworkListViewController.h"
#include "messages/OfficeMessageListViewController.h"
#include "messages/PHomeworkListViewController.h"
#include "store/LoginUserUtil.h"
#include "store/UnreadCountSetter.h"
#include "store/sqliteADO.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"
#include "ui/WebViewViewController.h"

namespace hl {
namespace {

// Falls back to white when the text cannot be read as a colour.
kit::Color hexColor(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::whiteColor()); }

// std::stoll throws on text without leading digits and on overflow. Both cases, like a missing id,
// become 0, which sorts behind the positive ids.
long long integerId(const std::optional<std::string>& id) {
  try {
    return id ? std::stoll(*id) : 0;
  } catch (...) {
    return 0;
  }
}

// The suffix that keeps the fixed rows' unread flags and times apart per user; empty when none is
// stored.
std::string remoteId() { return kit::UserDefaults::standard().stringForKey("KEY_REMOTEID").value_or(""); }

// Drops the first five characters, so "abcde42" gives "42". An id of five characters or fewer has
// nothing left and gives an empty string.
std::string withoutPrefix(const std::string& chatId) { return chatId.size() > 5 ? chatId.substr(5) : std::string(); }

std::string currentUserId() { return std::to_string(LoginUserUtil::loginUserId()); }

// "^1[3|5|7|8|][0-9]{9}$": the bar is part of the class, as the pattern was written.
bool isMobileNumber(const std::string& text) {
  // The length is checked first because the following tests index into the text: one leading 1,
  // one character of the class and nine digits make 11.
  if (text.size() != 11 || text[0] != '1') return false;
  if (std::string("3578|").find(text[1]) == std::string::npos) return false;
  for (std::size_t i = 2; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

}  // namespace

// --- Creation and life cycle ------------------------------------------------------------------------

ChatContactViewController::ChatContactViewController()
    : SpeRefreshAndLoadCustomHeaderViewController(kit::TableViewStyle::Plain, false, false, true) {
  // The topic switch that would show this answer is not offered; the fixed answer is
  // kept as the switch's data.
  kit::Json topic = {{"id", "2015-03-19"},  {"time", "2015-03-12"}, {"commentNum", "598"},
                     {"clickNum", "9134"},  {"picUrl", ""},         {"detailUrl", ""},
                     {"commentsUrl", ""},   {"name", "家校共育，从沟通开始"},
                     {"summary", "说说你和孩子老师之间的沟通故事"}};
  // The same topic four times, in the shape of a server answer. requestDataTopicListViewDelegate
  // reads the "data" array from it.
  parseDic = {{"ret", "0"}, {"msg", "123"}, {"data", kit::Json::array({topic, topic, topic, topic})}};
  // Observed for the screen's lifetime and not under `this`, because viewWillDisappear drops the
  // latter. An avatar changed on a page lying over this one is therefore still picked up.
  observeForLifetime(kUpdateUserImage, [this](const kit::Notification&) { loadAvatar(); });
}

// Differs from the default constructor in the last flag passed to the base, and does not fill
// parseDic with the fixed topics.
ChatContactViewController::ChatContactViewController(ParentInit)
    : SpeRefreshAndLoadCustomHeaderViewController(kit::TableViewStyle::Plain, false, false, false) {
  observeForLifetime(kUpdateUserImage, [this](const kit::Notification&) { loadAvatar(); });
}

ChatContactViewController::~ChatContactViewController() {
  // The timer repeats until it is cancelled. Its callback holds the screen weakly, so without the
  // cancel it would go on firing for a screen that no longer exists.
  kit::NotificationCenter::defaultCenter().removeObserver(this);
  if (m_scrollTimer) kit::RunLoop::main().cancel(m_scrollTimer);
}

void ChatContactViewController::viewDidLoad() {
  // Has to come first: the base makes the bar, its buttons and the title label, which setTitle and
  // initView then use.
  SpeRefreshAndLoadCustomHeaderViewController::viewDidLoad();
  setTitle(kTitle);
  // Needs a std::shared_ptr that already owns the screen, which is why this wiring is done here
  // and not in the constructor.
  auto self = std::static_pointer_cast<ChatContactViewController>(shared_from_this());
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  initView();
  std::weak_ptr<ChatContactViewController> weak = self;
  // Observed from loading until the first disappearance, as the base drops it then.
  kit::NotificationCenter::defaultCenter().addObserver(this, kRefreshNotification, [weak](const kit::Notification&) {
    if (auto screen = weak.lock()) screen->refreshTableView();
  });
  // The classes and friends in the store are refreshed once per load.
  friendClassDownloader =
      std::make_shared<FriendClassDownloader>(std::static_pointer_cast<FriendClassDownloaderDelegate>(self));
  friendClassDownloader->downloadClasses();
  friendClassDownloader->downloadFriends();
  makeCarousel();
  // A stored number that fails the check is ignored and leaves phone as it was.
  const std::string stored = kit::UserDefaults::standard().stringForKey("PHONE").value_or("");
  if (isMobileNumber(stored)) phone = stored;
}

void ChatContactViewController::initView() {
  // The page is grey under the rows: the base's white content background takes it too.
  view()->setBackgroundColor(hexColor("#F2F2F2"));
  if (m_bgView) m_bgView->setBackgroundColor(hexColor("#F2F2F2"));
  tableView()->setBackgroundColor(kit::Color::clear());
  const double width = kit::Screen::mainBounds().width();

  // Added before the avatar, so it lies beneath it. The frame is 34 points wide from x 14 and the
  // avatar 32 from x 15, which leaves a ring of one point around the picture.
  auto frameImage = std::make_shared<kit::ImageView>(kit::Rect(14, 24, 34, 34));
  frameImage->setImage(kit::Image::named("navigation_header_frame.png"));
  navigationBG->addSubview(frameImage);

  auto self = std::static_pointer_cast<ChatContactViewController>(shared_from_this());
  std::weak_ptr<ChatContactViewController> weak = self;
  // The button is larger than the picture, 60 by 64 points from the bar's corner, so a tap beside
  // the avatar also counts.
  auto avatarButton = std::make_shared<kit::Button>(kit::Rect(0, 0, 60, 64));
  avatarButton->setBackgroundColor(kit::Color::clear());
  avatarButton->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->backBtnToClicked();
  });
  // Comes from the base, made on first use and hidden, so it has to be placed and shown here.
  auto avatar = showLeftViewBtn();
  avatar->setFrame(kit::Rect(15, 25, 32, 32));
  avatar->setTag(kAvatarTag);
  avatar->setHidden(false);
  avatar->setExDelegate(std::static_pointer_cast<LumoImageViewExDelegate>(self));
  avatarButton->addSubview(avatar);
  navigationBG->addSubview(avatarButton);
  // The avatar takes the back button's place at the left of the bar.
  if (m_backBtn) m_backBtn->setHidden(true);

  m_rightBtn->setFrame(kit::Rect(width - 100, 20, 100, 44));
  m_rightBtn->setBackgroundColor(kit::Color::clear());
  // The button shows its title alone: the base's picture would be stretched over it.
  m_rightBtn->setBackgroundImage(nullptr);
  auto contacts = std::make_shared<kit::Label>(kit::Rect(0, 0, 85, 44));
  contacts->setText(kContactsTitle);
  contacts->setTextAlignment(kit::TextAlignment::Right);
  contacts->setTextColor(kit::Color::whiteColor());
  m_rightBtn->addSubview(contacts);
  // The title's right-aligned text ends at x 85 and the badge spans 80 to 89 near the top, so it
  // sits over the title's upper right end. It stays hidden until listenBPush finds something to
  // announce.
  notifyflag = std::make_shared<kit::ImageView>(kit::Rect(100 - 20, 5, 9, 9));
  notifyflag->setImage(kit::Image::named("main_badge.png"));
  notifyflag->setHidden(true);
  m_rightBtn->addSubview(notifyflag);
  // Acts as the finger goes down, unlike the bar's other buttons, which wait for the release.
  m_rightBtn->addAction(kit::controlEvent::TouchDown, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->contactsBtnAction();
  });

  auto swipe = std::make_shared<kit::SwipeGestureRecognizer>([weak](kit::GestureRecognizer&) {
    if (auto screen = weak.lock()) screen->rightSwipeAction();
  });
  // The names run opposite to the finger: a swipe to the left calls rightSwipeAction, while the
  // base's swipe to the right calls leftSwipeAction.
  swipe->setDirection(kit::swipe::Left);
  view()->addGestureRecognizer(swipe);

  // The centred container of the bar stays empty; the message/topic switch made for
  // it is not offered, so nothing reaches the switch's actions from the screen.
  const bool modern = kit::Device::systemVersionNumber() >= 7.0;
  // Both layouts end at y 69: from 0 with height 69 on system 7.0 and later, from 20 with height
  // 49 before it.
  navigationCentreView = std::make_shared<kit::View>(kit::Rect((width - 110) / 2, modern ? 0 : 20, 110, modern ? 69 : 49));
  navigationCentreView->setBackgroundColor(kit::Color::clear());
  navigationBG->addSubview(navigationCentreView);
  const double switchTop = modern ? 30 : 50;
  informationBtn = std::make_shared<kit::Button>(kit::Rect(0, switchTop, 55, 25));
  informationBtn->setTitle(kInformationTitle);
  informationBtn->titleLabel()->setFont(kit::Font::system(15));
  informationBtn->setBackgroundImage(kit::Image::named("navigationBG_left_image"));
  informationBtn->setBackgroundImage(kit::Image::named("navigationBG_left_image_press"), kit::controlState::Selected);
  informationBtn->setSelected(true);
  informationBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->informationBtnAction();
  });
  // Starts one point inside the left half, at 55 - 1 = 54, so that the two borders meet as one
  // line. The pair is 109 points wide.
  newsBtn = std::make_shared<kit::Button>(kit::Rect(informationBtn->frame().maxX() - 1, switchTop, 55, 25));
  newsBtn->setTitle(kNewsTitle);
  newsBtn->titleLabel()->setFont(kit::Font::system(15));
  newsBtn->setBackgroundImage(kit::Image::named("navigationBG_right_image"));
  newsBtn->setBackgroundImage(kit::Image::named("navigationBG_right_image_press"), kit::controlState::Selected);
  newsBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->newsBtnAction();
  });
}

void ChatContactViewController::makeCarousel() {
  // The carousel's parts are kept without a frame and placed on no screen; only the
  // page indicator has one. The timer turns the pages all the same.
  auto self = std::static_pointer_cast<ChatContactViewController>(shared_from_this());
  std::weak_ptr<ChatContactViewController> weak = self;
  headScrollView = std::make_shared<kit::ScrollView>();
  headScrollView->setPagingEnabled(true);
  // Pointers to the five members let the loop fill them by index. That index is also the slot's
  // tag and has to agree with carouselSlot, which maps the tag back to the member.
  std::shared_ptr<LumoImageViewEx>* slots[kCarouselSlots] = {&scrollImageViewOne, &scrollImageViewTwo,
                                                             &scrollImageViewThree, &scrollImageViewFour,
                                                             &scrollImageViewFive};
  for (int tag = 0; tag < kCarouselSlots; ++tag) {
    auto slot = std::make_shared<LumoImageViewEx>();
    slot->setTag(tag);
    slot->setBackgroundColor(kit::Color::whiteColor());
    slot->setExDelegate(std::static_pointer_cast<LumoImageViewExDelegate>(self));
    slot->setPlaceholderImage(kit::Image::named("homepage_scrollview_ads"));
    headScrollView->addSubview(slot);
    *slots[tag] = slot;
  }
  pageControl = std::make_shared<kit::PageControl>(kit::Rect(0, 50, 100, 18));
  pageControl->setNumberOfPages(kCarouselSlots);
  pageControl->setCurrentPageIndicatorTintColor(kit::Color::rgba(1, 0, 0));
  pageControl->setPageIndicatorTintColor(kit::Color::black());
  pageControl->addAction(kit::controlEvent::ValueChanged, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->pageControlAction();
  });
  timeCount = 0;
  // Should this run again, the earlier timer has to go first, or two timers would turn the pages
  // at twice the pace.
  if (m_scrollTimer) kit::RunLoop::main().cancel(m_scrollTimer);
  // Held weakly, because the destructor is what cancels the timer: a strong reference would keep
  // the screen alive and the destructor would never run.
  m_scrollTimer = kit::RunLoop::main().every(kCarouselInterval, [weak] {
    if (auto screen = weak.lock()) screen->scrollTimer();
  });
}

void ChatContactViewController::viewWillAppear(bool animated) {
  SpeRefreshAndLoadCustomHeaderViewController::viewWillAppear(animated);
  // Registered before the list is read, so that a message arriving after the read triggers a
  // refresh of its own.
  IMServerManager::sharedInstance().setIMDelegate(
      std::static_pointer_cast<IMServerManagerDelegate>(
          std::static_pointer_cast<ChatContactViewController>(shared_from_this())));
  refreshTableView();
  loadAvatar();
  startScreenObservations();
  listenBPush();
}

// Not an override: the base's method of this name is private and not virtual, so the two are
// separate and neither calls the other.
void ChatContactViewController::startScreenObservations() {
  std::weak_ptr<ChatContactViewController> weak =
      std::static_pointer_cast<ChatContactViewController>(shared_from_this());
  auto& center = kit::NotificationCenter::defaultCenter();
  for (const char* name : {keyfordissolvegroup, keydissolvefriend}) {
    // Removing before adding leaves one handler per name however often the page appears. A second
    // one would refresh twice and show the tip twice.
    center.removeObserver(this, name);
    center.addObserver(this, name, [weak](const kit::Notification& n) {
      auto screen = weak.lock();
      if (!screen) return;
      screen->refreshTableView();
      // The tip's text is the notification's userInfo when that is a JSON string; with other
      // content the tip gets an empty text.
      const std::string text = n.userInfo.is_string() ? n.userInfo.get<std::string>() : std::string();
      PubllicMaskViewHelper::showTipViewWith(text, screen->view(), 2);
    });
  }
  center.removeObserver(this, KBDPushToNotify);
  center.addObserver(this, KBDPushToNotify, [weak](const kit::Notification&) {
    if (auto screen = weak.lock()) screen->listenBPush();
  });
}

void ChatContactViewController::viewWillDisappear(bool animated) {
  IMServerManager::sharedInstance().setIMDelegate({});
  // Drops the observations under `this` in one call, including the refresh notification registered
  // in viewDidLoad. The two groups of startScreenObservations come back with the next
  // viewWillAppear.
  kit::NotificationCenter::defaultCenter().removeObserver(this);
  SpeRefreshAndLoadCustomHeaderViewController::viewWillDisappear(animated);
}

// Called on each appearance and whenever the user's picture changes. A missing address is passed
// on as an empty one, with the default picture already set as placeholder.
void ChatContactViewController::loadAvatar() {
  auto avatar = showLeftViewBtn();
  avatar->setPlaceholderImage(kit::Image::named("defaultHeadImage"));
  avatar->setImageURL(kit::UserDefaults::standard().stringForKey("userHeadImageUrl").value_or(""));
}

// --- The list ----------------------------------------------------------------------------------------

void ChatContactViewController::refreshTableView() {
  // A failed query is treated like an empty store: the list is cleared and the empty view appears.
  std::vector<ADTChatMessage> list = sqliteADO::queryCellChatLastMsg(9).value_or(std::vector<ADTChatMessage>{});
  if (list.empty()) {
    // Must precede the lines below, which use m_emptyTipView without a null check.
    showEmptyView();
    // Under the two fixed rows, which stay in reach; it scrolls with them.
    const double top = 2 * MessageCenterTableviewCell::kRowHeight;
    // Placed anew on each refresh so that it follows the table's current height, but added to the
    // table just once.
    m_emptyTipView->setFrame(kit::Rect(0, top, tableView()->frame().width(), tableView()->frame().height() - top));
    if (!m_emptyTipView->superview()) tableView()->addSubview(m_emptyTipView);
  } else {
    removeEmptyView();
  }
  // Newest first by the row's integer id; equal ids keep the store's order.
  std::stable_sort(list.begin(), list.end(), [](const ADTChatMessage& a, const ADTChatMessage& b) {
    // Compared as numbers because the ids are text: 12 comes before 9 here, whereas as strings "9"
    // would win. Entries without a readable id count as 0.
    return integerId(a.m_idInDB) > integerId(b.m_idInDB);
  });
  // The new list has to be in place before the reload, since the row count and the cells are taken
  // from it.
  m_arrHistoryChatMsg = std::move(list);
  reloadDeals();
  removeWaitingView();
}

// Updates the marks without querying the store: the badge on the contacts button, and the fixed
// rows, whose unread flags are read from the user defaults as the cells are made.
void ChatContactViewController::listenBPush() {
  if (notifyflag) notifyflag->setHidden(!VORDataTool::sharedVORDataTool().checkHaveMenuOne());
  tableView()->reloadData();
}

// The flag makes no difference, since the list is read from the local store as a whole each time.
void ChatContactViewController::requestData(bool) { refreshTableView(); }

int ChatContactViewController::numberOfRowsInSection(kit::TableView&, int) {
  // The two fixed rows are there even when the store holds no conversation, so the count never
  // falls below 2.
  return static_cast<int>(m_arrHistoryChatMsg.size()) + 2;
}

std::shared_ptr<kit::TableViewCell> ChatContactViewController::cellForRowAtIndexPath(kit::TableView&,
                                                                                     const kit::IndexPath& indexPath) {
  // A new cell for each call, so nothing from another row can linger in it.
  auto cell = std::make_shared<MessageCenterTableviewCell>();
  if (kit::Device::systemVersionNumber() >= 7.0) {
    cell->setBackgroundColor(hexColor("#FFFFFF"));
    cell->contentView()->setBackgroundColor(kit::Color::whiteColor());
  }
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  const std::string user = remoteId();
  if (indexPath.row == 0) {
    cell->setActivity("1", defaults.boolForKey("ActivityMessageUnRead" + user),
                      defaults.stringForKey("ActivityMessageSendTime" + user));
  } else if (indexPath.row == 1) {
    cell->setActivity("2", defaults.boolForKey("TopicMessageUnRead" + user),
                      defaults.stringForKey("TopicMessageSendTime" + user));
  } else if (indexPath.row - 2 < static_cast<int>(m_arrHistoryChatMsg.size())) {
    // Row 2 shows entry 0. A row beyond the list falls through to a blank cell instead of reading
    // past the end.
    cell->setValueData(m_arrHistoryChatMsg[indexPath.row - 2]);
    // Conversation rows report back to this screen; the two fixed rows get no delegate.
    cell->m_delegate = std::static_pointer_cast<MessageCenterTableviewCellDelegate>(
        std::static_pointer_cast<ChatContactViewController>(shared_from_this()));
  }
  return cell;
}

double ChatContactViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return MessageCenterTableviewCell::kRowHeight;
}

// Too thin to be seen, though not exactly zero.
double ChatContactViewController::heightForFooterInSection(kit::TableView&, int) { return 1e-8; }

bool ChatContactViewController::canEditRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  // The fixed rows are not conversations and cannot be deleted.
  return indexPath.row >= 2;
}

void ChatContactViewController::commitEditingStyle(kit::TableView&, kit::CellEditingStyle style,
                                                   const kit::IndexPath& indexPath) {
  // The row is checked again before the subtraction: row 1 would give -1, which turns into a huge
  // index once it is unsigned.
  if (style != kit::CellEditingStyle::Delete || indexPath.row < 2) return;
  const std::size_t index = static_cast<std::size_t>(indexPath.row - 2);
  if (index >= m_arrHistoryChatMsg.size()) return;
  // The row goes away because the store is read again, not by editing the array, so a failed
  // deletion leaves the list as it was.
  if (sqliteADO::deleteAllMessagesWith(m_arrHistoryChatMsg[index].m_chatId.value_or(""))) refreshTableView();
}

void ChatContactViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  selectRow(indexPath);
}

// Rows 0 and 1 count the visit, clear their own unread flag and open their page. For later rows
// the message's content type decides between a homework list and the chat.
void ChatContactViewController::selectRow(const kit::IndexPath& indexPath) {
  auto navigation = navigationController();
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  const std::string user = remoteId();
  if (indexPath.row == 0) {
    Global::shareInstance().activityNumAdd1();
    if (navigation) navigation->pushViewController(std::make_shared<ActivityViewController>(), true);
    // Cleared for this user alone. The reload below is what removes the mark, since cells read the
    // flag when they are made.
    defaults.setBool("ActivityMessageUnRead" + user, false);
    defaults.synchronize();
    tableView()->reloadData();
    return;
  }
  if (indexPath.row == 1) {
    Global::shareInstance().todayTopicNumAdd1();
    defaults.setBool("TopicMessageUnRead" + user, false);
    defaults.synchronize();
    tableView()->reloadData();
    if (navigation) navigation->pushViewController(std::make_shared<TopicListViewController>(), true);
    return;
  }
  const std::size_t index = static_cast<std::size_t>(indexPath.row - 2);
  // The tapped row may no longer have an entry if the list has shrunk since it was drawn.
  if (index >= m_arrHistoryChatMsg.size()) return;
  // A copy, so that the steps below do not depend on the array, which a refresh replaces.
  const ADTChatMessage message = m_arrHistoryChatMsg[index];
  if (message.m_contentType != ADTChatMessage::kContentHomework) {
    openChat(message);
    return;
  }
  // The login type picks the homework page: "1" and "2" have one each. With another type no page
  // opens, but the unread count is still cleared.
  const std::string type = LoginUserUtil::userLoginSelectType().value_or("");
  if (navigation && type == "1") navigation->pushViewController(std::make_shared<HomeworkListViewController>(), true);
  if (navigation && type == "2") navigation->pushViewController(std::make_shared<PHomeworkListViewController>(), true);
  UnreadCountSetter::cleanUnreadCountForChatId(message.m_chatId.value_or(""), true);
  tableView()->reloadData();
}

// The friend's picture is looked up first by the whole chat id together with the current user. If
// that gives nothing or an empty address, the class members are searched with the id's first five
// characters removed. It is set before the push, so the chat page has it when it loads.
void ChatContactViewController::openChat(const ADTChatMessage& message) {
  auto chat = std::make_shared<ChatMainViewController>(message);
  const std::string chatId = message.m_chatId.value_or("");
  std::optional<std::string> head = sqliteADO::queryFriendHeadImageUrl(chatId, currentUserId());
  if (!head || head->empty()) head = sqliteADO::getAvatarByClassMemberId(withoutPrefix(chatId));
  chat->setFriendHeadImage(head);
  if (auto navigation = navigationController()) navigation->pushViewController(chat, true);
}

// --- Chat bridge ----------------------------------------------------------------------------------------

void ChatContactViewController::onReceivedNewMessageCallback(const ADTChatMessage&) {
  std::weak_ptr<ChatContactViewController> weak =
      std::static_pointer_cast<ChatContactViewController>(shared_from_this());
  // The refresh changes views and so has to run on the main thread. The message itself is not
  // used, as the store is read again. The screen may be gone by the time the block runs, hence the
  // weak reference.
  kit::dispatch::main([weak] {
    if (auto screen = weak.lock()) screen->refreshTableView();
  });
}

void ChatContactViewController::onReceivedNewMessagesCallback(const std::vector<ADTChatMessage>& messages) {
  // One refresh serves a whole batch, because it reads the complete list: twenty messages cause
  // one reload, and an empty batch causes none.
  if (!messages.empty()) onReceivedNewMessageCallback(messages.back());
}

// --- Bar and taps ---------------------------------------------------------------------------------------

void ChatContactViewController::backBtnToClicked() {
  // Replaces the base's way of leaving the screen: here the owner is asked to show its left view
  // and the page stays on its stack. The field is mDelegate, distinct from the base's m_delegate.
  // Nothing happens once the owner is gone.
  if (auto delegate = mDelegate.lock()) delegate->onShowLeftView();
}

void ChatContactViewController::leftSwipeAction(kit::GestureRecognizer&) { backBtnToClicked(); }

void ChatContactViewController::rightSwipeAction() {
  if (auto delegate = mDelegate.lock()) delegate->onshowMainView();
}

void ChatContactViewController::imageExViewDidOk(LumoImageViewEx& view) {
  const int tag = view.tag();
  // The avatar and the carousel slots share this callback. Comparing the view itself as well as
  // the tag keeps the avatar from being taken for an advertisement, even if their tags were equal.
  if (tag < 0 || tag >= kCarouselSlots || &view != carouselSlot(tag).get()) {
    backBtnToClicked();
    return;
  }
  // There may be fewer advertisements than slots: with two of them, a tap on slot 3 does nothing.
  if (static_cast<std::size_t>(tag) >= rollAdsArr.size()) return;
  const RollAdsDataDTO& ad = rollAdsArr[static_cast<std::size_t>(tag)];
  if (ad.adsAction.empty()) return;
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<WebViewViewController>(ad.adsAction, ad.monitorParam, true), true);
  }
}

void ChatContactViewController::contactsBtnAction() {
  // A tourist gets a tip in place of the contacts page.
  if (kit::UserDefaults::standard().boolForKey("KEY_IS_TOURIST")) {
    PubllicMaskViewHelper::showTipViewWith(std::string(kTouristText), view(), 1);
    return;
  }
  if (auto navigation = navigationController()) navigation->pushViewController(std::make_shared<ContactsViewController>(), true);
}

// --- The message/topic switch ---------------------------------------------------------------------------

void ChatContactViewController::informationBtnAction() {
  informationBtn->setSelected(true);
  newsBtn->setSelected(false);
  isShowIformationView = true;
  if (topicListView) topicListView->setHidden(true);
  tableView()->reloadData();
}

void ChatContactViewController::newsBtnAction() {
  newsBtn->setSelected(true);
  informationBtn->setSelected(false);
  isShowIformationView = false;
  if (!topicListView) {
    const kit::Rect screen = kit::Screen::mainBounds();
    // Fills the space between the 64-point bar and a 49-point strip at the bottom: 455 points on a
    // screen 568 high.
    topicListView = std::make_shared<TopicListView>(kit::Rect(0, 64, screen.width(), screen.height() - 64 - 49));
    topicListView->setBackgroundColor(kit::Color::rgba(1, 1, 0));
    topicListView->setHidden(true);
    topicListView->setDelegate(std::static_pointer_cast<TopicListViewDelegate>(
        std::static_pointer_cast<ChatContactViewController>(shared_from_this())));
    view()->addSubview(topicListView);
  }
  topicListView->setHidden(false);
  // Asking for a refresh empties the array first, so pressing the button repeatedly does not pile
  // up topics.
  requestDataTopicListViewDelegate(true);
}

// Without refresh the topics are added to those already there, so the four fixed ones would become
// eight. If parseDic is no object or its "data" is no array, nothing is added and the view is
// reloaded with what the array holds.
void ChatContactViewController::requestDataTopicListViewDelegate(bool refresh) {
  if (refresh) topicListArr.clear();
  const kit::Json data = parseDic.is_object() ? parseDic.value("data", kit::Json()) : kit::Json();
  if (data.is_array()) {
    for (const kit::Json& element : data) {
      topicListDTO topic;
      topic.encodeFromDictionary(element);
      topicListArr.push_back(std::move(topic));
    }
  }
  if (!topicListView) return;
  topicListView->setTopicListDataArr(topicListArr);
  topicListView->topicListTableView()->reloadData();
}

// The same page opens whichever row is tapped, as the index path is not used.
void ChatContactViewController::tableViewTopicListViewDelegate(kit::TableView&, const kit::IndexPath&) {
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<TopicDetailViewController>(), true);
  }
}

// --- The advertisement carousel -----------------------------------------------------------------------

std::shared_ptr<LumoImageViewEx> ChatContactViewController::carouselSlot(int tag) const {
  // Gives null for a tag outside 0 to 4, and also for a valid one until makeCarousel has filled
  // the slots, so callers have to check.
  switch (tag) {
    case 0: return scrollImageViewOne;
    case 1: return scrollImageViewTwo;
    case 2: return scrollImageViewThree;
    case 3: return scrollImageViewFour;
    case 4: return scrollImageViewFive;
    default: return nullptr;
  }
}

void ChatContactViewController::reloadRollAds() {
  // Nothing to fill before makeCarousel has run. The array stays as it is.
  if (!headScrollView) return;
  for (std::size_t i = 0; i < rollAdsArr.size(); ++i) {
    const int tag = static_cast<int>(std::min<std::size_t>(i, kCarouselSlots - 1));
    if (auto slot = carouselSlot(tag)) slot->setImageURL(rollAdsArr[i].adsUrl);
  }
  const double slotWidth = scrollImageViewOne ? scrollImageViewOne->frame().width() : 0;
  headScrollView->setContentSize(kit::Size{slotWidth * static_cast<double>(rollAdsArr.size()),
                                           headScrollView->frame().height()});
}

void ChatContactViewController::scrollTimer() {
  // Counts 0, 1, 2, 3, 4 and then starts again at 0.
  timeCount = timeCount >= kCarouselSlots - 1 ? 0 : timeCount + 1;
  if (!headScrollView) return;
  const kit::Rect screen = kit::Screen::mainBounds();
  // Pages are one screen wide: on a screen 320 by 480, page 2 begins at x 640 and the height comes
  // to about 110.
  headScrollView->scrollRectToVisible(
      kit::Rect(timeCount * screen.width(), 0, screen.width(), 0.22916666 * screen.height()), true);
}

void ChatContactViewController::pageControlAction() {
  if (!headScrollView || !pageControl) return;
  const double x = pageControl->currentPage() * kit::Screen::mainBounds().width();
  auto scroll = headScrollView;
  // The block holds the scroll view itself and not the screen, so the animation does not depend on
  // the screen living on. Page 3 at width 320 moves to x 960.
  kit::View::animate(0.3, [scroll, x] { scroll->setContentOffset(kit::Point{x, 0}); });
}

// --- Operations nothing in the app calls -------------------------------------------------------------------

void ChatContactViewController::createNewChat() {
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<SelectContactToChatViewController>(), true);
  }
}

void ChatContactViewController::backgroundBtnActionDelegate(kit::Button& sender) {
  // Buttons with another tag are ignored.
  if (sender.tag() != 20000) return;
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<OfficeMessageListViewController>(), true);
  }
}

void ChatContactViewController::removeSessionAndReloadTable(const ADTChatMessage& message) {
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  // The flag names both the conversation and the message, as in "ChatmsgHidden:7_31", so a later
  // message with another id has a key of its own. Unlike commitEditingStyle, this does not call
  // deleteAllMessagesWith.
  defaults.setBool("ChatmsgHidden:" + message.m_chatId.value_or("") + "_" + message.m_idInDB.value_or(""), true);
  UnreadCountSetter::cleanUnreadCountForChatId(message.m_chatId.value_or(""), false);
  refreshTableView();
}

}  // namespace hl
