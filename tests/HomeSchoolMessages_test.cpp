// Home-school messages end to end over loopback: a teacher uploads attachments and
// sends, the stand-in stores and delivers, parents list and open what reached their
// child, and the platform's rights hold.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <typeinfo>

#include "kit/testing/RequestsInFlight.h"
#include "kit/testing/UnderFinger.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/AlertView.h"
#include "kit/audio/WavFile.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Paths.h"
#include "media/AudioButton.h"
#include "media/Decapsulator.h"
#include "media/Encapsulator.h"
#include "media/PlayerManager.h"

#include "kit/foundation/UserDefaults.h"
#include "messages/HomeworkListOutboxListDTO.h"
#include "messages/MemberStateViewControllers.h"
#include "messages/ReadAndReplyStateTableViewCell.h"
#include "messages/MessageDetailHomeAndSchoolDTO.h"
#include "kit/ui/Application.h"
#include "kit/ui/MessageComposeViewController.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "standin/Directory.h"
#include "store/LocalImageHelper.h"
#include "standin/LoginAccounts.h"
#include "standin/MessageCommands.h"
#include "tests/CommandTableSupport.h"

namespace hl::catalogue_test {
namespace {

std::string hsmMonth(int monthsBack) {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // The month may go below zero here and mktime borrows from the year. In March 2024, tm_mon is 2;
  // five months back gives -3, which becomes October 2023 and prints as "202310".
  local.tm_mon -= monthsBack;
  // The day is set to 1 before mktime normalises the date. On 31 March, one month back would
  // otherwise be 31 February, which rolls over into March again.
  local.tm_mday = 1;
  std::mktime(&local);
  char text[8];
  std::strftime(text, sizeof text, "%Y%m", &local);
  return text;
}

// A voice note as the composers record it: the speech fixture through the note
// writer into `path`; its bytes, empty when the writer failed.
struct HsmNoteWriter : EncapsulatingDelegate {
  // The callbacks only count, so hsmVoiceNote can ask for exactly one finish once the writer is
  // done. Being atomic, the counters may be read whichever thread the writer reports from.
  std::atomic<int> over{0};
  std::atomic<int> failed{0};
  void encapsulatingOver(const std::string&) override { ++over; }
  void encapsulatingFailed(const std::string&) override { ++failed; }
};

// Returns an empty vector when the fixture cannot be read, has another format, or the writer did
// not report exactly one finish, so callers check the result for emptiness before going on. The
// file stays at `path` afterwards.
std::vector<std::uint8_t> hsmVoiceNote(const std::string& path) {
  // The fixture is found from this source file's own path, two levels up and then down into src,
  // so the working directory of the test run plays no part as long as __FILE__ is an absolute
  // path.
  const auto speech = kit::audio::readWav(
      (std::filesystem::path(__FILE__).parent_path().parent_path() / "src/media/testdata/speech-8k.wav").string());
  if (!speech || speech->sampleRate != 8000 || speech->channels != 1) return {};
  auto writer = Encapsulator::initWithFileName(path);
  auto delegate = std::make_shared<HsmNoteWriter>();
  // The local shared pointer keeps the delegate alive until its count is read below, however the
  // writer itself holds it.
  writer->setDelegete(delegate);
  writer->prepareForEncapsulating();
  const auto* pcm = reinterpret_cast<const std::uint8_t*>(speech->samples.data());
  // The writer takes bytes while the fixture holds 16-bit samples, so the size is doubled: 8000
  // samples, one second of speech, are 16000 bytes.
  const std::size_t total = speech->samples.size() * 2;
  // The speech goes in as blocks of 8000 bytes, half a second each, with a shorter last one. A
  // total of 20000 bytes is fed as 8000, 8000 and 4000, and the min keeps the last block from
  // reading past the samples.
  for (std::size_t at = 0; at < total; at += 8000) {
    writer->inputPCMDataFromBuffer(pcm + at, std::min<std::size_t>(8000, total - at));
  }
  writer->stopEncapsulating(false);
  // The wait must come before both the count and the file are looked at, since stopping only ends
  // the input; reading earlier could find no finish yet or a note still being written.
  writer->waitUntilFinished();
  if (delegate->over != 1) return {};
  return Decapsulator::readVoiceFile(path);
}

// Plays `button`'s note as a tap does, to the file device (a file of its own each
// time: the device is made again only when the audio settings change), until the
// button hears its end; the samples the device received, nullopt when it wrote none.
std::optional<std::size_t> hsmPlayToFile(kit::UIDriver& driver, const std::shared_ptr<AudioButton>& button) {
  // The number makes a new output path for each call, and so a changed setting; the process id in
  // the name keeps test runs side by side from writing to the same file.
  static int plays = 0;
  kit::Config& config = kit::Config::shared();
  // The device in use is remembered so that it can be put back after playing. With no setting
  // present, "auto" is what gets written back.
  const std::string device = config.string("audio.device", "auto");
  const std::string played = kit::paths::join(
      kit::paths::tmp(), "hsm-played-" + std::to_string(::getpid()) + "-" + std::to_string(++plays) + ".wav");
  config.set("audio.device", "file");
  config.set("audio.fileOut", played);
  PlayerManager& player = PlayerManager::sharedManager();
  EXPECT_TRUE(driver.tap(button));
  // The tap has to have both started the button's animation and made the button the player's
  // delegate. The loop below watches the animation alone, and it stops when the player tells its
  // delegate that the note has ended.
  EXPECT_TRUE(button->isAnimating());
  EXPECT_EQ(player.delegate(), button);
  // The player follows the manual clock, which is moved a step at a time; each step
  // waits long enough in real time for the audio thread to keep up, so the clock
  // does not run far past the note's end (it also runs the screen's request
  // timeouts on).
  auto& loop = kit::RunLoop::main();
  // The loop ends after at most 60 seconds of manual time. The step is a sixteenth of a second,
  // which adds up without rounding, so there are at most 960 steps, and the clock moves only after
  // a real wait has passed with the button still animating.
  for (double t = 0; t < 60 && button->isAnimating(); t += 0.0625) {
    if (!loop.runUntil([&] { return !button->isAnimating(); }, 0.05)) loop.advance(0.0625);
  }
  EXPECT_FALSE(button->isAnimating());
  // The player is stopped and reset before the device setting goes back and the file is read, so
  // that playback is over by the time its output is counted.
  player.stopPlaying();
  player.reset();
  config.set("audio.device", device);
  // The output is read before it is removed, and its sample count is what callers compare with the
  // count they got by decoding the note themselves. An unreadable file gives nullopt, which keeps
  // "nothing written" apart from "written but empty".
  const auto output = kit::audio::readWav(played);
  std::error_code ignored;
  std::filesystem::remove(played, ignored);
  if (!output) return std::nullopt;
  return output->samples.size();
}

// Drags `table` a stroke at a time, as a finger does, until row `ip` shows whole in
// its window; the cell the table shows there, null when it never came.
std::shared_ptr<kit::TableViewCell> hsmShowRow(kit::UIDriver& driver, const std::shared_ptr<kit::TableView>& table,
                                               const kit::IndexPath& ip) {
  // Each round measures the row anew and either returns its cell or makes one stroke. Twenty
  // strokes bound the search, so a row that keeps moving away ends in null instead of a hang.
  for (int stroke = 0; stroke < 20; ++stroke) {
    auto window = table->window();
    if (!window) return nullptr;
    // Layout runs before the row is measured, because a row that has just grown or a stroke that
    // has just ended can leave old positions behind.
    window->layoutPass();
    const kit::Rect row = table->rectForRowAtIndexPath(ip);
    const double top = table->convertToWindow({0, row.minY()}).y;
    // The visible band is the table's own bounds cut to the window, in window coordinates. A table
    // that reaches below the window's edge would otherwise count a row as shown where no finger
    // can touch it.
    const double shownTop = std::max(0.0, table->convertToWindow({0, table->bounds().minY()}).y);
    const double shownBottom = std::min(window->bounds().maxY(), table->convertToWindow({0, table->bounds().maxY()}).y);
    // Both edges of the row must lie inside the band. The half point of slack absorbs rounding in
    // the scroll position; a row taller than the band by more than that slack cannot pass.
    if (top >= shownTop - 0.5 && top + row.height() <= shownBottom + 0.5) return table->cellForRowAtIndexPath(ip);
    const double reach = (shownBottom - shownTop) * 0.6;
    // The stroke tries to bring the row's middle to the band's middle but covers at most 60
    // percent of the band. With a band from 100 to 600 and a row centred at 900, the distance of
    // -550 is cut to -300; the next stroke is -250 and centres the row.
    const double move = std::clamp((shownTop + shownBottom) / 2 - (top + row.height() / 2), -reach, reach);
    const double before = table->contentOffset().y;
    // An unchanged offset means the list is at its end and further strokes would do nothing, so
    // the search gives up at once.
    if (!driver.drag(table, {0, move}) || table->contentOffset().y == before) return nullptr;
  }
  return nullptr;
}

// Where a finger on the middle of row `ip` of `table` lands, and the shown cell's
// place, for a failed tap's message.
std::string hsmUnderFinger(const std::shared_ptr<kit::TableView>& table, const kit::IndexPath& ip) {
  // Called while a failure message is being built, so a missing table or window is answered with
  // text instead of being dereferenced.
  auto w = table ? table->window() : nullptr;
  if (!w) return "no window";
  const kit::Rect row = table->rectForRowAtIndexPath(ip);
  const kit::Point middle = table->convertToWindow({table->bounds().midX(), row.midY()});
  auto hit = w->hitTest(middle);
  std::string chain = "row y " + std::to_string(row.y()) + " h " + std::to_string(row.height()) + " at window y " +
                      std::to_string(middle.y) + " offset " + std::to_string(table->contentOffset().y) + ": ";
  // The chain runs from the view that would take the touch up through its superviews, which shows
  // whether a bar, a tip or a waiting view lies over the row. The type names are printed as the
  // compiler gives them.
  for (auto v = hit; v; v = v->superview()) chain += std::string(typeid(*v).name()) + " < ";
  auto cell = table->cellForRowAtIndexPath(ip);
  // The three endings tell apart a cell on screen, a cell that exists but hangs in no view, and a
  // row for which the table has no cell.
  chain += cell ? (cell->superview() ? " cell shown" : " cell unattached") : " no cell";
  return chain;
}

// Opened in binary so that voice bytes come back unchanged. A file that cannot be opened gives an
// empty string, which the caller's comparison then reports.
std::string hsmReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// The cast and the request helpers for the message tests. Several tests send without calling
// signIn first and so rely on the base fixture's user being the teacher. Everything goes through
// the app's shared connection manager, so who is signed in when a request is made decides what it
// may do.
class HomeSchoolMessagesTest : public CommandTableTest {
 protected:
  // A finger on the key window's screens.
  kit::UIDriver driver;

  void TearDown() override {
    kit::AlertView::removeAll();  // a call sheet left open would lie over the next test's screens
    CommandTableTest::TearDown();
  }
  // Each piece is made only when it is not there yet, so the set-up also works on a store that
  // already holds these users. The order matters: users first, then classes, which need a manager,
  // then memberships, and the child ids last, once the children exist.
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
    // The account is looked up again after creation, so new and existing users get their id in the
    // same way.
    if (!dir::userByAccount(store, "13900000099")) dir::createUser(store, "13900000099", "x", dir::kParentType, "周家长");
    zhou = dir::userByAccount(store, "13900000099")->value("userId", "");
    // The query comes first because a plain insert would add another child for the same parent
    // each time set-up runs on a kept store.
    if (store.query("SELECT id FROM standin_children WHERE parentId = ?", {zhou}).empty()) {
      store.execute("INSERT INTO standin_children (parentId, name) VALUES (?, '周小雨')", {zhou});
    }
    // The class membership names the child, and this decides under which child a message turns up.
    // Only one of sun's two children is entered in a class here, which lets the tests tell one
    // child's messages from the other's. Rows already present are left as they are.
    store.execute(
        "INSERT OR IGNORE INTO standin_class_members (classroomId, userId, state, type, childName) VALUES (?, ?, "
        "'joined', '3', '孙小红'), (?, ?, 'joined', '3', '周小雨')",
        {secondClass, sun, otherClass, zhou});
    sunXiaohong = childId(sun, "孙小红");
    sunXiaoming = childId(sun, "孙小明");
    zhouXiaoyu = childId(zhou, "周小雨");
  }

  // A class is found by name alone; `manager` counts only when the class has to be made, and an
  // existing class keeps the manager it has. A test that needs a class of its own therefore has to
  // choose a fresh name.
  std::string classNamed(const std::string& name, const std::string& manager) {
    auto rows = platform.store().query("SELECT id FROM standin_classrooms WHERE name = ?", {name});
    if (!rows.empty()) return standin::directory::text(rows.front(), "id");
    return standin::directory::createClassroom(platform.store(), manager, name, "1", name);
  }

