// The chat bubble rows: geometry on both sides, names, send states, the read mark,
// the time header, taps and the edit menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "chat/ChatAudioTableViewCell.h"
#include "chat/ChatBubbleCells.h"
#include "chat/ExpanedImageView.h"
#include "chat/TimeHeaderView.h"
#include "kit/image/TestPictures.h"
#include "kit/foundation/RunLoop.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/Window.h"
#include "store/StoreTestSupport.h"
#include "ui/NSDateParser.h"

namespace hl {
namespace {

// Each test starts with user 7 signed in and a fresh 320 × 568 key window, so the expected frames
// hold for that width. The rows are filled through setValueDataWithMsg, and many tests pass
// several messages through one cell, as a reused table row would get them, so that anything left
// over from the previous message shows up in the checks.
class ChatBubbleCellsTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    signIn("7");
    // The run loop and the application object are shared by the whole process, so what an earlier
    // test left in them is cleared before this test's window becomes key.
    kit::RunLoop::main().reset();
    kit::Application::shared().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    kit::Application::shared().reset();
    // The standard defaults outlive a single test, so the key is taken out here and the next test
    // starts without it.
    kit::UserDefaults::standard().removeObjectForKey("KEY_REMOTEID");
    StoreTest::TearDown();
  }

  // m_oppositeChaterId holds the sender on both sides: "1062_7" for the signed-in user, "1062_8"
  // for the other. Chat type 1 is a group with its own chat id, "g1". The status defaults to read,
  // so a test that needs the sending, failed or unread state sets it itself.
  static ADTChatMessage message(bool own, int chatType = 0) {
    ADTChatMessage msg;
    msg.m_isFromSelf = own ? 1 : 0;
    msg.m_chatType = chatType;
    msg.m_chatId = chatType == 1 ? "g1" : "1062_8";
    msg.m_oppositeChaterId = own ? "1062_7" : "1062_8";
    msg.m_messageStatus = ADTChatMessage::kStatusRead;
    msg.m_strTime = "2015-03-07 09:05:00";
    msg.m_contentType = ADTChatMessage::kContentText;
    return msg;
  }
  // The role goes into the index too, so two calls for user 8 give the separate records "8-1" and
  // "8-2". A failed ASSERT in here ends only this helper; the test that called it runs on.
  static void member(const std::string& userId, const std::string& name, const std::string& role) {
    AddFriendListDTO m;
    m.friendUserId = userId;
    m.friendName = name;
    m.friendRole = role;
    m.classroomID = "c" + role;
    m.index = userId + "-" + role;
    ASSERT_TRUE(sqliteADO::saveClassMembers(m));
  }
  // A picture file of `w` × `h` in the upload folder.
  static std::string uploadPicture(const std::string& name, int w, int h) {
    // The bare file name is returned because that is what a message stores as its media path; the
    // cell looks it up in this same folder.
    const std::string folder = kit::paths::join(kit::paths::documents(), "upload");
    std::filesystem::create_directories(folder);
    std::ofstream(kit::paths::join(folder, name), std::ios::binary) << kit::image::testing::pngOf(w, h);
    return name;
  }

  std::shared_ptr<kit::Window> window;
};

