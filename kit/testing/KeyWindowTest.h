#pragma once
// The fixture of tests that put views on screen: a fresh run loop and application
// and a 320 × 568 key window, the application reset again afterwards.
#include <gtest/gtest.h>

#include <memory>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"

namespace kit {

class KeyWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().reset();
    Application::shared().reset();
    window = std::make_shared<Window>(Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
  }
  void TearDown() override { Application::shared().reset(); }

  std::shared_ptr<Window> window;
};

}  // namespace kit
