// The home-school composers against the stand-in: a homework written with the UI
// driver (recipients, subject, template, album photos, a recorded voice note and a
// send time) and sent end to end; the checks and their order; the upload road and
// its failures; the leave alert; the recorder's ends; the notice's vote text; the
// office composer's recipients, reply keys and 600-pixel photos.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PlatformCommandsSupport.h"
#include "RecipientPickerSupport.h"
#include "classes/SendInvitationViewController.h"
#include "contacts/HeadView.h"
#include "kit/audio/AudioDevice.h"
#include "kit/audio/AudioSession.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Text.h"
#include "kit/image/ImageCodec.h"
#include "kit/image/Images.h"
#include "kit/image/TestPictures.h"
#include "kit/media/CaptureDevice.h"
#include "kit/services/AnalyticsService.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/AlbumPickerController.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/MenuController.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/TextMeasure.h"
#include "kit/ui/Window.h"
#include "media/RecordTipView.h"
#include "media/RecorderManager.h"
#include "messages/ChooseModeViewController.h"
#include "messages/HomeworkListOutboxListDTO.h"
#include "messages/RecipientListTableViewCell.h"
#include "messages/HomeworkTextView.h"
#include "messages/HomeworkViewController.h"
#include "messages/SavePhotoToSandboxM.h"
#include "messages/SendCommentViewController.h"
#include "messages/SendNotificationViewController.h"
#include "messages/SendOfficeMessageViewController.h"
#include "messages/SubjectSelectViewController.h"
#include "messages/TemplateSearchViewController.h"
#include "ui/UIColorExpanded.h"
#include "standin/MessageCommands.h"
#include "votes/VoteViewController.h"

namespace hl::commands_test {
namespace {

std::string composerSpeechFixture() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "src/media/testdata/speech-8k.wav").string();
}

kit::ImagePtr composerPicture(int width, int height, kit::Rgba colour = {200, 120, 40, 255}) {
  return kit::image::imageFromData(kit::image::testing::jpegOf(width, height, colour));
}

