/*
 * Keeps people, classes, friendships, SMS codes and class rosters in SQLite tables and turns their
 * rows into the JSON objects that answers carry. prepare must run before anything that queries,
 * because it creates the tables. Lookups such as userById, school and classroom return a row with
 * its columns turned to text, and loginData, personalProfile, classRow and their like reshape such
 * a row, querying again for what belongs to it. Calls are linked through the rows they leave in
 * the store: issueSmsCode writes what checkSmsCode reads, and classRoster adds pupils that
 * classesOfChild then finds. Ids travel as decimal text, and isId guards the places where one is
 * converted to a number.
 */
#include "standin/Directory.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <random>

#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Text.h"
#include "platform/ZUVEncrypt.h"
#include "standin/LoginAccounts.h"

namespace standin::directory {
namespace {

// In seconds, compared with the difference of two nowSeconds values. The comparison is strict, so
// a code aged exactly 600 seconds still passes.
constexpr double kSmsCodeLifetime = 600.0;

// Wall-clock time rather than a steady clock, because the value is stored in issuedAt and must
// still be comparable after the process restarts.
double nowSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Every column of a row as text, integers in decimal and nulls as "".
kit::Json textRow(const kit::Json& row) {
  kit::Json out = kit::Json::object();
  for (auto it = row.begin(); it != row.end(); ++it) {
    if (it->is_string()) {
      out[it.key()] = *it;
    } else if (it->is_number_integer()) {
      // Tested before the general number case, which integers would match too: 1001 has to become
      // "1001", not "1001.000000", or ids would no longer compare equal as text.
      out[it.key()] = std::to_string(it->get<std::int64_t>());
    } else if (it->is_number()) {
      out[it.key()] = std::to_string(it->get<double>());
    } else {
      // Nulls land here, and so does any other kind of value that is neither text nor a number.
      out[it.key()] = "";
    }
  }
  return out;
}

// Takes the first row of a result in text form, so callers can read each column with a string
// default. No rows gives nullopt, which is how the lookups below report "not found".
std::optional<kit::Json> firstRow(std::vector<kit::Json> rows) {
  if (rows.empty()) return std::nullopt;
  return textRow(rows.front());
}

// prepare runs these in order. IF NOT EXISTS leaves a present table as it is, so a column added
// here does not reach a store that already has the table. Primary keys are integers while most
// references to them (parentId, userId, classroomId) are text, which is why queries bind a
// converted number for the first and the id text for the second. The UNIQUE and PRIMARY KEY pairs
// are what the INSERT OR IGNORE and OR REPLACE statements below rely on.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS standin_users (id INTEGER PRIMARY KEY AUTOINCREMENT, account TEXT NOT NULL UNIQUE, "
    "password TEXT NOT NULL, type TEXT NOT NULL, nickName TEXT NOT NULL DEFAULT '', sex TEXT NOT NULL DEFAULT '', "
    "birthday TEXT NOT NULL DEFAULT '', mail TEXT NOT NULL DEFAULT '', avatar TEXT NOT NULL DEFAULT '', "
    "trueName TEXT NOT NULL DEFAULT '', teacherApplication TEXT NOT NULL DEFAULT '', deviceId TEXT NOT NULL DEFAULT "
    "'')",
    "CREATE TABLE IF NOT EXISTS standin_children (id INTEGER PRIMARY KEY AUTOINCREMENT, parentId TEXT NOT NULL, "
    "name TEXT NOT NULL, school TEXT NOT NULL DEFAULT '', ismale TEXT NOT NULL DEFAULT '', picture TEXT NOT NULL "
    "DEFAULT '')",
    "CREATE TABLE IF NOT EXISTS standin_sms_codes (account TEXT PRIMARY KEY, code TEXT NOT NULL, type TEXT NOT NULL, "
    "issuedAt REAL NOT NULL)",
    "CREATE TABLE IF NOT EXISTS standin_sms_failures (account TEXT PRIMARY KEY, failures INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS standin_schools (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, region TEXT "
    "NOT NULL DEFAULT '')",
    // Where a school lies: the region value of the app's region lists (the city's
    // division code) and its address.
    "CREATE TABLE IF NOT EXISTS standin_school_places (schoolId INTEGER PRIMARY KEY, regionCode TEXT NOT NULL, "
    "address TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE IF NOT EXISTS standin_school_members (schoolId TEXT NOT NULL, userId TEXT NOT NULL, "
    "PRIMARY KEY (schoolId, userId))",
    "CREATE TABLE IF NOT EXISTS standin_classrooms (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
    "classNumber TEXT NOT NULL DEFAULT '', classLevel TEXT NOT NULL DEFAULT '', schoolId TEXT NOT NULL DEFAULT '', "
    "managerId TEXT NOT NULL, description TEXT NOT NULL DEFAULT '', visitCard TEXT NOT NULL DEFAULT '', "
    "autoApprove TEXT NOT NULL DEFAULT '0', avatar TEXT NOT NULL DEFAULT '', keshi TEXT NOT NULL DEFAULT '', "
    "taskid TEXT NOT NULL DEFAULT '')",
    // The pupils of each class, by name: a child is the pupil of its name in the
    // classes its parent joined with that child.
    "CREATE TABLE IF NOT EXISTS standin_pupils (id INTEGER PRIMARY KEY AUTOINCREMENT, classroomId TEXT NOT NULL, "
    "name TEXT NOT NULL, UNIQUE (classroomId, name))",
    "CREATE TABLE IF NOT EXISTS standin_class_members (id INTEGER PRIMARY KEY AUTOINCREMENT, classroomId TEXT NOT "
    "NULL, userId TEXT NOT NULL, state TEXT NOT NULL, applyReason TEXT NOT NULL DEFAULT '', type TEXT NOT NULL DEFAULT "
    "'', childName TEXT NOT NULL DEFAULT '', UNIQUE (classroomId, userId))",
    "CREATE TABLE IF NOT EXISTS standin_friends (userId TEXT NOT NULL, friendId TEXT NOT NULL, state TEXT NOT NULL, "
    "applyReason TEXT NOT NULL DEFAULT '', PRIMARY KEY (userId, friendId))",
    "CREATE TABLE IF NOT EXISTS standin_roll_calls (id INTEGER PRIMARY KEY AUTOINCREMENT, clazzid TEXT NOT NULL, "
    "childids TEXT NOT NULL, byUser TEXT NOT NULL, time TEXT NOT NULL)",
    // One evaluation of a pupil as a teacher uploaded it: the four criteria (1
    // positive, 0 negative) and when, "yyyy-MM-dd HH:mm:ss".
    "CREATE TABLE IF NOT EXISTS standin_remark_days (id INTEGER PRIMARY KEY AUTOINCREMENT, clazzid TEXT NOT NULL, "
    "childid TEXT NOT NULL, t1 INTEGER NOT NULL, t2 INTEGER NOT NULL, t3 INTEGER NOT NULL, t4 INTEGER NOT NULL, "
    "byUser TEXT NOT NULL, time TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS standin_feedback (id INTEGER PRIMARY KEY AUTOINCREMENT, userId TEXT NOT NULL, content "
    "TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS standin_temp_groups (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
    "description TEXT NOT NULL DEFAULT '', ownerId TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS standin_temp_group_members (groupId TEXT NOT NULL, userId TEXT NOT NULL, "
    "UNIQUE (groupId, userId))",
    "CREATE TABLE IF NOT EXISTS standin_avatars (userId TEXT PRIMARY KEY, data TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS standin_attachments (id INTEGER PRIMARY KEY AUTOINCREMENT, userId TEXT NOT NULL, "
    "contentType TEXT NOT NULL, fileName TEXT NOT NULL, size INTEGER NOT NULL)",
};

// The ids are written out because the later rows refer to them as text: '1002' is the child's
// parent, a school and class member, and a friend. AUTOINCREMENT carries on after the highest id
// used, so the next account gets 1003. The class follows the pattern of createClassroom: id 1
// gives number 100000 + 1 and taskid "1062" + "1".
void seedDemo(StandinStore& store) {
  // The password column holds the digest, so a login has to be compared with the digest and not
  // with the plain text.
  const std::string password = hl::ZUVEncrypt::ZUVmd5(kDemoPassword);
  store.execute(
      "INSERT INTO standin_users (id, account, password, type, nickName, sex, trueName) VALUES "
      "(1001, ?, ?, ?, '王老师', '0', '王芳'), (1002, ?, ?, ?, '李明家长', '1', '李强')",
      {kDemoTeacherAccount, password, kTeacherType, kDemoParentAccount, password, kParentType});
  // The name has to equal childName in the parent's class membership below; that text is the link
  // between a child and its class.
  store.execute(
      "INSERT INTO standin_children (id, parentId, name, school, ismale) VALUES (1, '1002', '李明', '1', '1')");
  store.execute(
      "INSERT INTO standin_schools (id, name, region) VALUES (1, '示范小学', '北京'), (2, '实验中学', '上海')");
  store.execute("INSERT INTO standin_school_members (schoolId, userId) VALUES ('1', '1001'), ('1', '1002')");
  store.execute(
      "INSERT INTO standin_classrooms (id, name, classNumber, classLevel, schoolId, managerId, description, taskid) "
      "VALUES (1, '一年级一班', '100001', '一年级', '1', '1001', '示范班级', '10621')");
  store.execute(
      "INSERT INTO standin_class_members (classroomId, userId, state, type, childName) VALUES "
      "('1', '1001', 'joined', '1', ''), ('1', '1002', 'joined', '3', '李明')");
  // A friendship is two rows, one for each direction, because friendState looks at a single
  // direction.
  store.execute(
      "INSERT INTO standin_friends (userId, friendId, state) VALUES ('1001', '1002', 'friend'), "
      "('1002', '1001', 'friend')");
}

}  // namespace

