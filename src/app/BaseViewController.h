#pragma once
// The base of almost every screen. It gives each screen the same chrome and the
// same reactions: its own 64-point bar (the platform's navigation bar stays
// hidden) with a back button, a right button and a centred title; the loading
// and message HUDs; views made on first use (a general table, the tab pages'
// avatar, a keyboard-dismissing button, the empty-state view); the keyboard
// lift for text fields; the per-account skin; the analytics page log; and,
// while the screen is on screen, the forced logout, the return to the login
// screen after an expired session, and the pop-up handlers that open an
// announced item.
//
// Observations: those made for the time on screen (keyboard, pop-ups, forced
// logout, expired session, and any a subclass makes with `this` as observer)
// end when the screen begins to disappear; those made in the initialiser
// (observeForLifetime: the skin, share results) last until the screen is
// destroyed.
//
// Owned like every controller (std::shared_ptr, by its navigation controller or
// parent). Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "kit/foundation/Json.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Button.h"
#include "kit/ui/Font.h"
#include "kit/ui/Geometry.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"
#include "ui/LumoImageView.h"

namespace kit {
class GestureRecognizer;
}  // namespace kit

namespace hl {

class LumoImageViewEx;
class RemindUnDataView;

// What a screen may ask of its owner. Every operation is optional.
class BaseViewControllerDelegate {
 public:
  virtual ~BaseViewControllerDelegate() = default;
  virtual void initView() {}
  virtual void initData() {}
  virtual void showTabBar() {}
  virtual void hiddenTabBar() {}
  virtual void backBtnClicked() {}
  virtual void onShowLeftView() {}
  virtual void onshowMainView() {}
};

class BaseViewController : public kit::ViewController,
                           public BaseViewControllerDelegate,
                           public kit::TextFieldDelegate,
                           public kit::TableViewDataSource,
                           public kit::TableViewDelegate,
                           public LumoImageViewDelegate {
 public:
  // The bar's height.
  static constexpr double kBarHeight = 64;
  // The keyboard height the lift assumes.
  static constexpr double kKeyboardHeight = 216;
  // The page name given to the analytics page log.
  static constexpr const char *kAnalyticsPageName = "PageOne";
  // The alert of a forced logout, and how long after it the logout follows.
  static constexpr const char *kForceLogoutTitle = "当前账户已在其它设备登录";
  static constexpr const char *kForceLogoutMessage = "请重新登录";
  static constexpr const char *kForceLogoutButton = "好";
  static constexpr double kForceLogoutDelay = 1.0;
  static constexpr const char *kConnectionErrorText = "通讯失败，请检查网络是否正常！";

  // --- Creation and life cycle
  // --------------------------------------------------------------- Observes
  // the skin notification for the screen's lifetime; isRequest is YES.
  BaseViewController();
  ~BaseViewController() override;
  // The bar, the back button, the right button and the title, then a swipe to
  // the right on the view (leftSwipeAction).
  void viewDidLoad() override;
  // Shows the status bar, hides the floating new-message button, begins the
  // analytics page.
  void viewWillAppear(bool animated) override;
  // Starts the observations of the time on screen.
  void viewDidAppear(bool animated) override;
  // Ends the observations of the time on screen and the analytics page.
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  // Empties the image loader's memory cache, then forgets m_delegate.
  void didReceiveMemoryWarning() override;
  // Also the title label's text.
  void setTitle(std::string title) override;

  // --- Hooks (nothing in the base)
  // -----------------------------------------------------------
  virtual void settingBtnClicked() {}
  virtual void leftSwipeAction(kit::GestureRecognizer &recognizer) { (void)recognizer; }
  virtual void hiddenKeyboardBtnAction(kit::Button &sender) { (void)sender; }
  virtual void keyboardWasShown(const kit::Notification &notification) { (void)notification; }
  virtual void keyboardWillBeHidden(const kit::Notification &notification) { (void)notification; }
  virtual void setBactkToSuperVC() {}

  // --- Bar and buttons
  // --------------------------------------------------------------------------
  // Leaves the screen (leaveScreen()), animated.
  virtual void backBtnToClicked();
  // Takes the screen away, animated: pops it off its navigation stack or, when it is
  // the first screen of a stack that was presented (the developer menu opens screens
  // so), dismisses the stack, so that a back button always leaves.
  void leaveScreen();
  void hideBtns();
  void showBtns();
  std::shared_ptr<kit::Button> backBtn() const { return m_backBtn; }
  // The bar's centred title label (the `title` field of the screens).
  std::shared_ptr<kit::Label> titleLabel() const { return m_titleLabel; }
  // Moves the view to y −20 before system version 7.0, to y 0 from 7.0.
  void onResetY();

  // --- HUDs on the screen's view
  // ------------------------------------------------------------ A spinner that
  // hides itself after 0.5 s.
  void showWaitingView();
  // The same without hiding by itself.
  void showWaitNotHideView();
  // The same, hiding after `seconds`.
  void showWaitingViewWith(double seconds);
  void removeWaitingView();
  void removeAllWaitingView();
  // A text for 1.0 s.
  void showMsg(const std::string &msg);
  // Removes the waiting view and shows the connection error text.
  void showError();

  // The size of `stringContent` in `font`, word-wrapped within the screen width
  // − 70.
  kit::Size getStringheight(const kit::Font &font, const std::string &stringContent) const;

  // --- Views made on first use
  // --------------------------------------------------------------- A plain
  // table without separators whose data source and delegate are the screen; not
  // placed in the view.
  std::shared_ptr<kit::TableView> mGeneralTableView();
  // The tab pages' round avatar, hidden; placed by the page.
  std::shared_ptr<LumoImageViewEx> showLeftViewBtn();
  // A hidden button whose tap calls hiddenKeyboardBtnAction; added to the view.
  std::shared_ptr<kit::Button> hiddenKeyboardBtn();
  // The hidden "无数据" view below the bar; added to the view.
  std::shared_ptr<RemindUnDataView> remindUnDataView();

  // --- Table defaults
  // ---------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView &table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView &table,
                                                            const kit::IndexPath &indexPath) override;

