/*
 * Exercises a HUD shown over a 320 by 568 host view: delayed and immediate hiding, panel layout,
 * lookup of the HUD to hide, and touch capture. Time moves when a test advances the main run loop,
 * so delays and fades are stepped through exactly instead of waited for. A hidden HUD passes
 * through a fading stage in which it is still a subview but no longer counts for lookups.
 */
#include "kit/ui/ProgressHUD.h"

#include <gtest/gtest.h>

#include "kit/testing/KeyWindowTest.h"
#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

class ProgressHUDTest : public KeyWindowTest {
 protected:
  void SetUp() override {
    KeyWindowTest::SetUp();
    host = std::make_shared<View>(Rect(0, 0, 320, 568));
    window->addSubview(host);
  }

  std::shared_ptr<View> host;
};

TEST_F(ProgressHUDTest, TextTipHidesAfterDelayAndRemovesItself) {
  auto hud = ProgressHUD::showHUDAddedTo(host, true);
  hud->setMode(HUDMode::Text);
  hud->setDetailsLabelText("请求失败");
  hud->setMargin(10);
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hide(true, 1.0);
  EXPECT_EQ(host->subviews().back(), hud);
  EXPECT_EQ(hud->frame(), host->bounds());
  EXPECT_FALSE(hud->indicator()->isVisibleOnScreen());
  EXPECT_EQ(hud->detailsLabel()->text(), "请求失败");

  RunLoop::main().advance(0.99);
  EXPECT_FALSE(hud->isHiding());
  // 0.99 + 0.01 reaches the 1.0 second delay, which starts the fade; removal has to wait for the
  // animation to finish.
  RunLoop::main().advance(0.01);
  EXPECT_TRUE(hud->isHiding());  // fading out
  EXPECT_EQ(hud->superview(), host);
  RunLoop::main().advance(ProgressHUD::kAnimationDuration);
  EXPECT_EQ(hud->superview(), nullptr);
}

TEST_F(ProgressHUDTest, ZeroDelayHidesOnTheNextPass) {
  auto hud = ProgressHUD::showHUDAddedTo(host, false);
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hide(false, 0);
  // A zero delay is still deferred: hide() returns with the HUD attached, and the run loop pass
  // below removes it.
  EXPECT_EQ(hud->superview(), host);
  RunLoop::main().advance(0);
  EXPECT_EQ(hud->superview(), nullptr);
}

TEST_F(ProgressHUDTest, PanelIsCentredWithOffsetMarginAndMinimumSize) {
  auto hud = ProgressHUD::showHUDAddedTo(host, false);
  hud->setMode(HUDMode::Text);
  hud->setDetailsLabelText("好");
  hud->setMargin(10);
  hud->setYOffset(150);
  window->layoutPass();
  Rect panel = hud->panelFrame();
  Size text = hud->detailsLabel()->frame().size;
  // The margin of 10 applies on both sides, so the panel is 20 larger than the text in each
  // direction.
  EXPECT_DOUBLE_EQ(panel.width(), text.width + 20);
  EXPECT_DOUBLE_EQ(panel.height(), text.height + 20);
  EXPECT_DOUBLE_EQ(panel.midX(), 160);
  // The host's middle is 568 / 2 = 284, and the vertical offset is added to it.
  EXPECT_DOUBLE_EQ(panel.midY(), 284 + 150);

  hud->setMinSize({80, 80});
  window->layoutPass();
  EXPECT_GE(hud->panelFrame().width(), 80);
  EXPECT_GE(hud->panelFrame().height(), 80);
}

TEST_F(ProgressHUDTest, HideHUDForViewTakesTheTopmostNotYetHiding) {
  auto first = ProgressHUD::showHUDAddedTo(host, false);
  auto second = ProgressHUD::showHUDAddedTo(host, false);
  EXPECT_EQ(ProgressHUD::HUDForView(host), second);
  // The animated hide leaves the second HUD attached while it fades, so the next lookup must skip
  // it and find the first.
  EXPECT_TRUE(ProgressHUD::hideHUDForView(host, true));
  EXPECT_TRUE(second->isHiding());
  EXPECT_EQ(ProgressHUD::HUDForView(host), first);
  EXPECT_TRUE(ProgressHUD::hideHUDForView(host, false));
  // Without animation the HUD is gone at once, although the test never asked for removal on hide.
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_FALSE(ProgressHUD::hideHUDForView(host, false));
  RunLoop::main().advance(1);
  EXPECT_TRUE(host->subviews().empty());
}

TEST_F(ProgressHUDTest, WaitingViewCallsLeaveTextHUDsAlone) {
  auto spinner = ProgressHUD::showHUDAddedTo(host, false);
  auto custom = ProgressHUD::showHUDAddedTo(host, false);
  custom->setMode(HUDMode::CustomView);
  auto text = ProgressHUD::showHUDAddedTo(host, false);
  text->setMode(HUDMode::Text);
  EXPECT_FALSE(text->isWaitingView());

  // The text HUD is on top but is not a waiting view, so the search passes over it to the custom
  // one.
  EXPECT_EQ(ProgressHUD::waitingHUDForView(host), custom);
  EXPECT_TRUE(ProgressHUD::hideWaitingHUDForView(host, false));
  EXPECT_EQ(custom->superview(), nullptr);
  EXPECT_EQ(ProgressHUD::waitingHUDForView(host), spinner);

  ProgressHUD::showHUDAddedTo(host, false);
  // The two are the first spinner and the one just added. The repeat returns 0 because both are
  // already fading, though still attached.
  EXPECT_EQ(ProgressHUD::hideAllWaitingHUDsForView(host, true), 2);
  EXPECT_EQ(ProgressHUD::hideAllWaitingHUDsForView(host, true), 0);
  EXPECT_FALSE(ProgressHUD::hideWaitingHUDForView(host, true));
  RunLoop::main().advance(1);
  EXPECT_EQ(host->subviews(), std::vector<std::shared_ptr<View>>{text});
  EXPECT_FALSE(text->isHiding());
}

TEST_F(ProgressHUDTest, HUDTakesTheTouchesOfTheViewItCovers) {
  ProgressHUD::showHUDAddedTo(host, false);
  // The point is near the top edge, well away from the centred panel, so the HUD's whole area has
  // to catch touches.
  EXPECT_TRUE(std::dynamic_pointer_cast<ProgressHUD>(window->hitTest({160, 10})) != nullptr);
}

}  // namespace
}  // namespace kit
