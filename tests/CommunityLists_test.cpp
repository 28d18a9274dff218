// The activities list and the daily topics list against the stand-in. The
// activities: their records, row texts, paging to the end mark, the tabs, the tourist
// refusal and the signed page. The topics: its count texts, its paging (a page
// number that rises only with a page that arrived), opening a topic (the visit
// counter, the share record, the topic page), its failure paths through the UI
// driver, the embedded list's weak delegate and the empty city page.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/Global.h"
#include "app/PChatContactViewController.h"
#include "app/SideslipViewController.h"
#include "community/CommunityCounts.h"
#include "community/ActivityViewController.h"
#include "classes/MyClassListDTO.h"
#include "community/TogetherViewController.h"
#include "community/TopicDetailViewController.h"
#include "community/topicListDTO.h"
#include "account/LoginViewController.h"
#include "contacts/RecommendFriendViewController.h"
#include "feed/ShareToClassZoneViewController.h"
#include "kit/services/ShareService.h"
#include "kit/ui/Application.h"
#include "kit/ui/MessageComposeViewController.h"
#include "store/sqliteADO.h"
#include "community/TopicListViewController.h"
#include "kit/ui/TextMeasure.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "standin/TopicCommands.h"
#include "tests/CommandTableSupport.h"
#include "ui/ActivityWebViewController.h"

namespace hl::catalogue_test {
namespace {

// From 10000 on, the count is divided by ten thousand and shown with one decimal and 万; below
// that, or when it is not a number, the text goes through as it came, so "0012" keeps its zeros
// and an empty count gives empty brackets. 15500 is the telling row: 1.55 in single precision is
// slightly less than 1.55 and prints as 1.5, while in double precision it is slightly more and
// would print as 1.6. 99999 gives 9.9999, which rounds up to 10.0.
TEST(TopicCountTextTest, SwitchesToTenThousandsInSinglePrecision) {
  struct Case {
    const char* word;
    const char* count;
    const char* shown;
  } cases[] = {
      {"评论", "9999", "评论(9999)"},      {"评论", "10000", "评论(1.0万)"}, {"评论", "15050", "评论(1.5万)"},
      {"评论", "15500", "评论(1.5万)"},    {"评论", "12345", "评论(1.2万)"}, {"评论", "99999", "评论(10.0万)"},
      {"阅读", "10000", "阅读(1.0万)"},    {"阅读", "", "阅读()"},           {"阅读", "许多", "阅读(许多)"},
      {"评论", "0012", "评论(0012)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(community::topicCountText(c.word, c.count), c.shown) << c.word << " " << c.count;
  }
}

// The defaults these tests overwrite. SetUp stores their old values in `kept` in this order and
// TearDown puts them back by the same index, so a test that changes another key must either add it
// here or undo the change itself.
constexpr const char* kCommunityListsKeptKeys[] = {"account", "KEY_CURRENT_CHILERENID", "showGuidance"};

class TopicListsTest : public CommandTableTest {
 protected:
  // One entry for each kept key. An empty optional means the key was absent, which TearDown
  // answers by removing it; storing an empty string instead would leave a value where there was
  // none.
  std::vector<std::optional<std::string>> kept;
  void SetUp() override {
    // The base comes first: it resets the run loop and the platform and saves the login, and the
    // screens built below must find that session in place.
    CommandTableTest::SetUp();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    // The parent's message centre, whose first two rows open the activities and the topics.
    home = std::make_shared<PChatContactViewController>();
    // The message centre is the root, so popping to the root returns to `home`, where
    // openFromMessageCentre expects to start.
    navigation = std::make_shared<kit::NavigationController>(home);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    driver.settle();
    // Has to run before the next line, which overwrites KEY_CURRENT_CHILERENID; in the other order
    // "1" would be remembered as the earlier value.
    for (const char* key : kCommunityListsKeptKeys) kept.push_back(kit::UserDefaults::standard().stringForKey(key));
    kit::UserDefaults::standard().setString("KEY_CURRENT_CHILERENID", "1");
  }

  void TearDown() override {
    // The tourist flag is not among the kept keys, so it is put back to false here, even when a
    // failed assertion left a test while it was set.
    kit::UserDefaults::standard().setBool("KEY_IS_TOURIST", false);
    // The defaults these tests change go back to what the suite had.
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (kept[i]) {
        kit::UserDefaults::standard().setString(kCommunityListsKeptKeys[i], *kept[i]);
      } else {
        kit::UserDefaults::standard().removeObjectForKey(kCommunityListsKeptKeys[i]);
      }
    }
    // The screens are let go first, then the requests under way are finished and the run loop
    // drained, and only then is the window released. The base TearDown comes last because it
    // resets the run loop, and late callbacks should have run by then.
    window->setRootViewController(nullptr);
    navigation.reset();
    home.reset();
    // A fault still injected when a test stopped early is removed before the remaining requests
    // are finished.
    platform.clearFaults();
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().drain();
    window.reset();
    CommandTableTest::TearDown();
  }

  // The pages of "getTopicList" asked since the last clear.
  std::vector<std::string> pagesAsked() const {
    std::vector<std::string> pages;
    for (const auto& r : platform.received()) {
      // A request without a page field still counts, as "?", so it fails a comparison with the
      // expected numbers instead of disappearing from the list.
      if (r.command == "getTopicList") pages.push_back(r.field("page").value_or("?"));
    }
    return pages;
  }

  // The page that a tap on row `row` of the message centre opened.
  template <class Page>
  std::shared_ptr<Page> openFromMessageCentre(int row) {
    // EXPECT is used throughout because ASSERT needs a function that returns void. A wrong page on
    // top therefore records a failure and yields null, which the caller must handle before using
    // the result.
    EXPECT_EQ(navigation->topViewController(), home);
    EXPECT_TRUE(driver.tapRow(home->tableView(), kit::IndexPath::forRow(row, 0)));
    // Advances just past the push transition, so the new page is in place but a tip it raised
    // while opening can still be on the screen; the activity failure test relies on that.
    driver.advance(kit::ViewController::kTransitionDuration + 0.1);
    auto page = std::dynamic_pointer_cast<Page>(navigation->topViewController());
    EXPECT_NE(page, nullptr);
    return page;
  }

  // Opens the list from the message centre and waits for its first page.
  std::shared_ptr<TopicListViewController> openList() {
    auto page = openFromMessageCentre<TopicListViewController>(1);
    // The failure is already recorded. An unattached page is returned so that the test can go on
    // dereferencing its result without crashing the whole run.
    if (!page) return std::make_shared<TopicListViewController>();
    // Waits for exactly one recorded request, so the record must hold no older "getTopicList" when
    // this is called; a test that opens the list repeatedly clears the record before each round.
    EXPECT_TRUE(kit::RunLoop::main().runUntil([&] { return pagesAsked().size() == 1; }, 10.0));
    kit::testing::finishRequestsInFlight();
    driver.settle();
    return page;
  }

  // A finger drags the list up past its last row and lets go (its footer asks for the
  // next page), once the tips over it are gone.
  void dragUp(const std::shared_ptr<kit::TableView>& table) {
    // Waits in quarter seconds, at most 20 times, so a tip that never goes away delays the drag by
    // five seconds of driver time rather than looping for ever.
    for (int i = 0; i < 20 && !driver.hudTexts().empty(); ++i) driver.advance(0.25);
    table->layoutIfNeeded();
    // The largest offset at which the table still rests. Content shorter than the table would give
    // a negative number: 400 points in a table of 455 would be -55, so it is held at 0.
    const double end = std::max(0.0, table->contentSize().height - table->bounds().height());
    // Goes 10 points beyond the footer's height so that letting go counts as a full pull. A failed
    // ASSERT ends only this helper; the calling test carries on and fails at its own checks.
    ASSERT_TRUE(driver.scrollTo(table, {0, end + kit::RefreshBaseView::kHeight + 10}));
  }

  // A finger pulls the list down from its top past the header and lets go.
  void dragDown(const std::shared_ptr<kit::TableView>& table) {
    for (int i = 0; i < 20 && !driver.hudTexts().empty(); ++i) driver.advance(0.25);
    // The pull has to begin at the top. A table that is scrolled down is first brought to offset
    // 0, and the drag to a negative offset follows as a second gesture.
    if (table->contentOffset().y != 0) {
      ASSERT_TRUE(driver.scrollTo(table, {0, 0}));
    }
    ASSERT_TRUE(driver.scrollTo(table, {0, -(kit::RefreshBaseView::kHeight + 10)}));
  }

  // A pull-up by a finger at the list's foot; waits until its answer has arrived.
  void pullUp(TopicListViewController& page) {
    // The count is taken before the drag because the wait below looks for one request more than
    // this. Called with 1 page on record, it waits for 2. A pull-up that sends nothing runs into
    // the ten-second limit and fails, so this helper only suits pulls that must ask.
    const std::size_t asked = pagesAsked().size();
    dragUp(page.tableView());
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return pagesAsked().size() == asked + 1; }, 10.0));
    kit::testing::finishRequestsInFlight();
    driver.settle();
    // Lets a tip raised by the answer run out, so it is not still over the table at the next drag.
    // A test that wants to see the tip has to call dragUp itself.
    driver.advance(1.5);
  }

  // Compares whole texts: a tip that merely contains the expected words does not count.
  bool shows(const std::string& tip) const {
    const auto texts = driver.hudTexts();
    return std::find(texts.begin(), texts.end(), tip) != texts.end();
  }

  // Counts the waiting indicators still in force. One that is already fading out is left out, so a
  // test can ask for 0 right after the answer without waiting for the animation. Tips that only
  // show text are not waiting views and do not count either.
  int spinners() const {
    int count = 0;
    for (const auto& hud : driver.findAllOf<kit::ProgressHUD>()) count += hud->isWaitingView() && !hud->isHiding();
    return count;
  }

  std::shared_ptr<kit::Window> window;
  // The test keeps its own reference so it can compare the top of the navigation stack with the
  // message centre after a page has been popped.
  std::shared_ptr<PChatContactViewController> home;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
};

