// The chat's input bar: growth of the field, the limit and the buffer, the send key,
// hold to talk, the mode buttons and the file panel.
#include <gtest/gtest.h>

#include "chat/InputAndUploadView.h"
#include "chat/InputContentInChatViewManger.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Keyboard.h"

namespace hl {
namespace {

// Writes down the delegate calls as short words in the order they come, so a test can compare a
// whole gesture with one list. Sent texts go to a list of their own. A test sets emoji by hand;
// setInputFlagToNo() clears it, so isInputEmjiing() then answers false.
struct BarRecorder : InputAndUploadViewDelegate {
  void startRecord() override { events.push_back("start"); }
  void cancenRecord() override { events.push_back("cancel"); }
  void endRecordAndSend(const void*) override { events.push_back("send"); }
  void setAudioRecprdingTipViewStateIn(bool isIn) override { events.push_back(isIn ? "red" : "white"); }
  void setUploadAudioBtnWithState(bool selected) override { events.push_back(selected ? "voice on" : "voice off"); }
  void setUploadPicBtnWithState(bool selected) override { events.push_back(selected ? "panel on" : "panel off"); }
  bool takesComments() const override { return true; }
  void uploadComment(const std::string& text) override { sent.push_back(text); }
  bool isInputEmjiing() override { return emoji; }
  void setInputFlagToNo() override {
    emoji = false;
    events.push_back("flag off");
  }
  std::vector<std::string> events;
  std::vector<std::string> sent;
  bool emoji = false;
};

// Gives each test a fresh bar at the bottom of a 568-point-high layout. The input buffer and the
// main run loop outlive a test, so SetUp prepares both and TearDown empties the buffer and ends
// the manual clock.
class InputAndUploadViewTest : public kit::KeyWindowTest {
 protected:
  void SetUp() override {
    KeyWindowTest::SetUp();
    kit::RunLoop::main().setManualClock(true);
    InputContentInChatViewManger::sharedInstance().clearInputConten();
    bar = InputAndUploadView::create({-1, 568 - 60, 322, 60});
    // The bar holds its delegate weakly; the recorder member is what keeps it alive.
    recorder = std::make_shared<BarRecorder>();
    bar->setM_delegate(recorder);
    window->addSubview(bar);
    // The bar's owner keeps it on top of the keyboard, as the chat view does.
    auto& center = kit::NotificationCenter::defaultCenter();
    center.addObserver(this, kit::Keyboard::WillShowNotification,
                       [this](const kit::Notification& n) { liftBar(kit::Keyboard::frameEnd(n).height()); });
    center.addObserver(this, kit::Keyboard::WillHideNotification, [this](const kit::Notification&) { liftBar(0); });
  }
  // Places the bar by its bottom edge: a 60-point bar over a 216-point keyboard gets y = 568 - 60
  // - 216 = 292, and 0 brings it back to 508.
  void liftBar(double keyboard) {
    kit::Rect frame = bar->frame();
    frame.origin.y = 568 - frame.height() - keyboard;
    bar->setFrame(frame);
  }
  void TearDown() override {
    // The two observers capture this fixture, so they must go before it is destroyed.
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    InputContentInChatViewManger::sharedInstance().clearInputConten();
    kit::RunLoop::main().setManualClock(false);
    KeyWindowTest::TearDown();
  }
  // The ASSERT leaves only this helper: after a failed typing the calling test still goes on, with
  // the failure recorded.
  void type(const std::string& text) {
    kit::UIDriver driver(window);
    ASSERT_TRUE(driver.typeText(std::static_pointer_cast<kit::TextView>(bar->m_comment()), text));
  }

