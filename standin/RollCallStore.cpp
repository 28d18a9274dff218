/*
 * Answers a class teacher's roll-call requests from two linked tables: one row for a class and day
 * with its counts, and one row for each pupil listed in it. The handlers pass the same gate in the
 * same order: rollCallRefusal, the shape of the date or month, then rollcall::prepare before the
 * tables are read. rollCallConfirm writes a roll call, rollCallOf reads it back whole, and
 * rollCallByMonth reads only the stored counts. seedDemo writes its demo days straight into the
 * same tables, past the checks of rollCallConfirm.
 */
#include "standin/RollCallStore.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "kit/foundation/Config.h"
#include "kit/image/TestPictures.h"
#include "standin/CatalogueReplies.h"
#include "standin/Directory.h"
#include "standin/LeaveStore.h"
#include "standin/LoginAccounts.h"
#include "standin/MessageCommands.h"
#include "standin/Platform.h"

namespace standin {
namespace {

// Each statement is a CREATE TABLE IF NOT EXISTS, so prepare can run them again and again. It also
// means that an edited column list does not reach a table that already exists. The UNIQUE pair is
// what finally stops a second roll call for one class and day, and rollCallConfirm relies on it.
constexpr const char* kRollCallSchema[] = {
    // One roll call a class and day; `photo` as the teacher sent it ("" for none).
    "CREATE TABLE IF NOT EXISTS standin_rollcalls (id INTEGER PRIMARY KEY AUTOINCREMENT, classroomId TEXT NOT NULL, "
    "day TEXT NOT NULL, takenBy TEXT NOT NULL, total INTEGER NOT NULL, leave INTEGER NOT NULL, absent INTEGER NOT "
    "NULL, photo TEXT NOT NULL, UNIQUE (classroomId, day))",
    "CREATE TABLE IF NOT EXISTS standin_rollcall_states (rollcallId INTEGER NOT NULL, pupilId TEXT NOT NULL, state "
    "TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '', PRIMARY KEY (rollcallId, pupilId))",
    // A pupil's family phone where it is not the made-up one ("null": unknown).
    "CREATE TABLE IF NOT EXISTS standin_rollcall_phones (pupilId TEXT PRIMARY KEY, phone TEXT NOT NULL)",
};

// Given by rollCallMembers before it offers a list, and by rollCallConfirm both before its insert
// and after a failed one.
constexpr const char* kRollCallTakenText = "今天已考勤";
constexpr const char* kRollCallNotTakenText = "查询成功,未考勤！";

// The length and digit tests come first, so both std::stoi calls get exactly two digits and cannot
// throw. The fixed width also lets rollCallByMonth match and sort days as plain text.
bool rollCallIsDay(const std::string& text) {
  if (text.size() != 8 || !replies::isDigits(text)) return false;
  const int month = std::stoi(text.substr(4, 2));
  const int day = std::stoi(text.substr(6, 2));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool rollCallIsMonth(const std::string& text) {
  if (text.size() != 6 || !replies::isDigits(text)) return false;
  const int month = std::stoi(text.substr(4, 2));
  return month >= 1 && month <= 12;
}

// Why the signed-in user may not touch the class's roll call, if they may not: only
// the teacher who manages the class (the one the app offers it to) may; teachers
// who only teach in it, parents and tourists may not.
std::optional<std::string> rollCallRefusal(const CommandRequest& r, const std::string& classroomId) {
  // Without a session the user id stays empty and the lookups below run on that. The tests go from
  // the account to the class, so a parent hears about the role before the class id is looked at.
  // The returned text is shown as the refusal; nullopt means allowed.
  const std::string user = r.session ? r.session->userId : std::string();
  if (accounts::loginProfile(r.store, user).value("orgin", "0") == "1") return "游客不能使用考勤";
  auto account = directory::userById(r.store, user);
  if (!account || account->value("type", "") != directory::kTeacherType) return "只有老师可以点名";
  if (!directory::isId(classroomId) || !directory::classroom(r.store, classroomId)) return "班级不存在";
  if (!directory::isManager(r.store, classroomId, user)) return "您不是该班级的班主任";
  return std::nullopt;
}

// A pupil's family phone: the kept one, else the account of the parent who joined
// the class with that child (the number the notices' reply lists call), else, for
// a classmate no family of the demo stands behind, one made from the pupil's id.
std::string rollCallPhone(StandinStore& store, const std::string& pupilId) {
  auto rows = store.query("SELECT phone FROM standin_rollcall_phones WHERE pupilId = ?", {pupilId});
  // A kept row wins outright, even when its phone is the text "null", so callers can receive that
  // word in place of a number.
  if (!rows.empty()) return rows.front().value("phone", "");
  // Parent and pupil are linked by class and child name. When several parents joined for the same
  // child, the lowest member id decides, so the answer stays the same from call to call.
  auto family = store.query(
      "SELECT u.account AS account FROM standin_pupils p JOIN standin_class_members m ON m.classroomId = p.classroomId "
      "AND m.childName = p.name AND m.state = 'joined' AND m.type = ? JOIN standin_users u ON u.id = m.userId "
      "WHERE p.id = ? ORDER BY m.id LIMIT 1",
      {directory::kParentType, pupilId});
  if (!family.empty() && !family.front().value("account", "").empty()) return family.front().value("account", "");
  char phone[40];
  // Only the last four digits of the id are used, padded with zeros: id 12345 ends in 2345 and id
  // 7 in 0007. An id that strtol cannot read counts as 0.
  std::snprintf(phone, sizeof phone, "1390000%04ld", std::strtol(pupilId.c_str(), nullptr, 10) % 10000);
  return phone;
}

// The reason of the pupil's leave that covers the day, among the class's leaves of
// that day (leaves::pupilsOnLeave).
std::optional<std::string> rollCallLeaveReason(const std::map<std::string, std::string>& onLeave,
                                               const std::string& pupilId) {
  auto it = onLeave.find(pupilId);
  if (it == onLeave.end()) return std::nullopt;
  return it->second;
}

// An uploaded photo's address as the app sees it now (the content server's current
// host and port); any other text unchanged.
std::string rollCallPhotoAddress(const std::string& stored) {
  if (!stored.starts_with(messages::kUploadPath)) return stored;
  // Host and port are read on each call, so a stored relative path survives a change of either.
  // The wildcard listen address is nothing a client can connect to, so loopback takes its place.
  const kit::Config& config = kit::Config::shared();
  std::string host = config.string("servers.content.host");
  if (host.empty() || host == "0.0.0.0") host = "127.0.0.1";
  return "http://" + host + ":" + std::to_string(config.integer("servers.content.port")) + stored;
}

// Whether `filename` names an upload this stand-in kept for `userId`: its relative
// address, or that address on the content server as the upload's answer gave it.
bool rollCallIssuedPhoto(StandinStore& store, const std::string& userId, const std::string& filename) {
  const std::size_t at = filename.find(messages::kUploadPath);
  if (at == std::string::npos) return false;
  const std::string relative = filename.substr(at);
  // Whatever stands before the upload path must be nothing at all, or exactly the prefix that
  // rollCallPhotoAddress adds now. An address with another host or port is refused even if its
  // token is known.
  if (filename != relative && filename != rollCallPhotoAddress(relative)) return false;
  const std::string idKey = std::string(messages::kUploadPath) + "?id=";
  if (!relative.starts_with(idKey)) return false;
  const std::size_t amp = relative.find('&', idKey.size());
  // Without an '&' the token runs to the end of the text. The comparison below then fails, because
  // it requires the name part.
  const std::string token = relative.substr(idKey.size(), amp == std::string::npos ? std::string::npos
                                                                                   : amp - idKey.size());
  auto rows =
      store.query("SELECT fileName FROM standin_hs_uploads WHERE token = ? AND userId = ?", {token, userId});
  // Rebuilding the whole address from the token and the kept file name refuses anything appended
  // or altered. For token T and file a.jpg only "?id=T&name=a.jpg" may follow the upload path; a
  // further "&x=1" does not pass.
  return !rows.empty() && relative == idKey + token + "&name=" + rows.front().value("fileName", "");
}

// One line of the confirmed list. Both numbers are held as decimal text, the form in which they
// are compared with roster ids and stored.
struct RollCallEntry {
  std::string id;
  std::string state;
};

// The confirmed `data`: a JSON array of {"id": number, "state": number}; nullopt when
// it is not exactly that.
std::optional<std::vector<RollCallEntry>> rollCallEntries(const std::string& text) {
  // The last argument turns parse exceptions off, so broken text comes back as a discarded value
  // and does not throw out of the handler.
  kit::Json data = kit::Json::parse(text, nullptr, false);
  if (data.is_discarded() || !data.is_array()) return std::nullopt;
  std::vector<RollCallEntry> entries;
  for (const kit::Json& entry : data) {
    // A size of two together with both names leaves no room for any further key.
    if (!entry.is_object() || entry.size() != 2 || !entry.contains("id") || !entry.contains("state")) {
      return std::nullopt;
    }
    const kit::Json& id = entry["id"];
    const kit::Json& state = entry["state"];
    if (!id.is_number_integer() || !state.is_number_integer()) return std::nullopt;
    entries.push_back({std::to_string(id.get<long long>()), std::to_string(state.get<long long>())});
  }
  return entries;
}

// The gravest state decides the day: 2 on leave and 1 absent give "3", 2 on leave alone give "2",
// and neither gives "1".
std::string rollCallStatus(long long leave, long long absent) { return absent > 0 ? "3" : leave > 0 ? "2" : "1"; }

// Gives 0 for a column that is missing or holds no integer. The result is a Json, so callers
// convert it, with get<long long>() in rollCallOf and implicitly in rollCallByMonth.
kit::Json rollCallInt(const kit::Json& row, const char* key) {
  const kit::Json& value = row.contains(key) ? row[key] : kit::Json();
  return value.is_number_integer() ? value.get<long long>() : 0;
}

// --- The commands ----------------------------------------------------------------------------

Reply rollCallMembers(const CommandRequest& r) {
  const std::string classId = r.param("classid");
  const std::string day = r.param("date");
  if (auto refused = rollCallRefusal(r, classId)) return replies::refusal(*refused);
  if (!rollCallIsDay(day)) return replies::refusal("日期格式错误");
  rollcall::prepare(r.store);
  const std::vector<directory::Pupil> pupils = directory::classRoster(r.store, classId);
  // An empty roster is answered before the test for a taken day, and with a ret and result of its
  // own.
  if (pupils.empty()) return Reply(kit::Json{{"ret", -1}, {"result", 0}, {"msg", "班级下无学生"}});
  if (rollcall::rollCallOf(r.store, classId, day)) return replies::refusal(kRollCallTakenText);
  kit::Json members = kit::Json::array();
  // Fetched once for the class and day, so the loop only looks pupils up in the map.
  const std::map<std::string, std::string> onLeave = leaves::pupilsOnLeave(r.store, classId, day);
  for (const directory::Pupil& pupil : pupils) {
    auto reason = rollCallLeaveReason(onLeave, pupil.id);
    // This is a proposal only: "2" with the reason for a pupil on leave, "1" otherwise. Absence
    // ("3") is left for the teacher to mark, and nothing is stored until rollCallConfirm.
    members.push_back({{"id", pupil.id},
                       {"name", pupil.name},
                       {"phone", rollCallPhone(r.store, pupil.id)},
                       {"state", reason ? "2" : "1"},
                       {"reason", reason.value_or("")}});
  }
  return replies::list(std::move(members));
}

Reply rollCallByDate(const CommandRequest& r) {
  const std::string classId = r.param("classid");
  const std::string day = r.param("date");
  if (auto refused = rollCallRefusal(r, classId)) return replies::refusal(*refused);
  if (!rollCallIsDay(day)) return replies::refusal("日期格式错误");
  rollcall::prepare(r.store);
  auto taken = rollcall::rollCallOf(r.store, classId, day);
  if (!taken) return replies::refusal(kRollCallNotTakenText);
  kit::Json data = *taken;
  // rollCallOf lists all the stored states under this key. The answer carries only those away,
  // under "kqList", so the full list is dropped from the copy.
  data.erase("states");
  return replies::success({{"data", std::move(data)}});
}

// Makes all its checks before it writes, so the first failure in this order is the one the teacher
// sees. The roll-call row and the pupil rows then go into one transaction, because a row with
// counts but no states would already mark the day as taken.
Reply rollCallConfirm(const CommandRequest& r) {
  const std::string classId = r.param("classid");
  const std::string day = r.param("date");
  const std::string user = r.session ? r.session->userId : std::string();
  if (auto refused = rollCallRefusal(r, classId)) return replies::refusal(*refused);
  if (!rollCallIsDay(day)) return replies::refusal("日期格式错误");
  rollcall::prepare(r.store);
  auto entries = rollCallEntries(r.param("data"));
  if (!entries) return replies::refusal("考勤数据格式错误");
  std::set<std::string> pupils;
  for (const directory::Pupil& pupil : directory::classRoster(r.store, classId)) pupils.insert(pupil.id);
  std::set<std::string> seen;
  long long leave = 0;
  long long absent = 0;
  for (const RollCallEntry& entry : *entries) {
    if (!pupils.contains(entry.id)) return replies::refusal("学生不在该班级");
    // insert().second is false for an id already in the set, so a pupil named twice is refused
    // before being counted twice.
    if (!seen.insert(entry.id).second) return replies::refusal("学生重复");
    if (entry.state != "1" && entry.state != "2" && entry.state != "3") return replies::refusal("考勤状态错误");
    leave += entry.state == "2" ? 1 : 0;
    absent += entry.state == "3" ? 1 : 0;
  }
  // The counts must agree with the list the teacher confirms.
  if (r.param("displayKqCount") != std::to_string(entries->size()) ||
      r.param("displayKqQj") != std::to_string(leave) || r.param("displayKqQq") != std::to_string(absent)) {
    // The counts are compared as text, so three pupils must be sent as "3"; "03" is refused.
    return replies::refusal("考勤人数不一致");
  }
  const std::string photo = r.param("filename");
  if (!photo.empty() && !rollCallIssuedPhoto(r.store, user, photo)) return replies::refusal("考勤图片无效");
  // This look gives the usual answer early, but two requests can both pass it. The unique pair in
  // the table then decides between them.
  if (rollcall::rollCallOf(r.store, classId, day)) return replies::refusal(kRollCallTakenText);
  const std::map<std::string, std::string> onLeave = leaves::pupilsOnLeave(r.store, classId, day);
  bool kept = r.store.transaction([&] {
    if (!r.store.execute("INSERT INTO standin_rollcalls (classroomId, day, takenBy, total, leave, absent, photo) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?)",
                         {classId, day, user, static_cast<long long>(entries->size()), leave, absent, photo})) {
      return false;
    }
    // Has to be read before the loop, since each insert of a state sets a new last row id.
    const long long id = r.store.lastInsertRowId();
    for (const RollCallEntry& entry : *entries) {
      // The reason comes from the leave records and not from the request. A pupil marked "2"
      // without such a record is kept with an empty reason, and one on leave but marked "1" or "3"
      // gets none.
      auto reason = entry.state == "2" ? rollCallLeaveReason(onLeave, entry.id) : std::nullopt;
      if (!r.store.execute(
              "INSERT INTO standin_rollcall_states (rollcallId, pupilId, state, reason) VALUES (?, ?, ?, ?)",
              {id, entry.id, entry.state, reason.value_or("")})) {
        return false;
      }
    }
    return true;
  });
  // The one failure left is the unique (class, day): someone took it first.
  if (!kept) return replies::refusal(kRollCallTakenText);
  return replies::success();
}

Reply rollCallByMonth(const CommandRequest& r) {
  const std::string classId = r.param("classid");
  const std::string month = r.param("month");
  if (auto refused = rollCallRefusal(r, classId)) return replies::refusal(*refused);
  if (!rollCallIsMonth(month)) return replies::refusal("月份格式错误");
  rollcall::prepare(r.store);
  kit::Json days = kit::Json::array();
  // Each underscore in LIKE matches exactly one character, so the month followed by two of them
  // finds its days and no others. The month has passed the digit test and brings no wildcard of
  // its own. Sorting the text sorts the days.
  for (const kit::Json& row :
       r.store.query("SELECT day, leave, absent FROM standin_rollcalls WHERE classroomId = ? AND day LIKE ? ORDER BY "
                     "day",
                     {classId, month + "__"})) {
    days.push_back({{"kqDate", row.value("day", "")},
                    {"kqStatus", rollCallStatus(rollCallInt(row, "leave"), rollCallInt(row, "absent"))}});
  }
  kit::Json data = {{"today", ""}, {"kqList", days}};
  // A month without roll calls still carries `data` with an empty "kqList", next to ret -1.
  if (days.empty()) return Reply(kit::Json{{"ret", -1}, {"result", 0}, {"msg", "本月无考勤"}, {"data", data}});
  return replies::success({{"data", std::move(data)}});
}

}  // namespace

// The tables are made before any command that uses them is registered. "filename" is among the
// required names although rollCallConfirm accepts it empty: that is how a roll call without a
// photo is sent.
void installRollCallCommands(Platform& platform) {
  using replies::requiring;
  const Service t = Service::Terminal;
  rollcall::prepare(platform.store());
  platform.registerCommand(t, "getAttendanceMembers", requiring({"classid", "date"}, rollCallMembers));
  platform.registerCommand(t, "getClassAttendanceByDate", requiring({"classid", "date"}, rollCallByDate));
  platform.registerCommand(
      t, "comfirmAttendance",
      requiring({"filename", "classid", "date", "data", "displayKqCount", "displayKqQj", "displayKqQq"},
                rollCallConfirm));
  platform.registerCommand(t, "getClassAttendanceByMonth", requiring({"classid", "month"}, rollCallByMonth));
}

namespace rollcall {

// Runs at install and again in the handlers and seedDemo, so each of them also works on a store
// that has no roll-call tables yet.
void prepare(StandinStore& store) {
  for (const char* statement : kRollCallSchema) store.execute(statement);
}

// The counts come from the stored row and are not recounted from the states. rollCallMembers and
// rollCallConfirm use only the presence of a result, as their test for a taken day.
std::optional<kit::Json> rollCallOf(StandinStore& store, const std::string& classroomId, const std::string& day) {
  auto rows = store.query(
      "SELECT id, total, leave, absent, photo FROM standin_rollcalls WHERE classroomId = ? AND day = ?",
      {classroomId, day});
  if (rows.empty()) return std::nullopt;
  const kit::Json& row = rows.front();
  std::map<std::string, std::string> names;
  for (const directory::Pupil& pupil : directory::classRoster(store, classroomId)) names[pupil.id] = pupil.name;
  kit::Json away = kit::Json::array();
  kit::Json states = kit::Json::array();
  // rowid follows the order of insertion, so the states come back in the order the teacher sent
  // them.
  for (const kit::Json& s :
       store.query("SELECT pupilId, state, reason FROM standin_rollcall_states WHERE rollcallId = ? ORDER BY rowid",
                   {rollCallInt(row, "id")})) {
    const std::string id = s.value("pupilId", "");
    const std::string state = s.value("state", "");
    states.push_back({{"id", id}, {"state", state}});
    if (state != "2" && state != "3") continue;
    // names[id] creates an empty name for a pupil who is no longer on the roster, so such a pupil
    // is still listed as away.
    away.push_back({{"id", id},
                    {"name", names[id]},
                    {"phone", rollCallPhone(store, id)},
                    {"state", state},
                    {"reason", s.value("reason", "")}});
  }
  return kit::Json{{"today", day},
                   {"displayKqCount", std::to_string(rollCallInt(row, "total").get<long long>())},
                   {"displayKqQj", std::to_string(rollCallInt(row, "leave").get<long long>())},
                   {"displayKqQq", std::to_string(rollCallInt(row, "absent").get<long long>())},
                   {"displayKqPhoto", rollCallPhotoAddress(row.value("photo", ""))},
                   {"kqList", std::move(away)},
                   {"states", std::move(states)}};
}

// After creating the second class it walks the current month from day 1 to yesterday and writes a
// roll call of classroom "1" for each weekday. On the first of a month there is no day to walk and
// no roll call is added.
void seedDemo(StandinStore& store, const std::string& teacherId) {
  prepare(store);
  directory::createClassroom(store, teacherId, "一年级三班", "1", "示范小学一年级三班");
  directory::classRoster(store, "1");
  const std::vector<directory::Pupil> pupils = directory::classRoster(store, "1");
  // Six is the smallest roster for which the step of 5 below cannot land on the pupil on leave
  // again: with 5 pupils (onLeave + 5) % 5 is onLeave itself.
  if (pupils.size() < 6) return;
  // The last pupil's family left no number.
  store.execute("INSERT OR REPLACE INTO standin_rollcall_phones (pupilId, phone) VALUES (?, 'null')",
                {pupils.back().id});

  // Today as the platform's clock reads it ("yyyy-MM-dd HH:mm:ss", local time).
  const std::string now = directory::localNow();
  const std::chrono::year_month_day ymd{std::chrono::year{std::stoi(now.substr(0, 4))},
                                        std::chrono::month{static_cast<unsigned>(std::stoi(now.substr(5, 2)))},
                                        std::chrono::day{static_cast<unsigned>(std::stoi(now.substr(8, 2)))}};
  const char* reasons[] = {"感冒发烧，在家休息", "家里有事", "去医院复查，下午返校"};
  int schoolDay = 0;
  for (unsigned d = 1; d < static_cast<unsigned>(ymd.day()); ++d) {
    const std::chrono::sys_days day{ymd.year() / ymd.month() / std::chrono::day{d}};
    const unsigned weekday = std::chrono::weekday{day}.c_encoding();
    // c_encoding gives 0 for Sunday and 6 for Saturday. Skipped days do not advance schoolDay, so
    // the pattern of leaves and absences runs on over weekends.
    if (weekday == 0 || weekday == 6) continue;
    char text[40];
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), d);
    // Each day one pupil on leave (a different one), every second day one absent.
    const std::size_t onLeave = (static_cast<std::size_t>(schoolDay) * 3) % (pupils.size() - 1);
    // pupils.size() is no valid index and stands for nobody absent. With 10 pupils, day 0 has
    // pupil 0 on leave and nobody absent, day 1 has 3 on leave and 8 absent, day 2 has 6 on leave,
    // day 3 has 0 on leave and 5 absent. The modulus size - 1 keeps the last pupil, whose phone is
    // "null", off the leave list.
    const std::size_t absent = schoolDay % 2 ? (onLeave + 5) % pupils.size() : pupils.size();
    std::string photo;
    if (schoolDay == 0) {
      photo = messages::keepUpload(store, teacherId, "rollcall.jpg",
                                   kit::image::testing::jpegOf(320, 240, {120, 180, 90, 255}));
    }
    store.execute("INSERT OR IGNORE INTO standin_rollcalls (classroomId, day, takenBy, total, leave, absent, photo) "
                  "VALUES ('1', ?, ?, ?, 1, ?, ?)",
                  {std::string(text), teacherId, static_cast<long long>(pupils.size()),
                   absent < pupils.size() ? 1 : 0, photo});
    const long long id = store.lastInsertRowId();
    for (std::size_t i = 0; i < pupils.size(); ++i) {
      const char* state = i == onLeave ? "2" : i == absent ? "3" : "1";
      store.execute("INSERT INTO standin_rollcall_states (rollcallId, pupilId, state, reason) VALUES (?, ?, ?, ?)",
                    {id, pupils[i].id, state, i == onLeave ? std::string(reasons[schoolDay % 3]) : std::string()});
    }
    ++schoolDay;
  }
}

}  // namespace rollcall
}  // namespace standin
