// The current-user facade: the login file, its cleaning and failed writes, the
// defaults it reads and the password kept in the keychain.
#include "store/LoginUserUtil.h"

#include <filesystem>
#include <fstream>

#include "kit/foundation/Keychain.h"
#include "kit/foundation/PropertyList.h"
#include "store/StoreTestSupport.h"

namespace hl {
namespace {

// Adds only a shorter way to the defaults. The starting state and signIn come from StoreTest, and
// the first test counts on that state having no login in it.
class LoginUserUtilTest : public testing::StoreTest {
 protected:
  static kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }
};

TEST_F(LoginUserUtilTest, BeforeAnyLoginEverythingIsEmptyAndTheFileExists) {
  // This first read already creates the missing file, so the zero comes from an empty dictionary.
  EXPECT_EQ(LoginUserUtil::loginUserId(), 0);
  EXPECT_FALSE(LoginUserUtil::isTeacher());
  EXPECT_EQ(LoginUserUtil::userId(), std::nullopt);
  EXPECT_EQ(LoginUserUtil::accessToken(), "");
  EXPECT_EQ(LoginUserUtil::imToken(), "");
  EXPECT_EQ(LoginUserUtil::loginIdToIm(), "");
  EXPECT_FALSE(LoginUserUtil::isLogined());
  EXPECT_EQ(LoginUserUtil::pwdOfCurrentLoginer(), std::nullopt);
  EXPECT_TRUE(LoginUserUtil::arrChilds().is_null());
  std::string path = LoginUserUtil::pathOfCurrentLoginer();
  EXPECT_EQ(path, kit::paths::join(kit::paths::documents(), "currentLoginUser.plist"));
  // Read straight from disk, past the cache, to show that the file holds a real empty dictionary
  // and not just zero bytes.
  EXPECT_EQ(kit::plist::readFile(path), kit::Json::object());
}

TEST_F(LoginUserUtilTest, TheRoleDecidesTheInstantMessagingId) {
  // Set before the teacher signs in, so that 7001 below proves that the default was passed over
  // for the file's own id.
  defaults().setString("KEY_LOGINID_IMTOKEN", "im-token");
  ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(kit::Json{{"userId", 42}, {"type", 2}, {"id", 7001}}));
  EXPECT_TRUE(LoginUserUtil::isTeacher());
  EXPECT_EQ(LoginUserUtil::loginIdToIm(), "7001");
  EXPECT_EQ(LoginUserUtil::loginUserId(), 42);
  EXPECT_EQ(LoginUserUtil::userId(), "42");
  // Type 2 gives an empty text without looking for a class id; only type 1 can give nullopt.
  EXPECT_EQ(LoginUserUtil::clazzNameOfCurrentUser(), "");

  // The same fields now come as strings, and the role and the id must read just as they did from
  // numbers.
  ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(kit::Json{{"userId", "43"}, {"type", "1"}, {"classid", "c9"}}));
  EXPECT_FALSE(LoginUserUtil::isTeacher());
  EXPECT_EQ(LoginUserUtil::loginIdToIm(), "im-token");
  EXPECT_EQ(LoginUserUtil::loginUserId(), 43);
  EXPECT_EQ(LoginUserUtil::clazzNameOfCurrentUser(), "c9");
  EXPECT_EQ(LoginUserUtil::roleTypeOfCurrentLoginer(), "1");
  // Type 1 without a class id: the missing key shows as nullopt, unlike the teacher's "".
  ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(kit::Json{{"userId", "43"}, {"type", 1}}));
  EXPECT_EQ(LoginUserUtil::clazzNameOfCurrentUser(), std::nullopt);

  // The user is no teacher at this point, so the key starts with the messaging token from the
  // defaults.
  defaults().setString("im-token+KEY_IM_MDSIGN", "signature");
  EXPECT_EQ(LoginUserUtil::mdSign(), "signature");
}

TEST_F(LoginUserUtilTest, TheUserIdIsReadAsThePlatformReadNumbers) {
  struct Case {
    kit::Json userId;
    std::int64_t expected;
  };
  // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold; a detour through
  // one would give ...992. Text is read up to the first character that does not belong to the
  // number, after leading blanks and a sign, so "12abc" gives 12 and " -5" gives -5. Text without
  // a number and a list give 0.
  const Case cases[] = {{"9007199254740993", 9007199254740993}, {9007199254740993, 9007199254740993},
                        {"12abc", 12},                          {" -5", -5},
                        {"abc", 0},                             {kit::Json::array(), 0}};
  for (const Case& c : cases) {
    // The cases rewrite the file in quick succession, so each lookup also checks that the previous
    // contents were dropped.
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(kit::Json{{"userId", c.userId}}));
    EXPECT_EQ(LoginUserUtil::loginUserId(), c.expected) << c.userId.dump();
  }
}

