// The daily topics list against the stand-in: its count texts, its paging (a page
// number that rises only with a page that arrived), opening a topic (the visit
// counter, the share record, the topic page), its failure paths through the UI
// driver, the embedded list's weak delegate and the empty city page.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/Global.h"
#include "community/TopicDetailViewController.h"
#include "community/TopicListViewController.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Window.h"
#include "tests/CommandTableSupport.h"

namespace hl::topic_lists_test {
namespace {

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

// Puts a navigation controller with a bare home page into a visible window, so that each test can
// push the real pages and drive them by taps and pulls.
class TopicListsTest : public CommandTableTest {
 protected:
  void SetUp() override {
    CommandTableTest::SetUp();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    home = std::make_shared<BaseViewController>();
    navigation = std::make_shared<kit::NavigationController>(home);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    driver.settle();
    // Written before each test, so a test that needs another child id sets its own and the next
    // one starts from "1" again.
    kit::UserDefaults::standard().setString("KEY_CURRENT_CHILERENID", "1");
  }

  // The pages go first, then the faults, then whatever is still on its way: answers that come late
  // are run off the main loop here, before the base class tears down what it set up, and can't
  // reach the next test.
  void TearDown() override {
    window->setRootViewController(nullptr);
    navigation.reset();
    home.reset();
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
      // A request without a page field still counts, as "?", so the waits on the size see it and a
      // comparison with the expected pages fails visibly.
      if (r.command == "getTopicList") pages.push_back(r.field("page").value_or("?"));
    }
    return pages;
  }

  // Opens the list and waits for its first page.
  std::shared_ptr<TopicListViewController> openList() {
    auto page = std::make_shared<TopicListViewController>();
    navigation->pushViewController(page, false);
    driver.settle();
    // Needs a record with no list request in it: the wait is for a size of exactly one, so a
    // second list in the same test must call clearReceived() first. The request being recorded
    // doesn't mean the page has its answer, hence the two calls that follow.
    EXPECT_TRUE(kit::RunLoop::main().runUntil([&] { return pagesAsked().size() == 1; }, 10.0));
    kit::testing::finishRequestsInFlight();
    driver.settle();
    return page;
  }

  // A pull-up through the list's own footer; waits until its answer has arrived.
  void pullUp(TopicListViewController& page) {
    const std::size_t asked = pagesAsked().size();
    page.tableView()->_footer()->beginRefreshing();
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return pagesAsked().size() == asked + 1; }, 10.0));
    kit::testing::finishRequestsInFlight();
    driver.settle();
    // Runs past the second a tip stays up, so the next step starts without one.
    driver.advance(1.5);
  }

  bool shows(const std::string& tip) const {
    const auto texts = driver.hudTexts();
    return std::find(texts.begin(), texts.end(), tip) != texts.end();
  }

  int spinners() const {
    int count = 0;
    // Counts waiting views only, so a text tip is no spinner, and leaves out those already on
    // their way out.
    for (const auto& hud : driver.findAllOf<kit::ProgressHUD>()) count += hud->isWaitingView() && !hud->isHiding();
    return count;
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<BaseViewController> home;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
};

TEST_F(TopicListsTest, PagesRiseOnlyWithAPageThatArrived) {
  auto page = openList();
  EXPECT_EQ(page->titleLabel()->text(), "今日话题");
  EXPECT_EQ(page->topicListArr().size(), 10u);
  EXPECT_EQ(page->topicListArr().front().topicId, "802");
  EXPECT_EQ(page->heightForRowAtIndexPath(*page->tableView(), kit::IndexPath{0, 0}), 173);
  // Each topic is a section of its own, so the section, not the row, is the index into the list.
  EXPECT_EQ(page->numberOfSectionsInTableView(*page->tableView()), 10);

  // The steps run on one page and build on each other. Page 3 is asked twice because its first
  // request failed; the repeat brings 5 rows, 20 + 5 = 25. Page 4 arrives empty, which still
  // counts as arrived, so the next pull asks for 5.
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
    if (s.fail) platform.injectFault(standin::Service::Terminal, "getTopicList", standin::CommandFault::fail());
    pullUp(*page);
    platform.clearFaults();
    EXPECT_EQ(pagesAsked(), std::vector<std::string>{s.asked}) << s.what;
    EXPECT_EQ(page->topicListArr().size(), s.rows) << s.what;
    EXPECT_EQ(spinners(), 0) << s.what;
  }

  // A refresh starts over from page 1; an empty refresh clears the list.
  platform.clearReceived();
  page->tableView()->_header()->beginRefreshing();
  // The list holds 25 rows at this point, so a size of 10 can only mean that the first page has
  // replaced them.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return page->topicListArr().size() == 10; }, 10.0));
  EXPECT_EQ(pagesAsked(), std::vector<std::string>{"1"});
  EXPECT_EQ(page->currentPage(), 1);
  page->parseTopicListData(kit::Json{{"ret", 0}, {"data", kit::Json::array()}});
  EXPECT_TRUE(page->topicListArr().empty());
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
    // Every case gets a new session and saves its token as the login, since the expiry case ends
    // the session it runs on.
    session = platform.store().createSession(kUserId);
    LoginReturnInfoDTO login;
    login.userId = kUserId;
    login.token = session.token;
    sqliteADO::deleteLoginuserreturnInfo(kUserId);
    ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(login));
    kit::UserDefaults::standard().removeObjectForKey("KEY_IS_OUTDEATE_TOKEN");
    platform.clearReceived();
    auto page = openList();
    // The fault is set only after openList(), so the first page arrives whole and its 10 rows are
    // there to be kept.
    if (c.kind == 0) {
      platform.injectFault(standin::Service::Terminal, "getTopicList", standin::CommandFault::refuse(2, c.tip));
    } else if (c.kind == 1) {
      platform.injectFault(standin::Service::Terminal, "getTopicList", standin::CommandFault::fail());
    } else {
      platform.store().expireSession(session.token);
    }
    // Pulls the footer directly: pullUp() would let 1.5 seconds pass and the tip would be gone
    // before it could be checked.
    page->tableView()->_footer()->beginRefreshing();
    if (c.kind != 2) {
      ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return shows(c.tip); }, 10.0));
      driver.advance(0.9);
      EXPECT_TRUE(shows(c.tip));
    }
    kit::testing::finishRequestsInFlight();
    driver.advance(2.5);
    EXPECT_EQ(spinners(), 0);
    EXPECT_FALSE(page->tableView()->_footer()->isRefreshing());
    EXPECT_EQ(page->topicListArr().size(), 10u);
    // Page 2 was asked for but never arrived, so the number stays at 1 and another pull would ask
    // for page 2 again.
    EXPECT_EQ(page->currentPage(), 1);
    platform.clearFaults();
    navigation->popToRootViewController(false);
    driver.settle();
    EXPECT_EQ(navigation->topViewController(), home);
  }
}

