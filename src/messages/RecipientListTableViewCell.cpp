/*
 * Shows a person in one of two layouts, filled by creatRecipientListCellItem or
 * classroomAddressRow, and reports taps on the tick button and the avatar. Each fill stores the
 * index path and sets or drops the person's record before it lays out the parts, and hides what
 * only the other layout uses. The record is shared with whoever filled the row, so a tick changes
 * the caller's own data, and the delegate is told after that change.
 */
#include "messages/RecipientListTableViewCell.h"

#include <cstdlib>

#include "kit/ui/Color.h"
#include "kit/ui/Control.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"

namespace hl {

// --- Parts --------------------------------------------------------------------------------------

std::shared_ptr<LumoImageViewEx> RecipientListTableViewCell::friendHeadImage() {
  if (!m_friendHeadImage) {
    m_friendHeadImage = std::make_shared<LumoImageViewEx>();
    m_friendHeadImage->setCornerRadius(15);
    // Without clipping, the corner radius would not cut the picture itself.
    m_friendHeadImage->setClipsToBounds(true);
    m_friendHeadImage->setBackgroundColor(kit::Color::black());
    m_friendHeadImage->setPlaceholderImage(kit::Image::named(kPlaceholder));
    // Routes the avatar's tap to imageExViewDidOk below, which adds the row's index path.
    m_friendHeadImage->setExDelegate(std::static_pointer_cast<LumoImageViewExDelegate>(kit::shared_from(this)));
    contentView()->addSubview(m_friendHeadImage);
  }
  return m_friendHeadImage;
}

std::shared_ptr<kit::Label> RecipientListTableViewCell::friendName() {
  if (!m_friendName) {
    m_friendName = std::make_shared<kit::Label>();
    m_friendName->setFont(kit::Font::system(14));
    contentView()->addSubview(m_friendName);
  }
  return m_friendName;
}

std::shared_ptr<kit::Label> RecipientListTableViewCell::friendIntro() {
  if (!m_friendIntro) {
    m_friendIntro = std::make_shared<kit::Label>();
    m_friendIntro->setFont(kit::Font::system(14));
    contentView()->addSubview(m_friendIntro);
  }
  return m_friendIntro;
}

std::shared_ptr<kit::Button> RecipientListTableViewCell::selectBtn() {
  if (!m_selectBtn) {
    m_selectBtn = std::make_shared<kit::Button>();
    m_selectBtn->setSelected(false);
    // The cell owns the button and the button owns this action, so a strong pointer here would
    // keep the cell alive for good.
    std::weak_ptr<RecipientListTableViewCell> weak = kit::shared_from(this);
    m_selectBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
      if (auto self = weak.lock()) self->selectBtnAction(static_cast<kit::Button&>(sender));
    });
    contentView()->addSubview(m_selectBtn);
  }
  return m_selectBtn;
}

std::shared_ptr<kit::ImageView> RecipientListTableViewCell::line() {
  if (!m_line) {
    m_line = std::make_shared<kit::ImageView>();
    m_line->setBackgroundColor(kit::Color::white(0.5));
    m_line->setAlpha(0.5);
    contentView()->addSubview(m_line);
  }
  return m_line;
}

std::shared_ptr<kit::Label> RecipientListTableViewCell::invitationLabel() {
  if (!m_invitationLabel) {
    m_invitationLabel = std::make_shared<kit::Label>();
    m_invitationLabel->setFont(kit::Font::system(11));
    m_invitationLabel->setTextColor(kit::Color::white(0.5));
    contentView()->addSubview(m_invitationLabel);
  }
  return m_invitationLabel;
}

void RecipientListTableViewCell::loadAvatar(const std::string& url) {
  auto avatar = friendHeadImage();
  // The placeholder goes in first, so a reused row drops the previous person's picture before the
  // new address is set.
  avatar->setImage(kit::Image::named(kPlaceholder));
  avatar->setImageURL(url);
}

// --- Filling --------------------------------------------------------------------------------------