  // Matches parent and name together, as different parents may have children of the same name. An
  // unknown child gives an empty string instead of failing here.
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
    // The user's earlier login row is removed before the new one is saved, so that the row left
    // behind is the one with the fresh token.
    sqliteADO::deleteLoginuserreturnInfo(userId);
    ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(login));
  }

  // Sends one request and waits for its answer. A success here means that an answer came back,
  // also one that refuses: the refusal tests get their "ret" 1 through this same path. Each caller
  // has to check "ret" for itself.
  template <class Send>
  kit::Json run(Send send) {
    Calls calls;
    send(HttpConnctionManager::sharedInstance(), calls);
    EXPECT_TRUE(wait(calls));
    EXPECT_EQ(calls.successes, 1) << (calls.error ? calls.error->description : "");
    return calls.answer;
  }

  // Asks for one page of ten homeworks and decodes them with the app's own row type, so decoding
  // is tested along with the request. A message beyond the first ten would not be found, so tests
  // look for what they have just sent.
  std::vector<HomeworkListOutboxListDTO> parentList(const std::string& month, const std::string& child) {
    kit::Json a = run([&](HttpConnctionManager& m, Calls& c) {
      m.getParentMessageList(month, "1", "1", "", "14", child, "10", c.success(), c.failure());
    });
    std::vector<HomeworkListOutboxListDTO> rows;
    // An answer without "data" gives an empty list instead of an exception, so a missing message
    // shows up as a failed expectation in the test.
    for (const kit::Json& d : a.value("data", kit::Json::array())) {
      rows.emplace_back().encodeFromDictionary(d);
    }
    return rows;
  }

  // The reply list of every message answers one family for each of `phones`, none
  // of whom replied.
  void answerRepliesWithPhones(const std::vector<std::string>& phones) {
    // Replaces the command for whichever message is asked about, so the caller has to install the
    // message commands again afterwards. Two phones give the users "900" and "901", in the order
    // of `phones`.
    kit::Json families = kit::Json::array();
    for (std::size_t i = 0; i < phones.size(); ++i) {
      families.push_back({{"userId", "90" + std::to_string(i)}, {"userName", "家长" + std::to_string(i)},
                          {"phone", phones[i]}, {"flag", "0"}});
    }
    // The handler keeps its own copy of the families, since it is called long after this helper
    // has returned.
    platform.registerCommand(standin::Service::Terminal, "getMessageUnRePlyList", [families](const standin::CommandRequest&) {
      return standin::Reply(kit::Json{{"ret", 0}, {"msg", ""}, {"data", families}});
    });
  }

  // Opens each family's row of the shown reply list `list` and taps its "打电话" and
  // "发消息", closing any call sheet or text composer that came.
  void tapEveryCallAndText(const std::shared_ptr<RepliedDetailViewController>& list) {
    // Meant for lists of numbers that cannot be dialled: it only taps, and the caller compares
    // opened URLs, alerts and presented screens afterwards. The trace names the phone text on
    // which a tap failed.
    for (std::size_t i = 0; i < list->memberStateListArr.size(); ++i) {
      SCOPED_TRACE(list->memberStateListArr[i].phone);
      const auto ip = kit::IndexPath::forRow(static_cast<int>(i), 0);
      ASSERT_TRUE(driver.tapRow(list->tableView(), ip)) << hsmUnderFinger(list->tableView(), ip);
      // The cell is fetched after the row was tapped open, because opening makes the row taller
      // and can push its buttons out of the window; hsmShowRow drags them back under the finger.
      auto cell = std::dynamic_pointer_cast<ReadAndReplyStateTableViewCell>(hsmShowRow(driver, list->tableView(), ip));
      ASSERT_TRUE(cell);
      ASSERT_TRUE(driver.tap(cell->callPhoneBtn())) << kit::testing::underFinger(cell->callPhoneBtn());
      // The result is ignored because a number that is not dialled brings no sheet to close.
      driver.tapAlertButton("取消");
      driver.advance(1.5);  // a refusal's tip goes
      ASSERT_TRUE(driver.tap(cell->sendSMSBtn())) << kit::testing::underFinger(cell->sendSMSBtn());
      driver.advance(1.5);
    }
  }

  // Sends a homework with a unique text; returns the text.
  std::string sendHomework(const std::string& picUrls = "", const std::string& voiceUrl = "") {
    // Rows are found again by their text, so the text must not repeat. The serial separates
    // messages sent within one second, the time separates runs that share a store.
    static int serial = 0;
    const std::string text = "朗读课文第" + std::to_string(++serial) + "课 " + std::to_string(std::time(nullptr));
    kit::Json a = run([&](HttpConnctionManager& m, Calls& c) {
      // The homework goes to class "1" and also directly to sun, so two families receive it; the
      // counts of 2 in the tests come from here. The voice length is "12" with a voice and "0"
      // without one.
      m.sendMessage("14", "1", sun, "1", text, picUrls, voiceUrl, "", voiceUrl.empty() ? "0" : "12", "", c.success(),
                    c.failure());
    });
    EXPECT_EQ(a["ret"], 0) << a.dump();
    return text;
  }

  // Compares the whole text, which is enough because the tests give their messages texts that do
  // not repeat.
  static bool holds(const std::vector<HomeworkListOutboxListDTO>& rows, const std::string& text) {
    for (const auto& r : rows) {
      if (r.messageContent == text) return true;
    }
    return false;
  }

  // A missing row and a row without an id both give an empty string, so callers assert that the id
  // is not empty before they use it; most requests would otherwise fail later in a less obvious
  // way.
  static std::string idOf(const std::vector<HomeworkListOutboxListDTO>& rows, const std::string& text) {
    for (const auto& r : rows) {
      if (r.messageContent == text) return r.dataMarkId.value_or("");
    }
    return "";
  }

  // Ids are kept as text, as the requests carry them. SetUp fills them again for each test.
  std::string teacher, parent, zhao, sun, tourist, zhou, secondClass, otherClass;
  std::string sunXiaohong, sunXiaoming, zhouXiaoyu;
};