// Can be repeated on a store already in use: existing tables, users and school places are kept.
// The last statement sets the counter of the self-made groups to kTempGroupFirstId - 1 = 99999, so
// the first group gets 100000. It does so just when that table has neither a counter nor a row,
// since resetting a counter in use could hand out ids again.
void prepare(StandinStore& store) {
  for (const char* statement : kSchema) store.execute(statement);
  // Any user at all stops the seeding, so the fixed demo ids cannot collide with accounts already
  // made.
  if (store.query("SELECT id FROM standin_users LIMIT 1").empty()) seedDemo(store);
  // Stands outside seedDemo so that a store seeded before it had this table gets the places too;
  // OR IGNORE keeps a place already recorded for the school.
  store.execute(
      "INSERT OR IGNORE INTO standin_school_places (schoolId, regionCode, address) VALUES (1, '110100', "
      "'北京市东城区育才路1号'), (2, '310100', '上海市徐汇区实验路2号')");
  // A class's chat group and a self-made group are both "1062" and their id, so the
  // self-made groups count from far above any class: group 1 is never class 1's chat.
  store.execute(
      "INSERT INTO sqlite_sequence (name, seq) SELECT 'standin_temp_groups', ? WHERE NOT EXISTS "
      "(SELECT 1 FROM sqlite_sequence WHERE name = 'standin_temp_groups') AND NOT EXISTS "
      "(SELECT 1 FROM standin_temp_groups)",
      {kTempGroupFirstId - 1});
}

