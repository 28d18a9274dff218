// The recording overlays and the question bar's voice widget: the finger's way on
// and off the record button, the level pictures, and the widget's two looks.
#include <gtest/gtest.h>

#include <filesystem>

#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Label.h"
#include "media/CircleUploadAudioView.h"
#include "media/MediaTestSupport.h"
#include "media/RecordTipView.h"

namespace hl {
namespace {

// Writes each delegate call down as a word, in the order it arrives. Comparing the whole list
// therefore checks the order and also that no further call was made.
struct UploadWidgetOwner : CircleUploadAudioViewDelegate {
  std::vector<std::string> heard;
  void startRecord() override { heard.push_back("start"); }
  void cancenRecord() override { heard.push_back("cancel"); }
  // Just the presence of a message is kept: "end" stands for a null `msg`, which is what the
  // finger cases below expect.
  void endRecordAndSend(const void* msg) override { heard.push_back(msg ? "end+msg" : "end"); }
  void deleteFilePath() override { heard.push_back("delete"); }
  void setAudioRecprdingTipViewStateIn(bool red) override { heard.push_back(red ? "red" : "white"); }
};

class RecordingViewsTest : public kit::KeyWindowTest {
 protected:
  void SetUp() override {
    kit::KeyWindowTest::SetUp();
    mediatest::resetAudio();
    folder = mediatest::emptyVoiceFolder();
    // The widget goes into the window because finger() sends its drag through the window, not
    // straight to the button.
    widget = std::make_shared<CircleUploadAudioView>(kit::Rect(0, 400, 120, 60));
    widget->setDelegate(owner);
    window->addSubview(widget);
  }
  void TearDown() override {
    mediatest::resetAudio();
    kit::KeyWindowTest::TearDown();
  }

  // A finger held on the record button that moves to `points` (in the button) and
  // lifts at the last one.
  void finger(const std::vector<kit::Point>& points) {
    // The touch goes down at (20, 20) in the button, and every further point is converted from the
    // button's coordinates too. The ASSERT leaves this helper only; a failed drag does not end the
    // calling test.
    auto button = widget->clickBtn();
    std::vector<kit::Point> path{button->convertPoint({20, 20}, nullptr)};
    for (const kit::Point& p : points) path.push_back(button->convertPoint(p, nullptr));
    ASSERT_TRUE(kit::UIDriver(window).dragAt(path, 0.2));
  }

