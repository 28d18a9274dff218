/*
 * Exercises a framed, round icon view against a local picture server: its layout, which URLs it
 * loads, how an inset moves the inner circle and how a tap reaches the delegate. The fixture
 * resets the main run loop and the shared image cache before each test and the application after
 * it, because loads and windows go through shared singletons. Tests check what must hold straight
 * after a call first, and then run the loop to let a download arrive.
 */
#include "ui/ClassIconImageView.h"

#include <gtest/gtest.h>

#include "kit/foundation/RunLoop.h"
#include "kit/image/ImageCache.h"
#include "kit/image/ImageDownloadCache.h"
#include "kit/image/Images.h"
#include "kit/image/TestPictureServer.h"
#include "kit/image/TestPictures.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Window.h"
#include "ui/LumoImageView.h"
#include "ui/ZQWebUIImageView.h"

namespace hl {
namespace {

struct HeadClicks : ClassIconImageViewDelegate {
  int clicks = 0;
  void headBeClicked() override { ++clicks; }
};

class ClassIconImageViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::RunLoop::main().reset();
    // A picture cached by an earlier test could otherwise satisfy a request that this test expects
    // to see in progress or counted at the server.
    kit::image::ImageCache::shared().clearAll();
    server.serve("/icon.jpg", kit::image::testing::jpegOf(30, 30));
    server.serve("/icon.png", kit::image::testing::pngOf(30, 30));
    server.serve("/icon.gif", kit::image::testing::jpegOf(30, 30));  // a JPEG behind a name without "jpg"
  }
  void TearDown() override { kit::Application::shared().reset(); }

  std::shared_ptr<ClassIconImageView> icon = std::make_shared<ClassIconImageView>(kit::Rect(10, 10, 66, 66));
  kit::image::testing::TestPictureServer server;
};

TEST_F(ClassIconImageViewTest, InnerViewAndButtonSitThreePointsIn) {
  auto inner = icon->classIconView();
  // 66 points less 3 on both sides leaves 60. The frame is in the icon's own coordinates, so the
  // icon's origin of 10, 10 plays no part.
  EXPECT_EQ(inner->frame(), kit::Rect(3, 3, 60, 60));
  EXPECT_FALSE(inner->isUserInteractionEnabled());
  EXPECT_EQ(icon->classIconBtn()->frame(), kit::Rect(3, 3, 60, 60));
  EXPECT_EQ(icon->subviews().back(), icon->classIconBtn());  // the button is on top
}

TEST_F(ClassIconImageViewTest, OnlyJpegAndPngUrlsAreLoaded) {
  struct Case {
    const char* path;
    bool loads;
  } cases[] = {{"/icon.jpg", true}, {"/icon.png", true}, {"/icon.gif", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto view = std::make_shared<ClassIconImageView>(kit::Rect(0, 0, 66, 66));
    std::string url = *c.path ? server.url(c.path) : "";
    view->setNewImage(url, "defaultHeadImage");
    EXPECT_EQ(view->image()->name(), ClassIconImageView::kFrameImageName);
    // Half of the 60 point side, which together with clipping turns the square into a circle.
    EXPECT_EQ(view->classIconView()->cornerRadius(), 30);
    EXPECT_TRUE(view->classIconView()->clipsToBounds());
    EXPECT_EQ(view->classIconView()->image()->name(), "defaultHeadImage");  // the default first, in any case
    EXPECT_EQ(kit::image::ImageDownloadCache::shared().isLoading(*view->classIconView()), c.loads);
    if (c.loads) {
      // The default carries a name and the downloaded picture does not, so an empty name shows
      // that the swap has happened.
      ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return view->classIconView()->image()->name().empty(); }));
      EXPECT_EQ(view->classIconView()->image()->size(), (kit::Size{30, 30}));
    }
  }
  // The condition never holds, so the loop runs for the full 0.2 seconds and an unwanted request
  // would have time to reach the server before the hits are counted.
  kit::RunLoop::main().runUntil([] { return false; }, 0.2);
  EXPECT_EQ(server.hits("/icon.gif"), 0);
}

TEST_F(ClassIconImageViewTest, AnImageIsShownAsItIs) {
  auto picture = kit::image::makeImage(kit::image::testing::quarters(8, 8));
  icon->setNewImage(picture, "defaultHeadImage");
  EXPECT_EQ(icon->classIconView()->image(), picture);
  icon->setClassImage(server.url("/icon.gif"), "other");
  EXPECT_EQ(icon->classIconView()->image()->name(), "other");
}

TEST_F(ClassIconImageViewTest, AnInsetMovesTheCircleAndLoadsAnyUrl) {
  // With an inset of 5 the side is 66 - 2 * 5 = 56 and the radius 28. This overload requests the
  // .gif name that the one without an inset leaves alone.
  icon->setNewImage(server.url("/icon.gif"), 5, "defaultHeadImage");
  EXPECT_EQ(icon->classIconView()->frame(), kit::Rect(5, 5, 56, 56));
  EXPECT_EQ(icon->classIconView()->cornerRadius(), 28);
  EXPECT_EQ(icon->image()->name(), ClassIconImageView::kFrameImageName);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return server.hits("/icon.gif") == 1; }));

  auto frame = kit::Image::blank({66, 66}, "ring");
  icon->setImage(frame, 8);
  EXPECT_EQ(icon->image(), frame);
  EXPECT_EQ(icon->classIconView()->frame(), kit::Rect(8, 8, 50, 50));
}

TEST_F(ClassIconImageViewTest, ATapReachesTheDelegate) {
  auto window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
  window->makeKeyAndVisible();
  window->addSubview(icon);
  icon->setUserInteractionEnabled(true);  // an image view takes no touches by default
  auto delegate = std::make_shared<HeadClicks>();
  icon->setHeadClkDelegate(delegate);
  // The icon covers 10 to 76 on both axes, so 43, 43 is its centre and lands on the button.
  EXPECT_TRUE(window->sendTap({43, 43}));
  EXPECT_EQ(delegate->clicks, 1);
  icon->setHeadClkDelegate({});
  // The button still takes the tap, so sendTap stays true although the count does not move.
  EXPECT_TRUE(window->sendTap({43, 43}));  // no delegate: nothing
  EXPECT_EQ(delegate->clicks, 1);
}

TEST(ZQWebUIImageView, TakesTouches) {
  auto view = std::make_shared<ZQWebUIImageView>(kit::Rect(0, 0, 10, 10));
  EXPECT_TRUE(view->isUserInteractionEnabled());
}

}  // namespace
}  // namespace hl
