// The views of the check-in pages: the tags of the children without swipes, the
// teacher's footer and its grid, the swipe cells, the parent's day label and footer,
// and the day record rows.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "attendance/NameCollectionViewCell.h"
#include "attendance/PCheckInTableViewCell.h"
#include "attendance/PCheckInViewController.h"
#include "attendance/SignCollectionViewCell.h"
#include "attendance/TCheckInDetailView.h"
#include "attendance/UnsignListView.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/AlertView.h"
#include "ui/NSStringSize.h"

namespace hl {
namespace {

// Measures in a box of 1e6 by 1e6 so the text stays on one line, then adds the tag's 14 of extra
// width and 6 of height. Expected frames come from the measured text, so they do not rest on fixed
// glyph widths.
kit::Size checkInTagSize(const std::string& text) {
  kit::Size s = Size::ios67sizeWithFont(text, kit::Font::boldSystem(15), {1e6, 1e6});
  return {s.width + 14, s.height + 6};
}

TEST(CheckInTagsTest, TagsFlowInRowsAndAWideFirstTagStartsOnTheSecondRow) {
  const kit::Size a = checkInTagSize("李明"), b = checkInTagSize("赵红");
  const double h = a.height;
  // The second tag does not fit beside the first: it starts a row 10 lower at x 10.
  UnsignListView narrow(kit::Rect(0, 0, a.width + 10 + b.width + 5, 0));
  // Side by side the tags need 10 + a.width + 10 + b.width; the view is 5 narrower than that.
  narrow.setTagWithTagArray({"李明", "赵红"});
  ASSERT_EQ(narrow.tagLabels().size(), 2u);
  EXPECT_EQ(narrow.tagLabels()[0]->frame(), kit::Rect(10, 0, a.width, h));
  EXPECT_EQ(narrow.tagLabels()[1]->frame(), kit::Rect(10, h + 10, b.width, h));
  // The rows above the last count whole points (the view keeps an integer total).
  EXPECT_EQ(narrow.frame().height(), std::floor(h + 10) + h + 10);
  EXPECT_EQ(narrow.tagLabels()[0]->font(), kit::Font::boldSystem(15));
  EXPECT_EQ(narrow.tagLabels()[0]->textColor(), kit::Color::rgb255(0x49, 0x49, 0x49));
  // Both fit on one row.
  UnsignListView wide(kit::Rect(0, 0, 320, 0));
  wide.setTagWithTagArray({"李明", "赵红"});
  EXPECT_EQ(wide.tagLabels()[1]->frame(), kit::Rect(10 + a.width + 10, 0, b.width, h));
  // One row has nothing above it to cut to whole points. With h = 23.5 this is 33.5, while the two
  // rows of `narrow` give 33 + 33.5 = 66.5.
  EXPECT_EQ(wide.frame().height(), h + 10);
  // A first tag wider than the view leaves the first row empty.
  UnsignListView tiny(kit::Rect(0, 0, 30, 0));
  tiny.setTagWithTagArray({"李明"});
  EXPECT_EQ(tiny.tagLabels()[0]->frame().y(), h + 10);
  // The empty first row counts in full, so one tag takes the same height as the two rows of
  // `narrow`.
  EXPECT_EQ(tiny.frame().height(), std::floor(h + 10) + h + 10);
}

class CheckInFooterTest : public kit::KeyWindowTest {};

// The rows are the names divided by three, rounded up, so 3 and 4 lie on either side of a new row.
// The collection is 52 a row plus 9 high: 4 names give 2 rows and 113, no names leave 9.
TEST_F(CheckInFooterTest, TheTeacherFooterCountsListsAndGridsThreeNamesARow) {
  struct Case {
    std::size_t names;
    int rows;
  } cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {6, 2}};
  for (const Case& c : cases) {
    std::vector<std::string> names;
    kit::Json details = kit::Json::array();
    for (std::size_t i = 0; i < c.names; ++i) {
      names.push_back("学生" + std::to_string(i) + "(2)");
      details.push_back({{"studentName", "学生" + std::to_string(i)}, {"studentId", std::to_string(i)}});
    }
    // A new footer for each case, so no rows or height carry over; it leaves the window at the end
    // of the pass.
    auto footer = std::make_shared<TCheckInDetailView>(kit::Rect(0, 0, 320, 0));
    window->addSubview(footer);
    footer->setViewWithUnsignedListArray({"李明"}, names, details);
    EXPECT_EQ(footer->signCollection()->frame().height(), 52.0 * c.rows + 9) << c.names;
    EXPECT_EQ(footer->signTitle()->text(), "有刷卡记录(" + std::to_string(c.names) + "人)");
    EXPECT_EQ(footer->unsignTitle()->text(), "无刷卡记录(1人)");
    // The static height needs no footer, so it has to agree with the real one for the same names
    // and width.
    EXPECT_EQ(footer->frame().height(), TCheckInDetailView::heightFor({"李明"}, names, 320)) << c.names;
    footer->signCollection()->layoutIfNeeded();
    // Items of one row share a top, so the number of different tops is the number of rows.
    std::set<double> rowTops;
    for (int i = 0; i < static_cast<int>(c.names); ++i)
      rowTops.insert(footer->signCollection()->frameForItemAtIndexPath(kit::IndexPath::forItem(i, 0)).y());
    EXPECT_EQ(static_cast<int>(rowTops.size()), c.rows) << c.names;
    if (c.names >= 1) {
      const kit::Rect first = footer->signCollection()->frameForItemAtIndexPath(kit::IndexPath::forItem(0, 0));
      EXPECT_EQ(first.origin.x, 24);
      EXPECT_EQ(first.origin.y, 17);
      // Three cells share 200 of the 320 points; the tolerance covers the rounding of the
      // division.
      EXPECT_NEAR(first.width(), 200.0 / 3, 1e-9);
      EXPECT_EQ(first.height(), 27);
    }
    footer->removeFromSuperview();
  }
}

class FooterTapRecorder : public TCheckInDetailViewDelegate {
 public:
  std::vector<int> items;
  void detailView(TCheckInDetailView&, const kit::IndexPath& path) override { items.push_back(path.item()); }
};

TEST_F(CheckInFooterTest, ATapOnANameTellsTheDelegateAndTheCellsAreTags) {
  auto footer = std::make_shared<TCheckInDetailView>(kit::Rect(0, 0, 320, 0));
  auto recorder = std::make_shared<FooterTapRecorder>();
  footer->m_delegate = recorder;
  window->addSubview(footer);
  // The two empty details match the names in number; the empty first list makes the other title
  // read 0.
  footer->setViewWithUnsignedListArray({}, {"李明(2)", "赵红(1)"}, kit::Json::array({{}, {}}));
  footer->signCollection()->layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<NameCollectionViewCell>(
      footer->signCollection()->cellForItemAtIndexPath(kit::IndexPath::forItem(1, 0)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->signLabel->text(), "赵红(1)");
  EXPECT_EQ(cell->signLabel->cornerRadius(), 10);
  EXPECT_EQ(cell->signLabel->backgroundColor(), kit::Color::rgb255(0x8B, 0xCF, 0xFF));
  kit::UIDriver driver(window);
  // Item 1 rather than 0, so that an index left at zero would not pass.
  ASSERT_TRUE(driver.tapItem(footer->signCollection(), kit::IndexPath::forItem(1, 0)));
  EXPECT_EQ(recorder->items, std::vector<int>{1});
  EXPECT_EQ(footer->unsignTitle()->text(), "无刷卡记录(0人)");
}

TEST(CheckInSwipeCellTest, IconsFollowTheRecordType) {
  EXPECT_EQ(SignCollectionViewCell::iconForRecordType("0"), "ru");
  EXPECT_EQ(SignCollectionViewCell::iconForRecordType("1"), "li");
  EXPECT_EQ(SignCollectionViewCell::iconForRecordType("2"), "gou");
  EXPECT_EQ(SignCollectionViewCell::iconForRecordType(""), "gou");
  auto cell = std::make_shared<SignCollectionViewCell>();
  EXPECT_EQ(cell->signImageView->image()->name(), "li");
  EXPECT_EQ(cell->signLabel->text(), "11:20");
  cell->setFrame(kit::Rect(0, 0, 158, 60));
  cell->layoutIfNeeded();
  // A second pass over the same bounds must not shift the frames. Both views sit in the middle of
  // the height, (60 - 26) / 2 = 17 and (60 - 30) / 2 = 15; the label starts 10 after the icon, 42
  // + 26 + 10 = 78, and ends 10 before the right edge.
  cell->layoutSubviews();
  EXPECT_EQ(cell->signImageView->frame(), kit::Rect(42, 17, 26, 26));
  EXPECT_EQ(cell->signLabel->frame(), kit::Rect(78, 15, 70, 30));
  // The type is the number 0 here, which has to pick the same icon as the text "0".
  cell->showRecord({{"recordType", 0}, {"recordDate", "07:45"}});
  EXPECT_EQ(cell->signImageView->image()->name(), "ru");
  EXPECT_EQ(cell->signLabel->text(), "07:45");
}

// Positions count characters, not bytes: 0 and 1 are the month's digits, 2 is 月, 3 and 4 are the
// day's digits, 5 is 日. The day's digits must have the large font, while 月 has no colour and 日 no
// font set.
TEST(CheckInDayLabelTest, OnlyASixCharacterDayIsShownWithItsDigitsInBlue) {
  const kit::AttributedString shown = PCheckInViewController::dayLabelText("04月07日");
  EXPECT_EQ(shown.string(), "04月07日");
  const kit::TextAttributes digit = shown.attributesAt(3);
  EXPECT_EQ(digit.foregroundColor, kit::Color::rgb255(0x66, 0xCC, 0xFF));
  EXPECT_EQ(digit.font, kit::Font::system(26));
  EXPECT_EQ(shown.attributesAt(4).font, kit::Font::system(26));
  EXPECT_FALSE(shown.attributesAt(2).foregroundColor);
  EXPECT_FALSE(shown.attributesAt(5).font);
  // Without the leading zero the text has five characters, so nothing is shown.
  EXPECT_EQ(PCheckInViewController::dayLabelText("4月07日").string(), "");
}

class DayRecordRowTest : public kit::KeyWindowTest {};

// The right button shows for state "2" with edit flag "0", the photo button for a record with a
// photo name. The photo button's place follows state and flag, not the photo: y 37 while the right
// button shows, 10 for state "2" with flag "1", 9 for state "3". It is placed even while hidden.
TEST_F(DayRecordRowTest, TheLeaveItemFollowsStateEditAndPhoto) {
  struct Case {
    const char *state, *canEdit, *photo;
    const char* title;
    bool rightShown, photoShown;
    kit::Rect photoFrame;
  } cases[] = {
      {"2", "0", "p.jpg", "请假", true, true, kit::Rect(240, 37, 70, 32)},
      {"2", "0", "", "请假", true, false, kit::Rect(240, 37, 70, 32)},
      {"2", "1", "p.jpg", "请假", false, true, kit::Rect(240, 10, 70, 32)},
      {"2", "1", "", "请假", false, false, kit::Rect(240, 10, 70, 32)},
      {"3", "0", "p.jpg", "缺勤", false, true, kit::Rect(240, 9, 70, 32)},
      {"3", "1", "", "缺勤", false, false, kit::Rect(240, 9, 70, 32)},
  };
  for (const Case& c : cases) {
    // A new cell for each case, because a used one can keep button states from its last record.
    auto cell = std::make_shared<PCheckInTableViewCell>(PCheckInTableViewCell::kLeaveCellIdentifier);
    KqListDataModelDTO record;
    record.state = c.state;
    record.canEdit = c.canEdit;
    record.photo = c.photo;
    record.reason = "发烧";
    cell->creatPCheckInTableViewCellLeaveItem(record);
    SCOPED_TRACE(std::string(c.state) + "/" + c.canEdit + "/" + c.photo);
    EXPECT_EQ(cell->titleLabel()->text(), c.title);
    EXPECT_EQ(!cell->rightBtn()->isHidden(), c.rightShown);
    EXPECT_EQ(!cell->lookPhotoBtn()->isHidden(), c.photoShown);
    EXPECT_EQ(cell->lookPhotoBtn()->frame(), c.photoFrame);
    EXPECT_EQ(cell->contentLabel()->isHidden(), std::string(c.state) == "3");
    if (std::string(c.state) == "2") {
      EXPECT_EQ(cell->contentLabel()->text(), "发烧");
    }
  }
  // In this kind of row it is the right button that depends on the photo, so a record without one
  // hides it.
  auto photoRow = std::make_shared<PCheckInTableViewCell>(PCheckInTableViewCell::kPhotoCellIdentifier);
  KqListDataModelDTO arrived;
  arrived.state = "1";
  photoRow->creatPCheckInTableViewCellLookPhotoItem(arrived);
  EXPECT_EQ(photoRow->titleLabel()->text(), "按时到校");
  EXPECT_TRUE(photoRow->rightBtn()->isHidden()) << "no photo";
  EXPECT_EQ(photoRow->rightBtn()->tag(), 1);
}

class DayRecordDelegate : public PCheckInTableViewCellDelegate {
 public:
  // Two counters, so a tap that reaches the wrong method shows up in the other count.
  int photos = 0, cancels = 0;
  void lookPhotoPCheckInTableViewCellDelegate(kit::Button&) override { ++photos; }
  void cancelLeavePCheckInTableViewCellDelegate(kit::Button&) override { ++cancels; }
};

// A row reused for a record whose edit flag is neither "0" nor "1" keeps its buttons as
// they were: a photo button still shown for a record without a photo says so.
TEST_F(DayRecordRowTest, AMissingPhotoSaysSoAndTheButtonsReachTheDelegate) {
  auto recorder = std::make_shared<DayRecordDelegate>();
  auto cell = std::make_shared<PCheckInTableViewCell>(PCheckInTableViewCell::kLeaveCellIdentifier);
  cell->setFrame(kit::Rect(0, 100, 320, 80));
  window->addSubview(cell);
  cell->delegate = recorder;
  KqListDataModelDTO record;
  record.state = "2";
  record.canEdit = "0";
  record.photo = "p.jpg";
  cell->creatPCheckInTableViewCellLeaveItem(record);
  record.canEdit = "9";
  record.photo = "";
  cell->creatPCheckInTableViewCellLeaveItem(record);
  kit::UIDriver driver(window);
  driver.settle();
  ASSERT_TRUE(driver.tap(cell->lookPhotoBtn()));
  ASSERT_TRUE(driver.topAlert());
  EXPECT_EQ(driver.topAlert()->message(), "今天没有照片可以查看");
  // The alert takes the place of the delegate call, so the count stays at 0.
  EXPECT_EQ(recorder->photos, 0);
  ASSERT_TRUE(driver.tapAlertButton("确定"));
  EXPECT_FALSE(driver.topAlert());
  ASSERT_TRUE(driver.tap(cell->rightBtn()));
  EXPECT_EQ(recorder->cancels, 1);
  // With a known flag and a photo name again, the same button now tells the delegate and opens no
  // alert; the cancel count stays at 1.
  record.canEdit = "0";
  record.photo = "p.jpg";
  cell->creatPCheckInTableViewCellLeaveItem(record);
  driver.settle();
  ASSERT_TRUE(driver.tap(cell->lookPhotoBtn()));
  EXPECT_EQ(recorder->photos, 1);
  EXPECT_EQ(recorder->cancels, 1);
  EXPECT_FALSE(driver.topAlert());
}

}  // namespace
}  // namespace hl