TEST_F(TopicListsTest, PagesRiseOnlyWithAPageThatArrived) {
  auto page = openList();
  EXPECT_EQ(page->titleLabel()->text(), "今日话题");
  EXPECT_EQ(page->topicListArr().size(), 10u);
  EXPECT_EQ(page->topicListArr().front().topicId, "802");
  EXPECT_EQ(page->heightForRowAtIndexPath(*page->tableView(), kit::IndexPath{0, 0}), 173);
  // Each topic is a section of its own with its row at index 0, which is why the taps below
  // address topic n as section n, row 0.
  EXPECT_EQ(page->numberOfSectionsInTableView(*page->tableView()), 10);

  struct Step {
    const char* what;
    bool fail;
    const char* asked;
    std::size_t rows;
  } steps[] = {
      {"second page", false, "2", 20},
      {"failed third", true, "3", 20},
      {"third again, short", false, "3", 25},
      {"past the end: the next page, nothing added", false, "4", 25},
      {"and on", false, "5", 25},
  };
  for (const Step& s : steps) {
    platform.clearReceived();
    // The fault has to be in place before the pull and is removed straight after it, so it affects
    // this step alone and the next one can ask for the same page again with success.
    if (s.fail) platform.injectFault(standin::Service::Terminal, "getTopicList", standin::CommandFault::fail());
    pullUp(*page);
    platform.clearFaults();
    // Compares the complete record of the step, so a second request, or a jump to another page,
    // fails as well as a wrong number.
    EXPECT_EQ(pagesAsked(), std::vector<std::string>{s.asked}) << s.what;
    EXPECT_EQ(page->topicListArr().size(), s.rows) << s.what;
    EXPECT_EQ(spinners(), 0) << s.what;
  }

  // A refresh starts over from page 1; an empty refresh clears the list.
  platform.clearReceived();
  dragDown(page->tableView());
  // The list goes from 25 rows back to 10, which shows that the refreshed page replaced the old
  // rows; appending would have given 35.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return page->topicListArr().size() == 10; }, 10.0));
  EXPECT_EQ(pagesAsked(), std::vector<std::string>{"1"});
  // Here the counter names the last page that arrived. The activities list counts differently: its
  // pageNum is the page to ask for next.
  EXPECT_EQ(page->currentPage(), 1);
  kit::testing::finishRequestsInFlight();
  driver.settle();
  platform.registerCommand(standin::Service::Terminal, "getTopicList", [](const standin::CommandRequest&) {
    return standin::Reply(kit::Json{{"ret", 0}, {"data", kit::Json::array()}});
  });
  platform.clearReceived();
  driver.advance(1.5);
  dragDown(page->tableView());
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return page->topicListArr().empty(); }, 10.0));
  EXPECT_EQ(pagesAsked(), std::vector<std::string>{"1"});
  EXPECT_EQ(page->numberOfSectionsInTableView(*page->tableView()), 0);
}

// Refusal, transport failure and an expired session: the tip stays its second, no
// spinner is left, the list keeps its rows and the page number, and the page pops.
TEST_F(TopicListsTest, AFailedPullUpShowsItsTipAndLeavesThePageUsable) {
  struct Case {
    const char* what;
    int kind;  // 0 refuse, 1 fail, 2 expire
    const char* tip;
  } cases[] = {{"refusal", 0, "暂无话题"}, {"transport failure", 1, "请求失败"}, {"expired session", 2, "请求失败"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round gets its own session, and the login is saved again with the new token, so
    // expiring the session in the last case touches nothing that another round uses.
    session = platform.store().createSession(kUserId);
    LoginReturnInfoDTO login;
    login.userId = kUserId;
    login.token = session.token;
    sqliteADO::deleteLoginuserreturnInfo(kUserId);
    ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(login));
    // Removed so that each round starts without this mark, whatever an earlier round or test left
    // behind.
    kit::UserDefaults::standard().removeObjectForKey("KEY_IS_OUTDEATE_TOKEN");
    platform.clearReceived();
    // The list is opened before the fault is set: the first page must arrive, so that there are
    // ten rows and page 1 to be kept when the pull-up fails.
    auto page = openList();
    if (c.kind == 0) {
      // The text handed to the refusal is the same one expected on the screen, so this case checks
      // that the platform's own message is shown and not a general one.
      platform.injectFault(standin::Service::Terminal, "getTopicList", standin::CommandFault::refuse(2, c.tip));
    } else if (c.kind == 1) {
      platform.injectFault(standin::Service::Terminal, "getTopicList", standin::CommandFault::fail());
    } else {
      platform.store().expireSession(session.token);
    }
    // Uses dragUp and not pullUp, because pullUp advances 1.5 seconds after the answer and the tip
    // would be gone before it could be checked.
    dragUp(page->tableView());
    if (c.kind != 2) {
      ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return shows(c.tip); }, 10.0));
      // The tip was just seen; 0.9 seconds later it must still be there, which fails if hiding the
      // spinner takes the tip away with it.
      driver.advance(0.9);
      EXPECT_TRUE(shows(c.tip));
    }
    kit::testing::finishRequestsInFlight();
    driver.advance(2.5);
    EXPECT_EQ(spinners(), 0);
    // The footer has to leave its refreshing state after a failure too, not only after a page that
    // arrived.
    EXPECT_FALSE(page->tableView()->_footer()->isRefreshing());
    EXPECT_EQ(page->topicListArr().size(), 10u);
    EXPECT_EQ(page->currentPage(), 1);
    platform.clearFaults();
    // Brings the message centre back to the top without an animation, as the next round's openList
    // starts from there.
    navigation->popToRootViewController(false);
    driver.settle();
    EXPECT_EQ(navigation->topViewController(), home);
  }
}

