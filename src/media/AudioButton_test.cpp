// The voice play buttons on the null device with the manual clock: the animation,
// the idle icons, a deleted note, the chat cell's own player, and the round button's
// file names.
#include "media/AudioButton.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "chat/ChatAudioTableViewCell.h"
#include "chat/IMServerManager.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/ImageView.h"
#include "media/CircleAudioButton.h"
#include "media/MediaTestSupport.h"
#include "media/PlayAudioButton.h"

namespace hl {
namespace {

// A null image gives an empty name, so a missing picture fails the comparison instead of crashing
// the test.
std::string audioButtonImageName(const kit::ImagePtr& image) { return image ? image->name() : ""; }

// Gives each test a key window, reset audio and chat singletons, and one real note in an emptied
// voice folder. The singletons outlive a test, so they are reset before and after it; otherwise a
// delegate or play count could leak into the next one.
class AudioButtonTest : public kit::KeyWindowTest {
 protected:
  void SetUp() override {
    kit::KeyWindowTest::SetUp();
    mediatest::resetAudio();
    IMServerManager::sharedInstance().reset();
    folder = mediatest::emptyVoiceFolder();
    note = kit::paths::join(folder, "note.spx");
    voicetest::writeVoiceFile(note, voicetest::toneSamples(2.0));
  }
  void TearDown() override {
    IMServerManager::sharedInstance().reset();
    mediatest::resetAudio();
    kit::KeyWindowTest::TearDown();
  }

  template <class Button>
  std::shared_ptr<Button> addButton(const std::optional<std::string>& path, double y = 100) {
    // Shared ownership is required: the button takes weak references to itself when it plays or
    // animates.
    auto button = std::make_shared<Button>();
    button->setDirection(false, kit::Rect(20, y, 140, 30), path);
    window->addSubview(button);
    return button;
  }

  // A finger's tap on the button where the window shows it.
  void tapOn(const std::shared_ptr<kit::View>& view) {
    kit::UIDriver driver(window);
    // A fatal assertion leaves only this helper, so the calling test carries on after a failed
    // tap.
    ASSERT_TRUE(driver.tap(view));
  }

  bool tipShown(const std::string& text) {
    kit::UIDriver driver(window);
    // Lets the window settle first, so that a tip just requested can be found.
    driver.settle();
    return driver.findByText(text) != nullptr;
  }

