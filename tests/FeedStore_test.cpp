// The stand-in's class feed over loopback: the demo posts in pages, the list, detail
// and album keys the app reads, praises, replies and deletions kept in its store,
// its files on the content server, and the rights it holds to (members only, one
// praise per user, 1–50 characters, 100 replies, only one's own to delete).
#include <gtest/gtest.h>

#include <httplib.h>

#include <set>

#include "kit/foundation/Text.h"
#include "kit/image/ImageCodec.h"
#include "kit/media/MovieReader.h"
#include "kit/foundation/Paths.h"
#include "kit/net/FileDownload.h"
#include "standin/Directory.h"
#include "standin/FeedCommands.h"
#include "standin/LoginAccounts.h"
#include "tests/CommandTableSupport.h"

namespace hl::catalogue_test {
namespace {

// Fixture for the class feed tests. Requests go through HttpConnctionManager as the signed-in user
// and run() turns their callbacks into a returned answer, while count() and direct queries on the
// platform's store check what was really kept. SetUp rebuilds the feed tables before each test, so
// the exact numbers expected below depend on the demo posts alone.
class FeedStoreTest : public CommandTableTest {
 protected:
  void SetUp() override {
    CommandTableTest::SetUp();
    standin::StandinStore& store = platform.store();
    namespace dir = standin::directory;
    wang = kUserId;  // manages class 1, where 李明家长 (1002) is a parent
    li = "1002";
    // The lookup results are dereferenced without a check, so both accounts must already be in the
    // store when SetUp runs.
    zhao = dir::userByAccount(store, standin::accounts::kTeacherAccount)->value("userId", "");
    sun = dir::userByAccount(store, standin::accounts::kParentAccount)->value("userId", "");
    // The classroom is looked up by name first and created when no row is found, so running SetUp
    // again on a store that already has it adds no second one.
    auto rows = store.query("SELECT id FROM standin_classrooms WHERE name = '动态二班'");
    second = rows.empty() ? dir::createClassroom(store, zhao, "动态二班", "1", "")
                          : dir::text(rows.front(), "id");
    // Class 2 of the feed holds 孙家长 only, not 李明家长. The classes other tests
    // use keep their members.
    store.execute(
        "INSERT OR IGNORE INTO standin_class_members (classroomId, userId, state, type) VALUES (?, ?, 'joined', '3')",
        {second, sun});
    // Feed rows left by an earlier test would shift page sizes, praise counts and reply counts.
    // The posts go first, then the five tables of rows belonging to them.
    store.execute("DELETE FROM standin_feed_posts");
    // A table name cannot be bound as a ? parameter, so it is joined into the statement from this
    // fixed list.
    for (const char* t : {"standin_feed_post_classes", "standin_feed_photos", "standin_feed_replies",
                          "standin_feed_praises", "standin_feed_files"}) {
      store.execute(std::string("DELETE FROM ") + t);
    }
    // This has to follow the deletions above, which would otherwise wipe the new posts as well.
    standin::feed::addDemoPosts(store, "1", second, {wang, zhao}, {li, sun});
    // Tests start as li, a parent who belongs to class 1 but not to the second class. A test that
    // needs the second class's posts switches to sun.
    signInAs(li);
  }

  // Switches the user by creating a session directly in the store, then recording the user id in
  // the defaults and the id with its token in the login table. The three must agree. A failed
  // ASSERT here leaves this helper but does not stop the calling test.
  void signInAs(const std::string& userId) {
    standin::Session s = platform.store().createSession(userId);
    kit::UserDefaults::standard().setString("KEY_REMOTEID", userId);
    LoginReturnInfoDTO login;
    login.userId = userId;
    login.token = s.token;
    // The earlier login row goes first, so that no old token is left beside the new one.
    sqliteADO::deleteLoginuserreturnInfo(userId);
    ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(login));
  }

