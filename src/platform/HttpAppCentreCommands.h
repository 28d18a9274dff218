#pragma once
// The application-centre commands of the request manager (the recommended and the
// user's own applications, details, purchase with an SMS code, grants, the points
// for opening one) and the commands of the online-chat server. Each method only
// assembles a form or a URL and hands it with the caller's callbacks to one of the
// manager's transports; the walk over all pages of the user's own applications is
// MyAppRecursor's.
//
// The application commands carry the access token twice: enciphered in `extend`
// and in plain under `token`. The online-chat commands are terminal forms with the
// origin "aa", sent to the online-chat server ("servers.onlineChat").
//
// A base of HttpConnctionManager; reached as
// HttpConnctionManager::sharedInstance().appDetail(…). Main thread; callbacks run
// on the main run loop.
#include <functional>
#include <string>

#include "kit/foundation/Json.h"

namespace hl {

class HttpConnctionManager;
class FailedBolck;  // HttpConnctionManager.h
using SuccessedBlock = std::function<void(const kit::Json& answer)>;

class HttpAppCentreCommands {
 public:
  // --- Application commands (signed terminal POSTs) ------------------------------------------
  // "getAppList" (client address): `app_type`, `page`, `pageSize` "10".
  void applicationRecommendList(const std::string& appType, const std::string& page, SuccessedBlock successBlock,
                                FailedBolck failedBolck);
  // "getAppDetail" (client address): `token`, `id`.
  void appDetail(const std::string& appId, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "sendPayCode" (client address): `id`, `phone`, `token`.
  void sendAppVerifyCode(const std::string& appId, const std::string& phone, SuccessedBlock successedBlock,
                         FailedBolck failedBolck);
  // "appPay" (client address): `token`, `id`, `phone`, `sms_code`.
  void appPurchase(const std::string& appId, const std::string& phone, const std::string& sms_code,
                   SuccessedBlock successBlock, FailedBolck failedBolck);
  // "getMyAppList" (client address), one page: `token`, `id` the cursor ("0" for the
  // first page), `app_type` "2", `pageSize`.
  void myApp(const std::string& pageSize, const std::string& appId, SuccessedBlock successBlock,
             FailedBolck failedBolck);
  // Every page of "getMyAppList", collected by a new MyAppRecursor from the cursor "0".
  void getAllMyApp(const std::string& pageSize, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "companyAppGrant" (client address): `id`.
  void companyAppGrant(const std::string& appId, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "refreshScore" (client address): `type` ("1" for opening an application), `causeId`.
  void refreshScore(const std::string& type, const std::string& causeId, SuccessedBlock successBlock,
                    FailedBolck failedBolck);
  // "appSimpleGrant" (terminal address): `appId`.
  void appSimpleGrant(const std::string& appId, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "apiList" (terminal address): `token`, `appId`, `scope`. The first argument is
  // not sent. Nothing sends it.
  void internalAuthorizationInfo(const std::string& unused, const std::string& internalAppId,
                                 const std::string& appScope, SuccessedBlock successBlock, FailedBolck failedBolck);
  // "appGrant" (terminal address): `token`, `appId`, `api_ids`. The first argument is
  // not sent. Nothing sends it.
  void applicationAuthorization(const std::string& unused, const std::string& internalAppId,
                                const std::string& appApiIds, SuccessedBlock successBlock, FailedBolck failedBolck);
  // An unsigned POST of the single key `appToken` to an application's page. Nothing
  // sends it.
  void postAppHtmlView(const std::string& url, const std::string& token, SuccessedBlock successBlock,
                       FailedBolck failedBolck);

  // --- Online-chat commands (nothing sends them) ------------------------------------------------
  // "olLogin": `uid`, `ostype` "ios", `osversion`, `devicemodel` (blanks removed),
  // `deviceno`, `appversion`, `act` "login", `app` ("QEM" on the teacher side, "ZUV"
  // on the parent side, else empty); signed POST to the online-chat address.
  void getOLParam(const std::string& deviceno, const std::string& userid, SuccessedBlock successBlock,
                  FailedBolck failedBolck);
  // "olSendMessage": `chattype`, `chatid`, `fromuserid`, `fromusername`,
  // `sendcontents`, `module`, `type` "1"; signed POST to the online-chat address.
  // Either callback may be missing.
  void olSendMsg(const std::string& chattype, const std::string& chatid, const std::string& fromUserId,
                 const std::string& fromUserName, const std::string& sendContents, const std::string& module,
                 SuccessedBlock successBlock, FailedBolck failedBolck);
  // A plain GET (answer read as JSON without deciphering) of `url` with the
  // parameters appended as a query, each value escaped as one component.
  void sendOLGetRequest(const std::string& url, const kit::Json& parameters, SuccessedBlock successBlock,
                        FailedBolck failedBolck);
  // An unsigned POST of the caller's form to `url` exactly as given.
  void sendOLPostRequest(const std::string& url, const kit::Json& parameters, SuccessedBlock successBlock,
                         FailedBolck failedBolck);

  // The online-chat server's terminal address: "servers.onlineChat" (scheme and
  // host; a port only where one is set) + "/marlipo/api/terminal".
  static std::string onlineChatAddress();

 protected:
  HttpAppCentreCommands() = default;
  ~HttpAppCentreCommands() = default;

 private:
  HttpConnctionManager& manager();
};

}  // namespace hl
