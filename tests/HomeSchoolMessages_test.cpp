// Home-school messages end to end over loopback: a teacher uploads attachments and
// sends, the stand-in stores and delivers, parents list and open what reached their
// child, and the platform's rights hold.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/foundation/UserDefaults.h"
#include "messages/HomeworkListOutboxListDTO.h"
#include "messages/MemberStateViewControllers.h"
#include "messages/MessageDetailHomeAndSchoolDTO.h"
#include "kit/ui/Application.h"
#include "kit/ui/MessageComposeViewController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "standin/Directory.h"
#include "store/LocalImageHelper.h"
#include "standin/LoginAccounts.h"
#include "tests/CommandTableSupport.h"

namespace hl::catalogue_test {
namespace {

std::string hsmMonth(int monthsBack) {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  local.tm_mon -= monthsBack;
  local.tm_mday = 1;
  std::mktime(&local);
  char text[8];
  std::strftime(text, sizeof text, "%Y%m", &local);
  return text;
}

std::string hsmReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

class HomeSchoolMessagesTest : public CommandTableTest {
 protected:
  void SetUp() override {
    CommandTableTest::SetUp();
    standin::StandinStore& store = platform.store();
    namespace dir = standin::directory;
    teacher = kUserId;  // 王老师, who manages class 1 with 李明家长 (child 李明, id 1)
    parent = "1002";
    zhao = dir::userByAccount(store, standin::accounts::kTeacherAccount)->value("userId", "");
    sun = dir::userByAccount(store, standin::accounts::kParentAccount)->value("userId", "");
    tourist = dir::userByAccount(store, standin::accounts::kTouristAccount)->value("userId", "");
    // 王老师's second class holds 孙小红; 赵老师's class holds 周家长's child.
    secondClass = classNamed("测试二班", teacher);
    otherClass = classNamed("测试三班", zhao);
    if (!dir::userByAccount(store, "13900000099")) dir::createUser(store, "13900000099", "x", dir::kParentType, "周家长");
    zhou = dir::userByAccount(store, "13900000099")->value("userId", "");
    if (store.query("SELECT id FROM standin_children WHERE parentId = ?", {zhou}).empty()) {
      store.execute("INSERT INTO standin_children (parentId, name) VALUES (?, '周小雨')", {zhou});
    }
    store.execute(
        "INSERT OR IGNORE INTO standin_class_members (classroomId, userId, state, type, childName) VALUES (?, ?, "
        "'joined', '3', '孙小红'), (?, ?, 'joined', '3', '周小雨')",
        {secondClass, sun, otherClass, zhou});
    sunXiaohong = childId(sun, "孙小红");
    sunXiaoming = childId(sun, "孙小明");
    zhouXiaoyu = childId(zhou, "周小雨");
  }

  std::string classNamed(const std::string& name, const std::string& manager) {
    auto rows = platform.store().query("SELECT id FROM standin_classrooms WHERE name = ?", {name});
    if (!rows.empty()) return standin::directory::text(rows.front(), "id");
    return standin::directory::createClassroom(platform.store(), manager, name, "1", name);
  }

  std::string childId(const std::string& parentId, const std::string& name) {
    auto rows = platform.store().query("SELECT id FROM standin_children WHERE parentId = ? AND name = ?", {parentId, name});
    return rows.empty() ? std::string() : standin::directory::text(rows.front(), "id");
  }

  // Makes `userId` the signed-in user with a live session.
  void signIn(const std::string& userId) {
    standin::Session s = platform.store().createSession(userId);
    kit::UserDefaults::standard().setString("KEY_REMOTEID", userId);
    LoginReturnInfoDTO login;
    login.userId = userId;
    login.token = s.token;
    sqliteADO::deleteLoginuserreturnInfo(userId);
    ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(login));
  }

  template <class Send>
  kit::Json run(Send send) {
    Calls calls;
    send(HttpConnctionManager::sharedInstance(), calls);
    EXPECT_TRUE(wait(calls));
    EXPECT_EQ(calls.successes, 1) << (calls.error ? calls.error->description : "");
    return calls.answer;
  }

