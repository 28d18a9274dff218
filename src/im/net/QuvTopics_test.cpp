// Message topics and the check that a delivered publish's topic agrees with its
// payload: the forms of both chat types, the one exact example, and what is refused.
#include "im/net/QuvTopics.h"

#include <gtest/gtest.h>

#include "im/ImTestSupport.h"

namespace hl::im {
namespace {

class TopicsTest : public testing::ImTest {};

// The bytes are MessagePack: 97 opens an array of seven, each a2 heads a two-byte string ("12",
// "34", "hi"), and cb heads the big-endian double 1400000000.
TEST_F(TopicsTest, TheHiExampleIsWrittenExactly) {
  QuvMessageText text(kQuvChatSingle, "34", "hi");
  text.fromid = "12";
  text.mTime = 1'400'000'000;
  PayloadArray array{PayloadElement::unsignedInteger(1)};
  EXPECT_EQ(testing::hexOf(text.pickerToMutableArray(array).value_or("")),
            "97 01 00 00 a2 31 32 a2 33 34 a2 68 69 cb 41 d4 dc 93 80 00 00 00");
  QuvMessageText empty(kQuvChatSingle, "34", "");
  empty.fromid = "12";
  PayloadArray emptyArray{PayloadElement::unsignedInteger(1)};
  // Offset 10 is the head byte of the text: four bytes up to the sender, then three each for "12"
  // and "34". An empty text is still written, as a string of length zero. If no payload came back,
  // substr would throw on the empty string.
  EXPECT_EQ(testing::hexOf(empty.pickerToMutableArray(emptyArray).value_or("").substr(10, 1)), "a0");
}

TEST_F(TopicsTest, GroupsTakeTheGroupFormEveryOtherChatTypeTheOneToOneForm) {
  struct Case {
    std::int32_t chatType;
    const char* toid;
    const char* topic;
  };
  // Types 2 and -1 stand for values that have no form of their own and must fall through to the
  // one-to-one topic.
  for (const Case& c : {Case{kQuvChatGroup, "900", "g/m/900/t12"}, Case{kQuvChatSingle, "34", "u/m/t34/t12"},
                        Case{2, "34", "u/m/t34/t12"}, Case{-1, "34", "u/m/t34/t12"}}) {
    SCOPED_TRACE(c.chatType);
    QuvMessageText message(c.chatType, c.toid, "x");
    message.fromid = "12";
    EXPECT_EQ(QuvMessageTopic(message, "t"), c.topic);
  }
}

TEST_F(TopicsTest, APublishIsTakenOnlyOnTheTopicItsPartiesName) {
  // The user "34" with prefix "t".
  struct Case {
    const char* name;
    const char* topic;
    std::int32_t chatType;
    std::optional<std::string> fromid;
    std::optional<std::string> toid;
    bool taken;
  };
  // Several refused rows carry exactly the topic their parties would build, so the comparison
  // alone would accept them: "1/2", "9/0", "+" and the empty sender fall to the id check, "another
  // user's topic" to the receiver check, and chat type 2 to the type check.
  const Case cases[] = {
      {"one-to-one", "u/m/t34/t12", 0, "12", "34", true},
      {"group", "g/m/900/t12", 1, "12", "900", true},
      {"another sender than the topic's", "u/m/t34/t12", 0, "13", "34", false},
      {"another receiver", "u/m/t34/t12", 0, "12", "35", false},
      {"another user's topic", "u/m/t35/t12", 0, "12", "35", false},
      {"a group payload on a one-to-one topic", "u/m/t34/t12", 1, "12", "34", false},
      {"a one-to-one payload on a group topic", "g/m/900/t12", 0, "12", "900", false},
      {"chat type 2", "u/m/t34/t12", 2, "12", "34", false},
      {"another group", "g/m/901/t12", 1, "12", "900", false},
      {"another group sender", "g/m/900/t13", 1, "12", "900", false},
      {"a sender without the prefix", "u/m/t34/12", 0, "12", "34", false},
      {"a sender that is not UTF-8", "u/m/t34/t", 0, std::nullopt, "34", false},
      {"an empty sender", "u/m/t34/t", 0, "", "34", false},
      {"a sender with a level", "u/m/t34/t1/2", 0, "1/2", "34", false},
      {"a group with a level", "g/m/9/0/t12", 1, "12", "9/0", false},
      {"a wildcard group", "g/m/+/t12", 1, "12", "+", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QuvTopicAgrees(c.topic, QuvPayloadParties{c.chatType, c.fromid, c.toid}, "t", "34"), c.taken);
  }
  // Before a login nothing is taken.
  EXPECT_FALSE(QuvTopicAgrees("u/m/t/t12", QuvPayloadParties{0, "12", ""}, "", ""));
}

TEST_F(TopicsTest, TheJudgeSeesThePartiesBeforeAnythingIsMade) {
  QuvMessageVoice voice;
  voice.fromid = "12";
  voice.toid = "34";
  voice.duration = 3;
  voice.path = kit::paths::join(kit::paths::tmp(), "topics-voice.opus");
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // payload is built from it. 70,000 exceeds 65,535, which forces a 32-bit length: 00 01 11 70.
  std::ofstream(*voice.path, std::ios::binary) << std::string(70'000, 'v');
  PayloadArray array{PayloadElement::unsignedInteger(1)};
  const std::string payload = voice.pickerToMutableArray(array).value_or("");
  // A 70 000-byte voice is written as raw 32.
  EXPECT_NE(testing::hexOf(payload).find("db 00 01 11 70"), std::string::npos);

  // Taken after the payload is built, so that only what reading it back does can change the file
  // list or the log lines.
  const auto before = testing::uploadFiles();
  clearLines();
  int asked = 0;
  EXPECT_FALSE(QuvMessageFromPayload(payload, [&asked](const QuvPayloadParties& parties) {
    ++asked;
    EXPECT_EQ(parties.chatType, 0);
    EXPECT_EQ(parties.fromid, "12");
    EXPECT_EQ(parties.toid, "34");
    return false;
  }));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(testing::uploadFiles(), before);  // no voice file
  // With position 0, rfind matches only at the start of the line.
  for (const std::string& line : lines()) EXPECT_EQ(line.rfind("messageId:", 0), std::string::npos) << line;

  // The same payload with an accepting judge yields a message, which shows that the refusal above
  // came from the judge and not from the bytes.
  auto taken = QuvMessageFromPayload(payload, [](const QuvPayloadParties&) { return true; });
  ASSERT_TRUE(taken);
  // The reference cast throws if the message is not a voice; the file at its path must hold all
  // the bytes that were sent.
  EXPECT_EQ(testing::readFile(*dynamic_cast<QuvMessageVoice&>(*taken).path), std::string(70'000, 'v'));
}

}  // namespace
}  // namespace hl::im
