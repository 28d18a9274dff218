// The guide pager on the screen heights of the phones and on one that no phone
// had: five pages of the right pictures, and the guide ends only by a tap on the
// last page, which the user reaches by paging.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/StartAnimationView.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/render/Renderer.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Image.h"
#include "kit/ui/Window.h"

namespace hl {
namespace {

class Ended : public StartAnimationViewDelegate {
 public:
  void startAnimationBtnActionStartAnimationViewDelegate(StartAnimationView&) override { ++count; }
  int count = 0;
};

class StartAnimationViewTest : public ::testing::TestWithParam<std::pair<int, const char*>> {
 protected:
  void SetUp() override {
    kit::RunLoop::main().reset();
    kit::Application::shared().reset();
    m_height = kit::Config::shared().value("device.screenHeight");
  }
  void TearDown() override {
    kit::Config::shared().set("device.screenHeight", m_height.is_null() ? kit::Json(568) : m_height);
    kit::Application::shared().reset();
  }
  kit::Json m_height;
};

TEST_P(StartAnimationViewTest, FivePagesAndTheLastOneEndsTheGuide) {
  const auto [height, suffix] = GetParam();
  kit::Config::shared().set("device.screenHeight", height);
  const kit::Rect bounds(0, 0, 320, height);
  auto window = std::make_shared<kit::Window>(bounds);
  window->makeKeyAndVisible();
  auto guide = std::make_shared<StartAnimationView>(bounds, "");
  auto ended = std::make_shared<Ended>();
  guide->setDelegate(ended);
  window->addSubview(guide);
  kit::UIDriver driver;
  driver.settle();

  ASSERT_EQ(guide->pages().size(), 5u);
  EXPECT_EQ(guide->teacherImageArr, guide->parentImageArr);
  EXPECT_EQ(guide->pages()[0]->image()->name(), std::string("guide_page_one_image") + suffix + "@2x.jpg");
  EXPECT_EQ(guide->pages()[4]->image()->name(), std::string("guide_page_five_image") + suffix + "@2x.jpg");
  EXPECT_EQ(guide->startAnimationScrollView()->contentSize(), (kit::Size{320.0 * 5, static_cast<double>(height)}));
  EXPECT_EQ(guide->startButton()->frame(), guide->pages()[4]->frame());

  // The first pages do not close it; paging to the fifth and tapping does.
  EXPECT_FALSE(driver.tap(guide->startButton()));
  driver.tap(guide->pages()[0]);
  EXPECT_FALSE(guide->isHidden());
  ASSERT_TRUE(driver.scrollTo(guide->startAnimationScrollView(), kit::Point{320.0 * 4, 0}));
  ASSERT_TRUE(driver.tap(guide->startButton()));
  EXPECT_TRUE(guide->isHidden());
  EXPECT_EQ(guide->superview(), window);
  EXPECT_EQ(ended->count, 1);
}

INSTANTIATE_TEST_SUITE_P(Heights, StartAnimationViewTest,
                         ::testing::Values(std::make_pair(480, ""), std::make_pair(568, "_568"),
                                           std::make_pair(667, "_667"), std::make_pair(736, "_667"),
                                           std::make_pair(812, "_667"), std::make_pair(500, "")));

// The contrast of the status bar's white texts over a pixel (the ratio of the two
// relative luminances, as legibility guidelines count it).
double guideContrastWithWhite(const kit::Rgba& p) {
  auto linear = [](std::uint8_t c) {
    const double v = c / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  const double luminance = 0.2126 * linear(p.r) + 0.7152 * linear(p.g) + 0.0722 * linear(p.b);
  return 1.05 / (luminance + 0.05);
}

// The app's status bar texts are white: every page of the guide shows them on a ground
// that sets them off, as the blue navigation bar does.
TEST(StartAnimationViewPictures, TheStatusBarTextsShowOnEveryPage) {
  auto guide = std::make_shared<StartAnimationView>(kit::Rect(0, 0, 320, 568), "");
  ASSERT_EQ(guide->pages().size(), 5u);
  kit::render::Renderer renderer;
  kit::render::Options options;
  options.scale = 1;
  options.drawStatusBar = false;
  for (const auto& page : guide->pages()) {
    ASSERT_TRUE(page->image() && !page->image()->isPlaceholder()) << page->tag();
    const kit::render::Picture drawn = renderer.drawView(*page, options);
    for (int x : {10, 160, 300}) {
      EXPECT_GE(guideContrastWithWhite(drawn.pixel(x, 10)), 1.7) << "page " << page->tag() << ", x " << x;
    }
  }
}

TEST(StartAnimationViewPictures, TutorialByRole) {
  EXPECT_EQ(StartAnimationView::tutorialPictures("1").at(0), "tutorial_page_one_teacher.jpg");
  EXPECT_EQ(StartAnimationView::tutorialPictures("2").at(2), "tutorial_page_three_parent.jpg");
  EXPECT_TRUE(StartAnimationView::tutorialPictures("3").empty());
  auto tutorial = std::make_shared<StartAnimationView>(StartAnimationView::Tutorial{}, kit::Rect(0, 0, 320, 568));
  EXPECT_EQ(tutorial->pages().size(), 3u);
  EXPECT_EQ(tutorial->startButton()->frame(), kit::Rect(640, 0, 320, 568));
}

}  // namespace
}  // namespace hl
