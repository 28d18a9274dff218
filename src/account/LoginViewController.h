#pragma once
// The login screen: the root of the window's navigation stack, where every launch
// starts and every logout returns. A teacher or a parent types an account and a
// password (or picks a remembered account from the drop-down history), chooses a
// role and signs in; a successful login runs the session set-up (afterLogin), which
// stores the login answer, the session keys and the history row, and then pushes
// the app's frame on top of this screen. At launch, once, the screen signs in again
// by itself when the last session was not logged out; it does the same when an
// expired session brought the user back here.
//
// Secrets: the password hash that the automatic login sends is kept in the
// keychain (LoginUserUtil::setPwdOfLoginer), never in the user defaults; the
// avatar of a typed account is kept under a prefixed user-defaults key, so an
// account text can never name another setting.
//
// Owned by the window's navigation controller and lives for the whole process.
// Main thread only; request callbacks hold the screen strongly.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/StartAnimationView.h"
#include "app/TabbarBaseViewController.h"
#include "kit/foundation/Json.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"
#include "ui/LumoImageView.h"
#include "ui/SearchRecordView.h"

namespace hl {

class LoginViewController : public TabbarBaseViewController,
                            public searchRecordViewDelegate,
                            public StartAnimationViewDelegate {
 public:
  // --- Texts the screen shows ----------------------------------------------------------
  static constexpr const char* kNoAccountText = "未输入帐号";
  static constexpr const char* kNoPasswordText = "未输入密码";
  static constexpr const char* kPasswordFormText = "请输入4到16位数字或者英文字母";
  static constexpr const char* kNoRoleText = "请选择用户类型";
  static constexpr const char* kLoginFailedTitle = "登录失败";
  static constexpr const char* kRequestFailedText = "请求数据失败";
  static constexpr const char* kDefaultHeadImage = "defaultHeadImage";

  // --- Session keys and settings -----------------------------------------------------------
  // The prefix of the user-defaults key under which a typed account's avatar URL is
  // kept (the account text follows it).
  static constexpr const char* kAccountAvatarKeyPrefix = "KEY_ACCOUNT_AVATAR_";
  static std::string avatarKeyFor(const std::string& account) { return kAccountAvatarKeyPrefix + account; }

  // --- Creation and life cycle -------------------------------------------------------------
  // Empty history lists; the first-run guide when the user default "showGuidance"
  // is "0".
  LoginViewController();
  ~LoginViewController() override;
  // The colours and title, every element laid out, the role of the last account
  // preselected, then the start-up decision (ssoLogin).
  void viewDidLoad() override;
  // Refills the account history and the two fields, and shows the typed account's
  // avatar.
  void viewWillAppear(bool animated) override;
  // Signs in again by itself when an expired session brought the user back here.
  void viewDidAppear(bool animated) override;
  // Gives back the status bar's style lent while the keyboard was up.
  void viewWillDisappear(bool animated) override;
  // A touch outside the fields puts the keyboard away.
  void touchesBegan(const kit::Touch& touch) override;

  bool showsGuidance() const { return m_showsGuidance; }

  // --- User actions ------------------------------------------------------------------------
  // Clears the tourist flag, then logs in with the texts of the two fields.
  void loginBtnClicked();
  // The four checks (account, password, password form, role), then the login request.
  void startLogin(const std::string& account, const std::string& password);
  void teacherLoginSelectBtnAction();
  void parentLoginSelectBtnAction();
  void rememberBtnAction();
  void forgetPwdBtnClicked();
  void remindBtnAction();
  void selectHistoryBtnAction();

  // --- The account history's drop-down (searchRecordViewDelegate) -----------------------------
  void searchViewTableView(kit::TableView& table, const kit::IndexPath& didSelectRowAtIndexPath,
                           const std::string& searchContent) override;
  void deleteCellAtPath(long row) override;
  // Shows the avatar stored for `key` (the account field's text when nullopt).
  void changeHeadImage(const std::optional<std::string>& key = std::nullopt);

  // --- Text fields (kit::TextFieldDelegate) ---------------------------------------------------
  bool textFieldShouldBeginEditing(kit::TextField& field) override;
  void textFieldDidBeginEditing(kit::TextField& field) override;
  bool textFieldShouldEndEditing(kit::TextField& field) override;
  void textFieldDidEndEditing(kit::TextField& field) override;
  bool shouldChangeCharactersInRange(kit::TextField& field, kit::TextRange range,
                                     const std::string& replacement) override;
  bool textFieldShouldClear(kit::TextField& field) override;
  bool textFieldShouldReturn(kit::TextField& field) override;

  // The whole screen view moves up by 80 points while the keyboard shows; the status
  // bar's texts, then over the light form instead of the banner, turn dark meanwhile.
  void keyboardWasShown(const kit::Notification& notification) override;
  void keyboardWillBeHidden(const kit::Notification& notification) override;

  // --- First-run guide (StartAnimationViewDelegate) ---------------------------------------------
  // The guide's start button was tapped: the guide is not shown again.
  void startAnimationBtnActionStartAnimationViewDelegate(StartAnimationView& view) override;
  void startAnimationBtnActionStartAnimationViewDelegate();

  // --- Login and session set-up ---------------------------------------------------------------
  // The session set-up after a successful login, with the answer's `data`.
  void afterLogin(const kit::Json& data);
  // The start-up decision: single sign-on when handed over (and allowed by the
  // settings), else the automatic login when the last session was not logged out.
  void ssoLogin();
  // The login with the stored account and password hash, silent on failure.
  void loginAuto();
  // Push catch-up and push binding with the platform.
  void pushInit();
  // Removes the chat groups the platform dissolved meanwhile.
  void getDissolutionGroups();
  // The chat ids of the groups that a "getDissolutionGroupId" answer names: "1062"
  // followed by each decimal id of its `groupId` text; none unless `ret` is 0.
  static std::vector<std::string> dissolvedGroupChatIds(const kit::Json& answer);
  // Stores the chat permissions of the login answer's `isChat` text.
  void saveChatConnectPeerTable(const std::string& isChat);

  // --- Variants that no control reaches -------------------------------------------------------
  // The demo login with the settings' demo account and password (refused while
  // either is empty).
  void touristBtnClicked();
  // Toggles the registration switch and empties both fields.
  void switchBtnClicked();
  // Registration on the class server, then a login.
  void OnRegisterWithName(const std::string& name, const std::string& pwd, const std::string& childName,
                          const std::string& classId);
  // The action sheet of other login types.
  void loginWithOtherTypeClicked();
  void registrationBtnAction();
  void showAdvertisementPictures();
  void afterAdvertisementEnterTabBar();
  void backToProtals();
  void hiddenAnimationView();
  void beginAnimation() {}

  // --- Views (each made on first use and added to the screen or to its row) ---------------------
  std::shared_ptr<kit::View> accountNumberView();
  std::shared_ptr<kit::View> passwordView();
  std::shared_ptr<kit::TextField> m_nameInput();
  std::shared_ptr<kit::TextField> m_classIdInput();
  std::shared_ptr<LumoImageView> userHead();
  std::shared_ptr<kit::ImageView> nameTipLab();
  std::shared_ptr<kit::ImageView> classTipLab();
  std::shared_ptr<kit::ImageView> lineTop();
  std::shared_ptr<kit::ImageView> lineMid();
  std::shared_ptr<kit::ImageView> lineSecMid();
  std::shared_ptr<kit::ImageView> lineBottom();
  std::shared_ptr<kit::Button> loginBtn();
  std::shared_ptr<kit::Button> rememberBtn();
  std::shared_ptr<kit::Label> rememberBtnLabel();
  std::shared_ptr<kit::Button> forgetPwdBtn();
  std::shared_ptr<kit::Button> teacherLoginSelectBtn();
  std::shared_ptr<kit::Label> teacherLoginSelectLabel();
  std::shared_ptr<kit::Button> parentLoginSelectBtn();
  std::shared_ptr<kit::Label> parentLoginSelectLabel();
  std::shared_ptr<kit::Label> remindBtnLabel();
  std::shared_ptr<kit::Button> remindBtn();
  std::shared_ptr<kit::Button> selectHistoryBtn();
  std::shared_ptr<SearchRecordView> accuntNameHistoryView();
  std::shared_ptr<StartAnimationView> animationView() const { return m_animationView; }

  // --- State --------------------------------------------------------------------------------
  // The role value of the radio buttons: "1" teacher, "3" parent, "0" neither.
  std::string roleValue() const;
  const std::vector<std::string>& historyTeacherAccounList() const { return m_historyTeacherAccounList; }
  const std::vector<std::string>& historyParentAccounList() const { return m_historyParentAccounList; }
  const std::vector<kit::Json>& loginUsersInfoArr() const { return m_loginUsersInfoArr; }
  // The account and password hash of the last manual login, and its whole answer.
  const std::string& m_name() const { return m_lastName; }
  const std::string& m_pwd() const { return m_lastPwd; }
  const kit::Json& dict() const { return m_dict; }
  bool isSwitchSelected() const { return m_switchSelected; }

 private:
  void setUIFrame();
  // The login request with the typed account, the hash and the role.
  void sendLogin(const std::string& account, const std::string& password);
  void didReceiveLogin(const kit::Json& answer, const std::string& account, const std::string& hash);
  // Resigns both fields and pushes the frame for the user name.
  void enterFrame(const std::string& userName, bool animated);
  void showAlert(const std::string& title, const std::string& message, const std::string& button);
  void showTip(const std::string& text);
  // The shared part of the two radio buttons.
  void selectRole(const std::shared_ptr<kit::Button>& chosen, const std::shared_ptr<kit::Button>& other,
                  const std::vector<std::string>& history, const std::string& role);
  // Fills the fields from every history row of `name` and `role`.
  void fillFromHistory(const std::string& name, const std::string& role);
  void closeHistory();
  void resignFields();
  // The icons of the two rows for the field that begins editing.
  void highlightRow(bool account);
  // Drops the pending re-login and runs the automatic login when one is due.
  void reloginAfterExpiredSession();

  bool m_showsGuidance = false;
  bool m_switchSelected = false;
  // The app's status bar style while the lifted form lends the dark one.
  std::optional<kit::StatusBarStyle> m_statusBarBeforeLift;
  // An expired session popped the frame back to this screen: log in again.
  bool m_reloginPending = false;
  // An automatic login waits for its answer (a second one would push a second frame).
  bool m_autoLoginRunning = false;
  std::string m_lastName;
  std::string m_lastPwd;
  kit::Json m_dict;
  std::vector<std::string> m_historyTeacherAccounList;
  std::vector<std::string> m_historyParentAccounList;
  std::vector<kit::Json> m_loginUsersInfoArr;

  std::shared_ptr<StartAnimationView> m_animationView;
  std::shared_ptr<kit::View> m_accountNumberView;
  std::shared_ptr<kit::View> m_passwordView;
  std::shared_ptr<kit::TextField> m_nameInputField;
  std::shared_ptr<kit::TextField> m_classIdInputField;
  std::shared_ptr<LumoImageView> m_userHead;
  std::shared_ptr<kit::ImageView> m_nameTipLab;
  std::shared_ptr<kit::ImageView> m_classTipLab;
  std::shared_ptr<kit::ImageView> m_lineTop;
  std::shared_ptr<kit::ImageView> m_lineMid;
  std::shared_ptr<kit::ImageView> m_lineSecMid;
  std::shared_ptr<kit::ImageView> m_lineBottom;
  std::shared_ptr<kit::Button> m_loginBtn;
  std::shared_ptr<kit::Button> m_rememberBtn;
  std::shared_ptr<kit::Label> m_rememberBtnLabel;
  std::shared_ptr<kit::Button> m_forgetPwdBtn;
  std::shared_ptr<kit::Button> m_teacherLoginSelectBtn;
  std::shared_ptr<kit::Label> m_teacherLoginSelectLabel;
  std::shared_ptr<kit::Button> m_parentLoginSelectBtn;
  std::shared_ptr<kit::Label> m_parentLoginSelectLabel;
  std::shared_ptr<kit::Label> m_remindBtnLabel;
  std::shared_ptr<kit::Button> m_remindBtn;
  std::shared_ptr<kit::Button> m_selectHistoryBtn;
  std::shared_ptr<SearchRecordView> m_accuntNameHistoryView;
};

}  // namespace hl
