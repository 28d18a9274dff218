// The chat view: titles, rows and heights, status updates, the keyboards and the
// panel, sending and picking emoji, and a drawn chat.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "chat/ChatBubbleCells.h"
#include "chat/ChatMainView.h"
#include "chat/InputContentInChatViewManger.h"
#include "im/net/QuvImKit.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/image/TestPictures.h"
#include "kit/render/Renderer.h"
#include "kit/ui/Application.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/TextMeasure.h"
#include "kit/ui/Window.h"
#include "media/RecordTipView.h"
#include "store/StoreTestSupport.h"
#include "store/sqliteADO.h"
#include "ui/EmojiTable.h"
#include "ui/FontSizeUtil.h"

namespace hl {
namespace {

struct ChatViewRecorder : ChatMainViewDelegate {
  bool sendsMessages() const override { return true; }
  void sendMsgWith(const ADTChatMessage& message) override { sent.push_back(message); }
  void startRecord() override { events.push_back("start"); }
  void cancenRecord() override { events.push_back("cancel"); }
  void onRemoveTipView() override { events.push_back("keyboard"); }
  std::vector<ADTChatMessage> sent;
  std::vector<std::string> events;
};

class ChatMainViewTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    signIn("7");
    kit::RunLoop::main().reset();
    kit::RunLoop::main().setManualClock(true);
    kit::Application::shared().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    saved = InputContentInChatViewManger::sharedInstance().Global_TopicEmoji();
    InputContentInChatViewManger::sharedInstance().setGlobal_TopicEmoji(emoji::loadEmojiTable());
    recorder = std::make_shared<ChatViewRecorder>();
  }
  void TearDown() override {
    view.reset();
    InputContentInChatViewManger::sharedInstance().setGlobal_TopicEmoji(saved);
    kit::Application::shared().reset();
    kit::RunLoop::main().setManualClock(false);
    kit::UserDefaults::standard().removeObjectForKey("KEY_REMOTEID");
    StoreTest::TearDown();
  }
  void openPeer(const std::string& name = "王老师") {
    ADTChatMessage peer;
    peer.m_chatId = "1062_8";
    peer.m_oppositeChaterId = "1062_8";
    peer.m_strOppositeSideName = name;
    view = ChatMainView::createWithMsg({0, 0, 320, 568}, peer);
    view->setM_delegate(recorder);
    window->addSubview(view);
  }
  static ADTChatMessage row(int type, bool own, const std::string& id) {
    ADTChatMessage msg;
    msg.m_contentType = type;
    msg.m_isFromSelf = own ? 1 : 0;
    msg.m_chatId = "1062_8";
    msg.m_oppositeChaterId = own ? "1062_7" : "1062_8";
    msg.m_idInDB = id;
    msg.m_messageStatus = ADTChatMessage::kStatusRead;
    msg.m_strTime = "2015-03-07 09:05:00";
    return msg;
  }
  static std::string uploadPicture(const std::string& name, int w, int h) {
    const std::string folder = kit::paths::join(kit::paths::documents(), "upload");
    std::filesystem::create_directories(folder);
    std::ofstream(kit::paths::join(folder, name), std::ios::binary) << kit::image::testing::pngOf(w, h);
    return name;
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<ChatMainView> view;
  std::shared_ptr<ChatViewRecorder> recorder;
  std::optional<kit::Json> saved;
};

TEST_F(ChatMainViewTest, TitlesOfPeersAndGroups) {
  openPeer("班主任 (初二1班)");
  EXPECT_EQ(view->chatTitle()->text(), "班主任 ");
  EXPECT_EQ(view->rightButton()->title(), ChatMainView::kFriendInfoTitle);
  EXPECT_EQ(view->m_navi()->frame(), kit::Rect(0, 20, 320, 44));
  EXPECT_EQ(view->m_table()->frame(), kit::Rect(0, 64, 320, 568 - 64 - 60));
  EXPECT_EQ(view->m_input()->frame(), kit::Rect(-1, 508, 322, 60));
  EXPECT_EQ(view->m_selectFileView()->frame(), kit::Rect(0, 568, 320, 100));

  ADTIMGroup group;
  group.m_strGroupId = "g1";
  group.m_strGroupName = "初二一班家长群";
  auto short_ = ChatMainView::createWithGroup({0, 0, 320, 568}, group);
  EXPECT_EQ(short_->chatTitle()->font().pointSize, 19);
  EXPECT_EQ(short_->rightButton()->title(), ChatMainView::kClassInfoTitle);
  group.m_strGroupName = "初二一班家长和老师们一起交流的群";  // two lines in bold 19 at 160
  ASSERT_GT(FontSizeUtil::sizeOfString(group.m_strGroupName, kit::Font::boldSystem(19), 160).height, 30);
  group.isSelfCreateGroup = true;
  auto long_ = ChatMainView::createWithGroup({0, 0, 320, 568}, group);
  EXPECT_EQ(long_->chatTitle()->font().pointSize, 16);
  EXPECT_EQ(long_->rightButton()->title(), "");
}

// With no name on the message and no friend's nickname, the title comes from the class
// member rows of the peer's user id (the chat id less its five-character prefix): of
// exactly two rows the teacher's (role "1"), else the last row's name.
TEST_F(ChatMainViewTest, APeerWithoutANameIsTitledFromTheClassMembers) {
  struct Member {
    const char* name;
    const char* role;
  };
  struct Case {
    const char* label;
    std::vector<Member> members;
    const char* title;
  };
  const Case cases[] = {
      {"two rows, the teacher's", {{"李明妈妈", "2"}, {"李老师(数学)", "1"}}, "李老师"},
      {"two rows, no teacher", {{"李明妈妈", "2"}, {"李明爸爸", "2"}}, ""},
      {"one row", {{"张华", "2"}}, "张华"},
      {"three rows, the last", {{"甲", "1"}, {"乙", "2"}, {"丙", "2"}}, "丙"},
      {"no rows", {}, ""},
  };
  int serial = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string userId = std::to_string(900 + serial);
    for (const Member& m : c.members) {
      AddFriendListDTO member;
      member.index = "member-" + std::to_string(++serial);
      member.friendUserId = userId;
      member.friendName = m.name;
      member.friendRole = m.role;
      ASSERT_TRUE(sqliteADO::saveClassMembers(member));
    }
    ++serial;
    ADTChatMessage peer;
    peer.m_chatId = "1062_" + userId;
    peer.m_oppositeChaterId = peer.m_chatId;
    auto titled = ChatMainView::createWithMsg({0, 0, 320, 568}, peer);
    EXPECT_EQ(titled->chatTitle()->text(), c.title);
  }
  // A name on the message comes first.
  openPeer("王老师");
  EXPECT_EQ(view->chatTitle()->text(), "王老师");
}

