// Chat groups and members, friends, classes, class members and the composer's last
// recipients: contactGroupTable, contactGroupMemeberTable, friendTable, the three
// class tables, classMembersTable and homeAndSchoolSendInfoTable.
#include "contacts/sortByFirstChat.h"
#include "platform/Description.h"
#include "store/StoreAccess.h"
#include "store/StoreText.h"
#include "store/sqliteADO.h"

namespace hl {
namespace {

using storetext::orNull;

// Missing and empty text count as the same here. Callers dereference an optional only after this
// test has returned false, so a new caller must keep that order.
bool isBlank(const sqliteADO::Text& text) { return !text || text->empty(); }

// The text after the last "_" of an id in its area-code form ("1062_123" → "123").
std::string afterLastUnderscore(const std::string& id) {
  // The search runs from the end, so "a_b_123" gives "123", an id without an underscore comes back
  // whole, and an id that ends in one gives an empty string.
  std::size_t at = id.rfind('_');
  return at == std::string::npos ? id : id.substr(at + 1);
}

// A value of a member dictionary as the platform printed it ("%@"): "(null)" when
// missing.
std::string valueText(const kit::Json& dictionary, const char* key) {
  auto it = dictionary.find(key);
  if (it == dictionary.end()) return "(null)";
  return description::text(*it);
}

// A LIKE pattern that finds `text` anywhere, its own "%", "_" and "\\" taken as
// plain characters (the statement names "\\" as its ESCAPE character).
std::string containsPattern(const std::string& text) {
  // The text "50%_a" becomes "%50\%\_a%". The loop may go byte by byte in UTF-8, because these
  // three ASCII characters never occur inside a longer sequence. An empty text would give "%%",
  // which matches any text, so callers deal with blank input before they come here.
  std::string pattern = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  pattern += "%";
  return pattern;
}

// --- Row mappings, by column position ---------------------------------------------

ADTIMGroup groupFrom(const SqlRow& r, bool withSelfCreated) {
  // The positions follow the column list of saveGroupToDB counted from 1, so a change in the
  // table's column order has to be made here too. Columns 0 and 15 are passed over; 15 is the
  // place of loginUserId in that list. The members are not in this row and are added by groups().
  ADTIMGroup g;
  g.m_strGroupId = r.text(1);
  g.m_strGroupName = r.text(2);
  g.m_strCount = r.text(3);
  g.m_strCreaterId = r.text(4);
  g.m_strCreaterName = r.text(5);
  g.m_strCreaterType = r.text(6);
  g.m_strTotalCourses = r.text(7);
  g.m_strClassDesc = r.text(8);
  g.m_strCreaterTime = r.text(9);
  g.m_strChildAge = r.text(10);
  g.m_strChildGrade = r.text(11);
  g.m_strChildId = r.text(12);
  g.m_strChildSex = r.text(13);
  g.m_strChildName = r.text(14);
  g.m_strState = r.text(16);
  g.m_strSchoolName = r.text(17);
  g.m_strClassPicture = r.text(18);
  g.m_strChildPicture = r.text(19);
  // Without the flag the field keeps the value a new ADTIMGroup has, whatever the row holds.
  if (withSelfCreated) g.isSelfCreateGroup = r.int32(20) != 0;
  return g;
}

// Counted from 1 in the column list of saveContactToDB: position 6 is loginUserId and is skipped,
// so the picture comes from 7.
ADTIMContacter memberFrom(const SqlRow& r) {
  ADTIMContacter c;
  c.m_strGroupId = r.text(1);
  c.m_strId = r.text(2);
  c.m_strName = r.text(3);
  c.m_strType = r.text(4);
  c.m_strChildId = r.text(5);
  c.m_strchildPicture = r.text(7);
  return c;
}

// Counted from 0 in the friendTable insert list, with 5, the owner's userId, left out. The
// nickname is stored with its quotes marked, so it is turned back here; code that reads friendName
// without this mapping has to do the same itself.
ADT_JoinedFriendInfo friendFrom(const SqlRow& r) {
  ADT_JoinedFriendInfo f;
  f.m_strNickName = storetext::unmarkQuotes(r.text(0));
  f.m_strFriendPhone = r.text(1);
  f.m_strHeadUrl = r.text(2);
  f.m_strFriendId = r.text(3);
  f.m_strFirstChar = r.text(4);
  f.usertype = r.text(6);
  f.userTureName = r.text(7);
  return f;
}

// Counted from 0 in the insert list the three class tables share. Position 7 is the owner and is
// not copied. Without withTaskid the taskid stays unset even when the row has one, so a caller
// that needs it must ask for it.
MyClassListDTO classFrom(const SqlRow& r, bool withTaskid) {
  MyClassListDTO c;
  c.classNameStr = r.text(0);
  c.schoolNameStr = r.text(1);
  c.classLevelStr = r.text(2);
  c.classroomIdStr = r.text(3);
  c.classImageUrl = r.text(4);
  c.classNumberStr = r.text(5);
  c.schoolIdStr = r.text(6);
  if (withTaskid) c.taskid = r.text(8);
  return c;
}

// Column 0 is skipped, and neither the classroom nor the index is filled in. A member read this
// way therefore lacks the key that saveClassMembers looks for and should not be passed straight
// back to it.
AddFriendListDTO classMemberFrom(const SqlRow& r) {
  AddFriendListDTO m;
  m.friendImage = r.text(1);
  m.friendName = r.text(2);
  m.ruf_auditStatus = r.text(3);
  m.friendUserId = r.text(4);
  m.friendRole = r.text(5);
  return m;
}

// Groups read with their members.
std::vector<ADTIMGroup> groups(SqliteDataManager& db, std::string_view sql, const SqlValues& values,
                               bool withSelfCreated) {
  // The rows are collected first and the members are read once that query has ended, with one more
  // query per group: 10 groups take 11 queries. The callers are already inside store::run and
  // queryAllContactFromDBWith enters it again, so store::run has to allow nested calls.
  std::vector<ADTIMGroup> list;
  db.query(sql, values, [&](const SqlRow& r) { list.push_back(groupFrom(r, withSelfCreated)); });
  for (ADTIMGroup& g : list) g.m_arrMember = sqliteADO::queryAllContactFromDBWith(g.m_strGroupId);
  return list;
}

std::vector<ADT_JoinedFriendInfo> friends(SqliteDataManager& db, std::string_view sql, const SqlValues& values) {
  std::vector<ADT_JoinedFriendInfo> list;
  db.query(sql, values, [&](const SqlRow& r) { list.push_back(friendFrom(r)); });
  return list;
}

std::vector<MyClassListDTO> classes(SqliteDataManager& db, std::string_view sql, const SqlValues& values,
                                    bool withTaskid) {
  std::vector<MyClassListDTO> list;
  // A query that fails part way gives an empty list and drops the rows read so far, whereas
  // groups() and friends() return whatever they have collected.
  if (!db.query(sql, values, [&](const SqlRow& r) { list.push_back(classFrom(r, withTaskid)); })) return {};
  return list;
}

// The last (or first) value of a one-column query.
std::optional<std::string> lastText(SqliteDataManager& db, std::string_view sql, const SqlValues& values) {
  // Each row overwrites the one before, so with duplicates the last row read wins. The result
  // stays empty only when there was no row at all, and callers use that to try a second table or
  // user type.
  std::optional<std::string> value;
  db.query(sql, values, [&](const SqlRow& r) { value = r.text(0); });
  return value;
}

std::optional<std::string> firstText(SqliteDataManager& db, std::string_view sql, const SqlValues& values) {
  std::optional<std::string> value;
  db.query(sql, values, [&](const SqlRow& r) {
    // Later rows are still read but no longer change the value, so the first row wins.
    if (!value) value = r.text(0);
  });
  return value;
}

// The order must match the column list in the three class inserts, where the owner comes eighth,
// before taskid. The owner is a parameter because the managed and joined tables use loginIdText
// while userAllClassRoomTable uses remoteIdText.
SqlValues classValues(const MyClassListDTO& c, const std::string& owner) {
  return {orNull(c.classNameStr), orNull(c.schoolNameStr), orNull(c.classLevelStr), orNull(c.classroomIdStr),
          orNull(c.classImageUrl),  orNull(c.classNumberStr), orNull(c.schoolIdStr),   owner,
          orNull(c.taskid)};
}

// A class search: every class of the signed-in user for a blank text, else the
// owner's classes whose name, school or level contains the text.
std::vector<MyClassListDTO> searchClasses(const std::string& table, const sqliteADO::Text& text,
                                          const sqliteADO::Text& userId) {
  // A table name cannot be a bound parameter, so it is joined into the SQL; both callers pass a
  // fixed name. The search text itself goes in only as a bound value, and new callers should keep
  // to that split.
  return store::run(std::vector<MyClassListDTO>(), [&](SqliteDataManager& db) {
    if (isBlank(text)) {
      // For a blank text the userId argument is ignored and the signed-in user's id is used.
      return classes(db, "SELECT * FROM " + table + " WHERE userId = ?", {store::loginIdText()}, true);
    }
    // One pattern is bound three times, once per column. The brackets around the OR terms in the
    // statement are needed: AND binds tighter, so without them the owner test would apply to
    // classLevel alone and other owners' classes would match by name or school.
    const std::string pattern = containsPattern(*text);
    return classes(db,
                   "SELECT * FROM " + table +
                       " WHERE (className LIKE ? ESCAPE '\\' OR schoolName LIKE ? ESCAPE '\\' OR classLevel LIKE ? "
                       "ESCAPE '\\') AND userId = ?",
                   {pattern, pattern, pattern, orNull(userId)}, true);
  });
}

}  // namespace

// --- Groups and members ----------------------------------------------------------------

bool sqliteADO::clearContactTable() {
  // The second delete runs only if the first succeeded, and the result is true only when both did.
  // The owner id is read once so that both statements work on the same account.
  return store::run(false, [&](SqliteDataManager& db) {
    std::int64_t owner = store::loginId();
    return db.execute("delete from contactGroupTable where loginUserId = ?", {owner}) &&
           db.execute("delete from contactGroupMemeberTable where loginUserId = ?", {owner});
  });
}

// Stores the group's own columns under the signed-in user. The entries in m_arrMember are not
// written; members get into the database through saveContactToDB. The 20 values must stay in the
// order of the 20 column names.
bool sqliteADO::saveGroupToDB(const ADTIMGroup& g) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute(
        "INSERT INTO contactGroupTable (groupId, groupName, count, createrId, createrName, createrType, totalCourses, "
        "classDesc, createrTime, childAge, childGrade, childId, childSex, childName, loginUserId, state, schoolName, "
        "classPicture, childPicture, isSelfCreateGroup) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        {g.m_strGroupId, g.m_strGroupName, g.m_strCount, g.m_strCreaterId, g.m_strCreaterName, g.m_strCreaterType,
         g.m_strTotalCourses, g.m_strClassDesc, g.m_strCreaterTime, g.m_strChildAge, g.m_strChildGrade, g.m_strChildId,
         g.m_strChildSex, g.m_strChildName, store::loginId(), g.m_strState, g.m_strSchoolName, g.m_strClassPicture,
         g.m_strChildPicture, std::int64_t{g.isSelfCreateGroup ? 1 : 0}});
  });
}

