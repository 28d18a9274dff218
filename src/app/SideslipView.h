#pragma once
// The side menu under the main view: a header with the user's avatar, name and
// medal over four rows (address book, groups, settings, recommend to friends)
// whose icons follow the login select type. Rows, the header and the avatar are
// reported to the container through sideslipViewDelegate.
//
// Owned by the side-menu container. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "account/LoginReturnInfoDTO.h"
#include "kit/foundation/Json.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "ui/LumoImageViewEx.h"

namespace hl {

// A row of the menu: icon, title and the accessory picture.
class SideslipTableViewCell : public kit::TableViewCell {
 public:
  explicit SideslipTableViewCell(std::string reuseIdentifier);
  std::shared_ptr<kit::ImageView> indicatorImage();
  std::shared_ptr<kit::ImageView> cellImage();
  std::shared_ptr<kit::Label> cellName();

 private:
  std::shared_ptr<kit::ImageView> m_indicatorImage;
  std::shared_ptr<kit::ImageView> m_cellImage;
  std::shared_ptr<kit::Label> m_cellName;
};

class sideslipViewDelegate {
 public:
  virtual ~sideslipViewDelegate() = default;
  virtual void sideslipViewTableView(kit::TableView& tableView, const kit::IndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
  }
  virtual void settingBtnActionDelegate(kit::Button& button) { (void)button; }
  virtual void gotoPersonDetailBtnActionDelegate(kit::Button& button) { (void)button; }
  virtual void sideslipViewImageExViewDidOkDelegate(LumoImageViewEx& imageView) { (void)imageView; }
  virtual void signBtnActionDelegate(kit::Button& button) { (void)button; }
};

class SideslipView : public kit::View,
                     public kit::TableViewDataSource,
                     public kit::TableViewDelegate,
                     public LumoImageViewExDelegate {
 public:
  static constexpr double kRowHeight = 44;
  static constexpr double kHeaderHeight = 135;
  static constexpr const char* kCellIdentifier = "sideslipCell";

  // initWithFrame:initData: the menu for the signed-in user, showing `name`.
  SideslipView(const kit::Rect& frame, std::string name);
  // The same, with the table's data source and delegate set (they need it shared).
  static std::shared_ptr<SideslipView> make(const kit::Rect& frame, std::string name);

  // The medal image name and text of a role ("1" teacher, "2" parent) and level;
  // empty for no medal.
  struct Medal {
    std::string image;
    std::string text;
  };
  static Medal medalFor(const std::string& selectType, const kit::Json& userLevel);
  // The row icons of a select type, one a row (none for another select type).
  static std::vector<std::string> rowIconsFor(const std::string& selectType);
  static const std::vector<std::string>& rowTitles();

  // Whether the stored login answer of the current user says the day's sign-in is done.
  static bool isSignJudgement();
  void reloadMenu() { tableView->reloadData(); }

  // --- Table -------------------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForFooterInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  void imageExViewDidOk(LumoImageViewEx& view) override;

  std::shared_ptr<kit::TableView> tableView;
  std::weak_ptr<sideslipViewDelegate> delegate;
  std::string accountName;
  kit::Json logindic;
  std::vector<std::string> cellName;
  std::vector<std::string> cellNameImage;

  // The day's sign-in button, built with the header for teachers but never shown:
  // "已签到" and disabled once signed in, "签到" otherwise.
  std::shared_ptr<kit::Button> signBtn;
  // The signed-in state of the button.
  static void setSigned(kit::Button& button, bool isSigned);

  // The credit score of the stored login answer, built with the header but never shown.
  std::shared_ptr<kit::Label> creditLabel() const { return m_creditLabel; }

  // The bottom settings bar: 44 points with the picture "101" and the button
  // "个人设置", whose action asks the delegate to open the settings. Built with the
  // menu, never added to it.
  std::shared_ptr<kit::View> settingBackgroundView;
  std::shared_ptr<kit::Button> settingBtn;
  std::shared_ptr<kit::ImageView> settingImage;

  // The header's parts as last built (tests read them).
  std::shared_ptr<kit::Button> gotoPersonDetailBtn();
  std::shared_ptr<LumoImageViewEx> headerAvatar() const { return m_avatar; }
  std::shared_ptr<kit::Label> headerName() const { return m_name; }
  std::shared_ptr<kit::ImageView> medalImage() const { return m_medalImage; }
  std::shared_ptr<kit::Label> medalLabel() const { return m_medalLabel; }

 private:
  // The stored login answer of the current user (KEY_REMOTEID).
  static LoginReturnInfoDTO storedLogin();
  static bool isSigned(const LoginReturnInfoDTO& login);
  std::shared_ptr<kit::View> makeHeader();
  void makeSettingBar();

  std::shared_ptr<kit::Button> m_gotoPersonDetailBtn;
  std::shared_ptr<LumoImageViewEx> m_avatar;
  std::shared_ptr<kit::Label> m_name;
  std::shared_ptr<kit::ImageView> m_medalImage;
  std::shared_ptr<kit::Label> m_medalLabel;
  std::shared_ptr<kit::Label> m_creditLabel;
};

}  // namespace hl
