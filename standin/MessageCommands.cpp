/*
 * Keeps the messages between teachers, parents and school staff in the store and answers the
 * commands that send, list, read, vote on and delete them. The hs handlers check the caller's
 * rights and the parameters first; the two send handlers then pass an Outgoing to
 * messages::deliver, which writes one message row, its attachments and vote options, and one
 * delivery row per recipient and child. Lists, details and marks work on those rows: a delivery
 * holds a recipient's read, replied and deleted flags, while the message row holds the sender's
 * own deleted flag. messages::prepare must have created the tables before the handlers run.
 */
#include "standin/MessageCommands.h"

#include <cctype>
#include <ctime>
#include <set>
#include <string>

#include "kit/foundation/Config.h"
#include "kit/foundation/Text.h"
#include "standin/CatalogueReplies.h"
#include "standin/Directory.h"
#include "standin/LoginAccounts.h"
#include "standin/Platform.h"
#include "standin/PushCommands.h"

namespace standin {
namespace {

using replies::isDigits;
using replies::list;
using replies::refusal;
using replies::requiring;
using replies::success;

// A message the caller may not see is refused with the same text as one that does not exist, so
// the answer does not tell the two apart.
const char* const kHsNoMessage = "消息不存在";
const char* const kHsTouristRefused = "游客不能进行此操作";
const char* const kHsTeachersOnly = "只有教师可以发送消息";

// --- Small helpers ---------------------------------------------------------------------

// A month "yyyyMM".
bool hsIsMonth(const std::string& text) {
  // The length is tested first so that the month's two characters exist. Comparing them as text is
  // enough because both sides are two digits: "00" sorts before "01" and "13" after "12", so both
  // are refused.
  return text.size() == 6 && isDigits(text) && text.substr(4, 2) >= "01" && text.substr(4, 2) <= "12";
}

// A timed send's time "yyyy-MM-dd HH:mm".
bool hsIsTiming(const std::string& t) {
  // The length test comes first and keeps the fixed positions below inside the string. The exact
  // shape matters because deliver appends ":00" to this text, and the result is later compared as
  // text with the current time.
  if (t.size() != 16 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':') return false;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u, 12u, 14u, 15u}) {
    if (t[i] < '0' || t[i] > '9') return false;
  }
  return true;
}

// The parts of a list joined with "," (no blanks); empty parts dropped.
std::vector<std::string> hsSplit(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The start can equal the size after a trailing comma: for "2,3," the last round finds no comma,
  // takes an empty part, drops it and leaves the loop. The start goes no further than the size, so
  // substr does not throw.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!part.empty()) out.push_back(part);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// The comma depends on whether anything has been written yet, not on the position. Empty parts at
// the front therefore leave no comma, as {"", "a"} gives "a", while one in the middle does, as
// {"a", "", "b"} gives "a,,b".
std::string hsJoin(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ",") + p;
  return out;
}

// Kinds of a request: decimal codes joined by ",".
std::optional<std::vector<std::string>> hsKinds(const std::string& text) {
  std::vector<std::string> kinds = hsSplit(text);
  // At least one kind is required, which gives the IN list built by hsPlaceholders a value. The
  // text "2,3,,14" yields three kinds, since hsSplit drops the empty part; eleven kinds, or a code
  // of four digits, refuse the whole request.
  if (kinds.empty() || kinds.size() > 10) return std::nullopt;
  for (const std::string& k : kinds) {
    if (!isDigits(k) || k.size() > 3) return std::nullopt;
  }
  return kinds;
}

// "(?, ?, ...)" for n bound values.
std::string hsPlaceholders(std::size_t n) {
  // For n = 3 this gives "(?, ?, ?)". Just the marks go into the SQL text; the caller must bind
  // exactly n values at the same place in its parameter list, or the later ones shift.
  std::string out = "(";
  for (std::size_t i = 0; i < n; ++i) out += i ? ", ?" : "?";
  return out + ")";
}

// Short form for reading a row's column as text; the comparisons in this code, such as those with
// "1" for a flag, rely on getting text even from INTEGER columns.
std::string hsText(const kit::Json& row, const char* key) { return directory::text(row, key); }

// A kept upload's address ("/upload/message?...") on the content server as it
// listens now; any other address unchanged.
std::string hsAbsolute(const std::string& url) {
  // Uploads are turned into full addresses when they are answered, with the host and port from the
  // configuration at that moment. An empty host or the listen-on-all wildcard is not something a
  // client can connect to, so the loopback address takes its place.
  if (!url.starts_with(messages::kUploadPath)) return url;
  const kit::Config& config = kit::Config::shared();
  std::string host = config.string("servers.content.host");
  if (host.empty() || host == "0.0.0.0") host = "127.0.0.1";
  return "http://" + host + ":" + std::to_string(config.integer("servers.content.port")) + url;
}

// --- Who the caller is -------------------------------------------------------------------

bool hsIsTeacher(StandinStore& store, const std::string& userId) {
  // An id with no user counts as not a teacher, so callers need no separate check for a missing
  // account.
  auto user = directory::userById(store, userId);
  return user && user->value("type", "") == directory::kTeacherType;
}

// The key is spelled "orgin" in the profile that loginProfile builds, so the same spelling must be
// used here. A user without a profile row gets "0" there and is therefore no tourist.
bool hsIsTourist(StandinStore& store, const std::string& userId) {
  return accounts::loginProfile(store, userId).value("orgin", "0") == "1";
}

// Joins two sources: classes the user has joined as a teacher and classes the user manages, even
// without a member row. The cast gives both halves text ids, so UNION merges a class found in
// both. The set is ordered as text, which puts "10" before "2", and group lists follow that order.
std::set<std::string> hsTeacherClasses(StandinStore& store, const std::string& userId) {
  std::set<std::string> out;
  for (auto& row : store.query(
           "SELECT classroomId AS id FROM standin_class_members WHERE userId = ? AND state = 'joined' AND type = ? "
           "UNION SELECT CAST(id AS TEXT) AS id FROM standin_classrooms WHERE managerId = ?",
           {userId, directory::kTeacherType, userId})) {
    out.insert(hsText(row, "id"));
  }
  return out;
}

// (parent, child name) of each joined parent of a class.
std::vector<std::pair<std::string, std::string>> hsClassParents(StandinStore& store, const std::string& classroomId) {
  // The result has one pair per member row, so a parent with two children in the class appears
  // twice. Callers that want people and not children must remove the repeats themselves, as the
  // group lists do with a set.
  std::vector<std::pair<std::string, std::string>> out;
  for (auto& row : store.query(
           "SELECT userId, childName FROM standin_class_members WHERE classroomId = ? AND state = 'joined' AND type = ? "
           "ORDER BY id",
           {classroomId, directory::kParentType})) {
    out.emplace_back(hsText(row, "userId"), hsText(row, "childName"));
  }
  return out;
}

// Member rows hold a child's name, not its id, so the id is looked up through the parent. If two
// children of one parent share a name, the lowest id is taken; if none matches, the empty text
// stands for a delivery without a child.
std::string hsChildId(StandinStore& store, const std::string& parentId, const std::string& childName) {
  auto rows = store.query("SELECT id FROM standin_children WHERE parentId = ? AND name = ? ORDER BY id LIMIT 1",
                          {parentId, childName});
  return rows.empty() ? std::string() : hsText(rows.front(), "id");
}