  // Sends one request, waits for it and returns its answer. The success callback must come exactly
  // once, even for a refusal: the platform refuses through a nonzero "ret" in an ordinary answer,
  // so callers check "ret" themselves.
  template <class Send>
  kit::Json run(Send send) {
    Calls calls;
    send(HttpConnctionManager::sharedInstance(), calls);
    EXPECT_TRUE(wait(calls));
    EXPECT_EQ(calls.successes, 1) << (calls.error ? calls.error->description : "");
    return calls.answer;
  }

  // Pages count from 1 and hold up to ten posts. Position 0 asks for the posts of the class, 1 for
  // the signed-in user's own posts in it.
  kit::Json page(const std::string& classId, int number, int position = 0) {
    return run([&](HttpConnctionManager& m, Calls& c) {
      m.getClassTalk(classId, "1", number, 10, position, c.success(), c.failure());
    });
  }

  // The first post of class 1 whose content begins with `text`.
  kit::Json post(const std::string& text) {
    // Three pages cover the 25 demo posts of class 1 (10 + 10 + 5). The pages are requested afresh
    // on every call and as the current user, so "isPraise" tells that user's state at that moment.
    for (int n = 1; n <= 3; ++n) {
      const kit::Json answer = page("1", n);
      for (const kit::Json& p : answer["data"]) {
        if (p.value("content", "").starts_with(text)) return p;
      }
    }
    // This marks the test as failed without stopping it; the caller carries on with an empty
    // value.
    ADD_FAILURE() << "no post " << text;
    return {};
  }

  // The commands take ids as strings while answers carry them as numbers. A post without an id
  // gives "0".
  static std::string idOf(const kit::Json& p) { return std::to_string(p.value("id", 0)); }

  // Counts the rows returned, so callers select 1 per match. A COUNT(*) query would not work here,
  // since it returns one row whatever the total.
  std::size_t count(const std::string& sql, const std::vector<kit::Json>& params) {
    return platform.store().query(sql, params).size();
  }

  // User ids as strings, and in `second` the id of the other classroom. SetUp fills them before
  // each test.
  std::string wang, li, zhao, sun, second;
};

TEST_F(FeedStoreTest, ClassPostsComeInPagesOfTenWithTheListEntryKeys) {
  std::vector<std::size_t> sizes;
  std::set<long long> ids;
  // The fourth page lies past the end: it must answer with "ret" 0 and an empty list, not with an
  // error.
  for (int n = 1; n <= 4; ++n) {
    kit::Json a = page("1", n);
    ASSERT_EQ(a["ret"], 0) << a.dump();
    sizes.push_back(a["data"].size());
    // insert() reports false for an id already in the set, which catches a post that appears on
    // two pages.
    for (const kit::Json& p : a["data"]) EXPECT_TRUE(ids.insert(p["id"].get<long long>()).second) << "twice";
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{10, 10, 5, 0}));

  const std::set<std::string> listKeys = {"id", "createrId", "createrName", "createrUrl", "createDate", "content",
                                          "picUrl", "praiseNum", "replyNum", "isPraise", "praiseTop", "replyList",
                                          "url_type", "opt_type", "commentUrl"};
  const kit::Json photos = post("今天的春游");
  std::set<std::string> keys;
  for (auto it = photos.begin(); it != photos.end(); ++it) keys.insert(it.key());
  // Comparing whole sets fails on an extra key as well as on a missing one.
  EXPECT_EQ(keys, listKeys);
  EXPECT_EQ(photos["url_type"], 0);
  EXPECT_EQ(photos["createrName"], "王老师");
  const std::string picUrl = photos["picUrl"];
  // Eight commas separate the nine pictures of this post.
  EXPECT_EQ(std::count(picUrl.begin(), picUrl.end(), ','), 8);
  EXPECT_EQ(photos["replyList"].size(), 3u);
  EXPECT_EQ(photos["praiseNum"], 3);
  // The three praises come from other users, so li's own flag is still 0.
  EXPECT_EQ(photos["isPraise"], 0);
  const kit::Json& answer = photos["replyList"][2];
  EXPECT_EQ(answer["fromName"], "王老师");
  EXPECT_EQ(answer["toId"], sun);
  for (const char* k : {"id", "fromId", "fromstudentId", "fromName", "toId", "tostudentid", "toName", "content"}) {
    EXPECT_TRUE(answer.contains(k)) << k;
  }

