/*
 * Drives a header and a footer on one scroll view with simulated drags and checks when refreshing
 * starts, how the inset and offset move, and what is undone at the end. Both controls report to
 * one recording delegate, whose count and last sender show which of them fired. The view is 400
 * high and the controls 60, and the expected offsets follow from those two sizes.
 */
#include "kit/ui/RefreshHeader.h"

#include <gtest/gtest.h>

#include "kit/foundation/RunLoop.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

class Requests : public RefreshViewDelegate {
 public:
  void startRequestData(RefreshBaseView& view) override {
    ++started;
    // Kept only to compare identity with the control under test.
    last = &view;
  }
  int started = 0;
  RefreshBaseView* last = nullptr;
};

class RefreshControlTest : public KeyWindowTest {
 protected:
  void SetUp() override {
    KeyWindowTest::SetUp();
    scroll = std::make_shared<ScrollView>(Rect(0, 64, 320, 400));
    window->addSubview(scroll);
    header = std::make_shared<RefreshHeader>();
    footer = std::make_shared<LoadMoreFooter>();
    header->attachTo(scroll);
    footer->attachTo(scroll);
    // The controls hold their delegate weakly, so the fixture's pointer is what keeps it alive.
    requests = std::make_shared<Requests>();
    header->setDelegate(requests);
    footer->setDelegate(requests);
  }

  std::shared_ptr<ScrollView> scroll;
  std::shared_ptr<RefreshHeader> header;
  std::shared_ptr<LoadMoreFooter> footer;
  std::shared_ptr<Requests> requests;
  UIDriver driver;
};

TEST_F(RefreshControlTest, APullPastTheHeaderStartsOneRefreshUntilItIsEnded) {
  EXPECT_EQ(header->frame(), Rect(0, -RefreshBaseView::kHeight, 320, RefreshBaseView::kHeight));
  EXPECT_TRUE(scroll->alwaysBounceVertical());

  // A short pull springs back and starts nothing.
  ASSERT_TRUE(driver.drag(scroll, {0, 30}));
  // 30 is short of the 60 needed, so the control never arms.
  EXPECT_EQ(requests->started, 0);
  EXPECT_EQ(header->state(), RefreshBaseView::State::Normal);
  EXPECT_EQ(scroll->contentOffset().y, 0);

  ASSERT_TRUE(driver.drag(scroll, {0, 100}));
  EXPECT_EQ(requests->started, 1);
  EXPECT_EQ(requests->last, header.get());
  EXPECT_TRUE(header->isRefreshing());
  EXPECT_EQ(header->statusLabel()->text(), "正在刷新…");
  EXPECT_TRUE(header->arrowImage()->isHidden());
  EXPECT_TRUE(header->activityView()->isAnimating());
  // The header stays in view while it refreshes.
  EXPECT_EQ(scroll->contentInset().top, RefreshBaseView::kHeight);
  EXPECT_EQ(scroll->contentOffset().y, -RefreshBaseView::kHeight);

  // Pulling again while refreshing starts nothing more.
  ASSERT_TRUE(driver.drag(scroll, {0, 150}));
  // While refreshing, the header ignores the drag state altogether, so even 150 cannot start a
  // second request.
  EXPECT_EQ(requests->started, 1);

  header->endRefreshing();
  EXPECT_FALSE(header->isRefreshing());
  EXPECT_EQ(scroll->contentInset().top, 0);
  EXPECT_EQ(scroll->contentOffset().y, 0);
  EXPECT_FALSE(header->activityView()->isAnimating());
  EXPECT_EQ(header->statusLabel()->text(), "下拉刷新");
  EXPECT_TRUE(header->hasLastUpdateTime());
  // rfind with position 0 tests for a prefix; the time after it varies.
  EXPECT_EQ(header->lastUpdateTimeLabel()->text().rfind("上次刷新：今天 ", 0), 0u);

  ASSERT_TRUE(driver.drag(scroll, {0, 100}));
  // Ending the first refresh makes the header ready to be pulled again.
  EXPECT_EQ(requests->started, 2);
  EXPECT_EQ(header->refreshCount(), 2);
}

