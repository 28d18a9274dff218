// The account, session and profile commands against the stand-in platform: every
// method's address, transport, exact keys and values and token kind; the stand-in
// refusing incomplete or badly signed forms; and the account flows it serves
// (registration with an SMS code, logins, passwords, profile, children).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "chat/ADTIMGroup.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Paths.h"
#include "platform/CatalogueForms.h"
#include "platform/DES3Util.h"
#include "platform/ZUVEncrypt.h"
#include "platform/valueCheck.h"
#include "tests/PlatformCommandsSupport.h"

namespace hl::commands_test {
namespace {

using standin::Service;

class AccountCommandsTest : public PlatformCommandsTest {
 protected:
  // Runs after the base SetUp and fills in what the command methods look up themselves. The device
  // token set here comes back as "deviceid" in pushLogin and as "apnstoken" in
  // registerDeviceToken, so a changed value must be changed in the table too.
  void SetUp() override {
    PlatformCommandsTest::SetUp();
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    defaults.setString("account", standin::directory::kDemoTeacherAccount);
    // The key ends in the account name, so it has to be built from the same account as the line
    // above. registerAccount needs this entry: without it the command fails before it sends
    // anything, as a test below shows.
    defaults.setString(std::string("KEY_CURRENT_USER_TYPE_") + standin::directory::kDemoTeacherAccount, "2");
    defaults.setString("KEY_PUSH_BAIDUDEVICE_TOKEN", "device-token-1");
    // A marker, not a digest of a real password. resetPassword is given the new password alone, so
    // "OLD-HASH" in its form proves that the old one was taken from this store.
    LoginUserUtil::setPwdOfLoginer(standin::directory::kDemoTeacherAccount, "OLD-HASH");
  }
  // Writes to the store directly instead of sending a command, so it works whatever password the
  // test left behind. GoogleTest calls it after a failed assertion as well.
  void TearDown() override {
    // The demo teacher keeps the password other tests sign in with.
    standin::directory::setPassword(platform.store(), kTeacherId, md5(standin::directory::kDemoPassword));
    // The base goes last, since the reset above still needs the platform and its store.
    PlatformCommandsTest::TearDown();
  }
  // Login takes a password as this digest, and the store keeps it in the same form.
  // registerWithChildName and retrievePassword are given clear text and hash it themselves:
  // "secret" goes in and md5("secret") is sent.
  static std::string md5(const std::string& text) { return ZUVEncrypt::ZUVmd5(text); }
};

// Each entry gives a label, the call, the service, the verb, the path, the terminal method name
// (empty for the class server) and the exact fields; the members after these have defaults.
// Commands used before login name Extend::EmptyToken. registerDeviceToken takes no callbacks and
// is the one entry that sets the last member to false.
TEST_F(AccountCommandsTest, EachCommandSendsExactlyItsForm) {
  // The session has two tokens, and class-server commands differ in which one they put in their
  // "token" field. updateHead, resetPassword, registerDeviceToken and uploadHeadPic send this one;
  // retrievePassword, createNewChildWith and modifyChildWith send imToken. Swapping them in an
  // entry makes it fail.
  const std::string token = session.token;
  const std::string imToken = session.imToken;
  const std::string appId = kit::Config::shared().string("appStore.appId");
  std::string childPicture = kit::paths::tmp() + "/child.jpg";
  // uploadHeadPic takes a path where the other uploads take the bytes, so a real file is needed.
  // The stream is a temporary: it is closed, and its content written out, at the end of this
  // statement, before a command reads the file.
  std::ofstream(childPicture, std::ios::binary) << "child-picture";
  // Just the id and the name are set. The "0" expected for both "sex" and "school" is what
  // uploadHeadPic sends for a group whose other members were left alone.
  ADTIMGroup child;
  child.m_strChildId = "1";
  child.m_strChildName = "李明";

  // Where a field differs from the argument, the command made the change: "12_1002" leaves as
  // "1002", and registerAccount's fourth argument is not in its form at all. login2 and
  // validateCode get the same three arguments yet send user_type "1" and "2".
  const CommandCase cases[] = {
      // --- Terminal commands ---
      {"startLoginWith",
       [](auto& m, auto s, auto f) { m.startLoginWith("13800000001", "HASH", "1", s, f); },
       Service::Terminal,
       "POST",
       kTerminal,
       "login",
       {{"term_manufacturer", "ios"}, {"account", "13800000001"}, {"password", "HASH"}, {"user_type", "1"}},
       Extend::EmptyToken},
      {"pushLogin",
       [](auto& m, auto s, auto f) { m.pushLogin(s, f); },
       Service::Terminal,
       "POST",
       kTerminal,
       "push_login",
       {{"devicetype", "2"}, {"deviceid", "device-token-1"}}},
      {"getMaxPushIds",
       [](auto& m, auto s, auto f) { m.getMaxPushIds(s, f); },
       Service::Terminal,
       "POST",
       kTerminal,
       "getMaxPushIds",
       {}},
      {"registerAccount",
       [](auto& m, auto s, auto f) { m.registerAccount("123456", "13900000001", "PWD", "not sent", s, f); },
       Service::Terminal,
       "POST",
       kTerminal,
       "register",
       {{"account", "13900000001"}, {"password", "PWD"}, {"smsCode", "123456"}, {"user_type", "3"}},
       Extend::EmptyToken},
      {"unRegisterAndRecordPasswordByHeadmaster",
       [](auto& m, auto s, auto f) { m.unRegisterAndRecordPasswordByHeadmaster("123456", "13900000002", "PWD", s, f); },
       Service::Terminal,
       "POST",
       kTerminal,
       "setPasswordOffRegister",
       {{"account", "13900000002"}, {"password", "PWD"}, {"term_manufacturer", "ios"}, {"smsCode", "123456"}},
       Extend::EmptyToken},
      {"modifyPassword",
       [](auto& m, auto s, auto f) { m.modifyPassword("NEW", "OLD", s, f); },
       Service::Terminal,
       "POST",
       kTerminal,
       "updatePassword",
       {{"oldPassword", "OLD"}, {"newPassword", "NEW"}}},
      {"newResetPassword",
       [](auto& m, auto s, auto f) { m.newResetPassword("654321", "13900000003", "PWD", "3", s, f); },
       Service::Terminal,
       "POST",
       kTerminal,
       "resetPassword",
       {{"account", "13900000003"}, {"password", "PWD"}, {"smsCode", "654321"}, {"user_type", "3"}},
       Extend::EmptyToken},
      {"sendVerifyCode",
       [](auto& m, auto s, auto f) { m.sendVerifyCode("13900000004", "1", s, f); },
       Service::Terminal,
       "POST",
       kClient + "sendSMSCode",
       "sendSMSCode",
       {{"account", "13900000004"}, {"smsType", "1"}},
       Extend::EmptyToken},
      {"checkSMSCode",
       [](auto& m, auto s, auto f) { m.checkSMSCode("13900000004", "111111", "1", s, f); },
       Service::Terminal,
       "POST",
       kTerminal,
       "checkSMSCode",
       {{"smsCode", "111111"}, {"account", "13900000004"}, {"smsType", "1"}},
       Extend::EmptyToken},
      {"getPersonalInfo",
       [](auto& m, auto s, auto f) { m.getPersonalInfo("12_1002", s, f); },
       Service::Terminal,
       "POST",
       kTerminal,
       "findUserMassge",
       {{"userId", "1002"}}},
      {"updateUserInfo",
       [](auto& m, auto s, auto f) {
         // The bytes must arrive unchanged in the "fileupload" part, under a fixed file name and
         // type. This command spells its field "nickName" while modifyNameAndHeadImage sends
         // "nickname" to the same server method; the two are not interchangeable here.
         m.updateUserInfo(std::string("JPEG"), "王老师", "0", "1980-01-02", "w@example.org", s, f);
       },
       Service::Terminal,
       "POST",
       kTerminal,
       "updateUserInfo",
       {{"nickName", "王老师"}, {"sex", "0"}, {"birthday", "1980-01-02"}, {"mail", "w@example.org"}},
       Extend::AccessToken,
       true,
       FilePart{"fileupload", "pic.jpg", "image/jpg", "JPEG"}},
      {"modifyNameAndHeadImage",
       [](auto& m, auto s, auto f) { m.modifyNameAndHeadImage(std::string("JPEG2"), "王老师", s, f); },
       Service::Terminal,
       "POST",
       kTerminal,
       "updateUserInfo",
       {{"nickname", "王老师"}},
       Extend::AccessToken,
       true,
       FilePart{"fileupload", "pic.jpg", "image/jpg", "JPEG2"}},
      {"applyTeacher",
       [](auto& m, auto s, auto f) { m.applyTeacher("我是老师", std::string("CARD"), s, f); },
       Service::Terminal,
       "POST",
       kTerminal,
       "applyTeacher",
       {{"desc", "我是老师"}},
       Extend::AccessToken,
       true,
       FilePart{"fileupload", "pic.jpg", "image/jpg", "CARD"}},
      {"sendMachineRecord",
       [](auto& m, auto s, auto f) { m.sendMachineRecord("很好用", s, f); },
       Service::Terminal,
       "POST",
       kTerminal,
       "sendMachineRecord",
       {{"content", "很好用"}}},

      // --- Class-server commands ---
      {"registerWithChildName",
       [](auto& m, auto s, auto f) { m.registerWithChildName("old user", "secret", "child", "9", s, f); },
       Service::ClassServer,
       "GET",
       "/api/user/reg",
       "",
       {{"client_id", "ios"}, {"type", "1"}, {"username", "old user"}, {"password", md5("secret")}}},
      {"registerWithNickName",
       [](auto& m, auto s, auto f) { m.registerWithNickName("13900000005", "PWD", "小王", "123456", s, f); },
       Service::ClassServer,
       "POST",
       "/userApi/register",
       "",
       {{"account", "13900000005"},
        {"password", "PWD"},
        {"nickname", "小王"},
        {"term_manufacturer", "ios"},
        {"smsCode", "123456"}}},
      {"login2",
       [](auto& m, auto s, auto f) { m.login2("13800000001", "1", "123456", s, f); },
       Service::ClassServer,
       "POST",
       "/api2/user/login",
       "",
       {{"username", "13800000001"},
        {"send_type", "1"},
        {"user_type", "1"},
        {"send_code", "123456"},
        {"client_id", "ios"}}},
      {"validateCode",
       [](auto& m, auto s, auto f) { m.validateCode("13800000001", "1", "123456", s, f); },
       Service::ClassServer,
       "POST",
       "/api2/user/validateCode",
       "",
       {{"username", "13800000001"},
        {"send_type", "1"},
        {"user_type", "2"},
        {"send_code", "123456"},
        {"client_id", "ios"}}},
      {"ssoLogin",
       [](auto& m, auto s, auto f) { m.ssoLogin("王芳", "13800000001", s, f); },
       Service::ClassServer,
       "POST",
       "/api2/user/ssoLogin",
       "",
       {{"phone", "13800000001"}, {"name", "王芳"}, {"user_type", "1"}, {"client_id", "zuv_ios"}}},
      {"resetPassword",
       [](auto& m, auto s, auto f) { m.resetPassword("NEW", s, f); },
       Service::ClassServer,
       "POST",
       "/userApi/updatePassword",
       "",
       {{"token", token}, {"oldPassword", "OLD-HASH"}, {"newPassword", "NEW"}}},
      {"retrievePassword",
       [](auto& m, auto s, auto f) { m.retrievePassword("new secret", s, f); },
       Service::ClassServer,
       "POST",
       "/api2/user/setpwd",
       "",
       {{"token", imToken}, {"newpwd", md5("new secret")}}},
      {"updateHead",
       [](auto& m, auto s, auto f) { m.updateHead(std::string("HEAD"), "王老师", s, f); },
       Service::ClassServer,
       "POST",
       "/userApi/updateUserInfo",
       "",
       {{"token", token}, {"nickName", "王老师"}},
       Extend::AccessToken,
       false,
       FilePart{"avatar", "pic.jpg", "image/jpg", "HEAD"}},
      {"registerDeviceToken",
       [](auto& m, auto, auto) { m.registerDeviceToken(); },
       Service::ClassServer,
       "GET",
       "/api.UserApi/authenticate",
       "",
       {{"userid", "1001"}, {"token", token}, {"apnstoken", "device-token-1"}},
       Extend::AccessToken,
       false,
       std::nullopt,
       false},
      {"newCheckVersion",
       [](auto& m, auto s, auto f) { m.newCheckVersion(s, f); },
       Service::ClassServer,
       "GET",
       "/lookup",
       "",
       {{"id", appId}}},

      // --- Children ---
      {"createNewChildWith",
       [](auto& m, auto s, auto f) { m.createNewChildWith("小明", "1", "示范小学", s, f); },
       Service::ClassServer,
       "GET",
       "/api.UserApi/addChild",
       "",
       {{"token", imToken}, {"name", "小明"}, {"school", "示范小学"}, {"picture", ""}, {"ismale", "1"}}},
      {"modifyChildWith",
       [](auto& m, auto s, auto f) { m.modifyChildWith("1", "小明", "0", "示范小学", s, f); },
       Service::ClassServer,
       "GET",
       "/api.UserApi/changeChild",
       "",
       {{"token", imToken},
        {"childid", "1"},
        {"name", "小明"},
        {"school", "示范小学"},
        {"picture", ""},
        {"ismale", "0"}}},
      {"uploadHeadPic",
       [child, childPicture](auto& m, auto s, auto f) { m.uploadHeadPic(child, childPicture, s, f); },
       Service::ClassServer,
       "POST",
       "/api.UserApi/saveChild",
       "",
       {{"token", token}, {"childid", "1"}, {"name", "李明"}, {"sex", "0"}, {"school", "0"}},
       Extend::AccessToken,
       false,
       FilePart{"file", "pic.jpg", "image/jpg", "child-picture"}},
  };
  // The cases share one platform and one signed-in session, and their expected tokens were copied
  // before the loop. A new entry must therefore not change the session or the stored defaults that
  // later entries rely on.
  for (const CommandCase& c : cases) expectRequest(c);
}

// Covers two ways of having no picture: no data given, and a path that cannot be read. In both the
// request must still go out with its text fields, so a missing picture does not cost the user the
// rest of the change.
TEST_F(AccountCommandsTest, UploadsWithoutPicturesStillSendTheirFields) {
  // The file part is left out of the expected request, so none may be sent; the fields are the
  // same as in the table's updateHead entry.
  expectRequest({"updateHead without data",
                 [](auto& m, auto s, auto f) { m.updateHead(std::nullopt, "王老师", s, f); },
                 Service::ClassServer,
                 "POST",
                 "/userApi/updateUserInfo",
                 "",
                 {{"token", session.token}, {"nickName", "王老师"}},
                 Extend::AccessToken,
                 false});
  ADTIMGroup child;
  child.m_strChildId = "1";
  child.m_strChildName = "李明";
  // An unreadable path does not stop the command: the same five fields as with a readable file are
  // expected, without the file part.
  expectRequest({"uploadHeadPic with an unreadable file",
                 [child](auto& m, auto s, auto f) { m.uploadHeadPic(child, "/nonexistent/child.jpg", s, f); },
                 Service::ClassServer,
                 "POST",
                 "/api.UserApi/saveChild",
                 "",
                 {{"token", session.token}, {"childid", "1"}, {"name", "李明"}, {"sex", "0"}, {"school", "0"}},
                 Extend::AccessToken,
                 false});
}

TEST_F(AccountCommandsTest, UserIdsAreCutAfterTheirLastUnderscore) {
  struct Case {
    const char* given;
    const char* sent;
  };
  // The cut is at the last underscore, so "1_2_3" gives "3" and not "2_3", and an id without an
  // underscore stays whole. "12_" leaves nothing after the cut, and the request is still sent,
  // with an empty "userId".
  for (Case c : {Case{"12_345", "345"}, Case{"345", "345"}, Case{"1_2_3", "3"}, Case{"12_", ""}}) {
    // Without this the record would grow with each id, and both the count of one and the index 0
    // below would refer to earlier rounds.
    platform.clearReceived();
    send([&](auto& m, auto s, auto f) { m.getPersonalInfo(c.given, s, f); });
    // A fatal check, because the next line indexes the record and must not run on an empty one.
    ASSERT_EQ(platform.received().size(), 1u);
    EXPECT_EQ(platform.received()[0].field("userId"), c.sent) << c.given;
  }
}

// The assertion on the stored access token gives the test its meaning: with no token to send, the
// checks at the end would pass whatever the command did.
TEST_F(AccountCommandsTest, CommandsBeforeLoginCarryTheEmptyTokenEvenWhenSignedIn) {
  // The table shows the empty token for each of them; here the user is signed in
  // and the session is live, and still no token leaves with them.
  ASSERT_FALSE(LoginUserUtil::accessToken().empty());
  platform.clearReceived();
  send([](auto& m, auto s, auto f) { m.startLoginWith("13800000001", "x", "1", s, f); });
  // Looks at both sides: the token the form carries is empty, and the platform attached no session
  // to the request it recorded.
  EXPECT_EQ(extendToken(platform.received().at(0)), "");
  EXPECT_FALSE(platform.received().at(0).session.has_value());
}

TEST_F(AccountCommandsTest, RegistrationWithoutAChosenSideSendsNothing) {
  // Undoes the entry made in SetUp, so the key has to be put together in the same way. SetUp
  // writes it again for the next test.
  kit::UserDefaults::standard().removeObjectForKey(std::string("KEY_CURRENT_USER_TYPE_") +
                                                   standin::directory::kDemoTeacherAccount);
  platform.clearReceived();
  Calls calls = send([](auto& m, auto s, auto f) { m.registerAccount("1", "13900000009", "P", "", s, f); });
  // The failure callback runs once although no request was recorded, so the refusal comes from the
  // app's side and the caller still hears of it.
  EXPECT_EQ(calls.failures, 1);
  EXPECT_TRUE(platform.received().empty());
}

TEST_F(AccountCommandsTest, TheStandInRefusesIncompleteAndBadlySignedForms) {
  // "login" without its password.
  kit::Json form =
      catalogue::terminalForm("login", {{"account", "13800000001"}, {"user_type", "1"}, {"term_manufacturer", "ios"}},
                              catalogue::Extend::EmptyToken);
  // startNormalPostWith signs the form on its way out, which is why this one gets past the
  // signature check and reaches the check for parameters. That refusal is an ordinary answer with
  // ret 1 and a message, not a call of the failure callback.
  Calls missing = send([&](auto& m, auto s, auto f) { m.startNormalPostWith(m.terminalAddress(), form, s, f); });
  EXPECT_EQ(missing.ret(), 1);
  EXPECT_EQ(missing.msg(), "缺少参数password");

  // A wrong signature: refused with 403 before any handler runs.
  kit::Json forged = valueCheck::addSigdic(catalogue::terminalForm("findUserMassge", {{"userId", "1002"}}));
  // Changed after signing: the signature still covers "1002" while the form now says "1001".
  // Changing the field before addSigdic would give a valid form.
  forged["userId"] = "1001";
  platform.clearReceived();
  // Has to be the variant that does not sign, since a fresh signature would match the altered
  // field and the form would be accepted.
  Calls refused = send([&](auto& m, auto s, auto f) { m.startNormalPostWithNoSig(m.terminalAddress(), forged, s, f); });
  EXPECT_EQ(refused.failures, 1);
  // A refused request is recorded too, with the reason as its outcome, so the test can tell a bad
  // signature from other failures.
  ASSERT_EQ(platform.received().size(), 1u);
  EXPECT_EQ(platform.received()[0].outcome, standin::Outcome::BadSignature);

  // A signed class-server command without `sig`.
  kit::Json unsignedForm{{"phone", "13800000001"}, {"name", "王芳"}, {"user_type", "1"}, {"client_id", "zuv_ios"}};
  // Drops the forged request from the record, so that at(0) below is the unsigned one. The fields
  // are those of the table's ssoLogin entry, which leaves the signature as the reason for the
  // refusal.
  platform.clearReceived();
  Calls noSig =
      send([&](auto& m, auto s, auto f) { m.startNormalPostWithNoSig("/api2/user/ssoLogin", unsignedForm, s, f); });
  EXPECT_EQ(noSig.failures, 1);
  EXPECT_EQ(platform.received().at(0).outcome, standin::Outcome::BadSignature);
}

TEST_F(AccountCommandsTest, RegistrationLoginAndPasswordsWithSmsCodes) {
  const std::string account = "13912345678";
  Calls code = send([&](auto& m, auto s, auto f) { m.sendVerifyCode(account, "1", s, f); });
  EXPECT_EQ(code.ret(), 0);
  // The two negations together mean that the code must not be found anywhere in the answer's text.
  // If no code was stored, value() throws and the test fails here.
  EXPECT_FALSE(code.answer.dump().find(standin::directory::currentSmsCode(platform.store(), account).value()) !=
               std::string::npos)
      << "the code is not in the answer";
  std::string sms = *standin::directory::currentSmsCode(platform.store(), account);

  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.checkSMSCode(account, "000000", "1", s, f); }).ret(), 1);
  // Checking a code does not use it up: the same code still registers the account two lines
  // further down, even after a registration with a wrong code in between.
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.checkSMSCode(account, sms, "1", s, f); }).ret(), 0);
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.registerAccount("000000", account, md5("pw"), "", s, f); }).ret(), 1);
  // This success uses up the code. The repeat that follows is therefore refused for its code,
  // "验证码错误", and not because the account exists.
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.registerAccount(sms, account, md5("pw"), "", s, f); }).ret(), 0);
  // The code is spent, and the account cannot be registered twice.
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.registerAccount(sms, account, md5("pw"), "", s, f); }).msg(),
            "验证码错误");

  Calls wrong = send([&](auto& m, auto s, auto f) { m.startLoginWith(account, md5("nope"), "3", s, f); });
  EXPECT_EQ(wrong.ret(), 1);
  // Logs in with user type "3", the type registerAccount sent for this account, and the answer has
  // to give it back as "userType".
  Calls login = send([&](auto& m, auto s, auto f) { m.startLoginWith(account, md5("pw"), "3", s, f); });
  EXPECT_EQ(login.ret(), 0);
  EXPECT_EQ(login.answer.value("result", 0), 1);
  const kit::Json& data = login.answer["data"];
  EXPECT_EQ(data.value("userType", ""), "3");
  EXPECT_EQ(data.value("type", 0), 1);
  std::string newToken = data.value("token", "");
  // Looks the token up in the store, so a token that is merely present in the answer but opens no
  // session fails the test.
  EXPECT_TRUE(platform.store().sessionForToken(newToken).has_value());

  // Recovery with a new code, then the old password no longer works.
  send([&](auto& m, auto s, auto f) { m.sendVerifyCode(account, "2", s, f); });
  // The earlier code was spent on the registration, so the string has to be read again after each
  // new request for a code.
  sms = *standin::directory::currentSmsCode(platform.store(), account);
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.newResetPassword(sms, account, DES3Util::encrypt("pw2"), "3", s, f); }).ret(), 0);
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.startLoginWith(account, md5("pw"), "3", s, f); }).ret(), 1);
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.startLoginWith(account, md5("pw2"), "3", s, f); }).ret(), 0);

  // Login by SMS code on the class server.
  send([&](auto& m, auto s, auto f) { m.sendVerifyCode(account, "3", s, f); });
  sms = *standin::directory::currentSmsCode(platform.store(), account);
  // The second argument leaves as "send_type" and matches the type "3" the code was requested
  // with. login2 sends user_type "1" although the account was registered with "3", and the login
  // is still expected to work.
  Calls codeLogin = send([&](auto& m, auto s, auto f) { m.login2(account, "3", sms, s, f); });
  EXPECT_EQ(codeLogin.ret(), 0);
  EXPECT_FALSE(codeLogin.answer["data"].value("token", "").empty());
}