// Follows one homework from upload to the sender's read count. The attachments go up first because
// the message carries the paths the server answered with, and the later steps depend on who is
// signed in at that moment.
TEST_F(HomeSchoolMessagesTest, AHomeworkWithPicturesAndAVoiceReachesTheRightChildrenAndDownloadsExactly) {
  // The voice is a four-byte start followed by each of the 256 byte values once, zero included,
  // 260 bytes in all. Handling it as text anywhere on the way would change it and fail the
  // comparison at the end.
  std::string voice = "OggS";
  for (int i = 0; i < 256; ++i) voice += static_cast<char>(i);
  // The lengths are given because the first picture contains a zero byte, at which a plain C
  // string would end: 4 bytes, 6 for " first", 1 zero and 7 for "picture" make 18.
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
  // The two paths travel as one comma-separated field. Their order here is the order in which the
  // detail must list the pictures.
  const std::string text = sendHomework(paths[0] + "," + paths[1], voicePath);

  // The class's parent sees it under 李明, this month only; the single parent under
  // 孙小红 only; a parent of another class not at all.
  signIn(parent);
  auto rows = parentList(hsmMonth(0), "1");
  ASSERT_TRUE(holds(rows, text));
  EXPECT_FALSE(holds(parentList(hsmMonth(1), "1"), text));
  const std::string id = idOf(rows, text);
  // Other tests may have left messages in the same list, so the rows are checked only where the
  // text is this one.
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
  // Asking with no child named must not widen the answer to messages of other classes.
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
  // Both families still count as unread although this parent has just fetched the detail: fetching
  // alone is not reading. The count changes only after the messageRead request below.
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
  // The outer optional tells whether the callback has run, the inner one whether it brought a
  // path. A failed download therefore ends the wait at once and fails on the second assertion, not
  // on the timeout.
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

// Each case is a request that must be turned down by the server itself. The message is sent once,
// before the table is built, because several of the calls need its id.
TEST_F(HomeSchoolMessagesTest, TheRefusalTableHolds) {
  const std::string text = sendHomework();
  signIn(parent);
  const std::string id = idOf(parentList(hsmMonth(0), "1"), text);
  ASSERT_FALSE(id.empty());

  // One refusal: who is signed in, what that user tries, and the text that must come back. The
  // calls capture the test's ids by reference, which holds because they run before the test
  // returns.
  struct Case {
    const char* name;
    std::string user;
    std::function<void(HttpConnctionManager&, Calls&)> call;
    const char* msg;
  };
  // Requests on a message the caller has no part in are all answered as if the message did not
  // exist, whereas a missing right to send or reply is named in the answer.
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
         // The class exists but is managed by zhao, so being a teacher is not enough to send to
         // it.
         m.sendMessage("14", otherClass, "", "1", "作业", "", "", "", "0", "", c.success(), c.failure());
       },
       "只能发送给自己的班级"},
      {"a teacher sends to a parent of another class", teacher,
       [&](HttpConnctionManager& m, Calls& c) {
         // No class is named here, only a parent whose child belongs to another teacher's class.
         // Addressing someone directly must not get round the class rule.
         m.sendMessage("14", "", zhou, "1", "作业", "", "", "", "0", "", c.success(), c.failure());
       },
       "只能发送给自己班级的家长"},
      {"a teacher opens another teacher's detail", zhao,
       [&](HttpConnctionManager& m, Calls& c) { m.getMessageDetailNew(id, "2", "14", c.success(), c.failure()); },
       "消息不存在"},
      {"a parent opens a message that reached another child", sun,
       [&](HttpConnctionManager& m, Calls& c) {
         // This parent did receive the message, but for the other child. The right to open it
         // hangs on the child that is asked for, not on the account alone.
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
  // The sign-in is repeated for each case, since the user changes from one line of the table to
  // the next and a request runs as whoever signed in last.
  for (const Case& c : cases) {
    signIn(c.user);
    kit::Json a = run(c.call);
    // A refusal is an ordinary answer with "ret" 1, which is why run can expect a success for it.
    EXPECT_EQ(a["ret"], 1) << c.name;
    EXPECT_EQ(a["msg"], c.msg) << c.name;
  }
  // Nothing above changed the message: the parent still has it, unread.
  signIn(parent);
  auto rows = parentList(hsmMonth(0), "1");
  ASSERT_TRUE(holds(rows, text));
  // The table tried deletes and a read mark on this message, so both its presence and its unread
  // flag are evidence that a refused request leaves no trace.
  for (const auto& r : rows) {
    if (r.messageContent == text) {
      EXPECT_EQ(r.readFlag, "0");
    }
  }
}

// One message has a copy in each family's mailbox and one in the sender's sent box. The test
// deletes a single copy and then looks at the others as their owners.
TEST_F(HomeSchoolMessagesTest, DeletesTouchOnlyTheCallersMailboxAndTimedMessagesWait) {
  const std::string text = sendHomework();
  signIn(parent);
  const std::string id = idOf(parentList(hsmMonth(0), "1"), text);
  ASSERT_FALSE(id.empty());
  // The type "1" names the received box, so only this parent's copy may go. The lists of sun and
  // of the teacher are read afterwards to show that theirs stayed.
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
  // The flag is collected over all rows, as the sent box also holds messages of earlier tests.
  for (const kit::Json& row : sentBox["data"]) inSentBox = inSentBox || row["messageContent"] == text;
  EXPECT_TRUE(inSentBox);

  // A message timed for next year reaches no one yet.
  std::time_t t = std::time(nullptr) + 400 * 24 * 3600;
  std::tm local{};
  localtime_r(&t, &local);
  // The text has 16 characters, as in "2030-01-31 08:05", and with its terminator fits the 20
  // bytes.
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
  // Both months are asked for: the one the message is timed for and the one it was written in. It
  // must appear in neither before its time.
  EXPECT_FALSE(holds(parentList(month, "1"), later));
  EXPECT_FALSE(holds(parentList(hsmMonth(0), "1"), later));
}

// Follows a notice through a vote. The list is asked for kinds "2,10" and the detail for kind "2",
// the one it was sent as.
TEST_F(HomeSchoolMessagesTest, NoticesCarryVotesCountedOncePerChild) {
  const std::string text = "周五春游 " + std::to_string(std::time(nullptr));
  kit::Json a = run([&](HttpConnctionManager& m, Calls& c) {
    // The vote options travel as a JSON text inside the field. Their ids, "A" and "B", are what
    // sendVote names later, and their order is the order of the decoded options.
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
  // Each call asks the server again, so the state before and after the vote comes from two
  // separate answers and not from one decoded copy.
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
  // The second vote names another option but the same child and is refused. Afterwards option "A"
  // must still have exactly one vote, from this parent.
  EXPECT_EQ(run([&](HttpConnctionManager& m, Calls& c) { m.sendVote(id, "B", "1", c.success(), c.failure()); })["ret"], 1);
  MessageDetailHomeAndSchoolDTO after = detail();
  EXPECT_EQ(after.voteStatus, "1");
  EXPECT_EQ(after.voteJson[0].voteNum, "1");
  ASSERT_EQ(after.voteJson[0].userList.size(), 1u);
  EXPECT_EQ(after.voteJson[0].userList[0].userId, parent);
  signIn(tourist);
  // A tourist is refused for being a tourist, before it matters that no child is named; the text
  // tells this refusal from that of a repeated vote.
  EXPECT_EQ(run([&](HttpConnctionManager& m, Calls& c) { m.sendVote(id, "A", "", c.success(), c.failure()); })["msg"],
            "游客不能进行此操作");
}

// Reads what the composer and home screens start from: the subjects, the groups a teacher may
// address and the newest homework of a child.
TEST_F(HomeSchoolMessagesTest, SubjectsGroupsAndTodaysMessage) {
  kit::Json subjects =
      run([&](HttpConnctionManager& m, Calls& c) { m.getSubjectList(c.success(), c.failure()); });
  ASSERT_GE(subjects["data"].size(), 3u);
  EXPECT_EQ(subjects["data"][0], kit::Json({{"id", "1"}, {"name", "语文"}}));

  kit::Json groups =
      run([&](HttpConnctionManager& m, Calls& c) { m.getHomeSchoolGroupInfo(c.success(), c.failure()); });
  // The flag is needed because the checks on class "1" sit inside the loop; without it a list that
  // lacked the class would pass with nothing checked.
  bool sawClassOne = false;
  for (const kit::Json& g : groups["groupList"]) {
    EXPECT_NE(g["group_id"], otherClass);  // not another teacher's class
    if (g["group_id"] == "1") {
      sawClassOne = true;
      EXPECT_EQ(g["group_name"], "一年级一班");
      ASSERT_GE(g["group_members"].size(), 1u);
      EXPECT_EQ(g["group_members"][0]["id"], parent);
      // The count is sent as text beside the members, so it is compared with the array's size
      // turned into text.
      EXPECT_EQ(g["group_members_count"], std::to_string(g["group_members"].size()));
    }
  }
  EXPECT_TRUE(sawClassOne);
  kit::Json office = run([&](HttpConnctionManager& m, Calls& c) { m.getOfficeGroupInfo(c.success(), c.failure()); });
  ASSERT_GE(office["groupList"].size(), 1u);
  EXPECT_EQ(office["groupList"][0]["group_type"], "2");

  const std::string text = sendHomework();
  signIn(parent);
  // Earlier tests can have sent homeworks to the same child today, so comparing the text shows
  // that the newest one is returned.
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
// A delivery list that tells the test how many rows its answer brought, also when
// nothing but its request holds it any more.
class HsmLeftDeliveryList : public ReadedDetailViewController {
 public:
  // The count lives outside the controller, in memory shared with the test, because the test reads
  // it when the controller may already be gone.
  explicit HsmLeftDeliveryList(std::shared_ptr<std::size_t> parsed) : m_parsed(std::move(parsed)) {}

 protected:
  // The base class has to parse first, as it fills the rows that are counted here.
  void parse(const kit::Json& answer) override {
    ReadedDetailViewController::parse(answer);
    *m_parsed = memberStateListArr.size();
  }

 private:
  std::shared_ptr<std::size_t> m_parsed;
};

TEST_F(HomeSchoolMessagesTest, TheStateListsShowChannelsRepliesAndCallOnlyPhoneNumbers) {
  const std::string text = sendHomework();
  signIn(parent);
  const std::string id = idOf(parentList(hsmMonth(0), "1"), text);
  ASSERT_FALSE(id.empty());
  // One of the two families replies before the teacher looks, so the reply list must show one row
  // of each state.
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
  // This list stands in no window, so nothing makes it appear by itself; the call stands in for
  // that and starts the load.
  delivery->viewWillAppear(false);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !delivery->memberStateListArr.empty(); }, 10.0));
  ASSERT_EQ(delivery->memberStateListArr.size(), 2U);
  EXPECT_EQ(delivery->memberStateListArr[0].webflag, "1");

  // A list left while its request runs still takes the answer.
  {
    auto parsed = std::make_shared<std::size_t>(0);
    std::weak_ptr<ReadedDetailViewController> left;
    {
      auto list = std::make_shared<HsmLeftDeliveryList>(parsed);
      list->dataMarkId = id;
      list->timeStr = sendTime;
      list->view();
      list->viewWillAppear(false);
      // Only a weak reference leaves the scope. The test's own strong reference ends with the
      // closing brace, so the list lives on just as long as something else holds it.
      left = list;
    }
    EXPECT_FALSE(left.expired());  // its request holds it
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return *parsed == 2; }, 10.0));
    // After the answer is taken in, the list has to go away. If it stayed, the request or one of
    // its callbacks would still be holding it.
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return left.expired(); }, 10.0));
  }

  auto replies = std::make_shared<RepliedDetailViewController>();
  replies->dataMarkId = id;
  auto window = std::make_shared<kit::Window>(kit::Screen::mainBounds());
  window->setRootViewController(replies);  // the text composer is presented over it
  window->makeKeyAndVisible();
  // Becoming the root of a visible window already lets the list appear, so this call asks a second
  // time. The test therefore waits for all requests to end before it touches the rows.
  replies->viewWillAppear(false);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !replies->memberStateListArr.empty(); }, 10.0));
  ASSERT_EQ(replies->memberStateListArr.size(), 2U);
  // Its loads over (it was asked twice) and their waiting views gone.
  ASSERT_TRUE(kit::testing::settleRequestsInFlight());
  driver.advance(1);
  auto& table = *replies->tableView();
  for (int i = 0; i < 2; ++i) {
    const MemberReadStateModel& r = replies->memberStateListArr[static_cast<std::size_t>(i)];
    auto cell = std::dynamic_pointer_cast<ReadAndReplyStateTableViewCell>(
        table.cellForRowAtIndexPath(kit::IndexPath::forRow(i, 0)));
    ASSERT_TRUE(cell);
    // The rows are told apart by user id, not by position, since the order of the families is not
    // part of what is checked.
    EXPECT_EQ(cell->currentStateLabel()->text(), r.userId == parent ? "已回" : "未回") << r.userId;
  }
  ASSERT_TRUE(driver.tapRow(replies->tableView(), kit::IndexPath::forRow(0, 0))) << hsmUnderFinger(replies->tableView(), kit::IndexPath::forRow(0, 0));
  // A tapped row doubles its height from 44 to 88 to make room for its two buttons, while the next
  // row stays closed.
  EXPECT_EQ(replies->heightForRowAtIndexPath(table, kit::IndexPath::forRow(0, 0)), 88);
  EXPECT_EQ(replies->heightForRowAtIndexPath(table, kit::IndexPath::forRow(1, 0)), 44);
  const MemberReadStateModel& row = replies->memberStateListArr[0];

  const std::string phone = row.phone;
  ASSERT_TRUE(memberstate::isDialable(phone)) << phone;
  // The opened URLs only pile up in the shared application object, so the test compares with the
  // size from before instead of expecting an empty list.
  const std::size_t opened = kit::Application::shared().openedURLs().size();
  auto strip = std::dynamic_pointer_cast<ReadAndReplyStateTableViewCell>(
      hsmShowRow(driver, replies->tableView(), kit::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(strip);
  ASSERT_TRUE(driver.tap(strip->callPhoneBtn())) << kit::testing::underFinger(strip->callPhoneBtn());
  // The URL is on record while the call sheet is still open. Cancelling the sheet below takes the
  // sheet away and leaves this record standing.
  ASSERT_EQ(kit::Application::shared().openedURLs().size(), opened + 1);
  EXPECT_EQ(kit::Application::shared().openedURLs().back(), "tel://" + phone);
  // The call sheet asks first, with the number.
  ASSERT_EQ(kit::AlertView::visibleAlerts().size(), 1U);
  EXPECT_EQ(kit::AlertView::visibleAlerts()[0]->title(), phone);
  EXPECT_TRUE(driver.tapAlertButton("取消"));
  ASSERT_TRUE(driver.tap(strip->sendSMSBtn())) << kit::testing::underFinger(strip->sendSMSBtn());
  auto composer = std::dynamic_pointer_cast<kit::MessageComposeViewController>(replies->presentedViewController());
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->recipients(), std::vector<std::string>{phone});
  // The composer is drawn and its "取消" leaves it.
  kit::UIDriver composerDriver;
  EXPECT_TRUE(composerDriver.findByText(kit::MessageComposeViewController::kTitle));
  ASSERT_TRUE(composerDriver.tap(composer->cancelButton()));
  // Leaving is animated on the manual clock, so the clock has to move through the transition
  // before the presenting screen has nothing over it.
  composerDriver.advance(kit::ViewController::kTransitionDuration);
  ASSERT_FALSE(replies->presentedViewController());

  // Families whose numbers are no phone numbers: their rows' buttons call and text no one.
  const std::vector<std::string> bad = {"12a", "", "1;2", "tel://1"};
  answerRepliesWithPhones(bad);
  auto strangers = std::make_shared<RepliedDetailViewController>();
  strangers->dataMarkId = id;
  // Setting the new root makes the second list appear and load, now from the fixed families
  // registered just above.
  window->setRootViewController(strangers);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return strangers->memberStateListArr.size() == bad.size(); }, 10.0));
  ASSERT_TRUE(kit::testing::settleRequestsInFlight());
  driver.advance(1);
  tapEveryCallAndText(strangers);
  // The one extra URL is that of the earlier call to a proper number; the four bad rows have added
  // none.
  EXPECT_EQ(kit::Application::shared().openedURLs().size(), opened + 1);
  EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());
  EXPECT_FALSE(strangers->presentedViewController());
  // The fixed reply list would otherwise go on answering for later users of this command table.
  standin::installMessageCommands(platform);
  // Emptying the window makes it let go of the last list, so the screen does not stay on show past
  // the test.
  window->setRootViewController(nullptr);
}

// "发消息" under a family's reply row opens the phone's text composer with its bar
// tinted black: "取消" is drawn black, and leaves it.
TEST_F(HomeSchoolMessagesTest, TheReplyListTextsAFamilyInABlackTintedComposer) {
  const std::string text = sendHomework();
  signIn(parent);
  const std::string id = idOf(parentList(hsmMonth(0), "1"), text);
  ASSERT_FALSE(id.empty());
  signIn(teacher);
  auto replies = std::make_shared<RepliedDetailViewController>();
  replies->dataMarkId = id;
  auto window = std::make_shared<kit::Window>(kit::Screen::mainBounds());
  window->setRootViewController(replies);
  window->makeKeyAndVisible();
  kit::UIDriver driver;
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !replies->memberStateListArr.empty(); }, 10.0));
  driver.advance(1);
  int row = -1;
  // There is no early exit, so the last family with a dialable number is taken. With none, the row
  // stays at -1 and the assertion says what was missing.
  for (std::size_t i = 0; i < replies->memberStateListArr.size(); ++i) {
    if (memberstate::isDialable(replies->memberStateListArr[i].phone)) row = static_cast<int>(i);
  }
  ASSERT_GE(row, 0) << "a family with a phone number";
  ASSERT_TRUE(driver.tapRow(replies->tableView(), kit::IndexPath::forRow(row, 0))) << hsmUnderFinger(replies->tableView(), kit::IndexPath::forRow(row, 0));
  // The tapped row has to be laid out open before its button can be found by its text.
  driver.settle();
  auto strip = driver.findByText("发消息");
  ASSERT_TRUE(strip);
  ASSERT_TRUE(driver.tap(strip)) << kit::testing::underFinger(strip);
  driver.advance(kit::ViewController::kTransitionDuration);
  auto composer = std::dynamic_pointer_cast<kit::MessageComposeViewController>(replies->presentedViewController());
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->navigationBarTintColor(), kit::Color::black());
  auto cancel = composer->cancelButton();
  ASSERT_TRUE(cancel);
  auto shown = driver.findByText(kit::MessageComposeViewController::kCancelTitle);
  ASSERT_TRUE(shown) << "drawn";
  // The search by text may return the label inside the button or the button itself, so both count
  // as the drawn "取消".
  EXPECT_TRUE(shown == cancel || shown->isDescendantOf(cancel.get()));
  // The tint is set on the composer's bar, and this checks that it reaches the button's title as
  // well.
  EXPECT_EQ(cancel->titleColor(), kit::Color::black());
  ASSERT_TRUE(driver.tap(cancel)) << kit::testing::underFinger(cancel);
  driver.advance(kit::ViewController::kTransitionDuration);
  EXPECT_FALSE(replies->presentedViewController());
  window->setRootViewController(nullptr);
}

}  // namespace
}  // namespace hl::catalogue_test

// The teacher's mailboxes and details over the stand-in.
#include "kit/ui/NavigationController.h"
#include "messages/CommentDetailTableViewCell.h"
#include "messages/HomeworkListViewController.h"
#include "messages/NotificationDetailViewController.h"
#include "messages/NotificationListViewController.h"
#include "messages/OfficeMessageDetailViewController.h"
#include "messages/OfficeMessageListViewController.h"
#include "messages/SendOfficeMessageViewController.h"

