#include "standin/ScoreCommands.h"

#include <algorithm>
#include <optional>
#include <string>

#include "kit/foundation/Config.h"
#include "kit/media/QRCodeMaker.h"
#include "standin/CatalogueReplies.h"
#include "standin/ContentPages.h"
#include "standin/Directory.h"
#include "standin/Platform.h"

namespace standin {
namespace {

using namespace replies;

// The codes of the usage records, in the order the app sends them; 8 and 9 carry
// per-item records, the others a count.
constexpr const char* kUsageCodes[] = {"1", "2", "4", "5", "6", "8", "9", "10", "11", "12", "13", "14", "15"};

// The pages the class commands point at.
constexpr const char* kClassCodePath = "/qr/";
constexpr const char* kDownloadPagePath = "/download/client.html";
constexpr const char* kApplyReviewPagePath = "/apply/review.html";

// An address on one of the stand-in's servers as it listens now ("servers.content",
// "servers.classServer").
std::string scoreServiceAddress(const std::string& server, const std::string& path) {
  const kit::Config& config = kit::Config::shared();
  std::string host = config.string(server + ".host");
  if (host.empty() || host == "0.0.0.0") host = "127.0.0.1";
  return "http://" + host + ":" + std::to_string(config.integer(server + ".port")) + path;
}

std::string scoreMemberState(const CommandRequest& r, const std::string& classroomId) {
  return r.session ? directory::memberState(r.store, classroomId, r.session->userId) : std::string();
}

bool carriesItems(const std::string& code) { return code == "8" || code == "9"; }

// Whether the usage list is the thirteen records in their order, each with a
// decimal count or a list of items that name their `subid`.
bool validUsage(const kit::Json& data) {
  if (!data.is_array() || data.size() != std::size(kUsageCodes)) return false;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const kit::Json& record = data[i];
    if (!record.is_object() || record.value("key", "") != kUsageCodes[i]) return false;
    if (carriesItems(kUsageCodes[i])) {
      if (record.contains("num")) return false;
      if (!record.contains("data")) continue;  // no items
      for (const kit::Json& item : record["data"]) {
        if (!item.is_object() || !item.contains("subid")) return false;
      }
    } else {
      if (record.contains("data") || !record.contains("num")) return false;
      std::string num = record["num"].get<std::string>();
      if (!isDigits(num.starts_with('-') ? num.substr(1) : num)) return false;
    }
  }
  return true;
}

}  // namespace

kit::Json usageForm(const kit::net::FormPairs& pairs) {
  constexpr std::string_view kRecordPrefix = "data[][";
  constexpr std::string_view kItemPrefix = "data[][data][][";
  kit::Json form = kit::Json::object();
  kit::Json data = kit::Json::array();
  for (const auto& [key, value] : pairs) {
    if (key == "sig") continue;
    if (key.starts_with(kItemPrefix) && key.ends_with("]") && key.size() > kItemPrefix.size() + 1) {
      std::string field = key.substr(kItemPrefix.size(), key.size() - kItemPrefix.size() - 1);
      if (field.find_first_of("[]") == std::string::npos) {
        // The item entries come first in a record: one after its key opens the next.
        if (data.empty() || data.back().contains("key") || data.back().contains("num"))
          data.push_back(kit::Json::object());
        kit::Json& items = data.back()["data"];
        if (!items.is_array()) items = kit::Json::array();
        if (items.empty() || items.back().contains(field)) items.push_back(kit::Json::object());
        items.back()[field] = value;
        continue;
      }
    }
    if (key == "data[][key]" || key == "data[][num]") {
      std::string field = key.substr(kRecordPrefix.size(), 3);
      if (data.empty() || data.back().contains(field) || (field == "key" && data.back().contains("num"))) {
        data.push_back(kit::Json::object());
      }
      data.back()[field] = value;
      continue;
    }
    form[key] = value;
  }
  if (!data.empty()) form["data"] = std::move(data);
  return form;
}

