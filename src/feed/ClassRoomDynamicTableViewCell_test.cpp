// The post cell: its relative times, its geometry for every kind of post at the
// 320-point screen, its reply table, and the taps it reports — also after the
// cell was reused for another kind of post. The reply line and praise button too.
#include "feed/ClassRoomDynamicTableViewCell.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/TextMeasure.h"
#include "store/LoginUserUtil.h"
#include "ui/FontSizeUtil.h"
#include "ui/LumoImageView.h"
#include "ui/NSDateParser.h"

namespace hl {
namespace {

using kit::Json;
using kit::Rect;

// The signed-in user's id, which SetUp writes into the login record. Posts and replies that carry
// it count as the user's own; other ids in the tests, such as 7 or 9, are someone else's.
constexpr long kMe = 42;

TEST(ClassRoomDynamicTimeTest, RelativeTimesOnAFixedNow) {
  // The ages go through a text without a zone, so the zone is fixed; Shanghai has no clock change
  // that could make a day shorter or longer than 86400 seconds.
  kit::TimeZone::setDefault("Asia/Shanghai");
  kit::Date now = *Parser::dateWithString("2026-03-15 12:00:00");
  struct Case {
    double secondsAgo;
    const char* expected;
  };
  // The values sit on the edges: 60 seconds still read as just now and 61 as one minute. Units are
  // cut, not rounded, so 3599 seconds give 59 minutes and 10 days 23 hours give 10 days. Eleven
  // days before 15 March is the date 03-04, and a time one hour ahead reads as just now.
  const Case cases[] = {
      {59, "刚刚"},           {60, "刚刚"},         {61, "1分钟前"},
      {59 * 60 + 59, "59分钟前"}, {3600, "1小时前"},    {86400, "1天前"},
      {10 * 86400 + 23 * 3600, "10天前"}, {11 * 86400, "03-04"}, {-3600, "刚刚"},
  };
  for (const auto& c : cases) {
    std::string text = Parser::timestamp(kit::Date{now.sinceEpoch - c.secondsAgo});
    EXPECT_EQ(ClassRoomDynamicTableViewCell::stringWith(text, now), c.expected) << c.secondsAgo;
  }
  EXPECT_EQ(ClassRoomDynamicTableViewCell::stringWith("", now), "");
  EXPECT_EQ(ClassRoomDynamicTableViewCell::stringWith("yesterday", now), "");
  // The default zone is shared by the whole process, so Shanghai must not stay set for the tests
  // that run after this one.
  kit::TimeZone::setDefault("");
}

// The third address has the suffix once in its host and twice in its file name, which shows that
// every occurrence goes, not just the last one before the extension.
TEST(ClassRoomDynamicTimeTest, FullSizeAddressesDropEverySmall) {
  EXPECT_EQ(ClassRoomDynamicTableViewCell::getBigImageArrayWithSmallArray(
                {"http://h/a_small.jpg", "http://h/b.jpg", "http://h_small/c_small_small.png"}),
            (std::vector<std::string>{"http://h/a.jpg", "http://h/b.jpg", "http://h/c.png"}));
}

std::string photoList(int n) {
  std::string urls;
  // The comma goes before each address but the first, so photoList(2) has one comma and splits
  // into two parts. The std::string is needed because two plain literals cannot be joined with a
  // plus.
  for (int i = 0; i < n; ++i) urls += (i ? "," : "") + std::string("http://127.0.0.1:9/p") + std::to_string(i) + "_small.jpg";
  return urls;
}

Json reply(long id, long from, const std::string& fromName, long to, const std::string& toName,
           const std::string& words) {
  Json r{{"id", id}, {"fromId", from}, {"fromName", fromName}, {"toId", to}, {"content", words}};
  // A comment on the post itself has no toName key at all, while toId is still written, as 0 in
  // these tests.
  if (!toName.empty()) r["toName"] = toName;
  return r;
}

// Gives each test a new cell inside a real window, so that taps can be driven through it. A test
// that calls show more than once therefore also checks reuse of the same cell.
class ClassRoomDynamicCellTest : public kit::KeyWindowTest {
 protected:
  void SetUp() override {
    KeyWindowTest::SetUp();
    // The user must be known before a post is drawn, because the delete button and the state of a
    // reply tap depend on whose post or reply it is.
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(Json{{"userId", kMe}, {"type", 2}}));
    cell = std::make_shared<ClassRoomDynamicTableViewCell>("cell");
    cell->setFrame(Rect(0, 0, 320, 568));
    window->addSubview(cell);
  }

