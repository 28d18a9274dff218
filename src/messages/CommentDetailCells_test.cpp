// The detail cells' creators and the recipients panel: headers, reply share, the
// picture grid across reloads, vote rows, the channel row and the panel's heights.
#include <gtest/gtest.h>

#include <limits>

#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Screen.h"
#include "messages/CommentDetailTableViewCell.h"
#include "messages/SpreadLinkmanView.h"
#include "ui/NSStringSize.h"

namespace hl {
namespace {

// Expected frames are computed from this width, the one the cell lays itself out with, so the
// tests hold on other screen sizes too.
double detailTestWidth() { return kit::Screen::mainBounds().size.width; }

// The far edges get 1e-9 of slack because they are sums of floating-point products. The near edges
// are compared exactly.
bool detailTestInside(const kit::Rect& inner, const kit::Rect& outerBounds) {
  return inner.origin.x >= 0 && inner.origin.y >= 0 &&
         inner.origin.x + inner.size.width <= outerBounds.size.width + 1e-9 &&
         inner.origin.y + inner.size.height <= outerBounds.size.height + 1e-9;
}

// gtest builds a new fixture for each test, so cell state carries over between fills of one test
// but not from one test to another.
class CommentDetailCellTest : public kit::KeyWindowTest {
 protected:
  // The cell has to be owned by a shared_ptr: its button handlers hold a weak_from_this() pointer
  // and ignore taps when that cannot be locked.
  std::shared_ptr<CommentDetailTableViewCell> cell =
      std::make_shared<CommentDetailTableViewCell>(kit::TableViewCellStyle::Default, "sendPersonCell");
  MessageDetailHomeAndSchoolDTO detail;
};

TEST_F(CommentDetailCellTest, TeacherHeaderWithAndWithoutTiming) {
  struct Case {
    const char* name;
    std::string presendTime;
    bool timed;
    std::string timedText;
  };
  // A single blank counts as no timing, just like empty text. The timed case comes last, so the
  // step after the loop starts from a cell that shows the timed line.
  const Case cases[] = {
      {"no timing", "", false, ""},
      {"one blank", " ", false, ""},
      {"timing", "2026-12-15 08:30:00", true, "定时时间:2026-12-15 08:30"},
  };
  const double w = detailTestWidth();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One cell for all: a timed header followed by an untimed one must not keep the line.
    detail.recvName = "一年级一班";
    // Times are cut to 16 characters, so the expected text ends at the minutes, "2026-12-14
    // 20:01", without ":59".
    detail.sendTime = "2026-12-14 20:01:59";
    detail.presendTime = c.presendTime;
    cell->creatCommentDetailSendPersonCellItem(&detail);
    EXPECT_EQ(cell->sendPersonLabel()->text(), "收件人:一年级一班");
    EXPECT_EQ(cell->sendPersonLabel()->frame(), kit::Rect(20, 0, w - 130, 30));
    EXPECT_EQ(cell->sendTimeLabel()->text(), "发送时间:2026-12-14 20:01");
    EXPECT_EQ(cell->spreadLinkmanBtn()->frame(), kit::Rect(w - 60, 0, 50, 60));
    if (c.timed) {
      EXPECT_FALSE(cell->readedNumberLabel()->isHidden());
      EXPECT_EQ(cell->readedNumberLabel()->text(), c.timedText);
      EXPECT_EQ(cell->readedNumberLabel()->frame(), kit::Rect(20, 60, w - 130, 30));
    } else {
      // Both states mean that no timed line shows. On a cell that never had one, this accessor
      // call itself creates the label, visible but empty; the hidden state arises after a timed
      // fill.
      EXPECT_TRUE(cell->readedNumberLabel()->isHidden() || cell->readedNumberLabel()->text().empty());
    }
  }
  // Timed then untimed on the same cell.
  detail.presendTime = " ";
  // The notification creator shares its header code with the comment creator, so it must also hide
  // the timed line that the other one put there.
  cell->creatNotificationDetailSendPersonCellItem(&detail);
  EXPECT_TRUE(cell->readedNumberLabel()->isHidden());
}

TEST_F(CommentDetailCellTest, ParentHeaderAndNilDetail) {
  detail.sendName = "王老师";
  // Seven characters are under the limit of 16, so the time must come back uncut.
  detail.sendTime = "2026-12";
  cell->creatPCommentDetailSendPersonCellItem(&detail);
  EXPECT_EQ(cell->sendPersonLabel()->text(), "发件人:王老师");
  EXPECT_EQ(cell->sendTimeLabel()->text(), "2026-12");
  auto empty = std::make_shared<CommentDetailTableViewCell>(kit::TableViewCellStyle::Default, "x");
  // The cell's parts are created and attached on first access, so a creator that touched one in
  // spite of the null detail would raise this count.
  const std::size_t before = empty->contentView()->subviews().size();
  empty->creatCommentDetailSendPersonCellItem(nullptr);
  empty->creatParentDetailImageCell(nullptr);
  empty->creatCommentDetailReadWriteStateCell(kit::IndexPath::forRow(0, 0), nullptr);
  EXPECT_EQ(empty->contentView()->subviews().size(), before);
}

TEST_F(CommentDetailCellTest, ReplyShareAndCountersRow) {
  struct Case {
    const char* r;
    const char* u;
    float share;
    std::string title;
  };
  // With no counts at all the share is one half. Otherwise it is replies over the total: 3 / (3 +
  // 1) = 0.75 and 1 / (1 + 0) = 1.
  const Case cases[] = {{"0", "0", 0.5F, "回复(0/0)"}, {"3", "1", 0.75F, "回复(3/4)"}, {"1", "0", 1.0F, "回复(1/1)"}};
  const double w = detailTestWidth();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_FLOAT_EQ(CommentDetailTableViewCell::replyShare(c.r, c.u), c.share);
    detail.replyNum = c.r;
    detail.unReplyNum = c.u;
    cell->creatCommentDetailReadWriteStateCell(kit::IndexPath::forRow(1, 2), &detail);
    EXPECT_EQ(cell->sendPersonLabel()->text(), c.title);
    // The share is a float multiplied by a double width, so the product is compared with a
    // tolerance.
    EXPECT_NEAR(cell->readedImageView()->frame().size.width, c.share * (w - 60), 1e-3);
    EXPECT_EQ(cell->readedYesLabel()->text(), std::string("已回复(") + c.r + ")");
    EXPECT_EQ(cell->readedNoLabel()->text(), std::string("未回复(") + c.u + ")");
  }
}

