// The class-feed, topic and activity commands against the stand-in platform: each
// method's address, keys and values (numbers, trailing blanks and the two
// generations of feed commands included) and the photo-or-video upload.
#include "standin/FeedCommands.h"

#include <gtest/gtest.h>

#include "feed/FeedRequestPairs.h"

#include "kit/image/Bitmap.h"
#include "kit/image/ImageCodec.h"
#include "tests/CommandTableSupport.h"

namespace hl::catalogue_test {
namespace {

class FeedCommandsTest : public CommandTableTest {
 protected:
  // Runs even when an ASSERT has left a test early, so the canned replies of the table test and
  // the 500 reply of the last test do not stay registered. The feed handlers go back before the
  // base class finishes its own teardown.
  void TearDown() override {
    standin::installFeedCommands(platform);
    CommandTableTest::TearDown();
  }
};

TEST_F(FeedCommandsTest, EachCommandSendsItsFormToItsAddress) {
  // Each name stands here once although several are called twice below: the older and the current
  // form of a command share one name and differ in address and fields. The names carry no trailing
  // blank, even for the commands whose commandtype is sent with one.
  answerEverything({"getClassTalk",
                    "getClassTalkDetail",
                    "sendTalk",
                    "sendClassChatAttachment",
                    "praiseTalk",
                    "replyTalk",
                    "deleteTalk",
                    "deleteReplyTalk",
                    "getClassAlbum",
                    "shareToClass",
                    "shareToPhotoWall",
                    "getClassTalkReply",
                    "getTopic",
                    "getTopicList",
                    "sendTopicComment",
                    "sendTopicClick",
                    "shareTopicToClass",
                    "getCityList",
                    "getTopicCommentList",
                    "getTopicDetails",
                    "getActivityList",
                    "getActivityDetails",
                    "getActivityCommentList",
                    "sendActivityComment",
                    "sendActivityPraise",
                    "joinActivity"});
  // The length counts the bytes: two escaped ones, a blank and the five letters of "photo" make 8.
  const std::string jpeg("\xFF\xD8 photo", 8);
  // The length is needed because the text begins with zero bytes; without it the string would end
  // at the first one and be empty. The literal is split after \x18 because the f of "ftyp" is a
  // hexadecimal digit and would be read as part of the escape. Four bytes and eight letters make
  // 12.
  const std::string mp4(
      "\0\0\0\x18"
      "ftypmp42",
      12);

  // A row holds a label, the call, the address, the commandtype and the form; upload rows add file
  // name, content type and bytes. The address and the commandtype are separate because they can
  // differ: "sendTalk " and the several-classes "getClassAlbum " keep a trailing blank that their
  // addresses lack. In the upload rows just "0" gives pic.jpg; "00" goes out as video.mp4 like
  // "1", so the type is compared as text and not as a number. Argument order is not field order
  // either: shareToPhotoWall takes the thumbnail first, yet its second argument becomes picUrl.
  const CommandCase cases[] = {
      // Current feed commands: client address.
      {"getClassTalk (current)",
       [](auto& m, auto s, auto f) { m.getClassTalk("11", "0", 2, 20, 1, s, f); },
       kClient + "getClassTalk",
       "getClassTalk",
       {{"classid", "11"}, {"studentid", "0"}, {"page", "2"}, {"pageSize", "20"}, {"position", "1"}}},
      {"getClassTalkDetail (current)",
       [](auto& m, auto s, auto f) { m.getClassTalkDetail("501", "301", s, f); },
       kClient + "getClassTalkDetail",
       "getClassTalkDetail",
       {{"id", "501"}, {"studentid", "301"}}},
      {"sendTalk",
       [](auto& m, auto s, auto f) { m.sendTalk("11,12", "301", "春游 #1", "1", "/p.jpg", "640", "480", "", s, f); },
       kClient + "sendTalk",
       "sendTalk ",
       {{"classids", "11,12"},
        {"userid", "301"},
        {"content", "春游 #1"},
        {"picurl", "/p.jpg"},
        {"pic_w", "640"},
        {"pic_h", "480"},
        {"vidourl", ""},
        {"type", "1"}}},
      {"sendClassChatAttachment photo",
       [jpeg](auto& m, auto s, auto f) { m.sendClassChatAttachment(jpeg, "0", s, f); },
       kClient + "sendClassChatAttachment",
       "sendClassChatAttachment",
       {{"filetype", "0"}},
       "pic.jpg",
       "image/jpg",
       jpeg},
      {"sendClassChatAttachment video",
       [mp4](auto& m, auto s, auto f) { m.sendClassChatAttachment(mp4, "1", s, f); },
       kClient + "sendClassChatAttachment",
       "sendClassChatAttachment",
       {{"filetype", "1"}},
       "video.mp4",
       "video/mp4",
       mp4},
      {"sendClassChatAttachment other type",
       [mp4](auto& m, auto s, auto f) { m.sendClassChatAttachment(mp4, "00", s, f); },
       kClient + "sendClassChatAttachment",
       "sendClassChatAttachment",
       {{"filetype", "00"}},
       "video.mp4",
       "video/mp4",
       mp4},
      {"praiseTalk (current)",
       [](auto& m, auto s, auto f) { m.praiseTalk("501", 2, "301", s, f); },
       kClient + "praiseTalk",
       "praiseTalk",
       {{"id", "501"}, {"type", "2"}, {"studentid", "301"}}},
      {"classReplyTalk",
       [](auto& m, auto s, auto f) { m.classReplyTalk("501", "301", "201", "0", "谢谢老师", s, f); },
       kClient + "replyTalk",
       "replyTalk",
       {{"id", "501"}, {"toId", "201"}, {"studentId", "301"}, {"toStudentId", "0"}, {"content", "谢谢老师"}}},
      {"deleteTalk (current)",
       [](auto& m, auto s, auto f) { m.deleteTalk("501", "0", s, f); },
       kClient + "deleteTalk",
       "deleteTalk",
       {{"id", "501"}, {"studentid", "0"}}},
      {"deleteReplyTalk (current)",
       [](auto& m, auto s, auto f) { m.deleteReplyTalk("901", "301", s, f); },
       kClient + "deleteReplyTalk",
       "deleteReplyTalk",
       {{"id", "901"}, {"studentid", "301"}}},
      {"getClassAlbum (one class)",
       [](auto& m, auto s, auto f) { m.getClassAlbum("11", "0", "1", "10", s, f); },
       kClient + "getClassAlbum",
       "getClassAlbum",
       {{"classid", "11"}, {"page", "1"}, {"pageSize", "10"}, {"studentid", "0"}}},
      {"getClassAlbum (several classes)",
       [](auto& m, auto s, auto f) { m.getClassAlbum("11,12", "2", s, f); },
       kClient + "getClassAlbum",
       "getClassAlbum ",
       {{"classids", "11,12"}, {"page", "2"}, {"pageSize", "10"}}},
      {"shareToClass",
       [](auto& m, auto s, auto f) {
         // The link has its own "&" and "=" on purpose. It must arrive whole as the single field
         // url; unescaped in a form body it would break off at b=1 and leave a stray field c.
         m.shareToClass("71", "301", "/t.jpg", "标题", "副标题", "推荐", "http://x/a?b=1&c=2", "11,12", "3", s, f);
       },
       kClient + "shareToClass",
       "shareToClass",
       {{"id", "71"},
        {"studentId", "301"},
        {"picurl", "/t.jpg"},
        {"title", "标题"},
        {"sub_title", "副标题"},
        {"content", "推荐"},
        {"url", "http://x/a?b=1&c=2"},
        {"classIds", "11,12"},
        {"type", "3"}}},
      {"shareToPhotoWall",
       [](auto& m, auto s, auto f) { m.shareToPhotoWall("/thumb.jpg", "/big.jpg", "墙", s, f); },
       kClient + "shareToPhotoWall",
       "shareToPhotoWall",
       {{"picUrl", "/big.jpg"}, {"thumbnailUrl", "/thumb.jpg"}, {"content", "墙"}}},
      // Older feed commands: the same names at the terminal address.
      {"getClassTalk (older)",
       [](auto& m, auto s, auto f) { m.getClassTalk("11", "1", "10", s, f); },
       kTerminal,
       "getClassTalk",
       {{"classid", "11"}, {"page", "1"}, {"pageSize", "10"}}},
      {"getClassTalkDetail (older)",
       [](auto& m, auto s, auto f) { m.getClassTalkDetail("501", s, f); },
       kTerminal,
       "getClassTalkDetail",
       {{"id", "501"}}},
      {"getClassTalkReply",
       [](auto& m, auto s, auto f) { m.getClassTalkReply("501", "900", "20", s, f); },
       kTerminal,
       "getClassTalkReply",
       {{"id", "501"}, {"fromId", "900"}, {"size", "20"}}},
      {"praiseTalk (older)",
       [](auto& m, auto s, auto f) { m.praiseTalk("501", s, f); },
       kTerminal,
       "praiseTalk",
       {{"id", "501"}}},
      {"replyTalk (older)",
       [](auto& m, auto s, auto f) { m.replyTalk("501", "301", "201", "0", "好", s, f); },
       kTerminal,
       "replyTalk",
       {{"id", "501"}, {"toId", "201"}, {"content", "好"}, {"studentId", "301"}, {"toStudentId", "0"}}},
      {"deleteTalk (older)",
       [](auto& m, auto s, auto f) { m.deleteTalk("501", s, f); },
       kTerminal,
       "deleteTalk",
       {{"id", "501"}}},
      {"deleteReplyTalk (older)",
       [](auto& m, auto s, auto f) { m.deleteReplyTalk("901", s, f); },
       kTerminal,
       "deleteReplyTalk",
       {{"id", "901"}}},
      // Topics.
      {"getTopic", [](auto& m, auto s, auto f) { m.getTopic(s, f); }, kTerminal, "getTopic", kit::Json::object()},
      {"getTopicList",
       [](auto& m, auto s, auto f) { m.getTopicList("2", s, f); },
       kClient + "getTopicList",
       "getTopicList",
       {{"page", "2"}, {"pageSize", "10"}}},
      {"sendTopicComment",
       [](auto& m, auto s, auto f) { m.sendTopicComment("801", "说得好", "-1", s, f); },
       kClient + "sendTopicComment",
       "sendTopicComment",
       {{"content", "说得好"}, {"id", "801"}, {"commentId", "-1"}}},
      {"sendTopicClick",
       [](auto& m, auto s, auto f) { m.sendTopicClick("801", s, f); },
       kTerminal,
       "sendTopicClick",
       {{"id", "801"}}},
      {"shareTopicToClass",
       [](auto& m, auto s, auto f) { m.shareTopicToClass("801", "/t.jpg", "话题", "11", s, f); },
       kTerminal,
       "shareTopicToClass",
       {{"id", "801"}, {"picurl", "/t.jpg"}, {"contont", "话题"}, {"classIds", "11"}}},
      {"getCityList", [](auto& m, auto s, auto f) { m.getCityList(s, f); }, kTerminal, "getCityList",
       kit::Json::object()},
      {"getTopicCommentList",
       [](auto& m, auto s, auto f) { m.getTopicCommentList("2", "1", s, f); },
       kTerminal,
       "getTopicCommentList",
       {{"cityid", "2"}, {"page", "1"}, {"pageSize", "10"}}},
      {"getTopicDetails",
       [](auto& m, auto s, auto f) { m.getTopicDetails("2", "3", s, f); },
       kTerminal,
       "getTopicDetails",
       {{"cityid", "2"}, {"page", "3"}, {"pageSize", "10"}}},
      // Activities.
      {"getActivityList",
       [](auto& m, auto s, auto f) { m.getActivityList("1", "15", s, f); },
       kClient + "getActivityList",
       "getActivityList",
       {{"page", "1"}, {"pageSize", "15"}}},
      {"getActivityDetails",
       [](auto& m, auto s, auto f) { m.getActivityDetails("601", s, f); },
       kTerminal,
       "getActivityDetails",
       {{"id", "601"}}},
      {"getActivityCommentList",
       [](auto& m, auto s, auto f) { m.getActivityCommentList("1", "10", "601", s, f); },
       kTerminal,
       "getActivityCommentList",
       {{"page", "1"}, {"pageSize", "10"}, {"id", "601"}}},
      {"sendActivityComment",
       [](auto& m, auto s, auto f) { m.sendActivityComment("601", "期待", s, f); },
       kTerminal,
       "sendActivityComment",
       {{"id", "601"}, {"content", "期待"}}},
      {"sendActivityPraise",
       [](auto& m, auto s, auto f) { m.sendActivityPraise("601", "1", s, f); },
       kTerminal,
       "sendActivityPraise",
       {{"id", "601"}, {"type", "1"}}},
      {"joinActivity",
       [](auto& m, auto s, auto f) { m.joinActivity("601", s, f); },
       kTerminal,
       "joinActivity",
       {{"id", "601"}}},
  };
  for (const CommandCase& c : cases) expectRequest(c);
}

// --- The stand-in's own handlers ------------------------------------------------------------------

TEST_F(FeedCommandsTest, StandInServesBothGenerationsAndTheUploadKinds) {
  HttpConnctionManager& m = HttpConnctionManager::sharedInstance();
  Calls sent;  // 王老师 posts to his class 1
  // Type "-1" goes with a post of words only, so the picture, size and video arguments stay empty.
  // The type has to agree with them: the next test sends words with type "0" and no picture and is
  // refused.
  m.sendTalk("1", "0", "两代命令", "-1", "", "", "", "", sent.success(), sent.failure());
  ASSERT_TRUE(wait(sent));
  ASSERT_EQ(sent.answer["ret"], 0) << sent.answer.dump();

  Calls current;
  m.getClassTalk("1", "0", 1, 10, 1, current.success(), current.failure());
  ASSERT_TRUE(wait(current));
  EXPECT_EQ(current.answer["ret"], 0);
  // The store may hold posts from other tests, so the count has only a lower bound. The check must
  // also stop the test, since the next line reads element 0.
  ASSERT_GE(current.answer["count"].get<int>(), 1);
  // Takes the first entry as the post just sent, which relies on the list being newest first. The
  // id is a number in the answer but text in the method arguments, hence the conversion.
  const std::string id = std::to_string(current.answer["data"][0]["id"].get<long long>());

  Calls older;
  // The arguments choose the generation: a class and two text values give the older request, while
  // the call above also passes a child id, whole numbers for the pages and a position.
  m.getClassTalk("1", "1", "10", older.success(), older.failure());
  ASSERT_TRUE(wait(older));
  EXPECT_EQ(older.answer["ret"], 0);
  EXPECT_GE(older.answer["count"].get<int>(), 1);

  Calls praise;
  // The child id is empty here but "0" in the other calls. The feed screens do the same for a
  // stored child of "-100": praise and reply carry "", the list and detail requests "0".
  m.praiseTalk(id, 1, "", praise.success(), praise.failure());
  ASSERT_TRUE(wait(praise));
  // This count is text, unlike the list's count, which is read as an int above. It is exactly 1
  // because the post is new and has had no other praise.
  EXPECT_EQ(praise.answer["count"], "1");

  Calls gone;
  // The post belongs to the signed-in user, so the delete is granted. It also takes the post out
  // of the store again.
  m.deleteTalk(id, "0", gone.success(), gone.failure());
  ASSERT_TRUE(wait(gone));
  EXPECT_EQ(gone.answer["ret"], 0);

  Calls stranger;  // a class that does not exist has no members
  m.getClassTalk("999999", "0", 1, 10, 0, stranger.success(), stranger.failure());
  ASSERT_TRUE(wait(stranger));
  // A refusal is still an answer: it is read from the same place as a success and differs by its
  // non-zero ret.
  EXPECT_EQ(stranger.answer["ret"], 1);

  Calls video;
  // A whole movie is needed, not the twelve bytes of the table test, because the handler reports
  // the picture size it finds inside.
  const std::string movie = standin::feed::demoVideoBytes();
  ASSERT_FALSE(movie.empty());
  m.sendClassChatAttachment(movie, "1", video.success(), video.failure());
  ASSERT_TRUE(wait(video));
  ASSERT_EQ(video.answer["ret"], 0) << video.answer.dump();
  EXPECT_TRUE(video.answer["data"]["url"].get<std::string>().ends_with(".mp4"));
  EXPECT_EQ(video.answer["data"]["width"], "160");  // the movie's own size

  Calls comment;
  m.sendTopicComment("801", "", "-1", comment.success(), comment.failure());
  ASSERT_TRUE(wait(comment));
  EXPECT_EQ(comment.answer["ret"], 1);
}

// Posting and sharing: what the stand-in keeps, and each right refused with a
// non-zero "ret" and a "msg".
TEST_F(FeedCommandsTest, StandInPostsOnlyWhatTheUserMaySend) {
  HttpConnctionManager& m = HttpConnctionManager::sharedInstance();
  standin::StandinStore& store = platform.store();
  const std::string jpeg = *kit::image::encodeJPEG(*kit::Bitmap::filled(64, 48, {10, 200, 30, 255}), 0.9);
  // The same picture as the JPEG in another format, so that its refusal further down can only come
  // from the format and not from size or colour.
  const std::string png = *kit::image::encodePNG(*kit::Bitmap::filled(64, 48, {10, 200, 30, 255}));

  Calls up;
  m.sendClassChatAttachment(jpeg, "0", up.success(), up.failure());
  ASSERT_TRUE(wait(up));
  ASSERT_EQ(up.answer["ret"], 0) << up.answer.dump();
  const std::string mine = up.answer["data"]["url"];
  EXPECT_EQ(up.answer["data"]["width"], "64");
  EXPECT_EQ(up.answer["data"]["height"], "48");
  // Someone else's picture, kept as an upload of user 1002.
  const std::string path = standin::feed::keepFile(store, "jpg", "image/jpeg", jpeg, 64, 48);
  // lastInsertRowId has to be read straight after keepFile, whose new row it names. Another insert
  // in between would give the ownership to the wrong file.
  store.execute("INSERT INTO standin_feed_uploads (fileId, ownerId) VALUES (?, '1002')", {store.lastInsertRowId()});
  // Joins the part of the first URL before the file path to the other file's path. Both URLs then
  // name the same server, and the owner is the difference that matters.
  const std::string theirs = mine.substr(0, mine.find(standin::feed::kFeedFilePath)) + path;

  // Sends one post and returns its answer, always without a video. The wait is an EXPECT because
  // an ASSERT returns without a value and would not compile in a function that gives one back.
  auto post = [&](const std::string& classes, const std::string& child, const std::string& words,
                  const std::string& type, const std::string& pics, const std::string& w, const std::string& h) {
    Calls c;
    m.sendTalk(classes, child, words, type, pics, w, h, "", c.success(), c.failure());
    EXPECT_TRUE(wait(c));
    return c.answer;
  };
  // Builds a comma-separated list with no comma at either end: repeat("64", 3) gives "64,64,64",
  // and n = 0 gives an empty text.
  auto repeat = [](const std::string& item, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? "," : "") + item;
    return out;
  };
  struct Case {
    const char* name;
    // Holds the finished answer, not a call to make later: the posts go out while the table below
    // is being built.
    kit::Json answer;
    long ret;
  };
  const std::string u250(250, 'a');
  // Initialisers run in order, so the requests go out row by row before the loop starts. Each
  // refused row breaks one rule. One unknown class in "1,999999" refuses the whole post although
  // class 1 is allowed. The text limit lies between 250 and 251 units. Ten pictures come with ten
  // widths and heights, so their number is at fault, while two pictures with one size fail on the
  // sizes.
  const Case cases[] = {
      {"a picture post of the user's own upload", post("1", "0", "春游", "0", mine, "64", "48"), 0},
      {"250 units", post("1", "0", u250, "-1", "", "", ""), 0},
      {"a class the user is not in", post("1,999999", "0", "春游", "-1", "", "", ""), 1},
      {"another user's upload", post("1", "0", "春游", "0", theirs, "64", "48"), 1},
      {"a child not the user's", post("1", "1", "春游", "-1", "", "", ""), 1},
      {"251 units", post("1", "0", u250 + "a", "-1", "", "", ""), 1},
      {"ten pictures", post("1", "0", "", "0", repeat(mine, 10), repeat("64", 10), repeat("48", 10)), 1},
      {"fewer sizes than pictures", post("1", "0", "", "0", repeat(mine, 2), "64", "48"), 1},
      {"a type that does not match", post("1", "0", "春游", "0", "", "", ""), 1},
  };
  for (const Case& c : cases) {
    // The default of -1 equals neither expected value, so an answer without a ret fails here and
    // cannot pass as a success or a refusal.
    EXPECT_EQ(c.answer.value("ret", -1L), c.ret) << c.name << " " << c.answer.dump();
    if (c.ret != 0) {
      EXPECT_FALSE(c.answer.value("msg", std::string()).empty()) << c.name;
    }
  }

