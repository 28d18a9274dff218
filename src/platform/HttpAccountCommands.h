#pragma once
// The account, session and profile commands of the request manager: login by
// password, SMS code and single sign-on, the push login, registration and password
// recovery, password changes, the user's own profile and avatar, teacher
// applications, feedback, the version check, and the children of a parent account
// on the class server. Each method only assembles a form or a URL and hands it to
// one of the manager's transports.
//
// A base of HttpConnctionManager; reached as
// HttpConnctionManager::sharedInstance().startLoginWith(…). Main thread; callbacks
// run on the main run loop.
#include <functional>
#include <optional>
#include <string>

#include "kit/foundation/Json.h"

namespace hl {

class HttpConnctionManager;
class FailedBolck;  // HttpConnctionManager.h
struct ADTIMGroup;
using SuccessedBlock = std::function<void(const kit::Json& answer)>;

class HttpAccountCommands {
 public:
  // --- Terminal commands ------------------------------------------------------------------
  // "login" (`extend` of the empty token): `account`, `password` (the caller's text,
  // the login screen sends the MD5 text), `user_type`, `term_manufacturer` "ios".
  void startLoginWith(const std::string& account, const std::string& withPwd, const std::string& userType,
                      SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "push_login": `devicetype` "2", `deviceid` the push device token.
  void pushLogin(SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "getMaxPushIds": no keys; the answer's `maxids` are the newest push ids.
  void getMaxPushIds(SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "register" (empty token): `account`, `password`, `smsCode`, `user_type` "1" for
  // the teacher side, "3" for the parent side. The nick name is not sent.
  void registerAccount(const std::string& smsCode, const std::string& account, const std::string& pwd,
                       const std::string& nickName, SuccessedBlock successBlock, FailedBolck mfailedBlock);
  // "setPasswordOffRegister" (empty token). Nothing sends it.
  void unRegisterAndRecordPasswordByHeadmaster(const std::string& smsCode, const std::string& account,
                                               const std::string& pwd, SuccessedBlock successedBlock,
                                               FailedBolck mfailedBolck);
  // "updatePassword": `oldPassword`, `newPassword`.
  void modifyPassword(const std::string& newPassword, const std::string& oldPwd, SuccessedBlock successedBlock,
                      FailedBolck failedBolck);
  // "resetPassword" (empty token): `account`, `password`, `smsCode`, `user_type`.
  void newResetPassword(const std::string& smsCode, const std::string& account, const std::string& password,
                        const std::string& userType, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "sendSMSCode" to the client address (empty token): `account`, `smsType`.
  void sendVerifyCode(const std::string& account, const std::string& sendType, SuccessedBlock successedBlock,
                      FailedBolck failedBolck);
  // "checkSMSCode" (empty token): `smsCode`, `account`, `smsType`.
  void checkSMSCode(const std::string& account, const std::string& smsCode, const std::string& smsType,
                    SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "findUserMassge": `userId`, the part after the last "_" when the id holds one.
  void getPersonalInfo(const std::string& userId, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "updateUserInfo" as a photo multipart with the picture: `nickName`, `sex`,
  // `birthday`, `mail`.
  void updateUserInfo(const std::optional<std::string>& imageData, const std::string& userNickName,
                      const std::string& userSex, const std::string& userBirthday, const std::string& userMail,
                      SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "updateUserInfo" as a photo multipart: `nickname`. Nothing sends it.
  void modifyNameAndHeadImage(const std::optional<std::string>& imageData, const std::string& nickName,
                              SuccessedBlock successBlock, FailedBolck mfailedBlock);
  // "applyTeacher" as a photo multipart with `fileUploadData`: `desc`.
  void applyTeacher(const std::string& desc, const std::optional<std::string>& fileUploadData,
                    SuccessedBlock successedBlock, FailedBolck failedBolck);
  // "sendMachineRecord": `content`, the feedback text.
  void sendMachineRecord(const std::string& content, SuccessedBlock successedBlock, FailedBolck failedBolck);

  // --- Class-server commands ------------------------------------------------------------------
  // The old registration: deciphering GET of "user/reg" with `client_id` "ios",
  // `type` 1, `username` and the upper-case MD5 `password`. The child name and class
  // id are not sent.
  void registerWithChildName(const std::string& username, const std::string& withPwd, const std::string& withChildName,
                             const std::string& withClassId, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // Signed POST to "/userApi/register". Nothing sends it.
  void registerWithNickName(const std::string& account, const std::string& withPwd, const std::string& withNickName,
                            const std::string& withSMSCode, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // Login by SMS code: signed POST to "/api2/user/login".
  void login2(const std::string& username, const std::string& sendType, const std::string& SendCode,
              SuccessedBlock successedBlock, FailedBolck failedBolck);
  // Signed POST to "/api2/user/validateCode". Nothing sends it.
  void validateCode(const std::string& username, const std::string& sendType, const std::string& SendCode,
                    SuccessedBlock successedBlock, FailedBolck failedBolck);
  // Single sign-on: signed POST to "/api2/user/ssoLogin".
  void ssoLogin(const std::string& name, const std::string& tel, SuccessedBlock successedBlock,
                FailedBolck failedBolck);
  // Signed POST to "/userApi/updatePassword". Nothing sends it.
  void resetPassword(const std::string& newPassword, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // Signed POST to "/api2/user/setpwd" with the MD5 of the new password. Nothing sends it.
  void retrievePassword(const std::string& newPassword, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // Unsigned multipart to "/userApi/updateUserInfo": `token`, `nickName`, then the
  // picture as "avatar" when given.
  void updateHead(const std::optional<std::string>& imageData, const std::string& nickName,
                  SuccessedBlock successedBlock, FailedBolck failedBolck);
  // Deciphering GET of "/api.UserApi/authenticate" with the push device token. No
  // callbacks. Nothing sends it.
  void registerDeviceToken();
  // Deciphering GET of the app store's lookup of this app. Nothing sends it.
  void newCheckVersion(SuccessedBlock successedBlock, FailedBolck failedBolck);

  // --- Children of a parent account (class server) ------------------------------------------------
  // Deciphering GET of "/api.UserApi/addChild". Nothing sends it.
  void createNewChildWith(const std::string& name, const std::string& isMale, const std::string& school,
                          SuccessedBlock successedBlock, FailedBolck failedBolck);
  // Deciphering GET of "/api.UserApi/changeChild". Nothing sends it.
  void modifyChildWith(const std::string& childId, const std::string& name, const std::string& isMale,
                       const std::string& school, SuccessedBlock successedBlock, FailedBolck failedBolck);
  // Unsigned multipart to "/api.UserApi/saveChild": `token`, the child's `childid`
  // and `name`, `sex` "0", `school` "0", then the file's contents as "file" when it
  // can be read.
  void uploadHeadPic(const ADTIMGroup& child, const std::string& filePath, SuccessedBlock successedBlock,
                     FailedBolck failedBolck);

 protected:
  HttpAccountCommands() = default;
  ~HttpAccountCommands() = default;

 private:
  HttpConnctionManager& manager();
};

}  // namespace hl
