/*
 * Loads a controller's view on demand, tracks its appearance state, links parents with children,
 * and presents and dismisses controllers modally. Presenting and dismissing both hand closures to
 * runTransition, which sends the begin calls, then packs the view clean-up, the end calls and the
 * completion into one closure. That closure runs at once, or waits in a single slot shared by all
 * controllers until a timer or the next transition runs it. The begin and end calls must come in
 * pairs, because the end call picks its callback from the state the begin call left.
 */
#include "kit/ui/ViewController.h"

#include <algorithm>

#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace kit {

ViewController::ViewController() = default;

// The view and the children can be held elsewhere and outlive this controller. The children's
// parent links are raw pointers, so they would dangle if they weren't cleared here.
ViewController::~ViewController() {
  if (m_view) m_view->setViewController({});
  for (auto& child : m_children) child->m_parent = nullptr;
}

// Gives null while m_parent is set but no shared_ptr owns the parent, as during the parent's
// constructor or destructor.
std::shared_ptr<ViewController> ViewController::parentViewController() const {
  return m_parent ? m_parent->weak_from_this().lock() : nullptr;
}

// --- The view -------------------------------------------------------------------------------

std::shared_ptr<View> ViewController::view() {
  // The flag stops recursion: a loadView override that calls view() before setting one gets null
  // back instead of loading again.
  if (!m_view && !m_loadingView) {
    m_loadingView = true;
    loadView();
    // The qualified call skips virtual dispatch, so an override that set no view still ends up
    // with the default one.
    if (!m_view) ViewController::loadView();
    m_loadingView = false;
    if (m_view && !m_view->viewController()) m_view->setViewController(weak_from_this());
    // Runs after the view is stored and the flag cleared, so an override can call view() freely.
    viewDidLoad();
  } else if (m_view && !m_view->viewController()) {
    // Set inside a constructor, before a weak link to this controller existed.
    m_view->setViewController(weak_from_this());
  }
  return m_view;
}

void ViewController::setView(std::shared_ptr<View> view) {
  if (m_view == view) return;
  if (m_view) m_view->setViewController({});
  m_view = std::move(view);
  if (m_view) m_view->setViewController(weak_from_this());
}

void ViewController::loadView() { setView(std::make_shared<View>(Screen::mainBounds())); }

// --- Life cycle ------------------------------------------------------------------------------

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  // Holds this controller through the callbacks, which may drop the last other reference to it. It
  // must already be owned by a shared_ptr, or shared_from_this throws.
  auto keep = shared_from_this();
  if (appearing) {
    // A repeated call in the same direction does nothing, but a reversal halfway is accepted:
    // Disappearing goes straight to Appearing, and viewDidDisappear is not sent for the abandoned
    // half.
    if (m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared) return;
    // Loads the view first, so that viewDidLoad comes before viewWillAppear.
    view();
    m_appearance = Appearance::Appearing;
    // Kept for endAppearanceTransition, which takes no argument but passes the same value to the
    // did-call.
    m_lastAnimated = animated;
    viewWillAppear(animated);
  } else {
    if (m_appearance == Appearance::Disappearing || m_appearance == Appearance::Disappeared) return;
    m_appearance = Appearance::Disappearing;
    m_lastAnimated = animated;
    viewWillDisappear(animated);
  }
  // Asked for only after the callback, so a child whose view was added in viewWillAppear is
  // included. The list is a copy, so child callbacks can change m_children during the loop.
  for (auto& child : appearanceChildren()) child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
  auto keep = shared_from_this();
  if (m_appearance == Appearance::Appearing) {
    m_appearance = Appearance::Appeared;
    viewDidAppear(m_lastAnimated);
  } else if (m_appearance == Appearance::Disappearing) {
    m_appearance = Appearance::Disappeared;
    viewDidDisappear(m_lastAnimated);
  } else {
    // With no begin call outstanding, nothing is sent and the children aren't told either.
    return;
  }
  for (auto& child : appearanceChildren()) child->endAppearanceTransition();
}

std::vector<std::shared_ptr<ViewController>> ViewController::appearanceChildren() const {
  std::vector<std::shared_ptr<ViewController>> shown;
  if (!m_view) return shown;
  for (auto& child : m_children) {
    // Uses viewIfLoaded so that asking doesn't load a child's view. A child sharing this
    // controller's own root view is left out.
    if (auto v = child->viewIfLoaded(); v && v.get() != m_view.get() && v->isDescendantOf(m_view.get()))
      shown.push_back(child);
  }
  return shown;
}