TEST_F(ChatBubbleCellsTest, TextBubblesOnBothSides) {
  auto cell = ChatBaseTableViewCell::create<ChatTextTableViewCell>("TEXT_CELL");
  auto msg = message(false);
  msg.m_strShiftedMsg = "好";
  cell->setValueDataWithMsg(msg);
  // The avatar ends at 15 + 40 = 55 and the bubble starts 5 further on, at 60. The bubble's height
  // follows the measured text plus 10.
  EXPECT_EQ(cell->m_bubbleBackGroundView()->frame(), kit::Rect(60, 0, 85, ChatTextTableViewCell::getSizeWithContent("好").height + 10));
  EXPECT_EQ(cell->m_headView()->frame(), kit::Rect(15, 0, 40, 40));
  // A received text starts past the bubble's tail, as far into the body as a sent one.
  EXPECT_EQ(cell->m_content()->frame().x(), 8 + ChatTextTableViewCell::kReceivedBubbleTail);
  // At least 8 points stay free between the text's right edge and the bubble's, so even one
  // character does not touch the border.
  EXPECT_LE(cell->m_content()->frame().x() + ChatTextTableViewCell::getSizeWithContent("好").width,
            cell->m_bubbleBackGroundView()->frame().width() - 8);

  auto own = message(true);
  own.m_strShiftedMsg = std::string(200, 'w');  // wraps within 180
  // The wrapped width depends on the font, so it is measured instead of written down. The two
  // assertions below make sure the text really filled its line and stayed within 180 before the
  // frames are derived from it.
  const double measured = ChatTextTableViewCell::getSizeWithContent(own.m_strShiftedMsg).width;
  ASSERT_GT(measured, 160);
  ASSERT_LE(measured, 180);
  cell->setValueDataWithMsg(own);
  // The position and the width cancel out: 320 - measured - 70 plus measured + 25 is 275, so an
  // own bubble ends where the avatar begins, whatever the text.
  EXPECT_EQ(cell->m_bubbleBackGroundView()->frame().x(), 320 - measured - 70);  // 180 wide: W - 250
  EXPECT_EQ(cell->m_bubbleBackGroundView()->frame().width(), measured + 25);
  EXPECT_EQ(cell->m_headView()->frame(), kit::Rect(275, 0, 40, 40));
  EXPECT_EQ(cell->m_content()->text(), own.m_strShiftedMsg);
  EXPECT_EQ(cell->m_content()->frame().x(), 8);

  // A time header moves everything 30 down.
  own.m_timeLabState = 1;
  cell->setValueDataWithMsg(own);
  EXPECT_EQ(cell->m_headView()->frame().y(), 30);
  EXPECT_EQ(cell->m_bubbleBackGroundView()->frame().y(), 30);
  EXPECT_FALSE(cell->m_timeLab()->timeLab()->isHidden());
}

TEST_F(ChatBubbleCellsTest, TheSpinnerTurnsOnlyForAnOwnMessageBeingSent) {
  auto cell = ChatBaseTableViewCell::create<ChatTextTableViewCell>("TEXT_CELL");
  auto sending = message(true);
  sending.m_strShiftedMsg = "hi";
  sending.m_messageStatus = ADTChatMessage::kStatusSending;
  cell->setValueDataWithMsg(sending);
  EXPECT_TRUE(cell->m_activiView()->isAnimating());
  EXPECT_FALSE(cell->m_activiView()->isHidden());
  // The spinner is placed relative to the bubble, 22 to its left, so it moves along when a longer
  // text pushes the bubble's edge.
  EXPECT_EQ(cell->m_activiView()->frame().x(), cell->m_bubbleBackGroundView()->frame().x() - 22);
  EXPECT_TRUE(cell->m_sendFailedIcon()->isHidden());

  for (int status : {ADTChatMessage::kStatusRead, ADTChatMessage::kStatusFailed}) {
    auto sent = sending;
    sent.m_messageStatus = status;
    // The row is put back into the sending state first, so that the spinner is turning when the
    // next message arrives. Without this step a cell that never stops its spinner could pass on
    // the second status.
    cell->setValueDataWithMsg(sending);
    cell->setValueDataWithMsg(sent);
    EXPECT_FALSE(cell->m_activiView()->isAnimating()) << status;
    EXPECT_TRUE(cell->m_activiView()->isHidden()) << status;
    EXPECT_EQ(cell->m_sendFailedIcon()->isHidden(), status != ADTChatMessage::kStatusFailed);
  }
  auto received = message(false);
  cell->setValueDataWithMsg(sending);
  cell->setValueDataWithMsg(received);
  EXPECT_TRUE(cell->m_activiView()->isHidden());
}

