// The composers' shared widgets driven as a user would: the bottom bar and the text
// view.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/MenuController.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/Window.h"
#include "messages/HomeworkTextView.h"
#include "messages/toolBarView.h"

namespace hl {
namespace {

class ComposerWidgetsTest : public kit::KeyWindowTest {
 protected:
  void SetUp() override {
    kit::Keyboard::reset();
    KeyWindowTest::SetUp();
  }
  void TearDown() override {
    KeyWindowTest::TearDown();
    kit::Keyboard::reset();
  }

  kit::UIDriver driver;
};

// Everything the bar reports, in order; also into `log`, when set, which may outlive the recorder.
struct ToolBarRecorder : toolBarViewDelegate, InputAndUploadViewDelegate {
  std::vector<std::string> events;
  std::shared_ptr<std::vector<std::string>> log;
  void note(std::string event) {
    if (log) log->push_back(event);
    events.push_back(std::move(event));
  }
  void toolBarBtnActionDelegate(int index) override { note("tap " + std::to_string(index)); }
  void sendBtnClicked() override { note("send"); }
  void startRecord() override { note("start"); }
  void cancenRecord() override { note("cancel"); }
  void endRecordAndSend(const void*) override { note("end"); }
  void setAudioRecprdingTipViewStateIn(bool in) override { note(in ? "red" : "white"); }
};

// The image button of a bar cell.
std::shared_ptr<kit::Button> toolBarCellButton(const std::shared_ptr<kit::View>& cell) {
  for (auto& v : cell->subviews()) {
    if (auto b = std::dynamic_pointer_cast<kit::Button>(v)) return b;
  }
  return nullptr;
}

std::shared_ptr<toolBarView> makeToolBar(int n, const std::shared_ptr<ToolBarRecorder>& recorder) {
  auto bar = std::make_shared<toolBarView>(kit::Rect(0, 519, 320, 49));
  bar->setToolBarBtnNumber(n);
  bar->setToolBarBtnNames({"照片", "语音", "模板", "定时", "投票"});
  bar->setDelegate(recorder);
  bar->setVoiceDelegate(recorder);
  bar->creatToolBarViewItem();
  return bar;
}

TEST_F(ComposerWidgetsTest, TheBarSharesTheWidthLeftOfTheSendArea) {
  struct Case {
    int n;
    double cell;
  };
  const double send = 320 * 1.2 / 6.2;  // about 61.9
  for (const Case& c : {Case{4, (320 - send) / 4}, Case{5, (320 - send) / 5}}) {
    SCOPED_TRACE(c.n);
    auto recorder = std::make_shared<ToolBarRecorder>();
    auto bar = makeToolBar(c.n, recorder);
    window->addSubview(bar);
    auto cells = bar->subviews();
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(c.n + 1));
    for (int i = 0; i < c.n; ++i) {
      EXPECT_NEAR(cells[i]->frame().origin.x, i * c.cell, 1e-9);
      EXPECT_NEAR(cells[i]->frame().size.width, c.cell, 1e-9);
      auto button = toolBarCellButton(cells[i]);
      ASSERT_TRUE(button) << i;
      EXPECT_EQ(button->tag(), i);
      EXPECT_EQ(button->frame().size.height, 49 - 13);
    }
    EXPECT_NEAR(cells[c.n]->frame().origin.x, 320 - send, 1e-9);
    EXPECT_NEAR(cells[c.n]->frame().size.width, send, 1e-9);
    EXPECT_NE(driver.findByText("发送"), nullptr);
    EXPECT_NE(driver.findByText("模板"), nullptr);
    // Each tap reports its index; the send goes on touch down, before the lift.
    ASSERT_TRUE(driver.tap(toolBarCellButton(cells[c.n - 1])));
    ASSERT_TRUE(driver.tap(bar->sendButton()));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"tap " + std::to_string(c.n - 1), "send"}));
    bar->removeFromSuperview();
  }
  EXPECT_NEAR(send, 61.935, 1e-3);
}

// The name under a bar button is part of it for a finger: a tap on "定时" is a tap
// on the timing button, as one on its picture is; the send area keeps its own.
TEST_F(ComposerWidgetsTest, ATapOnAButtonsNameIsATapOnTheButton) {
  auto recorder = std::make_shared<ToolBarRecorder>();
  auto bar = makeToolBar(5, recorder);
  window->addSubview(bar);
  driver.settle();
  const std::vector<std::string> names{"照片", "语音", "模板", "定时", "投票"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(names[static_cast<std::size_t>(i)]);
    auto name = driver.findByText(names[static_cast<std::size_t>(i)]);
    ASSERT_TRUE(name);
    for (auto spot : {std::optional<kit::Point>{}, std::optional<kit::Point>{kit::Point{2, name->bounds().height() - 1}}}) {
      recorder->events.clear();
      ASSERT_TRUE(driver.tapAt(name, spot));
      // The voice button starts a recording on touch down and reports the tap on release.
      const std::vector<std::string> heard =
          i == 1 ? std::vector<std::string>{"start", "tap 1"} : std::vector<std::string>{"tap " + std::to_string(i)};
      EXPECT_EQ(recorder->events, heard);
    }
  }
  recorder->events.clear();
  ASSERT_TRUE(driver.tapAt(driver.findByText("发送")));
  EXPECT_EQ(recorder->events, std::vector<std::string>{"send"});
}

