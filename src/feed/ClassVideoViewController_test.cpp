// The class video recorder with the camera fed from picture files and the file
// microphone, on the manual clock: too short, the 10 s limit with the export that
// ffprobe reads and the composer's preview, sliding up, the back button mid-recording.
#include "feed/ClassVideoViewController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "feed/SendMoodViewController.h"
#include "kit/audio/WavFile.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/image/Images.h"
#include "kit/media/CaptureDevice.h"
#include "kit/media/FrameSource.h"
#include "kit/media/MovieReader.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"

namespace hl {
namespace {

// Returns the sorted names in the recorder's folder. Directory order is unspecified, so the sort
// is what lets a test compare the list directly. A missing folder sets the error code instead of
// throwing and gives an empty list, the same result as an empty folder.
std::vector<std::string> recorderFolderFiles() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(SendMoodViewController::videoFolder(), ec))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A file that can't be opened gives an empty string, which then fails the caller's searches rather
// than throwing.
std::string recorderFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Opens the recorder through the real screens, with picture files as the camera and a WAV file as
// the microphone. Time moves only when a test advances the main run loop. A fatal failure in SetUp
// skips the test body but still runs TearDown, so TearDown has to cope with members that were
// never set.
class ClassVideoTest : public kit::KeyWindowTest {
 protected:
  void SetUp() override {
    KeyWindowTest::SetUp();
    // The configuration is shared by the whole process, so settings left by another test are
    // dropped before this one adds its own.
    kit::Config::shared().reset();
    // The camera shows two 640 × 480 pictures from files, one after the other.
    std::vector<std::string> pictures;
    kit::media::TestPatternFrameSource pattern(640, 480);
    for (int i = 0; i < 2; ++i) {
      auto frame = pattern.nextFrame();
      auto jpeg = kit::image::jpegRepresentation(*kit::Image::withBitmap(frame, kit::Size(640, 480)), 0.9);
      ASSERT_TRUE(jpeg);
      pictures.push_back(kit::paths::join(kit::paths::tmp(), "camera-" + std::to_string(i) + ".jpg"));
      std::ofstream(pictures.back(), std::ios::binary) << *jpeg;
    }
    kit::Config::shared().set("camera.source", "pictures");
    kit::Config::shared().set("camera.pictures", pictures);
    kit::Config::shared().set("camera.framesPerSecond", 15);
    // A second of tone as the microphone's sound.
    kit::audio::WavAudio tone{44100, 1, {}};
    // 44100 samples at 44100 Hz make exactly one second of a 440 Hz sine, with a peak of 6000
    // against the 16-bit limit of 32767.
    for (int i = 0; i < 44100; ++i)
      tone.samples.push_back(static_cast<std::int16_t>(6000 * std::sin(2 * 3.14159265 * 440 * i / 44100.0)));
    const std::string wav = kit::paths::join(kit::paths::tmp(), "recorder-tone.wav");
    ASSERT_TRUE(kit::audio::writeWav(wav, tone));
    kit::Config::shared().set("audio.device", "file");
    kit::Config::shared().set("audio.fileIn", wav);
    // The devices are reset after the settings are written and before the recorder opens, the same
    // order as in the test without a camera.
    kit::media::CaptureDevice::resetDevices();
    std::error_code ec;
    // Files of an earlier run would upset the checks for an empty folder. With the error code a
    // missing folder is no failure.
    std::filesystem::remove_all(SendMoodViewController::videoFolder(), ec);

    kit::NotificationCenter::defaultCenter().addObserver(
        this, ClassVideoViewController::kRecordClassVideoFinish, [this](const kit::Notification& notice) {
          // The notice arrives on the export's queue while the test reads the list on the main
          // thread, so both sides take this lock.
          std::lock_guard lock(noticesMutex);
          notices.push_back(notice.userInfo.value("url", ""));
        });
    // Base page → composer → recorder, as "拍视频" opens it.
    base = std::make_shared<kit::ViewController>();
    nav = std::make_shared<kit::NavigationController>(base);
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
    composer = std::make_shared<SendMoodViewController>();
    nav->pushViewController(composer, false);
    driver.settle();
    // The strip's + tile, then "拍视频" on its sheet.
    ASSERT_FALSE(composer->imageContView->tiles().empty());
    ASSERT_TRUE(driver.tap(composer->imageContView->tiles().front()));
    driver.settle();
    ASSERT_TRUE(driver.tapSheetButton("拍视频"));
    driver.settle();
    // The cast gives null when some other screen is on top, and the assertion below then ends the
    // setup before a test uses the pointer.
    recorder = std::dynamic_pointer_cast<ClassVideoViewController>(nav->topViewController());
    ASSERT_TRUE(recorder);
  }

