#pragma once
// One class block of the class address book ("classdata") with its members, and
// the member record. Plain values; a class block owns its members.
#include <optional>
#include <string>
#include <vector>

#include "platform/DataBaseModel.h"

namespace hl {

class ClassroomMemberDTo : public DataBaseModel {
 public:
  bool selsected = false;  // chosen in a recipient picker
  bool isSelsected() const { return selsected; }
  // Unset (nullopt) in a new record; every text is set once filled.
  std::optional<std::string> nickName;
  std::optional<std::string> userId;
  std::optional<std::string> userRole;
  std::optional<std::string> dataId;  // the member entry's own id ("id")
  std::optional<std::string> avatar;
  std::optional<std::string> phone;

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

class ClassroomGroupDTO : public DataBaseModel {
 public:
  bool opened = false;  // the section is expanded
  bool isOpened() const { return opened; }
  bool isSelectAll = false;
  // Unset (nullopt) in a new record; every text is set once filled.
  std::optional<std::string> className;
  std::optional<std::string> classLevel;
  std::optional<std::string> classNumber;
  std::optional<std::string> avatar;
  std::optional<std::string> classroomId;
  std::optional<std::string> taskid;
  // Replaced whole by every fill ("classmemberdata").
  std::vector<ClassroomMemberDTo> classMemberList;

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

}  // namespace hl
