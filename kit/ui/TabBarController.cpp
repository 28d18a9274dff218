/*
 * Holds the tabs, shows the selected controller's view under the bar and keeps the bar's buttons
 * in step. Taps come in from the bar through selectTab, which asks the delegate, while code goes
 * straight to select; both end in switchViews, which swaps the views according to how far the
 * container's own appearance has got. The bar is made on first use and views are swapped only once
 * the container's view is loaded, so tabs can be set before either exists.
 */
#include "kit/ui/TabBarController.h"

#include <algorithm>

#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Button.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/View.h"

namespace kit {

TabBarController::TabBarController() = default;

TabBarController::~TabBarController() {
  // Others may hold the bar through tabBar(), so it can outlive the controller its callback points
  // to.
  if (m_tabBar) m_tabBar->setOnSelect(nullptr);
}

std::shared_ptr<TabBar> TabBarController::tabBar() {
  if (!m_tabBar) {
    m_tabBar = std::make_shared<TabBar>();
    // Raw: the bar may be made inside a subclass's constructor; the destructor
    // unhooks it.
    m_tabBar->setOnSelect([this](int index) { selectTab(index); });
  }
  return m_tabBar;
}

std::shared_ptr<View> TabBarController::tabButton(int index) {
  const auto& buttons = tabBar()->buttons();
  if (index < 0 || index >= static_cast<int>(buttons.size())) return nullptr;
  return buttons[static_cast<std::size_t>(index)];
}

void TabBarController::loadView() {
  auto container = std::make_shared<View>(Screen::mainBounds());
  setView(container);
  auto bar = tabBar();
  Rect b = container->bounds();
  bar->setFrame(Rect(0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight));
  bar->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleTopMargin);
  container->addSubview(bar);
  if (auto selected = selectedViewController()) {
    auto v = selected->view();
    v->setFrame(b);
    v->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
    // At index 0 the tab's view lies under the bar, which covers its lowest 49 points.
    container->insertSubview(v, 0);
  }
  // A bar just made has no buttons yet; this fills it from tabs set before the view was loaded.
  refreshBar();
}

std::vector<std::shared_ptr<ViewController>> TabBarController::appearanceChildren() const {
  if (auto selected = selectedViewController()) return {selected};
  return {};
}

void TabBarController::refreshBar() {
  if (!m_tabBar) return;
  std::vector<TabBarItem*> items;
  for (auto& tab : m_tabs) items.push_back(&tab->tabBarItem());
  m_tabBar->setItems(items);
  m_tabBar->setSelectedIndex(m_selected);
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
  return m_selected >= 0 && m_selected < static_cast<int>(m_tabs.size()) ? m_tabs[static_cast<std::size_t>(m_selected)]
                                                                         : nullptr;
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
  (void)animated;
  controllers.erase(std::remove(controllers.begin(), controllers.end(), nullptr), controllers.end());
  finishPendingTransitions();
  // Read before m_tabs and m_selected change, since selectedViewController works from both.
  auto old = selectedViewController();
  std::vector<std::shared_ptr<ViewController>> removed, added;
  for (auto& tab : m_tabs) {
    if (std::find(controllers.begin(), controllers.end(), tab) != controllers.end()) continue;
    tab->willMoveToParentViewController(nullptr);
    removed.push_back(tab);
  }
  for (auto& c : controllers) {
    // A controller that stays keeps its parent and gets no move calls.
    if (c->parentViewController().get() == this) continue;
    if (c->parentViewController()) c->removeFromParentViewController();
    addChildViewController(c);
    added.push_back(c);
  }
  m_tabs = std::move(controllers);
  int count = static_cast<int>(m_tabs.size());
  // The index is kept, not the controller: with tab 2 selected, three new tabs keep 2 and two new
  // tabs fall back to 0.
  m_selected = count == 0 ? -1 : (m_selected >= 0 && m_selected < count ? m_selected : 0);
  auto next = selectedViewController();
  if (old != next) switchViews(old, next);
  // Removed controllers stay children until switchViews has been called, so the old tab is still
  // attached when its disappearance starts.
  for (auto& c : removed) c->removeFromParentViewController();
  for (auto& c : added) c->didMoveToParentViewController(this);
  refreshBar();
  updateTabBarVisibility();
}

void TabBarController::switchViews(const std::shared_ptr<ViewController>& old,
                                   const std::shared_ptr<ViewController>& next) {
  // With no view loaded there is nothing to swap; loadView puts in the selected view later.
  if (!isViewLoaded()) return;
  auto container = view();
  auto bar = tabBar();
  auto before = [next, container, bar] {
    if (!next) return;
    auto v = next->view();
    v->setFrame(container->bounds());
    v->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
    container->insertSubviewBelow(v, bar.get());
  };
  auto after = [old] {
    // viewIfLoaded keeps an old tab that was never shown from loading its view just to remove it.
    if (auto v = old ? old->viewIfLoaded() : nullptr) v->removeFromSuperview();
  };
  if (appearance() == Appearance::Appeared) {
    runTransition(old, next, false, before, after);
  } else if (appearance() == Appearance::Appearing) {
    // The container itself is coming on screen: the new tab joins its appearance.
    before();
    if (old) {
      old->beginAppearanceTransition(false, false);
      old->endAppearanceTransition();
    }
    after();
    // Only the beginning is reported, because the container's own appearance is still under way.
    if (next) next->beginAppearanceTransition(true, false);
  } else {
    // Off screen the views are swapped without appearance calls.
    before();
    after();
  }
}

void TabBarController::select(int index) {
  if (index < 0 || index >= static_cast<int>(m_tabs.size()) || index == m_selected) return;
  finishPendingTransitions();
  auto old = selectedViewController();
  m_selected = index;
  if (m_tabBar) m_tabBar->setSelectedIndex(index);
  switchViews(old, m_tabs[static_cast<std::size_t>(index)]);
  updateTabBarVisibility();
}

void TabBarController::setSelectedIndex(int index) { select(index); }

void TabBarController::updateTabBarVisibility() {
  bool hide = false;
  if (auto nav = std::dynamic_pointer_cast<NavigationController>(selectedViewController())) {
    const auto& stack = nav->viewControllers();
    // The root at index 0 does not count, while any pushed controller does, even one below the
    // top. An empty stack must not be stepped past its end.
    hide = std::any_of(stack.begin() + (stack.empty() ? 0 : 1), stack.end(),
                       [](auto& c) { return c->hidesBottomBarWhenPushed(); });
  }
  if (m_tabBar) m_tabBar->setHidden(hide);
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
  auto it = std::find(m_tabs.begin(), m_tabs.end(), controller);
  if (it != m_tabs.end()) select(static_cast<int>(it - m_tabs.begin()));
}

bool TabBarController::selectTab(int index) {
  if (index < 0 || index >= static_cast<int>(m_tabs.size())) return false;
  auto target = m_tabs[static_cast<std::size_t>(index)];
  auto keep = shared_from_this();
  if (auto d = m_delegate.lock(); d && !d->shouldSelectViewController(*this, *target)) return false;
  select(index);
  // Locked again, because the delegate may have gone during select; it is told even when the tab
  // was already selected.
  if (auto d = m_delegate.lock()) d->didSelectViewController(*this, *target);
  return true;
}

}  // namespace kit
