/*
 * Builds the requests for login, registration, passwords, profiles and children, and passes each
 * to a transport of the manager this class is a base of. Terminal commands wrap their keys with
 * `terminalForm`; the class-server ones post a plain form to a path, put their parameters in a GET
 * URL, or send a multipart body. The methods keep no state of their own: tokens, the stored
 * password and the chosen side are read from `LoginUserUtil` at the moment of the call. Callbacks
 * are moved into the transport, so a method must not touch them afterwards.
 */
#include "platform/HttpAccountCommands.h"

#include <fstream>
#include <iterator>

#include "chat/ADTIMGroup.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/UserDefaults.h"
#include "platform/CatalogueForms.h"
#include "platform/HttpConnctionManager.h"
#include "platform/ZUVEncrypt.h"
#include "store/LoginUserUtil.h"

namespace hl {
namespace {

using catalogue::Extend;
using catalogue::Query;
using catalogue::terminalForm;

// The part of a user id after its last "_" ("12_345" → "345"); ids without one
// stay as they are.
std::string cutUserId(const std::string& userId) {
  // Searches from the end, so "12_345_6" gives "6". An id ending in "_" gives an empty text,
  // because `substr` accepts a start equal to the length.
  std::size_t last = userId.rfind('_');
  return last == std::string::npos ? userId : userId.substr(last + 1);
}

// Loads the file into memory in one go. An empty file gives an empty string, which is different
// from nullopt: `uploadHeadPic` then still attaches a file part, with no bytes in it.
std::optional<std::string> readWholeFile(const std::string& path) {
  // Binary mode keeps picture bytes from being altered by newline translation.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The braces matter: with parentheses this line could be parsed as a function declaration
  // instead of a variable.
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

// An unchecked downcast, valid only while each object of this class is the base part of an
// `HttpConnctionManager`. The protected constructor and destructor keep outside code from creating
// a free-standing one. The cast needs the full definition of the derived class, so it lives here
// and not in the header.
HttpConnctionManager& HttpAccountCommands::manager() { return static_cast<HttpConnctionManager&>(*this); }

// --- Terminal commands -------------------------------------------------------------------

void HttpAccountCommands::startLoginWith(const std::string& account, const std::string& withPwd,
                                         const std::string& userType, SuccessedBlock successedBlock,
                                         FailedBolck failedBolck) {
  // The password goes into the form exactly as received; no hashing happens here, so a caller that
  // needs the MD5 text must pass it already hashed.
  kit::Json keys{{"term_manufacturer", "ios"}, {"account", account}, {"password", withPwd}, {"user_type", userType}};
  // `Extend::EmptyToken` accompanies each terminal command here that names its user by `account`;
  // the others leave the extend argument at its default.
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("login", keys, Extend::EmptyToken),
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpAccountCommands::pushLogin(SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // The device token is read anew on each call, so a token that changed since the last push login
  // is picked up by calling this again.
  kit::Json keys{{"devicetype", "2"}, {"deviceid", LoginUserUtil::deviceToken()}};
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("push_login", keys),
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpAccountCommands::getMaxPushIds(SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // With no keys to send, the form is built from the command name alone.
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("getMaxPushIds"), std::move(successedBlock),
                                std::move(failedBolck));
}

void HttpAccountCommands::registerAccount(const std::string& smsCode, const std::string& account,
                                          const std::string& pwd, const std::string& nickName,
                                          SuccessedBlock successBlock, FailedBolck mfailedBlock) {
  (void)nickName;  // the platform takes no nick name at registration
  // The side comes from stored state and not from a parameter, so it has to be chosen before this
  // call. A missing choice compares unequal to both texts below and lands in the failing branch.
  std::optional<std::string> selectType = LoginUserUtil::userLoginSelectType();
  std::string userType;
  if (selectType == "1") {
    userType = "1";
  } else if (selectType == "2") {
    // The stored choice and the sent type use different numbering: choice "2" is sent as "3",
    // while choice "1" stays "1". Passing the choice straight through would register the second
    // side under the wrong type.
    userType = "3";
  } else {
    // Without a chosen side there is no user type to register under.
    catalogue::failSoon(std::move(mfailedBlock), catalogue::requestError("no user type chosen for the registration"));
    // Leaving here is essential: the failure callback has already been moved away, and the post
    // below would move it again and send an empty `user_type`. No request goes out on this path,
    // and the success callback is dropped.
    return;
  }
  kit::Json keys{{"account", account}, {"password", pwd}, {"smsCode", smsCode}, {"user_type", userType}};
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("register", keys, Extend::EmptyToken),
                                std::move(successBlock), std::move(mfailedBlock));
}

void HttpAccountCommands::unRegisterAndRecordPasswordByHeadmaster(const std::string& smsCode,
                                                                  const std::string& account, const std::string& pwd,
                                                                  SuccessedBlock successedBlock,
                                                                  FailedBolck mfailedBolck) {
  // Unlike `registerAccount`, this sends no `user_type` and does not look at the chosen side, so
  // it cannot fail before the request.
  kit::Json keys{{"account", account}, {"password", pwd}, {"term_manufacturer", "ios"}, {"smsCode", smsCode}};
  manager().startNormalPostWith(manager().terminalAddress(),
                                terminalForm("setPasswordOffRegister", keys, Extend::EmptyToken),
                                std::move(successedBlock), std::move(mfailedBolck));
}

void HttpAccountCommands::modifyPassword(const std::string& newPassword, const std::string& oldPwd,
                                         SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // The parameters come new password first, old one second. Both are plain strings, so a swapped
  // call compiles without complaint.
  kit::Json keys{{"oldPassword", oldPwd}, {"newPassword", newPassword}};
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("updatePassword", keys),
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpAccountCommands::newResetPassword(const std::string& smsCode, const std::string& account,
                                           const std::string& password, const std::string& userType,
                                           SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // Here the caller supplies the user type, in the numbering that is sent; it is not translated as
  // in `registerAccount`. The SMS code is the first parameter, ahead of the account.
  kit::Json keys{{"account", account}, {"password", password}, {"smsCode", smsCode}, {"user_type", userType}};
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("resetPassword", keys, Extend::EmptyToken),
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpAccountCommands::sendVerifyCode(const std::string& account, const std::string& sendType,
                                         SuccessedBlock successedBlock, FailedBolck failedBolck) {
  kit::Json keys{{"account", account}, {"smsType", sendType}};
  // The command name appears twice, once to form the address and once inside the form. The two
  // must stay the same when the command changes.
  manager().startNormalPostWith(manager().newUrlWithCommandType("sendSMSCode"),
                                terminalForm("sendSMSCode", keys, Extend::EmptyToken), std::move(successedBlock),
                                std::move(failedBolck));
}

void HttpAccountCommands::checkSMSCode(const std::string& account, const std::string& smsCode,
                                       const std::string& smsType, SuccessedBlock successedBlock,
                                       FailedBolck failedBolck) {
  // The account is the first parameter and the SMS code the second, the reverse of
  // `registerAccount` and `newResetPassword`.
  kit::Json keys{{"smsCode", smsCode}, {"account", account}, {"smsType", smsType}};
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("checkSMSCode", keys, Extend::EmptyToken),
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpAccountCommands::getPersonalInfo(const std::string& userId, SuccessedBlock successedBlock,
                                          FailedBolck failedBolck) {
  // Callers may pass either a prefixed id or a bare one: "12_345" and "345" both ask for user
  // "345".
  kit::Json keys{{"userId", cutUserId(userId)}};
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("findUserMassge", keys),
                                std::move(successedBlock), std::move(failedBolck));
}

void HttpAccountCommands::updateUserInfo(const std::optional<std::string>& imageData, const std::string& userNickName,
                                         const std::string& userSex, const std::string& userBirthday,
                                         const std::string& userMail, SuccessedBlock successedBlock,
                                         FailedBolck failedBolck) {
  // All four fields are sent on each call, including empty ones, so a caller changing one of them
  // should pass the current values of the rest.
  kit::Json keys{{"nickName", userNickName}, {"sex", userSex}, {"birthday", userBirthday}, {"mail", userMail}};
  // The picture is handed over still optional, leaving the transport to deal with a missing one.
  manager().startMulitDataPost(manager().terminalAddress(), imageData, terminalForm("updateUserInfo", keys),
                               std::move(successedBlock), std::move(failedBolck));
}

void HttpAccountCommands::modifyNameAndHeadImage(const std::optional<std::string>& imageData,
                                                 const std::string& nickName, SuccessedBlock successBlock,
                                                 FailedBolck mfailedBlock) {
  // Goes out under the same command name as `updateUserInfo` but with a single field, spelled here
  // in lower case throughout.
  kit::Json keys{{"nickname", nickName}};
  manager().startMulitDataPost(manager().terminalAddress(), imageData, terminalForm("updateUserInfo", keys),
                               std::move(successBlock), std::move(mfailedBlock));
}

void HttpAccountCommands::applyTeacher(const std::string& desc, const std::optional<std::string>& fileUploadData,
                                       SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // The description travels as a form key, while the upload goes separately as the optional file
  // argument, as pictures do in `updateUserInfo`.
  kit::Json keys{{"desc", desc}};
  manager().startMulitDataPost(manager().terminalAddress(), fileUploadData, terminalForm("applyTeacher", keys),
                               std::move(successedBlock), std::move(failedBolck));
}

void HttpAccountCommands::sendMachineRecord(const std::string& content, SuccessedBlock successedBlock,
                                            FailedBolck failedBolck) {
  // The text is sent as given, without trimming or a check for emptiness.
  kit::Json keys{{"content", content}};
  manager().startNormalPostWith(manager().terminalAddress(), terminalForm("sendMachineRecord", keys),
                                std::move(successedBlock), std::move(failedBolck));
}

// --- Class-server commands ---------------------------------------------------------------------

void HttpAccountCommands::registerWithChildName(const std::string& username, const std::string& withPwd,
                                                const std::string& withChildName, const std::string& withClassId,
                                                SuccessedBlock successedBlock, FailedBolck failedBolck) {
  (void)withChildName;  // the old registration takes neither the child nor the class
  (void)withClassId;
  // The class-server address is put in front here because the URL is built in full, with the
  // parameters in its query.
  Query query(manager().classServerAddress() + "/api/user/reg");
  // The password is hashed here, so callers pass the plain text; a text that is already an MD5
  // would be hashed twice.
  query.add("client_id", "ios").add("type", "1").add("username", username).add("password", ZUVEncrypt::ZUVmd5(withPwd));
  // The parameters are already in the URL, so the second argument is an empty object.
  manager().startGetWith(query.str(), kit::Json::object(), std::move(successedBlock), std::move(failedBolck));
}

void HttpAccountCommands::registerWithNickName(const std::string& account, const std::string& withPwd,
                                               const std::string& withNickName, const std::string& withSMSCode,
                                               SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // In contrast to `registerWithChildName`, the password is not hashed before it enters the form.
  kit::Json form{{"account", account},
                 {"password", withPwd},
                 {"nickname", withNickName},
                 {"term_manufacturer", "ios"},
                 {"smsCode", withSMSCode}};
  // Only a path is given, with no server address in front, as in the other signed posts below.
  manager().startNormalPostWith("/userApi/register", form, std::move(successedBlock), std::move(failedBolck));
}

void HttpAccountCommands::login2(const std::string& username, const std::string& sendType, const std::string& SendCode,
                                 SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // The user type is fixed at "1" and is not taken from the side chosen in `LoginUserUtil`.
  kit::Json form{{"username", username},
                 {"send_type", sendType},
                 {"user_type", "1"},
                 {"send_code", SendCode},
                 {"client_id", "ios"}};
  manager().startNormalPostWith("/api2/user/login", form, std::move(successedBlock), std::move(failedBolck));
}

void HttpAccountCommands::validateCode(const std::string& username, const std::string& sendType,
                                       const std::string& SendCode, SuccessedBlock successedBlock,
                                       FailedBolck failedBolck) {
  // Same fields as `login2`, but with user type "2" and another path, so a change to one form does
  // not carry over to the other.
  kit::Json form{{"username", username},
                 {"send_type", sendType},
                 {"user_type", "2"},
                 {"send_code", SendCode},
                 {"client_id", "ios"}};
  manager().startNormalPostWith("/api2/user/validateCode", form, std::move(successedBlock), std::move(failedBolck));
}

void HttpAccountCommands::ssoLogin(const std::string& name, const std::string& tel, SuccessedBlock successedBlock,
                                   FailedBolck failedBolck) {
  // The client id differs from the plain "ios" of the neighbouring forms, and the telephone number
  // is sent under the key `phone`.
  kit::Json form{{"phone", tel}, {"name", name}, {"user_type", "1"}, {"client_id", "zuv_ios"}};
  manager().startNormalPostWith("/api2/user/ssoLogin", form, std::move(successedBlock), std::move(failedBolck));
}

void HttpAccountCommands::resetPassword(const std::string& newPassword, SuccessedBlock successedBlock,
                                        FailedBolck failedBolck) {
  // The old password is the one stored for the current login, not something the user types in.
  // Without a stored one an empty text is sent, and the decision is left to the server.
  kit::Json form{{"token", LoginUserUtil::accessToken()},
                 {"oldPassword", LoginUserUtil::pwdOfCurrentLoginer().value_or("")},
                 {"newPassword", newPassword}};
  manager().startNormalPostWith("/userApi/updatePassword", form, std::move(successedBlock), std::move(failedBolck));
}

void HttpAccountCommands::retrievePassword(const std::string& newPassword, SuccessedBlock successedBlock,
                                           FailedBolck failedBolck) {
  // Sends the IM token where `resetPassword` sends the access token, and needs no old password.
  // The new password is hashed here, so it must arrive unhashed.
  kit::Json form{{"token", LoginUserUtil::imToken()}, {"newpwd", ZUVEncrypt::ZUVmd5(newPassword)}};
  manager().startNormalPostWith("/api2/user/setpwd", form, std::move(successedBlock), std::move(failedBolck));
}

void HttpAccountCommands::updateHead(const std::optional<std::string>& imageData, const std::string& nickName,
                                     SuccessedBlock successedBlock, FailedBolck failedBolck) {
  kit::Json fields{{"token", LoginUserUtil::accessToken()}, {"nickName", nickName}};
  std::vector<kit::net::FileData> files;
  // Without a picture the list stays empty and the request still goes out, changing the nick name
  // alone. The bytes are copied, since the caller keeps ownership of `imageData`.
  if (imageData) files.push_back({"avatar", "pic.jpg", "image/jpg", *imageData});
  catalogue::postMultipart(manager(), manager().classServerAddress() + "/userApi/updateUserInfo", fields,
                           std::move(files), std::move(successedBlock), std::move(failedBolck));
}

void HttpAccountCommands::registerDeviceToken() {
  Query query(manager().classServerAddress() + "/api.UserApi/authenticate");
  // The login id is a number and has to be converted to text for the query.
  query.add("userid", std::to_string(LoginUserUtil::loginUserId()))
      .add("token", LoginUserUtil::accessToken())
      .add("apnstoken", kit::UserDefaults::standard().stringForKey("KEY_PUSH_BAIDUDEVICE_TOKEN").value_or(""));
  // Both callbacks are null, so the caller learns neither success nor failure.
  manager().startGetWith(query.str(), kit::Json::object(), nullptr, nullptr);
}

void HttpAccountCommands::newCheckVersion(SuccessedBlock successedBlock, FailedBolck failedBolck) {
  kit::Config& config = kit::Config::shared();
  std::string server = config.string("appStore.server");
  // An empty setting redirects the lookup to the class server, under the same "/lookup" path; a
  // configured server takes precedence.
  if (server.empty()) server = manager().classServerAddress();
  Query query(server + "/lookup");
  query.add("id", config.string("appStore.appId"));
  manager().startGetWith(query.str(), kit::Json::object(), std::move(successedBlock), std::move(failedBolck));
}

// --- Children of a parent account --------------------------------------------------------------

void HttpAccountCommands::createNewChildWith(const std::string& name, const std::string& isMale,
                                             const std::string& school, SuccessedBlock successedBlock,
                                             FailedBolck failedBolck) {
  // Authorised by the IM token, whereas `uploadHeadPic` uses the access token. `picture` is sent
  // empty; the image itself is uploaded separately by `uploadHeadPic`.
  Query query(manager().classServerAddress() + "/api.UserApi/addChild");
  query.add("token", LoginUserUtil::imToken())
      .add("name", name)
      .add("school", school)
      .add("picture", "")
      .add("ismale", isMale);
  manager().startGetWith(query.str(), kit::Json::object(), std::move(successedBlock), std::move(failedBolck));
}

void HttpAccountCommands::modifyChildWith(const std::string& childId, const std::string& name,
                                          const std::string& isMale, const std::string& school,
                                          SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // Sends the fields of `createNewChildWith` plus `childid`, which tells the server which child to
  // change. Name, school and sex are all sent each time, so unchanged values must be passed again.
  Query query(manager().classServerAddress() + "/api.UserApi/changeChild");
  query.add("token", LoginUserUtil::imToken())
      .add("childid", childId)
      .add("name", name)
      .add("school", school)
      .add("picture", "")
      .add("ismale", isMale);
  manager().startGetWith(query.str(), kit::Json::object(), std::move(successedBlock), std::move(failedBolck));
}

void HttpAccountCommands::uploadHeadPic(const ADTIMGroup& child, const std::string& filePath,
                                        SuccessedBlock successedBlock, FailedBolck failedBolck) {
  // Id and name are taken from the given group object, so it must already hold the child's current
  // values.
  kit::Json fields{{"token", LoginUserUtil::accessToken()},
                   {"childid", child.m_strChildId},
                   {"name", child.m_strChildName},
                   {"sex", "0"},
                   {"school", "0"}};
  std::vector<kit::net::FileData> files;
  // A file that cannot be opened does not stop the request: the fields are posted without a file
  // part, and the failure callback is not called for it here.
  if (std::optional<std::string> bytes = readWholeFile(filePath)) {
    // Moving the bytes avoids a second copy of the whole picture; `bytes` is not used after this.
    files.push_back({"file", "pic.jpg", "image/jpg", std::move(*bytes)});
  }
  catalogue::postMultipart(manager(), manager().classServerAddress() + "/api.UserApi/saveChild", fields,
                           std::move(files), std::move(successedBlock), std::move(failedBolck));
}

}  // namespace hl
