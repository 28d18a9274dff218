// The message family: ids, conversation keys, initialisers, copies and the archive.
#include "im/QuvMessage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

#include "im/HOZUtil.h"
#include "im/ImTestSupport.h"

namespace hl::im {
namespace {

using testing::ImTest;

// Checks how messages draw local ids, what their constructors fill in, and that copies and
// archives keep the fields. The id generator is shared by the whole process and the tests set its
// clock, so expected ids are exact and the order in which messages are made matters. The archive
// tests fill and compare the header through one pair of helpers, which must change together.
class MessageTest : public ImTest {};

// --- Ids ------------------------------------------------------------------------------------

TEST_F(MessageTest, IdsCountWithinASecondAndNeverGoBack) {
  // Messages made earlier in the process may have raised the last id; without the reset the first
  // id here could be that id plus one instead of the shifted time.
  quvmessage_testing::resetLastMsgID();
  const std::uint64_t t = 1'500'000'000;
  EXPECT_EQ(t * 65536, 98'304'000'000'000u);
  QuvMessageText a, b, c;
  // All three fall in one second: the first id is the shifted time, and as that is not greater the
  // next time, the others are the last id plus one.
  EXPECT_EQ(a.msgID, t * 65536);
  EXPECT_EQ(b.msgID, t * 65536 + 1);
  EXPECT_EQ(c.msgID, t * 65536 + 2);
  EXPECT_NE(std::find(lines().begin(), lines().end(), "messageId:" + std::to_string(t * 65536)), lines().end());

  // The shifted time is now 98,303,934,464,000, below the last id, so the generator goes on
  // counting from the last id.
  clock->set(1'499'999'000);  // the server's difference shrank
  QuvMessageText later;
  EXPECT_EQ(later.msgID, t * 65536 + 3);

  // A time before 1970 is widened with its sign: as unsigned it is huge, so greater.
  clock->set(-1);
  QuvMessageText negative;
  // -65536 read as unsigned is 2^64 - 65536, greater than the last id, so it is taken as it is.
  EXPECT_EQ(negative.msgID, static_cast<std::uint64_t>(std::int64_t{-1} * 65536));
  // Without this, each later id would count on from that huge value, since no ordinary time
  // shifted by 16 bits is greater.
  quvmessage_testing::resetLastMsgID();  // a new launch for the tests after this one
}

TEST_F(MessageTest, IdsDrawnOnManyThreadsAreUniqueAndRiseOnEachThread) {
  // Drawing an id logs a line; this sink drops the 80,000 lines and touches nothing the threads
  // share.
  kit::log::setSink([](const std::string&) {});
  constexpr int kThreads = 8, kIds = 10'000;
  // Sized before the threads start and not resized after, so each thread fills its own inner
  // vector without a lock.
  std::vector<std::vector<std::uint64_t>> drawn(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&drawn, t] {
      drawn[t].reserve(kIds);
      for (int i = 0; i < kIds; ++i) drawn[t].push_back(QuvMessage::createMsgID());
    });
  }
  // The vectors may be read only after the join; it also keeps them alive for as long as a thread
  // refers to them.
  for (auto& thread : threads) thread.join();
  std::set<std::uint64_t> all;
  for (const auto& ids : drawn) {
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end(), std::less_equal<>()) &&
                std::adjacent_find(ids.begin(), ids.end()) == ids.end());
    all.insert(ids.begin(), ids.end());
  }
  // A set keeps one of two equal ids, so an id drawn by two threads would leave fewer than 80,000.
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kIds));
}

// --- Initialisers and keys --------------------------------------------------------------------

