/*
 * Runs a class feed over the store: posts with words, photos, a video or a shared link, their
 * replies and praises, a photo album and uploaded files, plus fixed answers for topics and
 * activities. installFeedCommands creates the tables and binds the handlers; a handler checks its
 * parameters, then membership or ownership, and then reads or writes. Media takes two steps:
 * feedUpload keeps the bytes and records the owner, and feedSendTalk later accepts the returned
 * address from that same user. Paths are stored without a host, made absolute on the way out, and
 * turned back into bytes by feedServeFile. Post entries are assembled at request time, so names
 * and counts are not stored with a post.
 */
#include "standin/FeedCommands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <variant>

#include "kit/foundation/Config.h"
#include "kit/foundation/Text.h"
#include "kit/image/Canvas.h"
#include "kit/image/ImageCodec.h"
#include "kit/media/MovieReader.h"
#include "kit/media/Mp4Writer.h"
#include "standin/CatalogueReplies.h"
#include "standin/Directory.h"
#include "standin/Platform.h"
#include "standin/StandinStore.h"

namespace standin {
namespace {

using replies::atClientAddress;
using replies::isDigits;
using replies::list;
using replies::missingKey;
using replies::refusal;
using replies::requiring;
using replies::success;

const char* const kFeedNotMember = "您不是该班级的成员";
const char* const kFeedNoPost = "内容不存在";
const char* const kFeedBadParameter = "参数错误";
// Checked before the insert in feedReply, inside its transaction: with 99 replies one more goes
// in, with 100 it is refused.
constexpr int kFeedMaxReplies = 100;
// Measured with kit::text::length, unlike the post limit below, which counts UTF-16 units; the two
// limits are not interchangeable.
constexpr std::size_t kFeedMaxReplyLength = 50;
// A character outside the Basic Multilingual Plane, such as many emoji, uses up two of these
// units.
constexpr std::size_t kFeedMaxPostLength = 250;  // UTF-16 units
constexpr std::size_t kFeedMaxPictures = 9;
// Shifting by 20 multiplies by 1,048,576, so photos may have 8,388,608 bytes and videos
// 33,554,432. The limits apply to the raw bytes, before the base64 encoding that makes the stored
// text about a third longer.
constexpr std::size_t kFeedMaxPictureBytes = 8u << 20;
constexpr std::size_t kFeedMaxVideoBytes = 32u << 20;
// Both sides of the box into which feedUpload fits a photo's small copy, in pixels.
constexpr int kFeedSmallSide = 240;

// Conventions the handlers rely on: urlType is -1 for words alone, 0 for photos and 1 for a video;
// optType 1 marks a shared link; a toId or student id of '0' means nobody. File bytes are held as
// base64 text, and an empty smallData means there is no separate small copy. The composite keys
// keep a post to one row per class and one praise per user. No foreign keys are declared, so
// deleting a post has to clear its dependent rows by hand.
const char* const kFeedSchema[] = {
    "CREATE TABLE IF NOT EXISTS standin_feed_files (id INTEGER PRIMARY KEY AUTOINCREMENT, ext TEXT NOT NULL, "
    "contentType TEXT NOT NULL, data TEXT NOT NULL, smallData TEXT NOT NULL DEFAULT '', width INTEGER NOT NULL "
    "DEFAULT 0, height INTEGER NOT NULL DEFAULT 0, smallWidth INTEGER NOT NULL DEFAULT 0, smallHeight INTEGER NOT "
    "NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS standin_feed_posts (id INTEGER PRIMARY KEY AUTOINCREMENT, authorId TEXT NOT NULL, "
    "content TEXT NOT NULL DEFAULT '', urlType INTEGER NOT NULL DEFAULT -1, videoPath TEXT NOT NULL DEFAULT '', "
    "stillPath TEXT NOT NULL DEFAULT '', optType INTEGER NOT NULL DEFAULT 0, shareType INTEGER NOT NULL DEFAULT 0, "
    "shareTitle TEXT NOT NULL DEFAULT '', shareSubTitle TEXT NOT NULL DEFAULT '', shareSubContent TEXT NOT NULL "
    "DEFAULT '', sharePic TEXT NOT NULL DEFAULT '', shareId TEXT NOT NULL DEFAULT '', shareUrl TEXT NOT NULL "
    "DEFAULT '', commentUrl TEXT NOT NULL DEFAULT '', createdAt TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS standin_feed_post_classes (postId INTEGER NOT NULL, classroomId TEXT NOT NULL, "
    "PRIMARY KEY (postId, classroomId))",
    "CREATE TABLE IF NOT EXISTS standin_feed_photos (id INTEGER PRIMARY KEY AUTOINCREMENT, postId INTEGER NOT NULL, "
    "position INTEGER NOT NULL, path TEXT NOT NULL, smallPath TEXT NOT NULL, width INTEGER NOT NULL DEFAULT 0, "
    "height INTEGER NOT NULL DEFAULT 0, smallWidth INTEGER NOT NULL DEFAULT 0, smallHeight INTEGER NOT NULL DEFAULT "
    "0)",
    "CREATE TABLE IF NOT EXISTS standin_feed_replies (id INTEGER PRIMARY KEY AUTOINCREMENT, postId INTEGER NOT NULL, "
    "fromId TEXT NOT NULL, fromStudentId TEXT NOT NULL DEFAULT '0', toId TEXT NOT NULL DEFAULT '0', toStudentId TEXT "
    "NOT NULL DEFAULT '0', content TEXT NOT NULL, createdAt TEXT NOT NULL)",
    // Who uploaded which file: a post may name only its author's own uploads.
    "CREATE TABLE IF NOT EXISTS standin_feed_uploads (fileId INTEGER PRIMARY KEY, ownerId TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS standin_feed_praises (postId INTEGER NOT NULL, userId TEXT NOT NULL, createdAt TEXT "
    "NOT NULL, PRIMARY KEY (postId, userId))",
};

// --- Small helpers ---------------------------------------------------------------------------

std::string feedText(const kit::Json& row, const char* key) { return directory::text(row, key); }

// Gives 0 when the key is missing, null or holds anything but a JSON integer, so a numeric string
// such as "5" also reads as 0.
long long feedNumber(const kit::Json& row, const char* key) {
  auto it = row.find(key);
  return it != row.end() && it->is_number_integer() ? it->get<long long>() : 0;
}

// The limit of six digits is tested before std::stoi, so the conversion cannot overflow. It
// accepts 1 to 999999, and "0" or an empty text fails. Callers rely on this before converting page
// numbers, page sizes and picture sizes.
bool feedPositive(const std::string& text) { return isDigits(text) && text.size() <= 6 && std::stoi(text) > 0; }

// Splits at commas and drops empty parts: "3,,5," gives "3" and "5", and an empty text gives an
// empty list. Since dropped parts shift the later ones, feedSendTalk compares the list lengths
// before pairing photos with widths and heights.
std::vector<std::string> feedSplit(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) {
    if (!part.empty()) out.push_back(part);
  }
  return out;
}

// A kept file's path made absolute on the content server as it listens now; any
// other address unchanged.
std::string feedAbsolute(const std::string& path) {
  // Addresses that don't begin with our file path, such as a shared link's picture on another
  // host, pass through untouched, as does an empty text.
  if (path.empty() || !path.starts_with(feed::kFeedFilePath)) return path;
  const kit::Config& config = kit::Config::shared();
  std::string host = config.string("servers.content.host");
  if (host.empty() || host == "0.0.0.0") host = "127.0.0.1";
  return "http://" + host + ":" + std::to_string(config.integer("servers.content.port")) + path;
}

// An address on our content server back to its path; other addresses unchanged.
std::string feedRelative(const std::string& url) {
  const std::size_t at = url.find(feed::kFeedFilePath);
  if (url.starts_with("http://") && at != std::string::npos) return url.substr(at);
  return url;
}

// Takes the first name that isn't empty, in the order nickname, true name, account. An unknown
// user gives an empty text, so replies and posts of a user who can't be found are still listed.
std::string feedUserName(StandinStore& store, const std::string& userId) {
  auto user = directory::userById(store, userId);
  if (!user) return {};
  // The order of this list is the order of preference.
  for (const char* key : {"nickName", "trueName", "account"}) {
    std::string name = user->value(key, "");
    if (!name.empty()) return name;
  }
  return {};
}

// Empty both for an unknown user and for one without an avatar.
std::string feedUserAvatar(StandinStore& store, const std::string& userId) {
  auto user = directory::userById(store, userId);
  return user ? user->value("avatar", "") : std::string();
}

// Membership means a "joined" state or managing the class; other member states don't count.
// Handlers pass an empty user id when there is no session, and the first test turns that into a
// plain false without a lookup.
bool feedIsMember(StandinStore& store, const std::string& classroomId, const std::string& userId) {
  if (classroomId.empty() || userId.empty()) return false;
  return directory::memberState(store, classroomId, userId) == "joined" ||
         directory::isManager(store, classroomId, userId);
}

// The id is checked before std::stoll, which throws on text that doesn't start with a number. A
// malformed id and an unknown one both come back as nullopt, so callers answer them alike.
std::optional<kit::Json> feedPost(StandinStore& store, const std::string& postId) {
  if (!directory::isId(postId)) return std::nullopt;
  auto rows = store.query("SELECT * FROM standin_feed_posts WHERE id = ?", {std::stoll(postId)});
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

// Whether the user belongs to one of the post's classes.
bool feedCanSee(StandinStore& store, long long postId, const std::string& userId) {
  // One shared class is enough. A post without class rows is visible to nobody, its author
  // included.
  for (const kit::Json& row :
       store.query("SELECT classroomId FROM standin_feed_post_classes WHERE postId = ?", {postId})) {
    if (feedIsMember(store, feedText(row, "classroomId"), userId)) return true;
  }
  return false;
}

// The post a request names, when the caller may see it; else the refusal.
std::variant<kit::Json, Reply> feedVisiblePost(const CommandRequest& r) {
  // Holding a Json in the result also guarantees that r.session is set, because a request without
  // a session is refused below. The callers depend on this when they use r.session->userId without
  // testing it again.
  auto post = feedPost(r.store, r.param("id"));
  if (!post) return refusal(kFeedNoPost);
  // A missing post is reported before membership is looked at, so the two cases give different
  // messages.
  if (!r.session || !feedCanSee(r.store, feedNumber(*post, "id"), r.session->userId)) return refusal(kFeedNotMember);
  return *post;
}

// Ascending ids put replies in the order they were written, and feedClassTalkReply needs that
// order for its paging. Names are looked up on each call, so a renamed user shows under the new
// name in old replies as well.
kit::Json feedReplies(StandinStore& store, long long postId) {
  kit::Json out = kit::Json::array();
  for (const kit::Json& row :
       store.query("SELECT * FROM standin_feed_replies WHERE postId = ? ORDER BY id", {postId})) {
    const std::string toId = feedText(row, "toId");
    out.push_back({{"id", feedNumber(row, "id")},
                   {"fromId", feedText(row, "fromId")},
                   {"fromstudentId", feedText(row, "fromStudentId")},
                   {"fromName", feedUserName(store, feedText(row, "fromId"))},
                   {"toId", toId},
                   {"tostudentid", feedText(row, "toStudentId")},
                   {"toName", toId == "0" ? std::string() : feedUserName(store, toId)},
                   {"content", feedText(row, "content")}});
  }
  return out;
}

// The first ten praisers; the older detail names each praiser's id "id".
kit::Json feedPraiseTop(StandinStore& store, long long postId, bool older = false) {
  kit::Json out = kit::Json::array();
  // Times can be equal, so rowid settles ties in the order of insertion and keeps the ten names
  // the same between calls.
  for (const kit::Json& row : store.query(
           "SELECT userId FROM standin_feed_praises WHERE postId = ? ORDER BY createdAt, rowid LIMIT 10", {postId})) {
    out.push_back(
        {{older ? "id" : "userId", feedText(row, "userId")}, {"name", feedUserName(store, feedText(row, "userId"))}});
  }
  return out;
}

// The statement must take the post id as its one parameter and name its result "n"; under another
// name feedNumber would find nothing and the count would read 0.
long long feedCount(StandinStore& store, const char* sql, long long postId) {
  auto rows = store.query(sql, {postId});
  return rows.empty() ? 0 : feedNumber(rows.front(), "n");
}

long long feedPraiseCount(StandinStore& store, long long postId) {
  return feedCount(store, "SELECT COUNT(*) AS n FROM standin_feed_praises WHERE postId = ?", postId);
}

long long feedReplyCount(StandinStore& store, long long postId) {
  return feedCount(store, "SELECT COUNT(*) AS n FROM standin_feed_replies WHERE postId = ?", postId);
}

bool feedPraisedBy(StandinStore& store, long long postId, const std::string& userId) {
  return !store.query("SELECT 1 FROM standin_feed_praises WHERE postId = ? AND userId = ?", {postId, userId}).empty();
}

// The small photo addresses joined with ",", or the video's still.
std::string feedPicUrl(StandinStore& store, const kit::Json& post) {
  // A video post has no photo rows; its still sits on the post itself. For a post of words alone
  // the loop below finds nothing and the result is empty.
  if (feedNumber(post, "urlType") == 1) return feedAbsolute(feedText(post, "stillPath"));
  std::string out;
  for (const kit::Json& row : store.query(
           "SELECT smallPath FROM standin_feed_photos WHERE postId = ? ORDER BY position", {feedNumber(post, "id")})) {
    out += (out.empty() ? "" : ",") + feedAbsolute(feedText(row, "smallPath"));
  }
  return out;
}

// One post with the keys of a list entry (`detail` false) or of the detail answer.
kit::Json feedPostEntry(StandinStore& store, const kit::Json& post, const std::string& viewer, bool detail,
                        bool older = false) {
  // `viewer` affects only isPraise; whether the viewer may see the post has to be settled by the
  // caller first. Building an entry runs several queries, some of them per reply and per praiser,
  // so the cost of a page grows with its posts and their replies.
  const long long id = feedNumber(post, "id");
  const std::string author = feedText(post, "authorId");
  const int urlType = static_cast<int>(feedNumber(post, "urlType"));
  kit::Json entry = {{"id", id},
                     {"createrId", author},
                     {"createrName", feedUserName(store, author)},
                     {"createrUrl", feedUserAvatar(store, author)},
                     {"createDate", feedText(post, "createdAt")},
                     {"content", feedText(post, "content")},
                     {"picUrl", feedPicUrl(store, post)},
                     {"praiseNum", feedPraiseCount(store, id)},
                     {"replyNum", feedReplyCount(store, id)},
                     {"isPraise", feedPraisedBy(store, id, viewer) ? 1 : 0},
                     {"praiseTop", feedPraiseTop(store, id, older)},
                     {"replyList", feedReplies(store, id)}};
  // The same value goes out under two names: "url_type" in a list entry and "type" in the detail
  // answer.
  entry[detail ? "type" : "url_type"] = urlType;
  if (urlType == 1) entry["videoUrl"] = feedAbsolute(feedText(post, "videoPath"));
  // The sharing keys belong to list entries; the detail answer leaves them out even for a shared
  // link.
  if (!detail) {
    entry["opt_type"] = feedNumber(post, "optType");
    entry["commentUrl"] = feedText(post, "commentUrl");
    // Ordinary posts carry opt_type 0 and no share_ keys at all, rather than empty ones.
    if (feedNumber(post, "optType") == 1) {
      entry["share_type"] = feedNumber(post, "shareType");
      entry["share_title"] = feedText(post, "shareTitle");
      entry["share_sub_title"] = feedText(post, "shareSubTitle");
      entry["share_sub_content"] = feedText(post, "shareSubContent");
      // The share picture may be one of our stored paths or a foreign address; only the former
      // gains a host.
      entry["share_pic"] = feedAbsolute(feedText(post, "sharePic"));
      entry["share_id"] = feedText(post, "shareId");
      entry["share_url"] = feedText(post, "shareUrl");
    }
  }
  return entry;
}

// --- Handlers ----------------------------------------------------------------------------------

// "getClassTalk": a page of one class's posts, or of the caller's own there (position 1).
Reply feedClassTalk(const CommandRequest& r) {
  const bool current = atClientAddress(r);
  // Requests at the client address must also name the child and a position. The older form sends
  // neither, so it skips these checks and gets the whole class's posts.
  if (current) {
    if (auto missing = missingKey(r, {"studentid", "position"})) return *missing;
    if (r.param("position") != "0" && r.param("position") != "1") return refusal(kFeedBadParameter);
  }
  if (!feedPositive(r.param("page")) || !feedPositive(r.param("pageSize"))) return refusal(kFeedBadParameter);
  const std::string viewer = r.session ? r.session->userId : std::string();
  // Without a session the viewer is empty, which feedIsMember rejects, so the code below runs with
  // a real user id.
  if (!feedIsMember(r.store, r.param("classid"), viewer)) return refusal(kFeedNotMember);
  // The offset uses the capped size, so pages stay contiguous: page 2 with pageSize 250 becomes
  // size 100 and offset 100, and page 3 with pageSize 10 gives offset 20. feedPositive has already
  // bounded both numbers, so neither the conversion nor the product can overflow.
  const long long size = std::min(100, std::stoi(r.param("pageSize")));
  const long long offset = (std::stoll(r.param("page")) - 1) * size;
  const bool own = current && r.param("position") == "1";
  // With 0 bound to the first half of the OR, the author test is switched off; with 1, only the
  // viewer's own posts match. One statement thus serves both positions. Ordering by id after the
  // time keeps posts of the same second from changing places between pages.
  auto rows = r.store.query(
      "SELECT p.* FROM standin_feed_posts p JOIN standin_feed_post_classes c ON c.postId = p.id "
      "WHERE c.classroomId = ? AND (? = 0 OR p.authorId = ?) ORDER BY p.createdAt DESC, p.id DESC LIMIT ? OFFSET ?",
      {r.param("classid"), own ? 1 : 0, viewer, size, offset});
  kit::Json items = kit::Json::array();
  for (const kit::Json& post : rows) items.push_back(feedPostEntry(r.store, post, viewer, false));
  return list(std::move(items));
}

// The two forms differ in the praiser list: the older one gets each praiser under "id", the
// current one under "userId". The session is known to be set once feedVisiblePost has returned a
// post.
Reply feedClassTalkDetail(const CommandRequest& r) {
  if (atClientAddress(r)) {
    if (auto missing = missingKey(r, {"studentid"})) return *missing;
  }
  auto post = feedVisiblePost(r);
  if (auto* refused = std::get_if<Reply>(&post)) return *refused;
  return success(
      {{"data", feedPostEntry(r.store, std::get<kit::Json>(post), r.session->userId, true, !atClientAddress(r))}});
}

Reply feedClassTalkReply(const CommandRequest& r) {
  auto post = feedVisiblePost(r);
  if (auto* refused = std::get_if<Reply>(&post)) return *refused;
  // fromId is a cursor: replies with a greater id follow. Up to 18 digits fit a long long, and
  // anything longer, empty or not numeric starts from the beginning.
  const long long after = isDigits(r.param("fromId")) && r.param("fromId").size() <= 18 ? std::stoll(r.param("fromId")) : 0;
  // An unusable size falls back to 20 instead of being refused, and a usable one is capped at 100.
  const long long size = feedPositive(r.param("size")) ? std::min(100, std::stoi(r.param("size"))) : 20;
  kit::Json items = kit::Json::array();
  for (kit::Json& reply : feedReplies(r.store, feedNumber(std::get<kit::Json>(post), "id"))) {
    // Skipped replies don't count towards the size, since the limit is tested afterwards. With
    // replies 4, 7 and 9, fromId 4 and size 1 give just reply 7; a following request with fromId 7
    // gives reply 9.
    if (reply["id"].get<long long>() <= after) continue;
    if (static_cast<long long>(items.size()) >= size) break;
    items.push_back(std::move(reply));
  }
  return list(std::move(items));
}

// "praiseTalk": type 1 praises (once per user), type 2 takes a praise back (only one
// that was given). The older form (no type) turns the user's praise on or off.
Reply feedPraise(const CommandRequest& r) {
  // The initial "1" is a placeholder for the older form, whose real type is chosen inside the
  // transaction from the present state.
  const bool older = !atClientAddress(r);
  std::string type = "1";
  if (!older) {
    if (auto missing = missingKey(r, {"type", "studentid"})) return *missing;
    type = r.param("type");
    if (type != "1" && type != "2") return refusal(kFeedBadParameter);
  }
  auto post = feedVisiblePost(r);
  if (auto* refused = std::get_if<Reply>(&post)) return *refused;
  const long long id = feedNumber(std::get<kit::Json>(post), "id");
  const std::string& user = r.session->userId;
  std::optional<Reply> outcome;
  r.store.transaction([&] {
    // Reading the state in the same transaction as the write keeps the check and the change
    // together. Both refusals leave before anything is written.
    const bool praised = feedPraisedBy(r.store, id, user);
    // The older form picks the opposite of the present state, so neither of the two refusals below
    // can apply to it.
    if (older) type = praised ? "2" : "1";
    if (type == "1" && praised) {
      outcome = refusal("您已经赞过了");
      return false;
    }
    if (type == "2" && !praised) {
      outcome = refusal("您还没有赞过");
      return false;
    }
    if (type == "1") {
      r.store.execute("INSERT INTO standin_feed_praises (postId, userId, createdAt) VALUES (?, ?, ?)",
                      {id, user, directory::localNow()});
    } else {
      r.store.execute("DELETE FROM standin_feed_praises WHERE postId = ? AND userId = ?", {id, user});
    }
    // Counted after the change, so the number already includes or excludes this user's praise. It
    // goes out as a string.
    outcome = success({{"count", std::to_string(feedPraiseCount(r.store, id))}});
    return true;
  });
  // Each path through the lambda sets outcome, which is what makes this dereference valid; a new
  // early return there must set it too.
  return *outcome;
}

// "replyTalk": 1 to 50 characters; a reply answers someone who wrote under the same
// post; a post takes at most 100.
Reply feedReply(const CommandRequest& r) {
  const std::string content = r.param("content");
  const std::size_t length = kit::text::length(content);
  // Trimming serves only to detect a text of nothing but blanks. The content is stored as sent,
  // and blanks around it count towards the length.
  if (kit::text::trim(content).empty()) return refusal("内容不能为空");
  if (length > kFeedMaxReplyLength) return refusal("内容不能超过50个字");
  auto post = feedVisiblePost(r);
  if (auto* refused = std::get_if<Reply>(&post)) return *refused;
  const long long id = feedNumber(std::get<kit::Json>(post), "id");
  std::string toId = r.param("toId"), toStudentId = r.param("toStudentId"), studentId = r.param("studentId");
  // An absent target or child becomes "0", the value the tables use for nobody, before the digit
  // check that an empty text might not pass.
  if (toId.empty()) toId = "0";
  if (toStudentId.empty()) toStudentId = "0";
  if (studentId.empty()) studentId = "0";
  if (!isDigits(toId) || !isDigits(toStudentId) || !isDigits(studentId)) return refusal(kFeedBadParameter);
  std::optional<Reply> outcome;
  r.store.transaction([&] {
    // The older form names the comment answered; the person answered is its writer.
    if (toId != "0" && !atClientAddress(r)) {
      auto answered = r.store.query("SELECT fromId FROM standin_feed_replies WHERE postId = ? AND id = ?",
                                    {id, std::stoll(toId.substr(0, 18))});
      if (answered.empty()) {
        outcome = refusal("回复的评论不存在");
        return false;
      }
      toId = feedText(answered.front(), "fromId");
    }
    // The person answered must have written under this post already. For the older form this holds
    // by construction, as the id was just read from one of the post's replies.
    if (toId != "0" &&
        r.store.query("SELECT 1 FROM standin_feed_replies WHERE postId = ? AND fromId = ?", {id, toId}).empty()) {
      outcome = refusal("回复的评论不存在");
      return false;
    }
    // Counted within the transaction that inserts, so the limit and the new row belong to one unit
    // of work.
    if (feedReplyCount(r.store, id) >= kFeedMaxReplies) {
      outcome = refusal("已超出最大得评论数量");
      return false;
    }
    r.store.execute(
        "INSERT INTO standin_feed_replies (postId, fromId, fromStudentId, toId, toStudentId, content, createdAt) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {id, r.session->userId, studentId, toId, toStudentId, content, directory::localNow()});
    // The older form also tells the post's comment count.
    outcome = atClientAddress(r) ? success() : success({{"count", std::to_string(feedReplyCount(r.store, id))}});
    return true;
  });
  return *outcome;
}

Reply feedDeletePost(const CommandRequest& r) {
  if (atClientAddress(r)) {
    if (auto missing = missingKey(r, {"studentid"})) return *missing;
  }
  // Uses feedPost rather than feedVisiblePost because authorship alone decides here: someone who
  // has since left the class can still delete their own post, while a class manager can't delete
  // another's.
  auto post = feedPost(r.store, r.param("id"));
  if (!post) return refusal(kFeedNoPost);
  if (!r.session || feedText(*post, "authorId") != r.session->userId) return refusal("只能删除自己的帖子");
  const long long id = feedNumber(*post, "id");
  r.store.transaction([&] {
    // Table names can't be bound as parameters, so they are joined in from this fixed list. A new
    // table that refers to posts by postId must be added here, or its rows would outlive the post.
    // Uploaded files and their owner rows stay, so their addresses can still be named in another
    // post.
    for (const char* table : {"standin_feed_post_classes", "standin_feed_photos", "standin_feed_replies",
                              "standin_feed_praises"}) {
      r.store.execute(std::string("DELETE FROM ") + table + " WHERE postId = ?", {id});
    }
    r.store.execute("DELETE FROM standin_feed_posts WHERE id = ?", {id});
    return true;
  });
  return success({{"msg", "删除成功"}});
}

// The reply's writer alone may delete it; the author of the post gets no exception. The post isn't
// consulted, so leaving the class doesn't take this right away.
Reply feedDeleteReply(const CommandRequest& r) {
  if (atClientAddress(r)) {
    if (auto missing = missingKey(r, {"studentid"})) return *missing;
  }
  // A malformed id gets the same answer as an unknown one, and std::stoll below sees checked text.
  if (!directory::isId(r.param("id"))) return refusal("评论不存在");
  auto rows = r.store.query("SELECT * FROM standin_feed_replies WHERE id = ?", {std::stoll(r.param("id"))});
  if (rows.empty()) return refusal("评论不存在");
  if (!r.session || feedText(rows.front(), "fromId") != r.session->userId) return refusal("只能删除自己的评论");
  r.store.execute("DELETE FROM standin_feed_replies WHERE id = ?", {feedNumber(rows.front(), "id")});
  return success({{"msg", "删除成功"}});
}

// "getClassAlbum": the photos of one class's posts (or of several classes), newest
// post first. The older form at the terminal address names one class and no child.
Reply feedAlbum(const CommandRequest& r) {
  // A single class is used when classid comes with a studentid, or comes at the terminal address.
  // At the client address a classid without studentid is ignored and classids must be present.
  const bool one = r.params.contains("classid") && (r.params.contains("studentid") || !atClientAddress(r));
  if (!one && !r.params.contains("classids")) return refusal("缺少参数classid");
  if (!feedPositive(r.param("page")) || !feedPositive(r.param("pageSize"))) return refusal(kFeedBadParameter);
  const std::string viewer = r.session ? r.session->userId : std::string();
  const std::vector<std::string> classes = one ? std::vector<std::string>{r.param("classid")} : feedSplit(r.param("classids"));
  if (classes.empty()) return refusal("缺少参数classid");
  // One class the viewer doesn't belong to refuses the whole request, instead of being left out of
  // the album.
  for (const std::string& c : classes) {
    if (!feedIsMember(r.store, c, viewer)) return refusal(kFeedNotMember);
  }
  std::string placeholders;
  std::vector<kit::Json> params;
  // Builds one "?" per class, so three classes give "?, ?, ?", and the ids are bound rather than
  // written into the statement. The parameters must follow the order of the marks: classes first,
  // then size, then offset.
  for (const std::string& c : classes) {
    placeholders += placeholders.empty() ? "?" : ", ?";
    params.emplace_back(c);
  }
  const long long size = std::min(100, std::stoi(r.param("pageSize")));
  params.emplace_back(size);
  params.emplace_back((std::stoll(r.param("page")) - 1) * size);
  // Selecting posts with IN rather than joining the class table yields a photo once even if its
  // post went to two of the named classes. Paging counts photos, not posts, so a post's pictures
  // may be split over two pages. The urlType test leaves out video posts and posts of words.
  auto rows = r.store.query(
      "SELECT ph.*, p.authorId, p.content FROM standin_feed_photos ph JOIN standin_feed_posts p ON p.id = ph.postId "
      "WHERE p.urlType = 0 AND p.id IN (SELECT postId FROM standin_feed_post_classes WHERE classroomId IN (" +
          placeholders + ")) ORDER BY p.createdAt DESC, p.id DESC, ph.position LIMIT ? OFFSET ?",
      params);
  kit::Json items = kit::Json::array();
  for (const kit::Json& row : rows) {
    const long long postId = feedNumber(row, "postId");
    // Counts, ids and isPraise are strings here, whereas feedPostEntry sends numbers for the same
    // facts. The praise and reply numbers are those of the whole post, so photos of one post show
    // equal values.
    items.push_back({{"smallpath", feedAbsolute(feedText(row, "smallPath"))},
                     {"smallpath_w", feedText(row, "smallWidth")},
                     {"smallpath_h", feedText(row, "smallHeight")},
                     {"orgpath", feedAbsolute(feedText(row, "path"))},
                     {"from", feedUserName(r.store, feedText(row, "authorId"))},
                     {"supportnum", std::to_string(feedPraiseCount(r.store, postId))},
                     {"replynum", std::to_string(feedReplyCount(r.store, postId))},
                     {"talkId", std::to_string(postId)},
                     {"talkContent", feedText(row, "content")},
                     {"isPraise", feedPraisedBy(r.store, postId, viewer) ? "1" : "0"}});
  }
  return list(std::move(items));
}

// The upload id behind one of our file addresses with the wanted extension, when
// `userId` uploaded it; nullopt otherwise.
std::optional<long long> feedOwnUpload(StandinStore& store, const std::string& url, const std::string& extension,
                                       const std::string& userId) {
  const std::string path = feedRelative(url);
  if (!path.starts_with(feed::kFeedFilePath)) return std::nullopt;
  const std::string name = path.substr(std::string(feed::kFeedFilePath).size());
  // Splitting at the first dot means a name with two dots fails: "12.a.jpg" has the extension
  // "a.jpg", which is not "jpg".
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos || name.substr(dot + 1) != extension) return std::nullopt;
  const std::string id = name.substr(0, dot);
  if (!directory::isId(id)) return std::nullopt;
  // The address alone proves nothing, so the store must confirm both the owner and the kept
  // extension. Files stored through keepFile without an upload row, like the demo's, are therefore
  // not accepted.
  auto rows = store.query(
      "SELECT u.fileId FROM standin_feed_uploads u JOIN standin_feed_files f ON f.id = u.fileId WHERE u.fileId = ? AND "
      "u.ownerId = ? AND f.ext = ?",
      {std::stoll(id), userId, extension});
  if (rows.empty()) return std::nullopt;
  return std::stoll(id);
}

bool feedIsOwnChild(StandinStore& store, const std::string& childId, const std::string& userId) {
  // "0" stands for no child and passes without a lookup.
  if (childId == "0") return true;
  if (!directory::isId(childId)) return false;
  return !store.query("SELECT id FROM standin_children WHERE id = ? AND parentId = ?", {std::stoll(childId), userId})
              .empty();
}

// "sendTalk ": a post of the caller to every class named. Refused unless every class
// is the caller's, the child is the caller's (or "0"), the words fit, the type
// matches what is sent and every address is one of the caller's own uploads.
Reply feedSendTalk(const CommandRequest& r) {
  const std::vector<std::string> classes = feedSplit(r.param("classids"));
  // A text of commas alone also ends up here, because feedSplit drops empty parts.
  if (classes.empty()) return refusal("请选择班级");
  if (r.param("content").empty() && r.param("picurl").empty() && r.param("vidourl").empty()) {
    return refusal("内容不能为空");
  }
  if (!r.session) return refusal(kFeedNotMember);
  const std::string author = r.session->userId;
  // Everything is checked before the transaction starts, so a refusal leaves no trace, and one
  // foreign class stops the post for the other classes too.
  for (const std::string& c : classes) {
    if (!feedIsMember(r.store, c, author)) return refusal(kFeedNotMember);
  }
  if (!feedIsOwnChild(r.store, r.param("userid"), author)) return refusal("孩子信息有误");
  if (kit::text::toUtf16(r.param("content")).size() > kFeedMaxPostLength) return refusal("字数不能超过250个字");
  const std::string type = r.param("type");
  const std::vector<std::string> photos = feedSplit(r.param("picurl"));
  const std::vector<std::string> widths = feedSplit(r.param("pic_w"));
  const std::vector<std::string> heights = feedSplit(r.param("pic_h"));
  const bool video = !r.param("vidourl").empty();
  // "-1" needs words alone, "0" at least one photo and no video, "1" a video with exactly one
  // picture, which serves as its still. Any other type fails.
  const bool typeFits = type == "-1"   ? photos.empty() && !video
                        : type == "0" ? !photos.empty() && !video
                        : type == "1" ? video && photos.size() == 1
                                      : false;
  if (!typeFits) return refusal("类型不一致");
  if (photos.size() > kFeedMaxPictures) return refusal("最多发送9张图片");
  // Widths and heights are matched to photos by position, so the three lists must be equally long.
  // This applies to a video's still as well.
  if (widths.size() != photos.size() || heights.size() != photos.size()) return refusal(kFeedBadParameter);
  for (std::size_t i = 0; i < photos.size(); ++i) {
    if (!feedPositive(widths[i]) || !feedPositive(heights[i])) return refusal(kFeedBadParameter);
  }
  // The ids are kept in photo order, because the loop that writes the photo rows finds each file's
  // small size by the same index.
  std::vector<long long> photoIds;
  for (const std::string& url : photos) {
    auto id = feedOwnUpload(r.store, url, "jpg", author);
    if (!id) return refusal("图片地址无效");
    photoIds.push_back(*id);
  }
  if (video && !feedOwnUpload(r.store, r.param("vidourl"), "mp4", author)) return refusal("视频地址无效");
  // The post, its classes and its photos are written in one transaction, so readers don't meet a
  // post that still lacks its photos.
  r.store.transaction([&] {
    r.store.execute(
        "INSERT INTO standin_feed_posts (authorId, content, urlType, videoPath, stillPath, createdAt) VALUES (?, ?, ?, "
        "?, ?, ?)",
        {author, r.param("content"), video ? 1 : photos.empty() ? -1 : 0, feedRelative(r.param("vidourl")),
         video ? feedRelative(photos.front()) : std::string(), directory::localNow()});
    // Must be read before the next insert, which would replace it with its own row id.
    const long long id = r.store.lastInsertRowId();
    for (const std::string& c : classes) {
      // A class named twice in classids would break the composite key; OR IGNORE keeps the first
      // row and carries on.
      r.store.execute("INSERT OR IGNORE INTO standin_feed_post_classes (postId, classroomId) VALUES (?, ?)", {id, c});
    }
    // For a video the one picture was stored as stillPath above, so no photo rows are written and
    // it stays out of the album.
    for (std::size_t i = 0; !video && i < photos.size(); ++i) {
      const std::string path = feedRelative(photos[i]);
      const std::size_t dot = path.rfind('.');
      // "/feed/files/12.jpg" becomes "/feed/files/12_small.jpg". No second file exists:
      // feedServeFile reads the suffix and answers from the same row.
      const std::string small = path.substr(0, dot) + "_small" + path.substr(dot);
      // The full size comes from the request's pic_w and pic_h, the small size from the row
      // written at upload.
      auto sizes = r.store.query("SELECT smallWidth, smallHeight FROM standin_feed_files WHERE id = ?", {photoIds[i]});
      const long long smallWidth = sizes.empty() ? 0 : feedNumber(sizes.front(), "smallWidth");
      const long long smallHeight = sizes.empty() ? 0 : feedNumber(sizes.front(), "smallHeight");
      r.store.execute(
          "INSERT INTO standin_feed_photos (postId, position, path, smallPath, width, height, smallWidth, smallHeight) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
          {id, static_cast<long long>(i), path, small, std::stoll(widths[i]), std::stoll(heights[i]), smallWidth,
           smallHeight});
    }
    return true;
  });
  return success();
}

// The size of a movie's pictures, when the bytes are a movie our reader opens.
std::optional<std::pair<int, int>> feedMovieSize(const std::string& bytes) {
  std::error_code ec;
  // The reader opens a path, not bytes, so they pass through a temporary file. The random part of
  // the name keeps uploads handled at the same time apart.
  const std::filesystem::path path = std::filesystem::temp_directory_path(ec) /
                                     ("hearthline-upload-" + StandinStore::randomToken().substr(0, 12) + ".mp4");
  if (ec) return std::nullopt;
  {
    // This block closes the stream, and so flushes the last bytes, before the reader opens the
    // file.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return std::nullopt;
  }
  std::optional<std::pair<int, int>> size;
  {
    // The reader's own block ends before the file is removed, since Windows doesn't delete a file
    // that is still open. A movie that opens but reports no picture size counts as unreadable.
    kit::media::MovieReader reader;
    if (reader.open(path.string()) && reader.width() > 0 && reader.height() > 0) {
      size = std::make_pair(reader.width(), reader.height());
    }
  }
  std::filesystem::remove(path, ec);
  return size;
}

// "sendClassChatAttachment": a photo ("0", JPEG bytes) or a video ("1", MP4 bytes),
// told by content, not by the file name; kept with a small copy of a photo, and
// answered with its address and the decoded size.
Reply feedUpload(const CommandRequest& r) {
  if (!r.session) return refusal(kFeedNotMember);
  const std::string type = r.param("filetype");
  if (type != "0" && type != "1") return refusal("文件类型不一致");
  const bool photo = type == "0";
  for (const UploadedFile& file : r.files) {
    // Parts under another name and empty ones are passed over. The loop handles the first usable
    // part and returns from there, so a request stores at most one file.
    if (file.name != "fileupload" || file.data.empty()) continue;
    if (file.data.size() > (photo ? kFeedMaxPictureBytes : kFeedMaxVideoBytes)) return refusal("文件过大");
    int width = 0, height = 0;
    std::string small;
    int smallWidth = 0, smallHeight = 0;
    if (photo) {
      auto info = kit::image::probe(file.data);
      // Reading the header settles the format, so a PNG sent as a photo is refused here however
      // its file is named. The decoding after it catches a JPEG whose header is fine but whose
      // picture data is not.
      if (!info || info->format != kit::image::Format::JPEG) return refusal("文件类型不一致");
      auto decoded = kit::image::decodeFitting(file.data, kFeedSmallSide, kFeedSmallSide);
      if (!decoded) return refusal("文件已损坏");
      // The answer and the stored row carry the size of the original, not that of the reduced
      // bitmap.
      width = info->uprightWidth();
      height = info->uprightHeight();
      // A failed encoding isn't an error: the row then keeps no small copy, and feedServeFile
      // sends the full picture for the small address.
      if (auto jpeg = kit::image::encodeJPEG(*decoded.bitmap, 0.7)) {
        small = std::move(*jpeg);
        smallWidth = decoded.bitmap->uprightWidth();
        smallHeight = decoded.bitmap->uprightHeight();
      }
    } else {
      // An MP4 file normally opens with a four-byte box length followed by "ftyp", hence the
      // comparison at offset 4. This cheap test spares a temporary file for other content, and the
      // length test before it keeps the offset within the data.
      auto size = file.data.size() > 8 && file.data.compare(4, 4, "ftyp") == 0 ? feedMovieSize(file.data) : std::nullopt;
      if (!size) return refusal("文件类型不一致");
      width = size->first;
      height = size->second;
    }
    const std::string path = photo ? feed::keepFile(r.store, "jpg", "image/jpeg", file.data, width, height)
                                   : feed::keepFile(r.store, "mp4", "video/mp4", file.data, width, height);
    // keepFile's last insert was the file row, so this is the file's id. It has to be taken before
    // another insert.
    const long long id = r.store.lastInsertRowId();
    // Without this row feedOwnUpload would reject the address, and the user couldn't post the
    // file.
    r.store.execute("INSERT OR REPLACE INTO standin_feed_uploads (fileId, ownerId) VALUES (?, ?)", {id, r.session->userId});
    if (!small.empty()) {
      // keepFile has entered the full size as the small size; this replaces it once a real small
      // copy exists.
      r.store.execute("UPDATE standin_feed_files SET smallData = ?, smallWidth = ?, smallHeight = ? WHERE id = ?",
                      {kit::text::base64Encode(small), smallWidth, smallHeight, id});
    }
    return success({{"data", {{"url", feedAbsolute(path)}, {"width", std::to_string(width)},
                              {"height", std::to_string(height)}}}});
  }
  return refusal("没有上传文件");
}

// "shareToClass": a link post of a topic ("1") or an activity or the app ("2") in
// every chosen class (each one the caller's).
Reply feedShareToClass(const CommandRequest& r) {
  // The parameter is spelled classIds here but classids in feedSendTalk.
  const std::vector<std::string> classes = feedSplit(r.param("classIds"));
  if (classes.empty()) return refusal("请选择班级");
  if (!r.session) return refusal(kFeedNotMember);
  const std::string author = r.session->userId;
  for (const std::string& c : classes) {
    if (!feedIsMember(r.store, c, author)) return refusal(kFeedNotMember);
  }
  const std::string type = r.param("type");
  if (type != "1" && type != "2") return refusal("类型不一致");
  if (!feedIsOwnChild(r.store, r.param("studentId"), author)) return refusal("孩子信息有误");
  if (kit::text::toUtf16(r.param("content")).size() > kFeedMaxPostLength) return refusal("字数不能超过250个字");
  const bool topic = type == "1";
  const std::string commentUrl = topic && !r.param("url").empty() ? r.param("url") + "#comments" : std::string();
  r.store.transaction([&] {
    // urlType -1 and optType 1 are fixed, so a share has no media of its own and feedPostEntry
    // adds the share_ keys. The content is stored twice, as the post's words and as the share's
    // sub content. The type was limited to "1" or "2" above, so converting it can't throw.
    r.store.execute(
        "INSERT INTO standin_feed_posts (authorId, content, urlType, optType, shareType, shareTitle, shareSubTitle, "
        "shareSubContent, sharePic, shareId, shareUrl, commentUrl, createdAt) VALUES (?, ?, -1, 1, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?)",
        {author, r.param("content"), std::stoll(type), r.param("title"), r.param("sub_title"), r.param("content"),
         r.param("picurl"), r.param("id"), r.param("url"), commentUrl, directory::localNow()});
    const long long id = r.store.lastInsertRowId();
    for (const std::string& c : classes) {
      r.store.execute("INSERT OR IGNORE INTO standin_feed_post_classes (postId, classroomId) VALUES (?, ?)", {id, c});
    }
    return true;
  });
  return success({{"msg", "分享成功"}});
}

// The content server's files: "/feed/files/<id>.<ext>" and "<id>_small.<ext>".
Reply feedServeFile(const CommandRequest& r) {
  // Cutting by length assumes the path begins with kFeedFilePath, the key this handler is
  // registered under.
  const std::string name = r.path.substr(std::string(feed::kFeedFilePath).size());
  const std::size_t dot = name.find('.');
  std::string id = name.substr(0, dot);
  bool small = false;
  // The suffix goes before the id is checked: "12_small.jpg" gives "12_small", loses its last six
  // characters and leaves "12".
  if (id.ends_with("_small")) {
    small = true;
    id.resize(id.size() - 6);
  }
  // Without a dot, the id above was taken from the whole name, so the missing extension has to be
  // caught here.
  if (dot == std::string::npos || !directory::isId(id)) return Reply::raw("not found", "text/plain", 404);
  auto rows = r.store.query("SELECT ext, contentType, data, smallData FROM standin_feed_files WHERE id = ?",
                            {std::stoll(id)});
  // The extension must match the kept one; asking for "12.png" when file 12 is a jpg answers 404.
  if (rows.empty() || name.substr(dot + 1) != feedText(rows.front(), "ext")) {
    return Reply::raw("not found", "text/plain", 404);
  }
  std::string data = feedText(rows.front(), small ? "smallData" : "data");
  // Files without a small copy, such as videos, answer a "_small" address with the full data.
  if (data.empty()) data = feedText(rows.front(), "data");
  auto bytes = kit::text::base64Decode(data);
  if (!bytes) return Reply::raw("not found", "text/plain", 404);
  return Reply::raw(std::move(*bytes), feedText(rows.front(), "contentType"));
}

// --- The demo's pictures ---------------------------------------------------------------------

std::string feedDemoPicture(const kit::Color& colour, int width, int height, int band) {
  // Fills the picture and lays a translucent white rounded bar across it. The bar's height on the
  // picture depends on `band`: at 480 by 360 with band 0 it starts at x 60, y 108 and measures 360
  // by 72; each further band moves it down by 18. A failed bitmap or encoding gives an empty text.
  kit::image::Canvas canvas(width, height);
  canvas.fill(colour);
  // The clip would go on limiting later drawing, so it is set between save and restore.
  canvas.save();
  canvas.clipRoundedRect(width / 8.0, height * (0.3 + 0.05 * band), width * 0.75, height / 5.0, 6);
  canvas.fill(kit::Color::white(1, 0.6));
  canvas.restore();
  auto bitmap = canvas.makeBitmap(true);
  auto png = bitmap ? kit::image::encodePNG(*bitmap) : std::nullopt;
  return png ? *png : std::string();
}

}  // namespace

namespace feed {

// The statements use IF NOT EXISTS, so calling this again is harmless; both installFeedCommands
// and addDemoPosts do so. For the same reason, a changed column here doesn't reach a table that
// already exists.
void prepare(StandinStore& store) {
  for (const char* statement : kFeedSchema) store.execute(statement);
}

// Stores the bytes and returns a path without a host. The small size is first set equal to the
// full size, which fits the fallback in feedServeFile while there is no small copy. No owner is
// recorded; feedUpload does that itself, using lastInsertRowId straight after this call.
std::string keepFile(StandinStore& store, const std::string& extension, const std::string& contentType,
                     const std::string& bytes, int width, int height) {
  store.execute(
      "INSERT INTO standin_feed_files (ext, contentType, data, width, height, smallWidth, smallHeight) VALUES (?, ?, "
      "?, ?, ?, ?, ?)",
      {extension, contentType, kit::text::base64Encode(bytes), width, height, width, height});
  return std::string(kFeedFilePath) + std::to_string(store.lastInsertRowId()) + "." + extension;
}

// Writes a short movie to a temporary file and reads it back, because the writer works on a path.
// An empty text means failure, which addDemoPosts handles by showing the video post as words.
std::string demoVideoBytes() {
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::temp_directory_path(ec) /
                                     ("hearthline-demo-" + StandinStore::randomToken().substr(0, 12) + ".mp4");
  if (ec) return {};
  {
    // The writer lives in this block so that it is gone before the file is read.
    kit::media::Mp4Writer writer;
    kit::media::Mp4Writer::Settings settings{.width = 160, .height = 120, .framesPerSecond = 15, .indexAtFront = true};
    if (!writer.open(path.string(), settings)) return {};
    // Two seconds: a light band sweeping across a sky-blue picture.
    for (int i = 0; i < 30; ++i) {
      std::vector<std::uint8_t> pixels(160 * 120 * 4);
      for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) {
          // The band's centre moves five pixels per frame, from 0 to 145, and covers the columns
          // less than 12 away. In frame 10 the centre is 50 and columns 39 to 61 are white.
          const bool band = std::abs(x - i * 5) < 12;
          // Four bytes per pixel, row after row: the pixel at x 2, y 1 starts at (160 + 2) * 4 =
          // 648.
          std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * 160 + x) * 4];
          p[0] = band ? 255 : 0x66;
          p[1] = band ? 255 : 0xCC;
          p[2] = 0xFF;
          p[3] = 255;
        }
      }
      auto frame = kit::Bitmap::make(160, 120, std::move(pixels), false);
      if (!frame || !writer.writeVideoFrame(*frame)) return {};
    }
    // Must succeed before the bytes are read, as the file isn't complete until the writer has
    // finished it.
    if (!writer.finish()) return {};
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream data;
  data << in.rdbuf();
  // Closed first so that the removal also works where open files can't be deleted.
  in.close();
  std::filesystem::remove(path, ec);
  return data.str();
}