  std::shared_ptr<InputAndUploadView> bar;
  std::shared_ptr<BarRecorder> recorder;
};

TEST_F(InputAndUploadViewTest, TheFieldScrollsPast17WidthUnitsAndComesBack) {
  // In UTF-16 a and b have one non-zero byte each and 中 (4E 2D) has two: 1 + 1 + 2 = 4.
  EXPECT_EQ(InputAndUploadView::convertToLength("ab中"), 4);
  type("12345678901234567");  // 17 units: resting
  EXPECT_EQ(bar->m_comment()->frame(), kit::Rect(3, 12.5, 320 - 140 - 6, 43 - 11));
  type("8");  // 18: scrolling, 11 points up
  EXPECT_EQ(bar->m_comment()->frame().y(), 1.5);
  EXPECT_GE(bar->m_comment()->frame().height(), 43 + 25);
  EXPECT_EQ(bar->frame().height(), 60);
  type("9");  // stays at 1.5: another 11 up would be negative
  EXPECT_EQ(bar->m_comment()->frame().y(), 1.5);
  // Two deletions bring 19 units back to 17, which must restore the exact resting frame and not
  // just move the field down by 11.
  ASSERT_TRUE(kit::UIDriver(window).deleteBackward(std::static_pointer_cast<kit::TextView>(bar->m_comment()), 2));
  EXPECT_EQ(bar->m_comment()->frame(), kit::Rect(3, 12.5, 320 - 140 - 6, 43 - 11));
}

TEST_F(InputAndUploadViewTest, APasteWithinTheLimitIsTakenWhileTheBufferKeepsTheLastTextWithinIt) {
  const std::string start(290, 'a');
  type(start);
  EXPECT_EQ(InputContentInChatViewManger::sharedInstance().lengthOfWordChar(), 290);
  // Twenty letters committed at once (a phrase from the input method) are judged by
  // the length before them: accepted, the field holds 310.
  kit::UIDriver driver(window);
  const auto field = std::static_pointer_cast<kit::TextView>(bar->m_comment());
  ASSERT_TRUE(driver.typeComposed(field, "b", std::string(20, 'b')));
  EXPECT_EQ(bar->m_comment()->text().size(), 310u);
  // 310 units are above kMaxLength, so the buffer refuses them and keeps the 290 letters it took
  // before: field and buffer now differ.
  EXPECT_EQ(InputContentInChatViewManger::sharedInstance().currentWordContent(), start);
  // Now over the limit: typing is refused, deleting always works.
  int typed = -1;
  ASSERT_TRUE(driver.typeText(field, "c", &typed));
  EXPECT_EQ(typed, 0);
  EXPECT_EQ(bar->m_comment()->text().size(), 310u);
  // 309 is still above 300, so a deletion has to pass whatever length remains.
  EXPECT_TRUE(driver.deleteBackward(field));
  EXPECT_EQ(bar->m_comment()->text().size(), 309u);
}

TEST_F(InputAndUploadViewTest, SendTakesTheTrimmedBufferTextOrShowsTheEmptyTip) {
  type("   ");
  kit::UIDriver driver(window);
  ASSERT_TRUE(driver.tap(bar->send_btn()));
  EXPECT_TRUE(recorder->sent.empty());
  EXPECT_TRUE(driver.findByText(InputAndUploadView::kEmptyTip));
  EXPECT_EQ(bar->m_comment()->text(), "   ");

  for (int n = 0; n < 3; ++n) EXPECT_TRUE(bar->m_comment()->deleteBackward());  // the keyboard's delete key
  EXPECT_EQ(bar->m_comment()->text(), "");
  InputContentInChatViewManger::sharedInstance().clearInputConten();
  type(" 你好");
  ADTInsertEmojiCellNode node;
  ASSERT_TRUE(bar->m_comment()->insertImage(nullptr, {18, 18}));
  node.m_tranEmo = "(#smile)";
  node.m_insertIndex = 4;
  InputContentInChatViewManger::sharedInstance().insertEmojiNode(node);
  ASSERT_TRUE(driver.tap(bar->send_btn()));
  ASSERT_EQ(recorder->sent.size(), 1u);
  // The leading space of " 你好" is trimmed off, and the emoji goes out as the node's m_tranEmo code
  // in place of the picture.
  EXPECT_EQ(recorder->sent[0], "你好 (#smile)");
  EXPECT_EQ(bar->m_comment()->text(), "");
  // A send empties the field and the buffer alike; the buffer's cleared state is nullopt, not an
  // empty string.
  EXPECT_FALSE(InputContentInChatViewManger::sharedInstance().getFinalSendString());
}

TEST_F(InputAndUploadViewTest, HoldToTalkSendsOrCancelsByWhereTheFingerIsLifted) {
  kit::UIDriver driver(window);
  ASSERT_TRUE(driver.tap(bar->m_audio()));
  EXPECT_FALSE(bar->m_speakBtn()->isHidden());
  EXPECT_TRUE(bar->m_comment()->isHidden());
  EXPECT_TRUE(bar->send_btn()->isHidden());
  const kit::Point out{0, -200};
  ASSERT_TRUE(driver.press(bar->m_speakBtn(), {out}));               // dragged out, lifted outside
  // Coming back turns red into white and lifting inside sends, so dragging out does not by itself
  // end the recording.
  ASSERT_TRUE(driver.press(bar->m_speakBtn(), {out, {0, 0}}));       // out and back in, lifted inside
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"voice on", "start", "red", "cancel", "start", "red", "white", "send"}));

  recorder->events.clear();
  bar->disEnableTouchInAudioBtn();
  ASSERT_TRUE(driver.press(bar->m_speakBtn(), {}));
  EXPECT_TRUE(recorder->events.empty());
  bar->enablelickTouchInAudioBtn();
  // A second call must not add the actions again; otherwise one press would give start and send
  // twice.
  bar->enablelickTouchInAudioBtn();  // added once
  ASSERT_TRUE(driver.press(bar->m_speakBtn(), {}));
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "send"}));
}

