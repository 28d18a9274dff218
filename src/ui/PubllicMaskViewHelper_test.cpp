/*
 * Checks the blocking mask, the text tip and the chat tip against a live view tree, with time
 * moved by hand. The helpers return nothing, so a test calls them and then finds what they built
 * by walking the window's subviews or by asking the HUD class. Timed hides and fades run when a
 * test advances the main run loop, which makes the expected moments exact. The application, run
 * loop, animations and configuration are shared by the whole process, so the fixture puts them
 * back after each test.
 */
#include "ui/PubllicMaskViewHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "kit/foundation/Config.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Window.h"
#include "ui/FontSizeUtil.h"
#include "ui/MaskView.h"

namespace hl {
namespace {

// A key window on a 320 × 568 screen, a screen view in it, and the manual clock.
class PubllicMaskViewHelperTest : public ::testing::Test {
 protected:
  // The run loop is reset before anything is built, so no delayed call from earlier can fire into
  // this test. The window must be key because the mask and the chat tip take their target from the
  // application. The screen view is the only other subview, hence the counts of 1 once a mask has
  // gone.
  void SetUp() override {
    kit::RunLoop::main().reset();
    window = std::make_shared<kit::Window>();
    window->makeKeyAndVisible();
    // 64 + 504 = 568, so the view reaches the bottom edge of the screen.
    screenView = std::make_shared<kit::View>(kit::Rect(0, 64, 320, 504));
    window->addSubview(screenView);
  }
  // Without these resets a changed screen height, a pending hide or a running fade would carry
  // over into the next test.
  void TearDown() override {
    kit::Application::shared().reset();
    kit::RunLoop::main().reset();
    kit::View::resetAnimations();
    kit::Config::shared().reset();
  }