// Opens the same topic three times. Each opening must push a page with a fully filled share record
// and raise the visit counter by one, while the list of visits to report keeps a single entry for
// the topic whose number grows to 3.
TEST_F(TopicListsTest, OpeningATopicCountsItSharesItAndPushesItsPage) {
  auto page = openList();
  const std::string topicId = page->topicListArr()[1].topicId;
  // The counter is kept in the defaults across tests and the list of visits in a shared object.
  // Both are emptied so the numbers below count only this test's openings.
  kit::UserDefaults::standard().removeObjectForKey(Global::statisticsKey(topicId));
  Global::shareInstance().allSetClearForStatics();
  // -100 stands for no child here: the share record must carry "0" instead. The end of the test
  // sets a real id, "7", and expects it unchanged.
  kit::UserDefaults::standard().setString("KEY_CURRENT_CHILERENID", "-100");
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(driver.tapRow(page->tableView(), kit::IndexPath{1, 0}));
    driver.settle();
    auto topic = std::dynamic_pointer_cast<TopicDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(topic);
    EXPECT_EQ(topic->topic().topicId, topicId);
    const ShareInformationDTO& share = topic->shareInfo();
    EXPECT_EQ(share.studentId, "0");
    EXPECT_EQ(share.type, "1");
    EXPECT_EQ(share.shareId, topicId);
    EXPECT_EQ(share.title, page->topicListArr()[1].topicName);
    EXPECT_EQ(share.url, page->topicListArr()[1].topicDetailUrl);
    EXPECT_EQ(share.sub_title, "");
    navigation->popViewController(false);
    driver.settle();
  }
  // The counter is stored as text under a key made from the topic's id, so the comparison is with
  // "3" and not with a number.
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey(Global::statisticsKey(topicId)), std::optional<std::string>("3"));
  int entries = 0;
  for (const auto& entry : Global::shareInstance().getTodayTopicSub_num()) {
    if (entry.value("subid", "") != topicId) continue;
    ++entries;
    EXPECT_EQ(entry.value("num", ""), "3");
  }
  EXPECT_EQ(entries, 1);

  kit::UserDefaults::standard().setString("KEY_CURRENT_CHILERENID", "7");
  EXPECT_EQ(community::topicShareInformation(page->topicListArr()[0]).studentId, "7");
}

// Records what the embedded list asks of its screen.
class TopicListViewRecorder : public TopicListViewDelegate {
 public:
  // Keeps the flag of each request in order, so one pull-down must leave exactly one `true`.
  void requestDataTopicListViewDelegate(bool refresh) override { requests.push_back(refresh); }
  void tableViewTopicListViewDelegate(kit::TableView&, const kit::IndexPath& indexPath) override {
    // The section is the topic's index, since the list shows one topic per section.
    taps.push_back(indexPath.section);
  }
  std::vector<bool> requests;
  std::vector<int> taps;
  // Holds the view strongly, as a real screen does. If the view held its delegate strongly as
  // well, the two would keep each other alive and the test's last check would fail.
  std::shared_ptr<TopicListView> held;
};