// The stored name carries the class in brackets, and the row shows only what stands before them:
// "班主任(初二1班)" becomes "班主任".
TEST_F(ChatBubbleCellsTest, GroupNamesAndBubbleTops) {
  member("8", "班主任(初二1班)", "1");
  auto cell = ChatBaseTableViewCell::create<ChatTextTableViewCell>("TEXT_CELL");
  auto other = message(false, 1);
  other.m_strShiftedMsg = "作业";
  // The message is handed over by reference and the cell writes the sender's name it found into
  // it, which is why the next line reads the name from the message and not from the label.
  cell->setValueDataWithMsg(other);
  EXPECT_EQ(other.m_strOppositeSideName, "班主任");
  EXPECT_FALSE(cell->m_nameLab()->isHidden());
  EXPECT_GT(cell->m_nameLab()->frame().height(), 0);
  EXPECT_EQ(cell->m_bubbleBackGroundView()->frame().y(), cell->m_nameLab()->frame().maxY());
  // The avatar button's wildProperty holds a different type on each side: the whole member record
  // for a received message, the plain user id string for an own one. An any_cast to the wrong type
  // throws, so code that reads it has to know which side the row is on.
  EXPECT_EQ(std::any_cast<AddFriendListDTO>(cell->headBtn()->wildProperty).friendUserId, "8");

  auto own = message(true, 1);
  own.m_strShiftedMsg = "收到";
  cell->setValueDataWithMsg(own);
  EXPECT_TRUE(cell->m_nameLab()->isHidden());
  // Without a name label an own bubble goes back up to the avatar's top, although the row before
  // had pushed it below the name.
  EXPECT_EQ(cell->m_bubbleBackGroundView()->frame().y(), cell->m_headView()->frame().y());
  EXPECT_EQ(std::any_cast<std::string>(cell->headBtn()->wildProperty), "7");

  // Of two member records, the one with role "1" names the sender.
  member("8", "家长", "2");
  // The record with role "2" was saved last, so a lookup that took the newest record would give
  // 家长.
  cell->setValueDataWithMsg(other);
  EXPECT_EQ(other.m_strOppositeSideName, "班主任");
}

// Showing the row has two separate results: the store's copy turns to read, while the record
// passed in stays unread, so the caller's list does not change under it.
TEST_F(ChatBubbleCellsTest, AReceivedUnreadMessageIsStoredAsReadWhileTheRecordKeepsItsState) {
  auto unread = message(false);
  unread.m_strMessageBody = "hello";
  unread.m_messageStatus = ADTChatMessage::kStatusUnread;
  unread.m_idInDB = "41";
  unread.m_contentType = ADTChatMessage::kContentText;
  ASSERT_TRUE(sqliteADO::insertMessage(unread));
  auto rows = sqliteADO::queryAllMessagesWithChatId("1062_8");
  ASSERT_TRUE(rows && rows->size() == 1);
  // The row is copied out of the query's result, so the message given to the cell is tied to the
  // store only through its ids.
  auto stored = rows->front();
  ASSERT_EQ(stored.m_messageStatus, ADTChatMessage::kStatusUnread);

  auto cell = ChatBaseTableViewCell::create<ChatTextTableViewCell>("TEXT_CELL");
  cell->setValueDataWithMsg(stored);
  EXPECT_EQ(stored.m_messageStatus, ADTChatMessage::kStatusUnread);
  // The store is queried again because the earlier result is a snapshot from before the row was
  // shown.
  EXPECT_EQ(sqliteADO::queryAllMessagesWithChatId("1062_8")->front().m_messageStatus, ADTChatMessage::kStatusRead);
}

TEST_F(ChatBubbleCellsTest, PictureBubblesAreMeasuredFromTheShrunkPicture) {
  auto cell = ChatBaseTableViewCell::create<ChatPictureTableViewCell>("PICTURE_CELL");
  auto other = message(false);
  other.m_strMediaPath = uploadPicture("p.png", 400, 200);
  cell->setValueDataWithMsg(other);
  // The 400 × 200 file is shrunk to 100 × 50. The received bubble adds 8 to the width and 1 to the
  // height, and the picture sits at (7.5, 0.5), which leaves 0.5 at the right and at the bottom.
  EXPECT_EQ(cell->m_bubbleBackGroundView()->frame().size, kit::Size(108, 51));
  EXPECT_EQ(cell->m_imageView()->frame(), kit::Rect(7.5, 0.5, 100, 50));
  EXPECT_EQ(cell->m_imageView()->m_strImageUrl, kit::paths::join(kit::paths::documents(), "upload/p.png"));

  auto own = message(true);
  own.m_strMediaPath = "http://127.0.0.1/f/p.png";  // sent: the address, the file by its body name
  own.m_strMessageBody = "p.png";
  cell->setValueDataWithMsg(own);
  // The size still comes from the local p.png, found through the message body, while the image
  // view keeps the web address. The bubble runs from 145 to 265.
  EXPECT_EQ(cell->m_bubbleBackGroundView()->frame(), kit::Rect(320 - 175, 0, 120, 60));
  EXPECT_EQ(cell->m_imageView()->m_strImageUrl, "http://127.0.0.1/f/p.png");

  // A message without its file leaves the reused row without the old picture.
  auto missing = message(false);
  missing.m_strMediaPath = "gone.png";
  cell->setValueDataWithMsg(missing);
  EXPECT_TRUE(cell->m_bubbleBackGroundView()->isHidden());
  EXPECT_EQ(cell->m_imageView()->image(), nullptr);
  // A name that climbs out of the folder is one name inside it.
  auto climbing = message(false);
  climbing.m_strMediaPath = "../p.png";
  cell->setValueDataWithMsg(climbing);
  // upload/p.png exists from the first step, so a hidden bubble also shows that the name is not
  // simply cut down to its last part, which would have found that picture.
  EXPECT_TRUE(cell->m_bubbleBackGroundView()->isHidden());
}