// School ids double as the ids of the staff groups: hsOfficeGroups hands them out as group_id, and
// hsSendOfficeMessage checks the returned groupIds against this same set.
std::set<std::string> hsSchools(StandinStore& store, const std::string& userId) {
  std::set<std::string> out;
  for (auto& row : store.query("SELECT schoolId FROM standin_school_members WHERE userId = ?", {userId})) {
    out.insert(hsText(row, "schoolId"));
  }
  return out;
}

// Membership alone is not enough, as the join keeps just those members whose account type is
// teacher. The user id is cast because the member table is compared by its text id; ordering by
// the number keeps "2" before "10".
std::vector<std::string> hsSchoolStaff(StandinStore& store, const std::string& schoolId) {
  std::vector<std::string> out;
  for (auto& row : store.query("SELECT m.userId FROM standin_school_members m JOIN standin_users u ON CAST(u.id AS "
                               "TEXT) = m.userId WHERE m.schoolId = ? AND u.type = ? ORDER BY u.id",
                               {schoolId, directory::kTeacherType})) {
    out.push_back(hsText(row, "userId"));
  }
  return out;
}

// Gives the empty text for an unknown user, so a message whose sender cannot be found is still
// listed, with a blank name.
std::string hsUserName(StandinStore& store, const std::string& userId) {
  auto user = directory::userById(store, userId);
  return user ? user->value("nickName", "") : std::string();
}

// A group member as the group lists show one.
kit::Json hsMember(StandinStore& store, const std::string& userId) {
  auto user = directory::userById(store, userId);
  // A missing user becomes a JSON null, which the group handlers test for and leave out, so a
  // stale member row neither shows a blank entry nor adds to the member count.
  if (!user) return nullptr;
  return {{"id", userId},
          {"name", user->value("nickName", "")},
          {"tel", user->value("account", "")},
          {"head_image", user->value("avatar", "")}};
}

// --- Messages ------------------------------------------------------------------------------

