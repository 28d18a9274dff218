/*
 * Answers the commands for temporary groups and for listing classes and their members, keeping the
 * data in SQL tables of the shared store. A group handler first resolves the group and checks the
 * requester's membership or ownership, then validates the form, writes, and finally tells a
 * process-wide listener whose memberships changed. Refusals are ordinary replies carrying a text,
 * so each check either returns one or lets the handler go on. Group ids are numbers in the group
 * table but text in the member table, which is why the joins cast and the parameters switch
 * between the two forms.
 */
#include "standin/GroupCommands.h"

#include <mutex>
#include <optional>
#include <variant>
#include <set>
#include <utility>

#include "kit/foundation/Text.h"
#include "standin/CatalogueReplies.h"
#include "standin/Directory.h"
#include "standin/Platform.h"
#include "standin/PushCommands.h"
#include "standin/StandinStore.h"

namespace standin {
namespace {

using namespace replies;

constexpr std::size_t kTempGroupMaxName = 20;   // UTF-16 units, as the app counts
constexpr std::size_t kTempGroupMaxDesc = 100;  // UTF-16 units
// Caps the list sent in one request, not the size a group may grow to: 500 entries pass, 501 are
// refused.
constexpr std::size_t kTempGroupMaxMembers = 500;
const char* const kTempGroupOwnerOnly = "只有群主可以操作";
const char* const kTempGroupMembersOnly = "只有群组成员可以查看";
const char* const kTempGroupUnknown = "群组不存在";
const char* const kTempGroupStrangers = "只能添加您班级里的成员";

// Guards the one listener slot below, which is written by setGroupMembershipListener and read by
// tempGroupTell, possibly on different threads.
std::mutex g_tempGroupListenerMutex;
std::function<void(const std::string&)> g_tempGroupListener;

// Calls the listener once per user, as the set drops repeats. Call it after the store has been
// changed, so that a listener reading memberships finds the new state.
void tempGroupTell(const std::set<std::string>& users) {
  std::function<void(const std::string&)> listener;
  {
    // The listener is copied under the lock and called after it is released. Calling it while
    // locked would deadlock a listener that sets another one, and would make other threads wait
    // for it.
    std::lock_guard lock(g_tempGroupListenerMutex);
    listener = g_tempGroupListener;
  }
  if (!listener) return;
  for (const auto& user : users) listener(user);
}

// The tables are the directory's (the IM front reads the members).
void tempGroupTables(StandinStore& store) { directory::prepare(store); }

// The refusals the group screens read: `desc` for some commands, `msg` for others.
Reply tempGroupRefusal(const std::string& text) {
  return Reply(kit::Json{{"ret", 1}, {"result", 0}, {"msg", text}, {"desc", text}});
}

// Reads a column or JSON field as text whether it holds a string or an integer, so 12 and "12"
// both give "12". A missing key, null or any other type gives an empty string, which callers treat
// as no value.
std::string tempGroupText(const kit::Json& row, const char* key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<long long>());
  return {};
}

// Looks the group up by its id as sent in the form; nothing means a malformed id or no such row.
std::optional<kit::Json> tempGroupRow(StandinStore& store, const std::string& groupId) {
  // Eighteen digits always fit a signed 64-bit integer, whose largest value has nineteen, so
  // std::stoll below cannot throw for being out of range.
  if (!isDigits(groupId) || groupId.size() > 18) return std::nullopt;
  auto rows = store.query("SELECT * FROM standin_temp_groups WHERE id = ?", {std::stoll(groupId)});
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

// Ordering by rowid gives the order of joining. createTempGroup inserts the owner's row first, so
// the owner heads the list.
std::vector<std::string> tempGroupMembers(StandinStore& store, const std::string& groupId) {
  std::vector<std::string> out;
  for (const auto& row :
       store.query("SELECT userId FROM standin_temp_group_members WHERE groupId = ? ORDER BY rowid", {groupId})) {
    out.push_back(tempGroupText(row, "userId"));
  }
  return out;
}

// Compares the group id as text, the form in which the member table is written here.
bool tempGroupIsMember(StandinStore& store, const std::string& groupId, const std::string& userId) {
  return !store.query("SELECT 1 FROM standin_temp_group_members WHERE groupId = ? AND userId = ?", {groupId, userId})
              .empty();
}

// Whether `other` shares a joined class with `userId` (or is that user).
bool tempGroupSharesClass(StandinStore& store, const std::string& userId, const std::string& other) {
  if (userId == other) return true;
  // The self-join pairs two member rows of the same class, and both must be 'joined': a row in any
  // other state gives no right to add someone. One match is enough, hence LIMIT 1.
  return !store
              .query(
                  "SELECT 1 FROM standin_class_members a JOIN standin_class_members b ON a.classroomId = b.classroomId "
                  "WHERE a.userId = ? AND b.userId = ? AND a.state = 'joined' AND b.state = 'joined' LIMIT 1",
                  {userId, other})
              .empty();
}

// The user ids of a member list text; nothing when it is not a list of objects with
// a `userid` of digits.
std::optional<std::vector<std::string>> tempGroupMemberIds(const std::string& text) {
  // With exceptions turned off, bad JSON parses to a discarded value, which is not an array and so
  // is refused by the next line.
  kit::Json list = kit::Json::parse(text, nullptr, false);
  if (!list.is_array() || list.size() > kTempGroupMaxMembers) return std::nullopt;
  // One bad entry refuses the whole list. An empty array is valid and gives an empty vector, so
  // callers that need at least one id must check for it. Repeats are kept; the inserts deal with
  // them.
  std::vector<std::string> ids;
  for (const kit::Json& entry : list) {
    if (!entry.is_object()) return std::nullopt;
    std::string id = tempGroupText(entry, "userid");
    if (!isDigits(id) || id.size() > 18) return std::nullopt;
    ids.push_back(std::move(id));
  }
  return ids;
}

// The group of the request's `groupid` (or `groupId`) when the requester is a member
// (and the owner, when `ownerOnly`); else the refusal.
std::variant<kit::Json, Reply> tempGroupFor(const CommandRequest& r, const char* key, bool ownerOnly) {
  // The key is passed in because the commands spell it differently: addOrDeleteTempGroupMembers
  // sends "groupId", the others "groupid".
  const std::string groupId = r.param(key);
  auto group = tempGroupRow(r.store, groupId);
  // The checks run from existence to membership to ownership, so a non-member gets the
  // members-only text even for an owner's command.
  if (!group) return tempGroupRefusal(kTempGroupUnknown);
  const std::string& me = r.session->userId;
  if (!tempGroupIsMember(r.store, groupId, me)) return tempGroupRefusal(kTempGroupMembersOnly);
  if (ownerOnly && tempGroupText(*group, "ownerId") != me) return tempGroupRefusal(kTempGroupOwnerOnly);
  return *group;
}

// Lists the requester's groups by ascending id. The cast turns the numeric group id into text to
// match the member table.
Reply findGroupList(const CommandRequest& r) {
  kit::Json data = kit::Json::array();
  for (const auto& row : r.store.query(
           "SELECT g.id AS id, g.name AS name FROM standin_temp_groups g JOIN standin_temp_group_members m ON "
           "m.groupId = CAST(g.id AS TEXT) WHERE m.userId = ? ORDER BY g.id",
           {r.session->userId})) {
    data.push_back({{"groupId", tempGroupText(row, "id")}, {"groupName", tempGroupText(row, "name")}});
  }
  return success({{"data", data}});
}

Reply getTempGroupDetail(const CommandRequest& r) {
  auto found = tempGroupFor(r, "groupid", false);
  if (auto* refused = std::get_if<Reply>(&found)) return *refused;
  const kit::Json& group = std::get<kit::Json>(found);
  const std::string groupId = tempGroupText(group, "id");
  const std::string owner = tempGroupText(group, "ownerId");
  kit::Json data = kit::Json::array();
  for (const auto& id : tempGroupMembers(r.store, groupId)) {
    auto user = directory::userById(r.store, id);
    // A member whose account is not found is left out of the reply rather than failing the whole
    // command.
    if (!user) continue;
    // Ids as numbers, as the platform sends them.
    data.push_back({{"userid", std::stoll(id)},
                    {"username", user->value("nickName", "")},
                    {"userimg", user->value("avatar", "")},
                    {"userrole", id == owner ? "1" : "0"}});
  }
  const std::string desc = tempGroupText(group, "description");
  return success({{"groupname", tempGroupText(group, "name")},
                  {"groupDesc", desc.empty() ? kit::Json(nullptr) : kit::Json(desc)},
                  {"data", data}});
}

// Returns a refusal for a bad name and nothing for a good one. Counted in UTF-16 units, ten emoji
// of two units each make 20 and pass, while eleven make 22 and are refused.
std::optional<Reply> tempGroupBadName(const std::string& name) {
  const std::size_t length = kit::text::length(name);
  if (length == 0 || length > kTempGroupMaxName) return tempGroupRefusal("群组名称需为1到20个字");
  return std::nullopt;
}

// All or nothing: the first id without an account or without a shared class refuses the request.
// Callers run it before any write, so a refusal leaves no part of the list added.
std::optional<Reply> tempGroupStrangers(const CommandRequest& r, const std::vector<std::string>& ids) {
  for (const auto& id : ids) {
    if (!directory::userById(r.store, id) || !tempGroupSharesClass(r.store, r.session->userId, id)) {
      return tempGroupRefusal(kTempGroupStrangers);
    }
  }
  return std::nullopt;
}

// Checks the form from the cheapest test to the ones that query the store, then leaves the writing
// and the telling to createTempGroup. An empty description or an empty member list is accepted;
// the group then starts with its owner alone.
Reply tempGroupCreate(const CommandRequest& r) {
  const std::string name = r.param("groupname");
  const std::string desc = r.param("groupDesc");
  if (auto refused = tempGroupBadName(name)) return *refused;
  if (kit::text::length(desc) > kTempGroupMaxDesc) return tempGroupRefusal("群组介绍不能超过100个字");
  auto ids = tempGroupMemberIds(r.param("memberlist"));
  if (!ids) return tempGroupRefusal("成员列表有误");
  if (auto refused = tempGroupStrangers(r, *ids)) return *refused;
  const std::string groupId = createTempGroup(r.store, r.session->userId, name, desc, *ids);
  if (groupId.empty()) return tempGroupRefusal("创建群组失败");
  return success({{"msg", "创建群组成功"}, {"groupid", groupId}, {"groupname", name}});
}

// Owner only. The new name passes the same check as at creation, so both paths keep the same
// limits.
Reply tempGroupModify(const CommandRequest& r) {
  auto found = tempGroupFor(r, "groupid", true);
  if (auto* refused = std::get_if<Reply>(&found)) return *refused;
  const std::string name = r.param("groupname");
  if (auto refused = tempGroupBadName(name)) return *refused;
  r.store.execute("UPDATE standin_temp_groups SET name = ? WHERE id = ?",
                  {name, std::get<kit::Json>(found).value("id", 0LL)});
  return success({{"msg", "修改成功"}});
}

// Owner only. An empty text is accepted and clears the description, which getTempGroupDetail then
// sends as null.
Reply tempGroupIntroductionModify(const CommandRequest& r) {
  auto found = tempGroupFor(r, "groupid", true);
  if (auto* refused = std::get_if<Reply>(&found)) return *refused;
  const std::string desc = r.param("groupIntroduction");
  if (kit::text::length(desc) > kTempGroupMaxDesc) return tempGroupRefusal("群组介绍不能超过100个字");
  r.store.execute("UPDATE standin_temp_groups SET description = ? WHERE id = ?",
                  {desc, std::get<kit::Json>(found).value("id", 0LL)});
  return success({{"msg", "修改成功"}});
}

// Does one of two things by who asks: an ordinary member only loses their own row, while the owner
// leaving dissolves the group for everybody.
Reply exitTempGroup(const CommandRequest& r) {
  auto found = tempGroupFor(r, "groupid", false);
  if (auto* refused = std::get_if<Reply>(&found)) return *refused;
  const kit::Json& group = std::get<kit::Json>(found);
  const std::string groupId = tempGroupText(group, "id");
  const std::string& me = r.session->userId;
  std::set<std::string> told;
  if (tempGroupText(group, "ownerId") != me) {
    r.store.execute("DELETE FROM standin_temp_group_members WHERE groupId = ? AND userId = ?", {groupId, me});
    told.insert(me);
    tempGroupTell(told);
    return success({{"msg", "已退出群组"}});
  }
  // Read before the deletes, since afterwards no row would say whom to tell.
  const std::vector<std::string> members = tempGroupMembers(r.store, groupId);
  r.store.transaction([&] {
    // The member rows go first, and && skips the second delete if the first fails. The id is bound
    // as text for the member table and as a number for the group table.
    return r.store.execute("DELETE FROM standin_temp_group_members WHERE groupId = ?", {groupId}) &&
           r.store.execute("DELETE FROM standin_temp_groups WHERE id = ?", {std::stoll(groupId)});
  });
  const std::string text = "群组\"" + tempGroupText(group, "name") + "\"已被群主解散";
  for (const auto& member : members) {
    told.insert(member);
    // The owner is told through the listener like the rest, but gets no dissolved-group record and
    // no push, having asked for this.
    if (member == me) continue;
    addDissolvedGroup(r.store, member, groupId);
    sendPush(r.store, member,
             {{"type", "3"}, {"sub_type", "21"}, {"sub_id", groupId}, {"title", "群组解散"}, {"content", text}});
  }
  tempGroupTell(told);
  return success({{"msg", "群组已解散"}});
}

Reply getClassOrgs(const CommandRequest& r) {
  kit::Json list = kit::Json::array();
  for (const auto& row : r.store.query(
           "SELECT c.id AS id, c.name AS name FROM standin_classrooms c JOIN standin_class_members m ON "
           "m.classroomId = CAST(c.id AS TEXT) WHERE m.userId = ? AND m.state = 'joined' ORDER BY c.id",
           {r.session->userId})) {
    list.push_back({{"group_id", tempGroupText(row, "id")}, {"group_name", tempGroupText(row, "name")}});
  }
  return success({{"groupList", list}});
}

Reply getClassMembers(const CommandRequest& r) {
  const std::string classroomId = r.param("classroomId");
  // The digit test comes first, so a malformed id is refused without a query. A class that does
  // not exist gets the same refusal as one the requester has not joined.
  if (!isDigits(classroomId) ||
      r.store
          .query("SELECT 1 FROM standin_class_members WHERE classroomId = ? AND userId = ? AND state = 'joined'",
                 {classroomId, r.session->userId})
          .empty()) {
    return tempGroupRefusal("只有班级成员可以查看");
  }
  kit::Json data = kit::Json::array();
  for (const auto& row : r.store.query(
           "SELECT u.id AS id, u.nickName AS nickName, u.avatar AS avatar, m.type AS type FROM standin_class_members m "
           "JOIN standin_users u ON CAST(u.id AS TEXT) = m.userId WHERE m.classroomId = ? AND m.state = 'joined' "
           "ORDER BY m.id",
           {classroomId})) {
    data.push_back({{"userId", row.value("id", 0LL)},
                    {"nickName", tempGroupText(row, "nickName")},
                    {"userRole", tempGroupText(row, "type")},
                    {"isGroupMember", "0"},
                    {"userAvatar", tempGroupText(row, "avatar")}});
  }
  return success({{"classroomId", classroomId}, {"data", data}});
}

// Checks everything before the first insert. Unlike at creation, an empty list is refused here.
Reply addOrDeleteTempGroupMembers(const CommandRequest& r) {
  auto found = tempGroupFor(r, "groupId", true);
  if (auto* refused = std::get_if<Reply>(&found)) return *refused;
  const std::string groupId = tempGroupText(std::get<kit::Json>(found), "id");
  auto ids = tempGroupMemberIds(r.param("addGroupMemberIDs"));
  if (!ids || ids->empty()) return tempGroupRefusal("成员列表有误");
  if (auto refused = tempGroupStrangers(r, *ids)) return *refused;
  std::set<std::string> told;
  for (const auto& id : *ids) {
    // OR IGNORE lets the loop pass over an id that is repeated or already in the group. Such a
    // user is still put in the set and told again.
    r.store.execute("INSERT OR IGNORE INTO standin_temp_group_members (groupId, userId) VALUES (?, ?)", {groupId, id});
    told.insert(id);
  }
  tempGroupTell(told);
  return success({{"msg", "添加成员成功"}});
}

}  // namespace

void installGroupCommands(Platform& platform) {
  // The tables are prepared before any command is registered, so no handler can run against
  // missing ones.
  tempGroupTables(platform.store());
  // A handler wrapped in requiring names the form keys its command needs; findGroupList and
  // getClassOrgs work from the session alone and need none.
  const std::pair<const char*, Handler> commands[] = {
      {"findGroupList", findGroupList},
      {"getTempGroupDetail", requiring({"groupid"}, getTempGroupDetail)},
      {"tempGroupCreate", requiring({"groupname", "groupDesc", "memberlist"}, tempGroupCreate)},
      {"tempGroupModify", requiring({"groupid", "groupname"}, tempGroupModify)},
      {"tempGroupIntroductionModify", requiring({"groupid", "groupIntroduction"}, tempGroupIntroductionModify)},
      {"exitTempGroup", requiring({"groupid"}, exitTempGroup)},
      {"getClassOrgs", getClassOrgs},
      {"getClassMembers", requiring({"classroomId", "groupId"}, getClassMembers)},
      {"addOrDeleteTempGroupMembers", requiring({"groupId", "addGroupMemberIDs"}, addOrDeleteTempGroupMembers)},
  };
  for (const auto& [name, handler] : commands) platform.registerCommand(Service::Terminal, name, handler);
}

// There is a single slot, so a new listener replaces the former one and an empty function turns
// telling off. A call already under way may still use the earlier copy, so whatever it captures
// must outlive that call.
void setGroupMembershipListener(std::function<void(const std::string& userId)> listener) {
  std::lock_guard lock(g_tempGroupListenerMutex);
  g_tempGroupListener = std::move(listener);
}

// Stores the group and its members in one transaction and returns the new id, or an empty string
// on failure. It checks neither name, description nor shared classes; tempGroupCreate does that
// first, and any other caller must do its own checks. For owner 5 and the list 7, 5, 7 it stores
// members 5 and 7 and tells each once.
std::string createTempGroup(StandinStore& store, const std::string& ownerId, const std::string& name,
                            const std::string& description, const std::vector<std::string>& memberIds) {
  tempGroupTables(store);
  std::string groupId;
  std::set<std::string> members(memberIds.begin(), memberIds.end());
  members.insert(ownerId);
  const bool made = store.transaction([&] {
    if (!store.execute("INSERT INTO standin_temp_groups (name, description, ownerId) VALUES (?, ?, ?)",
                       {name, description, ownerId})) {
      return false;
    }
    // Must be read before the member inserts, as each insert can change the last row id.
    groupId = std::to_string(store.lastInsertRowId());
    // The owner first, then the others as listed (each once).
    if (!store.execute("INSERT INTO standin_temp_group_members (groupId, userId) VALUES (?, ?)", {groupId, ownerId})) {
      return false;
    }
    for (const auto& id : memberIds) {
      // OR IGNORE covers ids listed twice and an owner who also appears in the list.
      store.execute("INSERT OR IGNORE INTO standin_temp_group_members (groupId, userId) VALUES (?, ?)", {groupId, id});
    }
    return true;
  });
  // Nobody is told about a group that was not made. Telling waits until the transaction has ended,
  // so a listener can already read the new members.
  if (!made) return {};
  tempGroupTell(members);
  return groupId;
}

}  // namespace standin