bool sqliteADO::saveContactToDB(const kit::Json& members, std::int32_t withGroupID) {
  // Anything but a non-empty array is refused before the database is touched. Past this point the
  // method returns true, so the result says that there was a list to save and not how many rows
  // went in.
  if (!members.is_array() || members.empty()) return false;
  store::run(false, [&](SqliteDataManager& db) {
    // The owner and the picture address are fetched once, before the loop, so that all rows of the
    // batch carry the same values.
    std::int64_t owner = store::loginId();
    std::string pictures = store::classServerAddress();
    // One transaction for speed; each insert still stands on its own.
    return db.transaction([&] {
      for (const kit::Json& member : members) {
        // An entry that is not a dictionary has no keys to read and is passed over without ending
        // the batch.
        if (!member.is_object()) continue;
        auto type = member.find("type");
        // Members of type "2" are left out of the table. The type is compared as printed text, and
        // an entry whose type is missing or null is still saved.
        if (type != member.end() && !type->is_null() && description::text(*type) == "2") continue;
        db.execute(
            "INSERT INTO contactGroupMemeberTable (groupId, userId, name, type, childid, loginUserId, childPicture) "
            "VALUES (?,?,?,?,?,?,?)",
            {std::to_string(withGroupID), valueText(member, "id"), valueText(member, "childName"),
             valueText(member, "type"), valueText(member, "childid"), owner,
             pictures + valueText(member, "childPicture")});
      }
      // The results of the inserts are deliberately not combined here: returning false for one
      // refused row would give up the whole batch.
      return true;
    });
  });
  return true;
}

