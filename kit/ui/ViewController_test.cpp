/*
 * Checks the order of life-cycle calls and the controller links through window roots, navigation,
 * tabs and modal presentations. Each test builds a small tree of logging screens inside a window
 * that is already visible, makes a transition, and compares the shared log with the exact expected
 * sequence. Steps without animation are checked right after the call. Animated ones are checked
 * twice, before and after the main run loop's clock is moved on by hand, so no test waits in real
 * time. The log is often cleared between steps, so an expected list covers just the step before
 * it.
 */
#include "kit/ui/ViewController.h"

#include <gtest/gtest.h>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

using Log = std::vector<std::string>;

// Writes each life-cycle call as "<name>.<call>" into a shared log.
class Screen : public ViewController {
 public:
  Screen(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}
  void loadView() override {
    // Logged before the base class does the loading, so the entry marks the start of the load and
    // comes ahead of viewDidLoad.
    m_log.push_back(m_name + ".loadView");
    ViewController::loadView();
  }
  void viewDidLoad() override { m_log.push_back(m_name + ".viewDidLoad"); }
  void viewWillAppear(bool) override { m_log.push_back(m_name + ".willAppear"); }
  void viewDidAppear(bool) override { m_log.push_back(m_name + ".didAppear"); }
  void viewWillDisappear(bool) override { m_log.push_back(m_name + ".willDisappear"); }
  void viewDidDisappear(bool) override { m_log.push_back(m_name + ".didDisappear"); }

 private:
  std::string m_name;
  // Refers to the fixture's log. That log is declared after the window and so destroyed before it,
  // while the window may still hold screens: a Screen must not write to the log from its
  // destructor.
  Log& m_log;
};

class ViewControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The run loop and the application are shared by the tests in this process, so both are reset
    // before a new window registers itself as the key window.
    RunLoop::main().reset();
    Application::shared().reset();
    window = std::make_shared<Window>();
    // Showing the window before it has a root makes setRootViewController run the root's
    // appearance calls at once. With a hidden window the root's view would be loaded, but
    // willAppear and didAppear would wait until the window is shown.
    window->makeKeyAndVisible();
  }
  void TearDown() override { Application::shared().reset(); }

  std::shared_ptr<Screen> screen(const std::string& name) { return std::make_shared<Screen>(name, log); }

  std::shared_ptr<Window> window;
  Log log;
};

TEST_F(ViewControllerTest, ViewLoadsOnceOnFirstAccess) {
  auto a = screen("A");
  EXPECT_FALSE(a->isViewLoaded());
  auto v = a->view();
  // The second access must return the same view; the log below would show a second pair of entries
  // if it loaded again.
  EXPECT_EQ(a->view(), v);
  EXPECT_EQ(log, (Log{"A.loadView", "A.viewDidLoad"}));
  EXPECT_EQ(v->viewController(), a);
  EXPECT_EQ(v->nextResponder(), a.get());
}

// The window sends its appearance calls to the navigation controller, which is not a Screen and
// logs nothing. The entries for A show that it passes them on to its top controller.
TEST_F(ViewControllerTest, RootOfVisibleWindowAppears) {
  auto nav = std::make_shared<NavigationController>(screen("A"));
  window->setRootViewController(nav);
  EXPECT_EQ(log, (Log{"A.loadView", "A.viewDidLoad", "A.willAppear", "A.didAppear"}));
  EXPECT_TRUE(nav->topViewController()->isVisible());
}

