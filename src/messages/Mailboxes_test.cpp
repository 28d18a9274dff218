// The month bar's limits and month texts, the mailboxes' kinds and roads out, and
// the detail tables' shape before and after a detail, without a server.
#include <gtest/gtest.h>

#include <string>

#include "kit/testing/RequestsInFlight.h"
#include "kit/testing/UnderFinger.h"
#include "kit/testing/UIDriver.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "messages/CommentDetailInfoViewController.h"
#include "messages/CommentDetailTableViewCell.h"
#include "messages/CommentListViewController.h"
#include "messages/HomeworkDetailViewController.h"
#include "messages/MailboxAnswers.h"
#include "messages/NotificationDetailViewController.h"
#include "messages/NotificationListViewController.h"
#include "messages/OfficeMessageDetailViewController.h"
#include "messages/OfficeMessageListViewController.h"
#include "messages/PHomeworkDetailViewController.h"
#include "messages/PHomeworkListViewController.h"
#include "messages/PNotificationDetailViewController.h"
#include "messages/SelectMonthView.h"
#include "messages/SendCommentViewController.h"
#include "messages/SendNotificationViewController.h"
#include "messages/SendOfficeMessageViewController.h"
#include "ui/DetailImageViewController.h"

namespace hl {
namespace {

// Both callbacks write to one list, so a position tells which tap an entry came from: after five
// taps back and five forward, entries 0 to 4 are the steps back and 5 to 9 the steps forward.
class MonthRecorder : public SelectMonthViewDelegate {
 public:
  void previousMonthBtnActionSelectMonthViewDelegate(kit::Date month) override {
    months.push_back(SelectMonthView::monthText(month, "yyyyMM"));
  }
  void nextMonthBtnActionSelectMonthViewDelegate(kit::Date month) override {
    months.push_back(SelectMonthView::monthText(month, "yyyyMM"));
  }
  std::vector<std::string> months;
};

TEST(SelectMonthViewTest, OffersTheCurrentMonthAndFiveBack) {
  auto window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
  window->makeKeyAndVisible();
  auto bar = std::make_shared<SelectMonthView>(kit::Rect(0, 64, 320, 40));
  window->addSubview(bar);
  kit::UIDriver driver;
  auto recorder = std::make_shared<MonthRecorder>();
  bar->setDelegate(recorder);
  // The items are created after the delegate is set and the bar is in the window; the buttons read
  // below come from this call. The frames are in the bar's own coordinates, hence y 0 although the
  // bar sits at 64, and the widths 50 + 220 + 50 fill its 320.
  bar->creatSelectMonthViewItem();
  EXPECT_EQ(bar->previousMonthBtn()->frame(), kit::Rect(0, 0, 50, 40));
  EXPECT_EQ(bar->currentShowMonth()->frame(), kit::Rect(50, 0, 220, 40));
  EXPECT_EQ(bar->nextMonthBtn()->frame(), kit::Rect(270, 0, 50, 40));
  // The label shows the month with a dash, while the recorder writes it without one, so the two
  // texts must not be compared with each other.
  const std::string now = SelectMonthView::monthText(kit::Date::now(), "yyyy-MM");
  EXPECT_EQ(bar->currentShowMonth()->text(), now);
  EXPECT_TRUE(bar->nextMonthBtn()->isHidden());
  EXPECT_FALSE(bar->previousMonthBtn()->isHidden());

  // After the first tap there is a later month to return to, so the next button shows from then
  // on. The previous button goes away at the last step, not one tap later.
  for (int back = 1; back <= SelectMonthView::kMonthsBack; ++back) {
    ASSERT_TRUE(driver.tap(bar->previousMonthBtn())) << back;
    EXPECT_FALSE(bar->nextMonthBtn()->isHidden());
    EXPECT_EQ(bar->previousMonthBtn()->isHidden(), back == SelectMonthView::kMonthsBack) << back;
  }
  // The offset is counted downwards from 0 for the current month, so five steps back leave -5.
  EXPECT_EQ(bar->previousNum(), -5);
  // The earliest month offers no way further back.
  EXPECT_FALSE(driver.tap(bar->previousMonthBtn()));
  // As many steps forward as were taken back lead to the current month again, where the further
  // tap must find no button.
  for (int forward = 1; forward <= SelectMonthView::kMonthsBack; ++forward)
    ASSERT_TRUE(driver.tap(bar->nextMonthBtn())) << forward;
  EXPECT_FALSE(driver.tap(bar->nextMonthBtn()));
  EXPECT_TRUE(bar->nextMonthBtn()->isHidden());
  EXPECT_EQ(bar->currentShowMonth()->text(), now);
  // Five steps back and five forward make ten entries. The refused taps at both ends must not
  // reach the delegate, or this count would be higher.
  ASSERT_EQ(recorder->months.size(), 10U);
  EXPECT_EQ(recorder->months[9], SelectMonthView::monthText(kit::Date::now(), "yyyyMM"));
  // Entry 3 is the fourth step back and entry 4 the fifth: the step that hides the button must
  // still move to another month.
  EXPECT_NE(recorder->months[4], recorder->months[3]);
}

// A month step keeps the day and the time unless the target month is too short. 31 March 2026 goes
// back to 28 February and on to 30 April, 30 March 2024 goes back to 29 February because of the
// leap year, and 15 January crosses into December of the year before.
TEST(SelectMonthViewTest, CalendarStepsClampTheDay) {
  const kit::DateFormatter day("yyyy-MM-dd HH:mm");
  struct Step {
    const char* from;
    const char* previous;
    const char* next;
  };
  for (const Step& s : {Step{"2026-03-31 10:00", "2026-02-28 10:00", "2026-04-30 10:00"},
                        Step{"2026-01-15 08:30", "2025-12-15 08:30", "2026-02-15 08:30"},
                        Step{"2024-03-30 00:00", "2024-02-29 00:00", "2024-04-30 00:00"}}) {
    // The parse result is dereferenced unchecked, so a new row in the table must follow the
    // formatter's pattern exactly.
    const kit::Date from = *day.parse(s.from);
    EXPECT_EQ(day.format(SelectMonthView::previousMonth(from)), s.previous) << s.from;
    EXPECT_EQ(day.format(SelectMonthView::nextMonth(from)), s.next) << s.from;
  }
}

// Shows one screen at a time in a real window and drives it by taps. Rows and answers are handed
// to the screens directly, because their own requests find no server.
class MailboxScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::UserDefaults::standard().setString("account", "mailbox-unit");
    // The user type is stored under a key that ends in the account's name, so both entries have to
    // be written together. Tests that need the other type set "2" themselves after this.
    kit::UserDefaults::standard().setString("KEY_CURRENT_USER_TYPE_mailbox-unit", "1");
    window = std::make_shared<kit::Window>(kit::Screen::mainBounds());
    window->makeKeyAndVisible();
  }
  // Taking the root controller away detaches the last screen from the window. A test that stops at
  // a failed ASSERT never reaches its own reset of the user type; the key is removed here and
  // written again by the next SetUp.
  void TearDown() override {
    window->setRootViewController(nullptr);
    kit::UserDefaults::standard().removeObjectForKey("KEY_CURRENT_USER_TYPE_mailbox-unit");
  }
  // Wraps the screen in a fresh navigation controller, so what the screen pushes can be read from
  // the returned one. Each call replaces the window's root, so a test that shows a second screen
  // must take the new return value if it looks at the stack again.
  std::shared_ptr<kit::NavigationController> show(const std::shared_ptr<kit::ViewController>& screen) {
    auto navigation = std::make_shared<kit::NavigationController>(screen);
    navigation->setNavigationBarHidden(true);  // the screens draw their own bars
    window->setRootViewController(navigation);
    // Asking for the view makes it load now, so that the requests it starts fall within the
    // settling that follows.
    screen->view();
    settle();
    return navigation;
  }
  // Lets the screens' requests (there is no server) end and their waiting views and
  // tips go.
  void settle() {
    // A list's first request starts with its refresh header's turn; its failure's tip
    // stays a second.
    for (int round = 0; round < 3; ++round) {
      // The order matters: the driver's turn lets the screen start its request, the next call
      // waits for that request to end, and 1.5 seconds outlast the one second of the tip. Further
      // rounds catch work that an earlier round set off.
      driver.settle();
      kit::testing::settleRequestsInFlight();
      driver.advance(1.5);
    }
  }
  // Fills in just the id and the kind, which is what the tests check on the detail a tap opens.
  // The other fields keep their defaults.
  static HomeworkListOutboxListDTO row(const char* id, const char* kind) {
    HomeworkListOutboxListDTO r;
    r.dataMarkId = id;
    r.messageType = kind;
    return r;
  }
  std::shared_ptr<kit::Window> window;
  kit::UIDriver driver;
};

