// The segment recorder on the manual clock, with test-pattern cameras and the file
// microphone: the 15 s limit, cancelled clips, deletions, names, the camera's
// torch and focus, and the square merge that ffprobe reads.
#include "media/SBVideoRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/audio/WavFile.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/media/CaptureDevice.h"
#include "media/SBCaptureToolKit.h"

namespace hl {
namespace {

// What the recorder told its delegate.
class RecorderJournal : public SBVideoRecorderDelegate {
 public:
  // The callbacks only append, so a test can read from the vectors how often and in what order
  // each event came. The recorder argument is ignored because every test has a single recorder.
  void videoRecorderDidStartRecordingToOutPutFileAtURL(SBVideoRecorder&, const std::string& url) override {
    started.push_back(url);
  }
  void videoRecorderDidFinishRecordingToOutPutFileAtURL(SBVideoRecorder&, const std::string& url, float duration,
                                                        float totalDur, const std::optional<std::string>& error) override {
    finished.push_back({url, duration, totalDur, error});
  }
  // Only the clip's own duration is kept. The URL and the running total that come with each tick
  // are dropped.
  void videoRecorderDidRecordingToOutPutFileAtURL(SBVideoRecorder&, const std::string&, float duration,
                                                  float) override {
    progress.push_back(duration);
  }
  void videoRecorderDidRemoveVideoFileAtURL(SBVideoRecorder&, const std::string& url, float totalDur,
                                            const std::optional<std::string>& error) override {
    // This callback brings no clip duration, so that field is filled with 0. Only url, total and
    // error mean anything in a removed entry.
    removed.push_back({url, 0, totalDur, error});
  }
  void videoRecorderDidFinishMergingVideosToOutPutFileAtURL(SBVideoRecorder&, const std::string& url) override {
    merged.push_back(url);
  }

  struct Clip {
    std::string url;
    float duration;
    float total;
    std::optional<std::string> error;
  };
  std::vector<std::string> started;
  std::vector<Clip> finished;
  std::vector<float> progress;
  std::vector<Clip> removed;
  std::vector<std::string> merged;
};

// Gives each test a fresh recorder on a reset run loop, with fake cameras and a tone file for the
// microphone. Time moves only when a test calls advance(), and background work is collected by
// settle(), so a test acts, advances, settles and then checks.
class SBVideoRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::RunLoop::main().reset();
    // The back camera films landscape, the front one portrait.
    kit::media::CaptureDevice::setFrameSourceFactory([](kit::media::CapturePosition position) {
      // The two cameras differ in shape as well as in position, so a clip's pixel size tells which
      // one filmed it: 640 × 480 for the back, 480 × 640 for the front.
      const bool front = position == kit::media::CapturePosition::Front;
      return std::make_unique<kit::media::TestPatternFrameSource>(front ? 480 : 640, front ? 640 : 480);
    });
    kit::media::CaptureDevice::resetDevices();
    // A second of a 440 Hz tone at 44.1 kHz as the microphone's sound.
    kit::audio::WavAudio tone{44100, 1, {}};
    // The amplitude of 8000 stays well inside the 16-bit range of ±32767. Sample 25 is close to
    // the first crest: 440 · 25 / 44100 is about a quarter of a period, which gives 7999 after the
    // cast truncates.
    for (int i = 0; i < 44100; ++i)
      tone.samples.push_back(static_cast<std::int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * i / 44100.0)));
    const std::string wav = kit::paths::tmp() + "/tone.wav";
    ASSERT_TRUE(kit::audio::writeWav(wav, tone));
    // The microphone settings and the video folder are in place before create(), because the
    // recorder's session is already running with an audio device when create() returns.
    kit::Config::shared().set("audio.device", "file");
    kit::Config::shared().set("audio.fileIn", wav);
    ASSERT_TRUE(SBCaptureToolKit::createVideoFolderIfNotExist());
    recorder = SBVideoRecorder::create();
    // The fixture keeps its own reference to the journal, so the tests can go on reading it
    // whatever the recorder does with its delegate.
    journal = std::make_shared<RecorderJournal>();
    recorder->setDelegate(journal);
  }
  // The order matters. The recorder goes first, then background work is waited for and the main
  // queue drained, so that nothing left over from this test runs against the next one. Only then
  // are the frame source, the devices, the settings and the clock put back.
  void TearDown() override {
    recorder.reset();
    kit::dispatch::waitGlobalIdle();
    kit::RunLoop::main().drain();
    kit::media::CaptureDevice::setFrameSourceFactory(nullptr);
    kit::media::CaptureDevice::resetDevices();
    kit::Config::shared().reset();
    kit::RunLoop::main().reset();
  }

  // The 1e-9 absorbs rounding: 0.01 added up repeatedly can end a hair below the target, and
  // without the margin one step too many would run. advance(0.05) thus takes exactly five steps.
  static void advance(double seconds) {
    // In small steps, so that frames, sound and the duration timer interleave as in time.
    for (double done = 0; done < seconds - 1e-9; done += 0.01) kit::RunLoop::main().advance(0.01);
  }
  // Background work is waited for first and the main queue drained second, so callbacks which that
  // work posted to the main queue have run by the time this returns. The other order could leave
  // them undelivered.
  static void settle() {
    kit::dispatch::waitGlobalIdle();
    kit::RunLoop::main().drain();
  }
  // The toolkit returns a plain path while the recorder takes a file URL, hence the conversion.
  // onDisk() converts the other way.
  std::string newClipURL() { return kit::media::fileURLWithPath(SBCaptureToolKit::getVideoSaveFilePathString()); }
  // Records a clip of about `seconds`.
  std::string recordClip(double seconds) {
    // The URL is kept and returned because the journal and the clip list identify clips by it. The
    // settle() at the end means the clip is already listed when the caller continues.
    const std::string url = newClipURL();
    recorder->startRecordingToOutputFileURL(url);
    advance(seconds);
    recorder->stopCurrentVideoRecording();
    settle();
    return url;
  }
  static bool onDisk(const std::string& url) { return std::filesystem::exists(kit::media::pathOfFileURL(url)); }

  std::shared_ptr<SBVideoRecorder> recorder;
  std::shared_ptr<RecorderJournal> journal;
};