// Changes the name only, and only in the signed-in user's own row, since the same group id may
// also be stored for another account on the device.
bool sqliteADO::updateGroupName(const ADTIMGroup& g) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute("UPDATE 'contactGroupTable' SET groupName = ? WHERE groupId=? and loginUserId = ?",
                      {g.m_strGroupName, g.m_strGroupId, store::loginId()});
  });
}

bool sqliteADO::deleteGroupWith(const std::string& groupId) {
  // The members go with their group: left behind they would show in a later group
  // of the same id and in the lookups by user id.
  return store::run(false, [&](SqliteDataManager& db) {
    std::int64_t owner = store::loginId();
    return db.transaction([&] {
      // The group table is matched with the id as text, the member table with the id passed
      // through longLongValue, just as queryAllContactFromDBWith looks members up. Both deletes
      // share a transaction, so a failure of the second does not leave members without their
      // group.
      return db.execute("DELETE FROM contactGroupTable WHERE groupId=? and loginUserId = ?", {groupId, owner}) &&
             db.execute("DELETE FROM contactGroupMemeberTable WHERE groupId = ? and loginUserId = ?",
                        {storetext::longLongValue(groupId), owner});
    });
  });
}

// Removes the members and keeps the group row, which suits reloading a group's members. To remove
// both, use deleteGroupWith.
bool sqliteADO::clearContactTableWithGroupId(std::int64_t groupId) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute("delete from contactGroupMemeberTable where loginUserId = ? and groupId=?",
                      {store::loginId(), groupId});
  });
}

// The counterpart of clearContactTableWithGroupId: the group row goes and its members stay in
// their table.
bool sqliteADO::clearGroupTableWithGroupId(std::int64_t groupId) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute("delete from contactGroupTable where loginUserId = ? and groupId = ?",
                      {store::loginId(), groupId});
  });
}

std::vector<ADTIMGroup> sqliteADO::queryAllGroupFromDB() {
  return store::run(std::vector<ADTIMGroup>(), [&](SqliteDataManager& db) {
    return groups(db, "SELECT * FROM contactGroupTable where loginUserId = ?", {store::loginId()}, true);
  });
}

// Returns the same rows as queryAllGroupFromDB, one entry per group and not per child, so a child
// in two groups appears twice. The one difference is that isSelfCreateGroup is not read from the
// row.
std::vector<ADTIMGroup> sqliteADO::queryAllChilds() {
  return store::run(std::vector<ADTIMGroup>(), [&](SqliteDataManager& db) {
    return groups(db, "SELECT * FROM contactGroupTable where loginUserId = ?", {store::loginId()}, false);
  });
}

