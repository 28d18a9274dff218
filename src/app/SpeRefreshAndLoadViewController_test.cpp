// The refreshing list screens: list frames, the first refresh, how the refresh
// controls route to the first or the next page, reloadDeals and the empty tip,
// driven through the window.
#include "app/SpeRefreshAndLoadViewController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadCustomHeaderViewController.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/RunLoop.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/Window.h"

namespace hl {
namespace {

// A list screen with its own rows: the first page replaces them, the next page adds
// to them; an empty first page shows the empty tip over the list.
class RowsScreen : public SpeRefreshAndLoadViewController {
 public:
  using SpeRefreshAndLoadViewController::SpeRefreshAndLoadViewController;

  // The base runs first and may post the first refresh; the data source is set before that turn
  // comes. It is set here because shared_from_this is not usable in a constructor.
  void viewDidLoad() override {
    SpeRefreshAndLoadViewController::viewDidLoad();
    tableView()->setDataSource(
        std::static_pointer_cast<kit::TableViewDataSource>(std::static_pointer_cast<RowsScreen>(shared_from_this())));
  }
  // Records the request instead of fetching, so a test can check the routing and choose when the
  // answer arrives through deliver.
  void requestData(bool firstPage) override { requests.push_back(firstPage); }

  // The fetch's answer arriving.
  void deliver(int count) {
    // The latest request decides whether the answer replaces or extends the rows. At least one
    // request must have been recorded, since back() on an empty vector is undefined.
    const bool firstPage = requests.back();
    if (firstPage) rows.clear();
    // The number comes from the size before the push, so a next page carries on: after 20 rows, 5
    // more become 第21条 to 第25条.
    for (int i = 0; i < count; ++i) rows.push_back("第" + std::to_string(rows.size() + 1) + "条");
    if (rows.empty()) {
      showEmptyView();
      // showEmptyView makes the tip without adding it to a view, so the screen places it in the
      // list itself.
      tableView()->addSubview(m_emptyTipView);
    }
    reloadDeals();
  }

  int numberOfRowsInSection(kit::TableView&, int) override { return static_cast<int>(rows.size()); }
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&, const kit::IndexPath& ip) override {
    auto cell = std::make_shared<kit::TableViewCell>();
    cell->textLabel()->setText(rows[static_cast<std::size_t>(ip.row)]);
    return cell;
  }

  std::vector<bool> requests;
  std::vector<std::string> rows;
};

// Gives the tests a 320 × 568 window and resets the shared run loop, application and configuration
// around them, because those singletons outlive a single test.
class RefreshingListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::RunLoop::main().reset();
    kit::Application::shared().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
  }
  void TearDown() override {
    kit::Application::shared().reset();
    // ListFrames overrides the system version and screen height here, and these must not reach the
    // next test.
    kit::Config::shared().reset();
  }
  template <class Screen>
  void showOnScreen(const std::shared_ptr<Screen>& screen) {
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
  }

  std::shared_ptr<kit::Window> window;
  kit::UIDriver driver;
};

TEST_F(RefreshingListTest, ListFrames) {
  struct Case {
    const char* system;
    double screenHeight;
    bool bottomBar;
    long customTop;  // -1: the usual initialiser
    kit::Rect frame;
  };
  // Heights are the screen less the top and the bottom gap: 568 - 64 = 504 on 7.0, and 568 - 84 -
  // 20 = 464 on 6.1. In the 6.0 row the custom 108 gains 20 points and the bar takes 69, leaving
  // 371.
  const Case cases[] = {
      {"7.0", 568, false, -1, {0, 64, 320, 504}},
      {"8.0", 568, true, -1, {0, 64, 320, 455}},
      {"6.1", 568, false, -1, {0, 84, 320, 464}},
      {"6.1", 568, true, -1, {0, 84, 320, 415}},
      {"7.0", 568, true, 108, {0, 108, 320, 568 - 108 - 49}},
      {"6.0", 568, true, 108, {0, 128, 320, 568 - 128 - 69}},
      {"8.0", 480, false, -1, {0, 64, 320, 416}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.system) + " " + std::to_string(c.customTop));
    // Set before the screens are made, because the constructor reads both values and computes the
    // frame once.
    kit::Config::shared().set("device.systemVersion", c.system);
    kit::Config::shared().set("device.screenHeight", c.screenHeight);
    auto screen = c.customTop < 0 ? std::make_shared<RowsScreen>(kit::TableViewStyle::Grouped, true, true, c.bottomBar)
                                  : std::make_shared<RowsScreen>(kit::TableViewStyle::Grouped, true, true, c.bottomBar,
                                                                 c.customTop);
    EXPECT_EQ(screen->tableView()->frame(), c.frame);
    // The usual initialiser asks for the plain style on old systems.
    const bool old = std::string(c.system) < "7";
    // The 6.0 row with the top of 108 stays Grouped, since the custom-top initialiser passes the
    // style through.
    EXPECT_EQ(screen->tableView()->style(),
              old && c.customTop < 0 ? kit::TableViewStyle::Plain : kit::TableViewStyle::Grouped);
    auto custom = std::make_shared<SpeRefreshAndLoadCustomHeaderViewController>(kit::TableViewStyle::Grouped, true,
                                                                                true, c.bottomBar);
    // The custom-header screen is made without a top of its own, so its frame is comparable only
    // in the rows that use the default.
    if (c.customTop < 0) {
      EXPECT_EQ(custom->tableView()->frame(), c.frame);
    }
  }
}