std::optional<kit::Json> hsMessage(StandinStore& store, const std::string& id) {
  // The id comes straight from the request, so its form is checked before the query. A malformed
  // id and an unknown one both give nullopt, and the handlers turn both into the same refusal.
  if (!directory::isId(id)) return std::nullopt;
  auto rows = store.query("SELECT * FROM standin_hs_messages WHERE id = ?", {id});
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

// Whether the caller may see the message: its sender, or a recipient it has reached
// (for a parent, through the given child when one is given).
bool hsMayRead(StandinStore& store, const kit::Json& message, const std::string& userId, const std::string& studentId) {
  // The sender is checked before the delivery time, so a teacher can open a timed message that has
  // not gone out yet, while its recipients are told it does not exist until then.
  if (hsText(message, "senderId") == userId) return true;
  // Both times are fixed-width text running from year to second, so comparing them as text gives
  // their order in time. A message due this very second is already readable.
  if (hsText(message, "deliverAt") > directory::localNow()) return false;
  // The child id is bound twice: once to switch the filter off when it is empty, once to match it.
  // Without a child, any undeleted delivery to the caller is enough.
  return !store
              .query("SELECT id FROM standin_hs_deliveries WHERE messageId = ? AND userId = ? AND deleted = 0 AND (? = "
                     "'' OR studentId = ?)",
                     {hsText(message, "id"), userId, studentId, studentId})
              .empty();
}

// The SQL must name its count "n" and take the message id as its one value. The number is returned
// as text, like the other counts in the detail answer.
kit::Json hsCount(StandinStore& store, const std::string& sql, const std::string& id) {
  auto rows = store.query(sql, {id});
  return rows.empty() ? "0" : kit::Json(hsText(rows.front(), "n"));
}

// Builds the full detail answer from the message row and separate queries for attachments, votes
// and deliveries. It makes no access check of its own, so callers must have passed hsMayRead
// first. The child id matters here just for whether a vote has already been cast.
kit::Json hsDetail(StandinStore& store, const kit::Json& m, const std::string& userId, const std::string& studentId) {
  const std::string id = hsText(m, "id");
  const std::string senderId = hsText(m, "senderId");
  auto sender = directory::userById(store, senderId);
  kit::Json attachments = kit::Json::array();
  for (auto& a : store.query("SELECT type, url, voiceTime FROM standin_hs_attachments WHERE messageId = ? ORDER BY id",
                             {id})) {
    attachments.push_back(
        {{"attachmentType", hsText(a, "type")}, {"attachmentUrl", hsAbsolute(hsText(a, "url"))}, {"voiceTime", hsText(a, "voiceTime")}});
  }
  // Voters are gathered under each option in the order they voted, which the table's implicit
  // rowid gives. The count is written ahead of the voter list because the initialiser is evaluated
  // left to right and the list is moved out in its last entry.
  kit::Json votes = kit::Json::array();
  for (auto& o : store.query("SELECT option, content FROM standin_hs_vote_options WHERE messageId = ? ORDER BY id",
                             {id})) {
    kit::Json voters = kit::Json::array();
    for (auto& v : store.query("SELECT userId FROM standin_hs_votes WHERE messageId = ? AND option = ? ORDER BY rowid",
                               {id, hsText(o, "option")})) {
      auto voter = directory::userById(store, hsText(v, "userId"));
      voters.push_back({{"userName", voter ? voter->value("nickName", "") : ""},
                        {"userId", hsText(v, "userId")},
                        {"picture", voter ? voter->value("avatar", "") : ""}});
    }
    votes.push_back({{"voteOption", hsText(o, "option")},
                     {"voteContent", hsText(o, "content")},
                     {"voteNum", std::to_string(voters.size())},
                     {"messageId", id},
                     {"userList", std::move(voters)}});
  }
  // Matches on the exact child, with the same three values that hsVote tests, so a parent who
  // voted for one child is still offered the vote for the other.
  bool voted = !store
                    .query("SELECT option FROM standin_hs_votes WHERE messageId = ? AND userId = ? AND studentId = ?",
                           {id, userId, studentId})
                    .empty();
  // "1" means there is nothing for the caller to vote on: the message has no options, the vote is
  // already cast, or the caller sent it. It has to be worked out here, before the votes are moved
  // into the answer.
  const char* voteStatus = votes.empty() || voted || senderId == userId ? "1" : "0";
  // The counts are per delivery, not per person, and include deliveries the recipient has deleted,
  // so clearing a mailbox does not change them. With five deliveries of which two are read,
  // readNum is "2" and unReadNum "3".
  const char* base = "SELECT COUNT(*) AS n FROM standin_hs_deliveries WHERE messageId = ? AND ";
  // Each delivery counts once under every channel its family is reached through.
  int web = 0, sms = 0, phone = 0;
  // The three totals overlap and need not add up to the number of deliveries. A parent with two
  // children, reached by web and SMS, has two deliveries and so adds 2 to web and 2 to sms.
  for (auto& d : store.query("SELECT userId FROM standin_hs_deliveries WHERE messageId = ? ORDER BY id", {id})) {
    const messages::Channels c = messages::familyChannels(store, hsText(d, "userId"));
    web += c.web ? 1 : 0;
    sms += c.sms ? 1 : 0;
    phone += c.phone ? 1 : 0;
  }
  return {{"subject", hsText(m, "subjectName")},
          {"sendName", sender ? sender->value("nickName", "") : ""},
          {"sendUserId", senderId},
          {"sendPhone", sender ? sender->value("account", "") : ""},
          {"recvName", hsText(m, "recvName")},
          {"msgContent", hsText(m, "content")},
          {"sendTime", hsText(m, "sendTime")},
          {"readNum", hsCount(store, std::string(base) + "readFlag = 1", id)},
          {"unReadNum", hsCount(store, std::string(base) + "readFlag = 0", id)},
          {"replyNum", hsCount(store, std::string(base) + "replied = 1", id)},
          {"unReplyNum", hsCount(store, std::string(base) + "replied = 0", id)},
          {"voteJson", std::move(votes)},
          {"voteStatus", voteStatus},
          {"msgAttachment", std::move(attachments)},
          {"presendTime", hsText(m, "presendTime")},
          {"userGroupIds", hsText(m, "userGroupIds")},
          {"userGroupTypes", hsText(m, "userGroupTypes")},
          {"webNum", std::to_string(web)},
          {"smsNum", std::to_string(sms)},
          {"phoneNum", std::to_string(phone)}};
}

// Serves both boxes. The sent box's query selects no readFlag column, so its rows are shown as
// read. The time shown as received is the delivery time, which for a timed message differs from
// the time it was written.
kit::Json hsListRow(StandinStore& store, const kit::Json& row) {
  return {{"id", hsText(row, "id")},
          {"subjectName", hsText(row, "subjectName")},
          {"recvTime", hsText(row, "deliverAt")},
          {"sendUserId", hsText(row, "senderId")},
          {"sendUserName", hsUserName(store, hsText(row, "senderId"))},
          {"recvUserName", hsText(row, "recvName")},
          {"messageContent", hsText(row, "content")},
          {"readFlag", row.contains("readFlag") ? hsText(row, "readFlag") : "1"},
          {"messageType", hsText(row, "kind")}};
}

// --- Handlers ----------------------------------------------------------------------------------

Reply hsMessageList(const CommandRequest& r) {
  // Parameters are checked in full before any conversion. The limit of six digits on the page
  // keeps stoll and the offset multiplication far from overflow, so later lines convert without
  // guarding again.
  if (!hsIsMonth(r.param("time"))) return refusal("时间格式错误");
  auto kinds = hsKinds(r.param("smsMessageType"));
  if (!kinds) return refusal("消息类型错误");
  if (!directory::isId(r.param("page")) || r.param("page").size() > 6 || std::stoll(r.param("page")) < 1 ||
      !directory::isPageSize(r.param("pageSize"))) {
    return refusal("参数错误");
  }
  const std::string type = r.param("type");
  if (type != "1" && type != "2") return refusal("参数错误");
  const long long size = std::stoll(r.param("pageSize"));
  // Pages count from 1, so page 3 with a size of 20 skips (3 - 1) * 20 = 40 rows.
  const long long offset = (std::stoll(r.param("page")) - 1) * size;
  const std::string month = r.param("time").substr(0, 4) + "-" + r.param("time").substr(4, 2);
  const std::string studentId = r.param("studentid");

  // The statement and its values are built side by side. The marks are plain "?", bound by
  // position, so a condition added to the text needs its value pushed at the same point in the
  // sequence.
  std::vector<kit::Json> params;
  std::string sql;
  if (type == "2") {  // the sent box
    sql = "SELECT m.* FROM standin_hs_messages m WHERE m.senderId = ? AND m.senderDeleted = 0";
    params.push_back(r.session->userId);
  } else {  // the received box: the caller's deliveries, for one child when given
    // A parent with two children can have two deliveries of one message. They are folded into one
    // row by the GROUP BY added below, and MIN(readFlag) shows it as read when both are: flags 1
    // and 0 give 0, still unread.
    sql = "SELECT m.*, MIN(d.readFlag) AS readFlag FROM standin_hs_messages m JOIN standin_hs_deliveries d ON "
          "CAST(m.id AS TEXT) = d.messageId WHERE d.userId = ? AND d.deleted = 0 AND (? = '' OR d.studentId = ?) "
          "AND m.deliverAt <= ?";
    params.insert(params.end(), {r.session->userId, studentId, studentId, directory::localNow()});
  }
  // The first seven characters of the delivery time are the year and month, so the list is by
  // month of delivery. A timed message written in one month for the next appears under the next.
  sql += " AND substr(m.deliverAt, 1, 7) = ? AND m.kind IN " + hsPlaceholders(kinds->size());
  params.push_back(month);
  for (const std::string& k : *kinds) params.push_back(k);
  if (!r.param("keyValue").empty()) {
    sql += " AND m.content LIKE ? ESCAPE '\\'";
    params.push_back(directory::containing(r.param("keyValue")));
  }
  // GROUP BY must follow the last condition and come before ORDER BY, which is why it is added
  // here. The sent box reads one table without a join and has no repeats to fold.
  if (type == "1") sql += " GROUP BY m.id";
  // The id breaks ties between messages delivered in the same second. Without it their order could
  // change from one request to the next, and a row could repeat or go missing between pages.
  sql += " ORDER BY m.deliverAt DESC, m.id DESC LIMIT ? OFFSET ?";
  params.push_back(size);
  params.push_back(offset);
  kit::Json rows = kit::Json::array();
  for (auto& row : r.store.query(sql, params)) rows.push_back(hsListRow(r.store, row));
  return list(std::move(rows));
}

Reply hsMessageDetail(const CommandRequest& r) {
  auto message = hsMessage(r.store, r.param("id"));
  const std::string studentId = r.param("studentid");
  // The existence test comes first, as the message is dereferenced for the access check. Opening
  // the detail does not mark it read; that takes the separate messageRead command.
  if (!message || !hsMayRead(r.store, *message, r.session->userId, studentId)) return refusal(kHsNoMessage);
  return success({{"data", hsDetail(r.store, *message, r.session->userId, studentId)}});
}

// The newest message reaching the caller (for a child when given) of the kinds;
// `today` keeps to today's messages. `data` is an empty dictionary when none.
Reply hsLatest(const CommandRequest& r, bool today) {
  auto kinds = hsKinds(r.param("smsMessageType"));
  if (!kinds) return refusal("消息类型错误");
  const std::string now = directory::localNow();
  const std::string studentId = r.param("studentid");
  // The fifth value is today's date, or the empty text to turn the date filter off. In the SQL the
  // fifth "?" takes number 5 and "?5" reuses it, so the value is bound once. Adding a mark before
  // it would shift that number and break the query.
  std::vector<kit::Json> params{r.session->userId, studentId, studentId, now, today ? now.substr(0, 10) : ""};
  for (const std::string& k : *kinds) params.push_back(k);
  auto rows = r.store.query(
      "SELECT m.*, d.readFlag FROM standin_hs_messages m JOIN standin_hs_deliveries d ON CAST(m.id AS TEXT) = "
      "d.messageId WHERE d.userId = ? AND d.deleted = 0 AND (? = '' OR d.studentId = ?) AND m.deliverAt <= ? AND "
      "(? = '' OR substr(m.deliverAt, 1, 10) = ?5) AND m.kind IN " +
          hsPlaceholders(kinds->size()) + " ORDER BY m.deliverAt DESC, m.id DESC LIMIT 1",
      params);
  if (rows.empty()) return success({{"data", kit::Json::object()}});
  const kit::Json& m = rows.front();
  return success({{"data",
                   {{"smsMessageType", hsText(m, "kind")},
                    {"messageId", hsText(m, "id")},
                    {"messageContent", hsText(m, "content")},
                    {"sendTime", hsText(m, "deliverAt")},
                    {"readFlag", hsText(m, "readFlag")}}}});
}

// Parses the vote options of a notice: [{"id": "A", "content": "..."}], at most nine.
std::optional<kit::Json> hsVoteOptions(const std::string& text) {
  // An empty text means a notice without a vote and gives an empty array, while nullopt means the
  // text was malformed. Callers must keep the two apart, since just the second is a refusal.
  if (text.empty()) return kit::Json::array();
  // The last argument turns exceptions off, so text that is not JSON gives a value that is no
  // array and is refused on the next line.
  kit::Json parsed = kit::Json::parse(text, nullptr, false);
  if (!parsed.is_array() || parsed.size() > 9) return std::nullopt;
  kit::Json out = kit::Json::array();
  std::set<std::string> seen;
  for (const kit::Json& o : parsed) {
    // The keys are tested with contains before they are read, because reading a missing key from a
    // constant object is not allowed. An empty option object is therefore refused here.
    if (!o.is_object() || !o.contains("id") || !o["id"].is_string() || !o.contains("content") ||
        !o["content"].is_string()) {
      return std::nullopt;
    }
    // A vote names its option by this id, so two options with the same id could not be told apart
    // in hsVote or in the counts. A repeat refuses the whole list.
    if (!seen.insert(o["id"].get<std::string>()).second) return std::nullopt;
    // Copies the two known fields only, so other keys sent by the client go no further.
    out.push_back({{"id", o["id"]}, {"content", o["content"]}});
  }
  return out;
}

// The checks every send shares: a teacher that is not a tourist, a sound timing.
std::optional<Reply> hsSenderRefusal(const CommandRequest& r) {
  // An empty optional means the send may go on. The tourist test comes first, so a self-registered
  // teacher is told about the account's origin and not about the role.
  if (hsIsTourist(r.store, r.session->userId)) return refusal(kHsTouristRefused);
  if (!hsIsTeacher(r.store, r.session->userId)) return refusal(kHsTeachersOnly);
  if (!r.param("timing").empty() && !hsIsTiming(r.param("timing"))) return refusal("定时时间格式错误");
  const std::string seconds = r.param("voicenum");
  if (!seconds.empty() && (!isDigits(seconds) || seconds.size() > 4)) return refusal("参数错误");
  return std::nullopt;
}

// Sends to parents by class, by person or both. The checks run from the cheapest to those that
// need the store, and deliver is called last, so a refused request leaves no half-written message
// behind.
Reply hsSendMessage(const CommandRequest& r) {
  if (auto refused = hsSenderRefusal(r)) return *refused;
  const std::string kind = r.param("smsMessageType");
  if (kind != "2" && kind != "3" && kind != "14" && kind != "8") return refusal("消息类型错误");
  messages::Outgoing out;
  out.kind = kind;
  out.senderId = r.session->userId;
  out.classroomIds = hsSplit(r.param("classroomIds"));
  out.userIds = hsSplit(r.param("userIds"));
  if (out.classroomIds.empty() && out.userIds.empty()) return refusal("请选择接收人");
  // Only the teacher's own classes, and parents of them.
  std::set<std::string> own = hsTeacherClasses(r.store, r.session->userId);
  // Collects the parents of all the teacher's classes once, so that each chosen recipient is a
  // simple set lookup. A parent found in several classes is kept once.
  std::set<std::string> ownParents;
  for (const std::string& c : own) {
    for (auto& [parent, child] : hsClassParents(r.store, c)) ownParents.insert(parent);
  }
  for (const std::string& c : out.classroomIds) {
    if (!own.count(c)) return refusal("只能发送给自己的班级");
  }
  for (const std::string& u : out.userIds) {
    if (!ownParents.count(u)) return refusal("只能发送给自己班级的家长");
  }
  out.subjectId = r.param("subjectId");
  out.content = r.param("messageContent");
  out.pictureUrls = hsSplit(r.param("picUrls"));
  out.voiceUrl = r.param("voiceUrl");
  out.voiceSeconds = r.param("voicenum");
  out.timing = r.param("timing");
  auto votes = hsVoteOptions(r.param("voteJson"));
  if (!votes) return refusal("投票格式错误");
  out.voteOptions = std::move(*votes);
  // At least a text, a picture or a voice recording is needed; vote options alone do not make a
  // message.
  if (out.content.empty() && out.pictureUrls.empty() && out.voiceUrl.empty()) return refusal("消息内容不能为空");
  messages::deliver(r.store, out);
  return success();
}

// The counterpart of hsSendMessage for colleagues. The kind is fixed to "1", whatever
// smsMessageType the request carries, and deliver treats that kind differently: recipients chosen
// by hand get a delivery without a child.
Reply hsSendOfficeMessage(const CommandRequest& r) {
  if (auto refused = hsSenderRefusal(r)) return *refused;
  messages::Outgoing out;
  out.kind = "1";
  out.senderId = r.session->userId;
  out.staffGroupIds = hsSplit(r.param("groupIds"));
  out.userIds = hsSplit(r.param("userIds"));
  if (out.staffGroupIds.empty() && out.userIds.empty()) return refusal("请选择接收人");
  // Only the school's own staff groups and staff.
  std::set<std::string> schools = hsSchools(r.store, r.session->userId);
  // The sender belongs to this staff set as well and passes the check below; deliver is what
  // leaves the sender out of the recipients.
  std::set<std::string> staff;
  for (const std::string& s : schools) {
    for (const std::string& u : hsSchoolStaff(r.store, s)) staff.insert(u);
  }
  for (const std::string& g : out.staffGroupIds) {
    if (!schools.count(g)) return refusal("只能发送给本校的教师");
  }
  for (const std::string& u : out.userIds) {
    if (!staff.count(u)) return refusal("只能发送给本校的教师");
  }
  out.content = r.param("messageContent");
  out.pictureUrls = hsSplit(r.param("picUrls"));
  out.voiceUrl = r.param("voiceUrl");
  out.voiceSeconds = r.param("voicenum");
  out.timing = r.param("timing");
  if (out.content.empty() && out.pictureUrls.empty() && out.voiceUrl.empty()) return refusal("消息内容不能为空");
  messages::deliver(r.store, out);
  return success();
}

// A read or reply mark on the caller's own delivery (for the child when given).
Reply hsMark(const CommandRequest& r, const char* column) {
  // The column name is joined into the SQL, as a name cannot be bound, so it must come from this
  // code and not from a request. The two registrations pass "readFlag" and "replied". Tourists may
  // mark a message read but not replied.
  if (std::string(column) == "replied" && hsIsTourist(r.store, r.session->userId)) return refusal(kHsTouristRefused);
  auto message = hsMessage(r.store, r.param("id"));
  const std::string studentId = r.param("studentid");
  if (!message || hsText(*message, "deliverAt") > directory::localNow()) return refusal(kHsNoMessage);
  const std::vector<kit::Json> params{r.param("id"), r.session->userId, studentId, studentId};
  const std::string where = " WHERE messageId = ? AND userId = ? AND deleted = 0 AND (? = '' OR studentId = ?)";
  // An UPDATE that matches no row would still look like success, so the delivery is looked for
  // first with the same condition and values. This also refuses the sender, whom deliver gives no
  // delivery.
  if (r.store.query("SELECT id FROM standin_hs_deliveries" + where, params).empty()) return refusal(kHsNoMessage);
  r.store.execute("UPDATE standin_hs_deliveries SET " + std::string(column) + " = 1" + where, params);
  return success();
}

// The recipients of a message, one row per delivery, for its sender or a recipient.
Reply hsRecipients(const CommandRequest& r, bool channels) {
  auto message = hsMessage(r.store, r.param("id"));
  if (!message || !hsMayRead(r.store, *message, r.session->userId, "")) return refusal(kHsNoMessage);
  kit::Json rows = kit::Json::array();
  // Deliveries are grouped by user, so a parent with two children gives one row, and MAX marks it
  // read or replied when either delivery is. hsDetail counts the two separately. MIN(id) keeps the
  // order in which the recipients were added.
  for (auto& d : r.store.query(
           "SELECT userId, MAX(readFlag) AS readFlag, MAX(replied) AS replied FROM standin_hs_deliveries WHERE "
           "messageId = ? GROUP BY userId ORDER BY MIN(id)",
           {r.param("id")})) {
    auto user = directory::userById(r.store, hsText(d, "userId"));
    kit::Json row = {{"userName", user ? user->value("nickName", "") : ""},
                     {"userId", hsText(d, "userId")},
                     {"picture", user ? user->value("avatar", "") : ""},
                     {"phone", user ? user->value("account", "") : ""},
                     {"flag", hsText(d, "replied")},
                     {"readFlag", hsText(d, "readFlag")}};
    if (channels) {
      const messages::Channels c = messages::familyChannels(r.store, hsText(d, "userId"));
      row["webflag"] = c.web ? "1" : "0";
      row["smsflag"] = c.sms ? "1" : "0";
      row["phoneflag"] = c.phone ? "1" : "0";
    }
    rows.push_back(std::move(row));
  }
  return list(std::move(rows));
}

// A vote is kept per message, user and child, so a parent with two children may vote once for
// each. The sender is refused, in line with the voteStatus "1" that hsDetail reports to a sender.
Reply hsVote(const CommandRequest& r) {
  if (hsIsTourist(r.store, r.session->userId)) return refusal(kHsTouristRefused);
  auto message = hsMessage(r.store, r.param("id"));
  const std::string studentId = r.param("studentid");
  if (!message || hsText(*message, "senderId") == r.session->userId ||
      !hsMayRead(r.store, *message, r.session->userId, studentId)) {
    return refusal(kHsNoMessage);
  }
  if (r.param("option").empty()) return refusal("请选择投票选项");
  if (r.store
          .query("SELECT id FROM standin_hs_vote_options WHERE messageId = ? AND option = ?",
                 {r.param("id"), r.param("option")})
          .empty()) {
    return refusal("投票选项不存在");
  }
  // This check lets a second vote be refused with a clear text. The table's primary key covers the
  // same three columns and keeps a second row out in any case.
  if (!r.store.query("SELECT option FROM standin_hs_votes WHERE messageId = ? AND userId = ? AND studentId = ?",
                     {r.param("id"), r.session->userId, studentId})
           .empty()) {
    return refusal("您已经投过票了");
  }
  r.store.execute("INSERT INTO standin_hs_votes (messageId, option, userId, studentId) VALUES (?, ?, ?, ?)",
                  {r.param("id"), r.param("option"), r.session->userId, studentId});
  return success();
}

// Removes the message from the caller's own mailbox: the sent box of its sender or
// the caller's deliveries.
Reply hsDelete(const CommandRequest& r) {
  if (hsIsTourist(r.store, r.session->userId)) return refusal(kHsTouristRefused);
  auto message = hsMessage(r.store, r.param("id"));
  if (!message) return refusal(kHsNoMessage);
  const std::string& me = r.session->userId;
  // Type "2" is the sent box, as in hsMessageList; any other value means the received box. The row
  // is flagged and not removed, because recipients still read it. A second deletion is refused as
  // if the message were gone.
  if (r.param("type") == "2") {
    if (hsText(*message, "senderId") != me || hsText(*message, "senderDeleted") == "1") return refusal(kHsNoMessage);
    r.store.execute("UPDATE standin_hs_messages SET senderDeleted = 1 WHERE id = ?", {r.param("id")});
    return success();
  }
  if (r.store
          .query("SELECT id FROM standin_hs_deliveries WHERE messageId = ? AND userId = ? AND deleted = 0",
                 {r.param("id"), me})
          .empty()) {
    return refusal(kHsNoMessage);
  }
  // Takes no child into account: a parent who deletes a message loses it for all of their children
  // at once.
  r.store.execute("UPDATE standin_hs_deliveries SET deleted = 1 WHERE messageId = ? AND userId = ?",
                  {r.param("id"), me});
  return success();
}

// Gives each of the teacher's classes with its parents as a group; a caller who is not a teacher
// gets an empty list and not a refusal. The group_id is the class id, the form that hsSendMessage
// expects in classroomIds.
Reply hsHomeSchoolGroups(const CommandRequest& r) {
  kit::Json groups = kit::Json::array();
  if (hsIsTeacher(r.store, r.session->userId)) {
    for (const std::string& c : hsTeacherClasses(r.store, r.session->userId)) {
      auto classroom = directory::classroom(r.store, c);
      if (!classroom) continue;
      kit::Json members = kit::Json::array();
      std::set<std::string> seen;
      for (auto& [parent, child] : hsClassParents(r.store, c)) {
        kit::Json member = hsMember(r.store, parent);
        // The null test stands before the insert, so a parent is recorded as seen just when a
        // member entry exists. A parent with two children in the class is listed and counted once.
        if (!member.is_null() && seen.insert(parent).second) members.push_back(std::move(member));
      }
      groups.push_back({{"group_id", c},
                        {"group_name", classroom->value("name", "")},
                        {"group_members_count", std::to_string(members.size())},
                        {"group_members", std::move(members)},
                        {"group_type", "1"}});
    }
  }
  return success({{"groupList", std::move(groups)}});
}

// The staff counterpart, with one group per school of the caller and group_type "2", the type that
// deliver stores for staff groups. Unlike the class groups, the caller is included among the
// members.
Reply hsOfficeGroups(const CommandRequest& r) {
  kit::Json groups = kit::Json::array();
  if (hsIsTeacher(r.store, r.session->userId)) {
    for (const std::string& s : hsSchools(r.store, r.session->userId)) {
      auto school = directory::school(r.store, s);
      if (!school) continue;
      kit::Json members = kit::Json::array();
      for (const std::string& u : hsSchoolStaff(r.store, s)) {
        kit::Json member = hsMember(r.store, u);
        if (!member.is_null()) members.push_back(std::move(member));
      }
      groups.push_back({{"group_id", s},
                        {"group_name", school->value("name", "") + "全体教师"},
                        {"group_members_count", std::to_string(members.size())},
                        {"group_members", std::move(members)},
                        {"group_type", "2"}});
    }
  }
  return success({{"groupList", std::move(groups)}});
}

Reply hsUpload(const CommandRequest& r) {
  // Takes the first non-empty file sent under the field name "fileupload" and ignores the rest, so
  // a client with several pictures must send one request for each.
  for (const UploadedFile& file : r.files) {
    if (file.name == "fileupload" && !file.data.empty()) {
      return success(
          {{"path", hsAbsolute(messages::keepUpload(r.store, r.session->userId, file.fileName, file.data))}});
    }
  }
  return refusal("没有上传文件");
}

// The content server's answer for a kept upload: its bytes exactly.
Reply hsServeUpload(const CommandRequest& r) {
  auto rows = r.store.query("SELECT fileName, data FROM standin_hs_uploads WHERE token = ?", {r.param("id")});
  if (rows.empty()) return Reply::raw("not found", "text/plain", 404);
  // The bytes were stored as base64 by keepUpload and must be decoded before they go out. Content
  // that does not decode is answered with the same 404 as an unknown token.
  auto bytes = kit::text::base64Decode(rows.front().value("data", ""));
  if (!bytes) return Reply::raw("not found", "text/plain", 404);
  // The type is derived from the stored file name: ".spx" is served as audio, everything else as
  // JPEG. keepUpload therefore has to preserve the dots in a name.
  const bool voice = rows.front().value("fileName", "").ends_with(".spx");
  return Reply::raw(std::move(*bytes), voice ? "audio/ogg" : "image/jpeg");
}

// --- Text templates ------------------------------------------------------------------------

void createTemplateTable(StandinStore& store) {
  // Kept apart from kHsSchema because saveTemplate creates this table by itself, without running
  // messages::prepare. Repeating the call does no harm, as an existing table is left as it is.
  store.execute(
      "CREATE TABLE IF NOT EXISTS standin_templates (id INTEGER PRIMARY KEY AUTOINCREMENT, userId TEXT, type TEXT, "
      "title TEXT, text TEXT)");
}

// Ids leave the store as numbers but are answered as text, so they are converted row by row. The
// rows are taken by value so that they can be moved into the result.
kit::Json templateRows(std::vector<kit::Json> rows) {
  kit::Json out = kit::Json::array();
  for (kit::Json& row : rows) {
    row["id"] = std::to_string(row.value("id", 0));
    out.push_back(std::move(row));
  }
  return out;
}

// The keyword must already be a LIKE pattern with its wildcards escaped by a backslash, as
// directory::containing supplies it. The plain list passes "%" to match everything, so both
// commands share one query. Rows are limited to the caller's own templates of the given type.
Reply templatePage(const CommandRequest& r, const std::string& keyword) {
  if (!isDigits(r.param("page")) || !isDigits(r.param("pageSize")) || r.param("page").size() > 6 ||
      r.param("pageSize").size() > 6) {
    return refusal("参数错误");
  }
  long long page = std::stoll(r.param("page")), size = std::stoll(r.param("pageSize"));
  if (page < 1) return refusal("参数错误");
  auto rows = r.store.query(
      "SELECT id, type, title, text FROM standin_templates WHERE userId = ? AND type = ? AND (title LIKE ? ESCAPE '\\' "
      "OR text LIKE ? ESCAPE '\\') ORDER BY id LIMIT ? OFFSET ?",
      {r.session->userId, r.param("type"), keyword, keyword, size, (page - 1) * size});
  return list(templateRows(std::move(rows)));
}

// Linked tables hold the message id as TEXT while the message's own id is an INTEGER, which is why
// the joins cast it. The child id is an empty text and not NULL when there is none: SQLite treats
// NULLs as different from each other, so the unique rule on deliveries would let repeats through.
const char* const kHsSchema[] = {
    "CREATE TABLE IF NOT EXISTS standin_hs_messages (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, "
    "senderId TEXT NOT NULL, subjectId TEXT NOT NULL DEFAULT '', subjectName TEXT NOT NULL DEFAULT '', content TEXT "
    "NOT NULL DEFAULT '', sendTime TEXT NOT NULL, presendTime TEXT NOT NULL DEFAULT '', deliverAt TEXT NOT NULL, "
    "voiceNum TEXT NOT NULL DEFAULT '', recvName TEXT NOT NULL DEFAULT '', userGroupIds TEXT NOT NULL DEFAULT '', "
    "userGroupTypes TEXT NOT NULL DEFAULT '', senderDeleted INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS standin_hs_attachments (id INTEGER PRIMARY KEY AUTOINCREMENT, messageId TEXT NOT NULL, "
    "type TEXT NOT NULL, url TEXT NOT NULL, voiceTime TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE IF NOT EXISTS standin_hs_vote_options (id INTEGER PRIMARY KEY AUTOINCREMENT, messageId TEXT NOT "
    "NULL, option TEXT NOT NULL, content TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS standin_hs_votes (messageId TEXT NOT NULL, option TEXT NOT NULL, userId TEXT NOT NULL, "
    "studentId TEXT NOT NULL, PRIMARY KEY (messageId, userId, studentId))",
    "CREATE TABLE IF NOT EXISTS standin_hs_deliveries (id INTEGER PRIMARY KEY AUTOINCREMENT, messageId TEXT NOT NULL, "
    "userId TEXT NOT NULL, studentId TEXT NOT NULL DEFAULT '', readFlag INTEGER NOT NULL DEFAULT 0, replied INTEGER "
    "NOT NULL DEFAULT 0, deleted INTEGER NOT NULL DEFAULT 0, UNIQUE (messageId, userId, studentId))",
    "CREATE TABLE IF NOT EXISTS standin_hs_uploads (token TEXT PRIMARY KEY, userId TEXT NOT NULL, fileName TEXT NOT "
    "NULL, data TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS standin_hs_subjects (id INTEGER PRIMARY KEY, name TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS standin_hs_channels (userId TEXT PRIMARY KEY, web INTEGER NOT NULL, sms INTEGER NOT "
    "NULL, phone INTEGER NOT NULL)",
};

}  // namespace