TEST_F(CommentDetailCellTest, ChannelRowIsRebuiltNotPiledUp) {
  detail.webNum = "4";
  detail.smsNum = "1";
  detail.phoneNum = "0";
  // Three fills stand for table reloads; each one drops the channels of the previous fill and
  // builds three new ones.
  for (int fill = 0; fill < 3; ++fill) cell->creatCommentDetailReadWriteStateCell(kit::IndexPath::forRow(0, 2), &detail);
  EXPECT_EQ(cell->sendPersonLabel()->text(), "发送方式");
  ASSERT_EQ(cell->channelViews().size(), 3U);
  const double c = detailTestWidth() / 3;
  // Matches the content view's children against the cell's current channels. A sum of 3 shows that
  // the listed views are attached, not merely remembered.
  std::size_t attached = 0;
  for (const auto& v : cell->contentView()->subviews()) {
    for (const auto& channel : cell->channelViews()) attached += v == channel ? 1 : 0;
  }
  EXPECT_EQ(attached, 3U);
  const char* counts[] = {"4", "1", "0"};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& channel = cell->channelViews()[i];
    EXPECT_EQ(channel->frame(), kit::Rect(static_cast<double>(i) * c, 55, c, 50));
    ASSERT_EQ(channel->subviews().size(), 2U);
    // The icon is added to the channel first and the count second, hence index 1.
    auto label = std::dynamic_pointer_cast<kit::Label>(channel->subviews()[1]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), counts[i]);
  }
}

