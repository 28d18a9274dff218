#pragma once
// The settings screen, opened from the side menu's "系统设置" row: three sections
// (feedback and about; change password and clearing the cache for teachers and
// parents; logout). It fetches the user's school list each time it comes on
// screen and keeps the version check, the help page and joining or leaving a
// school, which no visible row reaches.
//
// Owned by the navigation controller that shows it. Main thread, except the cache
// clearing, which walks the Caches folder on the global queue.
#include <memory>
#include <optional>
#include <string>

#include "app/SettingTableViewCell.h"
#include "app/TabbarBaseViewController.h"
#include "kit/foundation/Json.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "ui/ApplyReasonView.h"

namespace hl {

class SettingViewController : public TabbarBaseViewController,
                              public SettingTableViewCellDelegate,
                              public kit::AlertViewDelegate,
                              public kit::ActionSheetDelegate,
                              public ApplyReasonViewDelegate {
 public:
  static constexpr const char* kTitle = "系统设置";
  static constexpr const char* kReuseIdentifier = "spe";
  static constexpr const char* kTouristText = "尊敬的游客，完整功能需成为Pelmora用户后才能使用";
  static constexpr const char* kClearedText = "清除成功";
  static constexpr const char* kLogoutTitle = "提示";
  static constexpr const char* kLogoutMessage = "确认要退出登录吗?";
  static constexpr int kLogoutAlertTag = 1000;
  static constexpr int kUpdateAlertTag = 2000;
  static constexpr int kForcedUpdateAlertTag = 2001;
  static constexpr const char* kHelpPath = "ucenter/help/html5/toUserRule";

  SettingViewController();
  ~SettingViewController() override;

  // --- Life cycle ------------------------------------------------------------------------------
  void viewDidLoad() override;
  // Fetches the school list.
  void viewWillAppear(bool animated) override;

  // --- The table -------------------------------------------------------------------------------
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  // --- Actions ---------------------------------------------------------------------------------
  // Empties the image cache's memory at once, then everything below the Caches
  // folder on the global queue; the tip follows on the main thread.
  void clearCache();
  void clearCacheSuccess();
  // The logout confirmation (tag 1000).
  void showLogoutAlert();
  // Copies KEY_REMOTEID to KEY_PREVIOUS_REMOTEID, clears the handed-over sign-on
  // keys, removes KEY_IS_LOGINED, ends the IM session and pops the window's stack
  // to the login screen. The records, the account and the stored password stay;
  // LoginUserUtil::forgetSession strips the session's tokens from the stored records
  // and defaults. Nothing in the app reads KEY_PREVIOUS_REMOTEID today.
  void logout();
  void clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex) override;

  void OnReloadView();
  void OnRefreshContact();
  void OnRefreshSettingView();

  // --- Operations no visible row reaches ----------------------------------------------------------
  // "uploadversion": compares the platform's versionCode with the bundle version.
  void checkVersion();
  void openHelp();
  void onLogout() override;
  void onChangeSchoolOpenStatus(bool flag, const std::string& WithSchoolId) override;
  // The school sheet (never shown): opens the detail of m_currentDic with `type`
  // "1" (button 0) or "2" (button 1).
  void clickedButtonAtIndex(kit::ActionSheet& sheet, int buttonIndex) override;
  void sureBtnActionApplyReasonViewDelegate(const std::shared_ptr<kit::Button>& sender,
                                            kit::TextView& textViewContent) override;
  void cancelBtnActionApplyReasonViewDelegate(const std::shared_ptr<kit::Button>& sender) override;
  std::shared_ptr<ApplyReasonView> logoutInquiryView();

  // --- Fields ------------------------------------------------------------------------------------
  std::string deviceNumber;
  std::weak_ptr<BaseViewControllerDelegate> mDelegate;
  std::shared_ptr<kit::TableView> m_tableView;
  std::string m_trackViewURL;
  kit::Json m_arrSchool = kit::Json::array();
  kit::Json m_currentDic = kit::Json::object();

 private:
  void requestSchoolList();
  void didReceiveVersion(const kit::Json& answer);
  void showTip(const std::string& text);
  bool hasSecondSection() const;

  std::shared_ptr<ApplyReasonView> m_logoutInquiryView;
};

}  // namespace hl