  const kit::Json video = post("升旗仪式的视频");
  EXPECT_EQ(video["url_type"], 1);
  EXPECT_TRUE(video["videoUrl"].get<std::string>().ends_with(".mp4"));
  const kit::Json topic = post("推荐一个话题");
  EXPECT_EQ(topic["opt_type"], 1);
  EXPECT_EQ(topic["share_type"], 1);
  EXPECT_EQ(topic["share_id"], "801");
  for (const char* k : {"share_title", "share_sub_title", "share_sub_content", "share_pic", "share_url"}) {
    EXPECT_TRUE(topic.contains(k)) << k;
  }

  // The detail: "type" for the media kind, no share fields.
  kit::Json detail = run([&](HttpConnctionManager& m, Calls& c) {
    m.getClassTalkDetail(idOf(topic), "1", c.success(), c.failure());
  });
  ASSERT_EQ(detail["ret"], 0);
  EXPECT_TRUE(detail["data"].contains("type"));
  EXPECT_FALSE(detail["data"].contains("url_type"));
  EXPECT_FALSE(detail["data"].contains("share_id"));

  // The user's own posts; a post of two classes is in both.
  kit::Json own = page("1", 1, 1);
  // li has written exactly one post in class 1; the deletion test relies on this too.
  ASSERT_EQ(own["data"].size(), 1u);
  EXPECT_EQ(own["data"][0]["createrId"], li);
  signInAs(sun);
  bool sharedInSecond = false;
  // The answer is kept in a variable because a loop directly over page(...)["data"] could refer
  // into a temporary that is already destroyed.
  const kit::Json secondPage = page(second, 1);
  for (const kit::Json& p : secondPage["data"]) sharedInSecond |= p.value("content", "").starts_with("下周一起");
  EXPECT_TRUE(sharedInSecond);
}

// The post's id is first read as sun, who may see the second class, and then used as li, who may
// not. That way the refusals are about membership and not about a wrong id.
TEST_F(FeedStoreTest, OnlyMembersReadAndActOnAClassesPosts) {
  signInAs(sun);
  std::string secondPost;  // a post of the second class only
  const kit::Json secondPage = page(second, 1);
  for (const kit::Json& p : secondPage["data"]) {
    if (p.value("content", "").starts_with("二班的手工课")) secondPost = idOf(p);
  }
  ASSERT_FALSE(secondPost.empty());
  signInAs(li);  // not in the second class
  struct Case {
    const char* name;
    std::function<void(HttpConnctionManager&, Calls&)> send;
  };
  // The first five requests aim at the second class or its post. The last two name a post that
  // does not exist and an id that is not a number, and must be refused in the same manner.
  const Case cases[] = {
      {"list", [&](auto& m, auto& c) { m.getClassTalk(second, "1", 1, 10, 0, c.success(), c.failure()); }},
      {"album", [&](auto& m, auto& c) { m.getClassAlbum(second, "1", "1", "10", c.success(), c.failure()); }},
      {"detail", [&](auto& m, auto& c) { m.getClassTalkDetail(secondPost, "1", c.success(), c.failure()); }},
      {"praise", [&](auto& m, auto& c) { m.praiseTalk(secondPost, 1, "", c.success(), c.failure()); }},
      {"reply", [&](auto& m, auto& c) { m.classReplyTalk(secondPost, "", "0", "0", "你好", c.success(), c.failure()); }},
      {"unknown post", [&](auto& m, auto& c) { m.getClassTalkDetail("999999", "1", c.success(), c.failure()); }},
      {"id that is not one", [&](auto& m, auto& c) { m.praiseTalk("1 OR 1=1", 1, "", c.success(), c.failure()); }},
  };
  for (const Case& c : cases) {
    kit::Json a = run(c.send);
    EXPECT_NE(a["ret"], 0) << c.name;
    EXPECT_FALSE(a.value("msg", "").empty()) << c.name;
  }
  // The store is queried with the numeric id. Looking at li's rows alone keeps demo praises and
  // replies by other users out of the result.
  const long long postId = std::stoll(secondPost);
  EXPECT_EQ(count("SELECT 1 FROM standin_feed_praises WHERE userId = ? AND postId = ?", {li, postId}), 0u);
  EXPECT_EQ(count("SELECT 1 FROM standin_feed_replies WHERE fromId = ? AND postId = ?", {li, postId}), 0u);
}