namespace hl::catalogue_test {
namespace {

// A mailbox that counts its finished loads: the tests wait on the list's own answers.
template <class Mailbox>
class CountedMailbox : public Mailbox {
 public:
  using Mailbox::Mailbox;
  // Loads that bring no rows are counted too: a page answered with status 500 and an answer for a
  // month already left both raise the count, and the tests use this to know that such an answer
  // has been dealt with.
  void reloadDeals() override {
    ++loads;
    Mailbox::reloadDeals();
  }
  // A running total since the mailbox was made. Nothing sets it back, so each wait names the total
  // it expects and not the number of further loads.
  int loads = 0;
};

// Puts mailboxes on a visible window and works them by finger. The user type is stored under a key
// that ends in the account name, so the account set here also decides which type the screens find;
// the parent fixture overwrites the same key.
class TeacherMailboxTest : public HomeSchoolMessagesTest {
 protected:
  void SetUp() override {
    HomeSchoolMessagesTest::SetUp();
    kit::UserDefaults::standard().setString("account", "mailbox-teacher");
    kit::UserDefaults::standard().setString("KEY_CURRENT_USER_TYPE_mailbox-teacher", "1");
    window = std::make_shared<kit::Window>(kit::Screen::mainBounds());
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    window->setRootViewController(nullptr);
    kit::UserDefaults::standard().removeObjectForKey("KEY_CURRENT_USER_TYPE_mailbox-teacher");
    HomeSchoolMessagesTest::TearDown();
  }

  // Shows `screen` in a navigation controller of the key window.
  std::shared_ptr<kit::NavigationController> show(const std::shared_ptr<kit::ViewController>& screen) {
    // Returns the navigation controller because the tests find the next screen as its top
    // controller. Calling show again replaces the earlier stack on the same window.
    auto navigation = std::make_shared<kit::NavigationController>(screen);
    navigation->setNavigationBarHidden(true);  // the screens draw their own bars
    window->setRootViewController(navigation);
    screen->view();
    driver.settle();
    return navigation;
  }

  // A finger drags the list up past its last row and lets go: its footer asks for the
  // next page. A tip of the last answer goes first.
  void pullUp(const std::shared_ptr<kit::TableView>& table) {
    driver.advance(1.5);
    // The furthest normal offset, or zero when the rows do not fill the table. With 1000 points of
    // content in a table of 400, the list rests at 600, and the drag goes past that by the
    // footer's height and 10 more.
    const double end = std::max(0.0, table->contentSize().height - table->bounds().height());
    ASSERT_TRUE(driver.scrollTo(table, {0, end + kit::RefreshBaseView::kHeight + 10}));
  }
  // A finger pulls the list down from its top past the header and lets go: the list
  // is asked for again from its first page.
  void pullDown(const std::shared_ptr<kit::TableView>& table) {
    driver.advance(1.5);
    // A header can be pulled out only from the top, so a list that was scrolled down is brought
    // back there first.
    if (table->contentOffset().y != 0) {
      ASSERT_TRUE(driver.scrollTo(table, {0, 0}));
    }
    ASSERT_TRUE(driver.scrollTo(table, {0, -(kit::RefreshBaseView::kHeight + 10)}));
  }

  template <class Mailbox>
  bool waitLoads(const Mailbox& box, int loads) {
    // Compares with "at least", so a load that finished before the wait began still counts. After
    // ten seconds it returns false and the caller's assertion reports the step.
    return kit::RunLoop::main().runUntil([&] { return box.loads >= loads; }, 10.0);
  }

  // The "page" of each list request received, in order.
  std::vector<std::string> listPages(const char* command) {
    // A request without a page is recorded as "?", which keeps the number of requests right and
    // makes the missing field visible in a failed comparison.
    std::vector<std::string> pages;
    for (const auto& r : platform.received()) {
      if (r.command == command) pages.push_back(r.field("page").value_or("?"));
    }
    return pages;
  }

  // Returns an index that is good only until the next load; the tests look the row up again after
  // each refresh. A missing text gives -1.
  static int rowOf(const std::vector<HomeworkListOutboxListDTO>& rows, const std::string& text) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].messageContent == text) return static_cast<int>(i);
    }
    return -1;
  }

  std::shared_ptr<kit::Window> window;
  // Hides the base fixture's driver of the same name. The gestures of this class use this one,
  // while helpers inherited from the base, such as tapEveryCallAndText, go on using the base's.
  kit::UIDriver driver;
};

// One notice is followed through mailbox, detail, delivery list and reply list. Its two families
// are given different channels and only one of them reads and replies, so each count on the
// screens has a distinct expected value.
TEST_F(TeacherMailboxTest, ANoticeFromMailboxToDetailToTheStateLists) {
  // A notice with three vote options, five pictures and a voice note to class 1 and
  // to 孙家长, whose family is reached by SMS only.
  std::vector<std::string> pictures;
  for (int i = 0; i < 5; ++i) {
    // Each picture ends in its own number, so the five uploads differ in content. The space after
    // the last hex escape also ends that escape.
    const std::string bytes = "\xFF\xD8\xFF\xE0 picture " + std::to_string(i);
    kit::Json a = run([&](HttpConnctionManager& m, Calls& c) { m.sendMessageAttachment(bytes, c.success(), c.failure()); });
    pictures.push_back(a.value("path", ""));
  }
  const std::vector<std::uint8_t> note = hsmVoiceNote(kit::paths::join(kit::paths::tmp(), "hsm-note.spx"));
  ASSERT_FALSE(note.empty());
  std::size_t noteSamples = 0;
  // The expected length of playback is found by decoding the note itself. The decoder hands out
  // bytes, and two bytes make one sample.
  Decapsulator::decodeVoiceData(note, [&](const std::uint8_t*, std::size_t bytes) { noteSamples += bytes / 2; });
  ASSERT_GT(noteSamples, 8000u);  // over a second of speech
  kit::Json v = run([&](HttpConnctionManager& m, Calls& c) {
    m.sendVoiceMessageAttachment(std::string(note.begin(), note.end()), c.success(), c.failure());
  });
  const std::string voicePath = v.value("path", "");
  std::string picUrls;
  for (const auto& p : pictures) picUrls += (picUrls.empty() ? "" : ",") + p;
  const std::string text = "家长会通知 " + std::to_string(std::time(nullptr));
  kit::Json sent = run([&](HttpConnctionManager& m, Calls& c) {
    // Class "1" and sun are both addressed, which makes the two families that the channel counts
    // and "回复(1/2)" below refer to.
    m.sendMessage("2", "1", sun, "", text, picUrls, voicePath, "", "7",
                  R"([{"content":"参加","id":"A"},{"content":"不参加","id":"B"},{"content":"待定","id":"C"}])",
                  c.success(), c.failure());
  });
  ASSERT_EQ(sent["ret"], 0) << sent.dump();
  // The three flags stand for app, SMS and phone, in the order the detail shows its channels. Only
  // sun's family is changed; it is put back on the defaults at the end of the test.
  standin::messages::setFamilyChannels(platform.store(), sun, {false, true, false});
  signIn(parent);
  kit::Json parentRows = run([&](HttpConnctionManager& m, Calls& c) {
    m.getParentMessageList(hsmMonth(0), "1", "1", "", "2,10", "1", "10", c.success(), c.failure());
  });
  std::string id;
  for (const kit::Json& row : parentRows["data"]) {
    if (row["messageContent"] == text) id = row["id"];
  }
  ASSERT_FALSE(id.empty());
  // Reading and replying happen as the parent, before the teacher opens anything, so the detail's
  // first load already carries both.
  run([&](HttpConnctionManager& m, Calls& c) { m.messageRead(id, "1", c.success(), c.failure()); });
  run([&](HttpConnctionManager& m, Calls& c) { m.messageReplied(id, "1", c.success(), c.failure()); });
  signIn(teacher);

  // The mailbox: the row this month, none five months back.
  auto mailbox = std::make_shared<CountedMailbox<NotificationListViewController>>();
  auto navigation = show(mailbox);
  ASSERT_TRUE(waitLoads(*mailbox, 1));
  const int row = rowOf(mailbox->homeworkListArr, text);
  ASSERT_GE(row, 0);
  EXPECT_EQ(mailbox->title(), "通知");
  for (int back = 1; back <= 5; ++back) {
    ASSERT_TRUE(driver.tap(mailbox->changeMonthView->previousMonthBtn())) << back;
    // Each month step brings one load. The first load happened on opening, so stepping back once
    // waits for 2 and five times for 6; the way forward then runs from 7 to 11.
    ASSERT_TRUE(waitLoads(*mailbox, 1 + back));
    EXPECT_EQ(mailbox->currentSelectDate, hsmMonth(back));
  }
  // Five months back is the furthest the bar goes, and at that end its button disappears. The same
  // holds for the current month at the other end.
  EXPECT_TRUE(mailbox->changeMonthView->previousMonthBtn()->isHidden());
  EXPECT_EQ(rowOf(mailbox->homeworkListArr, text), -1);
  for (int forward = 1; forward <= 5; ++forward) {
    ASSERT_TRUE(driver.tap(mailbox->changeMonthView->nextMonthBtn())) << forward;
    ASSERT_TRUE(waitLoads(*mailbox, 6 + forward));
  }
  EXPECT_EQ(mailbox->currentSelectDate, hsmMonth(0));
  EXPECT_TRUE(mailbox->changeMonthView->nextMonthBtn()->isHidden());
  // The list was filled anew on the way back, so the row is looked up again and the earlier index
  // is not reused.
  const int again = rowOf(mailbox->homeworkListArr, text);
  ASSERT_GE(again, 0);

  // The row opens the detail, loaded once. (Sign-in makes the voice folder.)
  std::error_code made;
  std::filesystem::create_directories(LocalImageHelper::getStoredFilePath(false), made);
  ASSERT_TRUE(driver.tapRow(mailbox->tableView(), kit::IndexPath::forRow(again, 0))) << hsmUnderFinger(mailbox->tableView(), kit::IndexPath::forRow(again, 0));
  auto detail = std::dynamic_pointer_cast<NotificationDetailViewController>(navigation->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->smsMessageType(), "2");  // the row's kind
  detail->viewWillAppear(false);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return detail->messageDetailHomeAndSchoolDto() != nullptr; }, 10.0));
  auto& table = *detail->tableView();
  // Asks the detail for the cell directly and not the table, so a row can be checked wherever the
  // list is scrolled. A cell of another type comes back as null.
  auto cellAt = [&](int section, int r) {
    return std::dynamic_pointer_cast<CommentDetailTableViewCell>(
        detail->cellForRowAtIndexPath(table, kit::IndexPath::forRow(r, section)));
  };
  auto header = cellAt(0, 0);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->sendPersonLabel()->text(), "收件人:一年级一班,孙家长");
  EXPECT_EQ(detail->heightForRowAtIndexPath(table, kit::IndexPath::forRow(0, 0)), 60);
  auto channels = cellAt(1, 0);
  ASSERT_EQ(channels->channelViews().size(), 3U);
  const char* counts[] = {"1", "1", "0"};  // the app, SMS, phone
  for (std::size_t i = 0; i < 3; ++i) {
    // The count is expected in the last subview of each channel's view, so the order in which the
    // cell adds its subviews matters here.
    auto label = std::dynamic_pointer_cast<kit::Label>(channels->channelViews()[i]->subviews().back());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), counts[i]) << i;
  }
  auto replies = cellAt(1, 1);
  EXPECT_EQ(replies->sendPersonLabel()->text(), "回复(1/2)");
  ASSERT_EQ(detail->numberOfRowsInSection(table, 2), 3);
  // Vote options are numbered from 1 on screen: row 2 of the section is the third option and reads
  // "3,待定".
  EXPECT_EQ(cellAt(2, 2)->sendPersonLabel()->text(), "3,待定");
  EXPECT_EQ(detail->heightForHeaderInSection(table, 2), 40);
  EXPECT_EQ(detail->numberOfRowsInSection(table, 5), 5);
  EXPECT_EQ(detail->heightForRowAtIndexPath(table, kit::IndexPath::forRow(4, 5)), 100);
  EXPECT_EQ(detail->heightForRowAtIndexPath(table, kit::IndexPath::forRow(0, 4)), 44);

  // The voice row is laid out on each reload and fetches the note once.
  std::shared_ptr<kit::TableViewCell> voice;
  // The same cell object must come back after each reload. A new cell would have to fetch the
  // voice again, which the count of requests further down would show.
  for (int reload = 0; reload < 3; ++reload) {
    table.reloadData();
    auto cell = hsmShowRow(driver, detail->tableView(), kit::IndexPath::forRow(0, 4));
    ASSERT_TRUE(cell) << reload;
    if (voice) {
      EXPECT_EQ(cell, voice);
    }
    voice = cell;
  }
  auto voiceCell = std::dynamic_pointer_cast<HomeworkTableViewCell>(voice);
  ASSERT_TRUE(voiceCell);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return voiceCell->playAudioBtn()->path().has_value(); }, 10.0));
  EXPECT_EQ(Decapsulator::readVoiceFile(*voiceCell->playAudioBtn()->path()), note);
  // A tap plays it to the file device: every decoded sample, no more.
  EXPECT_EQ(hsmPlayToFile(driver, voiceCell->playAudioBtn()), noteSamples);
  // Cuts out the text between "id=" and the first "&". For "f?id=abc&x=1" the two are found at 2
  // and 8, so the token starts at 5, is 8 - 2 - 3 = 3 characters long and reads "abc".
  const std::string voiceToken = voicePath.substr(voicePath.find("id=") + 3, voicePath.find('&') - voicePath.find("id=") - 3);
  int voiceFetches = 0;
  for (const auto& r : platform.received()) voiceFetches += r.field("id") == voiceToken ? 1 : 0;
  EXPECT_EQ(voiceFetches, 1);

  // Coming back does not ask again.
  const auto detailAsks = [&] {
    int n = 0;
    for (const auto& r : platform.received()) n += r.command == "getMessageDetailNew" ? 1 : 0;
    return n;
  };
  const int asked = detailAsks();
  detail->viewWillAppear(false);
  // The condition is never met, so this just runs the loop for a moment. A request wrongly started
  // by the second appearance gets the time to arrive before the count is compared.
  kit::RunLoop::main().runUntil([] { return false; }, 0.05);
  EXPECT_EQ(detailAsks(), asked);

  // "发送方式": the channels of each family.
  ASSERT_TRUE(driver.tapRow(detail->tableView(), kit::IndexPath::forRow(0, 1))) << hsmUnderFinger(detail->tableView(), kit::IndexPath::forRow(0, 1));
  auto delivery = std::dynamic_pointer_cast<ReadedDetailViewController>(navigation->topViewController());
  ASSERT_TRUE(delivery);
  delivery->viewWillAppear(false);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return delivery->memberStateListArr.size() == 2; }, 10.0));
  for (const auto& family : delivery->memberStateListArr) {
    // The two families must show opposite flags: sun only SMS, the other only the app, and neither
    // the phone.
    const bool smsOnly = family.userId == sun;
    EXPECT_EQ(family.webflag, smsOnly ? "0" : "1") << family.userId;
    EXPECT_EQ(family.smsflag, smsOnly ? "1" : "0") << family.userId;
    EXPECT_EQ(family.phoneflag, "0") << family.userId;
  }
  // Back to the detail by the list's back button, once its loads are over.
  ASSERT_TRUE(kit::testing::settleRequestsInFlight());
  driver.advance(1.0);
  ASSERT_TRUE(driver.tap(delivery->backBtn())) << kit::testing::underFinger(delivery->backBtn());
  driver.advance(kit::ViewController::kTransitionDuration);

  // "回复": who replied; texting and calling only plain phone numbers.
  ASSERT_TRUE(kit::testing::settleRequestsInFlight());
  driver.advance(1.0);
  ASSERT_TRUE(driver.tapRow(detail->tableView(), kit::IndexPath::forRow(1, 1))) << hsmUnderFinger(detail->tableView(), kit::IndexPath::forRow(1, 1));
  auto replyList = std::dynamic_pointer_cast<RepliedDetailViewController>(navigation->topViewController());
  ASSERT_TRUE(replyList);
  replyList->viewWillAppear(false);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return replyList->memberStateListArr.size() == 2; }, 10.0));
  ASSERT_TRUE(kit::testing::settleRequestsInFlight());
  driver.advance(1.0);  // the list's waiting views go
  std::string parentPhone;
  for (int i = 0; i < 2; ++i) {
    const MemberReadStateModel& r = replyList->memberStateListArr[static_cast<std::size_t>(i)];
    auto cell = std::dynamic_pointer_cast<ReadAndReplyStateTableViewCell>(
        replyList->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(i, 0)));
    ASSERT_TRUE(cell) << i;
    EXPECT_EQ(cell->currentStateLabel()->text(), r.userId == parent ? "已回" : "未回") << r.userId;
    if (r.userId == parent) parentPhone = r.phone;
  }
  ASSERT_TRUE(memberstate::isDialable(parentPhone)) << parentPhone;
  // Taken before the one permitted call, so that the check at the end can demand exactly one more
  // URL, with nothing added by the undialable number.
  const std::size_t opened = kit::Application::shared().openedURLs().size();
  driver.advance(1);
  int parentRow = -1;
  // The tap needs the parent's position in the list, which depends on the server's order and so is
  // searched by user id.
  for (std::size_t i = 0; i < replyList->memberStateListArr.size(); ++i) {
    if (replyList->memberStateListArr[i].userId == parent) parentRow = static_cast<int>(i);
  }
  ASSERT_TRUE(driver.tapRow(replyList->tableView(), kit::IndexPath::forRow(parentRow, 0))) << hsmUnderFinger(replyList->tableView(), kit::IndexPath::forRow(parentRow, 0));
  auto parentCell = std::dynamic_pointer_cast<ReadAndReplyStateTableViewCell>(
      hsmShowRow(driver, replyList->tableView(), kit::IndexPath::forRow(parentRow, 0)));
  ASSERT_TRUE(parentCell);
  ASSERT_TRUE(driver.tap(parentCell->callPhoneBtn())) << kit::testing::underFinger(parentCell->callPhoneBtn());
  EXPECT_EQ(kit::Application::shared().openedURLs().back(), "tel://" + parentPhone);
  ASSERT_TRUE(driver.tapAlertButton("取消"));
  ASSERT_TRUE(driver.tap(parentCell->sendSMSBtn())) << kit::testing::underFinger(parentCell->sendSMSBtn());
  // The composer is presented by the navigation controller that holds the list.
  auto composer = std::dynamic_pointer_cast<kit::MessageComposeViewController>(navigation->presentedViewController());
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->recipients(), std::vector<std::string>{parentPhone});
  driver.advance(kit::ViewController::kTransitionDuration);
  ASSERT_TRUE(driver.tap(composer->cancelButton())) << kit::testing::underFinger(composer->cancelButton());
  driver.advance(kit::ViewController::kTransitionDuration);
  ASSERT_FALSE(navigation->presentedViewController());
  // A reply list whose family's number is no phone number: its buttons call and text
  // no one.
  ASSERT_TRUE(kit::testing::settleRequestsInFlight());
  // The fixed answer is installed only after all running requests have ended, so that it reaches
  // just the list pushed next.
  answerRepliesWithPhones({"12a"});
  auto strangers = std::make_shared<RepliedDetailViewController>();
  strangers->dataMarkId = id;
  navigation->pushViewController(strangers, false);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return strangers->memberStateListArr.size() == 1; }, 10.0));
  ASSERT_TRUE(kit::testing::settleRequestsInFlight());
  driver.advance(1);
  tapEveryCallAndText(strangers);
  EXPECT_EQ(kit::Application::shared().openedURLs().size(), opened + 1);
  EXPECT_FALSE(navigation->presentedViewController());
  standin::installMessageCommands(platform);
  // The channels are kept in the shared store and are not part of the command table, so installing
  // the commands again would not restore them; the default value does.
  standin::messages::setFamilyChannels(platform.store(), sun, {});
}