void RecipientListTableViewCell::creatRecipientListCellItem(const std::shared_ptr<Friend>& person,
                                                            const kit::IndexPath& indexPath, bool isInvitation) {
  // Kept for the delegate calls, which pass on this path. It is only as fresh as the last fill, so
  // the table has to be reloaded when rows move.
  indexPathTmp = indexPath;
  friendInfoR = person;
  const double w = kit::Screen::mainBounds().width();

  friendHeadImage()->setFrame(kit::Rect(55, 5, 30, 30));
  // Set on each fill because the two layouts differ in size: half the side, 15 of 30 here and 20
  // of 40 in the address row, makes a circle.
  friendHeadImage()->setCornerRadius(15);
  // The avatar ends at 55 + 30 = 85, so the name starts at 95.
  friendName()->setFrame(kit::Rect(friendHeadImage()->frame().maxX() + 10, 5, 200, 30));
  selectBtn()->setFrame(kit::Rect(15, 5, 30, 30));
  line()->setFrame(kit::Rect(0, 39.5, w, 0.5));
  // Tests the fields so that a row which never had the address layout doesn't create its parts.
  if (m_friendIntro) m_friendIntro->setText("");
  if (m_arrow) m_arrow->setHidden(true);

  if (isInvitation) {
    selectBtn()->setHidden(true);
    invitationLabel()->setHidden(false);
    invitationLabel()->setFrame(kit::Rect(friendName()->frame().maxX(), 5, 100, 30));
    // strtol gives 0 for text without a leading number, so such a person, like a missing one,
    // shows no invitation state. "1" gives kInviting and "2" gives kInvited.
    login_type = person ? static_cast<int>(std::strtol(person->login_type.c_str(), nullptr, 10)) : 0;
    invitationLabel()->setText(login_type == 1 ? kInviting : login_type == 2 ? kInvited : "");
  } else {
    // The button may still be hidden from an invitation or address fill of the same row.
    selectBtn()->setHidden(false);
    if (m_invitationLabel) {
      m_invitationLabel->setText("");
      m_invitationLabel->setHidden(true);
    }
  }

  // A null person is allowed and gives a row with an empty name, the placeholder and an unticked
  // button.
  loadAvatar(person ? person->head_image : std::string());
  friendName()->setText(person ? person->name : std::string());
  const bool chosen = person && person->isSelsected;
  selectBtn()->setBackgroundImage(kit::Image::named(chosen ? "Add_Recipient_Image_Press" : "Add_Recipient_Image_Nomarl"));
}

void RecipientListTableViewCell::classroomAddressRow(const std::string& avatar, const std::string& nickName,
                                                     const std::string& phone, const kit::IndexPath& indexPath) {
  indexPathTmp = indexPath;
  // Address rows have no tick state, and dropping the record keeps selectBtnAction from changing a
  // person shown here earlier.
  friendInfoR.reset();
  const double w = kit::Screen::mainBounds().width();

  friendHeadImage()->setFrame(kit::Rect(20, 10, 40, 40));
  friendHeadImage()->setCornerRadius(20);
  friendName()->setFrame(kit::Rect(friendHeadImage()->frame().maxX() + 10, 10, 200, 20));
  // The phone sits right under the name, from 30 to 50, and shares its left edge at 20 + 40 + 10 =
  // 70.
  friendIntro()->setFrame(kit::Rect(friendName()->frame().x(), friendName()->frame().maxY(), 200, 20));
  line()->setFrame(kit::Rect(0, 59.5, w, 0.5));
  // The arrow has no getter, so it is made here, once per cell.
  if (!m_arrow) {
    m_arrow = std::make_shared<kit::ImageView>();
    m_arrow->setImage(kit::Image::named("arrow_next_image"));
    m_arrow->setBackgroundColor(kit::Color::clear());
    contentView()->addSubview(m_arrow);
  }
  m_arrow->setHidden(false);
  m_arrow->setFrame(kit::Rect(w - 30, 20, 20, 20));
  if (m_selectBtn) m_selectBtn->setHidden(true);
  if (m_invitationLabel) {
    m_invitationLabel->setText("");
    m_invitationLabel->setHidden(true);
  }

  loadAvatar(avatar);
  friendName()->setText(nickName);
  friendIntro()->setText(phone);
}

// --- Actions ----------------------------------------------------------------------------------------

void RecipientListTableViewCell::selectBtnAction(kit::Button& button) {
  bool chosen = false;
  // Without a record nothing is flipped, and the delegate is told `false`.
  if (friendInfoR) {
    friendInfoR->isSelsected = !friendInfoR->isSelsected;
    chosen = friendInfoR->isSelsected;
  }
  button.setBackgroundImage(kit::Image::named(chosen ? "selected_status" : "select_backgroundView"));
  // Runs last because the delegate may reload the table, and the record must already hold the new
  // choice by then.
  if (auto d = delegate.lock()) d->selectBtnAction(button, indexPathTmp, chosen);
}

void RecipientListTableViewCell::imageExViewDidOk(LumoImageViewEx& imageView) {
  if (auto d = delegate.lock()) d->imageExViewDidOkRecipientListTableViewCellDelegate(imageView, indexPathTmp);
}

}  // namespace hl