TEST_F(RefreshingListTest, StartRequestDataRouting) {
  // The screen is not shown and the controls stand outside its list, so the calls below test the
  // routing by class alone.
  auto screen = std::make_shared<RowsScreen>(kit::TableViewStyle::Plain, true, true, false);
  kit::RefreshHeader header;
  kit::LoadMoreFooter footer;
  CustomRefreshHeaderView custom;
  struct Case {
    kit::RefreshBaseView* control;
    bool firstPage;
    bool tipRemoved;
  };
  const Case cases[] = {
      {&header, true, true},
      {&footer, false, false},
      {&custom, false, false},  // a subclass of the header is not the header
  };
  for (const Case& c : cases) {
    screen->requests.clear();
    screen->showEmptyView();
    auto tip = screen->m_emptyTipView;
    screen->startRequestData(*c.control);
    // Comparing the whole vector also proves that one call makes exactly one request.
    EXPECT_EQ(screen->requests, std::vector<bool>{c.firstPage});
    EXPECT_EQ(screen->m_emptyTipView == nullptr, c.tipRemoved);
    // The footer and custom cases leave the tip in place; without this the next showEmptyView
    // would keep the old one.
    screen->removeEmptyView();
  }
  // refreshViewBeginRefreshing answers only the list's own header.
  screen->requests.clear();
  // This header has the right class but is not the list's own, so the identity check turns it
  // away.
  screen->refreshViewBeginRefreshing(header);
  EXPECT_TRUE(screen->requests.empty());
  screen->refreshViewBeginRefreshing(*screen->tableView()->_header());
  EXPECT_EQ(screen->requests, std::vector<bool>{true});
}

TEST_F(RefreshingListTest, TheFirstRefreshStartsOnTheNextTurnAndReloadDealsEndsIt) {
  auto screen = std::make_shared<RowsScreen>(kit::TableViewStyle::Plain, true, true, false);
  showOnScreen(screen);
  EXPECT_EQ(screen->tableView()->superviewPtr(), screen->view().get());
  EXPECT_TRUE(screen->requests.empty());  // not inside viewDidLoad
  // Runs the posted block: beginRefreshing on the header leads through startRequestData to
  // requestData(true).
  driver.settle();
  EXPECT_EQ(screen->requests, std::vector<bool>{true});
  auto header = screen->tableView()->_header();
  EXPECT_TRUE(header->isRefreshing());

  // The answer ends in reloadDeals, which is what stops the header; until then it stays
  // refreshing.
  screen->deliver(20);
  EXPECT_FALSE(header->isRefreshing());
  EXPECT_TRUE(driver.findByText("第1条"));
}

TEST_F(RefreshingListTest, APullPastTheThresholdStartsExactlyOneRefresh) {
  // The tag picks the initialiser that posts no first refresh, so every request recorded below
  // comes from a drag.
  auto screen =
      std::make_shared<RowsScreen>(RowsScreen::initNoNeedAutoRefresh, kit::TableViewStyle::Plain, true, true, false);
  showOnScreen(screen);
  driver.settle();
  EXPECT_TRUE(screen->requests.empty());  // no automatic first refresh

  auto table = screen->tableView();
  // A 30-point pull stays under the threshold and a 120-point one passes it.
  ASSERT_TRUE(driver.drag(table, {0, 30}));  // not far enough
  EXPECT_TRUE(screen->requests.empty());
  ASSERT_TRUE(driver.drag(table, {0, 120}));
  EXPECT_EQ(screen->requests, std::vector<bool>{true});
  ASSERT_TRUE(driver.drag(table, {0, 120}));  // still refreshing: nothing new
  EXPECT_EQ(screen->requests.size(), 1u);
  screen->deliver(20);
  EXPECT_FALSE(table->_header()->isRefreshing());
  EXPECT_EQ(table->contentOffset().y, 0);

  // At the end of the list, a pull up asks for the next page.
  driver.settle();  // the rows laid out
  // 20 rows of 44 points make 880, more than the 504-point list, so there is an end to scroll to
  // before pulling up.
  ASSERT_EQ(table->contentSize().height, 20 * 44);
  ASSERT_TRUE(driver.scrollTo(table, {0, table->maximumContentOffset().y}));
  ASSERT_TRUE(driver.drag(table, {0, -100}));
  EXPECT_EQ(screen->requests, (std::vector<bool>{true, false}));
  EXPECT_TRUE(table->_footer()->isRefreshing());
  // The last request was for the next page, so the 5 rows are added to the 20, giving 25.
  screen->deliver(5);
  EXPECT_FALSE(table->_footer()->isRefreshing());
  EXPECT_EQ(screen->rows.size(), 25u);
}