TEST_F(LoginUserUtilTest, AnAnswerWithNullsIsWrittenCleaned) {
  kit::Json answer = kit::Json::parse(R"({
      "userId": "42", "userName": null, "avatar": "/a/42.jpg", "type": 1,
      "childs": [{"id": "7", "name": null}, null],
      "extra": {"inner": null, "kept": "yes"},
      "studentData": [{"id": "7"}]})");
  ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(answer));
  // Reading the file directly shows what was stored, without the cache in between.
  std::optional<kit::Json> file = kit::plist::readFile(LoginUserUtil::pathOfCurrentLoginer());
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ((*file)["userName"], "");
  EXPECT_FALSE(file->contains("studentData"));
  // checkValueValid changes only the top level. The nulls inside the list and the inner dictionary
  // disappear when the property list is written.
  EXPECT_EQ((*file)["childs"], kit::Json::parse(R"([{"id": "7"}])"));
  EXPECT_EQ((*file)["extra"], kit::Json::parse(R"({"kept": "yes"})"));
  EXPECT_EQ(LoginUserUtil::nameOfCurrentLoginer(), "");
  EXPECT_EQ(LoginUserUtil::readDictionartFromPlist(), *file);
  // The extra parentheses keep the braces and their comma together as one macro argument.
  EXPECT_EQ(LoginUserUtil::checkValueValid(kit::Json{{"a", nullptr}, {"studentData", 1}}), (kit::Json{{"a", ""}}));
  // "/a/42.jpg" has nine characters. Comparing only the end leaves the server address out of the
  // test.
  EXPECT_EQ(LoginUserUtil::headUrl().substr(LoginUserUtil::headUrl().size() - 9), "/a/42.jpg");
  EXPECT_TRUE(LoginUserUtil::imageOfUserWith("42").ends_with("/classSpace/upload/42/src.jpg"));
}

TEST_F(LoginUserUtilTest, AFailedWriteRemovesThePreviousUsersFile) {
  signIn("41");
  ASSERT_EQ(LoginUserUtil::loginUserId(), 41);
  // A null value is not a dictionary, so nothing is written and the file of user 41 is removed.
  EXPECT_FALSE(LoginUserUtil::writeDictionaryToPlist(kit::Json()));  // an answer without a data object
  // The lookup finds no file, makes an empty one and reads the owner as 0.
  EXPECT_EQ(LoginUserUtil::loginUserId(), 0);
  EXPECT_EQ(LoginUserUtil::userId(), std::nullopt);

  // Rows written now are not filed under the previous account.
  ADTChatMessage m;
  m.m_idInDB = "1";
  m.m_chatId = "c";
  m.m_contentType = 1;
  // Inserted while the owner is 0. Once 41 signs in again the query must not find this row.
  ASSERT_TRUE(sqliteADO::insertMessage(m));
  signIn("41");
  EXPECT_EQ(sqliteADO::queryAllMessages(0)->size(), 0u);
}

TEST_F(LoginUserUtilTest, AFileChangedOnDiskIsReadAgain) {
  signIn("41");
  ASSERT_EQ(LoginUserUtil::loginUserId(), 41);
  // Written past LoginUserUtil, so the cache is not told. Only the changed stat marks can reveal
  // the new contents.
  ASSERT_TRUE(kit::plist::writeFile(LoginUserUtil::pathOfCurrentLoginer(), kit::Json{{"userId", "77"}}));
  EXPECT_EQ(LoginUserUtil::loginUserId(), 77);
  std::filesystem::remove(LoginUserUtil::pathOfCurrentLoginer());
  // The removed file is made again as an empty dictionary during this lookup, so the id 77 does
  // not linger in the cache.
  EXPECT_EQ(LoginUserUtil::loginUserId(), 0);
}

