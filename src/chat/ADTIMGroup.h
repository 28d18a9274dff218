#pragma once
// A chat group: a class group or a group users made themselves, with the parent's
// child in that class. A row of the local group table, read back with its members.
// A plain value; owned by whoever asked for it.
#include <optional>
#include <string>
#include <vector>

#include "chat/ADTIMContacter.h"

namespace hl {

struct ADTIMGroup {
  bool m_isSearchTeacher = false;
  std::string m_strGroupId;  // the group's chat id (a class group: the class's chat-group id)
  std::string m_strGroupName;
  std::string m_strState;  // review state of a class group; "0" while under review
  std::vector<ADTIMContacter> m_arrMember;  // filled when the group is read from the store
  std::string m_strCreaterId;
  std::string m_strCreaterName;
  std::string m_strCreaterType;
  std::string m_strTotalCourses;  // class number text
  std::string m_strClassDesc;
  std::string m_strCreaterTime;
  std::string m_strCount;  // member count
  std::string m_strChildAge;
  std::string m_strChildGrade;
  std::string m_strChildId;
  std::string m_strChildSex;
  std::string m_strChildName;
  std::string m_strSchoolName;
  std::string m_strClassPicture;
  std::string m_strChildPicture;
  std::optional<std::string> m_strGroupPicture;  // nothing reads or writes it
  bool isSelfCreateGroup = false;                // a group users made, not a class

  friend bool operator==(const ADTIMGroup&, const ADTIMGroup&) = default;
};

}  // namespace hl