// A self-made group's bar carries the settings picture, and a tap on it asks the owner
// for the group's settings; any other group's button shows the class's details.
TEST_F(ChatMainViewTest, TheSettingsPictureOfASelfMadeGroupOpensItsSettings) {
  struct GroupRecorder : ChatViewRecorder {
    void groupSet(const std::string& groupId) override { events.push_back("set:" + groupId); }
    void onSeeCurrentInfo(const std::any& info) override {
      const auto* group = std::any_cast<ADTIMGroup>(&info);
      events.push_back("info:" + (group ? group->m_strGroupId : std::string("?")));
    }
  };
  auto groups = std::make_shared<GroupRecorder>();
  ADTIMGroup group;
  group.m_strGroupId = "g7";
  group.m_strGroupName = "兴趣小组";
  group.isSelfCreateGroup = true;
  view = ChatMainView::createWithGroup({0, 0, 320, 568}, group);
  view->setM_delegate(groups);
  window->addSubview(view);
  std::shared_ptr<kit::ImageView> picture;
  for (const auto& subview : view->rightButton()->subviews()) {
    auto image = std::dynamic_pointer_cast<kit::ImageView>(subview);
    if (image && image->image() && image->image()->name() == "group_03.png") picture = image;
  }
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->frame(), kit::Rect(100 - 18 - 27, (53.5 - 25) / 2, 27, 25));
  kit::UIDriver driver(window);
  ASSERT_TRUE(driver.tap(view->rightButton()));
  EXPECT_EQ(groups->events, (std::vector<std::string>{"set:g7"}));

  view->removeFromSuperview();
  group.isSelfCreateGroup = false;
  view = ChatMainView::createWithGroup({0, 0, 320, 568}, group);
  view->setM_delegate(groups);
  window->addSubview(view);
  ASSERT_TRUE(driver.tap(view->rightButton()));
  EXPECT_EQ(groups->events, (std::vector<std::string>{"set:g7", "info:g7"}));
}

