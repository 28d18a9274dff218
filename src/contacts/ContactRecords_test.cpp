// The friend and person records filled from answer dictionaries.
#include <gtest/gtest.h>

#include "contacts/ADT_JoinedFriendInfo.h"
#include "contacts/AddFriendListDTO.h"

namespace hl {
namespace {

TEST(ADT_JoinedFriendInfo, FillsTheChatIdAndEmptiesMissingTexts) {
  ADT_JoinedFriendInfo f;
  // A number id becomes text behind the prefix, so 501 gives "1062_501". The null "friendName" and
  // the absent source of userTureName both end as empty texts, not unset ones.
  f.encodeFromDictionary(kit::Json::parse(R"({"userId": 501, "friendName": null, "avatar": "a.jpg", "usertype": "1"})"));
  EXPECT_EQ(f.m_strFriendId, "1062_501");
  EXPECT_EQ(f.m_strNickName, "");
  EXPECT_EQ(f.m_strHeadUrl, "a.jpg");
  EXPECT_EQ(f.usertype, "1");
  EXPECT_EQ(f.userTureName, "");
  // These two are not filled from the answer, so they keep a new record's values.
  EXPECT_FALSE(f.m_strFirstChar.has_value());
  EXPECT_FALSE(f.m_isSearch);

  ADT_JoinedFriendInfo noId;
  noId.encodeFromDictionary(kit::Json::object());
  EXPECT_EQ(noId.m_strFriendId, "1062_");
  ADT_JoinedFriendInfo untouched;
  // An array is no dictionary, so the record must still equal a new one.
  untouched.encodeFromDictionary(kit::Json::array());
  EXPECT_EQ(untouched, ADT_JoinedFriendInfo());
}

TEST(AddFriendListDTO, FillsFromAMemberOrASearchResult) {
  AddFriendListDTO member;
  member.encodeFromDictionary(
      kit::Json::parse(R"({"userId": 501, "nickName": null, "avatar": "", "id": "m1", "userRole": "2"})"));
  EXPECT_EQ(member.friendUserId, "501");
  EXPECT_EQ(member.friendName, "");
  EXPECT_EQ(member.friendImage, "");
  EXPECT_EQ(member.index, "m1");
  EXPECT_EQ(member.friendRole, "2");
  EXPECT_FALSE(member.classroomID.has_value());

  AddFriendListDTO found;
  // The input holds a phone, yet this fill must leave that field unset; the role comes from
  // "type".
  found.encodeFromDictionaryForSearchFriend(kit::Json{{"userId", "9"}, {"type", "1"}, {"phone", "139"}});
  EXPECT_EQ(found.friendUserId, "9");
  EXPECT_EQ(found.friendRole, "1");
  EXPECT_FALSE(found.friendPhone.has_value());
  EXPECT_FALSE(found.index.has_value());
}

}  // namespace
}  // namespace hl
