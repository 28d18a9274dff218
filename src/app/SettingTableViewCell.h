#pragma once
// The row of the settings family. For now it holds what the receive-settings
// screen uses: the title label and the receive switch, both made on first use,
// the hairline, the delegate and the receive row's filling. The settings rows'
// own filling comes with the settings screen's work.
//
// Owned by its table. Main thread only.
#include <memory>
#include <string>

#include "kit/ui/IndexPath.h"
#include "kit/ui/TableViewCell.h"

namespace kit {
class ImageView;
class Label;
class Switch;
}  // namespace kit

namespace hl {

// What a settings row tells its screen. Every operation is optional.
class SettingTableViewCellDelegate {
 public:
  virtual ~SettingTableViewCellDelegate() = default;
  virtual void onLogout() {}
  virtual void onChangeSchoolOpenStatus(bool flag, const std::string& WithSchoolId) {
    (void)flag;
    (void)WithSchoolId;
  }
  virtual void acceptMessageSwitchActionSettingTableViewCellDelegate(kit::Switch& sender) { (void)sender; }
};

class SettingTableViewCell : public kit::TableViewCell {
 public:
  static constexpr const char* kAcceptTitle = "短信接收家长回复的家校互动信息";

  explicit SettingTableViewCell(kit::TableViewCellStyle style = kit::TableViewCellStyle::Default,
                                std::string reuseIdentifier = {});

  // Made on first use in the content view: centred, system font 18.
  std::shared_ptr<kit::Label> titleLabel();
  // Made on first use in the content view: off; a change calls
  // acceptMessageSwitchAction.
  std::shared_ptr<kit::Switch> acceptMessageSwitch();
  // Made on first use in the content view: background "#BCBCBC".
  std::shared_ptr<kit::ImageView> vLine();

  // The receive-settings row: the title on the left, the switch on the right, on
  // exactly when `flag` is "1".
  void setAcceptSettingViewCellItem(const kit::IndexPath& indexPath, const std::string& flag);
  // Passes the switch to the delegate.
  void acceptMessageSwitchAction(kit::Switch& sender);

  std::weak_ptr<SettingTableViewCellDelegate> m_Delegate;

 private:
  std::shared_ptr<kit::Label> m_titleLabel;
  std::shared_ptr<kit::Switch> m_acceptMessageSwitch;
  std::shared_ptr<kit::ImageView> m_vLine;
};

}  // namespace hl