TEST_F(CommentDetailCellTest, PictureGridTilesStayInsideAfterReloads) {
  const double t = (detailTestWidth() - 80) / 4;
  // The counts cover a partly filled row, a full row, the start of a second row and the start of a
  // third.
  for (std::size_t count : {1U, 4U, 5U, 9U}) {
    SCOPED_TRACE(count);
    detail.msgAttachmentPicture.clear();
    for (std::size_t i = 0; i < count; ++i) {
      MessageDetailMsgAttachmentHomeAndSchoolDTO picture;
      picture.attachmentType = "0";
      // The third picture has no address. Its tile must still keep its place and tag, with just
      // the picture inside hidden.
      picture.attachmentUrl = i == 2 ? "" : "http://127.0.0.1:1/p" + std::to_string(i) + ".jpg";
      detail.msgAttachmentPicture.push_back(picture);
    }
    // If old tiles stayed attached after a reload, the background would hold up to three times the
    // expected children.
    for (int reload = 0; reload < 3; ++reload) cell->creatParentDetailImageCell(&detail);
    ASSERT_EQ(cell->gridTiles().size(), count);
    auto background = cell->proportionBackground();
    EXPECT_EQ(background->subviews().size(), count);
    for (std::size_t i = 0; i < count; ++i) {
      const auto& tile = cell->gridTiles()[i];
      EXPECT_EQ(tile->tag(), static_cast<int>(i));
      EXPECT_EQ(tile->frame(), CommentDetailTableViewCell::gridTileFrame(i, t));
      EXPECT_TRUE(detailTestInside(tile->frame(), background->bounds())) << "tile " << i;
      std::shared_ptr<LumoImageView> picture;
      // The picture is looked up by type, so the check doesn't depend on its position among the
      // button's children.
      for (const auto& v : tile->subviews()) {
        if (auto p = std::dynamic_pointer_cast<LumoImageView>(v)) picture = p;
      }
      ASSERT_TRUE(picture);
      EXPECT_EQ(picture->isHidden(), i == 2);
    }
  }
  // The ninth tile starts a third row: 10 + 2 × (10 + 0.75t).
  EXPECT_DOUBLE_EQ(CommentDetailTableViewCell::gridTileFrame(8, t).origin.y, 30 + 1.5 * t);
}

// Keeps the tags of the tapped pictures in order and counts the expand taps, so a wrong index and
// a missing or doubled call both show.
class DetailTapRecorder : public CommentDetailTableViewCellDelegate {
 public:
  void bgBtnActionCommentDetailTableViewCellDelegate(kit::Button& button) override { pictures.push_back(button.tag()); }
  void spreadLinkmanBtnActionCommentDetailTableViewCellDelegate(kit::Button&) override { ++expands; }
  std::vector<int> pictures;
  int expands = 0;
};

TEST_F(CommentDetailCellTest, TapsReachTheDelegate) {
  auto recorder = std::make_shared<DetailTapRecorder>();
  cell->setDelegate(recorder);
  // Five pictures give tiles 0 to 4. Tile 3, tapped below, is the last of the first row, and its
  // tag is what the delegate should see.
  detail.msgAttachmentPicture.resize(5);
  cell->setFrame(kit::Rect(0, 64, detailTestWidth(), 480));
  window->addSubview(cell);
  kit::UIDriver driver(window);
  cell->creatParentDetailImageCell(&detail);
  ASSERT_TRUE(driver.tap(cell->gridTiles()[3]));
  // The expand button doesn't exist until a header is filled, so this call has to come before the
  // tap on it.
  cell->creatCommentDetailSendPersonCellItem(&detail);
  ASSERT_TRUE(driver.tap(cell->spreadLinkmanBtn()));
  EXPECT_EQ(recorder->pictures, std::vector<int>{3});
  EXPECT_EQ(recorder->expands, 1);
}

