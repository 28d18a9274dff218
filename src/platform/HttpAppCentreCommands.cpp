/*
 * Turns application-centre and online-chat calls into requests: a method gathers its arguments
 * into a JSON form or a URL and passes it, with the caller's callbacks, to a transport of the
 * connection manager. The forms built by catalogue::terminalForm go to one of three places: a URL
 * made from the command name, the manager's terminal address, or the online-chat address put
 * together from the settings. No state is kept between calls, so the user's token, the settings
 * and the device details are read afresh when a command needs them. A purchase takes two calls
 * that share an id and a phone: sendAppVerifyCode, then appPurchase with the code.
 */
#include "platform/HttpAppCentreCommands.h"

#include <algorithm>

#include "appcentre/MyAppRecursor.h"
#include "kit/foundation/Config.h"
#include "kit/ui/Device.h"
#include "platform/CatalogueForms.h"
#include "platform/HttpConnctionManager.h"
#include "platform/URL.h"
#include "store/LoginUserUtil.h"

namespace hl {
namespace {

// The online-chat server identifies this client by its own origin.
constexpr const char* kOnlineChatOrigin = "aa";

// An application form: the terminal form with the access token in plain as well.
kit::Json withToken(kit::Json keys) {
  // The form is a by-value copy, so the caller's keys stay as they were. A "token" key already in
  // it would be overwritten. The token is read at the moment of the call, so a form built after a
  // new sign-in carries the new one.
  keys["token"] = LoginUserUtil::accessToken();
  return keys;
}

}  // namespace

// The downcast holds because the constructor is protected and this class serves as a base of
// HttpConnctionManager. Deriving another class from it would make this cast undefined behaviour.
HttpConnctionManager& HttpAppCentreCommands::manager() { return static_cast<HttpConnctionManager&>(*this); }

// Reads the settings on every call, so nothing has to be rebuilt when they change.
std::string HttpAppCentreCommands::onlineChatAddress() {
  const kit::Config& config = kit::Config::shared();
  std::string address = config.string("servers.onlineChat.scheme", "http") + "://" +
                        config.string("servers.onlineChat.host", "127.0.0.1");
  if (std::int64_t port = config.integer("servers.onlineChat.port"); port > 0) address += ":" + std::to_string(port);
  return address + "/marlipo/api/terminal";
}

// --- Application commands ------------------------------------------------------------------------

void HttpAppCentreCommands::applicationRecommendList(const std::string& appType, const std::string& page,
                                                     SuccessedBlock successBlock, FailedBolck failedBolck) {
  // The command name is given twice, once for the URL and once for the form, and the two must stay
  // the same. The page size is fixed at ten, so a caller that counts pages has to count in tens.
  // No plain token is added here.
  manager().startNormalPostWith(
      manager().newUrlWithCommandType("getAppList"),
      catalogue::terminalForm("getAppList", {{"app_type", appType}, {"page", page}, {"pageSize", "10"}}),
      std::move(successBlock), std::move(failedBolck));
}

// The token is put among the keys before terminalForm runs, so terminalForm receives it together
// with the id.
void HttpAppCentreCommands::appDetail(const std::string& appId, SuccessedBlock successBlock, FailedBolck failedBolck) {
  manager().startNormalPostWith(manager().newUrlWithCommandType("getAppDetail"),
                                catalogue::terminalForm("getAppDetail", withToken({{"id", appId}})),
                                std::move(successBlock), std::move(failedBolck));
}

// Sends the same id and phone that appPurchase sends later, so both calls should be given the same
// pair.
void HttpAppCentreCommands::sendAppVerifyCode(const std::string& appId, const std::string& phone,
                                              SuccessedBlock successedBlock, FailedBolck failedBolck) {
  manager().startNormalPostWith(manager().newUrlWithCommandType("sendPayCode"),
                                catalogue::terminalForm("sendPayCode", withToken({{"id", appId}, {"phone", phone}})),
                                std::move(successedBlock), std::move(failedBolck));
}

// Completes what sendAppVerifyCode began: the same id and phone, plus the code as the user
// received it. The code is passed on as text, so leading zeros survive, and it is not checked here
// for length or emptiness.
void HttpAppCentreCommands::appPurchase(const std::string& appId, const std::string& phone, const std::string& sms_code,
                                        SuccessedBlock successBlock, FailedBolck failedBolck) {
  manager().startNormalPostWith(
      manager().newUrlWithCommandType("appPay"),
      catalogue::terminalForm("appPay", withToken({{"id", appId}, {"phone", phone}, {"sms_code", sms_code}})),
      std::move(successBlock), std::move(failedBolck));
}

// Fetches a single page and does not go on to the next. Here appId is the position to continue
// from, although it travels under the same "id" key that appDetail uses for an application.
void HttpAppCentreCommands::myApp(const std::string& pageSize, const std::string& appId, SuccessedBlock successBlock,
                                  FailedBolck failedBolck) {
  manager().startNormalPostWith(
      manager().newUrlWithCommandType("getMyAppList"),
      catalogue::terminalForm("getMyAppList", withToken({{"id", appId}, {"app_type", "2"}, {"pageSize", pageSize}})),
      std::move(successBlock), std::move(failedBolck));
}

void HttpAppCentreCommands::getAllMyApp(const std::string& pageSize, SuccessedBlock successBlock,
                                        FailedBolck failedBolck) {
  // The recursor is not stored here, so its lifetime during the walk is its own concern. Both
  // callbacks are moved into it and cannot be used in this method afterwards.
  MyAppRecursor::create()->getMyApp(pageSize, "0", std::move(successBlock), std::move(failedBolck));
}

// The form is built without withToken, as in applicationRecommendList, refreshScore and
// appSimpleGrant.
void HttpAppCentreCommands::companyAppGrant(const std::string& appId, SuccessedBlock successBlock,
                                            FailedBolck failedBolck) {
  manager().startNormalPostWith(manager().newUrlWithCommandType("companyAppGrant"),
                                catalogue::terminalForm("companyAppGrant", {{"id", appId}}), std::move(successBlock),
                                std::move(failedBolck));
}

// Both values are passed on as given; the meaning of causeId depends on type, so the two must be
// chosen together by the caller.
void HttpAppCentreCommands::refreshScore(const std::string& type, const std::string& causeId,
                                         SuccessedBlock successBlock, FailedBolck failedBolck) {
  manager().startNormalPostWith(manager().newUrlWithCommandType("refreshScore"),
                                catalogue::terminalForm("refreshScore", {{"type", type}, {"causeId", causeId}}),
                                std::move(successBlock), std::move(failedBolck));
}

void HttpAppCentreCommands::appSimpleGrant(const std::string& appId, SuccessedBlock successBlock,
                                           FailedBolck failedBolck) {
  // The terminal address is not made from a command name, so the name inside the form is what
  // tells this request from the others sent there. The application goes under "appId" here, not
  // under "id".
  manager().startNormalPostWith(manager().terminalAddress(),
                                catalogue::terminalForm("appSimpleGrant", {{"appId", appId}}), std::move(successBlock),
                                std::move(failedBolck));
}

void HttpAppCentreCommands::internalAuthorizationInfo(const std::string& /*unused*/, const std::string& internalAppId,
                                                      const std::string& appScope, SuccessedBlock successBlock,
                                                      FailedBolck failedBolck) {
  // Sent to the shared terminal address like appSimpleGrant, but with the plain token added. The
  // scope is one string, handed on without being split or checked.
  manager().startNormalPostWith(
      manager().terminalAddress(),
      catalogue::terminalForm("apiList", withToken({{"appId", internalAppId}, {"scope", appScope}})),
      std::move(successBlock), std::move(failedBolck));
}

// The API ids arrive already joined in one string, which is sent as it stands under "api_ids"; the
// caller has to supply the separator the server expects.
void HttpAppCentreCommands::applicationAuthorization(const std::string& /*unused*/, const std::string& internalAppId,
                                                     const std::string& appApiIds, SuccessedBlock successBlock,
                                                     FailedBolck failedBolck) {
  manager().startNormalPostWith(
      manager().terminalAddress(),
      catalogue::terminalForm("appGrant", withToken({{"appId", internalAppId}, {"api_ids", appApiIds}})),
      std::move(successBlock), std::move(failedBolck));
}

void HttpAppCentreCommands::postAppHtmlView(const std::string& url, const std::string& token,
                                            SuccessedBlock successBlock, FailedBolck failedBolck) {
  // The form skips terminalForm, so it holds nothing but the caller's token, and that token comes
  // from the argument, not from LoginUserUtil. The address is used as given.
  manager().startNormalPostWithNoSig(url, {{"appToken", token}}, std::move(successBlock), std::move(failedBolck));
}

// --- Online-chat commands --------------------------------------------------------------------------

void HttpAppCentreCommands::getOLParam(const std::string& deviceno, const std::string& userid,
                                       SuccessedBlock successBlock, FailedBolck failedBolck) {
  std::optional<std::string> selectType = LoginUserUtil::userLoginSelectType();
  // An optional without a value equals neither "1" nor "2", so a user with no stored choice falls
  // through to the empty string. A stored "2" fails the first test, passes the second and gives
  // "ZUV".
  std::string app = selectType == "1" ? "QEM" : selectType == "2" ? "ZUV" : "";
  std::string model = kit::Device::model();
  // std::remove only shifts the kept characters forward and returns the new end; erase then cuts
  // off the leftover tail. "A B C" becomes "ABC". Only the space character is dropped, not tabs or
  // other blanks.
  model.erase(std::remove(model.begin(), model.end(), ' '), model.end());

  kit::Json form =
      catalogue::terminalForm("olLogin", {{"uid", userid},
                                          {"ostype", "ios"},
                                          {"osversion", kit::Device::systemVersion()},
                                          {"devicemodel", model},
                                          {"deviceno", deviceno},
                                          {"appversion", kit::Config::shared().string("app.bundleVersion")},
                                          {"act", "login"},
                                          {"app", app}});
  // Set after terminalForm has returned, so this value wins over any origin already in the form.
  // Setting it earlier could let terminalForm replace it.
  form["origin"] = kOnlineChatOrigin;
  manager().startNormalPostWith(onlineChatAddress(), form, std::move(successBlock), std::move(failedBolck));
}

void HttpAppCentreCommands::olSendMsg(const std::string& chattype, const std::string& chatid,
                                      const std::string& fromUserId, const std::string& fromUserName,
                                      const std::string& sendContents, const std::string& module,
                                      SuccessedBlock successBlock, FailedBolck failedBolck) {
  // The "type" is fixed at "1", while chattype and module come from the caller and are sent
  // unchecked.
  kit::Json form = catalogue::terminalForm("olSendMessage", {{"chattype", chattype},
                                                             {"chatid", chatid},
                                                             {"fromuserid", fromUserId},
                                                             {"fromusername", fromUserName},
                                                             {"sendcontents", sendContents},
                                                             {"module", module},
                                                             {"type", "1"}});
  // Replaces the origin after the form is built, as getOLParam does; the two online-chat forms
  // must agree on it.
  form["origin"] = kOnlineChatOrigin;
  // Either callback may be missing: each is called only when given.
  manager().startNormalPostWith(
      onlineChatAddress(), form,
      [successBlock = std::move(successBlock)](const kit::Json& answer) {
        // The wrapper is never empty itself, so the manager receives a callable even when the
        // caller gave none. The test has to be made here, because calling an empty std::function
        // throws.
        if (successBlock) successBlock(answer);
      },
      [failedBolck = std::move(failedBolck)](const RequestOperationPtr& operation, const PlatformError& error) {
        if (failedBolck) failedBolck(operation, error);
      });
}

void HttpAppCentreCommands::sendOLGetRequest(const std::string& url, const kit::Json& parameters,
                                             SuccessedBlock successBlock, FailedBolck failedBolck) {
  // The parameters are already part of the URL, so the transport gets nullptr in their place;
  // passing them again would hand them over twice.
  manager().startNormalGetWith(URL::appendParam(url, parameters), nullptr, std::move(successBlock),
                               std::move(failedBolck));
}

void HttpAppCentreCommands::sendOLPostRequest(const std::string& url, const kit::Json& parameters,
                                              SuccessedBlock successBlock, FailedBolck failedBolck) {
  // The form goes out without terminalForm and without the online-chat origin, so a caller that
  // needs either must put it in the parameters.
  manager().startOLPostWith(url, parameters, std::move(successBlock), std::move(failedBolck));
}

}  // namespace hl
