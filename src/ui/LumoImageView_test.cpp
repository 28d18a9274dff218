/*
 * Checks the image views against a local picture server, with the tests themselves driving the
 * main run loop. Loading tests set an address, run the loop until a delegate or the shown image
 * changes, and then compare images, server hits and observer counts. Animation tests advance the
 * loop by the animation's length and look at the state before and after. The adjust-type tests
 * mostly use local images, which take effect within the call, and the geometry tests call static
 * functions without a view. Views are held by shared_ptr because loading needs a weak reference to
 * them.
 */
#include "ui/LumoImageView.h"

#include <gtest/gtest.h>

#include <numbers>

#include "kit/foundation/RunLoop.h"
#include "kit/testing/UIDriver.h"
#include "kit/image/ImageCache.h"
#include "kit/image/ImageDownloadCache.h"
#include "kit/image/ImageOps.h"
#include "kit/image/Images.h"
#include "kit/image/TestPictureServer.h"
#include "kit/image/TestPictures.h"
#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/Application.h"
#include "kit/ui/LayerAnimation.h"
#include "kit/ui/Window.h"
#include "ui/LumoImageViewEx.h"

namespace hl {
namespace {

using kit::image::testing::jpegOf;
using kit::image::testing::near;
using kit::image::testing::quarters;

// Keeps what the view reported so that run loop conditions can poll it. Errors are copied, since
// the callback only lends a reference.
struct RecordingDelegate : LumoImageViewDelegate {
  int loaded = 0;
  std::vector<kit::net::Error> failures;
  void imageViewLoadedImage(LumoImageView&) override { ++loaded; }
  void imageViewFailedToLoadImage(LumoImageView&, const kit::net::Error& error) override { failures.push_back(error); }
};

class LumoImageViewTest : public ::testing::Test {
 protected:
  // The run loop and the image cache are shared by the whole process. A picture left from an
  // earlier test would be shown at once and spoil the checks on placeholders and server hits.
  void SetUp() override {
    kit::RunLoop::main().reset();
    kit::image::ImageCache::shared().clearAll();
    server.serve("/a.jpg", jpegOf(64, 48));
    // Only the first 500 bytes of a JPEG: the request itself is answered, but the picture is
    // incomplete. This gives a failure of a different kind from an address that is not served.
    server.serve("/cut.jpg", jpegOf(300, 200).substr(0, 500));
  }
  // Undoes the shared window and animation state, so that tests counting running animations start
  // from zero.
  void TearDown() override {
    kit::Application::shared().reset();
    kit::View::resetAnimations();
  }
  static bool runUntil(const std::function<bool()>& condition) { return kit::RunLoop::main().runUntil(condition); }
  // The quarters differ in colour, which lets a test tell from a few pixels which part of the
  // picture was kept.
  static kit::ImagePtr picture(int w, int h) { return kit::image::makeImage(quarters(w, h)); }

