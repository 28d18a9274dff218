// The chat input buffer, the emoji codes on display, the emoji keyboard and the
// expanding picture viewer.
#include <gtest/gtest.h>

#include <cmath>

#include "chat/EmojiShifterUtil.h"
#include "chat/ExpanedImageView.h"
#include "chat/InputContentInChatViewManger.h"
#include "chat/SelectEmojiScrollerView.h"
#include "chat/ChatWidgetsViewController.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Text.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/LongPressGestureRecognizer.h"
#include "kit/ui/PanGestureRecognizer.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "ui/EmojiTable.h"

namespace hl {
namespace {

// A small table from codes to picture names. "(#)" is an entry of its own whose picture is
// "[blank]", so a code with nothing between the mark and the bracket must still be found.
kit::Json bufferTestTable() {
  return kit::Json{{"(#smile)", "[smile]"}, {"(#)", "[blank]"}, {"(#cry)", "[cry]"}, {"(#haha)", "[haha]"}};
}

// The buffer is one shared instance that keeps the words and the picked emoji apart. In the words
// an emoji is a single space, and its node records the position just behind that space;
// getFinalSendString puts the codes back in at those positions. Since the instance outlives each
// test, the fixture empties it before and after and restores the code table it found.
class ChatInputBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    buffer().clearInputConten();
    saved = buffer().Global_TopicEmoji();
    buffer().setGlobal_TopicEmoji(bufferTestTable());
  }
  void TearDown() override {
    buffer().clearInputConten();
    buffer().setGlobal_TopicEmoji(saved);
  }
  static InputContentInChatViewManger& buffer() { return InputContentInChatViewManger::sharedInstance(); }

  // What the input bar and the chat view do for a pick with the caret at the end:
  // the field's text grows by one space, then the node records the new length.
  static bool pick(std::string& field, const std::string& code) {
    // The limit is asked about before the space is added, because canInsertEmoji counts the coming
    // space itself.
    if (!buffer().canInsertEmoji(code)) return false;
    field += ' ';
    buffer().setCurrentWordContent(field);
    ADTInsertEmojiCellNode node;
    node.m_tranEmo = code;
    // Cuts the name out from between "(#" and ")": "(#cry)" has 6 characters, so 3 are taken from
    // position 2, which gives "[cry]".
    node.m_oriEmo = "[" + code.substr(2, code.size() - 3) + "]";
    // Positions count UTF-16 units, not bytes. "好 " has length 2 here, while the string's own
    // size() would say 4.
    node.m_insertIndex = static_cast<int>(kit::text::toUtf16(field).size());
    buffer().insertEmojiNode(node);
    return true;
  }
  static void type(std::string& field, const std::string& words) {
    field += words;
    buffer().setCurrentWordContent(field);
  }

  std::optional<kit::Json> saved;
};

TEST_F(ChatInputBufferTest, CodesOnDisplay) {
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"没有表情", "没有表情"},
      {"(#unknown) 好", "(#unknown) 好"},
      {"a(#)b", "a[blank]b"},
      {"(#smile)(#smile)", "[smile][smile]"},
      {"(#Smile)", "(#Smile)"},
  };
  // Codes are matched exactly: an unknown one and one in another letter case stay as they were
  // typed, and neighbouring codes are each replaced.
  for (const auto& c : cases) EXPECT_EQ(emoji::replaceCodes(c.text, bufferTestTable()), c.shown) << c.text;
  EXPECT_EQ(EmojiShifterUtil::getOrginal("(#cry)"), "[cry]");
  EXPECT_FALSE(EmojiShifterUtil::getOrginal("(#nope)"));
  // The bytes EF BF BC are U+FFFC, the object replacement character. The literal is split before
  // the b because b is a hex digit and would otherwise be read as part of the \xBC escape.
  EXPECT_EQ(EmojiShifterUtil::getStringAfterDeleteOBJECT_REPLACEMENT_CHAR("a\xEF\xBF\xBC" "b\xEF\xBF\xBC"), "ab");
}

