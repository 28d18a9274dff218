// What a user waits for on screen: signing in end to end (the tap on "登 录" to the
// frame drawn, against the stand-in platform in this process on ports the system
// picks), drawing a full screen (without encoding it), and scrolling a 1 000-row
// table (layout and drawing of every frame).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "QuietLog.h"
#include "Pair.h"
#include "account/LoginViewController.h"
#include "app/AppLaunchTestSupport.h"
#include "app/AppDelegate.h"
#include "app/SideslipViewController.h"
#include "app/StartAnimationView.h"
#include "app/ZQNavigationController.h"
#include "chat/IMServerManager.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/render/Renderer.h"
#include "kit/services/AnalyticsService.h"
#include "kit/services/PushService.h"
#include "kit/services/ServiceJournal.h"
#include "kit/services/ShareService.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/Window.h"
#include "platform/HttpConnctionManager.h"
#include "standin/LoginAccounts.h"
#include "standin/Platform.h"
#include "store/SqliteDataManager.h"

namespace {

// The app on a fresh sandbox of its own, launched as the platform launches it.
class UiBenchApp {
 public:
  UiBenchApp() {
    standin::testPlatform();  // before the request manager reads the addresses
    hl::HttpConnctionManager::sharedInstance();
    m_previousHome = kit::paths::home();
    m_home = (std::filesystem::temp_directory_path() / "hl-ui-bench-XXXXXX").string();
    if (!mkdtemp(m_home.data())) std::abort();
    bench::quietLog();
  }
  ~UiBenchApp() {
    quit();
    bench::restoreLog();
    kit::paths::setHome(m_previousHome);
    std::error_code ec;
    std::filesystem::remove_all(m_home, ec);
  }

  // A first launch on an empty sandbox: the guide, then the login form.
  void launch() {
    quit();
    std::error_code ec;
    std::filesystem::remove_all(m_home, ec);
    std::filesystem::create_directories(m_home, ec);
    kit::paths::setHome(m_home);
    standin::testPlatform().reset();
    m_delegate = hl::startApplication(kit::Json::object());
    kit::RunLoop::main().drain();
    m_driver.settle();
  }

  void quit() {
    if (!m_delegate) return;
    m_delegate.reset();
    hl::testing::resetAppServices();
    standin::testPlatform().releaseAllHeld();
    kit::RunLoop::main().reset();
    hl::SqliteDataManager::resetSharedInstance();
  }

  std::shared_ptr<hl::ZQNavigationController> navigation() const {
    return std::dynamic_pointer_cast<hl::ZQNavigationController>(m_delegate->window()->rootViewController());
  }
  std::shared_ptr<hl::LoginViewController> loginScreen() const {
    return std::dynamic_pointer_cast<hl::LoginViewController>(navigation()->viewControllers().front());
  }
  // The frame is on top of the navigation stack (its push has begun).
  bool framePushed() const {
    return std::dynamic_pointer_cast<hl::SideslipViewController>(navigation()->topViewController()) != nullptr;
  }
  // The frame has fully appeared (its push transition is over).
  bool frameShown() const {
    auto frame = std::dynamic_pointer_cast<hl::SideslipViewController>(navigation()->topViewController());
    return frame && frame->isVisible();
  }

  // Past the guide, the parent role picked, account and password typed.
  bool fillLoginForm(const std::string& account, const std::string& password) {
    auto login = loginScreen();
    if (!login) return false;
    if (login->animationView() && !login->animationView()->isHidden()) {
      if (!m_driver.scrollTo(login->animationView()->startAnimationScrollView(),
                             kit::Point{login->animationView()->startButton()->frame().minX(), 0}) ||
          !m_driver.tap(login->animationView()->startButton())) {
        return false;
      }
    }
    auto role = login->parentLoginSelectBtn();
    if (!role->isSelected() && !m_driver.tap(role)) return false;
    login->m_nameInput()->setText("");
    login->m_classIdInput()->setText("");
    bool typed = m_driver.typeText(login->m_nameInput(), account) && m_driver.typeText(login->m_classIdInput(), password);
    return typed && m_driver.tapEmptySpot(login->view());
  }

  kit::UIDriver& driver() { return m_driver; }

 private:
  std::string m_home, m_previousHome;
  std::shared_ptr<hl::AppDelegate> m_delegate;
  kit::UIDriver m_driver;
};

std::string uiBenchMilliseconds(double seconds) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
  return text;
}

