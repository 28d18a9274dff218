// Every road to the camera gives one answer, the one the setting "camera.source"
// gives: with "none" each says there is no camera in its own words; with the moving
// pattern or with pictures each shows what the camera sees, and the photo taken
// lands where the road sends it (the feed composer's strip, the homework composer's
// strip, the chat, the roll call's uploaded photo), the recorder records and the
// scanner reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "attendance/RollCallDayPhotoViewController.h"
#include "attendance/RollCallDayViewController.h"
#include "chat/ADTChatMessage.h"
#include "chat/ChatMainViewController.h"
#include "chat/InputAndUploadView.h"
#include "feed/ClassVideoViewController.h"
#include "feed/SendMoodViewController.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Paths.h"
#include "kit/image/Images.h"
#include "kit/image/TestPictures.h"
#include "kit/media/CaptureDevice.h"
#include "kit/media/CaptureSession.h"
#include "kit/media/ReaderViewController.h"
#include "kit/testing/RequestsInFlight.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "media/ScanRootViewController.h"
#include "messages/HomeworkViewController.h"
#include "standin/DemoSchool.h"
#include "standin/RollCallStore.h"
#include "store/LoginUserUtil.h"
#include "tests/CommandTableSupport.h"
#include "ui/LumoImageViewEx.h"

namespace hl::catalogue_test {
namespace {

// What a road shows once it is opened.
enum class CameraRoadAnswer { Viewfinder, NoCamera, Nothing };

const char* cameraRoadAnswerName(CameraRoadAnswer answer) {
  switch (answer) {
    case CameraRoadAnswer::Viewfinder:
      return "a viewfinder";
    case CameraRoadAnswer::NoCamera:
      return "no camera";
    case CameraRoadAnswer::Nothing:
      break;
  }
  return "nothing";
}

class CameraRoadsTest : public CommandTableTest {
 protected:
  void SetUp() override {
    CommandTableTest::SetUp();
    standin::StandinStore& store = platform.store();
    standin::demo::prepare(store);
    standin::rollcall::prepare(store);
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    defaults.setBool("KEY_IS_TOURIST", false);
    defaults.removeObjectForKey("RollCallLastClassid1001");
    defaults.setBool(RollCallDayViewController::kMonthPushedKey, false);
    RollCallDayPhotoViewController::forgetStoredPhoto();
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(
        kit::Json{{"userId", kUserId}, {"type", 2}, {"userName", "王老师"}, {"id", kUserId}}));
    kit::Application::shared().reset();
    // The camera's picture for the "pictures" source: a photo from a file.
    picturePath = kit::paths::join(kit::paths::tmp(), "camera-roads.jpg");
    std::ofstream(picturePath, std::ios::binary) << kit::image::testing::jpegOf(64, 48, {200, 120, 40, 255});
    window = std::make_shared<kit::Window>(kit::Screen::mainBounds());
    window->makeKeyAndVisible();
    const kit::Config& config = kit::Config::shared();
    sourceBefore = config.string("camera.source", "pattern");
    picturesBefore = config.value("camera.pictures");
    framesPerSecondBefore = config.number("camera.framesPerSecond", 30);
  }

  void TearDown() override {
    closeRoad();
    window.reset();
    // The settings the other tests of the process share: only the camera's go back.
    kit::Config::shared().set("camera.source", sourceBefore);
    kit::Config::shared().set("camera.pictures", picturesBefore);
    kit::Config::shared().set("camera.framesPerSecond", framesPerSecondBefore);
    kit::media::CaptureDevice::resetDevices();
    RollCallDayPhotoViewController::forgetStoredPhoto();
    kit::UserDefaults::standard().setBool(RollCallDayViewController::kMonthPushedKey, false);
    standin::StandinStore& store = platform.store();
    store.execute("DELETE FROM standin_rollcall_states WHERE rollcallId IN (SELECT id FROM standin_rollcalls)");
    store.execute("DELETE FROM standin_rollcalls");
    CommandTableTest::TearDown();
  }

  void useCamera(const std::string& source) {
    kit::Config::shared().set("camera.source", source);
    kit::Config::shared().set("camera.pictures", std::vector<std::string>{picturePath});
    kit::Config::shared().set("camera.framesPerSecond", 10);
    kit::media::CaptureDevice::resetDevices();
  }

  // A fresh stack: a plain page with `screen` pushed over it.
  template <class Screen>
  std::shared_ptr<Screen> openOnStack(std::shared_ptr<Screen> screen) {
    closeRoad();
    auto home = std::make_shared<kit::ViewController>();
    navigation = std::make_shared<kit::NavigationController>(home);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    navigation->pushViewController(screen, false);
    settle();
    return screen;
  }

