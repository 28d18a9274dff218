/*
 * Fills class blocks and their members from JSON objects, reading each text by its key and
 * building the nested member list from the block's own data.
 */
#include "classes/ClassroomGroupDTO.h"

namespace hl {

void ClassroomMemberDTo::decodeFields(const kit::Json& d) {
  nickName = textFor(d, "nickName");
  userId = textFor(d, "userId");
  userRole = textFor(d, "userRole");
  dataId = textFor(d, "id");
  avatar = textFor(d, "avatar");
  phone = textFor(d, "phone");
}

void ClassroomGroupDTO::decodeFields(const kit::Json& d) {
  className = textFor(d, "className");
  classLevel = textFor(d, "classLevel");
  classNumber = textFor(d, "classNumber");
  avatar = textFor(d, "avatar");
  classroomId = textFor(d, "classroomId");
  taskid = textFor(d, "taskid");
  // This decode leaves opened and isSelectAll alone, unlike the list.
  classMemberList = recordsFor<ClassroomMemberDTo>(d, "classmemberdata");
}

}  // namespace hl