TEST_F(RefreshingListTest, AnEmptyListShowsItsTipUntilTheNextPullDown) {
  auto screen = std::make_shared<RowsScreen>(kit::TableViewStyle::Plain, true, true, false);
  showOnScreen(screen);
  driver.settle();
  // An empty first page leaves no rows, so deliver shows the tip and still ends the refresh.
  screen->deliver(0);
  ASSERT_TRUE(driver.findByText("无数据展示"));
  EXPECT_EQ(screen->tableView()->separatorStyle(), kit::TableViewSeparatorStyle::None);
  // The tip takes the list's height, 568 - 64 = 504, not the screen's.
  EXPECT_EQ(screen->m_emptyTipView->frame(), kit::Rect(0, 0, 320, 504));

  // Loading more keeps the tip; pulling down takes it away before asking again.
  ASSERT_TRUE(driver.drag(screen->tableView(), {0, -100}));
  EXPECT_EQ(screen->requests.back(), false);
  EXPECT_TRUE(driver.findByText("无数据展示"));
  // Ends the footer's refresh without delivering rows, so the tip is still there when the pull
  // down begins.
  screen->reloadDeals();
  ASSERT_TRUE(driver.drag(screen->tableView(), {0, 100}));
  EXPECT_EQ(screen->requests.back(), true);
  // The tip is gone before any answer is delivered, so it was the pull itself that removed it and
  // not the new rows.
  EXPECT_FALSE(driver.findByText("无数据展示"));
  screen->deliver(3);
  EXPECT_TRUE(driver.findByText("第3条"));
}

TEST_F(RefreshingListTest, TheCustomHeaderScreenFetchesOnItsOwn) {
  struct Screen : SpeRefreshAndLoadCustomHeaderViewController {
    using SpeRefreshAndLoadCustomHeaderViewController::SpeRefreshAndLoadCustomHeaderViewController;
    void requestData(bool firstPage) override { requests.push_back(firstPage); }
    std::vector<bool> requests;
  };
  // Made with pull-down, no load-more and a bottom bar. This initialiser leaves the automatic
  // refresh on, yet the posted turn finds no _header and requests nothing.
  auto screen = std::make_shared<Screen>(kit::TableViewStyle::Plain, true, false, true);
  showOnScreen(screen);
  driver.settle();
  EXPECT_TRUE(screen->requests.empty());
  EXPECT_EQ(screen->tableView()->_header(), nullptr);
  auto header = screen->customTableView()->customHeader();
  ASSERT_TRUE(header);
  // Its header is not the standard one, so a pull asks for the next page.
  ASSERT_TRUE(driver.drag(screen->tableView(), {0, 100}));
  EXPECT_EQ(screen->requests, std::vector<bool>{false});
  // Goes to the override that ends the custom header; the base version would not reach it.
  screen->reloadDeals();
  EXPECT_FALSE(header->isRefreshing());
}

TEST_F(RefreshingListTest, ReloadDealsWithoutControlsJustReloads) {
  // Without pull-down the posted turn has no header to start, and reloadDeals skips whichever
  // control is null.
  auto screen = std::make_shared<RowsScreen>(kit::TableViewStyle::Plain, false, false, false);
  showOnScreen(screen);
  driver.settle();
  EXPECT_TRUE(screen->requests.empty());
  // Filled directly because deliver reads the last request, and this screen has made none.
  screen->rows = {"一", "二"};
  screen->reloadDeals();
  EXPECT_TRUE(driver.findByText("二"));
}

TEST_F(RefreshingListTest, AScreenGoneBeforeTheNextTurnStartsNothing) {
  auto screen = std::make_shared<RowsScreen>(kit::TableViewStyle::Plain, true, true, false);
  // Asking for the view runs viewDidLoad without a window, so the test's pointer is the one owner
  // left to release.
  screen->view();  // loads: the first refresh is posted
  std::weak_ptr<RowsScreen> weak = screen;
  screen.reset();
  // Expiry here proves that neither the posted block nor the list's link back to its delegate
  // keeps the screen alive.
  EXPECT_TRUE(weak.expired());
  // The block still runs, fails to lock its weak pointer and returns; the test passes by getting
  // through this turn without touching the freed screen.
  driver.settle();
}

}  // namespace
}  // namespace hl
