/*
 * Turns rows of server answers into records of plain text. The three list records read their keys
 * through one helper that puts the empty text in place of a missing value, so a filled record
 * holds no nullopt. The class group is stricter: its id is checked before anything is built, then
 * the nested creator and child dictionaries are flattened into the same group.
 */
#include "classes/ClassListRecords.h"

#include <charconv>

#include "platform/DataBaseModel.h"

namespace hl {
namespace {

std::string waitAuditText(const kit::Json& dictionary, const char* key) {
  return DictStringForKey(dictionary, key).value_or(std::string());
}

const kit::Json& classListInner(const kit::Json& element, const char* key) {
  // The static empty dictionary lets both outcomes return a reference, so callers read keys
  // without checking for absence. A reference into `element` lasts only as long as `element` does.
  static const kit::Json none = kit::Json::object();
  auto it = element.find(key);
  return it != element.end() && it->is_object() ? *it : none;
}

// The leading whole number of a text ("1", "-2", "3x"), 0 when there is none.
long long classListLeadingNumber(const std::string& text) {
  // from_chars leaves this 0 in place when there are no digits or the number overflows. It accepts
  // no leading plus, hence the skip below.
  long long value = 0;
  const char* begin = text.data();
  if (!text.empty() && text.front() == '+') ++begin;
  std::from_chars(begin, text.data() + text.size(), value);
  return value;
}

}  // namespace

void ClassWaitAuditListDTO::encodeFromDictionary(const kit::Json& d) {
  applyReason = waitAuditText(d, "applyReason");
  waitAuditPersonImage = waitAuditText(d, "picture");
  waitAuditPersonType = waitAuditText(d, "type");
  waitAuditPersonUesrId = waitAuditText(d, "userId");
  waitAuditPersonUserName = waitAuditText(d, "userName");
}

void AllClassWaitAuditListDTO::encodeFromDictionary(const kit::Json& d) {
  // The method is not virtual: called through a base reference, it would leave the two classroom
  // fields unset.
  ClassWaitAuditListDTO::encodeFromDictionary(d);
  classroomId = waitAuditText(d, "classroomId");
  classroomName = waitAuditText(d, "classroomName");
}

void InvitationFriendListDTO::encodeFromDictionary(const kit::Json& d) {
  friendImage = waitAuditText(d, "avatar");
  friendName = waitAuditText(d, "friendName");
  friendUserId = waitAuditText(d, "userId");
  friendType = waitAuditText(d, "type");
  friendPhone = waitAuditText(d, "friendPhone");
}

std::optional<ADTIMGroup> classGroupFromListElement(const kit::Json& element, const std::string& pictures) {
  if (!element.is_object()) return std::nullopt;
  const std::string id = waitAuditText(element, "id");
  std::int32_t number = 0;
  auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
  // The whole text must be a number: "12" passes, while "", "12a" and "3000000000" are refused.
  // The number serves only this check; the group keeps the text.
  if (id.empty() || error != std::errc() || end != id.data() + id.size()) return std::nullopt;
  ADTIMGroup group;
  group.m_strGroupId = id;
  group.m_strClassDesc = waitAuditText(element, "clazzDesc");
  group.m_strTotalCourses = waitAuditText(element, "clazzKeshi");
  group.m_strGroupName = waitAuditText(element, "clazzName");
  group.m_strCreaterTime = waitAuditText(element, "createDate");
  // Normalises the state to a plain number: "3x" is stored as "3", and an absent state as "0".
  group.m_strState = std::to_string(static_cast<int>(classListLeadingNumber(waitAuditText(element, "state"))));
  group.m_strClassPicture = pictures + waitAuditText(element, "clazzPicture");
  const kit::Json& creater = classListInner(element, "creater");
  group.m_strCreaterId = waitAuditText(creater, "id");
  group.m_strCreaterName = waitAuditText(creater, "nickName");
  group.m_strCreaterType = waitAuditText(creater, "type");
  const kit::Json& child = classListInner(element, "myChild");
  group.m_strChildAge = waitAuditText(child, "age");
  group.m_strChildGrade = waitAuditText(child, "grade");
  group.m_strChildId = waitAuditText(child, "childid");
  group.m_strChildName = waitAuditText(child, "childName");
  group.m_strChildSex = waitAuditText(child, "ismale");
  group.m_strSchoolName = waitAuditText(child, "school");
  group.m_strChildPicture = pictures + waitAuditText(child, "childPicture");
  return group;
}

}  // namespace hl
