#pragma once
// The row of the settings family: the settings screen's rows (a centred title and
// a hairline), the receive-settings row (a title and a switch) and an older
// layout of the settings rows that nothing uses any more (a school row with a
// join switch, the user's head and name, icon rows and a logout button).
//
// Owned by its table. Main thread only.
#include <memory>
#include <string>

#include "kit/foundation/Json.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/TableViewCell.h"

namespace kit {
class Button;
class ImageView;
class Label;
class Switch;
}  // namespace kit

namespace hl {

class LumoImageView;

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

  // A row of the settings screen: the title across the row (red in the logout
  // section) and the hairline at its foot.
  void setSettingViewCellItem(const kit::IndexPath& indexPath);
  // The title the settings screen gives a row; "" for none.
  static std::string settingTitle(const kit::IndexPath& indexPath);
  // The older layout: tag 0 a school row (`cellDic`: schoolName, schoolId, isJoin)
  // or, without a school, the user's head and name; 1 "修改密码"; 2 "关于我们";
  // 3 "版本更新"; 4 the logout button.
  void setCellWithTag(int tag, bool isHaveSchool, const kit::Json& cellDic);
  // The join switch of the older school row: toggles it and tells the delegate.
  void isOpenBtnClicked(kit::Button& sender);
  void logoutBtnClicked();

  // The receive-settings row: the title on the left, the switch on the right, on
  // exactly when `flag` is "1".
  void setAcceptSettingViewCellItem(const kit::IndexPath& indexPath, const std::string& flag);
  // Passes the switch to the delegate.
  void acceptMessageSwitchAction(kit::Switch& sender);

  std::weak_ptr<SettingTableViewCellDelegate> m_Delegate;

  // Parts of the older layout.
  std::shared_ptr<LumoImageView> cellImg;
  std::shared_ptr<kit::Label> m_tipLab;
  std::shared_ptr<kit::Label> m_contentLab;
  std::shared_ptr<kit::Button> m_logoutBtn;

 private:
  std::shared_ptr<kit::Label> m_titleLabel;
  std::shared_ptr<kit::Switch> m_acceptMessageSwitch;
  std::shared_ptr<kit::ImageView> m_vLine;
};

}  // namespace hl