// A topic's fields read as every record reads text: numbers as their decimal text
// (a whole decimal without ".0"), a boolean as 1 or 0, anything else empty.
TEST(TopicRecordTest, EachFieldReadsItsKeyAsText) {
  const struct {
    const char* name;
    kit::Json value;
    const char* text;
  } cases[] = {
      {"integer", 12, "12"},
      {"whole decimal", 9999.0, "9999"},
      {"boolean", true, "1"},
      {"text", "评论多", "评论多"},
      {"null", nullptr, ""},
      {"array", kit::Json::array({1, 2}), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    topicListDTO topic;
    // One value is fed to three keys at once, so each row of the table tests the conversion for
    // the id and for both counts. The comments address is left out of the record on purpose, for
    // the missing-key check.
    topic.encodeFromDictionary(kit::Json{{"id", c.value}, {"commentNum", c.value}, {"clickNum", c.value}});
    EXPECT_EQ(topic.topicId, c.text);
    EXPECT_EQ(topic.topicCommentNum, c.text);
    EXPECT_EQ(topic.topicClickNum, c.text);
    // A missing key stores the empty text.
    EXPECT_EQ(topic.topicCommentsUrl, "");
  }
}

// The embedded list loads nothing itself: it hands pull-downs and taps to its delegate and shows
// the topics it is given. It has no footer, so it cannot page.
TEST_F(TopicListsTest, TheEmbeddedListAsksItsDelegateAndDoesNotKeepItAlive) {
  auto recorder = std::make_shared<TopicListViewRecorder>();
  auto view = std::make_shared<TopicListView>(kit::Rect(0, 64, 320, 455));
  recorder->held = view;
  view->setDelegate(recorder);
  home->view()->addSubview(view);
  auto table = view->topicListTableView();
  EXPECT_EQ(table->frame(), kit::Rect(0, 0, 320, 455));
  EXPECT_FALSE(table->_footer());
  topicListDTO a;
  a.topicId = "1";
  a.topicName = "甲";
  topicListDTO b = a;
  b.topicId = "2";
  view->setTopicListDataArr({a, b});
  // The data and the redraw are separate steps: the array is set first and the table is then told
  // to read it.
  table->reloadData();
  driver.settle();
  EXPECT_EQ(view->heightForRowAtIndexPath(*table, kit::IndexPath{0, 0}), 240);
  // Pulling first and tapping second gives one entry in each of the recorder's lists; a tap on the
  // second topic reports section 1.
  dragDown(table);
  ASSERT_TRUE(driver.tapRow(table, kit::IndexPath{1, 0}));
  EXPECT_EQ(recorder->requests, std::vector<bool>{true});
  EXPECT_EQ(recorder->taps, std::vector<int>{1});

  // The screen holds the view; the view must not hold the screen.
  std::weak_ptr<TopicListViewRecorder> gone = recorder;
  // Drops the only strong reference the test has. The recorder must die at once although the view,
  // still held here, was given it as its delegate.
  recorder.reset();
  EXPECT_TRUE(gone.expired());
  view->removeFromSuperview();
}

// Both topic lists show each row's two counts whole: the text's box fits the text and
// lies inside the row, the page's 173-point rows included (they end inside the count
// strip, whose icons keep their place at its top).
TEST_F(TopicListsTest, TheCountsOfEveryRowAreWholeInsideTheRow) {
  auto page = openList();
  ASSERT_FALSE(page->topicListArr().empty());
  auto view = std::make_shared<TopicListView>(kit::Rect(0, 64, 320, 455));
  topicListDTO topic;
  topic.topicId = "1";
  topic.topicName = "甲";
  topic.topicCommentNum = "12";
  topic.topicClickNum = "345";
  view->setTopicListDataArr({topic});
  struct List {
    const char* name;
    std::shared_ptr<kit::TableView> table;
    double rowHeight;
  };
  const std::vector<List> lists = {{"page", page->tableView(), 173}, {"embedded", view->topicListTableView(), 240}};
  for (const List& list : lists) {
    SCOPED_TRACE(list.name);
    // The embedded list is added only when its turn comes, because it would otherwise lie over the
    // page while the page's own rows are measured.
    if (list.table == view->topicListTableView()) {
      page->view()->addSubview(view);
      list.table->reloadData();
    }
    driver.settle();
    list.table->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<TopicListTableViewCell>(list.table->cellForRowAtIndexPath(kit::IndexPath{0, 0}));
    ASSERT_TRUE(cell);
    // Converting to no view gives window coordinates. The label's box is converted the same way
    // below, so the row and its text can be compared even though they sit in different parents.
    const kit::Rect row = list.table->convertRect(list.table->rectForRowAtIndexPath(kit::IndexPath{0, 0}), nullptr);
    EXPECT_EQ(row.height(), list.rowHeight);
    for (const auto& [icon, count] : {std::pair{cell->peopleCommentNumImage(), cell->peopleCommentNum()},
                                      std::pair{cell->peopleReadNumImage(), cell->peopleReadNum()}}) {
      SCOPED_TRACE(count->text());
      EXPECT_EQ(icon->frame(), kit::Rect(40, 8, 20, 20));
      const kit::Rect box = count->convertRect(count->bounds(), nullptr);
      // Measured without a width limit, the text takes one line; that is the least height and
      // width the label must have to show the count uncut.
      EXPECT_GE(box.height(), kit::measureText(count->text(), count->font(), kit::kUnboundedWidth).height);
      EXPECT_GE(box.minY(), row.minY());
      // The hundredth of a point absorbs rounding in the conversion between coordinate systems.
      EXPECT_LE(box.maxY(), row.maxY() + 0.01);
      EXPECT_GE(box.width(), kit::measureText(count->text(), count->font(), kit::kUnboundedWidth).width);
    }
  }
  view->removeFromSuperview();
}

TEST_F(TopicListsTest, TheCityPageIsAnEmptyList) {
  auto page = std::make_shared<TopicCityListViewController>();
  navigation->pushViewController(page, false);
  driver.settle();
  EXPECT_EQ(page->tableView()->superview(), page->view());
  EXPECT_TRUE(page->tableView()->_header());
  EXPECT_EQ(page->numberOfRowsInSection(*page->tableView(), 0), 0);
}

// --- Activities -------------------------------------------------------------------------------------

TEST(ActivityRowTest, StatesTitlesAndRecords) {
  // Only "1" and "2" have texts of their own; everything else, the unknown "3" and the empty text
  // included, reads as ended.
  struct StateCase {
    const char* timeout;
    const char* shown;
  } states[] = {{"0", "已结束"}, {"1", "进行中"}, {"2", "未开始"}, {"3", "已结束"}, {"", "已结束"}};
  for (const StateCase& c : states) EXPECT_EQ(community::activityStateText(c.timeout), c.shown) << c.timeout;

  // The limit is twenty characters, not bytes: twenty Chinese characters are 60 bytes in UTF-8 and
  // stay whole. The title with 21 keeps its first twenty and gets three dots.
  struct TitleCase {
    const char* title;
    const char* shown;
  } titles[] = {
      {"一二三四五六七八九十一二三四五六七八九十", "一二三四五六七八九十一二三四五六七八九十"},
      {"一二三四五六七八九十一二三四五六七八九十X", "一二三四五六七八九十一二三四五六七八九十..."},
      {"", ""},
  };
  for (const TitleCase& c : titles) EXPECT_EQ(community::activityRowTitle(c.title), c.shown) << c.title;

  // The list has a full record, one with a null title and a bare number. Each becomes a row, so an
  // entry that is no object gives an empty record rather than being skipped. Numbers are read as
  // text, which makes the id "601" and `ret` "0".
  const GetActivityListRet ret = GetActivityListRet::fromDict(kit::Json::parse(
      R"({"ret":0,"msg":"ok","data":[{"id":601,"url":"u","action":"a","monitorParam":"1","title":"t","timeout":1},
          {"title":null}, 7]})"));
  EXPECT_EQ(ret.ret, "0");
  EXPECT_EQ(ret.msg, "ok");
  ASSERT_EQ(ret.data.size(), 3u);
  EXPECT_EQ(ret.data[0].activityid, "601");
  EXPECT_EQ(ret.data[0].timeout, "1");
  EXPECT_EQ(ret.data[0].monitorParam, "1");
  EXPECT_EQ(ret.data[1].title, "");
  EXPECT_EQ(ret.data[2].activityid, "");
  // Data that is not a list gives no activities instead of an error.
  EXPECT_TRUE(GetActivityListRet::fromDict(kit::Json{{"data", "no list"}}).data.empty());

  ActivityInfo info;
  info.title = titles[1].title;
  info.timeout = "2";
  ActivityCell row(info);
  // The row lays itself out to the screen's width, so the edges are checked from the right: the
  // arrow ends 15 points before the edge and the state text 15 points before the arrow.
  const double W = kit::Screen::mainBounds().width();
  EXPECT_EQ(row.stateLabel->text(), "未开始");
  EXPECT_EQ(row.activityTitleLabel->text(), titles[1].shown);
  EXPECT_EQ(row.activityImageView->frame().width(), W);
  EXPECT_EQ(row.accessoryImageView->frame().maxX(), W - 15);
  EXPECT_EQ(row.stateLabel->frame().maxX(), row.accessoryImageView->frame().x() - 15);
  EXPECT_EQ(row.activityTitleLabel->frame().maxX(), W);
  // The title runs the row's width, so the state stands on a line of its own under it,
  // and both below the picture.
  EXPECT_LE(row.activityImageView->frame().maxY(), row.activityTitleLabel->frame().y());
  EXPECT_LE(row.activityTitleLabel->frame().maxY(), row.stateLabel->frame().y());
  // 280 is the height the list gives each activity row, so the lowest text must end within it.
  EXPECT_LE(row.stateLabel->frame().maxY(), 280);
}