void installScoreCommands(Platform& platform) {
  const Service t = Service::Terminal;

  // --- Scores ------------------------------------------------------------------------------
  platform.registerCommand(
      t, "getChildResults", requiring({"studentid", "subjectid", "type", "id", "page"}, [](const CommandRequest& r) {
        if (r.params.contains("pageSize")) return refusal("参数错误");
        if (r.param("type") != "0" && r.param("type") != "1") {
          return refusal("考试类型错误");
        }
        kit::Json exams = kit::Json::array();
        if (r.param("id") == "0") {
          exams.push_back({{"scoreId", "401"}, {"examName", "期中考试"}, {"score", "95"}, {"classAvg", "88.5"}});
        }
        return success({{"data", {{"subjectid", r.param("subjectid")}, {"list", std::move(exams)}}}});
      }));
  platform.registerCommand(
      t, "getClassResultBySubject",
      requiring({"classid", "subjectid", "pageSize", "page"}, [](const CommandRequest& r) {
        kit::Json rows = kit::Json::array();
        if (r.param("page") == "1") {
          rows.push_back({{"id", "401"}, {"examName", "期中考试"}, {"avg", "88.5"}, {"max", "100"}});
        }
        return list(std::move(rows));
      }));
  platform.registerCommand(
      t, "getStuResultList", requiring({"id", "subjectid", "classid"}, [](const CommandRequest& r) {
        if (!isDigits(r.param("id"))) return refusal("考试不存在");
        return list(
            kit::Json::array({{{"studentName", "李明"}, {"score", "95"}}, {{"studentName", "赵红"}, {"score", "82"}}}));
      }));

  // --- Receive flag, kept per user -------------------------------------------------------------
  platform.store().execute(
      "CREATE TABLE IF NOT EXISTS standin_receive_flags (userId TEXT, smsmessagetype TEXT, flag TEXT, "
      "PRIMARY KEY (userId, smsmessagetype))");
  platform.registerCommand(t, "settingsReceiveFlag", requiring({"flag", "smsmessagetype"}, [](const CommandRequest& r) {
                             if (r.param("flag") != "0" && r.param("flag") != "1") return refusal("参数错误");
                             if (!r.store.execute("INSERT OR REPLACE INTO standin_receive_flags VALUES (?, ?, ?)",
                                                  {r.session->userId, r.param("smsmessagetype"), r.param("flag")})) {
                               return refusal("设置失败");
                             }
                             return success();
                           }));
  platform.registerCommand(t, "getReceiveFlag", [](const CommandRequest& r) {
    auto rows = r.store.query("SELECT flag FROM standin_receive_flags WHERE userId = ? AND smsmessagetype = '6'",
                              {r.session->userId});
    return success({{"flag", rows.empty() ? std::string("1") : rows.front().value("flag", "1")}});
  });
  platform.registerCommand(t, "getHomeAndSchoolOpenState", requiring({"type", "studentid"}, [](const CommandRequest&) {
                             return success({{"data", {{"state", "1"}}}});
                           }));

  // --- Classes, adverts, sign-in and friends ------------------------------------------------
  platform.registerCommand(
      t, "reginfoForApply", requiring({"classids"}, [](const CommandRequest& r) {
        if (r.param("classids").empty()) return refusal("请选择班级");
        // Every id must name a class the user is in.
        const std::string ids = r.param("classids");
        std::size_t start = 0;
        while (start <= ids.size()) {
          const std::size_t comma = std::min(ids.find(',', start), ids.size());
          const std::string id = ids.substr(start, comma - start);
          if (!isDigits(id) || scoreMemberState(r, id) != "joined") return refusal("班级不存在");
          start = comma + 1;
        }
        return success({{"url", scoreServiceAddress("servers.classServer", kApplyReviewPagePath)},
                        {"token", StandinStore::randomToken()}});
      }));
  platform.registerCommand(t, "clazzQrcode", requiring({"clazzId"}, [](const CommandRequest& r) {
                             const std::string id = r.param("clazzId");
                             if (!isDigits(id) || scoreMemberState(r, id) != "joined") return refusal("班级不存在");
                             const auto room = directory::classroom(r.store, id);
                             const std::string name = room ? room->value("name", "") : std::string();
                             return success(
                                 {{"data",
                                   {{"qrCodeImgUrl", scoreServiceAddress("servers.content", kClassCodePath + id + ".png")},
                                    {"qrCodeText", "邀请您加入" + name + "，下载客户端后扫码或输入班级号加入：" +
                                                       scoreServiceAddress("servers.content", kDownloadPagePath)}}}});
                           }));
  // The class codes: a PNG of the class id, which the scan screen hands to join by number.
  platform.registerCommand(
      Service::Content, kClassCodePath,
      [](const CommandRequest& r) {
        std::string id = r.path.substr(std::min(r.path.size(), std::string(kClassCodePath).size()));
        if (!id.ends_with(".png")) return Reply::raw("not found", "text/plain", 404);
        id.resize(id.size() - 4);
        if (!isDigits(id) || !directory::classroom(r.store, id)) return Reply::raw("not found", "text/plain", 404);
        const std::optional<std::string> png = kit::media::qrCodePNG(id, 8);
        if (!png) return Reply::raw("not found", "text/plain", 404);
        return Reply::raw(*png, "image/png");
      },
      publicCommand());
  platform.registerCommand(
      Service::Content, kDownloadPagePath,
      [](const CommandRequest&) {
        return Reply::raw("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>下载客户端</title></head>"
                          "<body><h1>下载客户端</h1></body></html>\n",
                          "text/html; charset=utf-8");
      },
      publicCommand());
  // The join-request page says whether it was given the token.
  platform.registerCommand(
      Service::ClassServer, kApplyReviewPagePath,
      [](const CommandRequest& r) {
        const bool signedIn = !r.param("appToken").empty();
        return Reply::raw(std::string("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>邀请审核</title>"
                                      "</head><body><h1>邀请审核</h1><p>") +
                              (signedIn ? "已登录" : "未登录") + "</p></body></html>\n",
                          "text/html; charset=utf-8");
      },
      publicCommand());
  // The advertisements of each place as the app reads them: "url" the picture (none here;
  // the demo school's own ads have pictures), "action" the page a tap opens, "monitorParam" "1" for a page that
  // takes the signed identity. The home-school place has two.
  platform.registerCommand(t, "getRollAds", requiring({"radsType"}, [](const CommandRequest& r) {
                             const std::string place = r.param("radsType");
                             if (place != "1" && place != "2" && place != "5") return refusal("广告位置错误");
                             kit::Json ads = kit::Json::array();
                             const char* const titles[] = {"亲子阅读月", "新学期"};
                             const int count = place == "1" ? 2 : 1;
                             for (int i = 0; i < count; ++i) {
                               const std::string n = std::to_string(i + 1);
                               ads.push_back({{"id", "91" + place + n},
                                              {"title", titles[i]},
                                              {"position", n},
                                              {"url", ""},
                                              {"action", scoreServiceAddress("servers.content", kActivityPagePath)},
                                              {"monitorParam", "1"}});
                             }
                             return list(std::move(ads));
                           }));
  platform.registerCommand(t, "signIn", [](const CommandRequest&) { return success({{"msg", "签到成功"}}); });
  platform.registerCommand(t, "findInterstedFriendList", [](const CommandRequest&) {
    return list(kit::Json::array({{{"userId", "305"}, {"userName", "周老师"}, {"avatar", ""}}}));
  });

  // --- Usage upload: the list travels in the bracket form and `sig` covers its description.
  CommandOptions usage;
  usage.signedForm = usageForm;
  platform.registerCommand(
      t, "saveUserOperations",
      [](const CommandRequest& r) {
        if (!validUsage(usageForm(r.pairs).value("data", kit::Json()))) return refusal("数据格式错误");
        return success({{"msg", "保存成功"}});
      },
      usage);

  // --- Content server ---------------------------------------------------------------------------
  CommandOptions open;
  open.access = Access::Public;
  platform.registerCommand(
      Service::Content, "/qe_cms2/api/client/articles",
      [](const CommandRequest& r) {
        const std::string page = r.param("pagenum"), size = r.param("pagesize");
        if (!isDigits(page) || !isDigits(size) || page.size() > 6 || size.size() > 6) {
          return Reply(kit::Json{{"code", 1}, {"articles", kit::Json::array()}});
        }
        kit::Json articles = kit::Json::array();
        for (long long i = 0; page == "1" && i < std::min(std::stoll(size), 3LL); ++i) {
          std::string id = std::to_string(71 + i);
          articles.push_back({{"id", id},
                              {"title", "校园动态" + id},
                              {"content", "本周学校举行了运动会。"},
                              {"imagePath", "http://127.0.0.1/articles/" + id + ".jpg"},
                              {"recommendAt", "2015-01-10 09:00:00"}});
        }
        return Reply(kit::Json{{"code", 0}, {"articles", std::move(articles)}});
      },
      open);
}

}  // namespace standin
