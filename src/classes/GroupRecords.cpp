/*
 * Turns the platform's JSON answers into the program's group, class and member records, and
 * converts between platform ids and chat ids. Small readers for text, integers and arrays sit
 * beneath the parsers; they turn missing or mistyped fields into "", 0 or null, so that a bad
 * field does not stop a parse. Where a single result hinges on an id or on a matching class, the
 * function returns an empty optional instead, and callers must test it before use.
 */
#include "classes/GroupInfo.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "platform/Description.h"
#include "platform/Envelope.h"

// The readers of the platform's group answers and the ids: pure functions of their
// input, kept apart from the store and the screens (the fuzz target links them alone).
namespace hl::groups {
namespace {

// The empty text is not a number. The unsigned char parameter matters: std::isdigit is undefined
// for negative values, which bytes above 127 can have as plain char.
bool groupRecordIsDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A text or a number as text; "" for everything else.
std::string groupRecordText(const kit::Json& object, const char* key) {
  if (!object.is_object()) return {};
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (auto number = description::number(*it)) return *number;
  return {};
}

std::int32_t groupRecordInteger(const kit::Json& object, const char* key) {
  if (!object.is_object() || !object.contains(key)) return 0;
  // envelope::code reads a field by name, so the value is wrapped under a key of its own. Clamping
  // before the cast turns a 3000000000 into 2147483647 instead of a wrapped number.
  kit::Json holder = {{"v", object.at(key)}};
  const long long value = envelope::code(holder, "v");
  return static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// The pointer refers into object itself and is good only while that JSON lives unchanged; null
// stands for a missing key or another type.
const kit::Json* groupRecordArray(const kit::Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it != object.end() && it->is_array() ? &*it : nullptr;
}

}  // namespace

// --- Ids ---------------------------------------------------------------------------------------

std::string chatIdOf(const std::string& platformId) { return std::string(kChatIdPrefix) + platformId; }

std::optional<std::string> platformIdOf(const std::string& chatId) {
  const std::string prefix = kChatIdPrefix;
  if (chatId.size() <= prefix.size() || chatId.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  std::string id = chatId.substr(prefix.size());
  if (!groupRecordIsDigits(id)) return std::nullopt;
  return id;
}

// Accepts 7 and "7" alike and gives both as text. Negative numbers, fractions and texts with other
// characters are refused; leading zeros in a text are kept, so "07" and "7" stay different.
std::optional<std::string> groupIdOf(const kit::Json& value) {
  if (value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0)) {
    return std::to_string(value.get<std::uint64_t>());
  }
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  if (!groupRecordIsDigits(text)) return std::nullopt;
  return text;
}

std::string memberListText(const std::vector<std::pair<std::string, std::string>>& members) {
  // Started as an array, so that no members give [] rather than null.
  kit::Json list = kit::Json::array();
  for (const auto& [id, name] : members) list.push_back({{"userid", id}, {"username", name}});
  // Names typed by people may hold bytes that are not UTF-8: they are replaced, never thrown on.
  return list.dump(2, ' ', false, kit::Json::error_handler_t::replace);
}

std::string memberListText(const GroupMemberList& members) {
  std::vector<std::pair<std::string, std::string>> pairs;
  pairs.reserve(members.size());
  for (const auto& member : members) pairs.emplace_back(member.m_strId, member.m_strName);
  return memberListText(pairs);
}

// --- Answers -----------------------------------------------------------------------------------

bool succeeded(const kit::Json& answer) { return answer.is_object() && envelope::resultSucceeded(answer); }

std::string textOf(const kit::Json& answer, const char* key) { return groupRecordText(answer, key); }

// Looks at msg first, then desc, then takes the fallback; an empty text counts as missing.
std::string msgOrDesc(const kit::Json& answer, const std::string& fallback) {
  std::string text = groupRecordText(answer, "msg");
  if (text.empty()) text = groupRecordText(answer, "desc");
  return text.empty() ? fallback : text;
}

std::vector<ADTIMGroup> listedGroups(const kit::Json& data) {
  std::vector<ADTIMGroup> out;
  if (!data.is_array()) return out;
  for (const kit::Json& element : data) {
    if (!element.is_object()) continue;
    auto id = groupIdOf(element.value("groupId", kit::Json()));
    // An entry without a usable id is left out, as no chat id could be built from it; a missing
    // name is kept as "".
    if (!id) continue;
    ADTIMGroup group;
    group.m_strGroupName = groupRecordText(element, "groupName");
    group.m_strGroupId = chatIdOf(*id);
    group.isSelfCreateGroup = true;
    out.push_back(std::move(group));
  }
  return out;
}

GroupInfo groupFromDetail(const kit::Json& answer, const std::string& groupId) {
  GroupInfo group;
  group.groupId = groupId;
  group.groupName = groupRecordText(answer, "groupname");
  group.groupDesc = groupRecordText(answer, "groupDesc");
  const kit::Json* data = groupRecordArray(answer, "data");
  if (data) {
    group.memNum = static_cast<std::int32_t>(std::min<std::size_t>(data->size(), INT32_MAX));
    // An empty list gives memNum 0 and leaves memArr unset, so readers must test the pointer.
    // Entries are not filtered here: one with missing fields still becomes a member, which keeps
    // memArr in step with memNum.
    if (!data->empty()) {
      group.memArr = std::make_shared<GroupMemberList>();
      for (const kit::Json& element : *data) {
        AddGroupStuModel member;
        member.m_strId = groupRecordText(element, "userid");
        member.m_strName = groupRecordText(element, "username");
        member.m_headerStr = groupRecordText(element, "userimg");
        member.m_strRole = groupRecordInteger(element, "userrole");
        group.memArr->push_back(std::move(member));
      }
    }
  }
  return group;
}

std::vector<AddGroupClassModel> parseClassData(const kit::Json& answer) {
  std::vector<AddGroupClassModel> out;
  const kit::Json* list = groupRecordArray(answer, "groupList");
  if (!list) return out;
  for (const kit::Json& element : *list) {
    AddGroupClassModel room;
    room.m_strClassId = groupRecordText(element, "group_id");
    room.m_strClassName = groupRecordText(element, "group_name");
    out.push_back(std::move(room));
  }
  return out;
}

// An empty optional means that the answer is not usable for this class; an empty list means that
// it was, but held nobody except me. existing may be null, in which case isExistInGroup keeps its
// default.
std::optional<GroupMemberList> parseWithClass(const std::string& classroomId, const kit::Json& Data,
                                              const std::string& me, const GroupMemberList* existing, bool ticked) {
  const kit::Json* data = groupRecordArray(Data, "data");
  if (!data || data->empty()) return std::nullopt;
  // Guards against an answer for another class. The id is compared as text, so 12 matches "12";
  // the contains test keeps an absent id from matching an empty classroomId.
  if (!Data.contains("classroomId") || groupRecordText(Data, "classroomId") != classroomId) return std::nullopt;
  GroupMemberList members;
  for (const kit::Json& element : *data) {
    AddGroupStuModel member;
    member.m_strId = groupRecordText(element, "userId");
    if (member.m_strId == me) continue;
    member.m_strName = groupRecordText(element, "nickName");
    member.m_strRole = groupRecordInteger(element, "userRole");
    member.isGroupMember = groupRecordText(element, "isGroupMember");
    member.m_headerStr = groupRecordText(element, "userAvatar");
    member.isSelected = ticked;
    if (existing) {
      member.isExistInGroup = std::any_of(existing->begin(), existing->end(),
                                          [&](const AddGroupStuModel& m) { return m.m_strId == member.m_strId; });
    }
    members.push_back(std::move(member));
  }
  return members;
}

std::optional<std::pair<std::string, std::string>> createdGroup(const kit::Json& answer) {
  if (!answer.is_object()) return std::nullopt;
  // The id decides: without a valid one the answer counts as no group, while a missing name comes
  // back as "".
  auto id = groupIdOf(answer.value("groupid", kit::Json()));
  if (!id) return std::nullopt;
  return std::make_pair(*id, groupRecordText(answer, "groupname"));
}

// --- The group notice -------------------------------------------------------------------------

std::string noticeText(const std::string& name) { return std::string(kNoticePrefix) + ":" + name; }

}  // namespace hl::groups