// Checks two things that go wrong easily when answers and rows drift apart: which page is asked
// next after a failed or empty one, and which message goes when a delete is answered late.
TEST_F(TeacherMailboxTest, PagesAskAMissedPageAgainAndDeletesFollowTheMessage) {
  // A teacher of its own with 23 homeworks this month.
  namespace dir = standin::directory;
  standin::StandinStore& store = platform.store();
  // Gives an eleven-digit account whose last four digits run from 1000 to 9999. If the time leaves
  // 234 after division by 9000, the account is "13900001234". The page sizes below need a teacher
  // with no other homeworks.
  const std::string account = "1390000" + std::to_string(1000 + std::time(nullptr) % 9000);
  if (!dir::userByAccount(store, account)) dir::createUser(store, account, "x", dir::kTeacherType, "钱老师");
  const std::string qian = dir::userByAccount(store, account)->value("userId", "");
  std::vector<std::string> ids;
  // The messages are put straight into the store, without recipients, as only the sent box is
  // looked at. With ten to a page, 23 of them fill two pages and leave 3 for the third.
  for (int i = 0; i < 23; ++i) {
    standin::messages::Outgoing m;
    m.kind = "14";
    m.senderId = qian;
    m.content = "作业 " + std::to_string(i);
    ids.push_back(standin::messages::deliver(store, m));
  }
  signIn(qian);
  // Forgets the requests made so far, so that the list of pages checked below starts with this
  // mailbox's first one.
  platform.clearReceived();

  auto mailbox = std::make_shared<CountedMailbox<HomeworkListViewController>>();
  show(mailbox);
  ASSERT_TRUE(waitLoads(*mailbox, 1));
  EXPECT_EQ(mailbox->homeworkListArr.size(), 10U);

  // Page 2 fails once; the next pull-up asks page 2 again.
  platform.registerCommand(standin::Service::Terminal, "getMessageList", [](const standin::CommandRequest&) {
    return standin::Reply::raw("down", "text/plain", 500);
  });
  pullUp(mailbox->tableView());
  ASSERT_TRUE(waitLoads(*mailbox, 2));
  // The failed page ends its load but must leave the ten rows already shown untouched.
  EXPECT_EQ(mailbox->homeworkListArr.size(), 10U);
  standin::installMessageCommands(platform);
  pullUp(mailbox->tableView());
  ASSERT_TRUE(waitLoads(*mailbox, 3));
  EXPECT_EQ(mailbox->homeworkListArr.size(), 20U);
  pullUp(mailbox->tableView());
  ASSERT_TRUE(waitLoads(*mailbox, 4));
  EXPECT_EQ(mailbox->homeworkListArr.size(), 23U);
  pullUp(mailbox->tableView());
  ASSERT_TRUE(waitLoads(*mailbox, 5));
  EXPECT_EQ(mailbox->homeworkListArr.size(), 23U);
  // Page 4 is past the end: the list stays at page 3, and the next pull-up asks page 4
  // again rather than page 5.
  EXPECT_EQ(mailbox->currentPage, 3);
  pullUp(mailbox->tableView());
  ASSERT_TRUE(waitLoads(*mailbox, 6));
  EXPECT_EQ(mailbox->homeworkListArr.size(), 23U);
  EXPECT_EQ(mailbox->currentPage, 3);
  // In order: the first page, page 2 refused, page 2 again, page 3, and page 4 twice, since an
  // empty page does not move the list on.
  EXPECT_EQ(listPages("getMessageList"), (std::vector<std::string>{"1", "2", "2", "3", "4", "4"}));

  // A delete answered after a refresh that moved the rows removes its own message.
  const std::string doomed = mailbox->homeworkListArr[1].dataMarkId.value_or("");
  const std::string firstBefore = mailbox->homeworkListArr[0].dataMarkId.value_or("");
  // The delete is kept waiting at the server, which opens the gap in which the rows can move.
  platform.holdRequests([](const standin::ReceivedRequest& r) { return r.command == "deleteMessage"; });
  driver.advance(1.0);  // the tip of the page past the end leaves the list to the finger
  ASSERT_TRUE(driver.deleteRow(mailbox->tableView(), kit::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(platform.waitForHeld(1));
  standin::messages::Outgoing newer;
  newer.kind = "14";
  newer.senderId = qian;
  newer.content = "新作业";
  const std::string newest = standin::messages::deliver(store, newer);  // the newest sorts first
  pullDown(mailbox->tableView());
  ASSERT_TRUE(waitLoads(*mailbox, 7));
  ASSERT_EQ(mailbox->homeworkListArr.size(), 10U);
  ASSERT_EQ(mailbox->homeworkListArr[0].dataMarkId, newest);
  // The new message has pushed each row down by one: the doomed message went from row 1 to row 2,
  // and the former first row now stands where the finger deleted.
  ASSERT_EQ(mailbox->homeworkListArr[2].dataMarkId, doomed);
  // The filter is cleared before the waiting request is let go, so nothing further is held back.
  platform.holdRequests({});
  platform.releaseAllHeld();
  // The refresh went back to a single page of ten, and the late answer takes one row from it.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return mailbox->homeworkListArr.size() == 9; }, 10.0));
  EXPECT_EQ(mailbox->homeworkListArr[0].dataMarkId, newest);
  EXPECT_EQ(mailbox->homeworkListArr[1].dataMarkId, firstBefore);
  for (const auto& r : mailbox->homeworkListArr) EXPECT_NE(r.dataMarkId, doomed);
  // On the server the message is only marked as deleted for its sender; its row stays in the
  // table, so the flag is checked and not the absence of the row.
  auto rows = store.query("SELECT senderDeleted FROM standin_hs_messages WHERE id = ?", {doomed});
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(standin::directory::text(rows[0], "senderDeleted"), "1");
}

TEST_F(TeacherMailboxTest, AnAnswerForAMonthLeftSinceChangesNoRows) {
  const std::string text = sendHomework();
  auto mailbox = std::make_shared<CountedMailbox<HomeworkListViewController>>();
  show(mailbox);
  ASSERT_TRUE(waitLoads(*mailbox, 1));
  ASSERT_GE(rowOf(mailbox->homeworkListArr, text), 0);
  const std::string lastMonth = hsmMonth(1);
  // Only the list request for last month is held; the current month's request must pass, or the
  // mailbox could not get ahead of the late answer. The month is copied into the filter.
  platform.holdRequests([lastMonth](const standin::ReceivedRequest& r) {
    return r.command == "getMessageList" && r.field("time") == lastMonth;
  });
  ASSERT_TRUE(driver.tap(mailbox->changeMonthView->previousMonthBtn())) << kit::testing::underFinger(mailbox->changeMonthView->previousMonthBtn());
  // Waiting until the request is held makes sure that it was sent before the finger goes on to the
  // next month.
  ASSERT_TRUE(platform.waitForHeld(1));
  driver.advance(1.0);  // its waiting view goes by itself
  ASSERT_TRUE(driver.tap(mailbox->changeMonthView->nextMonthBtn())) << kit::testing::underFinger(mailbox->changeMonthView->nextMonthBtn());
  ASSERT_TRUE(waitLoads(*mailbox, 2));
  ASSERT_GE(rowOf(mailbox->homeworkListArr, text), 0);
  platform.holdRequests({});
  platform.releaseAllHeld();
  // The late answer raises the count although its rows are dropped. Waiting for it matters:
  // without it the checks below could run before the answer came and prove nothing.
  ASSERT_TRUE(waitLoads(*mailbox, 3));  // last month's answer, late
  EXPECT_GE(rowOf(mailbox->homeworkListArr, text), 0);
  EXPECT_EQ(mailbox->currentSelectDate, hsmMonth(0));
}

TEST_F(TeacherMailboxTest, TheOfficeMailboxSwitchesBoxesAndAReceivedMessageIsAnswered) {
  // Delivered straight into the store from zhao to the teacher alone, so it belongs to the
  // teacher's received box and must be missing from the sent box.
  standin::messages::Outgoing office;
  office.kind = "1";
  office.senderId = zhao;
  office.userIds = {teacher};
  office.content = "请到办公室开会 " + std::to_string(std::time(nullptr));
  const std::string id = standin::messages::deliver(platform.store(), office);
  signIn(teacher);
  platform.clearReceived();

  auto mailbox = std::make_shared<CountedMailbox<OfficeMessageListViewController>>();
  auto navigation = show(mailbox);
  ASSERT_TRUE(waitLoads(*mailbox, 1));
  EXPECT_EQ(rowOf(mailbox->homeworkListArr, office.content), -1);  // the sent box first
  // The mailbox uses the two buttons of a shared bottom bar as its box switch: callPhoneBtn shows
  // the received box, replyBtn the sent one.
  ASSERT_TRUE(driver.tap(mailbox->bottomView()->callPhoneBtn())) << kit::testing::underFinger(mailbox->bottomView()->callPhoneBtn());
  ASSERT_TRUE(waitLoads(*mailbox, 2));
  EXPECT_TRUE(mailbox->bottomView()->callPhoneBtn()->isSelected());
  const int row = rowOf(mailbox->homeworkListArr, office.content);
  ASSERT_GE(row, 0);
  std::vector<std::string> types;
  for (const auto& r : platform.received()) {
    // Joins the box type and the page into one short text: "21" is the sent box, page 1, and "11"
    // the received box, page 1. Switching boxes must start again at the first page.
    if (r.command == "getOfficeMessageList") types.push_back(r.field("type").value_or("") + r.field("page").value_or(""));
  }
  EXPECT_EQ(types, (std::vector<std::string>{"21", "11"}));

  ASSERT_TRUE(driver.tapRow(mailbox->tableView(), kit::IndexPath::forRow(row, 0))) << hsmUnderFinger(mailbox->tableView(), kit::IndexPath::forRow(row, 0));
  auto detail = std::dynamic_pointer_cast<OfficeMessageDetailViewController>(navigation->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_TRUE(detail->isShowBottomView());
  detail->viewWillAppear(false);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return detail->messageDetailHomeAndSchoolDto() != nullptr; }, 10.0));
  auto header = std::dynamic_pointer_cast<CommentDetailTableViewCell>(
      detail->cellForRowAtIndexPath(*detail->tableView(), kit::IndexPath::forRow(0, 0)));
  EXPECT_EQ(header->sendPersonLabel()->text(), "发件人:赵老师");
  EXPECT_EQ(detail->bottomView()->replyBtn()->title(), "回复");
  ASSERT_TRUE(driver.tap(detail->bottomView()->replyBtn())) << kit::testing::underFinger(detail->bottomView()->replyBtn());
  auto composer = std::dynamic_pointer_cast<SendOfficeMessageViewController>(navigation->topViewController());
  ASSERT_TRUE(composer);
  // The reply screen takes recipient, name and message id from the detail, and it offers no list
  // for choosing someone else.
  EXPECT_EQ(composer->userIdsStr, zhao);
  EXPECT_EQ(composer->recipientPerson, "赵老师");
  EXPECT_EQ(composer->messageId, id);
  EXPECT_FALSE(composer->isShowRecipientList);
  driver.advance(kit::ViewController::kTransitionDuration);  // the push ends first
  navigation->popViewController(false);
  driver.advance(kit::ViewController::kTransitionDuration);  // the push ends first
  navigation->popViewController(false);

  // Going back to the sent box loads it anew, and the received message must not remain in the rows
  // from the box shown before.
  ASSERT_TRUE(driver.tap(mailbox->bottomView()->replyBtn())) << kit::testing::underFinger(mailbox->bottomView()->replyBtn());
  ASSERT_TRUE(waitLoads(*mailbox, 3));
  EXPECT_TRUE(mailbox->bottomView()->replyBtn()->isSelected());
  EXPECT_EQ(rowOf(mailbox->homeworkListArr, office.content), -1);
}