  std::vector<HomeworkListOutboxListDTO> parentList(const std::string& month, const std::string& child) {
    kit::Json a = run([&](HttpConnctionManager& m, Calls& c) {
      m.getParentMessageList(month, "1", "1", "", "14", child, "10", c.success(), c.failure());
    });
    std::vector<HomeworkListOutboxListDTO> rows;
    for (const kit::Json& d : a.value("data", kit::Json::array())) {
      rows.emplace_back().encodeFromDictionary(d);
    }
    return rows;
  }

  // Sends a homework with a unique text; returns the text.
  std::string sendHomework(const std::string& picUrls = "", const std::string& voiceUrl = "") {
    static int serial = 0;
    const std::string text = "朗读课文第" + std::to_string(++serial) + "课 " + std::to_string(std::time(nullptr));
    kit::Json a = run([&](HttpConnctionManager& m, Calls& c) {
      m.sendMessage("14", "1", sun, "1", text, picUrls, voiceUrl, "", voiceUrl.empty() ? "0" : "12", "", c.success(),
                    c.failure());
    });
    EXPECT_EQ(a["ret"], 0) << a.dump();
    return text;
  }

  static bool holds(const std::vector<HomeworkListOutboxListDTO>& rows, const std::string& text) {
    for (const auto& r : rows) {
      if (r.messageContent == text) return true;
    }
    return false;
  }

  static std::string idOf(const std::vector<HomeworkListOutboxListDTO>& rows, const std::string& text) {
    for (const auto& r : rows) {
      if (r.messageContent == text) return r.dataMarkId.value_or("");
    }
    return "";
  }

  std::string teacher, parent, zhao, sun, tourist, zhou, secondClass, otherClass;
  std::string sunXiaohong, sunXiaoming, zhouXiaoyu;
};

TEST_F(HomeSchoolMessagesTest, AHomeworkWithPicturesAndAVoiceReachesTheRightChildrenAndDownloadsExactly) {
  std::string voice = "OggS";
  for (int i = 0; i < 256; ++i) voice += static_cast<char>(i);
  const std::string picture1("\xFF\xD8\xFF\xE0 first\0picture", 18), picture2("\xFF\xD8\xFF\xE0 second", 11);
  std::vector<std::string> paths;
  for (const std::string* p : {&picture1, &picture2}) {
    kit::Json a = run([&](HttpConnctionManager& m, Calls& c) { m.sendMessageAttachment(*p, c.success(), c.failure()); });
    ASSERT_EQ(a["ret"], 0);
    paths.push_back(a["path"].get<std::string>());
  }
  kit::Json v = run([&](HttpConnctionManager& m, Calls& c) { m.sendVoiceMessageAttachment(voice, c.success(), c.failure()); });
  ASSERT_EQ(v["ret"], 0);
  const std::string voicePath = v["path"].get<std::string>();
  const std::string text = sendHomework(paths[0] + "," + paths[1], voicePath);

  // The class's parent sees it under 李明, this month only; the single parent under
  // 孙小红 only; a parent of another class not at all.
  signIn(parent);
  auto rows = parentList(hsmMonth(0), "1");
  ASSERT_TRUE(holds(rows, text));
  EXPECT_FALSE(holds(parentList(hsmMonth(1), "1"), text));
  const std::string id = idOf(rows, text);
  for (const auto& r : rows) {
    if (r.messageContent != text) continue;
    EXPECT_EQ(r.messageType, "14");
    EXPECT_EQ(r.subjectName, "语文");
    EXPECT_EQ(r.sendUserId, teacher);
    EXPECT_EQ(r.readFlag, "0");
  }
  signIn(sun);
  EXPECT_TRUE(holds(parentList(hsmMonth(0), sunXiaohong), text));
  EXPECT_FALSE(holds(parentList(hsmMonth(0), sunXiaoming), text));
  signIn(zhou);
  EXPECT_FALSE(holds(parentList(hsmMonth(0), zhouXiaoyu), text));
  EXPECT_FALSE(holds(parentList(hsmMonth(0), ""), text));

  // The detail decodes with both pictures and the voice in order.
  signIn(parent);
  kit::Json d = run([&](HttpConnctionManager& m, Calls& c) {
    m.getParentMessageDetail(id, "1", "14", "1", c.success(), c.failure());
  });
  ASSERT_EQ(d["ret"], 0) << d.dump();
  MessageDetailHomeAndSchoolDTO detail;
  detail.encodeFromDictionary(d["data"]);
  EXPECT_EQ(detail.msgContent, text);
  EXPECT_EQ(detail.subject, "语文");
  EXPECT_EQ(detail.sendName, "王老师");
  EXPECT_EQ(detail.unReadNum, "2");
  ASSERT_EQ(detail.msgAttachmentPicture.size(), 2u);
  EXPECT_EQ(detail.msgAttachmentPicture[0].attachmentUrl, paths[0]);
  EXPECT_EQ(detail.msgAttachmentPicture[1].attachmentUrl, paths[1]);
  ASSERT_EQ(detail.msgAttachmentVoice.size(), 1u);
  EXPECT_EQ(detail.msgAttachmentVoice[0].voiceTime, "12");

  // The voice downloads byte-identical from the content server into the parent's
  // voice folder (made at sign-in by the app).
  std::error_code ec;
  std::filesystem::create_directories(LocalImageHelper::getStoredFilePath(false), ec);
  std::optional<std::optional<std::string>> stored;
  HttpConnctionManager::sharedInstance().downloadAudioFile(
      "hs-voice", detail.msgAttachmentVoice[0].attachmentUrl,
      [&](const std::optional<std::string>& path) { stored = path; });
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return stored.has_value(); }, 10.0));
  ASSERT_TRUE(stored->has_value());
  EXPECT_EQ(hsmReadFile(**stored), voice);

  // Reading counts for the sender.
  EXPECT_EQ(run([&](HttpConnctionManager& m, Calls& c) { m.messageRead(id, "1", c.success(), c.failure()); })["ret"], 0);
  signIn(teacher);
  kit::Json sent = run([&](HttpConnctionManager& m, Calls& c) {
    m.getMessageDetailNew(id, "2", "14", c.success(), c.failure());
  });
  ASSERT_EQ(sent["ret"], 0);
  EXPECT_EQ(sent["data"]["readNum"], "1");
  EXPECT_EQ(sent["data"]["unReadNum"], "1");
  EXPECT_EQ(sent["data"]["recvName"], "一年级一班,孙家长");
}

