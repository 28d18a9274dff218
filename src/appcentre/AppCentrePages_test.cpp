// The application centre's pages that nothing opens (new application, courses,
// service purchase, authorisation details) and the installed row's grid mode, built
// and looked at directly.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "appcentre/HomeSchoolPurchaseWebViewController.h"
#include "appcentre/InstalledInternalApplicationTableCell.h"
#include "appcentre/InternalAppDetailViewController.h"
#include "appcentre/InternalApplicationDetailViewController.h"
#include "appcentre/NewApplicationViewController.h"
#include "kit/foundation/Config.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"

namespace hl {
namespace {

// Puts one page at a time into the key window and works it through the driver, so the pages are
// laid out and tapped as on a device.
class AppCentrePagesTest : public kit::KeyWindowTest {
 protected:
  void TearDown() override {
    // The settings are shared by the whole process, so they are put back before the next test
    // reads them.
    kit::Config::shared().reset();
    kit::KeyWindowTest::TearDown();
  }

  // Makes the page the window's root, in place of an earlier one, and lets the driver settle
  // before anything is looked up. The page comes back with its own type, so a test can reach its
  // members.
  template <class Page>
  std::shared_ptr<Page> show(std::shared_ptr<Page> page) {
    window->setRootViewController(page);
    driver.settle();
    return page;
  }

  kit::UIDriver driver;
};

// The record id 102 and the store id 9876 differ, so a link built from the wrong one is noticed.
// The introduction is always "简介", which a test below searches for.
std::shared_ptr<InternalApplicationDTO> appCentrePagesApp(const char* name, const char* logo) {
  auto app = std::make_shared<InternalApplicationDTO>();
  app->encodeFromDictionary(
      kit::Json{{"id", "102"}, {"appId", "9876"}, {"appName", name}, {"appLogo", logo}, {"appIntroduce", "简介"}});
  return app;
}

TEST_F(AppCentrePagesTest, NewApplicationShowsItsSectionsAndLinksToTheStoreByAppId) {
  // Without an application the page still shows its sample rows.
  show(std::make_shared<NewApplicationViewController>());
  // The size is sample content, so it shows both here without an application and below with one.
  EXPECT_TRUE(driver.findByText("12.7Mb"));
  auto shown = std::make_shared<NewApplicationViewController>();
  shown->setInternalAppDto(appCentrePagesApp("同步课堂", ""));
  show(shown);
  EXPECT_EQ(shown->title(), "详情");
  auto table = shown->applicationTableViewNew;
  ASSERT_EQ(table->numberOfSections(), 3);
  for (int section = 0; section < 3; ++section) EXPECT_EQ(table->numberOfRowsInSection(section), 1);
  EXPECT_TRUE(driver.findByText("同步课堂"));
  EXPECT_TRUE(driver.findByText("12.7Mb"));
  EXPECT_TRUE(driver.findByText("好友动态"));
  EXPECT_DOUBLE_EQ(shown->heightForRowAtIndexPath(*table, kit::IndexPath::forRow(0, 2)), 220);

  // The content texts (the introduction, the friends' state, the description) take
  // any number of lines and wrap at words.
  std::vector<std::shared_ptr<kit::Label>> contents;
  for (const char* text : {"简介", "正在使用"}) {
    // A view that is no label becomes a null pointer here and fails the check in the loop below.
    for (const auto& view : driver.findAllByText(text)) contents.push_back(std::dynamic_pointer_cast<kit::Label>(view));
  }
  auto described = table->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 2));
  ASSERT_TRUE(described);
  ASSERT_FALSE(described->contentView()->subviews().empty());
  // The description is found by position, as the last subview of the third section's cell. A
  // subview added after it would be tested in its place.
  contents.push_back(std::dynamic_pointer_cast<kit::Label>(described->contentView()->subviews().back()));
  // The two searched texts give three labels between them, and the description is the fourth;
  // another count means that a text is missing or shown once too often.
  ASSERT_EQ(contents.size(), 4u);
  for (const auto& label : contents) {
    ASSERT_TRUE(label);
    SCOPED_TRACE(label->text());
    EXPECT_EQ(label->numberOfLines(), 0);
    EXPECT_EQ(label->lineBreakMode(), kit::LineBreak::WordWrap);
  }