// The parent's mailboxes and details over the stand-in.
}  // namespace
}  // namespace hl::catalogue_test

#include "chat/ADTChatMessage.h"
#include "chat/ChatMainViewController.h"
#include "kit/services/NetworkActivityIndicatorManager.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/ProgressHUD.h"
#include "messages/PHomeworkDetailViewController.h"
#include "messages/PHomeworkListViewController.h"
#include "messages/PNotificationDetailViewController.h"
#include "ui/DetailImageViewController.h"
#include "votes/ParentVoteViewController.h"

namespace hl::catalogue_test {
namespace {

// The same window and gestures with the account turned into a parent's. The parent screens also
// depend on the chosen child, kept in the user defaults, so tests set it before the list or detail
// makes its request.
class ParentMailboxTest : public TeacherMailboxTest {
 protected:
  void SetUp() override {
    TeacherMailboxTest::SetUp();
    // This has to come after the base set-up, which writes the teacher's type under the same key.
    kit::UserDefaults::standard().setString("KEY_CURRENT_USER_TYPE_mailbox-teacher", "2");
  }
  void TearDown() override {
    // The chosen child would otherwise stay in the defaults and be sent along by the next test's
    // requests.
    kit::UserDefaults::standard().removeObjectForKey("KEY_CURRENT_CHILERENID");
    kit::AlertView::removeAll();
    TeacherMailboxTest::TearDown();
  }
  static void setChild(const std::string& child) {
    kit::UserDefaults::standard().setString("KEY_CURRENT_CHILERENID", child);
  }
  // Counts requests by command, and by message as well when `id` is given; an empty `id` matches
  // each of them.
  int received(const char* command, const std::string& id = "") {
    int n = 0;
    for (const auto& r : platform.received()) {
      // The whole condition is evaluated before the "?", so a request adds 1 only when both the
      // command and the id fit.
      n += r.command == command && (id.empty() || r.field("id") == id) ? 1 : 0;
    }
    return n;
  }
  // Goes through all requests and keeps the latest that fits, as the received list is in order of
  // arrival. With none the result is empty, and a test that dereferences it has to know that one
  // was sent.
  std::optional<standin::ReceivedRequest> lastReceived(const char* command) {
    std::optional<standin::ReceivedRequest> last;
    for (const auto& r : platform.received()) {
      if (r.command == command) last = r;
    }
    return last;
  }
  // The state the teacher's reply list of message `id` shows for 孙家长's row, as
  // the teacher's app shows it ("" when the row is missing).
  std::string teacherReplyState(const std::string& id) {
    // Looks through the teacher's eyes in the middle of a parent's test, then signs sun in again.
    // It is therefore only of use in tests where sun is the user.
    signIn(teacher);
    auto replies = std::make_shared<RepliedDetailViewController>();
    replies->dataMarkId = id;
    replies->view();
    replies->viewWillAppear(false);
    // The result of the wait is not checked here: a list that never arrives leaves the state
    // empty, and the caller's comparison fails on that.
    kit::RunLoop::main().runUntil([&] { return !replies->memberStateListArr.empty(); }, 10.0);
    std::string state;
    for (std::size_t i = 0; i < replies->memberStateListArr.size(); ++i) {
      if (replies->memberStateListArr[i].userId != sun) continue;
      auto cell = std::dynamic_pointer_cast<ReadAndReplyStateTableViewCell>(replies->cellForRowAtIndexPath(
          *replies->tableView(), kit::IndexPath::forRow(static_cast<int>(i), 0)));
      if (cell) state = cell->currentStateLabel()->text();
    }
    signIn(sun);
    return state;
  }
  // The teacher's view of message `id`.
  kit::Json teacherDetail(const std::string& id, const char* kind) {
    // Switches to the teacher and back to sun like teacherReplyState. An answer without "data"
    // gives an empty object, so callers can read fields with a default.
    signIn(teacher);
    kit::Json d = run([&](HttpConnctionManager& m, Calls& c) { m.getMessageDetailNew(id, "2", kind, c.success(), c.failure()); });
    signIn(sun);
    return d.value("data", kit::Json::object());
  }
};

// Takes one parent through a homework and a notice and checks after each step what was sent, for
// which child, and what the teacher then sees.
TEST_F(ParentMailboxTest, AHomeworkAndANoticeFromMailboxToReadReplyVoteAndChat) {
  // The teacher sends a homework with two pictures and a voice note to 孙小红's class,
  // and a notice with a vote to the same class.
  std::vector<std::string> pictures;
  for (int i = 0; i < 2; ++i) {
    const std::string bytes = "\xFF\xD8\xFF\xE0 picture " + std::to_string(i);
    kit::Json a = run([&](HttpConnctionManager& m, Calls& c) { m.sendMessageAttachment(bytes, c.success(), c.failure()); });
    pictures.push_back(a.value("path", ""));
  }
  const std::vector<std::uint8_t> note = hsmVoiceNote(kit::paths::join(kit::paths::tmp(), "hsm-note.spx"));
  ASSERT_FALSE(note.empty());
  std::size_t noteSamples = 0;
  Decapsulator::decodeVoiceData(note, [&](const std::uint8_t*, std::size_t bytes) { noteSamples += bytes / 2; });
  ASSERT_GT(noteSamples, 8000u);  // over a second of speech
  kit::Json v = run([&](HttpConnctionManager& m, Calls& c) {
    m.sendVoiceMessageAttachment(std::string(note.begin(), note.end()), c.success(), c.failure());
  });
  const std::string voicePath = v.value("path", "");
  const std::string homeworkText = "背诵古诗 " + std::to_string(std::time(nullptr));
  kit::Json sent = run([&](HttpConnctionManager& m, Calls& c) {
    // Sent to the class alone, with no parent named, so which child receives it is decided by the
    // class membership.
    m.sendMessage("14", secondClass, "", "1", homeworkText, pictures[0] + "," + pictures[1], voicePath, "", "9", "",
                  c.success(), c.failure());
  });
  ASSERT_EQ(sent["ret"], 0) << sent.dump();
  const std::string noticeText = "春游通知 " + std::to_string(std::time(nullptr));
  sent = run([&](HttpConnctionManager& m, Calls& c) {
    m.sendMessage("2", secondClass, "", "", noticeText, "", "", "", "0",
                  R"([{"content":"参加","id":"A"},{"content":"不参加","id":"B"}])", c.success(), c.failure());
  });
  ASSERT_EQ(sent["ret"], 0) << sent.dump();

  // The homework mailbox: under 孙小红, not under 孙小明.
  signIn(sun);
  platform.clearReceived();
  // The mailbox opens for the child who is not in this class and must not show the homework. The
  // child is then changed while the same mailbox stays open, which shows that the choice is read
  // for each load.
  setChild(sunXiaoming);
  auto mailbox = std::make_shared<CountedMailbox<PHomeworkListViewController>>();
  auto navigation = show(mailbox);
  ASSERT_TRUE(waitLoads(*mailbox, 1));
  EXPECT_EQ(mailbox->title(), "作业");
  EXPECT_EQ(rowOf(mailbox->homeworkListArr, homeworkText), -1);
  setChild(sunXiaohong);
  pullDown(mailbox->tableView());
  ASSERT_TRUE(waitLoads(*mailbox, 2));
  const int row = rowOf(mailbox->homeworkListArr, homeworkText);
  ASSERT_GE(row, 0);
  auto list = lastReceived("getMessageList");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->field("studentid"), sunXiaohong);
  EXPECT_EQ(list->field("type"), "1");
  EXPECT_EQ(list->field("pageSize"), "10");
  EXPECT_EQ(list->field("smsMessageType"), "14");
  const std::string homeworkId = mailbox->homeworkListArr[static_cast<std::size_t>(row)].dataMarkId.value_or("");