// --- Users ----------------------------------------------------------------------------------

std::optional<kit::Json> userById(StandinStore& store, const std::string& userId) {
  // std::stoll throws on text that is not a number or is too large, so the id is checked first and
  // a malformed one counts as an unknown user.
  if (!isId(userId)) return std::nullopt;
  // The row carries the key twice, as userId and as id; the functions that build answers read
  // userId.
  return firstRow(store.query("SELECT id AS userId, * FROM standin_users WHERE id = ?", {std::stoll(userId)}));
}

std::optional<kit::Json> userByAccount(StandinStore& store, const std::string& account) {
  return firstRow(store.query("SELECT id AS userId, * FROM standin_users WHERE account = ?", {account}));
}

// Stores the password exactly as passed, so the caller must supply it in the digest form that
// seedDemo uses. The new row has no trueName, so loginData shows the nickname as userName.
std::optional<std::string> createUser(StandinStore& store, const std::string& account, const std::string& password,
                                      const std::string& type, const std::string& nickName) {
  // Reports a taken account before trying the insert. The UNIQUE constraint on account still backs
  // this up: an insert it rejects ends in nullopt as well.
  if (userByAccount(store, account)) return std::nullopt;
  if (!store.execute("INSERT INTO standin_users (account, password, type, nickName) VALUES (?, ?, ?, ?)",
                     {account, password, type, nickName})) {
    return std::nullopt;
  }
  return std::to_string(store.lastInsertRowId());
}

// Writes the value as given, without hashing it. A malformed id gives false before the store is
// touched.
bool setPassword(StandinStore& store, const std::string& userId, const std::string& password) {
  if (!isId(userId)) return false;
  return store.execute("UPDATE standin_users SET password = ? WHERE id = ?", {password, std::stoll(userId)});
}