// From the tap on the login button to the frame drawn: the login request, the
// records it leaves, the frame's set-up, its push transition (kTransitionDuration of
// it is the animation) and its first full drawing. The time to the push alone is
// recorded too.
void BM_SignInEndToEnd(benchmark::State& state) {
  UiBenchApp app;
  kit::render::Renderer renderer;
  std::vector<double> times, pushed;
  for (auto _ : state) {
    app.launch();
    if (!app.fillLoginForm(standin::accounts::kParentAccount, standin::accounts::kPassword)) {
      state.SkipWithError("the login form could not be filled");
      break;
    }
    auto start = std::chrono::steady_clock::now();
    double toPush = 0;
    double seconds = bench::timed([&] {
      app.driver().tap(app.loginScreen()->loginBtn());
      if (!app.driver().runUntil([&] { return app.framePushed(); }, 10.0)) return;
      toPush = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (!app.driver().runUntil([&] { return app.frameShown(); }, 10.0)) return;
      benchmark::DoNotOptimize(renderer.drawScreen());
    });
    if (!app.frameShown()) {
      state.SkipWithError("the frame did not come");
      break;
    }
    state.SetIterationTime(seconds);
    times.push_back(seconds);
    pushed.push_back(toPush);
  }
  app.quit();
  if (!times.empty()) {
    bench::recordFigure("sign-in end to end", uiBenchMilliseconds(bench::median(times)) +
                                                  " median from the tap to the frame drawn (" +
                                                  uiBenchMilliseconds(bench::median(pushed)) +
                                                  " to the frame pushed, then the push transition)");
  }
}
BENCHMARK(BM_SignInEndToEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// One full screen drawn, without encoding: the login form of a first launch.
void BM_DrawFullScreen(benchmark::State& state) {
  UiBenchApp app;
  app.launch();
  if (!app.fillLoginForm(standin::accounts::kParentAccount, standin::accounts::kPassword)) {
    state.SkipWithError("the login form could not be filled");
    return;
  }
  kit::render::Renderer renderer;
  std::vector<double> times, processor;
  for (auto _ : state) {
    double cpu = bench::threadSeconds();
    double seconds = bench::timed([&] { benchmark::DoNotOptimize(renderer.drawScreen()); });
    processor.push_back(bench::threadSeconds() - cpu);
    state.SetIterationTime(seconds);
    times.push_back(seconds);
  }
  app.quit();
  bench::recordFigure("full screen drawn", uiBenchMilliseconds(bench::median(times)) + " median wall, " +
                                               uiBenchMilliseconds(bench::median(processor)) +
                                               " processor (login form, 2x scale)");
}
BENCHMARK(BM_DrawFullScreen)->UseManualTime()->Unit(benchmark::kMillisecond);

// A plain list of 1 000 rows with a title and a detail line each.
class UiBenchRows : public kit::TableViewDataSource {
 public:
  int numberOfRowsInSection(kit::TableView&, int) override { return 1000; }
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) override {
    auto cell = table.dequeueReusableCell("row");
    if (!cell) cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Subtitle, "row");
    cell->textLabel()->setText("第 " + std::to_string(path.row + 1) + " 条 关于本周五家长会的通知");
    cell->detailTextLabel()->setText("各位家长：本周五下午三点在学校礼堂召开家长会，请准时参加。");
    return cell;
  }
};

// Scrolling it: each frame moves the list 24 points, lays it out (cells reused and
// filled) and draws the window.
void BM_ScrollTable1000Rows(benchmark::State& state) {
  auto window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
  auto table = std::make_shared<kit::TableView>(kit::Rect(0, 0, 320, 568));
  auto rows = std::make_shared<UiBenchRows>();
  table->setDataSource(rows);
  table->setRowHeight(60);
  window->addSubview(table);
  table->reloadData();
  window->layoutIfNeeded();
  kit::render::Renderer renderer;
  double y = 0;
  const double bottom = 1000 * 60 - 568;
  std::vector<double> times, processor;
  for (auto _ : state) {
    y = y + 24 > bottom ? 0 : y + 24;
    double cpu = bench::threadSeconds();
    double seconds = bench::timed([&] {
      table->setContentOffset(kit::Point{0, y});
      window->layoutIfNeeded();
      table->layoutIfNeeded();
      benchmark::DoNotOptimize(renderer.drawView(*window));
    });
    processor.push_back(bench::threadSeconds() - cpu);
    state.SetIterationTime(seconds);
    times.push_back(seconds);
  }
  bench::recordFigure("1000-row table scroll", uiBenchMilliseconds(bench::median(times)) + " median wall, " +
                                                   uiBenchMilliseconds(bench::median(processor)) +
                                                   " processor per frame (layout and drawing, 2x)");
}
BENCHMARK(BM_ScrollTable1000Rows)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
