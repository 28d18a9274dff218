/*
 * Serves discussion topics and school activities from the store, as JSON lists for the app and as
 * HTML pages on the content server. Installing creates and seeds the tables, then registers the
 * handlers; the lists give out page addresses whose paths the page handlers later take apart to
 * find the id. Page requests carry a signed form: a topic page is refused without a valid one,
 * while an activity page only reports whether it had one. Comments are inserted by their own
 * command and counted from their table on each read, so no stored total can drift. The drawing
 * topics are added by a separate call and bring ready-made pages and pictures.
 */
#include "standin/TopicCommands.h"

#include <ctime>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "kit/foundation/Config.h"
#include "kit/image/Bitmap.h"
#include "kit/image/ImageCodec.h"
#include "platform/CipherSettings.h"
#include "platform/DES3Util.h"
#include "platform/valueCheck.h"
#include "standin/CatalogueReplies.h"
#include "standin/LoginAccounts.h"
#include "standin/Platform.h"
#include "standin/StandinStore.h"

namespace standin {

namespace {

using replies::isDigits;
using replies::list;
using replies::refusal;
using replies::requiring;
using replies::success;

// Gives any column as text: a stored 12 becomes "12", and a missing or null column becomes an
// empty string. The contains test comes first because a const row must not be indexed by a key it
// lacks.
std::string topicRowText(const kit::Json& row, const char* key) {
  if (!row.contains(key) || row[key].is_null()) return {};
  if (row[key].is_string()) return row[key].get<std::string>();
  return row[key].dump();
}

std::string topicContentAddress() {
  const kit::Config& config = kit::Config::shared();
  std::string address =
      config.string("servers.content.scheme", "http") + "://" + config.string("servers.content.host", "127.0.0.1");
  const std::int64_t port = config.integer("servers.content.port", 0);
  if (port > 0) address += ":" + std::to_string(port);
  return address;
}

// Works through the input once, so the ampersands it adds are not escaped again: "a<b" becomes
// "a&lt;b". The five characters are ASCII, so the bytes of UTF-8 Chinese text pass through
// unchanged. Escaping both quote marks makes the result fit for attribute values too.
std::string topicHtmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

constexpr const char* kTopicArticleStyle =
    "<style>body{margin:0;padding:12px 15px;color:#333333;background:#ffffff}"
    "h1{font-size:20px;margin:4px 0 6px}h2{font-size:16px;color:#4a90d9;margin:18px 0 8px}"
    "p{font-size:15px;line-height:24px;margin:0 0 12px}.meta{color:#999999;font-size:13px;margin:0 0 4px}"
    ".signed{color:#5aa05a;font-size:13px;margin:0 0 12px}"
    ".summary{background:#f2f6fa;border-left:3px solid #4a90d9;padding:8px 10px}"
    "a{color:#4a90d9}</style>";

// The same article text for each topic without a page of its own. It is markup and goes into the
// page unescaped, so topic data must not be mixed into it.
constexpr const char* kTopicArticleBody =
    "<p>每天的小话题，都是家长之间交流经验的好机会。欢迎在下方写下您的看法，也可以看看其他家长是怎么做的。</p>"
    "<h2>说说您的做法</h2>"
    "<p>孩子的成长离不开日常的点滴坚持。不妨从一件小事开始：每天固定一个时间，和孩子一起读一本书、"
    "聊一聊学校里的事，或者一起完成一项家务。</p>"
    "<p>坚持一段时间后，您会发现孩子更愿意表达自己，也更懂得安排时间。把您的经验分享出来，让更多家庭受益。</p>"
    "<h2>讨论须知</h2>"
    "<p>请文明发言，尊重每一位家长和老师。评论内容会在审核后显示，涉及孩子个人信息的内容请谨慎填写。</p>"
    "<p>如果您对话题有新的想法，也欢迎通过班级群告诉老师，我们会在下一期话题中选用。</p>";

// The title is escaped here but the body is inserted as it is, so callers pass a raw title and
// must escape stored text in the body themselves.
std::string topicPage(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + topicHtmlEscape(title) +
         "</title></head>\n<body>" + body + "</body></html>\n";
}

// The user id of a valid signed page form: `extend` deciphers under the advert key
// to "userId,userType,time,random", `origin` is "activitys" and `sig` is the advert
// signature of the two.
std::optional<std::string> topicSignedUser(const CommandRequest& r) {
  const std::string extend = r.param("extend");
  const std::string origin = r.param("origin");
  const std::string sig = r.param("sig");
  if (extend.empty() || sig.empty() || origin != "activitys") return std::nullopt;
  // The signature is worked out again from the two received fields and compared before anything is
  // deciphered.
  const kit::Json expected = hl::valueCheck::addAdsSigdic(kit::Json{{"extend", extend}, {"origin", origin}});
  if (!expected.contains("sig") || !expected["sig"].is_string() || expected["sig"].get<std::string>() != sig) {
    return std::nullopt;
  }
  auto identity = hl::DES3Util::decryptWithKey(extend, hl::CipherSettings::keyC());
  if (!identity) return std::nullopt;
  const std::size_t comma = identity->find(',');
  // A comma in first place would mean an empty user id, so it counts as invalid just as a missing
  // comma does.
  if (comma == std::string::npos || comma == 0) return std::nullopt;
  return identity->substr(0, comma);
}

std::optional<kit::Json> topicRow(StandinStore& store, const std::string& id) {
  // Eighteen digits at most keeps std::stoll from throwing: the largest such id,
  // 999999999999999999, is below the 64-bit limit of about 9.22e18. Callers rely on this,
  // converting the id themselves once a row has been found.
  if (!isDigits(id) || id.size() > 18) return std::nullopt;
  auto rows = store.query(
      "SELECT id, name, time, clickNum, picUrl, summary, "
      "(SELECT COUNT(*) FROM standin_topic_comments c WHERE c.topicId = t.id) AS commentNum "
      "FROM standin_topics t WHERE id = ?",
      {std::stoll(id)});
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

// Turns a row from topicRow or topicList into the app's fields, all as text. The row must include
// the commentNum alias. The two addresses are built from the id on each call, so they follow the
// configured server rather than anything stored.
kit::Json topicAnswer(const kit::Json& row) {
  const std::string id = topicRowText(row, "id");
  return {{"id", id},
          {"name", topicRowText(row, "name")},
          {"time", topicRowText(row, "time")},
          {"commentNum", topicRowText(row, "commentNum")},
          {"clickNum", topicRowText(row, "clickNum")},
          {"picUrl", topicRowText(row, "picUrl")},
          {"summary", topicRowText(row, "summary")},
          {"detailUrl", topics::detailUrl(id)},
          {"commentsUrl", topics::commentsUrl(id)}};
}

Reply topicList(const CommandRequest& r) {
  const std::string page = r.param("page");
  const std::string size = r.param("pageSize");
  // The length limits come before std::stoi, which would throw on a number too large for an int.
  // With six and four digits the offset below stays under ten thousand million, which fits a long
  // long.
  if (!isDigits(page) || !isDigits(size) || page.size() > 6 || size.size() > 4 || std::stoi(page) < 1 ||
      std::stoi(size) < 1) {
    return refusal("参数错误");
  }
  const long long pageSize = std::stoll(size);
  // Pages count from 1. Over the 25 seeded topics, page 3 of size 10 gives offset 20 and so the
  // last five, ids 782 down to 778. A page past the end gives an empty list, not a refusal.
  const long long offset = (std::stoll(page) - 1) * pageSize;
  kit::Json items = kit::Json::array();
  for (const auto& row : r.store.query(
           "SELECT id, name, time, clickNum, picUrl, summary, "
           "(SELECT COUNT(*) FROM standin_topic_comments c WHERE c.topicId = t.id) AS commentNum "
           "FROM standin_topics t ORDER BY id DESC LIMIT ? OFFSET ?",
           {pageSize, offset})) {
    items.push_back(topicAnswer(row));
  }
  return list(std::move(items));
}

Reply topicComment(const CommandRequest& r) {
  // This test comes first, so such an account gets this refusal whatever else is wrong with its
  // form. A profile without the field counts as "0". The session is dereferenced unchecked, so the
  // command must only run with one.
  if (accounts::loginProfile(r.store, r.session->userId).value("orgin", "0") == "1") {
    return refusal(kTopicTouristRefused);
  }
  const std::string content = r.param("content");
  if (content.empty()) return refusal(kTopicEmptyComment);
  const std::string id = r.param("id");
  // Besides finding the topic, this proves the id is numeric and short enough for the conversion
  // in the insert.
  if (!topicRow(r.store, id)) return refusal(kTopicUnknown);
  if (!r.store.execute(
          "INSERT INTO standin_topic_comments (topicId, userId, content, commentId, createdAt) VALUES (?, ?, ?, ?, ?)",
          {std::stoll(id), r.session->userId, content, r.param("commentId"), static_cast<long long>(std::time(nullptr))})) {
    return refusal("评论失败");
  }
  // Read again after the insert so that the count returned includes the new comment.
  auto row = topicRow(r.store, id);
  return success({{"commentNum", row ? topicRowText(*row, "commentNum") : std::string("0")}});
}

Reply topicPages(const CommandRequest& r) {
  // "<id>/detail.html" or "<id>/comments.html" below the topic path.
  std::string rest = r.path.size() > std::string(kTopicPagesPath).size()
                         ? r.path.substr(std::string(kTopicPagesPath).size())
                         : std::string();
  const std::size_t slash = rest.find('/');
  const std::string id = slash == std::string::npos ? std::string() : rest.substr(0, slash);
  // Everything after the first slash has to match a page name exactly: "801/detail.html" is
  // accepted, "801/x/detail.html" is not.
  const std::string which = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
  auto row = topicRow(r.store, id);
  // Existence is checked before the signature, so an unknown topic gives 404 even when the form is
  // unsigned.
  if (!row || (which != "detail.html" && which != "comments.html")) {
    return Reply::raw(topicPage("话题不存在", "<h1>话题不存在</h1>"), "text/html; charset=utf-8", 404);
  }
  // Only whether a user was found matters; the id itself is not used in the page.
  auto user = topicSignedUser(r);
  if (!user) {
    return Reply::raw(topicPage("未签名", std::string("<p>") + kTopicUnsignedText + "</p>"), "text/html; charset=utf-8",
                      403);
  }
  const std::string name = topicRowText(*row, "name");
  if (which == "detail.html") {
    // A topic given a page of its own (the drawing topics) shows it as it is.
    auto stored = r.store.query("SELECT html FROM standin_topic_pages WHERE topicId = ?", {std::stoll(id)});
    // A stored page is already a complete document, so it skips both topicPage and escaping.
    if (!stored.empty()) return Reply::raw(topicRowText(stored.front(), "html"), "text/html; charset=utf-8");
  }
  // The opening of the comments page. The detail page replaces it completely in the branch below.
  std::string body = "<h1>" + topicHtmlEscape(name) + "</h1><p>" + kTopicSignedText + "</p>";
  if (which == "detail.html") {
    // A topic's article: its time and views, its summary set apart, and the
    // discussion's guidance, styled as the content server's pages are.
    body = std::string(kTopicArticleStyle) + "<h1>" + topicHtmlEscape(name) + "</h1><p class=\"meta\">" +
           topicHtmlEscape(topicRowText(*row, "time")) + " · 浏览 " + topicHtmlEscape(topicRowText(*row, "clickNum")) +
           "</p><p class=\"signed\">" + kTopicSignedText + "</p><p class=\"summary\">" +
           topicHtmlEscape(topicRowText(*row, "summary")) + "</p>" + kTopicArticleBody;
    return Reply::raw(topicPage(name, body), "text/html; charset=utf-8");
  }
  body += "<p>评论 " + topicRowText(*row, "commentNum") + "</p><ul>";
  // Comments are stored as typed, so each one is escaped on its way into the page.
  for (const std::string& comment : topics::commentsOf(r.store, id)) body += "<li>" + topicHtmlEscape(comment) + "</li>";
  body += "</ul>";
  return Reply::raw(topicPage("评论", body), "text/html; charset=utf-8");
}

// --- Activities ---------------------------------------------------------------------------------

std::string activityPageUrl(const std::string& id) {
  return topicContentAddress() + kActivityPagesPath + id + ".html";
}

Reply activityList(const CommandRequest& r) {
  const std::string page = r.param("page");
  const std::string size = r.param("pageSize");
  // Same limits as in topicList, for the same reason: std::stoi must not meet a number it cannot
  // hold.
  if (!isDigits(page) || !isDigits(size) || page.size() > 6 || size.size() > 4 || std::stoi(page) < 1 ||
      std::stoi(size) < 1) {
    return refusal("参数错误");
  }
  const long long pageSize = std::stoll(size);
  const long long offset = (std::stoll(page) - 1) * pageSize;
  kit::Json items = kit::Json::array();
  // Lowest id first, the reverse of the topic list. With the 27 seeded activities, page 3 of size
  // 10 holds ids 621 to 627.
  for (const auto& row : r.store.query(
           "SELECT id, title, timeout, picUrl FROM standin_activities ORDER BY id LIMIT ? OFFSET ?",
           {pageSize, offset})) {
    const std::string id = topicRowText(row, "id");
    items.push_back({{"id", id},
                     {"url", topicRowText(row, "picUrl")},
                     {"action", activityPageUrl(id)},
                     {"monitorParam", "1"},
                     {"title", topicRowText(row, "title")},
                     {"timeout", topicRowText(row, "timeout")}});
  }
  return list(std::move(items));
}

// "<id>.html" below the activity path: the activity's page, which says whether it
// came with a valid signed page form.
Reply activityPages(const CommandRequest& r) {
  const std::string prefix = kActivityPagesPath;
  std::string rest = r.path.size() > prefix.size() ? r.path.substr(prefix.size()) : std::string();
  const std::size_t dot = rest.find(".html");
  const std::string id = dot == std::string::npos ? std::string() : rest.substr(0, dot);
  std::vector<kit::Json> rows;
  // The extension must end the path. For "601.html" the dot is at 3 and 3 + 5 equals the length 8;
  // "601.htmlx" has length 9 and finds nothing.
  if (isDigits(id) && id.size() <= 18 && dot + 5 == rest.size()) {
    rows = r.store.query("SELECT title FROM standin_activities WHERE id = ?", {std::stoll(id)});
  }
  if (rows.empty()) return Reply::raw(topicPage("活动不存在", "<h1>活动不存在</h1>"), "text/html; charset=utf-8", 404);
  const std::string title = topicRowText(rows.front(), "title");
  // A missing or wrong signature changes only the sentence shown; unlike the topic pages, there is
  // no 403.
  const bool signedForm = topicSignedUser(r).has_value();
  const std::string body = "<h1>" + topicHtmlEscape(title) + "</h1><p>" +
                           (signedForm ? kTopicSignedText : kTopicUnsignedText) + "</p>";
  return Reply::raw(topicPage(title, body), "text/html; charset=utf-8");
}

}  // namespace

namespace activities {

void prepare(StandinStore& store) {
  store.execute(
      "CREATE TABLE IF NOT EXISTS standin_activities (id INTEGER PRIMARY KEY, title TEXT NOT NULL, "
      "timeout TEXT NOT NULL, picUrl TEXT NOT NULL DEFAULT '')");
  auto count = store.query("SELECT COUNT(*) AS n FROM standin_activities");
  // Seeds only an empty table, so reopening a database file keeps its activities and does not
  // insert the same ids twice.
  if (!count.empty() && topicRowText(count.front(), "n") != "0") return;
  // Every state, and one title of 21 characters that the list cuts.
  static const char* const kActivityNames[] = {"亲子运动会", "读书节", "科技小制作展", "冬季长跑", "绘画比赛", "合唱节"};
  static const char* const kActivityStates[] = {"0", "1", "2", "1"};
  // Makes ids 601 to 627, cycling through six names and four states. For n = 7 the id is 608, the
  // name is the second with number 8 in its title, and the state is the fourth, "1". As "1" stands
  // twice in the cycle, it falls to 13 of the 27.
  for (int n = 0; n < 27; ++n) {
    std::string title = std::string(kActivityNames[n % 6]) + "（第" + std::to_string(n + 1) + "场）";
    if (n == 0) title = "二零二六年冬季亲子运动会暨家长开放日活动月";  // 21 characters
    store.execute("INSERT INTO standin_activities (id, title, timeout) VALUES (?, ?, ?)",
                  {601 + n, title, kActivityStates[n % 4]});
  }
}

std::string pageUrl(const std::string& activityId) { return activityPageUrl(activityId); }

}  // namespace activities

namespace topics {

// May be called repeatedly: the tables are created only if absent, and the demo topics are added
// only while the topic table is empty. addTopic and addDrawingTopics call it themselves, so they
// also work before installTopicCommands.
void prepare(StandinStore& store) {
  store.execute(
      "CREATE TABLE IF NOT EXISTS standin_topics (id INTEGER PRIMARY KEY, name TEXT NOT NULL, time TEXT NOT NULL, "
      "clickNum INTEGER NOT NULL DEFAULT 0, picUrl TEXT NOT NULL DEFAULT '', summary TEXT NOT NULL DEFAULT '')");
  store.execute(
      "CREATE TABLE IF NOT EXISTS standin_topic_comments (id INTEGER PRIMARY KEY AUTOINCREMENT, topicId INTEGER NOT "
      "NULL, userId TEXT NOT NULL, content TEXT NOT NULL, commentId TEXT NOT NULL, createdAt INTEGER NOT NULL)");
  // The whole page of a topic that has one of its own, in place of the article.
  store.execute("CREATE TABLE IF NOT EXISTS standin_topic_pages (topicId INTEGER PRIMARY KEY, html TEXT NOT NULL)");
  auto count = store.query("SELECT COUNT(*) AS n FROM standin_topics");
  if (!count.empty() && topicRowText(count.front(), "n") != "0") return;
  store.execute("INSERT INTO standin_topics (id, name, time, clickNum, summary) VALUES (?, ?, ?, ?, ?)",
                {801, "孩子的阅读习惯", "2026-12-14 08:00:00", 12, "每天读多久，读什么，家长怎么陪？"});
  store.execute("INSERT INTO standin_topics (id, name, time, clickNum, summary) VALUES (?, ?, ?, ?, ?)",
                {802, "冬季运动与健康", "2026-12-15 08:00:00", 5, "天冷了，孩子还该不该出去跑？"});
  // Older topics below the two above, enough for three pages of ten; the newest of
  // them are read widely, so their counts show in ten-thousands.
  static const char* const kOlderTopicSubjects[] = {"作业", "睡眠", "早餐", "视力", "零花钱", "家务", "手机", "兴趣班"};
  // Makes 23 topics, ids 800 down to 778, with n counting up from 0. For id 798, n is 2: the third
  // subject, number 3 in its name, 102 clicks and the 12th as its day. The running number keeps
  // names distinct although the eight subjects repeat.
  for (int id = 800, n = 0; id >= 778; --id, ++n) {
    const std::string subject = kOlderTopicSubjects[n % 8];
    const int clicks = id == 800 ? 15500 : id == 799 ? 10000 : 100 + n;
    // Stays within 10 to 27, so the day has two digits and exists in the month without any
    // padding.
    const std::string day = std::to_string(10 + n % 18);
    store.execute("INSERT INTO standin_topics (id, name, time, clickNum, summary) VALUES (?, ?, ?, ?, ?)",
                  {id, "聊聊孩子的" + subject + "（" + std::to_string(n + 1) + "）", "2026-11-" + day + " 08:00:00",
                   clicks, "关于" + subject + "，说说您家的做法。"});
  }
}

std::string addTopic(StandinStore& store, const std::string& name, const std::string& summary) {
  prepare(store);
  // No id is given, so SQLite takes one above the highest; the first topic added to the demo set
  // becomes 803 and leads the list.
  store.execute("INSERT INTO standin_topics (name, time, summary) VALUES (?, ?, ?)",
                {name, "2026-12-15 09:00:00", summary});
  // Must directly follow the insert, as it reports the connection's latest inserted row, whatever
  // table that was in.
  return std::to_string(store.lastInsertRowId());
}

// Oldest first and unescaped, so a caller that writes HTML must escape each text. An id that is
// not a short run of digits gives an empty list, the same as a topic without comments.
std::vector<std::string> commentsOf(StandinStore& store, const std::string& topicId) {
  std::vector<std::string> out;
  if (!isDigits(topicId) || topicId.size() > 18) return out;
  for (const auto& row :
       store.query("SELECT content FROM standin_topic_comments WHERE topicId = ? ORDER BY id", {std::stoll(topicId)})) {
    out.push_back(topicRowText(row, "content"));
  }
  return out;
}

std::string detailUrl(const std::string& topicId) {
  // topicPages splits this same form, such as "801/detail.html" after the topic path, so the two
  // must change together.
  return topicContentAddress() + kTopicPagesPath + topicId + "/detail.html";
}

std::string commentsUrl(const std::string& topicId) {
  return topicContentAddress() + kTopicPagesPath + topicId + "/comments.html";
}

namespace {

// The drawing topics' pages, in the order of kDrawingTopics: every box shows its
// background on the first screen.
std::string drawingTopicPage(std::size_t which) {
  // Relative to a page at "<id>/detail.html", this climbs out of the id's folder. The pictures
  // must therefore be registered in "pictures/" directly under the topic path.
  const std::string pictures = "../pictures/";
  std::string boxes;
  // Piles boxes on one spot: the first has no margin and each later one is pulled up by its full
  // height of 504px. The page stays one box tall, yet all the backgrounds lie in view.
  const auto stacked = [&](const std::string& background, int count) {
    for (int i = 0; i < count; ++i)
      boxes += std::string("<div style=\"height:504px;margin-top:") + (i ? "-504px;" : "0;") + background +
               "\"></div>";
  };
  switch (which) {
    case 0:
      // Here the boxes are nested instead: 120 divs are opened inside one another and closed
      // afterwards, so they share one top edge. Their backgrounds cycle through dot0 to dot3.
      for (int i = 0; i < 120; ++i)
        boxes += "<div style=\"height:1000000px;background:url(" + pictures + "dot" + std::to_string(i % 4) + ".png)\">";
      for (int i = 0; i < 120; ++i) boxes += "</div>";
      break;
    case 1: stacked("background:url(" + pictures + "dot0.png)", 1500); break;
    // The picture is shrunk to a single pixel, so filling one box takes a very large number of
    // repeats, and there are 400 boxes.
    case 2: stacked("background:url(" + pictures + "tile.png);background-size:1px 1px", 400); break;
    case 3:
      // A single box, but a million pixels tall, with a background repeated at one pixel wide.
      boxes = "<div style=\"height:1000000px;background:url(" + pictures + "tile.png);background-size:1px\"></div>";
      break;
    // Takes each index from 4 up, with the picture stretched to 300000px high. The index must
    // still lie within kDrawingTopics, which is read below.
    default: stacked("background:url(" + pictures + "tile.png);background-size:1px 300000px", 400);
  }
  const DrawingTopic& topic = kDrawingTopics[which];
  return std::string("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") + topic.name +
         "</title></head>\n<body style=\"margin:0\"><p>" + topic.marker + "</p>" + boxes + "</body></html>\n";
}

// A picture of one colour as PNG, made once per path.
Handler drawingTopicPicture(int side, kit::Rgba colour) {
  // Encoded when the handler is made, not on each request. The shared pointer lets copies of the
  // handler use the same bytes, and a failed encoding is kept as an empty value that answers 404.
  auto png = std::make_shared<std::optional<std::string>>(kit::image::encodePNG(*kit::Bitmap::filled(side, side, colour)));
  return [png](const CommandRequest&) {
    if (!*png) return Reply::raw("not found", "text/plain", 404);
    return Reply::raw(**png, "image/png");
  };
}

}  // namespace

void addDrawingTopics(Platform& platform) {
  StandinStore& store = platform.store();
  prepare(store);
  // The last first: the list shows the newest first.
  for (std::size_t which = std::size(kDrawingTopics); which-- > 0;) {
    const DrawingTopic& topic = kDrawingTopics[which];
    // Looked up by name, so a second run on the same database reuses the topic and only rewrites
    // its page.
    auto rows = store.query("SELECT id FROM standin_topics WHERE name = ?", {std::string(topic.name)});
    std::string id = rows.empty() ? addTopic(store, topic.name, "一屏画出所有盒子的背景") : topicRowText(rows.front(), "id");
    store.execute("INSERT OR REPLACE INTO standin_topic_pages (topicId, html) VALUES (?, ?)",
                  {std::stoll(id), drawingTopicPage(which)});
  }
  // Index i colours "dot<i>.png", a name drawingTopicPage writes into its boxes, so there must be
  // four entries to match its i % 4.
  static const kit::Rgba kDrawingDotColours[] = {{60, 140, 200, 255}, {200, 90, 60, 255}, {90, 170, 80, 255},
                                                 {230, 190, 60, 255}};
  const std::string folder = kDrawingPicturesPath;
  for (int i = 0; i < 4; ++i) {
    // The pages refer to the pictures by plain addresses without any form fields, hence the public
    // options.
    platform.registerCommand(Service::Content, folder + "dot" + std::to_string(i) + ".png",
                             drawingTopicPicture(1, kDrawingDotColours[i]), publicCommand());
  }
  platform.registerCommand(Service::Content, folder + "tile.png", drawingTopicPicture(40, {60, 140, 200, 255}),
                           publicCommand());
}

}  // namespace topics

void installTopicCommands(Platform& platform) {
  // The tables must exist before the handlers that query them are registered.
  topics::prepare(platform.store());
  const Service t = Service::Terminal;
  platform.registerCommand(t, "getTopicList", requiring({"page", "pageSize"}, topicList));
  platform.registerCommand(t, "sendTopicComment", requiring({"content", "id", "commentId"}, topicComment));
  CommandOptions pages = publicCommand();
  // The page handlers check the advert signature themselves through topicSignedUser, so that a bad
  // one is answered with a readable page.
  pages.signature = Signature::Ignored;
  platform.registerCommand(Service::Content, kTopicPagesPath, topicPages, pages);
  activities::prepare(platform.store());
  platform.registerCommand(t, "getActivityList", requiring({"page", "pageSize"}, activityList));
  platform.registerCommand(Service::Content, kActivityPagesPath, activityPages, pages);
}

}  // namespace standin