  // The link is taken from the tapped button's cell and from storeLink, so both the address and
  // its use by the button are checked.
  auto cell = std::dynamic_pointer_cast<NewApplicationTableViewCell>(table->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(cell && cell->downloadBtn);
  EXPECT_EQ(cell->downloadBtn->currentTitle(), "下载应用");
  // The link carries the store id, not the platform's record id.
  const std::string link = NewApplicationTableViewCell::storeLink("9876");
  EXPECT_EQ(link, "itms-apps://apps.store.invalid/WebObjects/MZStore.woa/wa/viewSoftware?id=9876");
  // The ampersand becomes %26, so an id cannot start a second parameter in the link's query.
  EXPECT_EQ(NewApplicationTableViewCell::storeLink("a&b"),
            "itms-apps://apps.store.invalid/WebObjects/MZStore.woa/wa/viewSoftware?id=a%26b");

  // With the shipped settings "下载应用" opens the store, whose scheme the device's
  // store answers; the launchers' allow-list does not take it in.
  ASSERT_TRUE(driver.tap(cell->downloadBtn));
  // Compares the whole list, so the tap must have opened this one address and nothing else.
  EXPECT_EQ(kit::Application::shared().openedURLs(), std::vector<std::string>{link});
  EXPECT_FALSE(InternalApplicationDetailViewController::canLaunch("itms-apps://apps.store.invalid/open?"))
      << "the store's scheme let a launcher through";
  // A device without the store opens nothing.
  kit::Application::shared().setInstalledURLSchemes({"hlclassbook"});
  ASSERT_TRUE(driver.tap(cell->downloadBtn));
  // The second tap lands on the button, but the list still holds only the address from the first.
  EXPECT_EQ(kit::Application::shared().openedURLs().size(), 1u);
}

TEST_F(AppCentrePagesTest, CoursesShowTheSameThreeRowsInBothSectionsWithTheirColour) {
  auto page = show(std::make_shared<MyCoruseViewController>());
  EXPECT_EQ(page->title(), "我的课程");
  auto table = page->myCourseTableView;
  ASSERT_EQ(table->numberOfSections(), 2);
  const std::vector<std::vector<std::string>> rows = {
      {"小学语文 第二课", "时长 34:45", "继续观看"},
      {"小学语文 一年级", "共 34课时", "继续观看"},
      {"小学语文 第一课", "时长 34:45", "已看完"},
  };
  for (int section = 0; section < 2; ++section) {
    ASSERT_EQ(table->numberOfRowsInSection(section), 3);
    for (int row = 0; row < 3; ++row) {
      SCOPED_TRACE(std::to_string(section) + "/" + std::to_string(row));
      // Asks the page itself for the cell, so the check does not depend on which rows the table
      // has on screen.
      auto cell = std::dynamic_pointer_cast<MyCourseTableViewCell>(
          page->cellForRowAtIndexPath(*table, kit::IndexPath::forRow(row, section)));
      ASSERT_TRUE(cell);
      // The row alone picks the expected texts, in either section; only the button's colour
      // follows the section, yellow in the first and green in the second.
      const auto& want = rows[static_cast<std::size_t>(row)];
      EXPECT_EQ(cell->courseName()->text(), want[0]);
      EXPECT_EQ(cell->courseTime()->text(), want[1]);
      EXPECT_EQ(cell->conditionBtn()->currentTitle(), want[2]);
      EXPECT_EQ(cell->conditionBtn()->backgroundColor(),
                section == 0 ? kit::Color::rgba(1, 1, 0) : kit::Color::rgba(0, 1, 0));
    }
  }
  EXPECT_EQ(page->titleForHeaderInSection(*table, 1), "已经学完的课程");
}

// The rows are fixed, apart from the logo and the name that come from the application. Taps must
// leave the page where it is.
TEST_F(AppCentrePagesTest, AuthorisationDetailsShowFourFixedRowsThatStartNothing) {
  auto page = std::make_shared<InternalAppDetailViewController>();
  page->setDto(appCentrePagesApp("家校日历", ""));
  // On a navigation stack, so that a screen it pushed would show.
  auto navigation = show(std::make_shared<kit::NavigationController>(page));
  EXPECT_EQ(page->title(), "学习");
  auto table = page->InternalAppDetailTableView;
  ASSERT_EQ(table->numberOfRowsInSection(0), 4);
  // Heights by row, from the application's head at 85 down to the release row at 50.
  const double heights[] = {85, 45, 120, 50};
  for (int row = 0; row < 4; ++row)
    EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(*table, kit::IndexPath::forRow(row, 0)), heights[row]);
  auto first = std::dynamic_pointer_cast<InternalAppDetailTableViewCell>(table->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(first);
  // No logo address: the placeholder shows.
  ASSERT_TRUE(first->appImage()->placeholderImage());
  EXPECT_EQ(first->appImage()->placeholderImage()->name(), "login_default_user_Image");
  EXPECT_EQ(first->cellName()->text(), "家校日历");
  EXPECT_TRUE(driver.findByText("你已经同意该学习\n使用基础资料登录\n应用发送信息给好友\n获取你的好友通信录"));

  auto second = std::dynamic_pointer_cast<InternalAppDetailTableViewCell>(table->cellForRowAtIndexPath(kit::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->acceptMessage()->isOn());
  ASSERT_TRUE(driver.tap(second->acceptMessage()));
  // "解除授权" is a plain label: its row takes the tap, and nothing follows (no screen
  // pushed or presented, no alert or sheet, nothing opened).
  auto release = driver.findByText("解除授权");
  ASSERT_TRUE(release);
  // Ties the label to the row tapped next; if it sat in another row, that tap would say nothing
  // about "解除授权".
  ASSERT_TRUE(release->isDescendantOf(table->cellForRowAtIndexPath(kit::IndexPath::forRow(3, 0)).get()));
  ASSERT_TRUE(driver.tapRow(table, kit::IndexPath::forRow(3, 0)));
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
  // Together with the count of 1 this rules out a pushed screen as well as one that replaced the
  // page.
  EXPECT_EQ(navigation->topViewController(), page);
  EXPECT_FALSE(page->presentedViewController());
  EXPECT_FALSE(navigation->presentedViewController());
  EXPECT_TRUE(driver.alerts().empty());
  EXPECT_TRUE(driver.actionSheets().empty());
  EXPECT_TRUE(kit::Application::shared().openedURLs().empty());
  // Called directly, to show that it leaves the table at its four rows.
  page->change();
  EXPECT_EQ(table->numberOfRowsInSection(0), 4);
}

// Only a platform host at a platform port receives the token; other addresses still get the POST,
// with an empty token field. A missing token and an empty one give the same body. In "a b&c=d+e/f"
// each reserved character is percent-escaped, and the space becomes %20 rather than a plus.
TEST(AppCentrePurchaseBodyTest, TheTokenIsEscapedAndGoesOnlyToThePlatformsHosts) {
  // A platform address is a platform host at one of the platform servers' ports.
  const std::string port = std::to_string(kit::Config::shared().integer("servers.terminal.port"));
  struct Case {
    const char* name;
    std::string url;
    std::optional<std::string> token;
    std::string body;
  } cases[] = {
      {"no token", "http://127.0.0.1:" + port + "/pay", std::nullopt, "token="},
      {"empty token", "http://127.0.0.1:" + port + "/pay", "", "token="},
      {"reserved characters", "http://127.0.0.1:" + port + "/pay", "a b&c=d+e/f", "token=a%20b%26c%3Dd%2Be%2Ff"},
      {"Chinese", "http://localhost:" + port + "/pay", "令牌", "token=%E4%BB%A4%E7%89%8C"},
      {"another port of a platform host", "http://127.0.0.1:1/pay", "secret", "token="},
      {"another host", "http://pay.example.invalid/pay", "secret", "token="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The page is built for its request alone and is not shown in a window.
    HomeSchoolPurchaseWebViewController page(c.url, c.token);
    kit::net::HttpRequest request = page.purchaseRequest();
    EXPECT_EQ(request.method, "POST");
    // The address is unchanged in each case; the check on the host affects the body only.
    EXPECT_EQ(request.url, c.url);
    EXPECT_EQ(request.body, c.body);
  }
}

// Records each reported position in order, so a test can tell a missing report from a doubled or a
// wrong one.
class AppCentreGridSpy : public InstalledInternalApplicationDelegate {
 public:
  std::vector<kit::IndexPath> chosen;
  void collectionViewDelegate(kit::CollectionView&, const kit::IndexPath& indexPath) override {
    chosen.push_back(indexPath);
  }
};

TEST_F(AppCentrePagesTest, GridModeShowsOneTileAnApplicationAndReportsTheTappedOne) {
  auto cell = std::make_shared<InstalledInternalApplicationTableCell>("grid");
  cell->setFrame(kit::Rect(0, 100, 320, 120));
  // The cell goes straight into the window, without a table around it, and so needs the frame set
  // above.
  window->addSubview(cell);
  auto spy = std::make_shared<AppCentreGridSpy>();
  // Set before the tiles are created, so that it is in place when one is tapped.
  cell->delegate = spy;
  cell->creatInstalledInternalApplicationTableCellItem(
      {appCentrePagesApp("成长档案", "http://127.0.0.1:1/a.png"), appCentrePagesApp("班级书架", ""),
       appCentrePagesApp("作业本", "")});
  driver.settle();
  ASSERT_TRUE(cell->collectionView);
  // The frame is in the cell's own coordinates: the cell sits at y 100, but its grid starts at 0
  // and fills it.
  EXPECT_EQ(cell->collectionView->frame(), kit::Rect(0, 0, 320, 120));
  EXPECT_EQ(cell->collectionView->backgroundColor(), kit::Color::whiteColor());
  EXPECT_EQ(cell->collectionView->numberOfItemsInSection(0), 3);
  auto tile = std::dynamic_pointer_cast<InstalledAPPCollectionViewCell>(
      cell->collectionView->cellForItemAtIndexPath(kit::IndexPath::forItem(1, 0)));
  // Stops the test when the middle tile is missing or of another class, since the lines below read
  // its parts.
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->frame().size, (kit::Size{85, 100}));
  EXPECT_EQ(tile->appNameLabel->text(), "班级书架");
  EXPECT_EQ(tile->appIcon->frame(), kit::Rect(0, 0, 65, 65));
  ASSERT_TRUE(driver.tapItem(cell->collectionView, kit::IndexPath::forItem(1, 0)));
  // One tap must give exactly one report, and it has to carry the tapped tile's position, item 1
  // of section 0.
  ASSERT_EQ(spy->chosen.size(), 1u);
  EXPECT_EQ(spy->chosen[0], kit::IndexPath::forItem(1, 0));
}

}  // namespace
}  // namespace hl
