#pragma once
// Temporary chat groups: groups users make themselves from members of their classes.
// The platform keeps them and answers nine terminal commands, which the group
// screens build here and post with the request manager's generic dictionary post.
// Every such group is also a chat group conversation whose chat id is "1062" and the
// platform's group id.
//
// Records:
//   GroupInfo           one group as the group screens show it
//   AddGroupStuModel    one person (a group member, or a class member in the picker)
//   AddGroupClassModel  one class of the member picker
// The readers take decoded answers as they come and never trust their shapes: keys
// may be missing, null or of another type. Plain values; main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chat/ADTIMGroup.h"
#include "kit/foundation/Json.h"

namespace kit {
class ViewController;
}  // namespace kit

namespace hl {

struct AddGroupStuModel {
  bool isSelected = false;      // ticked in the member picker
  bool isExistInGroup = false;  // already a member of the group being edited
  std::string m_strId;          // user id, always as text
  std::string m_strName;
  std::int32_t m_strRole = 0;  // in a group: 1 for the owner; in the picker: the class role
  std::string isGroupMember;   // the picker answer's flag, kept as received
  std::string m_headerStr;     // avatar URL

  friend bool operator==(const AddGroupStuModel&, const AddGroupStuModel&) = default;
};

using GroupMemberList = std::vector<AddGroupStuModel>;

struct AddGroupClassModel {
  bool isCircleSelect = false;    // the whole class is ticked
  bool isDropDownSelect = false;  // expanded
  std::string m_strClassId;
  std::optional<std::string> m_strMemberCount;  // never filled
  std::string m_strClassName;
  GroupMemberList m_arrMember;  // empty until loaded
};

struct GroupInfo {
  std::string groupId;  // platform id without "1062"; "" while the group is being made
  std::string groupName;
  std::string groupDesc;
  std::shared_ptr<GroupMemberList> memArr;  // absent until members are known; shared, not copied
  std::int32_t memNum = 0;
};

namespace groups {

inline constexpr const char* kChatIdPrefix = "1062";
inline constexpr std::size_t kMaxNameLength = 20;   // UTF-16 units
inline constexpr std::size_t kMaxDescLength = 100;  // UTF-16 units
inline constexpr const char* kNoticePrefix = "我创建了新的群组";
inline constexpr const char* kRequestFailed = "请求失败";
inline constexpr const char* kDissolveNotification = "keyfordissolvegroup";
inline constexpr const char* kCreateNotification = "keyforcreategroup";

// --- Ids ---------------------------------------------------------------------------------------
// "1062" followed by the platform id.
std::string chatIdOf(const std::string& platformId);
// The platform id of a group chat id: the id without its leading "1062"; nothing
// for a chat id that does not begin with "1062" or leaves no digits after it.
std::optional<std::string> platformIdOf(const std::string& chatId);
// A group id as the platform sends it: decimal digits, as a text or a whole number.
std::optional<std::string> groupIdOf(const kit::Json& value);

// --- Commands ----------------------------------------------------------------------------------
// Each is the whole dictionary: `commandtype`, `extend` (the enciphered access
// token), `origin` and the command's own keys.
kit::Json command(const std::string& name);
kit::Json findGroupList();
kit::Json getTempGroupDetail(const std::string& groupId);
kit::Json tempGroupCreate(const std::string& name, const std::string& desc, const std::string& memberList);
kit::Json tempGroupModify(const std::string& groupId, const std::string& name);
kit::Json tempGroupIntroductionModify(const std::string& groupId, const std::string& introduction);
kit::Json exitTempGroup(const std::string& groupId);
kit::Json getClassOrgs();
kit::Json getClassMembers(const std::string& classroomId);
kit::Json addOrDeleteTempGroupMembers(const std::string& groupId, const std::string& memberList);

// The member list text: an indented JSON array of {"userid", "username"}.
std::string memberListText(const std::vector<std::pair<std::string, std::string>>& members);
std::string memberListText(const GroupMemberList& members);

// --- Answers -----------------------------------------------------------------------------------
// `result` read as an integer is 1.
bool succeeded(const kit::Json& answer);
// The text under `key` as a screen shows it (a number as its text); "" when missing.
std::string textOf(const kit::Json& answer, const char* key);
// The answer's `msg`, else its `desc`, else `fallback`.
std::string msgOrDesc(const kit::Json& answer, const std::string& fallback);

// The listed groups of a "findGroupList" `data`: chat id "1062" + `groupId` (digits
// only; other entries name no group), `groupName`, self-made.
std::vector<ADTIMGroup> listedGroups(const kit::Json& data);
// Replaces the user's stored self-made groups by `groups`; the class chat groups
// stored beside them stay. False when the store refused.
bool replaceSelfMadeGroups(const std::vector<ADTIMGroup>& groups);
// The group of a successful "getTempGroupDetail" answer for `groupId`.
GroupInfo groupFromDetail(const kit::Json& answer, const std::string& groupId);
// The classes of a "getClassOrgs" answer's `groupList`.
std::vector<AddGroupClassModel> parseClassData(const kit::Json& answer);
// The members in `Data`, a "getClassMembers" answer, of class `classroomId`: nothing when
// the answer names another class or has no members; the current user `me` is left
// out; `existing` are the group's member ids; every member takes `ticked`.
std::optional<GroupMemberList> parseWithClass(const std::string& classroomId, const kit::Json& Data,
                                              const std::string& me, const GroupMemberList* existing, bool ticked);
// The new group of a successful "tempGroupCreate" answer: its id (digits) and name.
std::optional<std::pair<std::string, std::string>> createdGroup(const kit::Json& answer);

// --- Rules ---------------------------------------------------------------------------------------
// The current user's entry (KEY_REMOTEID) in the group's members.
const AddGroupStuModel* ownEntry(const GroupInfo& group);
// The current user owns the group: his entry has role 1.
bool isOwner(const GroupInfo& group);

// --- The group notice -------------------------------------------------------------------------
// The text "我创建了新的群组:" + name.
std::string noticeText(const std::string& name);
// Sends the notice through the chat bridge to the group's own conversation, from
// the main thread; the bridge's current conversation is left as it is. False when
// the bridge did not take it (not logged in) or the id is not a group id.
bool sendMessageToNotifyOtherMemberWith(const std::string& name, const std::string& platformId);

// --- Leaving a dissolved group's screen --------------------------------------------------------------
// Walks `screen`'s navigation stack from the bottom to the first screen `stopsAt`
// accepts, shows `text` there for 2 s and pops back to it, animated. False when no
// such screen is in the stack.
bool returnToFirst(kit::ViewController& screen, const std::function<bool(const kit::ViewController&)>& stopsAt,
                   const std::string& text);

}  // namespace groups
}  // namespace hl
