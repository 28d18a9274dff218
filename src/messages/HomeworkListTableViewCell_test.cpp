// The message list row's filling methods: texts and geometry by list, role and box.
#include "messages/HomeworkListTableViewCell.h"

#include <gtest/gtest.h>

#include "kit/foundation/UserDefaults.h"
#include "ui/NSStringSize.h"

namespace hl {
namespace {

// Gives each test a new cell and an account whose select type can be set. The type lives in the
// user defaults, outside the fixture, so it is removed again after each test and cannot carry over
// into the next one.
class HomeworkListRowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::UserDefaults::standard().setString("account", "13800000001");
    cell = std::make_shared<HomeworkListTableViewCell>(kit::TableViewCellStyle::Default, "row");
  }
  void TearDown() override { kit::UserDefaults::standard().removeObjectForKey("KEY_CURRENT_USER_TYPE_13800000001"); }
  // The key ends in the account number stored by SetUp; the two have to stay the same for the role
  // to take effect.
  void role(const std::string& selectType) {
    kit::UserDefaults::standard().setString("KEY_CURRENT_USER_TYPE_13800000001", selectType);
  }

  // Only the subject and the time vary. Sender and recipient are different texts, so an expected
  // title shows which of the two was used.
  static HomeworkListOutboxListDTO row(std::optional<std::string> subject, std::optional<std::string> recvTime) {
    HomeworkListOutboxListDTO r;
    r.messageContent = "朗读课文";
    r.subjectName = std::move(subject);
    r.recvTime = std::move(recvTime);
    r.sendUserName = "王老师";
    r.recvUserName = "一年级一班";
    r.messageType = "14";
    return r;
  }

  kit::TableView table;
  std::shared_ptr<HomeworkListTableViewCell> cell;
};

