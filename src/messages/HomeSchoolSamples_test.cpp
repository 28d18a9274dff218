// The screens nothing in the app opens: the teacher's send menu, the two sample
// lists and the parent message row's three fillings.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "kit/testing/UIDriver.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "messages/AddSendViewController.h"
#include "messages/NotificationTableViewCell.h"
#include "messages/ParentHomeworkViewController.h"
#include "messages/ParentMessageViewController.h"
#include "votes/ParentVoteViewController.h"

namespace hl {
namespace {

// Drives the send menu and the two sample lists through simulated taps, drags and typing in a real
// window, and fills the parent message row directly without one. The fixture keeps one root page
// under everything: menus are presented from it and lists are pushed above it, so each test
// returns to or starts from the same place. Checks follow a fixed rhythm of acting, letting the
// driver settle or advance its time, then reading views and model. The recorder below stands in
// for the menu's delegate and turns its callbacks into words that can be compared.
class SendMenuRecorder : public AddSendViewControllerDelegate {
 public:
  void sendHomeworkBtnActionDelegate(AddSendViewController&) override { kinds.push_back("homework"); }
  void sendNotificationBtnActionDelegate(AddSendViewController&) override { kinds.push_back("notice"); }
  void sendCommentBtnActionDelegate(AddSendViewController&) override { kinds.push_back("comment"); }
  void sendOfficeMessageBtnActionDelegate(AddSendViewController&) override { kinds.push_back("office"); }
  // Kept in call order, so a callback sent twice for one tap shows up as two entries and fails the
  // comparison with a single-entry list.
  std::vector<std::string> kinds;
};

// Builds the window, navigation controller and root page anew for each test, so pushed pages and
// deleted rows cannot carry over from one test to the next.
class HomeSchoolSamplesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_shared<kit::Window>(kit::Screen::mainBounds());
    window->makeKeyAndVisible();
    root = std::make_shared<BaseViewController>();
    navigation = std::make_shared<kit::NavigationController>(root);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    driver.settle();
  }
  // Takes the navigation controller off the window, so the window no longer holds the test's pages
  // when the fixture's members are destroyed.
  void TearDown() override { window->setRootViewController(nullptr); }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<BaseViewController> root;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
};

TEST_F(HomeSchoolSamplesTest, EachKindOfTheSendMenuTellsTheDelegateAndCloses) {
  struct Case {
    const char* label;
    const char* kind;
    kit::Rect frame;
  };
  // Three tiles share the 320 point width less 15 at each side: 290 / 3, about 96.67 each. The
  // second row starts at 398, which is 278 + 110 and a gap of 10.
  const double w = (320.0 - 30) / 3;
  for (const Case& c : {Case{"作业", "homework", kit::Rect(15, 278, w, 110)},
                        Case{"通知", "notice", kit::Rect(15 + w, 278, w, 110)},
                        Case{"点评", "comment", kit::Rect(15 + 2 * w, 278, w, 110)},
                        Case{"办公短信", "office", kit::Rect(15, 398, w, 110)}}) {
    SCOPED_TRACE(c.label);
    // Every tile is tapped with and without a delegate, because closing must not depend on anyone
    // listening. A menu closes after one tap, so each pass needs a new one.
    for (bool withDelegate : {true, false}) {
      auto menu = std::make_shared<AddSendViewController>();
      // Made in both passes; without a delegate its list must stay empty, which the last check of
      // the loop compares.
      auto recorder = std::make_shared<SendMenuRecorder>();
      if (withDelegate) menu->delegate = recorder;
      root->presentViewController(menu, false);
      driver.settle();
      EXPECT_TRUE(menu->navigationBG->isHidden());
      // The strip ends at 568, and starts 10 below the second tile row, which ends at 508.
      EXPECT_EQ(menu->backPreviousView->frame(), kit::Rect(0, 518, 320, 50));
      auto label = driver.findByText(c.label);
      ASSERT_TRUE(label);
      // The text sits inside the tile, so the frame to compare is that of the label's parent.
      EXPECT_EQ(label->superview()->frame(), c.frame);
      ASSERT_TRUE(driver.tapText(c.label));
      driver.settle();
      // Closed at once, without animation, with or without a delegate.
      EXPECT_FALSE(root->presentedViewController());
      EXPECT_EQ(recorder->kinds, withDelegate ? std::vector<std::string>{c.kind} : std::vector<std::string>{});
    }
  }
  auto menu = std::make_shared<AddSendViewController>();
  root->presentViewController(menu, false);
  driver.settle();
  ASSERT_TRUE(driver.tap(menu->backPreviousView));
  // Unlike the tiles, this way out is given a second of driver time before the menu must be gone.
  driver.advance(1.0);
  EXPECT_FALSE(root->presentedViewController());
}