// A touch on the background, the list's empty part below the rows included, ends
// editing; a touch on the field itself keeps it.
TEST_F(ChatMainViewTest, ATouchOnTheBackgroundEndsEditing) {
  openPeer();
  auto text = row(ADTChatMessage::kContentText, false, "1");
  text.m_strMessageBody = "你好";
  auto picture = row(ADTChatMessage::kContentPicture, false, "2");
  picture.m_strMediaPath = uploadPicture("bg.png", 40, 40);
  view->setSourceDataAndRefreshView({text, picture});
  kit::UIDriver driver(window);
  const auto& field = view->m_input()->m_comment();
  ASSERT_TRUE(driver.tap(field));
  ASSERT_TRUE(field->isFirstResponder());
  const kit::Rect table = view->m_table()->bounds();
  ASSERT_TRUE(driver.tapAt(view->m_table(), kit::Point{table.width() / 2, table.height() - 10}));
  EXPECT_FALSE(field->isFirstResponder());
  ASSERT_TRUE(driver.tap(field));
  EXPECT_TRUE(field->isFirstResponder());
  // A picture opening in the viewer puts the keyboard away first.
  window->layoutIfNeeded();
  auto cell = driver.findOf<ChatPictureTableViewCell>();
  ASSERT_TRUE(cell);
  ASSERT_TRUE(driver.tap(cell->m_imageView()));
  EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(ChatMainViewTest, RowsHeightsAndTheOldestMessagesHeader) {
  openPeer();
  auto text = row(ADTChatMessage::kContentText, false, "1");
  text.m_strMessageBody = "好" + emoji::loadEmojiTable().begin().key();
  auto file = row(ADTChatMessage::kContentFile, true, "2");
  file.m_timeLabState = 1;
  auto voice = row(ADTChatMessage::kContentVoice, true, "3");
  auto location = row(ADTChatMessage::kContentLocation, false, "4");
  view->setSourceDataAndRefreshView({text, file, voice, location});
  window->layoutIfNeeded();
  auto& list = view->m_arrMsg();
  EXPECT_EQ(list[0].m_timeLabState, 1);  // forced when its row was made
  const double textHeight = FontSizeUtil::sizeOfString(list[0].m_strShiftedMsg, kit::Font::system(16), 180).height;
  EXPECT_EQ(view->hightOfCell(list[0]), textHeight + 43 + 20);
  EXPECT_EQ(view->hightOfCell(list[1]), 63);
  EXPECT_EQ(view->hightOfCell(list[2]), 63);
  EXPECT_EQ(view->hightOfCell(list[3]), 113);
  auto picture = row(ADTChatMessage::kContentPicture, false, "5");
  picture.m_strMediaPath = uploadPicture("tall.png", 100, 300);
  EXPECT_EQ(view->hightOfCell(picture), 100 + 33);
  picture.m_timeLabState = 1;
  EXPECT_EQ(view->hightOfCell(picture), 153);
  // A picture that is not on disk (nor its remote address's file) is measured as the
  // app's failed-picture image.
  const double failHeight = kit::Image::named("app_fail_image")->size().height;
  ASSERT_FALSE(kit::Image::named("app_fail_image")->isPlaceholder());
  auto missing = row(ADTChatMessage::kContentPicture, false, "6");
  missing.m_strMediaPath = "not-here.png";
  EXPECT_EQ(view->hightOfCell(missing), failHeight + 33);
  missing.m_strMediaPath = "http://127.0.0.1/pictures/x.png";
  missing.m_strMessageBody = "gone.png";
  missing.m_timeLabState = 1;
  EXPECT_EQ(view->hightOfCell(missing), failHeight + 33 + 20);

  auto cells = view->m_table()->visibleCells();
  ASSERT_GE(cells.size(), 3u);
  EXPECT_TRUE(std::dynamic_pointer_cast<ChatTextTableViewCell>(cells[0]));
  EXPECT_TRUE(std::dynamic_pointer_cast<ChatPictureTableViewCell>(cells[1]));  // a file shows as a picture row
  EXPECT_TRUE(std::dynamic_pointer_cast<ChatAudioTableViewCell>(cells[2]));
  auto textCell = std::dynamic_pointer_cast<ChatTextTableViewCell>(cells[0]);
  EXPECT_FALSE(textCell->m_content()->pictureNames().empty());  // the code drawn as its picture
}

// A row may hold more than the chat keeps of a received text today (stored by an older
// version): it shows the first 3 000 units and an ellipsis, so that measuring and
// drawing it cost what the longest kept text costs, and its bubble holds every line.
TEST_F(ChatMainViewTest, AHugeStoredTextShowsItsStartInABubbleThatHoldsIt) {
  openPeer();
  const std::size_t bound = im::kQuvMaxReceivedTextUnits;
  auto huge = row(ADTChatMessage::kContentText, false, "1");
  huge.m_strMessageBody = std::string(bound, 'x') + std::string(1 << 20, 'y');
  view->setSourceDataAndRefreshView({huge});
  window->layoutIfNeeded();
  auto& list = view->m_arrMsg();
  // Compared whole but reported by size: a failure must not print a megabyte.
  EXPECT_TRUE(list[0].m_strShiftedMsg == std::string(bound, 'x') + "…") << list[0].m_strShiftedMsg.size();
  const std::string atBound = std::string(bound - 1, 'z') + "中";
  EXPECT_TRUE(ChatMainView::returnAnalyzedString(atBound) == atBound);  // whole
  // Nothing stored is touched.
  EXPECT_EQ(list[0].m_strMessageBody.size(), bound + (1u << 20));
  const double shownHeight = FontSizeUtil::sizeOfString(list[0].m_strShiftedMsg, kit::Font::system(16), 180).height;
  EXPECT_EQ(view->hightOfCell(list[0]), shownHeight + 43 + 20);

  auto cells = view->m_table()->visibleCells();
  ASSERT_FALSE(cells.empty());
  auto cell = std::dynamic_pointer_cast<ChatTextTableViewCell>(cells[0]);
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->m_content()->text() == list[0].m_strShiftedMsg) << cell->m_content()->text().size();
  const kit::Rect text = cell->m_content()->frame();
  const kit::Rect bubble = cell->m_bubbleBackGroundView()->bounds();
  EXPECT_GE(text.height(), shownHeight);
  EXPECT_LE(text.maxY(), bubble.maxY());
  // The text as the view lays it out in its frame fills the frame: no empty band below.
  const kit::Size drawn = cell->m_content()->sizeThatFits({text.width(), 1e6});
  EXPECT_GE(drawn.height, text.height() - 1);
  EXPECT_LE(drawn.width, text.width() + 1);
}