TEST_F(MailboxScreensTest, EachMailboxHasItsKindsTitleDetailAndComposer) {
  auto notices = std::make_shared<NotificationListViewController>();
  auto navigation = show(notices);
  // One mailbox may cover several kinds, joined by a comma in a single text.
  EXPECT_EQ(notices->smsMessageTypeStr, "2,10");
  EXPECT_EQ(notices->title(), "通知");
  // 104 is 64 + 40, the place and height the first test gives the month bar, so the table begins
  // right below a bar of that frame.
  EXPECT_EQ(notices->tableView()->frame().origin.y, 104);
  // The rows are put into the list by hand, and the reload must follow: the table has no row to
  // tap until it has asked for the new count.
  notices->homeworkListArr = {row("41", "10")};
  notices->tableView()->reloadData();
  ASSERT_TRUE(driver.tapRow(notices->tableView(), kit::IndexPath::forRow(0, 0))) << kit::testing::underFinger(notices->tableView());
  auto notice = std::dynamic_pointer_cast<NotificationDetailViewController>(navigation->topViewController());
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->dataMarkId(), "41");
  // The detail is given the row's own kind, "10", and not the mailbox's "2,10".
  EXPECT_EQ(notice->smsMessageType(), "10");
  // The list has to be on top again before its right button can take a tap. The pop is not
  // animated, and settling lets the detail's failed request and its tip go first.
  navigation->popViewController(false);
  settle();
  ASSERT_TRUE(driver.tap(notices->m_rightBtn)) << kit::testing::underFinger(notices->m_rightBtn);
  EXPECT_TRUE(std::dynamic_pointer_cast<SendNotificationViewController>(navigation->topViewController()));

  auto comments = std::make_shared<CommentListViewController>();
  // The old navigation controller has left the window, so the variable must be set anew or the
  // checks below would read the notices' stack.
  navigation = show(comments);
  EXPECT_EQ(comments->smsMessageTypeStr, "3");
  EXPECT_EQ(comments->title(), "点评");
  comments->homeworkListArr = {row("42", "3")};
  comments->tableView()->reloadData();
  ASSERT_TRUE(driver.tapRow(comments->tableView(), kit::IndexPath::forRow(0, 0))) << kit::testing::underFinger(comments->tableView());
  auto comment = std::dynamic_pointer_cast<CommentDetailInfoViewController>(navigation->topViewController());
  ASSERT_TRUE(comment);
  EXPECT_EQ(comment->title(), "点评详情");
  EXPECT_EQ(comment->dataMarkId(), "42");

  auto office = std::make_shared<OfficeMessageListViewController>();
  navigation = show(office);
  EXPECT_EQ(office->smsMessageTypeStr, "1");
  EXPECT_EQ(office->sendOrRecieveType, "2");
  const kit::Rect screen = kit::Screen::mainBounds();
  // 154 is 104 above the table, as in the notice mailbox, plus the 50 of the bottom bar, which
  // takes the last 50 points of the screen.
  EXPECT_EQ(office->tableView()->frame().size.height, screen.height() - 154);
  EXPECT_EQ(office->bottomView()->frame(), kit::Rect(0, screen.height() - 50, screen.width(), 50));
  office->homeworkListArr = {row("43", "1")};
  office->tableView()->reloadData();
  ASSERT_TRUE(driver.tapRow(office->tableView(), kit::IndexPath::forRow(0, 0))) << kit::testing::underFinger(office->tableView());
  auto sentDetail = std::dynamic_pointer_cast<OfficeMessageDetailViewController>(navigation->topViewController());
  ASSERT_TRUE(sentDetail);
  // A detail opened from this mailbox comes without the bottom bar. The call test further down
  // builds its detail with other arguments and taps the call button on that bar.
  EXPECT_FALSE(sentDetail->isShowBottomView());
  navigation->popViewController(false);
  settle();
  ASSERT_TRUE(driver.tap(office->m_rightBtn)) << kit::testing::underFinger(office->m_rightBtn);
  auto composer = std::dynamic_pointer_cast<SendOfficeMessageViewController>(navigation->topViewController());
  ASSERT_TRUE(composer);
  // Opening the composer from the mailbox must also switch its recipient list on; the type of the
  // pushed screen alone would not show that.
  EXPECT_TRUE(composer->isShowRecipientList);
}

