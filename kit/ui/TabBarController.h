#pragma once
// Tabs of controllers, one shown at a time, with a tab bar along the bottom.
// Switching tabs runs the appearance calls in the platform's order (the old tab
// will-disappear, the new one will-appear, then did-disappear and did-appear).
// A tap on a tab asks the delegate first; selecting in code does not. Owns its
// controllers. Main thread only.
#include <memory>
#include <vector>

#include "kit/ui/ViewController.h"

namespace kit {

class TabBar;
class View;
class TabBarController;

class TabBarControllerDelegate {
 public:
  virtual ~TabBarControllerDelegate() = default;
  virtual bool shouldSelectViewController(TabBarController& tabs, ViewController& controller) {
    (void)tabs;
    (void)controller;
    return true;
  }
  virtual void didSelectViewController(TabBarController& tabs, ViewController& controller) {
    (void)tabs;
    (void)controller;
  }
};

class TabBarController : public ViewController {
 public:
  TabBarController();
  ~TabBarController() override;

  void loadView() override;
  std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_tabs; }
  // Keeps the selection when it is still in range, else selects the first tab.
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
  // -1 when there are no tabs.
  int selectedIndex() const { return m_selected; }
  void setSelectedIndex(int index);
  std::shared_ptr<ViewController> selectedViewController() const;
  void setSelectedViewController(const std::shared_ptr<ViewController>& controller);
  // What a tap on tab `index` does: asks the delegate, selects, tells the delegate.
  // False when the delegate refused or the index is out of range.
  bool selectTab(int index);

  std::shared_ptr<TabBar> tabBar();
  // The view a finger taps to choose tab `index`: the bar's button. A controller
  // that draws a bar of its own answers with its own buttons. Null when there is
  // no such tab.
  virtual std::shared_ptr<View> tabButton(int index);
  // Hides the tab bar while the selected tab shows a pushed controller that asks
  // for it (hidesBottomBarWhenPushed); navigation controllers call this.
  void updateTabBarVisibility();
  std::weak_ptr<TabBarControllerDelegate> delegate() const { return m_delegate; }
  void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { m_delegate = std::move(delegate); }

 private:
  void select(int index);
  void switchViews(const std::shared_ptr<ViewController>& old, const std::shared_ptr<ViewController>& next);
  void refreshBar();

  std::vector<std::shared_ptr<ViewController>> m_tabs;
  int m_selected = -1;
  std::shared_ptr<TabBar> m_tabBar;
  std::weak_ptr<TabBarControllerDelegate> m_delegate;
};

}  // namespace kit