class ActivityListTest : public TopicListsTest {
 protected:
  // Joins page and page size, as in "2/20", so that one comparison checks both fields.
  std::vector<std::string> activityPagesAsked() const {
    std::vector<std::string> pages;
    for (const auto& r : platform.received()) {
      if (r.command == "getActivityList") {
        pages.push_back(r.field("page").value_or("?") + "/" + r.field("pageSize").value_or("?"));
      }
    }
    return pages;
  }

  std::shared_ptr<ActivityViewController> openActivities() {
    // Cleared first because the wait below looks for exactly one activity request, and a test may
    // open the page several times.
    platform.clearReceived();
    auto page = openFromMessageCentre<ActivityViewController>(0);
    if (!page) return std::make_shared<ActivityViewController>();
    EXPECT_TRUE(kit::RunLoop::main().runUntil([&] { return activityPagesAsked().size() == 1; }, 10.0));
    settle();
    return page;
  }

  // The order matters: the answers must be in before the interface is left to settle, since their
  // callbacks are what change it.
  void settle() {
    kit::testing::finishRequestsInFlight();
    driver.settle();
  }

  // A pull-up; the pages it asked (none once the end is known).
  std::vector<std::string> pullUp(ActivityViewController& page) {
    // Replaces the topic list's pullUp for this page. It calls the page's load method directly and
    // waits for no particular request, because once the end is known a pull-up has to send nothing
    // and an empty result is the expected one.
    platform.clearReceived();
    page.loadMore(*page.tableview());
    settle();
    return activityPagesAsked();
  }
};

TEST_F(ActivityListTest, PagesToTheEndMarkAndTabsStartOver) {
  auto page = openActivities();
  EXPECT_EQ(page->titleLabel()->text(), "精彩活动");
  EXPECT_EQ(page->tablist().size(), 20u);
  // Already 2 after the first page: this number is the page to ask for next, which is why the
  // pull-up below sends 2.
  EXPECT_EQ(page->pageNum(), 2);
  EXPECT_FALSE(page->noMore());
  EXPECT_EQ(page->tableview()->numberOfRowsInSection(0), 20);
  EXPECT_EQ(page->heightForRowAtIndexPath(*page->tableview(), kit::IndexPath{0, 0}), 280);

  // The second page is short: appended, the end mark set and said.
  EXPECT_EQ(pullUp(*page), std::vector<std::string>{"2/20"});
  EXPECT_EQ(page->tablist().size(), 27u);
  EXPECT_TRUE(page->noMore());
  EXPECT_TRUE(shows("没有更多了"));
  driver.advance(1.5);
  // From now on a pull-up only says so.
  EXPECT_TRUE(pullUp(*page).empty());
  EXPECT_TRUE(shows("没有更多了"));
  EXPECT_FALSE(page->isLoading);
  driver.advance(1.5);

  // The chosen tab sends nothing; the other starts over from page 1.
  platform.clearReceived();
  // The left tab is the chosen one when the page opens, so tapping it must not load the list a
  // second time.
  ASSERT_TRUE(driver.tap(page->leftTabView()));
  settle();
  EXPECT_TRUE(activityPagesAsked().empty());
  ASSERT_TRUE(driver.tap(page->rightTabView()));
  settle();
  EXPECT_EQ(activityPagesAsked(), std::vector<std::string>{"1/20"});
  EXPECT_FALSE(page->tabLeft());
  EXPECT_FALSE(page->noMore());
  // 20 and not 47: the new tab's first page replaces the 27 rows of the old one.
  EXPECT_EQ(page->tablist().size(), 20u);
  EXPECT_EQ(pullUp(*page), std::vector<std::string>{"2/20"});
  driver.advance(1.5);

  // A pull-down starts over too.
  platform.clearReceived();
  page->refresh(*page->tableview());
  settle();
  EXPECT_EQ(activityPagesAsked(), std::vector<std::string>{"1/20"});
  EXPECT_FALSE(page->noMore());
  EXPECT_EQ(spinners(), 0);
}

// Seven rows on page 1 already set the end mark, but the user has not asked for more, so no tip
// appears until the first pull-up.
TEST_F(ActivityListTest, AShortFirstPageEndsTheListWithoutATip) {
  platform.store().execute("DELETE FROM standin_activities WHERE id > 607");
  auto page = openActivities();
  EXPECT_EQ(page->tablist().size(), 7u);
  EXPECT_TRUE(page->noMore());
  EXPECT_FALSE(shows("没有更多了"));
  EXPECT_TRUE(pullUp(*page).empty());
  EXPECT_TRUE(shows("没有更多了"));
  platform.store().execute("DROP TABLE standin_activities");
  standin::activities::prepare(platform.store());
}

// A failed first load, a refusal and an expired session: the tip, no spinner left,
// list and page number unchanged; the next pull-up asks page 1 again.
TEST_F(ActivityListTest, FailuresKeepTheListAndThePageNumber) {
  struct Case {
    const char* what;
    int kind;  // 0 refuse, 1 fail, 2 expire
    const char* tip;
  } cases[] = {{"refusal", 0, "活动维护中"},
               {"transport failure", 1, "通讯失败，请检查网络是否正常！"},
               {"expired session", 2, "通讯失败，请检查网络是否正常！"}};
  // Unlike the topics test, the fault is set before the page opens, so it is the very first load
  // that fails and there are no rows to keep: the list stays empty and page 1 stays the next to
  // ask for.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    session = platform.store().createSession(kUserId);
    LoginReturnInfoDTO login;
    login.userId = kUserId;
    login.token = session.token;
    sqliteADO::deleteLoginuserreturnInfo(kUserId);
    ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(login));
    kit::UserDefaults::standard().removeObjectForKey("KEY_IS_OUTDEATE_TOKEN");
    if (c.kind == 0) {
      platform.injectFault(standin::Service::Terminal, "getActivityList", standin::CommandFault::refuse(2, c.tip));
    } else if (c.kind == 1) {
      platform.injectFault(standin::Service::Terminal, "getActivityList", standin::CommandFault::fail());
    } else {
      platform.store().expireSession(session.token);
    }
    auto page = openActivities();
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return shows(c.tip); }, 10.0)) << c.tip;
    // The tip came during the push's transition at the latest: it still shows 0.95 s
    // after the tap.
    driver.advance(0.5);
    EXPECT_TRUE(shows(c.tip));
    driver.advance(2.5);
    EXPECT_EQ(spinners(), 0);
    EXPECT_TRUE(page->tablist().empty());
    EXPECT_EQ(page->pageNum(), 1);
    EXPECT_FALSE(page->noMore());
    platform.clearFaults();
    // With its session expired this round cannot load anything more, so it leaves without the
    // retry. The other rounds go on to show that a pull-up recovers the list.
    if (c.kind == 2) {
      navigation->popToRootViewController(false);
      driver.settle();
      continue;
    }
    // The faults are cleared by now, so the same page number that failed is asked again and brings
    // the first 20 rows.
    EXPECT_EQ(pullUp(*page), std::vector<std::string>{"1/20"});
    EXPECT_EQ(page->tablist().size(), 20u);
    ASSERT_TRUE(driver.tap(page->backBtn()));
    driver.advance(kit::ViewController::kTransitionDuration + 0.1);
    EXPECT_EQ(navigation->topViewController(), home);
  }
}