// All cases run on one cell, as in a scrolling list, so a tagged row follows an untagged one and
// the other way round. That also checks that the tag is hidden and shown again on reuse.
TEST_F(HomeworkListRowTest, MailboxRowsByRoleAndBox) {
  struct Case {
    const char* name;
    std::string selectType;  // for homeworkItem
    std::optional<std::string> box;  // officeMessageItem when set
    std::optional<std::string> subject;
    std::string expectedTitle;
    double titleX, titleWidth;
  };
  // The title's width is the 320 of the screen, less the tag's right edge, less 130. With a tag
  // ending at 50 that is 140, starting at 60; without one the edge is 10, which gives 180,
  // starting at 20.
  const Case cases[] = {
      {"teacher with subject", "1", std::nullopt, "语文", "一年级一班", 60, 320 - 50 - 130},
      {"parent with subject", "2", std::nullopt, "语文", "王老师", 60, 320 - 50 - 130},
      {"teacher without subject", "1", std::nullopt, std::nullopt, "一年级一班", 20, 320 - 10 - 130},
      {"empty subject", "1", std::nullopt, "", "一年级一班", 20, 320 - 10 - 130},
      {"other role keeps the title", "3", std::nullopt, "语文", "旧标题", 60, 320 - 50 - 130},
      {"office received box", "1", "1", std::nullopt, "王老师", 20, 320 - 10 - 130},
      {"office sent box", "2", "2", "语文", "一年级一班", 60, 320 - 50 - 130},
      {"office other box keeps the title", "1", "3", std::nullopt, "旧标题", 20, 320 - 10 - 130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    role(c.selectType);
    // Puts in an old title first: the cases with an unknown role or box expect to find it again,
    // the others expect it replaced.
    cell->homeworkTittle()->setText("旧标题");
    const HomeworkListOutboxListDTO r = row(c.subject, "2026-12-14 08:30:00");
    if (c.box) {
      cell->officeMessageItem(table, r, *c.box);
    } else {
      cell->homeworkItem(table, r);
    }
    EXPECT_EQ(cell->homeworkTittle()->text(), c.expectedTitle);
    EXPECT_EQ(cell->homeworkTittle()->frame(), kit::Rect(c.titleX, 10, c.titleWidth, 20));
    // An unset subject and an empty one must look the same: no tag, zero width.
    const bool tagged = c.subject && !c.subject->empty();
    EXPECT_EQ(cell->homeworkListDate()->isHidden(), !tagged);
    EXPECT_EQ(cell->homeworkListDate()->text(), tagged ? "[语文]" : "");
    EXPECT_EQ(cell->homeworkListDate()->frame(), kit::Rect(10, 10, tagged ? 40 : 0, 20));
    // The title ends 120 before the edge; the time label ends 20 before it.
    EXPECT_EQ(cell->homeworkSenTime()->frame(), kit::Rect(320 - 120, 10, 100, 20));
    EXPECT_EQ(cell->homeworkSenTime()->text(), "2026-12-14");
    EXPECT_EQ(cell->homeworkContent()->frame(), kit::Rect(10, 40, 300, 20));
    EXPECT_EQ(cell->homeworkContent()->text(), "朗读课文");
    EXPECT_EQ(cell->line()->frame(), kit::Rect(0, 69.5, 320, 0.5));
  }
}

TEST_F(HomeworkListRowTest, TheTimeTextIsTheFirstTenCharactersOrTheWholeShortText) {
  struct Case {
    std::optional<std::string> recvTime;
    std::string expected;
  };
  // Covers a full timestamp, an unset and an empty time, a text under ten characters, and one with
  // Chinese characters, where counting bytes would cut much earlier.
  const Case cases[] = {{"2026-12-14 08:30:00", "2026-12-14"}, {std::nullopt, ""}, {"", ""},
                        {"12-14", "12-14"},                     {"2026年12月14日上午", "2026年12月14"}};
  role("1");
  for (const Case& c : cases) {
    // With old text in the label, an expected "" proves that the method wrote the empty text and
    // did not just leave a blank label.
    cell->homeworkSenTime()->setText("旧");
    cell->homeworkItem(table, row("语文", c.recvTime));
    EXPECT_EQ(cell->homeworkSenTime()->text(), c.expected) << c.recvTime.value_or("(unset)");
    cell->notificationItem(table, row("语文", c.recvTime));
    EXPECT_EQ(cell->homeworkSenTime()->text(), c.expected);
    // The score row shows its time in the date label, so that one is checked here.
    cell->scoreEmailListItem(table, row("语文", c.recvTime));
    EXPECT_EQ(cell->homeworkListDate()->text(), c.expected);
  }
}

TEST_F(HomeworkListRowTest, TheParentNoticeRowTagsTheKindAndKeepsAnUnknownOnesEarlierTag) {
  struct Case {
    std::optional<std::string> kind;
    std::string expected;
  };
  // The last two cases, an unlisted kind and an unset one, expect the tag put in before the call.
  const Case cases[] = {{"2", "[通知]"}, {"10", "[通知]"}, {"3", "[点评]"}, {"14", "[作业]"}, {"4", "[点评]"},
                        {std::nullopt, "[点评]"}};
  for (const Case& c : cases) {
    cell->homeworkListDate()->setText("[点评]");
    HomeworkListOutboxListDTO r = row(std::nullopt, "2026-12-14 08:30:00");
    r.messageType = c.kind;
    cell->notificationItem(table, r);
    EXPECT_EQ(cell->homeworkListDate()->text(), c.expected) << c.kind.value_or("(unset)");
  }
  HomeworkListOutboxListDTO r = row(std::nullopt, "2026-12-14");
  cell->notificationItem(table, r);
  // Uses the title's font size, 16, and a width no name reaches, so the result matches the row's
  // own measuring. The tag starts at w + 20 because the title starts at 10 and is w + 10 wide.
  const double w = Size::ios67sizeWithFont("王老师", kit::Font::system(16), kit::Size(1e9, 20)).width;
  EXPECT_EQ(cell->homeworkTittle()->frame(), kit::Rect(10, 10, w + 10, 20));
  EXPECT_EQ(cell->homeworkListDate()->frame(), kit::Rect(w + 20, 10, 50, 20));
  EXPECT_EQ(cell->homeworkSenTime()->frame(), kit::Rect(w + 70, 10, 320 - (w + 70) - 10, 20));
  // Without a sender the title shrinks to its 10 points of padding and loses the previous name.
  r.sendUserName.reset();
  cell->notificationItem(table, r);
  EXPECT_EQ(cell->homeworkTittle()->frame(), kit::Rect(10, 10, 10, 20));
  EXPECT_EQ(cell->homeworkTittle()->text(), "");
}

// Has just the two fields creatTemplateItem reads. They are plain strings, so this also goes
// through the textOf overload for texts that are not optional.
struct ListRowTemplateRecord {
  std::string templateTitle = "晨读";
  std::string templateText = "请家长督促晨读";
};

TEST_F(HomeworkListRowTest, ScoreTemplateDictionaryAndRecipientRows) {
  HomeworkListOutboxListDTO score = row("数学", "2026-12-01 10:00");
  score.messageContent = "期中考试成绩";
  cell->scoreEmailListItem(table, score);
  EXPECT_EQ(cell->homeworkTittle()->text(), "数学");
  // The score row does not place the title, so the frame from its creation is expected.
  EXPECT_EQ(cell->homeworkTittle()->frame(), kit::Rect(10, 10, 200, 20));
  EXPECT_EQ(cell->homeworkListDate()->frame(), kit::Rect(210, 10, 100, 20));
  EXPECT_EQ(cell->homeworkListDate()->text(), "2026-12-01");
  EXPECT_EQ(cell->homeworkContent()->text(), "期中考试成绩");

  // A new cell for each remaining kind of row keeps the frames and texts of the previous one out
  // of the checks.
  auto fresh = std::make_shared<HomeworkListTableViewCell>();
  fresh->creatTemplateItem(table, ListRowTemplateRecord{});
  EXPECT_EQ(fresh->homeworkTittle()->text(), "晨读");
  EXPECT_EQ(fresh->homeworkContent()->text(), "请家长督促晨读");
  EXPECT_EQ(fresh->line()->frame(), kit::Rect(0, 69.5, 320, 0.5));

  auto dictionaryRow = std::make_shared<HomeworkListTableViewCell>();
  dictionaryRow->homeworkListItem(table, {{"tittle", "标题"}, {"content", "内容"}, {"time", "08:30"}});
  EXPECT_EQ(dictionaryRow->homeworkTittle()->text(), "标题");
  EXPECT_EQ(dictionaryRow->homeworkListDate()->frame(), kit::Rect(220, 0, 80, 20));
  EXPECT_EQ(dictionaryRow->homeworkListDate()->text(), "08:30");

  auto recipients = std::make_shared<HomeworkListTableViewCell>();
  // The recipient row moves the date label to 320 - 90 = 230 but writes no text, so this one must
  // survive.
  recipients->homeworkListDate()->setText("不变");
  recipients->notificationCommentItem(table, row(std::nullopt, "2026-12-14"));
  EXPECT_EQ(recipients->homeworkTittle()->text(), "一年级一班");
  EXPECT_EQ(recipients->homeworkListDate()->frame(), kit::Rect(230, 10, 60, 20));
  EXPECT_EQ(recipients->homeworkListDate()->text(), "不变");
}

}  // namespace
}  // namespace hl