  Calls pngAsJpeg;
  m.sendClassChatAttachment(png, "0", pngAsJpeg.success(), pngAsJpeg.failure());
  ASSERT_TRUE(wait(pngAsJpeg));
  EXPECT_EQ(pngAsJpeg.answer["ret"], 1) << "PNG bytes sent as pic.jpg";
  Calls huge;
  // Nine times 2^20 zero bytes, 9,437,184 in all, follow a complete JPEG. The start is still a
  // picture that was accepted above, which leaves the length as the reason to refuse.
  m.sendClassChatAttachment(jpeg + std::string(9u << 20, '\0'), "0", huge.success(), huge.failure());
  ASSERT_TRUE(wait(huge));
  EXPECT_EQ(huge.answer["ret"], 1) << "an oversized picture";
  Calls notMovie;
  m.sendClassChatAttachment(jpeg, "1", notMovie.success(), notMovie.failure());
  ASSERT_TRUE(wait(notMovie));
  EXPECT_EQ(notMovie.answer["ret"], 1) << "JPEG bytes sent as video.mp4";

  // A share is a link post in every chosen class.
  Calls share;
  // The two empty texts after the title are sub_title and content, which a share may leave out.
  // The last two arguments are the class list "1" and the share type "2".
  m.shareToClass("601", "0", "http://h/p.png", "亲子运动会", "", "", "http://127.0.0.1/activity/601", "1", "2",
                 share.success(), share.failure());
  ASSERT_TRUE(wait(share));
  ASSERT_EQ(share.answer["ret"], 0) << share.answer.dump();
  // Newest first, so front() is this share even if earlier ones of the same activity are in the
  // store. optType 1 marks the row as a link post, and the type sent as text "2" is read back as a
  // number.
  auto rows = store.query("SELECT * FROM standin_feed_posts WHERE optType = 1 AND shareId = '601' ORDER BY id DESC");
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().value("shareType", 0LL), 2);
  EXPECT_EQ(rows.front().value("shareTitle", std::string()), "亲子运动会");
  Calls strangerShare;
  // The class id is the one that no classroom has, so the share is refused by the same membership
  // rule as a post.
  m.shareToClass("601", "0", "", "亲子运动会", "", "", "", "999999", "2", strangerShare.success(), strangerShare.failure());
  ASSERT_TRUE(wait(strangerShare));
  EXPECT_EQ(strangerShare.answer["ret"], 1);
}