  void show(const Json& entry) {
    cell->drawRectWithTalk(ClassTalk::initWithData(entry));
    // Drawing only measures the height; giving it to the cell is the owner's part. Done here, it
    // keeps the buttons and the reply table inside the cell's bounds before a test taps them.
    cell->setFrame(Rect(0, 0, 320, cell->ClassCellHeight));
    driver.settle();
  }

  std::shared_ptr<ClassRoomDynamicTableViewCell> cell;
  kit::UIDriver driver;
};

// A post's one photo keeps its shape inside its 290 × 170 box.
TEST_F(ClassRoomDynamicCellTest, TheOnePhotoKeepsItsShape) {
  show(Json{{"id", 1}, {"url_type", 0}, {"picUrl", photoList(1)}});
  ASSERT_FALSE(cell->infoView->subviews().empty());
  EXPECT_EQ(cell->infoView->subviews().front()->frame(), Rect(0, 0, 290, 170));
  // The tile itself fills the box; the shape is kept by the content mode, which scales the picture
  // until it fits whole and leaves the rest of the box empty.
  EXPECT_EQ(cell->infoView->subviews().front()->contentMode(), kit::ContentMode::ScaleAspectFit);
}

TEST_F(ClassRoomDynamicCellTest, GeometryOfEveryKindOfPost) {
  // Three tiles and two gaps of 11 fill the 290 points of the block: 3 × 89.33 + 22 = 290.
  const double s = 268.0 / 3;  // (W − 52) / 3
  struct Case {
    const char* name;
    Json entry;
    Rect block;
    double height;
  };
  // A block of height b gives a cell of 110 + b: one photo 110 + 170 = 280, a video 110 + 120 =
  // 230, a link card 110 + 62 = 172. Seven to nine photos take three rows, 3s + 22 = 290, hence
  // 400. A post with neither words nor a block is expected at 140, with its line at 50.
  const Case cases[] = {
      {"no picUrl", Json{{"id", 1}, {"url_type", 0}}, Rect(), 140},
      {"an empty picUrl: one tile", Json{{"id", 1}, {"url_type", 0}, {"picUrl", ""}}, Rect(10, 50, 290, 170), 280},
      {"an empty part counts", Json{{"id", 1}, {"url_type", 0}, {"picUrl", photoList(2) + ","}}, Rect(10, 50, 290, s),
       110 + s},
      {"1 photo", Json{{"id", 1}, {"url_type", 0}, {"picUrl", photoList(1)}}, Rect(10, 50, 290, 170), 280},
      {"2 photos", Json{{"id", 1}, {"url_type", 0}, {"picUrl", photoList(2)}}, Rect(10, 50, 290, s), 110 + s},
      {"3 photos", Json{{"id", 1}, {"url_type", 0}, {"picUrl", photoList(3)}}, Rect(10, 50, 290, s), 110 + s},
      {"4 photos", Json{{"id", 1}, {"url_type", 0}, {"picUrl", photoList(4)}}, Rect(10, 50, 290, 2 * s + 11),
       110 + 2 * s + 11},
      {"6 photos", Json{{"id", 1}, {"url_type", 0}, {"picUrl", photoList(6)}}, Rect(10, 50, 290, 2 * s + 11),
       110 + 2 * s + 11},
      {"7 photos", Json{{"id", 1}, {"url_type", 0}, {"picUrl", photoList(7)}}, Rect(10, 50, 290, 290), 400},
      {"9 photos", Json{{"id", 1}, {"url_type", 0}, {"picUrl", photoList(9)}}, Rect(10, 50, 290, 290), 400},
      {"video", Json{{"id", 1}, {"url_type", 1}, {"picUrl", photoList(1)}, {"videoUrl", "http://127.0.0.1:9/v.mp4"}},
       Rect(10, 50, 120, 120), 230},
      {"shared link", Json{{"id", 1}, {"opt_type", 1}, {"share_title", "话题"}, {"url_type", -1}},
       Rect(10, 50, 300, 62), 172},
      {"neither words nor media", Json{{"id", 1}, {"url_type", -1}}, Rect(), 140},
  };
  // All cases run through one cell, so a frame or tile left over from the case before would show
  // up as a wrong value in the next.
  for (const auto& c : cases) {
    show(c.entry);
    EXPECT_EQ(cell->infoView->frame(), c.block) << c.name;
    // The line lies 15 below the block, so one photo puts it at 50 + 170 + 15 = 235. Without a
    // block it takes the place where the block would have started.
    double line = c.block == Rect() ? 50 : c.block.maxY() + 15;
    EXPECT_EQ(cell->lineView->frame(), Rect(0, line, 320, 0.5)) << c.name;
    EXPECT_EQ(cell->loveButton->frame(), Rect(0, line + 0.5, 160, 45)) << c.name;
    EXPECT_EQ(cell->commentButton->frame(), Rect(160, line + 0.5, 160, 45)) << c.name;
    EXPECT_NEAR(cell->ClassCellHeight, c.height, 1e-9) << c.name;
    EXPECT_EQ(cell->replyTable, nullptr) << c.name;
  }
  // An empty picUrl is one tile without a picture.
  show(Json{{"id", 1}, {"url_type", 0}, {"picUrl", ""}});
  ASSERT_EQ(cell->infoView->subviews().size(), 1u);
  // Splitting keeps the empty part, so the list of full-size addresses has one empty entry that
  // matches the one tile.
  EXPECT_EQ(cell->bigImagesArray, std::vector<std::string>{""});
  // A photo grid's tiles: row 2, column 1 of nine.
  show(Json{{"id", 1}, {"url_type", 0}, {"picUrl", photoList(9)}});
  ASSERT_EQ(cell->infoView->subviews().size(), 9u);
  // Tile 7 is in row 7 / 3 = 2 and column 7 % 3 = 1. With a step of s + 11 = 100.33 it starts at x
  // 100.33 and y 200.67; its tag keeps the photo's index.
  EXPECT_EQ(cell->infoView->subviews()[7]->frame(), Rect(s + 11, 2 * (s + 11), s, s));
  EXPECT_EQ(cell->infoView->subviews()[7]->tag(), 7);
}

TEST_F(ClassRoomDynamicCellTest, WordsComeBeforeTheBlockAndCountTheirHeight) {
  std::string words = "今天我们去了动物园,看到了大熊猫和长颈鹿,孩子们都很开心。";
  // Measured the way the cell is expected to do it: 14-point font, wrapped by character at W − 20
  // = 300, and not rounded up, so the frames can be compared exactly.
  double h = kit::measureTextExact(words, kit::Font::system(14), 300, kit::LineBreak::CharWrap).height;
  show(Json{{"id", 1}, {"url_type", -1}, {"content", words}});
  EXPECT_EQ(cell->contentLabel->frame(), Rect(10, 50, 300, h));
  EXPECT_EQ(cell->lineView->frame().y(), 50 + h + 15);
  EXPECT_NEAR(cell->ClassCellHeight, 35 + 15 + h + 15 + 45, 1e-9);

  show(Json{{"id", 1}, {"url_type", 0}, {"content", words}, {"picUrl", photoList(1)}});
  // With words present the block moves down by their height and a gap of 15; the cell then grows
  // by both the words and the block.
  EXPECT_EQ(cell->infoView->frame(), Rect(10, 50 + h + 15, 290, 170));
  EXPECT_NEAR(cell->ClassCellHeight, 35 + 15 + h + 15 + 170 + 15 + 45, 1e-9);
  EXPECT_EQ(cell->loveButton->title(), "赞");
  EXPECT_EQ(cell->commentButton->title(), "评论");

  // The praise count comes as a number and the reply count as text, and both must reach the
  // titles. The post before has neither, and its titles show no brackets.
  show(Json{{"id", 1}, {"url_type", -1}, {"content", "x"}, {"praiseNum", 3}, {"replyNum", "12"}});
  EXPECT_EQ(cell->loveButton->title(), "赞(3)");
  EXPECT_EQ(cell->commentButton->title(), "评论(12)");
}

TEST_F(ClassRoomDynamicCellTest, TheReplyTableIsItsRowsAndTwentyMoreWithSeveralReplies) {
  ReplyModel one = ReplyModel::initWithData(reply(1, 7, "王", 0, "", "写得真好"));
  ReplyModel two = ReplyModel::initWithData(reply(2, 8, "李", 7, "王", std::string(90, 'a')));
  // The expected row is the whole line, names included, in the 15-point font at a width of 300,
  // plus 15. The names must be measured too, since they can push the words onto another line.
  double row1 = FontSizeUtil::sizeOfString(ReplyTableViewCell::replyText(one), kit::Font::system(15), 300).height + 15;
  double row2 = FontSizeUtil::sizeOfString(ReplyTableViewCell::replyText(two), kit::Font::system(15), 300).height + 15;
  // If both rows were equally high, the sums below could not tell a height per reply from one
  // height used for every reply.
  EXPECT_GT(row2, row1);  // the long reply wraps

  show(Json{{"id", 1}, {"url_type", -1}, {"replyList", Json::array({reply(1, 7, "王", 0, "", "写得真好")})}});
  ASSERT_TRUE(cell->replyTable);
  EXPECT_EQ(cell->replyTable->frame(), Rect(0, cell->bottomLineView->frame().y() + 0.5, 320, row1));
  EXPECT_NEAR(cell->ClassCellHeight, 140 + row1, 1e-9);

  show(Json{{"id", 1},
            {"url_type", -1},
            {"replyList", Json::array({reply(1, 7, "王", 0, "", "写得真好"), reply(2, 8, "李", 7, "王", std::string(90, 'a'))})}});
  ASSERT_TRUE(cell->replyTable);
  // Two replies add 20 to the sum of their rows; the single reply above gets its bare row height.
  EXPECT_EQ(cell->replyTable->frame().height(), row1 + row2 + 20);
  EXPECT_NEAR(cell->ClassCellHeight, 140 + row1 + row2 + 20, 1e-9);
  // The table has to be the last subview, so that none of the cell's other elements lies over its
  // rows.
  EXPECT_EQ(cell->contentView()->subviews().back(), cell->replyTable);

  show(Json{{"id", 1}, {"url_type", -1}});
  // Reuse for a post without replies must drop the table, as owners read a null table as no
  // replies.
  EXPECT_EQ(cell->replyTable, nullptr);
}

TEST_F(ClassRoomDynamicCellTest, ALongNameIsCutWithTheLinkTagAfterIt) {
  show(Json{{"id", 1}, {"createrName", "王"}, {"opt_type", 1}, {"createrId", kMe}});
  // The name is measured on one unbounded line, and its label takes that width up to 120. The link
  // tag follows 6 points after it, so a cut name puts the tag at 48 + 120 + 6 = 174.
  double shortWidth = kit::measureTextExact("王", kit::Font::system(14), kit::kUnboundedWidth).width;
  EXPECT_EQ(cell->nameLabel->frame(), Rect(48, 7, shortWidth, 14));
  EXPECT_FALSE(cell->linkLabel->isHidden());
  EXPECT_EQ(cell->linkLabel->frame(), Rect(48 + shortWidth + 6, 8, 95, 13));
  EXPECT_FALSE(cell->deleteBtn->isHidden());

  show(Json{{"id", 1}, {"createrName", std::string(60, 'W')}, {"opt_type", 1}, {"createrId", 7}});
  EXPECT_EQ(cell->nameLabel->frame(), Rect(48, 7, 120, 14));
  EXPECT_EQ(cell->nameLabel->lineBreakMode(), kit::LineBreak::TruncateTail);
  EXPECT_EQ(cell->linkLabel->frame(), Rect(174, 8, 95, 13));
  EXPECT_TRUE(cell->deleteBtn->isHidden());

  show(Json{{"id", 1}, {"createrName", "王"}, {"url_type", -1}});
  EXPECT_TRUE(cell->linkLabel->isHidden());
}

// Notes what the cell reports to its delegate, in the order it arrives, so the tests can compare
// whole lists and catch a call too many.
struct Owner : ClassRoomDynamicTableViewCellDeledate {
  void clickDeleteDelegate(int row) override { deleted.push_back(row); }
  void clickUserImageDelegate(const ClassTalk& talk) override { avatars.push_back(talk.talkID); }
  void clickName(const std::string& name, long id) override { names.emplace_back(name, id); }
  std::vector<int> deleted;
  std::vector<long> avatars;
  std::vector<std::pair<std::string, long>> names;
};

TEST_F(ClassRoomDynamicCellTest, TapsReachTheBlocksAndTheDelegateAlsoAfterReuse) {
  // The cell holds its delegate weakly, so this local pointer is what keeps the owner alive during
  // the taps.
  auto owner = std::make_shared<Owner>();
  struct Reply {
    int row;
    std::optional<long> replyId;
    int state;
  };
  std::vector<std::pair<int, bool>> loves;
  std::vector<Reply> replies;
  std::vector<std::tuple<std::vector<std::string>, int, int>> images;
  std::vector<std::pair<long, int>> links;
  cell->delegate = owner;
  // Any row but the default 0 will do; a report of 4 proves that the cell passes on the row it was
  // given.
  cell->row = 4;
  // These callbacks write to locals of the test by reference, while the cell belongs to the
  // fixture and outlives them. No tap may be sent after the body ends.
  cell->loveClick = [&](int row, bool praised) { loves.emplace_back(row, praised); };
  cell->replyClick = [&](int row, const std::optional<ReplyModel>& r, int state) {
    replies.push_back({row, r ? std::optional<long>(r->talkID) : std::nullopt, state});
  };
  cell->imageClick = [&](const std::vector<std::string>& urls, int index, int type) {
    images.emplace_back(urls, index, type);
  };
  cell->linkClick = [&](const ClassTalk& talk, int shareType) { links.emplace_back(talk.talkID, shareType); };

  // A shared activity with two replies: one by the user, one by someone else.
  show(Json{{"id", 70},
            {"opt_type", 1},
            {"share_type", 2},
            {"isPraise", 1},
            {"createrId", kMe},
            {"createrName", "王老师"},
            {"replyList", Json::array({reply(501, kMe, "王老师", 0, "", "谢谢"), reply(502, 9, "李妈妈", kMe, "王老师", "好")})}});
  EXPECT_TRUE(driver.tap(cell->loveButton));
  EXPECT_TRUE(driver.tap(cell->commentButton));
  ASSERT_TRUE(driver.tapRow(cell->replyTable, {0, 0}));
  EXPECT_EQ(cell->longPressState, 1);
  ASSERT_TRUE(driver.tapRow(cell->replyTable, {0, 1}));
  EXPECT_EQ(cell->longPressState, 0);
  EXPECT_TRUE(driver.tap(cell->infoView));
  // A tap on the name counts as one on the avatar: both report the author through
  // clickUserImageDelegate.
  EXPECT_TRUE(driver.tap(cell->nameLabel));
  // The answered name in the second reply.
  auto rows = kit::UIDriver(cell->replyTable).findAllOf<ReplyTableViewCell>();
  ASSERT_EQ(rows.size(), 2u);
  // The search promises no order of rows, so the second reply is picked by its id.
  auto second = rows[0]->replyModel->talkID == 502 ? rows[0] : rows[1];
  ASSERT_TRUE(driver.tap(kit::UIDriver(second).findByTag(ReplyTableViewCell::kToNameTag)));
  ASSERT_TRUE(driver.tap(cell->deleteBtn));
  ASSERT_TRUE(driver.tapAlertButton("确定"));

  EXPECT_EQ(loves, (std::vector<std::pair<int, bool>>{{4, true}}));
  // One report from the comment button and two from the rows. The tap on a name inside a reply
  // goes to clickName alone and must not add a fourth.
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[0].replyId, std::nullopt);
  EXPECT_EQ(replies[0].state, 0);
  EXPECT_EQ(replies[1].replyId, 501);
  EXPECT_EQ(replies[1].state, 1);
  EXPECT_EQ(replies[2].replyId, 502);
  EXPECT_EQ(replies[2].state, 0);
  // The record's share_type 2 comes out as shareType 1, an activity.
  EXPECT_EQ(links, (std::vector<std::pair<long, int>>{{70, 1}}));
  EXPECT_EQ(owner->avatars, std::vector<long>{70});
  EXPECT_EQ(owner->names, (std::vector<std::pair<std::string, long>>{{"王老师", kMe}}));
  EXPECT_EQ(owner->deleted, std::vector<int>{4});