TEST_F(HomeSchoolMessagesTest, TheRefusalTableHolds) {
  const std::string text = sendHomework();
  signIn(parent);
  const std::string id = idOf(parentList(hsmMonth(0), "1"), text);
  ASSERT_FALSE(id.empty());

  struct Case {
    const char* name;
    std::string user;
    std::function<void(HttpConnctionManager&, Calls&)> call;
    const char* msg;
  };
  const Case cases[] = {
      {"a parent sends", parent,
       [&](HttpConnctionManager& m, Calls& c) {
         m.sendMessage("14", "1", "", "1", "作业", "", "", "", "0", "", c.success(), c.failure());
       },
       "只有教师可以发送消息"},
      {"a tourist sends", tourist,
       [&](HttpConnctionManager& m, Calls& c) {
         m.sendMessage("14", "1", "", "1", "作业", "", "", "", "0", "", c.success(), c.failure());
       },
       "游客不能进行此操作"},
      {"a teacher sends to another teacher's class", teacher,
       [&](HttpConnctionManager& m, Calls& c) {
         m.sendMessage("14", otherClass, "", "1", "作业", "", "", "", "0", "", c.success(), c.failure());
       },
       "只能发送给自己的班级"},
      {"a teacher sends to a parent of another class", teacher,
       [&](HttpConnctionManager& m, Calls& c) {
         m.sendMessage("14", "", zhou, "1", "作业", "", "", "", "0", "", c.success(), c.failure());
       },
       "只能发送给自己班级的家长"},
      {"a teacher opens another teacher's detail", zhao,
       [&](HttpConnctionManager& m, Calls& c) { m.getMessageDetailNew(id, "2", "14", c.success(), c.failure()); },
       "消息不存在"},
      {"a parent opens a message that reached another child", sun,
       [&](HttpConnctionManager& m, Calls& c) {
         m.getParentMessageDetail(id, "1", "14", sunXiaoming, c.success(), c.failure());
       },
       "消息不存在"},
      {"a parent deletes a message they never got", zhou,
       [&](HttpConnctionManager& m, Calls& c) { m.deleteMessage(id, "1", "14", c.success(), c.failure()); },
       "消息不存在"},
      {"a parent deletes from the sent box", parent,
       [&](HttpConnctionManager& m, Calls& c) { m.deleteMessage(id, "2", "14", c.success(), c.failure()); },
       "消息不存在"},
      {"a parent lists another message's recipients", zhou,
       [&](HttpConnctionManager& m, Calls& c) { m.getMessageUnRePlyList(id, c.success(), c.failure()); },
       "消息不存在"},
      {"a stranger marks it read", zhou,
       [&](HttpConnctionManager& m, Calls& c) { m.messageRead(id, zhouXiaoyu, c.success(), c.failure()); },
       "消息不存在"},
      {"a tourist replies", tourist,
       [&](HttpConnctionManager& m, Calls& c) { m.messageReplied(id, "", c.success(), c.failure()); },
       "游客不能进行此操作"},
  };
  for (const Case& c : cases) {
    signIn(c.user);
    kit::Json a = run(c.call);
    EXPECT_EQ(a["ret"], 1) << c.name;
    EXPECT_EQ(a["msg"], c.msg) << c.name;
  }
  // Nothing above changed the message: the parent still has it, unread.
  signIn(parent);
  auto rows = parentList(hsmMonth(0), "1");
  ASSERT_TRUE(holds(rows, text));
  for (const auto& r : rows) {
    if (r.messageContent == text) {
      EXPECT_EQ(r.readFlag, "0");
    }
  }
}