bool composerToolInstalled(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<standin::ReceivedRequest> composerRequests(const standin::Platform& platform, const std::string& command) {
  std::vector<standin::ReceivedRequest> out;
  for (auto& r : platform.received()) {
    if (r.command == command) out.push_back(r);
  }
  return out;
}

// Three office groups: 教务处 (王老师, 李老师), 一年级组 (李老师, 赵老师) and, at another
// school, a second 教务处 (孙老师).
kit::Json composerOfficeGroups() {
  auto member = [](const char* id, const char* name) {
    return kit::Json{{"id", id}, {"name", name}, {"tel", std::string("139") + id}, {"head_image", ""}};
  };
  auto group = [](const char* id, const char* name, const char* type, kit::Json members) {
    const std::string count = std::to_string(members.size());
    return kit::Json{{"group_id", id},
                     {"group_name", name},
                     {"group_members_count", count},
                     {"group_members", std::move(members)},
                     {"group_type", type}};
  };
  return {{"ret", 0},
          {"msg", "成功"},
          {"groupList",
           kit::Json::array({group("g1", "教务处", "2", kit::Json::array({member("11", "王老师"), member("12", "李老师")})),
                             group("g2", "一年级组", "3", kit::Json::array({member("12", "李老师"), member("13", "赵老师")})),
                             group("g3", "教务处", "4", kit::Json::array({member("14", "孙老师")}))})}};
}

class ComposerTest : public PlatformCommandsTest {
 public:  // the tables open composers through the fixture
  void SetUp() override {
    PlatformCommandsTest::SetUp();
    RecorderManager::sharedManager().reset();
    kit::audio::AudioSession::shared().reset();
    kit::Application::shared().reset();
    kit::AlbumPickerController::resetLibrary();
    kit::AnalyticsService::shared().reset();
    for (const char* type : {"ZY", "TZ", "DP"}) sqliteADO::deleteHomeAndSchoolSendInfoTable(type);
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    root = std::make_shared<kit::ViewController>();
    navigation = std::make_shared<kit::NavigationController>(root);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    driver.settle();
  }

  void TearDown() override {
    RecorderManager::sharedManager().reset();
    kit::Config::shared().set("audio.device", "null");
    kit::Config::shared().set("audio.recordPermission", true);
    kit::Config::shared().set("camera.source", "pattern");
    kit::media::CaptureDevice::resetDevices();
    // Drops the file device, so that the next recording reads the fixture from its start.
    kit::audio::AudioDevice::current();
    kit::AlbumPickerController::resetLibrary();
    kit::Application::shared().reset();
    PlatformCommandsTest::TearDown();
  }

  template <class Composer>
  std::shared_ptr<Composer> open() {
    auto composer = std::make_shared<Composer>();
    navigation->pushViewController(composer, false);
    driver.settle();
    return composer;
  }


  // The bar's button with `name` under its picture.
  static std::shared_ptr<kit::Button> barButton(const HomeworkViewController& composer, const std::string& name) {
    for (const auto& cell : composer.toolBar->subviews()) {
      std::shared_ptr<kit::Button> button;
      bool named = false;
      for (const auto& part : cell->subviews()) {
        if (auto b = std::dynamic_pointer_cast<kit::Button>(part)) button = b;
        if (auto label = std::dynamic_pointer_cast<kit::Label>(part); label && label->text() == name) named = true;
      }
      if (named && button) return button;
    }
    return nullptr;
  }

  // A finger on the bar's button named `name`.
  void tapBar(const HomeworkViewController& composer, const std::string& name) {
    ASSERT_TRUE(driver.tap(barButton(composer, name))) << name;
    driver.advance(0.5);  // a pushed screen slides in
  }

  // Row `index` of the form as the table shows it.
  std::shared_ptr<HomeworkTableViewCell> formRow(const HomeworkViewController& composer, int index) {
    window->layoutPass();
    composer.homeworkTableView->layoutSubviews();
    return std::dynamic_pointer_cast<HomeworkTableViewCell>(
        composer.homeworkTableView->cellForRowAtIndexPath(kit::IndexPath{0, index}));
  }

  // "图片", then the sheet's choice ("拍照" or "相册").
  void choosePhotoSource(const HomeworkViewController& composer, const std::string& source) {
    tapBar(composer, "图片");
    ASSERT_TRUE(driver.tapSheetButton(source)) << source;
    driver.advance(0.5);
  }

  // Ticks the album's pictures `indexes` (from 0) with a finger.
  void tickAlbumPictures(const std::vector<int>& indexes) {
    for (int index : indexes) {
      ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("photo " + std::to_string(index + 1)))) << index;
    }
  }

  void addPhotos(HomeworkViewController& composer, std::vector<kit::ImagePtr> pictures) {
    kit::AlbumPickerController::setLibrary(pictures);
    choosePhotoSource(composer, "相册");
    auto picker = std::dynamic_pointer_cast<kit::AlbumPickerController>(driver.topViewController());
    ASSERT_TRUE(picker);
    std::vector<int> all;
    for (int i = 0; i < static_cast<int>(pictures.size()); ++i) all.push_back(i);
    tickAlbumPictures(all);
    ASSERT_TRUE(driver.tapText(kit::AlbumPickerController::kDoneTitle));
    driver.advance(0.5);
  }

  // "模板", then the row of the chooser's list that holds `text` (the list loaded first).
  void pickTemplate(const HomeworkViewController& composer, const std::string& text) {
    tapBar(composer, "模板");
    auto chooser = std::dynamic_pointer_cast<ChooseModeViewController>(navigation->topViewController());
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(driver.runUntil([&] { return !chooser->templateListArr.empty(); }, 10.0));
    int row = -1;
    for (std::size_t i = 0; i < chooser->templateListArr.size(); ++i) {
      if (chooser->templateListArr[i].templateText == text) row = static_cast<int>(i);
    }
    ASSERT_GE(row, 0) << text;
    ASSERT_TRUE(driver.tapRow(chooser->tableView(), kit::IndexPath{0, row}));
  }

  // The camera sees `picture`: its shutter takes it.
  static void cameraSees(int width, int height) {
    const std::string file = kit::paths::join(kit::paths::tmp(), "composer-camera.jpg");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << kit::image::testing::jpegOf(width, height, {200, 120, 40, 255});
    kit::Config::shared().set("camera.source", "pictures");
    kit::Config::shared().set("camera.pictures", kit::Json::array({file}));
    kit::media::CaptureDevice::resetDevices();
  }

  // The shutter of the camera screen shown.
  void takePicture() {
    auto camera = std::dynamic_pointer_cast<kit::ImagePickerController>(driver.topViewController());
    ASSERT_TRUE(camera);
    ASSERT_TRUE(driver.tap(camera->shutterButton()));
    driver.advance(0.5);
  }

  bool hudShows(const std::string& text) const {
    auto texts = driver.hudTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  // Confirms a send and waits for the road's end: a tip, or the sent tip.
  void confirmSend(HomeworkViewController& composer) {
    ASSERT_TRUE(driver.tap(composer.toolBar->sendButton()));
    ASSERT_TRUE(driver.tapAlertButton("确认"));
    ASSERT_TRUE(driver.runUntil([&] { return !composer.isSending() || hudShows(HomeworkViewController::kSentTip); },
                                20.0));
  }

  // The file device as the microphone, and the signed-in user's voice folder (made empty).
  static std::string useFileMicrophone() {
    kit::Config::shared().set("audio.device", "file");
    kit::Config::shared().set("audio.fileIn", composerSpeechFixture());
    kit::Config::shared().set("audio.fileOut", kit::paths::join(kit::paths::tmp(), "composer-out.wav"));
    LocalImageHelper::createUploadFileInDocument();
    const std::string folder = LocalImageHelper::getStoredFilePath(false);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
  }

  static std::vector<std::string> voiceFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().string());
    return names;
  }

  // Lets the clock run `seconds` while recording, a sixteenth of a second at a time, so
  // that the input queue's thread hands each half-second buffer back before the clock
  // needs it again.
  void keepRecording(double seconds) {
    RecorderManager& recorder = RecorderManager::sharedManager();
    const std::int64_t start = recorder.recorder()->currentPacket();
    const int steps = static_cast<int>(seconds * 16);
    for (int step = 1; step <= steps; ++step) {
      kit::RunLoop::main().advance(1.0 / 16);
      const std::int64_t packets = start + (step / 8) * 4000;  // whole half seconds so far
      ASSERT_TRUE(driver.runUntil([&] { return recorder.recorder()->currentPacket() >= packets; }));
    }
  }

  // Records `seconds` from the file device through the composer's voice button.
  void record(HomeworkViewController& composer, double seconds) {
    RecorderManager& recorder = RecorderManager::sharedManager();
    ASSERT_TRUE(driver.holdWhile(composer.toolBar->toolBarBtn(), [&] {
      ASSERT_TRUE(driver.runUntil([&] { return recorder.isRecording(); }))
          << "alert: " << (driver.topAlert() ? driver.topAlert()->title() : "none") << ", tips: "
          << (driver.hudTexts().empty() ? "none" : driver.hudTexts().front());
      keepRecording(seconds);
    }));
    ASSERT_TRUE(driver.runUntil([&] { return composer.m_duration > 0; }, 10.0));
  }

  // The recipients row's add button: the picker, its groups loaded.
  std::shared_ptr<RecipientListViewController> openRecipients(const HomeworkViewController& composer) {
    auto recipients = formRow(composer, 0);
    EXPECT_TRUE(recipients && driver.tap(recipients->addRecipientBtn()));
    driver.advance(0.5);
    auto picker = std::dynamic_pointer_cast<RecipientListViewController>(navigation->topViewController());
    EXPECT_TRUE(picker);
    if (!picker) return nullptr;
    EXPECT_TRUE(driver.runUntil([&] { return picker->_friendsData.has_value(); }, 10.0));
    driver.advance(0.1);
    return picker;
  }

  // The tick on the header of group `section`: the whole group.
  void tickRecipientGroup(RecipientListViewController& picker, int section) {
    auto tick = recipientGroupTick(picker, section);
    ASSERT_TRUE(tick);
    ASSERT_TRUE(driver.tap(tick));
  }

  // The tick of person `row` in group `section`, the group opened first.
  void tickRecipient(RecipientListViewController& picker, int section, int row) {
    if (!picker._friendsData->at(static_cast<std::size_t>(section))->isOpened()) {
      picker.recipientTableView->layoutSubviews();
      auto head = std::dynamic_pointer_cast<HeadView>(picker.recipientTableView->headerViewForSection(section));
      ASSERT_TRUE(head);
      ASSERT_TRUE(driver.tap(head->bgButton()));
    }
    picker.recipientTableView->layoutSubviews();
    auto cell = std::dynamic_pointer_cast<RecipientListTableViewCell>(
        picker.recipientTableView->cellForRowAtIndexPath(kit::IndexPath{section, row}));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver.tap(cell->selectBtn()));
  }

  // The picker's "完成".
  void recipientsDone(RecipientListViewController& picker) {
    ASSERT_TRUE(driver.tap(picker.m_rightBtn));
    driver.advance(0.5);
  }

  // A finger turns the timing wheel's day wheel by `rows` (up: later days) and lifts.
  void turnDayWheel(HomeworkViewController& composer, int rows) {
    auto picker = composer.timingDatePicker();
    const kit::Rect days = picker->wheelRect(0);
    const kit::Point at = picker->convertPoint({days.midX(), days.midY()}, window.get());
    const double dy = -rows * kit::DatePicker::kRowHeight;
    ASSERT_TRUE(driver.dragAt({at, {at.x, at.y + dy / 4}, {at.x, at.y + dy / 2}, {at.x, at.y + dy * 3 / 4},
                               {at.x, at.y + dy}}));
    driver.advance(kit::DatePicker::kSettleDuration);
  }

  // Drags `table` until row `index` of section 0 lies whole in its shown part.
  void scrollRowIntoView(const std::shared_ptr<kit::TableView>& table, int index) {
    window->layoutPass();
    const kit::Rect rect = table->rectForRowAtIndexPath(kit::IndexPath{0, index});
    const double top = table->contentOffset().y, height = table->bounds().height();
    if (rect.minY() >= top && rect.maxY() <= top + height) return;
    const double y = std::max(0.0, std::min(rect.minY(), table->contentSize().height - height));
    ASSERT_TRUE(driver.scrollTo(table, {0, y}));
    table->layoutSubviews();
  }

  // Option row `index` of the vote screen, dragged into view.
  std::shared_ptr<VoteTableViewCell> voteRow(VoteViewController& vote, int index) {
    scrollRowIntoView(vote.voteTableView(), index);
    vote.voteTableView()->layoutSubviews();
    return std::dynamic_pointer_cast<VoteTableViewCell>(
        vote.voteTableView()->cellForRowAtIndexPath(kit::IndexPath{0, index}));
  }

  // Makes the vote screen hold `options` as a person does: rows dropped from the top
  // by a sideways drag and the delete button it reveals, rows added with the add
  // button, each text typed over the old one and ended with the return key.
  void enterVoteOptions(VoteViewController& vote, const std::vector<std::string>& options) {
    while (vote.voteOptionsArr().size() > options.size()) {
      auto first = voteRow(vote, 0);
      ASSERT_TRUE(first);
      auto field = first->optionContent();
      const kit::Point p = field->convertToWindow({field->bounds().midX(), field->bounds().midY()});
      ASSERT_TRUE(driver.dragAt({p, {p.x - 30, p.y}, {p.x - 60, p.y}, {p.x - 90, p.y}}));
      ASSERT_TRUE(driver.tap(first->deleteOptionBtn()));
    }
    while (vote.voteOptionsArr().size() < options.size()) {
      const std::size_t rows = vote.voteOptionsArr().size();
      if (rows > 0) voteRow(vote, static_cast<int>(rows) - 1);
      const auto table = vote.voteTableView();
      const double bottom = std::max(0.0, table->contentSize().height - table->bounds().height());
      if (table->contentOffset().y < bottom) {
        ASSERT_TRUE(driver.scrollTo(table, {0, bottom}));
      }
      ASSERT_TRUE(driver.tap(vote.addOptionBtn())) << rows;
    }
    for (std::size_t i = 0; i < options.size(); ++i) {
      auto cell = voteRow(vote, static_cast<int>(i));
      ASSERT_TRUE(cell);
      auto field = cell->optionContent();
      ASSERT_TRUE(driver.typeText(field, ""));
      const std::size_t old = field->text().size();
      if (old > 0) driver.deleteBackward(field, static_cast<int>(old));
      ASSERT_TRUE(driver.typeText(field, options[i]));
      ASSERT_TRUE(driver.pressReturn(field));
    }
    ASSERT_EQ(vote.voteOptionsArr(), options);
  }

  // The notice's "投票": the vote screen.
  std::shared_ptr<VoteViewController> openVote(const HomeworkViewController& composer) {
    tapBar(composer, "投票");
    driver.advance(0.5);
    return std::dynamic_pointer_cast<VoteViewController>(navigation->topViewController());
  }

  // The vote screen's "完成".
  void voteDone(VoteViewController& vote) {
    ASSERT_TRUE(driver.tap(vote.doneBtn()));
    driver.advance(0.5);
  }

  // The whole group `groupId` (the first offered when empty) ticked in the recipients
  // picker and "完成".
  void chooseRecipientGroup(const HomeworkViewController& composer, const std::string& groupId) {
    auto picker = openRecipients(composer);
    ASSERT_TRUE(picker);
    int section = -1;
    for (std::size_t i = 0; i < picker->_friendsData->size() && section < 0; ++i) {
      if (groupId.empty() || (*picker->_friendsData)[i]->group_id == groupId) section = static_cast<int>(i);
    }
    ASSERT_GE(section, 0) << groupId;
    ASSERT_NO_FATAL_FAILURE(tickRecipientGroup(*picker, section));
    recipientsDone(*picker);
    ASSERT_EQ(navigation->topViewController().get(), &composer);
  }

  // Whether the form shows a subject row (the homework's; the others keep it at no height).
  bool showsSubjectRow(const HomeworkViewController& composer) {
    window->layoutPass();
    return composer.homeworkTableView->rectForRowAtIndexPath(kit::IndexPath{0, 1}).height() > 0;
  }

  // The subject row's button, then the row of the subject list named `name`.
  void chooseSubject(const HomeworkViewController& composer, const std::string& name) {
    auto subjectRow = formRow(composer, 1);
    ASSERT_TRUE(subjectRow);
    ASSERT_TRUE(driver.tap(subjectRow->selectSubjectBtn()));
    driver.advance(0.5);
    auto subjects = std::dynamic_pointer_cast<SubjectSelectViewController>(navigation->topViewController());
    ASSERT_TRUE(subjects);
    ASSERT_TRUE(driver.runUntil([&] { return !subjects->subjectArr.empty(); }, 10.0));
    int row = -1;
    for (std::size_t i = 0; i < subjects->subjectArr.size(); ++i) {
      if (subjects->subjectArr[i].subjectName == name) row = static_cast<int>(i);
    }
    ASSERT_GE(row, 0) << name;
    ASSERT_TRUE(driver.tapRow(subjects->tableView(), kit::IndexPath{0, row}));
    driver.advance(0.5);
    ASSERT_EQ(navigation->topViewController().get(), &composer);
  }

  // How a text goes into the form: typed on the keyboard, pasted (a long press on the
  // text row and its menu's "粘贴"), or one of the teacher's saved templates picked in
  // the chooser.
  enum class Entry { Typed, Pasted, Template };

  // Types `text` key by key, the run loop turning between keys as it does under a
  // person's fingers (the row grows and the form lays out again as the lines fill).
  void typeKeys(const std::shared_ptr<kit::TextView>& view, const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
      std::size_t next = at + 1;
      while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
      ASSERT_TRUE(driver.typeText(view, text.substr(at, next - at))) << at;
      at = next;
    }
  }

  // A touch on the form puts the keyboard away (the cover over the form takes it).
  void putKeyboardAway(const HomeworkViewController& composer, const std::shared_ptr<kit::TextView>& content) {
    ASSERT_TRUE(driver.tapEmptySpot(composer.homeworkTableView));
    driver.settle();
    ASSERT_FALSE(content->isFirstResponder());
  }

  // The text row emptied with the delete key, then `text` put in as `entry` says; the
  // keyboard is put away after typing or pasting.
  void enterText(HomeworkViewController& composer, const std::string& text, Entry entry = Entry::Typed) {
    auto row = formRow(composer, 2);
    ASSERT_TRUE(row);
    std::shared_ptr<kit::TextView> content = row->homeworkContent();
    if (!content->text().empty()) {
      ASSERT_TRUE(driver.tap(content));
      for (std::size_t keys = kit::text::length(content->text()); keys > 0 && !content->text().empty(); --keys) {
        ASSERT_TRUE(driver.deleteBackward(content)) << keys;
      }
      ASSERT_TRUE(content->text().empty());
      ASSERT_NO_FATAL_FAILURE(putKeyboardAway(composer, content));
    }
    switch (entry) {
      case Entry::Typed:
        if (text.empty()) return;
        ASSERT_NO_FATAL_FAILURE(typeKeys(content, text));
        break;
      case Entry::Pasted:
        kit::Pasteboard::generalPasteboard().setString(text);
        ASSERT_TRUE(driver.longPress(content));
        ASSERT_TRUE(kit::MenuController::sharedMenuController().isMenuVisible());
        ASSERT_TRUE(driver.tapText(HomeworkTextView::kPasteTitle));
        break;
      case Entry::Template:
        standin::messages::saveTemplate(platform.store(), kTeacherId, composer.smsMessageTypeStr, "整段", text);
        ASSERT_NO_FATAL_FAILURE(pickTemplate(composer, text));
        driver.advance(0.5);
        ASSERT_EQ(navigation->topViewController().get(), &composer);
        return;
    }
    ASSERT_NO_FATAL_FAILURE(putKeyboardAway(composer, content));
  }

  // What a person gives a form before sending: the recipients (the whole group
  // `group`) from the picker, 语文 from the subject list where the form has a subject,
  // then the text. A case leaves out either of the first two.
  struct Filling {
    Entry entry = Entry::Typed;
    bool recipients = true;
    bool subject = true;
    std::string group = "1";  // 王老师's class; empty: the first group offered
  };
  void fillByHand(HomeworkViewController& composer, const std::string& text, const Filling& how) {
    if (how.recipients) {
      ASSERT_NO_FATAL_FAILURE(chooseRecipientGroup(composer, how.group));
    }
    if (how.subject && showsSubjectRow(composer)) {
      ASSERT_NO_FATAL_FAILURE(chooseSubject(composer, "语文"));
    }
    ASSERT_NO_FATAL_FAILURE(enterText(composer, text, how.entry));
  }
  void fillByHand(HomeworkViewController& composer, const std::string& text) { fillByHand(composer, text, Filling{}); }

  // The back arrow of each screen shown, tapped until the first screen is back; written
  // work is left behind through the leave alert's "确认".
  void backToRoot() {
    for (int screens = 0; screens < 4 && navigation->topViewController() != root; ++screens) {
      auto screen = std::dynamic_pointer_cast<BaseViewController>(navigation->topViewController());
      ASSERT_TRUE(screen);
      ASSERT_TRUE(driver.tap(screen->backBtn()));
      driver.settle();
      if (driver.topAlert()) {
        ASSERT_TRUE(driver.tapAlertButton("确认"));
      }
      driver.advance(1.0);  // the screen slides out
    }
    ASSERT_EQ(navigation->topViewController(), root);
  }

  // A new office message as the office list opens it: with the recipients' add
  // button; the three office groups offered, or else the school's own.
  std::shared_ptr<SendOfficeMessageViewController> openNewOfficeMessage(bool threeGroups = true) {
    if (threeGroups) {
      platform.registerCommand(standin::Service::Terminal, "getOfficeGroupInfo",
                               [](const standin::CommandRequest&) { return standin::Reply(composerOfficeGroups()); });
    }
    auto composer = std::make_shared<SendOfficeMessageViewController>();
    composer->isShowRecipientList = true;
    navigation->pushViewController(composer, false);
    driver.settle();
    return composer;
  }

  // A reply to 赵老师's office message m42 as its detail screen opens it.
  std::shared_ptr<SendOfficeMessageViewController> openOfficeReply() {
    auto composer = std::make_shared<SendOfficeMessageViewController>();
    composer->setReplyTo("1003", "赵老师", "g7", "2", "m42");
    navigation->pushViewController(composer, false);
    driver.settle();
    return composer;
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<kit::ViewController> root;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
};