namespace messages {

// Creates the table first so that it can be called before the commands are installed. An empty
// text signals that the insert failed; otherwise the new row's id is returned.
std::string saveTemplate(StandinStore& store, const std::string& userId, const std::string& type,
                         const std::string& title, const std::string& text) {
  createTemplateTable(store);
  if (!store.execute("INSERT INTO standin_templates (userId, type, title, text) VALUES (?, ?, ?, ?)",
                     {userId, type, title, text})) {
    return {};
  }
  return std::to_string(store.lastInsertRowId());
}

// Lists a teacher's classes with each parent's state regarding messages of kind 8: "0" for none
// received, "1" for received but unread, "2" for read. It prepares the tables itself, and returns
// an empty array for anyone who is not a teacher.
kit::Json invitationClasses(StandinStore& store, const std::string& teacherId) {
  prepare(store);
  kit::Json classes = kit::Json::array();
  if (!hsIsTeacher(store, teacherId)) return classes;
  for (const std::string& c : hsTeacherClasses(store, teacherId)) {
    auto classroom = directory::classroom(store, c);
    if (!classroom) continue;
    std::string schoolName;
    if (auto school = directory::school(store, classroom->value("schoolId", ""))) schoolName = school->value("name", "");
    kit::Json members = kit::Json::array();
    std::set<std::string> seen;
    for (auto& [parent, child] : hsClassParents(store, c)) {
      if (!seen.insert(parent).second) continue;
      auto user = directory::userById(store, parent);
      if (!user) continue;
      std::string state = "0";
      // An aggregate without GROUP BY yields a row even when nothing matches; the HAVING clause
      // removes it, so the loop body is skipped and the state stays "0". With two such messages
      // flagged 0 and 1, MAX gives 1 and the state becomes "2".
      for (auto& row : store.query("SELECT MAX(d.readFlag) AS readFlag FROM standin_hs_deliveries d JOIN "
                                   "standin_hs_messages m ON CAST(m.id AS TEXT) = d.messageId WHERE d.userId = ? AND "
                                   "m.kind = '8' HAVING COUNT(*) > 0",
                                   {parent})) {
        state = hsText(row, "readFlag") == "1" ? "2" : "1";
      }
      members.push_back({{"userid", parent},
                         {"name", user->value("nickName", "")},
                         {"dn", user->value("account", "")},
                         {"mid", user->value("avatar", "")},
                         {"login_type", state}});
    }
    classes.push_back({{"classid", c},
                       {"name", classroom->value("name", "")},
                       {"count", std::to_string(members.size())},
                       {"group_type", "1"},
                       {"school_name", schoolName},
                       {"memberlist", std::move(members)}});
  }
  return classes;
}

// The public way to the class lookup used by the send checks. It prepares the tables first, since
// a caller from elsewhere may come before the message commands are installed.
std::set<std::string> teacherClassIds(StandinStore& store, const std::string& teacherId) {
  prepare(store);
  return hsTeacherClasses(store, teacherId);
}

// A user without a row gets a default-built Channels, so the defaults of that type decide how an
// unconfigured family is reached.
Channels familyChannels(StandinStore& store, const std::string& userId) {
  auto rows = store.query("SELECT web, sms, phone FROM standin_hs_channels WHERE userId = ?", {userId});
  if (rows.empty()) return {};
  return {hsText(rows.front(), "web") == "1", hsText(rows.front(), "sms") == "1", hsText(rows.front(), "phone") == "1"};
}

// The user id is the table's primary key, so a second call replaces the earlier row. All three
// channels are written together; to change one, a caller must read the others first.
void setFamilyChannels(StandinStore& store, const std::string& userId, const Channels& channels) {
  store.execute("INSERT OR REPLACE INTO standin_hs_channels (userId, web, sms, phone) VALUES (?, ?, ?, ?)",
                {userId, channels.web ? 1 : 0, channels.sms ? 1 : 0, channels.phone ? 1 : 0});
}

// Can be called repeatedly: tables are created if missing and the seven subjects are added when
// the table is empty. The directory's own tables are prepared first, because the queries here join
// against them.
void prepare(StandinStore& store) {
  directory::prepare(store);
  for (const char* statement : kHsSchema) store.execute(statement);
  if (store.query("SELECT id FROM standin_hs_subjects LIMIT 1").empty()) {
    store.execute(
        "INSERT INTO standin_hs_subjects (id, name) VALUES (1, '语文'), (2, '数学'), (3, '英语'), (4, '科学'), "
        "(5, '音乐'), (6, '美术'), (7, '体育')");
  }
  // A subject whose name is longer than a subject button shows whole.
  store.execute("INSERT OR IGNORE INTO standin_hs_subjects (id, name) VALUES (8, '综合实践活动')");
}

// Writes a message and everything that hangs on it, and returns its id. It does not check whether
// the sender may reach the recipients; the send handlers do that beforehand. An unknown subject id
// leaves the subject name empty and does not stop the send.
std::string deliver(StandinStore& store, const Outgoing& m) {
  const std::string sendTime = m.sendTime.empty() ? directory::localNow() : m.sendTime;
  // A timing that ends in "08:30" becomes "08:30:00", which matches the form of the current time
  // so that the two compare correctly as text. Without a timing the message is due at once.
  const std::string deliverAt = m.timing.empty() ? sendTime : m.timing + ":00";
  std::string subjectName;
  if (!m.subjectId.empty()) {
    auto rows = store.query("SELECT name FROM standin_hs_subjects WHERE CAST(id AS TEXT) = ?", {m.subjectId});
    if (!rows.empty()) subjectName = hsText(rows.front(), "name");
  }
  // Recipients: (user, child) once each, and the recipient line.
  std::vector<std::pair<std::string, std::string>> recipients;
  // The set finds repeats and the vector keeps the order of adding. A parent chosen both through a
  // class and by hand gets one delivery per child, though the recipient line names both the class
  // and the parent.
  std::set<std::pair<std::string, std::string>> seen;
  std::vector<std::string> names;
  auto add = [&](const std::string& user, const std::string& child) {
    // The sender is left out, so a teacher who writes to the whole staff group gets no received
    // copy.
    if (user == m.senderId) return;
    if (seen.insert({user, child}).second) recipients.emplace_back(user, child);
  };
  for (const std::string& c : m.classroomIds) {
    auto classroom = directory::classroom(store, c);
    if (classroom) names.push_back(classroom->value("name", ""));
    // Works per child: a parent with two children in the class gets two deliveries, each with its
    // own read and replied flags.
    for (auto& [parent, child] : hsClassParents(store, c)) add(parent, hsChildId(store, parent, child));
  }
  for (const std::string& g : m.staffGroupIds) {
    auto school = directory::school(store, g);
    if (school) names.push_back(school->value("name", "") + "全体教师");
    for (const std::string& u : hsSchoolStaff(store, g)) add(u, "");
  }
  for (const std::string& u : m.userIds) {
    names.push_back(hsUserName(store, u));
    if (m.kind == "1") {
      add(u, "");
      continue;
    }
    // A single parent: each child of theirs in the sender's classes.
    bool any = false;
    // The chosen id says nothing about the child, so the sender's classes are searched again to
    // find whom the message is about. A child in two of those classes is added twice and kept
    // once.
    for (const std::string& c : hsTeacherClasses(store, m.senderId)) {
      for (auto& [parent, child] : hsClassParents(store, c)) {
        if (parent == u) {
          add(u, hsChildId(store, u, child));
          any = true;
        }
      }
    }
    // A recipient with no child in the sender's classes still gets the message, through a delivery
    // without a child.
    if (!any) add(u, "");
  }
  // One type per staff group, so that the joined texts line up: three groups give "2,2,2" beside
  // their three ids.
  std::vector<std::string> groupTypes(m.staffGroupIds.size(), "2");
  store.execute(
      "INSERT INTO standin_hs_messages (kind, senderId, subjectId, subjectName, content, sendTime, presendTime, "
      "deliverAt, voiceNum, recvName, userGroupIds, userGroupTypes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {m.kind, m.senderId, m.subjectId, subjectName, m.content, sendTime, m.timing.empty() ? "" : m.timing, deliverAt,
       m.voiceSeconds, hsJoin(names), hsJoin(m.staffGroupIds), hsJoin(groupTypes)});
  // The id must be read before the inserts below, as each of them changes the last inserted row
  // id. They all refer to the message by this value.
  const std::string id = std::to_string(store.lastInsertRowId());
  // Attachment type "0" is a picture and "1" a voice recording, which alone carries a length.
  // Addresses are stored as given, and hsAbsolute completes them when the detail is read.
  for (const std::string& url : m.pictureUrls) {
    store.execute("INSERT INTO standin_hs_attachments (messageId, type, url) VALUES (?, '0', ?)", {id, url});
  }
  if (!m.voiceUrl.empty()) {
    store.execute("INSERT INTO standin_hs_attachments (messageId, type, url, voiceTime) VALUES (?, '1', ?, ?)",
                  {id, m.voiceUrl, m.voiceSeconds});
  }
  for (const kit::Json& o : m.voteOptions) {
    store.execute("INSERT INTO standin_hs_vote_options (messageId, option, content) VALUES (?, ?, ?)",
                  {id, o.value("id", ""), o.value("content", "")});
  }
  // The newest push of the kind for each recipient: the app raises the kind's mark at
  // its next sign-in when the id grew since it last looked.
  const int pushCode = m.kind == "14" ? 1003 : m.kind == "3" ? 1004 : (m.kind == "2" || m.kind == "10") ? 1005 : 0;
  for (auto& [user, child] : recipients) {
    store.execute("INSERT OR IGNORE INTO standin_hs_deliveries (messageId, userId, studentId) VALUES (?, ?, ?)",
                  {id, user, child});
    // Kinds without a code, such as "1" for staff messages and "8", leave it at 0 and raise no
    // mark. A parent with two deliveries is set twice to the same id.
    if (pushCode != 0) setMaxPushId(store, user, pushCode, std::stoll(id));
  }
  return id;
}

