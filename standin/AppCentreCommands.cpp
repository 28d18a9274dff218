#include "standin/AppCentreCommands.h"

#include <string>

#include "standin/CatalogueReplies.h"
#include "standin/Platform.h"

namespace standin {
namespace {

using namespace replies;

// The demo school's internal applications: ids 101 to 130, in id order.
constexpr int kFirstAppId = 101;
constexpr int kAppCount = 30;

kit::Json application(int id) {
  std::string text = std::to_string(id);
  return {{"appId", text},
          {"id", text},
          {"appName", "应用" + text},
          {"appLogo", "http://127.0.0.1/apps/" + text + ".png"},
          {"appUrl", "http://127.0.0.1/apps/" + text + "/index.html"},
          {"appVersion", "1.0"},
          {"appType", id % 2 == 0 ? "2" : "1"},
          {"appAuth", "0"},
          {"appIntroduce", "演示应用"},
          {"appPrice", id % 3 == 0 ? "6.00" : "0"},
          {"openid", ""}};
}

// The application-centre commands send the access token in plain as well; it must
// be the session's own.
std::optional<Reply> wrongToken(const CommandRequest& request) {
  if (!request.session || request.param("token") != request.session->token) return refusal("token无效");
  return std::nullopt;
}

Reply recommendList(const CommandRequest& request) {
  if (!isDigits(request.param("page")) || !isDigits(request.param("pageSize"))) return refusal("参数错误");
  const long long page = std::stoll(request.param("page").substr(0, 6));
  const long long size = std::stoll(request.param("pageSize").substr(0, 6));
  kit::Json items = kit::Json::array();
  for (long long i = (page - 1) * size; page > 0 && i < page * size && i < kAppCount; ++i) {
    items.push_back(application(kFirstAppId + static_cast<int>(i)));
  }
  return list(std::move(items));
}

// The user's own applications, walked by cursor: those with an id above `id`, at
// most `pageSize` of them.
Reply myAppList(const CommandRequest& request) {
  if (auto refused = wrongToken(request)) return *refused;
  const std::string cursor = request.param("id");
  const std::string size = request.param("pageSize");
  if (!isDigits(cursor) || !isDigits(size) || size.size() > 6 || std::stoi(size) == 0) return refusal("参数错误");
  int after = cursor.size() > 6 ? kFirstAppId + kAppCount : std::stoi(cursor);
  kit::Json items = kit::Json::array();
  for (int id = std::max(after + 1, kFirstAppId); id < kFirstAppId + kAppCount; ++id) {
    if (static_cast<int>(items.size()) == std::stoi(size)) break;
    items.push_back(application(id));
  }
  return list(std::move(items));
}

std::optional<int> knownApp(const CommandRequest& request, const char* key) {
  const std::string id = request.param(key);
  if (!isDigits(id) || id.size() > 6) return std::nullopt;
  int value = std::stoi(id);
  if (value < kFirstAppId || value >= kFirstAppId + kAppCount) return std::nullopt;
  return value;
}

}  // namespace

void installAppCentreCommands(Platform& platform) {
  const Service t = Service::Terminal;

  platform.registerCommand(t, "getAppList", requiring({"app_type", "page", "pageSize"}, recommendList));
  platform.registerCommand(t, "getMyAppList", requiring({"token", "id", "app_type", "pageSize"}, myAppList));
  platform.registerCommand(t, "getAppDetail", requiring({"token", "id"}, [](const CommandRequest& r) {
                             if (auto refused = wrongToken(r)) return *refused;
                             auto id = knownApp(r, "id");
                             if (!id) return refusal("应用不存在");
                             return success({{"data", application(*id)}});
                           }));
  platform.registerCommand(t, "sendPayCode", requiring({"id", "phone", "token"}, [](const CommandRequest& r) {
                             if (auto refused = wrongToken(r)) return *refused;
                             if (!knownApp(r, "id")) return refusal("应用不存在");
                             if (r.param("phone").size() != 11 || !isDigits(r.param("phone"))) {
                               return refusal("手机号码格式不正确");
                             }
                             return success();
                           }));
  platform.registerCommand(t, "appPay", requiring({"token", "id", "phone", "sms_code"}, [](const CommandRequest& r) {
                             if (auto refused = wrongToken(r)) return *refused;
                             if (!knownApp(r, "id")) return refusal("应用不存在");
                             if (r.param("sms_code").empty()) return refusal("验证码错误");
                             return success({{"openid", "open-" + r.param("id") + "-" + r.session->userId}});
                           }));
  platform.registerCommand(t, "companyAppGrant", requiring({"id"}, [](const CommandRequest& r) {
                             auto id = knownApp(r, "id");
                             if (!id) return refusal("应用不存在");
                             kit::Json app = application(*id);
                             return success({{"data",
                                              {{"appId", app["appId"]},
                                               {"appName", app["appName"]},
                                               {"appUrl", app["appUrl"]},
                                               {"openid", "open-" + r.param("id") + "-" + r.session->userId}}}});
                           }));
  platform.registerCommand(t, "refreshScore",
                           requiring({"type", "causeId"}, [](const CommandRequest&) { return success(); }));
  platform.registerCommand(t, "appSimpleGrant", requiring({"appId"}, [](const CommandRequest& r) {
                             if (!knownApp(r, "appId")) return refusal("应用不存在");
                             return success();
                           }));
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
                   return success({{"data", {{"uid", r.param("uid")}, {"sessionid", StandinStore::randomToken()}}}});
                 }));
  platform.registerCommand(
      t, "olSendMessage",
      onlineChat({"chattype", "chatid", "fromuserid", "fromusername", "sendcontents", "module", "type"},
                 [](const CommandRequest&) { return success(); }));
}

}  // namespace standin