TEST_F(ChatMainViewTest, StatusUpdatesReachTheFirstVisibleRowOfTheMessageTextsIncluded) {
  openPeer();
  auto text = row(ADTChatMessage::kContentText, true, "8");
  text.m_strMessageBody = "hi";
  text.m_messageStatus = ADTChatMessage::kStatusSending;
  auto first = row(ADTChatMessage::kContentPicture, true, "9");
  first.m_strMediaPath = uploadPicture("a.png", 50, 50);
  auto second = first;
  view->setSourceDataAndRefreshView({text, first, second});
  auto cells = view->m_table()->visibleCells();
  ASSERT_EQ(cells.size(), 3u);
  auto asBase = [](const std::shared_ptr<kit::TableViewCell>& c) { return std::dynamic_pointer_cast<ChatBaseTableViewCell>(c); };
  EXPECT_FALSE(asBase(cells[0])->m_activiView()->isHidden());  // sending: the spinner turns

  // A text that failed shows the failed icon at once, and keeps it when its row is made again.
  view->updateCelllWithCid("8", ADTChatMessage::kStatusFailed);
  EXPECT_EQ(asBase(cells[0])->m_currentMsg().m_messageStatus, ADTChatMessage::kStatusFailed);
  EXPECT_FALSE(asBase(cells[0])->m_sendFailedIcon()->isHidden());
  EXPECT_TRUE(asBase(cells[0])->m_activiView()->isHidden());
  EXPECT_EQ(view->m_arrMsg()[0].m_messageStatus, ADTChatMessage::kStatusFailed);
  view->reloadView();
  auto again = view->m_table()->visibleCells();
  ASSERT_EQ(again.size(), 3u);
  EXPECT_FALSE(asBase(again[0])->m_sendFailedIcon()->isHidden());
  // Sent: no icon, no spinner.
  view->updateCelllWithCid("8", ADTChatMessage::kStatusRead);
  EXPECT_TRUE(asBase(again[0])->m_sendFailedIcon()->isHidden());
  EXPECT_TRUE(asBase(again[0])->m_activiView()->isHidden());
  cells = again;

  view->updateCelllWithCid("9", ADTChatMessage::kStatusFailed);
  EXPECT_EQ(asBase(cells[0])->m_currentMsg().m_messageStatus, ADTChatMessage::kStatusRead);
  EXPECT_EQ(asBase(cells[1])->m_currentMsg().m_messageStatus, ADTChatMessage::kStatusFailed);
  EXPECT_EQ(asBase(cells[2])->m_currentMsg().m_messageStatus, ADTChatMessage::kStatusRead);
  view->updateFileCelllWithCid("9", "http://127.0.0.1/a.png");
  EXPECT_EQ(asBase(cells[1])->m_currentMsg().m_strMediaPath, "http://127.0.0.1/a.png");
  EXPECT_NE(asBase(cells[2])->m_currentMsg().m_strMediaPath, "http://127.0.0.1/a.png");
}