TEST_F(ComposerWidgetsTest, TheVoiceButtonReportsItsTouchesUntilDisabledAndAgainWhenEnabled) {
  auto recorder = std::make_shared<ToolBarRecorder>();
  auto bar = makeToolBar(4, recorder);
  window->addSubview(bar);
  auto voice = bar->toolBarBtn();
  ASSERT_TRUE(voice);
  EXPECT_EQ(voice->tag(), 1);
  // A finger held on the button, slid off it, back on, off again and lifted there.
  const kit::Point on = voice->convertToWindow({voice->bounds().midX(), voice->bounds().midY()});
  const kit::Point off{on.x, on.y - 80};
  ASSERT_TRUE(driver.dragAt({on, off, on, off}, 0.5));
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "red", "white", "red", "cancel"}));

  // A touch down then release inside: a recording and the tap that ends it.
  recorder->events.clear();
  ASSERT_TRUE(driver.tap(voice));
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "tap 1"}));

  recorder->events.clear();
  bar->disEnableTouchInAudioBtn();
  ASSERT_TRUE(driver.dragAt({on, off, on, off}, 0.5));
  ASSERT_TRUE(driver.tap(voice));
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"tap 1"}));

  recorder->events.clear();
  bar->enableTouchInAudioBtn();
  bar->enableTouchInAudioBtn();  // wired once however often
  ASSERT_TRUE(driver.dragAt({on, off}, 0.5));
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "red", "cancel"}));

  // endRecord flips the highlight and ends the recording to be sent.
  recorder->events.clear();
  const bool highlighted = voice->isHighlighted();
  bar->endRecord(*voice);
  EXPECT_NE(voice->isHighlighted(), highlighted);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"end"}));
}

TEST_F(ComposerWidgetsTest, AGoneDelegateHearsNothing) {
  auto log = std::make_shared<std::vector<std::string>>();
  auto recorder = std::make_shared<ToolBarRecorder>();
  recorder->log = log;
  std::weak_ptr<ToolBarRecorder> gone = recorder;
  auto bar = makeToolBar(4, recorder);
  window->addSubview(bar);
  auto taps = [&] {
    ASSERT_TRUE(driver.tap(bar->toolBarBtn()));
    ASSERT_TRUE(driver.tap(bar->sendButton()));
  };
  taps();
  const std::vector<std::string> heard{"start", "tap 1", "send"};
  EXPECT_EQ(*log, heard);

  // The bar holds its delegates weakly: releasing the recorder frees it, and the same taps reach no one.
  recorder.reset();
  EXPECT_TRUE(gone.expired());
  taps();
  EXPECT_EQ(*log, heard);
}

TEST_F(ComposerWidgetsTest, APasteMarksTheTextViewTypingDoesNot) {
  auto view = std::make_shared<HomeworkTextView>(kit::Rect(10, 10, 300, 100));
  view->enableEditMenu();
  window->addSubview(view);
  ASSERT_TRUE(driver.tap(view));
  ASSERT_TRUE(view->isFirstResponder());
  ASSERT_TRUE(driver.typeText(std::static_pointer_cast<kit::TextView>(view), "作业"));
  EXPECT_FALSE(view->isPasted());
  // Nothing on the pasteboard: a long press offers no "粘贴".
  kit::Pasteboard::generalPasteboard().setString("");
  ASSERT_TRUE(driver.longPress(view));
  EXPECT_FALSE(kit::MenuController::sharedMenuController().isMenuVisible());
  // A long press, then the menu's "粘贴": the pasteboard's text at the caret.
  kit::Pasteboard::generalPasteboard().setString("第三课");
  ASSERT_TRUE(driver.longPress(view));
  ASSERT_TRUE(kit::MenuController::sharedMenuController().isMenuVisible());
  EXPECT_EQ(kit::MenuController::sharedMenuController().visibleTitles(),
            std::vector<std::string>{HomeworkTextView::kPasteTitle});
  ASSERT_TRUE(driver.tapText(HomeworkTextView::kPasteTitle));
  EXPECT_FALSE(kit::MenuController::sharedMenuController().isMenuVisible());
  EXPECT_TRUE(view->isPasted());
  EXPECT_EQ(view->text(), "作业第三课");
  view->setIsPasted(false);
  ASSERT_TRUE(driver.typeText(std::static_pointer_cast<kit::TextView>(view), "。"));
  EXPECT_FALSE(view->isPasted());
}

}  // namespace
}  // namespace hl