std::optional<ADTIMGroup> sqliteADO::queryGroupWith(const std::string& groupId) {
  return store::run(std::optional<ADTIMGroup>(), [&](SqliteDataManager& db) -> std::optional<ADTIMGroup> {
    std::vector<ADTIMGroup> found =
        groups(db, "SELECT * FROM contactGroupTable where groupId=? and loginUserId = ?", {groupId, store::loginId()},
               true);
    // groups() has already loaded the members of every match; only the first match is handed out.
    if (found.empty()) return std::nullopt;
    return found.front();
  });
}

std::optional<std::vector<ADTIMGroup>> sqliteADO::queryGroupWithCreaterId(std::int64_t createrId,
                                                                          std::int64_t withGroupId) {
  using Result = std::optional<std::vector<ADTIMGroup>>;
  // The result is either empty or a list of exactly one group. Its m_arrMember holds just the
  // creator's own entries in that group, not the full membership that the other group queries
  // load.
  return store::run(Result(), [&](SqliteDataManager& db) -> Result {
    std::int64_t owner = store::loginId();
    std::optional<ADTIMGroup> first;
    db.query("SELECT * FROM contactGroupTable where groupId=? and createrId =? and loginUserId = ?",
             {withGroupId, createrId, owner}, [&](const SqlRow& r) {
               if (!first) first = groupFrom(r, true);
             });
    // The member query below writes through first, so it must not run unless a group was found.
    if (!first) return std::nullopt;
    db.query("select  * from contactGroupMemeberTable where groupId = ? and userId =? and loginUserId = ?",
             {withGroupId, createrId, owner}, [&](const SqlRow& r) { first->m_arrMember.push_back(memberFrom(r)); });
    return std::vector<ADTIMGroup>{*first};
  });
}

// A group without stored members and an unknown group id both give an empty list. groups() calls
// this once for each group it has read.
std::vector<ADTIMContacter> sqliteADO::queryAllContactFromDBWith(const std::string& groupId) {
  return store::run(std::vector<ADTIMContacter>(), [&](SqliteDataManager& db) {
    std::vector<ADTIMContacter> list;
    db.query("select  * from contactGroupMemeberTable where groupId = ? and loginUserId = ?",
             {storetext::longLongValue(groupId), store::loginId()},
             [&](const SqlRow& r) { list.push_back(memberFrom(r)); });
    return list;
  });
}

std::optional<ADTIMContacter> sqliteADO::queryChaterWithUserId(const std::string& userId) {
  return store::run(std::optional<ADTIMContacter>(), [&](SqliteDataManager& db) {
    std::optional<ADTIMContacter> first;
    db.query("SELECT * FROM contactGroupMemeberTable where  userId = ? and loginUserId = ?", {userId, store::loginId()},
             [&](const SqlRow& r) {
               // A user can be a member of several groups and then has several rows. The first one
               // read is kept, so the m_strGroupId in the result is just one of those groups.
               if (!first) first = memberFrom(r);
             });
    return first;
  });
}

// Empty when the user has no such group. If the id is stored more than once, the name from the
// last row read is returned.
std::optional<std::string> sqliteADO::nameOfGroup(const std::string& groupId) {
  return store::run(std::optional<std::string>(), [&](SqliteDataManager& db) {
    return lastText(db, "SELECT groupName FROM contactGroupTable where  groupId = ? and loginUserId = ?",
                    {groupId, store::loginId()});
  });
}

std::vector<std::string> sqliteADO::queryAlllChildName() {
  return store::run(std::vector<std::string>(), [&](SqliteDataManager& db) {
    std::vector<std::string> names;
    // DISTINCT folds the rows of a child who is in several groups: three groups for two children
    // give two names.
    db.query("SELECT DISTINCT childName FROM contactGroupTable where loginUserId = ?", {store::loginId()},
             [&](const SqlRow& r) { names.push_back(r.text(0)); });
    return names;
  });
}

bool sqliteADO::isExistedGroupWith(const std::string& groupId) {
  return store::run(false, [&](SqliteDataManager& db) {
    bool found = false;
    // A row counts only when its id reads as a non-zero number, so a group id of "0" or one
    // without leading digits is reported as not existing. Once found is true, later rows cannot
    // reset it.
    db.query("SELECT groupId FROM contactGroupTable where loginUserId = ? and groupId = ?", {store::loginId(), groupId},
             [&](const SqlRow& r) { found = found || r.int64(0) != 0; });
    return found;
  });
}

bool sqliteADO::isNeedQueryContactsAndGroupData() {
  return store::run(false, [&](SqliteDataManager& db) {
    std::int64_t owner = store::loginId();
    // True only when both tables hold nothing for this user; a single group or a single member is
    // enough to make it false.
    return !db.exists("SELECT * FROM contactGroupTable where loginUserId = ?", {owner}) &&
           !db.exists("SELECT * FROM contactGroupMemeberTable where loginUserId = ?", {owner});
  });
}

std::int32_t sqliteADO::numOfGroupMember(const std::string& groupId) {
  return store::run(0, [&](SqliteDataManager& db) {
    std::int32_t members = 0;
    db.query("SELECT membersCount FROM contactGroupTable where groupId = ? and loginUserId = ?",
             {groupId, store::loginId()}, [&](const SqlRow& r) { members = r.int32(0); });
    return members;
  });
}

// --- Friends ----------------------------------------------------------------------------

