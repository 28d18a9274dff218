#pragma once
// The rows of the approvals and invitation lists as the shared list cell reads
// them. Their screens fill them from their own answers. Plain values.
#include <optional>
#include <string>

#include "chat/ADTIMGroup.h"
#include "kit/foundation/Json.h"

namespace hl {

// One application waiting for a class's approval.
struct ClassWaitAuditListDTO {
  std::optional<std::string> waitAuditPersonUesrId;    // "userId"
  std::optional<std::string> waitAuditPersonImage;     // "picture"
  std::optional<std::string> waitAuditPersonUserName;  // "userName"
  std::optional<std::string> applyReason;              // "applyReason"
  std::optional<std::string> waitAuditPersonType;      // "type"

  // Fills every field from one answer row; a missing, null or empty value (or a row
  // that is no dictionary) gives the empty text.
  void encodeFromDictionary(const kit::Json& dictionary);
};

// One application in the list of all the user's classes: the class comes with it.
struct AllClassWaitAuditListDTO : ClassWaitAuditListDTO {
  std::optional<std::string> classroomId;    // "classroomId"
  std::optional<std::string> classroomName;  // "classroomName"

  void encodeFromDictionary(const kit::Json& dictionary);
};

// One person of the phone book who may be invited; `friendType` "3": already invited.
struct InvitationFriendListDTO {
  std::optional<std::string> friendPhone;
  std::optional<std::string> friendImage;
  std::optional<std::string> friendName;
  std::optional<std::string> friendType;
  std::optional<std::string> friendUserId = std::nullopt;  // kept, not shown

  // One element of "getFriendList"'s `data`: `friendPhone`, `avatar`, `friendName`,
  // `type`, `userId`; a missing, null or empty value becomes "".
  void encodeFromDictionary(const kit::Json& dictionary);
};

// One element of the class server's class list ("clazz/list") as a stored class
// group: the class, its creator and the user's child in it; pictures live under
// `pictures`. nullopt for an element that is no dictionary or whose "id" is no
// decimal number within 32 bits (its members could not be stored under it).
std::optional<ADTIMGroup> classGroupFromListElement(const kit::Json& element, const std::string& pictures);

}  // namespace hl