TEST_F(HomeSchoolMessagesTest, DeletesTouchOnlyTheCallersMailboxAndTimedMessagesWait) {
  const std::string text = sendHomework();
  signIn(parent);
  const std::string id = idOf(parentList(hsmMonth(0), "1"), text);
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(run([&](HttpConnctionManager& m, Calls& c) { m.deleteMessage(id, "1", "14", c.success(), c.failure()); })["ret"],
            0);
  EXPECT_FALSE(holds(parentList(hsmMonth(0), "1"), text));
  signIn(sun);
  EXPECT_TRUE(holds(parentList(hsmMonth(0), sunXiaohong), text));
  signIn(teacher);
  kit::Json sentBox = run([&](HttpConnctionManager& m, Calls& c) {
    m.getMessageList(hsmMonth(0), "1", "2", "", "14", c.success(), c.failure());
  });
  bool inSentBox = false;
  for (const kit::Json& row : sentBox["data"]) inSentBox = inSentBox || row["messageContent"] == text;
  EXPECT_TRUE(inSentBox);

  // A message timed for next year reaches no one yet.
  std::time_t t = std::time(nullptr) + 400 * 24 * 3600;
  std::tm local{};
  localtime_r(&t, &local);
  char timing[20];
  std::strftime(timing, sizeof timing, "%Y-%m-%d %H:%M", &local);
  const std::string later = "明年的作业 " + std::to_string(std::time(nullptr));
  kit::Json a = run([&](HttpConnctionManager& m, Calls& c) {
    m.sendMessage("14", "1", "", "1", later, "", "", timing, "0", "", c.success(), c.failure());
  });
  ASSERT_EQ(a["ret"], 0);
  char month[8];
  std::strftime(month, sizeof month, "%Y%m", &local);
  signIn(parent);
  EXPECT_FALSE(holds(parentList(month, "1"), later));
  EXPECT_FALSE(holds(parentList(hsmMonth(0), "1"), later));
}