bool sqliteADO::saveFriendInfoToDB(const ADT_JoinedFriendInfo& f) {
  return store::run(false, [&](SqliteDataManager& db) {
    // Quotes in the nickname are marked on the way in and unmarked by friendFrom and
    // queryFriendNameWithFriendId. Another write path to friendName, such as replaceFriendTable,
    // has to mark them as well, or the two directions no longer match.
    return db.execute(
        "INSERT INTO friendTable (friendName, friendPhone, avatar, friendId, firstChar, userId, userType, "
        "userTureName) VALUES (?,?,?,?,?,?,?,?)",
        {storetext::markQuotes(orNull(f.m_strNickName)), orNull(f.m_strFriendPhone), orNull(f.m_strHeadUrl),
         orNull(f.m_strFriendId), orNull(f.m_strFirstChar), store::loginIdText(), orNull(f.usertype),
         orNull(f.userTureName)});
  });
}

bool sqliteADO::deleteFriendTable() {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute("DELETE FROM friendTable WHERE userId = ?", {store::loginIdText()});
  });
}

bool sqliteADO::replaceFriendTable(const std::vector<ADT_JoinedFriendInfo>& list) {
  return store::run(false, [&](SqliteDataManager& db) {
    // Declared before the id is read and alive until the lambda returns, so it spans the whole
    // replacement. Keep it ahead of the next line.
    store::OwnerPin owner;
    const std::string me = store::loginIdText();
    // Only the signed-in user's friends are replaced: another account's on this
    // device stay for when it signs in again (D6).
    return db.transaction([&] {
      // The old rows go first, inside the same transaction as the inserts. With an empty list
      // nothing follows the delete, so the user ends up with no friends and the result is true.
      if (!db.execute("DELETE FROM friendTable WHERE userId = ?", {me})) return false;
      for (const ADT_JoinedFriendInfo& f : list) {
        if (!db.execute("INSERT INTO friendTable (friendName, friendPhone, avatar, friendId, firstChar, userId, "
                        "userType, userTureName) VALUES (?,?,?,?,?,?,?,?)",
                        {storetext::markQuotes(orNull(f.m_strNickName)), orNull(f.m_strFriendPhone),
                         orNull(f.m_strHeadUrl), orNull(f.m_strFriendId), orNull(f.m_strFirstChar), me,
                         orNull(f.usertype), orNull(f.userTureName)})) {
          // One failed insert gives up the whole replacement, so the caller gets either the full
          // new list or a failure, not a part of the list.
          return false;
        }
      }
      return true;
    });
  });
}

bool sqliteADO::deleteFriendInfoWithFriendId(const std::string& friendId) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute("DELETE FROM friendTable WHERE userId = ? AND friendId = ?", {store::loginIdText(), friendId});
  });
}

// Removes every friend of one user type at once and leaves the user's friends of other types
// alone.
bool sqliteADO::deleteMyFriendInfoWithUseType(const std::string& userType) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute("DELETE FROM friendTable WHERE userId = ? AND userType = ?", {store::loginIdText(), userType});
  });
}

std::vector<ADT_JoinedFriendInfo> sqliteADO::queryFriendInfoFromFriendTable() {
  return store::run(std::vector<ADT_JoinedFriendInfo>(), [&](SqliteDataManager& db) {
    // Friends are looked up here by remoteIdText, while the save methods write loginIdText. A
    // saved friend is found only as long as both give the same id for the signed-in user.
    return friends(db, "SELECT * FROM friendTable WHERE userId = ?", {store::remoteIdText()});
  });
}

ADT_JoinedFriendInfo sqliteADO::querySomeoneFriendInfoFromFriendTable(const std::string& friendId) {
  return store::run(ADT_JoinedFriendInfo(), [&](SqliteDataManager& db) {
    std::vector<ADT_JoinedFriendInfo> found =
        friends(db, "SELECT * FROM friendTable WHERE userId = ? AND friendId = ?", {store::remoteIdText(), friendId});
    // A friend who is not stored comes back as an empty ADT_JoinedFriendInfo, so callers have to
    // look at its fields or ask isExistFriendInfoWithFriendId first. With duplicate rows the last
    // one read wins.
    return found.empty() ? ADT_JoinedFriendInfo() : found.back();
  });
}

// Chat ids may carry a prefix that friendTable does not store: "1062_123" is looked up as "123",
// and a plain "123" passes through unchanged.
ADT_JoinedFriendInfo sqliteADO::querySomeoneFriendInfoFromFriendTableForChat(const std::string& id) {
  return querySomeoneFriendInfoFromFriendTable(afterLastUnderscore(id));
}

bool sqliteADO::isExistFriendInfoWithFriendId(const std::string& friendId) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.exists("SELECT * FROM friendTable WHERE userId = ? AND friendId = ?", {store::remoteIdText(), friendId});
  });
}

std::optional<std::string> sqliteADO::queryFriendHeadImageUrl(const Text& friendId, const Text& userId) {
  return store::run(std::optional<std::string>(), [&](SqliteDataManager& db) {
    // With a blank friendId the userId argument is not used, and the picture comes from the last
    // row of the signed-in user's whole list. An empty result can mean that there is no such
    // friend or that the friend has no picture address.
    std::vector<ADT_JoinedFriendInfo> found =
        isBlank(friendId)
            ? friends(db, "SELECT * FROM friendTable WHERE userId = ?", {store::remoteIdText()})
            : friends(db, "SELECT * FROM friendTable WHERE friendId = ? AND userId = ?", {*friendId, orNull(userId)});
    return found.empty() ? std::nullopt : found.back().m_strHeadUrl;
  });
}