// A damaged login record is kept aside and reads as no one signed in.
TEST_F(LoginUserUtilTest, ADamagedFileIsKeptAsideAndReadsAsNoOne) {
  signIn("41");
  const std::string path = LoginUserUtil::pathOfCurrentLoginer();
  // The bytes begin like a binary property list and break off at once: 8 characters of header and
  // 6 more bytes make 14.
  const std::string damaged("bplist00\xD4\x01\x02\x03\x04\x05", 14);
  { std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged; }
  // This lookup meets the damage first: the file is moved aside and the reader gets an empty
  // dictionary.
  EXPECT_EQ(LoginUserUtil::loginUserId(), 0);
  EXPECT_EQ(LoginUserUtil::accessToken(), "");
  std::size_t kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kit::paths::documents())) {
    // Searching backwards from position 0 can match only at the start of the name, so this tests
    // the prefix and leaves the rest of the name open.
    if (entry.path().filename().string().rfind("currentLoginUser.plist.damaged-", 0) == 0) ++kept;
  }
  // One damaged file must leave one copy, neither lost nor kept twice.
  EXPECT_EQ(kept, 1u);
}

TEST_F(LoginUserUtilTest, EachAccountKeepsItsOwnSelectTypeAndPassword) {
  defaults().setString("KEY_CURRENT_USER_TYPE_13800000001", "1");
  defaults().setString("KEY_CURRENT_USER_TYPE_13800000002", "2");
  // Both passwords are stored before any account is current: the keychain entry depends on the
  // account passed in, not on the one signed in.
  ASSERT_TRUE(LoginUserUtil::setPwdOfLoginer("13800000001", "HASH-ONE"));
  ASSERT_TRUE(LoginUserUtil::setPwdOfLoginer("13800000002", "HASH-TWO"));

  // Changing this one default switches the select type and the password together, as both are
  // looked up by account at each call.
  defaults().setString("account", "13800000001");
  EXPECT_EQ(LoginUserUtil::userLoginSelectType(), "1");
  EXPECT_EQ(LoginUserUtil::pwdOfCurrentLoginer(), "HASH-ONE");
  EXPECT_EQ(LoginUserUtil::accountOfCurrentLoginer(), "13800000001");
  EXPECT_EQ(LoginUserUtil::userLoginPhone(), "13800000001");
  defaults().setString("account", "13800000002");
  EXPECT_EQ(LoginUserUtil::userLoginSelectType(), "2");
  EXPECT_EQ(LoginUserUtil::pwdOfCurrentLoginer(), "HASH-TWO");
  // An account that has stored nothing must not receive the values of the one before it.
  defaults().setString("account", "13800000003");
  EXPECT_EQ(LoginUserUtil::userLoginSelectType(), std::nullopt);
  EXPECT_EQ(LoginUserUtil::pwdOfCurrentLoginer(), std::nullopt);

  // Nothing secret in the defaults file.
  EXPECT_EQ(defaults().snapshot().dump().find("HASH-"), std::string::npos);
  // An empty password removes the entry, so the later read gives nullopt and not "".
  ASSERT_TRUE(LoginUserUtil::setPwdOfLoginer("13800000002", ""));
  defaults().setString("account", "13800000002");
  EXPECT_EQ(LoginUserUtil::pwdOfCurrentLoginer(), std::nullopt);
}

TEST_F(LoginUserUtilTest, TheAccessTokenFollowsTheStoredAnswerOfTheRemoteId) {
  // Signing in also leaves the remote id 42 in the defaults, which accessToken needs to find the
  // stored answer; the last check of this test confirms it.
  signIn("42");
  LoginReturnInfoDTO answer;
  answer.userId = "42";
  answer.token = "old";
  ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(answer));
  EXPECT_EQ(LoginUserUtil::accessToken(), "old");
  // A new login file alone does not change the token.
  ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(kit::Json{{"userId", "42"}, {"token", "new"}}));
  EXPECT_EQ(LoginUserUtil::accessToken(), "old");
  // The old answer is deleted and the new one saved within one transaction. The && skips the save
  // when the delete fails, and the outcome goes back to the caller.
  ASSERT_TRUE(sqliteADO::transaction([&] {
    answer.token = "new";
    return sqliteADO::deleteLoginuserreturnInfo("42") && sqliteADO::saveLoginUserReturnInfo(answer);
  }));
  EXPECT_EQ(LoginUserUtil::accessToken(), "new");
  EXPECT_FALSE(LoginUserUtil::extend().empty());

  defaults().setString("KEY_IS_LOGINED", "1");
  defaults().setString("KEY_PUSH_BAIDUDEVICE_TOKEN", "channel");
  defaults().setString("KEY_PUSH_IMDEVICE_TOKEN", "device");
  EXPECT_TRUE(LoginUserUtil::isLogined());
  EXPECT_EQ(LoginUserUtil::deviceToken(), "channel");
  EXPECT_EQ(LoginUserUtil::imDeviceToken(), "device");
  EXPECT_EQ(LoginUserUtil::remoteId(), "42");
}

}  // namespace
}  // namespace hl