TEST_F(CommentDetailCellTest, VoteRowsAndContentHeight) {
  MessageDetailVoteJsonHomeAndSchoolDTO option;
  option.voteContent = "同意";
  option.voteNum = "5";
  detail.voteJson = {option, option};
  cell->creatCommentDetailVoteDetailCell(kit::IndexPath::forRow(0, 4), &detail);
  EXPECT_EQ(cell->sendPersonLabel()->text(), "1,同意");
  EXPECT_EQ(cell->sendTimeLabel()->text(), "5人");
  cell->creatCommentDetailVoteDetailCell(kit::IndexPath::forRow(7, 4), &detail);  // out of range: unchanged
  EXPECT_EQ(cell->sendPersonLabel()->text(), "1,同意");

  detail.msgContent = "短";
  cell->creatCommentDetailContentCell(&detail);
  // Short text still gets the minimum height of 60.
  EXPECT_EQ(cell->sendPersonLabel()->frame().size.height, 60);
  detail.msgContent = std::string(4000, 'x') + " end";
  const double h = CommentDetailTableViewCell::getStringheight(kit::Font::system(18), detail.msgContent).height;
  // Makes sure the long text really passes the minimum; otherwise the height check below would not
  // exercise the measured branch.
  ASSERT_GT(h, 60);
  cell->creatCommentDetailContentCell(&detail);
  EXPECT_EQ(cell->sendPersonLabel()->frame().size.height, h);
}

class SpreadLinkmanViewTest : public kit::KeyWindowTest {};

TEST_F(SpreadLinkmanViewTest, PanelHeightsAndCollapse) {
  const double w = detailTestWidth();
  const double screenHeight = kit::Screen::mainBounds().size.height;
  auto view = std::make_shared<SpreadLinkmanView>(kit::Rect(0, 64, w, screenHeight - 64));
  // The panel starts hidden and is filled in that state. It is shown again before the tap, so the
  // final isHidden() can only come from the collapse button.
  view->setHidden(true);
  view->creatSpreadLinkmanViewItem("");
  // An empty name gives the minimum panel height of 60, and the dimming area takes the rest of the
  // view below it.
  EXPECT_EQ(view->panel()->frame().size.height, 60);
  EXPECT_EQ(view->linkmanLabel()->text(), "收件人:");
  EXPECT_EQ(view->dimmingView()->frame(), kit::Rect(0, 60, w, screenHeight - 64 - 60));
  EXPECT_DOUBLE_EQ(view->dimmingView()->alpha(), 0.5);

  std::string many;
  for (int i = 0; i < 60; ++i) many += "家长" + std::to_string(i) + "，";
  // Measures the names alone, 40 points narrower than the screen and without a height limit. The
  // panel is expected to be this height plus 10.
  const double h =
      Size::ios67sizeWithFont(many, kit::Font::system(18), kit::Size(w - 40, std::numeric_limits<double>::max())).height;
  ASSERT_GE(h, 60);
  // The parts are remembered here so that the later fills can be compared by identity, not just by
  // look.
  const auto panel = view->panel();
  const auto label = view->linkmanLabel();
  const auto collapse = view->packUpBtn();
  const auto dimming = view->dimmingView();
  view->creatSpreadLinkmanViewItem(many);
  EXPECT_EQ(view->panel()->frame().size.height, h + 10);
  EXPECT_EQ(view->dimmingView()->frame().origin.y, h + 10);

  // Every reload of the detail fills the same panel again: one panel, one label, one
  // collapse button and one dimming area, whatever the number of loads.
  view->creatSpreadLinkmanViewItem("一年级一班");
  // Long, short, then long again: the panel has to follow the text both ways and end with the same
  // frames as after the first long fill.
  view->creatSpreadLinkmanViewItem(many);
  EXPECT_EQ(view->panel(), panel);
  EXPECT_EQ(view->linkmanLabel(), label);
  EXPECT_EQ(view->packUpBtn(), collapse);
  EXPECT_EQ(view->dimmingView(), dimming);
  EXPECT_EQ(view->subviews().size(), 3u);
  EXPECT_EQ(panel->subviews().size(), 1u);
  EXPECT_EQ(label->text(), "收件人:" + many);
  EXPECT_EQ(panel->frame().size.height, h + 10);
  EXPECT_EQ(dimming->frame(), kit::Rect(0, h + 10, w, screenHeight - 64 - h - 10));

  view->setHidden(false);
  window->addSubview(view);
  ASSERT_TRUE(kit::UIDriver(window).tap(view->packUpBtn()));
  EXPECT_TRUE(view->isHidden());
}

}  // namespace
}  // namespace hl
