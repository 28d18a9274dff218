#pragma once
// A stack of controllers of which the top one is shown, with a navigation bar
// above it (hidden on request). Pushing and popping run the appearance calls in
// the platform's order: the leaving controller will-disappear, the coming one
// will-appear, then did-disappear and did-appear after the transition. The stack
// changes at once; popped controllers leave their parent when the transition ends.
// Owns its controllers. Main thread only.
#include <memory>
#include <vector>

#include "kit/ui/ViewController.h"

namespace kit {

class NavigationBar;
class NavigationController;

class NavigationControllerDelegate {
 public:
  virtual ~NavigationControllerDelegate() = default;
  virtual void willShowViewController(NavigationController& nav, ViewController& controller, bool animated) {
    (void)nav;
    (void)controller;
    (void)animated;
  }
  virtual void didShowViewController(NavigationController& nav, ViewController& controller, bool animated) {
    (void)nav;
    (void)controller;
    (void)animated;
  }
};

class NavigationController : public ViewController {
 public:
  // The bar's height below the status bar, and where it sits.
  static constexpr double kBarHeight = 44;
  static constexpr double kStatusBarHeight = 20;

  NavigationController();
  explicit NavigationController(const std::shared_ptr<ViewController>& root);

  void loadView() override;
  std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

  // --- The stack ------------------------------------------------------------------------
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_stack; }
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
  std::shared_ptr<ViewController> topViewController() const;
  // The top controller, or what it presents.
  std::shared_ptr<ViewController> visibleViewController() const;

  // A controller already in the stack or owned by another parent is refused.
  void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
  // Null when only the root is left.
  std::shared_ptr<ViewController> popViewController(bool animated);
  // The popped controllers, bottom first (empty when the root is on top).
  std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
  // Empty when `controller` is not in the stack or already on top.
  std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& controller,
                                                                   bool animated);

  // --- The bar ------------------------------------------------------------------------------
  std::shared_ptr<NavigationBar> navigationBar();
  bool isNavigationBarHidden() const { return m_barHidden; }
  void setNavigationBarHidden(bool hidden, bool animated = false);

  std::weak_ptr<NavigationControllerDelegate> delegate() const { return m_delegate; }
  void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { m_delegate = std::move(delegate); }

 private:
  void show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to, bool animated,
            std::vector<std::shared_ptr<ViewController>> removed);
  void updateBar();
  Rect contentFrame() const;

  std::vector<std::shared_ptr<ViewController>> m_stack;
  std::shared_ptr<NavigationBar> m_bar;
  bool m_barHidden = false;
  std::weak_ptr<NavigationControllerDelegate> m_delegate;
};

}  // namespace kit
