// The class space's views at the 320-point screen: the post row's geometry for each
// kind of media, its comment lines and links, the detail's praisers line, the
// album's tile heights, and the comment bar and favourite row.
#include <gtest/gtest.h>

#include <cmath>

#include "chat/InputContentInChatViewManger.h"
#include "feed/ClassAlbumViewController.h"
#include "feed/ClassSpaceCell.h"
#include "feed/ClassSpaceDetailViewController.h"
#include "feed/CommentInputView.h"
#include "feed/FavoritedCell.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "ui/FontSizeUtil.h"

namespace hl {
namespace {

// Runs on a key window, so a view added to window can be tapped and long-pressed by the driver.
// row() builds a fresh controller for each post, so no tiles or comment lines carry over between
// cases.
class ClassSpaceViewsTest : public kit::KeyWindowTest {
 protected:
  std::shared_ptr<ClassSpaceCell> row(const kit::Json& post) {
    auto controller = std::make_shared<ClassSpaceCell>();
    controller->setData(TalkInfo::fromDict(post));
    return controller;
  }
};

// Builds a picUrl value: n picture addresses in one string, with commas between them and none at
// the ends. For n = 0 it is the empty string.
std::string classSpacePhotos(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? "," : "") + std::string("http://127.0.0.1:9/p") + std::to_string(i) + ".jpg";
  return out;
}

TEST_F(ClassSpaceViewsTest, PhotoGridsVideoTilesAndTheActionPanel) {
  const double W = 320 - ClassSpaceCell::kPanelX - 10;  // the panel's width
  // Three columns with two gaps of 5 take 10 points off the width before it is divided.
  const double third = (W - 10) / 3;
  struct Case {
    const char* name;
    kit::Json post;
    std::size_t tiles;
    double panelHeight;
    std::vector<kit::Rect> frames;  // of the first tiles
  };
  const double H = ClassSpaceCell::kContentPanelHeight;
  // One or two photos fill the height H. In the larger grids the tiles are 75 high in rows of
  // three, and a row takes 80 with its gap: 3 photos give 80, 4 give 160, 9 give 240, so the last
  // row keeps its gap too. The fourth tile opens the second row at y = 80. url_type arrives as the
  // string "0" or the number 0, and both must read as photos.
  const Case cases[] = {
      {"1 photo", {{"url_type", "0"}, {"picUrl", classSpacePhotos(1)}}, 1, H, {kit::Rect(0, 0, W, H)}},
      {"2 photos",
       {{"url_type", "0"}, {"picUrl", classSpacePhotos(2)}},
       2,
       H,
       {kit::Rect(0, 0, (W - 5) / 2, H), kit::Rect((W - 5) / 2 + 5, 0, (W - 5) / 2, H)}},
      {"3 photos", {{"url_type", 0}, {"picUrl", classSpacePhotos(3)}}, 3, 80, {kit::Rect(0, 0, third, 75)}},
      {"4 photos",
       {{"url_type", "0"}, {"picUrl", classSpacePhotos(4)}},
       4,
       160,
       {kit::Rect(0, 0, third, 75), kit::Rect(third + 5, 0, third, 75), kit::Rect(2 * (third + 5), 0, third, 75),
        kit::Rect(0, 80, third, 75)}},
      {"9 photos", {{"url_type", "0"}, {"picUrl", classSpacePhotos(9)}}, 9, 240, {}},
      {"an empty picUrl shows one tile with no picture",
       {{"url_type", "0"}, {"picUrl", ""}},
       1,
       H,
       {kit::Rect(0, 0, W, H)}},
      {"video", {{"url_type", "1"}, {"videoUrl", "http://127.0.0.1:9/v.mp4"}}, 1, H, {kit::Rect(0, 0, W, H)}},
  };
  for (const Case& c : cases) {
    auto r = row(c.post);
    const kit::Rect panel = r->contentPanel->frame();
    EXPECT_EQ(r->tiles.size(), c.tiles) << c.name;
    EXPECT_EQ(r->contentPanel->subviews().size(), c.tiles) << c.name;
    EXPECT_NEAR(panel.height(), c.panelHeight, 1e-9) << c.name;
    // frames may list fewer tiles than the row has; the 9-photo case lists none. It must not list
    // more: the size check above does not stop the test, and tiles[i] would read past the end.
    for (std::size_t i = 0; i < c.frames.size(); ++i) EXPECT_EQ(r->tiles[i]->frame(), c.frames[i]) << c.name << " " << i;
    for (std::size_t i = 0; i < r->tiles.size(); ++i) EXPECT_EQ(r->tiles[i]->index, i) << c.name;
    // The action panel 5 below the media, and the row ends with it.
    EXPECT_NEAR(r->actionPanel->frame().y(), panel.y() + panel.height() + 5, 1e-9) << c.name;
    EXPECT_NEAR(r->cell->frame().height(), r->actionPanel->frame().y() + r->actionPanel->frame().height(), 1e-9);
  }
  // A photo post whose picUrl is empty: one tile, and no picture is asked for.
  auto bare = row({{"url_type", "0"}, {"picUrl", ""}});
  ASSERT_EQ(bare->tiles.size(), 1u);
  EXPECT_EQ(bare->tiles[0]->imageUrl(), "");
  EXPECT_EQ(bare->tiles[0]->image(), nullptr);
  // No media: the action panel takes the content panel's top.
  auto none = row({{"url_type", "-1"}, {"content", "今天的春游很开心，孩子们在草地上放风筝。"}});
  EXPECT_TRUE(none->tiles.empty());
  EXPECT_EQ(none->actionPanel->frame().y(), none->contentPanel->frame().y());
  EXPECT_NEAR(none->contentPanel->frame().y(),
              none->contentLabel->frame().y() + none->contentLabel->frame().height() + 5, 1e-9);
  EXPECT_GT(none->contentLabel->frame().height(), 0);
}

TEST_F(ClassSpaceViewsTest, CommentLinesLinksAndTheLongPress) {
  // replyNum is a number and praiseNum a string here, and both must reach the labels. The first
  // reply has an empty toName while the second answers somebody, which gives the two forms of a
  // comment line.
  auto r = row({{"id", 7},
                {"url_type", "-1"},
                {"replyNum", 2},
                {"praiseNum", "3"},
                {"isPraise", "1"},
                {"replyList",
                 {{{"id", 31}, {"fromId", 1002}, {"fromName", "李明家长"}, {"toName", ""}, {"content", "好"}},
                  {{"id", 32}, {"fromId", 1001}, {"fromName", "王老师"}, {"toId", 1002}, {"toName", "李明家长"},
                   {"content", "谢谢"}}}}});
  EXPECT_EQ(r->replyCountLabel->text(), "回复(2)");
  EXPECT_EQ(r->praiseCountLabel->text(), "赞(3)");
  EXPECT_TRUE(r->isPraised);
  ASSERT_EQ(r->commentLines.size(), 2u);
  EXPECT_EQ(r->commentLines[0]->text(), "李明家长回复：好");
  auto links = r->commentLines[0]->links();
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].url, "user://1002");
  EXPECT_EQ(links[0].range, (kit::TextRange{0, 4}));
  EXPECT_EQ(r->commentLines[1]->text(), "王老师回复李明家长：谢谢");
  links = r->commentLines[1]->links();
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[1].url, "user://1002");
  // A range is start and length in characters: 王老师 (3) and 回复 (2) come before the second name, so
  // it starts at 5 and runs for 4.
  EXPECT_EQ(links[1].range, (kit::TextRange{5, 4}));
  // Lines 5 below the field, one under the other, each as high as its words.
  const kit::Rect field = r->commentField->frame();
  const double h0 = FontSizeUtil::sizeOfString(std::string("好"), kit::Font::system(14), static_cast<long>(field.width())).height;
  EXPECT_EQ(r->commentLines[0]->frame().y(), field.y() + field.height() + 5);
  EXPECT_NEAR(r->commentLines[1]->frame().y(), r->commentLines[0]->frame().y() + h0, 1e-9);
  // Closed after setData; reply opens below the action panel and closes again.
  const double closed = r->cell->frame().height();
  EXPECT_FALSE(r->commentPanel->superview());
  window->addSubview(r->cell);
  kit::UIDriver driver(window);
  ASSERT_TRUE(driver.tap(r->replyButton));
  EXPECT_TRUE(r->commentShown);
  EXPECT_EQ(r->commentPanel->frame().y(), r->actionPanel->frame().y() + r->actionPanel->frame().height() + 5);
  EXPECT_EQ(r->cell->frame().height(), r->commentPanel->frame().y() + r->commentPanel->frame().height());
  // A long press on 王老师's line answers him.
  ASSERT_TRUE(driver.longPress(r->commentLines[1]));
  // repliedId takes the id of the pressed comment, 32, not its writer's 1001; the placeholder
  // shows the writer's name.
  EXPECT_EQ(r->repliedId, "32");
  EXPECT_EQ(r->commentField->placeholder(), "王老师");
  ASSERT_TRUE(driver.tap(r->replyButton));
  // Closing the panel drops the chosen comment, so the next reply is not tied to comment 32.
  EXPECT_EQ(r->repliedId, "0");
  EXPECT_EQ(r->cell->frame().height(), closed);
  EXPECT_FALSE(r->commentPanel->superview());
}

