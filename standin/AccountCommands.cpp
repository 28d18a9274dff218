/*
 * Answers account commands: logging in, registering, passwords, SMS codes, profiles, head images
 * and a parent's children. installAccountCommands is the entry: it prepares the store, then
 * registers the handlers with their service, required keys and options. A handler checks its
 * parameters before it writes to the store, so a refusal leaves the data as it was. Handlers that
 * read r.session do so without a null check and must not be registered with public access.
 * Commands that act on an SMS code forget it once they succeed, while the pure checks leave it in
 * place.
 */
#include "standin/AccountCommands.h"

#include <optional>
#include <regex>
#include <string>

#include "kit/foundation/Text.h"
#include "kit/image/ImageCodec.h"

#include "platform/CipherSettings.h"
#include "platform/DES3Util.h"
#include "platform/ZUVEncrypt.h"
#include "standin/CatalogueReplies.h"
#include "standin/Directory.h"
#include "standin/Platform.h"

namespace standin {
namespace {

using namespace replies;
namespace dir = directory;

CommandOptions options(Access access, Signature signature = Signature::Default) {
  CommandOptions out;
  out.access = access;
  out.signature = signature;
  return out;
}

// The pointer leads into r.files, so it is good for as long as the request. Null means no file of
// that name was sent; of two with the same name the first wins.
const UploadedFile* fileNamed(const CommandRequest& r, std::string_view name) {
  for (const UploadedFile& file : r.files) {
    if (file.name == name) return &file;
  }
  return nullptr;
}

bool isUserType(const std::string& type) { return type == dir::kTeacherType || type == dir::kParentType; }

// A successful login: a new session and the user's login answer.
Reply loggedIn(const CommandRequest& r, const kit::Json& user) {
  Session session = r.store.createSession(user.value("userId", ""));
  return success({{"data", dir::loginData(r.store, user, session.token)}});
}

// --- Terminal ------------------------------------------------------------------------------

Reply login(const CommandRequest& r) {
  if (!isUserType(r.param("user_type"))) return refusal("用户类型错误");
  auto user = dir::userByAccount(r.store, r.param("account"));
  // An unknown account and a wrong password give the same answer, so the caller cannot tell which
  // it was. The password is compared as sent and must arrive in the stored form, the one
  // newPasswordHash makes.
  if (!user || user->value("password", "") != r.param("password")) return refusal("帐号或密码错误");
  return loggedIn(r, *user);
}

// Ties the device to the user of the session. A later call replaces the id, and authenticate
// writes the same column.
Reply pushLogin(const CommandRequest& r) {
  if (r.param("devicetype") != "2") return refusal("设备类型错误");
  r.store.execute("UPDATE standin_users SET deviceId = ? WHERE id = ?", {r.param("deviceid"), r.session->userId});
  return success();
}

// The code is forgotten only once the user exists, so a refusal for a taken account does not use
// it up.
Reply registerAccount(const CommandRequest& r) {
  if (!isUserType(r.param("user_type"))) return refusal("用户类型错误");
  if (r.param("account").empty() || r.param("password").empty()) return refusal("帐号或密码为空");
  if (!dir::checkSmsCode(r.store, r.param("account"), r.param("smsCode"))) return refusal("验证码错误");
  auto id = dir::createUser(r.store, r.param("account"), r.param("password"), r.param("user_type"), "");
  if (!id) return refusal("该帐号已注册");
  dir::forgetSmsCode(r.store, r.param("account"));
  return success({{"data", {{"userId", *id}}}});
}

// Stores the password as sent, unlike resetPassword, which deciphers and hashes it first. The code
// is checked before the account is looked up, so without a valid code the answer does not show
// whether the account exists.
Reply setPasswordOffRegister(const CommandRequest& r) {
  if (r.param("password").empty()) return refusal("密码为空");
  if (!dir::checkSmsCode(r.store, r.param("account"), r.param("smsCode"))) return refusal("验证码错误");
  auto user = dir::userByAccount(r.store, r.param("account"));
  if (!user) return refusal("帐号不存在");
  dir::setPassword(r.store, user->value("userId", ""), r.param("password"));
  dir::forgetSmsCode(r.store, r.param("account"));
  return success();
}

// A new password as the reset and the change send it (3DES with the request key,
// Base64), kept as the login sends it: the upper-case MD5 of the text. nullopt when
// it does not decipher or is empty.
std::optional<std::string> newPasswordHash(const std::string& enciphered) {
  std::optional<std::string> clear = hl::DES3Util::decryptWithKey(enciphered, hl::CipherSettings::keyA());
  // An empty text is refused here because hashing it would give a hash that looks like any other.
  if (!clear || clear->empty()) return std::nullopt;
  return hl::ZUVEncrypt::ZUVmd5(*clear);
}

// The two passwords arrive in different forms: the old one as the stored hash, compared directly,
// the new one enciphered and turned into that hash here.
Reply updatePassword(const CommandRequest& r) {
  auto user = dir::userById(r.store, r.session->userId);
  if (!user || user->value("password", "") != r.param("oldPassword")) return refusal("原密码错误");
  if (r.param("newPassword").empty()) return refusal("新密码为空");
  std::optional<std::string> hash = newPasswordHash(r.param("newPassword"));
  if (!hash) return refusal("新密码格式错误");
  dir::setPassword(r.store, r.session->userId, *hash);
  return success();
}

Reply resetPassword(const CommandRequest& r) {
  if (!isUserType(r.param("user_type"))) return refusal("用户类型错误");
  if (r.param("password").empty()) return refusal("密码为空");
  // The code is checked here again: a client that skipped "checkSMSCode" gains nothing.
  if (!dir::checkSmsCode(r.store, r.param("account"), r.param("smsCode"))) return refusal("验证码错误");
  auto user = dir::userByAccount(r.store, r.param("account"));
  if (!user) return refusal("帐号不存在");
  // Deciphered before anything is written: a password that cannot be read leaves both the old
  // password and the code as they were, and the client can send again.
  std::optional<std::string> hash = newPasswordHash(r.param("password"));
  if (!hash) return refusal("密码格式错误");
  dir::setPassword(r.store, user->value("userId", ""), *hash);
  dir::forgetSmsCode(r.store, r.param("account"));
  return success();
}

Reply sendSMSCode(const CommandRequest& r) {
  if (r.param("account").empty() || !isDigits(r.param("smsType"))) return refusal("参数错误");
  // The code goes to the phone, never into the answer.
  dir::issueSmsCode(r.store, r.param("account"), r.param("smsType"));
  return success();
}

// Does not forget the code, because the command that follows, such as resetPassword, checks it
// again and would refuse.
Reply checkSMSCode(const CommandRequest& r) {
  if (!dir::checkSmsCode(r.store, r.param("account"), r.param("smsCode"))) return refusal("验证码错误");
  return success();
}

Reply findUserMassge(const CommandRequest& r) {
  auto user = dir::userById(r.store, r.param("userId"));
  if (!user) return refusal("用户不存在");
  return success({{"data", dir::personalProfile(r.store, *user, r.session->userId)}});
}

// The largest head image kept, and the largest picture it may be.
constexpr std::size_t kAvatarMaxBytes = 2 * 1024 * 1024;
// That is 16,777,216 pixels. The byte limit of 2,097,152 is not enough alone, since a small JPEG
// can open to a very large picture.
constexpr std::int64_t kAvatarMaxPixels = 4096 * 4096;

// Why `bytes` cannot be a head image, nullopt when they can: a JPEG that decodes,
// of bounded size.
std::optional<std::string> avatarRefusal(const std::string& bytes) {
  // The checks go from cheap to costly, with the decoder last. A file that starts like a JPEG can
  // still be broken, so it is decoded as well; the decoded picture itself is dropped.
  if (bytes.empty()) return "头像为空";
  if (bytes.size() > kAvatarMaxBytes) return "头像过大";
  if (kit::image::sniffFormat(bytes) != kit::image::Format::JPEG) return "头像格式错误";
  kit::image::DecodeOptions options;
  options.maxPixels = kAvatarMaxPixels;
  if (!kit::image::decode(bytes, options)) return "头像格式错误";
  return std::nullopt;
}

// The nick-name and e-mail rules the profile editing applies: a nick name of 1 to
// 12 UTF-16 units once spaces are removed, an e-mail that is empty or an address of
// at most 50 characters.
std::optional<std::string> profileTextRefusal(const std::string& nickName, const std::string& mail) {
  // Spaces are left out for counting only; the caller stores the name as typed. Twelve letters
  // with three spaces between them count as 12 and pass, and a name of spaces alone counts as
  // empty. In UTF-8 the byte of a space never occurs inside a longer character, so going byte by
  // byte is fine.
  std::string bare;
  for (char c : nickName) {
    if (c != ' ') bare.push_back(c);
  }
  if (kit::text::length(bare) > 12) return "昵称最多12个字";
  if (bare.empty()) return "昵称不能为空";
  // Built once, on the first call. regex_match wants the whole text to fit, and the part after the
  // last dot must be 2 to 4 letters, so an ending of six letters is refused.
  static const std::regex address("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}");
  if (!mail.empty() && !std::regex_match(mail, address)) return "输入正确邮箱";
  if (kit::text::length(mail) > 50) return "邮箱地址不能超过50个字符";
  return std::nullopt;
}

// Changes the caller's own row only: a request naming another user is refused.
// Answers the head image address as `data`.
Reply updateUserInfo(const CommandRequest& r) {
  const std::string& userId = r.session->userId;
  if (r.params.contains("userId") && r.param("userId") != userId) return refusal("无权修改他人资料");
  // The spelling of one key tells two forms apart: "nickName" brings the full form, which needs
  // sex, birthday and mail as well; "nickname" changes just the name, and the picture if one is
  // sent. With both keys present the full form wins.
  bool full = r.params.contains("nickName");
  if (full) {
    if (auto missing = missingKey(r, {"sex", "birthday", "mail"})) return *missing;
    if (auto bad = profileTextRefusal(r.param("nickName"), r.param("mail"))) return refusal(*bad);
  } else if (!r.params.contains("nickname")) {
    return refusal("缺少参数nickName");
  }
  // The picture is judged before the first write, so a bad one does not leave the texts changed
  // and the image old.
  const UploadedFile* picture = fileNamed(r, "fileupload");
  if (picture) {
    if (auto bad = avatarRefusal(picture->data)) return refusal(*bad);
  }
  if (full) {
    r.store.execute("UPDATE standin_users SET nickName = ?, sex = ?, birthday = ?, mail = ? WHERE id = ?",
                    {r.param("nickName"), r.param("sex"), r.param("birthday"), r.param("mail"), userId});
  } else {
    r.store.execute("UPDATE standin_users SET nickName = ? WHERE id = ?", {r.param("nickname"), userId});
  }
  if (picture) dir::keepAvatar(r.store, userId, picture->data);
  auto user = dir::userById(r.store, userId);
  return success({{"data", dir::avatarAddress(user ? user->value("avatar", "") : std::string())}});
}

// The content server's head images: "/avatar/<user id>.jpg".
Reply serveAvatar(const CommandRequest& r) {
  // Takes the part after kAvatarPath: "42.jpg" there gives the id "42". std::min keeps substr from
  // throwing when the path is shorter than the prefix; the name is then empty and the answer is
  // 404.
  const std::string name = r.path.substr(std::min(r.path.size(), std::string(dir::kAvatarPath).size()));
  if (!name.ends_with(".jpg")) return Reply::raw("not found", "text/plain", 404);
  auto jpeg = dir::avatarJpeg(r.store, name.substr(0, name.size() - 4));
  if (!jpeg) return Reply::raw("not found", "text/plain", 404);
  return Reply::raw(std::move(*jpeg), "image/jpeg");
}

// Records the request and leaves the user's type alone. A second application replaces the first.
Reply applyTeacher(const CommandRequest& r) {
  if (r.param("desc").empty()) return refusal("申请说明为空");
  r.store.execute("UPDATE standin_users SET teacherApplication = ? WHERE id = ?", {r.param("desc"), r.session->userId});
  return success();
}

Reply sendMachineRecord(const CommandRequest& r) {
  if (r.param("content").empty()) return refusal("反馈内容为空");
  r.store.execute("INSERT INTO standin_feedback (userId, content) VALUES (?, ?)",
                  {r.session->userId, r.param("content")});
  return success();
}

Reply uploadVersion(const CommandRequest& r) {
  // "PW,<bundle version>,<device number>"
  const std::string info = r.param("clientinfo");
  // The text must begin with "PW," and have another comma at position 3 or later: "PW,1.0,7"
  // passes, "PW,1.0" is refused. The parts themselves are not read, and the answer is the same for
  // every version.
  if (info.rfind("PW,", 0) != 0 || info.find(',', 3) == std::string::npos) return refusal("客户端信息错误");
  return success({{"data", {{"versionCode", "1"}, {"update", "0"}, {"forceUpdate", "0"}, {"url", ""}}}});
}

// --- Class server ----------------------------------------------------------------------------

Reply oldRegister(const CommandRequest& r) {
  if (r.param("client_id") != "ios" || !isUserType(r.param("type"))) return refusal("参数错误");
  // 32 is the length of an MD5 in hex, the form newPasswordHash stores. Only the length is
  // checked, not the characters.
  if (r.param("username").empty() || r.param("password").size() != 32) return refusal("帐号或密码格式错误");
  auto id = dir::createUser(r.store, r.param("username"), r.param("password"), r.param("type"), r.param("username"));
  if (!id) return refusal("该帐号已注册");
  return success({{"data", {{"userId", *id}}}});
}

// The type is fixed to parent and no user_type is read. As in registerAccount, the code is
// forgotten after the user was made.
Reply userApiRegister(const CommandRequest& r) {
  if (r.param("account").empty() || r.param("password").empty()) return refusal("帐号或密码为空");
  if (!dir::checkSmsCode(r.store, r.param("account"), r.param("smsCode"))) return refusal("验证码错误");
  auto id = dir::createUser(r.store, r.param("account"), r.param("password"), dir::kParentType, r.param("nickname"));
  if (!id) return refusal("该帐号已注册");
  dir::forgetSmsCode(r.store, r.param("account"));
  return success({{"data", {{"userId", *id}}}});
}

// The code stands in for the password here. It is forgotten on success, while an unknown account
// leaves it in place.
Reply codeLogin(const CommandRequest& r) {
  if (!dir::checkSmsCode(r.store, r.param("username"), r.param("send_code"))) return refusal("验证码错误");
  auto user = dir::userByAccount(r.store, r.param("username"));
  if (!user) return refusal("帐号不存在");
  dir::forgetSmsCode(r.store, r.param("username"));
  return loggedIn(r, *user);
}

Reply validateCode(const CommandRequest& r) {
  if (!dir::checkSmsCode(r.store, r.param("username"), r.param("send_code"))) return refusal("验证码错误");
  return success();
}

Reply ssoLogin(const CommandRequest& r) {
  // The hand-over carries no secret; only a known phone with its own name passes.
  auto user = dir::userByAccount(r.store, r.param("phone"));
  // The empty name is refused by itself, because a user without a trueName reads as "" here and
  // would otherwise match it.
  if (!user || r.param("name").empty() ||
      (user->value("trueName", "") != r.param("name") && user->value("nickName", "") != r.param("name"))) {
    return refusal("单点登录失败");
  }
  return loggedIn(r, *user);
}

Reply classServerUpdatePassword(const CommandRequest& r) { return updatePassword(r); }

Reply setpwd(const CommandRequest& r) {
  if (r.param("newpwd").size() != 32) return refusal("密码格式错误");
  dir::setPassword(r.store, r.session->userId, r.param("newpwd"));
  return success();
}

// The picture is optional but is checked before the name is written, so a bad one changes nothing.
// The row is read again after both writes, for the answer.
Reply updateHead(const CommandRequest& r) {
  const UploadedFile* avatar = fileNamed(r, "avatar");
  if (avatar) {
    if (auto bad = avatarRefusal(avatar->data)) return refusal(*bad);
  }
  r.store.execute("UPDATE standin_users SET nickName = ? WHERE id = ?", {r.param("nickName"), r.session->userId});
  if (avatar) dir::keepAvatar(r.store, r.session->userId, avatar->data);
  auto user = dir::userById(r.store, r.session->userId);
  return success({{"data", dir::profileRow(user.value_or(kit::Json::object()))}});
}

// The userid has to be the session's own. The token goes to the column that pushLogin also fills,
// so the later of the two calls wins.
Reply authenticate(const CommandRequest& r) {
  if (r.param("userid") != r.session->userId) return refusal("用户不一致");
  r.store.execute("UPDATE standin_users SET deviceId = ? WHERE id = ?", {r.param("apnstoken"), r.session->userId});
  return success();
}

Reply lookup(const CommandRequest& r) {
  if (!isDigits(r.param("id"))) return refusal("参数错误");
  return Reply(
      kit::Json{{"resultCount", 1}, {"results", kit::Json::array({{{"version", "1.0"}, {"trackViewUrl", ""}}})}});
}

// The parent's own child, or nullopt.
std::optional<kit::Json> ownChild(const CommandRequest& r, const std::string& childId) {
  // isId comes before std::stoll, which throws on text that is no number. Asking for id and parent
  // together makes another parent's child look the same as one that does not exist.
  if (!dir::isId(childId)) return std::nullopt;
  auto rows = r.store.query("SELECT id FROM standin_children WHERE id = ? AND parentId = ?",
                            {std::stoll(childId), r.session->userId});
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

Reply addChild(const CommandRequest& r) {
  if (r.param("name").empty()) return refusal("姓名为空");
  r.store.execute("INSERT INTO standin_children (parentId, name, school, ismale, picture) VALUES (?, ?, ?, ?, ?)",
                  {r.session->userId, r.param("name"), r.param("school"), r.param("ismale"), r.param("picture")});
  // The id is read straight after the insert, as another insert in between would change it.
  return success({{"data", {{"childid", std::to_string(r.store.lastInsertRowId())}}}});
}

// Ownership comes first and also covers the std::stoll below, since ownChild has already converted
// the same text. All four columns are overwritten, so an empty school or picture clears the old
// value.
Reply changeChild(const CommandRequest& r) {
  if (!ownChild(r, r.param("childid"))) return refusal("无权修改该孩子");
  if (r.param("name").empty()) return refusal("姓名为空");
  r.store.execute(
      "UPDATE standin_children SET name = ?, school = ?, ismale = ?, picture = ? WHERE id = ?",
      {r.param("name"), r.param("school"), r.param("ismale"), r.param("picture"), std::stoll(r.param("childid"))});
  return success();
}

// Child id "0" is the student form's new child: a new row among the parent's
// children. Any other id must be one of the parent's own children.
Reply saveChild(const CommandRequest& r) {
  const UploadedFile* picture = fileNamed(r, "file");
  if (picture && picture->data.empty()) return refusal("头像为空");
  // A copy, because a new child has no id until its row is inserted. After the branches it holds a
  // real row id either way, which the picture step and the answer rely on.
  std::string childId = r.param("childid");
  if (childId == "0") {
    if (r.param("name").empty()) return refusal("姓名为空");
    r.store.execute("INSERT INTO standin_children (parentId, name, school, ismale) VALUES (?, ?, ?, ?)",
                    {r.session->userId, r.param("name"), r.param("school"), r.param("sex")});
    childId = std::to_string(r.store.lastInsertRowId());
  } else {
    if (!ownChild(r, childId)) return refusal("无权修改该孩子");
    r.store.execute("UPDATE standin_children SET name = ? WHERE id = ?", {r.param("name"), std::stoll(childId)});
  }
  if (picture) {
    r.store.execute("UPDATE standin_children SET picture = ? WHERE id = ?",
                    {"/child/" + childId + ".jpg", std::stoll(childId)});
  }
  return success({{"data", {{"childid", childId}}}});
}

}  // namespace

void installAccountCommands(Platform& platform) {
  // The store is prepared before the first command is registered, so no handler here can run on an
  // unprepared one.
  dir::prepare(platform.store());
  const Service t = Service::Terminal;
  const Service c = Service::ClassServer;
  // The handlers registered with either of the two public options do not read r.session; one that
  // does needs a session.
  const CommandOptions open = options(Access::Public);
  const CommandOptions signedOpen = options(Access::Public, Signature::Required);
  const CommandOptions signedSession = options(Access::Session, Signature::Required);

  // --- Terminal ------------------------------------------------------------------------------
  platform.registerCommand(t, "login", requiring({"account", "password", "user_type", "term_manufacturer"}, login),
                           open);
  platform.registerCommand(t, "push_login", requiring({"devicetype", "deviceid"}, pushLogin));
  platform.registerCommand(t, "getMaxPushIds", [](const CommandRequest&) {
    return success({{"maxids", kit::Json::array()}});
  });
  platform.registerCommand(t, "register", requiring({"account", "password", "smsCode", "user_type"}, registerAccount),
                           open);
  platform.registerCommand(t, "setPasswordOffRegister",
                           requiring({"account", "password", "term_manufacturer", "smsCode"}, setPasswordOffRegister),
                           open);
  platform.registerCommand(t, "updatePassword", requiring({"oldPassword", "newPassword"}, updatePassword));
  platform.registerCommand(t, "resetPassword",
                           requiring({"account", "password", "smsCode", "user_type"}, resetPassword), open);
  platform.registerCommand(t, "sendSMSCode", requiring({"account", "smsType"}, sendSMSCode), open);
  platform.registerCommand(t, "checkSMSCode", requiring({"smsCode", "account", "smsType"}, checkSMSCode), open);
  platform.registerCommand(t, "findUserMassge", requiring({"userId"}, findUserMassge));
  // Not wrapped in requiring, because its two forms need different keys; the handler checks them
  // itself.
  platform.registerCommand(t, "updateUserInfo", updateUserInfo);
  platform.registerCommand(t, "applyTeacher", requiring({"desc"}, applyTeacher));
  platform.registerCommand(t, "sendMachineRecord", requiring({"content"}, sendMachineRecord));
  platform.registerCommand(t, "uploadversion", requiring({"clientinfo"}, uploadVersion));

  // --- Class server ----------------------------------------------------------------------------
  platform.registerCommand(c, "/api/user/reg", requiring({"client_id", "type", "username", "password"}, oldRegister),
                           open);
  platform.registerCommand(
      c, "/userApi/register",
      requiring({"account", "password", "nickname", "term_manufacturer", "smsCode"}, userApiRegister), signedOpen);
  platform.registerCommand(c, "/api2/user/login",
                           requiring({"username", "send_type", "user_type", "send_code", "client_id"}, codeLogin),
                           signedOpen);
  platform.registerCommand(c, "/api2/user/validateCode",
                           requiring({"username", "send_type", "user_type", "send_code", "client_id"}, validateCode),
                           signedOpen);
  platform.registerCommand(c, "/api2/user/ssoLogin", requiring({"phone", "name", "user_type", "client_id"}, ssoLogin),
                           signedOpen);
  // Runs the same code as the Terminal's updatePassword, here with a signature required on top of
  // the session.
  platform.registerCommand(c, "/userApi/updatePassword",
                           requiring({"token", "oldPassword", "newPassword"}, classServerUpdatePassword),
                           signedSession);
  platform.registerCommand(c, "/api2/user/setpwd", requiring({"token", "newpwd"}, setpwd), signedSession);
  platform.registerCommand(c, "/userApi/updateUserInfo", requiring({"token", "nickName"}, updateHead));
  CommandOptions content = open;
  platform.registerCommand(Service::Content, dir::kAvatarPath, serveAvatar, content);
  platform.registerCommand(c, "/api.UserApi/authenticate", requiring({"userid", "token", "apnstoken"}, authenticate));
  platform.registerCommand(c, "/lookup", requiring({"id"}, lookup), open);
  platform.registerCommand(c, "/api.UserApi/addChild",
                           requiring({"token", "name", "school", "picture", "ismale"}, addChild));
  platform.registerCommand(c, "/api.UserApi/changeChild",
                           requiring({"token", "childid", "name", "school", "picture", "ismale"}, changeChild));
  platform.registerCommand(c, "/api.UserApi/saveChild",
                           requiring({"token", "childid", "name", "sex", "school"}, saveChild));
}

}  // namespace standin