TEST_F(ChatInputBufferTest, CodesGoBehindTheirSpacesAndBuildingTwiceGivesTheSameText) {
  std::string field;
  type(field, "a");
  ASSERT_TRUE(pick(field, "(#smile)"));
  type(field, "b");
  // The words are "a b" and the node stands at 2, right behind the space, so the code lands
  // between the space and the b. The second call shows that building the text leaves the stored
  // words and nodes unchanged.
  EXPECT_EQ(buffer().getFinalSendString(), "a (#smile)b");
  EXPECT_EQ(buffer().getFinalSendString(), "a (#smile)b");
  // The total is the 3 units of the words, the emoji's space among them, plus the 8 of "(#smile)".
  EXPECT_EQ(buffer().length(), 3 + 8);
  EXPECT_EQ(buffer().lengthOfEmoji(), 8);
  EXPECT_EQ(buffer().lengthOfWordChar(), 3);

  buffer().clearInputConten();
  EXPECT_FALSE(buffer().getFinalSendString());  // the input bar's "empty"
  EXPECT_EQ(buffer().length(), 0);
  buffer().setCurrentWordContent(std::string("只有字"));
  EXPECT_EQ(buffer().getFinalSendString(), "只有字");
}

TEST_F(ChatInputBufferTest, DeletingAnEmojisSpaceDropsItsCodeAndMovesLaterEmojiBack) {
  std::string field;
  type(field, "ab");
  pick(field, "(#smile)");  // space at 2, node at 3
  type(field, "cd");
  pick(field, "(#cry)");  // space at 5, node at 6
  type(field, "e");
  ASSERT_EQ(buffer().getFinalSendString(), "ab (#smile)cd (#cry)e");

  // The field deletes "b " (location 1, length 2): the first emoji's space goes.
  buffer().deleteEmojisWith(1, 2);
  // The order matters: deleteEmojisWith compares the range with the positions from before the
  // deletion, so it comes first, and only then are the remaining nodes shifted. The new words
  // follow last.
  buffer().refreshInsertIndexOfEmodeWith(1, 2);
  field = "acd e";
  buffer().setCurrentWordContent(field);
  ASSERT_EQ(buffer().emojiNodes().size(), 1u);
  // The deleted range covers 1 and 2, and the first emoji's space was at 2, so its node goes. The
  // second node moves from 6 to 6 - 2 = 4, right behind the space in "acd e".
  EXPECT_EQ(buffer().emojiNodes()[0].m_insertIndex, 4);
  EXPECT_EQ(buffer().lengthOfEmoji(), 6);
  EXPECT_EQ(buffer().getFinalSendString(), "acd (#cry)e");

  // A deletion before an emoji that leaves its space moves it without dropping it.
  buffer().deleteEmojisWith(0, 1);
  buffer().refreshInsertIndexOfEmodeWith(0, 1);
  buffer().setCurrentWordContent(std::string("cd e"));
  // Only the a at 0 was deleted, so the node moves from 4 to 3 and still stands behind its space.
  EXPECT_EQ(buffer().getFinalSendString(), "cd (#cry)e");
}

TEST_F(ChatInputBufferTest, TheLimitCountsCodesAndTheNewSpace) {
  std::string field(295, 'x');
  buffer().setCurrentWordContent(field);
  EXPECT_FALSE(buffer().canInsertEmoji("(#smile)"));  // 295 + 8 > 300
  field.resize(290);
  buffer().setCurrentWordContent(field);
  EXPECT_TRUE(buffer().canInsertEmoji("(#smile)"));  // 290 + 1 + 8 = 299
  ASSERT_TRUE(pick(field, "(#smile)"));
  EXPECT_EQ(buffer().length(), 299);
  EXPECT_FALSE(buffer().canInsertEmoji("(#)"));  // 299 + 1 + 3

  // A text that with the codes would pass the limit is not taken: the words stay.
  buffer().setCurrentWordContent(field + "yy");
  // The field holds 291 units, so with "yy" and the 8 of the code the total would be 293 + 8 =
  // 301. The refusal concerns the whole new text; it is not cut to fit.
  EXPECT_EQ(buffer().lengthOfWordChar(), 291);
  buffer().setCurrentWordContent(field + "y");
  // 292 + 8 is exactly 300 and is accepted, so the limit itself is still allowed.
  EXPECT_EQ(buffer().length(), 300);
  // Lengths are UTF-16 units: an emoji outside the basic plane counts two.
  buffer().clearInputConten();
  buffer().setCurrentWordContent(std::string("\xF0\x9F\x98\x80"));
  EXPECT_EQ(buffer().lengthOfWordChar(), 2);
}

