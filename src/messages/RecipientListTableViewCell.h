#pragma once
// The row of a person in a list of groups. The picker variant shows a member with
// its tick button, or in invitation mode the member's invitation state ("邀请中",
// "邀请成功") in place of the button; the address-book variant shows a class member
// with avatar, nick name, phone and an arrow, 60 points high. The tick state lives in
// the person's record: a tap flips it, redraws the button and then tells the
// delegate with the row's index path. Parts are made on first use. Main thread; the
// delegate is weak.
#include <memory>
#include <string>

#include "contacts/FriendGroup.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "ui/LumoImageViewEx.h"

namespace hl {

class RecipientListTableViewCellDelegate {
 public:
  virtual ~RecipientListTableViewCellDelegate() = default;
  // The tick button changed the person's choice to `selectState`.
  virtual void selectBtnAction(kit::Button& button, const kit::IndexPath& indexPath, bool selectState) {
    (void)button;
    (void)indexPath;
    (void)selectState;
  }
  // The avatar was tapped.
  virtual void imageExViewDidOkRecipientListTableViewCellDelegate(LumoImageViewEx& imageView,
                                                                  const kit::IndexPath& indexPath) {
    (void)imageView;
    (void)indexPath;
  }
};

class RecipientListTableViewCell : public kit::TableViewCell, public LumoImageViewExDelegate {
 public:
  static constexpr const char* kInviting = "邀请中";
  static constexpr const char* kInvited = "邀请成功";
  static constexpr const char* kPlaceholder = "defaultHeadImage";

  using kit::TableViewCell::TableViewCell;

  // --- Filling ---------------------------------------------------------------------------------
  // The picker row of `person`.
  void creatRecipientListCellItem(const std::shared_ptr<Friend>& person, const kit::IndexPath& indexPath,
                                  bool isInvitation);
  // The address-book row of a class member: any record with `avatar`, `nickName`
  // and `phone`.
  template <class Member>
  void creatClassroomAddressRecipientListCellItem(const Member& member, const kit::IndexPath& indexPath) {
    classroomAddressRow(member.avatar, member.nickName, member.phone, indexPath);
  }

  // --- Actions -----------------------------------------------------------------------------------
  void selectBtnAction(kit::Button& button);
  void imageExViewDidOk(LumoImageViewEx& imageView) override;

  // --- Parts (made on first use) -------------------------------------------------------------------
  std::shared_ptr<LumoImageViewEx> friendHeadImage();
  std::shared_ptr<kit::Label> friendName();
  std::shared_ptr<kit::Label> friendIntro();
  std::shared_ptr<kit::Button> selectBtn();
  std::shared_ptr<kit::ImageView> line();
  std::shared_ptr<kit::Label> invitationLabel();

  int login_type = 0;
  std::weak_ptr<RecipientListTableViewCellDelegate> delegate;
  std::shared_ptr<Friend> friendInfoR;
  kit::IndexPath indexPathTmp;

 private:
  void classroomAddressRow(const std::string& avatar, const std::string& nickName, const std::string& phone,
                           const kit::IndexPath& indexPath);
  void loadAvatar(const std::string& url);

  std::shared_ptr<LumoImageViewEx> m_friendHeadImage;
  std::shared_ptr<kit::Label> m_friendName;
  std::shared_ptr<kit::Label> m_friendIntro;
  std::shared_ptr<kit::Button> m_selectBtn;
  std::shared_ptr<kit::ImageView> m_line;
  std::shared_ptr<kit::Label> m_invitationLabel;
  std::shared_ptr<kit::ImageView> m_arrow;
};

}  // namespace hl