// Expects a row in the text form of userById or userByAccount, since userId and type are read as
// strings. The role goes out twice with different codes: a teacher has userType "1" and type 2, a
// parent has userType "3" and type 1. For the demo teacher userName is 王芳, from trueName, while
// replyName stays 王老师.
kit::Json loginData(StandinStore& store, const kit::Json& user, const std::string& token) {
  const std::string userId = user.value("userId", "");
  // Any type other than kTeacherType is reported with the numeric role 1.
  const bool teacher = user.value("type", "") == kTeacherType;
  kit::Json children = kit::Json::array();
  for (const kit::Json& row :
       store.query("SELECT id, name, school FROM standin_children WHERE parentId = ? ORDER BY id", {userId})) {
    kit::Json child = textRow(row);
    // A child object as the app's login reads it.
    children.push_back({{"id", child["id"]},
                        {"name", child["name"]},
                        {"isActive", "1"},
                        {"phone", ""},
                        {"remoteId", child["id"]},
                        {"school", child["school"]},
                        {"zuvType", "3"}});
  }
  const kit::Json profile = accounts::loginProfile(store, userId);
  // The account's name is the person's own name where one was given (a teacher's
  // invitation says "…王芳老师"); the nickname stays the name shown beside posts.
  const std::string trueName = user.value("trueName", "");
  return {{"userId", userId},
          {"userName", trueName.empty() ? user.value("nickName", "") : trueName},
          {"account", user.value("account", "")},
          {"userType", user.value("type", "")},
          // The role as the current-user file reads it: 2 teacher, 1 parent.
          {"type", teacher ? 2 : 1},
          {"id", userId},
          {"token", token},
          {"avatar", avatarAddress(user.value("avatar", ""))},
          {"orgin", profile["orgin"]},
          {"replyName", user.value("nickName", "")},
          {"creditScore", "0"},
          {"creditScoreEndtime", ""},
          {"isSign", "0"},
          // The chat permissions travel as JSON text.
          {"isChat", profile["isChat"]},
          {"studentData", std::move(children)}};
}

// Renames columns to the keys of the answer: the phone is the account, trueName goes out as
// "tureName", and type fills both "type" and "userRole". A column the row lacks becomes "".
kit::Json profileRow(const kit::Json& user) {
  return {{"userId", user.value("userId", "")},
          {"nickName", user.value("nickName", "")},
          {"tureName", user.value("trueName", "")},
          {"sex", user.value("sex", "")},
          {"birthday", user.value("birthday", "")},
          {"mail", user.value("mail", "")},
          {"avatar", avatarAddress(user.value("avatar", ""))},
          {"phone", user.value("account", "")},
          {"type", user.value("type", "")},
          {"userRole", user.value("type", "")}};
}

// Looks up the friendship in both directions, because a pending request is stored just from the
// asker to the asked. If A has asked B, the row (A, B) is "waiting", and the relation is "2"
// whether A views B or B views A. "friend" is taken from the caller's own row and wins over a
// waiting one.
kit::Json personalProfile(StandinStore& store, const kit::Json& user, const std::string& callerId) {
  const std::string userId = user.value("userId", "");
  const bool self = userId == callerId;
  const std::string mine = friendState(store, callerId, userId);
  const std::string theirs = friendState(store, userId, callerId);
  std::string relation = "0";
  if (mine == "friend") {
    relation = "1";
  } else if (mine == "waiting" || theirs == "waiting") {
    relation = "2";
  }
  // The test for self is needed because relation comes from friendship rows, and people looking at
  // themselves normally have none.
  const bool shownToCaller = self || relation == "1";
  kit::Json students = kit::Json::array();
  for (const kit::Json& row :
       store.query("SELECT id, name, school, picture FROM standin_children WHERE parentId = ? ORDER BY id", {userId})) {
    const kit::Json child = textRow(row);
    std::string schoolName;
    // A child without a school has "" here; school returns nullopt for that, and the name stays
    // empty.
    if (auto s = school(store, child.value("school", ""))) schoolName = s->value("name", "");
    // The grade is the level of the class the child sits in, when the parent joined one for it.
    std::string grade;
    // Joins the parent's membership to the class by the child's name, as members hold no child id.
    // Memberships still waiting are left out. Without an ORDER BY, which class supplies the grade
    // is not fixed when the child sits in several.
    auto classes = store.query(
        "SELECT c.classLevel AS level FROM standin_class_members m JOIN standin_classrooms c ON c.id = m.classroomId "
        "WHERE m.userId = ? AND m.childName = ? AND m.state = 'joined' LIMIT 1",
        {userId, child.value("name", "")});
    if (!classes.empty()) grade = textRow(classes.front()).value("level", "");
    students.push_back({{"id", child["id"]},
                        {"name", child["name"]},
                        {"picture", avatarAddress(child.value("picture", ""))},
                        {"studentExtend",
                         {{"eductionalystme", "11"},
                          {"gradeType", "1"},
                          {"gradename", grade},
                          {"schoolId", child["school"]},
                          {"schoolName", schoolName}}}});
  }
  // The email and phone keys are present for every caller; for one who may not see them the value
  // is "".
  return {{"accountID", user.value("account", "")},
          {"auditStatus", "1"},
          {"usertype", user.value("type", "")},
          {"brith", user.value("birthday", "")},
          {"email", shownToCaller ? user.value("mail", "") : std::string()},
          {"name", user.value("nickName", "")},
          {"sex", user.value("sex", "")},
          {"useravatar", avatarAddress(user.value("avatar", ""))},
          {"phone", shownToCaller ? user.value("account", "") : std::string()},
          {"ruf_auditStatus", relation},
          {"students", std::move(students)}};
}