// Records the addresses the cell asks to have opened, in tap order, and counts how often it asks
// for the keyboard to be hidden.
struct PictureTaps : ChatPictureTableViewCellDelegate {
  void onSeeCurrentImageIdBigPic(const std::string& url) override { opened.push_back(url); }
  void hideKeyBoard() override { ++hidden; }
  std::vector<std::string> opened;
  int hidden = 0;
};

TEST_F(ChatBubbleCellsTest, PictureTapsOpenWebAddressesInTheBrowserAndLocalPicturesInTheViewer) {
  auto cell = ChatBaseTableViewCell::create<ChatPictureTableViewCell>("PICTURE_CELL");
  auto taps = std::make_shared<PictureTaps>();
  cell->setM_delegate(taps);
  auto msg = message(false);
  msg.m_strMediaPath = uploadPicture("q.png", 100, 150);
  cell->setValueDataWithMsg(msg);

  // The driver taps through the window, so the cell has to be in it and have a frame before its
  // picture can be hit.
  window->addSubview(cell);
  cell->setFrame({0, 0, 320, 200});
  kit::UIDriver driver(window);

  // No address: the viewer over the key window.
  ASSERT_TRUE(driver.tap(cell->m_imageView()));
  EXPECT_EQ(taps->hidden, 1);
  ASSERT_FALSE(window->subviews().empty());
  // The viewer is looked for at the end of the subviews because the last one added lies on top.
  auto viewer = std::dynamic_pointer_cast<ExpanedImageView>(window->subviews().back());
  ASSERT_TRUE(viewer);
  // The viewer leaves the top 20 points free, so its height is 568 - 20 = 548. The 100 × 150
  // picture is shown at twice its size.
  EXPECT_EQ(viewer->frame(), kit::Rect(0, 20, 320, 548));
  EXPECT_EQ(viewer->originalSize(), kit::Size(200, 300));
  ASSERT_TRUE(driver.tapAt(viewer, kit::Point{5, 5}));  // a tap beside the picture closes it
  // The viewer has to be gone before the next taps, since it covers the row and would take them
  // itself.
  EXPECT_FALSE(viewer->superview());

  for (const char* address : {"http://127.0.0.1/a.png", "https://h/b.jpg"}) {
    cell->updatePicUrl(address);
    ASSERT_TRUE(driver.tap(cell->m_imageView()));
  }
  EXPECT_EQ(taps->opened, (std::vector<std::string>{"http://127.0.0.1/a.png", "https://h/b.jpg"}));
  // The count is taken before the file address is tried, so that a viewer opened by that tap would
  // show as one subview more.
  const std::size_t shown = window->subviews().size();
  cell->updatePicUrl("file:///etc/passwd");
  ASSERT_TRUE(driver.tap(cell->m_imageView()));
  EXPECT_EQ(taps->opened.size(), 2u);
  EXPECT_EQ(window->subviews().size(), shown);
  // The address is still taken over into the row's message; it is the tap that opens neither the
  // browser nor the viewer for a scheme other than http or https.
  EXPECT_EQ(cell->m_currentMsg().m_strMediaPath, "file:///etc/passwd");
}

