#pragma once
// Who is signed in: the user id, account, role, tokens and login select type, read
// at each call from Documents/currentLoginUser.plist (the last login answer), the
// user defaults, the keychain or the stored login answer. Class methods only; safe
// on any thread (the file is re-read whenever it changed on disk).
#include <cstdint>
#include <optional>
#include <string>

#include "kit/foundation/Json.h"

namespace hl {

class LoginUserUtil {
 public:
  LoginUserUtil() = delete;

  // --- From currentLoginUser.plist (nullopt when the file holds no such key) -----
  static std::optional<std::string> userId();  // "userId" (a number as its text)
  // "userId" as a 64-bit integer, 0 when missing: the owner id of most local rows.
  static std::int64_t loginUserId();
  static std::optional<std::string> nameOfCurrentLoginer();  // "userName"
  static bool isTeacher();                                    // "type" is 2
  static std::optional<std::string> roleTypeOfCurrentLoginer();  // "type"
  static std::optional<std::string> classNameOfCurrentLoginer();  // "type"
  // "classid" when "type" is 1 (nullopt when the file has none), else "".
  static std::optional<std::string> clazzNameOfCurrentUser();
  static std::string clazzIdOfCurrentUser() { return {}; }
  static std::string IMEI() { return {}; }
  static std::optional<std::string> loginParentId();  // "id"
  static kit::Json arrChilds();                        // "childs"; null when missing
  // The class server address followed directly by "avatar".
  static std::string headUrl();
  // "<class server>/classSpace/upload/<id>/src.jpg".
  static std::string imageOfUserWith(const std::string& userId);

  // --- From the user defaults, the keychain and the store --------------------------
  static std::optional<std::string> accountOfCurrentLoginer();  // "account"
  static std::optional<std::string> userLoginPhone() { return accountOfCurrentLoginer(); }
  // The password value the login screen stored for the current account. It lives in
  // the keychain (service kPasswordService, keyed by account), never in the defaults.
  static std::optional<std::string> pwdOfCurrentLoginer();
  static std::string remoteId();     // KEY_REMOTEID or ""
  static std::string accessToken();  // token of the stored login answer of KEY_REMOTEID, or ""
  static std::string imToken();      // KEY_LOGINID_IMTOKEN or ""
  static std::string accountOfInput() { return imToken(); }
  static std::string parentId() { return imToken(); }
  // A teacher's "id" from the file, anyone else's KEY_LOGINID_IMTOKEN; "" when missing.
  static std::string loginIdToIm();
  static std::string mdSign();  // the default "<loginIdToIm>+KEY_IM_MDSIGN", or ""
  static std::string extend();  // the `extend` cipher of the access token
  static bool isLogined();      // KEY_IS_LOGINED is "1"
  // At logout: the signed-out user's session tokens (the access token of the stored
  // login answer and the auto-login record, the defaults' copy and the IM token) are
  // forgotten. Signing in again needs the password (automatic login takes it from
  // the keychain).
  static void forgetSession();
  static std::string deviceToken();    // KEY_PUSH_BAIDUDEVICE_TOKEN or ""
  static std::string imDeviceToken();  // KEY_PUSH_IMDEVICE_TOKEN or ""
  // The default "KEY_CURRENT_USER_TYPE_<account>": "1" teacher side, "2" parent side.
  static std::optional<std::string> userLoginSelectType();

  // --- The file ------------------------------------------------------------------
  // Documents/currentLoginUser.plist; written with an empty dictionary first when
  // missing.
  static std::string pathOfCurrentLoginer();
  // Writes the cleaned login answer (checkValueValid) in place of the file. Nulls
  // nested in lists or dictionaries are dropped. When the write fails the previous
  // user's file is removed, so no row is ever filed under the wrong account.
  static bool writeDictionaryToPlist(const kit::Json& dictionary);
  static kit::Json readDictionartFromPlist();  // the whole dictionary (empty when none)
  // A copy with every top-level null made "" and without "studentData".
  static kit::Json checkValueValid(const kit::Json& dictionary);

  // --- Passwords (kept out of the defaults and the database) -----------------------
  static constexpr const char* kPasswordService = "password";
  // Stores the password value for an account in the keychain; an empty value
  // removes it. The login screens call this where they stored the "password" default.
  static bool setPwdOfLoginer(const std::string& account, const std::string& password);
};

}  // namespace hl
