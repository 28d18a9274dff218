#pragma once
// The profile of one user as "findUserMassge" answers it, and the children in it.
// Filling turns the two codes into the texts every reader shows: the role into
// "家长" or "教师", the sex into "男" or "女". After filling no text is missing: an
// absent, null, list or object value is "". Plain values, owned by the screen that
// fetched them.
#include <string>
#include <vector>

#include "platform/DataBaseModel.h"

namespace hl {

class ChildrenDetailModel : public DataBaseModel {
 public:
  std::string childrenId;       // "id"
  std::string childrenName;     // "name"
  std::string childrenPicture;  // "picture"
  // From the nested object "studentExtend"; "" without one.
  std::string educationSystem;  // "eductionalystme"
  std::string gradeType;
  std::string gradename;
  std::string schoolId;
  std::string schoolName;

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

class PersonalDetailModel : public DataBaseModel {
 public:
  std::string accountID;
  std::string auditStatus;
  std::string birthday;  // "brith"
  std::string email;
  std::string name;
  std::string sex;         // "男", "女" or ""
  std::string userAvatar;  // "useravatar"
  std::string userType;    // "家长", "教师" or ""
  std::string userPhone;   // "phone"
  // "0" not friends, "1" friends, anything else a request is waiting.
  std::string ruf_auditStatus;
  // "students" in answer order; appended to on each fill.
  std::vector<ChildrenDetailModel> childrenListArr;

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

}  // namespace hl