// --- Head images --------------------------------------------------------------------------------

std::string avatarAddress(const std::string& stored) {
  // Uploaded images are stored as a path without a host, so a changed host or port in the
  // configuration needs no change to the rows. Empty values and full addresses lack the prefix and
  // pass through.
  if (!stored.starts_with(kAvatarPath)) return stored;
  const kit::Config& config = kit::Config::shared();
  std::string host = config.string("servers.content.host");
  // The wildcard address tells a server to listen on all interfaces and is no address for a client
  // to connect to, so loopback replaces it, as it does for an empty setting.
  if (host.empty() || host == "0.0.0.0") host = "127.0.0.1";
  return "http://" + host + ":" + std::to_string(config.integer("servers.content.port")) + stored;
}

// Saves the image first and updates the user's row just when that succeeded, so the row is not
// pointed at an image that failed to be stored. The path depends on the id alone
// ("/avatar/1001.jpg" for user 1001), so a later upload replaces the image under the same path.
// Base64 makes the bytes fit the TEXT column.
bool keepAvatar(StandinStore& store, const std::string& userId, const std::string& jpeg) {
  if (!isId(userId)) return false;
  return store.execute("INSERT OR REPLACE INTO standin_avatars (userId, data) VALUES (?, ?)",
                       {userId, kit::text::base64Encode(jpeg)}) &&
         store.execute("UPDATE standin_users SET avatar = ? WHERE id = ?",
                       {std::string(kAvatarPath) + userId + ".jpg", std::stoll(userId)});
}

std::optional<std::string> avatarJpeg(StandinStore& store, const std::string& userId) {
  auto rows = store.query("SELECT data FROM standin_avatars WHERE userId = ?", {userId});
  if (rows.empty()) return std::nullopt;
  // Undoes the Base64 of keepAvatar, so the caller gets the image bytes back.
  return kit::text::base64Decode(rows.front().value("data", ""));
}

// --- SMS codes ---------------------------------------------------------------------------------

std::string issueSmsCode(StandinStore& store, const std::string& account, const std::string& type) {
  // The generator is shared by all calls and std::mt19937 is not thread-safe, so drawing a number
  // needs the lock; the database work below stays outside it.
  static std::mutex mutex;
  static std::mt19937 random{std::random_device{}()};
  std::string code;
  {
    std::lock_guard lock(mutex);
    // The remainder lies in 0 to 899999, so the code lies in 100000 to 999999: six digits with no
    // leading zero.
    code = std::to_string(100000 + random() % 900000);
  }
  // The account is the primary key, so a new code replaces the old one and restarts its lifetime,
  // whatever type either was issued for.
  store.execute("INSERT OR REPLACE INTO standin_sms_codes (account, code, type, issuedAt) VALUES (?, ?, ?, ?)",
                {account, code, type, nowSeconds()});
  // Wrong guesses at the previous code must not count against the new one.
  store.execute("DELETE FROM standin_sms_failures WHERE account = ?", {account});
  // The stand-in sends no SMS: its console is the phone.
  kit::log::print("standin: SMS code for ", account, ": ", code);
  return code;
}

