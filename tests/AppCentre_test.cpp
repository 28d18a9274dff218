// The application centre end to end against the stand-in, which sells and grants:
// the opening rules over every road, a purchase with the code the stand-in sent, the
// simple grant and the company grant, through the screens a finger drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "appcentre/AuthorizationInfoDTO.h"
#include "appcentre/AuthorizationInfoViewController.h"
#include "appcentre/InstalledInternalApplicationTableCell.h"
#include "appcentre/GroupApplicationAuthorizationViewController.h"
#include "appcentre/InternalApplicationDetail.h"
#include "appcentre/InternalApplicationDetailViewController.h"
#include "appcentre/InternalApplicationPurchaseViewController.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/render/Renderer.h"
#include "kit/services/AnalyticsService.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "standin/AppCentreCommands.h"
#include "standin/Directory.h"
#include "store/SqliteDataManager.h"
#include "store/StoreAccess.h"
#include "store/sqliteADO.h"
#include "tests/CommandTableSupport.h"
#include "ui/WebViewViewController.h"

namespace hl::catalogue_test {
namespace {

constexpr const char* kAppCentrePhone = "13800000002";

// Clears a field as a person does, a character at a time, and types `text` into it.
bool appCentreRetype(kit::UIDriver& driver, const std::shared_ptr<kit::TextField>& field, const std::string& text) {
  if (!driver.typeText(field, "")) return false;
  for (int i = 0; i < 100 && !field->text().empty(); ++i) driver.deleteBackward(field);
  return field->text().empty() && driver.typeText(field, text);
}

// One road of the opening rules: the record's state, the title its button shows,
// and what a tap on it pushes or opens, whether the token travels with it and whether
// the opening is counted (the "openAppClick" event and the points).
enum class AppCentrePushed { None, Web, Company, Purchase, Authorisation };
enum class AppCentreOpened { None, LauncherWithToken, Launcher, Download };
struct AppCentreOpeningCase {
  const char* name;
  const char* base;  // the stand-in's application the record starts from
  const char* appType;
  const char* appAuth;
  const char* sourceId;
  const char* openid;    // "" not bought
  const char* launcher;  // nullptr: the stand-in's own
  const char* notice;    // an in-app notice shown instead of the price; nullptr: the stand-in's own
  const char* title;     // the action title the rule gives
  const char* tapped;    // the title handed to the rules; nullptr: `title`
  bool removedAfterShown;  // the device's app is removed once the page shows its title
  AppCentrePushed pushed;
  AppCentreOpened opened;
  bool token;
  bool counted;
};

// What a road is measured against: the screen before the tap.
struct AppCentreOpeningBefore {
  std::size_t opened = 0;
  int events = 0;
  int points = 0;
  std::string launcher;
};

class AppCentreTest : public CommandTableTest {
 protected:
  void SetUp() override {
    CommandTableTest::SetUp();
    // Each test buys and grants from nothing.
    for (const char* table : {"standin_app_purchases", "standin_app_grants", "standin_app_scores"}) {
      platform.store().execute(std::string("DELETE FROM ") + table);
    }
    kit::Application::shared().reset();
    kit::AnalyticsService::shared().reset();
    kit::UserDefaults::standard().setString("account", kAppCentrePhone);
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    home = std::make_shared<kit::ViewController>();
    navigation = std::make_shared<kit::NavigationController>(home);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    driver.settle();
    posted = 0;
    observation = kit::NotificationCenter::defaultCenter().addObserver(
        this, InternalApplicationPurchaseSuccess, [this](const kit::Notification&) { ++posted; });
  }

  void TearDown() override {
    // The stand-in's own answers again, for whatever a test put in their place.
    standin::installAppCentreCommands(platform);
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    kit::log::setSink(nullptr);
    if (window) window->setRootViewController(nullptr);
    navigation.reset();
    home.reset();
    platform.clearFaults();
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().drain();
    kit::Application::shared().reset();
    window.reset();
    CommandTableTest::TearDown();
  }

  // The application as the stand-in lists it for the signed-in user.
  std::shared_ptr<InternalApplicationDTO> appFromStandin(const std::string& id) {
    Calls calls;
    HttpConnctionManager::sharedInstance().appDetail(id, calls.success(), calls.failure());
    EXPECT_TRUE(wait(calls));
    InternalAppDetailRet ret = InternalAppDetailRet::fromDict(calls.answer);
    EXPECT_TRUE(ret.data.has_value()) << calls.answer.dump();
    auto dto = std::make_shared<InternalApplicationDTO>();
    dto->encodeFromDictionary(calls.answer.value("data", kit::Json::object()));
    return dto;
  }

  // The stand-in's record of the application, as its page is answered.
  kit::Json recordFromStandin(const std::string& id) {
    Calls calls;
    HttpConnctionManager::sharedInstance().appDetail(id, calls.success(), calls.failure());
    EXPECT_TRUE(wait(calls));
    return calls.answer.value("data", kit::Json::object());
  }

  // The stand-in answers every application's page with `record`.
  void answerPagesWith(const kit::Json& record) {
    platform.registerCommand(standin::Service::Terminal, "getAppDetail", [record](const standin::CommandRequest&) {
      return standin::Reply(kit::Json{{"ret", 0}, {"msg", ""}, {"data", record}, {"user_type", "1"}});
    });
  }

  // The application's page as its list row opens it, once its record has come.
  std::shared_ptr<InternalApplicationDetailViewController> openDetail(const std::string& id,
                                                                      const std::string& priceType) {
    auto page = std::make_shared<InternalApplicationDetailViewController>(id, priceType);
    navigation->pushViewController(page, false);
    driver.settle();
    EXPECT_TRUE(kit::RunLoop::main().runUntil([&] { return page->detail != nullptr; }, 10.0));
    kit::testing::finishRequestsInFlight();
    driver.settle();
    driver.advance(1.0);  // the waiting view goes
    return page;
  }