  // Opening it reads it once for 孙小红; coming back sends nothing more.
  std::error_code made;
  std::filesystem::create_directories(LocalImageHelper::getStoredFilePath(false), made);
  ASSERT_TRUE(driver.tapRow(mailbox->tableView(), kit::IndexPath::forRow(row, 0))) << hsmUnderFinger(mailbox->tableView(), kit::IndexPath::forRow(row, 0));
  auto homework = std::dynamic_pointer_cast<PHomeworkDetailViewController>(navigation->topViewController());
  ASSERT_TRUE(homework);
  EXPECT_EQ(homework->dataMarkId(), homeworkId);
  homework->viewWillAppear(false);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return homework->messageDetailHomeAndSchoolDto() != nullptr; }, 10.0));
  // Opening sends the read mark without further action by the parent. The wait ends at exactly
  // one, and the count is compared again after the second appearance below.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return received("messageRead") == 1; }, 10.0));
  EXPECT_EQ(lastReceived("messageRead")->field("studentid"), sunXiaohong);
  EXPECT_EQ(lastReceived("getMessageDetail")->field("studentid"), sunXiaohong);
  EXPECT_EQ(homework->messageDetailHomeAndSchoolDto()->msgContent, homeworkText);
  homework->viewWillAppear(false);
  kit::RunLoop::main().runUntil([] { return false; }, 0.05);
  EXPECT_EQ(received("messageRead"), 1);
  EXPECT_EQ(received("getMessageDetail"), 1);
  // The read mark is checked at the other end as well: the teacher's detail counts one reader.
  EXPECT_EQ(teacherDetail(homeworkId, "14").value("readNum", ""), "1");

  // Its voice note arrives for the voice row as it was sent, and a picture opens at its index.
  auto& table = *homework->tableView();
  EXPECT_GT(homework->heightForRowAtIndexPath(table, kit::IndexPath::forRow(2, 0)), 0);
  auto voiceCell =
      std::dynamic_pointer_cast<HomeworkTableViewCell>(hsmShowRow(driver, homework->tableView(), kit::IndexPath::forRow(3, 0)));
  ASSERT_TRUE(voiceCell);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return voiceCell->playAudioBtn()->path().has_value(); }, 10.0));
  EXPECT_EQ(Decapsulator::readVoiceFile(*voiceCell->playAudioBtn()->path()), note);
  // A tap plays it to the file device: every decoded sample, no more.
  EXPECT_EQ(hsmPlayToFile(driver, voiceCell->playAudioBtn()), noteSamples);
  auto grid = std::dynamic_pointer_cast<CommentDetailTableViewCell>(
      hsmShowRow(driver, homework->tableView(), kit::IndexPath::forRow(2, 0)));
  ASSERT_TRUE(grid);
  ASSERT_EQ(grid->gridTiles().size(), 2U);
  // The second tile is tapped because index 0 could also be a default; only 1 shows that the
  // tile's place was handed on.
  ASSERT_TRUE(driver.tap(grid->gridTiles()[1])) << kit::testing::underFinger(grid->gridTiles()[1]);
  auto viewer = std::dynamic_pointer_cast<DetailImageViewController>(navigation->presentedViewController());
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->imageIndexNumber(), 1);
  navigation->dismissViewController(false);

  // Reply: marked replied (the teacher's reply list turns from "未回" to "已回"), and
  // the chat with the teacher under the bridge's id.
  EXPECT_EQ(teacherReplyState(homeworkId), "未回");
  ASSERT_TRUE(driver.tap(homework->bottomView()->replyBtn())) << kit::testing::underFinger(homework->bottomView()->replyBtn());
  auto chat = std::dynamic_pointer_cast<ChatMainViewController>(navigation->topViewController());
  ASSERT_TRUE(chat);
  // In a chat between two people the chat and the other side carry the same id, made from the
  // teacher's user id. The notice further down must lead to this same id.
  const std::string chatId = ADTChatMessage::chatIdForUser(teacher);
  EXPECT_EQ(chat->message().m_chatId, chatId);
  EXPECT_EQ(chat->message().m_oppositeChaterId, chatId);
  EXPECT_EQ(chat->message().m_chatType, ADTChatMessage::kChatSingle);
  EXPECT_EQ(chat->message().m_strOppositeSideName, "王老师");
  // The chat screen opens without waiting for the mark, so the request is awaited before the
  // teacher's counts are read.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return received("messageReplied", homeworkId) == 1; }, 10.0));
  EXPECT_EQ(teacherDetail(homeworkId, "14").value("replyNum", ""), "1");
  EXPECT_EQ(teacherReplyState(homeworkId), "已回");
  driver.advance(kit::ViewController::kTransitionDuration);  // the push ends first
  navigation->popToRootViewController(false);

  // The notice: the vote bar until the vote is taken, then gone on return.
  auto notices = std::make_shared<CountedMailbox<PNotificationListViewController>>("2,10");
  navigation = show(notices);
  ASSERT_TRUE(waitLoads(*notices, 1));
  EXPECT_EQ(notices->title(), "通知");
  const int noticeRow = rowOf(notices->homeworkListArr, noticeText);
  ASSERT_GE(noticeRow, 0);
  ASSERT_TRUE(driver.tapRow(notices->tableView(), kit::IndexPath::forRow(noticeRow, 0))) << hsmUnderFinger(notices->tableView(), kit::IndexPath::forRow(noticeRow, 0));
  auto notice = std::dynamic_pointer_cast<PNotificationDetailViewController>(navigation->topViewController());
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->title(), "通知");
  const std::string noticeId = notice->dataMarkId();
  driver.advance(kit::ViewController::kTransitionDuration);  // the push ends: the list's bar is gone from under the finger
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return notice->messageDetailHomeAndSchoolDto() != nullptr; }, 10.0));
  const kit::Rect screen = kit::Screen::mainBounds();
  EXPECT_TRUE(notice->voteIsOpen());
  EXPECT_FALSE(notice->joinVoteView()->isHidden());
  // While the vote is open the table gives up 164 points of the screen; once the vote is taken it
  // is 114, so the 50 points of the vote bar go back to the table.
  EXPECT_EQ(notice->tableView()->frame().size.height, screen.height() - 164);
  ASSERT_TRUE(driver.tap(notice->joinVoteView()->joinVoteBtn())) << kit::testing::underFinger(notice->joinVoteView()->joinVoteBtn());
  auto vote = std::dynamic_pointer_cast<ParentVoteViewController>(navigation->topViewController());
  ASSERT_TRUE(vote);
  EXPECT_EQ(vote->messageId(), noticeId);
  ASSERT_EQ(vote->voteOptionArr().size(), 2U);
  // Picks the second option by its row. The vote is sent only by the button below, so the row tap
  // merely selects.
  ASSERT_TRUE(driver.tapRow(vote->tableView(), kit::IndexPath::forRow(1, 0))) << hsmUnderFinger(vote->tableView(), kit::IndexPath::forRow(1, 0));
  ASSERT_TRUE(driver.tap(vote->submitBrn())) << kit::testing::underFinger(vote->submitBrn());
  // The result screen comes only after the server has answered the vote, so the test waits for the
  // top controller to change.
  ASSERT_TRUE(kit::RunLoop::main().runUntil(
      [&] { return std::dynamic_pointer_cast<ParentVoteResultViewController>(navigation->topViewController()) != nullptr; },
      10.0));
  ASSERT_TRUE(driver.tap(std::dynamic_pointer_cast<ParentVoteResultViewController>(navigation->topViewController())->thankBackBtn)) << kit::testing::underFinger(std::dynamic_pointer_cast<ParentVoteResultViewController>(navigation->topViewController())->thankBackBtn);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return navigation->topViewController() == notice; }, 10.0));
  EXPECT_EQ(lastReceived("sendVote")->field("studentid"), sunXiaohong);
  // The count is taken first because the detail has already been asked for; the wait below needs
  // one request more than that together with the hidden bar.
  const int detailsBefore = received("getMessageDetail", noticeId);
  notice->viewWillAppear(false);
  ASSERT_TRUE(kit::RunLoop::main().runUntil(
      [&] { return received("getMessageDetail", noticeId) > detailsBefore && notice->joinVoteView()->isHidden(); },
      10.0));
  EXPECT_FALSE(notice->voteIsOpen());
  EXPECT_EQ(notice->tableView()->frame().size.height, screen.height() - 114);

  // Reply from the notice: the same conversation as from the homework.
  // The waiting view of the detail asked again goes by itself; on a busy machine its
  // answer may come late, so the clock moves on until no waiting view is left.
  ASSERT_TRUE(kit::RunLoop::main().runUntil(
      [&] {
        driver.advance(0.25);
        return kit::ProgressHUD::allHUDsForView(notice->view()).empty() &&
               kit::ProgressHUD::allHUDsForView(navigation->view()).empty();
      },
      10.0));
  ASSERT_TRUE(driver.tap(notice->bottomView()->replyBtn())) << kit::testing::underFinger(notice->bottomView()->replyBtn());
  chat = std::dynamic_pointer_cast<ChatMainViewController>(navigation->topViewController());
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->message().m_chatId, chatId);
  EXPECT_EQ(chat->message().m_oppositeChaterId, chatId);
  driver.advance(kit::ViewController::kTransitionDuration);  // the push ends first
  navigation->popViewController(false);

  // A sender "0" is no user: the alert, no mark, no chat.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return received("messageReplied", noticeId) == 1; }, 10.0));
  // The detail asked again on the way back has come and its waiting view gone.
  ASSERT_TRUE(kit::testing::settleRequestsInFlight());
  driver.advance(1.0);
  const kit::Json nobody = {{"ret", 0}, {"data", {{"sendUserId", "0"}, {"sendName", "系统"}}}};
  // The detail is fed by hand with a sender "0", as no message in the store has one. From here on
  // the reply button works with this detail.
  notice->parseDetailData(nobody);
  ASSERT_TRUE(driver.tap(notice->bottomView()->replyBtn())) << kit::testing::underFinger(notice->bottomView()->replyBtn());
  ASSERT_EQ(kit::AlertView::visibleAlerts().size(), 1U);
  EXPECT_EQ(kit::AlertView::visibleAlerts()[0]->message(), "用户不存在");
  EXPECT_EQ(navigation->topViewController(), notice);
  // Gives a reply mark that should not exist the time to reach the server. The count stays at the
  // one from the earlier, proper reply.
  kit::RunLoop::main().runUntil([] { return false; }, 0.05);
  EXPECT_EQ(received("messageReplied", noticeId), 1);
}

// Makes two requests for the same detail cross: the earlier one is answered last. The screen has
// to go by the order of asking, not by the order of the answers.
TEST_F(ParentMailboxTest, ANoticeDetailShowsOnlyTheAnswerToItsNewestRequest) {
  signIn(sun);
  // Each detail the stand-in gives out says which one it was.
  auto given = std::make_shared<std::atomic<int>>(0);
  platform.registerCommand(standin::Service::Terminal, "getMessageDetail", [given](const standin::CommandRequest&) {
    // The number is given when an answer is made, not when the request arrives. The held first
    // request therefore gets "第2份" and the second request gets "第1份", which is the text that must
    // stay on screen.
    const std::string text = "第" + std::to_string(++*given) + "份";
    return standin::Reply(kit::Json{{"ret", 0}, {"msg", ""}, {"data", {{"msgContent", text}}}});
  });
  // The first appearance's request waits at the server.
  auto asked = std::make_shared<std::atomic<int>>(0);
  // The counter moves only for detail requests, because the command is compared first. It is 1 for
  // the first of them, which is held, and higher for the later ones, which pass.
  platform.holdRequests(
      [asked](const standin::ReceivedRequest& r) { return r.command == "getMessageDetail" && ++*asked == 1; });
  auto detail = std::make_shared<PNotificationDetailViewController>("2");
  detail->setDataMarkId("77");
  auto navigation = show(detail);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return platform.heldCount() == 1; }, 10.0));

  // The detail appears again (back from the vote): its request is answered first.
  navigation->pushViewController(std::make_shared<kit::ViewController>(), false);
  driver.advance(kit::ViewController::kTransitionDuration);  // the push ends first
  navigation->popViewController(false);
  ASSERT_TRUE(kit::RunLoop::main().runUntil(
      [&] {
        return detail->messageDetailHomeAndSchoolDto() &&
               detail->messageDetailHomeAndSchoolDto()->msgContent == "第1份";
      },
      10.0));

  // The first request's answer comes last and is dropped.
  platform.holdRequests({});
  platform.releaseAllHeld();
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return *given == 2; }, 10.0));
  // Taken in, not only answered: an operation stops counting just before it posts.
  ASSERT_TRUE(kit::testing::settleRequestsInFlight());
  EXPECT_EQ(detail->messageDetailHomeAndSchoolDto()->msgContent, "第1份");
  standin::installMessageCommands(platform);
}

