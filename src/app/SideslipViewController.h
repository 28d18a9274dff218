#pragma once
// The side-menu container that a successful login pushes onto the window's stack.
// It wraps the main tab bar in a navigation controller of its own, laid over a
// full-screen side menu (SideslipView). Opening the menu scales the main view to
// 0.8 about its centre and moves the centre to 1.22 screen widths, uncovering the
// menu; the pages inside keep their full-screen layout and only look smaller. A tap
// on the main view, the transparent overlay over it or a left swipe on the overlay
// closes it again. The menu's screens are pushed onto the window's stack
// above the container. As a container it never reacts to forced logouts or
// pop-ups itself: the screen shown inside it does.
//
// Owned by the window's navigation controller. Main thread only.
#include <memory>
#include <string>

#include "app/BaseViewController.h"
#include "app/MainTabBarViewController.h"
#include "app/SideslipView.h"
#include "app/StartAnimationView.h"
#include "contacts/PersonalDetailViewController.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/PanGestureRecognizer.h"
#include "kit/ui/TapGestureRecognizer.h"

namespace hl {

class ZQNavigationController;

class SideslipViewController : public BaseViewController,
                               public sideslipViewDelegate,
                               public MainTabBarViewControllerDelegate,
                               public StartAnimationViewDelegate,
                               public PersonalDetailViewControllerDelegate,
                               public kit::GestureRecognizerDelegate {
 public:
  // How far the main view shrinks and where its centre goes while the menu is open.
  static constexpr double kOpenScale = 0.8;
  static constexpr double kOpenCentreX = 1.22;  // times the screen width
  static constexpr const char* kTouristTip = "尊敬的游客，完整功能需成为Pelmora用户后才能使用";

  // --- Creation ----------------------------------------------------------------------------------
  SideslipViewController() = default;
  // initWithLeftView:andMainView:andRightView:andBackgroundImage:account: only the
  // main view (the tab bar to wrap) and the account name are used.
  SideslipViewController(std::shared_ptr<kit::ViewController> leftView, std::shared_ptr<kit::ViewController> mainView,
                         std::shared_ptr<kit::ViewController> rightView, kit::ImagePtr backgroundImage,
                         std::string account);

  // Builds the background picture, the menu, the wrapped main view, the tap
  // recogniser and the overlay; hides every bar.
  void viewDidLoad() override;
  // Reloads the menu, so that a screen pushed from it returns to a current menu.
  void viewWillAppear(bool animated) override;
  // Nothing: the base screen's back button lies under the menu and the main view.
  void backBtnToClicked() override {}

  const std::string& account() const { return m_account; }
  std::shared_ptr<ZQNavigationController> mainNavigationController() const { return mainControl; }

  // --- Opening and closing ---------------------------------------------------------------------------
  void showLeftView();
  void showMainView();
  void showRighView();
  bool isMenuOpen() const { return m_menuOpen; }
  void handeTap(kit::GestureRecognizer& recognizer);
  // The overlay's tap and its left swipe close the menu.
  void backMainViewBtnAction(kit::Button& sender);
  void rightSwipeAction(kit::GestureRecognizer& recognizer);
  // Closes the menu and forgets the drag; nothing in the app calls it.
  void showMainViewBtnDelegate(kit::Button& sender);
  // Drags the main view open: each rightward move shifts it by the move times
  // `speedf` and shrinks it as `scalef` grows; at the end it opens when `scalef`
  // passed 140 × `speedf`, else it closes. No recogniser is attached for it, so the
  // menu is opened by the pages' buttons and swipes only.
  void handlePan(kit::PanGestureRecognizer& recognizer);
  // The tap recogniser's delegate: it recognises along with any other recogniser
  // but those of a plain scroll view.
  bool shouldRecognizeSimultaneouslyWith(kit::GestureRecognizer& recognizer, kit::GestureRecognizer& other) override;

  // --- What the tab bar asks -------------------------------------------------------------------------
  void sidesLipshowLeftView() override { showLeftView(); }
  void sidesLipshowMainView() override { showMainView(); }
  void backRootViewController() override { logout(); }
  void onResetY() override {}

  // --- The menu's rows and header --------------------------------------------------------------------
  void sideslipViewTableView(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  void gotoPersonDetailBtnActionDelegate(kit::Button& button) override;
  void sideslipViewImageExViewDidOkDelegate(LumoImageViewEx& imageView) override;
  // The settings bar's button (never shown) opens the settings.
  void settingBtnActionDelegate(kit::Button& button) override;
  // The day's sign-in ("signIn"); its button is never shown.
  void signBtnActionDelegate(kit::Button& button) override;
  // The profile screen's changed name shows in the menu.
  void updateSidesAcountName(const std::string& name) override;
  // Observer of "UpdateUseImage".
  void updateUserImage();
  void startAnimationBtnActionStartAnimationViewDelegate(StartAnimationView& view) override;

  // Logs out of the instant-messaging service, clears the handed-over sign-on keys,
  // removes KEY_IS_LOGINED and pops to the login screen.
  void logout();

  // --- Fields ------------------------------------------------------------------------------------------
  float scalef = 0;
  std::string accountName;
  float speedf = 0.5F;
  std::shared_ptr<kit::TapGestureRecognizer> sideslipTapGes;
  std::shared_ptr<SideslipView> leftView;
  std::shared_ptr<ZQNavigationController> mainControl;
  std::shared_ptr<MainTabBarViewController> tabBarControl;
  std::shared_ptr<StartAnimationView> animationView;
  std::shared_ptr<kit::ImageView> backgroundImage();
  std::shared_ptr<kit::Button> backMainViewBtn();

 private:
  void pushOnWindowStack(const std::shared_ptr<kit::ViewController>& controller);
  void openProfile();

  std::shared_ptr<kit::ViewController> m_leftView;
  std::shared_ptr<kit::ViewController> m_rightView;
  kit::ImagePtr m_backgroundImageParam;
  std::string m_account;
  std::shared_ptr<kit::ImageView> m_backgroundImage;
  std::shared_ptr<kit::Button> m_backMainViewBtn;
  bool m_menuOpen = false;
};

}  // namespace hl