TEST_F(ChatInputBufferTest, AStalePositionNeverPutsACodePastTheEndOfTheWords) {
  // A paste that ran past the limit: the field holds more than the buffer took, and
  // the node's position points behind the stored words.
  buffer().setCurrentWordContent(std::string("short"));
  ADTInsertEmojiCellNode node;
  node.m_tranEmo = "(#haha)";
  // The stored words have only 5 units, so position 250 is brought back to their end and the code
  // follows "short".
  node.m_insertIndex = 250;
  buffer().insertEmojiNode(node);
  EXPECT_EQ(buffer().getFinalSendString(), "short(#haha)");
}

// The keyboard reads its entries from the shared buffer's table, so the table is put back after
// each test. The typed text is not cleared here; a test that picks into the buffer has to do that
// itself.
class EmojiKeyboardTest : public kit::KeyWindowTest {
 protected:
  void SetUp() override {
    KeyWindowTest::SetUp();
    saved = InputContentInChatViewManger::sharedInstance().Global_TopicEmoji();
  }
  void TearDown() override {
    InputContentInChatViewManger::sharedInstance().setGlobal_TopicEmoji(saved);
    KeyWindowTest::TearDown();
  }
  std::optional<kit::Json> saved;
};

// Joins the picture, the code and the index of each pick into one string, so that a single
// comparison checks all three and their order.
struct PickRecorder : SelectEmojiScrollerViewDelegate {
  void selectedOriEmoji(const std::string& picture, const std::string& code, int index) override {
    picks.push_back(picture + " " + code + " " + std::to_string(index));
  }
  std::vector<std::string> picks;
};

TEST_F(EmojiKeyboardTest, SevenColumnsOfTheFirst47EntriesInTableOrder) {
  kit::Json table = kit::Json::object();
  // 60 entries are more than the keyboard takes, and the two-digit names make their text order the
  // same as their number order, so button 46 must be e46.
  for (int i = 0; i < 60; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "e%02d", i);
    table[std::string("(#") + name + ")"] = std::string("[") + name + "]";
  }
  InputContentInChatViewManger::sharedInstance().setGlobal_TopicEmoji(table);
  auto keyboard = std::make_shared<SelectEmojiScrollerView>(kit::Rect{0, 352, 320, 216});
  auto recorder = std::make_shared<PickRecorder>();
  keyboard->setDelegate(recorder);
  window->addSubview(keyboard);
  EXPECT_TRUE(keyboard->emojiButtons().empty());  // made on the next turn of the run loop
  // The buttons are built in a task on the main run loop, so it has to be drained before they can
  // be counted or tapped.
  kit::RunLoop::main().drain();

  const auto& buttons = keyboard->emojiButtons();
  ASSERT_EQ(buttons.size(), 47u);
  // Seven columns share the 320 points, about 45.7 each, and a 40-point button is centred in its
  // cell. Button 8 is in the second row and second column, hence one cell further on both axes.
  const double cell = 320.0 / 7;
  EXPECT_DOUBLE_EQ(buttons[0]->frame().x(), (cell - 40) / 2);
  EXPECT_DOUBLE_EQ(buttons[8]->frame().x(), (cell - 40) / 2 + cell);
  EXPECT_DOUBLE_EQ(buttons[8]->frame().y(), (cell - 40) / 2 + cell);
  EXPECT_DOUBLE_EQ(buttons[46]->frame().y(), (cell - 40) / 2 + 6 * cell);
  // 47 buttons in rows of seven need 7 rows, the last with 5 buttons, and the content is as high
  // as those rows.
  EXPECT_DOUBLE_EQ(keyboard->contentSize().height, 7 * cell);
  EXPECT_EQ(buttons[46]->backgroundImage()->name(), "[e46]");

  ASSERT_TRUE(kit::UIDriver(window).tap(buttons[3]));
  ASSERT_EQ(recorder->picks.size(), 1u);
  EXPECT_EQ(recorder->picks[0], "[e03] (#e03) 3");

  // Taken from the window and back: the buttons are not made twice.
  keyboard->removeFromSuperview();
  window->addSubview(keyboard);
  kit::RunLoop::main().drain();
  EXPECT_EQ(keyboard->emojiButtons().size(), 47u);
}