TEST_F(AccountCommandsTest, PasswordChangeNeedsTheOldPassword) {
  kit::Json teacher = *standin::directory::userById(platform.store(), kTeacherId);
  // Read from the store because the old password is compared with the stored digest. The
  // "OLD-HASH" from SetUp is the app's own copy and would be refused.
  const std::string current = teacher.value("password", "");
  EXPECT_EQ(send([](auto& m, auto s, auto f) { m.modifyPassword("X", "not the old one", s, f); }).msg(), "原密码错误");
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.modifyPassword(DES3Util::encrypt("changed"), current, s, f); }).ret(), 0);
  // Changes the password back, giving md5("changed") as the old one. This succeeds only if the
  // previous change stored the digest of the decrypted text, so the line also checks that step.
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.modifyPassword(DES3Util::encrypt(standin::directory::kDemoPassword), md5("changed"), s, f); }).ret(), 0);
}

TEST_F(AccountCommandsTest, ProfilesAndChildrenBelongToTheirOwners) {
  Calls profile = send([](auto& m, auto s, auto f) { m.getPersonalInfo("1002", s, f); });
  EXPECT_EQ(profile.answer["data"].value("name", ""), "李明家长");
  // An unknown id gets an answer with ret 1, so the caller has to look at the answer and not just
  // wait for the failure callback.
  EXPECT_EQ(send([](auto& m, auto s, auto f) { m.getPersonalInfo("999999", s, f); }).ret(), 1);

  // The teacher may not change the parent's child.
  EXPECT_EQ(send([](auto& m, auto s, auto f) { m.modifyChildWith("1", "改名", "1", "", s, f); }).msg(),
            "无权修改该孩子");
  // Switches the session to the parent who owns child "1". The change refused to the teacher just
  // above then succeeds, which ties the refusal to the owner and not to the child or the form.
  signIn(kParentId, false);
  EXPECT_EQ(send([](auto& m, auto s, auto f) { m.modifyChildWith("1", "李明", "1", "1", s, f); }).ret(), 0);
  Calls added = send([](auto& m, auto s, auto f) { m.createNewChildWith("李华", "0", "1", s, f); });
  EXPECT_EQ(added.ret(), 0);
  // A missing "childid" reads as the empty string, so this fails for an absent id as well as for
  // an empty one.
  EXPECT_FALSE(added.answer["data"].value("childid", "").empty());
}

TEST_F(AccountCommandsTest, ClassServerCallsWithoutALiveTokenAreRefused) {
  // createNewChildWith takes its "token" field from this entry. Replacing it before the call means
  // the form is signed over the unknown token, so the signature holds and the session check is
  // what refuses it.
  kit::UserDefaults::standard().setString("KEY_LOGINID_IMTOKEN", "not-a-session");
  platform.clearReceived();
  Calls calls = send([](auto& m, auto s, auto f) { m.createNewChildWith("x", "1", "", s, f); });
  // This refusal reaches the caller as an answer with result -10000, whereas a bad signature ends
  // in the failure callback. Code that handles a lost session has to look at the answer.
  EXPECT_EQ(calls.answer.value("result", 0), -10000);
  EXPECT_EQ(platform.received().at(0).outcome, standin::Outcome::ExpiredToken);
}

}  // namespace
}  // namespace hl::commands_test