TEST_F(ComposerTest, AHomeworkWrittenWithTheDriverGoesOutInOrderAndTheNextFormKeepsClassAndSubject) {
  const std::string text = "朗读课文第三课 两遍 " + std::to_string(kit::Date::now().sinceEpoch);
  standin::messages::saveTemplate(platform.store(), kTeacherId, "14", "朗读", text);
  kit::Config::shared().set("audio.device", "file");
  kit::Config::shared().set("audio.fileIn", composerSpeechFixture());
  kit::Config::shared().set("audio.fileOut", kit::paths::join(kit::paths::tmp(), "composer-out.wav"));
  LocalImageHelper::createUploadFileInDocument();
  std::filesystem::create_directories(LocalImageHelper::getStoredFilePath(false));

  auto composer = open<HomeworkViewController>();
  EXPECT_TRUE(composer->classRoomIdsStr.empty()) << "nothing was sent before";

  // Recipients: the whole class from the picker.
  auto picker = openRecipients(*composer);
  ASSERT_TRUE(picker);
  int section = -1;
  for (std::size_t i = 0; i < picker->_friendsData->size(); ++i) {
    if ((*picker->_friendsData)[i]->group_id == "1") section = static_cast<int>(i);
  }
  ASSERT_GE(section, 0);
  const std::string className = (*picker->_friendsData)[static_cast<std::size_t>(section)]->group_name;
  tickRecipientGroup(*picker, section);
  recipientsDone(*picker);
  EXPECT_EQ(composer->classRoomIdsStr, "1");
  EXPECT_EQ(composer->userIdsStr, "");
  EXPECT_EQ(composer->recipientPerson, className);

  // Subject: 语文 from the subject picker.
  ASSERT_NO_FATAL_FAILURE(chooseSubject(*composer, "语文"));
  EXPECT_EQ(composer->subjectId, "1");

  // Text: the saved template from the chooser.
  ASSERT_NO_FATAL_FAILURE(pickTemplate(*composer, text));
  EXPECT_EQ(composer->homeworkContentStr, text);

  // Two album photos, told apart by their sizes.
  addPhotos(*composer, {composerPicture(40, 30), composerPicture(50, 20, {20, 90, 200, 255})});
  ASSERT_EQ(composer->photos().size(), 2u);

  // A 3 s voice note from the file device.
  record(*composer, 3.0);
  EXPECT_EQ(composer->m_duration, 3);

  // A send time: the day wheel turned to tomorrow and back to today, now.
  tapBar(*composer, "定时");
  EXPECT_FALSE(composer->timingDatePicker()->isHidden());
  turnDayWheel(*composer, 1);
  turnDayWheel(*composer, -1);
  ASSERT_EQ(composer->timingStr.size(), 16u);
  EXPECT_EQ(composer->timingDateStr, composer->timingStr.substr(5));

  platform.clearReceived();
  confirmSend(*composer);
  ASSERT_TRUE(hudShows(HomeworkViewController::kSentTip));

  std::vector<std::string> order;
  std::vector<standin::UploadedFile> uploads;
  for (const auto& r : platform.received()) {
    if (r.command == "sendMessageAttachment") {
      ASSERT_EQ(r.files.size(), 1u);
      order.push_back(r.files[0].fileName);
      uploads.push_back(r.files[0]);
    } else if (r.command == "sendMessage") {
      order.push_back("sendMessage");
    }
  }
  ASSERT_EQ(order, (std::vector<std::string>{"pic.jpg", "pic.jpg", "voice.spx", "sendMessage"}));
  int width = 0, height = 0;
  ASSERT_TRUE(kit::Image::readPixelSize(uploads[0].data, width, height));
  EXPECT_EQ(width, 40);
  ASSERT_TRUE(kit::Image::readPixelSize(uploads[1].data, width, height));
  EXPECT_EQ(width, 50);
  EXPECT_EQ(uploads[2].contentType, "image/jpg");

  auto message = composerRequests(platform, "sendMessage").front();
  EXPECT_EQ(message.field("smsMessageType"), "14");
  EXPECT_EQ(message.field("classroomIds"), "1");
  EXPECT_EQ(message.field("subjectId"), "1");
  EXPECT_EQ(message.field("messageContent"), text);
  EXPECT_EQ(message.field("voicenum"), "3");
  EXPECT_EQ(message.field("timing"), composer->timingStr);
  EXPECT_EQ(message.field("voteJson"), "");
  // picUrls name the kept uploads in strip order.
  const std::string picUrls = message.field("picUrls").value_or("");
  const std::size_t comma = picUrls.find(',');
  ASSERT_NE(comma, std::string::npos);
  for (int i = 0; i < 2; ++i) {
    const std::string url = i == 0 ? picUrls.substr(0, comma) : picUrls.substr(comma + 1);
    const std::size_t from = url.find("id=") + 3;
    const std::string token = url.substr(from, url.find('&', from) - from);
    auto kept = platform.store().query("SELECT data FROM standin_hs_uploads WHERE token = ?", {token});
    ASSERT_EQ(kept.size(), 1u) << url;
    EXPECT_EQ(kept.front().value("data", ""), kit::text::base64Encode(uploads[static_cast<std::size_t>(i)].data)) << url;
  }
  std::vector<std::string> events;
  for (const auto& e : kit::AnalyticsService::shared().events()) events.push_back(e.eventId);
  EXPECT_EQ(events, (std::vector<std::string>{"HomeworkModuleClick", "HomeworkPicClick", "HomeworkAudioClick",
                                              "HomeworkTimingClick", "NotifySendClick"}));

  // The screen pops a second later.
  kit::RunLoop::main().advance(1.0);
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), root);

  if (composerToolInstalled("speexdec")) {
    const std::string spx = kit::paths::join(kit::paths::tmp(), "composer-upload.spx");
    const std::string wav = kit::paths::join(kit::paths::tmp(), "composer-upload.wav");
    std::ofstream(spx, std::ios::binary) << uploads[2].data;
    EXPECT_EQ(std::system(("speexdec '" + spx + "' '" + wav + "' >/dev/null 2>&1").c_str()), 0);
  }

  // The class's parent finds it under 李明 at its time.
  signIn(kParentId, false);
  Calls list = send([&](HttpConnctionManager& m, SuccessedBlock s, FailedBolck f) {
    const std::string month = composer->timingStr.substr(0, 4) + composer->timingStr.substr(5, 2);
    m.getParentMessageList(month, "1", "1", "", "14", "1", "10", s, f);
  });
  bool found = false;
  for (const kit::Json& d : list.answer.value("data", kit::Json::array())) {
    HomeworkListOutboxListDTO row;
    row.encodeFromDictionary(d);
    if (row.messageContent != text) continue;
    found = true;
    EXPECT_EQ(row.recvTime, composer->timingStr + ":00");
  }
  EXPECT_TRUE(found) << list.answer.dump();

  // The next homework form opens with the class and the subject, nothing else.
  signIn(kTeacherId, true);
  auto next = open<HomeworkViewController>();
  EXPECT_EQ(next->classRoomIdsStr, "1");
  EXPECT_EQ(next->recipientPerson, className);
  EXPECT_EQ(next->subjectId, "1");
  EXPECT_EQ(next->subjectName, "语文");
  EXPECT_EQ(next->homeworkContentStr, "");
  EXPECT_FALSE(next->audioFilePath.has_value());
}

