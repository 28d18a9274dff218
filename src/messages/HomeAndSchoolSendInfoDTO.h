#pragma once
// The last recipients and subject of a home-school composer, one per login user and
// send type. The composer fills it before sending; the local store keeps it. It has
// no decoding of its own. A plain value.
#include <optional>
#include <string>

#include "platform/DataBaseModel.h"

namespace hl {

class HomeAndSchoolSendInfoDTO : public DataBaseModel {
 public:
  // Unset (nullopt) in a new record.
  std::optional<std::string> userIds;  // single recipients' ids joined with ","
  std::optional<std::string> userNames;
  std::optional<std::string> classroomIds;
  std::optional<std::string> classroomNames;
  std::optional<std::string> groupTypeIds;
  std::optional<std::string> userGroupTypes;
  std::optional<std::string> groupTypes;
  std::optional<std::string> sendType;  // "ZY", "TZ", "DP", "YQ"
  std::optional<std::string> subjectiveName;
  std::optional<std::string> subjectiveId;
};

}  // namespace hl