// Fills two classes with sample posts, replies and praises, written straight to the tables without
// the handlers' checks. It doesn't look for earlier demo posts, so a second call adds another set.
void addDemoPosts(StandinStore& store, const std::string& firstClass, const std::string& secondClass,
                  const std::vector<std::string>& teachers, const std::vector<std::string>& parents) {
  prepare(store);
  // With fewer than two teachers or two parents the tables exist but stay as they were; the
  // references below need both entries.
  if (teachers.size() < 2 || parents.size() < 2) return;
  const std::string& wang = teachers[0];
  const std::string& zhao = teachers[1];
  const std::string& li = parents[0];
  const std::string& sun = parents[1];

  // Nine photos with their small versions.
  const kit::Color colours[] = {kit::Color::rgb255(0x66, 0xCC, 0xFF), kit::Color::rgb255(0xFF, 0x99, 0x66),
                                kit::Color::rgb255(0x99, 0xCC, 0x66), kit::Color::rgb255(0xCC, 0x99, 0xFF),
                                kit::Color::rgb255(0xFF, 0xCC, 0x33), kit::Color::rgb255(0x66, 0x99, 0x99),
                                kit::Color::rgb255(0xFF, 0x66, 0x99), kit::Color::rgb255(0x33, 0x99, 0xCC),
                                kit::Color::rgb255(0x99, 0x66, 0x33)};
  struct Photo {
    std::string path, small;
    int w, h, sw, sh;
  };
  std::vector<Photo> photos;
  for (int i = 0; i < 9; ++i) {
    // Photos 1, 4 and 7 are upright at 480 by 640, the others 480 by 360. Integer division makes
    // the small ones 160 by 213 and 160 by 120.
    const int w = 480, h = i % 3 == 1 ? 640 : 360;  // some upright, most wide
    const std::string big = feedDemoPicture(colours[i], w, h, i % 3);
    const std::string small = feedDemoPicture(colours[i], w / 3, h / 3, i % 3);
    // Inserted directly rather than through keepFile, because the small copy and its size are
    // ready at once.
    store.execute(
        "INSERT INTO standin_feed_files (ext, contentType, data, smallData, width, height, smallWidth, smallHeight) "
        "VALUES ('png', 'image/png', ?, ?, ?, ?, ?, ?)",
        {kit::text::base64Encode(big), kit::text::base64Encode(small), w, h, w / 3, h / 3});
    const std::string id = std::to_string(store.lastInsertRowId());
    photos.push_back({std::string(kFeedFilePath) + id + ".png", std::string(kFeedFilePath) + id + "_small.png", w, h,
                      w / 3, h / 3});
  }
  const std::string still = keepFile(store, "png", "image/png", feedDemoPicture(colours[0], 320, 240, 1), 320, 240);
  const std::string videoBytes = demoVideoBytes();
  const std::string video = videoBytes.empty() ? std::string() : keepFile(store, "mp4", "video/mp4", videoBytes, 160, 120);

  struct Post {
    std::string author;
    std::vector<std::string> classes;
    std::string content;
    int photoCount = 0;
    bool video = false;
    int shareType = 0;  // 1 topic, 2 activity
    std::string createdAt;
  };
  // The replies and praises at the end refer to these posts by position, through ids[0] to ids[6].
  // New posts belong after the seventh, or those indexes have to be adjusted.
  std::vector<Post> posts = {
      {wang, {firstClass, secondClass}, "下周一起全校升旗仪式，请孩子们穿好校服。", 0, false, 0, "2026-12-14 09:00:00"},
      {wang, {firstClass}, "今天的春游很开心，孩子们在草地上放风筝。", 9, false, 0, "2026-12-14 08:40:00"},
      {li, {firstClass}, "谢谢老师们的照顾，孩子回家说很喜欢春游。", 1, false, 0, "2026-12-14 08:20:00"},
      {zhao, {firstClass}, "运动会的精彩瞬间。", 3, false, 0, "2026-12-14 08:00:00"},
      {wang, {firstClass}, "升旗仪式的视频。", 0, true, 0, "2026-12-14 07:40:00"},
      {wang, {firstClass}, "推荐一个话题，大家一起讨论。", 0, false, 1, "2026-12-14 07:20:00"},
      {zhao, {secondClass}, "二班的手工课作品。", 3, false, 0, "2026-12-14 08:30:00"},
      {sun, {secondClass}, "孩子今天学会了折纸飞机。", 1, false, 0, "2026-12-14 08:10:00"},
      {zhao, {secondClass}, "亲子阅读月活动开始报名了。", 0, false, 2, "2026-12-14 07:50:00"},
      {li, {secondClass}, "请问明天需要带彩纸吗？", 0, false, 0, "2026-12-14 07:30:00"},
  };
  // Enough short notes in the first class for three pages of ten.
  for (int i = 0; i < 19; ++i) {
    char at[32];
    // Two notes share each hour: i 0 gives 20:00, i 1 gives 20:30, i 2 gives 19:00, down to 11:00
    // for i 18. They lie on the day before the posts above, so they sort below them.
    std::snprintf(at, sizeof at, "2026-12-13 %02d:%02d:00", 20 - i / 2, (i % 2) * 30);
    posts.push_back({i % 3 == 0 ? zhao : wang, {firstClass}, "班级小记第" + std::to_string(i + 1) + "条：今天大家表现很好。",
                     0, false, 0, at});
  }

  // Counts on across posts, so neighbouring posts show different pictures.
  int photoAt = 0;
  std::vector<long long> ids;
  for (const Post& p : posts) {
    // If no video could be made, the post falls back to urlType -1 and keeps its words.
    const bool isVideo = p.video && !video.empty();
    store.execute(
        "INSERT INTO standin_feed_posts (authorId, content, urlType, videoPath, stillPath, optType, shareType, "
        "shareTitle, shareSubTitle, shareSubContent, sharePic, shareId, shareUrl, commentUrl, createdAt) VALUES (?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {p.author, p.content, isVideo ? 1 : p.photoCount > 0 ? 0 : -1, isVideo ? video : std::string(),
         isVideo ? still : std::string(), p.shareType ? 1 : 0, p.shareType,
         p.shareType == 1 ? "今日话题" : p.shareType == 2 ? "亲子阅读月" : "",
         p.shareType == 1 ? "孩子的兴趣怎么培养" : p.shareType == 2 ? "和孩子一起读一本书" : "", "",
         p.shareType ? photos[2].small : std::string(), p.shareType == 1 ? "801" : p.shareType == 2 ? "601" : "",
         p.shareType == 1 ? "http://127.0.0.1/topic/today.html" : p.shareType == 2 ? "http://127.0.0.1/activity/601" : "",
         p.shareType == 1 ? "http://127.0.0.1/topic/today/comments.html" : "", p.createdAt});
    const long long id = store.lastInsertRowId();
    ids.push_back(id);
    for (const std::string& c : p.classes) {
      store.execute("INSERT OR IGNORE INTO standin_feed_post_classes (postId, classroomId) VALUES (?, ?)", {id, c});
    }
    for (int i = 0; i < p.photoCount; ++i) {
      // The nine photos are reused in rotation: the second post takes 0 to 8, the third starts
      // over with 0 and the fourth takes 1, 2 and 3. Posts may share a photo, as their rows hold
      // only its paths.
      const Photo& ph = photos[static_cast<std::size_t>(photoAt++ % 9)];
      store.execute(
          "INSERT INTO standin_feed_photos (postId, position, path, smallPath, width, height, smallWidth, smallHeight) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
          {id, i, ph.path, ph.small, ph.w, ph.h, ph.sw, ph.sh});
    }
  }
  // The sample replies share one fixed time; their order on screen comes from the ids, and so from
  // the order of the calls below.
  auto reply = [&](long long post, const std::string& from, const std::string& to, const char* content) {
    store.execute(
        "INSERT INTO standin_feed_replies (postId, fromId, toId, content, createdAt) VALUES (?, ?, ?, ?, "
        "'2026-12-14 10:00:00')",
        {post, from, to, content});
  };
  // Praises share one time too, so feedPraiseTop lists them in the order inserted here.
  auto praise = [&](long long post, const std::string& user) {
    store.execute("INSERT OR IGNORE INTO standin_feed_praises (postId, userId, createdAt) VALUES (?, ?, "
                  "'2026-12-14 10:00:00')",
                  {post, user});
  };
  reply(ids[1], zhao, "0", "孩子们玩得真开心！");
  reply(ids[1], sun, "0", "谢谢王老师分享照片。");
  // Answers the parent whose reply was added just before, which keeps to feedReply's rule that the
  // person answered has already written under the post.
  reply(ids[1], wang, sun, "不客气，下次还去。");
  reply(ids[2], wang, "0", "孩子们都很乖。");
  reply(ids[3], li, "0", "跑得真快！");
  reply(ids[6], sun, "0", "做得真漂亮。");
  for (long long post : {ids[0], ids[1], ids[3]}) {
    praise(post, zhao);
    praise(post, sun);
  }
  praise(ids[1], wang);
  praise(ids[6], wang);
  praise(ids[6], sun);
}

}  // namespace feed