TEST_F(HomeSchoolSamplesTest, TheSampleMessagesDeleteLocallyAndOpenTheVote) {
  auto list = std::make_shared<ParentMessageViewController>();
  navigation->pushViewController(list, false);
  driver.settle();
  ASSERT_EQ(list->messageArr().size(), 5u);
  EXPECT_EQ(list->parentMessage->numberOfRowsInSection(0), 5);
  EXPECT_EQ(list->searchBar->placeholder(), "请输入搜索内容");
  EXPECT_EQ(list->parentMessage->frame(), kit::Rect(0, 64, 320, 504));
  list->parentMessage->layoutSubviews();
  auto cell = std::dynamic_pointer_cast<ParentMessageTableViewCell>(
      list->parentMessage->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->sender->text(), list->messageArr()[0]["sender"].get<std::string>());
  EXPECT_EQ(cell->sender->frame(), kit::Rect(10, 10, 55, 20));
  // The hairline's lower edge is at 79.6 + 0.4 = 80.
  EXPECT_EQ(cell->lineBG->frame(), kit::Rect(0, 79.6, 320, 0.4));

  // A finger drawn leftwards across the first row shows "删除"; a tap on it deletes the row.
  const std::string second = list->messageArr()[1]["content"].get<std::string>();
  // The drag takes window coordinates, so the point is converted from the cell's own. It starts 60
  // right of the middle to leave room for the 90 points travelled: in a cell 320 wide, from 220 to
  // 130.
  const kit::Point p = cell->convertToWindow({cell->bounds().midX() + 60, cell->bounds().midY()});
  ASSERT_TRUE(driver.dragAt({p, {p.x - 30, p.y}, {p.x - 60, p.y}, {p.x - 90, p.y}}));
  ASSERT_TRUE(driver.tapText("删除"));
  ASSERT_EQ(list->messageArr().size(), 4u);
  EXPECT_EQ(list->messageArr()[0]["content"], second);
  EXPECT_EQ(list->parentMessage->numberOfRowsInSection(0), 4);

  // Row 0 is now the former second message, so this also shows that rows still open after a
  // delete.
  ASSERT_TRUE(driver.tapRow(list->parentMessage, kit::IndexPath::forRow(0, 0)));
  driver.advance(1.0);
  EXPECT_TRUE(std::dynamic_pointer_cast<ParentVoteViewController>(navigation->topViewController()));
}

