/*
 * Plays short scripts through ScriptRunner against small screens built in the test process, then
 * checks what the views, recorded events, written pictures and failure texts say afterwards. The
 * steps reach the screen through process-wide objects (the application and its key window, the
 * main run loop, the screen registry, the pasteboard), so the fixtures reset the ones they use
 * around each test. The base fixture shows a form, a derived one pushes a reply screen for
 * keyboard and sheet tests, and a separate one sets a manual clock so that finger events can be
 * compared by exact time.
 */
#include "kit/sim/ScriptRunner.h"

#include <gtest/gtest.h>

#include <fstream>

#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/image/ImageCodec.h"
#include "kit/sim/DeveloperMenu.h"
#include "kit/sim/ScreenRegistry.h"
#include "kit/testing/UIDriver.h"
#include "kit/render/Renderer.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/LongPressGestureRecognizer.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"

namespace kit::sim {
namespace {

// A form: a field, a button that answers a second later, and a status label.
class FormScreen : public ViewController {
 public:
  void viewDidLoad() override {
    view()->setBackgroundColor(Color::whiteColor());
    field = std::make_shared<TextField>(Rect(20, 80, 280, 40));
    field->setPlaceholder("姓名");
    view()->addSubview(field);
    // The centre is x 20 + 280 / 2 = 160 and y 140 + 44 / 2 = 162. Tests tap this button by
    // position as "160 162", so moving or resizing it means changing them too.
    auto send = std::make_shared<Button>(Rect(20, 140, 280, 44));
    send->setTitle("发送");
    send->addAction(controlEvent::TouchUpInside, [this](Control&) {
      // The field is read when the timer fires, not at the tap, so text typed within that second
      // still reaches the greeting. With nothing typed the label becomes "你好，", which several
      // tests wait for.
      RunLoop::main().after(1.0, [this] { status->setText("你好，" + field->text()); });
    });
    view()->addSubview(send);
    status = std::make_shared<Label>(Rect(20, 200, 280, 30));
    view()->addSubview(status);
  }
  std::shared_ptr<TextField> field;
  std::shared_ptr<Label> status;
};

// A composer that leaves by popping itself once "确认" is tapped, as the app's do
// after a send.
class ScriptRunnerPoppingScreen : public ViewController {
 public:
  void viewDidLoad() override {
    view()->setBackgroundColor(Color::whiteColor());
    auto done = std::make_shared<Button>(Rect(20, 140, 280, 44));
    done->setTitle("确认");
    done->addAction(controlEvent::TouchUpInside, [this](Control&) {
      // The navigation controller here is the one the registry put the screen in. Popping leaves
      // only the empty first screen under it, and that is what has to end the presentation.
      if (auto navigation = navigationController()) navigation->popViewController(false);
    });
    view()->addSubview(done);
  }
};

// Writes down the life-cycle calls the application makes.
class LifeRecorder : public ApplicationDelegate {
 public:
  void willResignActive(Application&) override { events.push_back("resign"); }
  void didEnterBackground(Application&) override { events.push_back("background"); }
  void willEnterForeground(Application&) override { events.push_back("foreground"); }
  void didBecomeActive(Application&) override { events.push_back("active"); }
  std::vector<std::string> events;
};

// Gives each test a fresh form as the first screen of a navigation controller in the key window.
// Tests that need another screen push it onto that controller or add views over the form.
class ScriptRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The run loop, application and registry outlive a test. Timers, windows or screen names left
    // by an earlier one would otherwise show up here, for example in the exact list of names() one
    // test compares.
    RunLoop::main().reset();
    Application::shared().reset();
    ScreenRegistry::shared().clear();
    screen = std::make_shared<FormScreen>();
    window = std::make_shared<Window>();
    window->setRootViewController(std::make_shared<NavigationController>(screen));
    // The runner looks its window up through the application for each step, so without a key
    // window the steps would have nothing to act on.
    window->makeKeyAndVisible();
    // Only the path is made here; the runner creates the directory itself when a shot is taken.
    shots = paths::tmp() + "/shots";
  }
  void TearDown() override {
    // A test may end with its alert still up, as the tab test does. It is taken down here so that
    // it cannot cover the next test's form.
    AlertView::removeAll();
    ScreenRegistry::shared().clear();
    Application::shared().reset();
  }

  std::shared_ptr<FormScreen> screen;
  std::shared_ptr<Window> window;
  std::string shots;
};

