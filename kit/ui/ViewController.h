#pragma once
// A screen: it owns one root view, loaded on first access, and receives the
// platform's life cycle: loadView and viewDidLoad once, then viewWillAppear /
// viewDidAppear / viewWillDisappear / viewDidDisappear each time it comes on or
// goes off screen. Containers (navigation and tab bar controllers) and modal
// presentation drive those calls in the platform's order: the controller going away
// gets will-disappear, the one coming gets will-appear, and after the transition
// (at once when not animated, else after kTransitionDuration on the main run loop's
// clock) the first gets did-disappear and the second did-appear.
//
// Controllers are std::shared_ptr; parents own their children, the links back
// (parent, presenting controller) are weak. Main thread only.
//
// A subclass that adopts delegate interfaces (table data source, text field
// delegate …) hands itself to a view with kit::shared_from(this).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/Application.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Responder.h"
#include "kit/ui/TabBarItem.h"

namespace kit {

class View;
class NavigationController;
class TabBarController;

// Which edges a controller's view extends under bars.
namespace rectEdge {
inline constexpr unsigned None = 0;
inline constexpr unsigned Top = 1 << 0;
inline constexpr unsigned Left = 1 << 1;
inline constexpr unsigned Bottom = 1 << 2;
inline constexpr unsigned Right = 1 << 3;
inline constexpr unsigned All = Top | Left | Bottom | Right;
}  // namespace rectEdge

class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
 public:
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
  // How long an animated push, pop or presentation takes.
  static constexpr double kTransitionDuration = 0.35;

  ViewController();
  ~ViewController() override;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // --- The view -----------------------------------------------------------------------
  // The root view; the first access loads it (loadView, then viewDidLoad).
  std::shared_ptr<View> view();
  bool isViewLoaded() const { return m_view != nullptr; }
  std::shared_ptr<View> viewIfLoaded() const { return m_view; }
  // Sets the root view (what loadView overrides do).
  void setView(std::shared_ptr<View> view);
  // Makes the root view: by default a plain view covering the main screen.
  virtual void loadView();
  virtual void viewDidLoad() {}

  // --- Life cycle -----------------------------------------------------------------------
  virtual void viewWillAppear(bool animated) { (void)animated; }
  virtual void viewDidAppear(bool animated) { (void)animated; }
  virtual void viewWillDisappear(bool animated) { (void)animated; }
  virtual void viewDidDisappear(bool animated) { (void)animated; }
  virtual void didReceiveMemoryWarning() {}
  Appearance appearance() const { return m_appearance; }
  // On screen (did-appear called and will-disappear not yet).
  bool isVisible() const { return m_appearance == Appearance::Appeared; }
  // Containers call these on their children; each sends the matching will/did call
  // (once) and forwards to appearanceChildren().
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();
  // The children whose appearance follows this controller's (containers: the
  // visible child). By default the child controllers whose views are in this view.
  virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren() const;

  // --- Title and bar items ---------------------------------------------------------------
  const std::string& title() const { return m_title; }
  // Also the navigation item's and the tab bar item's title.
  virtual void setTitle(std::string title);
  NavigationItem& navigationItem() { return m_navigationItem; }
  TabBarItem& tabBarItem() { return m_tabBarItem; }
  bool hidesBottomBarWhenPushed() const { return m_hidesBottomBarWhenPushed; }
  void setHidesBottomBarWhenPushed(bool hides) { m_hidesBottomBarWhenPushed = hides; }