// Checks the state right after create(), before any clip: the session is already running, the back
// camera is the input and the totals are zero.
TEST_F(SBVideoRecorderTest, SetsUpTheCameraTheMicrophoneAndTheOutput) {
  EXPECT_TRUE(recorder->isCameraSupported());
  EXPECT_TRUE(recorder->isFrontCameraSupported());
  EXPECT_TRUE(recorder->isTorchSupported());
  EXPECT_TRUE(recorder->captureSession()->isRunning());
  EXPECT_TRUE(recorder->captureSession()->audioDevice());
  EXPECT_EQ(recorder->videoDeviceInput()->device()->position(), kit::media::CapturePosition::Back);
  EXPECT_EQ(recorder->preViewLayer()->videoGravity(), kit::media::VideoGravity::ResizeAspectFill);
  EXPECT_EQ(recorder->getVideoCount(), 0);
  EXPECT_EQ(recorder->getTotalVideoDuration(), 0.0f);
}

TEST_F(SBVideoRecorderTest, AClipIsTimedListedAndToldAbout) {
  const std::string url = recordClip(0.5);
  ASSERT_EQ(journal->started, std::vector<std::string>{url});
  // The timer ticks every 0.05 s, so half a second gives about ten ticks. Nine are required, which
  // leaves room for one falling just past the stop.
  ASSERT_GE(journal->progress.size(), 9u);
  EXPECT_FLOAT_EQ(journal->progress[0], 0.05f);
  EXPECT_FLOAT_EQ(journal->progress[1], 0.10f);
  ASSERT_EQ(journal->finished.size(), 1u);
  EXPECT_EQ(journal->finished[0].url, url);
  EXPECT_FALSE(journal->finished[0].error);
  // The tolerance is one timer tick of 0.05 s plus a little for float rounding.
  EXPECT_NEAR(journal->finished[0].duration, 0.5, 0.051);
  ASSERT_EQ(recorder->getVideoCount(), 1);
  EXPECT_EQ(recorder->videoFileDataArray()[0].fileURL, url);
  // With a single clip, the total must be exactly the duration that the delegate was told.
  EXPECT_FLOAT_EQ(recorder->getTotalVideoDuration(), journal->finished[0].duration);
  EXPECT_TRUE(onDisk(url));
  EXPECT_FALSE(recorder->isCountDurTimerRunning());
}

