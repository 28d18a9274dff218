// Library messages to chat records and back.
#include "chat/IMMessageConversion.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace hl {
namespace {

// The signed-in user's library id, with its prefix; the table below also tries the bare "7", which
// must not match.
constexpr const char* kOwnImId = "1062_7";

// Builds a message of the given kind with fixed content. Sender, receiver and chat type are left
// to the test, since they decide whose message it is and which chat it belongs to.
std::shared_ptr<im::QuvMessage> conversionMessage(int kind) {
  std::shared_ptr<im::QuvMessage> m;
  switch (kind) {
    case im::kQuvMessageText: {
      auto text = std::make_shared<im::QuvMessageText>(im::QuvNoNewId{});
      text->messageText = "hello";
      m = text;
      break;
    }
    case im::kQuvMessageVoice: {
      auto voice = std::make_shared<im::QuvMessageVoice>(im::QuvNoNewId{});
      // A name that tries to climb out of its folder, so that the plain voice case also covers the
      // path cleaning.
      voice->fileName = "../../v.ogg";
      voice->duration = 3;
      m = voice;
      break;
    }
    case im::kQuvMessageImage: {
      auto image = std::make_shared<im::QuvMessageFileImage>(im::QuvNoNewId{});
      image->remoteUrl = "http://m/p.jpg";
      image->thumbnailFileName = "t.jpg";
      m = image;
      break;
    }
    case im::kQuvMessageFile: {
      auto file = std::make_shared<im::QuvMessageFileNormal>(im::QuvNoNewId{});
      file->remoteUrl = "http://m/f.pdf";
      m = file;
      break;
    }
    default:
      m = std::make_shared<im::QuvMessageCMD>(im::QuvNoNewId{});
      break;
  }
  // Set by hand because chatRecordFromImMessage() switches on mType before it looks at the class.
  m->mType = kind;
  // Larger than 32 bits can hold, so an id cut short on its way to text would show up.
  m->msgID = 9000000000ULL;
  m->mTime = 1425290400;  // 2015-03-02 10:00:00 UTC
  return m;
}

// Runs the whole conversion over a table of kinds, senders and chats. Each row names the expected
// chat, other party, ownership and status along with body and media.
TEST(IMMessageConversion, ReceivedAndOwnMessagesOfEachKindAndChat) {
  struct Case {
    const char* name;
    int kind;
    int chatType;
    const char* from;
    const char* to;
    int contentType;
    const char* chatId;
    const char* other;
    int fromSelf;
    int status;
    const char* body;
    const char* media;
  };
  // The numbers are the raw values of the enums, so a changed constant fails here. The own group
  // text expects "g5" both as chat and as other party, while a received one names its sender as
  // the other party.
  const Case cases[] = {
      {"received text", 0, 0, "1062_8", kOwnImId, 1, "1062_8", "1062_8", 0, 3, "hello", ""},
      {"own text from the service", 0, 0, kOwnImId, "1062_8", 1, "1062_8", "1062_8", 1, 2, "hello", ""},
      {"group text", 0, 1, "1062_8", "g5", 1, "g5", "1062_8", 0, 3, "hello", ""},
      {"own group text", 0, 1, kOwnImId, "g5", 1, "g5", "g5", 1, 2, "hello", ""},
      {"bare platform id is not own", 0, 0, "7", "1062_8", 1, "7", "7", 0, 3, "hello", ""},
      {"voice, name reduced inside the upload folder", 1, 0, "1062_8", kOwnImId, 2, "1062_8", "1062_8", 0, 3, "",
       "upload/.._.._v.ogg"},
      {"picture", 2, 0, "1062_8", kOwnImId, 3, "1062_8", "1062_8", 0, 3, "t.jpg", "http://m/p.jpg"},
      {"file", 3, 1, "1062_8", "g5", 5, "g5", "1062_8", 0, 3, "", "http://m/f.pdf"},
  };
  for (const Case& c : cases) {
    auto m = conversionMessage(c.kind);
    m->chatType = c.chatType;
    m->fromid = c.from;
    m->toid = c.to;
    auto record = chatRecordFromImMessage(*m, kOwnImId);
    // ASSERT ends the test here, because the lines below dereference the record.
    ASSERT_TRUE(record.has_value()) << c.name;
    EXPECT_EQ(record->m_contentType, c.contentType) << c.name;
    EXPECT_EQ(record->m_chatType, c.chatType) << c.name;
    EXPECT_EQ(record->m_chatId, c.chatId) << c.name;
    EXPECT_EQ(record->m_oppositeChaterId, c.other) << c.name;
    EXPECT_EQ(record->m_isFromSelf, c.fromSelf) << c.name;
    EXPECT_EQ(record->m_messageStatus, c.status) << c.name;
    EXPECT_EQ(record->m_strMessageBody, c.body) << c.name;
    EXPECT_EQ(record->m_strMediaPath, c.media) << c.name;
    EXPECT_EQ(record->m_idInDB, "9000000000") << c.name;
    EXPECT_EQ(record->m_msgid, "9000000000") << c.name;
    EXPECT_EQ(record->m_strTime, "2015-03-02 10:00:00") << c.name;
    // The group id must be absent in a single chat, not merely empty.
    if (c.chatType == 1) {
      EXPECT_EQ(record->m_groupId, c.to) << c.name;
    } else {
      EXPECT_FALSE(record->m_groupId.has_value()) << c.name;
    }
  }
  // The duration has no column in the table, so it is checked on its own.
  auto voice = conversionMessage(im::kQuvMessageVoice);
  voice->fromid = "1062_8";
  EXPECT_EQ(chatRecordFromImMessage(*voice, kOwnImId)->m_duration, 3);
}

// A received note's record names the file where the library keeps it ("upload/NAME"
// relative to Documents), so the player finds it; whatever the text, the name stays
// one component inside the upload folder. Records stored with the folder's slash
// cleaned away ("upload_NAME") name the same file.
TEST(IMMessageConversion, AVoiceNoteIsNamedInsideTheLibrarysUploadFolder) {
  // Pairs of stored text and expected file. The "upload_upload_x.opus" row shows that only the
  // first prefix goes, and "upload/" that a folder without a name still gives a component, "_".
  const std::pair<const char*, const char*> cases[] = {
      {"upload/7504000000001.opus", "upload/7504000000001.opus"},  // the library's own name
      {"upload/upload_x.opus", "upload/upload_x.opus"},
      {"upload_7504000000001.opus", "upload/7504000000001.opus"},  // stored before the folder was kept
      {"upload_upload_x.opus", "upload/upload_x.opus"},
      {"upload/../../etc/passwd", "upload/.._.._etc_passwd"},
      {"upload/..", "upload/_.."},
      {"upload/", "upload/_"},
      {"upload_a/b", "upload/upload_a_b"},
      {"../v.ogg", "upload/.._v.ogg"},
      {"/etc/passwd", "upload/_etc_passwd"},
      {"v.opus", "upload/v.opus"},
      {"..", "upload/_.."},
      {"", ""},
  };
  for (const auto& [stored, file] : cases) EXPECT_EQ(chatVoiceFileName(stored), file) << stored;

  // The same pairs go through the whole conversion as well, to show that a received voice record
  // gets its path from chatVoiceFileName().
  auto voice = conversionMessage(im::kQuvMessageVoice);
  voice->fromid = "1062_8";
  voice->toid = kOwnImId;
  for (const auto& [name, file] : cases) {
    // The cast holds because conversionMessage() made a voice message; only its name changes
    // between rounds.
    std::static_pointer_cast<im::QuvMessageVoice>(voice)->fileName = name;
    EXPECT_EQ(chatRecordFromImMessage(*voice, kOwnImId)->m_strMediaPath, file) << name;
  }
}

// Sender and receiver are filled in, so the missing record is due to the command type alone.
TEST(IMMessageConversion, ACommandGivesNoRecord) {
  auto command = conversionMessage(im::kQuvMessageCMD);
  command->fromid = "1062_8";
  command->toid = kOwnImId;
  EXPECT_FALSE(chatRecordFromImMessage(*command, kOwnImId).has_value());
}

// Covers the three outcomes of completing a record: a text gets ids only, a picture its local name
// and thumbnail, a voice its file and length.
TEST(IMMessageConversion, ASentRecordTakesTheReceiverIdAndFiles) {
  ADTChatMessage text;
  text.m_chatId = "1062_8";
  text.m_strMessageBody = "hi";
  // The library message says "hello" and the record "hi"; the record's own body must survive.
  auto message = conversionMessage(im::kQuvMessageText);
  message->toid = "1062_8";
  completeChatRecordFromImMessage(text, *message);
  EXPECT_EQ(text.m_chatId, "1062_8");
  EXPECT_EQ(text.m_oppositeChaterId, "1062_8");
  EXPECT_EQ(text.m_idInDB, "9000000000");
  EXPECT_EQ(text.m_msgid, "9000000000");
  EXPECT_EQ(text.m_strMessageBody, "hi");

  ADTChatMessage picture;
  // Made directly and without setting mType, which completeChatRecordFromImMessage() does not
  // read.
  auto image = std::make_shared<im::QuvMessageFileImage>(im::QuvNoNewId{});
  image->msgID = 5;
  image->toid = "g5";
  // No remoteUrl is set, so the media path comes from the last component of this local path.
  image->localPath = "/home/u/Documents/1062_7/pic/abc.jpg";
  image->thumbnailFileName = "abc_t.jpg";
  completeChatRecordFromImMessage(picture, *image);
  EXPECT_EQ(picture.m_strMediaPath, "abc.jpg");
  EXPECT_EQ(picture.m_strMessageBody, "abc_t.jpg");
  EXPECT_EQ(picture.m_chatId, "g5");

  ADTChatMessage note;
  auto voice = std::make_shared<im::QuvMessageVoice>(im::QuvNoNewId{});
  voice->msgID = 6;
  voice->toid = "1062_8";
  // Has no folder in front, and the record is expected to take the name exactly as it is here.
  voice->fileName = "rec.ogg";
  voice->duration = 4;
  completeChatRecordFromImMessage(note, *voice);
  EXPECT_EQ(note.m_strMediaPath, "rec.ogg");
  EXPECT_EQ(note.m_duration, 4);
}

}  // namespace
}  // namespace hl
