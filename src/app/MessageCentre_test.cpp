// The message centre driven through a window over a store filled by the test: the
// fixed entries, the conversations newest first with their names, previews,
// badges and times, a new message through the chat bridge, swipe delete, and the
// parent's differences.
#include <gtest/gtest.h>

#include <ctime>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/BaseViewController.h"
#include "app/ChatContactViewController.h"
#include "app/Global.h"
#include "app/MessageCenterTableviewCell.h"
#include "app/PChatContactViewController.h"
#include "app/RollAdsDataDTO.h"
#include "chat/ChatMainViewController.h"
#include "chat/IMServerManager.h"
#include "chat/SelectContactToChatViewController.h"
#include "community/ActivityViewController.h"
#include "community/TopicDetailViewController.h"
#include "community/TopicListViewController.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Window.h"
#include "messages/OfficeMessageListViewController.h"
#include "store/sqliteADO.h"
#include "ui/LocalTimeUtil.h"
#include "ui/UIColorExpanded.h"
#include "ui/WebViewViewController.h"

namespace hl {
namespace {

// Gives the same "YYYY-MM-DD HH:MM:SS" layout as the fixed times in the tests, but for a moment
// worked out at run time and in the local zone. The text is 19 characters, so the 32-byte buffer
// has room for it and its terminator.
std::string localTime(std::time_t when) {
  std::tm parts{};
  localtime_r(&when, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// Puts a signed-in user and a 320 x 568 window with a navigation controller in front of each test.
// A plain root controller sits at the bottom of the stack, so a pushed message centre can be
// popped again and its departure observed.
class MessageCentreTest : public testing::AppStoreTest {
 protected:
  void SetUp() override {
    AppStoreTest::SetUp();
    // The run loop, the application, the alerts and the chat manager are shared by the whole
    // process. They are cleared before the window is built, so work queued by an earlier test
    // cannot run against the screens of this one.
    kit::RunLoop::main().reset();
    kit::Application::shared().reset();
    kit::AlertView::removeAll();
    IMServerManager::sharedInstance().reset();
    signIn("1001");
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    root = std::make_shared<BaseViewController>();
    navigation = std::make_shared<kit::NavigationController>(root);
    // The kit's own bar is hidden because the screens bring their own. The frames expected further
    // down are worked out from the full 568 points of the window.
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
  }
  // The shared objects are reset before the base class ends, since its set-up ran first and the
  // screens may still be using what it provides.
  void TearDown() override {
    kit::Application::shared().reset();
    kit::RunLoop::main().reset();
    IMServerManager::sharedInstance().reset();
    AppStoreTest::TearDown();
  }

  // The body is derived from the id, so id "5" gives "正文5". Names, chat type and group fields keep
  // their defaults, and a test sets those it wants to see in a row. The status defaults to read,
  // so a badge needs kStatusUnread passed explicitly.
  static ADTChatMessage message(const std::string& id, const std::string& chatId, int contentType,
                                const std::string& time, int status = ADTChatMessage::kStatusRead) {
    ADTChatMessage m;
    m.m_idInDB = id;
    m.m_chatId = chatId;
    m.m_contentType = contentType;
    m.m_messageStatus = status;
    m.m_strTime = time;
    m.m_strMessageBody = "正文" + id;
    return m;
  }

  // Pushes without animation and settles, so the screen is loaded and its queued work done when
  // the caller gets it. A second open() without a pop stacks the new screen on top of the first.
  template <class Screen = ChatContactViewController>
  std::shared_ptr<Screen> open() {
    auto screen = std::make_shared<Screen>();
    navigation->pushViewController(screen, false);
    driver.settle();
    return screen;
  }

  // Rows 0 and 1 are the fixed entries, so conversation n of the list is found at row n + 2. The
  // result is null when the cell is of another type.
  std::shared_ptr<MessageCenterTableviewCell> row(const std::shared_ptr<ChatContactViewController>& screen, int index) {
    return std::dynamic_pointer_cast<MessageCenterTableviewCell>(
        screen->tableView()->cellForRowAtIndexPath(kit::IndexPath{0, index}));
  }
  // Reads the screen's list and not the table's cells, so it can show the order before the table
  // has been drawn again. A message without a chat id appears as an empty text.
  std::vector<std::string> chatOrder(const std::shared_ptr<ChatContactViewController>& screen) {
    std::vector<std::string> ids;
    for (const auto& m : screen->m_arrHistoryChatMsg) ids.push_back(m.m_chatId.value_or(""));
    return ids;
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<BaseViewController> root;
  std::shared_ptr<kit::NavigationController> navigation;
  // Main loop work runs when the driver settles or advances the time. A check made straight after
  // an action, without a settle, may still see the state before it.
  kit::UIDriver driver;
};

TEST_F(MessageCentreTest, EmptyStoreShowsTheTwoFixedEntriesAndTheEmptyView) {
  auto screen = open();
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
  // Fatal on failure, because the lines below dereference the view.
  ASSERT_NE(screen->m_emptyTipView, nullptr);
  // The page is #F2F2F2 below the bar, its content background included.
  EXPECT_EQ(screen->view()->backgroundColor(), Expanded::colorWithHexString("#F2F2F2"));
  ASSERT_TRUE(screen->m_bgView);
  EXPECT_EQ(screen->m_bgView->backgroundColor(), Expanded::colorWithHexString("#F2F2F2"));
  // The empty view is on screen, under the two fixed rows.
  EXPECT_EQ(screen->m_emptyTipView->superview().get(), screen->tableView().get());
  EXPECT_EQ(screen->m_emptyTipView->frame().y(), 2 * MessageCenterTableviewCell::kRowHeight);
  EXPECT_NE(driver.findByText(screen->m_emptyTipView->tipLabel()->text()), nullptr);
  EXPECT_NE(driver.findByText(MessageCenterTableviewCell::kActivityName), nullptr);
  EXPECT_NE(driver.findByText(MessageCenterTableviewCell::kTopicName), nullptr);
  EXPECT_NE(driver.findByText(ChatContactViewController::kContactsTitle), nullptr);
  // The contacts button is its title: no picture stretched behind it.
  EXPECT_EQ(screen->m_rightBtn->currentBackgroundImage(), nullptr);
  // Row 0 is the activity entry. With no unread flag stored for the user, neither its own mark nor
  // the number badge may show.
  EXPECT_TRUE(row(screen, 0)->m_unreadActivityView->isHidden());
  EXPECT_TRUE(row(screen, 0)->m_isExistedUnreadMsgView->isHidden());
}

// Here "newest" means the highest message id, not the latest time: the voice messages carry an old
// date but ids from 1000 on, and lead the list. The ids must be compared as numbers, since as text
// "1099" would sort behind "2".
TEST_F(MessageCentreTest, ConversationsNewestFirstWithNamesPreviewsBadgesAndTimes) {
  const std::time_t now = std::time(nullptr);
  const std::string today = localTime(now);
  const std::string yesterday = localTime(now - 86400);
  // Checked first because the expected "昨天" and the bare clock time depend on it. If one of these
  // fails, the cause is the date and not the row.
  ASSERT_TRUE(LocalTimeUtil::isToday(today));
  ASSERT_TRUE(LocalTimeUtil::isYesterday(yesterday));

  // A text with an emoji from someone whose name carries a remark, one unread.
  ADTChatMessage text = message("5", "1062_2001", ADTChatMessage::kContentText, today, ADTChatMessage::kStatusUnread);
  // The part in parentheses belongs to the stored name but must not reach the row, which shows
  // just "张三".
  text.m_strOppositeSideName = "张三(家长)";
  text.m_strMessageBody = "你好(#微笑)";
  ASSERT_TRUE(sqliteADO::insertMessage(text));
  // A picture of yesterday.
  ADTChatMessage picture = message("7", "1062_2002", ADTChatMessage::kContentPicture, yesterday);
  picture.m_strOppositeSideName = "王五";
  ASSERT_TRUE(sqliteADO::insertMessage(picture));
  // Voice messages of an earlier day, 100 of them unread.
  for (int i = 0; i < 100; ++i) {
    // The ids run from 1000 to 1099 in a single conversation, which gives one row with 100 unread,
    // one more than the badge can show as a number.
    ADTChatMessage voice = message(std::to_string(1000 + i), "1062_2003", ADTChatMessage::kContentVoice,
                                   "2025-03-05 08:00:00", ADTChatMessage::kStatusUnread);
    voice.m_strOppositeSideName = "赵六";
    ASSERT_TRUE(sqliteADO::insertMessage(voice));
  }
  // A group text of someone else and one of the user's own.
  ADTChatMessage group = message("3", "g100", ADTChatMessage::kContentText, "2025-12-01 10:00:00");
  // Type 1 makes this a group message, whose preview is expected to begin with the sender's name.
  group.m_chatType = 1;
  group.m_oppositeChaterId = "1062_2005";
  group.m_strOppositeSideName = "李四";
  group.m_strMessageBody = "大家好";
  group.m_strGroupName = "三年级一班";
  ASSERT_TRUE(sqliteADO::insertMessage(group));
  ADTChatMessage own = message("2", "g200", ADTChatMessage::kContentText, "2025-12-01 10:00:00");
  own.m_chatType = 1;
  // The counterpart of the group message above: sent by the user, so its preview carries no
  // sender's name.
  own.m_isFromSelf = 1;
  own.m_isSelfCreateGroup = true;
  own.m_strMessageBody = "收到";
  ASSERT_TRUE(sqliteADO::insertMessage(own));

  auto screen = open();
  EXPECT_EQ(screen->m_emptyTipView, nullptr);
  // The highest ids of the five conversations are 1099, 7, 5, 3 and 2, in this order. It is
  // asserted fatally because the row numbers below rest on it.
  ASSERT_EQ(chatOrder(screen), (std::vector<std::string>{"1062_2003", "1062_2002", "1062_2001", "g100", "g200"}));
  // Five conversations and the two fixed entries.
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 7);

  // The first conversation is at row 2, after the fixed entries.
  auto voice = row(screen, 2);
  EXPECT_EQ(voice->m_name->text(), "赵六");
  EXPECT_EQ(voice->m_content->text(), "[语音]");
  EXPECT_FALSE(voice->m_isExistedUnreadMsgView->isHidden());
  EXPECT_EQ(voice->m_unreadeNumLab->text(), "99+");
  // The month and the day lose their leading zeros, so "03-05" becomes "3月5日", and the year is
  // left out.
  EXPECT_EQ(voice->m_time->text(), "3月5日");

  auto pictureRow = row(screen, 3);
  EXPECT_EQ(pictureRow->m_content->text(), "[图片]");
  EXPECT_TRUE(pictureRow->m_isExistedUnreadMsgView->isHidden());
  EXPECT_EQ(pictureRow->m_time->text(), "昨天");

  auto textRow = row(screen, 4);
  EXPECT_EQ(textRow->m_name->text(), "张三");
  // The stored emoji code "(#微笑)" is turned into the readable "[微笑]", while the text around it
  // stays.
  EXPECT_EQ(textRow->m_content->text(), "你好[微笑]");
  EXPECT_EQ(textRow->m_unreadeNumLab->text(), "1");
  // In "2025-01-02 07:05:00" the five characters from position 11 are "07:05", the hour and minute
  // shown for a message of today.
  EXPECT_EQ(textRow->m_time->text(), today.substr(11, 5));

  auto groupRow = row(screen, 5);
  EXPECT_EQ(groupRow->m_content->text(), "李四:大家好");
  EXPECT_EQ(groupRow->m_time->text(), "12月1日");
  EXPECT_EQ(row(screen, 6)->m_content->text(), "收到");

  // No head address in the store: each row shows its placeholder head, a person's or a
  // group's, also in a row made fresh.
  auto headName = [](const std::shared_ptr<MessageCenterTableviewCell>& cell) {
    // A head without a picture yields "(none)", so a failure prints a readable name and the check
    // does not dereference null.
    return cell->m_headView->image() ? cell->m_headView->image()->name() : std::string("(none)");
  };
  EXPECT_EQ(headName(textRow), kit::Image::named("defaultHeadImage")->name());
  EXPECT_EQ(headName(voice), kit::Image::named("defaultHeadImage")->name());
  EXPECT_EQ(headName(groupRow), kit::Image::named("default_groupHeadImage")->name());
}

// Calls the two text functions directly, without a screen. The badge changes between 99 and 100,
// and 0 gives an empty text. A date without a time of day counts as unreadable and gives an empty
// text, as an empty input does.
TEST_F(MessageCentreTest, BadgeAndTimeTexts) {
  EXPECT_EQ(MessageCenterTableviewCell::badgeText(0), "");
  EXPECT_EQ(MessageCenterTableviewCell::badgeText(1), "1");
  EXPECT_EQ(MessageCenterTableviewCell::badgeText(99), "99");
  EXPECT_EQ(MessageCenterTableviewCell::badgeText(100), "99+");
  EXPECT_EQ(MessageCenterTableviewCell::timeText("2025-01-09 07:05:00"), "1月9日");
  EXPECT_EQ(MessageCenterTableviewCell::timeText("2025-01-09"), "");
  EXPECT_EQ(MessageCenterTableviewCell::timeText(""), "");
}

// Two conversations whose last messages share the id "4" must keep the order in which the store
// returns them, so sorting by id has to be stable. The "9" shows that sorting does take place.
TEST_F(MessageCentreTest, EqualIdsKeepTheStoreOrder) {
  ASSERT_TRUE(sqliteADO::insertMessage(message("4", "1062_3001", 1, "2025-01-01 00:00:00")));
  ASSERT_TRUE(sqliteADO::insertMessage(message("4", "1062_3002", 1, "2025-01-01 00:00:00")));
  ASSERT_TRUE(sqliteADO::insertMessage(message("9", "1062_3003", 1, "2025-01-01 00:00:00")));
  // The expected order of the equal ids is read from the store and not assumed, because the test
  // is about keeping that order, whichever it is.
  const auto stored = sqliteADO::queryCellChatLastMsg(9).value_or(std::vector<ADTChatMessage>{});
  std::vector<std::string> storeOrderOfFours;
  for (const auto& m : stored) {
    if (m.m_idInDB == "4") storeOrderOfFours.push_back(m.m_chatId.value_or(""));
  }
  auto screen = open();
  ASSERT_EQ(screen->m_arrHistoryChatMsg.size(), 3u);
  EXPECT_EQ(screen->m_arrHistoryChatMsg[0].m_chatId, "1062_3003");
  // at() throws when the query returned fewer than two such messages, which fails the test without
  // reading past the end.
  EXPECT_EQ(screen->m_arrHistoryChatMsg[1].m_chatId, storeOrderOfFours.at(0));
  EXPECT_EQ(screen->m_arrHistoryChatMsg[2].m_chatId, storeOrderOfFours.at(1));
}

// Follows one message from the chat bridge to the list: the callback comes on a foreign thread,
// the list stays as it was until the main loop runs, and then the conversation moves up.
TEST_F(MessageCentreTest, ANewMessageThroughTheBridgeMovesItsConversationToTheTop) {
  ASSERT_TRUE(sqliteADO::insertMessage(message("1", "1062_2001", 1, "2025-01-01 00:00:00")));
  ASSERT_TRUE(sqliteADO::insertMessage(message("2", "1062_2002", 1, "2025-01-01 00:00:00")));
  auto screen = open();
  ASSERT_EQ(chatOrder(screen), (std::vector<std::string>{"1062_2002", "1062_2001"}));
  // Opening the screen is what makes it the delegate, and the callback below reaches it through
  // the manager.
  ASSERT_EQ(IMServerManager::sharedInstance().imDelegate(), screen);

  // Id 3 is above the 2 of the leading conversation, so "1062_2001" has to change places with it.
  const ADTChatMessage arrived = message("3", "1062_2001", 1, "2025-01-02 00:00:00", ADTChatMessage::kStatusUnread);
  ASSERT_TRUE(sqliteADO::insertMessage(arrived));
  // The bridge may call from its own thread; the list changes on the main loop.
  std::thread([&] { IMServerManager::sharedInstance().imDelegate()->onReceivedNewMessageCallback(arrived); }).join();
  // join() has already returned, so the callback is over, and yet the order is the old one: it may
  // queue the change but not make it on the calling thread.
  EXPECT_EQ(chatOrder(screen), (std::vector<std::string>{"1062_2002", "1062_2001"}));
  driver.settle();
  EXPECT_EQ(chatOrder(screen), (std::vector<std::string>{"1062_2001", "1062_2002"}));
  // The moved conversation is now at the first row after the fixed entries, with one unread
  // message.
  EXPECT_EQ(row(screen, 2)->m_unreadeNumLab->text(), "1");

  // Off screen the centre is no longer the bridge's delegate.
  navigation->pushViewController(std::make_shared<BaseViewController>(), false);
  driver.settle();
  EXPECT_EQ(IMServerManager::sharedInstance().imDelegate(), nullptr);
}

// Checks the delete in both places, the list on the screen and the messages in the store.
TEST_F(MessageCentreTest, SwipeDeleteRemovesTheConversationAndItsMessages) {
  ASSERT_TRUE(sqliteADO::insertMessage(message("1", "1062_2001", 1, "2025-01-01 00:00:00")));
  ASSERT_TRUE(sqliteADO::insertMessage(message("2", "1062_2001", 1, "2025-01-01 00:00:00")));
  ASSERT_TRUE(sqliteADO::insertMessage(message("3", "1062_2002", 1, "2025-01-01 00:00:00")));
  auto screen = open();
  // The fixed entries above the conversations cannot be swiped away.
  EXPECT_FALSE(driver.deleteRow(screen->tableView(), kit::IndexPath{0, 0}));
  EXPECT_FALSE(driver.deleteRow(screen->tableView(), kit::IndexPath{0, 1}));
  ASSERT_EQ(chatOrder(screen), (std::vector<std::string>{"1062_2002", "1062_2001"}));
  // Row 3 is index 1 of the list, "1062_2001", which holds the messages 1 and 2.
  ASSERT_TRUE(driver.deleteRow(screen->tableView(), kit::IndexPath{0, 3}));
  driver.settle();
  EXPECT_EQ(chatOrder(screen), (std::vector<std::string>{"1062_2002"}));
  // Both messages must go, not just the last one that the row was showing.
  EXPECT_TRUE(sqliteADO::queryAllMessagesWithChatId("1062_2001").value_or(std::vector<ADTChatMessage>{}).empty());
  // The other conversation keeps its message, so the delete is limited to one chat id.
  EXPECT_EQ(sqliteADO::queryAllMessagesWithChatId("1062_2002").value_or(std::vector<ADTChatMessage>{}).size(), 1u);
}

// Both screens open the same fixed entries, but the visit counters in Global move for the
// teacher's centre alone.
TEST_F(MessageCentreTest, FixedEntriesCountVisitsForTeachersOnly) {
  auto teacher = open();
  // The counter is kept as a text and may hold an earlier value, so the test compares the growth
  // by one and not an absolute number.
  const std::string before = Global::shareInstance().activityList_num();
  ASSERT_TRUE(driver.tapRow(teacher->tableView(), kit::IndexPath{0, 0}));
  driver.settle();
  EXPECT_NE(std::dynamic_pointer_cast<ActivityViewController>(navigation->topViewController()), nullptr);
  EXPECT_EQ(std::stoi(Global::shareInstance().activityList_num()), std::stoi(before) + 1);
  // Goes back to the root, so that the parent's centre is not stacked on the teacher's.
  navigation->popToRootViewController(false);
  driver.settle();

  auto parent = open<PChatContactViewController>();
  const std::string topics = Global::shareInstance().todayTopic_num();
  ASSERT_TRUE(driver.tapRow(parent->tableView(), kit::IndexPath{0, 1}));
  driver.settle();
  EXPECT_NE(std::dynamic_pointer_cast<TopicListViewController>(navigation->topViewController()), nullptr);
  // The topic page did open, but the counter is the same text as before the tap.
  EXPECT_EQ(Global::shareInstance().todayTopic_num(), topics);
  // The footer has the height of the tab bar.
  EXPECT_EQ(parent->heightForFooterInSection(*parent->tableView(), 0), 49);
}

// In the parent's centre a homework conversation reacts to a tap without leaving the screen, while
// an ordinary one opens the chat.
TEST_F(MessageCentreTest, ChatRowOpensTheChatAndParentsHomeworkRowOpensNothing) {
  ASSERT_TRUE(sqliteADO::insertMessage(message("1", "1062_2001", 1, "2025-01-01 00:00:00")));
  ASSERT_TRUE(sqliteADO::insertMessage(message("2", "1062_9", ADTChatMessage::kContentHomework, "2025-01-01 00:00:00")));
  auto parent = open<PChatContactViewController>();
  // Fixes which row is which: the homework message has the higher id and so is at row 2, the other
  // at row 3.
  ASSERT_EQ(chatOrder(parent), (std::vector<std::string>{"1062_9", "1062_2001"}));
  ASSERT_TRUE(driver.tapRow(parent->tableView(), kit::IndexPath{0, 2}));
  driver.settle();
  // The parent's screen must still be on top, also because the next tap goes to its table.
  EXPECT_EQ(navigation->topViewController(), parent);
  ASSERT_TRUE(driver.tapRow(parent->tableView(), kit::IndexPath{0, 3}));
  driver.settle();
  EXPECT_NE(std::dynamic_pointer_cast<ChatMainViewController>(navigation->topViewController()), nullptr);
}

TEST_F(MessageCentreTest, TouristTappingContactsSeesTheTipAndStays) {
  kit::UserDefaults::standard().setBool("KEY_IS_TOURIST", true);
  auto screen = open();
  ASSERT_TRUE(driver.tapText(ChatContactViewController::kContactsTitle));
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), screen);
  // The defaults outlive the screen, so the flag is taken out again and later code does not run as
  // a tourist.
  kit::UserDefaults::standard().removeObjectForKey("KEY_IS_TOURIST");
}

// Operations nothing in the app starts: a new chat opens the contact picker; the
// newest-message header's button (tag 20000) opens the teacher's office messages,
// and the parent's the detail of that message.
TEST_F(MessageCentreTest, NewChatAndTheHeaderButtonOpenTheirScreens) {
  auto screen = open();
  screen->createNewChat();
  driver.settle();
  EXPECT_NE(std::dynamic_pointer_cast<SelectContactToChatViewController>(navigation->topViewController()), nullptr);
  // Back to the centre, so that the next check of the top controller starts from a known place.
  navigation->popToViewController(screen, false);
  driver.settle();

  kit::Button header;
  // A tag other than 20000 must be ignored; the same button is then used with the right tag.
  header.setTag(7);
  screen->backgroundBtnActionDelegate(header);
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), screen);
  header.setTag(20000);
  screen->backgroundBtnActionDelegate(header);
  driver.settle();
  EXPECT_NE(std::dynamic_pointer_cast<OfficeMessageListViewController>(navigation->topViewController()), nullptr);
  navigation->popToViewController(screen, false);
  driver.settle();