// The expect-not has no limit and so gets no waiting time: right after the tap the greeting is
// still a second away, and the step passes. The expect that follows has 2 seconds, enough for the
// timer to fire.
TEST_F(ScriptRunnerTest, TapsTypesWaitsOnTheClockAndShoots) {
  ScriptRunner runner(shots);
  ScriptResult result = runner.run(
      "# a comment\n"
      "tap 姓名\n"
      "type 小明\n"
      "tap 发送\n"
      "expect-not 你好，小明\n"
      "expect 你好，小明 2\n"
      "shoot form\n");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(screen->field->text(), "小明");
  // The script says "form" without an extension, so the runner appends ".png" before it writes the
  // file and records the path.
  ASSERT_EQ(result.shots, std::vector<std::string>{shots + "/form.png"});
  std::ifstream in(result.shots[0], std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto info = image::probe(bytes);
  ASSERT_TRUE(info);
  // Twice 320 by 568, the size in points that full-screen views have in these tests. The runner
  // was given no render options, so its defaults decide the scale.
  EXPECT_EQ(info->width, 640);
  EXPECT_EQ(info->height, 1136);
}

// expect-not with a time limit waits for the text to go, and fails when it stays; a
// text that holds a space and a number is not a limit.
TEST_F(ScriptRunnerTest, ExpectNotWithALimitWaitsForTheTextToGo) {
  struct Case {
    const char* script;
    bool ok;
  };
  // A trailing word is a limit only when the whole of it parses as seconds. For "1x" the number
  // parser stops at the x, so the entire argument stays the text to look for; no view shows it and
  // the step passes at once.
  const Case cases[] = {
      {"expect-not 请稍候 3\n", true},   // goes after 1 s
      {"expect-not 请稍候 0.5\n", false},  // still there at 0.5 s
      {"expect-not 请稍候\n", false},      // there now
      {"expect-not 请稍候 1x\n", true},  // "请稍候 1x" is never shown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    screen->status->setText("请稍候");
    RunLoop::main().after(1.0, [this] { screen->status->setText(""); });
    ScriptRunner runner(shots);
    ScriptResult result = runner.run(c.script);
    EXPECT_EQ(result.ok, c.ok) << result.failure;
    // All cases but the first end before their one-second timer is due. Moving the clock on by 2
    // seconds fires it here; left pending, it would clear the text in the middle of the next case.
    RunLoop::main().advance(2.0);
  }
}

// Typing into a secure field is echoed masked; other typing as written.
TEST_F(ScriptRunnerTest, TypingIntoASecureFieldIsEchoedMasked) {
  std::vector<std::string> lines;
  log::setSink([&](const std::string& line) { lines.push_back(line); });
  ScriptRunner runner(shots);
  ScriptResult plain = runner.run("tap 姓名\ntype 小明\n");
  screen->field->setSecureTextEntry(true);
  // Emptied so that the field's final text comes from the second run alone.
  screen->field->setText("");
  // The last step is meant to fail, so that there is a failure text to search for the password; it
  // lists the texts on screen, which must not give the field away either. The limit of 0 spares
  // the default wait of 10 seconds.
  ScriptResult secret = runner.run("tap 姓名\ntype 123456\ntype 789\nexpect nothing-here 0\n");
  // The sink holds a reference to the local vector, so it is removed before the first ASSERT,
  // which leaves the function when it fails.
  log::setSink({});
  ASSERT_TRUE(plain.ok) << plain.failure;
  EXPECT_FALSE(secret.ok);
  // The two type steps add to each other: "123456", then "789" after it. The typing is whole even
  // though its echo is masked.
  EXPECT_EQ(screen->field->text(), "123456789");
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  EXPECT_NE(all.find("script: 2: type 小明"), std::string::npos) << all;
  EXPECT_NE(all.find("script: 2: type ******"), std::string::npos) << all;
  EXPECT_NE(all.find("script: 3: type ******"), std::string::npos) << all;
  EXPECT_EQ(all.find("123456"), std::string::npos) << all;
  EXPECT_EQ(all.find("789"), std::string::npos) << all;
  EXPECT_EQ(secret.failure.find("123456"), std::string::npos);
}

TEST_F(ScriptRunnerTest, TheFirstFailingStepStopsTheRunAndIsNamed) {
  struct Case {
    const char* script;
    const char* failure;  // the start of the failure text
  };
  // In the first case the greeting would match, since expect accepts a longer text, but it comes
  // after 1 second and the limit is 0.5. The shoot behind it must not run, which the empty list of
  // shots confirms.
  const Case cases[] = {
      {"tap 发送\nexpect 你好 0.5\nshoot never\n", "line 2: expect 你好 0.5: not on screen"},
      {"\n\ntap 没有\n", "line 3: tap 没有: not on screen (shown: "},
      {"type abc\n", "line 1: type abc: no text input has the focus"},
      {"fly away\n", "line 1: fly away: unknown step"},
      {"wait soon\n", "line 1: wait soon: not a number of seconds"},
      {"shoot ../escape\n", "line 1: shoot ../escape: a shot needs a plain file name"},
      {"open Nothing\n", "line 1: open Nothing: no such screen"},
  };
  for (const auto& c : cases) {
    ScriptRunner runner(shots);
    ScriptResult result = runner.run(c.script);
    EXPECT_FALSE(result.ok) << c.script;
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // "begins with". The rest of the text, such as the list of shown texts, is left open.
    EXPECT_EQ(result.failure.rfind(c.failure, 0), 0u) << result.failure;
    EXPECT_TRUE(result.shots.empty());
  }
  ScriptRunner runner(shots);
  EXPECT_EQ(runner.runFile(shots + "/missing.script").failure.rfind("line 0: cannot read", 0), 0u);
}

// expect-copied reads what a copy left on the pasteboard: the text a "复制" tapped put
// there passes, any other text fails naming what is there.
TEST_F(ScriptRunnerTest, ExpectCopiedComparesThePasteboardWithTheText) {
  auto copy = std::make_shared<Button>(Rect(20, 260, 280, 44));
  copy->setTitle("复制");
  copy->addAction(controlEvent::TouchUpInside, [](Control&) { Pasteboard::generalPasteboard().setString("春游 9:00"); });
  screen->view()->addSubview(copy);
  ScriptRunner runner(shots);
  ScriptResult result = runner.run("tap 复制\nexpect-copied 春游 9:00\n");
  ASSERT_TRUE(result.ok) << result.failure;
  // The comparison is exact, so "春游" fails although the copied text begins with it. With no
  // argument the step is refused before the pasteboard is looked at.
  const struct {
    const char* script;
    const char* failure;
  } cases[] = {{"expect-copied 春游\n", "the pasteboard holds \"春游 9:00\""}, {"expect-copied\n", "nothing to expect"}};
  for (const auto& c : cases) {
    result = runner.run(c.script);
    EXPECT_FALSE(result.ok) << c.script;
    EXPECT_NE(result.failure.find(c.failure), std::string::npos) << result.failure;
  }
}

// No view shows "立即体验", so tap-if passes without touching anything. The point 160 162 is the
// middle of the send button, and with an empty field its reply is "你好，" alone.
TEST_F(ScriptRunnerTest, TapIfSkipsWhatIsNotShownAndTapAtHitsAPoint) {
  ScriptRunner runner(shots);
  ScriptResult result = runner.run("tap-if 立即体验\ntap-at 160 162\nexpect 你好， 2\n");
  EXPECT_TRUE(result.ok) << result.failure;
}

// The content is 960 / 320 = 3 pages wide and the pager lies over the whole form, so the finger
// lands on it. Each drag of 200 points turns one page, and two of them end at offset 2 * 320 =
// 640.
TEST_F(ScriptRunnerTest, DragTurnsThePageOfAPagingScrollViewUnderTheFinger) {
  auto pager = std::make_shared<ScrollView>(Rect(0, 0, 320, 568));
  pager->setPagingEnabled(true);
  pager->setContentSize(Size{960, 568});
  screen->view()->addSubview(pager);
  ScriptRunner runner(shots);
  ScriptResult result = runner.run("drag 160 300 -200 0\ndrag 160 300 -200 0\n");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(pager->contentOffset().x, 640);
  // Two of the four numbers are missing, so the step is refused before a finger goes down.
  EXPECT_FALSE(runner.run("drag 160 300\n").ok);
}

TEST_F(ScriptRunnerTest, APagerNotAWholeNumberOfPagesWideReachesItsLastPage) {
  // 420 points in a 320-point pager: the last page ends at the content's edge.
  auto pager = std::make_shared<ScrollView>(Rect(0, 0, 320, 568));
  pager->setPagingEnabled(true);
  pager->setContentSize(Size{420, 568});
  screen->view()->addSubview(pager);
  ScriptRunner runner(shots);
  // Paging has to end at the same offsets whether or not the view bounces; the offset is put back
  // to 0 so that both passes start on the first page.
  for (bool bounces : {true, false}) {
    SCOPED_TRACE(bounces);
    pager->setBounces(bounces);
    pager->setContentOffset({0, 0});
    // Sixty points is more than half of the 100 that can be scrolled, yet the pager returns to the
    // start. It takes the 200-point drag, more than half of the 320-point page, to reach the last
    // page at 420 - 320 = 100.
    ASSERT_TRUE(runner.run("drag 160 300 -60 0\n").ok);
    EXPECT_EQ(pager->contentOffset().x, 0);
    ASSERT_TRUE(runner.run("drag 160 300 -200 0\n").ok);
    EXPECT_EQ(pager->contentOffset().x, 100);
    ASSERT_TRUE(runner.run("drag 160 300 200 0\n").ok);
    EXPECT_EQ(pager->contentOffset().x, 0);
  }
}

TEST_F(ScriptRunnerTest, BackgroundAndForegroundPlayTheUserLeavingAndComingBack) {
  struct Case {
    const char* script;
    std::vector<std::string> events;
  };
  // The second case repeats each step and expects the same four events, so a step that changes
  // nothing must report nothing. The last one comes back without having left and expects none.
  const Case cases[] = {
      {"background\nforeground\n", {"resign", "background", "foreground", "active"}},
      {"background\nbackground\nforeground\nforeground\n", {"resign", "background", "foreground", "active"}},
      {"background\n", {"resign", "background"}},
      {"foreground\n", {}},
  };
  for (const auto& c : cases) {
    auto recorder = std::make_shared<LifeRecorder>();
    Application::shared().setDelegate(recorder);
    // The third case leaves the application in the background, while the fourth relies on starting
    // active. Launching anew for each case provides that.
    Application::shared().launch();
    // Drops whatever the launch itself recorded, so that only the script's own events are
    // compared.
    recorder->events.clear();
    ScriptRunner runner(shots);
    ScriptResult result = runner.run(c.script);
    EXPECT_TRUE(result.ok) << result.failure;
    EXPECT_EQ(recorder->events, c.events) << c.script;
  }
  // The screen still answers after a return from the background.
  ScriptRunner runner(shots);
  EXPECT_TRUE(runner.run("background\nforeground\ntap 发送\nexpect 你好， 2\n").ok);
}

TEST_F(ScriptRunnerTest, RegisteredScreensOpenByNameAndTheMenuListsThem) {
  ScreenRegistry::shared().add("FormScreen", [] { return std::make_shared<FormScreen>(); });
  ScreenRegistry::shared().add("Other", [] { return std::make_shared<ViewController>(); });
  // The registry keeps its entries in a vector, so the names come back in the order they were
  // added and not sorted.
  EXPECT_EQ(ScreenRegistry::shared().names(), (std::vector<std::string>{"FormScreen", "Other"}));

  ASSERT_TRUE(DeveloperMenu::present());
  UIDriver driver;
  driver.settle();
  EXPECT_TRUE(driver.findByText("Other"));
  ASSERT_TRUE(driver.tapText("FormScreen"));
  // Gives the menu time to go and the chosen screen time to come up before the controllers are
  // looked at.
  driver.advance(1);
  // The menu made way for the chosen screen, shown in a navigation controller.
  auto top = window->topViewController();
  // No container was set on the registry, so the opened screen gets the plain navigation
  // controller. The form is its top screen, over the empty first one.
  auto navigation = std::dynamic_pointer_cast<NavigationController>(top);
  ASSERT_TRUE(navigation);
  EXPECT_TRUE(std::dynamic_pointer_cast<FormScreen>(navigation->topViewController()));
  // The screen is presented over the app and not pushed into it, so the app's own root stays as it
  // was underneath.
  EXPECT_NE(top, window->rootViewController());
  // "回到应用" closes the menu and every screen it opened.
  ASSERT_TRUE(DeveloperMenu::present());
  driver.settle();
  ASSERT_TRUE(driver.tapText("回到应用"));
  driver.advance(1);
  EXPECT_EQ(window->topViewController(), window->rootViewController());

  // A screen that pops itself (a composer after its send) takes its presentation
  // down: the app is back where the screen was opened.
  ScreenRegistry::shared().add("Popping", [] { return std::make_shared<ScriptRunnerPoppingScreen>(); });
  // Opened straight through the registry this time, so the menu has no part in how the
  // presentation ends.
  ASSERT_TRUE(ScreenRegistry::shared().open("Popping"));
  driver.advance(1);
  ASSERT_NE(window->topViewController(), window->rootViewController());
  ASSERT_TRUE(driver.tapText("确认"));
  driver.advance(1);
  EXPECT_EQ(window->topViewController(), window->rootViewController());
}

// An open alert lies over the screen: a tap by position goes to it, never to the
// screen below its dimming, and a tap by text on the screen below fails.
TEST_F(ScriptRunnerTest, AnOpenAlertTakesTapsByPositionAndCoversTapsByText) {
  std::vector<int> clicked;
  // The delegate is left empty; the completion below collects the clicked button's index instead.
  auto alert = std::make_shared<AlertView>("提示", "确定要离开吗？", std::weak_ptr<AlertViewDelegate>(), "取消",
                                           std::vector<std::string>{"确定"});
  alert->setCompletion([&](AlertView&, int index) { clicked.push_back(index); });
  alert->show();
  UIDriver driver;
  driver.settle();
  ScriptRunner runner(shots);

  ScriptResult covered = runner.run("tap 发送\n");
  EXPECT_FALSE(covered.ok);
  EXPECT_NE(covered.failure.find("behind an open alert"), std::string::npos) << covered.failure;
  EXPECT_NE(covered.failure.find("确定要离开吗？"), std::string::npos) << covered.failure;

  // (160, 162) is the form's send button; the alert's dimming takes the tap.
  ScriptResult onDimming = runner.run("tap-at 160 162\nadvance 2\n");
  EXPECT_TRUE(onDimming.ok) << onDimming.failure;
  EXPECT_EQ(screen->status->text(), "");
  EXPECT_TRUE(alert->isVisible());
  EXPECT_TRUE(clicked.empty());

  // The alert's "确定" by its position on screen.
  std::shared_ptr<View> ok;
  // Searches the alert's own window, so a button of the form could not be picked by mistake.
  for (auto& button : UIDriver(alert->alertWindow()).findAllOf<Button>())
    if (button->currentTitle() == "确定") ok = button;
  ASSERT_TRUE(ok);
  // Converting to no view gives window coordinates, which is what tap-at takes.
  Rect frame = ok->convertRect(ok->bounds(), nullptr);
  // Once the alert is gone the same "tap 发送" that failed above works again, so the cover is shown
  // to end with the alert.
  ScriptResult closed = runner.run("tap-at " + std::to_string(frame.midX()) + " " + std::to_string(frame.midY()) +
                                   "\nexpect-not 确定要离开吗？\ntap 发送\nexpect 你好， 2\n");
  EXPECT_TRUE(closed.ok) << closed.failure;
  // The cancel button is index 0, so "确定", the first of the other titles, is 1.
  EXPECT_EQ(clicked, std::vector<int>{1});
  EXPECT_FALSE(alert->isVisible());
}

// A screen that shows its own bar in place of the tab bar controller's.
class OwnBarTabs : public TabBarController {
 public:
  void viewDidLoad() override {
    // The base class sets itself up first; its bar is then hidden and the buttons below stand in
    // for it.
    TabBarController::viewDidLoad();
    tabBar()->setHidden(true);
    for (int i = 0; i < 3; ++i) {
      auto button = std::make_shared<Button>(Rect(i * 100, 520, 100, 48));
      button->setTitle("自" + std::to_string(i));
      button->addAction(controlEvent::TouchUpInside, [this, i](Control&) {
        taps.push_back(i);
        if (i != 2) setSelectedIndex(i);  // the last tab refuses, as a tourist's would
      });
      view()->addSubview(button);
      buttons.push_back(button);
    }
  }
  // The runner's tab step asks this method for the view to tap, so overriding it is what makes
  // "tab N" work with a custom bar. Null for an index out of range becomes the step's "no such
  // tab". The buttons exist only once the view has loaded.
  std::shared_ptr<View> tabButton(int index) override {
    return index >= 0 && index < static_cast<int>(buttons.size()) ? buttons[static_cast<std::size_t>(index)]
                                                                   : nullptr;
  }
  std::vector<std::shared_ptr<Button>> buttons;
  std::vector<int> taps;
};

// A container that shows a child controller's view inside its own, as a side menu does.
class SideContainer : public ViewController {
 public:
  explicit SideContainer(std::shared_ptr<ViewController> main) : m_main(std::move(main)) {}
  void viewDidLoad() override {
    auto menu = std::make_shared<Label>(Rect(0, 0, 320, 40));
    menu->setText("菜单");
    view()->addSubview(menu);
    addChildViewController(m_main);
    // The child's view takes the full bounds and is added after the menu label, so it lies over
    // it. The child hears of the move last, when its view is already in place.
    m_main->view()->setFrame(view()->bounds());
    view()->addSubview(m_main->view());
    m_main->didMoveToParentViewController(this);
  }

 private:
  std::shared_ptr<ViewController> m_main;
};

// The number of pages is what the "there are 3" in the tab step's failure text counts.
std::vector<std::shared_ptr<ViewController>> scriptTabPages(int count) {
  std::vector<std::shared_ptr<ViewController>> pages;
  for (int i = 0; i < count; ++i) {
    auto page = std::make_shared<ViewController>();
    page->setTitle("页" + std::to_string(i));
    pages.push_back(page);
  }
  return pages;
}

TEST_F(ScriptRunnerTest, TabTapsTheBarOnScreenInsideAContainerAndItsOwnBar) {
  // The platform's bar, inside a container inside the window's navigation controller.
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers(scriptTabPages(3));
  auto navigation = std::dynamic_pointer_cast<NavigationController>(window->rootViewController());
  navigation->pushViewController(std::make_shared<SideContainer>(tabs), false);
  UIDriver().settle();
  ScriptRunner runner(shots);
  ScriptResult result = runner.run("tab 2\n");
  EXPECT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(tabs->selectedIndex(), 2);

  // A bar of the screen's own: its buttons take the taps, refusals included.
  auto own = std::make_shared<OwnBarTabs>();
  own->setViewControllers(scriptTabPages(3));
  // Pushed over the first container, so the bar on screen, and with it the target of the tab
  // steps, is now the custom one.
  navigation->pushViewController(std::make_shared<SideContainer>(own), false);
  UIDriver().settle();
  result = runner.run("tab 1\ntab 2\n");
  EXPECT_TRUE(result.ok) << result.failure;
  // Both buttons were tapped, but the last one does not change the selection, so it stays at 1.
  // The tab step reports a tap that was delivered, not a tab that was selected.
  EXPECT_EQ(own->taps, (std::vector<int>{1, 2}));
  EXPECT_EQ(own->selectedIndex(), 1);

  struct Case {
    const char* script;
    const char* failure;
  };
  // With three tabs the valid numbers are 0 to 2. A negative number is turned away before the
  // controller is asked, and "one" is no number at all.
  const Case cases[] = {
      {"tab 3\n", "line 1: tab 3: no such tab (there are 3, from 0)"},
      {"tab -1\n", "line 1: tab -1: no such tab"},
      {"tab one\n", "line 1: tab one: not a tab number"},
  };
  for (const auto& c : cases) {
    result = runner.run(c.script);
    EXPECT_EQ(result.failure.rfind(c.failure, 0), 0u) << result.failure;
  }
  // The buttons' superview is the tab controller's whole view, and with that hidden no tab bar
  // controller is found. Hiding just the buttons further down leaves the controller on screen,
  // which gives the other failure text.
  own->buttons[0]->superview()->setHidden(true);
  EXPECT_EQ(runner.run("tab 0\n").failure, "line 1: tab 0: no tab bar on screen");
  own->view()->setHidden(false);
  for (auto& b : own->buttons) b->setHidden(true);
  EXPECT_EQ(runner.run("tab 0\n").failure, "line 1: tab 0: the tab bar is not shown");
  for (auto& b : own->buttons) b->setHidden(false);

  auto alert = std::make_shared<AlertView>("提示", "稍等", std::weak_ptr<AlertViewDelegate>(), "好");
  alert->show();
  result = runner.run("tab 0\n");
  EXPECT_NE(result.failure.find("behind an open alert"), std::string::npos) << result.failure;
  // The refused step asked for tab 0, so a selection still at 1 shows that the tap was not
  // delivered.
  EXPECT_EQ(own->selectedIndex(), 1);
}


// A reply screen: a field at the top, a note that a long press opens a sheet, a list
// under them that fills the rest (a few rows, then the list's own background) and a
// send button along the bottom where the keyboard comes up. A touch on the screen
// itself puts the keyboard away.
class ScriptKeyboardScreen : public ViewController, public TableViewDataSource {
 public:
  void viewDidLoad() override {
    view()->setBackgroundColor(Color::whiteColor());
    // Nothing of the screen's own background shows between its parts.
    field = std::make_shared<TextField>(Rect(0, 64, 320, 46));
    field->setPlaceholder("回复");
    field->setReturnKeyType(ReturnKeyType::Send);
    field->addAction(controlEvent::EditingDidEndOnExit, [this](Control&) { returns.push_back(field->text()); });
    view()->addSubview(field);
    note = std::make_shared<Label>(Rect(0, 110, 320, 50));
    note->setText("长按这里");
    note->setUserInteractionEnabled(true);
    note->addGestureRecognizer(std::make_shared<LongPressGestureRecognizer>([this](GestureRecognizer& r) {
      // The recognizer can report further states of the same press; acting on the first one alone
      // opens a single sheet.
      if (r.state() != GestureState::Began) return;
      auto sheet = std::make_shared<ActionSheet>("选择操作", std::weak_ptr<ActionSheetDelegate>(), "取消", "",
                                                 std::vector<std::string>{"复制", "转发"});
      sheet->setCompletion([this](ActionSheet& shown, int index) { picked.push_back(shown.buttonTitleAtIndex(index)); });
      sheet->showInView(view());
    }));
    view()->addSubview(note);
    list = std::make_shared<TableView>(Rect(0, 160, 320, 340));
    // shared_from_this needs the controller to be owned by a shared_ptr already, so the screen has
    // to be created with make_shared. The cast then gives the data source side of the same object.
    list->setDataSource(std::dynamic_pointer_cast<TableViewDataSource>(shared_from_this()));
    view()->addSubview(list);
    send = std::make_shared<Button>(Rect(0, 500, 320, 68));
    send->setTitle("发作业");
    send->addAction(controlEvent::TouchUpInside, [this](Control&) { ++sends; });
    view()->addSubview(send);
  }
  // Two rows are far too few to fill the 340-point list, which leaves background below them.
  int numberOfRowsInSection(TableView&, int) override { return 2; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath& indexPath) override {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
    cell->textLabel()->setText("第" + std::to_string(indexPath.row + 1) + "行");
    return cell;
  }
  // A touch that reaches the controller ends editing, and this is how tap-empty gets the keyboard
  // to go away.
  void touchesBegan(const Touch&) override { view()->endEditing(true); }

  std::shared_ptr<TextField> field;
  std::shared_ptr<Label> note;
  std::shared_ptr<TableView> list;
  std::shared_ptr<Button> send;
  int sends = 0;
  std::vector<std::string> returns;
  std::vector<std::string> picked;
};

class ScriptKeyboardTest : public ScriptRunnerTest {
 protected:
  void SetUp() override {
    ScriptRunnerTest::SetUp();
    keys = std::make_shared<ScriptKeyboardScreen>();
    auto navigation = std::dynamic_pointer_cast<NavigationController>(window->rootViewController());
    navigation->pushViewController(keys, false);
    UIDriver().settle();
  }
  void TearDown() override {
    // Sheets go first, while the application that shows them is still set up; the base fixture
    // resets it afterwards.
    ActionSheet::removeAll();
    ScriptRunnerTest::TearDown();
  }
  // The middle of a key on screen: a letter, or " " for space, "" for delete, "\n"
  // for return.
  static Point keyOnScreen(const std::string& which) {
    // The keys are laid out from the keyboard's own top left corner, so the origin of its frame is
    // added to get a point in the window.
    const Rect frame = Keyboard::shownFrame();
    for (const Keyboard::Key& key : Keyboard::keys(frame.size)) {
      // Return and delete are recognised by kind, the others by their text. The empty string is
      // tested before any text is compared, so it can mean nothing but delete.
      const bool match = which == "\n"  ? key.kind == Keyboard::KeyKind::Return
                         : which.empty() ? key.kind == Keyboard::KeyKind::Delete
                                         : key.kind != Keyboard::KeyKind::Numbers && key.text == which;
      if (match) return {frame.x() + key.frame.midX(), frame.y() + key.frame.midY()};
    }
    // ADD_FAILURE marks the test as failed but goes on, which a function returning a value needs;
    // the caller then gets the point 0, 0.
    ADD_FAILURE() << "no key " << which;
    return {};
  }
  bool tapKey(UIDriver& driver, const std::string& which) {
    return driver.tapAt(window, keyOnScreen(which));
  }

  std::shared_ptr<ScriptKeyboardScreen> keys;
};

TEST_F(ScriptKeyboardTest, TheKeysTypeIntoTheFocusedFieldAndNothingUnderThemIsTouched) {
  UIDriver driver;
  const Point overSend = keyOnScreen("\n");
  // The test means something only if a key and the send button share a spot. The button starts at
  // y 500 and spans the full width, so this check is enough.
  ASSERT_GE(overSend.y, 500) << "the return key lies over the send button";
  // With the keyboard down, the same spot is the send button's.
  ASSERT_TRUE(driver.tapAt(window, overSend));
  EXPECT_EQ(keys->sends, 1);

  ASSERT_TRUE(driver.tap(keys->field));
  ASSERT_TRUE(Keyboard::isVisible());
  // The keys give "hi ok", delete takes the k away and n makes it "hi on".
  for (const char* key : {"h", "i", " ", "o", "k", "", "n"}) ASSERT_TRUE(tapKey(driver, key)) << key;
  EXPECT_EQ(keys->field->text(), "hi on");
  // The driver's tap returns false but does put its finger down, and the space bar lies there, so
  // the text gains a space.
  EXPECT_FALSE(driver.tap(keys->send)) << "the keys cover the button";
  EXPECT_EQ(keys->field->text(), "hi on ") << "the finger fell on the space bar";
  EXPECT_EQ(keys->sends, 1) << "nothing under the keys is touched";

  // A script's finger is the same finger.
  ScriptRunner runner(shots);
  const Point a = keyOnScreen("a");
  ScriptResult typed = runner.run("tap-at " + std::to_string(a.x) + " " + std::to_string(a.y) + "\n");
  EXPECT_TRUE(typed.ok) << typed.failure;
  EXPECT_EQ(keys->field->text(), "hi on a");
  // Unlike the driver's tap above, the script step checks for the keyboard before it touches
  // anything, so the field's text stays as it was.
  ScriptResult covered = runner.run("tap 发作业\n");
  EXPECT_FALSE(covered.ok);
  EXPECT_EQ(covered.failure, "line 1: tap 发作业: behind the keyboard");
  EXPECT_EQ(keys->field->text(), "hi on a");

  // Return is the field's return key (which puts this field's keyboard away).
  ASSERT_TRUE(tapKey(driver, "\n"));
  EXPECT_EQ(keys->returns, std::vector<std::string>{"hi on a"});
  EXPECT_EQ(keys->sends, 1);
}

TEST_F(ScriptKeyboardTest, ASheetOpenedWithTheKeyboardUpShowsAboveItAndTakesTheTaps) {
  UIDriver driver;
  ASSERT_TRUE(driver.tap(keys->field));
  ASSERT_TRUE(Keyboard::isVisible());
  render::Renderer renderer;
  render::Options options;
  // At scale 1 a pixel has the same coordinates as its point, so a position in the window can be
  // used to read the picture.
  options.scale = 1;
  const render::Picture before = renderer.drawScreen(options);

  ASSERT_TRUE(driver.longPress(keys->note));
  ASSERT_EQ(driver.actionSheets().size(), 1u);
  // The sheet's buttons lie over the keys and are drawn over them.
  std::shared_ptr<Button> copy;
  for (auto& button : UIDriver(driver.actionSheets().front()->sheetWindow()).findAllOf<Button>())
    if (button->currentTitle() == "复制") copy = button;
  ASSERT_TRUE(copy);
  const Rect onScreen = copy->convertRect(copy->bounds(), nullptr);
  // Makes sure the button really overlaps the keyboard; otherwise the pixel and the tap below
  // would prove nothing about which of the two is on top.
  ASSERT_TRUE(Keyboard::shownFrame().contains({onScreen.midX(), onScreen.midY()}));
  const render::Picture after = renderer.drawScreen(options);
  const int x = static_cast<int>(onScreen.minX()) + 4, y = static_cast<int>(onScreen.midY());
  EXPECT_NE(before.pixel(x, y), after.pixel(x, y)) << "the sheet is drawn over the keys";

  // A finger there is the sheet's: the button, not a key.
  ScriptRunner runner(shots);
  ScriptResult result =
      runner.run("tap-at " + std::to_string(onScreen.midX()) + " " + std::to_string(onScreen.midY()) + "\n");
  EXPECT_TRUE(result.ok) << result.failure;
  // The title arrives once and the field stays empty, so the tap went to the sheet and no key
  // typed.
  EXPECT_EQ(keys->picked, std::vector<std::string>{"复制"});
  EXPECT_EQ(keys->field->text(), "");
  EXPECT_TRUE(driver.actionSheets().empty());
}

TEST_F(ScriptKeyboardTest, TapEmptyTouchesTheListsBackgroundAndPutsTheKeyboardAway) {
  UIDriver driver;
  ASSERT_TRUE(driver.tap(keys->field));
  ASSERT_TRUE(Keyboard::isVisible());
  ScriptRunner runner(shots);
  ScriptResult result = runner.run("tap-empty\n");
  EXPECT_TRUE(result.ok) << result.failure;
  EXPECT_FALSE(Keyboard::isVisible());
  // Together with the two checks below, shows that the finger met none of the button, the note or
  // a row on its way to closing the keyboard.
  EXPECT_EQ(keys->sends, 0);
  EXPECT_TRUE(keys->picked.empty());
  EXPECT_FALSE(keys->list->indexPathForSelectedRow()) << "no row was touched";
}

}  // namespace
}  // namespace kit::sim

