/*
 * Turns one decoded element of a group list into a shared group record with its people. A single
 * flag picks the key set and is handed on to each member, so a group and its people are read by
 * the same mapping. Nothing is kept between calls: each builds new objects, whose open and chosen
 * flags start false.
 */
#include "contacts/FriendGroup.h"

#include "platform/DataBaseModel.h"

namespace hl {
namespace {

// Collapses a missing value into "", so that a caller cannot tell an absent key from an empty
// text.
std::string friendGroupText(const kit::Json& dict, std::string_view key) {
  return DictStringForKey(dict, key).value_or("");
}

}  // namespace

std::shared_ptr<Friend> Friend::friendWithDict(const kit::Json& dict) { return friendWithDict(dict, false); }

std::shared_ptr<Friend> Friend::friendWithDict(const kit::Json& dict, bool isInvitation) {
  auto person = std::make_shared<Friend>();
  if (isInvitation) {
    person->head_image = friendGroupText(dict, "mid");
    person->userId = friendGroupText(dict, "userid");
    person->name = friendGroupText(dict, "name");
    person->tel = friendGroupText(dict, "dn");
    person->login_type = friendGroupText(dict, "login_type");
  } else {
    person->head_image = friendGroupText(dict, "head_image");
    person->userId = friendGroupText(dict, "id");
    person->name = friendGroupText(dict, "name");
    person->tel = friendGroupText(dict, "tel");
  }
  return person;
}

std::shared_ptr<FriendGroup> FriendGroup::friendGroupWithDict(const kit::Json& dict) {
  return friendGroupWithDict(dict, false);
}

std::shared_ptr<FriendGroup> FriendGroup::friendGroupWithDict(const kit::Json& dict, bool isInvitation) {
  auto group = std::make_shared<FriendGroup>();
  // The flag chooses one key with no fallback to the other: an invitation class without "classid"
  // gets an empty id even when it has a "group_id".
  group->group_id = friendGroupText(dict, isInvitation ? "classid" : "group_id");
  group->group_name = friendGroupText(dict, isInvitation ? "name" : "group_name");
  group->group_members_count = friendGroupText(dict, isInvitation ? "count" : "group_members_count");
  group->group_type = friendGroupText(dict, "group_type");
  if (isInvitation) group->group_school_name = friendGroupText(dict, "school_name");
  if (const kit::Json* members = DictArrayForKey(dict, isInvitation ? "memberlist" : "group_members")) {
    for (const kit::Json& member : *members) {
      // Skipped entries leave no gap, so the size of group_members can differ from
      // group_members_count, which is the answer's own text and is not counted here.
      if (member.is_object()) group->group_members.push_back(Friend::friendWithDict(member, isInvitation));
    }
  }
  return group;
}

}  // namespace hl