  kit::image::testing::TestPictureServer server;
};

// --- Creation -------------------------------------------------------------------------------

TEST_F(LumoImageViewTest, EveryCreationAppliesTheDefaults) {
  auto placeholder = picture(30, 20);
  auto delegate = std::make_shared<RecordingDelegate>();
  // One view from each constructor, since each has its own path to the defaults. The last also
  // shows that its own placeholder and delegate are applied after them.
  std::vector<std::shared_ptr<LumoImageView>> views{std::make_shared<LumoImageView>(),
                                                    std::make_shared<LumoImageView>(kit::Rect(0, 0, 50, 50)),
                                                    std::make_shared<LumoImageView>(placeholder, delegate)};
  for (const auto& view : views) {
    EXPECT_EQ(view->cacheType(), 2);
    EXPECT_EQ(view->nameSpace(), "LumoImage");
    EXPECT_EQ(view->cacheAge(), 604800.0);
    EXPECT_TRUE(view->shouldAdjustPlaceholder());
    EXPECT_EQ(view->hasAnimateType(), 0);
    EXPECT_FALSE(view->isRoundCorner());
    EXPECT_FALSE(view->isAddedObserver());
    EXPECT_EQ(view->cropType(), 0);
    EXPECT_TRUE(view->defaultSizes().empty());
    EXPECT_TRUE(view->imageURL().empty());
  }
  EXPECT_EQ(views[0]->placeholderImage()->name(), LumoImageView::kDefaultPlaceholderName);
  // Compared by pointer: the view holds the very object it was given, not the default that
  // commonSetUp assigned first.
  EXPECT_EQ(views[2]->placeholderImage(), placeholder);
  EXPECT_EQ(views[2]->delegate(), delegate);
  EXPECT_EQ(views[2]->frame().size, (kit::Size{30, 20}));  // sized to the image
  EXPECT_EQ(views[1]->loaderAttributes(),
            (kit::Json{{"cacheType", 2u}, {"nameSpace", "LumoImage"}, {"cacheAge", 604800.0}}));
  // The kinds of the numbers are checked separately from their values, because loaderAttributes
  // casts the cache type to unsigned and leaves the age a double.
  EXPECT_TRUE(views[1]->loaderAttributes()["cacheType"].is_number_unsigned());
  EXPECT_TRUE(views[1]->loaderAttributes()["cacheAge"].is_number_float());
}

// --- The image loader over loopback ---------------------------------------------------------------

TEST_F(LumoImageViewTest, APictureLoadsWithThePlaceholderFirstAndASecondViewHitsTheCache) {
  auto delegate = std::make_shared<RecordingDelegate>();
  auto view = std::make_shared<LumoImageView>(kit::Rect(0, 0, 80, 60));
  // Set before the address, because a picture already in memory is reported inside setImageURL
  // itself, as the second view below relies on.
  view->setDelegate(delegate);
  view->setImageURL(server.url("/a.jpg"));
  // The placeholder, fitted to the view, while the picture is on its way.
  EXPECT_EQ(view->image(), view->fittedPlaceholder());
  ASSERT_TRUE(runUntil([&] { return delegate->loaded == 1; }));
  ASSERT_TRUE(view->image());
  EXPECT_EQ(view->image()->size(), (kit::Size{64, 48}));

  auto second = std::make_shared<LumoImageView>(kit::Rect(0, 0, 80, 60));
  auto secondDelegate = std::make_shared<RecordingDelegate>();
  second->setDelegate(secondDelegate);
  second->setImageURL(server.url("/a.jpg"));
  // The same image object, not merely an equal one. No run loop turn lies between setting the
  // address and this check, so the picture can't have come through a callback.
  EXPECT_EQ(second->image(), view->image());  // shown at once, from memory
  EXPECT_EQ(secondDelegate->loaded, 1);
  // Still one request after two views, which shows the second was served without the server.
  EXPECT_EQ(server.hits("/a.jpg"), 1);
}

TEST_F(LumoImageViewTest, SettingTheSameUrlAgainChangesNothing) {
  auto delegate = std::make_shared<RecordingDelegate>();
  auto view = std::make_shared<LumoImageView>(kit::Rect(0, 0, 80, 60));
  view->setDelegate(delegate);
  view->setImageURL(server.url("/a.jpg"));
  ASSERT_TRUE(runUntil([&] { return delegate->loaded == 1; }));
  // The image and the redraw count are noted after the load has finished, so any later change can
  // only come from setting the address again.
  kit::ImagePtr shown = view->image();
  int redraws = view->displayRequests();
  view->setImageURL(server.url("/a.jpg"));
  EXPECT_EQ(view->image(), shown);
  EXPECT_EQ(view->displayRequests(), redraws);
  EXPECT_EQ(delegate->loaded, 1);
  // No URL: the placeholder again.
  view->setImageURL("");
  EXPECT_EQ(view->image(), view->fittedPlaceholder());
  EXPECT_TRUE(view->imageURL().empty());
}

// A reused row: a new view given no address, or a view that showed another picture (or
// another placeholder) and is given no address again, shows its current placeholder.
TEST_F(LumoImageViewTest, NoAddressShowsTheCurrentPlaceholder) {
  auto view = std::make_shared<LumoImageView>(kit::Rect(0, 0, 40, 40));
  auto head = kit::image::makeImage(kit::Bitmap::filled(20, 20, {200, 0, 0, 255}));
  auto groupHead = kit::image::makeImage(kit::Bitmap::filled(20, 20, {0, 0, 200, 255}));
  view->setPlaceholderImage(head);
  // The address was empty from the start, so this takes the branch for a repeated address, which
  // for an empty one still shows the placeholder.
  view->setImageURL("");
  ASSERT_TRUE(view->image());
  EXPECT_EQ(view->image(), view->fittedPlaceholder());
  // The 40 × 40 view gives an 80 × 80 canvas, with the 20-point placeholder drawn as a 40-point
  // square from 20 to 60. Pixel 40, 40 is its middle.
  EXPECT_EQ(view->image()->bitmap()->pixel(40, 40), (kit::Rgba{200, 0, 0, 255}));

  view->setImage(picture(10, 10));  // a fixed row's own picture
  // Changing the placeholder also discards the fitted red copy; without that the last check would
  // still find red.
  view->setPlaceholderImage(groupHead);
  view->setImageURL("");
  EXPECT_EQ(view->image()->bitmap()->pixel(40, 40), (kit::Rgba{0, 0, 200, 255}));
}

// A fresh view and delegate for each path keep the counts apart. The first address is not served
// at all, the second delivers a shortened file; both must end in the failure callback with the
// fitted placeholder still shown.
TEST_F(LumoImageViewTest, AFailedLoadKeepsThePlaceholderAndTellsTheDelegate) {
  for (const char* path : {"/missing.jpg", "/cut.jpg"}) {
    SCOPED_TRACE(path);
    auto delegate = std::make_shared<RecordingDelegate>();
    auto view = std::make_shared<LumoImageView>(kit::Rect(0, 0, 40, 40));
    view->setDelegate(delegate);
    view->setImageURL(server.url(path));
    ASSERT_TRUE(runUntil([&] { return !delegate->failures.empty(); }));
    EXPECT_EQ(view->image(), view->fittedPlaceholder());
    EXPECT_EQ(delegate->loaded, 0);
  }
}

TEST_F(LumoImageViewTest, ALoadForAUrlNoLongerShownIsIgnored) {
  server.serve("/b.jpg", jpegOf(10, 10));
  auto delegate = std::make_shared<RecordingDelegate>();
  auto view = std::make_shared<LumoImageView>(kit::Rect(0, 0, 40, 40));
  view->setDelegate(delegate);
  view->setImageURL(server.url("/a.jpg"));
  // Replaces the first address before the run loop has turned, so the first load has had no chance
  // to report.
  view->setImageURL(server.url("/b.jpg"));
  ASSERT_TRUE(runUntil([&] { return delegate->loaded == 1; }));
  // The condition is never true, so the loop runs for the full 0.2 seconds. A late report for the
  // first address would raise the count in that time.
  kit::RunLoop::main().runUntil([] { return false; }, 0.2);
  EXPECT_EQ(delegate->loaded, 1);
  EXPECT_EQ(view->image()->size(), (kit::Size{10, 10}));
  // Notifications for another URL change nothing.
  view->imageLoaderDidLoad({server.url("/a.jpg"), picture(5, 5), std::nullopt});
  // The notification above was made by hand with a 5 × 5 picture for the old address. The size
  // staying 10 × 10 shows that the address check stopped it.
  EXPECT_EQ(view->image()->size(), (kit::Size{10, 10}));
}

TEST_F(LumoImageViewTest, ADiskHitIsShownAsItComes) {
  auto first = std::make_shared<LumoImageView>(kit::Rect(0, 0, 40, 40));
  auto delegate = std::make_shared<RecordingDelegate>();
  first->setDelegate(delegate);
  first->setImageURL(server.url("/a.jpg"));
  ASSERT_TRUE(runUntil([&] { return delegate->loaded == 1; }));
  // The picture has to be on disk before memory is cleared, otherwise the second view might find
  // it in neither place and ask the server again.
  kit::image::ImagePipeline::shared().waitForDisk();
  kit::image::ImageCache::shared().clearMemory();
  // The tappable view is used because its spinner reveals that the load had to wait, which a hit
  // in memory would not cause.
  auto second = std::make_shared<LumoImageViewEx>(kit::Rect(0, 0, 40, 40));
  second->setImageURL(server.url("/a.jpg"));
  EXPECT_TRUE(second->activityView()->isAnimating());
  ASSERT_TRUE(runUntil([&] { return second->image() && second->image()->size() == kit::Size{64, 48}; }));
  EXPECT_FALSE(second->activityView()->isAnimating());
  // The only request is the first view's, so the second picture came from disk.
  EXPECT_EQ(server.hits("/a.jpg"), 1);
}

TEST_F(LumoImageViewTest, ASpinnerTurnsWhileTheTappableViewLoads) {
  auto view = std::make_shared<LumoImageViewEx>(kit::Rect(0, 0, 100, 80));
  EXPECT_TRUE(view->isUserInteractionEnabled());
  // An address that fails is enough here: the spinner has to stop on failure just as on success.
  view->setImageURL(server.url("/missing.jpg"));
  auto spinner = view->activityView();
  // Centred by activityView(): 100 / 2 - 10 = 40 and 80 / 2 - 10 = 30.
  EXPECT_EQ(spinner->frame(), kit::Rect(40, 30, 20, 20));
  EXPECT_EQ(spinner->style(), kit::ActivityIndicatorStyle::Gray);
  EXPECT_TRUE(spinner->isAnimating());
  EXPECT_EQ(spinner->superviewPtr(), view.get());
  ASSERT_TRUE(runUntil([&] { return !spinner->isAnimating(); }));
  // Follows from setHidesWhenStopped; the view never hides the spinner itself.
  EXPECT_TRUE(spinner->isHidden());
}

TEST_F(LumoImageViewTest, ViewsThatGoAwayAreNoLongerObserved) {
  std::string url = server.url("/a.jpg");
  {
    // The only owner of the view, so the closing brace runs its destructor, which removes the
    // observation. The loader holding the view strongly would leave the count at 1.
    auto view = std::make_shared<LumoImageView>(kit::Rect(0, 0, 40, 40));
    view->setImageURL(url);
    EXPECT_EQ(kit::image::ImageLoader::sharedImageLoader().observerCount(url), 1u);
  }
  EXPECT_EQ(kit::image::ImageLoader::sharedImageLoader().observerCount(url), 0u);
  auto cancelled = std::make_shared<LumoImageView>(kit::Rect(0, 0, 40, 40));
  auto delegate = std::make_shared<RecordingDelegate>();
  cancelled->setDelegate(delegate);
  cancelled->setImageURL(url);
  // Unlike the view above, this one stays alive, so the observation can only have gone through
  // cancelImageLoad. The wait that follows gives a report the time to arrive if one were still
  // due.
  cancelled->cancelImageLoad();
  EXPECT_EQ(kit::image::ImageLoader::sharedImageLoader().observerCount(url), 0u);
  kit::RunLoop::main().runUntil([] { return false; }, 0.3);
  EXPECT_EQ(delegate->loaded, 0);
}

// --- Taps on the tappable view ---------------------------------------------------------------

struct TapCounter : LumoImageViewExDelegate {
  int taps = 0;
  void imageExViewDidOk(LumoImageViewEx&) override { ++taps; }
};

// The edges themselves do not count: in a 100 × 50 view a touch ending at x = 0 or x = 100 is
// outside, while 0.5 and 99.5 are inside.
TEST_F(LumoImageViewTest, OnlyATouchEndingStrictlyInsideCounts) {
  auto window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
  window->makeKeyAndVisible();
  auto view = std::make_shared<LumoImageViewEx>(kit::Rect(10, 20, 100, 50));
  window->addSubview(view);
  auto counter = std::make_shared<TapCounter>();
  view->setExDelegate(counter);
  struct Case {
    kit::Point at;  // in the view
    bool counts;
  } cases[] = {{{50, 25}, true},  {{0, 25}, false},   {{50, 0}, false},   {{100, 25}, false},
               {{50, 50}, false}, {{0.5, 0.5}, true}, {{99.5, 49.5}, true}, {{-3, 25}, false}};
  kit::UIDriver driver(window);
  for (const auto& c : cases) {
    // The counter runs on through all cases, so each one compares against its value just before
    // the touch.
    int before = counter->taps;
    // The finger goes down in the middle of the view and lifts at the case's point.
    ASSERT_TRUE(driver.dragAt({{60, 45}, {c.at.x + 10, c.at.y + 20}}));
    EXPECT_EQ(counter->taps - before, c.counts ? 1 : 0) << c.at.x << ", " << c.at.y;
  }
  // A real tap through the window.
  int before = counter->taps;
  EXPECT_TRUE(window->sendTap({60, 45}));
  EXPECT_EQ(counter->taps, before + 1);
}

// --- Showing ------------------------------------------------------------------------------------

TEST_F(LumoImageViewTest, ThePlaceholderIsFittedToTheViewUntilItsSizeChanges) {
  auto view = std::make_shared<LumoImageView>(kit::Rect(0, 0, 100, 50));
  auto placeholder = kit::image::makeImage(kit::Bitmap::filled(60, 60, {10, 20, 30, 255}));
  view->setPlaceholderImage(placeholder);
  view->setImage(placeholder);
  kit::ImagePtr fitted = view->image();
  ASSERT_TRUE(fitted);
  EXPECT_EQ(fitted->size(), (kit::Size{200, 100}));
  // A centred square of min(2 × 50, 2 × 60) = 100 points.
  kit::BitmapPtr pixels = fitted->bitmap();
  // The square covers x from 50 to 150. The samples lie a pixel or so to either side of its edges,
  // transparent outside and coloured inside.
  EXPECT_EQ(pixels->pixel(49, 50).a, 0);
  EXPECT_EQ(pixels->pixel(51, 50), (kit::Rgba{10, 20, 30, 255}));
  EXPECT_EQ(pixels->pixel(148, 99), (kit::Rgba{10, 20, 30, 255}));
  EXPECT_EQ(pixels->pixel(151, 50).a, 0);

  view->setFrame(kit::Rect(30, 40, 100, 50));  // moved only
  // The same object as before, so a move did not cause the placeholder to be drawn again.
  EXPECT_EQ(view->fittedPlaceholder(), fitted);
  view->setFrame(kit::Rect(30, 40, 40, 50));
  kit::ImagePtr refitted = view->fittedPlaceholder();
  EXPECT_NE(refitted, fitted);
  // Twice the new 40 × 50 view. Only the width changed, which is enough for setFrame to drop the
  // old copy.
  EXPECT_EQ(refitted->size(), (kit::Size{80, 100}));

  // With fitting off, setImage passes the placeholder through, so the very same object is shown.
  view->setShouldAdjustPlaceholder(false);
  view->setImage(placeholder);
  EXPECT_EQ(view->image(), placeholder);
  // Any other image is shown as it is.
  auto other = picture(10, 10);
  view->setImage(other);
  EXPECT_EQ(view->image(), other);
}

TEST_F(LumoImageViewTest, RoundCornersRoundEveryShownImage) {
  auto view = std::make_shared<LumoImageView>(kit::Rect(0, 0, 40, 40));
  view->setIsRoundCorner(true);
  view->setImageCornerRadis(10);
  view->setImage(kit::image::makeImage(kit::Bitmap::filled(40, 40, {200, 0, 0, 255})));
  kit::BitmapPtr shown = view->image()->bitmap();
  // The corner pixel lies outside the arc of radius 10 and was clipped away, while the centre
  // keeps its colour. The image has scale 1 here, so points and pixels agree.
  EXPECT_EQ(shown->pixel(0, 0).a, 0);
  EXPECT_EQ(shown->pixel(20, 20), (kit::Rgba{200, 0, 0, 255}));
  EXPECT_EQ(view->image()->size(), (kit::Size{40, 40}));
}

TEST_F(LumoImageViewTest, TheGrowAnimationEndsOnTheFrame) {
  auto view = std::make_shared<LumoImageView>(kit::Rect(10, 10, 80, 60));
  view->setHasAnimateType(1);
  view->setImageURL(server.url("/a.jpg"));
  // The picture and the animation are set in the same loader callback, so once the loop returns
  // with the new picture the animation has been started too.
  ASSERT_TRUE(runUntil([&] { return view->image() && view->image()->size() == kit::Size{64, 48}; }));
  // The frame already has its final value while the animation still counts as running: the
  // animated block has been applied, and only the visible growth takes time.
  EXPECT_EQ(view->frame(), kit::Rect(10, 10, 80, 60));
  EXPECT_EQ(kit::View::runningAnimations(), 1);
  kit::RunLoop::main().advance(0.4);
  EXPECT_EQ(kit::View::runningAnimations(), 0);
}

TEST_F(LumoImageViewTest, TheFlipTurnsTheSuperviewOverWithItsFirstTwoSubviewsExchanged) {
  auto card = std::make_shared<kit::View>(kit::Rect(0, 0, 80, 60));
  auto back = std::make_shared<kit::View>(kit::Rect(0, 0, 80, 60));
  auto view = std::make_shared<LumoImageView>(kit::Rect(0, 0, 80, 60));
  // The order matters: the other side is subview 0 and the picture view subview 1, the two places
  // the flip exchanges.
  card->addSubview(back);
  card->addSubview(view);
  view->setHasAnimateType(2);
  view->setImageURL(server.url("/a.jpg"));
  ASSERT_TRUE(runUntil([&] { return view->image() && view->image()->size() == kit::Size{64, 48}; }));
  // The picture comes to the back, the other side to the front.
  ASSERT_EQ(card->subviews().size(), 2u);
  // Already exchanged at the start of the flip, not at its end, as the animation is still running
  // further down.
  EXPECT_EQ(card->subviews()[0], view);
  EXPECT_EQ(card->subviews()[1], back);
  ASSERT_NE(kit::layerAnimationForKey(*card, kit::kTransitionAnimationKey), nullptr);
  EXPECT_EQ(kit::layerAnimationForKey(*card, kit::kTransitionAnimationKey)->duration, 0.4);
  // A horizontal factor of -1 is a mirror image, the card seen from behind. After 0.4 seconds the
  // transform is the identity again.
  EXPECT_NEAR(kit::presentationTransform(*card).a, -1, 1e-9);  // seen from behind first
  EXPECT_EQ(kit::View::runningAnimations(), 1);
  kit::RunLoop::main().advance(0.4);
  EXPECT_EQ(kit::View::runningAnimations(), 0);
  EXPECT_TRUE(kit::presentationTransform(*card).isIdentity());
  EXPECT_EQ(view->frame(), kit::Rect(0, 0, 80, 60));
}

TEST_F(LumoImageViewTest, TheTurnGrowsFromAThirdAndTurnsBackOnTheLayerOnce) {
  auto view = std::make_shared<LumoImageView>(kit::Rect(10, 10, 80, 60));
  view->setHasAnimateType(3);
  view->setImageURL(server.url("/a.jpg"));
  ASSERT_TRUE(runUntil([&] { return view->image() && view->image()->size() == kit::Size{64, 48}; }));
  // Looked up by the literal key, so renaming the constant in the view's code has to be matched
  // here.
  const kit::LayerAnimation* group = kit::layerAnimationForKey(*view, "ANimiad");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->duration, 0.4);
  EXPECT_EQ(group->timing, kit::TimingFunction::EaseIn);
  // Equal to the single duration because the group plays once.
  EXPECT_EQ(group->totalDuration(), 0.4);
  ASSERT_EQ(group->animations.size(), 2u);
  EXPECT_EQ(group->animations[0].fromScale, 0.3);
  EXPECT_EQ(group->animations[0].toScale, 1.0);
  const kit::Rotation3D from = group->animations[1].fromRotation;
  EXPECT_NEAR(from.angle, 150 * std::numbers::pi / 180, 1e-12);
  EXPECT_EQ((std::vector<double>{from.x, from.y, from.z}), (std::vector<double>{0.7, 0.3, 0.4}));
  EXPECT_EQ(group->animations[1].toRotation.angle, 0);
  // Drawn at a third of its size and turned at first; the view's frame stays.
  const kit::AffineTransform start = kit::presentationTransform(*view);
  // The expected start state is the 0.3 scale combined with the 150 degree turn flattened onto the
  // plane, built here from the same parts as the layer's animation group.
  const kit::AffineTransform turned = kit::AffineTransform::makeScale(0.3, 0.3).concat(from.flattened());
  EXPECT_NEAR(start.a, turned.a, 1e-9);
  EXPECT_NEAR(start.b, turned.b, 1e-9);
  EXPECT_NEAR(start.d, turned.d, 1e-9);
  EXPECT_EQ(view->frame(), kit::Rect(10, 10, 80, 60));
  EXPECT_EQ(kit::View::runningAnimations(), 1);
  kit::RunLoop::main().advance(0.4);
  // The finished animation is gone from the layer, and nothing of the scale or turn remains on the
  // view.
  EXPECT_EQ(kit::layerAnimationForKey(*view, "ANimiad"), nullptr);
  EXPECT_TRUE(kit::presentationTransform(*view).isIdentity());
  EXPECT_EQ(kit::View::runningAnimations(), 0);
}

// --- Adjust types -----------------------------------------------------------------------------

TEST(LumoImageViewGeometry, CropToFillRegion) {
  // The cases cover both ways of cutting. 400 × 100 in a square would need a height of 400, so the
  // width is cut to 100, starting at (400 - 100) / 2 = 150. 101 × 300 keeps its width and starts
  // at (300 - 101) / 2 = 99.5, so an offset may be half a point.
  struct Case {
    int w, h;
    kit::Size bounds;
    kit::Rect region;
  } cases[] = {
      {400, 100, {100, 100}, {150, 0, 100, 100}},
      {100, 400, {100, 100}, {0, 150, 100, 100}},
      {300, 200, {100, 50}, {0, 25, 300, 150}},
      {300, 200, {50, 100}, {(300 - 100) / 2.0, 0, 100, 200}},
      {101, 300, {100, 100}, {0, 99.5, 101, 101}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LumoImageView::cropToFillRegion(c.w, c.h, c.bounds), c.region) << c.w << "x" << c.h;
  }
}

TEST(LumoImageViewGeometry, FittingNeverEnlarges) {
  // 60 × 40 stays as it is inside 100 × 100. 300 × 150 in 100 × 80 needs both steps, 160 × 80 and
  // then 100 × 50, while the others are limited by one side or fit exactly.
  struct Case {
    kit::Size size, bounds, fitted;
  } cases[] = {
      {{60, 40}, {100, 100}, {60, 40}},   {{200, 100}, {100, 100}, {100, 50}},
      {{50, 200}, {100, 100}, {25, 100}}, {{300, 150}, {100, 80}, {100, 50}},
      {{100, 100}, {100, 100}, {100, 100}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LumoImageView::sizeFittedWithoutEnlarging(c.size, c.bounds), c.fitted) << c.size.width;
  }
}

class AdjustTypeTest : public LumoImageViewTest {
 protected:
  // Made anew for each test. The origin is not zero, so a frame computed without the old position
  // would be noticed.
  std::shared_ptr<LumoImageView> view = std::make_shared<LumoImageView>(kit::Rect(10, 20, 100, 100));
};

TEST_F(AdjustTypeTest, CropToFillCutsTheCentreOfLargePictures) {
  struct Case {
    int w, h;
    kit::Size shown;
    kit::ContentMode mode;
  } cases[] = {
      {400, 100, {100, 100}, kit::ContentMode::ScaleToFill},
      {100, 400, {100, 100}, kit::ContentMode::ScaleToFill},
      {300, 150, {150, 150}, kit::ContentMode::ScaleToFill},
      {50, 40, {50, 40}, kit::ContentMode::ScaleAspectFit},  // small: whole
      {100, 100, {100, 100}, kit::ContentMode::ScaleAspectFit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    // A null default records 0 × 0, which none of these pictures matches, so each is taken as the
    // real one. The local path finishes inside the call and needs no run loop. One view serves all
    // cases because each call turns the watch on again.
    view->setImageForAllSDKWithLocalImage(picture(c.w, c.h), nullptr, 0);
    EXPECT_FALSE(view->isAddedObserver());
    ASSERT_TRUE(view->image());
    // The cut picture keeps its own resolution: 300 × 150 becomes its middle 150 × 150 and is not
    // reduced to the 100 × 100 view.
    EXPECT_EQ(view->image()->size(), c.shown);
    EXPECT_EQ(view->contentMode(), c.mode);
    EXPECT_EQ(view->frame(), kit::Rect(10, 20, 100, 100));
  }
  // What was cut is the middle: a 400 × 100 picture's centre holds the red and
  // green quarters' meeting line.
  view->setImageForAllSDKWithLocalImage(picture(400, 100), nullptr, 0);
  kit::BitmapPtr cut = view->image()->bitmap();
  // The cut runs from x = 150 to 250, so its pixel 25 is column 175 of the original, left of the
  // colour border at 200, and its pixel 75 is column 225, right of it.
  EXPECT_TRUE(near(cut->pixel(25, 25), {255, 0, 0, 255}, 2));
  EXPECT_TRUE(near(cut->pixel(75, 25), {0, 255, 0, 255}, 2));
  EXPECT_TRUE(near(cut->pixel(25, 75), {0, 0, 255, 255}, 2));
}

TEST_F(AdjustTypeTest, DefaultImagesAtOneTwoOrThreeTimesTheirSizeAreNotThePicture) {
  auto defaultImage = picture(40, 30);
  // The default doubles as the local image, so its size is on record when it is shown, and the
  // watch stays on.
  view->setImageForAllSDKWithLocalImage(defaultImage, defaultImage, 0);
  EXPECT_EQ(view->defaultSizes(), (kit::Json::array({{{"Width", 40.0}, {"Height", 30.0}}})));
  for (auto [w, h] : {std::pair{40, 30}, {80, 60}, {120, 90}}) {
    view->setImage(picture(w, h));
    EXPECT_TRUE(view->isAddedObserver()) << w;  // still waiting
    // Shown uncut, even 120 × 90, which is wider than the view: a size taken for the default
    // returns before any cropping.
    EXPECT_EQ(view->image()->size(), (kit::Size{static_cast<double>(w), static_cast<double>(h)}));
  }
  view->setImage(nullptr);  // no image: ignored
  EXPECT_TRUE(view->isAddedObserver());
  view->setImage(picture(160, 120));  // four times: a real picture
  EXPECT_FALSE(view->isAddedObserver());
  // A 160 × 120 picture in a square view would need a height of 160, so its width is cut to 120
  // instead.
  EXPECT_EQ(view->image()->size(), (kit::Size{120, 120}));

  // The same default size is registered once; no default image registers 0 × 0.
  view->setImageForAllSDKWithLocalImage(picture(10, 10), defaultImage, 0);
  view->setImageForAllSDKWithLocalImage(picture(10, 10), nullptr, 0);
  // Two records after three calls: the repeated 40 × 30 was found in the list, and the null
  // default added its own.
  EXPECT_EQ(view->defaultSizes().size(), 2u);
  EXPECT_EQ(view->defaultSizes()[1], (kit::Json{{"Width", 0.0}, {"Height", 0.0}}));
}

TEST_F(AdjustTypeTest, OtherTypesFitTheViewToThePicture) {
  struct Case {
    int w, h;
    kit::Rect frame;
  } cases[] = {
      {200, 100, {10, 20, 100, 50}},
      {50, 200, {47.5, 20, 25, 100}},
      {60, 40, {30, 20, 60, 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    // The previous case left the frame shrunk to its picture. Without this reset, 50 × 200 would
    // be fitted into 100 × 50 instead of 100 × 100.
    view->setFrame(kit::Rect(10, 20, 100, 100));
    auto image = picture(c.w, c.h);
    view->setImageForAllSDKWithLocalImage(image, nullptr, 1);
    EXPECT_EQ(view->cropType(), 1);
    // 200 × 100 is halved to 100 × 50 with x unchanged. 60 × 40 is not enlarged and moves in by
    // (100 - 60) / 2 = 20 on the left. The top stays at 20 throughout.
    EXPECT_EQ(view->frame(), c.frame);
    EXPECT_EQ(view->image(), image);  // not replaced
    EXPECT_FALSE(view->isAddedObserver());
  }
}

TEST_F(AdjustTypeTest, ThroughTheDownloadCacheTheDefaultComesFirst) {
  server.serve("/wide.jpg", *kit::image::encodeJPEG(*quarters(400, 100), 0.9));
  auto defaultImage = picture(40, 30);
  view->setImageForAllSDK(server.url("/wide.jpg"), defaultImage, 0);
  EXPECT_EQ(view->image(), defaultImage);
  EXPECT_TRUE(view->isAddedObserver());
  // The watch going off is the signal to wait for: it happens only once a picture other than the
  // default has been adjusted.
  ASSERT_TRUE(runUntil([&] { return !view->isAddedObserver(); }));
  EXPECT_EQ(view->image()->size(), (kit::Size{100, 100}));

  // A failure keeps the default and the view keeps waiting.
  auto other = std::make_shared<LumoImageView>(kit::Rect(0, 0, 50, 50));
  other->setImageForAllSDK(server.url("/missing.jpg"), defaultImage, 0);
  kit::RunLoop::main().runUntil([] { return false; }, 0.3);
  EXPECT_EQ(other->image(), defaultImage);
  // Only the default has been shown, and its size is on record, so nothing has ended the watch.
  EXPECT_TRUE(other->isAddedObserver());
}

TEST_F(AdjustTypeTest, PlainDownloadCacheLoads) {
  auto defaultImage = picture(8, 8);
  auto plain = std::make_shared<LumoImageView>(kit::Rect(0, 0, 50, 50));
  plain->setImageForAllSDK(server.url("/a.jpg"), defaultImage);
  EXPECT_EQ(plain->image(), defaultImage);
  ASSERT_TRUE(runUntil([&] { return plain->image() != defaultImage; }));
  // Without an adjust type the picture is kept whole, though it is wider than the 50 × 50 view.
  EXPECT_EQ(plain->image()->size(), (kit::Size{64, 48}));
  auto none = std::make_shared<LumoImageView>(kit::Rect(0, 0, 50, 50));
  none->setImageForAllSDK(server.url("/a.jpg"));
  EXPECT_EQ(none->image()->size(), (kit::Size{64, 48}));  // from memory, at once
  // The overload without an adjust type never calls prepareAdjustType, so no watch was started.
  EXPECT_FALSE(plain->isAddedObserver());
}

}  // namespace
}  // namespace hl