TEST_F(ChatMainViewTest, KeyboardsAndThePanelMoveTheBarAndTheTable) {
  openPeer();
  view->keyboardWillShow(252);
  EXPECT_EQ(view->m_input()->frame().y(), 568 - 60 - 252);
  EXPECT_EQ(view->m_table()->frame().height(), 568 - 64 - 252 - 60);
  EXPECT_EQ(view->m_lastKeyboardOffset(), 252);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"keyboard"}));
  view->keyboardWillHidden();
  EXPECT_EQ(view->m_input()->frame().y(), 508);

  // The panel shows its upper 80 points; a keyboard closes it first.
  kit::UIDriver driver(window);
  ASSERT_TRUE(driver.tap(view->m_input()->m_pic()));
  EXPECT_EQ(view->m_input()->frame().y(), 508 - 80);
  EXPECT_EQ(view->m_selectFileView()->frame().y(), 568 - 80);
  view->showSelectEmojiView();
  EXPECT_FALSE(view->m_input()->pictureBtnState());
  EXPECT_EQ(view->m_selectFileView()->frame().y(), 568);
  EXPECT_EQ(view->m_input()->frame().y(), 568 - 60 - 216);
  kit::RunLoop::main().advance(0.1);
  ASSERT_TRUE(view->m_selectEmojiView());
  EXPECT_EQ(view->m_selectEmojiView()->frame().size, kit::Size(320, 216));  // the keyboard's place is the window's
  EXPECT_TRUE(view->isInputEmojiing());
  EXPECT_EQ(view->m_input()->m_comment()->inputView(), view->m_selectEmojiView());
  view->hideSelectEmojiView();
  EXPECT_FALSE(view->isInputEmojiing());

  // Voice mode shows the hold-to-talk button instead of the field.
  ASSERT_TRUE(driver.tap(view->m_input()->m_audio()));
  EXPECT_FALSE(view->m_input()->m_speakBtn()->isHidden());
  EXPECT_TRUE(view->m_input()->send_btn()->isHidden());
}