  // --- Containment ------------------------------------------------------------------------
  std::shared_ptr<ViewController> parentViewController() const;
  // The nearest navigation or tab bar controller among the ancestors.
  std::shared_ptr<NavigationController> navigationController() const;
  std::shared_ptr<TabBarController> tabBarController() const;
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return m_children; }
  void addChildViewController(const std::shared_ptr<ViewController>& child);
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(ViewController* parent) { (void)parent; }
  virtual void didMoveToParentViewController(ViewController* parent) { (void)parent; }

  // --- Modal presentation -------------------------------------------------------------------
  // Shows `controller` over the whole window. The presenting side is the topmost
  // container of this controller; it disappears while the presented one appears.
  // `completion` runs after did-appear.
  void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                             std::function<void()> completion = {});
  // Dismisses the controller this one (or its topmost container) presented, or, on a
  // presented controller (or a child of one, such as a screen of a presented
  // navigation controller), itself, with every controller presented above it.
  // `completion` runs after the transition.
  void dismissViewController(bool animated, std::function<void()> completion = {});
  std::shared_ptr<ViewController> presentedViewController() const { return m_presented; }
  std::shared_ptr<ViewController> presentingViewController() const { return m_presenting.lock(); }
  bool isBeingPresented() const { return m_beingPresented; }
  bool isBeingDismissed() const { return m_beingDismissed; }

  // --- Status bar and layout preferences -----------------------------------------------------
  virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
  virtual bool prefersStatusBarHidden() const { return false; }
  unsigned edgesForExtendedLayout() const { return m_edgesForExtendedLayout; }
  void setEdgesForExtendedLayout(unsigned edges) { m_edgesForExtendedLayout = edges; }
  bool extendedLayoutIncludesOpaqueBars() const { return m_extendedLayoutIncludesOpaqueBars; }
  void setExtendedLayoutIncludesOpaqueBars(bool includes) { m_extendedLayoutIncludesOpaqueBars = includes; }
  bool automaticallyAdjustsScrollViewInsets() const { return m_adjustsScrollViewInsets; }
  void setAutomaticallyAdjustsScrollViewInsets(bool adjusts) { m_adjustsScrollViewInsets = adjusts; }
  // How a presentation of this controller shows: sliding up (the default), fading in
  // over the presenting side (CrossDissolve) or turning round like a card about its
  // vertical axis, the presented side first seen mirrored (FlipHorizontal). Each
  // takes kTransitionDuration.
  enum class ModalTransitionStyle { CoverVertical, CrossDissolve, FlipHorizontal };
  ModalTransitionStyle modalTransitionStyle() const { return m_modalTransitionStyle; }
  void setModalTransitionStyle(ModalTransitionStyle style) { m_modalTransitionStyle = style; }
  bool modalPresentationCapturesStatusBarAppearance() const { return m_capturesStatusBar; }
  void setModalPresentationCapturesStatusBarAppearance(bool captures) { m_capturesStatusBar = captures; }

  // --- Responder --------------------------------------------------------------------------
  Responder* nextResponder() const override;

  // --- Transitions (containers) ---------------------------------------------------------------
  // Runs one controller replacing another: `before` puts the views in place, then the
  // will-calls, then (now or after the animation) `after`, the did-calls and `done`.
  // A transition still running is finished first.
  static void runTransition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                            bool animated, const std::function<void()>& before, std::function<void()> after,
                            std::function<void()> done = {});
  // Finishes any animated transition at once (tests; a new transition does it too).
  static void finishPendingTransitions();
  static bool hasPendingTransition();

 protected:
 private:
  friend class NavigationController;
  friend class TabBarController;
  std::shared_ptr<ViewController> presentationContext();

  std::shared_ptr<View> m_view;
  bool m_loadingView = false;
  Appearance m_appearance = Appearance::Disappeared;
  bool m_lastAnimated = false;

  std::string m_title;
  NavigationItem m_navigationItem;
  TabBarItem m_tabBarItem;
  bool m_hidesBottomBarWhenPushed = false;

  // Weak: a parent owns its children and clears this when it lets them go, so the
  // link can be made inside a container's constructor.
  ViewController* m_parent = nullptr;
  std::vector<std::shared_ptr<ViewController>> m_children;

  std::shared_ptr<ViewController> m_presented;
  std::weak_ptr<ViewController> m_presenting;
  bool m_beingPresented = false;
  bool m_beingDismissed = false;
  // Where the presenting side's view was, to put it back on dismissal.
  std::weak_ptr<View> m_coveredSuperview;
  std::size_t m_coveredIndex = 0;

  unsigned m_edgesForExtendedLayout = rectEdge::All;
  bool m_extendedLayoutIncludesOpaqueBars = false;
  bool m_adjustsScrollViewInsets = true;
  bool m_capturesStatusBar = false;
  ModalTransitionStyle m_modalTransitionStyle = ModalTransitionStyle::CoverVertical;
};

}  // namespace kit
