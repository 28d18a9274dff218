// The recipient state records and rows: parsing, month keys, dialable phones,
// channel marks, the reply strip across reuse and the strip's delegate calls.
#include <gtest/gtest.h>

#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "messages/MemberStateRecords.h"
#include "messages/ReadAndReplyStateTableViewCell.h"

namespace hl {
namespace {

TEST(MemberStateRecordsTest, ParsesRowsInOrderAndSkipsOddData) {
  // One answer feeds both parsers. Its middle element is a plain string, so index 1 of either
  // result is the third element.
  const kit::Json answer = kit::Json::parse(R"({"ret":0,"data":[
      {"userName":"张妈妈","userId":7,"phone":"13800000002","webflag":"1","smsflag":0,"phoneflag":"1"},
      "not a row",
      {"userName":"李爸爸","flag":"1"}]})");
  const auto sends = memberstate::sendStates(answer);
  ASSERT_EQ(sends.size(), 2U);
  // Numbers are accepted and come back as text: 7 gives "7", and the smsflag 0 below gives "0".
  EXPECT_EQ(sends[0].userId, "7");
  EXPECT_EQ(sends[0].smsflag, "0");
  EXPECT_EQ(sends[1].webflag, "");
  const auto reads = memberstate::readStates(answer);
  ASSERT_EQ(reads.size(), 2U);
  // The first row has no "flag", so it decodes to "" and counts as not replied.
  EXPECT_FALSE(reads[0].isreaded);
  EXPECT_TRUE(reads[1].isreaded);
  EXPECT_FALSE(reads[1].isSelected);
  // Four shapes without a list: "data" as an object, no "data" at all, and two answers that are
  // not objects themselves.
  for (const char* odd : {R"({"data":{}})", R"({"ret":0})", "[]", "null"}) {
    EXPECT_TRUE(memberstate::readStates(kit::Json::parse(odd)).empty()) << odd;
  }
  // ReplyStatusDTO has no decoding of its own, so this runs the one it inherits from
  // MemberFlagRecord.
  ReplyStatusDTO reply;
  reply.encodeFromDictionary(kit::Json::parse(R"({"userId":"9","flag":2})"));
  EXPECT_EQ(reply.userId, "9");
  EXPECT_EQ(reply.flag, "2");
}

TEST(MemberStateRecordsTest, MonthKeysAndDialablePhones) {
  struct Month {
    const char* time;
    const char* key;
  };
  // "2026-03" has exactly seven characters, the shortest text that gives a key; "2026-3" has six
  // and gives none.
  for (const Month& m : {Month{"2026-12-14 20:01:59", "202612"}, Month{"2026-03", "202603"}, Month{"2026-3", ""},
                         Month{"", ""}}) {
    EXPECT_EQ(memberstate::monthKey(m.time), m.key) << m.time;
  }
  struct Phone {
    const char* text;
    bool ok;
  };
  // The "+" cases pin its place: accepted at index 0 when digits follow, refused alone and refused
  // inside "1+2".
  for (const Phone& p : {Phone{"13800000002", true}, Phone{"+8613800000002", true}, Phone{"12a", false},
                         Phone{"", false}, Phone{"+", false}, Phone{"138 0000", false}, Phone{"1+2", false},
                         Phone{"10086;rm", false}}) {
    EXPECT_EQ(memberstate::isDialable(p.text), p.ok) << p.text;
  }
}

// Writes each delegate call down as a prefix and the phone, so comparing one vector checks the
// button, the number and the order together.
class StateRowRecorder : public ReadAndReplyStateTableViewCellDelegate {
 public:
  void sendMessageReadAndReplyStateTableViewCellDelegate(const std::string& phone) override {
    calls.push_back("sms " + phone);
  }
  void callPhoneReadAndReplyStateTableViewCellDelegate(const std::string& phone) override {
    calls.push_back("tel " + phone);
  }
  std::vector<std::string> calls;
};