// The opposite way to the test before: there the mailbox's right button opens the composer, here
// the composer's right button opens the mailbox. Each pair needs its own show, since the push
// changes the stack.
TEST_F(MailboxScreensTest, TheComposersHistoryOpensTheirMailboxes) {
  auto notice = std::make_shared<SendNotificationViewController>();
  auto navigation = show(notice);
  ASSERT_TRUE(driver.tap(notice->m_rightBtn)) << kit::testing::underFinger(notice->m_rightBtn);
  EXPECT_TRUE(std::dynamic_pointer_cast<NotificationListViewController>(navigation->topViewController()));
  auto comment = std::make_shared<SendCommentViewController>();
  navigation = show(comment);
  ASSERT_TRUE(driver.tap(comment->m_rightBtn)) << kit::testing::underFinger(comment->m_rightBtn);
  EXPECT_TRUE(std::dynamic_pointer_cast<CommentListViewController>(navigation->topViewController()));
  auto officeComposer = std::make_shared<SendOfficeMessageViewController>();
  navigation = show(officeComposer);
  ASSERT_TRUE(driver.tap(officeComposer->m_rightBtn)) << kit::testing::underFinger(officeComposer->m_rightBtn);
  EXPECT_TRUE(std::dynamic_pointer_cast<OfficeMessageListViewController>(navigation->topViewController()));
}