void installFeedCommands(Platform& platform) {
  const Service t = Service::Terminal;
  // Comes before the registrations so that the tables are there when the first handler runs.
  feed::prepare(platform.store());

  // --- Class feed: the current commands at the client address carry the child; the
  // older ones at the terminal address do not. One handler serves both.
  platform.registerCommand(t, "getClassTalk", requiring({"classid", "page", "pageSize"}, feedClassTalk));
  platform.registerCommand(t, "getClassTalkDetail", requiring({"id"}, feedClassTalkDetail));
  platform.registerCommand(t, "getClassTalkReply", requiring({"id", "fromId", "size"}, feedClassTalkReply));
  platform.registerCommand(
      t, "sendTalk",
      requiring({"classids", "userid", "content", "picurl", "pic_w", "pic_h", "vidourl", "type"}, feedSendTalk));
  platform.registerCommand(t, "sendClassChatAttachment", requiring({"filetype"}, feedUpload));
  platform.registerCommand(t, "praiseTalk", requiring({"id"}, feedPraise));
  platform.registerCommand(t, "replyTalk", requiring({"id", "toId", "studentId", "toStudentId", "content"}, feedReply));
  platform.registerCommand(t, "deleteTalk", requiring({"id"}, feedDeletePost));
  platform.registerCommand(t, "deleteReplyTalk", requiring({"id"}, feedDeleteReply));
  // No class key is listed here because the album accepts either classid or classids, and
  // feedAlbum sorts that out.
  platform.registerCommand(t, "getClassAlbum", requiring({"page", "pageSize"}, feedAlbum));
  // Registered on the content service as a public command; feedServeFile doesn't read the session,
  // so a picture address can be opened without one.
  platform.registerCommand(Service::Content, feed::kFeedFilePath, feedServeFile, publicCommand());
  platform.registerCommand(
      t, "shareToClass",
      requiring({"id", "studentId", "picurl", "title", "sub_title", "content", "url", "classIds", "type"},
                feedShareToClass));
  // Answers success once the keys are present, and stores nothing.
  platform.registerCommand(
      t, "shareToPhotoWall",
      requiring({"picUrl", "thumbnailUrl", "content"}, [](const CommandRequest&) { return success(); }));

  // Shared by commands whose effect isn't kept: it checks that the id consists of digits and
  // answers success, without looking the id up.
  auto idOnly = [](const CommandRequest& r) {
    if (!isDigits(r.param("id"))) return refusal(kFeedNoPost);
    return success();
  };
  // Page "1" gets the fixed items and later pages an empty list, so a client that loads until
  // nothing more comes will stop. pageSize is checked but doesn't shorten the fixed list.
  auto pagedList = [](const CommandRequest& r, kit::Json firstPage) {
    if (!feedPositive(r.param("page")) || !feedPositive(r.param("pageSize"))) return refusal(kFeedBadParameter);
    return list(r.param("page") == "1" ? std::move(firstPage) : kit::Json::array());
  };

  // --- Topics ---------------------------------------------------------------------------
  platform.registerCommand(t, "getTopic", [](const CommandRequest&) {
    // The id and address match the topic post made by addDemoPosts, so the shared link and the
    // topic of the day agree.
    return success({{"url", "http://127.0.0.1/topic/today.html"}, {"data", {{"id", "801"}, {"title", "今日话题"}}}});
  });
  // "getTopicList" and "sendTopicComment" keep their topics in the store: TopicCommands.
  platform.registerCommand(t, "sendTopicClick", requiring({"id"}, idOnly));
  platform.registerCommand(t, "shareTopicToClass", requiring({"id", "picurl", "contont", "classIds"}, idOnly));
  platform.registerCommand(t, "getCityList", [](const CommandRequest&) {
    return list(kit::Json::array({{{"cityid", "1"}, {"cityName", "北京"}}, {{"cityid", "2"}, {"cityName", "上海"}}}));
  });
  // Captures pagedList by value because the registered handler runs after this function has
  // returned, when a reference to the local would dangle. Any numeric city gets the same comment.
  auto cityPage = [pagedList](const CommandRequest& r) {
    if (!isDigits(r.param("cityid"))) return refusal("城市不存在");
    return pagedList(r, kit::Json::array({{{"id", "811"}, {"content", "说得好"}}}));
  };
  platform.registerCommand(t, "getTopicCommentList", requiring({"cityid", "page", "pageSize"}, cityPage));
  platform.registerCommand(t, "getTopicDetails", requiring({"cityid", "page", "pageSize"}, cityPage));

  // --- Activities -------------------------------------------------------------------------
  // "getActivityList" keeps its activities in the store: TopicCommands.
  platform.registerCommand(t, "getActivityDetails", requiring({"id"}, [](const CommandRequest& r) {
                             if (!isDigits(r.param("id"))) return refusal("活动不存在");
                             return success({{"data", {{"id", r.param("id")}, {"title", "亲子运动会"}}}});
                           }));
  platform.registerCommand(t, "getActivityCommentList",
                           requiring({"page", "pageSize", "id"}, [pagedList](const CommandRequest& r) {
                             if (!isDigits(r.param("id"))) return refusal("活动不存在");
                             return pagedList(r, kit::Json::array({{{"id", "611"}, {"content", "期待"}}}));
                           }));
  platform.registerCommand(t, "sendActivityComment", requiring({"id", "content"}, [idOnly](const CommandRequest& r) {
                             // Tested here because a key can be present with an empty value. An
                             // empty comment is reported before a bad id.
                             if (r.param("content").empty()) return refusal("评论不能为空");
                             return idOnly(r);
                           }));
  platform.registerCommand(t, "sendActivityPraise", requiring({"id", "type"}, idOnly));
  platform.registerCommand(t, "joinActivity", requiring({"id"}, idOnly));
}

}  // namespace standin
