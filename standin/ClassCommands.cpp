#include "standin/ClassCommands.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "standin/CatalogueReplies.h"
#include "standin/Directory.h"
#include "standin/LoginAccounts.h"
#include "standin/MessageCommands.h"
#include "standin/Platform.h"

namespace standin {
namespace {

using namespace replies;
namespace dir = directory;

// Sets the two fields that vary between these commands and leaves the rest of CommandOptions at
// its defaults.
CommandOptions classCommandOptions(Access access, Signature signature = Signature::Default) {
  CommandOptions out;
  out.access = access;
  out.signature = signature;
  return out;
}

const char* const kManagerOnly = "只有班级管理员可以操作";
const char* const kMembersOnly = "只有班级成员可以查看";

// Turns integers into decimal text and nulls into empty text, so a row's id 7 becomes "7". The row
// builders below read columns with value(key, ""), which falls back to "" only for an absent key
// and throws when the stored value is a number or null. A row that skips this step must be read
// with the column's real type.
std::vector<kit::Json> texts(std::vector<kit::Json> rows) {
  for (kit::Json& row : rows) {
    for (auto it = row.begin(); it != row.end(); ++it) {
      if (it->is_number_integer()) *it = std::to_string(it->get<std::int64_t>());
      if (it->is_null()) *it = "";
    }
  }
  return rows;
}

// The page after `id` ("0": the first) of `size` rows, or a refusal.
std::optional<Reply> badPage(const CommandRequest& r) {
  // Handlers turn both fields into numbers with std::stoll, which throws on text that is no
  // number, so a paged handler calls this before it reads them.
  if (!dir::isId(r.param("id")) || !dir::isPageSize(r.param("pageSize"))) return refusal("分页参数错误");
  return std::nullopt;
}

// Expects whole rows of standin_classrooms and keeps the query's order, which the paged searches
// need because their cursor is the class id.
kit::Json classRows(const CommandRequest& r, const std::vector<kit::Json>& classrooms) {
  kit::Json out = kit::Json::array();
  for (const kit::Json& c : texts(classrooms)) out.push_back(dir::classRow(r.store, c));
  return out;
}

// Only rows in state 'joined' bring a class in; one where the user's application still waits is
// left out.
kit::Json joinedClassrooms(const CommandRequest& r) {
  return classRows(r,
                   r.store.query("SELECT c.* FROM standin_classrooms c JOIN standin_class_members m ON m.classroomId = "
                                 "CAST(c.id AS TEXT) WHERE m.userId = ? AND m.state = 'joined' ORDER BY c.id",
                                 {r.session->userId}));
}

// The classes the user manages under "data", the others he joined under "data2".
Reply joinedClassroomLists(const CommandRequest& r) {
  kit::Json managed = kit::Json::array();
  kit::Json others = kit::Json::array();
  // The split works on the joined classes, so a class the user manages without a 'joined' row of
  // his own is in neither list.
  for (const kit::Json& row : joinedClassrooms(r)) {
    (row.value("managerId", "") == r.session->userId ? managed : others).push_back(row);
  }
  return success({{"data", std::move(managed)}, {"data2", std::move(others)}});
}

// A waiting application does not count as membership here.
bool joined(const CommandRequest& r, const std::string& classroomId) {
  return dir::memberState(r.store, classroomId, r.session->userId) == "joined";
}

// --- Schools ------------------------------------------------------------------------------

kit::Json schoolRows(std::vector<kit::Json> rows) {
  kit::Json out = kit::Json::array();
  for (const kit::Json& s : texts(std::move(rows))) out.push_back(dir::schoolRow(s));
  return out;
}

// The LEFT JOIN keeps schools that have no place row; their regionCode and address come back null
// and schoolRows() makes them empty text through texts(). Callers append their own WHERE or ORDER
// BY, so the text must end where those clauses can follow.
const char* const kSchoolsWithPlaces =
    "SELECT s.*, p.regionCode AS regionCode, p.address AS address FROM standin_schools s LEFT JOIN "
    "standin_school_places p ON p.schoolId = s.id";

Reply allSchools(const CommandRequest& r) {
  return list(schoolRows(r.store.query(std::string(kSchoolsWithPlaces) + " ORDER BY s.id")));
}

Reply searchSchool(const CommandRequest& r) {
  if (auto bad = badPage(r)) return *bad;
  // The region is the app's region value of a city, or (older clients) a part of
  // the region's name.
  const std::string region = dir::containing(r.param("region"));
  // Pages by cursor: `id` is the last school the client has, so with pageSize 20 the request after
  // school 20 sends "20" and gets the next schools above it. The same region pattern is tried on
  // the region's name and on its code. ESCAPE takes a single character, and '\\' in the source is
  // one backslash in the SQL.
  return list(schoolRows(r.store.query(
      std::string(kSchoolsWithPlaces) +
          " WHERE s.name LIKE ? ESCAPE '\\' AND (s.region LIKE ? ESCAPE '\\' OR IFNULL(p.regionCode, '') LIKE ? "
          "ESCAPE '\\') AND s.id > ? ORDER BY s.id LIMIT ?",
      {dir::containing(r.param("schoolName")), region, region, std::stoll(r.param("id")),
       std::stoll(r.param("pageSize"))})));
}

Reply joinSchoolById(const CommandRequest& r) {
  if (!dir::school(r.store, r.param("schoolId"))) return refusal("学校不存在");
  // Joining a school again is answered with success too, while quitSchool() refuses a school the
  // user is not in.
  r.store.execute("INSERT OR IGNORE INTO standin_school_members (schoolId, userId) VALUES (?, ?)",
                  {r.param("schoolId"), r.session->userId});
  return success();
}

Reply quitSchool(const CommandRequest& r) {
  // Looked up first because a DELETE that matches no row is no error: without this the user would
  // be told he left a school he never joined.
  auto rows = r.store.query("SELECT userId FROM standin_school_members WHERE schoolId = ? AND userId = ?",
                            {r.param("schoolId"), r.session->userId});
  if (rows.empty()) return refusal("未加入该学校");
  r.store.execute("DELETE FROM standin_school_members WHERE schoolId = ? AND userId = ?",
                  {r.param("schoolId"), r.session->userId});
  return success();
}

// The school's classes, each with `isChoose` 1 when the user is a member.
Reply classesOfSchool(const CommandRequest& r) {
  if (!dir::school(r.store, r.param("schoolId"))) return refusal("学校不存在");
  kit::Json rows = classRows(
      r, r.store.query("SELECT * FROM standin_classrooms WHERE schoolId = ? ORDER BY id", {r.param("schoolId")}));
  for (kit::Json& row : rows) {
    // An application still waiting gives 0, the same as no relation at all; classJoinState() is
    // the one that tells them apart.
    row["isChoose"] = dir::memberState(r.store, row.value("classroomId", ""), r.session->userId) == "joined" ? 1 : 0;
  }
  return list(std::move(rows));
}

// --- Classes -------------------------------------------------------------------------------

// The user's relation to a class as the class card tells it: "1" a member, "0" an
// application waiting, "2" neither.
std::string classJoinState(const CommandRequest& r, const std::string& classroomId) {
  const std::string state = dir::memberState(r.store, classroomId, r.session->userId);
  if (state == "joined") return "1";
  if (state == "waiting") return "0";
  return "2";
}

// Builds the class card: the class row, then the manager's name, the school's region, the caller's
// own name, the number of waiting applications and the joined members. A manager, school or caller
// that is not found leaves its text empty, and the card is still answered.
Reply findClassroomByClassId(const CommandRequest& r) {
  auto c = dir::classroom(r.store, r.param("classId"));
  if (!c) return refusal("班级不存在");
  const std::string classroomId = r.param("classId");
  kit::Json row = dir::classRow(r.store, *c);
  const std::string managerId = c->value("managerId", "");
  std::string managerName;
  if (auto manager = dir::userById(r.store, managerId)) managerName = manager->value("nickName", "");
  std::string region;
  if (auto s = dir::school(r.store, c->value("schoolId", ""))) region = s->value("region", "");
  std::string myCard;
  if (auto me = dir::userById(r.store, r.session->userId)) myCard = me->value("nickName", "");
  auto waiting = r.store.query(
      "SELECT COUNT(*) AS n FROM standin_class_members WHERE classroomId = ? AND state = 'waiting'", {classroomId});
  kit::Json members = kit::Json::array();
  for (const kit::Json& m :
       texts(r.store.query("SELECT userId FROM standin_class_members WHERE classroomId = ? AND state = 'joined' "
                           "ORDER BY id",
                           {classroomId}))) {
    // A member whose user row is missing still gets an entry, with his id and the other texts
    // empty, so the list keeps one entry for each joined member.
    kit::Json user = dir::userById(r.store, m.value("userId", "")).value_or(kit::Json::object());
    members.push_back({{"avatar", user.value("avatar", "")},
                       {"isSelector", "0"},
                       {"nickName", user.value("nickName", "")},
                       {"userId", m.value("userId", "")},
                       {"userRole", user.value("type", "")}});
  }
  row["change_teacherID"] = managerId;
  row["change_teacherName"] = managerName;
  // The client's "isAuto": "1" when applications wait for the manager's approval.
  row["isAuto"] = c->value("autoApprove", "0") == "1" ? "0" : "1";
  row["isJoin"] = classJoinState(r, classroomId);
  // Reads the `isJoin` set in the line above, so the order counts: someone whose application waits
  // ("0") or who has no relation ("2") gets an empty card name.
  row["mycard"] = row["isJoin"] == "1" ? myCard : "";
  row["redion"] = region;
  // This row has not gone through texts(), so `n` is still a number and is read with a numeric
  // default before it becomes text.
  row["waitapplynum"] = std::to_string(waiting.empty() ? 0 : waiting[0].value("n", 0));
  row["memberInfoList"] = std::move(members);
  return success({{"data", std::move(row)}});
}

Reply findClassroomByCnoAndName(const CommandRequest& r) {
  if (auto bad = badPage(r)) return *bad;
  // The one search text is bound twice: it must equal the class number or match within the name.
  // Searching "12" finds the class numbered 12 but not one numbered 123, unless that class's name
  // matches. Paging is by class id, as in searchSchool().
  return list(classRows(
      r, r.store.query("SELECT * FROM standin_classrooms WHERE (classNumber = ? OR name LIKE ? ESCAPE '\\') AND id > ? "
                       "ORDER BY id LIMIT ?",
                       {r.param("name"), dir::containing(r.param("name")), std::stoll(r.param("id")),
                        std::stoll(r.param("pageSize"))})));
}

Reply interestingClassrooms(const CommandRequest& r) {
  // The inner query does not look at the state, so classes the user has only applied to are left
  // out along with those he joined. It relies on member rows having a classroomId: a single NULL
  // among the user's rows would make NOT IN match no class at all.
  return list(
      classRows(r, r.store.query("SELECT * FROM standin_classrooms WHERE CAST(id AS TEXT) NOT IN (SELECT "
                                 "classroomId FROM standin_class_members WHERE userId = ?) ORDER BY id LIMIT 10",
                                 {r.session->userId})));
}

Reply allClassrooms(const CommandRequest& r) {
  return list(classRows(r, r.store.query("SELECT * FROM standin_classrooms ORDER BY id LIMIT 100")));
}

Reply createClassroom(const CommandRequest& r) {
  if (r.param("className").empty()) return refusal("班级名称为空");
  const std::string schoolId = r.param("schoolId");
  // Both "" and "0" mean a class without a school; another value must name a school that exists.
  if (!schoolId.empty() && schoolId != "0" && !dir::school(r.store, schoolId)) return refusal("学校不存在");
  std::string id = dir::createClassroom(r.store, r.session->userId, r.param("className"), schoolId, "");
  if (!r.files.empty()) {
    // The path is made from the id, so it can be set only once the class exists: class "12" gets
    // "/class/12.jpg". The handler looks only at whether a file came with the form; without one
    // the avatar stays as createClassroom() left it.
    r.store.execute("UPDATE standin_classrooms SET avatar = ? WHERE id = ?", {"/class/" + id + ".jpg", std::stoll(id)});
  }
  // Read back after the avatar update, so that the answer carries the new path. `info` copies its
  // texts out of this row and must be built before the row is moved into the answer.
  kit::Json row = dir::classRow(r.store, *dir::classroom(r.store, id));
  kit::Json info = {{"classroomId", id},
                    {"classroomName", row.value("classroomName", "")},
                    {"classroom_popId", row.value("classroom_popId", "")},
                    {"avatar", row.value("avatar", "")}};
  return success({{"data", std::move(row)}, {"clasInfo", std::move(info)}});
}

// The handler for a command only the class's manager may send.
Handler managerOnly(std::string classKey, Handler handler) {
  // `classKey` names the form field that holds the class id, since the commands differ
  // ("classroomId" or "clazzid"). A class that does not exist gets its own refusal, ahead of the
  // one for a caller who is not its manager. Handlers inside rely on the class being there:
  // updateClassroomInfo() and clazzChange() dereference dir::classroom() without testing it.
  return [classKey = std::move(classKey), handler = std::move(handler)](const CommandRequest& r) {
    if (!dir::classroom(r.store, r.param(classKey))) return refusal("班级不存在");
    if (!dir::isManager(r.store, r.param(classKey), r.session->userId)) return refusal(kManagerOnly);
    return handler(r);
  };
}

Reply updateClassroomInfo(const CommandRequest& r) {
  if (r.param("classroomName").empty()) return refusal("班级名称为空");
  long long id = std::stoll(r.param("classroomId"));
  r.store.execute("UPDATE standin_classrooms SET name = ?, description = ? WHERE id = ?",
                  {r.param("classroomName"), r.param("description"), id});
  // A form without a file changes the name and description and keeps the present avatar.
  if (!r.files.empty()) {
    r.store.execute("UPDATE standin_classrooms SET avatar = ? WHERE id = ?",
                    {"/class/" + r.param("classroomId") + ".jpg", id});
  }
  // The class is read again so that the answer shows the values just written.
  return success({{"data", dir::classRow(r.store, *dir::classroom(r.store, r.param("classroomId")))}});
}

Reply updateVisitCard(const CommandRequest& r) {
  r.store.execute("UPDATE standin_classrooms SET visitCard = ? WHERE id = ?",
                  {r.param("visitCard"), std::stoll(r.param("classroomId"))});
  return success();
}

Reply setAutoApprove(const CommandRequest& r) {
  // "isAuto" "1": applications need the manager's approval; "0": they join at once.
  if (r.param("isAuto") != "0" && r.param("isAuto") != "1") return refusal("参数错误");
  // The stored flag is the reverse of the client's: `isAuto` "1" is kept as autoApprove "0".
  // applyJoin() reads the stored sense and findClassroomByClassId() turns it back, so the three
  // must change together.
  r.store.execute("UPDATE standin_classrooms SET autoApprove = ? WHERE id = ?",
                  {r.param("isAuto") == "1" ? "0" : "1", std::stoll(r.param("classroomId"))});
  return success();
}

Reply applyJoin(const CommandRequest& r) {
  auto c = dir::classroom(r.store, r.param("classroomId"));
  if (!c) return refusal("班级不存在");
  // An existing row of either state ends the request here, which keeps one row per user and class.
  // approveJoin() deletes the row of a refused applicant, so he may apply again.
  std::string state = dir::memberState(r.store, r.param("classroomId"), r.session->userId);
  if (state == "joined") return refusal("已在该班级中");
  if (state == "waiting") return refusal("已申请加入,请等待审核");
  // A class that approves by itself takes the applicant in at once; otherwise the row waits for
  // approveJoin(). The answer carries the state, so the client learns which of the two happened.
  std::string newState = c->value("autoApprove", "0") == "1" ? "joined" : "waiting";
  r.store.execute(
      "INSERT INTO standin_class_members (classroomId, userId, state, applyReason, type) VALUES (?, ?, ?, ?, ?)",
      {r.param("classroomId"), r.session->userId, newState, r.param("applyReason"), r.param("type")});
  return success({{"data", {{"state", newState}}}});
}

Reply quitClassroom(const CommandRequest& r) {
  if (!dir::classroom(r.store, r.param("classroomId"))) return refusal("班级不存在");
  // Any relation passes, a waiting one included, so quitting is also how an applicant withdraws.
  // The manager is held back by the next check: deleting his row would leave a class whose
  // managerId names someone who is no member.
  if (dir::memberState(r.store, r.param("classroomId"), r.session->userId).empty()) return refusal("不在该班级中");
  if (dir::isManager(r.store, r.param("classroomId"), r.session->userId)) return refusal("班级管理员不能退出班级");
  r.store.execute("DELETE FROM standin_class_members WHERE classroomId = ? AND userId = ?",
                  {r.param("classroomId"), r.session->userId});
  return success();
}

// Expects a member row that went through texts(), because the numeric id is read as text. A user
// who is not found gives a profile made from an empty object, and the member's own fields are
// still filled in.
kit::Json memberRow(const CommandRequest& r, const kit::Json& member) {
  kit::Json row = dir::profileRow(dir::userById(r.store, member.value("userId", "")).value_or(kit::Json::object()));
  // This is the id of the membership row, not of the user. members() pages on it, and
  // attendApplications() hands it out for resolve() to take back, so replacing it with the user id
  // would break both.
  row["id"] = member.value("id", "");
  row["classroomId"] = member.value("classroomId", "");
  row["applyReason"] = member.value("applyReason", "");
  row["memberType"] = member.value("type", "");
  row["childName"] = member.value("childName", "");
  row["state"] = member.value("state", "");
  // The keys of the approval lists.
  row["userName"] = row.value("nickName", "");
  row["picture"] = row.value("avatar", "");
  return row;
}

Reply members(const CommandRequest& r, const std::string& state, bool paged) {
  std::string sql = "SELECT * FROM standin_class_members WHERE classroomId = ? AND state = ? AND id > ? ORDER BY id";
  // Paged callers must have passed badPage() first. For the unpaged list the same statement runs
  // with `id > 0` and LIMIT -1, and SQLite takes a negative limit as no limit.
  long long after = paged ? std::stoll(r.param("id")) : 0;
  long long limit = paged ? std::stoll(r.param("pageSize")) : -1;
  kit::Json rows = kit::Json::array();
  for (const kit::Json& m : texts(r.store.query(sql + " LIMIT ?", {r.param("classroomId"), state, after, limit}))) {
    rows.push_back(memberRow(r, m));
  }
  return list(std::move(rows));
}

Reply waitingMembers(const CommandRequest& r) {
  if (auto bad = badPage(r)) return *bad;
  return members(r, "waiting", true);
}

Reply approveJoin(const CommandRequest& r) {
  const std::string approve = r.param("isApprove");
  if (approve != "0" && approve != "1" && approve != "2") return refusal("参数错误");
  // Only a waiting row may be settled. Without this test a refusal sent for somebody already in
  // the class would delete his membership, since the DELETE below does not look at the state.
  if (dir::memberState(r.store, r.param("classroomId"), r.param("userId")) != "waiting") return refusal("没有该申请");
  // "1" approves; "0" and "2" are both refusals and remove the row, after which the user counts as
  // having no relation to the class.
  if (approve == "1") {
    r.store.execute("UPDATE standin_class_members SET state = 'joined' WHERE classroomId = ? AND userId = ?",
                    {r.param("classroomId"), r.param("userId")});
  } else {
    r.store.execute("DELETE FROM standin_class_members WHERE classroomId = ? AND userId = ?",
                    {r.param("classroomId"), r.param("userId")});
  }
  return success();
}

// The handler for a class's members, visible to its members.
Handler membersOnly(Handler handler) {
  // Reads the class from the fixed key "classroomId", unlike managerOnly(). Being a member means
  // state 'joined': an applicant who still waits is refused, and so is a manager without a joined
  // row.
  return [handler = std::move(handler)](const CommandRequest& r) {
    if (!dir::classroom(r.store, r.param("classroomId"))) return refusal("班级不存在");
    if (!joined(r, r.param("classroomId"))) return refusal(kMembersOnly);
    return handler(r);
  };
}

Reply kickoff(const CommandRequest& r) {
  // The command is registered for the class's manager, so this is what keeps him from removing
  // himself, as quitClassroom() does on its side.
  if (r.param("userId") == r.session->userId) return refusal("不能移除自己");
  // Any state passes, so the manager can also drop an application that is still waiting.
  if (dir::memberState(r.store, r.param("classroomId"), r.param("userId")).empty()) return refusal("该用户不在班级中");
  r.store.execute("DELETE FROM standin_class_members WHERE classroomId = ? AND userId = ?",
                  {r.param("classroomId"), r.param("userId")});
  return success();
}

// `groupid`: the ids of the classes invited to, joined with ","; each must be a
// class the teacher manages or teaches.
Reply inviteMessage(const CommandRequest& r) {
  const std::string ids = r.param("groupid");
  if (ids.empty()) return refusal("参数错误");
  const std::set<std::string> own = messages::teacherClassIds(r.store, r.session->userId);
  std::size_t start = 0;
  while (start <= ids.size()) {
    // With no comma left, find() gives npos and min() turns it into the end of the text. For
    // "12,15" the pieces are "12" (start 0) and "15" (start 3); then start is 6, past the size of
    // 5, and the loop ends. Because start may equal the size, "12," yields a last, empty piece
    // that is checked as an id like the others, whereas rollCallIds() accepts a final comma.
    const std::size_t comma = std::min(ids.find(',', start), ids.size());
    const std::string id = ids.substr(start, comma - start);
    if (!dir::isId(id)) return refusal("参数错误");
    if (!own.count(id)) return refusal("只能邀请自己班级的家长");
    start = comma + 1;
  }
  // Reached only when each id passed both checks, so the list goes into the text as it was sent.
  // The handler returns the words and stores nothing.
  return success({{"data", {{"content", "邀请您加入我们的班级群,群号" + ids}}}});
}

// --- Friends ---------------------------------------------------------------------------------

// A contact of the friend list: `usertype` "1" for a friend, "2" for a school contact.
kit::Json friendRow(const kit::Json& user, const char* usertype) {
  return {{"userId", user.value("userId", "")},       {"friendName", user.value("nickName", "")},
          {"friendPhone", user.value("account", "")}, {"usertype", usertype},
          {"tureName", user.value("trueName", "")},   {"avatar", dir::avatarAddress(user.value("avatar", ""))}};
}

kit::Json friends(const CommandRequest& r) {
  kit::Json out = kit::Json::array();
  // Looks at the caller's own direction only, which is enough because approveFriend() writes a row
  // each way. A friend whose user row is missing is skipped.
  for (const kit::Json& f : r.store.query("SELECT friendId FROM standin_friends WHERE userId = ? AND state = 'friend'",
                                          {r.session->userId})) {
    if (auto user = dir::userById(r.store, f.value("friendId", ""))) out.push_back(friendRow(*user, "1"));
  }
  return out;
}

// The school contacts: the other staff (teachers) of the user's schools who are not
// friends of the user.
kit::Json schoolContacts(const CommandRequest& r) {
  kit::Json out = kit::Json::array();
  // Joins the membership table to itself on the school: `mine` is the caller's rows, `other` those
  // of people in the same schools. DISTINCT is needed because two shared schools would give the
  // same teacher twice. The ids are text, so the cast sorts them as numbers; as text "1002" would
  // come before "999". Only a finished friendship removes a contact, so a teacher with a request
  // still waiting stays listed.
  for (const kit::Json& u : r.store.query(
           "SELECT DISTINCT other.userId FROM standin_school_members mine JOIN standin_school_members other ON "
           "other.schoolId = mine.schoolId JOIN standin_users u ON CAST(u.id AS TEXT) = other.userId WHERE "
           "mine.userId = ? AND other.userId <> mine.userId AND u.type = ? AND other.userId NOT IN (SELECT friendId "
           "FROM standin_friends WHERE userId = ? AND state = 'friend') ORDER BY CAST(other.userId AS INTEGER)",
           {r.session->userId, dir::kTeacherType, r.session->userId})) {
    if (auto user = dir::userById(r.store, dir::text(u, "userId"))) out.push_back(friendRow(*user, "2"));
  }
  return out;
}

// The friends, then the school contacts.
Reply friendAndSchoolList(const CommandRequest& r) {
  kit::Json out = friends(r);
  // schoolContacts() leaves out the caller's friends, so a teacher who is also a friend appears
  // once, with `usertype` "1".
  for (kit::Json& contact : schoolContacts(r)) out.push_back(std::move(contact));
  return list(std::move(out));
}

// People the user may know: members of the user's schools and classes who are
// neither the user nor a friend (nor asked already), as the suggestion list reads them.
Reply interestingFriends(const CommandRequest& r) {
  kit::Json out = kit::Json::array();
  // UNION merges the people known from schools and from classes without repeats. The last
  // condition ignores the state, so it drops both friends and people the caller has asked; someone
  // who asked the caller has his row in the other direction and is still suggested. Each of the
  // four placeholders is the caller's id.
  for (const kit::Json& u : r.store.query(
           "SELECT DISTINCT other FROM (SELECT o.userId AS other FROM standin_school_members m JOIN "
           "standin_school_members o ON o.schoolId = m.schoolId WHERE m.userId = ? UNION SELECT o.userId FROM "
           "standin_class_members m JOIN standin_class_members o ON o.classroomId = m.classroomId WHERE m.userId = ? "
           "AND m.state = 'joined' AND o.state = 'joined') WHERE other <> ? AND other NOT IN (SELECT friendId FROM "
           "standin_friends WHERE userId = ?) ORDER BY CAST(other AS INTEGER) LIMIT 20",
           {r.session->userId, r.session->userId, r.session->userId, r.session->userId})) {
    auto user = dir::userById(r.store, dir::text(u, "other"));
    // The limit of 20 was applied in the query, so a person skipped here makes the list shorter
    // and is not replaced.
    if (!user) continue;
    std::string school;
    // Gives at most one row: the person's school with the lowest id, which need not be one he
    // shares with the caller. It stays empty for somebody known only through a class.
    for (const kit::Json& s : r.store.query(
             "SELECT s.name FROM standin_schools s JOIN standin_school_members m ON m.schoolId = CAST(s.id AS TEXT) "
             "WHERE m.userId = ? ORDER BY s.id LIMIT 1",
             {dir::text(u, "other")})) {
      school = dir::text(s, "name");
    }
    out.push_back({{"nickName", user->value("nickName", "")},
                   {"userId", user->value("userId", "")},
                   {"avatar", dir::avatarAddress(user->value("avatar", ""))},
                   {"school", school}});
  }
  return list(std::move(out));
}

// The class address book: each of the caller's joined classes with its joined
// members, under the top-level "classdata".
Reply classroomContacts(const CommandRequest& r) {
  kit::Json classes = kit::Json::array();
  for (const kit::Json& c : texts(r.store.query(
           "SELECT c.* FROM standin_classrooms c JOIN standin_class_members m ON m.classroomId = CAST(c.id AS TEXT) "
           "WHERE m.userId = ? AND m.state = 'joined' ORDER BY c.id",
           {r.session->userId}))) {
    kit::Json members = kit::Json::array();
    // The class id is text by now, as texts() ran on the outer rows, and is bound as text like the
    // other lookups by classroomId. One query runs for each joined class.
    for (const kit::Json& m : texts(r.store.query(
             "SELECT * FROM standin_class_members WHERE classroomId = ? AND state = 'joined' ORDER BY id",
             {c.value("id", "")}))) {
      members.push_back(memberRow(r, m));
    }
    classes.push_back({{"classroomId", c.value("id", "")},
                       {"className", c.value("name", "")},
                       {"classLevel", c.value("classLevel", "")},
                       {"classNumber", c.value("classNumber", "")},
                       {"avatar", c.value("avatar", "")},
                       {"taskid", c.value("taskid", "")},
                       {"classmemberdata", std::move(members)}});
  }
  return success({{"classdata", std::move(classes)}});
}


// The phone book arrives as a JSON array of {"userName", "userPhone"}; a row is
// answered for each person with a number: the platform's user of that number when
// there is one, "3" as the type when the user invited the number already.
Reply friendsAmong(const CommandRequest& r) {
  // The last argument turns exceptions off: text that is not JSON gives a discarded value, which
  // the next line refuses, where the default would throw.
  const kit::Json book = kit::Json::parse(r.param("userlist"), nullptr, false);
  if (book.is_discarded() || !book.is_array()) return refusal("通讯录格式错误");
  kit::Json out = kit::Json::array();
  for (const kit::Json& person : book) {
    if (!person.is_object()) return refusal("通讯录格式错误");
    const auto phoneAt = person.find("userPhone");
    const auto nameAt = person.find("userName");
    // A person without a number is passed over, but a number or name of the wrong type refuses the
    // whole book. The test for a missing number must come first, because the next line
    // dereferences `phoneAt`.
    if (phoneAt == person.end()) continue;
    if (!phoneAt->is_string() || (nameAt != person.end() && !nameAt->is_string())) {
      return refusal("通讯录格式错误");
    }
    const std::string phone = phoneAt->get<std::string>();
    // Type "0" stands until a lookup below finds more: "1" for a number that belongs to a user,
    // "3" for one the caller has invited.
    kit::Json row = {{"avatar", ""},
                     {"friendName", nameAt != person.end() ? nameAt->get<std::string>() : std::string()},
                     {"userId", ""},
                     {"type", "0"},
                     {"friendPhone", phone}};
    if (auto user = dir::userByAccount(r.store, phone)) {
      row["avatar"] = user->value("avatar", "");
      row["userId"] = user->value("userId", "");
      row["type"] = "1";
    }
    // Comes after the user lookup so that "3" wins over "1". For an invited person who is also a
    // user, the avatar and user id filled in above stay.
    if (!r.store.query("SELECT 1 FROM standin_phone_invitations WHERE userId = ? AND phone = ?",
                       {r.session->userId, phone})
             .empty()) {
      row["type"] = "3";
    }
    out.push_back(std::move(row));
  }
  return replies::list(std::move(out));
}

Reply findFriend(const CommandRequest& r) {
  if (auto bad = badPage(r)) return *bad;
  kit::Json out = kit::Json::array();
  // The alias gives the user's id under the name `userId`, which is read back below. The caller
  // himself is left out, and the ids are bound as numbers because they are compared with the
  // numeric `id` column.
  for (const kit::Json& u : texts(r.store.query(
           "SELECT id AS userId, * FROM standin_users WHERE (account = ? OR nickName LIKE ? ESCAPE '\\') AND id <> ? "
           "AND id > ? ORDER BY id LIMIT ?",
           {r.param("name"), dir::containing(r.param("name")), std::stoll(r.session->userId), std::stoll(r.param("id")),
            std::stoll(r.param("pageSize"))}))) {
    kit::Json row = dir::profileRow(u);
    // The user id doubles as the page cursor: the client sends the last one it has as `id` for the
    // next page.
    row["id"] = u.value("userId", "");
    out.push_back(std::move(row));
  }
  return list(std::move(out));
}

Reply addFriend(const CommandRequest& r) {
  const std::string other = r.param("friendId");
  // A self-registered (tourist) account may not ask anyone to be a friend.
  if (accounts::loginProfile(r.store, r.session->userId).value("orgin", "0") == "1") {
    return refusal("游客不能添加好友");
  }
  if (!dir::userById(r.store, other)) return refusal("用户不存在");
  if (other == r.session->userId) return refusal("不能添加自己为好友");
  if (dir::friendState(r.store, r.session->userId, other) == "friend") return refusal("已经是好友");
  // An earlier request may be sent again with a new reason. An existing friendship was refused
  // just above, so this cannot turn a 'friend' row back into 'waiting'. The row runs from the
  // asker to the asked, the direction approveFriend() and friendRequests() look in.
  r.store.execute(
      "INSERT OR REPLACE INTO standin_friends (userId, friendId, state, applyReason) VALUES (?, ?, "
      "'waiting', ?)",
      {r.session->userId, other, r.param("applyReason")});
  return success();
}

Reply approveFriend(const CommandRequest& r) {
  const std::string other = r.param("friendId");
  if (!dir::isId(other)) return refusal("好友参数错误");
  const std::string approve = r.param("isApprove");
  if (approve != "0" && approve != "1" && approve != "2") return refusal("参数错误");
  // Only the invited user answers a request, and only one that was made.
  if (dir::friendState(r.store, other, r.session->userId) != "waiting") return refusal("没有该好友申请");
  // When 1001 has asked 1002, the row is (1001, 1002, 'waiting') and 1002 sends `friendId` 1001.
  // Approval makes that row 'friend' and adds (1002, 1001, 'friend'), since friends() and
  // friendState() read one direction at a time. "0" and "2" both refuse and delete the request, so
  // it can be made again.
  if (approve == "1") {
    r.store.execute("UPDATE standin_friends SET state = 'friend' WHERE userId = ? AND friendId = ?",
                    {other, r.session->userId});
    r.store.execute("INSERT OR REPLACE INTO standin_friends (userId, friendId, state) VALUES (?, ?, 'friend')",
                    {r.session->userId, other});
  } else {
    r.store.execute("DELETE FROM standin_friends WHERE userId = ? AND friendId = ?", {other, r.session->userId});
  }
  return success();
}

Reply deleteFriend(const CommandRequest& r) {
  const std::string other = r.param("friendId");
  if (!dir::isId(other)) return refusal("好友参数错误");
  if (dir::friendState(r.store, r.session->userId, other) != "friend") return refusal("不是好友");
  // Both directions go in one statement; a row left behind would keep the caller in the other
  // person's friend list.
  r.store.execute("DELETE FROM standin_friends WHERE (userId = ? AND friendId = ?) OR (userId = ? AND friendId = ?)",
                  {r.session->userId, other, other, r.session->userId});
  return success();
}

kit::Json friendRequests(const CommandRequest& r, long long after, long long limit) {
  kit::Json out = kit::Json::array();
  // The table's rowid serves as the request's id and as the page cursor. Here the caller is the
  // `friendId`, so these are requests made to him, not by him. A request from a user who is not
  // found is dropped after the limit has been applied, so a page can be shorter than asked.
  for (const kit::Json& f : texts(r.store.query(
           "SELECT rowid AS id, userId, applyReason FROM standin_friends WHERE friendId = ? AND state = 'waiting' AND "
           "rowid > ? ORDER BY rowid LIMIT ?",
           {r.session->userId, after, limit}))) {
    if (auto user = dir::userById(r.store, f.value("userId", ""))) {
      kit::Json row = dir::profileRow(*user);
      row["id"] = f.value("id", "");
      row["applyReason"] = f.value("applyReason", "");
      row["userName"] = row.value("nickName", "");
      row["ruf_auditStatus"] = "0";
      out.push_back(std::move(row));
    }
  }
  return out;
}

// The applications to every class the user manages, oldest first, at most 100.
kit::Json managedClassApplications(const CommandRequest& r) {
  kit::Json out = kit::Json::array();
  // Has no cursor, so each page of waitingFriends() carries these same applications again beside
  // its own slice of friend requests.
  for (const kit::Json& m : texts(r.store.query(
           "SELECT m.*, c.name AS classroomName FROM standin_class_members m JOIN standin_classrooms c ON "
           "m.classroomId = CAST(c.id AS TEXT) WHERE c.managerId = ? AND m.state = 'waiting' ORDER BY m.id LIMIT 100",
           {r.session->userId}))) {
    kit::Json row = memberRow(r, m);
    row["classroomName"] = m.value("classroomName", "");
    out.push_back(std::move(row));
  }
  return out;
}

// The friend requests under `data`, the applications to the user's classes under
// `data2`.
Reply waitingFriends(const CommandRequest& r) {
  if (auto bad = badPage(r)) return *bad;
  // `count` covers the friend requests of this page only; list() does not count what is under
  // `data2`.
  return list(friendRequests(r, std::stoll(r.param("id")), std::stoll(r.param("pageSize"))),
              {{"data2", managedClassApplications(r)}});
}

Reply invitationFriend(const CommandRequest& r) {
  // Recording the number is all that happens here; friendsAmong() reads it to mark the person "3".
  // Inviting the same number again changes nothing.
  if (!isDigits(r.param("userPhone"))) return refusal("手机号码错误");
  r.store.execute("INSERT OR IGNORE INTO standin_phone_invitations (userId, phone) VALUES (?, ?)",
                  {r.session->userId, r.param("userPhone")});
  return success();
}

Reply joinedClassesAndFriends(const CommandRequest& r) {
  return success({{"data", {{"classrooms", joinedClassrooms(r)}, {"friends", friends(r)}}}});
}

// --- Older class-server commands ---------------------------------------------------------------

kit::Json oldClassRow(const kit::Json& c) {
  // `school` and `creater` are ids here, not names or objects as in classGroupRow(). The class row
  // must hold text values, as value() is called with text defaults.
  return {{"clazzid", c.value("id", "")},    {"name", c.value("name", "")},       {"desc", c.value("description", "")},
          {"keshi", c.value("keshi", "")},   {"school", c.value("schoolId", "")}, {"creater", c.value("managerId", "")},
          {"groupid", c.value("taskid", "")}};
}

// How the class list's members mark a teacher.
constexpr const char* kClassListTeacherType = "2";

// A class of the user as the class list names its fields: the class, its creator,
// the user's own child in it, the joined members (with their children) and `state`
// 1 once the user's membership was approved, 0 while it waits.
kit::Json classGroupRow(const CommandRequest& r, const kit::Json& c, const std::string& membership,
                        const std::string& ownChildName) {
  // Stays an empty object when the manager is not found, so the key is present either way.
  kit::Json creater = kit::Json::object();
  if (auto manager = dir::userById(r.store, c.value("managerId", ""))) {
    creater = {{"id", manager->value("userId", "")},
               {"nickName", manager->value("nickName", "")},
               {"type", manager->value("type", "")}};
  }
  // A membership holds only the child's name, so the child's record is found by parent and name,
  // the lowest id winning when two share a name. Without a match the name and the class's level
  // are still given and the rest stays empty. The lambda holds references to `r` and `c` and must
  // not outlive this call.
  auto childOf = [&](const std::string& parentId, const std::string& name) {
    kit::Json child = {{"age", ""}, {"grade", c.value("classLevel", "")}, {"childid", ""}, {"childName", name},
                       {"ismale", ""}, {"school", ""}, {"childPicture", ""}};
    for (const kit::Json& row : texts(r.store.query(
             "SELECT id, school, ismale, picture FROM standin_children WHERE parentId = ? AND name = ? ORDER BY id "
             "LIMIT 1",
             {parentId, name}))) {
      child["childid"] = row.value("id", "");
      child["ismale"] = row.value("ismale", "");
      child["childPicture"] = row.value("picture", "");
      if (auto s = dir::school(r.store, row.value("school", ""))) child["school"] = s->value("name", "");
    }
    return child;
  };
  kit::Json members = kit::Json::array();
  for (const kit::Json& m : texts(r.store.query(
           "SELECT userId, type, childName FROM standin_class_members WHERE classroomId = ? AND state = 'joined' "
           "ORDER BY id",
           {c.value("id", "")}))) {
    kit::Json member = childOf(m.value("userId", ""), m.value("childName", ""));
    // `id` is the member's user id, the one roll calls carry in `childids`, while `childid` from
    // childOf() is the child's own record, which the remark commands expect. The two must not be
    // swapped.
    member["id"] = m.value("userId", "");
    // The class list marks a teacher "2" (a parent keeps the user type): the client
    // keeps only the members who are not teachers, its pupils' families.
    const std::string type = m.value("type", "");
    member["type"] = type == dir::kTeacherType ? std::string(kClassListTeacherType) : type;
    members.push_back(std::move(member));
  }
  // The class id goes out as a JSON number here, so the text form made by texts() is turned back.
  return {{"id", std::stoll(c.value("id", "0"))},
          {"clazzName", c.value("name", "")},
          {"clazzDesc", c.value("description", "")},
          {"clazzKeshi", c.value("keshi", "")},
          {"createDate", ""},
          {"state", membership == "joined" ? 1 : 0},
          {"clazzPicture", c.value("avatar", "")},
          {"creater", std::move(creater)},
          {"myChild", childOf(r.session->userId, ownChildName)},
          {"member", std::move(members)}};
}

Reply clazzList(const CommandRequest& r) {
  // The role must be one of the two values but does not change the rows: the classes are found
  // through the user's memberships.
  if (r.param("role") != "1" && r.param("role") != "2") return refusal("参数错误");
  kit::Json out = kit::Json::array();
  // The membership's state and child name get names of their own so that they do not collide with
  // the class's columns. Waiting applications are wanted here as well, and classGroupRow() shows
  // them as `state` 0.
  for (const kit::Json& c : texts(r.store.query(
           "SELECT c.*, m.state AS membership, m.childName AS ownChildName FROM standin_classrooms c JOIN "
           "standin_class_members m ON m.classroomId = CAST(c.id AS TEXT) WHERE m.userId = ? AND m.state IN "
           "('joined', 'waiting') ORDER BY c.id",
           {r.session->userId}))) {
    out.push_back(classGroupRow(r, c, c.value("membership", ""), c.value("ownChildName", "")));
  }
  return list(std::move(out));
}

Reply clazzAdd(const CommandRequest& r) {
  if (!dir::classroom(r.store, r.param("clazz"))) return refusal("班级不存在");
  if (r.param("childname").empty()) return refusal("孩子姓名为空");
  if (!dir::memberState(r.store, r.param("clazz"), r.session->userId).empty()) return refusal("已申请或已在班级中");
  // The row is put in as 'waiting' whatever the class's autoApprove says, unlike in applyJoin().
  // The child's name kept here is what classGroupRow() later matches against the parent's
  // children.
  r.store.execute(
      "INSERT INTO standin_class_members (classroomId, userId, state, type, childName) VALUES (?, ?, 'waiting', '3', "
      "?)",
      {r.param("clazz"), r.session->userId, r.param("childname")});
  return success();
}

Reply clazzCreate(const CommandRequest& r) {
  if (r.param("name").empty()) return refusal("班级名称为空");
  std::string id =
      dir::createClassroom(r.store, r.session->userId, r.param("name"), r.param("school"), r.param("desc"));
  // createClassroom() takes no `keshi`, so it is written in a second step, before the class is
  // read back for the answer.
  r.store.execute("UPDATE standin_classrooms SET keshi = ? WHERE id = ?", {r.param("keshi"), std::stoll(id)});
  return success({{"data", oldClassRow(*dir::classroom(r.store, id))}});
}

Reply clazzChange(const CommandRequest& r) {
  if (r.param("name").empty()) return refusal("班级名称为空");
  r.store.execute("UPDATE standin_classrooms SET name = ?, description = ?, keshi = ? WHERE id = ?",
                  {r.param("name"), r.param("desc"), r.param("keshi"), std::stoll(r.param("clazzid"))});
  return success({{"data", oldClassRow(*dir::classroom(r.store, r.param("clazzid")))}});
}

// --- Class-server roll calls ----------------------------------------------------------------
//
// A roll call is stored as the screen sends it: the class group's id and the member
// ids of those present, each followed by a comma. Members are the users who joined
// the class; a roll call is full when every family of the class is among them.

// A teacher of the class: its manager or a member who joined as a teacher.
bool rollCallTeacher(StandinStore& store, const std::string& classroomId, const std::string& userId) {
  // The manager passes without a member row. Anyone else needs a row that is both 'joined' and of
  // the teacher type, so a teacher whose application waits is refused.
  if (dir::isManager(store, classroomId, userId)) return true;
  return !store
              .query("SELECT id FROM standin_class_members WHERE classroomId = ? AND userId = ? AND state = 'joined' "
                     "AND type = ?",
                     {classroomId, userId, dir::kTeacherType})
              .empty();
}

// The ids of "a,b,c," (the final comma optional; no empty id between commas).
std::optional<std::vector<std::string>> rollCallIds(const std::string& text) {
  std::vector<std::string> ids;
  std::size_t start = 0;
  // For "1001,1002," the pieces start at 0 and 5; then start is 10, the size of the text, and the
  // loop ends without an empty last id. In "1001,,1002" the empty piece between the commas is put
  // to isId() like the others. Empty text gives no id at all and is refused below.
  while (start < text.size()) {
    std::size_t comma = text.find(',', start);
    std::string id = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!dir::isId(id)) return std::nullopt;
    ids.push_back(std::move(id));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (ids.empty()) return std::nullopt;
  return ids;
}

// The families of the class (joined members who are not teachers), in joining order.
std::vector<kit::Json> rollCallFamilies(StandinStore& store, const std::string& classroomId) {
  // Gives the class as it is now, not as it was when a roll call was taken. A member whose type is
  // NULL is left out as well, because in SQL a comparison with NULL is not true.
  return texts(store.query(
      "SELECT userId, childName FROM standin_class_members WHERE classroomId = ? AND state = 'joined' AND type <> ? "
      "ORDER BY id",
      {classroomId, dir::kTeacherType}));
}

bool rollCallHas(const std::string& childids, const std::string& memberId) {
  // The commas on both sides make the match cover a whole id: in ",1001,1002,," a search for
  // ",100," fails and one for ",1001," succeeds. `memberId` must not be empty, as ",," would match
  // the doubled comma at the end.
  return ("," + childids + ",").find("," + memberId + ",") != std::string::npos;
}

Reply addRollCall(const CommandRequest& r) {
  const std::string classroomId = r.param("clazzid");
  if (!rollCallTeacher(r.store, classroomId, r.session->userId)) return refusal(kManagerOnly);
  auto ids = rollCallIds(r.param("childids"));
  if (!ids) return refusal("参数错误");
  // All ids are checked before anything is written, so a single one from outside the class refuses
  // the whole roll call.
  for (const std::string& id : *ids) {
    if (dir::memberState(r.store, classroomId, id) != "joined") return refusal("学员不在本班");
  }
  // The text is stored as it came, with or without its final comma; rollCallHas() reads both
  // forms.
  r.store.execute("INSERT INTO standin_roll_calls (clazzid, childids, byUser, time) VALUES (?, ?, ?, ?)",
                  {classroomId, r.param("childids"), r.session->userId, directory::localNow()});
  return success({{"data", {{"kqid", std::to_string(r.store.lastInsertRowId())}}}});
}

// `p` counts pages from 1; `size` roll calls a page, from 1 to 100.
std::optional<Reply> badRollCallPage(const CommandRequest& r) {
  // The order matters: std::stoll runs only on text that has passed isId().
  if (!dir::isId(r.param("p")) || std::stoll(r.param("p")) < 1 || !dir::isPageSize(r.param("size"))) {
    return refusal("分页参数错误");
  }
  return std::nullopt;
}

// One page of the class's roll calls, newest first, as `data`: "yyyyMM" to the
// entries of that month. `family` is the member whose presence the entries show (a
// parent's history); empty for the whole class (a teacher's, with the roll-call ids).
Reply rollCallPage(const CommandRequest& r, const std::string& family) {
  if (auto bad = badRollCallPage(r)) return *bad;
  const long long size = std::stoll(r.param("size"));
  // Pages are counted from 1, so page 2 of size 10 skips 10 rows and gives the 11th to the 20th. A
  // roll call added between two requests moves the rows along, unlike paging by id.
  const long long offset = (std::stoll(r.param("p")) - 1) * size;
  const std::string classroomId = r.param("clazzid");
  const std::vector<kit::Json> families = rollCallFamilies(r.store, classroomId);
  kit::Json months = kit::Json::object();
  for (const kit::Json& row :
       texts(r.store.query("SELECT id, childids, time FROM standin_roll_calls WHERE clazzid = ? ORDER BY time DESC, id "
                           "DESC LIMIT ? OFFSET ?",
                           {classroomId, size, offset}))) {
    const std::string time = row.value("time", "");
    const std::string childids = row.value("childids", "");
    // For the whole class, `come` is 1 only if every present family is in the list. A family that
    // joined later therefore makes older roll calls incomplete, and a class without families
    // counts as complete.
    bool full = true;
    if (family.empty()) {
      for (const kit::Json& f : families) full = full && rollCallHas(childids, f.value("userId", ""));
    } else {
      full = rollCallHas(childids, family);
    }
    kit::Json entry = {{"date", time}, {"come", full ? 1 : 0}};
    if (family.empty()) entry["kaoqinStateId"] = row.value("id", "");
    // The month is cut from "yyyy-MM-dd HH:mm:ss" as characters 0 to 3 and 5 to 6. Shorter text
    // has no whole month, and substr(5) would throw on text of fewer than five characters.
    if (time.size() < 7) continue;
    const std::string month = time.substr(0, 4) + time.substr(5, 2);
    // Months are opened as their first entry turns up, so one without roll calls has no key. A
    // month that straddles a page border appears in both answers, each with its own part of the
    // entries.
    if (!months.contains(month)) months[month] = kit::Json::array();
    months[month].push_back(std::move(entry));
  }
  return success({{"data", std::move(months)}});
}

Reply classRollCalls(const CommandRequest& r) {
  if (!dir::classroom(r.store, r.param("clazzid"))) return refusal("班级不存在");
  if (!rollCallTeacher(r.store, r.param("clazzid"), r.session->userId)) return refusal(kManagerOnly);
  return rollCallPage(r, "");
}

// A child's roll calls: only its own family, a member of the class, may read them.
Reply childRollCalls(const CommandRequest& r) {
  if (!dir::classroom(r.store, r.param("clazzid"))) return refusal("班级不存在");
  if (!dir::isId(r.param("childid"))) return refusal("参数错误");
  auto child = r.store.query("SELECT parentId FROM standin_children WHERE id = ?", {std::stoll(r.param("childid"))});
  // `childid` names the child's record, but roll calls list the family's user id, so the parent is
  // looked up and passed on. The refusal below is the same for an unknown child and for someone
  // else's, and it also stops an empty parent, which rollCallPage() would take as a request for
  // the whole class.
  const std::string parent = child.empty() ? "" : texts(child)[0].value("parentId", "");
  if (parent.empty() || parent != r.session->userId || !joined(r, r.param("clazzid"))) {
    return refusal("只能查看自己孩子的记录");
  }
  return rollCallPage(r, parent);
}

// Who came to one roll call: every family of the class, for its teachers only.
Reply rollCallDetail(const CommandRequest& r) {
  if (!dir::isId(r.param("kqid"))) return refusal("参数错误");
  auto rows = texts(
      r.store.query("SELECT clazzid, childids FROM standin_roll_calls WHERE id = ?", {std::stoll(r.param("kqid"))}));
  if (rows.empty()) return refusal("记录不存在");
  // The class comes from the stored roll call, not from the form, so the teacher check applies to
  // the class the record belongs to.
  const std::string classroomId = rows[0].value("clazzid", "");
  if (!rollCallTeacher(r.store, classroomId, r.session->userId)) return refusal(kManagerOnly);
  kit::Json out = kit::Json::array();
  // Walks the present families, so one that joined after the roll call is shown with `come` 0, and
  // someone who has left is not shown. `childid` is the member's user id here, as in the stored
  // list.
  for (const kit::Json& f : rollCallFamilies(r.store, classroomId)) {
    const std::string id = f.value("userId", "");
    out.push_back({{"come", rollCallHas(rows[0].value("childids", ""), id) ? 1 : 0},
                   {"childName", f.value("childName", "")},
                   {"childid", id}});
  }
  return success({{"data", std::move(out)}});
}

// Fourteen roll calls of 一年级一班 over the three months before this one (5, 5 and
// 4), once per store: the history has pages to turn.
void seedDemoRollCalls(StandinStore& store) {
  // Needs class 1 and an empty roll-call table. A single stored roll call, from whatever source,
  // keeps the examples out on later starts.
  if (!dir::classroom(store, "1") || !store.query("SELECT id FROM standin_roll_calls LIMIT 1").empty()) return;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const int counts[] = {4, 5, 5};  // three months back, two, one
  for (int back = 3; back >= 1; --back) {
    int year = local.tm_year + 1900;
    int month = local.tm_mon + 1 - back;
    // Carries over the turn of the year: in January tm_mon is 0, so three months back gives 0 + 1
    // - 3 = -2, which becomes month 10 of the year before.
    while (month < 1) {
      month += 12;
      --year;
    }
    for (int i = 0; i < counts[3 - back]; ++i) {
      char time[64];
      // The days are 3, 8, 13, 18 and 23, which exist in every month, February included. The times
      // run from 08:10 to 08:14.
      std::snprintf(time, sizeof time, "%04d-%02d-%02d 08:%02d:00", year, month, 3 + i * 5, 10 + i);
      // Every other roll call misses 李明's family.
      store.execute("INSERT INTO standin_roll_calls (clazzid, childids, byUser, time) VALUES ('1', ?, '1001', ?)",
                    {i % 2 == 0 ? "1001,1002," : "1001,", time});
    }
  }
}

// --- Remarks -------------------------------------------------------------------------------------

const char* const kRemarkTeachersOnly = "只有本班老师可以点评";
// One text for both ways of lacking access in remarks(), so it does not tell the caller which
// condition failed.
const char* const kRemarkReadersOnly = "只能查看本班学生或自己孩子的评价";

bool remarkTeachesClass(const CommandRequest& r, const std::string& classroomId) {
  // Uses the same class set as inviteMessage(), not rollCallTeacher(), so a change to who counts
  // as a teacher has to be made in both places.
  return messages::teacherClassIds(r.store, r.session->userId).contains(classroomId);
}

// Whether the child (a child's id, as the class group's members carry it) is a pupil
// of the class.
bool remarkPupilOfClass(const CommandRequest& r, const std::string& classroomId, const std::string& childId) {
  // A child may be in several classes; one match is enough, and the second half of the pair is not
  // needed.
  for (const auto& [classroom, pupil] : dir::classesOfChild(r.store, childId)) {
    if (classroom == classroomId) return true;
  }
  return false;
}

// One evaluation per upload: by a teacher of the class, for a pupil of it, with each of
// `t1`-`t4` "0" or "1".
Reply addRemark(const CommandRequest& r) {
  const std::string classroomId = r.param("clazzid"), childId = r.param("childid");
  if (!dir::classroom(r.store, classroomId)) return refusal("班级不存在");
  if (!remarkTeachesClass(r, classroomId)) return refusal(kRemarkTeachersOnly);
  if (!remarkPupilOfClass(r, classroomId, childId)) return refusal("学生不在该班级");
  // `t1` to `t4` go into places 0 to 3. They are all checked before recordRemark() is called, so a
  // bad fourth value leaves nothing half stored.
  std::array<int, 4> criteria{};
  for (int i = 0; i < 4; ++i) {
    const std::string value = r.param("t" + std::to_string(i + 1));
    if (value != "0" && value != "1") return refusal("评价参数错误");
    criteria[static_cast<std::size_t>(i)] = value == "1" ? 1 : 0;
  }
  dir::recordRemark(r.store, classroomId, childId, criteria, r.session->userId, directory::localNow());
  return success();
}

// A pupil's evaluations, newest first, `size` a page from `p` 1, to the class's
// teachers and the pupil's own family only: a child's evaluations are nobody else's
// to read.
Reply remarks(const CommandRequest& r) {
  const std::string classroomId = r.param("clazzid"), childId = r.param("childid");
  if (!dir::classroom(r.store, classroomId)) return refusal("班级不存在");
  // Nine digits at most keep std::stoll in range and, with the limited page size, the offset
  // computed below far inside a long long. The length test stands before the conversion for that
  // reason.
  if (!dir::isId(r.param("p")) || r.param("p").size() > 9 || std::stoll(r.param("p")) < 1 ||
      !dir::isPageSize(r.param("size"))) {
    return refusal("分页参数错误");
  }
  // isId() comes first because the id is then converted with std::stoll. The caller counts as
  // family only if the child's own record names him as its parent.
  const bool family =
      dir::isId(childId) && !r.store
                                 .query("SELECT id FROM standin_children WHERE id = ? AND parentId = ?",
                                        {std::stoll(childId), r.session->userId})
                                 .empty();
  if (!remarkTeachesClass(r, classroomId) && !family) return refusal(kRemarkReadersOnly);
  // Comes after the access check, so someone with no right to read is not told whether the child
  // belongs to the class.
  if (!remarkPupilOfClass(r, classroomId, childId)) return refusal("学生不在该班级");
  const long long size = std::stoll(r.param("size"));
  kit::Json out = kit::Json::array();
  for (const kit::Json& row : r.store.query(
           "SELECT time, t1, t2, t3, t4 FROM standin_remark_days WHERE clazzid = ? AND childid = ? ORDER BY time DESC, "
           "id DESC LIMIT ? OFFSET ?",
           {classroomId, childId, size, (std::stoll(r.param("p")) - 1) * size})) {
    kit::Json remark = {{"date", row.value("time", "")}};
    // These rows skip texts(), so the four values go out as numbers, unlike most columns in the
    // other answers.
    for (const char* key : {"t1", "t2", "t3", "t4"}) remark[key] = row.value(key, 0);
    out.push_back(std::move(remark));
  }
  return list(std::move(out));
}


Reply attendApplications(const CommandRequest& r) {
  kit::Json out = kit::Json::array();
  for (const kit::Json& m : texts(
           r.store.query("SELECT * FROM standin_class_members WHERE classroomId = ? AND state = 'waiting' ORDER BY id",
                         {r.param("clazzid")}))) {
    kit::Json row = memberRow(r, m);
    // This is the id of the application's row, not of a child: the client returns it as `childid`
    // to resolve(), which looks the row up by it.
    row["childid"] = m.value("id", "");
    // As the class list names them: the class, the applicant and the child.
    if (auto c = dir::classroom(r.store, m.value("classroomId", ""))) row["clazzName"] = c->value("name", "");
    row["creater"] = {{"id", m.value("userId", "")}, {"nickName", row.value("nickName", "")}};
    row["myChild"] = {{"childid", m.value("id", "")}, {"childName", m.value("childName", "")}};
    out.push_back(std::move(row));
  }
  return list(std::move(out));
}

Reply resolve(const CommandRequest& r) {
  if (r.param("state") != "0" && r.param("state") != "1") return refusal("参数错误");
  if (!dir::isId(r.param("childid"))) return refusal("参数错误");
  // managerOnly() has shown only that the caller manages `clazzid`, so the application must also
  // be matched to that class; otherwise a manager could settle one of another class. The
  // statements below can then go by the row id alone.
  auto rows =
      r.store.query("SELECT id FROM standin_class_members WHERE id = ? AND classroomId = ? AND state = 'waiting'",
                    {std::stoll(r.param("childid")), r.param("clazzid")});
  if (rows.empty()) return refusal("没有该申请");
  if (r.param("state") == "1") {
    r.store.execute("UPDATE standin_class_members SET state = 'joined' WHERE id = ?", {std::stoll(r.param("childid"))});
  } else {
    r.store.execute("DELETE FROM standin_class_members WHERE id = ?", {std::stoll(r.param("childid"))});
  }
  return success();
}

}  // namespace

void installClassCommands(Platform& platform) {
  // The primary key is what lets INSERT OR IGNORE in invitationFriend() keep a single row for each
  // user and number.
  platform.store().execute(
      "CREATE TABLE IF NOT EXISTS standin_phone_invitations (userId TEXT, phone TEXT, PRIMARY KEY (userId, phone))");
  // Must run before the roll calls are seeded, because that step reads the classes and the
  // roll-call table.
  dir::prepare(platform.store());
  seedDemoRollCalls(platform.store());
  const Service t = Service::Terminal;
  const Service c = Service::ClassServer;
  // `open` suits only handlers that leave r.session alone, as allSchools() does; most others read
  // the user id from it. `signedSession` also asks for a signature. Commands registered with
  // neither take registerCommand()'s default options.
  const CommandOptions open = classCommandOptions(Access::Public);
  const CommandOptions signedSession = classCommandOptions(Access::Session, Signature::Required);

  // --- Schools ---------------------------------------------------------------------------------
  platform.registerCommand(t, "searchSchool", requiring({"schoolName", "region", "id", "pageSize"}, searchSchool));
  platform.registerCommand(t, "getAllSchoolList", allSchools);
  platform.registerCommand(t, "joinSchool", requiring({"schoolId"}, joinSchoolById));
  platform.registerCommand(t, "quitSchool", requiring({"schoolId"}, quitSchool));
  platform.registerCommand(t, "getClassroomListBySchool", requiring({"schoolId"}, classesOfSchool));
  // The same handlers serve both services. Class-server forms must also carry "token", which the
  // handlers here do not read themselves.
  platform.registerCommand(c, "/schoolApi/getAllSchoolList", requiring({"token"}, allSchools));
  platform.registerCommand(c, "/schoolApi/joinSchool", requiring({"token", "schoolId"}, joinSchoolById), signedSession);
  platform.registerCommand(c, "/schoolApi/quitSchool", requiring({"token", "schoolId"}, quitSchool), signedSession);
  platform.registerCommand(c, "/classroomApi/getClassroomListBySchool",
                           requiring({"token", "schoolId"}, classesOfSchool), signedSession);
  platform.registerCommand(c, "/api2/user/fetchSchool", allSchools, open);

  // --- Classes -----------------------------------------------------------------------------------
  platform.registerCommand(t, "getJoinedClassroomList", joinedClassroomLists);
  platform.registerCommand(t, "findClassroomByClassId", requiring({"classId"}, findClassroomByClassId));
  platform.registerCommand(t, "findClassroomByCnoAndName",
                           requiring({"name", "id", "pageSize"}, findClassroomByCnoAndName));
  platform.registerCommand(t, "findInterstedClassroomList", interestingClassrooms);
  platform.registerCommand(t, "findClassroomList", allClassrooms);
  platform.registerCommand(t, "createClassroom", requiring({"className", "schoolId"}, createClassroom));
  // requiring() stands outermost so that managerOnly() finds its class key in the form; a missing
  // key is then reported as missing and not as an unknown class.
  platform.registerCommand(
      t, "updateClassroomInfo",
      requiring({"classroomId", "classroomName", "description"}, managerOnly("classroomId", updateClassroomInfo)));
  platform.registerCommand(t, "updateClassroomVisitCard",
                           requiring({"classroomId", "visitCard"}, managerOnly("classroomId", updateVisitCard)));
  platform.registerCommand(t, "setClassroomIsAutoApprove",
                           requiring({"classroomId", "isAuto"}, managerOnly("classroomId", setAutoApprove)));
  platform.registerCommand(t, "applyJoinClassroom", requiring({"classroomId", "applyReason", "type"}, applyJoin));
  platform.registerCommand(t, "quitClassroom", requiring({"classroomId"}, quitClassroom));
  platform.registerCommand(t, "getWaitApproveUserList",
                           requiring({"classroomId", "id", "pageSize"}, managerOnly("classroomId", waitingMembers)));
  platform.registerCommand(t, "approveJoinClassroom",
                           requiring({"classroomId", "userId", "isApprove"}, managerOnly("classroomId", approveJoin)));
  platform.registerCommand(
      t, "getClassroomRemListByCId",
      requiring({"classroomId"}, membersOnly([](const CommandRequest& r) { return members(r, "joined", false); })));
  platform.registerCommand(t, "getClassroomMemberList",
                           requiring({"classroomId", "id", "pageSize"}, membersOnly([](const CommandRequest& r) {
                                       // Needed before the paged call to members(), which converts
                                       // both fields without testing them. The unpaged command
                                       // above has no such fields and so passes false.
                                       if (auto bad = badPage(r)) return *bad;
                                       return members(r, "joined", true);
                                     })));
  platform.registerCommand(t, "kickoffClassroomMember",
                           requiring({"userId", "classroomId"}, managerOnly("classroomId", kickoff)));
  // Only checks that the caller is a member of the class and answers success; no invitation is
  // stored.
  platform.registerCommand(
      t, "invitationJoinClassroom",
      requiring({"classroomId", "visitCard"}, membersOnly([](const CommandRequest&) { return success(); })));
  platform.registerCommand(t, "invitelist", [](const CommandRequest& r) {
    // `data` holds the full class rows and `list` the invitation form of the classes, in one
    // answer.
    return list(joinedClassrooms(r), {{"list", messages::invitationClasses(r.store, r.session->userId)}});
  });
  platform.registerCommand(t, "inviteMsg", requiring({"groupid"}, inviteMessage));
  platform.registerCommand(c, "/api/ClassroomInterfaceApi.applyJoinClassroom",
                           requiring({"token", "classroomId", "applyReason", "type"}, applyJoin), signedSession);
  platform.registerCommand(c, "/api/ClassroomInterfaceApi.quitClassroom",
                           requiring({"token", "classroomId"}, quitClassroom), signedSession);
  platform.registerCommand(c, "/classroomApi/getJoinedClassroomAndFriendList",
                           requiring({"token"}, joinedClassesAndFriends), signedSession);

  // --- Friends -------------------------------------------------------------------------------------
  platform.registerCommand(t, "getJoinedFriendList", friendAndSchoolList);
  platform.registerCommand(t, "findInterstedFriendList", interestingFriends);
  platform.registerCommand(t, "getClassroomContacts", classroomContacts);
  platform.registerCommand(t, "getFriendList", requiring({"userlist"}, friendsAmong));
  platform.registerCommand(t, "findFriend", requiring({"name", "id", "pageSize"}, findFriend));
  platform.registerCommand(t, "addFriend", requiring({"friendId", "applyReason"}, addFriend));
  platform.registerCommand(t, "approveFriendInvitation", requiring({"friendId", "isApprove"}, approveFriend));
  platform.registerCommand(t, "deleteFriend", requiring({"friendId"}, deleteFriend));
  platform.registerCommand(t, "getWaitApproveFriendList", requiring({"id", "pageSize"}, waitingFriends));
  platform.registerCommand(t, "invitationFriend", requiring({"userName", "userPhone"}, invitationFriend));
  // This form has no page fields, so it gets the first 100 requests, counted from cursor 0.
  platform.registerCommand(
      c, "/friendApi/getWaitApproveFriendList",
      requiring({"token"}, [](const CommandRequest& r) { return list(friendRequests(r, 0, 100)); }), signedSession);

  // --- Older class-server commands -------------------------------------------------------------------
  platform.registerCommand(c, "/api/clazz/list", requiring({"token", "role"}, clazzList));
  platform.registerCommand(c, "/api/clazz/add", requiring({"token", "clazz", "childname"}, clazzAdd));
  platform.registerCommand(c, "/api/clazz/create",
                           requiring({"token", "name", "desc", "keshi", "school"}, clazzCreate));
  platform.registerCommand(
      c, "/api/clazz/change",
      requiring({"token", "name", "desc", "keshi", "school", "clazzid"}, managerOnly("clazzid", clazzChange)));
  platform.registerCommand(c, "/api/clazz/addKaoqin",
                           requiring({"token", "clazzid", "childids"}, [](const CommandRequest& r) {
                             // Tested here because addRollCall() starts with the teacher check,
                             // which would answer a missing class with the refusal meant for
                             // callers who are not teachers.
                             if (!dir::classroom(r.store, r.param("clazzid"))) return refusal("班级不存在");
                             return addRollCall(r);
                           }));
  platform.registerCommand(c, "/api/clazz/addRemark", requiring({"token", "clazzid", "childid"}, addRemark));
  platform.registerCommand(c, "/api/clazz/getRemark",
                           requiring({"token", "clazzid", "childid", "p", "size"}, remarks));
  platform.registerCommand(c, "/api/clazz/getKaoqinState",
                           requiring({"token", "clazzid", "p", "size"}, classRollCalls));
  platform.registerCommand(c, "/api/clazz/showKaoqin",
                           requiring({"token", "clazzid", "childid", "p", "size"}, childRollCalls));
  // The detail command belongs to the second class server, while the other roll-call commands are
  // on the first. It needs no class key, because rollCallDetail() takes the class from the record.
  platform.registerCommand(Service::ClassServerSecond, "/api.UserApi/getClazzKaoqinDetail",
                           requiring({"token", "kqid"}, rollCallDetail));
  platform.registerCommand(c, "/api.UserApi/getClazzAttendApply",
                           requiring({"token", "clazzid"}, managerOnly("clazzid", attendApplications)));
  platform.registerCommand(c, "/api/clazz/resolve",
                           requiring({"token", "clazzid", "childid", "state"}, managerOnly("clazzid", resolve)));
}

}  // namespace standin
