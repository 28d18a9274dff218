#pragma once
// The contact records of the group lists: a person (`Friend`) and a group of people
// (`FriendGroup`), as the recipient picker and the composers read them. Two key
// mappings: the home-school and office group lists ("group_id", "group_members",
// members "id", "tel", "head_image") and the invitation class list ("classid",
// "memberlist", members "userid", "dn", "mid", "login_type"). Missing or unusable
// values give the empty text, a missing member list an empty one.
//
// The choice of a picker lives in these objects (the open and chosen flags), and a
// person stands both in its group and in the picker's selection, so records are
// shared: std::shared_ptr. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/Json.h"

namespace hl {

class Friend {
 public:
  std::string head_image;
  std::string userId;
  std::string name;
  std::string tel;
  std::string login_type;  // invitation state: "0" none, "1" being invited, "2" invited
  bool isSelsected = false;

  // A member of a home-school or office group: "head_image", "id", "name", "tel";
  // `login_type` stays empty.
  static std::shared_ptr<Friend> friendWithDict(const kit::Json& dict);
  // With isInvitation: a parent of an invitation class: "mid", "userid", "name",
  // "dn", "login_type". Without: as above.
  static std::shared_ptr<Friend> friendWithDict(const kit::Json& dict, bool isInvitation);
};

class FriendGroup {
 public:
  std::string group_id;
  std::string group_name;
  std::string group_members_count;
  std::string group_type;
  std::string group_school_name;
  std::vector<std::shared_ptr<Friend>> group_members;

  bool isOpened() const { return m_opened; }
  void setOpened(bool opened) { m_opened = opened; }
  bool isSelectAll() const { return m_selectAll; }
  void setIsSelectAll(bool selectAll) { m_selectAll = selectAll; }

  // One element of a group list. An element that is no dictionary gives an empty
  // group; a member that is no dictionary is left out.
  static std::shared_ptr<FriendGroup> friendGroupWithDict(const kit::Json& dict, bool isInvitation);
  // The plain form: a home-school or office group.
  static std::shared_ptr<FriendGroup> friendGroupWithDict(const kit::Json& dict);

 private:
  bool m_opened = false;
  bool m_selectAll = false;
};

}  // namespace hl
