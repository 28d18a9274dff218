// The class video player screen on a written video: play and pause by the big
// button, the end of the video, leaving, deleting a local copy, and another
// player's end that changes nothing.
#include "feed/ClassPlayVideoViewController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/foundation/Paths.h"
#include "kit/media/Mp4Writer.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/NavigationController.h"

namespace hl {
namespace {

// Writes a one-colour 32 by 32 clip at 10 frames per second, so the frame count fixes the length:
// 10 frames last one second. The writer is finished before the path is returned, because the tests
// play the file straight away.
std::string playVideoTestMovie(const std::string& name, int frames) {
  const std::string path = kit::paths::join(kit::paths::tmp(), name);
  kit::media::Mp4Writer writer;
  EXPECT_TRUE(writer.open(path, {.width = 32, .height = 32, .framesPerSecond = 10}));
  for (int i = 0; i < frames; ++i) writer.writeVideoFrame(*kit::Bitmap::filled(32, 32, kit::Rgba{200, 40, 40, 255}));
  EXPECT_TRUE(writer.finish());
  return path;
}

// Puts the screen in a real navigation stack over an empty root controller, so a test can tell
// that the screen has left by comparing the top controller with root.
class ClassPlayVideoTest : public kit::KeyWindowTest {
 protected:
  void SetUp() override {
    KeyWindowTest::SetUp();
    path = playVideoTestMovie("clip.mp4", 10);  // one second
    root = std::make_shared<kit::ViewController>();
    nav = std::make_shared<kit::NavigationController>(root);
    nav->setNavigationBarHidden(true);  // as the app's navigation keeps it: screens draw their own bar
    window->setRootViewController(nav);
    removals = 0;
    // Registered under this fixture as the observer, which is the key TearDown uses to take it off
    // again. The lambda captures the fixture and must not be called once it is gone.
    kit::NotificationCenter::defaultCenter().addObserver(
        this, ClassPlayVideoViewController::kRemoveTalkVideoNotification, [this](const kit::Notification&) { ++removals; });
  }
  void TearDown() override {
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    KeyWindowTest::TearDown();
  }

  // Pushes without animation and lets the driver settle, so the views and the player can be used
  // as soon as this returns. The shared pointer also keeps the screen alive after it is popped,
  // which lets tests read its player then.
  std::shared_ptr<ClassPlayVideoViewController> open(const std::string& url) {
    auto screen = std::make_shared<ClassPlayVideoViewController>(url);
    nav->pushViewController(screen, false);
    driver.settle();
    return screen;
  }

  kit::UIDriver driver;
  std::string path;
  std::shared_ptr<kit::ViewController> root;
  std::shared_ptr<kit::NavigationController> nav;
  int removals = 0;
};

TEST_F(ClassPlayVideoTest, TwoTapsPlayThenPauseAndTheEndBringsThePlayImageBack) {
  auto screen = open("file://" + path);
  auto button = screen->playVideoBtn();
  EXPECT_TRUE(button->image(kit::controlState::Normal)) << "the play image while stopped";
  EXPECT_EQ(screen->player->view()->superview(), screen->playerBg);

  ASSERT_TRUE(driver.tap(button));
  EXPECT_TRUE(screen->isPlaying);
  EXPECT_FALSE(button->image(kit::controlState::Normal));
  // Stops at 0.3 of the one-second clip, so the second tap meets a video that is still running and
  // has to pause it.
  driver.advance(0.3);
  ASSERT_TRUE(driver.tap(button));
  EXPECT_FALSE(screen->isPlaying);
  EXPECT_EQ(screen->player->playbackState(), kit::media::MoviePlaybackState::paused);
  EXPECT_TRUE(button->image(kit::controlState::Normal));

  // Played to its end: the play image again, and the next tap plays from the start.
  ASSERT_TRUE(driver.tap(button));
  // About 0.7 seconds were left after the pause; 1.5 runs well past them, so the finish
  // notification arrives by itself.
  driver.advance(1.5);
  EXPECT_FALSE(screen->isPlaying);
  EXPECT_TRUE(button->image(kit::controlState::Normal));
  ASSERT_TRUE(driver.tap(button));
  EXPECT_TRUE(screen->isPlaying);
  EXPECT_EQ(screen->player->playbackState(), kit::media::MoviePlaybackState::playing);
}

TEST_F(ClassPlayVideoTest, AnotherPlayersEndChangesNothingAndLeavingStops) {
  auto screen = open(path);
  ASSERT_TRUE(driver.tap(screen->playVideoBtn()));
  auto other = kit::media::MoviePlayer::create(path);
  // The notification has the right name but carries another player as its sender, so the screen
  // has to compare the sender with its own player before it resets anything.
  kit::NotificationCenter::defaultCenter().post(kit::media::kMoviePlayerPlaybackDidFinishNotification, other.get());
  EXPECT_TRUE(screen->isPlaying);
  EXPECT_EQ(screen->player->playbackState(), kit::media::MoviePlaybackState::playing);

  ASSERT_TRUE(driver.tapText("返回"));
  driver.advance(1.0);
  EXPECT_EQ(nav->topViewController(), root);
  EXPECT_EQ(screen->player->playbackState(), kit::media::MoviePlaybackState::stopped);
  EXPECT_TRUE(std::filesystem::exists(path)) << "going back keeps the file";
}

TEST_F(ClassPlayVideoTest, DeletingRemovesTheFileTellsTheComposerOnceAndGoesBack) {
  auto screen = open("file://" + path);
  ASSERT_TRUE(driver.tap(screen->playVideoBtn()));
  ASSERT_TRUE(driver.tapText("删除"));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(screen->player->playbackState(), kit::media::MoviePlaybackState::stopped);
  EXPECT_EQ(removals, 1);
  EXPECT_NE(driver.findByText("视频已被删除"), nullptr);
  // The two advances stand on either side of the half-second delay: 0.4 is before it, 0.4 + 0.2 =
  // 0.6 after it.
  driver.advance(0.4);
  EXPECT_EQ(nav->topViewController(), screen) << "still there before half a second";
  driver.advance(0.2);
  EXPECT_EQ(nav->topViewController(), root);

  // A second delete of a file that is gone only stops the player.
  screen->deleteVideo();
  EXPECT_EQ(removals, 1);
}

TEST_F(ClassPlayVideoTest, AServerVideoHasNoDeleteAndAnUnreadableOneResetsTheButton) {
  const std::string broken = kit::paths::join(kit::paths::tmp(), "broken.mp4");
  std::ofstream(broken) << "not a movie";
  auto screen = open(broken);
  // No time is advanced after this tap, so the failure to open the file must have reset the state
  // and the button by the time the tap returns.
  ASSERT_TRUE(driver.tap(screen->playVideoBtn()));
  EXPECT_FALSE(screen->isPlaying);
  EXPECT_TRUE(screen->playVideoBtn()->image(kit::controlState::Normal));

  auto remote = open("http://127.0.0.1:9/v.mp4");
  EXPECT_EQ(remote->deleteBtn, nullptr);
}

}  // namespace
}  // namespace hl