  std::string folder;
  std::shared_ptr<UploadWidgetOwner> owner = std::make_shared<UploadWidgetOwner>();
  std::shared_ptr<CircleUploadAudioView> widget;
};

TEST_F(RecordingViewsTest, DraggingOffAndBackTurnsRedThenWhiteAndWhereTheFingerLiftsDecides) {
  // The point (20, -80) lies 100 above the touch-down point and counts as off the button. A move
  // from (20, 20) to (21, 21) stays inside and must change no colour.
  const struct {
    const char* what;
    std::vector<kit::Point> path;
    std::vector<std::string> heard;
  } cases[] = {
      {"off and back, lifted inside", {{20, -80}, {20, 20}}, {"start", "red", "white", "end"}},
      {"off, lifted outside", {{20, -80}}, {"start", "red", "cancel"}},
      {"still, lifted inside", {{21, 21}}, {"start", "end"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one widget and one owner, so the list is emptied first. A gesture that left
    // state behind would show up in the next case.
    owner->heard.clear();
    finger(c.path);
    EXPECT_EQ(owner->heard, c.heard);
  }
}

TEST_F(RecordingViewsTest, TheTipViewTurnsRedAndWhiteAndShowsTheLevel) {
  RecordTipView tip(kit::Rect(0, 0, 160, 140));
  // The icon is centred across the tip: (160 - 30) / 2 = 65. A new tip shows picture 1, although a
  // level of 0 selects picture 0.
  EXPECT_EQ(tip.tipIcon()->frame(), kit::Rect(65, 20, 30, 50));
  EXPECT_EQ(tip.tipIcon()->image()->name(), "record_animate_1");
  EXPECT_EQ(tip.tipText()->text(), "手指上滑,取消发送");
  EXPECT_EQ(tip.tipText()->frame(), kit::Rect(0, 110, 160, 20));
  tip.setRedState();
  EXPECT_EQ(tip.tipIcon()->image()->name(), "voicesearch_nonetwork");
  EXPECT_EQ(tip.tipText()->text(), "松开手指,取消发送");
  tip.setWhiteState();
  EXPECT_EQ(tip.tipText()->text(), "手指上滑,取消发送");

  // The expected index is ten times the level, rounded up and capped at 10: 0.01 gives 0.1 and so
  // 1, 0.55 gives 5.5 and so 6, and 1.5 is held at 10. Rounding to the nearest would fail at 0.01.
  const std::pair<float, long> levels[] = {{0.0f, 0}, {0.01f, 1}, {0.5f, 5}, {0.55f, 6}, {1.0f, 10}, {1.5f, 10}};
  for (const auto& [level, index] : levels) {
    EXPECT_EQ(RecordTipView::volumeIndexForLevel(level), index) << level;
    tip.setVolumeIndex(RecordTipView::volumeIndexForLevel(level));
    EXPECT_EQ(tip.tipIcon()->image()->name(), "record_animate_" + std::to_string(index));
  }

  RoecordTimeTooShortTipView tooShort(kit::Rect(0, 0, 160, 140));
  // This has to be an ASSERT, since the next line indexes the second subview.
  ASSERT_EQ(tooShort.subviews().size(), 2u);
  auto label = std::dynamic_pointer_cast<kit::Label>(tooShort.subviews()[1]);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "时间过短,录音失败");
}

TEST_F(RecordingViewsTest, TheWidgetShowsItsRecordingAndTheRecordButtonOnceTheFileIsGone) {
  EXPECT_FALSE(widget->clickBtn()->isHidden());
  const std::string recording = kit::paths::join(folder, "r.spx");
  voicetest::writeVoiceFile(recording, voicetest::toneSamples(1.0));
  widget->setAudioPath(recording);
  widget->setAudioDuration(7);
  widget->refresh();
  EXPECT_TRUE(widget->clickBtn()->isHidden());
  bool lengthShown = false;
  // The length is looked for by its text among all direct subviews, so the test does not depend on
  // their order.
  for (const auto& view : widget->subviews())
    if (auto label = std::dynamic_pointer_cast<kit::Label>(view)) lengthShown |= label->text() == "7\u201C";
  EXPECT_TRUE(lengthShown);

  // The box plays the recording instead of starting another.
  owner->heard.clear();
  // Called directly, as the button is hidden by now. With a recording set, the widget becomes the
  // player's delegate and the owner hears nothing.
  widget->startRecord();
  EXPECT_TRUE(owner->heard.empty());
  EXPECT_EQ(PlayerManager::sharedManager().delegate(), widget);

  // Removed behind the widget's back: the record button again.
  std::filesystem::remove(recording);
  // The missing file is noticed in refresh(), which also has to take the playback subviews away
  // again: two are left.
  widget->refresh();
  EXPECT_FALSE(widget->clickBtn()->isHidden());
  EXPECT_EQ(widget->subviews().size(), 2u) << "the record button and its icon";

  // Deleting asks the owner to delete the file.
  widget->setAudioPath(recording);
  // The file is already gone here, so the request follows from the path being set and not from the
  // file existing. The second call below finds no path and stays silent.
  widget->deleteCurrentFile();
  EXPECT_EQ(widget->audioPath(), std::nullopt);
  EXPECT_EQ(owner->heard, std::vector<std::string>{"delete"});
  widget->deleteCurrentFile();
  EXPECT_EQ(owner->heard.size(), 1u);
}

}  // namespace
}  // namespace hl