  // The stand-in's record of the case's application, in the case's state.
  kit::Json openingRecord(const AppCentreOpeningCase& c) {
    kit::Json record = recordFromStandin(c.base);
    if (c.appType) record["appType"] = c.appType;
    if (c.appAuth) record["appAuth"] = c.appAuth;
    if (c.sourceId) record["sourceId"] = c.sourceId;
    record["openid"] = c.openid;
    if (c.launcher) record["appLauncherUrl"] = c.launcher;
    if (c.notice) {
      record["inapp"] = "1";
      record["inapp_notice"] = c.notice;
    }
    return record;
  }

  AppCentreOpeningBefore openingBefore(const AppCentreOpeningCase& c, const InternalApplicationDTO& dto) {
    AppCentreOpeningBefore before;
    before.opened = kit::Application::shared().openedURLs().size();
    before.events = openEvents();
    before.points = points(c.base);
    before.launcher = dto.appLauncherUrl.value_or("");
    return before;
  }

  // What the tap made on `from` pushed and opened, against the case.
  void expectOpening(const AppCentreOpeningCase& c, const std::shared_ptr<InternalApplicationDTO>& dto,
                     const std::shared_ptr<kit::ViewController>& from, const AppCentreOpeningBefore& before) {
    // A company application's page waits for its grant.
    if (dto->sourceId.value_or("") == "4") {
      ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return navigation->topViewController() != from; }, 10.0));
    }
    kit::testing::finishRequestsInFlight();
    driver.settle();

    const auto top = navigation->topViewController();
    switch (c.pushed) {
      case AppCentrePushed::None:
        EXPECT_EQ(top, from);
        break;
      case AppCentrePushed::Web: {
        auto page = std::dynamic_pointer_cast<WebViewViewController>(top);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->pageRequest().body, c.token ? "appToken=" + std::string(c.openid) : "appToken=");
        break;
      }
      case AppCentrePushed::Company: {
        auto page = std::dynamic_pointer_cast<GroupApplicationAuthorizationViewController>(top);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->pageRequest().body.rfind("accesstoken=", 0) == 0, c.token) << page->pageRequest().body;
        EXPECT_EQ(page->actionUrl(), dto->appLauncherUrl.value_or("")) << "the grant's callback address";
        break;
      }
      case AppCentrePushed::Purchase:
        EXPECT_TRUE(std::dynamic_pointer_cast<InternalApplicationPurchaseViewController>(top));
        break;
      case AppCentrePushed::Authorisation:
        EXPECT_TRUE(std::dynamic_pointer_cast<AuthorizationInfoViewController>(top));
        break;
    }
    const auto& urls = kit::Application::shared().openedURLs();
    switch (c.opened) {
      case AppCentreOpened::None:
        EXPECT_EQ(urls.size(), before.opened);
        break;
      case AppCentreOpened::LauncherWithToken:
        ASSERT_EQ(urls.size(), before.opened + 1);
        EXPECT_EQ(urls.back(), before.launcher + "appToken=" + c.openid);
        break;
      case AppCentreOpened::Launcher:
        ASSERT_EQ(urls.size(), before.opened + 1);
        EXPECT_EQ(urls.back(), before.launcher);
        break;
      case AppCentreOpened::Download:
        ASSERT_EQ(urls.size(), before.opened + 1);
        EXPECT_EQ(urls.back(), dto->appUrl.value_or(""));
        EXPECT_EQ(urls.back().find("appToken"), std::string::npos);
        break;
    }
    EXPECT_EQ(openEvents(), before.events + (c.counted ? 1 : 0));
    EXPECT_EQ(points(c.base), before.points + (c.counted ? 1 : 0));
  }

  // A finger on the page's action button.
  bool tapActionOn(const std::shared_ptr<InternalApplicationDetailViewController>& page) {
    if (!driver.tap(page->downloadBtn)) return false;
    driver.settle();
    return true;
  }

  template <class Screen>
  std::shared_ptr<Screen> topAs() const {
    return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
  }

  int openEvents() const {
    int n = 0;
    for (const auto& e : kit::AnalyticsService::shared().events()) n += e.eventId == "openAppClick";
    return n;
  }

  int points(const std::string& id) { return standin::appCentreScoresOf(platform.store(), kUserId, id); }

  std::string payCode(const std::string& id) {
    return standin::directory::currentSmsCode(platform.store(),
                                              std::string("appPay:") + kUserId + ":" + id + ":" + kAppCentrePhone)
        .value_or("");
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<kit::ViewController> home;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
  int posted = 0;
  kit::NotificationCenter::ObservationId observation = 0;
};

