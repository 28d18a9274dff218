// The developer menu's voice page: a note recorded by holding the widget's record
// button plays back from the widget's box and from the round button.
#include "media/VoiceWidgetsViewController.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "media/MediaTestSupport.h"

namespace hl {
namespace {

class VoiceWidgetsPageTest : public kit::KeyWindowTest {
 protected:
  void SetUp() override {
    kit::KeyWindowTest::SetUp();
    mediatest::resetAudio();
    folder = mediatest::emptyVoiceFolder();
    mediatest::useFileDevice(kit::paths::join(kit::paths::tmp(), "voice-page.wav"));
    page = std::make_shared<VoiceWidgetsViewController>();
    window->setRootViewController(page);
    page->view()->layoutIfNeeded();
  }
  void TearDown() override {
    page->viewWillDisappear(false);
    mediatest::resetAudio();
    kit::KeyWindowTest::TearDown();
  }

  // Holds the record button for `seconds` of the clock, then lifts the finger inside
  // it; waits until the recording's end has been handled.
  void holdRecordButton(double seconds) {
    auto button = page->uploadAudioView()->clickBtn();
    ASSERT_TRUE(driver.holdWhile(button, [&] {
      EXPECT_FALSE(page->recordTipView()->isHidden());
      const PCMAudioQueueRecorder* input = RecorderManager::sharedManager().recorder();
      const std::int64_t packets = input->currentPacket() + static_cast<std::int64_t>(seconds / 0.5) * 4000;
      kit::RunLoop::main().advance(seconds);
      kit::RunLoop::main().runUntil([&] { return input->currentPacket() >= packets; });
    }));
    EXPECT_TRUE(page->recordTipView()->isHidden());
  }

  std::string folder;
  std::shared_ptr<VoiceWidgetsViewController> page;
  kit::UIDriver driver;  // the key window
};

TEST_F(VoiceWidgetsPageTest, ARecordedNotePlaysBackFromTheWidgetAndTheRoundButton) {
  holdRecordButton(1.5);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return page->uploadAudioView()->audioPath().has_value(); }));
  EXPECT_EQ(page->uploadAudioView()->audioDuration(), 2);
  EXPECT_TRUE(page->uploadAudioView()->clickBtn()->isHidden());
  EXPECT_EQ(page->circleAudioButton()->localPath(), *page->uploadAudioView()->audioPath());

  ASSERT_TRUE(driver.tapAt(page->uploadAudioView(), kit::Point{30, 30}));  // the box
  EXPECT_EQ(PlayerManager::sharedManager().delegate(), page->uploadAudioView());
  ASSERT_TRUE(driver.tap(page->circleAudioButton()));
  EXPECT_EQ(PlayerManager::sharedManager().delegate(), page->circleAudioButton());
  EXPECT_TRUE(page->circleAudioButton()->isAnimating());
  ASSERT_TRUE(mediatest::advanceUntil([&] { return !page->circleAudioButton()->isAnimating(); }));

  // Deleted from the widget: the record button again, the file gone.
  const std::string note = *page->uploadAudioView()->audioPath();
  ASSERT_TRUE(driver.tapAt(page->uploadAudioView(), kit::Point{78.5, 29.5}));  // its delete button
  EXPECT_FALSE(std::filesystem::exists(note));
  EXPECT_FALSE(page->uploadAudioView()->clickBtn()->isHidden());
}

TEST_F(VoiceWidgetsPageTest, ATooShortRecordingIsDiscarded) {
  holdRecordButton(0.5);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] {
    for (const auto& view : page->view()->subviews())
      if (std::dynamic_pointer_cast<RoecordTimeTooShortTipView>(view)) return true;
    return false;
  }));
  EXPECT_FALSE(page->uploadAudioView()->audioPath().has_value());
  EXPECT_TRUE(mediatest::filesIn(folder).empty());
  kit::RunLoop::main().advance(1.0);
  for (const auto& view : page->view()->subviews())
    EXPECT_FALSE(std::dynamic_pointer_cast<RoecordTimeTooShortTipView>(view));
}

}  // namespace
}  // namespace hl