// Each form filled by hand; the text row keeps at most 244 characters of what is
// typed or pasted, and only a saved template picked in the chooser brings a longer
// text to the send.
TEST_F(ComposerTest, TheChecksRunInOrderWithTheirTips) {
  struct Case {
    const char* name;
    bool notice;
    std::string text;
    Entry entry;
    bool recipients;
    bool subject;
    const char* tip;   // nullptr: sent
    std::string sent;  // the text sent
  };
  std::string exact(244, 'a'), over(245, 'a'), blanks(245, ' ');
  const Case cases[] = {
      {"244 characters pass", false, exact, Entry::Typed, true, true, nullptr, exact},
      {"245 typed characters keep 244 and pass", false, over, Entry::Typed, true, true, nullptr, exact},
      {"245 pasted characters keep 244 and pass", false, over, Entry::Pasted, true, true, nullptr, exact},
      {"245 characters from a template", false, over, Entry::Template, true, true, HomeworkViewController::kTooLongTip,
       ""},
      {"245 blanks from a template", false, blanks, Entry::Template, true, true, HomeworkViewController::kTooLongTip,
       ""},
      {"245 typed blanks keep 244, blanks only", false, blanks, Entry::Typed, true, true,
       HomeworkViewController::kNoContentTip, ""},
      {"blanks only", false, "   ", Entry::Typed, true, true, HomeworkViewController::kNoContentTip, ""},
      {"no recipients, no text", false, "", Entry::Typed, false, true, HomeworkViewController::kNoRecipientTip, ""},
      {"homework without subject", false, "背诵", Entry::Typed, true, false, HomeworkViewController::kNoSubjectTip,
       ""},
      {"notice without subject", true, "明天春游", Entry::Typed, true, false, nullptr, "明天春游"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each form starts empty: no class or subject kept from the last one sent.
    for (const char* type : {"ZY", "TZ"}) sqliteADO::deleteHomeAndSchoolSendInfoTable(type);
    std::shared_ptr<HomeworkViewController> composer;
    if (c.notice) {
      composer = open<SendNotificationViewController>();
    } else {
      composer = open<HomeworkViewController>();
    }
    ASSERT_NO_FATAL_FAILURE(
        fillByHand(*composer, c.text, {.entry = c.entry, .recipients = c.recipients, .subject = c.subject}));
    platform.clearReceived();
    confirmSend(*composer);
    EXPECT_TRUE(hudShows(c.tip ? c.tip : HomeworkViewController::kSentTip));
    const auto sent = composerRequests(platform, "sendMessage");
    EXPECT_EQ(sent.size(), c.tip ? 0u : 1u);
    if (!sent.empty()) {
      EXPECT_EQ(sent[0].field("messageContent"), c.sent);
    }
    EXPECT_TRUE(composer->m_rightBtn->isEnabled() || !c.tip);
    driver.advance(1.0);  // the tip goes; a sent form leaves by itself
    ASSERT_NO_FATAL_FAILURE(backToRoot());
  }
}

TEST_F(ComposerTest, EachPhotoAimsAtTwoHundredKilobytes) {
  EXPECT_FLOAT_EQ(HomeworkViewController::uploadQualityFor(1024000), 0.2f);
  EXPECT_FLOAT_EQ(HomeworkViewController::uploadQualityFor(409600), 0.5f);
  EXPECT_FLOAT_EQ(HomeworkViewController::uploadQualityFor(204800), 1.0f);
  EXPECT_FLOAT_EQ(HomeworkViewController::uploadQualityFor(5000), 1.0f);
}

TEST_F(ComposerTest, AFailureOnTheSecondPhotoSendsNothingAndTheNextSendUploadsAllAgain) {
  int uploadsSeen = 0;
  platform.registerCommand(standin::Service::Terminal, "sendMessageAttachment",
                           [&](const standin::CommandRequest&) -> standin::Reply {
                             ++uploadsSeen;
                             if (uploadsSeen == 2) return kit::Json{{"ret", 1}, {"msg", "附件过大"}};
                             return kit::Json{{"ret", 0}, {"msg", ""}, {"path", "/upload/p" + std::to_string(uploadsSeen)}};
                           });
  auto composer = open<HomeworkViewController>();
  ASSERT_NO_FATAL_FAILURE(fillByHand(*composer, "观察月亮"));
  addPhotos(*composer, {composerPicture(30, 30), composerPicture(31, 30), composerPicture(32, 30)});
  platform.clearReceived();
  confirmSend(*composer);
  EXPECT_TRUE(hudShows("附件过大"));
  EXPECT_EQ(composerRequests(platform, "sendMessageAttachment").size(), 2u);
  EXPECT_TRUE(composerRequests(platform, "sendMessage").empty());
  EXPECT_TRUE(composer->m_rightBtn->isEnabled());
  EXPECT_EQ(composer->photos().size(), 3u) << "the strip is never changed by the road";

  kit::RunLoop::main().advance(1.0);
  platform.clearReceived();
  confirmSend(*composer);
  EXPECT_TRUE(hudShows(HomeworkViewController::kSentTip));
  EXPECT_EQ(composerRequests(platform, "sendMessageAttachment").size(), 3u);
  auto message = composerRequests(platform, "sendMessage");
  ASSERT_EQ(message.size(), 1u);
  EXPECT_EQ(message[0].field("picUrls"), "/upload/p3,/upload/p4,/upload/p5");
}

TEST_F(ComposerTest, AnUploadAnswerWithoutAPathIsAFailure) {
  platform.registerCommand(standin::Service::Terminal, "sendMessageAttachment",
                           [](const standin::CommandRequest&) -> standin::Reply {
                             return kit::Json{{"ret", 0}, {"msg", ""}};
                           });
  auto composer = open<HomeworkViewController>();
  ASSERT_NO_FATAL_FAILURE(fillByHand(*composer, "观察月亮"));
  addPhotos(*composer, {composerPicture(30, 30)});
  platform.clearReceived();
  confirmSend(*composer);
  EXPECT_TRUE(hudShows(HomeworkViewController::kRequestFailedTip));
  EXPECT_TRUE(composerRequests(platform, "sendMessage").empty());
}

TEST_F(ComposerTest, AnUploadAnsweredWithAnExpiredSessionEndsTheRoad) {
  platform.registerCommand(standin::Service::Terminal, "sendMessageAttachment",
                           [](const standin::CommandRequest&) -> standin::Reply {
                             return kit::Json{{"result", -10000}, {"ret", 0}, {"path", "/upload/p"}};
                           });
  kit::UserDefaults::standard().removeObjectForKey(KEY_IS_OUTDEATE_TOKEN);
  auto composer = open<HomeworkViewController>();
  ASSERT_NO_FATAL_FAILURE(fillByHand(*composer, "观察月亮"));
  addPhotos(*composer, {composerPicture(30, 30)});
  platform.clearReceived();
  confirmSend(*composer);
  EXPECT_FALSE(composer->isSending());
  EXPECT_TRUE(composer->m_rightBtn->isEnabled());
  EXPECT_TRUE(composerRequests(platform, "sendMessage").empty());
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey(KEY_IS_OUTDEATE_TOKEN), "1");
}

// While a send runs its spinner covers the screen: a second finger on the send area
// reaches nothing and asks nothing, and the message goes once.
TEST_F(ComposerTest, ASecondSendDuringTheRoadIsNotReachedAndOneMessageGoes) {
  auto composer = open<HomeworkViewController>();
  ASSERT_NO_FATAL_FAILURE(fillByHand(*composer, "整理书包"));
  addPhotos(*composer, {composerPicture(30, 30)});
  platform.clearReceived();
  platform.holdRequests([](const standin::ReceivedRequest& r) { return r.command == "sendMessageAttachment"; });
  ASSERT_TRUE(driver.tap(composer->toolBar->sendButton()));
  ASSERT_TRUE(driver.tapAlertButton("确认"));
  ASSERT_TRUE(composer->isSending());
  ASSERT_TRUE(platform.waitForHeld(1));
  EXPECT_FALSE(driver.tap(composer->toolBar->sendButton())) << "the spinner takes the touch";
  EXPECT_EQ(driver.topAlert(), nullptr);
  EXPECT_FALSE(composer->m_rightBtn->isEnabled()) << "the history button is off during the road";
  platform.holdRequests({});
  platform.releaseAllHeld();
  ASSERT_TRUE(driver.runUntil([&] { return hudShows(HomeworkViewController::kSentTip); }, 20.0));
  EXPECT_EQ(composerRequests(platform, "sendMessageAttachment").size(), 1u);
  auto message = composerRequests(platform, "sendMessage");
  ASSERT_EQ(message.size(), 1u);
  EXPECT_FALSE(message[0].field("picUrls").value_or("").empty());
}

// The office composer sends its voice note without a spinner: a second finger on the
// send area during the upload asks again, and a second confirm sends nothing more; a
// cancel during the road leaves the history button off.
TEST_F(ComposerTest, ADoubleConfirmSendsOneMessage) {
  platform.registerCommand(standin::Service::Terminal, "sendOfficeMessage", [](const standin::CommandRequest&) {
    return standin::Reply(kit::Json{{"ret", 0}, {"msg", ""}});
  });
  useFileMicrophone();
  auto composer = openNewOfficeMessage();
  ASSERT_NO_FATAL_FAILURE(fillByHand(*composer, "周五教研", {.group = "g1"}));
  ASSERT_NO_FATAL_FAILURE(record(*composer, 2.0));
  platform.clearReceived();
  platform.holdRequests([](const standin::ReceivedRequest& r) { return r.command == "sendMessageAttachment"; });
  ASSERT_TRUE(driver.tap(composer->toolBar->sendButton()));
  ASSERT_TRUE(driver.tapAlertButton("确认"));
  ASSERT_TRUE(composer->isSending());
  ASSERT_TRUE(platform.waitForHeld(1));
  // The send area fires on touch down: a second alert while the upload runs.
  ASSERT_TRUE(driver.tap(composer->toolBar->sendButton()));
  ASSERT_TRUE(driver.tapAlertButton("确认"));
  ASSERT_TRUE(driver.tap(composer->toolBar->sendButton()));
  ASSERT_TRUE(driver.tapAlertButton("取消"));
  EXPECT_FALSE(composer->m_rightBtn->isEnabled()) << "a cancel during the road leaves the history button off";
  platform.holdRequests({});
  platform.releaseAllHeld();
  ASSERT_TRUE(driver.runUntil([&] { return hudShows(HomeworkViewController::kSentTip); }, 20.0))
      << (driver.hudTexts().empty() ? "no tip" : driver.hudTexts().front());
  EXPECT_EQ(composerRequests(platform, "sendMessageAttachment").size(), 1u);
  auto message = composerRequests(platform, "sendOfficeMessage");
  ASSERT_EQ(message.size(), 1u);
  EXPECT_FALSE(message[0].field("voiceUrl").value_or("").empty());
}

// Holds on the voice button, recorded from the file microphone: one under a second
// is dropped with a tip, a longer one counts its seconds up, the recorder's limit ends
// a hold by itself, and the cross on the bubble drops the note.
TEST_F(ComposerTest, VoiceLengthsAndTheTimeOut) {
  const std::string folder = useFileMicrophone();
  auto composer = open<HomeworkViewController>();
  RecorderManager& recorder = RecorderManager::sharedManager();
  auto audioButton = composer->toolBar->toolBarBtn();
  auto tipShown = [&] { return !driver.findAllOf<RoecordTimeTooShortTipView>().empty(); };
  auto holdToRecord = [&](double seconds) {
    ASSERT_TRUE(driver.holdWhile(audioButton, [&] {
      ASSERT_TRUE(driver.runUntil([&] { return recorder.isRecording(); }));
      keepRecording(seconds);
    }));
  };

  ASSERT_NO_FATAL_FAILURE(holdToRecord(0.4));
  ASSERT_TRUE(driver.runUntil(tipShown, 10.0));
  EXPECT_TRUE(voiceFilesIn(folder).empty()) << "the short file is deleted";
  EXPECT_EQ(composer->m_duration, 0);
  EXPECT_FALSE(composer->audioFilePath.has_value());
  kit::RunLoop::main().advance(1.0);
  EXPECT_FALSE(tipShown()) << "the tip goes after 1 s";

  ASSERT_NO_FATAL_FAILURE(holdToRecord(29.2));
  ASSERT_TRUE(driver.runUntil([&] { return composer->m_duration > 0; }, 10.0));
  EXPECT_EQ(composer->m_duration, 30);
  ASSERT_TRUE(composer->audioFilePath.has_value());
  const std::string longOne = *composer->audioFilePath;
  EXPECT_EQ(voiceFilesIn(folder), std::vector<std::string>{longOne});

  // A short one later keeps the voice the form had.
  ASSERT_NO_FATAL_FAILURE(holdToRecord(0.6));
  ASSERT_TRUE(driver.runUntil(tipShown, 10.0));
  EXPECT_EQ(composer->audioFilePath, longOne);
  EXPECT_EQ(voiceFilesIn(folder), std::vector<std::string>{longOne});
  kit::RunLoop::main().advance(1.0);

  // The recorder's limit ends the hold with the finger still down; the button takes no
  // touches until the file is finished.
  ASSERT_TRUE(audioButton->hasActions(kit::controlEvent::TouchDown));
  ASSERT_TRUE(driver.holdWhile(audioButton, [&] {
    ASSERT_TRUE(driver.runUntil([&] { return recorder.isRecording(); }));
    keepRecording(29.5);
    for (int step = 0; step < 16 && recorder.isRecording(); ++step) kit::RunLoop::main().advance(1.0 / 16);
    EXPECT_FALSE(recorder.isRecording()) << "stopped at the limit";
    if (composer->audioFilePath == longOne) {
      EXPECT_FALSE(audioButton->hasActions(kit::controlEvent::TouchDown)) << "the file is not finished yet";
    }
  }));
  ASSERT_TRUE(driver.runUntil([&] { return composer->audioFilePath != longOne; }, 10.0));
  EXPECT_EQ(composer->m_duration, 30);
  EXPECT_FALSE(std::filesystem::exists(longOne)) << "the replaced recording is deleted";
  ASSERT_TRUE(composer->audioFilePath.has_value());
  const std::string timedOut = *composer->audioFilePath;
  EXPECT_EQ(voiceFilesIn(folder), std::vector<std::string>{timedOut});
  EXPECT_TRUE(audioButton->hasActions(kit::controlEvent::TouchDown)) << "the voice button works again";

  auto voiceRow = formRow(*composer, 4);
  ASSERT_TRUE(voiceRow);
  ASSERT_TRUE(driver.tap(voiceRow->selectSubjectBtn())) << "the cross on the voice bubble";
  EXPECT_EQ(composer->m_duration, 0);
  EXPECT_FALSE(composer->audioFilePath.has_value());
  EXPECT_FALSE(std::filesystem::exists(timedOut)) << "the deleted one is gone";
}