TEST_F(MailboxScreensTest, DetailTablesBeforeAndAfterTheAnswer) {
  auto homework = std::make_shared<HomeworkDetailViewController>();
  show(homework);
  // The reference stays good for the whole test because the local pointer keeps the homework
  // screen alive, even after another screen has taken over the window.
  auto& table = *homework->tableView();
  EXPECT_EQ(homework->title(), "作业详情");
  ASSERT_EQ(homework->numberOfSectionsInTableView(table), 5);
  // Section 4 holds one row for each picture. The number of sections is fixed, so before an answer
  // the section is there but empty.
  EXPECT_EQ(homework->numberOfRowsInSection(table, 4), 0);  // no detail yet
  EXPECT_EQ(homework->heightForHeaderInSection(table, 1), 30);

  // This stays changeable because a later step sets another send time in it. The two attachments
  // are both of type "0" and are read as pictures, which leaves the voice row with no height.
  kit::Json data = {
      {"recvName", "一年级一班"},
      {"sendTime", "2026-12-14 08:30:00"},
      {"presendTime", " "},
      {"msgContent", "读课文"},
      {"msgAttachment",
       {{{"attachmentType", "0"}, {"attachmentUrl", "a"}}, {{"attachmentType", "0"}, {"attachmentUrl", "b"}}}}};
  const kit::Json answer = {{"ret", 0}, {"data", data}};
  // The answer is handed over as the request's callback would give it, so the detail is filled
  // without a server.
  homework->parseHomeworkDetailData(&answer);
  EXPECT_EQ(homework->heightForRowAtIndexPath(table, kit::IndexPath::forRow(0, 0)), 60);  // " " is no timing
  EXPECT_EQ(homework->heightForRowAtIndexPath(table, kit::IndexPath::forRow(0, 3)), 0);   // no voice
  EXPECT_EQ(homework->numberOfRowsInSection(table, 4), 2);
  // The full list of receivers is filled as soon as the answer is read, yet it stays hidden until
  // the header's button is tapped.
  EXPECT_EQ(homework->spreadView()->linkmanLabel()->text(), "收件人:一年级一班");
  EXPECT_TRUE(homework->spreadView()->isHidden());
  // The cell is fetched from the table, so the button tapped below is the one on screen. The cast
  // also proves that row 0 of section 0 uses this cell type.
  auto header = std::dynamic_pointer_cast<CommentDetailTableViewCell>(
      table.cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(header);
  ASSERT_TRUE(driver.tap(header->spreadLinkmanBtn())) << kit::testing::underFinger(header->spreadLinkmanBtn());
  EXPECT_FALSE(homework->spreadView()->isHidden());
  ASSERT_TRUE(driver.tap(homework->spreadView()->packUpBtn())) << kit::testing::underFinger(homework->spreadView()->packUpBtn());
  EXPECT_TRUE(homework->spreadView()->isHidden());

  // Just the send time changes, so the 30 points more, 90 instead of 60, come from the timing
  // line. The earlier answer holds its own copy with the blank time, and the notice and office
  // details below rely on that.
  data["presendTime"] = "2026-12-20 08:00";
  const kit::Json timed = {{"ret", 0}, {"data", data}};
  homework->parseHomeworkDetailData(&timed);
  EXPECT_EQ(homework->heightForRowAtIndexPath(table, kit::IndexPath::forRow(0, 0)), 90);

  // A picture row opens the viewer over every picture at its index.
  ASSERT_TRUE(driver.tapRow(homework->tableView(), kit::IndexPath::forRow(1, 4))) << kit::testing::underFinger(homework->tableView());
  auto viewer =
      std::dynamic_pointer_cast<DetailImageViewController>(window->rootViewController()->presentedViewController());
  // forRow takes the row first and the section second, so the tap went to row 1 of section 4, the
  // second picture. The viewer therefore gets both addresses, "a" and "b", and starts at index 1.
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->imagesArr(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(viewer->imageIndexNumber(), 1);
  // The viewer is presented over the root controller, so it is dismissed before the next screen
  // replaces that root.
  window->rootViewController()->dismissViewController(false);

  // A notice without vote options: no vote rows and no header text.
  auto notice = std::make_shared<NotificationDetailViewController>();
  show(notice);
  notice->parseHomeworkDetailData(&answer);
  auto& noticeTable = *notice->tableView();
  // A notice has six sections against the homework's five, and its section 2 is the one for votes.
  // The section remains without options, so its header view exists but holds nothing.
  ASSERT_EQ(notice->numberOfSectionsInTableView(noticeTable), 6);
  EXPECT_EQ(notice->numberOfRowsInSection(noticeTable, 2), 0);
  EXPECT_TRUE(notice->viewForHeaderInSection(noticeTable, 2)->subviews().empty());

  // The office detail's grid row holds every picture.
  auto office = std::make_shared<OfficeMessageDetailViewController>("9", true, "1");
  show(office);
  office->parseHomeworkDetailData(&answer);
  // Four tiles share the width left after 80 points of gaps. At a width of 320 a tile is 60, and
  // the row is 1.5 * 60 + 30 = 120 high.
  const double tile = (kit::Screen::mainBounds().width() - 80) / 4;
  EXPECT_DOUBLE_EQ(office->heightForRowAtIndexPath(*office->tableView(), kit::IndexPath::forRow(0, 3)),
                   1.5 * tile + 30);
  // The blank send time gives the office header the same 60 points as the homework's.
  EXPECT_EQ(office->heightForRowAtIndexPath(*office->tableView(), kit::IndexPath::forRow(0, 0)), 60);
}

// The office detail calls only a plain phone number, and never from a music player,
// a tablet or the simulator.
TEST_F(MailboxScreensTest, TheOfficeCallTakesOnlyPlainNumbersOnAPhone) {
  auto office = std::make_shared<OfficeMessageDetailViewController>("9", true, "1");
  show(office);
  kit::Application& app = kit::Application::shared();
  // A row with both calls and alert false stands for a refused number: no address is opened and no
  // alert appears. The model has a default, so just the rows about a device's model need to name
  // it.
  struct Case {
    const char* phone;
    const char* idiom;
    bool calls;
    bool alert;
    const char* model = "";
  };
  // A leading plus is accepted, while a letter or a semicolon is refused. The pad is recognised by
  // its idiom, but the music player and the simulator report "phone" and are told apart by the
  // model. The last row makes sure that a model of plain "iPhone" still calls.
  for (const Case& c : {Case{"13800000001", "phone", true, false}, Case{"+8613800000001", "phone", true, false},
                        Case{"12a", "phone", false, false}, Case{"1;reboot", "phone", false, false},
                        Case{"13800000001", "pad", false, true}, Case{"13800000001", "phone", false, true, "iPod touch"},
                        Case{"13800000001", "phone", false, true, "iPhone Simulator"},
                        Case{"13800000001", "phone", true, false, "iPhone"}}) {
    SCOPED_TRACE(c.phone + std::string(" ") + c.idiom + " " + c.model);
    // Both settings are written in every round, before the tap, so no device carries over from the
    // case before.
    kit::Config::shared().set("device.idiom", std::string(c.idiom));
    kit::Config::shared().set("device.model", std::string(c.model));
    const kit::Json answer = {{"ret", 0}, {"data", {{"sendPhone", c.phone}, {"sendName", "赵老师"}}}};
    office->parseHomeworkDetailData(&answer);
    // The application keeps its opened addresses across cases and tests, so the check compares
    // with the count before the tap and not with 0 or 1.
    const std::size_t opened = app.openedURLs().size();
    ASSERT_TRUE(driver.tap(office->bottomView()->callPhoneBtn())) << kit::testing::underFinger(office->bottomView()->callPhoneBtn());
    EXPECT_EQ(app.openedURLs().size(), opened + (c.calls ? 1 : 0));
    if (c.calls) {
      EXPECT_EQ(app.openedURLs().back(), std::string("tel://") + c.phone);
    }
    // A call shows the platform's call sheet (titled with the number); a pad, the
    // failure alert; a refused number, nothing.
    const auto alerts = kit::AlertView::visibleAlerts();
    // The condition groups as (calls or alert) ? 1 : 0. It has to be an ASSERT, because the lines
    // below read the first alert and would go past the end of an empty list.
    ASSERT_EQ(alerts.size(), c.calls || c.alert ? 1U : 0U);
    if (c.calls) {
      EXPECT_EQ(alerts[0]->title(), c.phone);
    }
    if (c.alert) {
      EXPECT_EQ(alerts[0]->message(), "本机器不支持拨打电话!");
    }
    // An alert left standing would be counted in the next round, which then would see two instead
    // of one.
    kit::AlertView::removeAll();
    driver.advance(1.5);  // a refusal's tip goes
  }
  // The configuration is shared by the whole process, so the device is set back to a phone for the
  // tests that follow.
  kit::Config::shared().set("device.idiom", std::string("phone"));
  kit::Config::shared().set("device.model", std::string());
}

// The score mailbox's way of refining the parent's homework mailbox.
class ScoreLikeMailbox : public PHomeworkListViewController {
 public:
  // The kind and the page size are set in the constructor, so they are in place before the view
  // loads and the list starts its first request. They replace the "14" and "10" of the base
  // mailbox.
  ScoreLikeMailbox() {
    smsMessageTypeStr = "4";
    pageSize = "20";
  }
  void viewDidLoad() override {
    // The base class goes first, so the title set after it is the one that stays.
    PHomeworkListViewController::viewDidLoad();
    setTitle("成绩");
  }
  // Notes the row's id instead of opening a detail, so the test can tell that the tap reached this
  // override. A row without an id is noted as "", and at() throws if the table and the list
  // disagree about the rows.
  void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) override {
    opened.push_back(homeworkListArr.at(static_cast<std::size_t>(indexPath.row)).dataMarkId.value_or(""));
  }
  // Counts the tap without calling the base class, so the screen stays where it is.
  void backBtnToClicked() override { ++backs; }
  std::vector<std::string> opened;
  int backs = 0;
};

// A broken page of 10 000 rows: the mailbox takes the first rows a page can ever
// have, in order, and a further page adds no more than that.
TEST_F(MailboxScreensTest, AHugePageLeavesTheMailboxItsFirstRowsOnly) {
  kit::UserDefaults::standard().setString("KEY_CURRENT_USER_TYPE_mailbox-unit", "2");
  kit::Json data = kit::Json::array();
  // The ids run from "0" to "9999" in order, so an id tells which place of the answer a kept row
  // came from.
  for (int i = 0; i < 10000; ++i) data.push_back({{"id", std::to_string(i)}, {"content", "成绩" + std::to_string(i)}});
  // The list is moved into the answer and must not be used after this line.
  const kit::Json answer{{"ret", 0}, {"data", std::move(data)}};
  auto box = std::make_shared<PHomeworkListViewController>();
  show(box);
  box->parseHomeworkListData(&answer);
  ASSERT_EQ(box->homeworkListArr.size(), mailbox::kRowsPerPage);
  EXPECT_EQ(box->numberOfRowsInSection(*box->tableView(), 0), static_cast<int>(mailbox::kRowsPerPage));
  EXPECT_EQ(box->homeworkListArr.front().dataMarkId, "0");
  // With 100 rows kept out of 10 000, the last one is "99": the front of the page is taken, not
  // its end.
  EXPECT_EQ(box->homeworkListArr.back().dataMarkId, std::to_string(mailbox::kRowsPerPage - 1));
  // The same answer serves as the further page, so 100 + 100 = 200 rows stand in the list and the
  // ids "0" to "99" occur twice. Loading more appends and does not drop duplicates.
  box->parseHomeworkListLoadData(&answer);
  EXPECT_EQ(box->homeworkListArr.size(), 2 * mailbox::kRowsPerPage);
  kit::UserDefaults::standard().setString("KEY_CURRENT_USER_TYPE_mailbox-unit", "1");
}

TEST_F(MailboxScreensTest, TheParentMailboxesOpenTheirDetailsAndGoBack) {
  kit::UserDefaults::standard().setString("KEY_CURRENT_USER_TYPE_mailbox-unit", "2");
  struct Case {
    const char* kinds;
    const char* title;
  };
  // The same class serves both mailboxes; the kinds given to the constructor decide the title and
  // are kept as the mailbox's own.
  for (const Case& c : {Case{"2,10", "通知"}, Case{"3", "点评"}}) {
    auto box = std::make_shared<PNotificationListViewController>(c.kinds);
    auto navigation = show(box);
    EXPECT_EQ(box->smsMessageTypeStr, c.kinds);
    EXPECT_EQ(box->title(), c.title);
    EXPECT_EQ(box->tableView()->frame().origin.y, 104);
    // A row has a single kind, so "3" is used for the comments and "10", the second of "2,10", for
    // the notices.
    box->homeworkListArr = {row("51", c.kinds[0] == '3' ? "3" : "10")};
    box->tableView()->reloadData();
    ASSERT_TRUE(driver.tapRow(box->tableView(), kit::IndexPath::forRow(0, 0))) << kit::testing::underFinger(box->tableView());
    auto detail = std::dynamic_pointer_cast<PNotificationDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail) << c.kinds;
    EXPECT_EQ(detail->dataMarkId(), "51");
    // The parent's detail repeats the mailbox's title, "点评" for a comment, where the teacher's
    // comment detail is titled "点评详情".
    EXPECT_EQ(detail->title(), c.title);
    navigation->popViewController(false);
    settle();
    // The tap's result is left unchecked on purpose: whether or not the button takes it, the
    // mailbox must still be on top.
    driver.tap(box->m_rightBtn);  // a parent writes nothing here
    EXPECT_EQ(navigation->topViewController(), box);
  }

  // The homework mailbox: back to the tab bar it was given, else one screen.
  auto root = std::make_shared<kit::ViewController>();
  auto navigation = show(root);
  auto middle = std::make_shared<kit::ViewController>();
  // The screen in between makes the two ways back differ: one step back ends at middle, a return
  // to a given screen ends at root.
  navigation->pushViewController(middle, false);
  auto homework = std::make_shared<PHomeworkListViewController>();
  navigation->pushViewController(homework, false);
  settle();
  homework->view();
  EXPECT_EQ(homework->title(), "作业");
  EXPECT_EQ(homework->smsMessageTypeStr, "14");
  EXPECT_EQ(homework->pageSize, "10");
  homework->homeworkListArr = {row("52", "14")};
  homework->tableView()->reloadData();
  ASSERT_TRUE(driver.tapRow(homework->tableView(), kit::IndexPath::forRow(0, 0))) << kit::testing::underFinger(homework->tableView());
  auto detail = std::dynamic_pointer_cast<PHomeworkDetailViewController>(navigation->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->dataMarkId(), "52");
  EXPECT_EQ(detail->title(), "作业详情");
  navigation->popViewController(false);
  settle();
  ASSERT_TRUE(driver.tap(homework->backBtn())) << kit::testing::underFinger(homework->backBtn());
  // Going back is animated, so a whole transition has to pass before the top of the stack is read.
  driver.advance(kit::ViewController::kTransitionDuration);
  EXPECT_EQ(navigation->topViewController(), middle);
  navigation->pushViewController(homework, false);
  settle();
  // From now on the same button skips the middle screen and goes straight to the given one.
  homework->setParentVc(root);
  ASSERT_TRUE(driver.tap(homework->backBtn())) << kit::testing::underFinger(homework->backBtn());
  driver.advance(kit::ViewController::kTransitionDuration);
  EXPECT_EQ(navigation->topViewController(), root);

  // The score mailbox's hooks.
  auto scores = std::make_shared<ScoreLikeMailbox>();
  show(scores);
  EXPECT_EQ(scores->title(), "成绩");
  EXPECT_EQ(scores->smsMessageTypeStr, "4");
  EXPECT_EQ(scores->pageSize, "20");
  scores->homeworkListArr = {row("53", "4")};
  scores->tableView()->reloadData();
  ASSERT_TRUE(driver.tapRow(scores->tableView(), kit::IndexPath::forRow(0, 0))) << kit::testing::underFinger(scores->tableView());
  // One tap leaves exactly one id, which shows that the base mailbox passes row taps to the
  // override.
  EXPECT_EQ(scores->opened, std::vector<std::string>{"53"});
  ASSERT_TRUE(driver.tap(scores->backBtn())) << kit::testing::underFinger(scores->backBtn());
  EXPECT_EQ(scores->backs, 1);
  kit::UserDefaults::standard().setString("KEY_CURRENT_USER_TYPE_mailbox-unit", "1");
}

