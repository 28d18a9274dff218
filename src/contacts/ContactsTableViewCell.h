#pragma once
// The row of the address book's fixed entries: "好友确认" (with a 9 × 9 badge for
// pending friend requests, which the address book shows or hides), "校园通讯录" and
// "班级通讯录". A second layout (setCurrentData) shows a school or a person record
// at the image server's address; nothing in the app uses it.
//
// Owned by its table. Main thread only.
#include <memory>
#include <string>
#include <variant>

#include "contacts/ADT_JoinedClassInfo.h"
#include "contacts/ADT_JoinedFriendInfo.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "ui/LumoImageView.h"

namespace hl {

class ContactsTableViewCell : public kit::TableViewCell {
 public:
  static constexpr double kRowHeight = 65;
  static constexpr const char* kFriendConfirm = "好友确认";
  static constexpr const char* kSchoolBook = "校园通讯录";
  static constexpr const char* kClassBook = "班级通讯录";
  // The entries' pictures.
  static constexpr const char* kFriendConfirmImage = "friendsConfirm";
  static constexpr const char* kSchoolBookImage = "schoolContactcon";
  static constexpr const char* kClassBookImage = "classescontacticon";

  // What setCurrentData shows: nothing (the invitation entry), a school or a person.
  using Record = std::variant<std::monostate, ADT_JoinedClassInfo, ADT_JoinedFriendInfo>;

  // initWithStyle:reuseIdentifier:
  ContactsTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier);

  // The entry row of `indexPath`'s row: 0 "好友确认", 1 "校园通讯录", any later row
  // "班级通讯录". `item` is not read.
  void creatContactsCellItem(const void* item, const kit::IndexPath& indexPath);
  // The record layout: the image server's address before the record's picture.
  void setCurrentData(const Record& record);
  const Record& currentData() const { return m_currentData; }

  void setContactsTableView(const ADT_JoinedFriendInfo& info, const kit::IndexPath& indexPath) {
    (void)info;
    (void)indexPath;
  }
  void awakeFromNib() {}

  const std::shared_ptr<LumoImageView>& m_icon() const { return m_iconView; }
  const std::shared_ptr<kit::Label>& m_nameLab() const { return m_nameLabel; }
  const std::shared_ptr<kit::ImageView>& notifyflag() const { return m_notifyflag; }
  void setNotifyflag(std::shared_ptr<kit::ImageView> flag);
  // The separator the last layout added.
  const std::shared_ptr<kit::View>& separator() const { return m_separator; }

  // The address setCurrentData puts before a record's picture path.
  static std::string imageServerAddress();

 private:
  void addSeparator();

  std::shared_ptr<LumoImageView> m_iconView;
  std::shared_ptr<kit::Label> m_nameLabel;
  Record m_currentData;
  std::shared_ptr<kit::ImageView> m_notifyflag;
  std::shared_ptr<kit::View> m_separator;
};

}  // namespace hl