  std::string folder, note;
};

TEST_F(AudioButtonTest, TheAnimationShowsFramesOneTwoThreeEveryThreeTenths) {
  auto button = addButton<AudioButton>(note);
  // Set by setDirection alone, before any tap or tick.
  EXPECT_EQ(audioButtonImageName(button->currentImage()), "chat_in_voice_playing_f3");
  EXPECT_EQ(audioButtonImageName(button->currentBackgroundImage()), "chat_in_bg@2x");
  tapOn(button);
  ASSERT_TRUE(button->isAnimating());
  EXPECT_EQ(PlayerManager::sharedManager().delegate(), button);
  std::vector<std::string> frames;
  for (int i = 0; i < 4; ++i) {
    // Advancing by exactly one interval fires one tick, so each pass records one frame; the fourth
    // pass shows the wrap from frame 3 back to 1.
    kit::RunLoop::main().advance(AudioButton::kAnimationInterval);
    frames.push_back(audioButtonImageName(button->currentImage()));
  }
  EXPECT_EQ(frames, (std::vector<std::string>{"chat_in_voice_playing_f1", "chat_in_voice_playing_f2",
                                              "chat_in_voice_playing_f3", "chat_in_voice_playing_f1"}));
  // Called directly, as the player would at a note's end, to check the reset apart from real
  // playback.
  button->playingStoped();
  EXPECT_FALSE(button->isAnimating());
  EXPECT_EQ(button->imageIndex(), 2);
  EXPECT_EQ(audioButtonImageName(button->currentImage()), "chat_in_voice_playing_f3");
}

TEST_F(AudioButtonTest, TappingASecondButtonMovesTheAnimationToIt) {
  auto first = addButton<AudioButton>(note, 100);
  auto second = addButton<AudioButton>(note, 200);
  tapOn(first);
  // One tick moves the first button off its idle frame 3. Without it, the later check could not
  // tell a button left on its frame from one reset to idle.
  kit::RunLoop::main().advance(0.3);
  EXPECT_EQ(audioButtonImageName(first->currentImage()), "chat_in_voice_playing_f1");
  // Nothing stops the first button explicitly: handing the player a new delegate has to do it.
  tapOn(second);
  EXPECT_FALSE(first->isAnimating());
  EXPECT_TRUE(second->isAnimating());
  EXPECT_EQ(audioButtonImageName(first->currentImage()), "chat_in_voice_playing_f1") << "left on its frame";
  // The note's natural end stops the second one only.
  ASSERT_TRUE(mediatest::advanceUntil([&] { return !second->isAnimating(); }));
  // The natural end restores the idle frame, while being replaced by another note does not.
  EXPECT_EQ(audioButtonImageName(second->currentImage()), "chat_in_voice_playing_f3");
}

// The base class checks for a missing path and for a missing file at two separate points, so there
// is a case for each. The second names a file never written to the emptied folder.
TEST_F(AudioButtonTest, ADeletedNoteShowsTheTipAndPlaysNothing) {
  const struct {
    const char* what;
    std::optional<std::string> path;
  } cases[] = {{"no path", std::nullopt}, {"a deleted file", kit::paths::join(folder, "deleted.spx")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto button = addButton<PlayAudioButton>(c.path);
    tapOn(button);
    EXPECT_TRUE(tipShown(AudioButton::kFileDeletedTip));
    EXPECT_FALSE(button->isAnimating());
    // A null delegate shows that the player was never handed this button.
    EXPECT_EQ(PlayerManager::sharedManager().delegate(), nullptr);
    EXPECT_EQ(PlayerManager::sharedManager().decapsulator(), nullptr);
    EXPECT_EQ(audioButtonImageName(button->staticIcon()->image()), "sms_voice.png") << "the idle icon stays";
    // Without this wait the second case could find the first one's tip and pass without showing
    // its own.
    kit::RunLoop::main().advance(2.0);  // the tip goes
  }
}

TEST_F(AudioButtonTest, AChatCellsButtonPlaysThroughTheChatNotThePlayerManager) {
  // The button holds its owner weakly, so this variable must live through the test; were the cell
  // gone, the tap would go to the PlayerManager.
  auto cell = std::make_shared<ChatAudioTableViewCell>();
  auto button = addButton<AudioButton>(note);
  button->m_delegate = cell;
  tapOn(button);
  IMServerManager& chat = IMServerManager::sharedInstance();
  EXPECT_EQ(chat.playAudioCount(), 1);
  EXPECT_EQ(chat.playingAudioPath(), note);
  EXPECT_EQ(PlayerManager::sharedManager().delegate(), nullptr);
  EXPECT_EQ(PlayerManager::sharedManager().decapsulator(), nullptr);
  // The tap only asks the chat to play; the animation waits for the chat's report.
  EXPECT_FALSE(button->isAnimating());
  // On the loop's own thread the button answers the report at once, so the clock need not be
  // advanced.
  chat.audioPlayerStatusChanged(true);
  EXPECT_TRUE(button->isAnimating());
  chat.audioPlayerStatusChanged(false);
  EXPECT_FALSE(button->isAnimating());
  EXPECT_EQ(PlayerManager::sharedManager().decapsulator(), nullptr);
}

TEST_F(AudioButtonTest, APlayAudioButtonShowsItsStaticIconIdleHidesItWhilePlayingAndShowsItAgain) {
  auto button = addButton<PlayAudioButton>(note);
  ASSERT_TRUE(button->staticIcon());
  EXPECT_EQ(button->staticIcon()->frame(), kit::Rect(59, 7, 15, 15));
  EXPECT_EQ(audioButtonImageName(button->staticIcon()->image()), "sms_voice.png");
  EXPECT_EQ(button->currentImage(), nullptr);
  tapOn(button);
  // The static icon goes with the tap itself, before the first tick puts an animation frame on the
  // button.
  EXPECT_EQ(button->staticIcon()->image(), nullptr);
  kit::RunLoop::main().advance(0.3);
  EXPECT_EQ(audioButtonImageName(button->currentImage()), "chat_in_voice_playing_f1");
  ASSERT_TRUE(mediatest::advanceUntil([&] { return !button->isAnimating(); }));
  EXPECT_EQ(audioButtonImageName(button->staticIcon()->image()), "sms_voice.png");
  EXPECT_EQ(button->currentImage(), nullptr);

  // An outgoing note has no static icon: the fourth frame is its idle picture.
  auto own = std::make_shared<PlayAudioButton>();
  // Only the set-up is checked here, so this button needs neither the window nor a tap.
  own->setDirection(true, kit::Rect(0, 0, 140, 30), note);
  EXPECT_EQ(own->staticIcon(), nullptr);
  EXPECT_EQ(audioButtonImageName(own->currentImage()), "chat_out_voice_playing_f4");
}

TEST_F(AudioButtonTest, AButtonThatGoesAwayStopsItsNote) {
  auto button = addButton<PlayAudioButton>(note);
  tapOn(button);
  // Keeps hold of the reader, so it can still be asked whether it plays after the player has let
  // go of it.
  auto reader = PlayerManager::sharedManager().decapsulator();
  ASSERT_TRUE(reader);
  // The window holds a reference as well; both must go before the destructor runs and stops the
  // player.
  button->removeFromSuperview();
  button.reset();
  EXPECT_EQ(PlayerManager::sharedManager().decapsulator(), nullptr);
  EXPECT_FALSE(reader->isPlaying());
}

// The round button looks for its note under a safe name made from its time, the same
// name its download stores under: a time that names another folder stays inside the
// voice folder.
TEST_F(AudioButtonTest, TheRoundButtonFindsItsNoteUnderTheSafeNameOfItsTime) {
  auto button = std::make_shared<CircleAudioButton>();
  window->addSubview(button);
  button->freshView(kit::Rect(10, 10, 80, 40), "http://127.0.0.1:1/n.spx", 12, "../../escape");
  // Joined unchanged, the two parent steps in the time would lead out of the voice folder, so the
  // parent has to be the folder itself.
  EXPECT_EQ(std::filesystem::path(button->localPath()).parent_path(), folder);
  EXPECT_EQ(button->durationLabel()->text(), "12\"");
  EXPECT_EQ(button->durationLabel()->frame(), kit::Rect(50, 10, 20, 20));
  // Puts the note where a finished download would be stored, so the tap finds it without any
  // network.
  std::filesystem::copy_file(note, button->localPath());
  tapOn(button);
  EXPECT_TRUE(button->isAnimating());
  EXPECT_EQ(PlayerManager::sharedManager().decapsulator()->mFileName(), button->localPath());
  ASSERT_TRUE(mediatest::advanceUntil([&] { return !button->isAnimating(); }));
  EXPECT_EQ(audioButtonImageName(button->currentImage()), "chat_out_voice_playing_f4");

  // Sets up the same button again: a duration of 0 has to clear the label left from the 12 second
  // note.
  button->freshView(kit::Rect(10, 10, 80, 40), "", 0, "t");
  EXPECT_EQ(button->durationLabel()->text(), "");
  tapOn(button);
  EXPECT_TRUE(tipShown(CircleAudioButton::kInvalidUrlTip));
  EXPECT_FALSE(button->isAnimating());
}

}  // namespace
}  // namespace hl