TEST_F(ActivityListTest, OpeningCountsSharesAndShowsTheSignedPageButNotToTourists) {
  auto page = openActivities();
  // A copy, so the id and title stay valid for the checks whatever happens to the page's own list
  // later.
  const ActivityInfo first = page->tablist().front();
  kit::UserDefaults::standard().removeObjectForKey(Global::statisticsKey(first.activityid));
  Global::shareInstance().allSetClearForStatics();

  // A tourist gets the tip and stays on the list. The refusal must come before the visit is
  // counted, so afterwards there is no counter for this activity at all.
  kit::UserDefaults::standard().setBool("KEY_IS_TOURIST", true);
  ASSERT_TRUE(driver.tapRow(page->tableview(), kit::IndexPath{0, 0}));
  driver.settle();
  EXPECT_TRUE(shows(ActivityViewController::kTouristText));
  EXPECT_EQ(navigation->topViewController(), page);
  EXPECT_FALSE(kit::UserDefaults::standard().stringForKey(Global::statisticsKey(first.activityid)));
  kit::UserDefaults::standard().setBool("KEY_IS_TOURIST", false);
  driver.advance(1.5);

  kit::UserDefaults::standard().setString("KEY_CURRENT_CHILERENID", "-100");
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(driver.tapRow(page->tableview(), kit::IndexPath{0, 0}));
    driver.settle();
    auto web = std::dynamic_pointer_cast<ActivityWebViewController>(navigation->topViewController());
    ASSERT_TRUE(web);
    EXPECT_EQ(web->appName(), std::optional<std::string>(first.title));
    // Activities are shared as type "2", topics as type "1"; the child -100 becomes student "0" in
    // both.
    EXPECT_EQ(web->shareDto().type, "2");
    EXPECT_EQ(web->shareDto().studentId, "0");
    EXPECT_EQ(web->shareDto().shareId, first.activityid);
    EXPECT_EQ(web->shareDto().url, standin::activities::pageUrl(first.activityid));
    EXPECT_EQ(web->shareDto().content, "");
    // The page loads in the background, so its text can be read only after loading has ended.
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !web->currentWebView()->isLoading(); }, 10.0));
    EXPECT_NE(web->currentWebView()->pageText().find(standin::kTopicSignedText), std::string::npos)
        << web->currentWebView()->pageText();
    navigation->popViewController(false);
    driver.settle();
  }
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey(Global::statisticsKey(first.activityid)),
            std::optional<std::string>("2"));
  // Two openings make one entry with the number 2, not two entries with 1.
  ASSERT_EQ(Global::shareInstance().getActivitySub_num().size(), 1u);
  EXPECT_EQ(Global::shareInstance().getActivitySub_num()[0].value("num", ""), "2");

  // A topic with the same id shares the counter.
  community::countTopicVisit(first.activityid);
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey(Global::statisticsKey(first.activityid)),
            std::optional<std::string>("3"));
}

// --- Recommending the app -------------------------------------------------------------------------------

TEST_F(TopicListsTest, TheShareRecordFollowsTheSelectType) {
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  // The user type is kept under a key that ends in the account name. A name of its own lets the
  // test set the type without touching another account's.
  defaults.setString("account", "recommend-test");
  const std::string typeKey = "KEY_CURRENT_USER_TYPE_recommend-test";
  sqliteADO::deleteUserAllClassTable();
  // Empties the class table when the test ends, also when an ASSERT leaves it early, since the
  // table would otherwise keep the class for later tests.
  struct ClassesCleanup {
    ~ClassesCleanup() { sqliteADO::deleteUserAllClassTable(); }
  } cleanup;
  // The class id is filled in only for type 2 with a saved class, and the child's id only for type
  // 1. In every other combination the student is "0" and the classes are empty, even if a class or
  // a child is there.
  struct Case {
    const char* what;
    const char* selectType;
    bool withClass;
    const char* childId;
    const char* studentId;
    const char* classIds;
  } cases[] = {
      {"select type 2 with a class", "2", true, "5", "0", "11"},
      {"select type 2 without a class", "2", false, "5", "0", ""},
      {"select type 1", "1", true, "5", "5", ""},
      {"select type 1 with a teacher's -100", "1", false, "-100", "0", ""},
      {"another select type", "3", true, "5", "0", ""},
  };
  for (const Case& c : cases) {
    defaults.setString(typeKey, c.selectType);
    defaults.setString("KEY_CURRENT_CHILERENID", c.childId);
    // Each round starts from an empty table, so a round without a class cannot see the one saved
    // before it.
    sqliteADO::deleteUserAllClassTable();
    if (c.withClass) {
      MyClassListDTO own;
      own.classroomIdStr = "11";
      own.classNameStr = "一年级一班";
      ASSERT_TRUE(sqliteADO::saveUserAllClassInfoToDB(own));
    }
    const ShareInformationDTO share = RecommendFriendViewController::recommendShareInformation();
    EXPECT_EQ(share.studentId, c.studentId) << c.what;
    EXPECT_EQ(share.classIds, c.classIds) << c.what;
    EXPECT_EQ(share.type, "2") << c.what;
    EXPECT_EQ(share.shareId, "") << c.what;
    EXPECT_EQ(share.title, "LunmarkPelmora，您身边的教育专家") << c.what;
    EXPECT_EQ(share.content, "这是来自Pelmora的一条分享") << c.what;
    // Only the path is compared, because the server part in front of it comes from the
    // configuration.
    EXPECT_NE(share.url.find("/marlipo/static/apk/download.html"), std::string::npos) << c.what;
    EXPECT_NE(share.picurl.find("/marlipo/static/apk/images/TovrinLogo.png"), std::string::npos) << c.what;
  }
  defaults.removeObjectForKey(typeKey);
  defaults.removeObjectForKey("account");
}