TEST_F(MailboxScreensTest, TheParentDetailsBarsRowsAndActions) {
  const kit::Rect screen = kit::Screen::mainBounds();
  auto notice = std::make_shared<PNotificationDetailViewController>("");
  auto navigation = show(notice);
  auto& table = *notice->tableView();
  EXPECT_EQ(notice->smsType(), "2");
  EXPECT_EQ(notice->title(), "通知");
  // 164 is 64 above the table and 100 below it: 50 for the bottom bar and 50 for the vote bar.
  // Before an answer the vote bar's room is already kept, although the bar itself is hidden.
  EXPECT_EQ(table.frame(), kit::Rect(0, 64, screen.width(), screen.height() - 164));
  EXPECT_TRUE(notice->joinVoteView()->isHidden());
  EXPECT_EQ(notice->joinVoteView()->frame(), kit::Rect(0, screen.height() - 100, screen.width(), 50));
  EXPECT_EQ(notice->bottomView()->frame(), kit::Rect(0, screen.height() - 50, screen.width(), 50));
  EXPECT_EQ(notice->numberOfRowsInSection(table, 0), 4);
  EXPECT_EQ(notice->imageArr.size(), 8U);
  // This equals the office detail's picture row, since 1.5 / 4 is 0.375: at a width of 320 it is
  // 240 * 0.375 + 30 = 120.
  const double pictureRow = (screen.width() - 80) * 0.375 + 30;
  EXPECT_DOUBLE_EQ(notice->heightForRowAtIndexPath(table, kit::IndexPath::forRow(2, 0)), pictureRow);

  // Before the answer: reply and call show inactive and take no tap; the vote bar is
  // not shown.
  kit::Application& app = kit::Application::shared();
  // Taken before the taps, so the check below shows that none of them opened an address, whatever
  // earlier tests had opened.
  const std::size_t opened = app.openedURLs().size();
  EXPECT_FALSE(driver.tap(notice->bottomView()->replyBtn()));
  EXPECT_FALSE(driver.tap(notice->bottomView()->callPhoneBtn()));
  EXPECT_FALSE(notice->bottomView()->replyBtn()->isEnabled());
  EXPECT_FALSE(driver.tap(notice->joinVoteView()->joinVoteBtn()));
  EXPECT_EQ(navigation->topViewController(), notice);
  EXPECT_EQ(app.openedURLs().size(), opened);
  EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());

  // The vote bar: status "0" and some option.
  const kit::Json options = {{{"voteOption", "A"}, {"voteContent", "参加"}}};
  // The first two fields go into the answer; open is the expected outcome, which needs both the
  // status and an option.
  struct Vote {
    const char* status;
    bool withOptions;
    bool open;
  };
  // The open case comes first, so the second one also shows that a later answer hides the bar
  // again and gives its 50 points back to the table.
  for (const Vote& v : {Vote{"0", true, true}, Vote{"0", false, false}, Vote{"1", true, false}}) {
    SCOPED_TRACE(std::string(v.status) + (v.withOptions ? " options" : " none"));
    const kit::Json answer = {
        {"ret", 0},
        {"data", {{"voteStatus", v.status}, {"voteJson", v.withOptions ? options : kit::Json::array()}}}};
    notice->parseDetailData(answer);
    EXPECT_EQ(notice->joinVoteView()->isHidden(), !v.open);
    // The room below the table is 100 with the vote bar and 50 without, so the height is the
    // screen's less 164 or less 114.
    EXPECT_EQ(table.frame().size.height, screen.height() - 64 - (v.open ? 100 : 50));
  }
  // A notice without pictures keeps the full picture row; a homework has none.
  EXPECT_DOUBLE_EQ(notice->heightForRowAtIndexPath(table, kit::IndexPath::forRow(2, 0)), pictureRow);
  auto homework = std::make_shared<PHomeworkDetailViewController>();
  show(homework);
  // 114 is 64 + 50: a homework has no vote, so no room for that bar is kept even before the
  // answer.
  EXPECT_EQ(homework->tableView()->frame().size.height, screen.height() - 114);
  const kit::Json bare = {{"ret", 0}, {"data", {{"msgContent", "读"}}}};
  homework->parseDetailData(bare);
  // The answer names no picture, so the picture row shrinks to nothing, while the row after it
  // keeps its 44 points.
  EXPECT_EQ(homework->heightForRowAtIndexPath(*homework->tableView(), kit::IndexPath::forRow(2, 0)), 0);
  EXPECT_EQ(homework->heightForRowAtIndexPath(*homework->tableView(), kit::IndexPath::forRow(3, 0)), 44);
  // The result is not checked because a row without height may not take the tap at all. What
  // counts is that no viewer is presented.
  driver.tapRow(homework->tableView(), kit::IndexPath::forRow(2, 0));  // no picture to open
  EXPECT_FALSE(homework->navigationController()->presentedViewController());

  // Call: only plain phone numbers, never from a tablet.
  struct Call {
    const char* phone;
    const char* idiom;
    bool calls;
    bool alert;
    const char* model = "";
  };
  // The outcomes match those of the office detail's call button, tested here on the parent's
  // homework detail. One screen takes all the answers in turn, so each must replace the number of
  // the one before.
  for (const Call& c : {Call{"13800000001", "phone", true, false}, Call{"+8613800000001", "phone", true, false},
                        Call{"12a", "phone", false, false}, Call{"1;reboot", "phone", false, false},
                        Call{"", "phone", false, false}, Call{"13800000001", "pad", false, true},
                        Call{"13800000001", "phone", false, true, "iPod touch"},
                        Call{"13800000001", "phone", false, true, "iPhone Simulator"}}) {
    SCOPED_TRACE(c.phone + std::string(" ") + c.idiom + " " + c.model);
    kit::Config::shared().set("device.idiom", std::string(c.idiom));
    kit::Config::shared().set("device.model", std::string(c.model));
    const kit::Json answer = {{"ret", 0}, {"data", {{"sendPhone", c.phone}, {"sendUserId", "7"}}}};
    homework->parseDetailData(answer);
    const std::size_t before = app.openedURLs().size();
    ASSERT_TRUE(driver.tap(homework->bottomView()->callPhoneBtn())) << kit::testing::underFinger(homework->bottomView()->callPhoneBtn());
    EXPECT_EQ(app.openedURLs().size(), before + (c.calls ? 1 : 0));
    if (c.calls) {
      EXPECT_EQ(app.openedURLs().back(), std::string("tel://") + c.phone);
    }
    // A call shows the platform's call sheet (titled with the number); a pad, the
    // failure alert; a refused number, nothing.
    const auto alerts = kit::AlertView::visibleAlerts();
    // This must stop the test when it fails, since the first alert is read right after it.
    ASSERT_EQ(alerts.size(), c.calls || c.alert ? 1U : 0U);
    if (c.calls) {
      EXPECT_EQ(alerts[0]->title(), c.phone);
    }
    if (c.alert) {
      EXPECT_EQ(alerts[0]->message(), "本机器不支持拨打电话!");
    }
    kit::AlertView::removeAll();
    driver.advance(1.5);  // a refusal's tip goes
  }
  // Sets the shared device settings back, so later tests run as on a plain phone again.
  kit::Config::shared().set("device.idiom", std::string("phone"));
  kit::Config::shared().set("device.model", std::string());
}

}  // namespace
}  // namespace hl