  // Searches direct subviews only, as hideMaskView does, and keeps their back-to-front order, so
  // masks()[0] is the oldest mask.
  std::vector<std::shared_ptr<kit::View>> masks() const {
    std::vector<std::shared_ptr<kit::View>> found;
    for (const auto& view : window->subviews()) {
      if (view->tag() == PubllicMaskViewHelper::kMaskViewTag) found.push_back(view);
    }
    return found;
  }
  // The chat tip gets no tag, so it is known by its type. With two tips up this returns the older
  // one; with none, null.
  std::shared_ptr<kit::ImageView> chatTip() const {
    for (const auto& view : window->subviews()) {
      if (auto box = std::dynamic_pointer_cast<kit::ImageView>(view)) return box;
    }
    return nullptr;
  }
  // Null when the view has no label of its own; labels deeper down are not searched.
  static std::shared_ptr<kit::Label> labelIn(const kit::View& view) {
    for (const auto& sub : view.subviews()) {
      if (auto label = std::dynamic_pointer_cast<kit::Label>(sub)) return label;
    }
    return nullptr;
  }
  void advance(double seconds) { kit::RunLoop::main().advance(seconds); }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<kit::View> screenView;
};

// --- Blocking mask ------------------------------------------------------------------------

TEST_F(PubllicMaskViewHelperTest, MaskCoversTheWindowWithSpinnerAndText) {
  PubllicMaskViewHelper::showMaskViewIn(std::string("用户身份失效,自动重新登录"));
  ASSERT_EQ(masks().size(), 1u);
  auto mask = std::dynamic_pointer_cast<MaskView>(masks()[0]);
  ASSERT_TRUE(mask);
  EXPECT_EQ(window->subviews().back(), mask);
  EXPECT_EQ(mask->frame(), kit::Rect(0, 0, 320, 568));
  // The helper sets neither colour nor alpha, so both values come from MaskView itself.
  EXPECT_EQ(mask->backgroundColor(), kit::Color::black());
  EXPECT_DOUBLE_EQ(mask->alpha(), 0.6);

  ASSERT_EQ(mask->subviews().size(), 2u);
  auto spinner = std::dynamic_pointer_cast<kit::ActivityIndicator>(mask->subviews()[0]);
  ASSERT_TRUE(spinner);
  // Centred on the screen: (320 - 40) / 2 = 140 and (568 - 40) / 2 = 264.
  EXPECT_EQ(spinner->frame(), kit::Rect(140, 264, 40, 40));
  EXPECT_EQ(spinner->style(), kit::ActivityIndicatorStyle::WhiteLarge);
  EXPECT_TRUE(spinner->isAnimating());

  auto label = labelIn(*mask);
  ASSERT_TRUE(label);
  // The text starts at the spinner's lower edge, 264 + 40 = 304, and spans the full width so that
  // centring puts it under the spinner.
  EXPECT_EQ(label->frame(), kit::Rect(0, 304, 320, 30));
  EXPECT_EQ(label->text(), "用户身份失效,自动重新登录");
  EXPECT_EQ(label->textColor(), kit::Color::whiteColor());
  EXPECT_EQ(label->font(), kit::Font::system(20));
  EXPECT_EQ(label->textAlignment(), kit::TextAlignment::Center);
  EXPECT_TRUE(label->backgroundColor().isClear());
}

// Masks stack instead of replacing one another, so each one shown needs its own hide.
TEST_F(PubllicMaskViewHelperTest, TwoMasksAreRemovedOldestFirst) {
  PubllicMaskViewHelper::showMaskViewIn(std::string("first"));
  PubllicMaskViewHelper::showMaskViewIn(std::string("second"));
  ASSERT_EQ(masks().size(), 2u);
  PubllicMaskViewHelper::hideMaskView();
  ASSERT_EQ(masks().size(), 1u);
  // The subview list runs back to front, so the walk meets "first" before "second" and stops
  // there.
  EXPECT_EQ(labelIn(*masks()[0])->text(), "second");
  PubllicMaskViewHelper::hideMaskView();
  EXPECT_TRUE(masks().empty());
  PubllicMaskViewHelper::hideMaskView();  // nothing left: does nothing
  EXPECT_EQ(window->subviews().size(), 1u);
}

TEST_F(PubllicMaskViewHelperTest, HideMaskViewLeavesOtherViewsWithTag171Alone) {
  // Only the key window's own subviews are searched.
  auto nested = std::make_shared<kit::View>(kit::Rect(0, 0, 10, 10));
  nested->setTag(PubllicMaskViewHelper::kMaskViewTag);
  screenView->addSubview(nested);
  PubllicMaskViewHelper::hideMaskView();
  EXPECT_EQ(nested->superview(), screenView);
}

TEST_F(PubllicMaskViewHelperTest, ATouchAnywhereOnTheMaskDismissesIt) {
  // The spinner covers y 264 to 304 and the text 304 to 334, so the points hit the bare mask, the
  // spinner and the label in turn. A tap on either child must dismiss the mask too.
  const kit::Point points[] = {{10, 10}, {160, 284} /* the spinner */, {160, 320} /* the text */};
  for (kit::Point point : points) {
    SCOPED_TRACE(point.y);
    PubllicMaskViewHelper::showMaskViewIn(std::string("请稍候"));
    ASSERT_EQ(masks().size(), 1u);
    EXPECT_TRUE(window->sendTap(point));
    EXPECT_TRUE(masks().empty());
    PubllicMaskViewHelper::hideMaskView();  // finds nothing
    EXPECT_EQ(window->subviews().size(), 1u);
  }
}

TEST_F(PubllicMaskViewHelperTest, MaskWithoutKeyWindowIsDropped) {
  // The fixture still holds its window, but it is no longer the key window, so masks() can show
  // that nothing was added to it. The missing text must be accepted as well.
  kit::Application::shared().reset();
  PubllicMaskViewHelper::showMaskViewIn(std::nullopt);
  PubllicMaskViewHelper::hideMaskView();
  EXPECT_TRUE(masks().empty());
}

// --- Text tip ---------------------------------------------------------------------------------

TEST_F(PubllicMaskViewHelperTest, TextTipIsATextOnlyHUDThatGoesAfterItsDuration) {
  // The type of the second argument picks the overload: a view gives the HUD tip, a double the
  // chat tip.
  PubllicMaskViewHelper::showTipViewWith(std::string("发送成功"), screenView, 1);
  auto hud = kit::ProgressHUD::HUDForView(screenView);
  ASSERT_TRUE(hud);
  EXPECT_EQ(screenView->subviews().back(), hud);
  EXPECT_EQ(hud->mode(), kit::HUDMode::Text);
  EXPECT_EQ(hud->detailsLabelText(), "发送成功");
  // At a title's size, not smaller than the rows beneath it.
  EXPECT_DOUBLE_EQ(hud->detailsLabelFont().pointSize, hud->labelFont().pointSize);
  EXPECT_GE(hud->detailsLabelFont().pointSize, 16);
  EXPECT_DOUBLE_EQ(hud->margin(), 10);
  EXPECT_DOUBLE_EQ(hud->yOffset(), 0);
  EXPECT_TRUE(hud->removeFromSuperViewOnHide());

  // The hide is due at 1 s. At 0.99 s the HUD still shows; the last 0.01 s starts the hide, and
  // the HUD's own animation time must pass before it leaves the view.
  advance(0.99);
  EXPECT_TRUE(hud->isShowing());
  advance(0.01 + kit::ProgressHUD::kAnimationDuration);
  EXPECT_FALSE(hud->superview());
  EXPECT_TRUE(screenView->subviews().empty());
}

TEST_F(PubllicMaskViewHelperTest, TextTipSitsHigherOnA480PointScreen) {
  // The helper reads the screen height on every call, so changing the setting between two tips is
  // enough. The second tip lies on top and is the one HUDForView returns.
  kit::Config::shared().set("device.screenHeight", 480);
  PubllicMaskViewHelper::showTipViewWith(std::string("a"), screenView, 1);
  EXPECT_DOUBLE_EQ(kit::ProgressHUD::HUDForView(screenView)->yOffset(), -40);
  kit::Config::shared().set("device.screenHeight", 568);
  PubllicMaskViewHelper::showTipViewWith(std::string("b"), screenView, 1);
  EXPECT_DOUBLE_EQ(kit::ProgressHUD::HUDForView(screenView)->yOffset(), 0);
}

TEST_F(PubllicMaskViewHelperTest, TwoTextTipsEachGoAfterTheirOwnDuration) {
  // The longer tip comes first so that the hides fall due in reverse order of creation; a hide
  // that took the oldest HUD would remove the wrong one after 1 s.
  PubllicMaskViewHelper::showTipViewWith(std::string("two seconds"), screenView, 2);
  PubllicMaskViewHelper::showTipViewWith(std::string("one second"), screenView, 1);
  auto huds = kit::ProgressHUD::allHUDsForView(screenView);
  ASSERT_EQ(huds.size(), 2u);
  EXPECT_EQ(huds[1]->detailsLabelText(), "one second");  // the later one on top
  advance(1.0 + kit::ProgressHUD::kAnimationDuration);
  huds = kit::ProgressHUD::allHUDsForView(screenView);
  ASSERT_EQ(huds.size(), 1u);
  EXPECT_EQ(huds[0]->detailsLabelText(), "two seconds");
  // Now 2 s plus one animation time have passed since both calls, just enough for the longer tip.
  advance(1.0);
  EXPECT_TRUE(kit::ProgressHUD::allHUDsForView(screenView).empty());
}

TEST_F(PubllicMaskViewHelperTest, ZeroDurationHidesOnTheNextPass) {
  PubllicMaskViewHelper::showTipViewWith(std::string("x"), screenView, 0);
  auto hud = kit::ProgressHUD::HUDForView(screenView);
  ASSERT_TRUE(hud);
  // Moves no time but runs what is already due. The HUD was still attached after the call, so a
  // zero duration hides through the run loop, with the usual animation.
  advance(0);
  EXPECT_TRUE(hud->isHiding());
  advance(kit::ProgressHUD::kAnimationDuration);
  EXPECT_FALSE(hud->superview());
}

TEST_F(PubllicMaskViewHelperTest, HideViewHidesTheTopmostHUDAtOnce) {
  PubllicMaskViewHelper::showTipViewWith(std::string("below"), screenView, 5);
  PubllicMaskViewHelper::showTipViewWith(std::string("above"), screenView, 5);
  // Without animation the removal shows at once, and the 5 s durations keep the timed hides out of
  // the result.
  PubllicMaskViewHelper::hideView(screenView, false);
  auto huds = kit::ProgressHUD::allHUDsForView(screenView);
  ASSERT_EQ(huds.size(), 1u);
  EXPECT_EQ(huds[0]->detailsLabelText(), "below");
  auto empty = std::make_shared<kit::View>();
  PubllicMaskViewHelper::hideView(empty, true);  // no HUD: nothing happens
  PubllicMaskViewHelper::hideView(nullptr, true);
}

TEST_F(PubllicMaskViewHelperTest, TextTipLeavesWithItsView) {
  PubllicMaskViewHelper::showTipViewWith(std::string("x"), screenView, 1);
  // A weak pointer, so that the test itself does not keep the HUD alive.
  std::weak_ptr<kit::ProgressHUD> hud = kit::ProgressHUD::HUDForView(screenView);
  screenView->removeFromSuperview();
  // The window let go of the view above and this drops the fixture's reference, so the view and
  // its HUD are freed. The pending hide must therefore not own the HUD.
  screenView.reset();
  EXPECT_TRUE(hud.expired());
  advance(2);  // the pending hide finds nothing to do
}

// --- Chat tip ---------------------------------------------------------------------------------

TEST_F(PubllicMaskViewHelperTest, ChatTipIsAGreyBoxTheSizeOfItsText) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "长";  // longer than one screen line
  PubllicMaskViewHelper::showTipViewWith(text, 300.0, 1);
  auto box = chatTip();
  ASSERT_TRUE(box);
  kit::Size size = FontSizeUtil::sizeOfString(text, kit::Font::system(16), 320);
  // The wrapped text takes the full 320 points and two lines, with the height rounded up to a
  // whole point.
  EXPECT_EQ(size, (kit::Size{320, std::ceil(2 * kit::lineHeight(kit::Font::system(16)))}));
  EXPECT_EQ(box->frame(), kit::Rect((320 - size.width) / 2, 300, size.width, size.height));
  EXPECT_EQ(box->backgroundColor(), kit::Color::white(0.5));
  EXPECT_FALSE(box->image());
  EXPECT_DOUBLE_EQ(box->cornerRadius(), 0);

