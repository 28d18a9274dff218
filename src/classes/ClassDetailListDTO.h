#pragma once
// The full card of one class (find-class lists, the class profile, the member list,
// class management, approvals) and its member record. Plain values; a class record
// owns its members.
#include <optional>
#include <string>
#include <vector>

#include "platform/DataBaseModel.h"

namespace hl {

class ClassDetailMemberListDTO : public DataBaseModel {
 public:
  // Unset (nullopt) in a new record; every text is set once filled.
  std::optional<std::string> classMemberUrl;         // "avatar"
  std::optional<std::string> isSelector;             // as the server sends it
  std::optional<std::string> classMemberNameStr;     // "nickName"
  std::optional<std::string> classroomMemberUserId;  // "userId"
  std::optional<std::string> classroomMemberRole;    // "userRole"

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

class ClassDetailListDTO : public DataBaseModel {
 public:
  // Unset (nullopt) in a new record; every text is set once filled.
  std::optional<std::string> classImageUrl;         // "avatar"
  std::optional<std::string> changTeacherIDStr;     // the managing teacher's user id
  std::optional<std::string> changeTeacherNameStr;  // and name
  std::optional<std::string> classroomIDStr;
  std::optional<std::string> classroomNameStr;
  std::optional<std::string> classroomPopIDStr;     // the class's public number
  std::optional<std::string> classDescriptionStr;
  std::optional<std::string> isAutoStr;             // "0": applications need no approval
  std::optional<std::string> isJoinStr;             // "1" member, "2" not a member, else neither
  std::optional<std::string> classMyCardStr;        // the user's card name in the class
  std::optional<std::string> classRedionStr;
  std::optional<std::string> schoolNameStr;
  std::optional<std::string> waitApplyNumStr;
  // Grows with every fill that carries members: a fill appends, it never replaces.
  std::vector<ClassDetailMemberListDTO> classMemberList;
  std::optional<std::string> memberNumber;          // "memCount"
  std::optional<std::string> classNumber;           // the member count of suggestion lists

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

}  // namespace hl