  // The parent's button without a newest message opens nothing.
  auto parent = open<PChatContactViewController>();
  // If the teacher's version ran here, tag 20000 would push the office messages as it did above.
  // Staying on the page shows that the parent's own version ran, which returns while there is no
  // newest message.
  static_cast<ChatContactViewController&>(*parent).backgroundBtnActionDelegate(header);
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), parent);
}

// The bar's centred container stays empty; the message/topic switch made for it is
// placed nowhere, but its actions work when called: "话题" shows the topic list with
// the screen's fixed topics (more rows add them again), a topic opens its page, and
// "消息" hides the list again.
TEST_F(MessageCentreTest, TheTopicSwitchIsMadeForTheEmptyCentreOfTheBar) {
  // One system version with the frame of the bar's centre and the top of the switch buttons that
  // it should lead to.
  struct Case {
    const char* system;
    kit::Rect centre;
    double switchTop;
  };
  // Both centres end at y 69: 0 + 69 on the newer system and 20 + 49 on the older one, where the
  // centre starts 20 points lower.
  for (const Case& c : {Case{"8.0", {105, 0, 110, 69}, 30}, Case{"6.1", {105, 20, 110, 49}, 50}}) {
    SCOPED_TRACE(c.system);
    // Has to be set before the screen is opened, because the frames are worked out while its view
    // loads.
    kit::Config::shared().set("device.systemVersion", c.system);
    auto screen = open();
    ASSERT_NE(screen->navigationCentreView, nullptr);
    EXPECT_EQ(screen->navigationCentreView->frame(), c.centre);
    EXPECT_TRUE(screen->navigationCentreView->subviews().empty());
    EXPECT_EQ(screen->informationBtn->frame(), kit::Rect(0, c.switchTop, 55, 25));
    // The second button starts at 54 while the first ends at 55, so the two overlap by one point.
    EXPECT_EQ(screen->newsBtn->frame(), kit::Rect(54, c.switchTop, 55, 25));
    // A button without a superview has been made but not placed, which is why its title is not
    // found on screen either.
    EXPECT_EQ(screen->informationBtn->superview(), nullptr);
    EXPECT_TRUE(screen->informationBtn->isSelected());
    EXPECT_EQ(driver.findByText(ChatContactViewController::kNewsTitle), nullptr);
    // Rows are white from system 7 on.
    const bool modern = std::string(c.system) >= "7";
    EXPECT_EQ(row(screen, 0)->contentView()->backgroundColor() == kit::Color::whiteColor(), modern);
    // The parent's hidden topic page leaves the tab bar's 49 points, and 20 more from system 7 on.
    auto parent = open<PChatContactViewController>();
    // The top is taken from the page itself, so the next line checks the width and the height left
    // below it. With a top of 64 on system 8.0 that height is 568 - 64 - 49 - 20 = 435.
    const double top = parent->newsWebView->frame().y();
    EXPECT_EQ(parent->newsWebView->frame(), kit::Rect(0, top, 320, 568 - top - 49 - (modern ? 20 : 0)));
    navigation->popToRootViewController(false);
    driver.settle();
  }
  // The loop ended on 6.1; the rest of the test expects the newer layout.
  kit::Config::shared().set("device.systemVersion", "8.0");

  auto screen = open();
  screen->newsBtnAction();
  driver.settle();
  ASSERT_NE(screen->topicListView, nullptr);
  // Between the 64 points of the bar and the 49 of the tab bar, 455 points high.
  EXPECT_EQ(screen->topicListView->frame(), kit::Rect(0, 64, 320, 568 - 64 - 49));
  EXPECT_TRUE(screen->topicListView->isVisibleOnScreen());
  EXPECT_FALSE(screen->isShowIformationView);
  EXPECT_TRUE(screen->newsBtn->isSelected());
  EXPECT_FALSE(screen->informationBtn->isSelected());
  ASSERT_EQ(screen->topicListArr.size(), 4u);
  EXPECT_EQ(screen->topicListArr[0].topicClickNum, "9134");
  // False asks for more rows and appends the four topics again, 4 + 4 = 8. True, in the next call,
  // starts the list over with four.
  screen->requestDataTopicListViewDelegate(false);
  EXPECT_EQ(screen->topicListView->topicListDataArr().size(), 8u);
  screen->requestDataTopicListViewDelegate(true);
  EXPECT_EQ(screen->topicListView->topicListDataArr().size(), 4u);
  ASSERT_TRUE(driver.tapRow(screen->topicListView->topicListTableView(), kit::IndexPath{0, 0}));
  driver.settle();
  EXPECT_NE(std::dynamic_pointer_cast<TopicDetailViewController>(navigation->topViewController()), nullptr);
  navigation->popToViewController(screen, false);
  driver.settle();
  // No settle is needed here: the flag and the hidden state change within the call.
  screen->informationBtnAction();
  EXPECT_TRUE(screen->isShowIformationView);
  EXPECT_TRUE(screen->topicListView->isHidden());

  // The parent holds no fixed topics: the list stays empty.
  auto parent = open<PChatContactViewController>();
  parent->newsBtnAction();
  EXPECT_TRUE(parent->topicListArr.empty());
}

