// The home-school message, vote and template commands against the stand-in
// platform: each method's address, transport, keys and values, the attachment
// uploads, and the stand-in's own message and template handlers.
#include "standin/MessageCommands.h"

#include <gtest/gtest.h>

#include "tests/CommandTableSupport.h"

namespace hl::catalogue_test {
namespace {

using standin::Service;

// Checks the message, vote and template commands from two sides. The request tests name their
// commands to answerEverything and compare what arrives on the platform with a table of expected
// forms. The handler tests make no such call and read what the platform's own message handlers
// answer. Both work on the same platform object, so the handlers are put back after every test.
class MessageCommandsTest : public CommandTableTest {
 protected:
  // The message handlers are installed again first, while the fixture is still fully up, and only
  // then does the base class take down its part.
  void TearDown() override {
    standin::installMessageCommands(platform);
    CommandTableTest::TearDown();
  }
};

// A case holds a label, the call, the address, the command name and the expected form; the two
// uploads add a file name, a content type and the bytes. The lambda's s and f pass on the success
// and failure callbacks.
TEST_F(MessageCommandsTest, EachCommandSendsItsFormToItsAddress) {
  // These are the names that travel in the request, not the C++ method names. The 27 cases below
  // need only 24 of them, because getParentMessageList, getParentMessageDetail and
  // sendVoiceMessageAttachment share a command with a sibling, and templateSave, for one, arrives
  // as userTemplateSave.
  answerEverything({"getMessageList",
                    "getOfficeMessageList",
                    "getMessageDetail",
                    "getMessageDetailNew",
                    "getOfficeMessageDetail",
                    "getTheLatestOneMessage",
                    "getTodayMessage",
                    "sendMessage",
                    "sendOfficeMessage",
                    "sendMessageAttachment",
                    "sendVote",
                    "deleteMessage",
                    "messageRead",
                    "messageReplied",
                    "getMessageUnreadList",
                    "getMessageUnRePlyListNew",
                    "getMessageUnRePlyList",
                    "getHomeSchoolGroupInfo",
                    "getOfficeGroupInfo",
                    "getSubjectList",
                    "userTemplateList",
                    "userTemplateSave",
                    "userTemplateDelete",
                    "userTemplateSearch"});
  // The length is given explicitly because both samples contain a zero byte. Built from the bare
  // literal, the strings would end at that zero, after 9 and 4 bytes, and a transport that cuts
  // data at a zero would go unnoticed.
  const std::string jpeg("\xFF\xD8\xFF\xE0 jpeg\0bytes", 16);
  const std::string speex("OggS\0speex", 10);

  // The expected forms also pin the argument order: getMessageList takes the page before the type,
  // so "1", "2" must arrive as page 1 and type 2. It has no page size argument and sends 10, while
  // getParentMessageList passes on the 15 it is given. An empty studentid is still sent as a key
  // by the office commands, whereas getMessageList has no such key at all.
  const CommandCase cases[] = {
      // Lists and details. An empty text is sent as an empty value.
      {"getMessageList",
       [](auto& m, auto s, auto f) { m.getMessageList("201501", "1", "2", "", "2,10", s, f); },
       kClient + "getMessageList",
       "getMessageList",
       {{"time", "201501"},
        {"type", "2"},
        {"keyValue", ""},
        {"smsMessageType", "2,10"},
        {"page", "1"},
        {"pageSize", "10"}}},
      {"getParentMessageList",
       [](auto& m, auto s, auto f) { m.getParentMessageList("201501", "2", "1", "作业", "2,3,10", "301", "15", s, f); },
       kClient + "getMessageList",
       "getMessageList",
       {{"time", "201501"},
        {"type", "1"},
        {"keyValue", "作业"},
        {"smsMessageType", "2,3,10"},
        {"page", "2"},
        {"pageSize", "15"},
        {"studentid", "301"}}},
      {"getOfficeMessageList",
       [](auto& m, auto s, auto f) { m.getOfficeMessageList("201502", "1", "1", "", "1", "", s, f); },
       kClient + "getOfficeMessageList",
       "getOfficeMessageList",
       {{"time", "201502"},
        {"type", "1"},
        {"keyValue", ""},
        {"smsMessageType", "1"},
        {"page", "1"},
        {"pageSize", "10"},
        {"studentid", ""}}},
      {"getMessageDetail",
       [](auto& m, auto s, auto f) { m.getMessageDetail("88", "2", "3", s, f); },
       kClient + "getMessageDetail",
       "getMessageDetail",
       {{"id", "88"}, {"type", "2"}, {"smsMessageType", "3"}}},
      {"getParentMessageDetail",
       [](auto& m, auto s, auto f) { m.getParentMessageDetail("88", "1", "2", "301", s, f); },
       kClient + "getMessageDetail",
       "getMessageDetail",
       {{"id", "88"}, {"type", "1"}, {"smsMessageType", "2"}, {"studentid", "301"}}},
      {"getMessageDetailNew",
       [](auto& m, auto s, auto f) { m.getMessageDetailNew("88", "2", "14", s, f); },
       kClient + "getMessageDetailNew",
       "getMessageDetailNew",
       {{"id", "88"}, {"type", "2"}, {"smsMessageType", "14"}}},
      {"getOfficeMessageDetail",
       [](auto& m, auto s, auto f) { m.getOfficeMessageDetail("88", "1", "1", "", s, f); },
       kClient + "getOfficeMessageDetail",
       "getOfficeMessageDetail",
       {{"id", "88"}, {"type", "1"}, {"smsMessageType", "1"}, {"studentid", ""}}},
      {"getTheLatestOneMessage",
       [](auto& m, auto s, auto f) { m.getTheLatestOneMessage("2,3,14,10", "301", s, f); },
       kClient + "getTheLatestOneMessage",
       "getTheLatestOneMessage",
       {{"smsMessageType", "2,3,14,10"}, {"studentid", "301"}}},
      {"getTodayMessage",
       [](auto& m, auto s, auto f) { m.getTodayMessage("14", "301", s, f); },
       kClient + "getTodayMessage",
       "getTodayMessage",
       {{"smsMessageType", "14"}, {"studentid", "301"}}},
      // Sending, attachments and votes.
      {"sendMessage",
       [](auto& m, auto s, auto f) {
         // The argument order differs from the form: the subject "2" comes fourth, and "12" is the
         // timing while the "1" after it is the voicenum. The "&" in the text must arrive as part
         // of messageContent and not split the form into another field. The vote travels as one
         // string of JSON text, not as a nested object.
         m.sendMessage("14", "11,12", "301,302", "2", "背诵 & 默写", "/a.jpg,/b.jpg", "/v.spx", "12", "1",
                       "{\"options\":[\"A\",\"B\"]}", s, f);
       },
       kClient + "sendMessage",
       "sendMessage",
       {{"smsMessageType", "14"},
        {"classroomIds", "11,12"},
        {"userIds", "301,302"},
        {"messageContent", "背诵 & 默写"},
        {"picUrls", "/a.jpg,/b.jpg"},
        {"voiceUrl", "/v.spx"},
        {"timing", "12"},
        {"voteJson", "{\"options\":[\"A\",\"B\"]}"},
        {"voicenum", "1"},
        {"subjectId", "2"}}},
      {"sendOfficeMessage",
       [](auto& m, auto s, auto f) {
         // The first six values all differ (1, 5, 2, 201, 6, 3), so swapping any two of the ids
         // and types would show in the form. Pictures, voice and msgId are empty here and must
         // still be sent with their keys.
         m.sendOfficeMessage("1", "5", "2", "201", "6", "3", "开会", "", "", "0", "0", "", s, f);
       },
       kClient + "sendOfficeMessage",
       "sendOfficeMessage",
       {{"smsMessageType", "1"},
        {"groupIds", "5"},
        {"groupTypes", "2"},
        {"userIds", "201"},
        {"userGroupIds", "6"},
        {"userGroupTypes", "3"},
        {"messageContent", "开会"},
        {"picUrls", ""},
        {"voiceUrl", ""},
        {"voicenum", "0"},
        {"timing", "0"},
        {"msgId", ""}}},
      {"sendMessageAttachment", [jpeg](auto& m, auto s, auto f) { m.sendMessageAttachment(jpeg, s, f); },
       kClient + "sendMessageAttachment", "sendMessageAttachment", kit::Json::object(), "pic.jpg", "image/jpg", jpeg},
      {"sendVoiceMessageAttachment", [speex](auto& m, auto s, auto f) { m.sendVoiceMessageAttachment(speex, s, f); },
       kClient + "sendMessageAttachment", "sendMessageAttachment", kit::Json::object(), "voice.spx", "image/jpg",
       speex},
      {"sendVote",
       [](auto& m, auto s, auto f) { m.sendVote("88", "B", "301", s, f); },
       kClient + "sendVote",
       "sendVote",
       {{"id", "88"}, {"option", "B"}, {"studentid", "301"}}},
      // Managing messages and recipients.
      {"deleteMessage",
       [](auto& m, auto s, auto f) { m.deleteMessage("88", "2", "14", s, f); },
       kClient + "deleteMessage",
       "deleteMessage",
       {{"id", "88"}, {"type", "2"}, {"smsMessageType", "14"}}},
      {"messageRead",
       [](auto& m, auto s, auto f) { m.messageRead("88", "", s, f); },
       kClient + "messageRead",
       "messageRead",
       {{"id", "88"}, {"studentid", ""}}},
      {"messageReplied",
       [](auto& m, auto s, auto f) { m.messageReplied("88", "301", s, f); },
       kClient + "messageReplied",
       "messageReplied",
       {{"id", "88"}, {"studentid", "301"}}},
      {"getMessageUnreadList",
       [](auto& m, auto s, auto f) { m.getMessageUnreadList("88", s, f); },
       kClient + "getMessageUnreadList",
       "getMessageUnreadList",
       {{"id", "88"}}},
      {"getMessageUnRePlyListNew",
       [](auto& m, auto s, auto f) { m.getMessageUnRePlyListNew("88", "201501", s, f); },
       kClient + "getMessageUnRePlyListNew",
       "getMessageUnRePlyListNew",
       {{"id", "88"}, {"time", "201501"}}},
      {"getMessageUnRePlyList",
       [](auto& m, auto s, auto f) { m.getMessageUnRePlyList("88", s, f); },
       kClient + "getMessageUnRePlyList",
       "getMessageUnRePlyList",
       {{"id", "88"}}},
      {"getHomeSchoolGroupInfo", [](auto& m, auto s, auto f) { m.getHomeSchoolGroupInfo(s, f); },
       kClient + "getHomeSchoolGroupInfo", "getHomeSchoolGroupInfo", kit::Json::object()},
      {"getOfficeGroupInfo", [](auto& m, auto s, auto f) { m.getOfficeGroupInfo(s, f); },
       kClient + "getOfficeGroupInfo", "getOfficeGroupInfo", kit::Json::object()},
      {"getSubjectList", [](auto& m, auto s, auto f) { m.getSubjectList(s, f); }, kClient + "getSubjectList",
       "getSubjectList", kit::Json::object()},
      // Templates, at the terminal address.
      {"templateManageList",
       [](auto& m, auto s, auto f) { m.templateManageList("3", "14", s, f); },
       kTerminal,
       "userTemplateList",
       {{"page", "3"}, {"pageSize", "10"}, {"type", "14"}}},
      {"templateSave",
       [](auto& m, auto s, auto f) { m.templateSave("晨读", "请家长督促晨读", "2", s, f); },
       kTerminal,
       "userTemplateSave",
       {{"title", "晨读"}, {"text", "请家长督促晨读"}, {"type", "2"}}},
      {"userTemplateDelete",
       [](auto& m, auto s, auto f) { m.userTemplateDelete("7", s, f); },
       kTerminal,
       "userTemplateDelete",
       {{"id", "7"}}},
      {"userTemplateSearch",
       [](auto& m, auto s, auto f) { m.userTemplateSearch("晨", "1", "2", s, f); },
       kTerminal,
       "userTemplateSearch",
       {{"keyword", "晨"}, {"page", "1"}, {"pageSize", "10"}, {"type", "2"}}},
  };
  // The label in each case tells apart methods that share a command, such as the two message
  // lists.
  for (const CommandCase& c : cases) expectRequest(c);
}

// An upload without file data still sends the signed fields.
TEST_F(MessageCommandsTest, UploadWithoutDataSendsTheFieldsAlone) {
  answerEverything({"sendMessageAttachment"});
  // The case ends after the empty form, so no file name, content type or bytes are expected,
  // unlike the two upload cases in the table above.
  expectRequest({"sendMessageAttachment without data",
                 [](auto& m, auto s, auto f) { m.sendMessageAttachment(std::nullopt, s, f); },
                 kClient + "sendMessageAttachment", "sendMessageAttachment", kit::Json::object()});
}

// --- The stand-in's own handlers ------------------------------------------------------------------

TEST_F(MessageCommandsTest, StandInAnswersListsAndRefusesBadForms) {
  HttpConnctionManager& m = HttpConnctionManager::sharedInstance();
  // Each request gets its own Calls, so its counts and its answer cannot mix with those of another
  // request.
  Calls list;
  m.getParentMessageList("201501", "1", "1", "", "2,3,10", "301", "10", list.success(), list.failure());
  ASSERT_TRUE(wait(list));
  // This is an ASSERT because the lines below read the answer, which means little unless the
  // success callback has run.
  ASSERT_EQ(list.successes, 1);
  EXPECT_EQ(list.answer["ret"], 0);
  EXPECT_EQ(list.answer["count"], 0);  // nothing reached a child that is not the caller's
  EXPECT_TRUE(list.answer["data"].is_array());

  Calls badMonth;
  // The month is expected as "201501", without a dash. The refusal is an ordinary answer with ret
  // 1 and a message, not a missing answer.
  m.getMessageList("2015-01", "1", "2", "", "2,10", badMonth.success(), badMonth.failure());
  ASSERT_TRUE(wait(badMonth));
  EXPECT_EQ(badMonth.answer["ret"], 1);
  EXPECT_EQ(badMonth.answer["msg"], "时间格式错误");

  Calls upload;
  m.sendMessageAttachment(std::string("\xFF\xD8 photo"), upload.success(), upload.failure());
  ASSERT_TRUE(wait(upload));
  ASSERT_EQ(upload.successes, 1);
  // The caller gives only bytes; the name pic.jpg is added by sendMessageAttachment and comes back
  // at the end of the stored path.
  EXPECT_TRUE(upload.answer["path"].get<std::string>().ends_with("&name=pic.jpg"));

  Calls nothing;
  // The request still goes out without a file, as the upload test above shows, so it is the
  // platform's handler that answers with ret 1.
  m.sendVoiceMessageAttachment(std::nullopt, nothing.success(), nothing.failure());
  ASSERT_TRUE(wait(nothing));
  EXPECT_EQ(nothing.answer["ret"], 1);
}

// Templates are kept per user: saved, listed, found (wildcards taken literally) and
// deleted.
TEST_F(MessageCommandsTest, StandInKeepsTheSendersTemplates) {
  // The table is emptied for all users, so the exact counts below depend only on what this test
  // saves.
  platform.store().execute("DELETE FROM standin_templates");
  HttpConnctionManager& m = HttpConnctionManager::sharedInstance();
  // Sends one command and waits for its answer before returning, so the steps below run strictly
  // in order. The checks inside are EXPECT because an ASSERT returns without a value, which a
  // lambda that returns the answer cannot do.
  auto run = [&](auto send) {
    Calls calls;
    send(calls);
    EXPECT_TRUE(wait(calls));
    EXPECT_EQ(calls.successes, 1);
    return calls.answer;
  };
  // Overwritten on each pass, so after the loop it holds the id of the second template, the one
  // with "100%".
  std::string id;
  for (const char* text : {"请家长督促晨读", "100% 完成作业"}) {
    kit::Json saved = run([&](Calls& c) { m.templateSave("标题", text, "14", c.success(), c.failure()); });
    // The id is read from data on the next line, so a failed save has to stop the test here.
    ASSERT_EQ(saved["ret"], 0);
    id = saved["data"]["id"].get<std::string>();
  }
  kit::Json listed = run([&](Calls& c) { m.templateManageList("1", "14", c.success(), c.failure()); });
  EXPECT_EQ(listed["count"], 2);
  // Taken as a wildcard, "%" would match both saved templates and count 2. Taken literally, it is
  // found only in "100% 完成作业", and in its text, since both titles are the same.
  kit::Json found = run([&](Calls& c) { m.userTemplateSearch("%", "1", "14", c.success(), c.failure()); });
  ASSERT_EQ(found["count"], 1);
  EXPECT_EQ(found["data"][0]["text"], "100% 完成作业");
  // Both templates were saved as type 14, so a list of type 2 must be empty.
  kit::Json otherType = run([&](Calls& c) { m.templateManageList("1", "2", c.success(), c.failure()); });
  EXPECT_EQ(otherType["count"], 0);
  kit::Json deleted = run([&](Calls& c) { m.userTemplateDelete(id, c.success(), c.failure()); });
  EXPECT_EQ(deleted["ret"], 0);
  // The same id a second time finds nothing and gets ret 1. That refusal still arrives through the
  // success callback, since run expects exactly one success for every command.
  kit::Json again = run([&](Calls& c) { m.userTemplateDelete(id, c.success(), c.failure()); });
  EXPECT_EQ(again["ret"], 1);
  // Two were saved and one deleted; the refused second delete must not have taken the other.
  kit::Json left = run([&](Calls& c) { m.templateManageList("1", "14", c.success(), c.failure()); });
  EXPECT_EQ(left["count"], 1);
}

}  // namespace
}  // namespace hl::catalogue_test