TEST_F(InputAndUploadViewTest, TouchingTheFieldLeavesTheEmojiKeyboard) {
  recorder->emoji = true;
  // Any input view will do for the emoji keyboard here. The touch has to clear it, so that the
  // field, as first responder, gets the normal keyboard again.
  bar->m_comment()->setInputView(std::make_shared<kit::View>(kit::Rect{0, 0, 320, 216}));
  kit::UIDriver driver(window);
  ASSERT_TRUE(driver.tap(bar->m_comment()));
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"flag off"}));
  EXPECT_EQ(bar->m_comment()->inputView(), nullptr);
  EXPECT_TRUE(bar->m_comment()->isFirstResponder());
}

struct PanelRecorder : SelectFileViewDelegate {
  void selectEmotionBtn() override { actions.push_back("emotion"); }
  void selectTakePhotoBtn() override { actions.push_back("camera"); }
  void selectPhotoBtn() override { actions.push_back("photos"); }
  void selectLocationBtn() override { actions.push_back("location"); }
  std::vector<std::string> actions;
};

TEST_F(InputAndUploadViewTest, APanelButtonFiresOnce0Point3SecondsAfterTheTap) {
  auto panel = SelectFileView::create({0, 568 - 100, 320, 100});
  auto recorded = std::make_shared<PanelRecorder>();
  panel->setDelegate(recorded);
  window->addSubview(panel);
  // Two 50-point buttons leave 220 points, split into three gaps of about 73.3: photos start at x
  // = 73.3, the camera at 196.7.
  const double space = (320 - 100) / 3.0;
  EXPECT_EQ(panel->photosButton()->frame(), kit::Rect(space, 5, 50, 50));
  EXPECT_EQ(panel->cameraButton()->frame(), kit::Rect(320 - space - 50, 5, 50, 50));

  kit::UIDriver driver(window);
  ASSERT_TRUE(driver.tap(panel->cameraButton()->imageView()));
  EXPECT_TRUE(panel->cameraButton()->isSelected());
  kit::RunLoop::main().advance(0.1);
  EXPECT_FALSE(panel->cameraButton()->isSelected());
  // Now 0.29 s after the tap, the action is still waiting; the next 0.01 s completes the 0.3.
  kit::RunLoop::main().advance(0.19);
  EXPECT_TRUE(recorded->actions.empty());
  kit::RunLoop::main().advance(0.01);
  EXPECT_EQ(recorded->actions, (std::vector<std::string>{"camera"}));
  kit::RunLoop::main().advance(1);
  EXPECT_EQ(recorded->actions.size(), 1u);
  ASSERT_TRUE(driver.tap(panel->photosButton()->imageView()));
  kit::RunLoop::main().advance(0.3);
  EXPECT_EQ(recorded->actions.back(), "photos");
}

TEST_F(InputAndUploadViewTest, ModeButtonsAndTheLayoutsNothingUses) {
  ASSERT_TRUE(kit::UIDriver(window).tap(bar->m_pic()));
  EXPECT_TRUE(bar->pictureBtnState());
  // Hiding the send key also swaps the text window for the hold-to-talk button, without a tap on
  // the voice switch.
  bar->setSendBtnIsHidden(true);
  EXPECT_TRUE(bar->m_scroller()->isHidden());
  EXPECT_FALSE(bar->m_speakBtn()->isHidden());
  bar->setAudioBtnState(false);
  EXPECT_FALSE(bar->audioBtnState());
  EXPECT_TRUE(bar->m_speakBtn()->isHidden());
  // Only the tap was reported: the two setters change the bar without telling the delegate.
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"panel on"}));

  // The other layouts leave a button out rather than hide it, so its accessor gives null.
  auto textOnly = InputAndUploadView::createOnlyInputText({0, 0, 320, 60});
  EXPECT_EQ(textOnly->send_btn()->title(), "评论");
  EXPECT_EQ(textOnly->m_audio(), nullptr);
  EXPECT_EQ(textOnly->m_pic()->frame(), kit::Rect(4, 10, 30, 30));
  auto voiceAndText = InputAndUploadView::createInputTextAndAudio({0, 0, 320, 60});
  EXPECT_EQ(voiceAndText->m_pic(), nullptr);
  EXPECT_EQ(voiceAndText->m_scroller()->frame(), kit::Rect(42, 10, 218, 43));

  // Needs no create(): the constructor alone gives it the label that both states write to.
  IMRecordTipView tip({0, 0, 150, 150});
  tip.setRedState();
  EXPECT_EQ(tip.m_tipText()->text(), IMRecordTipView::kRedText);
  tip.setWhiteState();
  EXPECT_EQ(tip.m_tipText()->text(), IMRecordTipView::kWhiteText);
}

}  // namespace
}  // namespace hl