TEST_F(AppCentreTest, ParentBuysTheMonthlyApplicationWithTheCodeTheStandinSent) {
  std::vector<std::string> console;
  kit::log::setSink([&console](const std::string& line) { console.push_back(line); });
  auto detail = openDetail("102", "2");
  auto dto = detail->detail;
  EXPECT_EQ(InternalApplicationDetailViewController::actionTitle(*dto), "¥5/月");
  EXPECT_EQ(detail->appPrizeLabel->text(), "¥5/月");
  ASSERT_TRUE(tapActionOn(detail));
  auto purchase = topAs<InternalApplicationPurchaseViewController>();
  ASSERT_TRUE(purchase);
  EXPECT_EQ(purchase->purchaseTypeLabel->text(), "包月");
  EXPECT_EQ(purchase->prizeLabel->text(), "¥5.0");
  EXPECT_EQ(purchase->telNumField->text(), kAppCentrePhone);

  ASSERT_TRUE(driver.tap(purchase->getCodeBtn));
  EXPECT_FALSE(purchase->getCodeBtn->isUserInteractionEnabled()) << "one code request at a time";
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return purchase->isCountingDown(); }, 10.0))
      << [&] {
           std::string all;
           for (const auto& t : driver.hudTexts()) all += "[" + t + "]";
           return all;
         }();
  EXPECT_EQ(purchase->getCodeLabel->text(), "59");
  ASSERT_TRUE(driver.tapAlertButton("好"));
  const std::string code = payCode("102");
  ASSERT_EQ(code.size(), 6u);
  bool printed = false;
  for (const auto& line : console) printed = printed || line.find(code) != std::string::npos;
  EXPECT_TRUE(printed) << "the code goes to the stand-in's console";
  driver.advance(58);
  EXPECT_EQ(purchase->getCodeLabel->text(), "01");
  EXPECT_FALSE(purchase->getCodeBtn->isUserInteractionEnabled());
  driver.advance(1);
  EXPECT_EQ(purchase->getCodeLabel->text(), "获取验证码");
  EXPECT_TRUE(purchase->getCodeBtn->isUserInteractionEnabled());

  // A wrong code: the stand-in refuses it, nothing is bought.
  ASSERT_TRUE(driver.typeText(purchase->codeField, code == "111111" ? "222222" : "111111"));
  ASSERT_TRUE(driver.tap(purchase->immuneBtn));
  ASSERT_TRUE(driver.tap(purchase->confirmBtn));
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return driver.findByText("验证码错误") != nullptr; }, 10.0));
  EXPECT_EQ(posted, 0);
  EXPECT_TRUE(standin::appCentrePurchasesOf(platform.store(), kUserId).empty());

  driver.advance(1.1);  // the refusal's tip takes touches for its second
  ASSERT_TRUE(appCentreRetype(driver, purchase->codeField, code));
  ASSERT_TRUE(driver.tap(purchase->confirmBtn));
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return topAs<InternalApplicationPurchaseWebViewController>() != nullptr; }, 10.0));
  driver.settle();
  EXPECT_EQ(posted, 1);
  EXPECT_FALSE(dto->openid.value_or("").empty());
  EXPECT_EQ(standin::appCentrePurchasesOf(platform.store(), kUserId), std::vector<int>{102});
  auto page = topAs<InternalApplicationPurchaseWebViewController>();
  ASSERT_TRUE(kit::RunLoop::main().runUntil(
      [&] { return page->currentWebView()->pageText().find("已收到有效的应用令牌") != std::string::npos; }, 10.0))
      << page->currentWebView()->pageText();
  // Back lands on the screen the purchase started from.
  ASSERT_TRUE(driver.tap(page->backBtn()));
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), detail);
  EXPECT_EQ(InternalApplicationDetailViewController::actionTitle(*appFromStandin("102")), "打开");
}

TEST_F(AppCentreTest, PurchaseChecksPhoneCodeAndDisclaimerInOrder) {
  auto dto = appFromStandin("102");
  auto purchase = std::make_shared<InternalApplicationPurchaseViewController>(dto);
  navigation->pushViewController(purchase, false);
  driver.settle();
  EXPECT_FALSE(purchase->immuneSelected()) << "the disclaimer starts unticked";
  struct Case {
    const char* phone;
    const char* code;
    bool tick;
    const char* tip;
  } cases[] = {{"", "123456", true, "未填写手机号"},
               {"12345", "123456", true, "手机号错误"},
               {kAppCentrePhone, "", true, "未填写验证码"},
               {kAppCentrePhone, "123456", false, "您未阅读免责声明，请阅读"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tip);
    ASSERT_TRUE(appCentreRetype(driver, purchase->telNumField, c.phone));
    ASSERT_TRUE(appCentreRetype(driver, purchase->codeField, c.code));
    if (purchase->immuneSelected() != c.tick) {
      ASSERT_TRUE(driver.tap(purchase->immuneBtn));
    }
    platform.clearReceived();
    ASSERT_TRUE(driver.tap(purchase->confirmBtn));
    EXPECT_TRUE(driver.findByText(c.tip)) << c.tip;
    driver.advance(2);
  }
  kit::testing::finishRequestsInFlight();
  EXPECT_TRUE(platform.received().empty()) << "nothing was sent";
  // Opening the disclaimer ticks it; the page is a GET on the platform's host.
  ASSERT_FALSE(purchase->immuneSelected());
  ASSERT_TRUE(driver.tap(purchase->immuneLinkBtn));
  driver.settle();
  EXPECT_TRUE(purchase->immuneSelected());
  auto disclaimer = topAs<WebViewViewController>();
  ASSERT_TRUE(disclaimer);
  EXPECT_EQ(disclaimer->currentWebView()->request().method, "GET");
  ASSERT_TRUE(kit::RunLoop::main().runUntil(
      [&] { return disclaimer->currentWebView()->pageText().find("免责声明") != std::string::npos ||
                   disclaimer->currentWebView()->pageText().find("本声明") != std::string::npos; },
      10.0));
}

TEST_F(AppCentreTest, ForgedPaymentsAreRefusedAndFiveWrongGuessesSpendTheCode) {
  Calls asked;
  HttpConnctionManager::sharedInstance().sendAppVerifyCode("102", kAppCentrePhone, asked.success(), asked.failure());
  ASSERT_TRUE(wait(asked));
  const std::string code = payCode("102");
  ASSERT_FALSE(code.empty());
  const std::string wrong = code == "000000" ? "999999" : "000000";
  for (int guess = 0; guess < standin::directory::kSmsCodeAttempts; ++guess) {
    Calls paid;
    HttpConnctionManager::sharedInstance().appPurchase("102", kAppCentrePhone, wrong, paid.success(), paid.failure());
    ASSERT_TRUE(wait(paid));
    EXPECT_EQ(paid.answer.value("msg", ""), "验证码错误");
  }
  Calls late;
  HttpConnctionManager::sharedInstance().appPurchase("102", kAppCentrePhone, code, late.success(), late.failure());
  ASSERT_TRUE(wait(late));
  EXPECT_NE(late.answer.value("ret", -1), 0) << "the spent code buys nothing";
  // Nothing to buy: a free application and a company one.
  for (const char* id : {"104", "105"}) {
    Calls refused;
    HttpConnctionManager::sharedInstance().sendAppVerifyCode(id, kAppCentrePhone, refused.success(),
                                                             refused.failure());
    ASSERT_TRUE(wait(refused));
    EXPECT_NE(refused.answer.value("ret", -1), 0) << id;
  }
  EXPECT_TRUE(standin::appCentrePurchasesOf(platform.store(), kUserId).empty());
}