TEST_F(ClassSpaceViewsTest, TheDetailsPraisersLine) {
  const auto line = ClassSpaceDetailViewController::praisersText(
      {PraiseInfo{"1001", "王老师"}, PraiseInfo{"1002", "李明家长"}, PraiseInfo{"1003", "孙家长"}}, "3");
  EXPECT_EQ(line.string(), "王老师、李明家长、孙家长等3人觉得很赞");
  AttributedLabel label;
  label.setAttributedText(line);
  const auto links = label.links();
  ASSERT_EQ(links.size(), 3u);
  // The ranges follow one another without holes: 王老师、 is 4 long, so the next starts at 4; 李明家长、 is
  // 5 long, so the last starts at 9.
  EXPECT_EQ(links[0].range, (kit::TextRange{0, 4})) << "the name and its 、";
  EXPECT_EQ(links[1].range, (kit::TextRange{4, 5}));
  EXPECT_EQ(links[2].range, (kit::TextRange{9, 3})) << "the last without";
  EXPECT_EQ(links[2].url, "user://1003");
  EXPECT_EQ(ClassSpaceDetailViewController::praisersText({PraiseInfo{"1", "甲"}}, "1").string(), "甲等1人觉得很赞");
}

TEST(ClassAlbumTileTest, HeightsFollowTheThumbnailAndStayFinite) {
  const double column = (320.0 - 25) / 2;
  struct Case {
    const char* w;
    const char* h;
    double height;
  };
  // A height is the column width times h / w: with a column of 147.5, 300 × 600 gives 295 and 600
  // × 300 gives 73.75. A width that is zero, empty, not a number or negative has no usable ratio,
  // and 1e308 / 1e-320 overflows to infinity; those cases fall back to a square tile.
  for (const Case& c : {Case{"300", "600", 295}, Case{"600", "300", 73.75}, Case{"0", "600", column},
                        Case{"", "600", column}, Case{"abc", "1", column}, Case{"-5", "10", column},
                        Case{"1e-320", "1e308", column}}) {
    CxPhotoInfo photo;
    photo.smallpath_w = c.w;
    photo.smallpath_h = c.h;
    const double h = ClassAlbumViewController::tileHeight(column, photo);
    EXPECT_TRUE(std::isfinite(h)) << c.w;
    EXPECT_NEAR(h, c.height, 1e-9) << c.w << " × " << c.h;
  }
}