TEST_F(EmojiKeyboardTest, TheDeveloperPagePutsAPickIntoItsFieldAndOpensTheViewer) {
  InputContentInChatViewManger::sharedInstance().setGlobal_TopicEmoji(bufferTestTable());
  // The page's field works with the same shared buffer, so text left from elsewhere would end up
  // in the string checked below.
  InputContentInChatViewManger::sharedInstance().clearInputConten();
  auto page = std::make_shared<ChatWidgetsViewController>();
  window->setRootViewController(page);
  kit::RunLoop::main().drain();
  ASSERT_EQ(page->keyboard()->emojiButtons().size(), 4u);
  ASSERT_TRUE(kit::UIDriver(window).tap(page->keyboard()->emojiButtons()[0]));
  EXPECT_EQ(page->field()->text(), " ");
  // The first button is "(#)", although the table lists it second: the entries come in key order,
  // and the closing bracket sorts before the letters.
  EXPECT_EQ(InputContentInChatViewManger::sharedInstance().getFinalSendString(), " (#)");
  const std::size_t before = window->subviews().size();
  ASSERT_TRUE(kit::UIDriver(window).tapText("ExpanedImageView"));
  EXPECT_EQ(window->subviews().size(), before + 1);
  InputContentInChatViewManger::sharedInstance().clearInputConten();
}

class ExpanedImageViewTest : public kit::KeyWindowTest {};

TEST_F(ExpanedImageViewTest, FitsSmallTallAndWidePictures) {
  // The expected frames below are worked out for an area 484 high, so the test stops here if that
  // does not hold.
  ASSERT_DOUBLE_EQ(ExpanedImageView::pictureAreaHeight(), 484);
  // Small pictures are doubled: 100 × 150 becomes 200 × 300, centred at x = (320 - 200) / 2 = 60
  // and y = (484 - 300) / 2 = 92. The 250 square keeps its size. The tall picture is brought down
  // to the height of 484 and the wide one to the width of 320, both keeping their proportions.
  struct Case {
    double w, h;
    kit::Rect frame;
  } cases[] = {
      {100, 150, {60, 92, 200, 300}},
      {250, 250, {35, 117, 250, 250}},
      {300, 900, {(320 - 484.0 / 3) / 2, 42, 484.0 / 3, 484}},
      {900, 300, {0, (484 - 320.0 / 3) / 2, 320, 320.0 / 3}},
  };
  for (const auto& c : cases) {
    auto viewer = ExpanedImageView::create({0, 20, 320, 548});
    viewer->setImage(kit::Image::blank({c.w, c.h}));
    const kit::Rect f = viewer->expandImageview()->frame();
    EXPECT_NEAR(f.x(), c.frame.x(), 1e-9) << c.w << "x" << c.h;
    EXPECT_NEAR(f.y(), c.frame.y(), 1e-9) << c.w << "x" << c.h;
    EXPECT_NEAR(f.width(), c.frame.width(), 1e-9) << c.w << "x" << c.h;
    EXPECT_NEAR(f.height(), c.frame.height(), 1e-9) << c.w << "x" << c.h;
    EXPECT_NEAR(viewer->originalSize().height, c.frame.height(), 1e-9);
  }
}

// The picture's area follows the screen's height, less the status bar below 7, and less
// again on the 480-point screen of those systems.
TEST_F(ExpanedImageViewTest, ThePictureAreaFollowsTheScreenAndTheSystem) {
  // From 8.0 on the table the area is the screen's height less 84, such as 568 - 84 = 484. With
  // 6.1 another 20 go, which gives 464, and at 480 a further 20, so 480 - 84 - 20 - 20 = 356.
  struct Case {
    const char* version;
    double height, area;
  } cases[] = {
      {"8.0", 480, 396}, {"8.0", 568, 484}, {"8.0", 667, 583},
      {"6.1", 480, 356}, {"6.1", 568, 464}, {"6.1", 667, 563},
  };
  for (const auto& c : cases) {
    kit::Config::shared().set("device.systemVersion", c.version);
    kit::Config::shared().set("device.screenHeight", c.height);
    // EXPECT lets the loop go on after a mismatch, so the reset below is still reached and the
    // changed device values do not leak into other tests.
    EXPECT_DOUBLE_EQ(ExpanedImageView::pictureAreaHeight(), c.area) << c.version << " " << c.height;
  }
  kit::Config::shared().reset();
}