TEST_F(AppCentreTest, FreeApplicationIsGrantedThroughTheAuthorisationPage) {
  auto detail = openDetail("104", "");
  ASSERT_EQ(InternalApplicationDetailViewController::actionTitle(*detail->detail), "¥0");
  ASSERT_TRUE(tapActionOn(detail));
  auto page = topAs<AuthorizationInfoViewController>();
  ASSERT_TRUE(page);
  auto question = driver.findByText("确认授权:家校日历");
  ASSERT_TRUE(question);
  {
    // The band shows the page's own ground, not a white background over it.
    driver.settle();
    kit::render::Renderer renderer;
    kit::render::Options options;
    options.scale = 1;
    const kit::render::Picture drawn = renderer.drawScreen(options);
    const kit::Point spot = question->convertToWindow(kit::Point(3, 3));
    EXPECT_EQ(drawn.pixel(static_cast<int>(spot.x), static_cast<int>(spot.y)), (kit::Rgba{0xF0, 0xEF, 0xF4, 0xFF}));
  }
  ASSERT_TRUE(driver.tapText("确认授权"));
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return driver.findByText("授权成功") != nullptr; }, 10.0));
  EXPECT_EQ(posted, 1);
  driver.advance(1.1);
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), detail);
  // Granted, the application is the user's: the pages that fetch it again (the detail
  // page coming back, the tab's reload) offer to open it, no longer its price.
  auto granted = appFromStandin("104");
  EXPECT_FALSE(granted->openid.value_or("").empty());
  EXPECT_EQ(InternalApplicationDetailViewController::actionTitle(*granted),
            InternalApplicationDetailViewController::kOpenTitle);
}

// A grant answer that carries no result code grants nothing: the authorisation page
// shows the answer's text and stays, and the company page does not open.
TEST_F(AppCentreTest, AGrantAnswerWithoutAResultCodeGrantsNothing) {
  platform.registerCommand(standin::Service::Terminal, "appSimpleGrant", [](const standin::CommandRequest&) {
    return standin::Reply(kit::Json{{"msg", "稍后再试"}});
  });
  auto detail = openDetail("104", "");
  ASSERT_TRUE(tapActionOn(detail));
  auto page = topAs<AuthorizationInfoViewController>();
  ASSERT_TRUE(page);
  ASSERT_TRUE(driver.tapText("确认授权"));
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return driver.findByText("稍后再试") != nullptr; }, 10.0));
  kit::testing::finishRequestsInFlight();
  driver.advance(1.1);
  driver.settle();
  EXPECT_EQ(posted, 0);
  EXPECT_EQ(navigation->topViewController(), page);
  navigation->popToViewController(detail, false);
  driver.settle();

  platform.registerCommand(standin::Service::Terminal, "companyAppGrant", [](const standin::CommandRequest&) {
    const std::string base = "http://127.0.0.1:" + std::to_string(standin::testPlatform().ports().content);
    return standin::Reply(kit::Json{{"callbackurl", base + "/apps/105/page"}, {"accesstoken", "t"}});
  });
  auto company = openDetail("105", "");
  ASSERT_TRUE(tapActionOn(company));
  kit::testing::finishRequestsInFlight();
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), company);
  EXPECT_EQ(company->detail->appToken.value_or(""), "");
}

TEST_F(AppCentreTest, CompanyPageOpensWithItsAccessTokenOnlyAfterTheGrant) {
  auto detail = openDetail("105", "");
  EXPECT_EQ(InternalApplicationDetailViewController::actionTitle(*detail->detail), "打开");
  // A failed grant: nothing opens, no event, no points.
  platform.injectFault(standin::Service::Terminal, "companyAppGrant", standin::CommandFault::refuse(1, "暂停服务"));
  ASSERT_TRUE(tapActionOn(detail));
  kit::testing::finishRequestsInFlight();
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), detail);
  EXPECT_EQ(openEvents(), 0);
  EXPECT_EQ(points("105"), 0);
  platform.clearFaults();

  driver.advance(1.1);  // the refusal's tip goes
  ASSERT_TRUE(tapActionOn(detail));
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return topAs<GroupApplicationAuthorizationViewController>() != nullptr; },
                                            10.0));
  auto page = topAs<GroupApplicationAuthorizationViewController>();
  driver.settle();
  EXPECT_EQ(page->pageRequest().body.rfind("accesstoken=", 0), 0u);
  ASSERT_TRUE(kit::RunLoop::main().runUntil(
      [&] { return page->currentWebView()->pageText().find("已收到有效的访问令牌") != std::string::npos; }, 10.0))
      << page->currentWebView()->pageText();
  EXPECT_EQ(openEvents(), 1);
  kit::testing::finishRequestsInFlight();
  EXPECT_EQ(points("105"), 1);
}