TEST(ReadAndReplyStateRowTest, ChannelMarksByFlags) {
  auto cell = std::make_shared<ReadAndReplyStateTableViewCell>(kit::TableViewCellStyle::Default, "readAndReplyStateCell");
  MemberSendStateModel all;
  all.webflag = all.smsflag = all.phoneflag = "1";
  MemberSendStateModel none;
  // Goes from all flags to none twice on the same cell, so marks or images left over from an
  // earlier fill would show up.
  for (int fill = 0; fill < 2; ++fill) {
    cell->creatSendStateCellItem(all);
    // An ASSERT, because the lines below index the marks and must not run on a shorter list.
    ASSERT_EQ(cell->channelMarks().size(), 3U);
    EXPECT_EQ(cell->channelMarks()[1]->image()->name(), "home_and_school_detail_messageclick_iage");
    EXPECT_EQ(cell->channelMarks()[2]->image()->name(), "home_and_school_detail_phoneClick_iage");
    cell->creatSendStateCellItem(none);
    ASSERT_EQ(cell->channelMarks().size(), 3U);
    // With no flag set the web mark is still expected to carry its click image, while the other
    // two change to unclick images.
    EXPECT_EQ(cell->channelMarks()[0]->image()->name(), "home_and_school_detail_webclick_iage");
    EXPECT_EQ(cell->channelMarks()[1]->image()->name(), "home_and_school_detail_message_unclick_type_image");
    EXPECT_EQ(cell->channelMarks()[2]->image()->name(), "home_and_school_detail_phone_unclick_type_image");
  }
  std::size_t columns = 0;
  for (const auto& v : cell->contentView()->subviews()) {
    // A mark adds one when its superview is a direct child of the content view, so a total of 3
    // means none is detached or nested deeper.
    for (const auto& mark : cell->channelMarks()) columns += v.get() == mark->superview().get() ? 1 : 0;
  }
  EXPECT_EQ(columns, 3U);
  // Each mark is centred in its 50-high column.
  const kit::Rect column = cell->channelMarks()[1]->superview()->frame();
  const kit::Rect mark = cell->channelMarks()[1]->frame();
  EXPECT_DOUBLE_EQ(mark.origin.x, (column.size.width - 20) / 2);
  // 15 is (50 - 20) / 2, the top margin of a 20-high mark in its 50-high column.
  EXPECT_DOUBLE_EQ(mark.origin.y, 15);
  EXPECT_DOUBLE_EQ(column.size.height, 50);
}

class ReadAndReplyStateRowOnScreen : public kit::KeyWindowTest {};

TEST_F(ReadAndReplyStateRowOnScreen, ReplyStripOpensClosesAndCallsWithThePhone) {
  auto cell = std::make_shared<ReadAndReplyStateTableViewCell>(kit::TableViewCellStyle::Default, "readAndReplyStateCell");
  cell->setFrame(kit::Rect(0, 100, 320, 100));
  // The driver taps through the window, so the cell has to be placed in it with a frame before a
  // tap can land.
  window->addSubview(cell);
  kit::UIDriver driver(window);
  auto recorder = std::make_shared<StateRowRecorder>();
  cell->setDelegate(recorder);
  // A delivery row has no record: its buttons are hidden, a finger finds nothing.
  cell->creatSendStateCellItem(MemberSendStateModel{});
  EXPECT_FALSE(driver.tap(cell->sendSMSBtn()));
  EXPECT_TRUE(recorder->calls.empty());

  MemberReadStateModel replied;
  replied.userName = "张妈妈";
  replied.phone = "13800000002";
  replied.encodeFromDictionary(kit::Json::parse(R"({"userName":"张妈妈","phone":"13800000002","flag":"1"})"));
  // Set after decoding, which resets it to false; the other way round the strip would stay closed
  // and both taps would miss.
  replied.isSelected = true;
  cell->creatReplyStateCellItem(replied);
  EXPECT_EQ(cell->currentStateLabel()->text(), "已回");
  EXPECT_FALSE(cell->sendSMSBtn()->isHidden());
  EXPECT_FALSE(cell->callPhoneBtn()->isHidden());
  ASSERT_TRUE(driver.tap(cell->sendSMSBtn()));
  ASSERT_TRUE(driver.tap(cell->callPhoneBtn()));
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"sms 13800000002", "tel 13800000002"}));

  // Fills the same cell again without clearing it. This record is not selected, so the buttons
  // opened for the previous one must be hidden again.
  MemberReadStateModel silent;
  silent.encodeFromDictionary(kit::Json::parse(R"({"userName":"李爸爸","flag":""})"));
  cell->creatReplyStateCellItem(silent);
  EXPECT_EQ(cell->currentStateLabel()->text(), "未回");
  EXPECT_TRUE(cell->sendSMSBtn()->isHidden());
  EXPECT_TRUE(cell->callPhoneBtn()->isHidden());
}

// A plain struct outside the record classes: the score row needs nothing more from its argument
// than name and result.
struct StateRowScore {
  std::string name, result;
};

TEST(ReadAndReplyStateRowTest, ScoreRowShowsResultUnchanged) {
  auto cell = std::make_shared<ReadAndReplyStateTableViewCell>(kit::TableViewCellStyle::Default, "scoreCell");
  cell->creatScoreDetailCellItem(StateRowScore{"小明", ""});
  EXPECT_EQ(cell->memberNameLabel()->text(), "小明");
  // An empty result stays blank and does not turn into "未回", as an empty flag does on a reply row.
  EXPECT_EQ(cell->currentStateLabel()->text(), "");
  cell->creatScoreDetailCellItem(StateRowScore{"小红", "98.5"});
  EXPECT_EQ(cell->currentStateLabel()->text(), "98.5");
}

}  // namespace
}  // namespace hl