TEST_F(SBVideoRecorderTest, AClipStartedAtFourteenPointNineStopsAtFifteen) {
  // Sets the running total directly instead of recording 14.9 s. Two ticks of 0.05 s are then
  // left: the first brings the total to 14.95 and recording goes on, the second brings it to 15.0
  // and the recorder stops by itself. The test never calls stop.
  recorder->setTotalVideoDur(14.9f);
  recorder->startRecordingToOutputFileURL(newClipURL());
  advance(0.05);
  EXPECT_TRUE(recorder->movieFileOutput()->isRecording());
  advance(0.05);
  EXPECT_FALSE(recorder->movieFileOutput()->isRecording());
  EXPECT_FALSE(recorder->isCountDurTimerRunning());
  settle();
  ASSERT_EQ(journal->finished.size(), 1u);
  // The clip's own duration is only the 0.1 s it ran; the preset 14.9 s shows up in the total
  // alone. The 1e-4 allows for adding up floats near 15.
  EXPECT_NEAR(journal->finished[0].duration, 0.1, 1e-4);
  EXPECT_NEAR(recorder->getTotalVideoDuration(), 15.0, 1e-4);
}

// At the limit a start request is ignored: no output, no timer and no callback. Time is still
// advanced and settled before the journal is checked, so a late callback would be caught.
TEST_F(SBVideoRecorderTest, AtFifteenSecondsNothingStarts) {
  recorder->setTotalVideoDur(15.0f);
  recorder->startRecordingToOutputFileURL(newClipURL());
  EXPECT_FALSE(recorder->movieFileOutput()->isRecording());
  EXPECT_FALSE(recorder->isCountDurTimerRunning());
  advance(0.2);
  settle();
  EXPECT_TRUE(journal->started.empty());
  EXPECT_TRUE(journal->finished.empty());
  EXPECT_EQ(recorder->getVideoCount(), 0);
}

TEST_F(SBVideoRecorderTest, ACancelledClipIsNeitherListedNorOnDisk) {
  const std::string url = newClipURL();
  recorder->startRecordingToOutputFileURL(url);
  advance(0.3);
  // Cancelling ends the clip like a stop, but its file is removed and the delegate hears of no
  // finished clip.
  recorder->cancelVideoRecording();
  settle();
  EXPECT_EQ(recorder->getVideoCount(), 0);
  EXPECT_EQ(recorder->getTotalVideoDuration(), 0.0f);
  EXPECT_TRUE(journal->finished.empty());
  EXPECT_FALSE(onDisk(url));
  // The cancelled flag must be down again once the clip has been dealt with, since it would
  // otherwise still mark the next recording.
  EXPECT_FALSE(recorder->isVideoCanceled());
  // The next clip counts again.
  recordClip(0.2);
  EXPECT_EQ(recorder->getVideoCount(), 1);
}

// Both deletions must accept an empty list: the count and total stay at zero and the delegate is
// told of no removal.
TEST_F(SBVideoRecorderTest, DeletingFromAnEmptyListDoesNothing) {
  recorder->deleteLastVideo();
  recorder->deleteAllVideo();
  settle();
  EXPECT_EQ(recorder->getVideoCount(), 0);
  EXPECT_EQ(recorder->getTotalVideoDuration(), 0.0f);
  EXPECT_TRUE(journal->removed.empty());
}

TEST_F(SBVideoRecorderTest, DeleteLastTakesTheClipItsTimeAndItsFile) {
  const std::string first = recordClip(0.2);
  const std::string second = recordClip(0.3);
  // Read before the deletion, as this is what the total must fall back to: from about 0.5 s for
  // both clips to about 0.2 s.
  const float firstDuration = recorder->videoFileDataArray()[0].duration;
  // The list and the total change within the call, so they are checked before settle(). The file
  // and the delegate's callback are checked only after it.
  recorder->deleteLastVideo();
  EXPECT_EQ(recorder->getVideoCount(), 1);
  EXPECT_FLOAT_EQ(recorder->getTotalVideoDuration(), firstDuration);
  settle();
  EXPECT_FALSE(onDisk(second));
  EXPECT_TRUE(onDisk(first));
  ASSERT_EQ(journal->removed.size(), 1u);
  EXPECT_EQ(journal->removed[0].url, second);
  EXPECT_FLOAT_EQ(journal->removed[0].total, firstDuration);
  EXPECT_FALSE(journal->removed[0].error);
}