TEST_F(HomeSchoolMessagesTest, NoticesCarryVotesCountedOncePerChild) {
  const std::string text = "周五春游 " + std::to_string(std::time(nullptr));
  kit::Json a = run([&](HttpConnctionManager& m, Calls& c) {
    m.sendMessage("2", "1", "", "", text, "", "", "", "0", R"([{"content":"参加","id":"A"},{"content":"不参加","id":"B"}])",
                  c.success(), c.failure());
  });
  ASSERT_EQ(a["ret"], 0) << a.dump();
  signIn(parent);
  kit::Json list = run([&](HttpConnctionManager& m, Calls& c) {
    m.getParentMessageList(hsmMonth(0), "1", "1", "", "2,10", "1", "10", c.success(), c.failure());
  });
  std::string id;
  for (const kit::Json& row : list["data"]) {
    if (row["messageContent"] == text) id = row["id"];
  }
  ASSERT_FALSE(id.empty());
  auto detail = [&] {
    kit::Json d = run([&](HttpConnctionManager& m, Calls& c) {
      m.getParentMessageDetail(id, "1", "2", "1", c.success(), c.failure());
    });
    MessageDetailHomeAndSchoolDTO dto;
    dto.encodeFromDictionary(d["data"]);
    return dto;
  };
  MessageDetailHomeAndSchoolDTO before = detail();
  ASSERT_EQ(before.voteJson.size(), 2u);
  EXPECT_EQ(before.voteStatus, "0");
  EXPECT_EQ(before.voteJson[1].voteContent, "不参加");
  EXPECT_EQ(run([&](HttpConnctionManager& m, Calls& c) { m.sendVote(id, "A", "1", c.success(), c.failure()); })["ret"], 0);
  EXPECT_EQ(run([&](HttpConnctionManager& m, Calls& c) { m.sendVote(id, "B", "1", c.success(), c.failure()); })["ret"], 1);
  MessageDetailHomeAndSchoolDTO after = detail();
  EXPECT_EQ(after.voteStatus, "1");
  EXPECT_EQ(after.voteJson[0].voteNum, "1");
  ASSERT_EQ(after.voteJson[0].userList.size(), 1u);
  EXPECT_EQ(after.voteJson[0].userList[0].userId, parent);
  signIn(tourist);
  EXPECT_EQ(run([&](HttpConnctionManager& m, Calls& c) { m.sendVote(id, "A", "", c.success(), c.failure()); })["msg"],
            "游客不能进行此操作");
}

TEST_F(HomeSchoolMessagesTest, SubjectsGroupsAndTodaysMessage) {
  kit::Json subjects =
      run([&](HttpConnctionManager& m, Calls& c) { m.getSubjectList(c.success(), c.failure()); });
  ASSERT_GE(subjects["data"].size(), 3u);
  EXPECT_EQ(subjects["data"][0], kit::Json({{"id", "1"}, {"name", "语文"}}));

  kit::Json groups =
      run([&](HttpConnctionManager& m, Calls& c) { m.getHomeSchoolGroupInfo(c.success(), c.failure()); });
  bool sawClassOne = false;
  for (const kit::Json& g : groups["groupList"]) {
    EXPECT_NE(g["group_id"], otherClass);  // not another teacher's class
    if (g["group_id"] == "1") {
      sawClassOne = true;
      EXPECT_EQ(g["group_name"], "一年级一班");
      ASSERT_GE(g["group_members"].size(), 1u);
      EXPECT_EQ(g["group_members"][0]["id"], parent);
      EXPECT_EQ(g["group_members_count"], std::to_string(g["group_members"].size()));
    }
  }
  EXPECT_TRUE(sawClassOne);
  kit::Json office = run([&](HttpConnctionManager& m, Calls& c) { m.getOfficeGroupInfo(c.success(), c.failure()); });
  ASSERT_GE(office["groupList"].size(), 1u);
  EXPECT_EQ(office["groupList"][0]["group_type"], "2");

  const std::string text = sendHomework();
  signIn(parent);
  kit::Json today = run([&](HttpConnctionManager& m, Calls& c) { m.getTodayMessage("14", "1", c.success(), c.failure()); });
  EXPECT_EQ(today["data"]["messageContent"], text);
  EXPECT_EQ(today["data"]["smsMessageType"], "14");
}

}  // namespace
}  // namespace hl::catalogue_test