  void closeRoad() {
    kit::AlertView::removeAll();
    kit::ActionSheet::removeAll();
    // A camera screen left up goes with the stack below it.
    if (navigation && navigation->presentedViewController()) {
      navigation->dismissViewController(false);
      settle();
    }
    if (window) window->setRootViewController(nullptr);
    navigation.reset();
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().drain();
    driver.settle();
  }

  void settle() {
    for (int i = 0; i < 5; ++i) {
      kit::ViewController::finishPendingTransitions();
      driver.settle();
    }
  }

  // The answer of the screen on top: an alert saying there is no camera, a camera
  // screen saying so, or a camera screen that shows what the camera sees.
  CameraRoadAnswer answerOnScreen() {
    settle();
    if (auto alert = driver.topAlert()) {
      const std::string message = alert->message();
      if (message == "该设备没有拍照功能" || message == ClassVideoViewController::kNoCameraMessage)
        return CameraRoadAnswer::NoCamera;
      return CameraRoadAnswer::Nothing;
    }
    if (driver.findByText(kit::ImagePickerController::kNoCameraText)) return CameraRoadAnswer::NoCamera;
    auto top = driver.topViewController();
    if (auto reader = std::dynamic_pointer_cast<kit::media::ReaderViewController>(top)) {
      return reader->session() && !reader->session()->inputs().empty() ? CameraRoadAnswer::Viewfinder
                                                                        : CameraRoadAnswer::Nothing;
    }
    if (auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(top)) {
      return picker->sourceType() == kit::ImagePickerController::SourceType::Camera && picker->cameraPicture() &&
                     picker->shutterButton() && picker->shutterButton()->isEnabled()
                 ? CameraRoadAnswer::Viewfinder
                 : CameraRoadAnswer::Nothing;
    }
    if (auto recorder = navigation ? std::dynamic_pointer_cast<ClassVideoViewController>(navigation->topViewController())
                                   : nullptr) {
      return recorder->videoDeviceInput ? CameraRoadAnswer::Viewfinder : CameraRoadAnswer::Nothing;
    }
    return CameraRoadAnswer::Nothing;
  }

  // The shutter of the camera screen on top, pressed as a finger would.
  bool pressShutter() {
    auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(driver.topViewController());
    if (!picker || !picker->shutterButton()) return false;
    driver.advance(0.3);  // a few frames of the viewfinder
    if (!driver.tap(picker->shutterButton())) return false;
    settle();
    return driver.topViewController() != picker;
  }

  // --- The roads: each opened from a fresh stack by the user's taps ---------------------

  // The feed composer's "+" tile and its sheet's `choice`.
  std::shared_ptr<SendMoodViewController> feedComposerChoosing(const std::string& choice) {
    auto composer = openOnStack(std::make_shared<SendMoodViewController>());
    auto tile = driver.find([&](kit::View& view) {
      return dynamic_cast<LumoImageViewEx*>(&view) && view.tag() == 0 &&
             view.isDescendantOf(composer->imageContView.get());
    });
    EXPECT_TRUE(tile && driver.tap(tile)) << "the composer's + tile";
    settle();
    EXPECT_TRUE(driver.tapSheetButton(choice)) << choice;
    return composer;
  }

  std::shared_ptr<ChatMainViewController> chatTakingPhoto() {
    ADTChatMessage message;
    message.m_chatId = "2002";
    message.m_chatType = 0;
    auto chat = openOnStack(std::make_shared<ChatMainViewController>(message));
    // "+" opens the panel; its "拍照" is the button of tag 1.
    auto bar = driver.findOf<InputAndUploadView>();
    EXPECT_TRUE(bar && driver.tap(bar->m_pic())) << "the input bar's +";
    settle();
    auto camera = driver.find([](kit::View& view) {
      if (view.tag() != 1 || !dynamic_cast<kit::Button*>(&view)) return false;
      for (const auto& sub : view.subviews()) {
        auto* label = dynamic_cast<kit::Label*>(sub.get());
        if (label && label->text() == "拍照") return true;
      }
      return false;
    });
    EXPECT_TRUE(camera && driver.tap(camera)) << "the panel's 拍照";
    driver.advance(0.5);  // the panel's buttons act a moment after the tap
    return chat;
  }

  std::shared_ptr<RollCallDayViewController> rollCallAddingPicture() {
    closeRoad();
    std::vector<MyClassListDTO> classes(1);
    classes[0].classroomIdStr = "1";
    classes[0].classNameStr = "一年级一班";
    auto home = std::make_shared<kit::ViewController>();
    navigation = std::make_shared<kit::NavigationController>(home);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    auto day = std::make_shared<RollCallDayViewController>(classes, 0, home, false);
    navigation->pushViewController(day, false);
    settle();
    EXPECT_TRUE(driver.waitFor([&] { return day->studentInfos().size() == 20; }));
    settle();
    EXPECT_TRUE(driver.tapText("添加图片"));
    return day;
  }