TEST_F(MessageTest, MessagesForSendingAreOutgoingAndRead) {
  QuvMessageText text(kQuvChatGroup, "88", "hello");
  EXPECT_EQ(text.mType, kQuvMessageText);
  EXPECT_EQ(text.chatType, kQuvChatGroup);
  EXPECT_EQ(text.toid, "88");
  EXPECT_EQ(text.mDirect, 1);
  EXPECT_EQ(text.mTime, 1'500'000'000);
  EXPECT_FALSE(text.isUnread);
  EXPECT_EQ(text.messageText, "hello");

  QuvMessageVoice voice(kQuvChatSingle, "34", "upload/1.opus", 9);
  EXPECT_EQ(voice.mType, kQuvMessageVoice);
  // The constructor is given only the name relative to the Documents folder; the path must match
  // what HOZUtil derives from it.
  EXPECT_EQ(voice.path, HOZUtil::voicePathFromFileName("upload/1.opus"));
  EXPECT_EQ(voice.duration, 9);
  // A voice message made for sending counts as played from the start, while a plainly constructed
  // one does not.
  EXPECT_TRUE(voice.isPlayed);
  EXPECT_FALSE(QuvMessageVoice().isPlayed);

  std::string path = kit::paths::join(kit::paths::tmp(), "report.bin");
  // The stream is a temporary, closed at the end of this statement, so all 1234 bytes are in the
  // file before the constructor below measures it.
  std::ofstream(path, std::ios::binary) << std::string(1234, 'r');
  QuvMessageFileNormal file(kQuvChatSingle, "34", path);
  EXPECT_EQ(file.mType, kQuvMessageFile);
  EXPECT_EQ(file.localPath, path);
  EXPECT_EQ(file.fileSize, 1234);
  EXPECT_FALSE(file.fileName);

  QuvMessageCMD command(kQuvChatSingle, "34", "kick");
  EXPECT_EQ(command.mType, kQuvMessageCMD);
  EXPECT_EQ(command.action, "kick");

  QuvMessageText received;
  EXPECT_TRUE(received.isUnread);
  EXPECT_EQ(received.mDirect, 0);
}

TEST_F(MessageTest, ConversationKeysFollowChatTypeAndDirection) {
  struct Case {
    std::int32_t chatType;
    std::int32_t direct;
    const char* id;
    const char* key;
  };
  // A one-to-one chat is keyed by the peer: "12" when received, "34" when sent. Chat type 2 uses
  // the receiver as a group does, yet gets the prefix "u", because "g" belongs to type 1 alone.
  for (const Case& c : {Case{0, 0, "12", "u12"}, Case{0, 1, "34", "u34"}, Case{1, 0, "88", "g88"},
                        Case{1, 1, "88", "g88"}, Case{2, 0, "88", "u88"}}) {
    SCOPED_TRACE(c.key);
    QuvMessageText message;
    message.fromid = "12";
    message.toid = c.chatType == 0 ? "34" : "88";
    message.chatType = c.chatType;
    message.mDirect = c.direct;
    EXPECT_EQ(message.conversationId(), c.id);
    EXPECT_EQ(message.dbConversationId(), c.key);
  }
}

// --- Copies ---------------------------------------------------------------------------------

TEST_F(MessageTest, ACopyHasTheSameClassAndFieldsAndUsesUpOneId) {
  QuvMessageFileImage picture;
  picture.fromid = "12";
  picture.toid = "34";
  picture.thumbnailFileName = "t.jpg";
  picture.width = 800;
  picture.fileSize = 5;
  auto copied = picture.copy();
  auto* twin = dynamic_cast<QuvMessageFileImage*>(copied.get());
  ASSERT_TRUE(twin);
  // The copy draws an id of its own when constructed, but ends up with the original's, as with
  // every other field.
  EXPECT_EQ(twin->msgID, picture.msgID);
  EXPECT_EQ(twin->thumbnailFileName, "t.jpg");
  EXPECT_EQ(twin->width, 800);
  EXPECT_EQ(twin->fileSize, 5);
  twin->fromid->append("9");
  EXPECT_EQ(picture.fromid, "12");  // shares nothing
  QuvMessageText next;
  // With the picture at n, making the copy used up n + 1, so the next message gets n + 2.
  EXPECT_EQ(next.msgID, picture.msgID + 2);
}

// --- Archive --------------------------------------------------------------------------------

void fillHeader(QuvMessage& message, std::int32_t type) {
  // Apart from the kind, which the caller picks, each value differs from what a plain message
  // starts with, so a field the archive loses shows up in expectHeader().
  message.mType = type;
  message.chatType = 1;
  message.fromid = "u-1";
  message.toid = "g-2";
  message.mTime = 1'500'000'123;
  message.mDirect = 1;
  message.mStatus = 2;
  message.isUnread = false;
  // The top bit is set, so this id is negative as the signed 64-bit integer the coder holds; it
  // must come back unchanged from that conversion.
  message.msgID = 0xfedcba9876543210ull;
}

// These values are also those of the stored first-format archive read further down, so changing
// them here and in fillHeader() would break that test.
void expectHeader(const QuvMessage& message, std::int32_t type) {
  EXPECT_EQ(message.mType, type);
  EXPECT_EQ(message.chatType, 1);
  EXPECT_EQ(message.fromid, "u-1");
  EXPECT_EQ(message.toid, "g-2");
  EXPECT_EQ(message.mTime, 1'500'000'123);
  EXPECT_EQ(message.mDirect, 1);
  EXPECT_EQ(message.mStatus, 2);
  EXPECT_FALSE(message.isUnread);
  EXPECT_EQ(message.msgID, 0xfedcba9876543210ull);
}

// `holder` owns the message behind the returned reference. The next call with the same holder
// replaces it, so a result must be checked before another round trip is made.
template <typename T>
T& roundTrip(const QuvMessage& message, QuvMessagePtr& holder) {
  holder = QuvUnarchiveMessage(QuvArchiveMessage(message));
  EXPECT_TRUE(holder);
  auto* typed = dynamic_cast<T*>(holder.get());
  EXPECT_TRUE(typed);
  return *typed;
}

TEST_F(MessageTest, EveryClassRoundTripsThroughTheArchiveWithEveryField) {
  QuvMessagePtr holder;
  QuvMessageText text;
  fillHeader(text, 0);
  text.messageText = "你好";
  auto& t = roundTrip<QuvMessageText>(text, holder);
  expectHeader(t, 0);
  EXPECT_EQ(t.messageText, "你好");

  QuvMessageVoice voice;
  fillHeader(voice, 1);
  voice.fileName = "upload/1.opus";
  voice.duration = 12;
  voice.path = "/docs/upload/1.opus";
  voice.isPlayed = true;
  auto& v = roundTrip<QuvMessageVoice>(voice, holder);
  expectHeader(v, 1);
  EXPECT_EQ(v.fileName, "upload/1.opus");
  EXPECT_EQ(v.duration, 12);
  EXPECT_EQ(v.path, "/docs/upload/1.opus");
  EXPECT_TRUE(v.isPlayed);

  QuvMessageFileImage picture;
  fillHeader(picture, 2);
  picture.fileName = "p.jpg";
  picture.remoteUrl = "http://x/p.jpg";
  picture.localPath = "/docs/upload/p.jpg";
  picture.fileSize = 70'000;
  picture.height = 600;
  picture.width = 800;
  picture.thumbnailHeight = 240;
  picture.thumbmnailWidth = 320;
  picture.thumbnailSize = 9'000;
  picture.thumbnailFileName = "t.jpg";
  picture.thumbnailPath = "/docs/upload/t.jpg";
  picture.isSendOriginalImage = true;
  auto& p = roundTrip<QuvMessageFileImage>(picture, holder);
  expectHeader(p, 2);
  EXPECT_EQ(p.fileName, "p.jpg");
  EXPECT_EQ(p.remoteUrl, "http://x/p.jpg");
  EXPECT_EQ(p.localPath, "/docs/upload/p.jpg");
  EXPECT_EQ(p.fileSize, 70'000);
  EXPECT_EQ(p.height, 600);
  EXPECT_EQ(p.width, 800);
  EXPECT_EQ(p.thumbnailHeight, 240);
  EXPECT_EQ(p.thumbmnailWidth, 320);
  EXPECT_EQ(p.thumbnailSize, 9'000);
  EXPECT_EQ(p.thumbnailFileName, "t.jpg");
  EXPECT_EQ(p.thumbnailPath, "/docs/upload/t.jpg");
  EXPECT_TRUE(p.isSendOriginalImage);

  QuvMessageFileNormal file;
  fillHeader(file, 3);
  file.fileName = "f.pdf";
  file.remoteUrl = "http://x/f";
  file.localPath = "/docs/f.pdf";
  // The size is signed: -1 must come back as -1, not as a large positive number.
  file.fileSize = -1;
  auto& f = roundTrip<QuvMessageFileNormal>(file, holder);
  expectHeader(f, 3);
  EXPECT_EQ(f.fileName, "f.pdf");
  EXPECT_EQ(f.remoteUrl, "http://x/f");
  EXPECT_EQ(f.localPath, "/docs/f.pdf");
  EXPECT_EQ(f.fileSize, -1);

  QuvMessageCMD command;
  fillHeader(command, 4);
  command.action = "kick";
  auto& c = roundTrip<QuvMessageCMD>(command, holder);
  expectHeader(c, 4);
  EXPECT_EQ(c.action, "kick");

  // Absent texts stay absent.
  QuvMessageText empty;
  // The coder writes no key for an absent text and reads a missing key as absent, so these must
  // not turn into empty strings.
  auto& e = roundTrip<QuvMessageText>(empty, holder);
  EXPECT_FALSE(e.messageText);
  EXPECT_FALSE(e.fromid);
}

TEST_F(MessageTest, KeyOneMeansWhatTheArchivedClassSays) {
  QuvMessageText text;
  text.messageText = "the text";
  QuvCoder textCoder;
  text.encodeWithCoder(textCoder);
  // Classes reuse key names: KEY_1 is the text here and the file name in a picture. The archive
  // must therefore name its class, and a reader must pick the class before it interprets the keys.
  EXPECT_EQ(textCoder.decodeText("KEY_1"), "the text");

  QuvMessageFileImage picture;
  picture.fileName = "picture.jpg";
  QuvCoder pictureCoder;
  picture.encodeWithCoder(pictureCoder);
  EXPECT_EQ(pictureCoder.decodeText("KEY_1"), "picture.jpg");
}

TEST_F(MessageTest, ReadingAnArchiveDrawsNoId) {
  QuvMessageText text;
  std::string archive = QuvArchiveMessage(text);
  // The result is dropped on purpose; had the reading drawn an id, the next message would be two
  // above the first instead of one.
  QuvUnarchiveMessage(archive);
  QuvMessageText next;
  EXPECT_EQ(next.msgID, text.msgID + 1);
}

// Written by the first version of the archive format; later builds must still read it.
TEST_F(MessageTest, AnArchiveOfTheFirstFormatStillReads) {
  const char* source = std::getenv("HL_SOURCE_DIR");
  std::filesystem::path root = source ? std::filesystem::path(source)
                                      : std::filesystem::path(kit::paths::resources()).parent_path();
  std::string testdata = root / "src/im/testdata";
  std::string bytes = testing::readFile(testdata + "/picture-message-v1.archive");
  // Stops here when nothing was read, so a wrong source folder is not mistaken for a format that
  // no longer reads.
  ASSERT_FALSE(bytes.empty());
  auto message = QuvUnarchiveMessage(bytes);
  ASSERT_TRUE(message);
  auto* picture = dynamic_cast<QuvMessageFileImage*>(message.get());
  ASSERT_TRUE(picture);
  expectHeader(*picture, 2);
  EXPECT_EQ(picture->fileName, "p.jpg");
  EXPECT_EQ(picture->remoteUrl, "http://x/p.jpg");
  EXPECT_EQ(picture->localPath, "/docs/upload/p.jpg");
  EXPECT_EQ(picture->fileSize, 70'000);
  EXPECT_EQ(picture->height, 600);
  EXPECT_EQ(picture->width, 800);
  EXPECT_EQ(picture->thumbnailHeight, 240);
  EXPECT_EQ(picture->thumbmnailWidth, 320);
  EXPECT_EQ(picture->thumbnailSize, 9'000);
  EXPECT_EQ(picture->thumbnailFileName, "t.jpg");
  EXPECT_EQ(picture->thumbnailPath, "/docs/upload/t.jpg");
  EXPECT_TRUE(picture->isSendOriginalImage);
}

TEST_F(MessageTest, DamagedArchivesGiveNothing) {
  QuvMessageVoice voice;
  voice.fileName = "upload/1.opus";
  std::string archive = QuvArchiveMessage(voice);
  // Cuts the archive at every length from 0 to one byte short of the whole; each cut must give
  // null.
  for (std::size_t n = 0; n < archive.size(); ++n) EXPECT_FALSE(QuvUnarchiveMessage(archive.substr(0, n))) << n;
  for (const char* hex : {"", "c1", "90", "a3 61 62 63", "81 a6 24 63 6c 61 73 73 a7 4e 6f 43 6c 61 73 73",
                          "82 a6 24 63 6c 61 73 73 ae 51 75 76 4d 65 73 73 61 67 65 54 65 78 74 a7 24 66 6f 72 6d 61 74 02",
                          "df ff ff ff ff", "81 01 02"}) {
    SCOPED_TRACE(hex);
    EXPECT_FALSE(QuvUnarchiveMessage(testing::bytesOf(hex)));
  }
  int read = 0;
  for (std::size_t i = 0; i < archive.size(); ++i) {
    // A fresh copy for each position, so that just one byte at a time differs from the real
    // archive.
    std::string changed = archive;
    for (int b = 0; b < 256; ++b) {
      changed[i] = static_cast<char>(b);
      // A changed byte may still leave a readable archive, for instance with another letter in the
      // file name, so results are counted, not expected to be null.
      read += QuvUnarchiveMessage(changed) ? 1 : 0;
    }
  }
  // For each position one of the 256 values is the original byte, so the unchanged archive is
  // among those tried and the count can't be zero.
  EXPECT_GT(read, 0);
}

}  // namespace
}  // namespace hl::im
