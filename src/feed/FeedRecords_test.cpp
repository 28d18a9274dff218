// The feed's records as the answers fill them: ids and counts as numbers or texts,
// the text rule, the video address that only a video post reads, the two post
// shapes, and inputs that are no usable dictionary.
#include "feed/FeedRecords.h"

#include <gtest/gtest.h>

#include "feed/DrelClassroomAlbumDTO.h"

namespace hl {
namespace {

using kit::Json;

// Each row feeds one answer through initWithData and lists all six fields, so a row also shows
// that the keys it leaves out fall back to their defaults: 0, "" for content and nil for the video
// address.
TEST(FeedRecordsTest, PostFieldsFollowTheirReadingRules) {
  struct Case {
    const char* name;
    Json answer;
    long talkID;
    int opt_type;
    int url_type;
    int praiseNum;
    std::optional<std::string> content;
    std::optional<std::string> videoUrl;
  };
  // The first id is 2^53 + 1, which a double cannot hold: a reader that went through floating
  // point would return 9007199254740992. The " 1" row checks two rules at once, since only a
  // url_type read as 1 despite the blank lets the video address through. The last row is far
  // beyond int and has to stop at its maximum.
  const Case cases[] = {
      {"ids as numbers", Json{{"id", 9007199254740993LL}, {"opt_type", 1}}, 9007199254740993L, 1, 0, 0, "", {}},
      {"ids as texts", Json{{"id", "12"}, {"praiseNum", "2"}}, 12, 0, 0, 2, "", {}},
      {"numeric texts", Json{{"id", 5}, {"opt_type", "1"}, {"url_type", " 1"}, {"videoUrl", "v.mp4"}}, 5, 1, 1, 0,
       "", "v.mp4"},
      {"non-numeric texts", Json{{"id", "x2"}, {"praiseNum", "x2"}, {"url_type", "abc"}}, 0, 0, 0, 0, "", {}},
      {"numbers with fractions", Json{{"id", 7.9}, {"praiseNum", -3.5}}, 7, 0, 0, -3, "", {}},
      {"nulls", Json{{"id", nullptr}, {"praiseNum", nullptr}, {"content", nullptr}}, 0, 0, 0, 0, "", {}},
      {"content as a number", Json{{"id", 1}, {"content", 5}}, 1, 0, 0, 0, "5", {}},
      {"content as an object", Json{{"id", 1}, {"content", Json{{"a", 1}}}}, 1, 0, 0, 0, "", {}},
      {"a photo post keeps no video", Json{{"id", 1}, {"url_type", 0}, {"videoUrl", "v.mp4"}}, 1, 0, 0, 0, "", {}},
      {"a huge count is held in range", Json{{"id", 1}, {"praiseNum", 1e300}}, 1, 0, 0, 2147483647, "", {}},
  };
  // The row's name goes into each message, since the line number alone would not tell which case
  // failed.
  for (const auto& c : cases) {
    ClassTalk talk = ClassTalk::initWithData(c.answer);
    EXPECT_EQ(talk.talkID, c.talkID) << c.name;
    EXPECT_EQ(talk.opt_type, c.opt_type) << c.name;
    EXPECT_EQ(talk.url_type, c.url_type) << c.name;
    EXPECT_EQ(talk.praiseNum, c.praiseNum) << c.name;
    EXPECT_EQ(talk.content, c.content) << c.name;
    EXPECT_EQ(talk.videoUrl, c.videoUrl) << c.name;
  }
}

// Uses one answer close to a real video post and leaves out share_sub_title, share_sub_content,
// commentUrl and content, so that filled and defaulted fields are seen side by side.
TEST(FeedRecordsTest, AListEntryReadsEverythingInItsShape) {
  Json replies = Json::array({Json{{"id", 31}, {"fromName", "王"}}});
  ClassTalk talk = ClassTalk::initWithData(Json{{"id", 77},
                                                {"createrId", 42},
                                                {"createrName", "王老师"},
                                                {"createrUrl", "http://h/a.jpg"},
                                                {"createDate", "2026-03-01 08:00:00"},
                                                {"opt_type", 1},
                                                {"share_type", 2},
                                                {"share_title", "春游"},
                                                {"share_pic", "http://h/s.jpg"},
                                                {"share_id", 900},
                                                {"share_url", "http://h/page"},
                                                {"url_type", 1},
                                                {"picUrl", "http://h/t_small.jpg"},
                                                {"videoUrl", "http://h/v.mp4"},
                                                {"replyNum", 1},
                                                {"isPraise", true},
                                                {"praiseTop", Json::array({Json{{"name", "李"}}})},
                                                {"replyList", replies}});
  EXPECT_EQ(talk.talkID, 77);
  EXPECT_EQ(talk.createrID, 42);
  EXPECT_EQ(talk.createrName, "王老师");
  EXPECT_EQ(talk.share_type, 2);
  // The answer holds the number 900; a text field takes it as its decimal text.
  EXPECT_EQ(talk.share_id, "900");
  // This key and the next two are absent from the answer, and the text rule makes them "" and not
  // nil.
  EXPECT_EQ(talk.share_sub_title, "");
  EXPECT_EQ(talk.share_sub_content, "");
  EXPECT_EQ(talk.commentUrl, "");
  EXPECT_EQ(talk.videoUrl, "http://h/v.mp4");
  EXPECT_EQ(talk.picUrl, "http://h/t_small.jpg");
  // The answer holds true here, which an integer field reads as 1.
  EXPECT_EQ(talk.isPraise, 1);
  // ASSERT ends the test when there is no list; going on would dereference an empty optional.
  ASSERT_TRUE(talk.replyArray);
  EXPECT_EQ(*talk.replyArray, replies);
  ASSERT_TRUE(talk.praiseTopArray);
  EXPECT_EQ(talk.praiseTopArray->size(), 1u);
}

TEST(FeedRecordsTest, TheDetailReadsTypeAndNoShareFields) {
  // "type" and "url_type" disagree on purpose, so the kind that comes out shows which key was
  // read. The same answer is read in both shapes below.
  Json answer{{"id", 8},         {"type", 1},           {"url_type", 0},          {"videoUrl", "v.mp4"},
              {"opt_type", 1},   {"share_title", "话题"}, {"commentUrl", "http://c"}, {"share_sub_title", "x"},
              {"replyList", "no"}};
  ClassTalk detail = ClassTalk::initWithDetail(answer);
  EXPECT_EQ(detail.url_type, 1);
  // Follows from the kind: "type" is 1, so the address is read although "url_type" says 0.
  EXPECT_EQ(detail.videoUrl, "v.mp4");
  EXPECT_EQ(detail.opt_type, 0);
  // Present in the answer but not read. nil, and not "", shows that the detail leaves the
  // text-rule share fields alone too.
  EXPECT_EQ(detail.share_title, std::nullopt);
  EXPECT_EQ(detail.share_sub_title, std::nullopt);
  EXPECT_EQ(detail.commentUrl, std::nullopt);
  EXPECT_EQ(detail.content, "");
  EXPECT_EQ(detail.replyArray, std::nullopt);  // not an array

  ClassTalk entry = ClassTalk::initWithData(answer);
  // Now "url_type" decides: the kind is 0, and the video address in the same answer is dropped.
  EXPECT_EQ(entry.url_type, 0);
  EXPECT_EQ(entry.videoUrl, std::nullopt);
  EXPECT_EQ(entry.opt_type, 1);
  EXPECT_EQ(entry.commentUrl, "http://c");
}

TEST(FeedRecordsTest, NoUsableDictionaryGivesTheAllZeroRecords) {
  // Null, an empty object, an array, a text and a number: the empty object is the one of the right
  // type, and it is refused for having no entries.
  for (const Json& input : {Json(), Json::object(), Json::array({1, 2}), Json("text"), Json(3)}) {
    ClassTalk talk = ClassTalk::initWithData(input);
    EXPECT_EQ(talk.talkID, 0) << input.dump();
    // nil is what tells such a record from one read from a usable dictionary, where a missing
    // content is "".
    EXPECT_EQ(talk.content, std::nullopt) << input.dump();
    EXPECT_EQ(talk.commentUrl, std::nullopt) << input.dump();
    EXPECT_EQ(talk.replyArray, std::nullopt) << input.dump();
    EXPECT_EQ(ClassTalk::initWithDetail(input).content, std::nullopt) << input.dump();
    ReplyModel reply = ReplyModel::initWithData(input);
    EXPECT_EQ(reply.talkID, 0) << input.dump();
    EXPECT_EQ(reply.fromName, std::nullopt) << input.dump();
  }
}

TEST(FeedRecordsTest, RepliesReadTheLowerCaseAnsweredChild) {
  struct Case {
    Json answer;
    long toStudentID;
    long fromstudentID;
  };
  // The second row swaps the case of the "i" in both keys. Both ids must then be 0, which shows
  // that neither spelling is accepted in place of the other.
  const Case cases[] = {
      {Json{{"tostudentid", 5}, {"fromstudentId", 6}}, 5, 6},
      {Json{{"tostudentId", 5}, {"fromstudentid", 6}}, 0, 0},
  };
  for (const auto& c : cases) {
    ReplyModel reply = ReplyModel::initWithData(c.answer);
    EXPECT_EQ(reply.toStudentID, c.toStudentID) << c.answer.dump();
    EXPECT_EQ(reply.fromstudentID, c.fromstudentID) << c.answer.dump();
  }
  // A comment made directly on the post: toId is 0 and there is no toName, which therefore stays
  // nil.
  ReplyModel comment = ReplyModel::initWithData(
      Json{{"id", 31}, {"fromId", 42}, {"fromName", "王"}, {"toId", 0}, {"content", "好"}});
  EXPECT_EQ(comment.talkID, 31);
  EXPECT_EQ(comment.fromID, 42);
  EXPECT_EQ(comment.toID, 0);
  EXPECT_EQ(comment.toName, std::nullopt);
  EXPECT_EQ(comment.content, "好");
  // The dictionary is usable, so this nil comes from the missing key; a post's content would be ""
  // here.
  EXPECT_EQ(ReplyModel::initWithData(Json{{"id", 1}}).content, std::nullopt);
}

TEST(FeedRecordsTest, AlbumPhotosHoldTenTexts) {
  DrelClassroomAlbumDTO photo;
  EXPECT_EQ(photo.smallpath, std::nullopt);
  // Null input must leave the fields unset, in contrast to the "" that absent keys give after a
  // filled dictionary.
  photo.encodeFromDictionary(Json());
  EXPECT_EQ(photo.smallpath, std::nullopt);
  // Mixes texts and numbers for the two sizes and puts an array where a text belongs, to cover
  // each kind of conversion in one call.
  photo.encodeFromDictionary(Json{{"smallpath", "http://h/a_small.jpg"},
                                  {"smallpath_h", 600},
                                  {"smallpath_w", "300"},
                                  {"orgpath", "http://h/a.jpg"},
                                  {"supportnum", 3},
                                  {"talkId", 77},
                                  {"isPraise", Json::array()}});
  EXPECT_EQ(photo.smallpath, "http://h/a_small.jpg");
  // One size came as the number 600 and the other as the text "300"; both end up as texts.
  EXPECT_EQ(photo.smallpath_h, "600");
  EXPECT_EQ(photo.smallpath_w, "300");
  EXPECT_EQ(photo.supportnum, "3");
  EXPECT_EQ(photo.talkId, "77");
  // An array cannot become a text and gives "", the same as the three keys below that the
  // dictionary does not hold.
  EXPECT_EQ(photo.isPraise, "");
  EXPECT_EQ(photo.from, "");
  EXPECT_EQ(photo.replynum, "");
  EXPECT_EQ(photo.talkContent, "");
}

}  // namespace
}  // namespace hl
