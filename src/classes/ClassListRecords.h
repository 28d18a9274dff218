#pragma once
// The rows of the approvals and invitation lists as the shared list cell reads
// them. Their screens fill them from their own answers. Plain values.
#include <optional>
#include <string>

namespace hl {

// One application waiting for a class's approval.
struct ClassWaitAuditListDTO {
  std::optional<std::string> waitAuditPersonUesrId;
  std::optional<std::string> waitAuditPersonImage;
  std::optional<std::string> waitAuditPersonUserName;
  std::optional<std::string> applyReason;
};

// One person of the phone book who may be invited; `friendType` "3": already invited.
struct InvitationFriendListDTO {
  std::optional<std::string> friendPhone;
  std::optional<std::string> friendImage;
  std::optional<std::string> friendName;
  std::optional<std::string> friendType;
};

}  // namespace hl