TEST_F(ChatMainViewTest, SendingATextAndPickingEmoji) {
  InputContentInChatViewManger::sharedInstance().setCurrentWordContent(std::string("left over"));
  openPeer();
  EXPECT_FALSE(InputContentInChatViewManger::sharedInstance().getFinalSendString());  // a new view starts empty

  kit::UIDriver driver(window);
  // Typed into the bar and sent with its button.
  auto send = [&](const std::shared_ptr<ChatMainView>& chat, const std::string& text) {
    ASSERT_TRUE(driver.typeText(std::static_pointer_cast<kit::TextView>(chat->m_input()->m_comment()), text));
    ASSERT_TRUE(driver.tap(chat->m_input()->send_btn()));
  };
  send(view, "你好");
  ASSERT_EQ(recorder->sent.size(), 1u);
  EXPECT_EQ(recorder->sent[0].m_strMessageBody, "你好");
  EXPECT_EQ(recorder->sent[0].m_chatId, "1062_8");
  EXPECT_EQ(recorder->sent[0].m_isFromSelf, 1);
  EXPECT_EQ(recorder->sent[0].m_contentType, ADTChatMessage::kContentText);
  EXPECT_TRUE(view->m_arrMsg().empty());  // the owner adds it

  ADTIMGroup group;
  group.m_strGroupId = "g1";
  group.m_strGroupName = "一班";
  // A touch on the peer's chat puts its keyboard down before the group's chat opens
  // over it (a bar made while the keys are up lies under them).
  ASSERT_TRUE(driver.tapEmptySpot(view));
  ASSERT_FALSE(kit::Keyboard::isVisible());
  auto groupView = ChatMainView::createWithGroup({0, 0, 320, 568}, group);
  groupView->setM_delegate(recorder);
  window->addSubview(groupView);  // over the peer's view
  send(groupView, "大家好");
  groupView->removeFromSuperview();
  ASSERT_EQ(recorder->sent.size(), 2u);
  EXPECT_EQ(recorder->sent[1].m_chatType, 1);
  EXPECT_EQ(recorder->sent[1].m_groupId, "g1");
  EXPECT_EQ(recorder->sent[1].m_strGroupName, "一班");

  // Picking from the emoji keyboard (its owner opens it from the panel): the field
  // must be editing; 301 with the new code is refused.
  ASSERT_TRUE(driver.tap(view->m_input()->m_comment()));
  ASSERT_TRUE(view->m_input()->m_comment()->isFirstResponder());
  ASSERT_TRUE(driver.tap(view->m_input()->m_pic()));
  view->showSelectEmojiView();
  driver.advance(0.1);
  driver.settle();  // its buttons come on the next turn
  ASSERT_TRUE(view->m_selectEmojiView() && !view->m_selectEmojiView()->emojiButtons().empty());
  const auto first = view->m_selectEmojiView()->emojiButtons()[0];
  const auto units = static_cast<int>(kit::text::toUtf16(view->m_selectEmojiView()->m_arrTran()[0]).size());
  ASSERT_TRUE(driver.tap(first));
  EXPECT_EQ(view->m_input()->m_comment()->text(), " ");
  ASSERT_EQ(InputContentInChatViewManger::sharedInstance().emojiNodes().size(), 1u);
  EXPECT_EQ(InputContentInChatViewManger::sharedInstance().emojiNodes()[0].m_insertIndex, 1);
  const int limit = InputContentInChatViewManger::kMaxLength;
  InputContentInChatViewManger::sharedInstance().setCurrentWordContent(std::string(limit - 2 * units, 'a'));
  ASSERT_TRUE(driver.tap(first));  // (300 - 2u) + u + u + 1 = 301
  EXPECT_EQ(InputContentInChatViewManger::sharedInstance().emojiNodes().size(), 1u);

  view.reset();  // the buffer goes with the view
  groupView.reset();
  EXPECT_FALSE(InputContentInChatViewManger::sharedInstance().getFinalSendString());
}

TEST_F(ChatMainViewTest, APickedEmojiIsDrawnInTheFieldBehindTheText) {
  openPeer();
  const auto& field = view->m_input()->m_comment();
  kit::UIDriver driver(window);
  ASSERT_TRUE(driver.typeText(std::static_pointer_cast<kit::TextView>(field), "好"));
  ASSERT_TRUE(field->isFirstResponder());
  // The panel, the emoji keyboard its owner opens, and a finger on its smile.
  ASSERT_TRUE(driver.tap(view->m_input()->m_pic()));
  view->showSelectEmojiView();
  driver.advance(0.1);
  driver.settle();  // its buttons come on the next turn
  ASSERT_TRUE(view->m_selectEmojiView());
  std::shared_ptr<kit::Button> smile;
  for (const auto& button : view->m_selectEmojiView()->emojiButtons()) {
    if (button->backgroundImage() && button->backgroundImage()->name() == "[微笑]") smile = button;
  }
  ASSERT_TRUE(smile);
  ASSERT_TRUE(driver.tap(smile));
  ASSERT_TRUE(driver.typeText(std::static_pointer_cast<kit::TextView>(field), "的"));
  EXPECT_EQ(field->text(), "好 的");
  kit::DrawingRecorder recorder;
  field->draw(recorder, field->bounds());
  const auto drawn = recorder.all<kit::DrawingRecorder::DrawnImage>();
  ASSERT_EQ(drawn.size(), 1u);
  ASSERT_TRUE(drawn[0].image && !drawn[0].image->isPlaceholder());
  EXPECT_EQ(drawn[0].image->name(), "[微笑]");
  EXPECT_EQ(drawn[0].rect.size, (kit::Size{18, 18}));
  const kit::Rect text = field->textRect(field->bounds().width());
  EXPECT_NEAR(drawn[0].rect.x(), text.x() + kit::measureTextExact("好", field->font(), 0).width, 0.5);
  EXPECT_LE(drawn[0].rect.maxY(), field->sizeThatFits(field->bounds().size).height);
}

