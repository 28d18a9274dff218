#include "standin/DemoSchool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "kit/foundation/Paths.h"
#include "kit/foundation/Text.h"
#include "kit/image/ImageCodec.h"
#include "standin/Directory.h"
#include "standin/StopTestServers.h"

namespace standin {
namespace {

TEST(DemoSchoolTest, BuildsTheSchoolOnceOverTheDirectorysRows) {
  StandinStore store;
  EXPECT_TRUE(demo::prepare(store));
  EXPECT_FALSE(demo::prepare(store));  // a second start adds nothing

  auto classes = store.query("SELECT id, name, schoolId FROM standin_classrooms ORDER BY id");
  ASSERT_EQ(classes.size(), 3u);
  EXPECT_EQ(classes[0]["name"], "一年级一班");
  EXPECT_EQ(classes[1]["name"], "一年级二班");
  EXPECT_EQ(classes[2]["name"], "一年级三班");  // 王老师's second class, for the roll call

  // Both parents' children are members, each in the class of their own.
  auto members = store.query(
      "SELECT classroomId, childName FROM standin_class_members WHERE childName != '' ORDER BY classroomId, childName");
  std::vector<std::string> seen;
  for (auto& m : members) seen.push_back(directory::text(m, "classroomId") + ":" + m.value("childName", ""));
  EXPECT_EQ(seen, (std::vector<std::string>{"1:孙小明", "1:李明", "2:孙小红", "2:李华"}));
  // 李明家长 has two children, one in each class.
  EXPECT_EQ(store.query("SELECT id FROM standin_children WHERE parentId = '1002'").size(), 2u);

  EXPECT_EQ(store.query("SELECT id FROM standin_demo_messages").size(), 4u);
  for (auto& row : store.query("SELECT data FROM standin_demo_pictures")) {
    auto bytes = kit::text::base64Decode(row.value("data", ""));
    ASSERT_TRUE(bytes);
    auto info = kit::image::probe(*bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format, kit::image::Format::PNG);
  }
  // The home-school messages come from the message store: a homework with two
  // pictures and an Ogg voice note, a notice with a vote, a comment, four score
  // messages and an office message.
  std::vector<std::string> kinds;
  for (auto& m : store.query("SELECT kind FROM standin_hs_messages ORDER BY id")) kinds.push_back(m.value("kind", ""));
  EXPECT_EQ(kinds, (std::vector<std::string>{"14", "2", "3", "4", "4", "4", "4", "1"}));
  // Each score message is filed under the subject it speaks of: the mailbox titles a
  // row with it.
  auto scores = store.query("SELECT subjectName, content FROM standin_hs_messages WHERE kind = '4' ORDER BY id");
  std::vector<std::string> subjects;
  for (auto& m : scores) {
    const std::string content = m.value("content", "");
    const std::string named = content.find("语文") != std::string::npos ? "语文" : "数学";
    EXPECT_EQ(m.value("subjectName", ""), named) << content;
    subjects.push_back(m.value("subjectName", ""));
  }
  EXPECT_EQ(subjects, (std::vector<std::string>{"数学", "语文", "数学", "数学"}));
  auto attachments = store.query("SELECT type, url FROM standin_hs_attachments ORDER BY id");
  ASSERT_EQ(attachments.size(), 3u);
  EXPECT_EQ(attachments[2].value("type", ""), "1");
  auto voice = store.query("SELECT data FROM standin_hs_uploads WHERE fileName = 'voice.spx'");
  ASSERT_EQ(voice.size(), 1u);
  auto voiceBytes = kit::text::base64Decode(voice[0].value("data", ""));
  ASSERT_TRUE(voiceBytes);
  EXPECT_TRUE(voiceBytes->starts_with("OggS"));
  EXPECT_GT(voiceBytes->size(), 1000u);
  EXPECT_EQ(store.query("SELECT option FROM standin_hs_vote_options").size(), 2u);
  EXPECT_FALSE(store.query("SELECT id FROM standin_hs_deliveries WHERE studentId = '1'").empty());

  // The class feed: posts in both classes (one post in both), photos with their small
  // versions, a video that ffprobe reads, replies and praises from several accounts.
  for (const char* c : {"1", "2"}) {
    EXPECT_GE(store.query("SELECT postId FROM standin_feed_post_classes WHERE classroomId = ?", {c}).size(), 5u) << c;
  }
  EXPECT_EQ(store.query("SELECT postId FROM standin_feed_post_classes GROUP BY postId HAVING COUNT(*) = 2").size(), 1u);
  EXPECT_GE(store.query("SELECT postId FROM standin_feed_post_classes WHERE classroomId = '1'").size(), 21u)
      << "three pages of ten";
  EXPECT_GE(store.query("SELECT DISTINCT fromId FROM standin_feed_replies").size(), 3u);
  EXPECT_GE(store.query("SELECT DISTINCT userId FROM standin_feed_praises").size(), 3u);
  auto video = store.query("SELECT f.data FROM standin_feed_files f WHERE f.contentType = 'video/mp4'");
  ASSERT_EQ(video.size(), 1u);
  auto videoBytes = kit::text::base64Decode(video[0].value("data", ""));
  ASSERT_TRUE(videoBytes);
  if (std::system("command -v ffprobe >/dev/null 2>&1") == 0) {
    const std::string path = kit::paths::join(kit::paths::tmp(), "demo.mp4");
    std::ofstream(path, std::ios::binary) << *videoBytes;
    const std::string out = kit::paths::join(kit::paths::tmp(), "demo-probe.txt");
    ASSERT_EQ(std::system(("ffprobe -v error -show_entries stream=codec_name,width,height -of compact '" + path +
                           "' >'" + out + "' 2>&1").c_str()),
              0);
    std::ifstream in(out);
    std::stringstream probe;
    probe << in.rdbuf();
    EXPECT_NE(probe.str().find("width=160|height=120"), std::string::npos) << probe.str();
  }

  // Every account printed exists, and only once.
  for (const auto& a : demo::accounts()) {
    EXPECT_TRUE(directory::userByAccount(store, a.account)) << a.account;
    EXPECT_NE(demo::accountsText().find(a.account), std::string::npos);
  }
  EXPECT_EQ(store.query("SELECT id FROM standin_users").size(), demo::accounts().size());
}

// The login answer names an account by the person's own name where one is given; the
// nickname stays the name beside posts. A teacher's invitation says "<name>老师", so the
// demo teacher's nickname "王老师" there would read "王老师老师".
TEST(DemoSchoolTest, TheLoginAnswerNamesTheAccountByThePersonsOwnName) {
  StandinStore store;
  demo::prepare(store);
  auto teacher = directory::userByAccount(store, directory::kDemoTeacherAccount);
  ASSERT_TRUE(teacher);
  EXPECT_EQ(teacher->value("nickName", ""), "王老师");
  EXPECT_EQ(directory::loginData(store, *teacher, "t").value("userName", ""), "王芳");
  EXPECT_EQ(directory::loginData(store, *teacher, "t").value("replyName", ""), "王老师");
  // Without a name of their own, the nickname.
  const auto id = directory::createUser(store, "13800000077", "x", directory::kParentType, "周家长");
  ASSERT_TRUE(id);
  EXPECT_EQ(directory::loginData(store, *directory::userById(store, *id), "t").value("userName", ""), "周家长");
}

}  // namespace
}  // namespace standin