TEST_F(RefreshControlTest, ASlowPullStartsOneRefresh) {
  // Drags through the scroll view itself rather than the driver; however many changes the pull
  // reports, it must count as one refresh.
  ASSERT_TRUE(scroll->drag({0, 100}, 5));
  EXPECT_EQ(requests->started, 1);
  EXPECT_EQ(header->refreshCount(), 1);
}

TEST_F(RefreshControlTest, ThePullUpFooterFollowsTheContentAndStartsOnce) {
  scroll->setContentSize({320, 1000});
  EXPECT_EQ(footer->frame().y(), 1000);
  // The last resting offset is 1000 - 400 = 600; reaching it is not yet a pull.
  ASSERT_TRUE(driver.scrollTo(scroll, {0, 600}));  // at the end of the content
  EXPECT_EQ(requests->started, 0);
  ASSERT_TRUE(driver.drag(scroll, {0, -100}));
  EXPECT_EQ(requests->started, 1);
  EXPECT_EQ(requests->last, footer.get());
  EXPECT_TRUE(footer->isRefreshing());
  EXPECT_FALSE(header->isRefreshing());
  // 600 at the end of the content plus 60 held open for the footer.
  EXPECT_EQ(scroll->contentOffset().y, 660);

  // More rows arrived: the footer moves below them.
  scroll->setContentSize({320, 1400});
  footer->endRefreshing();
  EXPECT_EQ(scroll->contentInset().bottom, 0);
  EXPECT_EQ(footer->frame().y(), 1400);
  // With 1400 of content the offset may go up to 1000, so 660 is valid without the extra inset and
  // the user's place is kept.
  EXPECT_EQ(scroll->contentOffset().y, 660);
}

TEST_F(RefreshControlTest, ShortContentStillLoadsMore) {
  scroll->setContentSize({320, 100});
  // Content of 100 does not fill the view, so the footer sits at 400 rather than directly below
  // the content.
  EXPECT_EQ(footer->frame().y(), 400);  // the bottom of the view
  ASSERT_TRUE(driver.drag(scroll, {0, -70}));
  EXPECT_EQ(requests->started, 1);
  // The pull of 70 passes the threshold, then the content settles at 60 while loading.
  EXPECT_EQ(scroll->contentOffset().y, RefreshBaseView::kHeight);
  footer->endRefreshing();
  EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST_F(RefreshControlTest, BeginRefreshingInCodeAndRemovedParts) {
  // The header keeps its own references to these views, so state changes can still update them
  // once they are off screen.
  header->statusLabel()->removeFromSuperview();
  header->lastUpdateTimeLabel()->removeFromSuperview();
  header->arrowImage()->removeFromSuperview();
  header->activityView()->removeFromSuperview();
  EXPECT_TRUE(header->subviews().empty());

  header->beginRefreshing();
  // The second call must neither notify again nor add another 60 to the inset.
  header->beginRefreshing();
  EXPECT_EQ(requests->started, 1);
  EXPECT_EQ(scroll->contentOffset().y, -RefreshBaseView::kHeight);
  header->endRefreshing();
  header->endRefreshing();
  EXPECT_EQ(scroll->contentInset().top, 0);
}

TEST_F(RefreshControlTest, ADetachedControlNoLongerWatchesItsScrollView) {
  header->removeFromSuperview();
  ASSERT_TRUE(driver.drag(scroll, {0, 100}));
  // The header's observer went with its superview, and a downward pull does not concern the footer
  // that is still attached.
  EXPECT_EQ(requests->started, 0);
  // Without a scroll view it still refreshes when asked, and tells its delegate.
  header->beginRefreshing();
  // With no scroll view the inset steps are skipped, but the delegate call is not.
  EXPECT_EQ(requests->started, 1);
  header->endRefreshing();
}

TEST_F(RefreshControlTest, AGoneDelegateIsNotCalled) {
  // Drops the one strong reference, so the controls' weak pointers expire.
  requests.reset();
  ASSERT_TRUE(driver.drag(scroll, {0, 100}));
  // The state changes even though there is nobody to notify.
  EXPECT_TRUE(header->isRefreshing());
}

}  // namespace
}  // namespace kit