TEST_F(TopicListsTest, OpeningATopicCountsItSharesItAndPushesItsPage) {
  auto page = openList();
  const std::string topicId = page->topicListArr()[1].topicId;
  // Both the stored counter and the statistics kept in Global are cleared, so the three visits
  // below must add up to exactly "3".
  kit::UserDefaults::standard().removeObjectForKey(Global::statisticsKey(topicId));
  Global::shareInstance().allSetClearForStatics();
  // The child id "-100" becomes student "0" in the share record; an ordinary id such as "7", at
  // the end of the test, is passed on as it is.
  kit::UserDefaults::standard().setString("KEY_CURRENT_CHILERENID", "-100");
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(driver.tapRow(page->tableView(), kit::IndexPath{1, 0}));
    driver.settle();
    // The cast gives null if any other page is on top, so this also proves that the tap pushed the
    // topic page.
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
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey(Global::statisticsKey(topicId)), std::optional<std::string>("3"));
  int entries = 0;
  // Repeated visits must raise the number in the topic's one entry, not add an entry for each
  // visit.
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
  void requestDataTopicListViewDelegate(bool refresh) override { requests.push_back(refresh); }
  void tableViewTopicListViewDelegate(kit::TableView&, const kit::IndexPath& indexPath) override {
    taps.push_back(indexPath.section);
  }
  std::vector<bool> requests;
  std::vector<int> taps;
  // Owning the view is what a screen does. A strong delegate in the view would close a cycle,
  // recorder to view to recorder, and neither would be freed.
  std::shared_ptr<TopicListView> held;
};

TEST_F(TopicListsTest, TheEmbeddedListAsksItsDelegateAndDoesNotKeepItAlive) {
  auto recorder = std::make_shared<TopicListViewRecorder>();
  auto view = std::make_shared<TopicListView>(kit::Rect(0, 64, 320, 455));
  recorder->held = view;
  view->setDelegate(recorder);
  // The view has to hang in the window's tree for the driver to tap its rows.
  home->view()->addSubview(view);
  auto table = view->topicListTableView();
  // The table fills the view in the view's own coordinates, so the 64 points of offset don't
  // appear again. With no footer there is no pull-up, and the header is the only pull that asks
  // for data.
  EXPECT_EQ(table->frame(), kit::Rect(0, 0, 320, 455));
  EXPECT_FALSE(table->_footer());
  topicListDTO a;
  a.topicId = "1";
  a.topicName = "甲";
  topicListDTO b = a;
  b.topicId = "2";
  view->setTopicListDataArr({a, b});
  table->reloadData();
  driver.settle();
  EXPECT_EQ(view->heightForRowAtIndexPath(*table, kit::IndexPath{0, 0}), 240);
  table->_header()->beginRefreshing();
  ASSERT_TRUE(driver.tapRow(table, kit::IndexPath{1, 0}));
  EXPECT_EQ(recorder->requests, std::vector<bool>{true});
  // The tap is reported by section, so 1 is the second topic, "2".
  EXPECT_EQ(recorder->taps, std::vector<int>{1});

  // The screen holds the view; the view must not hold the screen.
  std::weak_ptr<TopicListViewRecorder> gone = recorder;
  // Drops the one strong reference the test holds. The view itself is still alive, through the
  // local pointer and its superview, so the recorder can only expire if the view's reference to it
  // is weak.
  recorder.reset();
  EXPECT_TRUE(gone.expired());
  view->removeFromSuperview();
}

TEST_F(TopicListsTest, TheCityPageIsAnEmptyList) {
  auto page = std::make_shared<TopicCityListViewController>();
  navigation->pushViewController(page, false);
  driver.settle();
  // Unlike the topics list, which has no sections when empty, this page keeps one section without
  // rows.
  EXPECT_EQ(page->tableView()->numberOfSections(), 1);
  EXPECT_EQ(page->numberOfRowsInSection(*page->tableView(), 0), 0);
}

}  // namespace
}  // namespace hl::topic_lists_test
