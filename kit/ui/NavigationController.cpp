/*
 * Keeps the stack, the child-controller links, the container's subviews and the bar in step. Each
 * stack operation first finishes pending transitions, then changes m_stack, then calls show(),
 * which relies on the new top being in place already. show() updates the bar, swaps the two views
 * according to the container's own appearance state, and detaches removed controllers at the end.
 * Before the view is loaded only the stack and parent links change; loadView() later installs
 * whichever controller is then on top.
 */
#include "kit/ui/NavigationController.h"

#include <algorithm>

#include "kit/foundation/Log.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/View.h"

namespace kit {

NavigationController::NavigationController() = default;

NavigationController::NavigationController(const std::shared_ptr<ViewController>& root) {
  // A null root leaves the stack empty, which the other methods allow for.
  if (root) {
    addChildViewController(root);
    m_stack.push_back(root);
  }
}

void NavigationController::loadView() {
  auto container = std::make_shared<View>(Screen::mainBounds());
  container->setBackgroundColor(Color::whiteColor());
  // Must come before contentFrame() is used below, which takes the loaded view's bounds and
  // otherwise falls back to the screen's.
  setView(container);
  auto bar = navigationBar();
  bar->setFrame(Rect(0, kStatusBarHeight, container->bounds().width(), kBarHeight));
  bar->setAutoresizingMask(autoresizing::FlexibleWidth);
  bar->setHidden(m_barHidden);
  container->addSubview(bar);
  if (auto top = topViewController()) {
    auto v = top->view();
    v->setFrame(contentFrame());
    v->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
    // Index 0 puts the content behind the bar, which is already a subview.
    container->insertSubview(v, 0);
  }
  updateBar();
}

Rect NavigationController::contentFrame() const {
  // Content extends under the bar, as from system version 7.
  auto v = viewIfLoaded();
  return v ? v->bounds() : Screen::mainBounds();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const {
  if (auto top = topViewController()) return {top};
  return {};
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
  return m_stack.empty() ? nullptr : m_stack.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  // A presented controller takes precedence over the top of the stack.
  auto top = topViewController();
  if (auto presented = presentedViewController()) return presented;
  return top;
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
  // Made on first request, so callers can style the bar before the view loads. Until then
  // setNavigationBarHidden() only records the flag, and loadView() applies it.
  if (!m_bar) m_bar = std::make_shared<NavigationBar>();
  return m_bar;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
  (void)animated;
  m_barHidden = hidden;
  if (m_bar) m_bar->setHidden(hidden);
}

void NavigationController::updateBar() {
  // Runs before the check for a bar, so the tab bar follows stack changes even when no navigation
  // bar has been made.
  if (auto tabs = tabBarController()) tabs->updateTabBarVisibility();
  if (!m_bar) return;
  auto top = topViewController();
  std::string backTitle;
  // The controller below names the back button: its back item's title, else its own title, else
  // "Back". With a stack of "Home" and "Detail" the button reads "Home". With one controller the
  // title stays empty and showItem() adds no button.
  if (m_stack.size() > 1) {
    auto& below = m_stack[m_stack.size() - 2];
    auto back = below->navigationItem().backBarButtonItem();
    backTitle = back && !back->title().empty() ? back->title() : below->title();
    if (backTitle.empty()) backTitle = "Back";
  }
  // Weak because this controller owns the bar, which keeps the callback: a strong pointer would be
  // a cycle and neither would be freed.
  std::weak_ptr<ViewController> weak = weak_from_this();
  m_bar->showItem(top ? &top->navigationItem() : nullptr, backTitle, [weak] {
    if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) self->popViewController(true);
  });
}

// Expects m_stack to be changed already. The work is split into three steps, `before` (put the new
// view in), `after` (take the old one out and detach removed controllers) and `done` (tell the
// delegate), so that each appearance state can run them with its own timing.
void NavigationController::show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                                bool animated, std::vector<std::shared_ptr<ViewController>> removed) {
  for (auto& c : removed) c->willMoveToParentViewController(nullptr);
  // Captured by copy, which keeps the removed controllers alive until the transition has finished
  // with them.
  auto finishRemoval = [removed] {
    for (auto& c : removed) c->removeFromParentViewController();
  };
  // With no view there is nothing to animate: removed controllers leave at once, the delegate is
  // not called, and loadView() fills the bar later.
  if (!isViewLoaded()) {
    finishRemoval();
    return;
  }
  auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
  updateBar();
  if (auto d = m_delegate.lock(); d && to) d->willShowViewController(*this, *to, animated);
  auto before = [self, to] {
    if (!to) return;
    auto v = to->view();
    v->setFrame(self->contentFrame());
    v->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
    auto container = self->view();
    // Below the bar, above the controller it covers.
    container->insertSubviewBelow(v, self->m_bar.get());
  };
  auto after = [self, from, finishRemoval] {
    // The old view is taken out only if its controller is no longer on top and the view still sits
    // in this container, so a view since moved elsewhere is left alone.
    if (from && from != self->topViewController()) {
      if (auto v = from->viewIfLoaded(); v && v->superviewPtr() == self->viewIfLoaded().get()) v->removeFromSuperview();
    }
    finishRemoval();
  };
  auto done = [self, to, animated] {
    if (auto d = self->m_delegate.lock(); d && to) d->didShowViewController(*self, *to, animated);
  };
  switch (appearance()) {
    case Appearance::Appeared:
      runTransition(from, to, animated, before, after, done);
      break;
    case Appearance::Appearing:
      // The container itself is coming on screen: the new top joins its appearance.
      before();
      // The old top is sent off at once, unanimated. The new one gets only its begin call here, as
      // the container is still appearing.
      if (from) {
        from->beginAppearanceTransition(false, false);
        from->endAppearanceTransition();
      }
      after();
      if (to) to->beginAppearanceTransition(true, animated);
      done();
      break;
    default:
      // Swaps the views without sending appearance calls from here.
      before();
      after();
      done();
      break;
  }
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
  if (!controller || std::find(m_stack.begin(), m_stack.end(), controller) != m_stack.end()) {
    log::warning("pushViewController: the controller is null or already in the stack");
    return;
  }
  if (controller->parentViewController() || controller->presentingViewController()) {
    log::warning("pushViewController: the controller belongs to another container");
    return;
  }
  // Has to precede the stack change: the `after` step of an earlier transition compares its
  // controller with the current top.
  finishPendingTransitions();
  auto from = topViewController();
  addChildViewController(controller);
  m_stack.push_back(controller);
  show(from, controller, animated, {});
  // Sent once show() returns, not from the transition's `done` step.
  controller->didMoveToParentViewController(this);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
  // The root is never popped.
  if (m_stack.size() <= 1) return nullptr;
  finishPendingTransitions();
  auto popped = m_stack.back();
  m_stack.pop_back();
  show(popped, topViewController(), animated, {popped});
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& controller, bool animated) {
  auto it = std::find(m_stack.begin(), m_stack.end(), controller);
  if (it == m_stack.end() || *it == m_stack.back()) return {};
  finishPendingTransitions();
  auto from = topViewController();
  // With A, B, C, D on the stack, popping to B returns C and D and animates from D to B; C is
  // detached too, though it was covered.
  std::vector<std::shared_ptr<ViewController>> popped(it + 1, m_stack.end());
  m_stack.erase(it + 1, m_stack.end());
  show(from, controller, animated, popped);
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
  if (m_stack.empty()) return {};
  // Passing a reference into m_stack works because only elements after it are erased.
  return popToViewController(m_stack.front(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
  controllers.erase(std::remove(controllers.begin(), controllers.end(), nullptr), controllers.end());
  finishPendingTransitions();
  auto from = topViewController();
  std::vector<std::shared_ptr<ViewController>> removed;
  for (auto& c : m_stack)
    if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) removed.push_back(c);
  std::vector<std::shared_ptr<ViewController>> added;
  for (auto& c : controllers) {
    // Controllers that stay are already children and are skipped. One with another parent is taken
    // from it, where pushViewController() would refuse it.
    if (c->parentViewController().get() == this) continue;
    if (c->parentViewController()) c->removeFromParentViewController();
    addChildViewController(c);
    added.push_back(c);
  }
  m_stack = std::move(controllers);
  auto to = topViewController();
  if (from != to) {
    // Only the old and new tops take part in the transition, however many controllers change
    // beneath them.
    show(from, to, animated, removed);
  } else {
    // Same top, for example A, B replaced by C, B: no view changes, so A leaves at once, but the
    // bar is refreshed because the back title may now come from C.
    for (auto& c : removed) {
      c->willMoveToParentViewController(nullptr);
      c->removeFromParentViewController();
    }
    updateBar();
  }
  for (auto& c : added) c->didMoveToParentViewController(this);
}

}  // namespace kit
