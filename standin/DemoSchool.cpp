#include "standin/DemoSchool.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <mutex>

#include "kit/audio/WavFile.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Text.h"
#include "media/Encapsulator.h"
#include "platform/ZUVEncrypt.h"
#include "kit/image/Canvas.h"
#include "kit/image/ImageCodec.h"
#include "standin/ContentPages.h"
#include "standin/Directory.h"
#include "standin/FeedCommands.h"
#include "standin/LoginAccounts.h"
#include "standin/MessageCommands.h"
#include "standin/RollCallStore.h"
#include "standin/Platform.h"

namespace standin::demo {
namespace {

void createTables(StandinStore& store) {
  store.execute("CREATE TABLE IF NOT EXISTS standin_demo (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
  store.execute(
      "CREATE TABLE IF NOT EXISTS standin_demo_pictures (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
      "contentType TEXT NOT NULL, data TEXT NOT NULL)");
  store.execute(
      "CREATE TABLE IF NOT EXISTS standin_demo_messages (id INTEGER PRIMARY KEY AUTOINCREMENT, classroomId TEXT NOT "
      "NULL, senderId TEXT NOT NULL, title TEXT NOT NULL, content TEXT NOT NULL, pictureId TEXT NOT NULL DEFAULT '', "
      "sentAt TEXT NOT NULL)");
}

std::string userId(StandinStore& store, const std::string& account) {
  auto user = directory::userByAccount(store, account);
  return user ? user->value("userId", "") : std::string();
}

void join(StandinStore& store, const std::string& classroomId, const std::string& user, const char* type,
          const std::string& childName) {
  if (user.empty()) return;
  store.execute(
      "INSERT OR IGNORE INTO standin_class_members (classroomId, userId, state, type, childName) VALUES (?, ?, "
      "'joined', ?, ?)",
      {classroomId, user, type, childName});
  store.execute("INSERT OR IGNORE INTO standin_school_members (schoolId, userId) VALUES ('1', ?)", {user});
}

// A small picture of one colour with a lighter band: what a class photo stands for.
std::string pictureBase64(const kit::Color& colour) {
  kit::image::Canvas canvas(160, 120);
  canvas.fill(colour);
  canvas.save();
  canvas.clipRoundedRect(20, 70, 120, 30, 8);
  canvas.fill(kit::Color::white(1, 0.6));
  canvas.restore();
  auto bitmap = canvas.makeBitmap(true);
  auto png = bitmap ? kit::image::encodePNG(*bitmap) : std::nullopt;
  return png ? kit::text::base64Encode(*png) : std::string();
}

// The speech fixture recorded as a voice note by the app's own writer, as its file
// bytes and its length in whole seconds; "" when the fixture cannot be read or
// written.
std::string demoVoiceNote(std::string& seconds) {
#ifdef HL_STANDIN_SPEECH_WAV
  auto wav = kit::audio::readWav(HL_STANDIN_SPEECH_WAV);
  if (!wav || wav->sampleRate != 8000 || wav->channels != 1) return {};
  seconds = std::to_string((wav->samples.size() + 4000) / 8000);
  std::error_code ec;
  const std::filesystem::path path =
      std::filesystem::temp_directory_path(ec) / ("hearthline-demo-" + StandinStore::randomToken().substr(0, 12) + ".spx");
  if (ec) return {};
  auto writer = hl::Encapsulator::initWithFileName(path.string());
  writer->prepareForEncapsulating();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(wav->samples.data());
  const std::size_t total = wav->samples.size() * 2;
  for (std::size_t at = 0; at < total; at += 8000) {
    writer->inputPCMDataFromBuffer(bytes + at, std::min<std::size_t>(8000, total - at));
  }
  writer->stopEncapsulating(false);
  writer->waitUntilFinished();
  std::ifstream in(path, std::ios::binary);
  std::stringstream data;
  data << in.rdbuf();
  in.close();
  std::filesystem::remove(path, ec);
  return data.str();
#else
  (void)seconds;
  return {};
#endif
}

// The home-school messages of the demo: a homework with pictures and a voice note,
// a notice with a vote, a comment and an office message.
void demoHomeSchoolMessages(StandinStore& store, const std::string& wang, const std::string& zhao,
                            const std::string& li, const std::vector<std::string>& pictures) {
  messages::prepare(store);
  messages::Outgoing homework;
  homework.kind = "14";
  homework.senderId = wang;
  homework.classroomIds = {"1"};
  homework.subjectId = "1";
  homework.content = "今天的家庭作业：朗读课文第三课，听老师的录音跟读三遍。";
  for (std::size_t i = 0; i < pictures.size() && i < 2; ++i) {
    if (auto bytes = kit::text::base64Decode(pictures[i])) {
      homework.pictureUrls.push_back(messages::keepUpload(store, wang, "pic.png", *bytes));
    }
  }
  std::string seconds;
  const std::string voice = demoVoiceNote(seconds);
  if (!voice.empty()) {
    homework.voiceUrl = messages::keepUpload(store, wang, "voice.spx", voice);
    homework.voiceSeconds = seconds;
  }
  messages::deliver(store, homework);

  messages::Outgoing notice;
  notice.kind = "2";
  notice.senderId = wang;
  notice.classroomIds = {"1"};
  notice.content = "本周五春游，请家长选择孩子是否参加。";
  notice.voteOptions = kit::Json::array({{{"id", "A"}, {"content", "参加"}}, {{"id", "B"}, {"content", "不参加"}}});
  messages::deliver(store, notice);

  messages::Outgoing comment;
  comment.kind = "3";
  comment.senderId = zhao;
  comment.userIds = {li};
  comment.content = "李明这周上课很专注，作业完成得很好。";
  messages::deliver(store, comment);

  // 王老师's score messages to 李明's family: three this month and one last month,
  // for 李明 alone (not his sister in 王老师's other class).
  const std::string now = directory::localNow();  // "yyyy-MM-dd HH:mm:ss"
  int year = std::stoi(now.substr(0, 4)), month = std::stoi(now.substr(5, 2));
  const std::string today = now.substr(0, 10);
  if (--month == 0) month = 12, --year;
  const int day = std::min(std::stoi(now.substr(8, 2)), 28);
  char lastMonth[32];
  std::snprintf(lastMonth, sizeof lastMonth, "%04d-%02d-%02d 16:00:00", year, month, day);
  // This month's are sent today, and never later than now: a send time still to come
  // would make them timed sends, held back until then.
  const bool morningOver = now.substr(11) >= "08:30:00";
  const auto sentToday = [&](const char* morning, const char* midnight) {
    return today + (morningOver ? morning : midnight);
  };
  // Each under the subject it speaks of (1 语文, 2 数学).
  struct ScoreMessage {
    const char* subjectId;
    const char* content;
    std::string sendTime;
  };
  const ScoreMessage scoreMessages[] = {
      {"2", "李明本月数学第一次测验92分，进步明显，继续加油。", sentToday(" 08:10:00", " 00:00:01")},
      {"1", "李明本周语文测验88分，阅读理解部分还需多练习。", sentToday(" 08:20:00", " 00:00:02")},
      {"2", "李明数学期中考试95分，班级第三名，请家长鼓励。", sentToday(" 08:30:00", " 00:00:03")},
      {"2", "李明上月数学测验85分，计算题要更加细心。", lastMonth},
  };
  const std::string firstChild = "1";  // 李明, the directory's first child
  for (const auto& [subjectId, content, sendTime] : scoreMessages) {
    messages::Outgoing score;
    score.kind = "4";
    score.senderId = wang;
    score.userIds = {li};
    score.subjectId = subjectId;
    score.content = content;
    score.sendTime = sendTime;
    const std::string id = messages::deliver(store, score);
    store.execute("DELETE FROM standin_hs_deliveries WHERE messageId = ? AND studentId != ?", {id, firstChild});
  }

  // 王老师's text templates, a few of each kind.
  const char* const templates[][3] = {
      {"14", "朗读作业", "请家长督促孩子朗读课文三遍，并在书上签字。"},
      {"14", "口算练习", "完成口算练习册第十二页，家长检查后签字。"},
      {"2", "家长会", "本周六上午九点召开家长会，请各位家长准时参加。"},
      {"2", "安全提醒", "雨天路滑，请家长提醒孩子注意上下学安全。"},
      {"3", "表扬", "孩子这周表现很好，上课积极发言，请继续保持。"},
      {"1", "教研会", "周三下午三点在会议室开教研会，请各位老师准时参加。"},
  };
  for (const auto& t : templates) messages::saveTemplate(store, wang, t[0], t[1], t[2]);

  messages::Outgoing office;
  office.kind = "1";
  office.senderId = zhao;
  office.staffGroupIds = {"1"};
  office.content = "周三下午三点在会议室开教研会，请各位老师准时参加。";
  messages::deliver(store, office);
}

// 王老师's evaluations of 李明 and 孙小明 in 一年级一班, one a day over the twelve days
// before today, in the afternoon; the criteria follow a fixed mix, so the rings and
// bars of the history differ from day to day.
void demoRemarks(StandinStore& store, const std::string& wang, const std::string& sun) {
  std::vector<std::string> children = {"1"};  // 李明, the directory's first child
  for (const kit::Json& row :
       store.query("SELECT id FROM standin_children WHERE parentId = ? AND name = '孙小明'", {sun})) {
    children.push_back(directory::text(row, "id"));
  }
  const std::time_t now = std::time(nullptr);
  for (std::size_t c = 0; c < children.size(); ++c) {
    for (int back = 12; back >= 1; --back) {
      // Local days, as the stand-in stamps its rows.
      const std::time_t then = now - static_cast<std::time_t>(back) * 24 * 60 * 60;
      std::tm local{};
      localtime_r(&then, &local);
      char day[16];
      std::strftime(day, sizeof day, "%Y-%m-%d", &local);
      char time[32];
      std::snprintf(time, sizeof time, "%s 16:%02d:00", day, static_cast<int>(c) * 5);
      std::array<int, 4> criteria{};
      for (int i = 0; i < 4; ++i) {
        criteria[static_cast<std::size_t>(i)] = (back * 7 + i * 3 + static_cast<int>(c) * 5) % 5 == 0 ? 0 : 1;
      }
      directory::recordRemark(store, "1", children[c], criteria, wang, time);
    }
  }
}

}  // namespace

std::vector<DemoAccount> accounts() {
  return {
      {directory::kDemoTeacherAccount, directory::kDemoPassword, "教师", "王老师"},
      {accounts::kTeacherAccount, accounts::kPassword, "教师", "赵老师"},
      {directory::kDemoParentAccount, directory::kDemoPassword, "家长", "李明家长"},
      {accounts::kParentAccount, accounts::kPassword, "家长", "孙家长"},
      {accounts::kTouristAccount, accounts::kPassword, "游客", "新用户"},
      {directory::kDemoStaffAccount, directory::kDemoPassword, "教师", "周老师"},
  };
}

namespace {

// The school's rows; false when they were there already.
bool prepareRows(StandinStore& store) {
  accounts::prepare(store);  // the directory's demo rows and the sign-in accounts
  createTables(store);
  if (!store.query("SELECT value FROM standin_demo WHERE key = 'school'").empty()) return false;

  const std::string wang = userId(store, directory::kDemoTeacherAccount);
  const std::string zhao = userId(store, accounts::kTeacherAccount);
  const std::string li = userId(store, directory::kDemoParentAccount);
  const std::string sun = userId(store, accounts::kParentAccount);
  if (wang.empty() || zhao.empty() || li.empty() || sun.empty()) return false;

  // The directory's class 1 (一年级一班, 王老师) gains 赵老师 and 孙小明; 赵老师's
  // new class 一年级二班 has 孙小红 and 李明's sister 李华.
  join(store, "1", zhao, directory::kTeacherType, "");
  join(store, "1", sun, directory::kParentType, "孙小明");
  const std::string second = directory::createClassroom(store, zhao, "一年级二班", "1", "示范小学一年级二班");
  join(store, second, wang, directory::kTeacherType, "");
  join(store, second, sun, directory::kParentType, "孙小红");
  // 李明家长's second child, 李华, is in the second class.
  store.execute("INSERT INTO standin_children (parentId, name, school, ismale) VALUES (?, '李华', '1', '0')", {li});
  join(store, second, li, directory::kParentType, "李华");
  // 孙家长's family is reached by SMS only: the delivery lists show it so.
  messages::prepare(store);
  messages::setFamilyChannels(store, sun, messages::Channels{false, true, false});
  for (const auto& [a, b] : {std::pair{wang, zhao}, std::pair{zhao, sun}, std::pair{wang, sun}}) {
    store.execute("INSERT OR IGNORE INTO standin_friends (userId, friendId, state) VALUES (?, ?, 'friend')", {a, b});
    store.execute("INSERT OR IGNORE INTO standin_friends (userId, friendId, state) VALUES (?, ?, 'friend')", {b, a});
  }

  demoRemarks(store, wang, sun);
  // A teacher of the school who is nobody's friend: the school address book's contact.
  if (auto zhou = directory::createUser(store, directory::kDemoStaffAccount, hl::ZUVEncrypt::ZUVmd5(directory::kDemoPassword),
                                        directory::kTeacherType, "周老师")) {
    store.execute("INSERT OR IGNORE INTO standin_school_members (schoolId, userId) VALUES ('1', ?)", {*zhou});
  }

  struct Picture {
    const char* name;
    kit::Color colour;
  };
  const Picture pictures[] = {{"春游.png", kit::Color::rgb255(0x66, 0xCC, 0xFF)},
                              {"运动会.png", kit::Color::rgb255(0xFF, 0x99, 0x66)},
                              {"手工课.png", kit::Color::rgb255(0x99, 0xCC, 0x66)}};
  std::vector<std::string> pictureIds;
  for (const auto& p : pictures) {
    store.execute("INSERT INTO standin_demo_pictures (name, contentType, data) VALUES (?, 'image/png', ?)",
                  {p.name, pictureBase64(p.colour)});
    pictureIds.push_back(std::to_string(store.lastInsertRowId()));
  }
  struct Message {
    std::string classroomId, senderId;
    const char* title;
    const char* content;
    std::string pictureId;
    const char* sentAt;
  };
  const Message messages[] = {
      {"1", wang, "家庭作业", "今天的家庭作业是朗读课文第三课，请家长签字。", "", "2026-12-14 08:30:00"},
      {"1", wang, "春游通知", "本周五春游，请带好水和午餐，早上八点在校门口集合。", pictureIds[0],
       "2026-12-13 16:00:00"},
      {second, zhao, "运动会照片", "运动会圆满结束，孩子们表现很棒！", pictureIds[1], "2026-12-12 17:20:00"},
      {second, zhao, "手工课", "明天手工课请准备彩纸和剪刀。", pictureIds[2], "2026-12-11 15:10:00"},
  };
  for (const auto& m : messages)
    store.execute(
        "INSERT INTO standin_demo_messages (classroomId, senderId, title, content, pictureId, sentAt) VALUES (?, ?, ?, "
        "?, ?, ?)",
        {m.classroomId, m.senderId, m.title, m.content, m.pictureId, m.sentAt});
  std::vector<std::string> pictureData;
  for (const auto& p : pictures) pictureData.push_back(pictureBase64(p.colour));
  demoHomeSchoolMessages(store, wang, zhao, li, pictureData);
  feed::addDemoPosts(store, "1", second, {wang, zhao}, {li, sun});
  rollcall::seedDemo(store, wang);
  store.execute("INSERT INTO standin_demo (key, value) VALUES ('school', '1')");
  return true;
}

}  // namespace

bool prepare(StandinStore& store) {
  // One transaction for the whole school: one sync of the file instead of one per
  // row, which on a busy disk is the difference between milliseconds and seconds.
  bool made = false;
  store.transaction([&] {
    made = prepareRows(store);
    return true;
  });
  return made;
}

std::string accountsText() {
  std::string out = "demo school 示范小学 (一年级一班, 一年级二班, 一年级三班); sign in with:\n";
  for (const auto& a : accounts())
    out += "  " + a.role + "  " + a.account + "  password " + a.password + "  (" + a.name + ")\n";
  return out;
}

}  // namespace standin::demo

namespace standin {

void installDemoSchool(Platform& platform) {
  demo::prepare(platform.store());
  // The demo's home-school and application-centre advertisements, with pictures on
  // the content server:
  // "/ads/<n>.png", a band of colour with a lighter stripe (320 × 140), drawn once.
  // Made at each answer: the servers pick their ports after this runs.
  auto demoAds = [] {
    const kit::Config& config = kit::Config::shared();
    auto contentAddress = [&config](const std::string& path) {
      std::string host = config.string("servers.content.host");
      if (host.empty() || host == "0.0.0.0") host = "127.0.0.1";
      return "http://" + host + ":" + std::to_string(config.integer("servers.content.port")) + path;
    };
    kit::Json ads = kit::Json::array();
    const char* const titles[] = {"亲子阅读月", "新学期"};
    for (int i = 0; i < 2; ++i) {
      const std::string n = std::to_string(i + 1);
      ads.push_back({{"id", "91" + n},
                     {"title", titles[i]},
                     {"position", n},
                     {"url", contentAddress("/ads/" + n + ".png")},
                     {"action", contentAddress(kActivityPagePath)},
                     {"monitorParam", "1"}});
    }
    return ads;
  };
  platform.registerCommand(Service::Terminal, "getRollAds", [demoAds](const CommandRequest& r) {
    const std::string place = r.param("radsType");
    if (place != "1" && place != "2" && place != "5") return Reply(kit::Json{{"ret", 1}, {"msg", "广告位置错误"}});
    kit::Json ads = demoAds();
    if (place == "2") {
      // The application centre's banner: both pictures; only the first page asks
      // for the signed body.
      ads[1]["monitorParam"] = "0";
    } else if (place != "1") {
      // The other places keep one advertisement without a picture.
      kit::Json other = ads[0];
      other["url"] = "";
      ads = kit::Json::array({other});
    }
    return Reply(kit::Json{{"ret", 0}, {"msg", ""}, {"data", ads}});
  });
  CommandOptions open;
  open.access = Access::Public;
  platform.registerCommand(
      Service::Content, "/ads/",
      [](const CommandRequest& r) {
        static std::mutex drawnLock;
        static std::map<std::string, std::string> drawn;
        const std::string name = r.path.substr(std::min<std::size_t>(r.path.size(), 5));
        if (name != "1.png" && name != "2.png") return Reply::raw("not found", "text/plain", 404);
        std::lock_guard guard(drawnLock);
        auto found = drawn.find(name);
        if (found == drawn.end()) {
          kit::image::Canvas canvas(320, 140);
          canvas.fill(name[0] == '1' ? kit::Color::rgb255(0x6A, 0x96, 0xDA) : kit::Color::rgb255(0xF0, 0x9A, 0x5A));
          canvas.save();
          canvas.clipRoundedRect(20, 90, 280, 30, 8);
          canvas.fill(kit::Color::white(1, 0.5));
          canvas.restore();
          auto bitmap = canvas.makeBitmap(true);
          auto png = bitmap ? kit::image::encodePNG(*bitmap) : std::nullopt;
          if (!png) return Reply::raw("not found", "text/plain", 404);
          found = drawn.emplace(name, *png).first;
        }
        return Reply::raw(found->second, "image/png");
      },
      open);
}

}  // namespace standin
