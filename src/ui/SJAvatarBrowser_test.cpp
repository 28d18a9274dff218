/*
 * Drives the avatar browser through a whole show and hide on a real window, moving the main run
 * loop by hand instead of waiting. Frames and alphas are checked right after each animation
 * starts, because the views already hold their end values then; only the cover's removal needs the
 * time to pass. A second, independent test covers the photo list's order and its bounds.
 */
#include "ui/SJAvatarBrowser.h"

#include <gtest/gtest.h>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Window.h"
#include "ui/MyPhotoSource.h"

namespace hl {
namespace {

TEST(SJAvatarBrowser, GrowsTheAvatarOverTheScreenAndShrinksItBackOnATap) {
  kit::RunLoop::main().reset();
  auto window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
  window->makeKeyAndVisible();
  auto holder = std::make_shared<kit::View>(kit::Rect(10, 100, 200, 200));
  window->addSubview(holder);
  auto avatar = std::make_shared<kit::ImageView>(kit::Rect(20, 30, 40, 40));
  avatar->setImage(kit::Image::blank({100, 50}));
  holder->addSubview(avatar);

  SJAvatarBrowser::showImage(avatar);
  auto cover = window->subviews().back();
  ASSERT_NE(cover, holder);
  EXPECT_EQ(cover->frame(), kit::Rect(0, 0, 320, 568));
  EXPECT_EQ(cover->alpha(), 1);
  auto copy = std::dynamic_pointer_cast<kit::ImageView>(cover->subviews().front());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->image(), avatar->image());
  // 100 × 50 scaled to 320 wide is 160 high, which centres at y = 204 on 568.
  EXPECT_EQ(copy->frame(), kit::Rect(0, (568 - 160) / 2.0, 320, 160));  // full width, its proportions

  kit::RunLoop::main().advance(SJAvatarBrowser::kDuration);
  // This point lies above the picture, which starts at y = 204, so the tap lands on the bare
  // cover.
  EXPECT_TRUE(window->sendTap({160, 20}));
  // The holder's origin (10, 100) plus the avatar's (20, 30), in window coordinates.
  EXPECT_EQ(copy->frame(), kit::Rect(30, 130, 40, 40));  // back at the avatar's place
  EXPECT_EQ(cover->alpha(), 0);
  EXPECT_EQ(cover->superviewPtr(), window.get());
  kit::RunLoop::main().advance(SJAvatarBrowser::kDuration);
  EXPECT_FALSE(cover->superviewPtr());
  kit::Application::shared().reset();
  kit::View::resetAnimations();
}

TEST(MyPhotoSource, HoldsPhotosInOrder) {
  auto image = kit::Image::blank({2, 2});
  MyPhoto full = MyPhoto::initWithImageURL("http://h/p.jpg", "caption", image);
  EXPECT_EQ(full.URL, "http://h/p.jpg");
  EXPECT_EQ(full.caption, "caption");
  EXPECT_EQ(full.image, image);
  EXPECT_FALSE(full.failed);
  EXPECT_EQ(MyPhoto::initWithImage(image).image, image);
  EXPECT_TRUE(MyPhoto::initWithImageURL("u").caption.empty());
  MyPhotoSource source({full, MyPhoto::initWithImageURL("u", "second")});
  EXPECT_EQ(source.numberOfPhotos(), 2);
  EXPECT_EQ(source.photoAtIndex(1)->caption, "second");
  // With two photos, index 2 is the first past the end; it and -1 both give null.
  EXPECT_FALSE(source.photoAtIndex(2));
  EXPECT_FALSE(source.photoAtIndex(-1));
}

}  // namespace
}  // namespace hl