// Checks in order for a missing code, an expired one, a match and then a wrong guess. A match
// leaves the code in place, so a caller that wants it used once has to call forgetSmsCode
// afterwards. The type it was issued for is not compared here.
bool checkSmsCode(StandinStore& store, const std::string& account, const std::string& code) {
  auto rows = store.query("SELECT code, issuedAt FROM standin_sms_codes WHERE account = ?", {account});
  if (rows.empty()) return false;
  // A code issued at 1000.0 still passes at 1600.0 and is removed by a check at 1600.5. An expired
  // code is deleted without counting the guess.
  if (nowSeconds() - rows[0].value("issuedAt", 0.0) > kSmsCodeLifetime) {
    forgetSmsCode(store, account);
    return false;
  }
  // An empty guess cannot match and is counted as a wrong one.
  if (!code.empty() && rows[0].value("code", "") == code) return true;
  // A wrong guess counts; enough of them spend the code, so it cannot be guessed.
  store.execute(
      "INSERT INTO standin_sms_failures (account, failures) VALUES (?, 1) "
      "ON CONFLICT(account) DO UPDATE SET failures = failures + 1",
      {account});
  auto failures = store.query("SELECT failures FROM standin_sms_failures WHERE account = ?", {account});
  // The first wrong guess inserts 1 and later ones add to it. At the fifth the test is 5 >= 5 and
  // the code is deleted, so after that even the right code is refused until a new one is issued.
  if (!failures.empty() && failures[0].value("failures", 0) >= kSmsCodeAttempts) forgetSmsCode(store, account);
  return false;
}

// Drops the count together with the code, as it has no meaning without one.
void forgetSmsCode(StandinStore& store, const std::string& account) {
  store.execute("DELETE FROM standin_sms_codes WHERE account = ?", {account});
  store.execute("DELETE FROM standin_sms_failures WHERE account = ?", {account});
}

// Does not look at the age: an expired code is still returned until a check, a new code or
// forgetSmsCode removes it.
std::optional<std::string> currentSmsCode(StandinStore& store, const std::string& account) {
  auto rows = store.query("SELECT code FROM standin_sms_codes WHERE account = ?", {account});
  if (rows.empty()) return std::nullopt;
  return rows[0].value("code", "");
}

// --- Schools and classes ------------------------------------------------------------------------

std::optional<kit::Json> school(StandinStore& store, const std::string& schoolId) {
  // Also covers classes and children whose school is the empty default: they get nullopt instead
  // of an exception from std::stoll.
  if (!isId(schoolId)) return std::nullopt;
  return firstRow(store.query("SELECT * FROM standin_schools WHERE id = ?", {std::stoll(schoolId)}));
}

// The schools table has no address column, so a row straight from school gives "" here. A caller
// that wants the address has to add it to the row, for example from standin_school_places.
kit::Json schoolRow(const kit::Json& school) {
  return {{"schoolId", school.value("id", "")},
          {"schoolName", school.value("name", "")},
          {"region", school.value("region", "")},
          {"address", school.value("address", "")},
          {"id", school.value("id", "")}};
}

std::optional<kit::Json> classroom(StandinStore& store, const std::string& classroomId) {
  if (!isId(classroomId)) return std::nullopt;
  return firstRow(store.query("SELECT * FROM standin_classrooms WHERE id = ?", {std::stoll(classroomId)}));
}

// Expects the text row that classroom returns, and runs two more queries for the school's name and
// the member count, which matters when a long list of classes is built.
kit::Json classRow(StandinStore& store, const kit::Json& classroom) {
  std::string schoolName;
  if (auto s = school(store, classroom.value("schoolId", ""))) schoolName = s->value("name", "");
  // Members waiting for approval are left out. The manager is counted, because createClassroom
  // adds the creator as joined; the demo class therefore has 2.
  auto count = store.query("SELECT COUNT(*) AS n FROM standin_class_members WHERE classroomId = ? AND state = 'joined'",
                           {classroom.value("id", "")});
  const std::string members = count.empty() ? "0" : std::to_string(count[0].value("n", 0));
  // The client reads "classNumber" as the member count; the class's own number is
  // its public number, "classroom_popId".
  return {{"classroomId", classroom.value("id", "")},
          {"id", classroom.value("id", "")},
          {"className", classroom.value("name", "")},
          {"classroomName", classroom.value("name", "")},
          {"classroom_popId", classroom.value("classNumber", "")},
          {"classNumber", members},
          {"memCount", members},
          {"classLevel", classroom.value("classLevel", "")},
          {"schoolId", classroom.value("schoolId", "")},
          {"schoolName", schoolName},
          {"avatar", classroom.value("avatar", "")},
          {"description", classroom.value("description", "")},
          {"visitCard", classroom.value("visitCard", "")},
          {"isAutoApprove", classroom.value("autoApprove", "0")},
          {"managerId", classroom.value("managerId", "")},
          {"memberCount", members},
          {"taskid", classroom.value("taskid", "")}};
}