// Type 1 gives a praise and type 2 takes it back. The demo post starts with three, so the count
// goes to "4" and back to "3", and the two refused repeats must leave it unchanged. The command
// returns its count as a string, unlike the number in the post list.
TEST_F(FeedStoreTest, APraiseCountsOnceAndIsTakenBackOnlyWhenGiven) {
  const std::string id = idOf(post("今天的春游"));
  auto praise = [&](int type) {
    return run([&](auto& m, auto& c) { m.praiseTalk(id, type, "", c.success(), c.failure()); });
  };
  kit::Json given = praise(1);
  EXPECT_EQ(given["ret"], 0);
  EXPECT_EQ(given["count"], "4");
  EXPECT_NE(praise(1)["ret"], 0) << "a second praise";
  EXPECT_EQ(post("今天的春游")["isPraise"], 1);
  kit::Json taken = praise(2);
  EXPECT_EQ(taken["ret"], 0);
  EXPECT_EQ(taken["count"], "3");
  EXPECT_NE(praise(2)["ret"], 0) << "nothing to take back";
  EXPECT_EQ(count("SELECT 1 FROM standin_feed_praises WHERE postId = ?", {std::stoll(id)}), 3u);
}

TEST_F(FeedStoreTest, RepliesAreOneToFiftyCharactersAnsweringSomeoneUnderThePost) {
  const kit::Json p = post("今天的春游");
  const std::string id = idOf(p);
  auto reply = [&](const std::string& toId, const std::string& text) {
    return run([&](auto& m, auto& c) { m.classReplyTalk(id, "1", toId, "0", text, c.success(), c.failure()); });
  };
  // Each 好 is one UTF-16 unit but three bytes in UTF-8, so fifty of them make 150 bytes. The case
  // shows that the limit counts characters and not bytes.
  std::u16string fifty(50, u'好');
  struct Case {
    std::string toId, text;
    bool kept;
  };
  // A toId of "0" answers nobody in particular. The refused texts are one of 51 characters, one of
  // spaces alone and an empty one.
  const Case cases[] = {
      {"0", "谢谢老师", true},
      {zhao, "赵老师说得对", true},  // 赵老师 commented on this post
      {"0", kit::text::fromUtf16(fifty), true},
      {"0", kit::text::fromUtf16(fifty + u"好"), false},
      {"0", "   ", false},
      {"0", "", false},
      {"424242", "没有这个人", false},  // wrote nothing under this post
  };
  for (const Case& c : cases) {
    // Counted anew for each case, because the replies kept by earlier cases stay under the post.
    const std::size_t before = count("SELECT 1 FROM standin_feed_replies WHERE postId = ?", {std::stoll(id)});
    kit::Json a = reply(c.toId, c.text);
    EXPECT_EQ(a["ret"] == 0, c.kept) << c.toId << " " << c.text << " " << a.dump();
    EXPECT_EQ(count("SELECT 1 FROM standin_feed_replies WHERE postId = ?", {std::stoll(id)}), before + (c.kept ? 1 : 0));
  }
  auto rows = platform.store().query(
      "SELECT toId, fromId FROM standin_feed_replies WHERE postId = ? AND content = '赵老师说得对'", {std::stoll(id)});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["toId"], zhao);
  EXPECT_EQ(rows[0]["fromId"], li);

  // The hundredth reply is taken, the 101st refused.
  const std::size_t have = count("SELECT 1 FROM standin_feed_replies WHERE postId = ?", {std::stoll(id)});
  // Fills the post up to 99 replies straight in the store. Starting from the actual count keeps
  // this right however many are there: with 6 present, 93 rows are added.
  for (std::size_t i = have; i < 99; ++i) {
    platform.store().execute(
        "INSERT INTO standin_feed_replies (postId, fromId, content, createdAt) VALUES (?, ?, 'x', '2026-12-14')",
        {std::stoll(id), sun});
  }
  EXPECT_EQ(reply("0", "第一百条")["ret"], 0);
  EXPECT_NE(reply("0", "第一百零一条")["ret"], 0);
  EXPECT_EQ(count("SELECT 1 FROM standin_feed_replies WHERE postId = ?", {std::stoll(id)}), 100u);
}