// --- Title ------------------------------------------------------------------------------------

void ViewController::setTitle(std::string title) {
  // Both items take copies before the string is moved into m_title; moving it first would leave
  // them an unspecified value.
  m_navigationItem.setTitle(title);
  m_tabBarItem.setTitle(title);
  m_title = std::move(title);
}

// --- Containment -------------------------------------------------------------------------------

std::shared_ptr<NavigationController> ViewController::navigationController() const {
  // Starts at the parent, so a navigation controller asking this never gets itself, only one that
  // encloses it.
  for (auto p = parentViewController(); p; p = p->parentViewController())
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
  return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
  for (auto p = parentViewController(); p; p = p->parentViewController())
    if (auto tabs = std::dynamic_pointer_cast<TabBarController>(p)) return tabs;
  return nullptr;
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
  if (!child || child.get() == this) return;
  if (child->parentViewController().get() == this) return;
  if (child->parentViewController()) child->removeFromParentViewController();
  // Sent before the links change, so the child still has no parent while this runs.
  child->willMoveToParentViewController(this);
  m_children.push_back(child);
  child->m_parent = this;
}

void ViewController::removeFromParentViewController() {
  ViewController* parent = m_parent;
  if (!parent) return;
  auto& siblings = parent->m_children;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
  if (it == siblings.end()) return;
  auto keep = *it;  // this controller may be owned by its parent alone
  siblings.erase(it);
  // Cleared before the callback, so the child already sees itself as detached.
  m_parent = nullptr;
  didMoveToParentViewController(nullptr);
}

Responder* ViewController::nextResponder() const { return m_view ? m_view->superviewPtr() : nullptr; }

// --- Transitions --------------------------------------------------------------------------------

namespace {

// A non-empty finish is what marks a transition as running; timer means something only alongside
// it.
struct PendingTransition {
  TimerId timer = 0;
  std::function<void()> finish;
};

PendingTransition& pending() {
  static PendingTransition p;
  return p;
}

}  // namespace

void ViewController::finishPendingTransitions() {
  auto& p = pending();
  if (!p.finish) return;
  RunLoop::main().cancel(p.timer);
  // The closure is moved out and the slot emptied before it runs. A completion that starts another
  // animated transition then fills a free slot, which clearing afterwards would wipe.
  auto finish = std::move(p.finish);
  p = {};
  finish();
}

bool ViewController::hasPendingTransition() { return static_cast<bool>(pending().finish); }

void ViewController::runTransition(const std::shared_ptr<ViewController>& from,
                                   const std::shared_ptr<ViewController>& to, bool animated,
                                   const std::function<void()>& before, std::function<void()> after,
                                   std::function<void()> done) {
  finishPendingTransitions();
  if (before) before();
  if (from) from->beginAppearanceTransition(false, animated);
  if (to) to->beginAppearanceTransition(true, animated);
  // Capturing from and to by shared_ptr keeps both controllers alive until the end calls have been
  // sent.
  auto finish = [from, to, after = std::move(after), done = std::move(done)] {
    if (after) after();
    if (from) from->endAppearanceTransition();
    if (to) to->endAppearanceTransition();
    if (done) done();
  };
  if (!animated) {
    finish();
    return;
  }
  auto& p = pending();
  p.finish = std::move(finish);
  p.timer = RunLoop::main().after(kTransitionDuration, [] {
    auto& state = pending();
    // The slot is emptied before the call for the same reason as in finishPendingTransitions.
    auto run = std::move(state.finish);
    state = {};
    if (run) run();
  });
}

// --- Modal presentation -------------------------------------------------------------------------