TEST_F(ExpanedImageViewTest, AMissingPictureShowsTheWhiteLayerAlone) {
  auto viewer = ExpanedImageView::create({0, 20, 320, 548});
  // A real picture is laid out first, so that the null one has to take away an existing frame. A
  // size of zero in the scaling could yield infinite or undefined values, hence the check for
  // finite numbers.
  viewer->setImage(kit::Image::blank({300, 900}));
  viewer->setImage(nullptr);
  const kit::Rect f = viewer->expandImageview()->frame();
  for (double v : {f.x(), f.y(), f.width(), f.height()}) EXPECT_TRUE(std::isfinite(v));
  EXPECT_TRUE(viewer->expandImageview()->isHidden());
  // Comparisons such as nan <= 0 are false, so a size that is not a number has to be caught on
  // purpose to be treated like a missing picture.
  viewer->setSize({std::nan(""), 10});
  EXPECT_TRUE(viewer->expandImageview()->isHidden());
}

TEST_F(ExpanedImageViewTest, ATapOnThePictureOrAroundItCloses) {
  auto viewer = ExpanedImageView::create({0, 20, 320, 548});
  window->addSubview(viewer);
  viewer->setImage(kit::Image::blank({100, 150}));
  ASSERT_TRUE(kit::UIDriver(window).tap(viewer->expandImageview()));
  EXPECT_EQ(viewer->superview(), nullptr);

  // The closed viewer can be shown again, since closing only takes it out of the window and the
  // test still holds it.
  window->addSubview(viewer);
  // The closing button is the first subview and so lies below the picture, which leaves it to
  // catch the touches around the picture.
  auto closer = std::dynamic_pointer_cast<kit::Button>(viewer->subviews().front());
  ASSERT_TRUE(closer);
  // Around the picture, where only the closing button lies.
  ASSERT_TRUE(kit::UIDriver(window).tapAt(viewer, kit::Point{5, 5}));
  EXPECT_EQ(viewer->superview(), nullptr);
}

TEST_F(ExpanedImageViewTest, EveryRecogniserButAPanWorksTogetherWithOthers) {
  auto viewer = ExpanedImageView::create({0, 20, 320, 548});
  kit::TapGestureRecognizer tap;
  kit::LongPressGestureRecognizer press;
  kit::SwipeGestureRecognizer swipe;
  kit::PanGestureRecognizer pan;
  EXPECT_TRUE(viewer->shouldRecognizeSimultaneouslyWith(tap, pan));
  EXPECT_TRUE(viewer->shouldRecognizeSimultaneouslyWith(press, tap));
  EXPECT_TRUE(viewer->shouldRecognizeSimultaneouslyWith(swipe, press));
  // The first argument decides: a tap beside a pan is allowed, while the same two the other way
  // round are refused.
  EXPECT_FALSE(viewer->shouldRecognizeSimultaneouslyWith(pan, tap));
}

TEST_F(ExpanedImageViewTest, APinchScalesWithinThreeScreensAndResetsWhenItEnds) {
  auto viewer = ExpanedImageView::create({0, 20, 320, 548});
  viewer->setImage(kit::Image::blank({250, 250}));
  // The scale passed in is the pinch's total so far, not a step. The first call takes 250 to 250 ×
  // 1.5 = 375 and remembers 1.5.
  viewer->scaGesture(1.5, false);
  EXPECT_NEAR(viewer->originalSize().width, 375, 1e-9);
  // The step is the change since the remembered scale, 1 + (10 - 1.5) = 9.5. The result of 3562.5
  // lies above the bound of 1452, so the size stays as it is and is not cut to the bound.
  viewer->scaGesture(10, false);  // 375 × 9.5 would pass 3 × 484: refused
  EXPECT_NEAR(viewer->originalSize().width, 375, 1e-9);
  viewer->scaGesture(0, true);
  // The end of the pinch sets the remembered scale back to 1, so the next pinch, whose total
  // starts from 1 again, does not begin with a jump.
  EXPECT_EQ(viewer->lastScale(), 1.0);
}

}  // namespace
}  // namespace hl