TEST_F(ChatBubbleCellsTest, CopyOnAPictureRowCopiesNothing) {
  auto cell = ChatBaseTableViewCell::create<ChatPictureTableViewCell>("PICTURE_CELL");
  window->addSubview(cell);
  cell->setFrame({0, 0, 320, 80});
  // A known text goes onto the pasteboard first, so that both an overwrite and an emptying by the
  // copy command would be noticed.
  kit::Pasteboard::generalPasteboard().setString("before");
  auto msg = message(false);
  msg.m_strMediaPath = uploadPicture("r.png", 50, 50);
  cell->setValueDataWithMsg(msg);
  auto& menu = kit::MenuController::sharedMenuController();
  // Held beside the picture: the row's own menu comes, and its 复制 copies nothing.
  kit::UIDriver driver(window);
  // A drag with a single point, held for one second, acts as a long press. The point is converted
  // to window coordinates because the driver works in those.
  ASSERT_TRUE(driver.dragAt({cell->convertPoint({250, 40}, nullptr)}, 1.0));
  ASSERT_TRUE(menu.isMenuVisible());
  ASSERT_TRUE(driver.tapText(ChatBaseTableViewCell::kCopyTitle));
  EXPECT_FALSE(menu.isMenuVisible());
  EXPECT_EQ(kit::Pasteboard::generalPasteboard().string(), "before");
  // Choosing the menu item also ends the row's selection, not only the menu.
  EXPECT_EQ(cell->selectionStyle(), kit::CellSelectionStyle::None);
}

// The blue selection lasts as long as the row's menu: another row's long press or a
// touch elsewhere takes both away.
TEST_F(ChatBubbleCellsTest, ARowsBlueSelectionGoesWithItsMenu) {
  // There is one menu for all rows, so a long press on the second row takes it away from the
  // first, and the first must give up its blue selection at that moment.
  auto& menu = kit::MenuController::sharedMenuController();
  std::shared_ptr<ChatBaseTableViewCell> rows[2];
  for (int i = 0; i < 2; ++i) {
    auto cell = ChatBaseTableViewCell::create<ChatPictureTableViewCell>("PICTURE_CELL");
    window->addSubview(cell);
    // The rows cover 100 to 180 and 200 to 280, so the touch at y = 450 further down meets neither
    // of them.
    cell->setFrame({0, 100.0 + 100 * i, 320, 80});
    auto msg = message(false);
    msg.m_strMediaPath = uploadPicture(i == 0 ? "s.png" : "t.png", 50, 50);
    cell->setValueDataWithMsg(msg);
    rows[i] = cell;
  }
  kit::UIDriver driver(window);
  // Held beside the picture of row A, then of row B.
  ASSERT_TRUE(driver.dragAt({rows[0]->convertPoint({250, 40}, nullptr)}, 1.0));
  ASSERT_TRUE(menu.isMenuVisible());
  EXPECT_EQ(rows[0]->selectionStyle(), kit::CellSelectionStyle::Blue);
  ASSERT_TRUE(driver.dragAt({rows[1]->convertPoint({250, 40}, nullptr)}, 1.0));
  ASSERT_TRUE(menu.isMenuVisible());
  EXPECT_EQ(rows[0]->selectionStyle(), kit::CellSelectionStyle::None);
  EXPECT_EQ(rows[1]->selectionStyle(), kit::CellSelectionStyle::Blue);
  // A touch on the empty screen below the rows hides the menu and the selection.
  ASSERT_TRUE(driver.tapAt(window, kit::Point{160, 450}));
  EXPECT_FALSE(menu.isMenuVisible());
  EXPECT_EQ(rows[1]->selectionStyle(), kit::CellSelectionStyle::None);
}