std::shared_ptr<ViewController> ViewController::presentationContext() {
  // Climbs to the outermost ancestor: for a screen inside a navigation controller inside a tab bar
  // controller, that is the tab bar controller.
  auto context = shared_from_this();
  while (auto parent = context->parentViewController()) context = parent;
  return context;
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
  if (!controller || controller.get() == this) return;
  if (controller->presentingViewController() || controller->parentViewController()) {
    log::warning("presentViewController: the controller is already shown elsewhere");
    return;
  }
  // A dismissal still animating clears m_presented only when it finishes, so without this the
  // check below would refuse a presentation made right after it.
  finishPendingTransitions();
  auto context = presentationContext();
  if (context->m_presented) {
    log::warning("presentViewController: the presenting controller is already presenting another");
    return;
  }
  std::shared_ptr<Window> window;
  if (auto v = context->viewIfLoaded()) window = v->window();
  if (!window) {
    log::warning("presentViewController: the presenting controller's view is not in a window");
    return;
  }
  // The links and the flag are set before the transition, so the controller's viewWillAppear can
  // already read them. The presenting side owns the presented one; the link back is weak.
  context->m_presented = controller;
  controller->m_presenting = context;
  controller->m_beingPresented = true;
  auto covered = context->view();
  runTransition(
      context, controller, animated,
      [window, controller, animated] {
        // The first access loads the view here, so its viewDidLoad precedes the presenting side's
        // viewWillDisappear.
        auto v = controller->view();
        v->setFrame(window->bounds());
        window->addSubview(v);
        if (!animated) return;
        if (controller->m_modalTransitionStyle == ModalTransitionStyle::CrossDissolve) {
          v->setAlpha(0);
          View::animate(kTransitionDuration, [v] { v->setAlpha(1); });
        } else if (controller->m_modalTransitionStyle == ModalTransitionStyle::FlipHorizontal) {
          // The card's back comes round: mirrored at first, upright at the end.
          v->setTransform(AffineTransform::makeScale(-1, 1));
          View::animate(kTransitionDuration, [v] { v->setTransform(AffineTransform::identity()); });
        }
      },
      [context, covered] {
        // The presented controller covers the window; the covered view leaves it.
        if (auto parent = covered->superview()) {
          const auto& siblings = parent->subviews();
          auto it = std::find(siblings.begin(), siblings.end(), covered);
          // Must be read before the removal below: with subviews [a, covered, b], 1 is stored.
          context->m_coveredIndex = static_cast<std::size_t>(it - siblings.begin());
          context->m_coveredSuperview = parent;
          covered->removeFromSuperview();
        }
      },
      [controller, completion = std::move(completion)] {
        controller->m_beingPresented = false;
        if (completion) completion();
      });
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
  auto self = shared_from_this();
  // The target is the presenting side, whose m_presented goes away. If A presents B and B presents
  // C, calling this on B dismisses C, while calling it on C also picks B.
  auto target = m_presented ? self : presentingViewController();
  // A child of the presenting container (a screen of a navigation controller)
  // dismisses what its container presented for it; a child of a presented container
  // that presented nothing dismisses the container, as the platform's did.
  if (!target) {
    auto context = presentationContext();
    target = context->m_presented ? context : context->presentingViewController();
  }
  if (!target || !target->m_presented) return;
  finishPendingTransitions();
  std::vector<std::shared_ptr<ViewController>> chain;
  // Ordered from the nearest to the topmost: with A as the target above, the chain is [B, C]. Only
  // C gets disappearance calls, since B had its own when C covered it.
  for (auto c = target->m_presented; c; c = c->m_presented) chain.push_back(c);
  auto top = chain.back();
  top->m_beingDismissed = true;
  runTransition(
      top, target, animated,
      [target, chain] {
        auto parent = target->m_coveredSuperview.lock();
        target->m_coveredSuperview.reset();
        if (!parent) return;
        // Back in its place, below the presented views that are still leaving.
        std::size_t index = std::min(target->m_coveredIndex, parent->subviews().size());
        // Siblings may have gone since the index was stored. With 2 stored and only the presented
        // view left, the clamp gives 1, then this loop finds that view at 0 and lowers the index
        // to 0.
        for (std::size_t i = 0; i < parent->subviews().size(); ++i) {
          auto owner = parent->subviews()[i]->viewController();
          if (owner && std::find(chain.begin(), chain.end(), owner) != chain.end()) {
            index = std::min(index, i);
            break;
          }
        }
        parent->insertSubview(target->view(), index);
      },
      [target, chain] {
        // The captured chain holds the controllers while their links are cut, so none is destroyed
        // midway. This runs before the end calls, so presentingViewController() is already null in
        // viewDidDisappear, while isBeingDismissed() is still true.
        for (auto& c : chain) {
          if (auto v = c->viewIfLoaded()) v->removeFromSuperview();
          c->m_presenting.reset();
          c->m_presented.reset();
        }
        target->m_presented.reset();
      },
      [top, completion = std::move(completion)] {
        top->m_beingDismissed = false;
        if (completion) completion();
      });
}

}  // namespace kit