namespace hl::catalogue_test {
namespace {

// The teacher's recipient state lists over the stand-in: the delivery channels and
// the reply states of one homework, texting and calling a family, and phone texts
// that are neither called nor texted.
TEST_F(HomeSchoolMessagesTest, TheStateListsShowChannelsRepliesAndCallOnlyPhoneNumbers) {
  const std::string text = sendHomework();
  signIn(parent);
  const std::string id = idOf(parentList(hsmMonth(0), "1"), text);
  ASSERT_FALSE(id.empty());
  run([&](HttpConnctionManager& m, Calls& c) { m.messageReplied(id, "1", c.success(), c.failure()); });
  signIn(teacher);
  const kit::Json detail = run([&](HttpConnctionManager& m, Calls& c) {
    m.getMessageDetailNew(id, "2", "14", c.success(), c.failure());
  });
  const std::string sendTime = detail["data"].value("sendTime", "");

  auto delivery = std::make_shared<ReadedDetailViewController>();
  delivery->dataMarkId = id;
  delivery->timeStr = sendTime;
  delivery->view();
  EXPECT_EQ(delivery->title(), "发送方式");
  delivery->viewWillAppear(false);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !delivery->memberStateListArr.empty(); }, 10.0));
  ASSERT_EQ(delivery->memberStateListArr.size(), 2U);
  EXPECT_EQ(delivery->memberStateListArr[0].webflag, "1");

  auto replies = std::make_shared<RepliedDetailViewController>();
  replies->dataMarkId = id;
  auto window = std::make_shared<kit::Window>(kit::Screen::mainBounds());
  window->setRootViewController(replies);  // the text composer is presented over it
  window->makeKeyAndVisible();
  replies->viewWillAppear(false);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !replies->memberStateListArr.empty(); }, 10.0));
  ASSERT_EQ(replies->memberStateListArr.size(), 2U);
  auto& table = *replies->tableView();
  for (int i = 0; i < 2; ++i) {
    const MemberReadStateModel& r = replies->memberStateListArr[static_cast<std::size_t>(i)];
    auto cell = std::dynamic_pointer_cast<ReadAndReplyStateTableViewCell>(
        replies->cellForRowAtIndexPath(table, kit::IndexPath::forRow(i, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->currentStateLabel()->text(), r.userId == parent ? "已回" : "未回") << r.userId;
  }
  replies->didSelectRowAtIndexPath(table, kit::IndexPath::forRow(0, 0));
  EXPECT_EQ(replies->heightForRowAtIndexPath(table, kit::IndexPath::forRow(0, 0)), 88);
  EXPECT_EQ(replies->heightForRowAtIndexPath(table, kit::IndexPath::forRow(1, 0)), 44);
  const MemberReadStateModel& row = replies->memberStateListArr[0];

  const std::string phone = row.phone;
  ASSERT_TRUE(memberstate::isDialable(phone)) << phone;
  const std::size_t opened = kit::Application::shared().openedURLs().size();
  replies->callPhoneReadAndReplyStateTableViewCellDelegate(phone);
  ASSERT_EQ(kit::Application::shared().openedURLs().size(), opened + 1);
  EXPECT_EQ(kit::Application::shared().openedURLs().back(), "tel://" + phone);
  replies->sendMessageReadAndReplyStateTableViewCellDelegate(phone);
  auto composer = std::dynamic_pointer_cast<kit::MessageComposeViewController>(replies->presentedViewController());
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->recipients(), std::vector<std::string>{phone});
  replies->dismissViewController(false);
  ASSERT_FALSE(replies->presentedViewController());

  for (const char* bad : {"12a", "", "1;2", "tel://1"}) {
    replies->callPhoneReadAndReplyStateTableViewCellDelegate(bad);
    replies->sendMessageReadAndReplyStateTableViewCellDelegate(bad);
    EXPECT_EQ(kit::Application::shared().openedURLs().size(), opened + 1) << bad;
    EXPECT_FALSE(replies->presentedViewController()) << bad;
  }
  window->setRootViewController(nullptr);
}

}  // namespace
}  // namespace hl::catalogue_test