TEST_F(ChatBubbleCellsTest, VoiceBubblesHaveOneSizeAndTheirLength) {
  auto cell = ChatBaseTableViewCell::create<ChatAudioTableViewCell>("AUDIO_CELL");
  // 59 and 2 seconds give the same frame, so the bubble's width does not grow with the note's
  // length; the label alone tells it.
  for (int seconds : {59, 2}) {
    auto other = message(false);
    other.m_duration = seconds;
    cell->setValueDataWithMsg(other);
    EXPECT_EQ(cell->m_bubbleBackGroundView()->frame(), kit::Rect(60, 0, 80, 40));
    EXPECT_EQ(cell->m_durationLab()->text(), std::to_string(seconds) + "\"");
    // The label stands outside the bubble on the side away from the avatar: the bubble ends at 60
    // + 80 = 140 and the label starts at 143. For an own note the label ends at 148 + 40 = 188,
    // just before the bubble at 190.
    EXPECT_EQ(cell->m_durationLab()->frame(), kit::Rect(143, 25, 40, 20));
  }
  auto own = message(true);
  own.m_duration = 5;
  own.m_messageStatus = ADTChatMessage::kStatusFailed;
  cell->setValueDataWithMsg(own);
  EXPECT_EQ(cell->m_bubbleBackGroundView()->frame(), kit::Rect(190, 0, 80, 40));
  EXPECT_EQ(cell->m_durationLab()->frame(), kit::Rect(148, 25, 40, 20));
  EXPECT_FALSE(cell->m_sendFailedIcon()->isHidden());
  EXPECT_TRUE(cell->m_audioBtn()->isSelf());
  // A successful resend clears the failure icon on the row itself, without setting the message
  // again.
  cell->reSendSucceed();
  EXPECT_TRUE(cell->m_sendFailedIcon()->isHidden());

  // A received note under a second shows no length, not the previous row's.
  auto blip = message(false);
  blip.m_duration = 0;
  cell->setValueDataWithMsg(blip);
  EXPECT_EQ(cell->m_durationLab()->text(), "");
}

// The bubble hands the player the note's name in the library's upload folder: a
// record stored before received names kept their folder plays its file all the
// same, and no stored text takes the player out of that folder.
TEST_F(ChatBubbleCellsTest, AVoiceBubblePlaysTheFileInTheUploadFolder) {
  auto cell = ChatBaseTableViewCell::create<ChatAudioTableViewCell>("AUDIO_CELL");
  // Each pair is the stored path and the path the player gets. Behind the leading "upload/" the
  // remaining slashes turn into underscores, so "../../etc/passwd" becomes the single name
  // ".._.._etc_passwd". An empty path gives no path at all.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"upload/7504000000001.opus", "upload/7504000000001.opus"},
      {"upload_7504000000001.opus", "upload/7504000000001.opus"},
      {"upload/../../etc/passwd", "upload/.._.._etc_passwd"},
      {"", std::nullopt},
  };
  for (bool own : {false, true}) {
    for (const auto& [stored, played] : cases) {
      auto note = message(own);
      note.m_contentType = ADTChatMessage::kContentVoice;
      note.m_strMediaPath = stored;
      note.m_duration = 2;
      // One cell goes through all the cases, so the empty path at the end must also clear the path
      // left by the case before it.
      cell->setValueDataWithMsg(note);
      EXPECT_EQ(cell->m_audioBtn()->path(), played) << stored;
    }
  }
}

TEST(TimeHeaderViewTest, HeaderTexts) {
  // The current date is passed in, so the expected texts do not depend on the day the test runs.
  const kit::Date in2015 = *Parser::dateWithString("2015-06-01 12:00:00");
  const kit::Date in2016 = *Parser::dateWithString("2016-06-01 12:00:00");
  // The year is left out when it is the current one. The month loses its leading zero while the
  // day keeps it, as in 3月07日.
  EXPECT_EQ(TimeHeaderView::headerText("2015-12-31 23:59:00", in2015), "12月31日 23:59");
  EXPECT_EQ(TimeHeaderView::headerText("2015-12-31 23:59:00", in2016), "2015年12月31日 23:59");
  EXPECT_EQ(TimeHeaderView::headerText("2015-03-07 09:05:00", in2015), "3月07日 09:05");
  // A time without seconds has 16 characters instead of 19 and gives no text.
  EXPECT_FALSE(TimeHeaderView::headerText("2015-03-07 09:05", in2015));

  TimeHeaderView header({0, 10, 320, 15});
  header.setTime("2015-03-07 09:05:00", false);
  // setTime takes no current date, so the text is compared with what it was before and not with a
  // fixed string.
  const std::string shown = header.timeLab()->text();
  header.setTime("2016-01-01 10:00", true);  // 16 characters: nothing changes
  EXPECT_EQ(header.timeLab()->text(), shown);
  EXPECT_FALSE(header.timeLab()->isHidden());
  // The refused call asked for hidden lines, yet they stay: a bad time leaves the whole header
  // alone, not just its text. The valid call below then hides them.
  EXPECT_FALSE(header.leftLine()->isHidden());
  header.setTime("2015-03-07 09:05:00", true);
  EXPECT_TRUE(header.rightLine()->isHidden());
}

}  // namespace
}  // namespace hl
