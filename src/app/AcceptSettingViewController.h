#pragma once
// Receive settings: one switch that decides whether parents' replies to
// home-school messages also arrive by SMS. The setting is read from the platform
// each time the screen appears and written when the switch changes; a refused
// write turns the switch back. Nothing in the app opens it yet.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>

#include "app/BaseViewController.h"
#include "app/SettingTableViewCell.h"

namespace kit {
class Switch;
}  // namespace kit

namespace hl {

class AcceptSettingViewController : public BaseViewController, public SettingTableViewCellDelegate {
 public:
  static constexpr const char* kTitle = "接收设置";
  static constexpr const char* kReuseIdentifier = "spe";
  // The SMS message type of parents' replies.
  static constexpr const char* kSmsMessageType = "6";
  static constexpr const char* kReadFailedText = "请求失败";
  static constexpr const char* kWriteFailedText = "设置失败";

  AcceptSettingViewController() = default;

  // --- Life cycle ------------------------------------------------------------------------------
  void viewDidLoad() override;
  // Reads the setting.
  void viewWillAppear(bool animated) override;

  // --- The table -------------------------------------------------------------------------------
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;

  // --- The switch ----------------------------------------------------------------------------------
  // Sends "1" (on) or "0" (off).
  void acceptMessageSwitchActionSettingTableViewCellDelegate(kit::Switch& sender) override;

  std::shared_ptr<kit::TableView> m_tableView;
  std::string flag;  // "1" when replies come by SMS

 private:
  void requestReceiveFlag();
  void showTip(const std::string& text);
};

}  // namespace hl