// In both halves the refused deletion is tried before the permitted one, and the store is checked
// to show that the refused row survived and the other is gone.
TEST_F(FeedStoreTest, OnlyTheWriterDeletesAReplyAndOnlyTheAuthorAPost) {
  const kit::Json p = post("今天的春游");
  const std::string postId = idOf(p);
  run([&](auto& m, auto& c) { m.classReplyTalk(postId, "1", "0", "0", "我的评论", c.success(), c.failure()); });
  // Finding the reply by its text works because SetUp emptied the reply table, so no earlier run
  // can have left a second match.
  auto mine = platform.store().query("SELECT id FROM standin_feed_replies WHERE content = '我的评论'");
  ASSERT_EQ(mine.size(), 1u);
  const std::string myReply = std::to_string(mine[0]["id"].get<long long>());
  // Taken from the post as it was read before li replied, so this cannot be li's own reply.
  const std::string teachersReply = std::to_string(p["replyList"][0]["id"].get<long long>());
  auto deleteReply = [&](const std::string& id) {
    return run([&](auto& m, auto& c) { m.deleteReplyTalk(id, "0", c.success(), c.failure()); });
  };
  EXPECT_NE(deleteReply(teachersReply)["ret"], 0);
  EXPECT_EQ(deleteReply(myReply)["ret"], 0);
  EXPECT_EQ(count("SELECT 1 FROM standin_feed_replies WHERE id = ?", {std::stoll(teachersReply)}), 1u);
  EXPECT_EQ(count("SELECT 1 FROM standin_feed_replies WHERE id = ?", {std::stoll(myReply)}), 0u);

  auto deletePost = [&](const std::string& id) {
    return run([&](auto& m, auto& c) { m.deleteTalk(id, "0", c.success(), c.failure()); });
  };
  kit::Json refused = deletePost(postId);  // 王老师's
  EXPECT_NE(refused["ret"], 0);
  EXPECT_FALSE(refused.value("msg", "").empty());
  EXPECT_TRUE(platform.store().query("SELECT 1 FROM standin_feed_posts WHERE id = ?", {std::stoll(postId)}).size());
  const std::string own = idOf(page("1", 1, 1)["data"][0]);
  EXPECT_EQ(deletePost(own)["ret"], 0);
  EXPECT_EQ(count("SELECT 1 FROM standin_feed_posts WHERE id = ?", {std::stoll(own)}), 0u);
  // Deleting a post must leave no photo rows that still point to it.
  EXPECT_EQ(count("SELECT 1 FROM standin_feed_photos WHERE postId = ?", {std::stoll(own)}), 0u);
  EXPECT_EQ(page("1", 1, 1)["data"].size(), 0u);
}