TEST_F(TopicListsTest, TheRecommendationOpensTheMenuOverTheDownloadPage) {
  kit::ShareService& sdk = kit::ShareService::shared();
  sdk.reset();
  // The text message near the end builds its two download links from this address; it is set back
  // to empty once the composer has been checked.
  kit::Config::shared().set("webScreens.productSite", "https://site.example");
  // 王老师's side menu: its fourth row, "推荐给朋友", recommends the app.
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  defaults.setString("account", "recommend-test");
  defaults.setString("KEY_CURRENT_USER_TYPE_recommend-test", "1");
  auto container = std::make_shared<SideslipViewController>(nullptr, std::make_shared<kit::ViewController>(), nullptr,
                                                            nullptr, "王老师");
  navigation->pushViewController(container, false);
  driver.settle();
  container->showLeftView();
  driver.advance(0.5);
  ASSERT_NE(driver.findByText("推荐给朋友"), nullptr);
  ASSERT_TRUE(driver.tapRow(container->leftView->tableView, kit::IndexPath::forRow(3, 0)));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto page = std::dynamic_pointer_cast<RecommendFriendViewController>(navigation->topViewController());
  ASSERT_NE(page, nullptr);
  defaults.removeObjectForKey("KEY_CURRENT_USER_TYPE_recommend-test");
  // The menu is up at once, drawn over the loading download page.
  ASSERT_TRUE(sdk.currentMenu());
  EXPECT_EQ(sdk.menusShown(), 1u);
  ASSERT_EQ(driver.actionSheets().size(), 1u);
  for (const char* title : {"微信好友", "微信朋友圈", "短信", "班级+", "取消"})
    EXPECT_NE(driver.findByText(title), nullptr) << title;
  EXPECT_EQ(sdk.currentMenu()->content.title, "LunmarkPelmora，您身边的教育专家");
  // The menu is given no text, although the record made by recommendShareInformation has one.
  EXPECT_EQ(sdk.currentMenu()->content.content, "");
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !page->webView()->isLoading(); }, 10.0));
  EXPECT_NE(page->webView()->pageText().find("LunmarkPelmora"), std::string::npos) << page->webView()->pageText();

  // "取消" shows nothing; without the messaging app a target fails with its code and
  // description; with it, a cancel there shows nothing and a success says so.
  ASSERT_TRUE(driver.tapSheetButton("取消"));
  driver.settle();
  EXPECT_TRUE(driver.actionSheets().empty());
  EXPECT_TRUE(driver.hudTexts().empty());
  EXPECT_EQ(page->m_rightBtn->title(), "分享");
  ASSERT_TRUE(driver.tap(page->m_rightBtn));
  ASSERT_TRUE(driver.tapSheetButton("微信好友"));
  driver.settle();
  // The scheme of the messaging app is not installed yet, so the share fails at once, and the tip
  // carries both the code and the description.
  EXPECT_TRUE(shows("分享失败,错误码:" + std::to_string(kit::kErrorAppNotInstalled) +
                    ",错误描述:" + kit::kErrorAppNotInstalledText));
  driver.advance(1.5);
  // From here the app counts as installed, so a target no longer fails immediately but waits for
  // its result. completeShare then plays the part of the app that reports back.
  kit::Application::shared().setInstalledURLSchemes({kit::kMessagingAppScheme});
  sdk.connectWeChat("wxe20012cef35e799f", "secret", "WXApi");
  ASSERT_TRUE(driver.tap(page->m_rightBtn));
  ASSERT_TRUE(driver.tapSheetButton("微信朋友圈"));
  ASSERT_TRUE(sdk.completeShare(kit::ShareState::Cancel));
  driver.settle();
  EXPECT_TRUE(driver.hudTexts().empty());
  ASSERT_TRUE(driver.tap(page->m_rightBtn));
  ASSERT_TRUE(driver.tapSheetButton("微信好友"));
  ASSERT_TRUE(sdk.completeShare(kit::ShareState::Success));
  driver.settle();
  EXPECT_TRUE(shows("分享成功"));
  driver.advance(1.5);
  kit::Application::shared().setInstalledURLSchemes({});

  // "短信": the invitation with both download links of the product's site, in the
  // drawn composer; its "取消" leaves it and shows nothing.
  ASSERT_TRUE(driver.tap(page->m_rightBtn));
  ASSERT_TRUE(driver.tapSheetButton("短信"));
  driver.settle();
  // The composer may have been presented by the page or by the navigation controller around it, so
  // both are asked.
  auto composer = std::dynamic_pointer_cast<kit::MessageComposeViewController>(page->presentedViewController());
  if (!composer) composer = std::dynamic_pointer_cast<kit::MessageComposeViewController>(navigation->presentedViewController());
  ASSERT_TRUE(composer);
  EXPECT_NE(driver.findByText("新信息"), nullptr);
  EXPECT_EQ(composer->body(),
            "我正在使用LunmarkPelmora手机客户端，感觉很不错，快来和我一起使用吧！安卓版：https://site.example/az.html"
            " ，苹果版 ：https://site.example/ios.html");
  ASSERT_TRUE(driver.tap(composer->cancelButton()));
  driver.advance(1.0);
  EXPECT_EQ(driver.findByText("新信息"), nullptr);
  EXPECT_TRUE(driver.hudTexts().empty());
  EXPECT_TRUE(driver.alerts().empty());
  kit::Config::shared().set("webScreens.productSite", "");

  // "班级+": the share-into-classes screen with the record.
  ASSERT_TRUE(driver.tap(page->m_rightBtn));
  ASSERT_TRUE(driver.tapSheetButton("班级+"));
  driver.advance(1.0);
  EXPECT_TRUE(std::dynamic_pointer_cast<ShareToClassZoneViewController>(navigation->topViewController()));
  // The share service is one shared object; resetting it keeps this test's menu and count from
  // reaching the next one.
  sdk.reset();
}

// --- The article pages ------------------------------------------------------------------------------------

TEST(TogetherArticlesTest, ReadsArticlesAndFailures) {
  // The date is the part before the blank: "2015-01-10 09:00:00" becomes "2015-01-10", a value
  // without a time stays as it is and a missing one gives the empty text.
  struct DateCase {
    kit::Json article;
    const char* date;
  } dates[] = {{{{"recommendAt", "2015-01-10 09:00:00"}}, "2015-01-10"},
               {{{"recommendAt", "2015-01-10"}}, "2015-01-10"},
               {kit::Json::object(), ""}};
  for (const DateCase& c : dates) EXPECT_EQ(TogetherModel::fromArticle(c.article).timeStr, c.date) << c.article.dump();

  // Success needs the code 0, as a number or as text; a missing code is a failure. The failure
  // text is the answer's msg or, without one, the general text. A failed answer gives no articles
  // even if it lists some, as the row with code "2" shows.
  struct AnswerCase {
    const char* answer;
    bool succeeded;
    const char* failure;
    std::size_t articles;
  } answers[] = {
      {R"({"code":0,"articles":[{"id":1},{"id":2}]})", true, "", 2},
      {R"({"code":"0","articles":[]})", true, "", 0},
      {R"({"code":1,"msg":"参数错误","articles":[]})", false, "参数错误", 0},
      {R"({"code":"2","articles":[{"id":1}]})", false, "请求失败", 0},
      {R"({"msg":"没有代码"})", false, "没有代码", 0},
      {R"([1,2])", false, "请求失败", 0},
  };
  for (const AnswerCase& c : answers) {
    const auto read = community::readTogetherArticles(kit::Json::parse(c.answer));
    EXPECT_EQ(read.succeeded, c.succeeded) << c.answer;
    EXPECT_EQ(read.failureText, c.failure) << c.answer;
    EXPECT_EQ(read.articles.size(), c.articles) << c.answer;
  }
}

