// The login answer records filled from the login answer's data.
#include <gtest/gtest.h>

#include "account/AutoLoginInfoDTO.h"
#include "account/LoginReturnInfoDTO.h"
#include "account/LoginUserChildrenInfoDTO.h"

namespace hl {
namespace {

// Shows the difference between unset and empty. Before filling, a field has no value; afterwards
// the number 42 has become "42", while null, an array and an absent key such as userLevel have all
// become "".
TEST(LoginReturnInfoDTO, EveryFieldIsATextOnceFilled) {
  LoginReturnInfoDTO answer;
  EXPECT_FALSE(answer.token.has_value());
  answer.encodeFromDictionary(kit::Json::parse(
      R"({"userId": 42, "userName": "王老师", "token": null, "creditScore": 12, "isChat": [1], "orgin": "1"})"));
  EXPECT_EQ(answer.userId, "42");
  EXPECT_EQ(answer.userName, "王老师");
  EXPECT_EQ(answer.token, "");
  EXPECT_EQ(answer.creditScore, "12");
  EXPECT_EQ(answer.isChat, "");
  EXPECT_EQ(answer.orgin, "1");
  EXPECT_EQ(answer.userLevel, "");
  EXPECT_EQ(answer.loadingTime, "");

  // A null value is not a dictionary, so nothing is decoded and the fields stay unset.
  LoginReturnInfoDTO untouched;
  untouched.encodeFromDictionary(kit::Json());
  EXPECT_FALSE(untouched.userId.has_value());
}

// The password key in the input must be ignored: password and isAutoLogin stay unset, whereas the
// absent userName, which is decoded, becomes "".
TEST(AutoLoginInfoDTO, FillsOnlyTheAnswersFields) {
  AutoLoginInfoDTO info;
  info.encodeFromDictionary(kit::Json{{"userId", "42"}, {"token", "t"}, {"password", "never from the answer"}});
  EXPECT_EQ(info.userId, "42");
  EXPECT_EQ(info.userName, "");
  EXPECT_EQ(info.token, "t");
  EXPECT_FALSE(info.password.has_value());
  EXPECT_FALSE(info.isAutoLogin.has_value());
}

// A missing id gives the marker "-100" and not an empty text; parentId stays unset until the
// caller fills it.
TEST(LoginUserChildrenInfoDTO, AChildWithoutIdIsMinusHundred) {
  LoginUserChildrenInfoDTO child;
  child.encodeFromDictionary(kit::Json{{"name", "小红"}, {"phone", 139}, {"zuvType", "2"}, {"school", "一小"}});
  EXPECT_EQ(child.childrenId, "-100");
  EXPECT_EQ(child.childrenName, "小红");
  EXPECT_EQ(child.childrenpPhone, "139");
  EXPECT_EQ(child.zuv_type, "2");
  EXPECT_EQ(child.ChildrenSchool, "一小");
  EXPECT_EQ(child.isActive, "");
  EXPECT_FALSE(child.parentId.has_value());
  // Filling the same record again replaces the marker with the real id.
  child.encodeFromDictionary(kit::Json{{"id", 7}});
  EXPECT_EQ(child.childrenId, "7");
}

}  // namespace
}  // namespace hl
