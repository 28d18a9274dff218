#pragma once
// The base of almost every screen: its own 64-point bar with a back button, a right
// button and a centred title, the HUD helpers, views made on first use, the
// keyboard lift for text fields, the per-account skin, the analytics page log,
// the forced logout and the pop-up handlers of the visible screen.
//
// Owned like every controller (std::shared_ptr, by its navigation controller or
// parent). Main thread only.
#include <memory>
#include <string>

#include "kit/foundation/Json.h"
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
class SwipeGestureRecognizer;
struct Notification;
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
  // The keyboard height the lift assumes.
  static constexpr double kKeyboardHeight = 216;

  // --- Creation and life cycle ---------------------------------------------------------------
  BaseViewController();
  ~BaseViewController() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void didReceiveMemoryWarning() override;
  // Also the title label's text.
  void setTitle(std::string title) override;

  // --- Hooks (nothing in the base) -----------------------------------------------------------
  virtual void settingBtnClicked() {}
  virtual void leftSwipeAction(kit::SwipeGestureRecognizer* recognizer) { (void)recognizer; }
  virtual void hiddenKeyboardBtnAction(kit::Button* sender) { (void)sender; }
  virtual void keyboardWasShown(const kit::Notification& notification) { (void)notification; }
  virtual void keyboardWillBeHidden(const kit::Notification& notification) { (void)notification; }
  virtual void setBactkToSuperVC() {}

  // --- Bar and buttons --------------------------------------------------------------------------
  virtual void backBtnToClicked();
  void hideBtns();
  void showBtns();
  std::shared_ptr<kit::Button> backBtn() const { return m_backBtn; }
  // The bar's centred title label.
  std::shared_ptr<kit::Label> titleLabel() const { return m_titleLabel; }
  void onResetY();

  // --- HUDs -----------------------------------------------------------------------------------
  void showWaitingView();
  void showWaitNotHideView();
  void showWaitingViewWith(double seconds);
  void removeWaitingView();
  void removeAllWaitingView();
  void showMsg(const std::string& msg);
  void showError();

  kit::Size getStringheight(const kit::Font& font, const std::string& stringContent) const;

  // --- Views made on first use ---------------------------------------------------------------
  std::shared_ptr<kit::TableView> mGeneralTableView();
  std::shared_ptr<LumoImageViewEx> showLeftViewBtn();
  std::shared_ptr<kit::Button> hiddenKeyboardBtn();
  std::shared_ptr<RemindUnDataView> remindUnDataView();

  // --- Table defaults ---------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;

  // --- Keyboard lift ----------------------------------------------------------------------------
  void textFieldDidBeginEditing(kit::TextField& field) override;
  void textFieldDidEndEditing(kit::TextField& field) override;

  // --- Pop-up handlers (the notification's object is the announced chat message) ---------------
  virtual void popHomeworkDetail(const kit::Notification& notification);
  virtual void popNoticeDetail(const kit::Notification& notification);
  virtual void PopPAttendanceDetail(const kit::Notification& notification);
  virtual void popChat(const kit::Notification& notification);
  void parseLatestOneMessageData(const kit::Json& answer);

  // --- Forced logout, skins, login ---------------------------------------------------------------
  virtual void forceLogout();
  void logoutByOL();
  virtual void changeSkin();
  void pushLoginViewController();
  void lououtWithAction();

  // --- Fields subclasses read and write ------------------------------------------------------
  std::shared_ptr<kit::ImageView> navigationBG;
  std::shared_ptr<kit::Button> m_rightBtn;
  bool isRequest = false;
  int prewTag = 0;
  double prewMoveY = 0;
  std::weak_ptr<BaseViewControllerDelegate> m_delegate;

 protected:
  std::shared_ptr<kit::Button> m_backBtn;
  std::shared_ptr<kit::Label> m_titleLabel;

 private:
  std::shared_ptr<kit::TableView> m_generalTableView;
  std::shared_ptr<LumoImageViewEx> m_showLeftViewBtn;
  std::shared_ptr<kit::Button> m_hiddenKeyboardBtn;
  std::shared_ptr<RemindUnDataView> m_remindUnDataView;
};

}  // namespace hl