  // The same cell reused for a photo post: photo taps only, never the card's.
  show(Json{{"id", 71}, {"url_type", 0}, {"picUrl", photoList(3)}});
  ASSERT_EQ(cell->infoView->subviews().size(), 3u);
  EXPECT_TRUE(driver.tap(cell->infoView->subviews()[2]));
  // Still the one link from the shared post: the card's tap recogniser must be gone from the info
  // view once it holds photos.
  EXPECT_EQ(links.size(), 1u);
  ASSERT_EQ(images.size(), 1u);
  // The callback gets the full-size addresses, with the suffix dropped, though the tiles were made
  // from the small ones.
  EXPECT_EQ(std::get<0>(images[0]).at(2), "http://127.0.0.1:9/p2.jpg");
  EXPECT_EQ(std::get<1>(images[0]), 2);
  EXPECT_EQ(std::get<2>(images[0]), ClassRoomDynamicTableViewCell::kShowPhotos);

  // And for a video post: the video's address, index 0, kind 1.
  show(Json{{"id", 72}, {"url_type", 1}, {"picUrl", photoList(1)}, {"videoUrl", "http://127.0.0.1:9/v.mp4"}});
  EXPECT_TRUE(driver.tap(cell->infoView->subviews()[0]));
  ASSERT_EQ(images.size(), 2u);
  // For a video the callback gets the address of the film and not that of the thumbnail that was
  // tapped.
  EXPECT_EQ(std::get<0>(images[1]), std::vector<std::string>{"http://127.0.0.1:9/v.mp4"});
  EXPECT_EQ(std::get<2>(images[1]), ClassRoomDynamicTableViewCell::kShowVideo);
  EXPECT_EQ(links.size(), 1u);
}

