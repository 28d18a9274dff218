/*
 * Turns the platform's JSON into class and member records, one text lookup per field. A class fill
 * also decodes the nested member list into records of its own.
 */
#include "classes/ClassDetailListDTO.h"

namespace hl {

void ClassDetailMemberListDTO::decodeFields(const kit::Json& d) {
  classMemberUrl = textFor(d, "avatar");
  isSelector = textFor(d, "isSelector");
  classMemberNameStr = textFor(d, "nickName");
  classroomMemberUserId = textFor(d, "userId");
  classroomMemberRole = textFor(d, "userRole");
}

void ClassDetailListDTO::decodeFields(const kit::Json& d) {
  classNumber = textFor(d, "classNumber");
  classImageUrl = textFor(d, "avatar");
  changTeacherIDStr = textFor(d, "change_teacherID");
  changeTeacherNameStr = textFor(d, "change_teacherName");
  classroomIDStr = textFor(d, "classroomId");
  classroomNameStr = textFor(d, "classroomName");
  classroomPopIDStr = textFor(d, "classroom_popId");
  classDescriptionStr = textFor(d, "description");
  isAutoStr = textFor(d, "isAuto");
  isJoinStr = textFor(d, "isJoin");
  classMyCardStr = textFor(d, "mycard");
  classRedionStr = textFor(d, "redion");
  schoolNameStr = textFor(d, "schoolName");
  waitApplyNumStr = textFor(d, "waitapplynum");
  // "memCount" and "classNumber" fill separate fields; neither stands in for the other when one is
  // missing.
  memberNumber = textFor(d, "memCount");
  // Members are moved out of the decoded list, not copied. Filling one record twice with two
  // members each time leaves four.
  for (ClassDetailMemberListDTO& member : recordsFor<ClassDetailMemberListDTO>(d, "memberInfoList")) {
    classMemberList.push_back(std::move(member));
  }
}

}  // namespace hl