TEST_F(ChatMainViewTest, RecordingOverlays) {
  openPeer();
  // Voice mode, then a finger held on "按住说话" that slides up off it and lifts there.
  kit::UIDriver driver(window);
  ASSERT_TRUE(driver.tap(view->m_input()->m_audio()));
  recorder->events.clear();
  std::shared_ptr<RecordTipView> tip;
  ASSERT_TRUE(driver.holdWhile(
      view->m_input()->m_speakBtn(),
      [&] {
        driver.advance(0.2);
        tip = std::dynamic_pointer_cast<RecordTipView>(view->m_tipView());
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->frame(), kit::Rect(80, 184, 160, 100));
        EXPECT_NE(tip->superview(), nullptr);
      },
      /*slideOut=*/true));
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->tipText()->text(), RecordTipView::kRedText);
  EXPECT_EQ(tip->superview(), nullptr);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "cancel"}));
  view->showLackOfTimeTipView();
  ASSERT_TRUE(std::dynamic_pointer_cast<RoecordTimeTooShortTipView>(view->subviews().back()));
  kit::RunLoop::main().advance(0.5 + 0.2);
  EXPECT_FALSE(std::dynamic_pointer_cast<RoecordTimeTooShortTipView>(view->subviews().back()));
}

TEST_F(ChatMainViewTest, ADrawnChatShowsItsBubbles) {
  openPeer();
  auto text = row(ADTChatMessage::kContentText, false, "1");
  auto table = emoji::loadEmojiTable();
  ASSERT_FALSE(table.empty());
  ASSERT_TRUE(table.contains("(#微笑)"));
  text.m_strMessageBody = "早上好(#微笑)";
  auto picture = row(ADTChatMessage::kContentPicture, true, "2");
  picture.m_strMediaPath = uploadPicture("drawn.png", 120, 80);
  auto voice = row(ADTChatMessage::kContentVoice, false, "3");
  voice.m_duration = 7;
  auto failed = row(ADTChatMessage::kContentText, true, "4");
  failed.m_strMessageBody = "没发出去";
  failed.m_messageStatus = ADTChatMessage::kStatusFailed;
  view->setSourceDataAndRefreshView({text, picture, voice, failed});
  window->layoutIfNeeded();
  auto cells = view->m_table()->visibleCells();
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(std::dynamic_pointer_cast<ChatTextTableViewCell>(cells[0])->m_content()->pictureNames().size(), 1u);
  EXPECT_FALSE(std::dynamic_pointer_cast<ChatTextTableViewCell>(cells[3])->m_sendFailedIcon()->isHidden());

  kit::render::Renderer renderer;
  const kit::render::Picture drawn = renderer.drawScreen();
  EXPECT_EQ(drawn.width(), 640);
  EXPECT_EQ(drawn.height(), 1136);
  // The emoji of the first bubble is drawn as its (yellow) picture.
  const auto& content = std::dynamic_pointer_cast<ChatTextTableViewCell>(cells[0])->m_content();
  kit::DrawingRecorder recorder;
  content->draw(recorder, content->bounds());
  const auto pictures = recorder.all<kit::DrawingRecorder::DrawnImage>();
  ASSERT_EQ(pictures.size(), 1u);
  const kit::Point middle = content->convertToWindow({pictures[0].rect.midX(), pictures[0].rect.midY()});
  const kit::Rgba face = drawn.pixel(static_cast<int>(middle.x * 2), static_cast<int>(middle.y * 2));
  EXPECT_GT(face.r, 200);
  EXPECT_GT(face.g, 150);
  EXPECT_LT(face.b, 120);
  const std::string path = kit::paths::join(kit::paths::tmp(), "chat-view.png");
  ASSERT_TRUE(drawn.writePNG(path));
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

}  // namespace
}  // namespace hl