TEST_F(AppCentreTest, DeviceAppsLaunchWithTheirTokenOnlyFromTheAllowList) {
  // Installed and allowed: launched with the escaped token, the event and points.
  kit::Json installedRecord = recordFromStandin("106");
  installedRecord["openid"] = "a b&c";
  answerPagesWith(installedRecord);
  auto installedPage = openDetail("106", "");
  ASSERT_EQ(InternalApplicationDetailViewController::actionTitle(*installedPage->detail), "打开");
  ASSERT_TRUE(tapActionOn(installedPage));
  ASSERT_FALSE(kit::Application::shared().openedURLs().empty());
  EXPECT_EQ(kit::Application::shared().openedURLs().back(), "hlclassbook://open?appToken=a%20b%26c");
  EXPECT_EQ(openEvents(), 1);

  // Not installed: its loopback download page, no token, no event.
  standin::installAppCentreCommands(platform);
  auto missingPage = openDetail("107", "");
  auto missing = missingPage->detail;
  ASSERT_EQ(InternalApplicationDetailViewController::actionTitle(*missing), "下载");
  const std::size_t openedBefore = kit::Application::shared().openedURLs().size();
  ASSERT_TRUE(tapActionOn(missingPage));
  ASSERT_EQ(kit::Application::shared().openedURLs().size(), openedBefore + 1) << "the download page alone";
  const std::string downloadPage = kit::Application::shared().openedURLs().back();
  EXPECT_EQ(downloadPage, missing->appUrl.value_or(""));
  EXPECT_EQ(downloadPage.find("appToken"), std::string::npos);
  EXPECT_EQ(openEvents(), 1);

  // Off the allow-list: an installed scheme that is not listed, and a download page
  // elsewhere, open nothing and are logged.
  std::vector<std::string> logged;
  kit::log::setSink([&logged](const std::string& line) { logged.push_back(line); });
  const auto refusals = [&logged] {
    return std::count_if(logged.begin(), logged.end(), [](const std::string& line) {
      return line.find("downloads.example.org") != std::string::npos;
    });
  };
  kit::Application::shared().setInstalledURLSchemes({"hlclassbook", "elsewhere"});
  const kit::Json standinRecord = recordFromStandin("106");
  kit::Json offListRecord = standinRecord;
  offListRecord["appLauncherUrl"] = "elsewhere://open?";
  offListRecord["appUrl"] = "http://downloads.example.org/app";
  answerPagesWith(offListRecord);
  auto offListPage = openDetail("106", "");
  auto offList = offListPage->detail;
  const std::size_t before = kit::Application::shared().openedURLs().size();
  ASSERT_EQ(InternalApplicationDetailViewController::actionTitle(*offList), "下载");
  ASSERT_TRUE(tapActionOn(offListPage));
  EXPECT_EQ(kit::Application::shared().openedURLs().size(), before);
  EXPECT_EQ(refusals(), 1);

  // Told to open it all the same: the page showed "打开" while the app was on the
  // device, and it is gone by the tap; its download page elsewhere opens nothing either.
  kit::Json goneRecord = standinRecord;
  goneRecord["appUrl"] = "http://downloads.example.org/app";
  answerPagesWith(goneRecord);
  auto gonePage = openDetail("106", "");
  ASSERT_EQ(gonePage->appPrizeLabel->text(), "打开");
  kit::Application::shared().setInstalledURLSchemes({"elsewhere"});
  ASSERT_TRUE(tapActionOn(gonePage));
  EXPECT_EQ(kit::Application::shared().openedURLs().size(), before);
  EXPECT_EQ(openEvents(), 1);
  EXPECT_EQ(refusals(), 2);
}

TEST_F(AppCentreTest, WebApplicationGetsTheTokenOnlyWhenItAsksForIt) {
  struct Case {
    const char* appAuth;
    bool token;
  } cases[] = {{"1", true}, {"0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.appAuth);
    kit::Json record = recordFromStandin("101");
    record["appAuth"] = c.appAuth;
    answerPagesWith(record);
    auto detail = openDetail("101", "");
    const int events = openEvents();
    ASSERT_TRUE(tapActionOn(detail));
    auto page = topAs<WebViewViewController>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->pageRequest().body == "appToken=", !c.token) << page->pageRequest().body;
    EXPECT_EQ(openEvents(), events + 1);
    navigation->popToRootViewController(false);
    driver.settle();
  }
  kit::testing::finishRequestsInFlight();
  EXPECT_EQ(points("101"), 2);
}

// The title and the dispatcher over every road: what a tap on the button of the
// application's page pushes or opens, whether the token travels with it, and whether
// the opening is counted (the "openAppClick" event and the points). The records are
// the stand-in's, changed to the case's state; the company grant and the points are
// the stand-in's own.
TEST_F(AppCentreTest, OpeningRulesMatrix) {
  const AppCentreOpeningCase cases[] = {
      {"bought web app asking for its token", "101", "2", "1", "1", "open-1", nullptr, nullptr, "打开", nullptr, false,
       AppCentrePushed::Web, AppCentreOpened::None, true, true},
      {"bought web app without token", "101", "2", "0", "1", "open-1", nullptr, nullptr, "打开", nullptr, false,
       AppCentrePushed::Web, AppCentreOpened::None, false, true},
      {"company web app asking for its token", "105", "2", "1", "4", "", nullptr, nullptr, "打开", nullptr, false,
       AppCentrePushed::Company, AppCentreOpened::None, true, true},
      {"company web app without token", "105", "2", "0", "4", "", nullptr, nullptr, "打开", nullptr, false,
       AppCentrePushed::Company, AppCentreOpened::None, false, true},
      {"monthly priced web app not bought", "102", "2", "1", "1", "", nullptr, nullptr, "¥5/月", nullptr, false,
       AppCentrePushed::Purchase, AppCentreOpened::None, false, false},
      {"in-app notice", "103", nullptr, nullptr, nullptr, "", nullptr, nullptr, "内购", nullptr, false,
       AppCentrePushed::Purchase, AppCentreOpened::None, false, false},
      {"free app not granted", "104", nullptr, nullptr, nullptr, "", nullptr, nullptr, "¥0", nullptr, false,
       AppCentrePushed::Authorisation, AppCentreOpened::None, false, false},
      // An in-app record whose notice is empty shows no title at all: a price road.
      {"no title", "102", nullptr, nullptr, nullptr, "", nullptr, "", "", nullptr, false, AppCentrePushed::Purchase,
       AppCentreOpened::None, false, false},
      {"installed and allowed, with token", "106", "1", "1", "1", "open-6", nullptr, nullptr, "打开", nullptr, false,
       AppCentrePushed::None, AppCentreOpened::LauncherWithToken, true, true},
      {"installed and allowed, without token", "106", "1", "0", "1", "open-6", nullptr, nullptr, "打开", nullptr, false,
       AppCentrePushed::None, AppCentreOpened::Launcher, false, true},
      {"allowed but not installed", "106", "1", "1", "1", "open-6", "hlhomework://open?", nullptr, "下载", nullptr,
       false, AppCentrePushed::None, AppCentreOpened::Download, false, false},
      {"installed but not allowed", "106", "1", "1", "1", "open-6", "elsewhere://open?", nullptr, "下载", nullptr,
       false, AppCentrePushed::None, AppCentreOpened::Download, false, false},
      // The page showed "打开" while the app was there; it is gone by the tap.
      {"told to open what cannot launch", "106", "1", "1", "1", "open-6", nullptr, nullptr, "打开", nullptr, true,
       AppCentrePushed::None, AppCentreOpened::Download, false, false},
  };
  for (const AppCentreOpeningCase& c : cases) {
    SCOPED_TRACE(c.name);
    kit::Application::shared().setInstalledURLSchemes({"hlclassbook", "elsewhere"});
    standin::installAppCentreCommands(platform);
    const kit::Json record = openingRecord(c);
    answerPagesWith(record);
    InternalApplicationDTO shown;
    shown.encodeFromDictionary(record);
    auto page = openDetail(c.base, shown.Price_type.value_or(""));
    ASSERT_TRUE(page->detail);
    auto dto = std::static_pointer_cast<InternalApplicationDTO>(page->detail);
    EXPECT_EQ(InternalApplicationDetailViewController::actionTitle(*dto), c.title);
    EXPECT_EQ(page->appPrizeLabel->text(), c.title);
    if (c.removedAfterShown) kit::Application::shared().setInstalledURLSchemes({"elsewhere"});

    const AppCentreOpeningBefore before = openingBefore(c, *dto);
    ASSERT_TRUE(tapActionOn(page));
    expectOpening(c, dto, page, before);
    navigation->popToRootViewController(false);
    driver.settle();
  }
}

