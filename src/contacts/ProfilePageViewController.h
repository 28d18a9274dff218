#pragma once
// What the two profile pages (the own profile and another user's) share: the
// banner's frame (background, back button, title), the "孩子信息" band under the
// first section, and the head-image road that a profile
// row cell's head-image report starts: the action sheet "选择来源" with "图库" and
// "拍照", the picker (which offers its crop), and the upload of the picture as taken
// with updateHead. The row cells swallow their head image's taps, so no control of
// the app starts the road; it works when called.
//
// A saved head image is treated as the editing page treats one: "UpdateUseImage" is
// posted and the signed-in user's cached head pictures are dropped, so every view of
// them fetches the new one; the page then shows what it now has (headSaved).
//
// Owned by the navigation controller that shows the page. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "app/BaseViewController.h"
#include "contacts/PersonalDetailModel.h"
#include "contacts/UserDetailTableViewCell.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/TableView.h"

namespace hl {

class ProfilePageViewController : public BaseViewController,
                                  public UserDetailTableViewCellDelegate,
                                  public kit::ImagePickerControllerDelegate {
 public:
  // Drops the picture cached under `url` (none for "") and the memory cache, so the
  // next view of it fetches it again; loads of it under way keep nothing.
  static void forgetHeadPicture(const std::string& url);
  static constexpr const char* kChildrenFooter = "孩子信息";
  static constexpr const char* kSourceSheetTitle = "选择来源";
  static constexpr const char* kLibraryEntry = "图库";
  static constexpr const char* kCameraEntry = "拍照";
  static constexpr const char* kHeadFailed = "更新头像失败";
  static constexpr const char* kTitle = "个人资料";
  static constexpr double kChildrenFooterHeight = 45;
  static constexpr double kHeaderHeight = 220;

  // The fetched profile; none until the first answer with data.
  const std::optional<PersonalDetailModel>& personDto() const { return m_personDto; }
  // The whole page content.
  std::shared_ptr<kit::TableView> userDetailTableView() const { return m_userDetailTableView; }

  // --- Table: the parts both pages lay out alike ---------------------------------------------------
  // Section 0, then one section per child.
  int numberOfSectionsInTableView(kit::TableView& table) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  // The band "孩子信息" under section 0, for a person with children.
  double heightForFooterInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForFooterInSection(kit::TableView& table, int section) override;

  // The banner's back button (made with the banner): pops the page.
  std::shared_ptr<kit::Button> bannerBackButton() const { return m_bannerBack; }
  void backToBtn();

  // --- Head-image road ---------------------------------------------------------------------------
  // The cells' head-image report starts the road.
  void imageExViewDidOkFromUserDetailCell(UserDetailTableViewCell& cell) override;
  // The action sheet "选择来源" with "图库" and "拍照".
  void updateBtnClicked();
  // Uploads `jpeg` as the signed-in user's head image with headNickName().
  void uploadHead(const std::string& jpeg);
  void didFinishPickingMediaWithInfo(kit::ImagePickerController& picker, const MediaInfo& info) override;
  void imagePickerControllerDidCancel(kit::ImagePickerController& picker) override;

 protected:
  // The 220-point banner of section 0 without its head image: the background
  // picture, the back button and the white title "个人资料".
  std::shared_ptr<kit::View> makeBanner();
  // The row cell for `indexPath`: "userDetailCell" in section 0, "addChildrenCell"
  // (laid out here) in a child's section; made with no selection highlight and the
  // page as its delegate, tinted "#F6FCFE" in the child sections or on every row.
  std::shared_ptr<UserDetailTableViewCell> profileCell(kit::TableView& table, const kit::IndexPath& indexPath,
                                                       bool tintEveryRow);
  // A tip in the page's view for `seconds`.
  void tip(const std::string& text, double seconds = 1);
  // The nick name the upload sends: the request needs one and the page has no field for it.
  virtual std::string headNickName() const;
  // After a saved head image; the pictures are already dropped from the cache.
  virtual void headSaved() {}

  std::optional<PersonalDetailModel> m_personDto;
  std::shared_ptr<kit::TableView> m_userDetailTableView;

 private:
  std::shared_ptr<kit::Button> m_bannerBack;
};

}  // namespace hl