namespace kit::sim {
namespace {

// A talk button that writes down the finger's events, and an image picker's owner.
class HoldScreen : public ViewController, public ImagePickerControllerDelegate {
 public:
  void viewDidLoad() override {
    talk = std::make_shared<Button>(Rect(20, 300, 280, 44));
    talk->setTitle("按住 说话");
    for (auto [event, name] : {std::pair{controlEvent::TouchDown, "down"}, std::pair{controlEvent::TouchUpInside, "up"},
                               std::pair{controlEvent::TouchDragExit, "exit"},
                               std::pair{controlEvent::TouchUpOutside, "up-outside"}}) {
      // Each handler takes its own copy of the name, since the loop variable is gone by the time a
      // finger arrives.
      talk->addAction(event, [this, name = std::string(name)](Control&) {
        events.push_back(name + "@" + std::to_string(RunLoop::main().now() - started));
      });
    }
    view()->addSubview(talk);
    bubble = std::make_shared<Label>(Rect(20, 100, 280, 60));
    bubble->setText("气泡");
    bubble->setUserInteractionEnabled(true);
    bubble->addGestureRecognizer(std::make_shared<LongPressGestureRecognizer>([this](GestureRecognizer& press) {
      if (press.state() == GestureState::Began)
        events.push_back("press@" + std::to_string(RunLoop::main().now() - started));
    }));
    view()->addSubview(bubble);
  }
  void didFinishPickingMediaWithInfo(ImagePickerController& picker, const MediaInfo& info) override {
    // The runner fills the original and the edited image with the same picture, so either would do
    // here.
    picked = info.editedImage;
    picker.dismissViewController(false);
  }
  std::shared_ptr<Button> talk;
  std::shared_ptr<Label> bubble;
  std::vector<std::string> events;
  double started = 0;
  ImagePtr picked;
};

// Runs on a manual clock: the runner then moves time by exactly the seconds a step names instead
// of waiting, so holds take no real time and their moments can be compared as text.
class ScriptHoldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().reset();
    // Set after the reset and before the window is built, so that whatever the window schedules
    // runs on the manual clock as well.
    RunLoop::main().setManualClock(true);
    Application::shared().reset();
    screen = std::make_shared<HoldScreen>();
    window = std::make_shared<Window>();
    window->setRootViewController(std::make_shared<NavigationController>(screen));
    window->makeKeyAndVisible();
    screen->started = RunLoop::main().now();
  }
  void TearDown() override {
    Application::shared().reset();
    // The run loop is shared by the whole process, so the real clock is put back for the tests
    // that follow.
    RunLoop::main().setManualClock(false);
    RunLoop::main().reset();
  }
  std::shared_ptr<HoldScreen> screen;
  std::shared_ptr<Window> window;
};