// A quick tap asks for the microphone and lifts before the answer: nothing records.
// The hold after it is recorded, kept with its own file and sent.
TEST_F(ComposerTest, AQuickTapThenAHoldRecordsOnlyTheHoldAndSendsIt) {
  const std::string folder = useFileMicrophone();
  auto composer = open<HomeworkViewController>();
  ASSERT_NO_FATAL_FAILURE(fillByHand(*composer, "听写第五课词语"));
  RecorderManager& recorder = RecorderManager::sharedManager();
  auto button = composer->toolBar->toolBarBtn();
  ASSERT_TRUE(driver.tap(button));
  driver.settle();
  EXPECT_FALSE(recorder.isRecording()) << "the tap's finger lifted before the start";
  EXPECT_TRUE(voiceFilesIn(folder).empty());

  ASSERT_TRUE(driver.holdWhile(button, [&] {
    ASSERT_TRUE(driver.runUntil([&] { return recorder.isRecording(); }));
    keepRecording(2.0);
  }));
  ASSERT_TRUE(driver.runUntil([&] { return composer->m_duration > 0; }, 10.0));
  EXPECT_EQ(composer->m_duration, 2);
  ASSERT_TRUE(composer->audioFilePath.has_value());
  EXPECT_EQ(voiceFilesIn(folder), std::vector<std::string>{*composer->audioFilePath});

  confirmSend(*composer);
  EXPECT_TRUE(hudShows(HomeworkViewController::kSentTip));
  EXPECT_FALSE(hudShows(HomeworkViewController::kRequestFailedTip));
  auto message = composerRequests(platform, "sendMessage");
  ASSERT_EQ(message.size(), 1u);
  EXPECT_EQ(message[0].field("voicenum"), "2");
  EXPECT_FALSE(message[0].field("voiceUrl").value_or("").empty());
}

// A screen that goes while its voice button is held takes its recording with it:
// nothing records on, and no file stays.
TEST_F(ComposerTest, LeavingWhileRecordingCancelsTheRecording) {
  const std::string folder = useFileMicrophone();
  auto composer = open<HomeworkViewController>();
  RecorderManager& recorder = RecorderManager::sharedManager();
  // The finger is still on the button when the screen goes.
  ASSERT_TRUE(driver.holdWhile(composer->toolBar->toolBarBtn(), [&] {
    ASSERT_TRUE(driver.runUntil([&] { return recorder.isRecording(); }));
    keepRecording(1.0);
    navigation->popViewController(false);
    driver.settle();
  }));
  EXPECT_FALSE(recorder.isRecording());
  EXPECT_TRUE(driver.findAllOf<RecordTipView>().empty());
  composer.reset();
  kit::RunLoop::main().advance(31);
  driver.settle();
  EXPECT_FALSE(recorder.isRecording());
  EXPECT_TRUE(voiceFilesIn(folder).empty());
}

TEST_F(ComposerTest, TheLeaveAlertAsksWhenAnythingWasWritten) {
  struct Case {
    const char* name;
    bool text, photo, voice;
    bool asks;
  };
  const Case cases[] = {
      {"text", true, false, false, true},
      {"photo only", false, true, false, true},
      {"voice only", false, false, true, true},
      {"nothing", false, false, false, false},
  };
  useFileMicrophone();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto composer = open<HomeworkViewController>();
    if (c.text) {
      auto content = formRow(*composer, 2)->homeworkContent();
      ASSERT_TRUE(driver.typeText(content, "写一篇日记"));
      ASSERT_TRUE(driver.typeText(content, "\n"));  // the return key ends the typing
      ASSERT_EQ(composer->homeworkContentStr, "写一篇日记");
    }
    if (c.photo) addPhotos(*composer, {composerPicture(30, 30)});
    std::string voicePath;
    if (c.voice) {
      ASSERT_NO_FATAL_FAILURE(record(*composer, 2.0));
      voicePath = composer->audioFilePath.value_or("");
      ASSERT_TRUE(std::filesystem::exists(voicePath)) << voicePath;
    }
    ASSERT_TRUE(driver.tap(composer->backBtn()));
    driver.settle();
    auto alert = driver.topAlert();
    EXPECT_EQ(alert != nullptr, c.asks);
    if (alert) {
      EXPECT_EQ(alert->message(), "你正在编辑消息,确认退出吗");
      EXPECT_EQ(navigation->topViewController(), composer);
      ASSERT_TRUE(driver.tapAlertButton("确认"));
      driver.settle();
    }
    EXPECT_EQ(navigation->topViewController(), root);
    composer.reset();
    driver.settle();
    if (c.voice) {
      EXPECT_FALSE(std::filesystem::exists(voicePath)) << "an unsent recording goes with its form";
    }
  }
}

TEST_F(ComposerTest, EveryComposerShowsItsBackArrowAndATapOnItLeaves) {
  const std::pair<const char*, std::function<std::shared_ptr<HomeworkViewController>()>> composers[] = {
      {"发作业", [this] { return open<HomeworkViewController>(); }},
      {"发通知", [this] { return open<SendNotificationViewController>(); }},
      {"发点评", [this] { return open<SendCommentViewController>(); }},
      {"发办公短信", [this] { return open<SendOfficeMessageViewController>(); }},
      {"邀请使用客户端", [this] { return open<SendInvitationViewController>(); }},
  };
  for (const auto& [name, openComposer] : composers) {
    SCOPED_TRACE(name);
    auto composer = openComposer();
    auto back = composer->backBtn();
    ASSERT_TRUE(back);
    window->layoutPass();
    const kit::Rect arrow = back->imageRect();
    EXPECT_EQ(back->currentImage()->name(), "sms_back.png");
    EXPECT_GT(arrow.width(), 0) << "the arrow has room in the button";
    EXPECT_GT(arrow.height(), 0);
    // The arrow's middle lies on the bar, in line with the title.
    const kit::Point middle = back->convertPoint({arrow.midX(), arrow.midY()}, window.get());
    EXPECT_GT(middle.y, 20);
    EXPECT_LT(middle.y, 64);
    ASSERT_TRUE(driver.tapAt(back, kit::Point{arrow.midX(), arrow.midY()}));
    driver.advance(1.0);
    EXPECT_EQ(navigation->topViewController(), root);
    composer.reset();
    driver.settle();
  }
}

TEST_F(ComposerTest, TheReturnKeyRestoresTheViewAfterAnotherScreenWasShown) {
  auto composer = open<HomeworkViewController>();
  tapBar(*composer, "模板");  // the templates, then back
  auto chooser = std::dynamic_pointer_cast<ChooseModeViewController>(navigation->topViewController());
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(driver.tap(chooser->backBtn()));
  driver.advance(0.5);
  ASSERT_EQ(navigation->topViewController(), composer);
  // A text long enough to leave the form little room lifts the screen.
  auto content = formRow(*composer, 2)->homeworkContent();
  ASSERT_TRUE(driver.tap(content));
  ASSERT_TRUE(content->isFirstResponder());
  for (int line = 0; line < 12 && composer->view()->frame().y() == 0; ++line)
    ASSERT_TRUE(driver.typeText(content, "今天的作业：朗读课文三遍，抄写生字两行。"));
  ASSERT_EQ(composer->view()->frame().y(), -100);
  ASSERT_TRUE(driver.typeText(content, "\n"));
  EXPECT_FALSE(content->isFirstResponder());
  EXPECT_EQ(composer->view()->frame().y(), 0);
}

TEST_F(ComposerTest, AlbumPicksAndTheCameraKeepToEightPhotos) {
  auto composer = open<HomeworkViewController>();
  std::vector<kit::ImagePtr> five(5, composerPicture(20, 20));
  addPhotos(*composer, five);
  ASSERT_EQ(composer->photos().size(), 5u);
  EXPECT_EQ(composer->imageContentView->frame().height(), 2 * (320 - 30) * 0.25 * 0.76 + 30) << "two rows";

  // Four more is one too many: the alert, the picker stays.
  kit::AlbumPickerController::setLibrary(std::vector<kit::ImagePtr>(4, composerPicture(20, 20)));
  choosePhotoSource(*composer, "相册");
  auto picker = std::dynamic_pointer_cast<kit::AlbumPickerController>(driver.topViewController());
  ASSERT_TRUE(picker);
  tickAlbumPictures({0, 1, 2, 3});
  ASSERT_TRUE(driver.tapText(kit::AlbumPickerController::kDoneTitle));
  ASSERT_TRUE(driver.topAlert());
  EXPECT_EQ(driver.topAlert()->message(), "最多选择8张图片");
  EXPECT_EQ(driver.topViewController(), picker);
  ASSERT_TRUE(driver.tapAlertButton("确定"));
  // All four unticked: "完成" with nothing.
  tickAlbumPictures({0, 1, 2, 3});
  ASSERT_TRUE(driver.tapText(kit::AlbumPickerController::kDoneTitle));
  ASSERT_TRUE(driver.topAlert());
  EXPECT_EQ(driver.topAlert()->message(), "请选择照片");
  ASSERT_TRUE(driver.tapAlertButton("确定"));
  ASSERT_TRUE(driver.tapText(kit::AlbumPickerController::kCancelTitle));
  driver.advance(0.5);

  // The camera opens with 7 and refuses at 8.
  addPhotos(*composer, {composerPicture(20, 20), composerPicture(20, 20)});
  ASSERT_EQ(composer->photos().size(), 7u);
  cameraSees(20, 20);
  choosePhotoSource(*composer, "拍照");
  takePicture();
  ASSERT_EQ(composer->photos().size(), 8u);
  choosePhotoSource(*composer, "拍照");
  ASSERT_TRUE(driver.topAlert());
  EXPECT_EQ(driver.topAlert()->message(), "照片已满,请删除照片后再添加");
}