// The rules also take titles no page or row shows for the record they are given: a
// company application never shows a price, so its free road (a grant, then the
// authorisation page) is reached only by a caller handing the rules a price title.
TEST_F(AppCentreTest, OpeningRulesForTitlesNoPageShows) {
  const AppCentreOpeningCase cases[] = {
      {"company app on the free road", "105", nullptr, "0", "4", "", nullptr, nullptr, "打开", "¥0", false,
       AppCentrePushed::Authorisation, AppCentreOpened::None, false, false},
  };
  kit::Application::shared().setInstalledURLSchemes({"hlclassbook", "elsewhere"});
  for (const AppCentreOpeningCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto dto = std::make_shared<InternalApplicationDTO>();
    dto->encodeFromDictionary(openingRecord(c));
    EXPECT_EQ(InternalApplicationDetailViewController::actionTitle(*dto), c.title);
    const AppCentreOpeningBefore before = openingBefore(c, *dto);
    InternalApplicationDetailViewController::downloadBtnAction(dto, home, c.tapped);
    expectOpening(c, dto, home, before);
    navigation->popToRootViewController(false);
    driver.settle();
  }
}

// The countdown holds the screen weakly: the screen left while it counts is freed,
// and its timer goes with it.
TEST_F(AppCentreTest, LeftPurchaseScreenIsFreedAndStopsItsCountdown) {
  driver.advance(2);
  const std::size_t timers = kit::RunLoop::main().pendingTimers();
  std::weak_ptr<InternalApplicationPurchaseViewController> weak;
  {
    auto purchase = std::make_shared<InternalApplicationPurchaseViewController>(appFromStandin("102"));
    weak = purchase;
    navigation->pushViewController(purchase, false);
    driver.settle();
    ASSERT_TRUE(driver.tap(purchase->getCodeBtn));
    ASSERT_TRUE(driver.waitFor([&] { return purchase->isCountingDown(); }));
    EXPECT_EQ(purchase->getCodeLabel->text(), "59");
    ASSERT_TRUE(driver.tapAlertButton("好"));
    kit::testing::finishRequestsInFlight();
    navigation->popToRootViewController(false);
  }
  driver.advance(2);
  driver.settle();
  EXPECT_TRUE(weak.expired()) << "the countdown kept the screen alive";
  EXPECT_EQ(kit::RunLoop::main().pendingTimers(), timers) << "the countdown outlived its screen";
}

// --- The purchase screen's other roads -------------------------------------------------------------

class AppCentrePurchaseRoadsTest : public AppCentreTest {
 protected:
  std::shared_ptr<InternalApplicationPurchaseViewController> openPurchase(const std::shared_ptr<InternalApplicationDTO>& dto) {
    auto purchase = std::make_shared<InternalApplicationPurchaseViewController>(dto);
    purchase->setParentVc(home);
    navigation->pushViewController(purchase, false);
    driver.settle();
    return purchase;
  }

  int waitingViews() const {
    int count = 0;
    for (const auto& hud : driver.findAllOf<kit::ProgressHUD>()) count += hud->isWaitingView() && !hud->isHiding();
    return count;
  }

  // Fills the code and ticks the disclaimer, then taps "确认".
  void pay(const std::shared_ptr<InternalApplicationPurchaseViewController>& purchase) {
    ASSERT_TRUE(appCentreRetype(driver, purchase->codeField, "123456"));
    if (!purchase->immuneSelected()) {
      ASSERT_TRUE(driver.tap(purchase->immuneBtn));
    }
    ASSERT_TRUE(driver.tap(purchase->confirmBtn));
  }

  // The platform takes every payment and answers `openid`.
  void acceptPayments(const std::string& openid) {
    platform.registerCommand(standin::Service::Terminal, "appPay", [openid](const standin::CommandRequest&) {
      return standin::Reply(kit::Json{{"ret", "0"}, {"msg", ""}, {"openid", openid}});
    });
  }
};