TEST_F(ViewControllerTest, PushAndPopRunTheLifeCycleInThePlatformsOrder) {
  auto a = screen("A");
  auto nav = std::make_shared<NavigationController>(a);
  window->setRootViewController(nav);
  // Drops the four entries A made as root, so the next lists start at the push.
  log.clear();

  auto b = screen("B");
  nav->pushViewController(b, true);
  // An animated push loads the new view first, then makes both "will" calls. The "did" calls stay
  // out until the clock has covered the transition.
  EXPECT_EQ(log, (Log{"B.loadView", "B.viewDidLoad", "A.willDisappear", "B.willAppear"}));
  EXPECT_EQ(nav->topViewController(), b);  // the stack changes at once
  EXPECT_EQ(b->navigationController(), nav);
  RunLoop::main().advance(ViewController::kTransitionDuration);
  EXPECT_EQ(log,
            (Log{"B.loadView", "B.viewDidLoad", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));
  EXPECT_EQ(a->viewIfLoaded()->superview(), nullptr);  // the covered view left the container

  log.clear();
  // Without animation all four calls are made before the pop returns. A has no load entries, since
  // its view stayed loaded while it was covered.
  auto popped = nav->popViewController(false);
  EXPECT_EQ(popped, b);
  EXPECT_EQ(log, (Log{"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}));
  EXPECT_EQ(b->navigationController(), nullptr);
  EXPECT_EQ(nav->popViewController(false), nullptr);  // the root stays
}

TEST_F(ViewControllerTest, PopToRootSkipsTheMiddleControllers) {
  auto a = screen("A");
  auto nav = std::make_shared<NavigationController>(a);
  window->setRootViewController(nav);
  nav->pushViewController(screen("B"), false);
  nav->pushViewController(screen("C"), false);
  log.clear();
  auto popped = nav->popToRootViewController(false);
  EXPECT_EQ(popped.size(), 2u);
  // B is popped along with C, which gives the count of 2, but it was already covered and so gets
  // no calls. Only the screen that was showing and the one that comes back take part.
  EXPECT_EQ(log, (Log{"C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear"}));
  EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{a}));
  EXPECT_TRUE(nav->popToRootViewController(false).empty());
}

TEST_F(ViewControllerTest, PushDuringAnAnimatedPushFinishesTheFirstOne) {
  auto nav = std::make_shared<NavigationController>(screen("A"));
  window->setRootViewController(nav);
  nav->pushViewController(screen("B"), true);
  log.clear();
  nav->pushViewController(screen("C"), true);
  // The clock has not moved since B was pushed. The second push ends the first transition itself,
  // so B gets its didAppear before it is told to disappear, and C is not loaded until then.
  EXPECT_EQ(log,
            (Log{"A.didDisappear", "B.didAppear", "C.loadView", "C.viewDidLoad", "B.willDisappear", "C.willAppear"}));
  RunLoop::main().advance(1);
  EXPECT_EQ(log.back(), "C.didAppear");
}

TEST_F(ViewControllerTest, PushingTheSameControllerTwiceIsRefused) {
  auto a = screen("A");
  auto nav = std::make_shared<NavigationController>(a);
  window->setRootViewController(nav);
  nav->pushViewController(a, false);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(ViewControllerTest, TabSwitchRunsTheLifeCycleAndAsksTheDelegate) {
  auto tabs = std::make_shared<TabBarController>();
  auto a = screen("A"), b = screen("B");
  tabs->setViewControllers({a, b});
  window->setRootViewController(tabs);
  // B is missing here: a tab's view is loaded when the tab is first selected, not when the tabs
  // are set.
  EXPECT_EQ(log, (Log{"A.loadView", "A.viewDidLoad", "A.willAppear", "A.didAppear"}));
  log.clear();

  tabs->setSelectedIndex(1);
  EXPECT_EQ(log,
            (Log{"B.loadView", "B.viewDidLoad", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));
  EXPECT_EQ(b->tabBarController(), tabs);

  struct Refuser : TabBarControllerDelegate {
    bool allow = false;
    // Starts outside the valid indexes, so the 0 expected later can come only from a call to
    // didSelectViewController.
    int selected = -1;
    bool shouldSelectViewController(TabBarController&, ViewController&) override { return allow; }
    // Reads the index back from the controller, which also checks that the selection has already
    // changed when the delegate is told.
    void didSelectViewController(TabBarController& t, ViewController&) override { selected = t.selectedIndex(); }
  };
  auto delegate = std::make_shared<Refuser>();
  tabs->setDelegate(delegate);
  log.clear();
  // A refusal must leave no trace: no life-cycle calls and the index still at 1.
  EXPECT_FALSE(tabs->selectTab(0));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(tabs->selectedIndex(), 1);
  delegate->allow = true;
  EXPECT_TRUE(tabs->selectTab(0));
  EXPECT_EQ(delegate->selected, 0);
  EXPECT_EQ(log, (Log{"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}));
}

TEST_F(ViewControllerTest, NavigationInsideATabFollowsTheTab) {
  auto tabs = std::make_shared<TabBarController>();
  auto nav = std::make_shared<NavigationController>(screen("A"));
  tabs->setViewControllers({nav, screen("B")});
  window->setRootViewController(tabs);
  log.clear();
  tabs->setSelectedIndex(1);
  // The tab that goes away is the navigation controller, yet the log names A: the disappearance
  // travels down to the screen on top of its stack.
  EXPECT_EQ(log,
            (Log{"B.loadView", "B.viewDidLoad", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));
}

TEST_F(ViewControllerTest, PushedControllerCanHideTheTabBar) {
  auto tabs = std::make_shared<TabBarController>();
  auto nav = std::make_shared<NavigationController>(screen("A"));
  tabs->setViewControllers({nav});
  window->setRootViewController(tabs);
  auto detail = screen("D");
  // Set before the push, since the bar is expected to be hidden as soon as the unanimated push
  // returns.
  detail->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(detail, false);
  EXPECT_TRUE(tabs->tabBar()->isHidden());
  nav->popViewController(false);
  EXPECT_FALSE(tabs->tabBar()->isHidden());
}

TEST_F(ViewControllerTest, ACrossDissolvePresentationFadesInOverItsTransition) {
  auto a = screen("A");
  window->setRootViewController(a);
  auto m = screen("M");
  m->setModalTransitionStyle(ViewController::ModalTransitionStyle::CrossDissolve);
  // The count of running animations is static, so it is cleared here and the 1 expected below can
  // come only from the presentation.
  View::resetAnimations();
  a->presentViewController(m, true);
  // The fade runs over the transition (an animation sets its final values at once).
  EXPECT_EQ(View::runningAnimations(), 1);
  // The alpha is already at its final value, so it cannot show that a fade is running; the count
  // above does that.
  EXPECT_EQ(m->view()->alpha(), 1);
  RunLoop::main().advance(ViewController::kTransitionDuration);
  EXPECT_EQ(View::runningAnimations(), 0);
  EXPECT_EQ(window->topViewController(), m);

  // Without animation, or in the default style, nothing fades.
  m->dismissViewController(false);
  a->presentViewController(m, false);
  EXPECT_EQ(View::runningAnimations(), 0);
  m->dismissViewController(false);
  // P keeps the default style, so its presentation is animated but adds no view animation to the
  // count.
  auto plain = screen("P");
  a->presentViewController(plain, true);
  EXPECT_EQ(View::runningAnimations(), 0);
  RunLoop::main().advance(ViewController::kTransitionDuration);
}

TEST_F(ViewControllerTest, AFlipPresentationTurnsTheMirroredSideUprightOverItsTransition) {
  auto a = screen("A");
  window->setRootViewController(a);
  auto m = screen("M");
  m->setModalTransitionStyle(ViewController::ModalTransitionStyle::FlipHorizontal);
  View::resetAnimations();
  a->presentViewController(m, true);
  EXPECT_EQ(View::runningAnimations(), 1);
  // As with the fade, the final values are in place from the start: the view is already upright
  // and fills the window while the turn is still counted as running.
  EXPECT_TRUE(m->view()->transform().isIdentity());
  EXPECT_EQ(m->view()->frame(), window->bounds());
  RunLoop::main().advance(ViewController::kTransitionDuration);
  EXPECT_EQ(View::runningAnimations(), 0);
  EXPECT_EQ(window->topViewController(), m);
  m->dismissViewController(false);
  // Without animation nothing turns.
  a->presentViewController(m, false);
  EXPECT_EQ(View::runningAnimations(), 0);
  EXPECT_TRUE(m->view()->transform().isIdentity());
  m->dismissViewController(false);
}

TEST_F(ViewControllerTest, ModalPresentationCoversTheWholeContainerAndDismissesWithCompletion) {
  auto a = screen("A");
  auto nav = std::make_shared<NavigationController>(a);
  window->setRootViewController(nav);
  log.clear();

  auto m = screen("M");
  bool presented = false;
  a->presentViewController(m, true, [&] { presented = true; });
  EXPECT_EQ(log, (Log{"M.loadView", "M.viewDidLoad", "A.willDisappear", "M.willAppear"}));
  EXPECT_FALSE(presented);
  RunLoop::main().advance(ViewController::kTransitionDuration);
  EXPECT_TRUE(presented);
  EXPECT_EQ(log.back(), "M.didAppear");
  // A asked for the presentation, but the navigation controller that contains it becomes the
  // presenter, so the links on both sides name nav rather than A.
  EXPECT_EQ(nav->presentedViewController(), m);
  EXPECT_EQ(m->presentingViewController(), nav);
  EXPECT_EQ(window->topViewController(), m);
  // Once the transition is over the covered container's view is out of the window, not merely
  // hidden beneath M.
  EXPECT_EQ(nav->view()->superview(), nullptr);

  // A second presentation from the covered side is refused.
  a->presentViewController(screen("X"), false);
  // The attempt is unanimated, so a presentation that did go through would already show here.
  EXPECT_EQ(nav->presentedViewController(), m);

  log.clear();
  bool dismissed = false;
  m->dismissViewController(false, [&] { dismissed = true; });
  // Without animation the completion runs before the dismissal returns, so the clock need not
  // move.
  EXPECT_TRUE(dismissed);
  EXPECT_EQ(log, (Log{"M.willDisappear", "A.willAppear", "M.didDisappear", "A.didAppear"}));
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  EXPECT_EQ(nav->view()->superview(), window);
  // The front of the list is the rearmost place, the same index 0 where the window first inserted
  // its root view.
  EXPECT_EQ(window->subviews().front(), nav->view());

  // The screen inside the container dismisses what it presented through it.
  a->presentViewController(m, false);
  // Stops the test if the presentation failed, because the dismissal below would then have nothing
  // to act on.
  ASSERT_EQ(nav->presentedViewController(), m);
  log.clear();
  a->dismissViewController(false);
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  EXPECT_EQ(log, (Log{"M.willDisappear", "A.willAppear", "M.didDisappear", "A.didAppear"}));
  // After two rounds of covering and uncovering, the container itself must also be back in its
  // settled state, which the log cannot show.
  EXPECT_EQ(nav->appearance(), ViewController::Appearance::Appeared);
}

TEST_F(ViewControllerTest, PresentingFromAControllerOutsideAnyWindowDoesNothing) {
  auto a = screen("A");
  bool called = false;
  a->presentViewController(screen("M"), false, [&] { called = true; });
  // The request is dropped as a whole: the completion is not called either, so a caller cannot
  // count on it to learn that nothing was presented.
  EXPECT_FALSE(called);
  EXPECT_EQ(a->presentedViewController(), nullptr);
}

}  // namespace
}  // namespace kit