// The camera is asked for photos from the rear camera with its controls and bar; every
// picker callback, picked or cancelled, gives the status bar back its light style.
TEST_F(ComposerTest, ThePickersOpenAsAskedAndLeaveTheStatusBarLight) {
  // A new picker starts with other camera settings than the composer's, so each one
  // the camera shows is one the composer set.
  using Picker = kit::ImagePickerController;
  Picker::setInitialCameraSettingsOverride(Picker::CameraSettings{.allowsEditing = false,
                                                                  .cameraCaptureMode = Picker::CameraCaptureMode::Video,
                                                                  .cameraDevice = Picker::CameraDevice::Front,
                                                                  .showsCameraControls = false,
                                                                  .navigationBarHidden = true});
  struct InitialSettingsReset {
    ~InitialSettingsReset() { kit::ImagePickerController::setInitialCameraSettingsOverride(std::nullopt); }
  } reset;
  ASSERT_EQ(std::make_shared<Picker>()->cameraDevice(), Picker::CameraDevice::Front);
  auto composer = open<HomeworkViewController>();
  auto& app = kit::Application::shared();
  struct Case {
    const char* name;
    bool camera;
    bool pick;
    std::size_t photos;  // after the callback
  };
  const Case cases[] = {{"camera cancelled", true, false, 0}, {"camera picture", true, true, 1},
                        {"album cancelled", false, false, 1}, {"album pick", false, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.setStatusBarStyle(kit::StatusBarStyle::Default);
    std::shared_ptr<kit::ViewController> shown;
    if (c.camera) {
      cameraSees(20, 20);
      choosePhotoSource(*composer, "拍照");
      auto camera = std::dynamic_pointer_cast<kit::ImagePickerController>(driver.topViewController());
      ASSERT_TRUE(camera);
      shown = camera;
      EXPECT_EQ(camera->sourceType(), kit::ImagePickerController::SourceType::Camera);
      EXPECT_TRUE(camera->allowsEditing());
      EXPECT_EQ(camera->cameraCaptureMode(), kit::ImagePickerController::CameraCaptureMode::Photo);
      EXPECT_EQ(camera->cameraDevice(), kit::ImagePickerController::CameraDevice::Rear);
      EXPECT_TRUE(camera->showsCameraControls());
      EXPECT_FALSE(camera->isNavigationBarHidden());
      if (c.pick) {
        ASSERT_TRUE(driver.tap(camera->shutterButton()));
      } else {
        ASSERT_TRUE(driver.tapText(kit::ImagePickerController::kCancelTitle));
      }
    } else {
      kit::AlbumPickerController::setLibrary({composerPicture(20, 20)});
      choosePhotoSource(*composer, "相册");
      auto album = std::dynamic_pointer_cast<kit::AlbumPickerController>(driver.topViewController());
      ASSERT_TRUE(album);
      shown = album;
      if (c.pick) {
        tickAlbumPictures({0});
        ASSERT_TRUE(driver.tapText(kit::AlbumPickerController::kDoneTitle));
      } else {
        ASSERT_TRUE(driver.tapText(kit::AlbumPickerController::kCancelTitle));
      }
    }
    driver.advance(1.0);  // the dismissal's animation
    EXPECT_EQ(app.statusBarStyle(), kit::StatusBarStyle::LightContent);
    EXPECT_NE(driver.topViewController(), shown) << "the picker is gone";
    EXPECT_EQ(composer->photos().size(), c.photos);
  }
}

TEST_F(ComposerTest, AScaledPictureHasTheAskedSize) {
  auto scaled = HomeworkViewController::scaleFromImage(composerPicture(300, 200), kit::Size{40, 30});
  ASSERT_TRUE(scaled);
  EXPECT_EQ(kit::image::pixelWidth(*scaled), 40);
  EXPECT_EQ(kit::image::pixelHeight(*scaled), 30);
  EXPECT_EQ(HomeworkViewController::scaleFromImage(nullptr, kit::Size{40, 30}), nullptr);
}

TEST_F(ComposerTest, ADragOnTheTimingWheelsSetsTheTimedSend) {
  auto composer = open<HomeworkViewController>();
  tapBar(*composer, "定时");
  auto picker = composer->timingDatePicker();
  ASSERT_FALSE(picker->isHidden());
  EXPECT_EQ(picker->datePickerMode(), kit::DatePicker::Mode::DateAndTime);
  EXPECT_TRUE(composer->timingStr.empty());
  // A finger on the day wheel moves up two rows: the day after tomorrow, same time
  // (never before the minimum, whatever the time of day).
  const kit::Date before = picker->date();
  const kit::Rect days = picker->wheelRect(0);
  const kit::Point at = picker->convertPoint({days.midX(), days.midY()}, window.get());
  ASSERT_TRUE(window->sendPan(at, {0, -2 * kit::DatePicker::kRowHeight}, 4));
  driver.advance(kit::DatePicker::kSettleDuration);
  EXPECT_EQ(picker->date(), kit::DatePicker::turned(before, kit::DatePicker::Wheel::Day, 2));
  EXPECT_EQ(composer->timingStr, kit::DateFormatter("yyyy-MM-dd HH:mm").format(picker->date()));
  EXPECT_EQ(composer->timingDateStr, kit::DateFormatter("MM-dd HH:mm").format(picker->date()));
  EXPECT_TRUE(driver.findByTextContaining(composer->timingDateStr)) << "the voice row shows the time";
}

// The wheel's bar offers "取消" and "完成", which change nothing; the template panel
// casts its shadow.
TEST_F(ComposerTest, TheWheelsBarChangesNothingAndTheTemplatePanelCastsItsShadow) {
  auto composer = open<HomeworkViewController>();
  tapBar(*composer, "定时");
  turnDayWheel(*composer, 3);
  const std::string chosen = composer->timingStr;
  ASSERT_FALSE(chosen.empty());
  // The bar is made on its own, not shown over the wheel: put in the window, a finger
  // on each of its buttons changes nothing.
  auto bar = composer->timingToolBar();
  ASSERT_EQ(bar->items().size(), 3u);
  EXPECT_EQ(bar->items()[0]->title(), "取消");
  EXPECT_TRUE(bar->items()[1]->isFlexibleSpace());
  EXPECT_EQ(bar->items()[2]->title(), "完成");
  bar->setFrame(kit::Rect(0, 20, 320, 44));
  window->addSubview(bar);
  ASSERT_TRUE(driver.tapToolbarItem(bar, "取消"));
  ASSERT_TRUE(driver.tapToolbarItem(bar, "完成"));
  bar->removeFromSuperview();
  EXPECT_EQ(composer->timingStr, chosen);
  EXPECT_FALSE(composer->timingDatePicker()->isHidden());

  // A touch on the form puts the wheel away; then "保存为模板".
  ASSERT_TRUE(driver.tapEmptySpot(composer->homeworkTableView));
  EXPECT_TRUE(composer->timingDatePicker()->isHidden());
  auto voiceRow = formRow(*composer, 4);
  ASSERT_TRUE(voiceRow);
  ASSERT_TRUE(driver.tap(voiceRow->saveModelBtn()));
  auto panel = composer->saveModelView;
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->shadowOffset().width, 1);
  EXPECT_EQ(panel->shadowOffset().height, 1);
  EXPECT_EQ(panel->shadowRadius(), 5);
  EXPECT_EQ(panel->shadowOpacity(), 1);
  EXPECT_EQ(panel->shadowColor(), kit::Color::black());
}

TEST_F(ComposerTest, TheMicrophoneIsAskedForInEveryComposer) {
  kit::Config::shared().set("audio.recordPermission", false);
  for (bool office : {false, true}) {
    SCOPED_TRACE(office ? "office" : "homework");
    std::shared_ptr<HomeworkViewController> composer;
    if (office) {
      composer = open<SendOfficeMessageViewController>();
    } else {
      composer = open<HomeworkViewController>();
    }
    ASSERT_TRUE(driver.holdWhile(composer->toolBar->toolBarBtn(), [&] {
      ASSERT_TRUE(driver.runUntil([&] { return driver.topAlert() != nullptr; }));
    }));
    ASSERT_TRUE(driver.topAlert());
    EXPECT_EQ(driver.topAlert()->title(), "无法录音");
    EXPECT_EQ(driver.topAlert()->message(), "请在“设置-隐私-麦克风”选项中允许xx访问你的麦克风");
    EXPECT_FALSE(RecorderManager::sharedManager().isRecording());
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    ASSERT_NO_FATAL_FAILURE(backToRoot());
  }
  // Systems before 7 have no such question: the recording starts at once.
  kit::Config::shared().set("device.systemVersion", "6.1");
  auto composer = open<HomeworkViewController>();
  // The finger goes down on the voice button and slides off it: the recording is given up.
  ASSERT_TRUE(driver.holdWhile(
      composer->toolBar->toolBarBtn(),
      [&] {
        EXPECT_TRUE(RecorderManager::sharedManager().isRecording());
        EXPECT_TRUE(composer->recordTipView);
        EXPECT_EQ(driver.topAlert(), nullptr);
      },
      true));
  EXPECT_FALSE(RecorderManager::sharedManager().isRecording());
  kit::Config::shared().set("device.systemVersion", "8.0");
}

TEST_F(ComposerTest, TheVoteTextIsCompactJsonThatKeepsBlanksInsideOptions) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string json;
  };
  const Case cases[] = {
      {"one option", {"同意"}, R"([{"content":"同意","id":"A"}])"},
      {"blanks, quotes and slashes", {"A B", "say \"hi\"", "1/2 \\ 3"},
       R"([{"content":"A B","id":"A"},{"content":"say \"hi\"","id":"B"},{"content":"1/2 \\ 3","id":"C"}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::Json options = kit::Json::array();
    for (std::size_t i = 0; i < c.options.size(); ++i) {
      options.push_back({{"content", c.options[i]}, {"id", VoteViewController::optionLetter(i)}});
    }
    EXPECT_EQ(SendNotificationViewController::toJSONData(options), c.json);
  }

  // Nine options through the vote screen: ids A to I, and the next vote screen
  // shows the options again.
  auto composer = open<SendNotificationViewController>();
  auto vote = openVote(*composer);
  ASSERT_TRUE(vote);
  std::vector<std::string> nine;
  for (int i = 1; i <= 9; ++i) nine.push_back("选项 " + std::to_string(i));
  enterVoteOptions(*vote, nine);
  EXPECT_TRUE(vote->addOptionBtn()->isHidden()) << "no tenth option";
  voteDone(*vote);
  EXPECT_EQ(navigation->topViewController(), composer);
  const kit::Json sent = kit::Json::parse(composer->voteJsonStr);
  ASSERT_EQ(sent.size(), 9u);
  EXPECT_EQ(sent[0]["id"], "A");
  EXPECT_EQ(sent[8]["id"], "I");
  EXPECT_EQ(sent[8]["content"], "选项 9");
  ASSERT_TRUE(composer->initialvoteOptionArr.has_value());
  auto again = openVote(*composer);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->voteOptionsArr(), nine);

  // The vote screen's own checks keep the earlier vote.
  const std::string before = composer->voteJsonStr;
  for (auto options : {std::vector<std::string>{"好"}, std::vector<std::string>{"好", "  "},
                       std::vector<std::string>{"好", "一二三四五六七八九十"}}) {
    driver.advance(1.5);  // the last tip, which takes the screen's touches, goes
    enterVoteOptions(*again, options);
    voteDone(*again);
    EXPECT_EQ(navigation->topViewController(), again);
  }
  EXPECT_TRUE(hudShows(VoteViewController::kTooFewTip) || hudShows(VoteViewController::kEmptyOptionTip) ||
              hudShows(VoteViewController::kLongOptionTip));
  EXPECT_EQ(composer->voteJsonStr, before);
}

// An attached vote shows in the voice row; its cross takes it off the notice, and the
// next vote screen starts afresh.
TEST_F(ComposerTest, AnAttachedVoteShowsAndCanBeRemoved) {
  auto composer = open<SendNotificationViewController>();
  ASSERT_TRUE(composer->voteView);
  EXPECT_TRUE(composer->voteView->isHidden()) << "no vote yet";
  auto vote = openVote(*composer);
  ASSERT_TRUE(vote);
  const std::vector<std::string> fresh = vote->voteOptionsArr();
  enterVoteOptions(*vote, {"同意", "不同意", "再商量"});
  voteDone(*vote);
  ASSERT_EQ(navigation->topViewController(), composer);
  ASSERT_FALSE(composer->voteJsonStr.empty());
  EXPECT_FALSE(composer->voteView->isHidden());
  EXPECT_EQ(composer->voteLabel->text(), "投票 3项");

  ASSERT_TRUE(driver.tap(composer->removeVoteBtn));
  driver.settle();
  EXPECT_EQ(composer->voteJsonStr, "");
  EXPECT_FALSE(composer->initialvoteOptionArr.has_value());
  EXPECT_TRUE(composer->voteView->isHidden());
  auto again = openVote(*composer);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->voteOptionsArr(), fresh);
}

