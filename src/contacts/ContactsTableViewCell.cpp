/*
 * Lays out one table row from a picture, a name, a small badge and a bottom line. The constructor
 * builds picture, name and badge once; creatContactsCellItem and setCurrentData then refill
 * picture and name and finish with addSeparator. Neither touches the badge's visibility, so
 * whoever fills a reused row has to set it again.
 */
#include "contacts/ContactsTableViewCell.h"

#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "platform/HttpConnctionManager.h"
#include "ui/UIColorExpanded.h"

namespace hl {

ContactsTableViewCell::ContactsTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier)
    : kit::TableViewCell(style, std::move(reuseIdentifier)) {
  m_iconView = std::make_shared<LumoImageView>(kit::Rect(10, 13, 40, 40));
  contentView()->addSubview(m_iconView);

  m_nameLabel = std::make_shared<kit::Label>(kit::Rect(60, 0, 200, kRowHeight));
  m_nameLabel->setFont(kit::Font::system(15));
  m_nameLabel->setTextColor(kit::Color::black());
  m_nameLabel->setTextAlignment(kit::TextAlignment::Left);
  m_nameLabel->setBackgroundColor(kit::Color::clear());
  contentView()->addSubview(m_nameLabel);

  // The badge of pending friend requests, hidden until the table shows it.
  auto flag = std::make_shared<kit::ImageView>(kit::Rect(kit::Screen::mainBounds().width() - 49, 25, 9, 9));
  flag->setImage(kit::Image::named("main_badge.png"));
  flag->setHidden(true);
  // Goes through the setter, so the first badge enters the content view the same way as a later
  // one.
  setNotifyflag(std::move(flag));
}

// The old badge leaves the content view before the new one enters, so the row does not show two.
// Null is accepted and leaves the row without a badge; notifyflag() then returns null.
void ContactsTableViewCell::setNotifyflag(std::shared_ptr<kit::ImageView> flag) {
  if (m_notifyflag) m_notifyflag->removeFromSuperview();
  m_notifyflag = std::move(flag);
  if (m_notifyflag) contentView()->addSubview(m_notifyflag);
}

void ContactsTableViewCell::creatContactsCellItem(const void* item, const kit::IndexPath& indexPath) {
  (void)item;
  m_iconView->setFrame(kit::Rect(10, 13, 40, 40));
  m_nameLabel->setFrame(kit::Rect(60, 0, 200, kRowHeight));
  const char* image = kClassBookImage;
  const char* name = kClassBook;
  if (indexPath.row == 0) {
    image = kFriendConfirmImage;
    name = kFriendConfirm;
  } else if (indexPath.row == 1) {
    image = kSchoolBookImage;
    name = kSchoolBook;
  }
  m_iconView->setImageForAllSDK(std::string(), kit::Image::named(image));
  m_nameLabel->setText(name);
  addSeparator();
}

std::string ContactsTableViewCell::imageServerAddress() {
  return HttpConnctionManager::sharedInstance().classServerAddress();
}

void ContactsTableViewCell::setCurrentData(const Record& record) {
  m_currentData = record;
  const std::string base = imageServerAddress();
  // get_if gives null for a type the record does not hold, so one branch runs; the empty record
  // ends in the last one.
  if (const auto* school = std::get_if<ADT_JoinedClassInfo>(&record)) {
    m_iconView->setImageForAllSDK(base + school->m_strAvatar.value_or(""), kit::Image::named("default_ava_group"));
    m_nameLabel->setText(school->m_strClassName.value_or(""));
  } else if (const auto* person = std::get_if<ADT_JoinedFriendInfo>(&record)) {
    m_iconView->setImageForAllSDK(base + person->m_strHeadUrl.value_or(""), kit::Image::named("default_ava_personal"));
    m_nameLabel->setText(person->m_strNickName.value_or(""));
  } else {
    m_iconView->setImageForAllSDK(std::string(), kit::Image::named("find_more_friend"));
    m_nameLabel->setText("邀请朋友");
  }
  addSeparator();
}

void ContactsTableViewCell::addSeparator() {
  // A reused row keeps one line, not one per filling.
  if (m_separator) m_separator->removeFromSuperview();
  const double width = kit::Screen::mainBounds().width();
  // Half a point high on the row's lower edge: from 64.5 to 65 in a 65 point row.
  m_separator = std::make_shared<kit::View>(kit::Rect(0, kRowHeight - 0.5, width, 0.5));
  m_separator->setBackgroundColor(Expanded::colorWithHexString("#DCE1E1").value_or(kit::Color::clear()));
  contentView()->addSubview(m_separator);
}

}  // namespace hl