TEST_F(SBVideoRecorderTest, DeleteAllEmptiesTheListTheTotalAndTheFolder) {
  const std::string first = recordClip(0.2);
  const std::string second = recordClip(0.2);
  // As with a single deletion, the count and total are zero at once, while the files are looked
  // for only after settle().
  recorder->deleteAllVideo();
  EXPECT_EQ(recorder->getVideoCount(), 0);
  EXPECT_EQ(recorder->getTotalVideoDuration(), 0.0f);
  settle();
  EXPECT_FALSE(onDisk(first));
  EXPECT_FALSE(onDisk(second));
}

TEST_F(SBVideoRecorderTest, TheDurationTimerPausesAndResumes) {
  recorder->startRecordingToOutputFileURL(newClipURL());
  advance(0.1);
  recorder->closeTimeClock();
  // Ten ticks would fall into this half second if the timer ran. The duration must stay at the 0.1
  // s from the first two.
  advance(0.5);
  EXPECT_NEAR(recorder->currentVideoDur(), 0.1, 1e-4);
  recorder->openTimeClock();
  kit::RunLoop::main().drain();
  EXPECT_NEAR(recorder->currentVideoDur(), 0.15, 1e-4);  // fires at once
  // Two more ticks, on top of the immediate one at resuming: 0.15 + 2 · 0.05 = 0.25.
  advance(0.1);
  EXPECT_NEAR(recorder->currentVideoDur(), 0.25, 1e-4);
  recorder->stopCurrentVideoRecording();
  settle();
}

TEST_F(SBVideoRecorderTest, TorchSwitchAndFocus) {
  // The argument asks for the front camera, so false gives the back one. The pointer is held
  // across the switch to check that the torch of the camera left behind goes out.
  auto back = recorder->getCameraDevice(false);
  recorder->openTorch(true);
  settle();
  EXPECT_TRUE(recorder->isTorchOn());
  EXPECT_EQ(back->torchMode(), kit::media::TorchMode::On);

  // Switching turns the torch off and films with the front camera.
  recorder->switchCamera();
  settle();
  EXPECT_FALSE(recorder->isTorchOn());
  EXPECT_EQ(back->torchMode(), kit::media::TorchMode::Off);
  EXPECT_TRUE(recorder->isUsingFrontCamera());
  EXPECT_EQ(recorder->videoDeviceInput()->device()->position(), kit::media::CapturePosition::Front);
  EXPECT_EQ(recorder->captureSession()->videoDevice(), recorder->getCameraDevice(true));
  // Returns to the back camera, so the focus request below reaches the device held in back. The
  // flag changes within the call and needs no settle().
  recorder->switchCamera();
  EXPECT_FALSE(recorder->isUsingFrontCamera());

  // A 320 × 320 aspect-fill preview of the 640 × 480 camera.
  recorder->preViewLayer()->setFrame(kit::Rect(0, 0, 320, 320));
  recorder->focusInPoint({80, 160});
  settle();
  // The expected value comes from the recorder's own conversion, here {0.5, 0.75}, so these checks
  // show only that the point reaches the device for both focus and exposure. The conversion itself
  // is tested by the table in the next test.
  const kit::Point expected = recorder->convertToPointOfInterestFromViewCoordinates({80, 160});
  EXPECT_EQ(back->focusPointOfInterest(), expected);
  EXPECT_EQ(back->exposurePointOfInterest(), expected);
  EXPECT_EQ(back->focusMode(), kit::media::FocusMode::AutoFocus);
  EXPECT_EQ(back->exposureMode(), kit::media::ExposureMode::ContinuousAutoExposure);
  EXPECT_TRUE(back->isSubjectAreaChangeMonitoringEnabled());
}

