#pragma once
// The record of a person that screens pass around: a class member (also a row of
// the local class-member table), a friend search result, and the hand-over to the
// user detail page. A plain value.
#include <optional>
#include <string>

#include "platform/DataBaseModel.h"

namespace hl {

class AddFriendListDTO : public DataBaseModel {
 public:
  // Unset (nullopt) in a new record; readers treat unset as empty.
  std::optional<std::string> friendImage;
  std::optional<std::string> friendName;
  std::optional<std::string> friendUserId;
  std::optional<std::string> friendRole;
  std::optional<std::string> userTureName;
  std::optional<std::string> ruf_auditStatus;  // "1" friends, "0" not, else waiting
  std::optional<std::string> friendPhone;
  std::optional<std::string> classroomID;  // set by the class-member refresh
  std::optional<std::string> index;        // the member entry's own id ("id")

  // Fills from one element of a friend search answer: image, name, user id and role
  // (from "type"); the other fields stay as they were.
  void encodeFromDictionaryForSearchFriend(const kit::Json& dictionary);

 protected:
  // One element of a class member list; classroomID is not touched.
  void decodeFields(const kit::Json& dictionary) override;
};

}  // namespace hl