  std::shared_ptr<HomeworkViewController> homeworkTakingPhoto() {
    auto composer = openOnStack(std::make_shared<HomeworkViewController>());
    // The bar's first cell: its button over the name "图片".
    auto name = driver.find([&](kit::View& view) {
      auto* label = dynamic_cast<kit::Label*>(&view);
      return label && label->text() == "图片" && composer->toolBar && view.isDescendantOf(composer->toolBar.get());
    });
    std::shared_ptr<kit::View> pictures;
    if (name && name->superview()) {
      for (const auto& sub : name->superview()->subviews())
        if (std::dynamic_pointer_cast<kit::Button>(sub)) pictures = sub;
    }
    EXPECT_TRUE(pictures && driver.tap(pictures)) << "the bar's picture button";
    settle();
    EXPECT_TRUE(driver.tapSheetButton("拍照"));
    return composer;
  }

  std::shared_ptr<ScanRootViewController> scanning() {
    return openOnStack(std::make_shared<ScanRootViewController>());
  }

  std::string picturePath;
  std::string sourceBefore;
  kit::Json picturesBefore;
  double framesPerSecondBefore = 30;
  std::shared_ptr<kit::Window> window;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
};

TEST_F(CameraRoadsTest, EveryRoadGivesTheAnswerOfTheOneCameraSetting) {
  struct Road {
    const char* name;
    // Opens the road; with a camera, takes the photo (or records) and says whether it
    // landed where the road sends it.
    std::function<bool(bool takePhoto)> open;
  };
  const std::vector<Road> roads = {
      {"feed composer 拍照",
       [&](bool take) {
         auto composer = feedComposerChoosing("拍照");
         if (!take) return true;
         return pressShutter() && composer->imageArr.size() == 1;
       }},
      {"chat 拍照",
       [&](bool take) {
         auto chat = chatTakingPhoto();
         if (!take) return true;
         // The chat takes the picture for sending and closes the camera.
         return pressShutter() && navigation->topViewController() == chat &&
                navigation->presentedViewController() == nullptr;
       }},
      {"roll call 添加图片",
       [&](bool take) {
         auto day = rollCallAddingPicture();
         if (!take) return true;
         return pressShutter() && driver.waitFor([&] { return !day->imageUrl().empty(); });
       }},
      {"homework composer 拍照",
       [&](bool take) {
         auto composer = homeworkTakingPhoto();
         if (!take) return true;
         return pressShutter() && composer->photos().size() == 1;
       }},
      {"拍视频",
       [&](bool take) {
         auto composer = feedComposerChoosing("拍视频");
         if (!take) return true;
         auto recorder = std::dynamic_pointer_cast<ClassVideoViewController>(navigation->topViewController());
         if (!recorder || !recorder->videoBtn) return false;
         // A finger holds "按住拍" while the camera records, then lifts.
         bool recording = false;
         const bool held = driver.holdWhile(recorder->videoBtn, [&] {
           driver.advance(1.5);
           recording = recorder->movieFileOutput && recorder->movieFileOutput->isRecording();
         });
         // The recording is made ready on a worker, then shown in the composer: the
         // composers of later roads would take it too.
         return held && recording && driver.waitFor([&] { return composer->videoPreview != nullptr; });
       }},
      {"QR scanner",
       [&](bool take) {
         auto scan = scanning();
         if (!take) return true;
         // The reader looks at what the camera sees, frame after frame.
         driver.advance(0.5);
         return scan->reader() && scan->reader()->session() && scan->reader()->session()->isRunning();
       }},
  };
  struct Setting {
    const char* source;
    CameraRoadAnswer answer;
  };
  const Setting settings[] = {{"none", CameraRoadAnswer::NoCamera},
                              {"pattern", CameraRoadAnswer::Viewfinder},
                              {"pictures", CameraRoadAnswer::Viewfinder}};
  for (const Setting& setting : settings) {
    for (const Road& road : roads) {
      SCOPED_TRACE(std::string(setting.source) + ": " + road.name);
      useCamera(setting.source);
      ASSERT_TRUE(road.open(false));
      EXPECT_STREQ(cameraRoadAnswerName(answerOnScreen()), cameraRoadAnswerName(setting.answer));
      if (setting.answer == CameraRoadAnswer::Viewfinder) {
        EXPECT_TRUE(road.open(true)) << "what was taken lands where the road sends it";
      }
      closeRoad();
    }
  }
}

}  // namespace
}  // namespace hl::catalogue_test