std::optional<std::string> sqliteADO::queryFriendNameWithFriendId(const Text& friendId, const Text& userId) {
  if (isBlank(friendId) || isBlank(userId)) return std::nullopt;
  return store::run(std::optional<std::string>(), [&](SqliteDataManager& db) {
    // The same person can be stored under two user types. Type '1' is asked first and '2' only
    // when that gave no row, so a friend stored under both gets the name from type '1'. Rows of
    // any other type are not considered.
    std::optional<std::string> name = lastText(
        db, "SELECT friendName FROM friendTable WHERE friendId = ? AND userId = ? AND userType = '1'", {*friendId, *userId});
    if (!name) {
      name = lastText(db, "SELECT friendName FROM friendTable WHERE friendId = ? AND userId = ? AND userType = '2'",
                      {*friendId, *userId});
    }
    // lastText returns the raw column and bypasses friendFrom, so the quote marks have to be
    // undone here.
    if (name) name = storetext::unmarkQuotes(*name);
    return name;
  });
}

std::vector<std::vector<ADT_JoinedFriendInfo>> sqliteADO::queryFriendWithNameOrFriendPhone(const Text& text,
                                                                                         const Text& userId) {
  using Groups = std::vector<std::vector<ADT_JoinedFriendInfo>>;
  std::vector<ADT_JoinedFriendInfo> found = store::run(std::vector<ADT_JoinedFriendInfo>(), [&](SqliteDataManager& db) {
    if (isBlank(text)) {
      // A blank text lists all friends of the signed-in user and ignores the userId argument.
      return friends(db, "SELECT * FROM friendTable WHERE userId = ? ORDER BY friendName", {store::loginIdText()});
    }
    const std::string pattern = containsPattern(*text);
    return friends(db,
                   "SELECT * FROM friendTable WHERE (friendName LIKE ? ESCAPE '\\' OR friendPhone LIKE ? ESCAPE '\\') "
                   "AND userId = ? ORDER BY friendName",
                   {pattern, pattern, orNull(userId)});
  });
  // One group per index letter, each friend in the order read; the first friend of
  // a letter starts its group.
  Groups grouped;
  // Each pass starts a group with the first friend not yet placed and pulls in the later ones with
  // the same letter. For friends with letters A, B, A the first pass takes friends 1 and 3 and
  // marks friend 3, the second takes friend 2, and the third skips friend 3: two groups, A with
  // two friends and B with one. The references into found stay valid because it is not resized
  // here.
  for (std::size_t i = 0; i < found.size(); ++i) {
    ADT_JoinedFriendInfo& first = found[i];
    if (first.m_isSearch) continue;
    std::string letter = sortByFirstChat::indexLetter(first.m_strNickName.value_or(""));
    // Must be set before the group is made below, because the group takes a copy of the friend.
    first.m_strFirstChar = letter;
    std::vector<ADT_JoinedFriendInfo> group{first};
    for (std::size_t j = i + 1; j < found.size(); ++j) {
      ADT_JoinedFriendInfo& other = found[j];
      if (other.m_isSearch) continue;
      other.m_strFirstChar = sortByFirstChat::indexLetter(other.m_strNickName.value_or(""));
      if (other.m_strFirstChar == letter) {
        // Keeps a later outer pass from starting a second group with this friend. It is set before
        // the copy, so in the result every friend but the first of a group carries m_isSearch as
        // true.
        other.m_isSearch = true;
        group.push_back(other);
      }
    }
    grouped.push_back(std::move(group));
  }
  // Up to here the groups stand in the order in which their letters first turned up in the query;
  // their final order is left to sortedFriendArray.
  return sortByFirstChat::sortedFriendArray(std::move(grouped));
}

// --- Classes ----------------------------------------------------------------------------

bool sqliteADO::saveMyManageClassInfoToDB(const MyClassListDTO& info) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute(
        "INSERT INTO myManageClassTable (className, schoolName, classLevel, classroomId, avatar, classNumber, "
        "schoolId, userId, taskid) VALUES (?,?,?,?,?,?,?,?,?)",
        classValues(info, store::loginIdText()));
  });
}

bool sqliteADO::saveMyJoinedClassInfoToDB(const MyClassListDTO& info) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute(
        "INSERT INTO myJoinedClassTable (className, schoolName, classLevel, classroomId, avatar, classNumber, "
        "schoolId, userId, taskid) VALUES (?,?,?,?,?,?,?,?,?)",
        classValues(info, store::loginIdText()));
  });
}

// Rows of userAllClassRoomTable are owned by remoteIdText in the save, the delete and the lookup
// by task, unlike the managed and joined tables with loginIdText. Mixing the two ids would make
// rows impossible to find or to clear.
bool sqliteADO::saveUserAllClassInfoToDB(const MyClassListDTO& info) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute(
        "INSERT INTO userAllClassRoomTable (className, schoolName, classLevel, classroomId, avatar, classNumber, "
        "schoolId, userId, taskid) VALUES (?,?,?,?,?,?,?,?,?)",
        classValues(info, store::remoteIdText()));
  });
}

bool sqliteADO::deleteMymanageClassTable() {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute("DELETE FROM myManageClassTable WHERE userId = ?", {store::loginIdText()});
  });
}