TEST_F(FeedStoreTest, TheAlbumAndTheFilesOnTheContentServer) {
  kit::Json album = run([&](auto& m, auto& c) { m.getClassAlbum("1", "1", "1", "10", c.success(), c.failure()); });
  ASSERT_EQ(album["ret"], 0);
  // Class 1 has 13 photos in the album, so the first page is full and the second holds the
  // remaining 3.
  ASSERT_EQ(album["data"].size(), 10u);
  const kit::Json& photo = album["data"][0];
  std::set<std::string> keys;
  for (auto it = photo.begin(); it != photo.end(); ++it) keys.insert(it.key());
  EXPECT_EQ(keys, (std::set<std::string>{"smallpath", "smallpath_h", "smallpath_w", "orgpath", "from", "supportnum",
                                         "replynum", "talkId", "talkContent", "isPraise"}));
  EXPECT_EQ(photo["from"], "王老师");
  EXPECT_EQ(photo["talkContent"], "今天的春游很开心，孩子们在草地上放风筝。");
  kit::Json second2 = run([&](auto& m, auto& c) { m.getClassAlbum("1", "1", "2", "10", c.success(), c.failure()); });
  EXPECT_EQ(second2["data"].size(), 3u);  // 9 + 1 + 3 photos in class 1

  const std::string dir = kit::paths::tmp();
  struct Case {
    std::string url;
    bool found;
  };
  // Everything before "/feed/" is the content server's base address, which lets the made-up paths
  // below go to the same server as the real ones.
  const std::string base = photo["orgpath"].get<std::string>().substr(0, photo["orgpath"].get<std::string>().find("/feed/"));
  // Three files that exist, then three that must give 404: an unknown number, a path containing
  // "..", and a file ending in .exe.
  const Case cases[] = {{photo["orgpath"], true},       {photo["smallpath"], true},
                        {post("升旗仪式的视频")["videoUrl"], true}, {base + "/feed/files/99999.png", false},
                        {base + "/feed/files/../x", false},   {base + "/feed/files/1.exe", false}};
  for (const Case& c : cases) {
    auto result = kit::net::FileDownload::transfer(c.url, kit::paths::join(dir, "f"), 10);
    EXPECT_EQ(result.ok(), c.found) << c.url;
    if (!c.found) {
      EXPECT_EQ(result.statusCode, 404) << c.url;
    }
  }
  // The photo and its thumbnail are saved under separate names and compared by size: the thumbnail
  // must be the smaller file.
  auto big = kit::net::FileDownload::transfer(photo["orgpath"], kit::paths::join(dir, "big.png"), 10);
  auto small = kit::net::FileDownload::transfer(photo["smallpath"], kit::paths::join(dir, "small.png"), 10);
  ASSERT_TRUE(big.ok() && small.ok());
  EXPECT_GT(big.bytes, small.bytes);
  EXPECT_EQ(photo["smallpath_w"], "160");

  // A plain HTTP client is used here to read the Content-Type header. It is built on the base
  // address, so the base is cut off each URL and the rest passed as the path.
  httplib::Client client(base);
  auto answer = client.Get(post("升旗仪式的视频")["videoUrl"].get<std::string>().substr(base.size()));
  // The result is empty when no response came, so it must be checked before its header is read.
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->get_header_value("Content-Type"), "video/mp4");
  auto still = client.Get(photo["smallpath"].get<std::string>().substr(base.size()));
  ASSERT_TRUE(still);
  EXPECT_EQ(still->get_header_value("Content-Type"), "image/png");

  // The demo video plays: the movie reader finds its pictures.
  const std::string videoPath = kit::paths::join(dir, "demo.mp4");
  ASSERT_TRUE(kit::net::FileDownload::transfer(post("升旗仪式的视频")["videoUrl"], videoPath, 10).ok());
  kit::media::MovieReader reader;
  ASSERT_TRUE(reader.open(videoPath));
  EXPECT_EQ(reader.width(), 160);
  // The tolerance allows the reported length to differ from two seconds by up to 0.2.
  EXPECT_NEAR(reader.duration(), 2.0, 0.2);
}

}  // namespace
}  // namespace hl::catalogue_test