std::string keepUpload(StandinStore& store, const std::string& userId, const std::string& fileName,
                       const std::string& data) {
  std::string name;
  for (char c : fileName) {
    // The cast is needed because isalnum is undefined for negative char values, which bytes of
    // non-ASCII names can be. Leaving out "&", "=" and "," also keeps the name from breaking the
    // address built below or being split by hsSplit in a list of pictures.
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_') name += c;
  }
  // A name with nothing left, or with more than 64 characters, is replaced as a whole and not cut.
  if (name.empty() || name.size() > 64) name = "file";
  const std::string token = StandinStore::randomToken();
  store.execute("INSERT INTO standin_hs_uploads (token, userId, fileName, data) VALUES (?, ?, ?, ?)",
                {token, userId, name, kit::text::base64Encode(data)});
  // Returns the path without host or port, so that the stored data does not depend on where the
  // content server listens. The token alone finds the upload again; the name is not used in the
  // lookup.
  return std::string(kUploadPath) + "?id=" + token + "&name=" + name;
}

}  // namespace messages

// Prepares the tables and then ties each command name to its handler. Several names share one
// handler and differ in the parameters they require, so a change to a handler affects all of them.
// Uploads come in on the terminal service but are served by the content service.
void installMessageCommands(Platform& platform) {
  const Service t = Service::Terminal;
  messages::prepare(platform.store());

  // --- Lists and details ---------------------------------------------------------------
  // The teacher's and the parent's lists share the command; the parent's adds `studentid`.
  platform.registerCommand(t, "getMessageList",
                           requiring({"time", "type", "keyValue", "smsMessageType", "page", "pageSize"}, hsMessageList));
  platform.registerCommand(
      t, "getOfficeMessageList",
      requiring({"time", "type", "keyValue", "smsMessageType", "page", "pageSize", "studentid"}, hsMessageList));
  platform.registerCommand(t, "getMessageDetail", requiring({"id", "type", "smsMessageType"}, hsMessageDetail));
  platform.registerCommand(t, "getMessageDetailNew", requiring({"id", "type", "smsMessageType"}, hsMessageDetail));
  platform.registerCommand(t, "getOfficeMessageDetail",
                           requiring({"id", "type", "smsMessageType", "studentid"}, hsMessageDetail));
  platform.registerCommand(t, "getTheLatestOneMessage", requiring({"smsMessageType", "studentid"}, [](auto& r) {
                             return hsLatest(r, false);
                           }));
  platform.registerCommand(t, "getTodayMessage",
                           requiring({"smsMessageType", "studentid"}, [](auto& r) { return hsLatest(r, true); }));

  // --- Sending, attachments and votes -----------------------------------------------------
  platform.registerCommand(t, "sendMessage",
                           requiring({"smsMessageType", "classroomIds", "userIds", "messageContent", "picUrls",
                                      "voiceUrl", "timing", "voteJson", "voicenum", "subjectId"},
                                     hsSendMessage));
  platform.registerCommand(
      t, "sendOfficeMessage",
      requiring({"smsMessageType", "groupIds", "groupTypes", "userIds", "userGroupIds", "userGroupTypes",
                 "messageContent", "picUrls", "voiceUrl", "voicenum", "timing", "msgId"},
                hsSendOfficeMessage));
  platform.registerCommand(t, "sendMessageAttachment", hsUpload);
  platform.registerCommand(Service::Content, messages::kUploadPath, hsServeUpload, publicCommand());
  platform.registerCommand(t, "sendVote", requiring({"id", "option", "studentid"}, hsVote));

  // --- Managing messages and recipients ---------------------------------------------------
  platform.registerCommand(t, "deleteMessage", requiring({"id", "type", "smsMessageType"}, hsDelete));
  platform.registerCommand(t, "messageRead",
                           requiring({"id", "studentid"}, [](auto& r) { return hsMark(r, "readFlag"); }));
  platform.registerCommand(t, "messageReplied",
                           requiring({"id", "studentid"}, [](auto& r) { return hsMark(r, "replied"); }));
  // Answers with all recipients and their flags, not just the unread ones; the caller tells them
  // apart by readFlag and flag.
  platform.registerCommand(t, "getMessageUnreadList",
                           requiring({"id"}, [](auto& r) { return hsRecipients(r, false); }));
  // The month is checked for its form but does not narrow the result. This is the one recipient
  // list that adds the three channel flags.
  platform.registerCommand(t, "getMessageUnRePlyListNew", requiring({"id", "time"}, [](const CommandRequest& r) {
                             if (!hsIsMonth(r.param("time"))) return refusal("时间格式错误");
                             return hsRecipients(r, true);
                           }));
  platform.registerCommand(t, "getMessageUnRePlyList",
                           requiring({"id"}, [](auto& r) { return hsRecipients(r, false); }));
  platform.registerCommand(t, "getHomeSchoolGroupInfo", hsHomeSchoolGroups);
  platform.registerCommand(t, "getOfficeGroupInfo", hsOfficeGroups);
  platform.registerCommand(t, "getSubjectList", [](const CommandRequest& r) {
    kit::Json rows = kit::Json::array();
    for (auto& s : r.store.query("SELECT id, name FROM standin_hs_subjects ORDER BY id")) {
      rows.push_back({{"id", hsText(s, "id")}, {"name", hsText(s, "name")}});
    }
    return list(std::move(rows));
  });

  // --- Text templates ---------------------------------------------------------------------
  createTemplateTable(platform.store());
  platform.registerCommand(t, "userTemplateList", requiring({"page", "pageSize", "type"}, [](const CommandRequest& r) {
                             return templatePage(r, "%");
                           }));
  platform.registerCommand(t, "userTemplateSearch",
                           requiring({"keyword", "page", "pageSize", "type"}, [](const CommandRequest& r) {
                             return templatePage(r, directory::containing(r.param("keyword")));
                           }));
  platform.registerCommand(
      t, "userTemplateSave", requiring({"title", "text", "type"}, [](const CommandRequest& r) {
        // A text is required while the title may be empty. A failed insert is reported as a
        // refusal, and the new id is read just after a successful one.
        if (r.param("text").empty()) return refusal("模板内容不能为空");
        if (!r.store.execute("INSERT INTO standin_templates (userId, type, title, text) "
                             "VALUES (?, ?, ?, ?)",
                             {r.session->userId, r.param("type"), r.param("title"), r.param("text")})) {
          return refusal("保存失败");
        }
        return success({{"data", {{"id", std::to_string(r.store.lastInsertRowId())}}}});
      }));
  platform.registerCommand(t, "userTemplateDelete", requiring({"id"}, [](const CommandRequest& r) {
                             if (!isDigits(r.param("id"))) return refusal("模板不存在");
                             // The owner is checked here because the DELETE below goes by id
                             // alone. A template of another user is refused with the same text as
                             // one that does not exist.
                             auto rows = r.store.query("SELECT id FROM standin_templates WHERE id = ? AND userId = ?",
                                                       {r.param("id"), r.session->userId});
                             if (rows.empty()) return refusal("模板不存在");
                             r.store.execute("DELETE FROM standin_templates WHERE id = ?", {r.param("id")});
                             return success();
                           }));
}

}  // namespace standin
