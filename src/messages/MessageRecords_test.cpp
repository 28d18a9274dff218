/*
 * Feeds JSON dictionaries to the message, subject, template and group records through
 * encodeFromDictionary and compares the resulting fields. The message detail and the list row are
 * driven by tables: a key paired with a member pointer, crossed with the five arrivals from
 * valueCases, so one loop covers each listed field. The other tests use hand-made answers for
 * nested lists, keys that differ from the field names and input of the wrong shape. Records are
 * built inside each test, so the tests share no changing state.
 */
#include <gtest/gtest.h>

#include "messages/HomeSchoolGroupInfoDTO.h"
#include "messages/TemplateListDTO.h"

#include "messages/HomeworkListOutboxListDTO.h"
#include "messages/LatestOneMessageDTO.h"
#include "messages/MessageDetailHomeAndSchoolDTO.h"
#include "messages/MessageKinds.h"
#include "messages/SubjectListDTO.h"

namespace hl {
namespace {

// Every text field of the detail with its JSON key.
struct DetailText {
  const char* key;
  // A pointer to member, applied as detail.*field, lets one loop read a field chosen at run time.
  std::string MessageDetailHomeAndSchoolDTO::*field;
};
// The first test asserts the size of this table, so adding or removing a row means changing the 18
// there too.
const DetailText kDetailTexts[] = {
    {"subject", &MessageDetailHomeAndSchoolDTO::subject},
    {"sendName", &MessageDetailHomeAndSchoolDTO::sendName},
    {"sendPhone", &MessageDetailHomeAndSchoolDTO::sendPhone},
    {"recvName", &MessageDetailHomeAndSchoolDTO::recvName},
    {"msgContent", &MessageDetailHomeAndSchoolDTO::msgContent},
    {"sendTime", &MessageDetailHomeAndSchoolDTO::sendTime},
    {"readNum", &MessageDetailHomeAndSchoolDTO::readNum},
    {"unReadNum", &MessageDetailHomeAndSchoolDTO::unReadNum},
    {"replyNum", &MessageDetailHomeAndSchoolDTO::replyNum},
    {"unReplyNum", &MessageDetailHomeAndSchoolDTO::unReplyNum},
    {"voteStatus", &MessageDetailHomeAndSchoolDTO::voteStatus},
    {"sendUserId", &MessageDetailHomeAndSchoolDTO::sendUserId},
    {"presendTime", &MessageDetailHomeAndSchoolDTO::presendTime},
    {"userGroupTypes", &MessageDetailHomeAndSchoolDTO::userGroupTypes},
    {"userGroupIds", &MessageDetailHomeAndSchoolDTO::userGroupIds},
    {"webNum", &MessageDetailHomeAndSchoolDTO::webNum},
    {"smsNum", &MessageDetailHomeAndSchoolDTO::smsNum},
    {"phoneNum", &MessageDetailHomeAndSchoolDTO::phoneNum},
};

// How a value arrives and what the text field becomes.
struct ValueCase {
  // Printed on failure, but also compared with "text" and "number" by the list row test to pick
  // the expected outcome, so renaming a case changes what that test demands.
  const char* name;
  kit::Json value;  // discarded when `missing`
  bool missing;
  std::string expected;
};

// The text case holds non-ASCII characters and both kinds of quote, which must come through
// unaltered. The number 3 turns into "3"; null, a nested dictionary and an absent key give an
// empty text.
std::vector<ValueCase> valueCases() {
  return {{"text", "王老师'\"", false, "王老师'\""},
          {"number", 3, false, "3"},
          {"null", nullptr, false, ""},
          {"dictionary", kit::Json{{"a", "b"}}, false, ""},
          {"missing", nullptr, true, ""}};
}

TEST(MessageRecordsTest, EveryDetailTextDecodesTextsNumbersAndNothingElse) {
  ASSERT_EQ(std::size(kDetailTexts), 18u);
  for (const ValueCase& c : valueCases()) {
    for (const DetailText& t : kDetailTexts) {
      kit::Json d = kit::Json::object();
      if (!c.missing) d[t.key] = c.value;
      MessageDetailHomeAndSchoolDTO detail;
      // An old value must not outlive a decode: when subject is the field under test and its key
      // is missing, the expected "" appears only if "stale" is overwritten.
      detail.subject = "stale";
      detail.encodeFromDictionary(d);
      EXPECT_EQ(detail.*t.field, c.expected) << t.key << " as " << c.name;
    }
  }
}

// These fields are optional, so a decode without a usable value must leave them unset, where the
// detail would hold an empty text.
TEST(MessageRecordsTest, ListRowTextsDecodeAndMissingKeysStayUnset) {
  struct RowText {
    const char* key;
    std::optional<std::string> HomeworkListOutboxListDTO::*field;
  };
  const RowText texts[] = {
      {"id", &HomeworkListOutboxListDTO::dataMarkId},
      {"subjectName", &HomeworkListOutboxListDTO::subjectName},
      {"recvTime", &HomeworkListOutboxListDTO::recvTime},
      {"sendUserId", &HomeworkListOutboxListDTO::sendUserId},
      {"sendUserName", &HomeworkListOutboxListDTO::sendUserName},
      {"recvUserName", &HomeworkListOutboxListDTO::recvUserName},
      {"messageContent", &HomeworkListOutboxListDTO::messageContent},
      {"readFlag", &HomeworkListOutboxListDTO::readFlag},
      {"messageType", &HomeworkListOutboxListDTO::messageType},
  };
  for (const ValueCase& c : valueCases()) {
    for (const RowText& t : texts) {
      kit::Json d = kit::Json::object();
      if (!c.missing) d[t.key] = c.value;
      HomeworkListOutboxListDTO row;
      row.encodeFromDictionary(d);
      // The name is a C string; wrapping the literal in std::string compares characters, where two
      // bare pointers would compare addresses.
      const bool given = c.name == std::string("text") || c.name == std::string("number");
      if (given) {
        // An unset optional compares unequal to a text, so a field that did not decode fails here
        // without being dereferenced.
        EXPECT_EQ(row.*t.field, c.expected) << t.key << " as " << c.name;
      } else {
        EXPECT_FALSE((row.*t.field).has_value()) << t.key << " as " << c.name;
      }
    }
  }
  // An empty dictionary leaves every field unset, a missing key beside given ones too.
  HomeworkListOutboxListDTO row;
  row.encodeFromDictionary({{"id", 77}, {"messageType", "14"}});
  EXPECT_EQ(row.dataMarkId, "77");
  EXPECT_EQ(row.messageType, "14");
  EXPECT_FALSE(row.subjectName.has_value());
  EXPECT_FALSE(row.recvTime.has_value());
}

TEST(MessageRecordsTest, SubjectsAndNewestMessagesReadTheirKeys) {
  SubjectListDTO subject;
  subject.encodeFromDictionary({{"id", 2}, {"name", "数学"}});
  EXPECT_EQ(subject.subjectId, "2");
  EXPECT_EQ(subject.subjectName, "数学");
  SubjectListDTO empty;
  // The keys are id and name; a dictionary using the field names instead must leave both fields
  // empty.
  empty.encodeFromDictionary({{"subjectId", "2"}, {"subjectName", "数学"}});
  EXPECT_EQ(empty.subjectId, "");
  EXPECT_EQ(empty.subjectName, "");

  LatestOneMessageDTO latest;
  latest.encodeFromDictionary(
      {{"smsMessageType", "14"}, {"messageId", 9}, {"messageContent", "读课文"}, {"sendTime", nullptr}});
  EXPECT_EQ(latest.smsMessageType, "14");
  EXPECT_EQ(latest.messageId, "9");
  EXPECT_EQ(latest.messageContent, "读课文");
  EXPECT_EQ(latest.sendTime, "");
  EXPECT_EQ(latest.readFlag, "");
}

TEST(MessageRecordsTest, AttachmentsSplitIntoPicturesAndVoicesInAnswerOrder) {
  struct Case {
    const char* name;
    kit::Json attachments;
    std::vector<std::string> pictures, voices;  // urls
  };
  // The type picks the list: "0", as text or number, means pictures, while "1", an empty type and
  // a missing one mean voices. The first case therefore splits p1, v1, v2, v3, p2 into p1, p2 and
  // v1, v2, v3. A lone dictionary is not taken as a list of one.
  const Case cases[] = {
      {"picture, voice, empty type, missing type, picture",
       kit::Json::array({{{"attachmentType", "0"}, {"attachmentUrl", "p1"}},
                         {{"attachmentType", "1"}, {"attachmentUrl", "v1"}, {"voiceTime", 7}},
                         {{"attachmentType", ""}, {"attachmentUrl", "v2"}},
                         {{"attachmentUrl", "v3"}},
                         {{"attachmentType", 0}, {"attachmentUrl", "p2"}}}),
       {"p1", "p2"},
       {"v1", "v2", "v3"}},
      {"not an array", kit::Json{{"attachmentType", "0"}}, {}, {}},
      {"a text", "p1", {}, {}},
      {"non-dictionaries skipped", kit::Json::array({1, "x", nullptr, {{"attachmentUrl", "v1"}}, kit::Json::array()}),
       {},
       {"v1"}},
  };
  auto urls = [](const std::vector<MessageDetailMsgAttachmentHomeAndSchoolDTO>& list) {
    std::vector<std::string> out;
    for (const auto& a : list) out.push_back(a.attachmentUrl);
    return out;
  };
  for (const Case& c : cases) {
    MessageDetailHomeAndSchoolDTO detail;
    detail.encodeFromDictionary({{"msgAttachment", c.attachments}});
    EXPECT_EQ(urls(detail.msgAttachmentPicture), c.pictures) << c.name;
    EXPECT_EQ(urls(detail.msgAttachmentVoice), c.voices) << c.name;
  }
  MessageDetailHomeAndSchoolDTO detail;
  detail.encodeFromDictionary({{"msgAttachment", kit::Json::array({{{"attachmentType", "1"}, {"voiceTime", 12}}})}});
  // ASSERT leaves the test on a wrong size, before the index below could read past the end.
  ASSERT_EQ(detail.msgAttachmentVoice.size(), 1u);
  EXPECT_EQ(detail.msgAttachmentVoice[0].voiceTime, "12");
  EXPECT_EQ(detail.msgAttachmentVoice[0].attachmentUrl, "");

  MessageDetailHomeAndSchoolDTO none;
  none.encodeFromDictionary(kit::Json::object());
  EXPECT_TRUE(none.msgAttachmentPicture.empty());
  EXPECT_TRUE(none.msgAttachmentVoice.empty());
}

TEST(MessageRecordsTest, VoteOptionsAndVotersDecodeInOrderSkippingNonDictionaries) {
  MessageDetailHomeAndSchoolDTO detail;
  // The strays sit between real entries, 42 among the options and a text among the voters, so a
  // decode that stopped at the first bad entry would lose option B or the second voter. B's
  // userList is a text and must give an empty list.
  detail.encodeFromDictionary(
      {{"voteStatus", "0"},
       {"voteJson", kit::Json::array({{{"voteOption", "A"},
                                       {"voteContent", "去"},
                                       {"voteNum", 2},
                                       {"messageId", "5"},
                                       {"userList", kit::Json::array({{{"userName", "李明家长"}, {"userId", 301}},
                                                                      "stray",
                                                                      {{"userName", "赵红家长"}, {"picture", "h.jpg"}}})}},
                                      42,
                                      {{"voteOption", "B"}, {"userList", "none"}}})}});
  ASSERT_EQ(detail.voteJson.size(), 2u);
  const auto& a = detail.voteJson[0];
  EXPECT_EQ(a.voteOption, "A");
  EXPECT_EQ(a.voteContent, "去");
  EXPECT_EQ(a.voteNum, "2");
  EXPECT_EQ(a.messageId, "5");
  EXPECT_FALSE(a.isSelected());
  ASSERT_EQ(a.userList.size(), 2u);
  EXPECT_EQ(a.userList[0].userName, "李明家长");
  EXPECT_EQ(a.userList[0].userId, "301");
  EXPECT_EQ(a.userList[0].picture, "");
  EXPECT_EQ(a.userList[1].userName, "赵红家长");
  EXPECT_EQ(a.userList[1].picture, "h.jpg");
  EXPECT_EQ(detail.voteJson[1].voteOption, "B");
  EXPECT_EQ(detail.voteJson[1].voteContent, "");
  EXPECT_TRUE(detail.voteJson[1].userList.empty());

  MessageDetailVoteJsonHomeAndSchoolDTO option = a;
  option.setIsSelected(true);
  EXPECT_TRUE(option.isSelected());

  // The text "[]" is not parsed into an array, nor is a single option wrapped into one. voteStatus
  // comes along to show that an unusable voteJson does not stop the other fields.
  for (const kit::Json& notArray : {kit::Json("[]"), kit::Json{{"voteOption", "A"}}, kit::Json(nullptr), kit::Json(1)}) {
    MessageDetailHomeAndSchoolDTO d;
    d.encodeFromDictionary({{"voteJson", notArray}, {"voteStatus", "0"}});
    EXPECT_TRUE(d.voteJson.empty()) << notArray.dump();
    EXPECT_EQ(d.voteStatus, "0");
  }
}

// An empty dictionary clears subject, but input that is no dictionary must be ignored whole. The
// array holds another subject, so a decode that looked inside it would be caught.
TEST(MessageRecordsTest, ANonDictionaryLeavesARecordUnchanged) {
  MessageDetailHomeAndSchoolDTO detail;
  detail.encodeFromDictionary({{"subject", "语文"}});
  detail.encodeFromDictionary(kit::Json());
  detail.encodeFromDictionary(kit::Json::array({{{"subject", "数学"}}}));
  EXPECT_EQ(detail.subject, "语文");
}

// forSelectType swaps the two values, "1" to "2" and "2" to "1"; an empty selection gives the same
// result as "2".
TEST(MessageRecordsTest, KindsFiltersAndMailboxes) {
  EXPECT_TRUE(messageKind::isNotice("2"));
  EXPECT_TRUE(messageKind::isNotice("10"));
  EXPECT_FALSE(messageKind::isNotice("14"));
  EXPECT_EQ(mailboxType::forSelectType("1"), "2");
  EXPECT_EQ(mailboxType::forSelectType("2"), "1");
  EXPECT_EQ(mailboxType::forSelectType(""), "1");
}

TEST(MessageRecordsTest, TemplatesTakeIdTitleAndTextAsTexts) {
  TemplateListDTO t;
  t.encodeFromDictionary(kit::Json::parse(R"({"id": 17, "title": "晨读", "text": null, "type": "14"})"));
  EXPECT_EQ(t.templateId, "17");
  EXPECT_EQ(t.templateTitle, "晨读");
  EXPECT_EQ(t.templateText, "");
  TemplateSearchDTO s;
  s.encodeFromDictionary(kit::Json::parse(R"({"id": "3", "title": ["x"], "text": "读书"})"));
  EXPECT_EQ(s.templateId, "3");
  EXPECT_EQ(s.templateTitle, "");
  EXPECT_EQ(s.templateText, "读书");
}

TEST(MessageRecordsTest, GroupRecordsReadTheirMembersUnderCapitalId) {
  // The first member carries both Id and id, so only reading the capital key yields "501" and not
  // "x". 7 and null are skipped, which makes the fourth entry the second member, and it is kept
  // although it has no Id.
  const kit::Json group = kit::Json::parse(R"({"group_id": 11, "group_name": "一班", "group_members_count": 2,
      "group_members": [{"Id": 501, "id": "x", "name": "张伟", "head_image": "a.png", "tel": "139"}, 7, null,
                        {"name": "李娜"}]})");
  HomeSchoolGroupInfoDTO home;
  home.encodeFromDictionary(group);
  EXPECT_EQ(home.group_id, "11");
  EXPECT_EQ(home.group_members_count, "2");
  ASSERT_EQ(home.group_members.size(), 2u);
  EXPECT_EQ(home.group_members[0].userId, "501");
  EXPECT_EQ(home.group_members[0].userHeadImage, "a.png");
  EXPECT_EQ(home.group_members[0].userTel, "139");
  EXPECT_EQ(home.group_members[1].userName, "李娜");
  EXPECT_EQ(home.group_members[1].userId, "");

  // Null, absent, empty and a plain text must each give an empty member list, and the missing
  // group_name an empty text.
  for (const char* members : {R"({"group_members": null})", R"({})", R"({"group_members": []})",
                              R"({"group_members": "张伟"})"}) {
    OfficeMessageGroupInfoDTO office;
    office.encodeFromDictionary(kit::Json::parse(members));
    EXPECT_TRUE(office.group_members.empty()) << members;
    EXPECT_EQ(office.group_name, "");
  }
}

}  // namespace
}  // namespace hl