// The two request pairs no screen uses: the upload's answer object keeps "data" as it
// came, the post goes without picture sizes, and a transport failure reaches the
// failure block.
TEST_F(FeedCommandsTest, TheUploadAndPostRequestPairs) {
  const std::string jpeg = *kit::image::encodeJPEG(*kit::Bitmap::filled(40, 30, {90, 20, 200, 255}), 0.9);
  const std::string png = *kit::image::encodePNG(*kit::Bitmap::filled(40, 30, {90, 20, 200, 255}));
  // Makes the callback pair look like a plain call: it returns the answer and the error, of which
  // one is expected to be set. The callbacks write to this function's own locals, which is why it
  // waits here and does not leave that to its caller.
  auto upload = [&](const std::string& bytes) {
    std::optional<SendClassChatAttachmentRet> answer;
    std::optional<PlatformError> error;
    SendClassChatAttachmentClient::sharedClient().sendClassChatAttachment(
        bytes, "0", [&](const SendClassChatAttachmentRet& ret) { answer = ret; },
        [&](const PlatformError& e) { error = e; });
    // Runs the main loop until either callback has fired, for ten seconds at most. Waiting for the
    // answer alone would spend the full time on each transport failure.
    EXPECT_TRUE(kit::RunLoop::main().runUntil([&] { return answer || error; }, 10.0));
    return std::make_pair(answer, error);
  };
  // Compares addresses, not contents: both calls must give the one shared object.
  EXPECT_EQ(&SendClassChatAttachmentClient::sharedClient(), &SendClassChatAttachmentClient::sharedClient());

  auto [mine, noError] = upload(jpeg);
  ASSERT_TRUE(mine) << (noError ? noError->description : "");
  // In this answer object ret is text, whereas the raw answers in the tests above compare it with
  // the number 0.
  EXPECT_EQ(mine->ret, "0");
  ASSERT_TRUE(mine->data.is_object());
  EXPECT_EQ(mine->data.value("width", ""), "40");
  const std::string url = mine->data.value("url", "");
  EXPECT_FALSE(url.empty());

  auto [refused, refusedError] = upload(png);
  // The refusal arrives through the answer callback with ret "1" and a msg. Its data stays null,
  // while the accepted upload has an object there.
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->ret, "1");
  EXPECT_FALSE(refused->msg.empty());
  EXPECT_TRUE(refused->data.is_null());

  // Registered for the terminal service, the handler still catches this upload, as the failure
  // below proves. It stays for the rest of the test, so the accepted picture's URL had to be
  // fetched before; the posts that follow use another command and are not affected.
  platform.registerCommand(standin::Service::Terminal, "sendClassChatAttachment",
                           [](const standin::CommandRequest&) { return standin::Reply(kit::Json::object(), 500); });
  auto [none, transport] = upload(jpeg);
  EXPECT_FALSE(none);
  EXPECT_TRUE(transport);

  // The post: "sendTalk " with empty sizes, which the stand-in accepts for words only.
  platform.clearReceived();
  // The failure callback is left empty, so a transport failure would show as posted staying unset
  // and the wait below running out.
  std::optional<CommonRet> posted;
  SendTalkClient::sharedClient().sendTalk("1", "0", "只有文字", "-1", "", "",
                                          [&](const CommonRet& ret) { posted = ret; }, {});
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return posted.has_value(); }, 10.0));
  EXPECT_EQ(posted->ret, "0");
  // The list was cleared before the post, so the last entry is this request. It is kept as a copy,
  // apart from the platform's own list.
  const standin::ReceivedRequest sent = platform.received().back();
  EXPECT_EQ(sent.field("commandtype"), "sendTalk ");
  // field gives an optional, and an absent one does not equal "". The check therefore demands that
  // pic_w is sent and empty, not merely left out.
  EXPECT_EQ(sent.field("pic_w"), "");
  EXPECT_EQ(sent.field("pic_h"), "");
  EXPECT_EQ(sent.field("content"), "只有文字");
  // A picture post through the pair lacks its sizes: the stand-in refuses it.
  posted.reset();
  // The picture is the user's own upload and type "0" fits it, so the missing sizes are the one
  // thing wrong. posted was emptied beforehand; otherwise the wait would end at once on the
  // earlier "0".
  SendTalkClient::sharedClient().sendTalk("1", "0", "", "0", url, "", [&](const CommonRet& ret) { posted = ret; }, {});
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return posted.has_value(); }, 10.0));
  EXPECT_EQ(posted->ret, "1");
  EXPECT_FALSE(posted->msg.empty());
}

}  // namespace
}  // namespace hl::catalogue_test