bool sqliteADO::deleteMyjoinedClassTable() {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute("DELETE FROM myJoinedClassTable WHERE userId = ?", {store::loginIdText()});
  });
}

bool sqliteADO::deleteUserAllClassTable() {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute("DELETE FROM userAllClassRoomTable WHERE userId = ?", {store::remoteIdText()});
  });
}

std::vector<MyClassListDTO> sqliteADO::queryMyManageClassWithNameSchoolNameOrClassLevel(const Text& text,
                                                                                       const Text& userId) {
  return searchClasses("myManageClassTable", text, userId);
}

std::vector<MyClassListDTO> sqliteADO::queryMyjoinedClassWithNameSchoolNameOrClassLevel(const Text& text,
                                                                                       const Text& userId) {
  return searchClasses("myJoinedClassTable", text, userId);
}

std::optional<std::string> sqliteADO::queryClassNameWithTaskid(const Text& taskid) {
  if (isBlank(taskid)) return std::nullopt;
  return store::run(std::optional<std::string>(), [&](SqliteDataManager& db) {
    std::string owner = store::loginIdText();
    // Managed classes are asked before joined ones, so if both tables hold the task id, the
    // managed class gives the name.
    std::optional<std::string> name =
        lastText(db, "SELECT className FROM myManageClassTable WHERE taskid = ? AND userId = ?", {*taskid, owner});
    if (!name) {
      name = lastText(db, "SELECT className FROM myJoinedClassTable WHERE taskid = ? AND userId = ?", {*taskid, owner});
    }
    return name;
  });
}

// Lists the classes of any given user, not just the signed-in one. The taskid of each entry is
// left unset; queryUserAllClassListWithTaskId is the lookup that fills it in.
std::vector<MyClassListDTO> sqliteADO::queryUserAllClassListWithUserId(const Text& userId) {
  if (isBlank(userId)) return {};
  return store::run(std::vector<MyClassListDTO>(), [&](SqliteDataManager& db) {
    return classes(db, "SELECT * FROM userAllClassRoomTable WHERE userId = ?", {*userId}, false);
  });
}

std::optional<MyClassListDTO> sqliteADO::queryUserAllClassListWithTaskId(const std::string& taskId) {
  return store::run(std::optional<MyClassListDTO>(), [&](SqliteDataManager& db) -> std::optional<MyClassListDTO> {
    std::vector<MyClassListDTO> found = classes(
        db, "SELECT * FROM userAllClassRoomTable WHERE taskid = ? AND userId = ?", {taskId, store::remoteIdText()}, true);
    if (found.empty()) return std::nullopt;
    return found.front();
  });
}

// An empty string stands for a blank argument, for no match and for a stored classroom id that is
// itself empty; the caller cannot tell them apart.
std::string sqliteADO::queryUserAllClassWithTaskId(const Text& taskId, const Text& userId) {
  if (isBlank(taskId) || isBlank(userId)) return {};
  return store::run(std::string(), [&](SqliteDataManager& db) {
    return lastText(db, "SELECT classroomId FROM userAllClassRoomTable WHERE taskid = ? AND userId = ?",
                    {*taskId, *userId})
        .value_or(std::string());
  });
}

std::optional<MyClassListDTO> sqliteADO::queryUserSomeoneClassroomWithUserId(const Text& userId,
                                                                             const std::string& classroomId) {
  if (isBlank(userId)) return std::nullopt;
  return store::run(std::optional<MyClassListDTO>(), [&](SqliteDataManager& db) {
    std::vector<MyClassListDTO> found = classes(
        db, "SELECT * FROM userAllClassRoomTable WHERE userId = ? AND classroomId = ?", {*userId, classroomId}, false);
    // An empty optional comes only from a blank userId above. When the query finds no such
    // classroom, the result does hold a value, namely an empty MyClassListDTO, so testing the
    // optional alone does not show that a class was found.
    return std::optional<MyClassListDTO>(found.empty() ? MyClassListDTO() : found.back());
  });
}

// --- Class members ------------------------------------------------------------------------

bool sqliteADO::saveClassMembers(const AddFriendListDTO& m) {
  return store::run(false, [&](SqliteDataManager& db) {
    std::string key = orNull(m.index);
    // Inserts or updates by onlyID, which is taken from the member's index. For a known key only
    // avatar and nickname are refreshed; role, audit status, user id and classroom keep what the
    // first save stored.
    if (db.exists("SELECT avatar FROM classMembersTable WHERE onlyID = ?", {key})) {
      return db.execute("UPDATE 'classMembersTable' SET avatar = ?, nickname = ? WHERE onlyID = ?",
                        {orNull(m.friendImage), orNull(m.friendName), key});
    }
    std::string userId = orNull(m.friendUserId);
    // For user id "123" the row gets "1062123" in areaCodeAndUserID and "123" in both userId and
    // areaCode_UserID. getMemberInfoWith searches all three columns, so both inserts into this
    // table have to fill them alike.
    return db.execute(
        "INSERT INTO classMembersTable (avatar, nickName, ruf_auditStatus, userId, userRole, areaCodeAndUserID, "
        "areaCode_UserID, classroomID, onlyID) VALUES (?,?,?,?,?,?,?,?,?)",
        {orNull(m.friendImage), orNull(m.friendName), orNull(m.ruf_auditStatus), userId, orNull(m.friendRole),
         "1062" + userId, userId, orNull(m.classroomID), key});
  });
}