// A refused and a failed code request each end the spinner, say why and give the
// code button back, so that the next tap asks again.
TEST_F(AppCentrePurchaseRoadsTest, AFailedCodeRequestSaysWhyAndFreesTheButton) {
  struct Case {
    const char* name;
    standin::CommandFault fault;
    const char* tip;
  };
  const std::vector<Case> cases = {
      {"refused", standin::CommandFault::refuse(2, "短信通道繁忙"), "短信通道繁忙"},
      {"transport failure", standin::CommandFault::fail(), "发送失败"},
  };
  auto purchase = openPurchase(appFromStandin("102"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.injectFault(standin::Service::Terminal, "sendPayCode", c.fault);
    ASSERT_TRUE(driver.tap(purchase->getCodeBtn));
    ASSERT_TRUE(driver.waitFor([&] { return driver.findByText(c.tip) != nullptr; })) << "no tip " << c.tip;
    kit::testing::finishRequestsInFlight();
    EXPECT_EQ(waitingViews(), 0);
    EXPECT_FALSE(purchase->isCountingDown());
    EXPECT_TRUE(purchase->getCodeBtn->isUserInteractionEnabled()) << "the code button stayed blocked";
    EXPECT_EQ(purchase->getCodeLabel->text(), "获取验证码");
    EXPECT_TRUE(driver.alerts().empty());
    platform.clearFaults();
    driver.advance(1.1);  // the tip's second
  }
  // The freed button asks again, and this time the code is sent.
  ASSERT_TRUE(driver.tap(purchase->getCodeBtn));
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return purchase->isCountingDown(); }, 10.0));
  EXPECT_TRUE(driver.tapAlertButton("好"));
}

TEST_F(AppCentrePurchaseRoadsTest, AFailedPaymentSaysSoAndBuysNothing) {
  auto dto = appFromStandin("102");
  auto purchase = openPurchase(dto);
  platform.injectFault(standin::Service::Terminal, "appPay", standin::CommandFault::fail());
  pay(purchase);
  ASSERT_TRUE(driver.waitFor([&] { return driver.findByText("支付失败") != nullptr; }));
  kit::testing::finishRequestsInFlight();
  EXPECT_EQ(waitingViews(), 0);
  EXPECT_EQ(navigation->topViewController(), purchase);
  EXPECT_EQ(dto->openid.value_or(""), "");
  EXPECT_EQ(posted, 0);
}

// A paid app for the device: its download page opens where it is allowed, the tab
// is told, "购买成功" shows and the screen goes back a second later.
TEST_F(AppCentrePurchaseRoadsTest, APaidDeviceAppOpensItsAllowedDownloadPageAndGoesBack) {
  struct Case {
    const char* name;
    const char* appUrl;  // nullptr: the stand-in's own, on the platform's host
    bool opened;
  };
  const std::vector<Case> cases = {
      {"download page on the platform", nullptr, true},
      {"download page elsewhere", "http://downloads.example.org/app", false},
  };
  acceptPayments("open-paid");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dto = appFromStandin("107");
    dto->appType = "1";
    dto->openid = "";
    if (c.appUrl) dto->appUrl = c.appUrl;
    const std::size_t opened = kit::Application::shared().openedURLs().size();
    const int before = posted;
    auto purchase = openPurchase(dto);
    pay(purchase);
    ASSERT_TRUE(driver.waitFor([&] { return driver.findByText("购买成功") != nullptr; }));
    EXPECT_EQ(posted, before + 1);
    EXPECT_EQ(dto->openid, "open-paid");
    EXPECT_EQ(dto->appToken, "open-paid");
    const auto& urls = kit::Application::shared().openedURLs();
    ASSERT_EQ(urls.size(), opened + (c.opened ? 1 : 0));
    if (c.opened) {
      EXPECT_EQ(urls.back(), dto->appUrl.value_or("?"));
    }
    EXPECT_EQ(navigation->topViewController(), purchase) << "gone back before its second";
    driver.advance(1.0 + kit::ViewController::kTransitionDuration);
    EXPECT_EQ(navigation->topViewController(), home);
  }
}

TEST_F(AppCentrePurchaseRoadsTest, APaidWebAppOpensWithTheNewTokenAndSaysSo) {
  acceptPayments("open-web-paid");
  auto dto = appFromStandin("102");
  auto purchase = openPurchase(dto);
  pay(purchase);
  ASSERT_TRUE(kit::RunLoop::main().runUntil(
      [&] { return topAs<InternalApplicationPurchaseWebViewController>() != nullptr; }, 10.0));
  EXPECT_TRUE(driver.waitFor([&] { return driver.findByText("购买成功") != nullptr; }));
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(topAs<InternalApplicationPurchaseWebViewController>()->pageRequest().body, "appToken=open-web-paid");
}

// A tap beside the inputs ends editing; a tap on an input keeps it.
TEST_F(AppCentrePurchaseRoadsTest, ATapOutsideTheInputsPutsTheKeyboardDown) {
  auto purchase = openPurchase(appFromStandin("102"));
  // Right of the disclaimer's link: nothing there but the page.
  const kit::Point beside(purchase->immuneLinkBtn->frame().maxX() + 40, purchase->immuneLinkBtn->frame().midY());
  ASSERT_EQ(window->hitTest(beside), purchase->backTapBtn);
  for (const auto& field : {purchase->telNumField, purchase->codeField}) {
    ASSERT_TRUE(driver.tap(field));
    ASSERT_TRUE(field->isFirstResponder());
    ASSERT_TRUE(window->sendTap(beside));
    driver.settle();
    EXPECT_FALSE(field->isFirstResponder()) << field->placeholder();
  }
  ASSERT_TRUE(driver.tap(purchase->codeField));
  EXPECT_TRUE(purchase->codeField->isFirstResponder());
}

// --- Authorisation ---------------------------------------------------------------------------------

