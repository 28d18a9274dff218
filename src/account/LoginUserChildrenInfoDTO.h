#pragma once
// A child of a parent account, from the login answer's `studentData`; the local
// store keeps one row per child, found by the parent's id. A plain value.
#include <optional>
#include <string>

#include "platform/DataBaseModel.h"

namespace hl {

class LoginUserChildrenInfoDTO : public DataBaseModel {
 public:
  std::optional<std::string> childrenId;  // "-100" when the answer gave none
  std::optional<std::string> childrenName;
  std::optional<std::string> parentId;  // set by the session set-up
  std::optional<std::string> childrenpPhone;
  std::optional<std::string> ChildrenSchool;
  std::optional<std::string> isActive;
  std::optional<std::string> remoteId;
  std::optional<std::string> zuv_type;

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

}  // namespace hl