// --- The comment bar and the favourite row ---------------------------------------------------------------

struct ClassSpaceCommentSink : CommentInputViewDelegate {
  // Keeps the texts in order, empty ones included, so the test can count the sends as well as read
  // them.
  void uploadComment(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

TEST_F(ClassSpaceViewsTest, TheCommentBarSendsTheTrimmedBufferAndEmptiesIt) {
  // The buffer is one shared object that outlives the test, so the loop below clears it before
  // each case.
  auto& buffer = InputContentInChatViewManger::sharedInstance();
  auto bar = std::make_shared<CommentInputView>(kit::Rect(0, 0, 320, 63));
  auto sink = std::make_shared<ClassSpaceCommentSink>();
  bar->m_delegate = sink;
  bar->setInputText("the view's own text is not sent");
  window->addSubview(bar);
  kit::UIDriver driver(window);
  struct Case {
    std::optional<std::string> words;
    std::string sent;
  };
  // Whitespace goes from both ends, line breaks and tabs included, while the space before the
  // emoji code stays. Blank or missing input still reaches the delegate, as an empty string, so a
  // delegate must be ready for one.
  for (const Case& c : {Case{"  \n 你好 (#smile) \t", "你好 (#smile)"}, Case{"   ", ""}, Case{std::nullopt, ""}}) {
    buffer.clearInputConten();
    if (c.words) buffer.setCurrentWordContent(*c.words);
    ASSERT_TRUE(driver.tap(bar->send_btn));
    ASSERT_FALSE(sink->texts.empty());
    EXPECT_EQ(sink->texts.back(), c.sent);
    EXPECT_FALSE(buffer.getFinalSendString()) << "emptied";
  }
  // Without a delegate the buffer is still emptied.
  bar->m_delegate.reset();
  buffer.setCurrentWordContent("好");
  ASSERT_TRUE(driver.tap(bar->send_btn));
  EXPECT_FALSE(buffer.getFinalSendString());
  // Three sends came from the loop; the tap without a delegate added none.
  EXPECT_EQ(sink->texts.size(), 3u);
  // Tapping the button sends too.
  bar->m_delegate = sink;
  buffer.setCurrentWordContent("按钮");
  ASSERT_TRUE(driver.tap(bar->send_btn));
  EXPECT_EQ(sink->texts.back(), "按钮");
  // The button runs from x = 270 to 310, 10 points short of the bar's right edge.
  EXPECT_EQ(bar->send_btn->frame(), kit::Rect(80 + 180 + 10, 10, 40, 40));
  // A text over 300 units is not taken.
  buffer.setCurrentWordContent(std::string(301, 'a'));
  // The tap before left the buffer empty, so an empty result means the 301 units were refused as a
  // whole, not cut to 300.
  EXPECT_FALSE(buffer.getFinalSendString());
}

TEST_F(ClassSpaceViewsTest, TheFavouriteRowShowsKnownEmojiAndKeepsUnknownCodes) {
  auto& buffer = InputContentInChatViewManger::sharedInstance();
  // The emoji table belongs to the shared buffer, so it is saved here and put back at the end. The
  // checks between are EXPECTs, which do not leave the test early, so a failed one does not skip
  // the restoring.
  const auto saved = buffer.Global_TopicEmoji();
  buffer.setGlobal_TopicEmoji(kit::Json{{"(#smile)", "[smile]"}, {"(#)", "[empty]"}});
  EXPECT_EQ(FavoritedCell::analyze("好(#smile)好(#smile)"), "好[smile]好[smile]");
  EXPECT_EQ(FavoritedCell::analyze("(#unknown) (#smile)"), "(#unknown) [smile]");
  // The code with nothing after its # is replaced because the table has an entry for it; "(# x)"
  // has none and stays.
  EXPECT_EQ(FavoritedCell::analyze("(#) 与 (# x)"), "[empty] 与 (# x)");
  EXPECT_EQ(FavoritedCell::analyze("没有表情"), "没有表情");

  FavoritedCell cell;
  cell.setCurrentData({{"contentUserName", "王老师"}, {"content", "收藏(#smile)"}});
  EXPECT_EQ(cell.name->text(), "王老师");
  EXPECT_EQ(cell.content->text(), "收藏[smile]");
  EXPECT_EQ(cell.time->text(), "") << "no \"time\"";
  const kit::Rect content = cell.content->frame();
  EXPECT_EQ(cell.time->frame().y(), content.y() + content.height());
  // The head moves down by half of what the text grows.
  EXPECT_EQ(cell.head->frame().y(), (content.height() + 20) / 2);
  buffer.setGlobal_TopicEmoji(std::nullopt);
  EXPECT_EQ(FavoritedCell::analyze("(#smile)"), "(#smile)") << "no table: every code stays";
  buffer.setGlobal_TopicEmoji(saved);
}

}  // namespace
}  // namespace hl
