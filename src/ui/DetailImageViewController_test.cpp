/*
 * Opens the viewer on pictures from a server inside the fixture and checks page geometry, the swap
 * from stub to redrawn picture, the reading of the index, and dismissal. The first test looks at
 * the pages before and after it runs the main loop, so both the waiting and the final state are
 * covered. The run loop, the image cache and the application are shared by the whole process, so
 * the fixture resets them around each test.
 */
#include "ui/DetailImageViewController.h"

#include <gtest/gtest.h>

#include "kit/foundation/RunLoop.h"
#include "kit/image/ImageCache.h"
#include "kit/image/TestPictureServer.h"
#include "kit/image/TestPictures.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Window.h"

namespace hl {
namespace {

class DetailImageViewControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::RunLoop::main().reset();
    // A picture cached by an earlier test could arrive without a download, and the check for the
    // stub would then depend on test order.
    kit::image::ImageCache::shared().clearAll();
    server.serve("/wide.jpg", kit::image::testing::jpegOf(400, 200));
    server.serve("/tall.png", kit::image::testing::pngOf(100, 300));
    server.serve("/cut.jpg", kit::image::testing::jpegOf(300, 300).substr(0, 300));
  }
  // The presented screen and its animated dismissal leave state in shared objects; without these
  // resets it would reach the next test.
  void TearDown() override {
    kit::Application::shared().reset();
    kit::RunLoop::main().reset();
    kit::View::resetAnimations();
  }
  kit::image::testing::TestPictureServer server;
};

TEST_F(DetailImageViewControllerTest, OpensOnTheChosenPageAndRedrawsPicturesSixHundredHigh) {
  // "/missing.jpg" is not served, so the middle page takes the failure path between two that
  // succeed.
  auto viewer = DetailImageViewController::initWith(
      {server.url("/wide.jpg"), server.url("/missing.jpg"), server.url("/tall.png")}, kit::Json(2));
  EXPECT_EQ(viewer->imageIndexNumber(), 2);
  auto scroll = viewer->imageScrollView();
  // The bar takes the top 64 points of a screen 568 high, which leaves 568 − 64 = 504 for the
  // pages.
  EXPECT_EQ(scroll->frame(), kit::Rect(0, 64, 320, 504));
  EXPECT_EQ(scroll->backgroundColor(), kit::Color::black());
  EXPECT_TRUE(scroll->isPagingEnabled());
  EXPECT_EQ(scroll->superviewPtr(), viewer->view().get());
  // Three pages of 320 make 960, and index 2 starts at 2 × 320 = 640.
  EXPECT_EQ(scroll->contentSize(), (kit::Size{960, 504}));
  EXPECT_EQ(scroll->contentOffset(), (kit::Point{640, 0}));
  ASSERT_EQ(viewer->pages().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& page = viewer->pages()[i];
    EXPECT_EQ(page->frame(), kit::Rect(320.0 * static_cast<double>(i), 0, 320, 504));
    EXPECT_EQ(page->contentMode(), kit::ContentMode::ScaleAspectFit);
    EXPECT_EQ(page->image()->name(), DetailImageViewController::kStubImageName);  // the stub first
  }
  // Waits until no page shows the stub. A failed page has no image at all, so the pointer is
  // tested before the name is read.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] {
    for (const auto& page : viewer->pages())
      if (page->image() && page->image()->name() == DetailImageViewController::kStubImageName) return false;
    return true;
  }));
  // The width follows the height: 200 → 600 is a factor of 3, so 400 becomes 1200. For the tall
  // picture below, 300 → 600 doubles 100 to 200.
  EXPECT_EQ(viewer->pages()[0]->image()->size(), (kit::Size{1200, 600}));
  EXPECT_EQ(viewer->pages()[0]->image()->bitmap()->height(), 600);
  EXPECT_FALSE(viewer->pages()[1]->image());  // failed: an empty page
  EXPECT_EQ(viewer->pages()[2]->image()->size(), (kit::Size{200, 600}));
}

TEST_F(DetailImageViewControllerTest, IndexTextsAndIndicesOutsideTheList) {
  struct Case {
    kit::Json index;
    // A number text keeps its fraction, while other text and null count as 0. An index past the
    // list is kept as given: with one page, 7 still yields the offset 7 × 320 = 2240.
    double number;
  } cases[] = {{kit::Json("1"), 1}, {kit::Json("2.5"), 2.5}, {kit::Json("abc"), 0}, {kit::Json(), 0}, {kit::Json(7), 7}};
  for (const auto& c : cases) {
    auto viewer = DetailImageViewController::initWith({server.url("/wide.jpg")}, c.index);
    EXPECT_EQ(viewer->imageIndexNumber(), c.number) << c.index.dump();
    EXPECT_EQ(viewer->imageScrollView()->contentOffset(), (kit::Point{c.number * 320, 0}));
    EXPECT_EQ(viewer->imageScrollView()->contentSize(), (kit::Size{320, 504}));  // one page: nothing to page
  }
}

TEST_F(DetailImageViewControllerTest, TheBackButtonDismissesTheViewer) {
  auto window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
  auto root = std::make_shared<kit::ViewController>();
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  auto viewer = DetailImageViewController::initWith({server.url("/wide.jpg")}, kit::Json(0));
  root->presentViewController(viewer, false);
  EXPECT_EQ(root->presentedViewController(), viewer);
  ASSERT_TRUE(kit::UIDriver(window).tap(viewer->backBtn()));
  // The dismissal is animated, so the pending transition and the clock are moved on before the
  // root is asked what it presents.
  kit::ViewController::finishPendingTransitions();
  kit::RunLoop::main().advance(1.0);
  EXPECT_FALSE(root->presentedViewController());
}

}  // namespace
}  // namespace hl