TEST_F(SBVideoRecorderTest, PointsOfInterestForEachPreviewGravity) {
  auto preview = recorder->preViewLayer();
  // Each case pairs a touch in preview coordinates with a point from 0 to 1 on the sensor. The
  // sensor lies on its side, so the interest's x follows the touch's y, and its y runs against the
  // touch's x. For the fill touch at {0, 0}, 53.33 / 426.67 = 0.125 and 1 − 0 / 320 = 1.
  struct Case {
    kit::media::VideoGravity gravity;
    kit::Rect frame;
    kit::Point touch;
    kit::Point interest;
  } cases[] = {
      // Stretched: y / height and 1 − x / width.
      {kit::media::VideoGravity::Resize, kit::Rect(0, 0, 320, 480), {80, 120}, {0.25, 0.75}},
      // Fill, 320 × 320 over a 640 × 480 sensor on its side: the sensor's 640 runs
      // down 426.67 points, 53.3 of them cut above and below.
      {kit::media::VideoGravity::ResizeAspectFill, kit::Rect(0, 0, 320, 320), {160, 160}, {0.5, 0.5}},
      {kit::media::VideoGravity::ResizeAspectFill, kit::Rect(0, 0, 320, 320), {0, 0}, {0.125, 1.0}},
      // Fit, 320 × 320: 240 wide with bars of 40 at the sides; a bar maps to the centre.
      {kit::media::VideoGravity::ResizeAspect, kit::Rect(0, 0, 320, 320), {40, 0}, {0.0, 1.0}},
      {kit::media::VideoGravity::ResizeAspect, kit::Rect(0, 0, 320, 320), {20, 100}, {0.5, 0.5}},
      // No size: the centre.
      {kit::media::VideoGravity::ResizeAspectFill, kit::Rect(0, 0, 0, 0), {10, 10}, {0.5, 0.5}},
  };
  for (const auto& c : cases) {
    preview->setVideoGravity(c.gravity);
    preview->setFrame(c.frame);
    const kit::Point interest = recorder->convertToPointOfInterestFromViewCoordinates(c.touch);
    // The touch is printed on failure to tell which case of the table broke.
    EXPECT_NEAR(interest.x, c.interest.x, 1e-9) << c.touch.x << "," << c.touch.y;
    EXPECT_NEAR(interest.y, c.interest.y, 1e-9) << c.touch.x << "," << c.touch.y;
  }
}

TEST(SBCaptureToolKit, NamesTakenGetANumericSuffix) {
  ASSERT_TRUE(SBCaptureToolKit::createVideoFolderIfNotExist());
  const std::string folder = SBCaptureToolKit::getVideoSaveFolderPathString();
  EXPECT_EQ(folder, kit::paths::documents() + "/videos");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // A fixed time gives both calls the same stem, so they compete for one name.
  const kit::Date at{1700000000};
  const std::string first = SBCaptureToolKit::getVideoSaveFilePathString(at);
  const std::string second = SBCaptureToolKit::getVideoSaveFilePathString(at);
  // Skips the folder and its slash, then takes the 14 characters in front of the extension or
  // suffix.
  const std::string stem = first.substr(folder.size() + 1, 14);
  EXPECT_EQ(first, folder + "/" + stem + ".mp4");
  // No file was written under the first name, yet the second call avoids it: a name counts as
  // taken once it has been handed out.
  EXPECT_EQ(second, folder + "/" + stem + "-2.mp4");
  std::ofstream(folder + "/" + stem + "merge.mp4") << "x";  // on disk already
  EXPECT_EQ(SBCaptureToolKit::getVideoMergeFilePathString(at), folder + "/" + stem + "merge-2.mp4");
  EXPECT_EQ(stem.size(), 14u);
  EXPECT_TRUE(std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

// The view is carried from step to step, so each expected frame also holds the earlier changes. A
// setter that touched another part would show at once, as the four starting numbers all differ.
TEST(SBCaptureToolKit, FrameSettersChangeOnePart) {
  kit::View view(kit::Rect(1, 2, 3, 4));
  SBCaptureToolKit::setViewToSizeWidth(view, 30);
  EXPECT_EQ(view.frame(), kit::Rect(1, 2, 30, 4));
  SBCaptureToolKit::setViewToOriginX(view, 10);
  EXPECT_EQ(view.frame(), kit::Rect(10, 2, 30, 4));
  SBCaptureToolKit::setViewToOriginY(view, 20);
  EXPECT_EQ(view.frame(), kit::Rect(10, 20, 30, 4));
  SBCaptureToolKit::setViewToOrigin(view, {5, 6});
  EXPECT_EQ(view.frame(), kit::Rect(5, 6, 30, 4));
}

}  // namespace
}  // namespace hl