  auto label = labelIn(*box);
  ASSERT_TRUE(label);
  // The label is placed in the box's own coordinates, so it matches the bounds and not the frame.
  EXPECT_EQ(label->frame(), box->bounds());
  EXPECT_EQ(label->text(), text);
  EXPECT_EQ(label->numberOfLines(), 0);
  EXPECT_EQ(label->lineBreakMode(), kit::LineBreak::CharWrap);
  EXPECT_EQ(label->font(), kit::Font::system(16));
  EXPECT_EQ(label->textColor(), kit::Color::black());
  EXPECT_EQ(label->textAlignment(), kit::TextAlignment::Center);
  EXPECT_TRUE(label->backgroundColor().isClear());

  // A short text is centred across the screen.
  PubllicMaskViewHelper::showTipViewWith(std::string("已取消"), 100.0, 1);
  // The clock has not moved, so the long tip is still up and chatTip() would return that one; the
  // newest is the last subview.
  auto shortBox = std::dynamic_pointer_cast<kit::ImageView>(window->subviews().back());
  ASSERT_TRUE(shortBox);
  EXPECT_LT(shortBox->frame().width(), 320);
  // Holds for any width w: (320 - w) / 2 + w / 2 = 160.
  EXPECT_DOUBLE_EQ(shortBox->frame().midX(), 160);
}

TEST_F(PubllicMaskViewHelperTest, ChatTipShowsHalfASecondFadesForOneAndGoesWhateverTheDuration) {
  for (long duration : {1L, 5L, 0L}) {
    SCOPED_TRACE(duration);
    PubllicMaskViewHelper::showTipViewWith(std::string("录音时间太短"), 200.0, duration);
    auto box = chatTip();
    ASSERT_TRUE(box);
    // The steps add up to 0.49, 0.50, 1.49 and 1.50 s: the delayed call runs at 0.50 and the 1.0 s
    // fade ends at 1.50. The local pointer keeps the box readable after its removal, and each
    // round must end without a tip so that chatTip() finds the next one.
    advance(0.49);
    EXPECT_DOUBLE_EQ(box->alpha(), 1.0);
    advance(0.01);  // the fade starts
    EXPECT_EQ(box->superview(), window);
    advance(0.99);
    EXPECT_EQ(box->superview(), window);
    advance(0.01);  // 1.5 s after the call
    EXPECT_FALSE(box->superview());
    EXPECT_FALSE(chatTip());
  }
}

TEST_F(PubllicMaskViewHelperTest, RemoveCurrentTipViewFadesThenRemoves) {
  auto view = std::make_shared<kit::View>(kit::Rect(0, 0, 10, 10));
  window->addSubview(view);
  PubllicMaskViewHelper::removeCurrentTipView(view);
  EXPECT_EQ(view->superview(), window);
  // The animated alpha reads as its end value at once; only the removal waits for the fade to
  // finish.
  EXPECT_DOUBLE_EQ(view->alpha(), 0);
  advance(1.0);
  EXPECT_FALSE(view->superview());
}

}  // namespace
}  // namespace hl