// "回复" and "拨打电话" of the three details with the bar act on the sender their
// detail names: while the detail is on its way, and after the server refused it, a
// person sees both dimmed and a touch on them opens nothing; once a detail arrives
// they are bright and "回复" opens the reply.
TEST_F(ParentMailboxTest, ReplyAndCallShowInactiveUntilTheDetailArrives) {
  // One screen to be put through the same steps: the command that loads it, the user who may open
  // it and ways to make it and reach its parts. The two functions at the end take the common base
  // type, so the loop need not know which screen it holds.
  struct Screen {
    const char* name;
    const char* command;
    std::string signedIn;
    std::function<std::shared_ptr<kit::ViewController>()> make;
    std::function<std::shared_ptr<ParentDetailBottomView>(kit::ViewController&)> bar;
    std::function<bool(kit::ViewController&)> hasDetail;
  };
  // Casts to a reference, so a screen of the wrong type throws at once instead of handing a null
  // pointer on.
  const auto office = [](kit::ViewController& s) -> OfficeMessageDetailViewController& {
    return dynamic_cast<OfficeMessageDetailViewController&>(s);
  };
  const auto parent = [](kit::ViewController& s) -> ParentMessageDetailViewController& {
    return dynamic_cast<ParentMessageDetailViewController&>(s);
  };
  const std::vector<Screen> screens = {
      {"office", "getOfficeMessageDetail", teacher,
       [] { return std::make_shared<OfficeMessageDetailViewController>("77", true, "1"); },
       [&](kit::ViewController& s) { return office(s).bottomView(); },
       [&](kit::ViewController& s) { return office(s).messageDetailHomeAndSchoolDto() != nullptr; }},
      {"notice", "getMessageDetail", sun,
       [] {
         auto notice = std::make_shared<PNotificationDetailViewController>("2");
         notice->setDataMarkId("77");
         return notice;
       },
       [&](kit::ViewController& s) { return parent(s).bottomView(); },
       [&](kit::ViewController& s) { return parent(s).messageDetailHomeAndSchoolDto() != nullptr; }},
      {"homework", "getMessageDetail", sun,
       [] {
         auto homework = std::make_shared<PHomeworkDetailViewController>();
         homework->setDataMarkId("77");
         return homework;
       },
       [&](kit::ViewController& s) { return parent(s).bottomView(); },
       [&](kit::ViewController& s) { return parent(s).messageDetailHomeAndSchoolDto() != nullptr; }},
  };
  const auto answering = [](kit::Json answer) {
    return [answer](const standin::CommandRequest&) { return standin::Reply(answer); };
  };
  for (const Screen& c : screens) {
    SCOPED_TRACE(c.name);
    signIn(c.signedIn);
    // On its way: the request waits at the server, then the server refuses it.
    platform.registerCommand(standin::Service::Terminal, c.command,
                             answering({{"ret", 1}, {"msg", "消息不存在"}}));
    // The filter refers to the loop's current case, so it must be gone before the loop moves on;
    // the first phase clears it.
    platform.holdRequests([&](const standin::ReceivedRequest& r) { return r.command == c.command; });
    auto screen = c.make();
    auto navigation = show(screen);
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return platform.heldCount() == 1; }, 10.0));
    auto bar = c.bar(*screen);
    // Both phases make the same checks on the same screen. The request is let go at the end of the
    // first, so the second sees the state after the refusal, once its text has been shown.
    for (int phase = 0; phase < 2; ++phase) {
      SCOPED_TRACE(phase == 0 ? "on its way" : "refused");
      for (const auto& button : {bar->replyBtn(), bar->callPhoneBtn()}) {
        SCOPED_TRACE(button->title());
        EXPECT_FALSE(button->isEnabled());
        EXPECT_LT(button->titleLabel()->textColor().alpha, 0.5);  // dimmed
        // The driver reports a tap on a disabled button as not taken, and the top controller below
        // confirms that nothing opened.
        EXPECT_FALSE(driver.tap(button));
      }
      EXPECT_EQ(navigation->topViewController(), screen);
      if (phase == 0) {
        platform.holdRequests({});
        platform.releaseAllHeld();
        ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return driver.findByText("消息不存在") != nullptr; }, 10.0));
      }
    }
    EXPECT_FALSE(c.hasDetail(*screen));

    // A detail arrives: both bright, and "回复" opens the reply.
    platform.registerCommand(
        standin::Service::Terminal, c.command,
        answering({{"ret", 0},
                   {"msg", ""},
                   {"data", {{"sendUserId", zhao}, {"sendName", "赵老师"}, {"sendPhone", "13800000001"}}}}));
    // The screen is built anew, because the first one has had its refusal and the case now needs a
    // load that succeeds.
    screen = c.make();
    navigation = show(screen);
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return c.hasDetail(*screen); }, 10.0));
    bar = c.bar(*screen);
    EXPECT_TRUE(bar->callPhoneBtn()->isEnabled());
    EXPECT_EQ(bar->replyBtn()->titleLabel()->textColor(), kit::Color::whiteColor());
    ASSERT_TRUE(driver.tap(bar->replyBtn())) << kit::testing::underFinger(bar->replyBtn());
    // The screens open different things for a reply, so it is enough that another controller is on
    // top.
    EXPECT_NE(navigation->topViewController(), screen);
    driver.advance(1.5);  // the tips go
    window->setRootViewController(nullptr);
  }
  standin::installMessageCommands(platform);
}

TEST_F(ParentMailboxTest, TheWaitingViewGoesByItselfAndOnlyARetOfZeroDeletesARow) {
  signIn(sun);
  kit::Json rows = kit::Json::array();
  // The fixed rows have the ids "90" and "91". They come from the handler and not from the store,
  // so a delete can remove them only on the screen.
  for (int i = 0; i < 2; ++i) {
    rows.push_back({{"dataMarkId", "9" + std::to_string(i)}, {"messageType", "14"}, {"messageContent", "行"}});
  }
  platform.registerCommand(standin::Service::Terminal, "getMessageList", [rows](const standin::CommandRequest&) {
    return standin::Reply(kit::Json{{"ret", 0}, {"msg", ""}, {"data", rows}});
  });
  // Counts the waiting views that are still meant to be seen; one that has begun to hide no longer
  // counts, although it may still hang in the view.
  auto waiting = [](kit::ViewController& screen) {
    int shown = 0;
    for (const auto& hud : kit::ProgressHUD::allHUDsForView(screen.view())) {
      shown += hud->isWaitingView() && !hud->isHiding() ? 1 : 0;
    }
    return shown;
  };

  // The list's waiting view hides itself after half a second, answer or not.
  platform.holdRequests([](const standin::ReceivedRequest& r) { return r.command == "getMessageList"; });
  auto mailbox = std::make_shared<CountedMailbox<PHomeworkListViewController>>();
  show(mailbox);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return platform.heldCount() == 1; }, 10.0));
  EXPECT_EQ(waiting(*mailbox), 1);
  // The request is still held, so the clock alone can make the waiting view go. A little more than
  // the half second is given so that the check does not sit on the edge.
  kit::RunLoop::main().advance(0.6);
  EXPECT_EQ(waiting(*mailbox), 0);
  platform.holdRequests({});
  platform.releaseAllHeld();
  ASSERT_TRUE(waitLoads(*mailbox, 1));
  ASSERT_EQ(mailbox->homeworkListArr.size(), 2U);

  // A delete answer counts as done only with "ret" 0.
  struct DeleteCase {
    // The cases run one after another on the same mailbox, so `rowsLeft` builds on the case
    // before: 2, 2 and then 1. The case that does remove a row has to stay last.
    const char* name;
    kit::Json answer;
    std::size_t rowsLeft;
  };
  const std::vector<DeleteCase> cases = {
      {"no ret", kit::Json{{"msg", "删除失败"}}, 2},
      {"ret 1", kit::Json{{"ret", 1}, {"msg", "删除失败"}}, 2},
      {"ret 0", kit::Json{{"ret", 0}, {"msg", "删除成功"}}, 1},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new counter for each case shows that this case's delete has been answered, independent of
    // the ones before.
    auto answered = std::make_shared<std::atomic<int>>(0);
    platform.registerCommand(standin::Service::Terminal, "deleteMessage",
                             [answer = c.answer, answered](const standin::CommandRequest&) {
                               ++*answered;
                               return standin::Reply(answer);
                             });
    driver.advance(1.0);  // the last tip leaves the list to the finger
    ASSERT_TRUE(driver.deleteRow(mailbox->tableView(), kit::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return *answered == 1; }, 10.0));
    // An answer given is not yet an answer handled. Without this wait the first two cases would
    // pass simply because the row had not been touched yet.
    ASSERT_TRUE(kit::testing::settleRequestsInFlight());
    EXPECT_EQ(mailbox->homeworkListArr.size(), c.rowsLeft);
    // The rows the controller holds and the rows the table shows must agree after the delete, so
    // both are compared.
    EXPECT_EQ(mailbox->tableView()->numberOfRowsInSection(0), static_cast<int>(c.rowsLeft));
  }
  standin::installMessageCommands(platform);
}

TEST_F(ParentMailboxTest, PagesAskAMissedPageAgainAndDeletesFollowTheMessage) {
  // A parent of its own whose child's class holds 23 homeworks this month.
  namespace dir = standin::directory;
  standin::StandinStore& store = platform.store();
  // Four digits from the time go into both the account and the class name. With 1234 the account
  // is "13911234000", and classNamed, which reuses a class of the same name, makes a class with no
  // older homeworks in it.
  const std::string suffix = std::to_string(1000 + std::time(nullptr) % 9000);
  const std::string account = "1391" + suffix + "000";
  if (!dir::userByAccount(store, account)) dir::createUser(store, account, "x", dir::kParentType, "吴家长");
  const std::string wu = dir::userByAccount(store, account)->value("userId", "");
  if (store.query("SELECT id FROM standin_children WHERE parentId = ?", {wu}).empty()) {
    store.execute("INSERT INTO standin_children (parentId, name) VALUES (?, '吴小明')", {wu});
  }
  const std::string child = childId(wu, "吴小明");
  // The signed-up teacher of the other tests manages this class as well, so no second teacher is
  // needed for the messages below.
  const std::string wuClass = classNamed("测试吴班" + suffix, teacher);
  store.execute(
      "INSERT OR IGNORE INTO standin_class_members (classroomId, userId, state, type, childName) VALUES (?, ?, "
      "'joined', '3', '吴小明')",
      {wuClass, wu});
  for (int i = 0; i < 23; ++i) {
    standin::messages::Outgoing m;
    m.kind = "14";
    m.senderId = teacher;
    // A parent's list depends on the recipients, so these messages are addressed to the class,
    // unlike those of the teacher's paging test.
    m.classroomIds = {wuClass};
    m.content = "作业 " + std::to_string(i);
    standin::messages::deliver(store, m);
  }
  signIn(wu);
  setChild(child);
  platform.clearReceived();

  auto mailbox = std::make_shared<CountedMailbox<PHomeworkListViewController>>();
  show(mailbox);
  ASSERT_TRUE(waitLoads(*mailbox, 1));
  EXPECT_EQ(mailbox->homeworkListArr.size(), 10U);
  platform.registerCommand(standin::Service::Terminal, "getMessageList", [](const standin::CommandRequest&) {
    return standin::Reply::raw("down", "text/plain", 500);
  });
  pullUp(mailbox->tableView());
  ASSERT_TRUE(waitLoads(*mailbox, 2));
  EXPECT_EQ(mailbox->homeworkListArr.size(), 10U);
  // The page number must not move on with the failed page, or the next pull-up would skip ten
  // homeworks.
  EXPECT_EQ(mailbox->currentPage, 1);
  standin::installMessageCommands(platform);
  // The four pull-ups ask for pages 2, 3, 4 and 4, which takes the list from 10 rows to 20, then
  // 23, where it stays.
  for (int load = 3; load <= 6; ++load) {
    pullUp(mailbox->tableView());
    ASSERT_TRUE(waitLoads(*mailbox, load));
  }
  EXPECT_EQ(mailbox->homeworkListArr.size(), 23U);
  EXPECT_EQ(mailbox->currentPage, 3);
  // Past the end every pull-up asks page 4 again, never a page further on.
  EXPECT_EQ(listPages("getMessageList"), (std::vector<std::string>{"1", "2", "2", "3", "4", "4"}));

  // A delete answered after a refresh that moved the rows removes its own message.
  const std::string doomed = mailbox->homeworkListArr[1].dataMarkId.value_or("");
  platform.holdRequests([](const standin::ReceivedRequest& r) { return r.command == "deleteMessage"; });
  driver.advance(1.0);  // the tip of the page past the end leaves the list to the finger
  ASSERT_TRUE(driver.deleteRow(mailbox->tableView(), kit::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(platform.waitForHeld(1));
  // The type "1" says that the parent deletes from the received box; the teacher's copy of the
  // message is not meant.
  EXPECT_EQ(lastReceived("deleteMessage")->field("type"), "1");
  standin::messages::Outgoing newer;
  newer.kind = "14";
  newer.senderId = teacher;
  newer.classroomIds = {wuClass};
  newer.content = "新作业";
  const std::string newest = standin::messages::deliver(store, newer);
  pullDown(mailbox->tableView());
  ASSERT_TRUE(waitLoads(*mailbox, 7));
  ASSERT_EQ(mailbox->homeworkListArr[0].dataMarkId, newest);
  ASSERT_EQ(mailbox->homeworkListArr[2].dataMarkId, doomed);
  platform.holdRequests({});
  platform.releaseAllHeld();
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return mailbox->homeworkListArr.size() == 9; }, 10.0));
  EXPECT_EQ(mailbox->homeworkListArr[0].dataMarkId, newest);
  // The size alone could also come from a wrong row being removed, so each remaining row is
  // compared with the doomed id.
  for (const auto& r : mailbox->homeworkListArr) EXPECT_NE(r.dataMarkId, doomed);
}

}  // namespace
}  // namespace hl::catalogue_test
