// The photo preview through the UI driver: it works on the composer's own list, so
// deleting here empties the message's photos; the page title follows swipes,
// thumbnails and deletions; and photos are fitted to the screen in both orientations.
#include "media/ImageViewController.h"

#include <gtest/gtest.h>

#include "kit/image/Images.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/SwipeGestureRecognizer.h"

namespace hl {
namespace {

// Each test presents a preview from a plain root controller in the key window, then acts on it
// through the driver as a user would. The photo list stays in the test's hands, so changes the
// preview makes to it can be checked from outside.
class ImageViewControllerTest : public kit::KeyWindowTest {
 protected:
  // The base goes first because the window used here belongs to it.
  void SetUp() override {
    kit::KeyWindowTest::SetUp();
    root = std::make_shared<kit::ViewController>();
    window->setRootViewController(root);
  }
  // Alerts and animations are kept statically, outside the fixture, so they are cleared here or
  // they would carry over into the next test.
  void TearDown() override {
    kit::AlertView::removeAll();
    kit::View::resetAnimations();
    kit::KeyWindowTest::TearDown();
  }

  // Photos told apart by their size.
  static std::shared_ptr<PickedImages> photos(int count) {
    auto list = std::make_shared<PickedImages>();
    // Three photos measure 100, 101 and 102 by 100; a count of 0 gives an empty list.
    for (int i = 0; i < count; ++i) list->push_back(kit::Image::blank({100.0 + i, 100}));
    return list;
  }

  // Sets the list and index before presenting, because the preview reads them when its view loads.
  // Pending transitions are finished and the driver settled, so the caller can tap and check at
  // once.
  std::shared_ptr<ImageViewController> open(const std::shared_ptr<PickedImages>& images, int index) {
    auto preview = std::make_shared<ImageViewController>();
    preview->setImages(images);
    preview->setSelectedIndex(index);
    root->presentViewController(preview, false);
    kit::ViewController::finishPendingTransitions();
    driver.settle();
    return preview;
  }

  // A missing label gives an empty string, so a test comparing titles fails on the comparison
  // instead of dereferencing null.
  std::string title() {
    auto label = std::dynamic_pointer_cast<kit::Label>(driver.findByTag(ImageViewController::kTitleTag));
    return label ? label->text() : "";
  }

  // Goes through the whole confirmation, checking the alert's wording on the way. It returns void
  // because the ASSERT macros need that, and a fatal failure inside ends only this helper: the
  // calling test runs on to its own checks.
  void deleteShownPhoto() {
    ASSERT_TRUE(driver.tapText("删除"));
    auto alert = driver.topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "要删除这张照片吗");
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    kit::ViewController::finishPendingTransitions();
    driver.settle();
  }