// Works in two steps because classNumber and taskid are made from the id, which exists just after
// the insert: class 2 gets number "100002" and taskid "10622".
std::string createClassroom(StandinStore& store, const std::string& managerId, const std::string& name,
                            const std::string& schoolId, const std::string& description) {
  store.execute("INSERT INTO standin_classrooms (name, schoolId, managerId, description) VALUES (?, ?, ?, ?)",
                {name, schoolId, managerId, description});
  // Has to be read before the member row is inserted, since that insert has a row id of its own
  // and would replace this one.
  std::string id = std::to_string(store.lastInsertRowId());
  store.execute("UPDATE standin_classrooms SET classNumber = ?, taskid = ? WHERE id = ?",
                {std::to_string(100000 + std::stoll(id)), "1062" + id, std::stoll(id)});
  // Without this row the manager would be missing from the member count and memberState would
  // return "". The type '1' is the value of kTeacherType.
  store.execute(
      "INSERT OR REPLACE INTO standin_class_members (classroomId, userId, state, type) VALUES (?, ?, 'joined', '1')",
      {id, managerId});
  return id;
}

// Decided by managerId of the class and not by membership. An unknown or malformed class id gives
// false.
bool isManager(StandinStore& store, const std::string& classroomId, const std::string& userId) {
  auto c = classroom(store, classroomId);
  return c && c->value("managerId", "") == userId;
}

std::string memberState(StandinStore& store, const std::string& classroomId, const std::string& userId) {
  auto rows = store.query("SELECT state FROM standin_class_members WHERE classroomId = ? AND userId = ?",
                          {classroomId, userId});
  return rows.empty() ? std::string() : rows[0].value("state", "");
}

// --- Friends -------------------------------------------------------------------------------------

std::string friendState(StandinStore& store, const std::string& userId, const std::string& otherId) {
  auto rows = store.query("SELECT state FROM standin_friends WHERE userId = ? AND friendId = ?", {userId, otherId});
  return rows.empty() ? std::string() : rows[0].value("state", "");
}

// --- Values -----------------------------------------------------------------------------------------

// --- Class rosters ---------------------------------------------------------------------------

namespace {

// The classmates a new roster is filled up with.
constexpr const char* kRosterNames[] = {"王小雨", "张子涵", "刘一诺", "陈浩然", "杨欣怡", "赵梓轩", "黄雨桐",
                                        "周子墨", "吴思远", "徐若曦", "孙浩宇", "胡可馨", "朱俊杰", "高语嫣",
                                        "林嘉怡", "何宇航", "郭诗涵", "马天佑", "罗晓彤", "梁博文"};

}  // namespace

// Reading a roster also writes it: the first call creates the pupils, and later calls add children
// whose families have joined since. Nothing here removes a pupil, so one whose family leaves keeps
// the row and its id.
std::vector<Pupil> classRoster(StandinStore& store, const std::string& classroomId) {
  std::vector<Pupil> pupils;
  if (!isId(classroomId) || !classroom(store, classroomId)) return pupils;
  // Has to be determined before the children are inserted below; those rows would make a new
  // roster look like an existing one, and it would not be filled up.
  const bool fresh =
      store.query("SELECT id FROM standin_pupils WHERE classroomId = ? LIMIT 1", {classroomId}).empty();
  // The children the class's families joined with are always on it.
  for (const kit::Json& row : store.query(
           "SELECT childName FROM standin_class_members WHERE classroomId = ? AND state = 'joined' AND type = ? AND "
           "childName != '' ORDER BY id",
           {classroomId, kParentType})) {
    // A name already on the class's roster is ignored and keeps its pupil id, so this can run on
    // every call. Two families whose children share a name in one class share one pupil.
    store.execute("INSERT OR IGNORE INTO standin_pupils (classroomId, name) VALUES (?, ?)",
                  {classroomId, text(row, "childName")});
  }
  if (fresh) {
    for (const char* name : kRosterNames) {
      // Counted again before each name, because a classmate whose name a child already has is
      // ignored and adds nobody. With 李明 as the demo class's one child, 19 of the names bring it
      // to 20. If the families already bring 20 or more, no classmate is added and all their
      // children stay.
      auto count = store.query("SELECT COUNT(*) AS n FROM standin_pupils WHERE classroomId = ?", {classroomId});
      if (count.empty() || count[0].value("n", 0) >= kRosterSize) break;
      store.execute("INSERT OR IGNORE INTO standin_pupils (classroomId, name) VALUES (?, ?)", {classroomId, name});
    }
  }
  // Id order is the order of insertion, so on a new roster the children precede the classmates,
  // while a child who joins later comes at the end.
  for (const kit::Json& row :
       store.query("SELECT id, name FROM standin_pupils WHERE classroomId = ? ORDER BY id", {classroomId})) {
    pupils.push_back({text(row, "id"), text(row, "name")});
  }
  return pupils;
}