// --- Office messages ------------------------------------------------------------------------------

TEST_F(ComposerTest, OfficeRecipientTexts) {
  platform.registerCommand(standin::Service::Terminal, "getOfficeGroupInfo",
                           [](const standin::CommandRequest&) { return standin::Reply(composerOfficeGroups()); });
  constexpr int kWhole = -1;  // the group's own tick
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> ticks;  // (group, person), or (group, kWhole)
    std::string line, groupIds, groupTypes, userIds, userGroupIds, userGroupTypes;
  };
  const Case cases[] = {
      {"a whole group", {{0, kWhole}}, "教务处", "g1", "2", "", "", ""},
      {"part of a group", {{1, 1}}, "赵老师", "", "", "13", "g2", "3"},
      {"one person in two groups", {{0, 1}, {1, 0}}, "李老师,李老师", "", "", "12,12", "g1,g2", "2,3"},
      {"a whole group and one person", {{0, kWhole}, {1, 1}}, "教务处,赵老师", "g1", "2", "13", "g2", "3"},
      // Groups of one name stay apart: each is whole or partly chosen on its own.
      {"the second group of a name", {{2, kWhole}}, "教务处", "g3", "4", "", "", ""},
      {"both groups of a name", {{0, kWhole}, {2, kWhole}}, "教务处,教务处", "g1,g3", "2,4", "", "", ""},
      {"part of the first of a name", {{0, 0}}, "王老师", "", "", "11", "g1", "2"},
  };
  // Opened for a new message, as the office list does: with the add button.
  auto composer = std::make_shared<SendOfficeMessageViewController>();
  composer->isShowRecipientList = true;
  navigation->pushViewController(composer, false);
  driver.settle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto picker = openRecipients(*composer);
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->_friendsData->size(), 3u);
    for (const auto& [group, person] : c.ticks) {
      if (person == kWhole) {
        tickRecipientGroup(*picker, group);
      } else {
        tickRecipient(*picker, group, person);
      }
    }
    recipientsDone(*picker);
    ASSERT_EQ(navigation->topViewController(), composer);
    EXPECT_EQ(composer->recipientPerson, c.line);
    EXPECT_EQ(composer->classRoomIdsStr, c.groupIds);
    EXPECT_EQ(composer->groupTypes, c.groupTypes);
    EXPECT_EQ(composer->userIdsStr, c.userIds);
    EXPECT_EQ(composer->groupTypeIds, c.userGroupIds);
    EXPECT_EQ(composer->userGroupTypes, c.userGroupTypes);
  }
}

TEST_F(ComposerTest, AnOfficeReplySendsTheSenderAsASinglePersonWithTheMessageId) {
  auto composer = openOfficeReply();
  auto row = formRow(*composer, 0);
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->addRecipientBtn()->isHidden());
  ASSERT_NO_FATAL_FAILURE(enterText(*composer, "收到,谢谢"));
  platform.clearReceived();
  confirmSend(*composer);
  auto message = composerRequests(platform, "sendOfficeMessage");
  ASSERT_EQ(message.size(), 1u);
  EXPECT_EQ(message[0].field("smsMessageType"), "1");
  EXPECT_EQ(message[0].field("userIds"), "1003");
  EXPECT_EQ(message[0].field("userGroupIds"), "g7");
  EXPECT_EQ(message[0].field("userGroupTypes"), "2");
  EXPECT_EQ(message[0].field("groupIds"), "");
  EXPECT_EQ(message[0].field("groupTypes"), "");
  EXPECT_EQ(message[0].field("msgId"), "m42");
  EXPECT_EQ(message[0].field("voicenum"), "0");
}

// Every answer to an office message ends its spinner and leaves "发送" ready; the
// last case, an accepted send, shows the road itself reaches its end.
TEST_F(ComposerTest, AnOfficeSendEndsItsSpinnerOnEveryAnswer) {
  struct Case {
    const char* name;
    standin::Reply reply;
    const char* tip;  // nullptr: no tip to check (the expired session shows its mask)
  };
  const Case cases[] = {
      {"refusal", standin::Reply(kit::Json{{"ret", 1}, {"msg", "发送被拒"}}), "发送被拒"},
      {"transport failure", standin::Reply(kit::Json(), 500), HomeworkViewController::kRequestFailedTip},
      {"expired session", standin::Reply(kit::Json{{"result", -10000}, {"ret", 0}}), nullptr},
      {"accepted", standin::Reply(kit::Json{{"ret", 0}, {"msg", ""}}), HomeworkViewController::kSentTip},
  };
  auto waitingViews = [&] {
    int count = 0;
    for (const auto& hud : driver.findAllOf<kit::ProgressHUD>()) count += hud->isWaitingView() && !hud->isHiding();
    return count;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const standin::Reply reply = c.reply;
    platform.registerCommand(standin::Service::Terminal, "sendOfficeMessage",
                             [reply](const standin::CommandRequest&) { return reply; });
    kit::UserDefaults::standard().removeObjectForKey(KEY_IS_OUTDEATE_TOKEN);
    auto composer = openOfficeReply();
    ASSERT_NO_FATAL_FAILURE(enterText(*composer, "收到,谢谢"));
    platform.clearReceived();
    ASSERT_TRUE(driver.tap(composer->toolBar->sendButton()));
    ASSERT_TRUE(driver.tapAlertButton("确认"));
    ASSERT_TRUE(driver.runUntil([&] { return !composer->isSending() || hudShows(HomeworkViewController::kSentTip); },
                                20.0));
    EXPECT_TRUE(driver.waitFor([&] { return waitingViews() == 0; }));
    EXPECT_EQ(composerRequests(platform, "sendOfficeMessage").size(), 1u);
    if (c.tip) {
      EXPECT_TRUE(hudShows(c.tip));
    }
    // An accepted send leaves the screen a second later; a refusal or a failure keeps
    // it, ready; an expired session marks the token for the login to take over.
    kit::RunLoop::main().advance(2.0);
    driver.settle();
    EXPECT_TRUE(composer->m_rightBtn->isEnabled());
    const std::string name = c.name;
    if (name == "expired session") {
      EXPECT_EQ(kit::UserDefaults::standard().stringForKey(KEY_IS_OUTDEATE_TOKEN), "1");
    } else {
      EXPECT_EQ(navigation->topViewController() == composer, name != "accepted");
    }
  }
}

TEST_F(ComposerTest, OfficePhotosAreRedrawnSixHundredHighAndSentAtBestQuality) {
  auto redrawn = SendOfficeMessageViewController::redrawSixHundredHigh(composerPicture(600, 800));
  ASSERT_TRUE(redrawn);
  EXPECT_EQ(kit::image::pixelWidth(*redrawn), 450);
  EXPECT_EQ(kit::image::pixelHeight(*redrawn), 600);

  auto composer = openNewOfficeMessage();
  ASSERT_NO_FATAL_FAILURE(fillByHand(*composer, "周五教研", {.group = "g1"}));
  cameraSees(300, 200);
  choosePhotoSource(*composer, "拍照");
  takePicture();
  EXPECT_TRUE(std::filesystem::is_directory(kit::paths::join(kit::paths::documents(), "images")));
  ASSERT_EQ(composer->photos().size(), 1u);
  platform.clearReceived();
  confirmSend(*composer);
  auto uploads = composerRequests(platform, "sendMessageAttachment");
  ASSERT_EQ(uploads.size(), 1u);
  int width = 0, height = 0;
  ASSERT_TRUE(kit::Image::readPixelSize(uploads[0].files.at(0).data, width, height));
  EXPECT_EQ(width, 900);
  EXPECT_EQ(height, 600);
}

TEST_F(ComposerTest, ANewOfficeMessageStartsEmptyAndKeepsNothing) {
  auto composer = openNewOfficeMessage(false);
  ASSERT_NO_FATAL_FAILURE(fillByHand(*composer, "开会", {.group = ""}));  // the school's teachers
  confirmSend(*composer);
  ASSERT_TRUE(hudShows(HomeworkViewController::kSentTip)) << (driver.hudTexts().empty() ? "no tip" : driver.hudTexts().front());
  kit::RunLoop::main().advance(1.0);
  driver.settle();
  auto next = open<SendOfficeMessageViewController>();
  EXPECT_EQ(next->recipientPerson, "");
  EXPECT_EQ(next->classRoomIdsStr, "");
  EXPECT_EQ(next->titleLabel()->text(), SendOfficeMessageViewController::kTitle);
}

TEST_F(ComposerTest, SavePhotoToSandboxKeepsOneFolderAndNamesFilesPng) {
  SavePhotoToSandboxM& sandbox = SavePhotoToSandboxM::sharedSavePhotoToSandboxM();
  EXPECT_FALSE(sandbox.creatPhotoSaveDirectory("../outside"));
  ASSERT_TRUE(sandbox.creatPhotoSaveDirectory("composer-photos"));
  ASSERT_TRUE(sandbox.creatPhotoSaveDirectory("composer-photos")) << "an existing folder is fine";
  EXPECT_EQ(sandbox.getSavePhotoPath("a"), kit::paths::join(kit::paths::documents(), "composer-photos/a.png"));
  ASSERT_TRUE(sandbox.saveImage(composerPicture(20, 10), "a"));
  auto back = sandbox.readImageWithName("a");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->size().width, 20);
  EXPECT_FALSE(sandbox.readImageWithName("missing"));
}

}  // namespace
}  // namespace hl::commands_test