TEST_F(ScriptHoldTest, HoldKeepsTheFingerDownForItsTimeAndHoldOutSlidesOffBeforeLifting) {
  ScriptRunner runner(paths::tmp() + "/shots");
  ScriptResult result = runner.run("hold 按住 说话 2\nhold-out 按住 说话 1.5\n");
  ASSERT_TRUE(result.ok) << result.failure;
  // The first hold runs from 0 to 2, and the second starts at once and lasts until 2 + 1.5 = 3.5.
  // Sliding off takes no clock time, so leaving the button and lifting carry the same moment.
  const std::vector<std::string> expected = {"down@0.000000", "up@2.000000", "down@2.000000", "exit@3.500000",
                                             "up-outside@3.500000"};
  EXPECT_EQ(screen->events, expected);
  // The title itself holds a blank, and the seconds are cut off at the last one. The first line
  // therefore ends in a word where a number is needed, the second names a text not on screen, and
  // the third has no text.
  for (const char* bad : {"hold 按住 说话", "hold 没有 2", "hold-out 2"}) {
    EXPECT_FALSE(ScriptRunner(paths::tmp() + "/shots").run(bad).ok) << bad;
  }
}

TEST_F(ScriptHoldTest, HoldsGoThroughTheWindowsTouchesWhereverTheFingerIs) {
  ScriptRunner runner(paths::tmp() + "/shots");
  // On the button's spot; a hold too short for the bubble's long press, then one long enough.
  window->layoutPass();
  // The middle of the 280 by 44 button in its own coordinates.
  const Point spot = screen->talk->convertToWindow({140, 22});
  const std::string at = std::to_string(spot.x) + " " + std::to_string(spot.y);
  ScriptResult result = runner.run("hold-at " + at + " 1\nhold 气泡 0.3\nhold 气泡 1\n");
  ASSERT_TRUE(result.ok) << result.failure;
  // The button is held from 0 to 1. The short hold on the bubble ends at 1.3 with no press; the
  // next starts there and is recognised half a second later, at 1.8.
  const std::vector<std::string> expected = {"down@0.000000", "up@1.000000", "press@1.800000"};
  EXPECT_EQ(screen->events, expected);
  for (const char* bad : {"hold-at 160 322", "hold-at 160 x 1", "hold-at 160 322 -1"}) {
    EXPECT_FALSE(ScriptRunner(paths::tmp() + "/shots").run(bad).ok) << bad;
  }
}

