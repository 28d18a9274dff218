// The older class space's records and answer objects: texts whatever the value's
// type, lists one record per element, and the empty answers.
#include "feed/ClassSpaceRecords.h"

#include <gtest/gtest.h>

namespace hl {
namespace {

// Fixes the contract that reading never fails for lack of data: each envelope type is read from an
// empty dictionary and has to give empty payloads. The empty `ret` matters as well, since callers
// compare it with "0" and so don't take such an answer for a success.
TEST(ClassSpaceRecordsTest, EmptyAnswersGiveEmptyTextsAndLists) {
  const kit::Json empty = kit::Json::object();
  const auto talks = GetClassTalkRet::fromDict(empty);
  EXPECT_EQ(talks.ret, "");
  EXPECT_EQ(talks.msg, "");
  EXPECT_TRUE(talks.data.empty());
  EXPECT_TRUE(GetClassTalkReplyRet::fromDict(empty).data.empty());
  EXPECT_TRUE(GetClassAlbumRet::fromDict(empty).data.empty());
  EXPECT_EQ(PraiseTalkRet::fromDict(empty).count, "");
  EXPECT_EQ(ReplyTalkRet::fromDict(empty).count, "");
  const auto detail = GetClassTalkDetailRet::fromDict(empty);
  EXPECT_EQ(detail.data.talkid, "");
  EXPECT_EQ(detail.data.type, "");
  EXPECT_TRUE(detail.data.praiseTop.empty());
  EXPECT_TRUE(detail.data.replyList.empty());
  // Not even a dictionary.
  EXPECT_TRUE(GetClassTalkRet::fromDict(kit::Json::array({1, 2})).data.empty());
  // The envelope here is a bare string, so the lookup of "data" finds nothing and the detail is
  // built from a null value.
  EXPECT_EQ(GetClassTalkDetailRet::fromDict(kit::Json("x")).data.content, "");
}

// Servers may send `ret` as a number or a text, and callers compare it with the text "0". Each
// case therefore goes through two envelope types, to show that the shared reader treats them
// alike.
TEST(ClassSpaceRecordsTest, RetReadsAsText) {
  struct Case {
    const char* name;
    kit::Json ret;
    std::string text;
  };
  // The last case is the text "<null>", which has to read as "" just like a real null. The number
  // -1 keeps its sign as "-1".
  const Case cases[] = {{"number 0", 0, "0"},     {"text 0", "0", "0"},       {"null", nullptr, ""},
                        {"number -1", -1, "-1"}, {"text <null>", "<null>", ""}};
  for (const Case& c : cases) {
    // `count` is sent as the number 3 to check that payload counts become texts too.
    const kit::Json answer{{"ret", c.ret}, {"msg", "好"}, {"count", 3}};
    EXPECT_EQ(GetClassTalkRet::fromDict(answer).ret, c.text) << c.name;
    EXPECT_EQ(PraiseTalkRet::fromDict(answer).ret, c.text) << c.name;
    EXPECT_EQ(PraiseTalkRet::fromDict(answer).count, "3") << c.name;
    EXPECT_EQ(ReplyTalkRet::fromDict(answer).msg, "好") << c.name;
  }
}

// Mixes numbers, texts, null and elements of the wrong kind in one answer, so that one bad element
// is seen to leave its neighbours intact.
TEST(ClassSpaceRecordsTest, APostReadsEveryFieldAsTextAndItsCommentsInOrder) {
  // The "data" list holds a full post, a post whose "replyList" is a text, and the number 5. The
  // first post's comments likewise have a string between two dictionaries.
  const kit::Json answer{
      {"ret", 0},
      {"data",
       {{{"id", 7},
         {"createrId", 1001},
         {"createrName", "王老师"},
         {"createDate", "2026-03-02 09:00"},
         {"url_type", -1},
         {"praiseNum", 2},
         {"isPraise", 1},
         {"share_title", nullptr},
         {"replyList",
          {{{"id", 3}, {"fromId", 1002}, {"fromName", "李明家长"}, {"toName", ""}, {"content", "好"}},
           "not a comment",
           {{"id", 4}, {"fromName", "王老师"}, {"toId", 1002}, {"toName", "李明家长"}}}}},
        {{"id", "8"}, {"replyList", "none"}},
        5}}};
  const auto talks = GetClassTalkRet::fromDict(answer);
  // The bare 5 still counts as a record, so the size is 3 and not 2; the last check below shows
  // that this record is empty.
  ASSERT_EQ(talks.data.size(), 3u);
  const TalkInfo& post = talks.data[0];
  EXPECT_EQ(post.talkid, "7");
  EXPECT_EQ(post.createrId, "1001");
  EXPECT_EQ(post.url_type, "-1");
  EXPECT_EQ(post.praiseNum, "2");
  EXPECT_EQ(post.isPraise, "1");
  EXPECT_EQ(post.share_title, "");
  EXPECT_EQ(post.picUrl, "");
  // The string in the middle keeps its place as an empty comment, which is why the second real
  // comment is found at index 2.
  ASSERT_EQ(post.replyList.size(), 3u);
  EXPECT_EQ(post.replyList[0].commentid, "3");
  EXPECT_EQ(post.replyList[0].fromId, "1002");
  EXPECT_EQ(post.replyList[1].fromName, "") << "an element that is no dictionary gives empty texts";
  EXPECT_EQ(post.replyList[2].toId, "1002");
  EXPECT_EQ(post.replyList[2].toName, "李明家长");
  EXPECT_TRUE(talks.data[1].replyList.empty()) << "a replyList that is no list";
  EXPECT_EQ(talks.data[2].talkid, "");
}

// Covers both lists of a detail, filled and absent. The praisers' ids are sent once as a number
// and once as a text.
TEST(ClassSpaceRecordsTest, ADetailWithAndWithoutPraisersAndComments) {
  const kit::Json full{{"ret", "0"},
                       {"data",
                        {{"id", 9},
                         {"type", "0"},
                         {"picUrl", "a,b"},
                         {"praiseTop", {{{"id", 1001}, {"name", "王老师"}}, {{"id", "1002"}, {"name", "李明家长"}}}},
                         {"replyList", {{{"id", 1}, {"content", "好"}}}}}}};
  const TalkDetail detail = GetClassTalkDetailRet::fromDict(full).data;
  EXPECT_EQ(detail.talkid, "9");
  EXPECT_EQ(detail.type, "0");
  ASSERT_EQ(detail.praiseTop.size(), 2u);
  EXPECT_EQ(detail.praiseTop[0].praiserid, "1001");
  EXPECT_EQ(detail.praiseTop[1].name, "李明家长");
  ASSERT_EQ(detail.replyList.size(), 1u);
  EXPECT_EQ(detail.replyList[0].content, "好");

  // "data" is present here but has only an id, which differs from the test of empty answers, where
  // the whole "data" is missing.
  const TalkDetail bare = GetClassTalkDetailRet::fromDict({{"ret", 0}, {"data", {{"id", 9}}}}).data;
  EXPECT_TRUE(bare.praiseTop.empty());
  EXPECT_TRUE(bare.replyList.empty());
  EXPECT_TRUE(TalkInfo::fromDict({{"id", 1}}).replyList.empty());
}

// Checks that photo sizes and counts stay texts even when sent as numbers, then the integer
// conversion that only PraiseTop uses.
TEST(ClassSpaceRecordsTest, AlbumPhotosAndPraiseTops) {
  const auto album = GetClassAlbumRet::fromDict(
      {{"data",
        {{{"smallpath", "s"}, {"smallpath_w", 300}, {"smallpath_h", "600"}, {"orgpath", "o"}, {"from", "王老师"},
          {"supportnum", 2}, {"replynum", 0}}}}});
  ASSERT_EQ(album.data.size(), 1u);
  const CxPhotoInfo& p = album.data[0];
  EXPECT_EQ(p.smallpath_w, "300");
  EXPECT_EQ(p.smallpath_h, "600");
  EXPECT_EQ(p.supportnum, "2");
  EXPECT_EQ(p.replynum, "0");
  EXPECT_EQ(p.from, "王老师");

  // A null value takes the early return, so the ids keep their defaults of 0 and the name stays
  // unset.
  const PraiseTop none = PraiseTop::initWithDict(kit::Json());
  EXPECT_EQ(none.userID, 0);
  EXPECT_EQ(none.studentID, 0);
  EXPECT_FALSE(none.name);
  // One id comes as a text and the other as a fraction: "1001" is parsed digit by digit, and 12.9
  // is cut to 12 rather than rounded to 13.
  const PraiseTop top = PraiseTop::initWithDict({{"id", "1001"}, {"studentid", 12.9}, {"name", "王老师"}});
  EXPECT_EQ(top.userID, 1001);
  EXPECT_EQ(top.studentID, 12);
  EXPECT_EQ(top.name, "王老师");
  // Twenty nines don't fit in 64 bits. After eighteen of them the value is already above
  // (INT64_MAX - 9) / 10, so the nineteenth makes the reader return the maximum.
  EXPECT_EQ(PraiseTop::initWithDict({{"id", "99999999999999999999"}}).userID, INT64_MAX);
  // Leading space, sign and trailing letter together: parsing ends at "x" and keeps the -42 read
  // so far.
  EXPECT_EQ(PraiseTop::initWithDict({{"id", " -42x"}}).userID, -42);
}

}  // namespace
}  // namespace hl