bool sqliteADO::replaceClassMembers(const std::string& classroomId, const std::vector<AddFriendListDTO>& members) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.transaction([&] {
      // Clears this classroom alone, so members of other classes stay. An empty member list leaves
      // the class without members and still returns true.
      if (!db.execute("DELETE FROM classMembersTable WHERE classroomID = ?", {classroomId})) return false;
      for (const AddFriendListDTO& m : members) {
        const std::string userId = orNull(m.friendUserId);
        // The row takes the classroomId argument and not the member's own classroomID, so every
        // new row belongs to the class just cleared and the next replacement will find it. Unlike
        // saveClassMembers, there is no lookup by onlyID first.
        if (!db.execute("INSERT INTO classMembersTable (avatar, nickName, ruf_auditStatus, userId, userRole, "
                        "areaCodeAndUserID, areaCode_UserID, classroomID, onlyID) VALUES (?,?,?,?,?,?,?,?,?)",
                        {orNull(m.friendImage), orNull(m.friendName), orNull(m.ruf_auditStatus), userId,
                         orNull(m.friendRole), "1062" + userId, userId, classroomId, orNull(m.index)})) {
          return false;
        }
      }
      return true;
    });
  });
}

// Someone in several classes has several rows here; the avatar of the first one read is returned.
// No classroom or account is taken into account.
std::optional<std::string> sqliteADO::getAvatarByClassMemberId(const std::string& userId) {
  return store::run(std::optional<std::string>(), [&](SqliteDataManager& db) {
    return firstText(db, "SELECT avatar FROM classMembersTable WHERE userId = ?", {userId});
  });
}

std::optional<std::string> sqliteADO::getNickNameByClassMemberId(const std::string& userId) {
  return store::run(std::optional<std::string>(), [&](SqliteDataManager& db) {
    return firstText(db, "SELECT nickName FROM classMembersTable WHERE userId = ?", {userId});
  });
}

std::vector<AddFriendListDTO> sqliteADO::getMemberInfoWith(const std::string& id) {
  return store::run(std::vector<AddFriendListDTO>(), [&](SqliteDataManager& db) {
    // "1062_123" is cut to "123" and matches userId, while "1062123" has no underscore, stays
    // whole and matches areaCodeAndUserID. A member of several classes comes back once per row.
    std::string userId = afterLastUnderscore(id);
    std::vector<AddFriendListDTO> list;
    db.query("SELECT * FROM classMembersTable WHERE userId = ? OR areaCodeAndUserID = ? OR areaCode_UserID = ?",
             {userId, userId, userId}, [&](const SqlRow& r) { list.push_back(classMemberFrom(r)); });
    return list;
  });
}

// --- Composer recipients ----------------------------------------------------------------

bool sqliteADO::saveHomeAndSchoolSendInfo(const HomeAndSchoolSendInfoDTO& i) {
  // Adds a row without removing an earlier one of the same sendType. To replace the stored
  // recipients, call deleteHomeAndSchoolSendInfoTable for that type first.
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute(
        "INSERT INTO homeAndSchoolSendInfoTable (userIds, userNames, classroomIds, classroomNames, groupTypeIds, "
        "userGroupTypes, groupTypes, sendType, subjectiveName, subjectiveId, userId) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
        {orNull(i.userIds), orNull(i.userNames), orNull(i.classroomIds), orNull(i.classroomNames),
         orNull(i.groupTypeIds), orNull(i.userGroupTypes), orNull(i.groupTypes), orNull(i.sendType),
         orNull(i.subjectiveName), orNull(i.subjectiveId), store::loginIdText()});
  });
}

HomeAndSchoolSendInfoDTO sqliteADO::queryHomeAndSchoolSendInfo(const std::string& sendType) {
  return store::run(HomeAndSchoolSendInfoDTO(), [&](SqliteDataManager& db) {
    HomeAndSchoolSendInfoDTO info;
    // Every row overwrites all the fields, so the last row read wins as a whole and values from
    // two saves do not mix. Positions follow the insert list of saveHomeAndSchoolSendInfo from 0,
    // without the owner at 10. When nothing is stored, the result is an empty object.
    db.query("SELECT * FROM homeAndSchoolSendInfoTable WHERE userId = ? AND sendType = ?",
             {store::loginIdText(), sendType}, [&](const SqlRow& r) {
               info.userIds = r.text(0);
               info.userNames = r.text(1);
               info.classroomIds = r.text(2);
               info.classroomNames = r.text(3);
               info.groupTypeIds = r.text(4);
               info.userGroupTypes = r.text(5);
               info.groupTypes = r.text(6);
               info.sendType = r.text(7);
               info.subjectiveName = r.text(8);
               info.subjectiveId = r.text(9);
             });
    return info;
  });
}

// Forgets the recipients of one sendType for the signed-in user; those kept for other types
// remain.
bool sqliteADO::deleteHomeAndSchoolSendInfoTable(const std::string& sendType) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute("DELETE FROM homeAndSchoolSendInfoTable WHERE userId = ? AND sendType = ?",
                      {store::loginIdText(), sendType});
  });
}

}  // namespace hl