  // Presents the previews; a test sees that one has closed when this has no presented controller.
  std::shared_ptr<kit::ViewController> root;
  kit::UIDriver driver;
};

TEST_F(ImageViewControllerTest, OpensOnTheChosenPhotoWithItsPageTitle) {
  auto images = photos(3);
  auto preview = open(images, 1);
  EXPECT_EQ(preview->getImages(), images);  // the caller's list itself
  EXPECT_EQ(title(), "第2页,共3页");
  EXPECT_EQ(preview->imageView()->image(), (*images)[1]);
  EXPECT_EQ(preview->thumbnailStrip()->numberOfThumbnails(), 3);
  EXPECT_EQ(preview->thumbnailStrip()->selectedIndex(), 1);
  // The strip sits on the bottom edge of a 320 by 568 screen: 528 + 40 = 568.
  EXPECT_EQ(preview->thumbnailStrip()->frame(), kit::Rect(0, 528, 320, 40));
  EXPECT_EQ(preview->headerView()->frame(), kit::Rect(0, 0, 320, 40));
  EXPECT_TRUE(kit::Application::shared().isStatusBarHidden());
  EXPECT_EQ(preview->supportedInterfaceOrientations().size(), 4u);
}

TEST_F(ImageViewControllerTest, DeletingTheLastOfThreeShowsTheSecondOfTwo) {
  auto images = photos(3);
  // A copy of the list, not of the shared pointer: it still holds all three photos after the
  // preview has removed one from the original.
  auto kept = *images;
  auto preview = open(images, 2);
  deleteShownPhoto();
  ASSERT_EQ(images->size(), 2u);  // gone from the composer's list
  EXPECT_EQ((*images)[0], kept[0]);
  EXPECT_EQ((*images)[1], kept[1]);
  // Index 2 no longer exists in a list of two, so the selection falls back to 1, which the title
  // counts from one as page 2.
  EXPECT_EQ(preview->selectedIndex(), 1);
  EXPECT_EQ(preview->imageView()->image(), kept[1]);
  EXPECT_EQ(title(), "第2页,共2页");
  EXPECT_EQ(preview->thumbnailStrip()->numberOfThumbnails(), 2);
  EXPECT_EQ(root->presentedViewController(), preview);
}

TEST_F(ImageViewControllerTest, DeletingTheOnlyPhotoClosesTheScreenAndEmptiesTheList) {
  auto images = photos(1);
  open(images, 0);
  deleteShownPhoto();
  EXPECT_TRUE(images->empty());
  EXPECT_FALSE(root->presentedViewController());
}

TEST_F(ImageViewControllerTest, CancellingTheAlertKeepsThePhoto) {
  auto images = photos(2);
  open(images, 0);
  // The steps are written out because deleteShownPhoto() would confirm the alert.
  ASSERT_TRUE(driver.tapText("删除"));
  ASSERT_TRUE(driver.tapAlertButton("取消"));
  EXPECT_EQ(images->size(), 2u);
  EXPECT_EQ(title(), "第1页,共2页");
}

TEST_F(ImageViewControllerTest, AThumbnailTappedIsThePhotoDeleted) {
  auto images = photos(3);
  auto kept = *images;
  auto preview = open(images, 0);
  ASSERT_TRUE(driver.tap(preview->thumbnailStrip()->thumbnailAtIndex(1)));
  // The tap alone must move the selection from 0 to 1, since the deletion below acts on the
  // selected photo.
  EXPECT_EQ(preview->selectedIndex(), 1);
  EXPECT_EQ(title(), "第2页,共3页");
  EXPECT_EQ(preview->imageView()->image(), kept[1]);
  deleteShownPhoto();
  ASSERT_EQ(images->size(), 2u);
  EXPECT_EQ((*images)[0], kept[0]);
  // Index 1 stays selected while the photo from index 2 moves into it, so the page number remains
  // 2 and only the total drops from 3 to 2.
  EXPECT_EQ((*images)[1], kept[2]);
  EXPECT_EQ(title(), "第2页,共2页");  // the photo after it moved up
}

TEST_F(ImageViewControllerTest, SwipesPageAndStopAtTheEndsWithOnlyTheTitleReset) {
  auto images = photos(2);
  auto preview = open(images, 0);
  auto view = preview->view();
  // The steps share one preview and run in order, each starting from the index the last one left:
  // 0, 0, 1, 1, 0.
  struct Step {
    unsigned direction;
    int index;
    const char* title;
  } steps[] = {
      {kit::swipe::Right, 0, "第1页,共2页"},  // the first photo: nothing before it
      {kit::swipe::Left, 1, "第2页,共2页"},
      {kit::swipe::Left, 1, "第2页,共2页"},   // the last: nothing after it
      {kit::swipe::Right, 0, "第1页,共2页"},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(driver.swipe(view, step.direction));
    EXPECT_EQ(preview->selectedIndex(), step.index);
    EXPECT_EQ(preview->imageView()->image(), (*images)[static_cast<std::size_t>(step.index)]);
    EXPECT_EQ(title(), step.title);
  }
  EXPECT_EQ(images->size(), 2u);
}

TEST_F(ImageViewControllerTest, ASingleTapSlidesTheHeaderAndStripAwayAndBack) {
  auto preview = open(photos(2), 0);
  // Both centres are read before the first tap, as the resting positions that the offsets and the
  // return are measured against.
  const kit::Point header = preview->headerView()->center(), strip = preview->thumbnailStrip()->center();
  ASSERT_TRUE(driver.tap(preview->imageView()));
  // Moves time on by the animation's full length, so the centres are compared at the end of the
  // slide.
  driver.advance(ImageViewController::kFullScreenAnimation);
  EXPECT_TRUE(preview->isFullScreen());
  EXPECT_TRUE(preview->prefersStatusBarHidden());
  // The header spans 0 to 40, so moving up 60 puts it at -60 to -20, clear of the screen. The
  // strip needs only its own height of 40, going from 528 to 568, the bottom edge.
  EXPECT_EQ(preview->headerView()->center(), (kit::Point{header.x, header.y - 60}));
  EXPECT_EQ(preview->thumbnailStrip()->center(), (kit::Point{strip.x, strip.y + 40}));
  ASSERT_TRUE(driver.tap(preview->imageView()));
  driver.advance(ImageViewController::kFullScreenAnimation);
  EXPECT_FALSE(preview->isFullScreen());
  EXPECT_EQ(preview->headerView()->center(), header);
  EXPECT_EQ(preview->thumbnailStrip()->center(), strip);
}

TEST_F(ImageViewControllerTest, TheBackButtonShowsTheStatusBarAndCloses) {
  open(photos(1), 0);
  ASSERT_TRUE(driver.tapText("返回"));
  kit::ViewController::finishPendingTransitions();
  EXPECT_FALSE(root->presentedViewController());
  EXPECT_FALSE(kit::Application::shared().isStatusBarHidden());
}

TEST_F(ImageViewControllerTest, PhotosAreFittedToTheScreenInBothOrientations) {
  // Worked through, 1000 by 500 shrinks to 320 by 160 and is centred at (568 - 160) / 2 = 204. A
  // 500 by 1000 photo would be 640 high at full width, so it is cut to 568. In landscape, 1136 by
  // 320 halves to 568 by 160, leaving 80 above and below.
  struct Case {
    kit::InterfaceOrientation orientation;
    kit::Size photo;
    kit::Rect frame;
  } cases[] = {
      // Portrait, 320 × 568: a small photo keeps its size, centred.
      {kit::InterfaceOrientation::Portrait, {100, 50}, kit::Rect(110, 259, 100, 50)},
      // Wide: the screen's width, the height in proportion.
      {kit::InterfaceOrientation::Portrait, {1000, 500}, kit::Rect(0, 204, 320, 160)},
      // Tall: the width, and the height cut to the screen's.
      {kit::InterfaceOrientation::Portrait, {500, 1000}, kit::Rect(0, 0, 320, 568)},
      // Landscape, 568 × 320: the same rule with the sides exchanged.
      {kit::InterfaceOrientation::LandscapeLeft, {100, 50}, kit::Rect(234, 135, 100, 50)},
      {kit::InterfaceOrientation::LandscapeRight, {1136, 320}, kit::Rect(0, 80, 568, 160)},
      {kit::InterfaceOrientation::LandscapeLeft, {500, 1000}, kit::Rect(0, 0, 568, 320)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.photo.width) + " x " + std::to_string(c.photo.height));
    // The orientation belongs to the shared application and outlasts a case, so each one goes back
    // to portrait before opening its preview.
    kit::Application::shared().setStatusBarOrientation(kit::InterfaceOrientation::Portrait);
    auto images = std::make_shared<PickedImages>(PickedImages{kit::Image::blank(c.photo)});
    auto preview = open(images, 0);
    kit::Application::shared().setStatusBarOrientation(c.orientation);
    // The callback is called by hand, after the new orientation is set; its argument is the
    // orientation being left.
    preview->didRotateFromInterfaceOrientation(kit::InterfaceOrientation::Portrait);
    EXPECT_EQ(preview->imageView()->frame(), c.frame);
    EXPECT_EQ(preview->imageView()->image(), (*images)[0]);
    // Closes this preview so that the next case presents from a free root.
    ASSERT_TRUE(driver.tapText("返回"));
    kit::ViewController::finishPendingTransitions();
    EXPECT_FALSE(root->presentedViewController());
  }
}

}  // namespace
}  // namespace hl