TEST_F(ScriptHoldTest, PickImageHandsThePickerOnScreenThePictureOfTheFile) {
  EXPECT_FALSE(ScriptRunner(paths::tmp() + "/shots").run("pick-image x.png").ok);  // no picker yet
  const std::string file = paths::tmp() + "/picked.png";
  {
    // The inner block closes the stream at its end, so the picture is fully written before a
    // script reads it.
    std::ofstream out(file, std::ios::binary);
    out << *image::encodePNG(*Bitmap::filled(30, 20, {10, 200, 10, 255}));
  }
  auto picker = std::make_shared<ImagePickerController>();
  picker->setDelegate(screen);
  screen->presentViewController(picker, false);
  UIDriver().settle();
  // An unreadable file is reported before the picker is given anything, so the picker is still on
  // screen for the next run.
  EXPECT_FALSE(ScriptRunner(paths::tmp() + "/shots").run("pick-image " + paths::tmp() + "/missing.png").ok);
  ScriptResult result = ScriptRunner(paths::tmp() + "/shots").run("pick-image " + file);
  ASSERT_TRUE(result.ok) << result.failure;
  ASSERT_TRUE(screen->picked);
  // The picture is 30 by 20 pixels, and the image that reaches the delegate reports the same size.
  EXPECT_EQ(screen->picked->size(), Size(30, 20));
}

}  // namespace
}  // namespace kit::sim