namespace hl::commands_test {
namespace {

TEST_F(ComposerTest, EachComposerHasItsKindSendTypeTitleAndHistory) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<HomeworkViewController>(ComposerTest&)> open;
    const char* kind;
    const char* sendType;
    const char* title;
    const char* history;
    double subjectRow;
  };
  const Case cases[] = {
      {"homework", [](ComposerTest& t) { return t.open<HomeworkViewController>(); }, "14", "ZY", "发作业", "作业", 40},
      {"notice", [](ComposerTest& t) { return t.open<SendNotificationViewController>(); }, "2", "TZ", "通知", "通知", 0},
      {"comment", [](ComposerTest& t) { return t.open<SendCommentViewController>(); }, "3", "DP", "点评", "点评", 0},
      {"office", [](ComposerTest& t) { return t.open<SendOfficeMessageViewController>(); }, "1", "BGDX", "发办公短信",
       "办公短信", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto composer = c.open(*this);
    EXPECT_EQ(composer->smsMessageTypeStr, c.kind);
    EXPECT_EQ(composer->sendTypeStr, c.sendType);
    EXPECT_EQ(composer->titleLabel()->text(), c.title);
    window->layoutPass();
    EXPECT_EQ(composer->homeworkTableView->rectForRowAtIndexPath(kit::IndexPath{0, 1}).height(), c.subjectRow);
    ASSERT_TRUE(driver.tap(composer->m_rightBtn));
    driver.advance(0.5);
    auto history = std::dynamic_pointer_cast<BaseViewController>(navigation->topViewController());
    ASSERT_TRUE(history);
    EXPECT_EQ(history->titleLabel()->text(), c.history);
    ASSERT_NO_FATAL_FAILURE(backToRoot());
  }
}

TEST_F(ComposerTest, RowHeightsFollowTheTextAndTheRecipientsLine) {
  auto homework = open<HomeworkViewController>();
  auto& table = *homework->homeworkTableView;
  const double spare = (320 - 30) * 0.25 * 0.76;
  // The rows as the table lays them out.
  window->layoutPass();
  EXPECT_EQ(table.rectForRowAtIndexPath(kit::IndexPath{0, 0}).height(), 40);
  EXPECT_EQ(table.rectForRowAtIndexPath(kit::IndexPath{0, 2}).height(), 162);
  EXPECT_EQ(table.rectForRowAtIndexPath(kit::IndexPath{0, 4}).height(),
            std::max(140.0, table.frame().height() - spare - 162 - 100));

  // A long recipients line, five of a class's six parents ticked one by one (all six
  // would name the class): its height + 10 here, + 20 in the notice.
  platform.registerCommand(standin::Service::Terminal, "getHomeSchoolGroupInfo", [](const standin::CommandRequest&) {
    kit::Json members = kit::Json::array();
    for (int i = 1; i <= 6; ++i) {
      const std::string id = std::to_string(40 + i);
      members.push_back(
          {{"id", id}, {"name", "三年级一班学生家长" + id}, {"tel", "139" + id}, {"head_image", ""}});
    }
    return standin::Reply(kit::Json{
        {"ret", 0},
        {"msg", "成功"},
        {"groupList", kit::Json::array({{{"group_id", "3"},
                                         {"group_name", "三年级一班"},
                                         {"group_members_count", "6"},
                                         {"group_members", std::move(members)},
                                         {"group_type", "1"}}})}});
  });
  auto tickEveryParent = [&](HomeworkViewController& composer) {
    auto picker = openRecipients(composer);
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->_friendsData->size(), 1u);
    for (int person = 0; person < 5; ++person) ASSERT_NO_FATAL_FAILURE(tickRecipient(*picker, 0, person));
    recipientsDone(*picker);
    ASSERT_EQ(navigation->topViewController().get(), &composer);
  };
  ASSERT_NO_FATAL_FAILURE(tickEveryParent(*homework));
  const std::string many = homework->recipientPerson;
  EXPECT_EQ(std::count(many.begin(), many.end(), ','), 4) << many;
  const double lineHeight = HomeworkTableViewCell::getStringheight(kit::Font::system(14), many).height;
  ASSERT_GT(lineHeight, 40);
  window->layoutPass();
  EXPECT_EQ(table.rectForRowAtIndexPath(kit::IndexPath{0, 0}).height(), lineHeight + 10);
  auto notice = open<SendNotificationViewController>();
  ASSERT_NO_FATAL_FAILURE(tickEveryParent(*notice));
  EXPECT_EQ(notice->recipientPerson, many);
  window->layoutPass();
  EXPECT_EQ(notice->homeworkTableView->rectForRowAtIndexPath(kit::IndexPath{0, 0}).height(), lineHeight + 20);

  // A tall template from the list grows the text row; one from the search does not.
  std::string tall;
  for (int i = 0; i < 12; ++i) tall += "第" + std::to_string(i) + "行\n";
  standin::messages::saveTemplate(platform.store(), kTeacherId, "14", "高高的模板", tall);
  ASSERT_TRUE(driver.tap(notice->backBtn()));  // the notice goes; the homework is shown again
  driver.settle();
  if (driver.topAlert()) {
    ASSERT_TRUE(driver.tapAlertButton("确认"));
  }
  driver.advance(1.0);
  ASSERT_EQ(navigation->topViewController(), homework);
  // Through the chooser's search.
  tapBar(*homework, "模板");
  auto chooser = std::dynamic_pointer_cast<ChooseModeViewController>(navigation->topViewController());
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(driver.runUntil([&] { return !chooser->templateListArr.empty(); }, 10.0));
  ASSERT_TRUE(driver.tap(chooser->searchBackgroundBtn));
  driver.advance(0.5);
  auto search = std::dynamic_pointer_cast<TemplateSearchViewController>(navigation->topViewController());
  ASSERT_TRUE(search);
  ASSERT_TRUE(driver.typeText(search->searchBar->searchField(), "高高的模板"));
  ASSERT_TRUE(driver.pressReturn(search->searchBar->searchField()));
  ASSERT_TRUE(driver.runUntil([&] { return search->templateListArr.size() == 1; }, 10.0));
  ASSERT_TRUE(driver.tapRow(search->tableView(), kit::IndexPath{0, 0}));
  driver.advance(0.5);
  ASSERT_EQ(navigation->topViewController(), homework);
  EXPECT_EQ(homework->homeworkContentHeight, 162);
  EXPECT_EQ(homework->homeworkContentStr, tall);
  // From the chooser's list.
  ASSERT_NO_FATAL_FAILURE(pickTemplate(*homework, tall));
  driver.advance(0.5);
  ASSERT_EQ(navigation->topViewController(), homework);
  const double tallHeight = kit::measureText(tall, kit::Font::system(18), 320).height;
  ASSERT_GT(tallHeight, 162 - 52);
  EXPECT_EQ(homework->homeworkContentHeight, tallHeight + 60);
}

TEST_F(ComposerTest, TheTimingIsSetOnTheWheelAndCancelledByItsAlert) {
  auto composer = open<HomeworkViewController>();
  tapBar(*composer, "定时");
  auto wheel = composer->timingDatePicker();
  ASSERT_FALSE(wheel->isHidden());
  // Five days on, same time.
  const kit::Date later = kit::DatePicker::turned(wheel->date(), kit::DatePicker::Wheel::Day, 5);
  turnDayWheel(*composer, 5);
  EXPECT_EQ(composer->timingDateStr, kit::DateFormatter("MM-dd HH:mm").format(later));
  EXPECT_EQ(composer->timingStr, kit::DateFormatter("yyyy-MM-dd HH:mm").format(later));
  // A touch on the form puts the wheel away.
  ASSERT_TRUE(driver.tapEmptySpot(composer->homeworkTableView));
  EXPECT_TRUE(wheel->isHidden());
  // A finger on the time shown in the voice row asks whether to cancel it.
  auto voiceRow = formRow(*composer, 4);
  ASSERT_TRUE(voiceRow);
  ASSERT_TRUE(driver.tap(voiceRow->timingCancelBtnView()));
  ASSERT_TRUE(driver.topAlert());
  EXPECT_EQ(driver.topAlert()->message(), "是否确定取消定时");
  ASSERT_TRUE(driver.tapAlertButton("确定"));
  EXPECT_EQ(composer->timingDateStr, "");
  EXPECT_EQ(composer->timingStr, "");
  EXPECT_TRUE(wheel->isHidden());
}

// The text row keeps 244 characters of what is typed; a longer text comes only from
// a saved template picked in the chooser.
TEST_F(ComposerTest, SavingATemplateChecksTheTitleWithoutBlanksAndSendsItAsTyped) {
  struct Case {
    const char* name;
    std::string title;
    std::string text;
    Entry entry;
    const char* tip;    // nullptr: saved
    std::string saved;  // the text saved
  };
  const std::string over(245, 'a');
  const Case cases[] = {
      {"ten characters and blanks", " 一二三四五 六七八九十 ", "记得带伞", Entry::Typed, nullptr, "记得带伞"},
      {"eleven characters", "一二三四五六七八九十一", "记得带伞", Entry::Typed, HomeworkViewController::kTemplateTitleTip,
       ""},
      {"blanks only", "   ", "记得带伞", Entry::Typed, HomeworkViewController::kTemplateTitleTip, ""},
      {"no text", "带伞", "", Entry::Typed, HomeworkViewController::kTemplateTextTip, ""},
      {"245 characters from a template", "带伞", over, Entry::Template, HomeworkViewController::kTemplateTextTip, ""},
      {"245 typed characters keep 244", "带伞", over, Entry::Typed, nullptr, over.substr(0, 244)},
  };
  auto composer = open<SendCommentViewController>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::RunLoop::main().advance(1.0);  // the last tip goes
    ASSERT_NO_FATAL_FAILURE(enterText(*composer, c.text, c.entry));
    ASSERT_NO_FATAL_FAILURE(scrollRowIntoView(composer->homeworkTableView, 4));  // a long text pushes it down
    auto voiceRow = formRow(*composer, 4);
    ASSERT_TRUE(voiceRow);
    ASSERT_TRUE(driver.tap(voiceRow->saveModelBtn()));
    ASSERT_TRUE(composer->saveModelView);
    ASSERT_FALSE(composer->saveModelView->isHidden());
    ASSERT_TRUE(driver.typeText(composer->saveModelView->reasonContentTextView(), c.title));
    platform.clearReceived();
    ASSERT_TRUE(driver.tap(composer->saveModelView->sureBtn()));
    EXPECT_TRUE(composer->saveModelView->isHidden());
    if (c.tip) {
      EXPECT_TRUE(hudShows(c.tip));
      EXPECT_TRUE(composerRequests(platform, "userTemplateSave").empty());
      continue;
    }
    ASSERT_TRUE(driver.runUntil([&] { return hudShows(HomeworkViewController::kTemplateSavedTip); }, 10.0));
    auto saved = composerRequests(platform, "userTemplateSave");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].field("title"), c.title);
    EXPECT_EQ(saved[0].field("text"), c.saved);
    EXPECT_EQ(saved[0].field("type"), "3");
  }
}


TEST_F(ComposerTest, TheBarTheTableAndTheEmptySubjectRowFollowTheScreenAndTheSystem) {
  struct Case {
    const char* version;
    double width, height, gap;  // gap: the bar and the table's bottom rise 20 before system 7
  };
  const Case cases[] = {
      {"6.1", 320, 480, 20}, {"6.1", 320, 568, 20}, {"7.0", 320, 480, 0},
      {"8.0", 320, 568, 0},  {"8.0", 375, 667, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + std::to_string(c.height));
    kit::Config::shared().set("device.systemVersion", c.version);
    kit::Config::shared().set("device.screenWidth", c.width);
    kit::Config::shared().set("device.screenHeight", c.height);
    auto notice = std::make_shared<SendNotificationViewController>();
    notice->view();
    EXPECT_EQ(notice->toolBar->frame(), kit::Rect(0, c.height - 49 - c.gap, c.width, 49));
    EXPECT_EQ(notice->homeworkTableView->frame(), kit::Rect(0, 64, c.width, c.height - 64 - 49 - c.gap));
    EXPECT_EQ(notice->hiddenKeyboardBtn()->frame(), kit::Rect(0, 0, c.width, c.height - 64 - 49 - c.gap));
    // The notice has no subject: its row is an empty cell, grey from system 7, white before.
    auto subject = notice->cellForRowAtIndexPath(*notice->homeworkTableView, kit::IndexPath{0, 1});
    ASSERT_TRUE(subject);
    EXPECT_EQ(subject->reuseIdentifier(), "subjectCell");
    const kit::Color grey = Expanded::colorWithHexString("#F5F5F5").value();
    if (c.gap == 0) {
      EXPECT_EQ(subject->backgroundColor(), grey);
    } else {
      EXPECT_NE(subject->backgroundColor(), grey);
      EXPECT_EQ(subject->contentView()->backgroundColor(), kit::Color::whiteColor());
    }
  }
  kit::Config::shared().set("device.systemVersion", "8.0");
  kit::Config::shared().set("device.screenWidth", 320);
  kit::Config::shared().set("device.screenHeight", 568);
}

}  // namespace
}  // namespace hl::commands_test