  void TearDown() override {
    recorder.reset();
    composer.reset();
    nav.reset();
    base.reset();
    // Background work is waited for while the observer is still registered and the fixture still
    // alive. The observer's closure holds a bare this, so it has to be removed before the fixture
    // is destroyed.
    kit::dispatch::waitGlobalIdle();
    kit::RunLoop::main().drain();
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    kit::AlertView::removeAll();
    kit::media::CaptureDevice::resetDevices();
    kit::Config::shared().reset();
    KeyWindowTest::TearDown();
  }

  // Holds the clock on in small steps, so frames, sound and the duration clock interleave.
  void hold(double seconds) {
    // Five steps make one 0.05 s clock tick. Adding 0.01 repeatedly can end a hair below the
    // target, and the 1e-9 slack keeps that rounding from causing an extra step.
    for (double done = 0; done < seconds - 1e-9; done += 0.01) kit::RunLoop::main().advance(0.01);
  }
  // The order matters: background work finishes first, then the main loop runs what that work
  // queued, then the driver lets the screen come to rest.
  void settle() {
    kit::dispatch::waitGlobalIdle();
    kit::RunLoop::main().drain();
    driver.settle();
  }
  // Returns a copy made under the lock, so the caller can compare it while the export's queue may
  // still be adding to the original.
  std::vector<std::string> noticesSoFar() {
    std::lock_guard lock(noticesMutex);
    return notices;
  }

  kit::UIDriver driver;
  std::shared_ptr<kit::ViewController> base;
  std::shared_ptr<kit::NavigationController> nav;
  std::shared_ptr<SendMoodViewController> composer;
  std::shared_ptr<ClassVideoViewController> recorder;
  std::mutex noticesMutex;
  std::vector<std::string> notices;
};

TEST_F(ClassVideoTest, OpensOnTheRearCameraWithTheMicrophone) {
  EXPECT_EQ(recorder->titleLabel()->text(), "拍视频");
  EXPECT_EQ(recorder->filePath, SendMoodViewController::recordedVideoPath());
  EXPECT_TRUE(std::filesystem::is_directory(SendMoodViewController::videoFolder()));
  ASSERT_TRUE(recorder->videoDeviceInput);
  EXPECT_EQ(recorder->videoDeviceInput->device()->position(), kit::media::CapturePosition::Back);
  EXPECT_TRUE(recorder->captureSession->audioDevice());
  EXPECT_TRUE(recorder->captureSession->isRunning());
  EXPECT_EQ(recorder->preViewLayer->superview(), recorder->cameraView);
  // On the 568 point screen this is (568 - 64) * 0.5 = 252 points of height.
  EXPECT_EQ(recorder->preViewLayer->frame(), kit::Rect(0, 0, 320, (568 - 64) * 0.5));
  EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());
  // The preview shows the camera's pictures.
  hold(0.2);
  // At 15 frames a second the 0.2 s hold spans about three frames, enough for a first picture to
  // arrive.
  EXPECT_TRUE(recorder->preViewLayer->image());
}

// The preview takes half the screen below the bar, whatever its height; before
// system 7 the status bar's 20 points come off first.
TEST_F(ClassVideoTest, ThePreviewFollowsTheScreenHeightAndTheSystem) {
  // The expected heights come to 208, 252 and 301.5 points on system 8.0, and 242 on system 6.1.
  const struct {
    int height;
    const char* system;
    double previewHeight;
  } cases[] = {{480, "8.0", (480 - 64) * 0.5}, {568, "8.0", (568 - 64) * 0.5}, {667, "8.0", (667 - 64) * 0.5},
               {568, "6.1", (568 - 64 - 20) * 0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.height) + " " + c.system);
    kit::Config::shared().set("device.screenHeight", c.height);
    kit::Config::shared().set("device.systemVersion", c.system);
    auto other = std::make_shared<ClassVideoViewController>();
    // Asking for the view loads it, and that builds the preview layer, so both settings must be in
    // place by now.
    other->view();
    EXPECT_EQ(other->preViewLayer->frame(), kit::Rect(0, 0, 320, c.previewHeight));
    EXPECT_EQ(other->cameraView->frame().height(), c.previewHeight);
    // This controller is never pushed or popped, so its session is stopped by hand before the next
    // case starts another.
    other->captureSession->stopRunning();
  }
}