TEST_F(HomeSchoolSamplesTest, TheSampleHomeworkSectionsShareOneArray) {
  auto list = std::make_shared<ParentHomeworkViewController>();
  navigation->pushViewController(list, false);
  driver.settle();
  EXPECT_EQ(list->titleLabel()->text(), "作业");
  auto& table = *list->parentHomeworkTableView;
  ASSERT_EQ(table.numberOfSections(), 3);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(table.numberOfRowsInSection(s), 2);
  table.layoutSubviews();
  // A driver built on one view searches only that view, so a date in another section's header
  // cannot satisfy the check.
  auto header = kit::UIDriver(table.headerViewForSection(0));
  EXPECT_TRUE(header.findByText("2014.12.12"));
  // The last header, scrolled into view when the list is longer than the screen.
  const double bottom = std::max(0.0, table.contentSize().height - table.bounds().height());
  if (bottom > 0) {
    ASSERT_TRUE(driver.scrollTo(list->parentHomeworkTableView, {0, bottom}));
  }
  table.layoutSubviews();
  EXPECT_TRUE(kit::UIDriver(table.headerViewForSection(2)).findByText("2014.12.11"));
  // Back to the top before row 1 of section 0 is asked for, as the scroll to the last header may
  // have moved it off screen.
  if (bottom > 0) {
    ASSERT_TRUE(driver.scrollTo(list->parentHomeworkTableView, {0, 0}));
  }
  table.layoutSubviews();
  auto cell = std::dynamic_pointer_cast<ParentHomeworkTableViewCell>(table.cellForRowAtIndexPath(kit::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->subject->text(), "［数学］");

  // One delete takes the row from every section.
  ASSERT_TRUE(driver.deleteRow(list->parentHomeworkTableView, kit::IndexPath::forRow(0, 2)));
  for (int s = 0; s < 3; ++s) EXPECT_EQ(table.numberOfRowsInSection(s), 1) << s;
  if (table.contentOffset().y > 0) {
    ASSERT_TRUE(driver.scrollTo(list->parentHomeworkTableView, {0, 0}));
  }
  table.layoutSubviews();
  cell = std::dynamic_pointer_cast<ParentHomeworkTableViewCell>(table.cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(cell);
  // This subject was at row 1 before the delete; finding it at row 0 of section 0 proves that the
  // shared first entry went, not just a row of section 2.
  EXPECT_EQ(cell->subject->text(), "［数学］");
  EXPECT_FALSE(driver.deleteRow(list->parentHomeworkTableView, kit::IndexPath::forRow(5, 0)));  // no such row
  EXPECT_EQ(table.numberOfRowsInSection(0), 1);
  ASSERT_TRUE(driver.tapRow(list->parentHomeworkTableView, kit::IndexPath::forRow(0, 1)));
  driver.advance(1.0);
  auto vote = std::dynamic_pointer_cast<ParentVoteViewController>(navigation->topViewController());
  ASSERT_TRUE(vote);
  EXPECT_TRUE(vote->voteOptionArr().empty());
}

// Both sample lists head their rows with a search bar whose "取消" is drawn beside the
// field; with no handler of their own, it clears what was typed and puts the
// keyboard down.
TEST_F(HomeSchoolSamplesTest, TheSampleListsSearchBarsCancelClearsAndPutsTheKeyboardDown) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<SpeRefreshAndLoadViewController>()> open;
    // The two lists have no common access to their search bar, so each case brings its own. The
    // static casts inside are valid only because a case's bar function is given the page that the
    // same case opened.
    std::function<std::shared_ptr<kit::SearchBar>(SpeRefreshAndLoadViewController&)> bar;
  };
  const Case cases[] = {
      {"messages", [] { return std::make_shared<ParentMessageViewController>(); },
       [](SpeRefreshAndLoadViewController& s) { return static_cast<ParentMessageViewController&>(s).searchBar; }},
      {"homework", [] { return std::make_shared<ParentHomeworkViewController>(); },
       [](SpeRefreshAndLoadViewController& s) { return static_cast<ParentHomeworkViewController&>(s).searchBar; }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = c.open();
    navigation->pushViewController(list, false);
    driver.settle();
    auto bar = c.bar(*list);
    ASSERT_TRUE(bar && bar->showsCancelButton());
    auto cancel = bar->cancelButton();
    ASSERT_TRUE(cancel);
    auto shown = driver.findByText(kit::SearchBar::kCancelTitle);
    ASSERT_TRUE(shown) << "drawn";
    // The text search may return the button itself or a label within it; either counts as drawn.
    EXPECT_TRUE(shown == cancel || shown->isDescendantOf(cancel.get()));
    EXPECT_LE(bar->searchField()->frame().maxX(), cancel->frame().minX()) << "the field leaves it room";
    ASSERT_TRUE(driver.typeText(bar->searchField(), "abc"));
    // Checked before the cancel tap, otherwise the later check for a hidden keyboard could pass
    // without one ever having appeared.
    ASSERT_TRUE(kit::Keyboard::isVisible());
    ASSERT_TRUE(driver.tap(cancel));
    driver.settle();
    EXPECT_EQ(bar->text(), "");
    EXPECT_FALSE(kit::Keyboard::isVisible());
    EXPECT_NE(driver.findByText("请输入搜索内容"), nullptr) << "the placeholder shows again";
    // Returns to the root so that the next case's text searches start without this list on the
    // stack.
    navigation->popToRootViewController(false);
    driver.settle();
  }
}

TEST(NotificationTableViewCellTest, TheThreeFillings) {
  // As the carousel's holder the cell makes none of its views.
  auto holder = std::make_shared<NotificationTableViewCell>("topicTableViewCell");
  EXPECT_FALSE(holder->hasMadeViews());

  struct Kind {
    const char* type;
    const char* tag;
  };
  // Types 2 and 10 share one tag, while type 1 gets an empty one, so the label's text is set even
  // for a kind without a tag.
  for (const Kind& k : {Kind{"2", "[通知]"}, Kind{"10", "[通知]"}, Kind{"3", "[点评]"}, Kind{"14", "[作业]"},
                        Kind{"1", ""}}) {
    auto cell = std::make_shared<NotificationTableViewCell>("row");
    // Only the three fields set below are given; the others stay unset optionals, and the filling
    // has to cope with that.
    HomeworkListOutboxListDTO row;
    row.sendUserName = "王老师";
    row.messageType = k.type;
    row.messageContent = "明天春游";
    cell->creatNotificationTableViewCellItem(row);
    EXPECT_EQ(cell->sendTime()->text(), k.tag) << k.type;
    // In this filling the time label carries the kind's tag but is not shown, so the text has to
    // be read from the label and not searched for on screen.
    EXPECT_TRUE(cell->sendTime()->isHidden());
    EXPECT_EQ(cell->teacherName()->text(), "王老师");
    // The text is 300 - 48 = 252 wide and starts at 25.
    EXPECT_EQ(cell->notificationContent()->frame(), kit::Rect(0, 25, 300 - 48, 20));
    EXPECT_EQ(cell->notificationContent()->text(), "明天春游");
  }

  struct Card {
    const char* sendTime;
    const char* content;
    const char* shownTime;
    const char* shownContent;
  };
  // The first card loses its time of day and keeps its text; the second has a date without a time,
  // shown whole, and an empty text, which is replaced by a sentence saying that no homework was
  // set.
  for (const Card& c : {Card{"2026-12-15 08:00:00", "朗读", "2026-12-15", "朗读"}, Card{"12-15", "", "12-15", "老师没有布置作业"}}) {
    auto cell = std::make_shared<NotificationTableViewCell>("card");
    LatestOneMessageDTO message;
    message.sendTime = c.sendTime;
    message.messageContent = c.content;
    cell->creatHomeViewWorkCellItem(message, true);
    EXPECT_EQ(cell->sendTime()->text(), c.shownTime);
    EXPECT_EQ(cell->notificationContent()->text(), c.shownContent);
    EXPECT_FALSE(cell->attendanceRemindSignImage()->isHidden());
    // The button lies exactly over the picture, so the whole picture takes the tap; moving one
    // means moving the other.
    EXPECT_EQ(cell->homeworkOneHundredBtn()->frame(), cell->homeworkOneHundredImage()->frame());
  }
  auto topic = std::make_shared<NotificationTableViewCell>("topic");
  topic->creatTodayTopicCellItem();
  EXPECT_EQ(topic->teacherName()->text(), "今日话题:学校应不应该开放健身器材");
}

}  // namespace
}  // namespace hl
