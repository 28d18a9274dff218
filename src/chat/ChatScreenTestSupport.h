#pragma once
// The fixture of tests that drive a chat screen in a window: a fresh store, voice
// engine, audio session, settings and manual clock; the bridge reset and its
// library signed in as "1062_7"; a 320 × 568 key window showing a navigation stack
// (bar hidden) on a base screen. Everything is reset again afterwards.
#include <gtest/gtest.h>

#include <memory>

#include "app/BaseViewController.h"
#include "chat/IMServerManager.h"
#include "im/net/QuvImKit.h"
#include "im/voice/HOZVoiceMsgEngine.h"
#include "kit/audio/AudioSession.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "store/StoreTestSupport.h"

namespace hl::testing {

class ChatWindowTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    resetAudio();
    kit::RunLoop::main().setManualClock(true);
    kit::Application::shared().reset();
    kit::AlertView::removeAll();
    kit::ActionSheet::removeAll();
    IMServerManager::sharedInstance().reset();
    im::quvimkit_testing::setLoggedInUser("1062", "1062_7");
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    root = std::make_shared<BaseViewController>();
    navigation = std::make_shared<kit::NavigationController>(root);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    kit::ActionSheet::removeAll();
    kit::AlertView::removeAll();
    navigation.reset();
    root.reset();
    window.reset();
    kit::Application::shared().reset();
    IMServerManager::sharedInstance().reset();
    im::quvimkit_testing::reset();
    resetAudio();
    kit::UserDefaults::standard().removeObjectForKey("KEY_REMOTEID");
    StoreTest::TearDown();
  }

  // The voice engine, the audio session, the settings and the clock as a new process
  // has them.
  static void resetAudio() {
    im::hozvoice_testing::reset();
    kit::audio::AudioSession::shared().reset();
    kit::Config::shared().reset();
    kit::RunLoop::main().reset();
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<BaseViewController> root;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
};

}  // namespace hl::testing