TEST_F(ClassRoomDynamicCellTest, CancellingTheDeleteAlertTellsNoOne) {
  auto owner = std::make_shared<Owner>();
  cell->delegate = owner;
  show(Json{{"id", 1}, {"createrId", kMe}, {"url_type", -1}});
  ASSERT_TRUE(driver.tap(cell->deleteBtn));
  // Stops the test when no alert is up, because the next lines use the alert without asking again.
  ASSERT_TRUE(driver.topAlert());
  EXPECT_EQ(driver.topAlert()->title(), "温馨提示");
  EXPECT_EQ(driver.topAlert()->message(), "你确定删除吗");
  ASSERT_TRUE(driver.tapAlertButton("返回"));
  EXPECT_TRUE(owner->deleted.empty());
}

struct NameTaps : ReplyCellDeledate {
  void ClickName(const std::string& name, long id) override { taps.emplace_back(name, id); }
  std::vector<std::pair<std::string, long>> taps;
};

class ReplyLineTest : public kit::KeyWindowTest {};

// Character positions in the first line: Wang is 0 to 3, the verb 4 and 5, Li 6 and 7, the colon 8
// and the words start at 9. The checks at 0, 6, 4 and 9 thus cover both names and the plain text
// between and after them.
TEST_F(ReplyLineTest, NamesAreColouredAndAReusedLineKeepsNoEarlierButtons) {
  auto taps = std::make_shared<NameTaps>();
  auto line = std::make_shared<ReplyTableViewCell>("replyCell");
  line->setFrame(Rect(0, 0, 320, 80));
  line->setDelegate(taps);
  window->addSubview(line);
  kit::UIDriver driver;

  line->drawUIWithData(ReplyModel::initWithData(reply(1, 7, "Wang", 8, "Li", "ok")));
  driver.settle();
  EXPECT_EQ(line->replyDetailLabel->text(), "Wang回复Li:ok");
  kit::AttributedString text = line->replyDetailLabel->attributedText();
  kit::Color named = kit::Color::rgb255(68, 200, 243);
  EXPECT_EQ(text.attributesAt(0).foregroundColor, named);
  EXPECT_EQ(text.attributesAt(6).foregroundColor, named);
  EXPECT_NE(text.attributesAt(4).foregroundColor, named);
  EXPECT_NE(text.attributesAt(9).foregroundColor, named);
  kit::UIDriver inLine(line);
  ASSERT_TRUE(driver.tap(inLine.findByTag(ReplyTableViewCell::kToNameTag)));
  ASSERT_TRUE(driver.tap(inLine.findByTag(ReplyTableViewCell::kFromNameTag)));
  EXPECT_EQ(taps->taps, (std::vector<std::pair<std::string, long>>{{"Li", 8}, {"Wang", 7}}));

  // Reused for a comment on the post: one name button, the new writer's.
  line->drawUIWithData(ReplyModel::initWithData(reply(2, 9, "Zhao", 0, "", "good")));
  driver.settle();
  EXPECT_EQ(line->replyDetailLabel->text(), "Zhao回复:good");
  EXPECT_EQ(inLine.findByTag(ReplyTableViewCell::kToNameTag), nullptr);
  // Looking up a tag finds one view even when two carry it, so the count is what shows that the
  // earlier writer's button was removed.
  EXPECT_EQ(inLine.findAll([](kit::View& v) { return v.tag() == ReplyTableViewCell::kFromNameTag; }).size(), 1u);
  ASSERT_TRUE(driver.tap(inLine.findByTag(ReplyTableViewCell::kFromNameTag)));
  EXPECT_EQ(taps->taps.back(), (std::pair<std::string, long>{"Zhao", 9}));
  double height = FontSizeUtil::sizeOfString("Zhao回复:good", kit::Font::system(15), 300).height;
  // The label takes the measured text height plus 15, the same rule by which the reply table sizes
  // its rows.
  EXPECT_EQ(line->replyDetailLabel->frame(), Rect(10, 0, 300, height + 15));
}

TEST(PraiseAndCommentsButtonTest, ImageAndTitleSitAtFixedPlaces) {
  PraiseAndCommentsButton button;
  // Both places derive from a third of the width: 160 / 3 = 53.33 puts the image at 43.33 to
  // 68.33. The title starts 10 after it at 78.33 and takes the 81.67 left up to the right edge.
  EXPECT_EQ(button.imageRectForContentRect(Rect(0, 0, 160, 45)), Rect(160.0 / 3 - 10, 12, 25, 25));
  EXPECT_EQ(button.titleRectForContentRect(Rect(0, 0, 160, 45)),
            Rect(160.0 / 3 + 25, 17, 160 - (160.0 / 3 + 25), 13));
}

}  // namespace
}  // namespace hl
