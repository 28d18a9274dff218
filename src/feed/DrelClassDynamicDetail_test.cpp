// The post detail's own layout at the 320-point screen: its fonts, the reply rows
// (the last one 3 points shorter while the table keeps counting 15 for each), no
// header or footer around a single reply, its play mark and its full-size photo
// addresses.
#include <gtest/gtest.h>

#include "feed/DrelClassDynamicDetailViewController.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/ImageView.h"
#include "store/LoginUserUtil.h"

namespace hl {
namespace {

// The sender is fixed and the id and words vary, so a difference in height between two rows comes
// from the words they hold.
kit::Json detailLayoutReply(long id, const std::string& words) {
  return kit::Json{{"id", id}, {"fromId", 7}, {"fromName", "王老师"}, {"toId", 0}, {"content", words}};
}

class DetailLayoutTest : public kit::KeyWindowTest {
 protected:
  // The login record is written before the post view is made. A failed write is a fatal assertion,
  // so the test body does not run without a logged-in user.
  void SetUp() override {
    KeyWindowTest::SetUp();
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(kit::Json{{"userId", 42}, {"type", 2}}));
    post = std::make_shared<DrelClassDynamicDetailPostView>("detail");
    window->addSubview(post);
  }

  // Drawing has to come before the frame is set, because the frame takes its height from
  // ClassCellHeight, which belongs to the post just drawn. Settling then lets the layout finish
  // before a test measures rows.
  void show(const kit::Json& entry) {
    post->drawDetailWithTalk(ClassTalk::initWithData(entry));
    post->setFrame(kit::Rect(0, 0, 320, post->ClassCellHeight));
    driver.settle();
  }

  std::shared_ptr<DrelClassDynamicDetailPostView> post;
  kit::UIDriver driver;
};

TEST_F(DetailLayoutTest, FontsAndTheReplyRowsFollowTheDetailsOwnNumbers) {
  const std::vector<std::string> words = {"好", "今天的作业孩子们都完成得很好，谢谢各位家长的配合与支持！", "收到"};
  kit::Json replies = kit::Json::array();
  for (std::size_t i = 0; i < words.size(); ++i) replies.push_back(detailLayoutReply(static_cast<long>(i + 1), words[i]));
  show(kit::Json{{"id", 5}, {"content", "春游"}, {"url_type", -1}, {"replyList", replies}});

  EXPECT_EQ(post->nameLabel->font().pointSize, 14);
  EXPECT_EQ(post->contentLabel->font().pointSize, 13);
  ASSERT_TRUE(post->replyTable);
  double counted = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // rowHeight counts 15 points around the words, so taking them off leaves the bare text height,
    // to which the expectations add their own 15 or 12.
    const double text = ReplyTableViewCell::rowHeight(ReplyModel::initWithData(replies[i])) - 15;
    counted += text + 15;
    // The last row loses 3 of its 15 points: a text 20 points high gives a row of 32 where an
    // earlier row would be 35.
    const double expected = i + 1 == words.size() ? text + 12 : text + 15;
    EXPECT_NEAR(post->replyTable->rectForRowAtIndexPath(kit::IndexPath::forRow(static_cast<int>(i), 0)).height(),
                expected, 1e-9)
        << i;
  }
  // The table's height still counts 15 for every row, with its 10-point header and footer.
  EXPECT_NEAR(post->replyTable->frame().height(), counted + 20, 1e-9);
  EXPECT_NEAR(post->replyTable->rectForHeaderInSection(0).height(), 10, 1e-9);
}

TEST_F(DetailLayoutTest, ASingleReplyHasNoHeaderOrFooterAndAVideoShowsTheDetailsPlayMark) {
  kit::Json one = kit::Json::array({detailLayoutReply(1, "收到")});
  // The media addresses point at the local machine, so the test depends on no outside server; the
  // layout is checked, not the pictures.
  show(kit::Json{{"id", 6},
                 {"url_type", 1},
                 {"picUrl", "http://127.0.0.1:9/v_small.jpg"},
                 {"videoUrl", "http://127.0.0.1:9/v.mp4"},
                 {"replyList", one}});
  ASSERT_TRUE(post->replyTable);
  EXPECT_EQ(post->replyTable->rectForHeaderInSection(0).height(), 0);
  EXPECT_EQ(post->replyTable->rectForFooterInSection(0).height(), 0);
  const double text = ReplyTableViewCell::rowHeight(ReplyModel::initWithData(one[0])) - 15;
  EXPECT_NEAR(post->replyTable->rectForRowAtIndexPath(kit::IndexPath::forRow(0, 0)).height(), text + 12, 1e-9);
  // The table keeps counting 15, so it stands 3 points taller than its one row, and without header
  // and footer the extra 20 points are gone.
  EXPECT_NEAR(post->replyTable->frame().height(), text + 15, 1e-9);

  ASSERT_EQ(post->infoView->subviews().size(), 1u);
  std::vector<std::string> marks;
  for (const auto& child : post->infoView->subviews()[0]->subviews()) {
    // Image views without a picture are passed over, so the count below covers what is really
    // drawn over the video.
    if (auto mark = std::dynamic_pointer_cast<kit::ImageView>(child); mark && mark->image()) {
      marks.push_back(mark->image()->name());
    }
  }
  // Fatal on purpose: the next line reads marks[0], which does not exist when nothing was drawn.
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_NE(marks[0].find("video_play"), std::string::npos) << marks[0];
}

TEST_F(DetailLayoutTest, FullSizePhotosAreTheSmallURLsCutBeforeTheirFirstSmall) {
  struct Case {
    const char* small;
    const char* full;
  };
  // The second case shows that whatever stands between "_small" and the extension is dropped as
  // well; the others cover a missing extension, a missing "_small" and an empty address.
  const Case cases[] = {
      {"http://127.0.0.1:9/p/a_small.jpg", "http://127.0.0.1:9/p/a.jpg"},
      {"http://127.0.0.1:9/p/a_small_2.jpg", "http://127.0.0.1:9/p/a.jpg"},
      {"http://127.0.0.1:9/p/a_small", "http://127.0.0.1:9/p/a"},
      {"http://127.0.0.1:9/p/a.jpg", "http://127.0.0.1:9/p/a.jpg"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DrelClassDynamicDetailPostView::fullSizeURL(c.small), c.full) << c.small;

  // Two addresses joined by a comma must come out as two entries in the same order, with their own
  // extensions kept.
  show(kit::Json{{"id", 7},
                 {"url_type", 0},
                 {"picUrl", "http://127.0.0.1:9/p/a_small_2.jpg,http://127.0.0.1:9/p/b_small.png"}});
  EXPECT_EQ(post->bigImagesArray,
            (std::vector<std::string>{"http://127.0.0.1:9/p/a.jpg", "http://127.0.0.1:9/p/b.png"}));
}

}  // namespace
}  // namespace hl