// Covers the refusal of a short recording: the screen stays, its controls return to their starting
// state and no export is made.
TEST_F(ClassVideoTest, ReleasedAt06SecondsIsTooShortAndStays) {
  recorder->startRecording();
  EXPECT_TRUE(recorder->recordVideoBtn->isHidden());
  EXPECT_FALSE(recorder->upAlertView->isHidden());
  hold(0.6);
  // 0.6 s of the 10 s limit is 0.06 of the bar. One tick moves it by 0.005, so the tolerance
  // allows for being one tick off.
  EXPECT_NEAR(recorder->playVideoProgress->progress(), 0.06, 0.006);
  recorder->endRecording();
  settle();
  EXPECT_EQ(driver.hudTexts(), std::vector<std::string>{ClassVideoViewController::kTooShort});
  EXPECT_EQ(nav->topViewController(), recorder);
  EXPECT_FALSE(recorder->recordVideoBtn->isHidden());
  EXPECT_EQ(recorder->playVideoProgress->progress(), 0);
  EXPECT_TRUE(noticesSoFar().empty());
  EXPECT_FALSE(std::filesystem::exists(SendMoodViewController::compressedVideoPath()));
}

// Covers the limit from both sides, then the way back to the composer, the single notice and the
// contents of both files.
TEST_F(ClassVideoTest, HeldPastTenSecondsStopsAtThe200thTickAndTheComposerShowsTheExport) {
  recorder->startRecording();
  // 9.94 s holds 198 whole ticks of 0.05 s, so the clock must still be running. The next 0.2 s
  // passes the 200th tick at 10 s.
  hold(9.94);
  EXPECT_TRUE(recorder->isClockRunning());
  hold(0.2);
  EXPECT_EQ(recorder->ticks, 200);
  EXPECT_FALSE(recorder->isClockRunning());
  recorder->endRecording();  // the finger comes up later: nothing more happens
  settle();
  EXPECT_EQ(nav->topViewController(), composer) << "back at once";
  // Comparing the whole list also proves that the late endRecording posted no second notice. The
  // URL names the full recording, while the composer goes on to show the compressed copy.
  ASSERT_EQ(noticesSoFar(), std::vector<std::string>{"file://" + SendMoodViewController::recordedVideoPath()});
  // The composer handles the notice on the main thread: the still and the preview.
  settle();
  ASSERT_TRUE(composer->videoPreview);
  EXPECT_EQ(composer->videoFilePath, SendMoodViewController::compressedVideoPath());
  EXPECT_EQ(composer->videoFileUrl, "file://" + SendMoodViewController::compressedVideoPath());
  ASSERT_TRUE(composer->videoImage);
  EXPECT_EQ(composer->videoImage->size().width, 640);
  EXPECT_TRUE(composer->imageContView->isHidden());
  EXPECT_EQ(recorderFolderFiles(), (std::vector<std::string>{"classVideo.mp4", "classVideo_small.mp4"}));

  // What ffprobe reads of both files: a picture and a sound stream, the ten seconds,
  // the small one at the medium size.
  if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffprobe (Debian ffmpeg) is not installed";
  // Pairs a file with its picture size, written the way ffprobe's compact output prints it.
  struct Probe {
    std::string path;
    const char* size;
  };
  for (const Probe& p : {Probe{SendMoodViewController::recordedVideoPath(), "width=640|height=480"},
                         Probe{SendMoodViewController::compressedVideoPath(), "width=480|height=360"}}) {
    const std::string out = kit::paths::join(kit::paths::tmp(), "recorder-probe.txt");
    // Error output goes into the same file as the result, so a failing assertion can print what
    // ffprobe complained about.
    const int rc = std::system(("ffprobe -v error -show_entries stream=codec_type,width,height:format=duration "
                                "-of compact '" + p.path + "' >'" + out + "' 2>&1").c_str());
    const std::string probe = recorderFileText(out);
    ASSERT_EQ(rc, 0) << probe;
    std::cout << std::filesystem::path(p.path).filename().string() << " (" << std::filesystem::file_size(p.path)
              << " bytes): " << probe;
    EXPECT_NE(probe.find("codec_type=video"), std::string::npos) << probe;
    EXPECT_NE(probe.find(p.size), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_type=audio"), std::string::npos) << probe;
    const auto at = probe.find("duration=");
    ASSERT_NE(at, std::string::npos) << probe;
    // The number starts 9 characters on, after "duration=", and stod stops at the first character
    // that isn't part of it. The tolerance of 0.15 s is three clock ticks.
    EXPECT_NEAR(std::stod(probe.substr(at + 9)), 10.0, 0.15) << p.path;
  }
}

TEST_F(ClassVideoTest, SlidingAboveTheButtonCancelsAndEmptiesTheFolder) {
  // A leftover export is planted so that the test shows the whole folder being emptied, not just
  // the current recording.
  std::ofstream(kit::paths::join(SendMoodViewController::videoFolder(), "classVideo_small.mp4")) << "an older copy";
  recorder->startRecording();
  // Two seconds is well over the minimum, so the missing recording can't be put down to the
  // refusal of short ones.
  hold(2.0);
  // The finger slides up from the record button and is released above it.
  ASSERT_TRUE(driver.pan(recorder->videoBtn, kit::Point(0, -120), 4));
  settle();
  EXPECT_FALSE(recorder->isClockRunning());
  // The cancel flag has to be down again by now, because the same screen records once more below
  // and that recording must be kept.
  EXPECT_FALSE(recorder->isVideoCanceled);
  EXPECT_TRUE(recorder->upAlertView->isHidden());
  EXPECT_TRUE(recorderFolderFiles().empty());
  EXPECT_EQ(nav->topViewController(), recorder);
  const auto huds = driver.hudTexts();
  EXPECT_NE(std::find(huds.begin(), huds.end(), ClassVideoViewController::kCanceledText), huds.end());
  EXPECT_TRUE(noticesSoFar().empty());

  // Released on the button instead: an ordinary stop, and the recording is kept.
  recorder->startRecording();
  hold(1.5);
  // Ten points down from the button is not above it, so lifting the finger there stops the
  // recording without cancelling it.
  ASSERT_TRUE(driver.pan(recorder->videoBtn, kit::Point(0, 10), 2));
  settle();
  EXPECT_EQ(nav->topViewController(), composer);
  // One notice in all: the cancelled recording added none.
  EXPECT_EQ(noticesSoFar().size(), 1u);
}

TEST_F(ClassVideoTest, TheBackButtonMidRecordingLeavesNoFileAndGoesBackOnce) {
  recorder->startRecording();
  hold(1.5);
  ASSERT_TRUE(driver.tap(recorder->backBtn()));
  settle();
  // Gives a leftover tick or callback the time to fire after the screen has gone, so that a second
  // step back or a late notice would show below.
  hold(0.5);
  settle();
  // The base page and the composer remain. Going back twice would leave one.
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_EQ(nav->topViewController(), composer);
  EXPECT_TRUE(recorderFolderFiles().empty());
  EXPECT_TRUE(noticesSoFar().empty());
  EXPECT_FALSE(composer->videoPreview);
}

TEST_F(ClassVideoTest, WithoutACameraTheAlertShowsAndTheSessionRunsWithTheMicrophone) {
  kit::Config::shared().set("camera.back.present", false);
  kit::Config::shared().set("camera.front.present", false);
  kit::media::CaptureDevice::resetDevices();
  // The recorder opened by SetUp already has its camera, so a second one is created after the
  // devices are gone.
  auto second = std::make_shared<ClassVideoViewController>();
  nav->pushViewController(second, false);
  driver.settle();
  EXPECT_FALSE(second->videoDeviceInput);
  // This must be a fatal check, as calling back() on an empty list is undefined.
  ASSERT_FALSE(kit::AlertView::visibleAlerts().empty());
  EXPECT_EQ(kit::AlertView::visibleAlerts().back()->title(), "提示");
  EXPECT_EQ(kit::AlertView::visibleAlerts().back()->message(), "请在设置中打开相机权限");
  EXPECT_TRUE(second->captureSession->audioDevice());
}

// Covers the public operations that the screen itself doesn't use: pausing and resuming the clock,
// the swipe and the dated file path.
TEST_F(ClassVideoTest, TheOperationsNothingCalls) {
  // The clock paused and resumed: no tick while paused, one at once on resuming.
  recorder->startRecording();
  hold(0.1);
  EXPECT_EQ(recorder->ticks, 2);
  recorder->closeTimeClock();
  // A running clock would add four ticks in this time.
  hold(0.2);
  EXPECT_EQ(recorder->ticks, 2);
  recorder->openTimeClock();
  // Draining runs what is already due without moving the time on, so the third tick comes from
  // resuming and not from the clock.
  kit::RunLoop::main().drain();
  EXPECT_EQ(recorder->ticks, 3);
  hold(0.05);
  EXPECT_EQ(recorder->ticks, 4);
  // The swipe cancels like the slide.
  recorder->handleSwipeFrom();
  settle();
  EXPECT_FALSE(recorder->isClockRunning());
  EXPECT_TRUE(recorderFolderFiles().empty());
  EXPECT_TRUE(noticesSoFar().empty());

  const std::string named = ClassVideoViewController::getVideoSaveFilePathString();
  const std::filesystem::path path(named);
  EXPECT_EQ(path.parent_path().string(), kit::paths::documents() + "/videos");
  EXPECT_EQ(path.extension(), ".mp4");
  // Year, month, day, hour, minute and second take 4 + 5 * 2 = 14 digits.
  EXPECT_GE(path.stem().string().size(), 14u);
}

}  // namespace
}  // namespace hl
