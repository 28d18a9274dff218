#include "standin/AppCentreCommands.h"

#include <mutex>
#include <optional>
#include <string>

#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/image/Canvas.h"
#include "kit/image/ImageCodec.h"
#include "standin/CatalogueReplies.h"
#include "standin/Directory.h"
#include "standin/LoginAccounts.h"
#include "standin/Platform.h"

namespace standin {
namespace {

using namespace replies;

// The demo school's internal applications: ids 101 to 107, each made to show one
// road of the app's opening rules, then free web applications up to 125, so that
// the recommended list fills two pages of ten and a short third. `bought`
// applications are held by every user (their open id is derived for each); the
// others are bought or granted here.
constexpr int kFirstAppId = 101;
// The range is half open: ids run up to, not including, 101 + 25 = 126. The list, the cursor walk
// and the page addresses take their bounds from this sum, so a higher count extends them together,
// and the new ids get the default record.
constexpr int kAppCount = 25;
// Needed just to pick the record. The handlers recognise a company application by sourceId "4", so
// another one would need that field and no change to them.
constexpr int kCompanyAppId = 105;

// Starts from a complete free web application and lets the switch override what differs. The
// values are strings, so callers compare with "0" or "4", not with numbers. Addresses on the
// content server stay relative until appCentreRecordFor adds the base. An id outside the catalogue
// would still get a record from the default branch, so callers check the range first.
kit::Json appCentreRecord(int id) {
  const std::string text = std::to_string(id);
  const std::string pages = "/apps/" + text;
  kit::Json app = {{"appId", text},         {"id", text},
                   {"appLogo", pages + "/logo.png"},
                   {"appUrl", pages + "/download"},
                   {"appVersion", "1.0"},   {"version", "1.0." + text},
                   {"appCapture", ""},      {"appType", "2"},
                   {"appAuth", "1"},        {"appIntroduce", "示范小学的校园服务"},
                   {"appLauncherPath", ""}, {"appLauncherUrl", pages + "/page"},
                   {"appDesc", "示范小学的校园服务"},
                   {"price_type", "1"},     {"appPrice_me", "0"},
                   {"appPrice", "0"},       {"appDownNum", std::to_string(id * 7)},
                   {"inapp", "0"},          {"inapp_notice", ""},
                   {"sourceId", "1"},       {"appImg", pages + "/shot1.png;" + pages + "/shot2.png;" + pages + "/shot3.png"},
                   {"cpname", "示范科技"},  {"updateDate", "2026-09-01"},
                   {"fileSize", "2.4M"},    {"compatibilit", "iOS 6.0"},
                   {"tollType", "1"}};
  // Each branch must set appName, which has no default and is read by appCentreServe. Price,
  // appType and sourceId may be left alone for a free web application, as 104 does.
  switch (id) {
    case 101:  // a bought web application that takes the token
      app["appName"] = "成长档案";
      app["appPrice_me"] = "6";
      app["appPrice"] = "8";
      break;
    case 102:  // monthly, with a list price
      app["appName"] = "同步课堂";
      app["price_type"] = "2";
      app["appPrice_me"] = "5";
      app["appPrice"] = "10";
      break;
    case 103:  // the in-app notice in place of the price
      app["appName"] = "口算练习";
      app["appPrice_me"] = "3";
      app["appPrice"] = "3";
      app["inapp"] = "1";
      app["inapp_notice"] = "内购";
      break;
    case 104:  // free: granted, not bought
      app["appName"] = "家校日历";
      break;
    case kCompanyAppId:  // a company application: its page comes from a grant
      app["appName"] = "校车通";
      app["sourceId"] = "4";
      break;
    case 106:  // a device app whose launcher is allowed and installed
      app["appName"] = "班级书架";
      app["appType"] = "1";
      // A custom scheme does not begin with '/', so appCentreRecordFor leaves it as it is instead
      // of putting the content server in front.
      app["appLauncherUrl"] = "hlclassbook://open?";
      break;
    case 107:  // a device app that is not installed
      app["appName"] = "作业本";
      app["appType"] = "1";
      app["appLauncherUrl"] = "hlhomework://open?";
      break;
    default:  // a free web application of the further pages
      app["appName"] = "课外应用" + text;
      break;
  }
  return app;
}

// These holdings have no row in any table. That is why 101, though priced at 6, is refused as
// already bought, and why appCentrePurchasesOf does not report it.
bool appCentreBoughtByEveryone(int id) { return id == 101 || id == 106 || id == 107; }

// Every address of the records is on the content server.
std::string appCentreContentBase() {
  // Read on each call, so records follow the port configured at that moment. With no port set the
  // address ends in ":0", so the setting must be in place before a record is sent out.
  const kit::Config& config = kit::Config::shared();
  return "http://" + config.string("servers.content.host", "127.0.0.1") + ":" +
         std::to_string(config.integer("servers.content.port", 0));
}

// May run again on a store that already has the tables. The primary key on user and application is
// what the OR REPLACE and OR IGNORE inserts below rely on to keep one row for each pair.
void appCentreInstallSchema(StandinStore& store) {
  store.execute(
      "CREATE TABLE IF NOT EXISTS standin_app_purchases (userId TEXT NOT NULL, appId INTEGER NOT NULL, openid TEXT "
      "NOT NULL, PRIMARY KEY (userId, appId))");
  // Holds two kinds of grant: a simple one leaves accesstoken at its empty default, a company one
  // stores the token its page will check.
  store.execute(
      "CREATE TABLE IF NOT EXISTS standin_app_grants (userId TEXT NOT NULL, appId INTEGER NOT NULL, accesstoken TEXT "
      "NOT NULL DEFAULT '', PRIMARY KEY (userId, appId))");
  // No uniqueness on user and causeId, since repeated reports are meant to add up in the count.
  store.execute(
      "CREATE TABLE IF NOT EXISTS standin_app_scores (id INTEGER PRIMARY KEY AUTOINCREMENT, userId TEXT NOT NULL, "
      "type TEXT NOT NULL, causeId TEXT NOT NULL)");
}

// Whether the user holds the free application by a simple grant (a company grant is a
// token for one page, not a hold of the application).
bool appCentreSimplyGranted(StandinStore& store, const std::string& userId, int id) {
  return appCentreRecord(id)["sourceId"] != "4" &&
         !store.query("SELECT 1 FROM standin_app_grants WHERE userId = ? AND appId = ?", {userId, id}).empty();
}

// The user's open id of the application: "" while it is neither bought nor held. An
// application held by everyone or granted has the user's own.
std::string appCentreOpenid(StandinStore& store, const std::string& userId, int id) {
  // Without this, a request with no user would get an id such as "open-101-" with nothing after
  // the prefix, and would look like a holder.
  if (userId.empty()) return {};
  const std::string own = "open-" + std::to_string(id) + "-" + userId;
  if (appCentreBoughtByEveryone(id)) return own;
  auto rows = store.query("SELECT openid FROM standin_app_purchases WHERE userId = ? AND appId = ?", {userId, id});
  // A purchase has its own stored id with a random tail, so it is read back and not derived. The
  // derived form is left for simple grants, for example "open-104-7" for user 7.
  if (!rows.empty()) return rows[0].value("openid", "");
  return appCentreSimplyGranted(store, userId, id) ? own : std::string();
}

// The record as one user sees it, addresses made absolute.
kit::Json appCentreRecordFor(StandinStore& store, const std::string& userId, int id) {
  kit::Json app = appCentreRecord(id);
  const std::string base = appCentreContentBase();
  for (const char* key : {"appLogo", "appUrl"}) app[key] = base + app[key].get<std::string>();
  // front() needs a non-empty string, which holds because each record has a launcher address.
  if (app["appLauncherUrl"].get<std::string>().front() == '/') app["appLauncherUrl"] = base + app["appLauncherUrl"].get<std::string>();
  const std::string shots = app["appImg"].get<std::string>();
  std::string absolute;
  // Splits at ';' and puts the base before each part. When no separator is left, find gives npos
  // and min cuts it to the length, so the last part is taken too; from then becomes the length
  // plus one and ends the loop. For "a;b" the parts start at 0 and 2, and from = 4 stops it. An
  // empty list would still yield the base alone.
  for (std::size_t from = 0; from <= shots.size();) {
    const std::size_t end = std::min(shots.find(';', from), shots.size());
    absolute += (absolute.empty() ? "" : ";") + base + shots.substr(from, end - from);
    from = end + 1;
  }
  app["appImg"] = absolute;
  app["openid"] = appCentreOpenid(store, userId, id);
  return app;
}

// Gives "" without a session, which appCentreOpenid answers with an empty open id, so a record can
// still be built.
std::string appCentreUser(const CommandRequest& request) {
  return request.session ? request.session->userId : std::string();
}

// The application-centre commands send the access token in plain as well; it must
// be the session's own.
std::optional<Reply> wrongToken(const CommandRequest& request) {
  // The session is tested first because the comparison reads through it. A missing session and a
  // foreign token get the same refusal.
  if (!request.session || request.param("token") != request.session->token) return refusal("token无效");
  return std::nullopt;
}

// The field is read under the spelling "orgin". A missing profile or field counts as not a
// tourist.
bool appCentreIsTourist(StandinStore& store, const std::string& userId) {
  const kit::Json profile = accounts::loginProfile(store, userId);
  return profile.is_object() && profile.value("orgin", "0") == "1";
}

Reply recommendList(const CommandRequest& request) {
  if (!isDigits(request.param("page")) || !isDigits(request.param("pageSize"))) return refusal("参数错误");
  // Cutting to six digits keeps stoll from overflowing, and the product of page and size then
  // stays far inside a long long.
  const long long page = std::stoll(request.param("page").substr(0, 6));
  const long long size = std::stoll(request.param("pageSize").substr(0, 6));
  kit::Json items = kit::Json::array();
  // Pages count from 1. Page 3 of size 10 starts at i = 20 and stops at kAppCount, giving ids 121
  // to 125. Page 0 gives an empty list, as the start would otherwise be negative.
  for (long long i = (page - 1) * size; page > 0 && i < page * size && i < kAppCount; ++i) {
    items.push_back(appCentreRecordFor(request.store, appCentreUser(request), kFirstAppId + static_cast<int>(i)));
  }
  return list(std::move(items));
}

// The user's own applications (bought, held or granted), walked by cursor: those
// with an id above `id`, at most `pageSize` of them.
Reply myAppList(const CommandRequest& request) {
  if (auto refused = wrongToken(request)) return *refused;
  const std::string cursor = request.param("id");
  const std::string size = request.param("pageSize");
  // The order matters: stoi runs only on a string already known to be short and numeric. A size of
  // 0 is refused because its empty answer would look like the end of the list.
  if (!isDigits(cursor) || !isDigits(size) || size.size() > 6 || std::stoi(size) == 0) return refusal("参数错误");
  // A cursor too long for stoi is placed past the last id, so the answer is an empty list and not
  // a refusal.
  const int after = cursor.size() > 6 ? kFirstAppId + kAppCount : std::stoi(cursor);
  const std::string user = appCentreUser(request);
  kit::Json items = kit::Json::array();
  // The cursor itself is excluded. A user without purchases or grants who asks with id 0 and size
  // 2 gets 101 and 106; asking again with 106 gives 107.
  for (int id = std::max(after + 1, kFirstAppId); id < kFirstAppId + kAppCount; ++id) {
    if (static_cast<int>(items.size()) == std::stoi(size)) break;
    // Looked up apart from the open id, because a company grant gives none. Without this, 105
    // would not appear among the user's applications.
    const bool granted = !request.store.query("SELECT 1 FROM standin_app_grants WHERE userId = ? AND appId = ?",
                                              {user, id}).empty();
    if (appCentreOpenid(request.store, user, id).empty() && !granted) continue;
    items.push_back(appCentreRecordFor(request.store, user, id));
  }
  return list(std::move(items));
}

// Accepts 101 to 125 and answers nullopt for the rest, so callers can use the id with no further
// check. The key is a parameter because commands name the field "id" or "appId". The length is
// tested before stoi, which throws on a number too large for an int.
std::optional<int> knownApp(const CommandRequest& request, const char* key) {
  const std::string id = request.param(key);
  if (!isDigits(id) || id.size() > 6) return std::nullopt;
  int value = std::stoi(id);
  if (value < kFirstAppId || value >= kFirstAppId + kAppCount) return std::nullopt;
  return value;
}

// Why the user cannot buy the application, if they cannot.
std::optional<Reply> appCentreNotForSale(const CommandRequest& r, int id) {
  // With the present records only 102 and 103 pass all three tests: 101 has a price but is held by
  // everyone, and the others cost nothing or are company applications.
  if (appCentreIsTourist(r.store, appCentreUser(r))) return refusal("游客不能购买应用");
  const kit::Json app = appCentreRecord(id);
  if (app["sourceId"] == "4" || app["appPrice_me"] == "0") return refusal("该应用无需购买");
  if (!appCentreOpenid(r.store, appCentreUser(r), id).empty()) return refusal("您已购买该应用");
  return std::nullopt;
}

// The purchase code's key: one code per user, application and phone.
std::string appCentreCodeKey(const CommandRequest& r, int id) {
  return "appPay:" + appCentreUser(r) + ":" + std::to_string(id) + ":" + r.param("phone");
}

Reply sendPayCode(const CommandRequest& r) {
  if (auto refused = wrongToken(r)) return *refused;
  auto id = knownApp(r, "id");
  if (!id) return refusal("应用不存在");
  // Checked before a code is issued, so no code goes out for a purchase that appPay would refuse
  // anyway.
  if (auto refused = appCentreNotForSale(r, *id)) return *refused;
  if (r.param("phone").size() != 11 || !isDigits(r.param("phone"))) return refusal("手机号码格式不正确");
  // The code goes to the phone (the console), never into the answer.
  directory::issueSmsCode(r.store, appCentreCodeKey(r, *id), "appPay");
  return success();
}

Reply appPay(const CommandRequest& r) {
  if (auto refused = wrongToken(r)) return *refused;
  auto id = knownApp(r, "id");
  if (!id) return refusal("应用不存在");
  // Tested again, as the user may have bought the application since the code was sent. A repeated
  // payment ends here, before its code is looked at.
  if (auto refused = appCentreNotForSale(r, *id)) return *refused;
  const std::string key = appCentreCodeKey(r, *id);
  if (!directory::checkSmsCode(r.store, key, r.param("sms_code"))) return refusal("验证码错误");
  // An accepted code is dropped, so it pays for one purchase. A wrong code has already returned
  // above.
  directory::forgetSmsCode(r.store, key);
  // The tail is random, not the user's id, so the application's page can confirm it only by
  // finding it in the purchases table.
  const std::string openid = "open-" + std::to_string(*id) + "-" + StandinStore::randomToken().substr(0, 16);
  r.store.execute("INSERT OR REPLACE INTO standin_app_purchases (userId, appId, openid) VALUES (?, ?, ?)",
                  {appCentreUser(r), *id, openid});
  return success({{"openid", openid}});
}

Reply appSimpleGrant(const CommandRequest& r) {
  auto id = knownApp(r, "appId");
  if (!id) return refusal("应用不存在");
  const kit::Json app = appCentreRecord(*id);
  // Leaves 104 and 106 to 125. Priced applications must go through appPay, and a company
  // application through companyAppGrant.
  if (app["appPrice_me"] != "0" || app["sourceId"] == "4") return refusal("该应用不能直接授权");
  // A second grant keeps the existing row and is answered with success again.
  r.store.execute("INSERT OR IGNORE INTO standin_app_grants (userId, appId) VALUES (?, ?)", {appCentreUser(r), *id});
  return success({{"msg", "授权成功"}});
}

Reply companyAppGrant(const CommandRequest& r) {
  auto id = knownApp(r, "id");
  if (!id) return refusal("应用不存在");
  if (appCentreRecord(*id)["sourceId"] != "4") return refusal("不是企业应用");
  const std::string token = StandinStore::randomToken();
  // Replaces the user's earlier row, so a new grant ends the previous access token: the company
  // page finds only the latest one.
  r.store.execute("INSERT OR REPLACE INTO standin_app_grants (userId, appId, accesstoken) VALUES (?, ?, ?)",
                  {appCentreUser(r), *id, token});
  kit::Json answer = success().envelope;
  // Must match the "company" branch of appCentreServe, for example /apps/105/company.
  answer["callbackurl"] = appCentreContentBase() + "/apps/" + std::to_string(*id) + "/company";
  answer["accesstoken"] = token;
  answer["extend"] = "company-" + std::to_string(*id);
  return Reply(answer);
}

// Both texts are put into the markup without escaping, so pass only fixed sentences and catalogue
// names, not request parameters.
std::string appCentrePage(const std::string& title, const std::string& line) {
  return "<html><head><title>" + title + "</title></head><body><p>" + line + "</p></body></html>";
}

// The applications' own pages on loopback: logos and screenshots, the download
// page, the web application's page (which says whether it received the buyer's
// token) and the company page (whether it received a granted access token).
Reply appCentreServe(const CommandRequest& r) {
  // The min keeps substr from throwing on a path shorter than the prefix. "/apps/102/page" leaves
  // "102/page": the slash is at 3, the id is 102 and the rest is "page".
  const std::string rest = r.path.substr(std::min<std::size_t>(r.path.size(), 6));  // after "/apps/"
  const auto slash = rest.find('/');
  // The slash position is also the number of digits, so limiting it to 6 keeps stoi in range.
  if (slash == std::string::npos || !isDigits(rest.substr(0, slash)) || slash > 6) {
    return Reply::raw("not found", "text/plain", 404);
  }
  const int id = std::stoi(rest.substr(0, slash));
  if (id < kFirstAppId || id >= kFirstAppId + kAppCount) return Reply::raw("not found", "text/plain", 404);
  const std::string what = rest.substr(slash + 1);
  const std::string name = appCentreRecord(id)["appName"];
  if (what == "logo.png" || what == "shot1.png" || what == "shot2.png" || what == "shot3.png") {
    // One lock shared by all requests: an image is drawn and encoded completely before the next
    // begins.
    static std::mutex drawing;
    std::lock_guard guard(drawing);
    const bool logo = what == "logo.png";
    const int width = logo ? 100 : 220, height = logo ? 100 : 360;
    kit::image::Canvas canvas(width, height);
    // Derives a steady colour from the id and keeps each channel within 0 to 255: red ends between
    // 64 and 223, blue between 93 and 192. For 101 they are 121 and 169.
    canvas.fill(kit::Color::rgb255(0x40 + (id * 37) % 160, 0x90, 0xC0 - (id * 23) % 100));
    if (!logo) {
      // The application's colour with a light band across the first, second or third
      // part of the height: the three screenshots tell apart, as a person turning
      // the strip sees.
      const int shot = what[4] - '1';
      // The digit sits at index 4 of the name. "shot2.png" gives 1, so the band starts at 360 * 1
      // / 3 = 120 and is 120 high.
      canvas.clipRoundedRect(0, height * shot / 3.0, width, height / 3.0, 0);
      canvas.fill(kit::Color::rgba(1, 1, 1, 0.5));
    }
    auto bitmap = canvas.makeBitmap(true);
    // A missing bitmap skips the encoder, and either failure ends in the same 500 answer.
    auto png = bitmap ? kit::image::encodePNG(*bitmap) : std::nullopt;
    if (!png) return Reply::raw("not drawn", "text/plain", 500);
    return Reply::raw(*png, "image/png");
  }
  if (what == "download") return Reply::raw(appCentrePage(name, name + "的下载页"), "text/html; charset=utf-8");
  if (what == "page") {
    const std::string token = r.param("appToken");
    bool valid = false;
    if (!token.empty()) {
      const std::string prefix = "open-" + std::to_string(id) + "-";
      // Three ways to hold an application. A purchase must match a stored open id. One held by
      // everyone has no row, so the prefix decides. For a simple grant the text after the prefix
      // is the user's id: "open-104-7" looks up the grant of user 7. The prefix test comes before
      // substr, which could otherwise start past the end.
      valid = !r.store.query("SELECT 1 FROM standin_app_purchases WHERE appId = ? AND openid = ?", {id, token}).empty() ||
              (appCentreBoughtByEveryone(id) && token.rfind(prefix, 0) == 0) ||
              (token.rfind(prefix, 0) == 0 && appCentreSimplyGranted(r.store, token.substr(prefix.size()), id));
    }
    // The page is served in both cases; the sentence in it, not the status, tells whether the
    // token was accepted.
    return Reply::raw(appCentrePage(name, valid ? "已收到有效的应用令牌" : "未收到有效的应用令牌"),
                      "text/html; charset=utf-8");
  }
  if (what == "company") {
    const std::string token = r.param("accesstoken");
    // The empty test is needed because simple grants store an empty accesstoken: a request for 104
    // without a token would otherwise match such a row.
    const bool valid = !token.empty() && !r.store.query("SELECT 1 FROM standin_app_grants WHERE appId = ? AND "
                                                        "accesstoken = ?", {id, token}).empty();
    return Reply::raw(appCentrePage(name, valid ? "已收到有效的访问令牌" : "未收到有效的访问令牌"),
                      "text/html; charset=utf-8");
  }
  return Reply::raw("not found", "text/plain", 404);
}

Reply appCentreDisclaimer(const CommandRequest&) {
  return Reply::raw(appCentrePage("免责声明", "应用由第三方提供，购买前请阅读本声明。"), "text/html; charset=utf-8");
}

}  // namespace

// Reads purchase rows alone, in ascending order of id. Simple grants, company grants and
// applications held by everyone are left out.
std::vector<int> appCentrePurchasesOf(StandinStore& store, const std::string& userId) {
  std::vector<int> ids;
  for (auto& row : store.query("SELECT appId FROM standin_app_purchases WHERE userId = ? ORDER BY appId", {userId})) {
    ids.push_back(row.value("appId", 0));
  }
  return ids;
}

// Counts the reports for one causeId whatever their type; each refreshScore call adds one.
int appCentreScoresOf(StandinStore& store, const std::string& userId, const std::string& causeId) {
  auto rows = store.query("SELECT COUNT(*) AS n FROM standin_app_scores WHERE userId = ? AND causeId = ?",
                          {userId, causeId});
  return rows.empty() ? 0 : rows[0].value("n", 0);
}

void installAppCentreCommands(Platform& platform) {
  const Service t = Service::Terminal;
  // Must come before the commands can be called, since the handlers use the tables without
  // creating them.
  appCentreInstallSchema(platform.store());

  platform.registerCommand(t, "getAppList", requiring({"app_type", "page", "pageSize"}, recommendList));
  platform.registerCommand(t, "getMyAppList", requiring({"token", "id", "app_type", "pageSize"}, myAppList));
  platform.registerCommand(t, "getAppDetail", requiring({"token", "id"}, [](const CommandRequest& r) {
                             if (auto refused = wrongToken(r)) return *refused;
                             auto id = knownApp(r, "id");
                             if (!id) return refusal("应用不存在");
                             return success({{"data", appCentreRecordFor(r.store, appCentreUser(r), *id)},
                                             {"user_type", "1"}});
                           }));
  platform.registerCommand(t, "sendPayCode", requiring({"id", "phone", "token"}, sendPayCode));
  platform.registerCommand(t, "appPay", requiring({"token", "id", "phone", "sms_code"}, appPay));
  platform.registerCommand(t, "companyAppGrant", requiring({"id"}, companyAppGrant));
  platform.registerCommand(t, "refreshScore", requiring({"type", "causeId"}, [](const CommandRequest& r) {
                             r.store.execute("INSERT INTO standin_app_scores (userId, type, causeId) VALUES (?, ?, ?)",
                                             {appCentreUser(r), r.param("type"), r.param("causeId")});
                             return success();
                           }));
  platform.registerCommand(t, "appSimpleGrant", requiring({"appId"}, appSimpleGrant));
  // The prefix is the one whose six characters appCentreServe cuts off, so change both together.
  // That handler does not use the session; it knows the holder by the token in the request.
  platform.registerCommand(Service::Content, "/apps/", appCentreServe, publicCommand());
  platform.registerCommand(Service::Content, kAppCentreDisclaimerPath, appCentreDisclaimer, publicCommand());
  // Offers the same two interfaces for any application: appId is echoed back, not looked up, and
  // the first is marked as the default.
  platform.registerCommand(t, "apiList", requiring({"token", "appId", "scope"}, [](const CommandRequest& r) {
                             if (auto refused = wrongToken(r)) return *refused;
                             kit::Json apis = kit::Json::array();
                             for (int i = 1; i <= 2; ++i) {
                               apis.push_back({{"api_id", std::to_string(i)},
                                               {"api_name", i == 1 ? "基本资料" : "班级列表"},
                                               {"api_desc", "读取用户的信息"},
                                               {"api_type", "1"},
                                               {"app_id", r.param("appId")},
                                               {"is_default", i == 1 ? "1" : "0"}});
                             }
                             return list(std::move(apis));
                           }));
  platform.registerCommand(t, "appGrant", requiring({"token", "appId", "api_ids"}, [](const CommandRequest& r) {
                             if (auto refused = wrongToken(r)) return *refused;
                             return success();
                           }));

  // The online-chat server speaks the terminal's protocol under its own origin.
  auto onlineChat = [](std::initializer_list<std::string_view> keys, Handler answer) {
    // The handler is moved into the closure because the closure outlives this call; a reference to
    // the parameter would dangle. The origin is checked before the wrapped handler runs.
    return requiring(keys, [answer = std::move(answer)](const CommandRequest& r) {
      if (r.param("origin") != "aa") return refusal("来源错误");
      return answer(r);
    });
  };
  platform.registerCommand(
      t, "olLogin",
      onlineChat({"uid", "ostype", "osversion", "devicemodel", "deviceno", "appversion", "act", "app"},
                 [](const CommandRequest& r) {
                   if (r.param("act") != "login") return refusal("参数错误");
                   // Each login gets a new session id, which is returned to the caller and not
                   // stored here.
                   return success({{"data", {{"uid", r.param("uid")}, {"sessionid", StandinStore::randomToken()}}}});
                 }));
  platform.registerCommand(
      t, "olSendMessage",
      onlineChat({"chattype", "chatid", "fromuserid", "fromusername", "sendcontents", "module", "type"},
                 [](const CommandRequest&) { return success(); }));
}

}  // namespace standin