// The carousel is placed nowhere either, but its timer turns the pages, its slots
// take the advertisements (the last slot every one from the fifth on) and a slot
// opens its advertisement; a slot without an action opens nothing, and the avatar
// (tag 1000) still opens the side menu.
TEST_F(MessageCentreTest, TheCarouselTurnsEveryFiveSecondsAndItsSlotsOpenTheirAds) {
  // Counts the calls, so the test can tell that the avatar opened the menu exactly once and the
  // slots did not open it.
  struct MenuOwner : BaseViewControllerDelegate {
    void onShowLeftView() override { ++shown; }
    int shown = 0;
  };
  auto owner = std::make_shared<MenuOwner>();
  auto screen = open<PChatContactViewController>();
  screen->mDelegate = owner;
  ASSERT_NE(screen->pageControl, nullptr);
  EXPECT_EQ(screen->pageControl->numberOfPages(), 5);
  EXPECT_EQ(screen->pageControl->frame(), kit::Rect(0, 50, 100, 18));
  EXPECT_EQ(screen->timeCount, 0);
  std::vector<int> counts;
  // Six ticks for five pages, to see the count wrap after 4 and go on from 0.
  for (int tick = 0; tick < 6; ++tick) {
    driver.advance(ChatContactViewController::kCarouselInterval);
    counts.push_back(screen->timeCount);
  }
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 0, 1}));

  kit::Json ads = kit::Json::array();
  // Six advertisements for five slots: numbers 4 and 5 both go to the last slot, and the later one
  // stays, hence "5.jpg" below. Number 2 has a null action, which makes its slot one that opens
  // nothing.
  for (int i = 0; i < 6; ++i) {
    ads.push_back({{"id", i}, {"url", "http://ads/" + std::to_string(i) + ".jpg"},
                   {"action", i == 2 ? kit::Json(nullptr) : kit::Json("http://ads/page" + std::to_string(i))},
                   {"monitorParam", "0"}});
  }
  screen->parseGetRollAdsData(kit::Json{{"ret", 0}, {"data", ads}});
  EXPECT_EQ(screen->scrollImageViewOne->imageURL(), "http://ads/0.jpg");
  EXPECT_EQ(screen->scrollImageViewFour->imageURL(), "http://ads/3.jpg");
  EXPECT_EQ(screen->scrollImageViewFive->imageURL(), "http://ads/5.jpg");
  // The tags count the slots from 0, so the second slot has tag 1.
  EXPECT_EQ(screen->scrollImageViewTwo->tag(), 1);

  screen->imageExViewDidOk(*screen->scrollImageViewThree);  // no action
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), screen);
  screen->imageExViewDidOk(*screen->scrollImageViewTwo);
  driver.settle();
  auto page = std::dynamic_pointer_cast<WebViewViewController>(navigation->topViewController());
  ASSERT_NE(page, nullptr);
  navigation->popToViewController(screen, false);
  driver.settle();
  EXPECT_EQ(owner->shown, 0);
  ASSERT_TRUE(driver.tap(screen->showLeftViewBtn()));  // the avatar in the bar
  EXPECT_EQ(owner->shown, 1);

  // The timer does not keep its screen alive.
  std::weak_ptr<PChatContactViewController> gone = screen;
  navigation->popToRootViewController(false);
  driver.settle();
  screen.reset();
  driver.advance(ChatContactViewController::kCarouselInterval);
  EXPECT_TRUE(gone.expired());
}

// The id arrives as a number and is kept as the text "12". A null action and a missing title both
// become empty texts.
TEST(RollAdsDataDTOTest, FieldsFromTheAnswer) {
  RollAdsDataDTO ad;
  ad.encodeFromDictionary(kit::Json{{"id", 12}, {"action", nullptr}, {"url", "http://x/a.jpg"}, {"position", "1"},
                                    {"monitorParam", "1"}});
  EXPECT_EQ(ad.adsId, "12");
  EXPECT_EQ(ad.adsAction, "");
  EXPECT_EQ(ad.adsUrl, "http://x/a.jpg");
  EXPECT_EQ(ad.adsTitle, "");
  EXPECT_EQ(ad.monitorParam, "1");
  RollAdsDataDTO untouched;
  untouched.adsTitle = "keep";
  // An answer that is not an object leaves the fields as they were, so "keep" survives.
  untouched.encodeFromDictionary(kit::Json());
  EXPECT_EQ(untouched.adsTitle, "keep");
}

}  // namespace
}  // namespace hl