// Goes from the child to its parent and name, and from there to the parent's joined memberships
// under that name. The second value of a pair is the pupil's id in that class, which is not the
// child's id and differs from class to class.
std::vector<std::pair<std::string, std::string>> classesOfChild(StandinStore& store, const std::string& childId) {
  std::vector<std::pair<std::string, std::string>> out;
  if (!isId(childId)) return out;
  auto child = firstRow(store.query("SELECT parentId, name FROM standin_children WHERE id = ?", {std::stoll(childId)}));
  if (!child) return out;
  const std::string name = text(*child, "name");
  for (const kit::Json& row : store.query(
           "SELECT classroomId FROM standin_class_members WHERE userId = ? AND childName = ? AND state = 'joined' AND "
           "type = ? ORDER BY id",
           {text(*child, "parentId"), name, kParentType})) {
    const std::string classroomId = text(row, "classroomId");
    // Calling classRoster instead of querying the pupils directly makes sure the child's row
    // exists, even if nobody has opened this class's roster yet.
    for (const Pupil& pupil : classRoster(store, classroomId)) {
      if (pupil.name == name) out.emplace_back(classroomId, pupil.id);
    }
  }
  return out;
}

void recordRemark(StandinStore& store, const std::string& classroomId, const std::string& childId,
                  const std::array<int, 4>& criteria, const std::string& byUser, const std::string& time) {
  // Each call adds a row; an earlier evaluation of the same pupil is kept, even one with the same
  // time. The criteria and the time are stored as passed, without a range or format check.
  store.execute(
      "INSERT INTO standin_remark_days (clazzid, childid, t1, t2, t3, t4, byUser, time) VALUES (?, ?, ?, ?, ?, ?, ?, "
      "?)",
      {classroomId, childId, criteria[0], criteria[1], criteria[2], criteria[3], byUser, time});
}

std::string localNow() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  // The reentrant form fills a local struct; std::localtime may return shared storage that another
  // thread overwrites.
  localtime_r(&t, &local);
  char text[32];
  // Produces 19 characters, which fit the buffer with the terminator. The fields are zero-padded
  // and run from year to second, so comparing two stamps as text orders them by time.
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// Eighteen digits reach at most 999999999999999999, below the 64-bit limit of about 9.22e18, so
// std::stoll on accepted text neither throws nor overflows. Signs and spaces are refused; leading
// zeros pass, so "007" names the same integer key as "7" but differs from it where ids are
// compared as text.
bool isId(const std::string& text) {
  return !text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string::npos;
}

bool isPageSize(const std::string& text) {
  // The first two tests keep std::stoi from throwing on bad or long text, so they have to come
  // first. "0" and "101" fail the range; "010" passes as 10.
  return isId(text) && text.size() <= 3 && std::stoi(text) >= 1 && std::stoi(text) <= 100;
}

// Turns 50%_a into %50\%\_a%. SQLite's LIKE has no escape character by default, so the query using
// the pattern needs ESCAPE '\' for the backslashes to work. Empty text gives "%%", which matches
// any text.
std::string containing(const std::string& text) {
  std::string out = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out + "%";
}

// Reads one column of a raw row, where textRow converts the whole row. A missing key gives "" just
// as null does.
std::string text(const kit::Json& row, const char* key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
  // Other values come out as their JSON text, so 1.5 gives "1.5" here, while textRow would give
  // "1.500000".
  return it->dump();
}

}  // namespace standin::directory