// Each tick writes or removes the login user's row of the right; the rows of another
// user of the device stay.
TEST_F(AppCentreTest, TickingARightLeavesOneRowOfTheLoginUser) {
  const std::string me = store::loginIdText();
  const std::string other = me + "7";
  auto rows = [](const std::string& user, const std::string& apiId) {
    int n = 0;
    SqliteDataManager::sharedInstance()->query(
        "SELECT COUNT(*) FROM authorizationInfoTable WHERE userId = ? AND api_id = ?", {user, apiId},
        [&n](const SqlRow& r) { n = r.int32(0); });
    return n;
  };
  SqliteDataManager::sharedInstance()->execute("DELETE FROM authorizationInfoTable WHERE api_id IN ('r-photo', 'r-name')");
  // Another user of the device ticked the same right.
  ASSERT_TRUE(SqliteDataManager::sharedInstance()->execute(
      "INSERT INTO authorizationInfoTable (api_desc, api_id, api_name, api_type, app_id, is_default, userId) "
      "VALUES ('头像', 'r-photo', '头像', '', '104', '', ?)",
      {other}));

  auto page = std::make_shared<AuthorizationInfoViewController>();
  page->setDto(appFromStandin("104"));
  for (const auto& [id, desc] : {std::pair{"r-photo", "使用你的头像"}, std::pair{"r-name", "使用你的昵称"}}) {
    AuthorizationInfoDTO right;
    right.encodeFromDictionary(kit::Json{{"api_id", id}, {"api_desc", desc}, {"api_name", desc}, {"app_id", "104"}});
    page->authorizationInfoArr.push_back(right);
  }
  navigation->pushViewController(page, false);
  driver.settle();
  auto tick = [&](int row) {
    auto cell = std::dynamic_pointer_cast<InstalledInternalApplicationTableCell>(
        page->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(row, 0)));
    return cell && driver.tap(cell->selecterBtn);
  };
  // A right starts ticked without a row: untick, tick, untick, tick.
  const int expected[] = {0, 1, 0, 1};
  for (int step = 0; step < 4; ++step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(tick(0));
    EXPECT_EQ(rows(me, "r-photo"), expected[step]);
    EXPECT_EQ(rows(other, "r-photo"), 1) << "another user's row changed";
  }
  EXPECT_EQ(rows(me, "r-name"), 0) << "the other right was written";
  ASSERT_TRUE(tick(1));
  ASSERT_TRUE(tick(1));
  EXPECT_EQ(rows(me, "r-name"), 1);
  EXPECT_EQ(rows(me, "r-photo"), 1);
  SqliteDataManager::sharedInstance()->execute("DELETE FROM authorizationInfoTable WHERE api_id IN ('r-photo', 'r-name')");
}

// A grant that answers an empty token still hands it over: the page posts the
// empty value. A page given no token posts nothing.
TEST_F(AppCentreTest, AnEmptyGrantedTokenIsPostedEmpty) {
  platform.registerCommand(standin::Service::Terminal, "companyAppGrant", [](const standin::CommandRequest&) {
    const std::string base = "http://127.0.0.1:" + std::to_string(standin::testPlatform().ports().content);
    return standin::Reply(kit::Json{{"ret", 0}, {"msg", ""}, {"callbackurl", base + "/apps/105/page"}, {"extend", ""}});
  });
  kit::Json record = recordFromStandin("105");
  record["appAuth"] = "1";
  answerPagesWith(record);
  auto detail = openDetail("105", "");
  auto dto = detail->detail;
  ASSERT_TRUE(tapActionOn(detail));
  ASSERT_TRUE(kit::RunLoop::main().runUntil(
      [&] { return topAs<GroupApplicationAuthorizationViewController>() != nullptr; }, 10.0));
  auto page = topAs<GroupApplicationAuthorizationViewController>();
  EXPECT_EQ(dto->appToken, "");
  EXPECT_EQ(page->pageRequest().body, "accesstoken=");
  driver.settle();

  GroupApplicationAuthorizationViewController untokened(page->actionUrl(), "", false);
  EXPECT_EQ(untokened.pageRequest().body, "");
  GroupApplicationAuthorizationViewController tokened(page->actionUrl(), "", false);
  tokened.setAppToken("a b");
  EXPECT_EQ(tokened.pageRequest().body, "accesstoken=a%20b");
  kit::testing::finishRequestsInFlight();
}

// The company page's back button walks back through the pages opened inside it
// before it leaves.
TEST_F(AppCentreTest, TheCompanyPagesBackWalksItsWebHistoryFirst) {
  standin::CommandOptions open;
  open.access = standin::Access::Public;
  platform.registerCommand(
      standin::Service::Content, "/company-walk/",
      [](const standin::CommandRequest& r) {
        const std::string next = r.path.find("first") != std::string::npos ? "second" : "third";
        return standin::Reply::raw("<html><body><p>" + r.path + "</p><a href=\"/company-walk/" + next +
                                       "\">下一页</a></body></html>",
                                   "text/html");
      },
      open);
  const std::string base = "http://127.0.0.1:" + std::to_string(standin::testPlatform().ports().content);
  auto page = std::make_shared<GroupApplicationAuthorizationViewController>(base + "/company-walk/first", "", false);
  page->setAppName("校车通");
  navigation->pushViewController(page, false);
  driver.settle();
  auto web = page->currentWebView();
  auto shows = [&](const char* path) {
    return kit::RunLoop::main().runUntil([&] { return web->pageText().find(path) != std::string::npos; }, 10.0);
  };
  ASSERT_TRUE(shows("/company-walk/first"));
  for (const char* next : {"/company-walk/second", "/company-walk/third"}) {
    ASSERT_TRUE(web->followLink("下一页"));
    ASSERT_TRUE(shows(next)) << web->pageText();
  }
  for (const char* back : {"/company-walk/second", "/company-walk/first"}) {
    ASSERT_TRUE(driver.tap(page->returnBtn()));
    ASSERT_TRUE(shows(back)) << web->pageText();
    EXPECT_EQ(navigation->topViewController(), page) << "left before the first page";
  }
  ASSERT_TRUE(driver.tap(page->returnBtn()));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  EXPECT_EQ(navigation->topViewController(), home);
  kit::testing::finishRequestsInFlight();
}

}  // namespace
}  // namespace hl::catalogue_test