namespace hl {
namespace {

// ffprobe's answer for one stream entry or format entry ("key=value" lines).
std::string recorderProbe(const std::string& path, const std::string& what) {
  // Every call overwrites the same file. Error output goes there too, so a complaint from ffprobe
  // ends up in the compared text and shows in the failure message.
  const std::string out = kit::paths::tmp() + "/ffprobe.txt";
  const std::string command = "ffprobe -v error " + what + " -of default=noprint_wrappers=1 '" + path + "' >'" + out + "' 2>&1";
  if (std::system(command.c_str()) != 0) return "ffprobe failed";
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

double recorderProbeDuration(const std::string& path) {
  const std::string text = recorderProbe(path, "-show_entries format=duration");
  const auto at = text.find("duration=");
  // The 9 is the length of "duration=", and atof stops at the line's end. A failed probe holds no
  // such key and gives -1.
  return at == std::string::npos ? -1 : std::atof(text.c_str() + at + 9);
}

TEST_F(SBVideoRecorderTest, TwoClipsMergeIntoASquareThirtyFrameMovieWithSound) {
  // Leaves the test as skipped, not failed, on a machine without the tool, since each check on the
  // files depends on it.
  if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffprobe is not installed";
  const std::string landscape = recordClip(0.6);  // 640 × 480
  // Switching between the clips makes the second one portrait, so the merge gets two differently
  // shaped sources.
  recorder->switchCamera();
  const std::string portrait = recordClip(0.4);  // 480 × 640
  ASSERT_EQ(recorder->getVideoCount(), 2);
  const std::string landscapePath = kit::media::pathOfFileURL(landscape);
  const std::string portraitPath = kit::media::pathOfFileURL(portrait);
  EXPECT_EQ(recorderProbe(portraitPath, "-select_streams v:0 -show_entries stream=width,height"),
            "width=480\nheight=640\n");
  EXPECT_EQ(recorderProbe(landscapePath, "-select_streams a:0 -show_entries stream=codec_type"), "codec_type=audio\n");

  recorder->mergeVideoFiles();
  settle();
  ASSERT_EQ(journal->merged.size(), 1u);
  const std::string merged = kit::media::pathOfFileURL(journal->merged[0]);
  EXPECT_TRUE(merged.ends_with("merge.mp4"));
  EXPECT_EQ(recorderProbe(merged, "-show_entries format=format_name"), "format_name=mov,mp4,m4a,3gp,3g2,mj2\n");
  // 480 is the shorter side of both clips, so each fits the square by losing part of its longer
  // side.
  EXPECT_EQ(recorderProbe(merged, "-select_streams v:0 -show_entries stream=width,height,r_frame_rate"),
            "width=480\nheight=480\nr_frame_rate=30/1\n");
  EXPECT_EQ(recorderProbe(merged, "-select_streams a:0 -show_entries stream=codec_type"), "codec_type=audio\n");
  const double sum = recorderProbeDuration(landscapePath) + recorderProbeDuration(portraitPath);
  const double duration = recorderProbeDuration(merged);
  RecordProperty("clips", std::to_string(sum));
  RecordProperty("merged", std::to_string(duration));
  // The merged length may differ from the sum of the clips by one frame at 30 frames a second.
  // Failed probes do not slip through: three of them would compare -1 with -2.
  EXPECT_NEAR(duration, sum, 1.0 / 30);
  // The index is at the front, for network use: "moov" before "mdat".
  std::ifstream in(merged, std::ios::binary);
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // find() returns npos, the largest value, for a missing tag. So the check passes when "mdat"
  // lies beyond these 4096 bytes, but fails when "moov" does.
  EXPECT_LT(head.find("moov"), head.find("mdat"));
}

// Merging with no recorded clips must end without a merge callback.
TEST_F(SBVideoRecorderTest, NothingToMergeTellsTheDelegateNothing) {
  recorder->mergeVideoFiles();
  settle();
  EXPECT_TRUE(journal->merged.empty());
}

}  // namespace
}  // namespace hl
