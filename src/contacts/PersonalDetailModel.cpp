#include "contacts/PersonalDetailModel.h"

namespace hl {

void ChildrenDetailModel::decodeFields(const kit::Json& d) {
  childrenId = textFor(d, "id");
  childrenName = textFor(d, "name");
  childrenPicture = textFor(d, "picture");
  // An extension that is not an object counts as missing; textFor gives "" there.
  const auto extension = d.find("studentExtend");
  const kit::Json& extend = (extension != d.end() && extension->is_object()) ? *extension : kit::Json::object();
  educationSystem = textFor(extend, "eductionalystme");
  gradeType = textFor(extend, "gradeType");
  gradename = textFor(extend, "gradename");
  schoolName = textFor(extend, "schoolName");
  schoolId = textFor(extend, "schoolId");
}

void PersonalDetailModel::decodeFields(const kit::Json& d) {
  accountID = textFor(d, "accountID");
  auditStatus = textFor(d, "auditStatus");
  userType = textFor(d, "usertype");
  birthday = textFor(d, "brith");
  email = textFor(d, "email");
  name = textFor(d, "name");
  sex = textFor(d, "sex");
  userAvatar = textFor(d, "useravatar");
  ruf_auditStatus = textFor(d, "ruf_auditStatus");
  userPhone = textFor(d, "phone");
  if (const kit::Json* students = DictArrayForKey(d, "students")) {
    for (const kit::Json& element : *students) {
      // An element that is no object is no child: it is passed over as missing.
      if (!element.is_object()) continue;
      childrenListArr.emplace_back().encodeFromDictionary(element);
    }
  }
  if (!userType.empty()) userType = userType == "3" ? "家长" : "教师";
  if (!sex.empty()) sex = sex == "1" ? "男" : "女";
}

}  // namespace hl