TEST(TogetherCellTest, TheRowsPartsFollowTheScaledRowHeight) {
  // Null when the setting was never made; the last line of the test then writes 568 instead of a
  // null.
  const kit::Json keptHeight = kit::Config::shared().value("device.screenHeight");
  // Sizes are scaled by the screen's height over 667. At 568 the factor is about 0.8516, so the
  // row of 68 becomes about 57.9, the picture of 48 about 40.9 and its margin of 10 about 8.5.
  struct Case {
    double screenHeight;
    double rowHeight;  // 68 on the 667-point canvas
    kit::Rect head;    // 48 square, 10 from the row's left and top
  } cases[] = {
      {667, 68, {10, 10, 48, 48}},
      {568, 68 * 568 / 667.0, {10 * 568 / 667.0, 10 * 568 / 667.0, 48 * 568 / 667.0, 48 * 568 / 667.0}},
      {480, 68 * 480 / 667.0, {10 * 480 / 667.0, 10 * 480 / 667.0, 48 * 480 / 667.0, 48 * 480 / 667.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screenHeight);
    // Set before the page and the cell are created, so both work with the same screen height.
    kit::Config::shared().set("device.screenHeight", c.screenHeight);
    auto page = std::make_shared<TogetherViewController>();
    kit::TableView table(kit::Rect(0, 0, 290, 202), kit::TableViewStyle::Plain);
    EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(table, kit::IndexPath{0, 0}), c.rowHeight);

    TogetherCell cell("cellId");
    const kit::Rect head = cell.headImage()->frame();
    EXPECT_DOUBLE_EQ(head.x(), c.head.x());
    EXPECT_DOUBLE_EQ(head.y(), c.head.y());
    EXPECT_DOUBLE_EQ(head.width(), c.head.width());
    EXPECT_DOUBLE_EQ(head.height(), c.head.height());
    // The picture and the texts stay above the bottom line, inside the row.
    const kit::Rect line = cell.bottomLine()->frame();
    EXPECT_DOUBLE_EQ(line.y(), c.rowHeight - 1);
    EXPECT_DOUBLE_EQ(line.height(), 1);
    for (const auto& part : {cell.headImage()->frame(), cell.tLabel()->frame(), cell.timeLabel()->frame(),
                             cell.detailLabel()->frame()}) {
      // The tiny allowance covers rounding in the scaled sizes, where a part may end exactly on
      // the line.
      EXPECT_LE(part.y() + part.height(), line.y() + 1e-9);
    }
    // Title 10 right of the picture on its top line, the date at that line's end in
    // a plain 70 × 12, the summary below the title and down to the picture's foot.
    EXPECT_DOUBLE_EQ(cell.tLabel()->frame().x(), head.x() + head.width() + head.x());
    EXPECT_DOUBLE_EQ(cell.tLabel()->frame().y(), head.y());
    EXPECT_EQ(cell.timeLabel()->frame().width(), 70);
    EXPECT_EQ(cell.timeLabel()->frame().height(), 12);
    EXPECT_GE(cell.detailLabel()->frame().y(), cell.tLabel()->frame().y() + cell.tLabel()->frame().height());
    // On the unscaled canvas the summary ends at 58, the picture's top of 10 plus its height of
    // 48.
    EXPECT_DOUBLE_EQ(cell.detailLabel()->frame().y() + cell.detailLabel()->frame().height(), head.y() + head.height());
  }
  kit::Config::shared().set("device.screenHeight", keptHeight.is_null() ? kit::Json(568) : keptHeight);
}

TEST_F(TopicListsTest, TheArticlePagesShowTheNewestArticlesTilesAndTheArticle) {
  // "0" makes the guide appear over the page. Closing it writes "1", and TearDown restores the
  // earlier value because the key is among the kept ones.
  kit::UserDefaults::standard().setString("showGuidance", "0");
  auto page = std::make_shared<TogetherViewController>();
  navigation->pushViewController(page, false);
  driver.settle();
  kit::testing::finishRequestsInFlight();
  driver.settle();
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return page->m_arrData().size() == 3; }, 10.0));
  driver.settle();
  EXPECT_EQ(page->m_arrData()[0].idStr, "71");
  EXPECT_EQ(page->m_arrData()[0].timeStr, "2015-01-10");
  EXPECT_EQ(page->articleTable()->numberOfRowsInSection(0), 3);
  EXPECT_EQ(page->tiles().size(), 9u);
  ASSERT_TRUE(page->m_animationView());
  EXPECT_EQ(spinners(), 0);

  // The guide's button closes it for good.
  {
    auto guide = page->m_animationView();
    auto pages = guide->startAnimationScrollView();
    // The offset that brings the guide's last page into view; its button is tapped there.
    const double last = pages->contentSize().width - pages->bounds().width();
    ASSERT_TRUE(driver.scrollTo(pages, kit::Point{last, 0}));
    driver.settle();
    ASSERT_TRUE(driver.tap(guide->startAnimationBtn()));
  }
  EXPECT_TRUE(page->m_animationView()->isHidden());
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey("showGuidance"), std::optional<std::string>("1"));

  // A row opens the article's page.
  ASSERT_TRUE(driver.tapRow(page->articleTable(), kit::IndexPath{0, 1}));
  driver.advance(1.0);
  auto article = std::dynamic_pointer_cast<TogetherWebViewController>(navigation->topViewController());
  ASSERT_TRUE(article) << typeid(*navigation->topViewController()).name() << " hud: " << driver.hudTexts().size();
  EXPECT_EQ(article->titleLabel()->text(), "详情");
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !article->webView()->isLoading(); }, 10.0));
  EXPECT_NE(article->webView()->pageText().find("文章 72"), std::string::npos) << article->webView()->pageText();
  driver.advance(1.0);
  EXPECT_EQ(spinners(), 0);

  // Back on the page its list is asked for again: a failed request keeps the rows and
  // says why.
  platform.injectFault(standin::Service::Content, "/qe_cms2/api/client/articles", standin::CommandFault::fail());
  ASSERT_TRUE(driver.tap(article->backBtn()));
  driver.settle();
  ASSERT_EQ(navigation->topViewController(), page);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return shows("请求失败"); }, 10.0));
  EXPECT_EQ(page->m_arrData().size(), 3u);
  platform.clearFaults();
  driver.advance(1.5);
  EXPECT_EQ(spinners(), 0);

  // Tile 8 opens the class-circle promotion; its login button the login screen.
  ASSERT_TRUE(driver.tap(page->tiles()[8]));
  driver.advance(1.0);
  auto promotion = std::dynamic_pointer_cast<TogetherDetailViewController>(navigation->topViewController());
  ASSERT_TRUE(promotion);
  EXPECT_EQ(promotion->titleImageName(), TogetherViewController::tilePictures(8).first);
  EXPECT_NE(promotion->titleImageName().find("class_circle"), std::string::npos);
  // "注册" takes the tap and leads nowhere; the login button beside it opens the
  // login screen.
  int registerTaps = 0;
  // The extra action only counts taps. It proves that the button received the tap, so the
  // unchanged page afterwards means the button leads nowhere and not that the tap missed.
  promotion->registerButton()->addAction(kit::controlEvent::TouchUpInside, [&](kit::Control&) { ++registerTaps; });
  ASSERT_TRUE(driver.tap(promotion->registerButton()));
  EXPECT_EQ(registerTaps, 1);
  driver.advance(1.0);
  EXPECT_EQ(navigation->topViewController(), promotion);
  ASSERT_TRUE(driver.tap(promotion->loginButton()));
  driver.advance(1.0);
  EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(navigation->topViewController()));
  // Removes the login screen and the promotion in one step.
  navigation->popToViewController(page, false);
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), page);

  // The id goes into the address as one escaped query component.
  EXPECT_EQ(TogetherWebViewController("7&x=1 2").urlStr(),
            TogetherWebViewController::articleBase() + "/h5detailview?aid=7%26x%3D1%202");
}

}  // namespace
}  // namespace hl::catalogue_test