  // --- Keyboard lift
  // ----------------------------------------------------------------------------
  void textFieldDidBeginEditing(kit::TextField &field) override;
  void textFieldDidEndEditing(kit::TextField &field) override;

  // --- Pop-up handlers (the notification's object points at an ADTChatMessage)
  // --------------
  virtual void popHomeworkDetail(const kit::Notification &notification);
  virtual void popNoticeDetail(const kit::Notification &notification);
  virtual void PopPAttendanceDetail(const kit::Notification &notification);
  virtual void popChat(const kit::Notification &notification);
  // Opens the newest message of an answer of the newest-message request.
  void parseLatestOneMessageData(const kit::Json &answer);

  // --- Forced logout
  // ------------------------------------------------------------------------------
  // The alert, then logoutByOL after 1.0 s.
  virtual void forceLogout();
  // Clears the login flags (no automatic login follows) and pops the window's
  // navigation stack to the login screen.
  void logoutByOL();

  // --- Skins and login
  // ---------------------------------------------------------------------------
  virtual void changeSkin();
  void pushLoginViewController();
  void lououtWithAction();

  // --- Fields subclasses read and write
  // ------------------------------------------------------
  std::shared_ptr<kit::ImageView> navigationBG;  // the bar
  std::shared_ptr<kit::Button> m_rightBtn;       // on the bar
  bool isRequest = false;                        // still has to fetch its data
  int prewTag = 0;                               // the field that moved the view; −1: none needed
  double prewMoveY = 0;                          // how far it moved
  std::weak_ptr<BaseViewControllerDelegate> m_delegate;

 protected:
  // For a screen whose bar is light: the back arrow drawn dark, and the status bar's
  // dark texts while the screen is shown (the app's style comes back as it goes).
  // Called from viewDidLoad, after the base's.
  void useDarkBarContent();
  // Observes `name` until the screen is destroyed (D9: observations of the
  // initialiser). The handler runs while the screen lives.
  void observeForLifetime(const std::string &name, kit::NotificationCenter::Handler handler);
  // The image named by the user default (login name)`key`; null when none is
  // set.
  static kit::ImagePtr skinImage(const char *key);

  std::shared_ptr<kit::Button> m_backBtn;
  std::shared_ptr<kit::Label> m_titleLabel;

 private:
  bool m_darkBarContent = false;
  std::optional<kit::StatusBarStyle> m_statusBarStyleBefore;
  void startScreenObservations();
  bool isLoginScreen() const;
  // The return to the login screen after an expired session; the login screen
  // logs in again by itself.
  void tokenOutdate();
  static void popWindowToLoginScreen();

  // The identity of the lifetime observations (distinct from `this`, which
  // names the observations of the time on screen).
  char m_lifetimeObserver = 0;
  std::shared_ptr<kit::TableView> m_generalTableView;
  std::shared_ptr<LumoImageViewEx> m_showLeftViewBtn;
  std::shared_ptr<kit::Button> m_hiddenKeyboardBtn;
  std::shared_ptr<RemindUnDataView> m_remindUnDataView;
};

}  // namespace hl
