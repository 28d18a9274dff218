#pragma once
// The signed-in user's own profile page, "个人资料": a 220-point banner with the
// head image, a back button and (unless the opener leaves it out) "编辑", then the
// name and role, account, e-mail, sex and mobile number, and one section per child.
// The profile is fetched each time the page comes on screen. When it goes from the
// screen its delegate (the side menu) is told the name it showed, once it has one.
//
// Openers: the side menu (with itself as delegate), the register-success page, the
// chat screen (setUserid with the user's own id) and the class member list
// (setShowEditBtnStr "1").
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contacts/PersonalDetailModel.h"
#include "contacts/ProfilePageViewController.h"
#include "kit/foundation/Json.h"
#include "kit/ui/TextField.h"
#include "ui/LumoImageViewEx.h"

namespace hl {

class PersonalDetailViewControllerDelegate {
 public:
  virtual ~PersonalDetailViewControllerDelegate() = default;
  virtual void updateSidesAcountName(const std::string& name) { (void)name; }
};

class PersonalDetailViewController : public ProfilePageViewController, public LumoImageViewExDelegate {
 public:
  static constexpr const char* kEditTitle = "编辑";
  static constexpr const char* kTouristName = "游客";
  static constexpr const char* kTouristTip = "尊敬的游客，完整功能需成为Pelmora用户后才能使用";
  static constexpr const char* kRequestFailed = "请求失败";

  PersonalDetailViewController();
  ~PersonalDetailViewController() override;

  // --- Set up by the opener ------------------------------------------------------------------
  // "1" leaves "编辑" out of the banner.
  void setShowEditBtnStr(std::string show) { m_showEditBtnStr = std::move(show); }
  const std::string& showEditBtnStr() const { return m_showEditBtnStr; }
  // initWithUserid: the user whose profile is asked for; none means the signed-in user.
  void setUserid(std::string userId) { m_userid = std::move(userId); }
  const std::string& userid() const { return m_userid; }
  std::weak_ptr<PersonalDetailViewControllerDelegate> delegate;

  // --- Life cycle --------------------------------------------------------------------------------
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Tells the delegate the shown name (nothing before the first answer).
  void viewDidDisappear(bool animated) override;

  // The shown name; "" before the first answer.
  std::string profileName() const;
  // The banner's parts (made with the banner).
  std::shared_ptr<kit::Button> editButton() const { return m_editButton; }
  std::shared_ptr<LumoImageViewEx> bannerHeadImage() const { return m_bannerHead; }

  // --- Actions -----------------------------------------------------------------------------------
  // "编辑" and the banner head image: the editing page, or the tourist tip.
  void editPersonInfoBtnAction();
  void imageExViewDidOk(LumoImageViewEx& view) override;
  void applyTeacherActionUserDetailCellDelegate(kit::Button& sender) override;
  // The target of the section-0 rows' rank button, which no row shows: does nothing.
  void userEquityClick() {}

  // --- Fields the page keeps without using -----------------------------------------------------
  // Six built-in sample rows ({"cellName", "content"}; the first with an empty
  // "userImageUrl"), stored at creation; nothing reads them.
  const std::vector<kit::Json>& personalDetailDataSource() const { return m_personalDetailDataSource; }
  // The nick name field the head-image upload reads when there is one; the page
  // never makes it, so the upload sends the shown name.
  std::shared_ptr<kit::TextField> m_input;

  // --- Table -------------------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;

 private:
  void initView();
  void requestProfile();
  void parseReturnData(const kit::Json& answer);
  // The head-image upload sends the shown name (the page has no nick-name field).
  std::string headNickName() const override;
  // The banner's picture is fetched again with the profile.
  void headSaved() override;

  std::vector<kit::Json> m_personalDetailDataSource;
  std::string m_showEditBtnStr;
  std::string m_userid;
  std::shared_ptr<kit::View> m_header;
  std::shared_ptr<kit::Button> m_editButton;
  std::shared_ptr<LumoImageViewEx> m_bannerHead;
};

}  // namespace hl
